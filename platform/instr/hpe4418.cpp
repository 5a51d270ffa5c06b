/*
 * Drives a power meter through SCPI text, keeping no state beyond the set of handles it has
 * opened. The functions that act on an open meter check the handle first and the arguments next,
 * so a foreign handle is reported as such even when the arguments are wrong too. Callers count
 * windows, measurements and resolutions from 0, and the code adds 1 for the meter.
 */
#include "instr/hpe4418.h"

#include "instr/driver_sessions.h"
#include "instr/scpi.h"
#include "instr/session.h"
#include "instr/status.h"

#include <cmath>
#include <cstdio>

namespace {

// Zeroing and calibration keep the meter busy for several seconds before it answers.
constexpr long kCalibrationTimeoutMs = 30000;

DriverSessions &Meters() {
    static DriverSessions sessions;
    return sessions;
}

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

} // namespace

int hpe4418_init(const char *resource, int idQuery, int reset, int *vi) {
    if (!resource)
        return kInstrErrResource;
    return Meters().Open(resource, idQuery != 0, {"E4418", "EPM-441"}, reset != 0, vi);
}

int hpe4418_reset(int vi) {
    if (!Meters().Owns(vi))
        return kInstrErrSession;
    return ScpiCommand(vi, "*RST");
}

int hpe4418_close(int vi) {
    return Meters().Close(vi);
}

int hpe4418_error_message(int vi, int status, char message[256]) {
    ScpiStatusText(vi, status, message);
    return kInstrOk;
}

int hpe4418_filterLength(int vi, int mode, int length) {
    if (!Meters().Owns(vi))
        return kInstrErrSession;
    if (mode == 0)
        return ScpiCommand(vi, "SENS1:AVER:COUN:AUTO ON");
    // The length is checked only here, since automatic averaging has returned already. Automatic
    // mode is switched off before the fixed count is sent.
    if (mode != 1 || !InRange(length, 1, 1024))
        return kInstrErrParameter;
    int status = ScpiCommand(vi, "SENS1:AVER:COUN:AUTO OFF");
    if (status != kInstrOk)
        return status;
    char text[64];
    std::snprintf(text, sizeof text, "SENS1:AVER:COUN %d", length);
    return ScpiCommand(vi, text);
}

int hpe4418_configure(int vi, int window, int mode, int resolution) {
    if (!Meters().Owns(vi))
        return kInstrErrSession;
    if (!InRange(window, 0, 1) || !InRange(mode, 0, 1) || !InRange(resolution, 0, 3))
        return kInstrErrParameter;
    // Window 1, mode 1 and resolution 2 send "CONF2 DEF,3,(@1)", "UNIT2:POW DB" and
    // "CALC2:REL:STAT ON". The first failure ends the sequence, and the commands sent before it
    // are not undone.
    int n = window + 1;
    char text[64];
    std::snprintf(text, sizeof text, "CONF%d DEF,%d,(@1)", n, resolution + 1);
    int status = ScpiCommand(vi, text);
    if (status == kInstrOk) {
        std::snprintf(text, sizeof text, "UNIT%d:POW %s", n, mode == 0 ? "DBM" : "DB");
        status = ScpiCommand(vi, text);
    }
    if (status == kInstrOk) {
        std::snprintf(text, sizeof text, "CALC%d:REL:STAT %s", n, mode == 0 ? "OFF" : "ON");
        status = ScpiCommand(vi, text);
    }
    return status;
}

int hpe4418_senseFrequency(int vi, double frequencyHz) {
    if (!Meters().Owns(vi))
        return kInstrErrSession;
    // NaN would pass both range comparisons, because each is false for it, so finiteness is tested
    // separately.
    if (!std::isfinite(frequencyHz) || frequencyHz < 1e3 || frequencyHz > 1e12)
        return kInstrErrParameter;
    char text[64];
    std::snprintf(text, sizeof text, "SENS1:FREQ %.0fHZ", frequencyHz);
    return ScpiCommand(vi, text);
}

int hpe4418_measure_Q(int vi, int measurement, int mode, int resolution, double *reading) {
    if (!Meters().Owns(vi))
        return kInstrErrSession;
    if (!reading || !InRange(measurement, 0, 1) || !InRange(mode, 0, 1) || !InRange(resolution, 0, 3))
        return kInstrErrParameter;
    char text[64];
    // Measurement 1, mode 1 and resolution 0 give "MEAS2:REL? DEF,1,(@1)"; in mode 0 the ":REL"
    // part is left out.
    std::snprintf(text, sizeof text, "MEAS%d%s? DEF,%d,(@1)", measurement + 1, mode == 0 ? "" : ":REL",
                  resolution + 1);
    return ScpiQueryNumber(vi, text, reading);
}

int hpe4418_calibration(int vi, int type) {
    if (!Meters().Owns(vi))
        return kInstrErrSession;
    if (!InRange(type, 0, 1))
        return kInstrErrParameter;
    return ScpiCommand(vi, type == 0 ? "CAL1:ZERO:AUTO ONCE" : "CAL1:AUTO ONCE", kCalibrationTimeoutMs);
}

int hpe4418_cmd(int vi, const char *command) {
    if (!Meters().Owns(vi))
        return kInstrErrSession;
    if (!command)
        return kInstrErrParameter;
    // Uses ScpiSend, as the opening "*CLS" does, where the other settings go through ScpiCommand.
    return ScpiSend(vi, command);
}
