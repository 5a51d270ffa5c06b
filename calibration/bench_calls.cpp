/*
 * Wraps each bench driver call so that its status becomes true or false plus a readable message.
 * The public functions make the driver call and pass its status to Generator, Meter or Counter,
 * which add the instrument's handle, text function and name; Took then builds the message. The
 * handles are globals that must be open before these calls.
 */
#include "bench_calls.h"

#include "calibration_station_init2.h"

#include "instr/hp5313xa.h"
#include "instr/hpe4418.h"
#include "instr/hpesg.h"
#include "toolbox/toolbox.h"

namespace {

using TextOf = int (*)(int vi, int status, char message[256]);

// True for status 0; otherwise false with "<what>:\n<driver text>" in *error.
bool Took(int status, int vi, TextOf textOf, const std::string &what, std::string *error) {
    // Any status other than 0 is a failure, positive ones included. On success *error is left as
    // it was, so callers must go by the return value.
    if (status == 0)
        return true;
    // Starts empty so that the message still ends cleanly if the driver writes no text.
    char text[256] = "";
    textOf(vi, status, text);
    if (error)
        *error = what + ":\n" + text;
    return false;
}

bool Generator(int status, const std::string &what, std::string *error) {
    return Took(status, gen_handle2, hpESG_error_message, "The bench generator " + what, error);
}

bool Meter(int status, const std::string &what, std::string *error) {
    return Took(status, PMeter2_handle, hpe4418_error_message, "The power meter " + what, error);
}

bool Counter(int status, const std::string &what, std::string *error) {
    return Took(status, Freq_Ctr_Handle, hp5313xa_errorMessage, "The counter " + what, error);
}

} // namespace

bool SetGeneratorFrequency(double frequencyHz, std::string *error) {
    // The driver gets Hz; only the message is in MHz. %g keeps six digits, so 1234567890 Hz reads
    // as 1234.57 MHz.
    return Generator(hpESG_SetFrequencyCW(gen_handle2, frequencyHz),
                     FormatText("did not take the frequency %g MHz", frequencyHz / 1e6), error);
}

bool SetGeneratorLevel(double levelDbm, std::string *error) {
    return Generator(hpESG_SetPower(gen_handle2, levelDbm, hpESG_UNIT_DBM),
                     FormatText("did not take the level %.2f dBm", levelDbm), error);
}

bool SetGeneratorOutput(bool on, std::string *error) {
    return Generator(hpESG_SetPowerOn(gen_handle2, on ? 1 : 0),
                     std::string("did not switch its RF output ") + (on ? "on" : "off"), error);
}

bool ConfigureMeter(std::string *error) {
    return Meter(hpe4418_configure(PMeter2_handle, 0, 0, 2), "did not take its measurement set-up", error);
}

bool SetMeterFrequency(double frequencyHz, std::string *error) {
    return Meter(hpe4418_senseFrequency(PMeter2_handle, frequencyHz),
                 FormatText("did not take the sensor frequency %g MHz", frequencyHz / 1e6), error);
}

bool SendMeterCommand(const std::string &command, std::string *error) {
    return Meter(hpe4418_cmd(PMeter2_handle, command.c_str()), "did not take \"" + command + "\"", error);
}

bool CalibrateMeterSensor(int type, std::string *error) {
    // Any type other than 0 is reported as a calibration.
    return Meter(hpe4418_calibration(PMeter2_handle, type),
                 type == 0 ? "did not zero the sensor" : "did not calibrate the sensor", error);
}

bool SetUpCounter(std::string *error) {
    return Counter(hp5313xa_freqPeriodRatio(Freq_Ctr_Handle, 3, 1, 11.0, 1, 3),
                   "did not take its frequency set-up", error);
}

bool ReadCounter(double *frequencyHz, std::string *error) {
    // A measurement that did not start ends the call here, so no result is asked for and the
    // message names the start, not the reading.
    if (!Counter(hp5313xa_strStpMeas(Freq_Ctr_Handle, 0), "did not start a measurement", error))
        return false;
    return Counter(hp5313xa_queryMeas(Freq_Ctr_Handle, 5, 2, frequencyHz), "gave no reading", error);
}
