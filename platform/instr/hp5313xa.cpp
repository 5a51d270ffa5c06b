/*
 * Drives a universal counter by turning checked arguments into SCPI text. Opening a counter stores
 * its handle in two places, the set of owned sessions and a map with its error-query flag, and
 * closing removes it from both. The set-up function configures what to measure, when to stop and
 * the trigger levels; a reading is then either taken in one call or started first and fetched
 * later.
 */
#include "instr/hp5313xa.h"

#include "instr/driver_sessions.h"
#include "instr/scpi.h"
#include "instr/session.h"
#include "instr/status.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace {

DriverSessions &Counters() {
    static DriverSessions sessions;
    return sessions;
}

// Whether each open counter checks its error queue after set-up commands.
std::map<int, bool> &ErrorQuery() {
    static std::map<int, bool> flags;
    return flags;
}

// Looking up an unknown handle would add a map entry with the flag off, so the public functions
// check ownership before they call this.
int Command(int vi, const char *text) {
    return ErrorQuery()[vi] ? ScpiCommand(vi, text) : ScpiSend(vi, text);
}

int SetUpFunction(int vi, int function, int channel) {
    char text[64];
    if (function == hp5313xa_FUNC_FREQUENCY)
        std::snprintf(text, sizeof text, ":FUNC \"FREQ %d\"", channel);
    else if (function == hp5313xa_FUNC_PERIOD)
        std::snprintf(text, sizeof text, ":FUNC \"PER %d\"", channel);
    else
        std::snprintf(text, sizeof text, ":FUNC \"FREQ:RAT 1,2\"");
    return Command(vi, text);
}

// Measurements start immediately; armMode selects what ends them. Mode 1 with 4.6 rounds to "DIG
// 5", and mode 2 with 0.5 sends "TIM 0.5". The value goes out only when selecting its source
// succeeded.
int SetUpArming(int vi, int armMode, double armValue) {
    int status = Command(vi, ":FREQ:ARM:STAR:SOUR IMM");
    char text[64];
    if (status != kInstrOk)
        return status;
    if (armMode == 0)
        return Command(vi, ":FREQ:ARM:STOP:SOUR IMM");
    if (armMode == 1) {
        status = Command(vi, ":FREQ:ARM:STOP:SOUR DIG");
        std::snprintf(text, sizeof text, ":FREQ:ARM:STOP:DIG %d", static_cast<int>(std::lround(armValue)));
    } else {
        status = Command(vi, ":FREQ:ARM:STOP:SOUR TIM");
        std::snprintf(text, sizeof text, ":FREQ:ARM:STOP:TIM %.6g", armValue);
    }
    return status == kInstrOk ? Command(vi, text) : status;
}

} // namespace

int hp5313xa_init(const char *resource, int idQuery, int reset, int errQuery, int *vi) {
    if (!resource)
        return kInstrErrResource;
    int status = Counters().Open(resource, idQuery != 0, {"53131A", "53132A"}, reset != 0, vi);
    if (status == kInstrOk)
        ErrorQuery()[*vi] = errQuery != 0;
    return status;
}

int hp5313xa_close(int vi) {
    ErrorQuery().erase(vi);
    return Counters().Close(vi);
}

int hp5313xa_errorMessage(int vi, int status, char message[256]) {
    ScpiStatusText(vi, status, message);
    return kInstrOk;
}

int hp5313xa_freqPeriodRatio(int vi, int function, int armMode, double armValue, int autoLevel, int channel) {
    if (!Counters().Owns(vi))
        return kInstrErrSession;
    bool armOk = armMode == 0 || (armMode == 1 && armValue >= 3 && armValue <= 15) ||
                 (armMode == 2 && armValue >= 1e-3 && armValue <= 1000);
    // armValue must be finite even in mode 0, which does not use it otherwise.
    if (function < 1 || function > 3 || channel < 1 || channel > 3 || !std::isfinite(armValue) || !armOk ||
        (autoLevel != 0 && autoLevel != 1))
        return kInstrErrParameter;
    // Continuous measuring is switched off so that a later ":INIT" starts a single measurement.
    int status = Command(vi, ":INIT:CONT OFF");
    if (status == kInstrOk)
        status = SetUpFunction(vi, function, channel);
    if (status == kInstrOk)
        status = SetUpArming(vi, armMode, armValue);
    // Ratio sets the level on both inputs, frequency on channel 2 sends only ":EVEN2:LEV:AUTO",
    // and channel 3 matches neither input, so nothing is sent for it.
    for (int input = 1; input <= 2 && status == kInstrOk; ++input) {
        bool used = function == hp5313xa_FUNC_RATIO || input == channel;
        if (!used)
            continue;
        char text[64];
        std::snprintf(text, sizeof text, ":EVEN%d:LEV:AUTO %s", input, autoLevel ? "ON" : "OFF");
        status = Command(vi, text);
    }
    return status;
}

int hp5313xa_strStpMeas(int vi, int action) {
    if (!Counters().Owns(vi))
        return kInstrErrSession;
    if (action != 0 && action != 1)
        return kInstrErrParameter;
    return Command(vi, action == 0 ? ":INIT" : ":ABOR");
}

int hp5313xa_queryMeas(int vi, int maxTime, int query, double *value) {
    if (!Counters().Owns(vi))
        return kInstrErrSession;
    if (!value || maxTime < 1 || maxTime > 1000 || (query != 1 && query != 2))
        return kInstrErrParameter;
    // The limit becomes the query's time-out in milliseconds: 5 seconds gives 5000, the maximum of
    // 1000 gives 1000000.
    return ScpiQueryNumber(vi, query == 1 ? ":READ?" : ":FETC?", value, maxTime * 1000L);
}
