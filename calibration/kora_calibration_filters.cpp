// Resolution-bandwidth filter centring: a 500 MHz carrier from the bench generator seen
// through each of the analyzer's six filters; the filter's offset is corrected until the
// centre of its response on the trace lies within a window around 500 MHz. Also the trace
// fetch with its peak and centre markers, used by the receiver procedures.
#include "abortable_wait.h"
#include "bench_calls.h"
#include "calibration_station_init2.h"
#include "communication_calibration.h"
#include "kora_calibration.h"
#include "kora_calibration_internal.h"
#include "shell.h"

#include "toolbox/toolbox.h"
#include "ui/userint.h"
#include "util/utility.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

double Fin_freq_adj[kFilters] = {};
double marker1_freq = 0.0;
double marker1_level = 0.0;

namespace {

// The serial number of the unit each filter's offset was centred on.
std::string gCentredFor[kFilters];

constexpr double kCarrierHz = 500e6;
constexpr int kMaxCorrections = 10;
constexpr int kMaxTracePoints = kUutTraceStored - 1;
constexpr double kFrequencyTolerance = 1e-6; // Hz, for a centre computed onto a window's edge

struct FilterRow {
    const char *step;
    const char *span, *sweep, *bandwidth; // the commands
    double traceSpan, drop, window;       // Hz, dB, Hz
    double fixedStep;                     // kHz
    double waitRfOn, waitFirst, waitCorrection;
    const char *levelField; // while the filter is adjusted
};

const FilterRow kRows[kFilters] = {
    {"T2120", "Analyzer SPAN .002 -1", "Analyzer sweep 3000000 2", "Analyzer resolutionbandwidth 300HZ", 2000,
     6, 4, 0.005, 3, 8, 8, "0.0"},
    {"T2125", "Analyzer SPAN .01 -1", "Analyzer sweep 1000000 2", "Analyzer resolutionbandwidth 3000HZ",
     10000, 6, 60, 0.05, 4, 4, 4, "0.00"},
    {"T2130", "Analyzer SPAN .5 -1", "Analyzer sweep 1000000 2", "Analyzer resolutionbandwidth 60000HZ",
     500000, 6, 2000, 0.5, 3, 4, 4, "0.0"},
    {"T2135", "Analyzer SPAN .1 -1", "Analyzer sweep 1000000 2", "Analyzer resolutionbandwidth 30000HZ",
     100000, 6, 400, 0.5, 2, 4, 4, "0.0"},
    {"T2140", "Analyzer SPAN 1 -1", "Analyzer sweep 200000 2", "Analyzer resolutionbandwidth 300000HZ",
     1000000, 6, 6000, 5, 2, 1, 2, "0.0"},
    {"T2145", "Analyzer SPAN 20 -1", "Analyzer sweep 750000 2", "Analyzer resolutionbandwidth 6e6 Hz",
     20000000, 20, 80000, 100, 2, 2, 2, "0.0"},
};

std::string FilterCommand(int filter, double offsetKHz, const char *level) {
    return FormatText("anlz_cal bw_sw %d %.3f %s", filter, offsetKHz, level);
}

// Filter 1's preparation: the bench connected, the analyzer's screen, input and settings, and
// the generator levelled at the splitter output.
bool PrepareFirstFilter(const FilterRow &row, std::string *error) {
    MessagePopup("User action", "Connect the 3390A splitter and 10dB pad to the 7351 ANT port");
    MessagePopup("User action", "Connect the ECP-E18A power sensor to one port of the splitter");
    MessagePopup("User action",
                 "Connect the E4432 Generator output to the splitter using a blue storm cable");
    if (!SendCommands({"set TRACE_TIMEOUT 2500", "::Screens::Show . AnalyzerCal_Screen"}, error))
        return false;
    Delay(10.0);
    if (!SendCommands({"Analyzer tos -10", "Receiver RFINput ANT", row.bandwidth, row.span, row.sweep},
                      error))
        return false;
    Delay(3.0);
    if (!SetGeneratorOutput(true, error) || Gen_power_adjust(kCarrierHz, -4.0, 4, error) != 0)
        return false;
    Delay(row.waitRfOn);
    return true;
}

bool InWindow(const FilterRow &row) {
    return marker1_freq >= kCarrierHz - row.window - kFrequencyTolerance &&
           marker1_freq <= kCarrierHz + row.window + kFrequencyTolerance;
}

// Centres one filter; "" when centred (its offset stored), else the step's failure text.
std::string CentreFilter(int filter, const FilterRow &row) {
    std::string error;
    if (!SendCommand(FilterCommand(filter, 0.0, row.levelField), &error))
        return error;
    Delay(row.waitFirst);
    if (Trace_Response(kCarrierHz, row.traceSpan, row.drop, 1, &error) != 0)
        return error;
    double correction = 0.0;
    bool first = true;
    for (int corrections = 0; !InWindow(row); ++corrections) {
        if (corrections == kMaxCorrections)
            return "Could not center filter within 10 adjustments.";
        ProcessSystemEvents();
        if (first)
            correction = (kCarrierHz - marker1_freq) / 1000.0;
        else if (marker1_freq < kCarrierHz)
            correction += row.fixedStep;
        else
            correction -= row.fixedStep;
        first = false;
        if (RunAbortRequested())
            return AbortedBeforeMessage(FilterCommand(filter, correction, row.levelField));
        if (!SendCommand(FilterCommand(filter, correction, row.levelField), &error))
            return error;
        Delay(row.waitCorrection);
        if (Trace_Response(kCarrierHz, row.traceSpan, row.drop, 1, &error) != 0)
            return error;
    }
    Fin_freq_adj[filter - 1] = correction;
    MarkMeasured(gCentredFor[filter - 1]);
    return {};
}

// Writes the six offsets into the instrument and has it save them; "" or a message. Nothing
// goes out unless every filter was centred on this unit.
std::string SaveOffsets() {
    const std::string serial = gUUTNum;
    std::string missing =
        NotMeasuredOn(gCentredFor, kFilters, serial, [](int i) { return std::to_string(i + 1); });
    if (!missing.empty())
        return "The filter offsets were not saved: filters not centred on serial number " + serial + ": " +
               missing + ".";
    std::vector<std::string> lines;
    for (int f = 1; f <= kFilters; ++f)
        lines.push_back(FilterCommand(f, Fin_freq_adj[f - 1], "0.000"));
    lines.push_back("anlz_cal save");
    return StoreLines(lines, 0.0);
}

// Frequency of trace point i: low + i * span / N (the divisor is the point count).
double PointHz(double low, double span, int n, int i) {
    return low + i * span / n;
}

bool SetCentreMarker(const std::vector<double> &t, double low, double span, double threshold,
                     std::string *error) {
    const int n = static_cast<int>(t.size());
    int rising = 1;
    while (rising < n - 1 && !(t[rising] > threshold))
        ++rising;
    int falling = n - 1;
    while (falling >= 1 && !(t[falling] > threshold))
        --falling;
    if (rising >= n - 1 || falling < 1) {
        *error = "The analyzer trace holds no filter response above its threshold.";
        return false;
    }
    if (falling == n - 1) {
        *error = "The filter response runs off the end of the analyzer trace.";
        return false;
    }
    double lower = std::fabs(t[rising - 1] - threshold) <= std::fabs(t[rising] - threshold)
                       ? PointHz(low, span, n, rising - 1)
                       : PointHz(low, span, n, rising);
    double upper = std::fabs(t[falling + 1] - threshold) <= std::fabs(t[falling] - threshold)
                       ? PointHz(low, span, n, falling + 1)
                       : PointHz(low, span, n, falling);
    marker1_freq = lower + (upper - lower) / 2.0;
    return true;
}

} // namespace

