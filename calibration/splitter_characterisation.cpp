// Power-splitter characterisation: the difference between the two outputs of the bench's
// power splitter at 61 frequencies, kept in "Split_cal.txt" and reused on later runs.
#include "bench_calls.h"
#include "calibration_station_init2.h"
#include "splitter_file.h"
#include "station_files.h"

#include "instr/hpe4418.h"
#include "toolbox/toolbox.h"
#include "ui/userint.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

// Pad side minus other output in dB, where entry i belongs to SplitterPointMHz(i). Characterise
// fills it from new readings and Splitter_char from the stored file; until one of them succeeds it
// holds zeros.
double splitter_cal[kSplitterPoints] = {};

namespace {

using Readings = double[kSplitterPoints];
using FilePtr = std::unique_ptr<FILE, int (*)(FILE *)>;

constexpr double kLevelDbm = 0.0;
// The sensor's calibration factors start at 10 MHz; lower points use that factor.
constexpr double kLowestSensorHz = 10e6;

const char *const kAlertTitle = "User Alert";
const char *const kStartCharacterisation = "will begin charateriztion of splitter.";

double SplitterPointHz(int index) {
    return SplitterPointMHz(index) * 1e6;
}

// The characterisation ends on a bench that did not do what was asked: the popup names it,
// and the file is not written.
bool ReportBenchFailure(const std::string &what) {
    // Returning false lets a caller report and fail in one statement.
    MessagePopup("Splitter Characterization Error",
                 (what + "\n" + kSplitterFileName + " was not written.").c_str());
    return false;
}

// One meter reading per plan point with the generator following the plan. False (after a
// popup) when the generator or the meter did not take a frequency or the meter gave no reading.
bool ReadPlan(Readings &readings) {
    // Generator and meter are both set before each reading, as the meter applies its sensor factor
    // by frequency. At index 0 the generator goes to 1 MHz while the meter is told 10 MHz; from
    // index 3 (10 MHz) on, both get the same value.
    for (int i = 0; i < kSplitterPoints; ++i) {
        double frequencyHz = SplitterPointHz(i);
        std::string error;
        if (!SetGeneratorFrequency(frequencyHz, &error) ||
            !SetMeterFrequency(frequencyHz < kLowestSensorHz ? kLowestSensorHz : frequencyHz, &error))
            return ReportBenchFailure(error);
        // The reading goes straight into the caller's array, and the first failure ends the pass.
        // After a false return the later entries are unset, so the array must not be used.
        int status = hpe4418_measure_Q(PMeter2_handle, 0, 0, 2, &readings[i]);
        if (status != 0) {
            char text[256];
            hpe4418_error_message(PMeter2_handle, status, text);
            return ReportBenchFailure(
                FormatText("The power meter gave no reading at %g MHz:\n", SplitterPointMHz(i)) + text);
        }
    }
    return true;
}

std::string FileText(const CalDate &date, const Readings &a, const Readings &b, const Readings &c,
                     const Readings &d) {
    std::string text = FormatText("%i  %i  %i\n", date.month, date.day, date.year);
    // ReadSplitterRows skips exactly seven words here, so a heading with more or fewer words would
    // make stored files unreadable. Only the fourth number of each row is loaded back; the first
    // three are a record of the passes.
    text += "  Splitter Ref\t Splitter pad\t Power Meter\t Ouput\n";
    for (int i = 0; i < kSplitterPoints; ++i)
        text += FormatText("    %lf\t  %lf \t    %lf \t    %lf\n", a[i], b[i], c[i], d[i]);
    return text;
}

// Measures the splitter in three passes (generator direct, pad side, other output) and
// writes the file; the earlier file stays until the new one is complete.
bool Characterise(const std::string &path) {
    // These start uninitialised; each is used only after its ReadPlan has returned true for all
    // points.
    Readings direct, padSide, otherSide, difference;
    std::string error;

    if (!SetGeneratorLevel(kLevelDbm, &error))
        return ReportBenchFailure(error);
    MessagePopup("Operator Action Required",
                 "Connect the ECP-E18A Sensor head to the E4432B Generator output.");
    if (!SetGeneratorOutput(true, &error))
        return ReportBenchFailure(error);
    if (!ReadPlan(direct))
        return false;

    if (!SetGeneratorLevel(kLevelDbm, &error))
        return ReportBenchFailure(error);
    MessagePopup("User Action", "1. Connect the 10dB pad to one output of the Weldane 3390A power splitter.\n"
                                "2. Connect the 50 ohm load to the other splitter output.\n"
                                "3. Connect the Storm Cable to the output of the ESG-3000 signal generator\n"
                                "   and the other end of the cable to the input of the splitter.\n"
                                "4. Connect the ECP-E18A Power Sensor to the 10dB pad");
    // The output is switched on after the popup, once the operator has confirmed the new
    // connections.
    if (!SetGeneratorOutput(true, &error))
        return ReportBenchFailure(error);
    if (!ReadPlan(padSide))
        return false;

    MessagePopup("Operator Action Required", "1. Remove the 50 ohm load from the power splitter.\n"
                                             "2. Remove the ECP-E18A Power Sensor from the 10dB attenuator\n"
                                             "   and place it on the other side of the splitter.\n");
    if (!SetGeneratorOutput(true, &error))
        return ReportBenchFailure(error);
    if (!ReadPlan(otherSide))
        return false;

    // The direct pass takes no part in the difference and only goes into the file. With -16.0 dBm
    // behind the pad and -6.0 dBm on the other side, the entry is -10.0 dB, so the pad's loss is
    // included.
    for (int i = 0; i < kSplitterPoints; ++i)
        difference[i] = padSide[i] - otherSide[i];
    std::copy(std::begin(difference), std::end(difference), splitter_cal);
    // Today's date becomes the first line, which Splitter_char shows when it asks about
    // recalibrating.
    if (!ReplaceFileContents(path, FileText(CalToday(), direct, padSide, otherSide, difference))) {
        MessagePopup("Splitter Characterization Error", ("Cannot write " + path + ".").c_str());
        return false;
    }
    return true;
}

} // namespace

