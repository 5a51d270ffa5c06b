// The generator level table: the two end points measured, the instrument's targets for the
// points between, a DAC search per point with the bench power meter on the GEN port, and the
// finished table written to the leveler table files and stored in the instrument.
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
#include "util/build_profile.h"
#include "util/formatio.h"
#include "util/utility.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kDacTop = 4095;
constexpr int kMaxMoves = 201;
constexpr int kFieldWidth = 10;
constexpr double kMeterFrequency = 1e9;
constexpr const char *kPowerPrefix = "Power_";
constexpr const char *kDacPrefix = "DAC_";

// The serial number of the unit each point of the table was measured on ("" before it is): the
// table is stored only when every point belongs to the unit under calibration.
std::string gPointMeasuredFor[kLevelPoints];

void StorePoint(int point, int dac, double level) {
    Level_cal_DAC[point] = dac;
    Level_cal_values[point] = level;
    MarkMeasured(gPointMeasuredFor[point]);
}

struct SearchSteps {
    int coarse, medium, fine;
    double window;
};

SearchSteps StepsFor(int point) {
    if (point >= 3 && point <= 7)
        return {100, 50, 1, 0.02};
    if (point == 8 || point == 9)
        return {60, 30, 1, 0.02};
    if (point == 10 || point == 11)
        return {20, 10, 1, 0.05};
    if (point >= 12 && point <= 14)
        return {20, 5, 1, 0.1};
    return {300, 150, 12, 0.02};
}

int StepByDistance(const SearchSteps &steps, double distance) {
    if (distance < 0.25)
        return steps.fine;
    if (distance > 1.0)
        return steps.coarse;
    return steps.medium;
}

std::string LevelText(double level) {
    return FormatText("%.2f", level);
}

std::string PointCommand(int point, int dac, const std::string &level) {
    return "rfgen_cal_lvl " + std::to_string(point) + " " + std::to_string(dac) + " " + level;
}

bool SendPoint(int point, int dac, const std::string &level, std::string *error) {
    return SendCommand(PointCommand(point, dac, level), error);
}

// Sets the point to dac, lets the instrument put it out and reads the meter once; false, with
// a message in *error, when a command did not go out (the link is lost: the search ends at
// the first such write) or the meter gave no reading.
bool TryDac(int point, int dac, const std::string &target, double *reading, std::string *error) {
    if (RunAbortRequested()) { // the search stops between its moves
        *error = AbortedBeforeMessage(PointCommand(point, dac, target));
        return false;
    }
    if (!SendPoint(point, dac, target, error) ||
        !SendCommand("gencal_send_vlevel " + std::to_string(point), error))
        return false;
    SettleUut(1.0);
    return MeasureMeter(1, reading, error);
}

// Sends the whole table, one point a second, and has the instrument store it; "" or the
// message of the first command that did not go out or that the instrument refused, or of the
// operator's abort (nothing is stored then).
std::string LoadTableIntoInstrument() {
    std::vector<std::string> lines;
    for (int point = 0; point < kLevelPoints; ++point)
        lines.push_back(PointCommand(point, Level_cal_DAC[point], LevelText(Level_cal_values[point])));
    if (std::string problem = StoreLines(lines, 1.0); !problem.empty())
        return problem;
    Delay(2.0);
    return StoreLines({"rfgen_cal_lvl save"}, 1.0);
}

void ReportFileProblem(const char *action, const std::string &serial, const std::string &path, int status) {
    std::string text =
        std::string("Cannot ") + action + " the leveler table of serial number \"" + serial + "\"";
    if (!path.empty())
        text += ":\n" + path;
    if (status == kFormatIOTooFewValues)
        text += "\nThe file holds fewer than 16 values.";
    if (status == kResultTablesMixed)
        text +=
            "\nIts levels file and its DAC file may come from different calibrations: a save of the table "
            "did not finish. Calibrate the level table again.";
    MessagePopup("Calibration File Error", text.c_str());
}

// Writes both leveler table files, or neither; they take their place only when beforeCommit
// succeeds. "" or a message naming the file, or beforeCommit's message.
std::string WriteLevelerFiles(const std::function<std::string()> &beforeCommit) {
    std::string serial = UUT;
    return WriteResultTables(
        {{ResultFilePath(kGenLevelerFolder, kPowerPrefix, serial), Level_cal_values, kArrayDouble,
          kLevelPoints},
         {ResultFilePath(kGenLevelerFolder, kDacPrefix, serial), Level_cal_DAC, kArrayInteger, kLevelPoints}},
        beforeCommit);
}

