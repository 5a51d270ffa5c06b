// Stand-ins for the calibration submenu's hooks until the calibration procedures provide them
// (TestMenu adds the calibration submenu; the others are empty hooks). Remove this file then.
#include "shell.h"

extern "C" void TestMenu(void) {}
extern "C" void SelfTestMenu(void) {}
extern "C" void InstrHelpMenu(void) {}
extern "C" void PSstatus(void) {}
