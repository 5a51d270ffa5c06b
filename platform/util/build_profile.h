#pragma once

// The one runtime switch between the two station builds: CalStation runs the
// current build, CalStationLegacy sets the older one in its main before anything
// else runs. The few subsystems whose behaviour differs read it here.
#ifdef __cplusplus
extern "C" {
#endif

void SetLegacyBuild(int legacy);
int IsLegacyBuild(void);

#ifdef __cplusplus
}
#endif
