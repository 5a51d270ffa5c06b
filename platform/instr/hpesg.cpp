/*
 * Drives an RF signal generator with one SCPI command per setting. The settings, the switches and
 * the reset all pass through one helper that refuses handles this driver did not open. Functions
 * with arguments to check also test ownership themselves, so that a bad handle takes precedence
 * over a bad value.
 */
#include "instr/hpesg.h"

#include "instr/driver_sessions.h"
#include "instr/scpi.h"
#include "instr/status.h"

#include <cmath>
#include <cstdio>

namespace {

DriverSessions &Generators() {
    static DriverSessions sessions;
    return sessions;
}

int Command(int vi, const char *text) {
    if (!Generators().Owns(vi))
        return kInstrErrSession;
    return ScpiCommand(vi, text);
}

int Switch(int vi, const char *header, int on) {
    // A value other than 0 or 1 never reaches Command, so the handle is tested here to choose the
    // right error.
    if (on != 0 && on != 1)
        return Generators().Owns(vi) ? kInstrErrParameter : kInstrErrSession;
    char text[64];
    std::snprintf(text, sizeof text, "%s %s", header, on ? "ON" : "OFF");
    return Command(vi, text);
}

} // namespace

int hpESG_init(const char *resource, int idQuery, int reset, int *vi) {
    if (!resource)
        return kInstrErrResource;
    return Generators().Open(resource, idQuery != 0, {"E44"}, reset != 0, vi);
}

int hpESG_reset(int vi) {
    return Command(vi, "*RST");
}

int hpESG_close(int vi) {
    return Generators().Close(vi);
}

int hpESG_error_message(int vi, int status, char message[256]) {
    ScpiStatusText(vi, status, message);
    return kInstrOk;
}

int hpESG_SetFrequencyCW(int vi, double frequencyHz) {
    if (!Generators().Owns(vi))
        return kInstrErrSession;
    if (!std::isfinite(frequencyHz) || frequencyHz < 250e3 || frequencyHz > 4e9)
        return kInstrErrParameter;
    char text[64];
    std::snprintf(text, sizeof text, ":FREQ:CW %.3f HZ", frequencyHz);
    return Command(vi, text);
}

int hpESG_SetPower(int vi, double level, int unit) {
    if (!Generators().Owns(vi))
        return kInstrErrSession;
    // The ranges in each unit that match -136 to +20 dBm into 50 ohm.
    struct Unit {
        const char *name;
        double low, high;
    };
    // dBuV is dBm plus 107: -136 gives -29 and 20 gives 127. In millivolts, 20 dBm is 0.1 W, and
    // the root of 0.1 times 50 is 2.236 V, or 2236 mV.
    static const Unit units[] = {{"DBM", -136.0, 20.0}, {"DBUV", -29.0, 127.0}, {"MV", 3.5e-5, 2236.0}};
    // The unit is checked first because it indexes the table.
    if (unit < 0 || unit > 2 || !std::isfinite(level) || level < units[unit].low || level > units[unit].high)
        return kInstrErrParameter;
    char text[64];
    std::snprintf(text, sizeof text, ":POW:AMPL %.6g %s", level, units[unit].name);
    return Command(vi, text);
}

int hpESG_SetPowerOn(int vi, int on) {
    return Switch(vi, ":OUTP:STAT", on);
}

int hpESG_ModulationSetOn(int vi, int on) {
    return Switch(vi, ":OUTP:MOD:STAT", on);
}
