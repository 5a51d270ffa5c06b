#include "calibration_modules.h"

#include "calibration_station_init2.h"

void RegisterCalibrationModules() {
    RegisterCalibrationStationInit2Module();
}
