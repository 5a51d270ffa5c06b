// Stand-ins for the operator's calibration run until it is written. Remove this file then.
#include "shell.h"

extern "C" void AutoRun(void) {}
extern "C" void AutoUnLoad(void) {}
extern "C" void SetMenuButtons(int) {}