double SplitterPointMHz(int index) {
    static constexpr double kFirstPoints[] = {1, 2, 5, 10, 25, 50};
    if (index < 0 || index >= kSplitterPoints)
        return 0.0;
    // The six listed points are followed by steps of 50 MHz: index 6 gives 50 * 2 = 100 MHz and
    // index 60 gives 50 * 56 = 2800 MHz. The offset of 4 makes the steps continue from the last
    // listed point, 50 MHz.
    return index < 6 ? kFirstPoints[index] : 50.0 * (index - 4);
}

// Returns 1 once splitter_cal is filled, from the file or from a new measurement. A missing file,
// an unreadable date, the operator's request or incomplete rows each lead to Characterise, whose
// result then decides the step.
int Splitter_char(char *, TXTestData *, TXTestError *) {
    std::string path = CalDataFile(kSplitterFileName);
    std::snprintf(CalFile, sizeof CalFile, "%s", path.c_str());

    std::error_code error;
    // The error_code overload does not throw, so a path that cannot be examined counts as no file,
    // as does a folder of that name.
    if (!std::filesystem::is_regular_file(path, error)) {
        MessagePopup(
            kAlertTitle,
            (std::string("No splitter characterization file found,\n") + kStartCharacterisation).c_str());
        return Characterise(path) ? 1 : 0;
    }

    FilePtr file(std::fopen(path.c_str(), "r"), &std::fclose);
    CalDate last;
    // The null test comes first, so the reader never gets a stream that failed to open.
    if (!file || !ReadSplitterDate(file.get(), &last)) {
        MessagePopup(kAlertTitle, (std::string("The splitter characterization file cannot be read,\n") +
                                   kStartCharacterisation)
                                      .c_str());
        file.reset();
        return Characterise(path) ? 1 : 0;
    }
    char question[256];
    std::snprintf(
        question, sizeof question,
        "The last calibration of the splitter was %i/%i/%i\nWould you like to recalibrate the splitter?",
        last.month, last.day, last.year);
    if (ConfirmPopup("Opertor Action", question) == 1) {
        // The read handle is closed before Characterise replaces the file it belongs to.
        file.reset();
        return Characterise(path) ? 1 : 0;
    }
    // Reading continues on the same stream just after the date, so ReadSplitterDate must have run
    // first. On failure splitter_cal keeps its earlier values.
    if (ReadSplitterRows(file.get(), splitter_cal))
        return 1;
    file.reset();
    MessagePopup(kAlertTitle,
                 (std::string("The splitter characterization file is incomplete,\n") + kStartCharacterisation)
                     .c_str());
    return Characterise(path) ? 1 : 0;
}