// Writes the leveler table files and has the instrument store the table: "" or a message.
// Nothing is sent or written unless every point was measured on the unit under calibration.
std::string SaveTable() {
    const std::string serial = gUUTNum;
    std::string missing =
        NotMeasuredOn(gPointMeasuredFor, kLevelPoints, serial, [](int i) { return std::to_string(i); });
    if (!missing.empty())
        return "The level table was not saved: points not measured on serial number " + serial + ": " +
               missing + ".";
    // The instrument stores the table only when both files could be written, and the files
    // take their place only once the instrument has stored it, and not after an abort.
    return WriteLevelerFiles([] {
        std::string problem = LoadTableIntoInstrument();
        if (problem.empty() && RunAbortRequested())
            problem = "Aborted by the operator after the instrument saved the table: the leveler files were "
                      "not written.";
        return problem;
    });
}

// Measures the two end points and lets the instrument work out the targets between them;
// false, with a message in *error, when the meter gave no reading (nothing is set then) or a
// command did not go out.
bool MeasureEndPoints(std::string *error) {
    if (warm_up_done == 0) {
        if (!SendCommands({"rfgencal::start_rfgencal .rfgencal", "DoNextScreen intro rfgencal"}, error))
            return false;
        MessagePopup("Operator Action",
                     "Enter the calibration screen password on the 7351\n and press ENTER!");
        Delay(2.0);
        if (!SendCommand("rfgencal::set_rfgencal_reference .rfgencal", error))
            return false;
        Delay(0.5);
        MessagePopup("Operator Action", "Connect the Power Meter Sensor Head to the 7351 GEN port");
        if (!SendCommand("gencal_send_vlevel 0", error))
            return false;
    }
    SettleUut(1.0);
    double top = 0.0;
    if (!MeasureMeter(2, &top, error))
        return false;
    StorePoint(0, kDacTop, top);
    if (!SendPoint(0, kDacTop, LevelText(top), error) || !SendCommand("gencal_send_vlevel 15", error))
        return false;
    SettleUut(IsLegacyBuild() ? 1.0 : 3.0);
    double bottom = 0.0;
    if (!MeasureMeter(1, &bottom, error))
        return false;
    StorePoint(15, 0, bottom);
    if (!SendPoint(15, 0, LevelText(bottom), error) || !SendCommand("rfgencal_figure_level .rfgencal", error))
        return false;
    Delay(1.0);
    return true;
}

// Point and search start of a step "T1304" to "T1330"; false for any other text.
bool SearchStep(const char *step, int *point, int *start) {
    for (int n = 1304; n <= 1330; n += 2) {
        if (std::strcmp(step, ("T" + std::to_string(n)).c_str()) != 0)
            continue;
        *point = (n - 1302) / 2;
        if (*point == 1)
            *start = 2500;
        else if (*point == 12)
            *start = 200;
        else
            *start = Level_cal_DAC[*point - 1];
        return true;
    }
    return false;
}

} // namespace

