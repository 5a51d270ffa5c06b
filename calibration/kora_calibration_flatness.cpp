// Generator flatness: the output level of the instrument's generator at 59 frequencies for
// each port and attenuation, measured with the bench power meter one step at a time; the
// last step of a member loads the levels into the instrument as its flatness table and
// writes the flatness result file.
#include "abortable_wait.h"
#include "bench_calls.h"
#include "calibration_station_init2.h"
#include "communication_calibration.h"
#include "kora_calibration.h"
#include "kora_calibration_internal.h"
#include "kora_sensor_offsets.h"
#include "result_tree.h"
#include "shell.h"

#include "toolbox/toolbox.h"
#include "ui/userint.h"
#include "util/formatio.h"
#include "util/utility.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kTableLines = 61;
constexpr int kReadingSlots = 60;

struct FlatnessMember {
    int firstStep;          // step F measures point 0, F + 2k point k
    const char *screen;     // argument of "build_rfgencal_screen"
    double lo, hi;          // level window, dBm
    const char *linePrefix; // flatness table lines, ending in a blank
    double lineWait;        // seconds after each table line
    const char *folder, *filePrefix;
    const char *outputText; // verdict text with the reading in place of %.2f
};

const FlatnessMember kMembers[] = {
    {1335, "tr0", -38.0, -24.0, "rfgen_cal TR dB0 ", 0.75, kGenTrFolder, "TR_0_",
     "Hi Limit:          -24.00 dBm\nMeasurement:       %.2f dBm\nLo Limit:          -38.00 dBm"},
    {1460, "tr10", -48.0, -34.0, "rfgen_cal TR dB10 ", 1.0, kGenTrFolder, "TR_10_",
     "Hi Limit:          -34.00 dBm\nMeasurement:       %.2f dBm\nLo Limit:          -48.00 dBm"},
    {1580, "tr20", -58.0, -44.0, "rfgen_cal TR dB20 ", 1.0, kGenTrFolder, "TR_20_",
     "Hi Limit:          -44.00 dBm\nMeasurement:       %.2f dBm\nLo Limit:          -58.00 dBm"},
    {1700, "gen0", 4.0, 16.0, "rfgen_cal GEN dB0 ", 0.75, kGenGenFolder, "GEN_0_",
     "Hi Limit:          +16.00 dBm\nMeasurement:       %.2f dBm\nLo Limit:          + 4.00 dBm"},
    {1820, "gen10", -6.0, 6.0, "rfgen_cal GEN dB10 ", 0.75, kGenGenFolder, "GEN_10_",
     "Hi Limit:          + 6.00 dBm\nMeasurement:       %.2f dBm\nLo Limit:          - 6.00 dBm"},
    {2000, "gen20", -16.0, -4.0, "rfgen_cal GEN dB20 ", 0.75, kGenGenFolder, "GEN_20_",
     "Hi Limit:          - 4.00 dBm\nMeasurement:       %.2f dBm\nLo Limit:          -16.00 dBm"},
};
constexpr int kMemberCount = static_cast<int>(std::size(kMembers));
enum { kTr0, kTr10, kTr20, kGen0, kGen10, kGen20 };

// Each member's readings live as long as the program runs. A point counts as measured for
// the serial number it was measured on, so that a table is never loaded with a point that
// was not measured on this instrument.
double gReadings[kMemberCount][kReadingSlots] = {};
std::string gMeasuredFor[kMemberCount][kFlatnessPoints];

// The point of a step number of the member, or -1 when the text names none of its steps.
int PointOfStep(const FlatnessMember &member, const char *step) {
    for (int k = 0; k < kFlatnessPoints; ++k) {
        char name[8];
        std::snprintf(name, sizeof name, "T%d", member.firstStep + 2 * k);
        if (std::strcmp(step, name) == 0)
            return k;
    }
    return -1;
}

std::string Format(const char *format, double value) {
    return FormatText(format, value);
}

std::string TableLine(const FlatnessMember &member, int line, const double *readings) {
    std::string prefix = member.linePrefix + std::to_string(line) + " ";
    if (line == 0)
        return prefix + "0.001 " + Format("%.2f", readings[0]);
    int point = line == kTableLines - 1 ? kFlatnessPoints - 1 : line - 1;
    std::string frequency = line == kTableLines - 1 ? "2800.00" : Format("%.2f", FlatnessPointMHz(point));
    return prefix + frequency + " " + Format("%.2f", readings[point]);
}

