// CalStation: the calibration station.
#include "calibration_modules.h"
#include "shell.h"
#include "ui/userint.h"

// Registers the calibration modules before the station runs, and closes the user interface before
// returning the station's status.
int main(int argc, char **argv) {
    RegisterCalibrationModules();
    const int status = CalStationMain(argc, argv);
    CloseUserInterface();
    return status;
}
