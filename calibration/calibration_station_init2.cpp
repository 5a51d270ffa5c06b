/*
 * Brings the bench instruments up, quiets or resets them between sequences, and shuts them down
 * again, all through session handles and status values kept in globals. Rack_INIT fills these
 * globals, and the reset, shut-down and sensor calibration functions then work on whatever it left
 * there, so it has to run first. The outcome travels in two ways: set-up and shut-down put it in
 * data->result and return 1 regardless, while Meter_Calibration reports a refusal through its
 * return value.
 */
#include "calibration_station_init2.h"

#include "communication_calibration.h"
#include "dwncnvrt.h"
#include "instr/hp5313xa.h"
#include "instr/hpe4418.h"
#include "instr/hpesg.h"
#include "instr/session.h"
#include "settings/settings.h"
#include "ui/userint.h"
#include "util/build_profile.h"
#include "util/module_loader.h"
#include "util/utility.h"

#include <cstdio>
#include <iterator>
#include <string>

int gen_handle2 = 0;
int PMeter2_handle = 0;
int Freq_Ctr_Handle = 0;
int meter_status = 0;
int gen_status = 0;
char errBuffer[256] = "";
int ECPCal = 0;

namespace {

std::string Resource(const char *key, const char *fallback) {
    return settings::GetString(key, fallback);
}

// Tolerates a null data, so the callers need no check of their own.
void SetResult(TXTestData *data, int result) {
    if (data)
        data->result = result;
}

// Sessions of an earlier opening are closed before the bench is opened again.
void CloseEarlierSessions() {
    hpe4418_close(PMeter2_handle);
    hpESG_close(gen_handle2);
    hp5313xa_close(Freq_Ctr_Handle);
    PMeter2_handle = gen_handle2 = Freq_Ctr_Handle = 0;
}

} // namespace

void ReportInitFailure(const char *instrument, const char *driverText) {
    std::string message =
        std::string("Error initializing the ") + instrument + ". Error:\n" + driverText + "\n";
    // errBuffer keeps at most 255 characters and the terminator, so a longer text is cut there,
    // while the popup shows it whole.
    std::snprintf(errBuffer, sizeof errBuffer, "%s", message.c_str());
    MessagePopup("Initialization Error", message.c_str());
}

void SetBenchLegacyBuild(int legacy) {
    SetLegacyBuild(legacy);
}
int BenchLegacyBuild() {
    return IsLegacyBuild();
}

// Opens meter, generator and counter in that order and stops at the first failure, so a generator
// failure leaves the counter untried. Instruments opened before the failure stay open until the
// next Rack_INIT or SystemClose.
int Rack_INIT(char *, TXTestData *data, TXTestError *) {
    char text[256];
    CloseEarlierSessions();
    SendIFC(0);

    meter_status = hpe4418_init(Resource(kMeterResourceKey, kMeterResourceDefault).c_str(), IsLegacyBuild(),
                                1, &PMeter2_handle);
    if (meter_status != 0) {
        hpe4418_error_message(PMeter2_handle, meter_status, text);
        ReportInitFailure("HP4418Power Meter", text);
        SetResult(data, 0);
        return 1;
    }
    Delay(1.0);
    hpe4418_reset(PMeter2_handle);
    Delay(1.0);
    hpe4418_filterLength(PMeter2_handle, 0, 16);

    gen_status =
        hpESG_init(Resource(kGeneratorResourceKey, kGeneratorResourceDefault).c_str(), 0, 1, &gen_handle2);
    if (gen_status != 0) {
        hpESG_error_message(gen_handle2, gen_status, text);
        ReportInitFailure("HP E4432 Generator", text);
        SetResult(data, 0);
        return 1;
    }

    int status = hp5313xa_init(Resource(kCounterResourceKey, kCounterResourceDefault).c_str(), 0, 1, 1,
                               &Freq_Ctr_Handle);
    if (status != 0) {
        hp5313xa_errorMessage(0, status, text);
        ReportInitFailure("HP53131 Frequency Counter", text);
        SetResult(data, 0);
        return 1;
    }
    SetResult(data, 1);
    return 1;
}

// Quiets the generator but leaves its session open, so a later sequence can use it without another
// Rack_INIT.
int seq_unload(char *, TXTestData *data, TXTestError *) {
    hpESG_ModulationSetOn(gen_handle2, 0);
    hpESG_SetPowerOn(gen_handle2, 0);
    SetResult(data, 1);
    return 1;
}

int MasterReset(char *, TXTestData *, TXTestError *) {
    // A nonzero status from the last opening skips that instrument.
    if (meter_status == 0)
        hpe4418_reset(PMeter2_handle);
    if (gen_status == 0)
        hpESG_reset(gen_handle2);
    return 1;
}

int SystemClose(char *, TXTestData *data, TXTestError *) {
    // The reset needs the live handles, so it comes before the closing and clearing below.
    MasterReset();
    if (meter_status == 0)
        hpe4418_close(PMeter2_handle);
    if (gen_status == 0)
        hpESG_close(gen_handle2);
    DwnCnvrt_Close(DWNCVT_handle);
    drop_uut(handle);
    // Closed sessions are never reached again through these handles.
    PMeter2_handle = gen_handle2 = 0;
    DWNCVT_handle = -1;
    SetResult(data, 1);
    return 1;
}

int Meter_Calibration(char *, TXTestData *, TXTestError *) {
    MessagePopup("Operator Action", "Connect the ECP-E18A Sensor Head to the EPM-441A Calibration port");
    // The second step runs only after the first returned 0; both must succeed before ECPCal is
    // set.
    if (hpe4418_calibration(PMeter2_handle, 0) != 0 || hpe4418_calibration(PMeter2_handle, 1) != 0)
        return 0; // the sensor is not calibrated: ECPCal keeps its value
    Delay(20.0);
    ECPCal = 1;
    return 1;
}

void RegisterCalibrationStationInit2Module() {
    // The table holds one generic pointer type. Taking the exact signature here makes the compiler
    // reject a function of another form before the cast hides its type.
    auto prePost = [](int (*function)(char *, TXTestData *, TXTestError *)) {
        return reinterpret_cast<void (*)()>(function);
    };
    const BuiltinFunction functions[] = {
        {"Rack_INIT", kModuleFormPrePost, prePost(&Rack_INIT)},
        {"seq_unload", kModuleFormPrePost, prePost(&seq_unload)},
        {"SystemClose", kModuleFormPrePost, prePost(&SystemClose)},
        {"MasterReset", kModuleFormPrePost, prePost(&MasterReset)},
        {"Meter_Calibration", kModuleFormPrePost, prePost(&Meter_Calibration)},
        {"Path_Calibration", kModuleFormPrePost, prePost(&Path_Calibration)},
        {"Splitter_char", kModuleFormPrePost, prePost(&Splitter_char)},
    };
    RegisterBuiltinModule("Calibration Station Init2", functions, static_cast<int>(std::size(functions)));
}
