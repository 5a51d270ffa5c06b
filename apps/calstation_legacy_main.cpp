// CalStationLegacy: the older build of the calibration station.
#include "calibration_modules.h"
#include "shell.h"
#include "specdb_modules.h"
#include "ui/userint.h"
#include "util/build_profile.h"

int main(int argc, char **argv) {
    SetLegacyBuild(1);
    RegisterCalibrationModules();
    RegisterSpecDbModules();
    const int status = CalStationMain(argc, argv);
    CloseUserInterface();
    return status;
}