int Trace_Response(double centreHz, double spanHz, double dropDb, int mode, std::string *error) {
    std::string problem;
    auto fail = [&](const std::string &text) {
        if (error)
            *error = text;
        return -1;
    };
    // Replies still pending are parsed first (while no flag is armed), so that none of them
    // can pass for the trace.
    ProcessSystemEvents();
    SettleUut(0.5);
    ProcessSystemEvents();
    std::vector<double> numbers;
    if (std::string problem = QueryNumbers(&want_trace_data, "Analyzer trace", 0.5, 1, &numbers);
        !problem.empty())
        return fail(problem);
    // The point count, checked while it is a number, then the points the same parse stored.
    const double count = numbers[0];
    if (!(count >= 2 && count <= kMaxTracePoints) || count != std::floor(count) ||
        numbers.size() < static_cast<size_t>(count) + 1)
        return fail("The instrument's reply to \"Analyzer trace\" cannot be read as a trace.");
    const int n = static_cast<int>(count);
    if (mode != 0 && mode != 1)
        return 0;
    std::vector<double> t(numbers.begin() + 1, numbers.begin() + 1 + n);
    const double low = centreHz - spanHz / 2.0;
    int peak = 0; // over the first N - 1 points: the last takes no part
    for (int i = 1; i < n - 1; ++i)
        if (t[i] > t[peak])
            peak = i;
    marker1_level = t[peak];
    if (mode == 0) {
        marker1_freq = PointHz(low, spanHz, n, peak);
        return 0;
    }
    return SetCentreMarker(t, low, spanHz, t[peak] - dropDb, &problem) ? 0 : fail(problem);
}

void CAL_T2120_T2145(TXTestData *data, TXTestError *) {
    std::string error;
    if (!SetGeneratorOutput(false, &error) || !SetGeneratorLevel(-4.0, &error) ||
        !SetGeneratorFrequency(kCarrierHz, &error))
        return FailStep(data, error);
    const char *step = data->inputBuffer ? data->inputBuffer : "";
    int filter = 0;
    for (int i = 0; i < kFilters; ++i)
        if (std::strcmp(step, kRows[i].step) == 0)
            filter = i + 1;
    if (filter == 0) {
        data->result = TX_RESULT_PASS;
        return;
    }
    const FilterRow &row = kRows[filter - 1];
    if (filter == 1) {
        if (!PrepareFirstFilter(row, &error))
            return FailStep(data, error);
    } else {
        if (!SendCommands({row.span, row.sweep, row.bandwidth}, &error) || !SetGeneratorOutput(true, &error))
            return FailStep(data, error);
        Delay(row.waitRfOn);
    }
    if (std::string problem = CentreFilter(filter, row); !problem.empty())
        return FailStep(data, problem); // the generator stays on, as the instrument was left
    if (filter == kFilters) {
        if (std::string problem = SaveOffsets(); !problem.empty())
            return FailStep(data, problem);
        if (RunAbortRequested()) // confirmed while the save was answered: the report says so
            SetOutputText(data, "Aborted by the operator after the instrument saved the filter offsets.");
    }
    if (!SetGeneratorOutput(false, &error))
        return FailStep(data, error);
    if (filter == kFilters)
        Delay(10.0);
    data->result = TX_RESULT_PASS;
}