namespace {

constexpr int kSearchGaveUp = -1;
constexpr int kNotMeasured = -2;
constexpr size_t kPointReplyFields = 3; // point, DAC value, level

// The search for the DAC value of one point from dac: 0 when found and stored, kSearchGaveUp
// after 201 moves, kNotMeasured (with a message in *error) when the instrument gave no usable
// target or the meter no reading. Nothing is stored for the point unless it was found.
int SearchPoint(int point, int dac, std::string *error) {
    SearchSteps steps = StepsFor(point);
    const double w = steps.window + kReadingEpsilon;

    // The reply to the point query holds the point, its DAC value and its target level (the
    // parse puts the level into the first element of Meas_cal_pow); without a whole, readable
    // reply for this point there is no target (the value there is an older one).
    std::vector<double> fields;
    const std::string query = "rfgen_cal_lvl " + std::to_string(point);
    *error = QueryNumbers(&want_measurement, query, 1.0, kPointReplyFields, &fields);
    if (!error->empty())
        return kNotMeasured;
    if (fields[0] != point) {
        *error = OtherPointMessage(query);
        return kNotMeasured;
    }
    const double target = fields[2];
    const std::string targetText = LevelText(target);

    double reading = 0.0;
    if (!TryDac(point, dac, targetText, &reading, error))
        return kNotMeasured;
    int moves = 0;
    int movesUp = 0;
    int movesDown = 0;
    while (reading > target + w || reading < target - w) {
        if (reading > target + w) {
            if (moves >= kMaxMoves)
                return kSearchGaveUp;
            int step = movesDown == 0 && movesUp > 0 ? steps.fine
                                                     : StepByDistance(steps, std::fabs(reading - target));
            dac -= step;
            if (!TryDac(point, dac, targetText, &reading, error))
                return kNotMeasured;
            ++moves;
            ++movesDown;
        }
        if (reading < target - w) {
            if (moves >= kMaxMoves)
                return kSearchGaveUp;
            int step = movesDown > 0 ? steps.fine : StepByDistance(steps, std::fabs(reading - target));
            dac += step;
            if (!TryDac(point, dac, targetText, &reading, error))
                return kNotMeasured;
            ++moves;
            ++movesUp;
        }
    }
    if (point >= 0 && point < kLevelPoints)
        StorePoint(point, dac, target);
    return 0;
}

} // namespace

int DAC_ADJUST(const char *pointText, const char *startText) {
    int point = static_cast<int>(std::strtol(pointText ? pointText : "", nullptr, 10));
    int dac = static_cast<int>(std::strtol(startText ? startText : "", nullptr, 10));
    std::string error;
    return SearchPoint(point, dac, &error) == 0 ? 0 : -1;
}

void CAL_T1300_T1330(TXTestData *data, TXTestError *) {
    const char *step = data->inputBuffer ? data->inputBuffer : "";
    std::string error;
    if (!ConfigureMeter(&error) || !SetMeterFrequency(kMeterFrequency, &error))
        return FailStep(data, error);

    if (std::strcmp(step, "T1300") == 0) {
        if (!MeasureEndPoints(&error))
            return FailStep(data, error);
        data->result = TX_RESULT_PASS;
        return;
    }
    int point = 0;
    int start = 0;
    if (!SearchStep(step, &point, &start)) {
        data->result = TX_RESULT_PASS;
        return;
    }
    // A point that could not be measured ends the step: no table goes out unmeasured.
    int found = SearchPoint(point, start, &error);
    if (found == kNotMeasured)
        return FailStep(data, "Point " + std::to_string(point) + ": " + error);
    Delay(1.0);
    data->result = found == 0 ? TX_RESULT_PASS : TX_RESULT_FAIL;
    if (point == 14) {
        if (std::string problem = SaveTable(); !problem.empty())
            return FailStep(data, problem);
    }
}

int reload_cals(char *, TXTestData *, TXTestError *) {
    if (transmit_uut(handle, "rfgencal::start_rfgencal .rfgencal") != 0)
        return 0;
    MessagePopup("Operator Action", "Enter the calibration screen password!");
    Delay(1.0);
    GetUUTNum();

    // The table is read whole into a copy first: a missing or short file changes nothing,
    // and nothing is loaded into the instrument.
    std::string serial = gUUTNum;
    std::string power = ResultFilePath(kGenLevelerFolder, kPowerPrefix, serial);
    std::string dac = ResultFilePath(kGenLevelerFolder, kDacPrefix, serial);
    double levels[kLevelPoints];
    int dacs[kLevelPoints];
    if (power.empty()) {
        ReportFileProblem("read", serial, "", 0);
        return 0;
    }
    // Both files of one save, never one of each of two.
    size_t failed = 0;
    if (int status = ReadResultTables(
            {{power, levels, kArrayDouble, kLevelPoints}, {dac, dacs, kArrayInteger, kLevelPoints}}, &failed);
        status != 0) {
        ReportFileProblem("read", serial, failed == 0 ? power : dac, status);
        return 0;
    }
    // The table saved for this serial number holds that unit's own values.
    for (int point = 0; point < kLevelPoints; ++point)
        StorePoint(point, dacs[point], levels[point]);
    // A lost link ends the load at its first command; the table is then not stored.
    return LoadTableIntoInstrument().empty() ? 1 : 0;
}
