#include "calibration_modules.h"

#include "calibration_station_init2.h"
#include "kora_calibration.h"

void RegisterCalibrationModules() {
    RegisterCalibrationStationInit2Module();
    RegisterKoraCalibrationModule();
}
