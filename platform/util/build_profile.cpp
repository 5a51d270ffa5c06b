/*
 * Keeps one process-wide flag, initially 0; any nonzero argument is stored as 1.
 */
#include "build_profile.h"

namespace {
int gLegacyBuild = 0;
}

extern "C" void SetLegacyBuild(int legacy) {
    gLegacyBuild = legacy ? 1 : 0;
}

extern "C" int IsLegacyBuild(void) {
    return gLegacyBuild;
}
