/*
 * Registers the calibration modules with the module loader; the build flag is read here, so it
 * must be set beforehand.
 */
#include "calibration_modules.h"

#include "calibration_file_transfer.h"
#include "calibration_station_init2.h"
#include "kora_calibration.h"

#include "util/build_profile.h"

void RegisterCalibrationModules() {
    RegisterCalibrationStationInit2Module();
    RegisterKoraCalibrationModule();
    if (!IsLegacyBuild()) // the older build has no calibration-file transfer
        RegisterCommunicationCalibrationModule();
}