// Loads the member's table into the instrument and writes its result file; "" or a message.
// The file is written only once the instrument took every line of the table, and not after
// the operator's abort.
std::string LoadAndWriteTable(int m) {
    const FlatnessMember &member = kMembers[m];
    std::string serial = gUUTNum;
    std::string missing = NotMeasuredOn(gMeasuredFor[m], kFlatnessPoints, serial,
                                        [](int k) { return Format("%g", FlatnessPointMHz(k)) + " MHz"; });
    if (!missing.empty())
        return "The flatness table was not loaded: points not measured on serial number " + serial + ": " +
               missing + ".";
    std::vector<std::string> lines;
    for (int line = 0; line < kTableLines; ++line)
        lines.push_back(TableLine(member, line, gReadings[m]));
    if (std::string problem = StoreLines(lines, member.lineWait); !problem.empty())
        return problem;
    if (RunAbortRequested())
        return "Aborted by the operator after the table was loaded: the result file was not written.";
    ResultTable table{ResultFilePath(member.folder, member.filePrefix, serial), gReadings[m], kArrayDouble,
                      kFlatnessPoints, true};
    return WriteResultTables({table});
}

void RunFlatnessStep(int m, TXTestData *data) {
    const FlatnessMember &member = kMembers[m];
    const char *step = data->inputBuffer ? data->inputBuffer : "";
    int ownPoint = PointOfStep(member, step);
    int k = ownPoint < 0 ? 0 : ownPoint;
    std::string error;

    if (ownPoint == 0) {
        if (!ConfigureMeter(&error))
            return FailStep(data, error);
        if (m == kTr0)
            MessagePopup("Operator Action", "Connect Power Meter Sensor Head to the 7351 TR port");
        if (!SendCommand(std::string("build_rfgencal_screen ") + member.screen + " 0", &error))
            return FailStep(data, error);
        SettleUut(30.0);
    }
    if (m == kGen10 && std::strcmp(step, "T1822") == 0) {
        if (!SetMeterFrequency(2e6, &error) || !SendCommand("gencal_freq 2", &error))
            return FailStep(data, error);
        SettleUut(2.0);
    }
    const double mhz = FlatnessPointMHz(k);
    if (!SetMeterFrequency(mhz * 1e6, &error) || !SendCommand(Format("gencal_freq %.0f", mhz), &error))
        return FailStep(data, error);
    SettleUut(2.0);

    double reading = 0.0;
    if (!MeasureMeter(2, &reading, &error))
        return FailStep(data, Format("At %g MHz: ", mhz) + error);
    if (ownPoint >= 0 && ownPoint <= 2)
        reading += PowerCal_temp[ownPoint];
    gReadings[m][k] = reading;
    MarkMeasured(gMeasuredFor[m][k]);

    bool inside = reading >= member.lo - kReadingEpsilon && reading <= member.hi + kReadingEpsilon;
    data->result = inside ? TX_RESULT_PASS : TX_RESULT_FAIL;
    std::string text = Format(member.outputText, reading);
    if (ownPoint == kFlatnessPoints - 1) {
        ProcessSystemEvents();
        if (std::string problem = LoadAndWriteTable(m); !problem.empty())
            return FailStep(data, text + "\n" + problem);
    }
    SetOutputText(data, text.c_str());
}

} // namespace

double FlatnessPointMHz(int point) {
    static constexpr double kFirstPoints[] = {1, 2, 5, 10, 20, 50};
    if (point < 0 || point >= kFlatnessPoints)
        return 0.0;
    return point < 6 ? kFirstPoints[point] : 100.0 + 50.0 * (point - 6);
}

void CAL_T1335_T1451(TXTestData *data, TXTestError *) {
    RunFlatnessStep(kTr0, data);
}
void CAL_T1460_T1576(TXTestData *data, TXTestError *) {
    RunFlatnessStep(kTr10, data);
}
void CAL_T1580_T1698(TXTestData *data, TXTestError *) {
    RunFlatnessStep(kTr20, data);
}
void CAL_T1700_T1818(TXTestData *data, TXTestError *) {
    RunFlatnessStep(kGen0, data);
}
void CAL_T1820_T1938(TXTestData *data, TXTestError *) {
    RunFlatnessStep(kGen10, data);
}
void CAL_T2000_T2116(TXTestData *data, TXTestError *) {
    RunFlatnessStep(kGen20, data);
}
