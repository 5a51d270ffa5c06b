// Receiver path tables: the bench generator, levelled through the power splitter, feeds the
// instrument's ANT or TR input; the receiver's reading of it is brought into a narrow window
// around the level at the input by correcting the table value of the point, which the
// instrument keeps; the last step of each input writes the station's copy to a result file.
#include "abortable_wait.h"
#include "bench_calls.h"
#include "calibration_station_init2.h"
#include "communication_calibration.h"
#include "kora_calibration.h"
#include "kora_calibration_internal.h"
#include "result_tree.h"
#include "shell.h"

#include "toolbox/toolbox.h"
#include "ui/userint.h"
#include "util/formatio.h"
#include "util/utility.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

double Anlyzer_cal_ant[kReceiverTablePoints] = {};

namespace {

constexpr int kTrPoints = 17;

// The serial number of the unit each entry of Anlyzer_cal_ant was measured on, by the input
// that measured it: a TR point overwrites the ANT value of its index, and the other way round.
std::string gAntMeasuredFor[kReceiverTablePoints];
std::string gTrMeasuredFor[kTrPoints];

constexpr double kTraceSpanHz = 50000.0;
constexpr int kCorrectionsPerWidth = 11;
constexpr int kMaxWidenings = 4;
constexpr double kWindowStep = 0.1;

struct ReceiverInput {
    bool ant;
    const char *tableCommand; // "anlz_cal ant2rec" or "anlz_cal tr2rec"
    double target;            // dBm at the receiver
    double levelStart;        // the bench generator's starting level for the levelling
    double alertHigh, alertLow;
    const char *resultText; // hi, measurement, lo
    const char *folder, *filePrefix;
};

const ReceiverInput kAnt{
    true,
    "anlz_cal ant2rec",
    -30.0,
    -14.0,
    10.0,
    -10.0,
    "Hi Limit:            %.2f dBm\nMeasurement:         %.2f dBm\nLo Limit:            %.2f dBm",
    kAnalyzerCalFolder,
    "ant_cal"};
const ReceiverInput kTr{
    false,
    "anlz_cal tr2rec",
    -10.0,
    7.0,
    14.0,
    -4.0,
    "Hi Limit:          %.2f dBm\nMeasurement:       %.2f dBm\nLo Limit:          %.2f dBm",
    kTrCalFolder,
    "TR_cal"};

struct Point {
    int index;
    double mhz;
};

// ANT: index 0 to 5 at 1, 5, 10, 25, 50 and 100 MHz, then 150 to 2800 MHz in steps of 50.
double AntMHz(int i) {
    static const double kFirstMHz[] = {1, 5, 10, 25, 50, 100};
    return i < 6 ? kFirstMHz[i] : 150.0 + 50.0 * (i - 6);
}

const double kTrMHz[kTrPoints] = {1,    5,    10,   50,   100,  500,  750,  1000, 1500,
                                  1700, 1800, 1900, 2000, 2200, 2400, 2600, 2800};

// ANT: "T2175" 1 MHz, "T2177" 5, "T2179" 10, "T2181" 25, "T2183" 50, "T2185" 100, then "T2186" to
// "T2239" for indices 6 to 59 at 150 to 2800 MHz.
bool AntPoint(const char *step, Point *point) {
    static const int kFirstSteps[] = {2175, 2177, 2179, 2181, 2183, 2185};
    for (int i = 0; i < kReceiverTablePoints; ++i) {
        int number = i < 6 ? kFirstSteps[i] : 2180 + i;
        if (std::strcmp(step, ("T" + std::to_string(number)).c_str()) == 0) {
            *point = {i, AntMHz(i)};
            return true;
        }
    }
    return false;
}

bool TrPoint(const char *step, Point *point) {
    for (int i = 0; i < kTrPoints; ++i)
        if (std::strcmp(step, ("T" + std::to_string(2250 + 2 * i)).c_str()) == 0) {
            *point = {i, kTrMHz[i]};
            return true;
        }
    return false;
}

std::string Format(const char *format, double value) {
    return FormatText(format, value);
}

// The set-up each call sends, and the bench generator's start.
bool SetUp(const ReceiverInput &input, const char *step, std::string *error) {
    if (input.ant) {
        for (const char *command : {"Analyzer SPAN .05 -1", "Analyzer resolutionbandwidth 3000 HZ",
                                    "Analyzer topofscreen -20.0", "Receiver RFINput ANT"})
            if (!SendCommand(command, error))
                return false;
        return SetGeneratorLevel(-24.0, error);
    }
    if (!SendCommand("Analyzer span .05 -1.0", error))
        return false;
    Delay(0.2);
    for (const char *command :
         {"Analyzer resolutionbandwidth 3000  Hz", "Receiver RFINput TR", "Analyzer tos 0.0"})
        if (!SendCommand(command, error))
            return false;
    Delay(0.7);
    if (!SetGeneratorLevel(7.0, error) || !SetGeneratorOutput(true, error))
        return false;
    if (std::strcmp(step, "T2250") == 0)
        MessagePopup("Operator Action", "Connect the Splitter output to the TR port");
    return true;
}

// The mean of two peak readings of the trace around the point.
bool Measure(const Point &point, double *level, std::string *error) {
    double sum = 0.0;
    for (int i = 0; i < 2; ++i) {
        if (Trace_Response(point.mhz * 1e6, kTraceSpanHz, 0.0, 0, error) != 0)
            return false;
        sum += marker1_level;
        Delay(0.5);
    }
    *level = sum / 2.0;
    return true;
}

// Sends a query and checks that its reply holds at least `fields` numbers; "" or a message.
std::string CheckedQuery(int *flag, const std::string &command, int fields, std::vector<double> *numbers) {
    return QueryNumbers(flag, command, 1.0, static_cast<size_t>(fields), numbers);
}

std::string SetCommand(const ReceiverInput &input, const Point &point, double value) {
    return FormatText("%s %d %.2f %.2f", input.tableCommand, point.index, point.mhz, value);
}

// The IF-gain rule of the lowest ANT points: a negative IF-gain state is taken off the value
// sent. True in *sent when it sent one; "" or a message.
std::string ApplyIfGainRule(const Point &point, double value, bool *sent) {
    *sent = false;
    std::vector<double> numbers;
    std::string problem = CheckedQuery(&want_trace_data, "set ::Analyzer::State(stat_ifgain)", 1, &numbers);
    if (!problem.empty())
        return problem;
    const double gain = numbers[0];
    if (gain >= 0.0)
        return {};
    if (std::string problem = StoreLines({SetCommand(kAnt, point, value - gain)}, 0.0); !problem.empty())
        return problem;
    *sent = true;
    return {};
}

struct Window {
    double lo, hi;
    bool Outside(double m) const { return m >= hi - kReadingEpsilon || m <= lo + kReadingEpsilon; }
};

// Corrects the point's value until the reading lies in the window; "" or a message.
std::string Correct(const ReceiverInput &input, const Point &point, bool ifGainPoint, double *value,
                    double *reading, Window *window) {
    int atWidth = 0, widenings = 0;
    std::string error;
    while (window->Outside(*reading)) {
        if (ifGainPoint) {
            bool sent = false;
            if (std::string problem = ApplyIfGainRule(point, *value, &sent); !problem.empty())
                return problem;
            if (sent) {
                *window = {-32.0, -28.0};
                return {};
            }
        }
        if (atWidth == kCorrectionsPerWidth) {
            if (widenings == kMaxWidenings)
                return {};
            window->hi += kWindowStep;
            window->lo -= kWindowStep;
            ++widenings;
            atWidth = 0;
        }
        ProcessSystemEvents();
        ++atWidth;
        // A widening can leave the reading inside the new window: nothing to correct then.
        if (window->Outside(*reading)) {
            const double distance = std::fabs(*reading - input.target);
            if (*reading >= window->hi - kReadingEpsilon)
                *value -= *reading >= window->hi + 1.0 ? distance : kWindowStep;
            else
                *value += *reading <= window->lo - 1.0 ? distance : kWindowStep;
            if (std::string problem = StoreLines({SetCommand(input, point, *value)}, 5.0); !problem.empty())
                return problem;
        }
        if (!Measure(point, reading, &error))
            return error;
    }
    return {};
}

// The input's result file at its last step: "" or a message. The ANT file holds the 60 ANT
// points; the TR file the 17 TR points and, past them, the ANT values of the same unit (0.0
// where there is none). Nothing is written unless each of the input's points was measured on
// this unit.
std::string WriteReceiverFile(const ReceiverInput &input) {
    const std::string serial = gUUTNum;
    const std::string missing = input.ant
                                    ? NotMeasuredOn(gAntMeasuredFor, kReceiverTablePoints, serial,
                                                    [](int i) { return Format("%g", AntMHz(i)) + " MHz"; })
                                    : NotMeasuredOn(gTrMeasuredFor, kTrPoints, serial,
                                                    [](int i) { return Format("%g", kTrMHz[i]) + " MHz"; });
    if (!missing.empty())
        return std::string("The receiver table was not saved: points not measured on serial number ") +
               serial + ": " + missing + ".";
    if (RunAbortRequested())
        return "Aborted by the operator: the result file was not written.";
    double values[kReceiverTablePoints];
    for (int i = 0; i < kReceiverTablePoints; ++i)
        values[i] =
            input.ant || i < kTrPoints || MeasuredOn(gAntMeasuredFor[i], serial) ? Anlyzer_cal_ant[i] : 0.0;
    const std::string fileSerial = input.ant ? serial.substr(0, kUUTLen - 1) : std::string(UUT);
    ResultTable table{ResultFilePath(input.folder, input.filePrefix, fileSerial), values, kArrayDouble,
                      kReceiverTablePoints, true};
    return WriteResultTables({table});
}

void RunReceiverPoint(const ReceiverInput &input, TXTestData *data) {
    const char *step = data->inputBuffer ? data->inputBuffer : "";
    std::string error;
    if (!SetUp(input, step, &error))
        return FailStep(data, error);
    Point point{};
    if (!(input.ant ? AntPoint(step, &point) : TrPoint(step, &point)))
        return FailStep(data, std::string("\"") + step + "\" is none of the steps of this procedure.");

    if (!SetGeneratorFrequency(point.mhz * 1e6, &error) || (input.ant && !SetGeneratorOutput(true, &error)) ||
        Gen_power_adjust(point.mhz * 1e6, input.levelStart, point.index, &error) != 0)
        return FailStep(data, error);
    if (!SendCommand(Format(input.ant ? "Receiver freq %.2f" : "Receiver freq %.1f", point.mhz), &error))
        return FailStep(data, error);
    Delay(input.ant ? 1.5 : 2.0);

    double reading = 0.0;
    if (!Measure(point, &reading, &error))
        return FailStep(data, error);
    for (int i = 0; i < 3; ++i)
        ProcessSystemEvents();
    std::vector<double> numbers;
    const std::string query = std::string(input.tableCommand) + " " + std::to_string(point.index);
    if (std::string problem = CheckedQuery(&want_anlz_cal, query, 3, &numbers); !problem.empty())
        return FailStep(data, problem);
    if (numbers[0] != point.index)
        return FailStep(data, OtherPointMessage(query));
    double value = numbers[2]; // anlz_level, as the reply's one parse gave it

    const bool ifGainPoint = input.ant && (point.mhz == 1.0 || point.mhz == 5.0 || point.mhz == 10.0);
    Window window{input.target - kWindowStep, input.target + kWindowStep};
    if (!window.Outside(reading)) {
        bool sent = false;
        if (ifGainPoint) {
            if (std::string problem = ApplyIfGainRule(point, value, &sent); !problem.empty())
                return FailStep(data, problem);
            if (sent)
                window = {-32.0, -28.0};
        }
    } else if (std::string problem = Correct(input, point, ifGainPoint, &value, &reading, &window);
               !problem.empty()) {
        return FailStep(data, problem);
    }
    // Only a point whose reading ended inside the window counts as measured on this unit; one
    // whose correction did not converge is not saved by the input's last step.
    const bool inside = reading >= window.lo - kReadingEpsilon && reading <= window.hi + kReadingEpsilon;
    Anlyzer_cal_ant[point.index] = value;
    std::string &measuredFor = (input.ant ? gAntMeasuredFor : gTrMeasuredFor)[point.index];
    if (inside)
        MarkMeasured(measuredFor);
    else
        measuredFor.clear();
    if (!input.ant)
        gAntMeasuredFor[point.index].clear();
    else if (point.index < kTrPoints)
        gTrMeasuredFor[point.index].clear();
    if (value > input.alertHigh || value < input.alertLow)
        MessagePopup("Calibration Alert!", "Calibration value appears to be out of a reasonable range.\n"
                                           "Check the spectrum analyzer screen. Pause and Abort the test\n"
                                           "if necessary.");

    data->result = inside ? TX_RESULT_PASS : TX_RESULT_FAIL;
    char text[200];
    std::snprintf(text, sizeof text, input.resultText, window.hi, reading, window.lo);

    const bool last = std::strcmp(step, input.ant ? "T2239" : "T2282") == 0;
    if (last) {
        if (!input.ant) {
            if (!SetGeneratorOutput(false, &error))
                return FailStep(data, std::string(text) + "\n" + error);
            std::snprintf(UUT, sizeof UUT, "%.*s", static_cast<int>(sizeof UUT - 1), gUUTNum);
        }
        if (std::string problem = WriteReceiverFile(input); !problem.empty())
            return FailStep(data, std::string(text) + "\n" + problem);
    }
    SetOutputText(data, text);
}

} // namespace

void CAL_T2175_T2239(TXTestData *data, TXTestError *) {
    RunReceiverPoint(kAnt, data);
}

void CAL_T2250_T2282(TXTestData *data, TXTestError *) {
    RunReceiverPoint(kTr, data);
}
