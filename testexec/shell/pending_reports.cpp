// Stand-ins for the viewer manager until it is written. Remove this file then.
#include "shell.h"

extern "C" int VIEW_OpenViewManager(void) {
    return 0;
}
extern "C" int VIEW_CloseViewManager(void) {
    return 0;
}
