// Level and bandwidth-switching checks: after a normalisation the analyzer must read the
// levelled 500 MHz carrier at -20 dBm within 1 dB, and the six resolution-bandwidth filters
// must read it within 1 dB of each other.
#include "bench_calls.h"
#include "calibration_station_init2.h"
#include "communication_calibration.h"
#include "kora_calibration.h"
#include "kora_calibration_internal.h"

#include "ui/userint.h"
#include "util/utility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The step name in the input buffer selects one of two checks, both run on a carrier that the
// bench generator has just been set and levelled to give. Each check sets span and bandwidth,
// waits, fetches a trace and takes the peak from marker1_level. The switching check itself sends
// only span and bandwidth, so it relies on the input and normalisation already set in the
// instrument. The first command or trace that fails ends the step with its message.
constexpr double kCarrierHz = 500e6;
constexpr double kSpreadLimit = 1.0;

struct Setting {
    double spanMHz;
    int bandwidthHz;
};
// Every span is wider than its filter, as 0.002 MHz (2 kHz) for 300 Hz. Spans are sent with three
// decimals, so one below 0.0005 MHz would go out as 0.000.
const Setting kSwitchingPlan[] = {{0.002, 300}, {0.05, 3000}, {0.5, 30000},
                                  {2, 60000},   {10, 300000}, {50, 6000000}};

void LevelCheck(TXTestData *data) {
    std::string error;
    if (!SendCommand("::Screens::Show . Analyzer_Screen", &error))
        return FailStep(data, error);
    MessagePopup("Operator Action Required", "Connect splitter back to the ANT port");
    if (!SendCommand("Analyzer normalize 1", &error))
        return FailStep(data, error);
    Delay(50.0);
    if (!SendCommands({"Analyzer tos -10", "Receiver RFINput ANT", "Receiver freq 500"}, &error))
        return FailStep(data, error);
    if (!SetGeneratorOutput(true, &error) ||
        !SendCommands({"Analyzer SPAN .001 -1.0", "Analyzer resolutionbandwidth 300 Hz"}, &error))
        return FailStep(data, error);
    Delay(3.0);
    // Mode 0 sets the marker on the peak. The level is read only after a return of 0, since
    // marker1_level is shared and may hold an earlier trace's peak.
    if (Trace_Response(kCarrierHz, 0.0, 0.0, 0, &error) != 0)
        return FailStep(data, error);
    const double m = marker1_level;
    // The epsilon keeps a reading right on a limit from failing through rounding. A peak of -20.4
    // dBm passes; NaN fails both comparisons and so the step.
    data->result =
        m >= -21.0 - kReadingEpsilon && m <= -19.0 + kReadingEpsilon ? TX_RESULT_PASS : TX_RESULT_FAIL;
    char text[200];
    std::snprintf(
        text, sizeof text,
        "Hi Limit:          -19.00 dBm\nMeasurement:         %.2f dBm\nLo Limit:          -21.00 dBm", m);
    SetOutputText(data, text);
}

void SwitchingCheck(TXTestData *data) {
    std::vector<double> levels;
    std::string error;
    for (const Setting &setting : kSwitchingPlan) {
        char span[64], bandwidth[64];
        std::snprintf(span, sizeof span, "Analyzer SPAN %.3f -1.0", setting.spanMHz);
        std::snprintf(bandwidth, sizeof bandwidth, "Analyzer resolutionbandwidth %d Hz ",
                      setting.bandwidthHz);
        if (!SendCommands({span, bandwidth}, &error))
            return FailStep(data, error);
        Delay(2.5);
        if (Trace_Response(kCarrierHz, 0.0, 0.0, 0, &error) != 0)
            return FailStep(data, error);
        levels.push_back(marker1_level);
    }
    // A failed trace has already returned, so all six levels are present and both iterators can be
    // dereferenced. Only the difference counts: -20.3 and -19.6 dBm as extremes give 0.70 dB, a
    // pass, whatever the absolute level.
    auto [lowest, highest] = std::minmax_element(levels.begin(), levels.end());
    const double spread = std::fabs(*highest - *lowest);
    data->result = spread <= kSpreadLimit + kReadingEpsilon ? TX_RESULT_PASS : TX_RESULT_FAIL;
    char text[200];
    std::snprintf(text, sizeof text, "Hi Limit:           %.2f dB\nMeasurement:        %.2f dB\n",
                  kSpreadLimit, spread);
    SetOutputText(data, text);
}

} // namespace

void CAL_T2300(TXTestData *data, TXTestError *) {
    const char *step = data->inputBuffer ? data->inputBuffer : "";
    const bool level = std::strcmp(step, "T2300") == 0;
    const bool switching = std::strcmp(step, "T2310") == 0;
    std::string error;
    const bool benchSet = SetGeneratorFrequency(kCarrierHz, &error) && SetGeneratorLevel(-4.0, &error) &&
                          SetGeneratorOutput(true, &error);
    // A failed bench setting skips the levelling, so the message stays that of the first failure.
    // For any other step name a failure here is not reported and data is left unchanged.
    if ((!benchSet || Gen_power_adjust(kCarrierHz, -4.0, 13, &error) != 0) && (level || switching)) {
        if (switching)
            ECPCal = 0;
        return FailStep(data, error);
    }
    if (level)
        LevelCheck(data);
    if (switching) {
        SwitchingCheck(data);
        // Cleared whether the check passed, failed or returned early, as in the bench failure
        // above.
        ECPCal = 0;
    }
}
