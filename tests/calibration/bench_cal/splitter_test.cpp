// Power-splitter characterisation against the bench simulator: the three passes with the
// operator moving the sensor, the file it writes, and reusing or refusing a stored file.
#include "bench_cal_fixture.h"

#include "calibration_station_init2.h"
#include "station_files.h"

#include "instr/hpe4418.h"
#include "ui/ui_testing.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace benchcal {
namespace {

using ui_testing::PopupAnswer;
using ui_testing::PopupRecord;
using ui_testing::PopupResponder;

// Compared with the written file character for character, so the spelling, tabs and leading spaces
// here must equal what the characterisation writes. StoredFile puts the same line into its files.
const char *const kHeader = "  Splitter Ref\t Splitter pad\t Power Meter\t Ouput";

// A newline at the end of the text adds no empty last entry, so a complete file gives 63 entries:
// the date, the header and 61 rows.
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Month, day and year without zero padding and with two spaces between them, the same layout as
// the "3  7  2026" that the stored files begin with.
std::string Today() {
    CalDate today = CalToday();
    char text[64];
    std::snprintf(text, sizeof text, "%i  %i  %i", today.month, today.day, today.year);
    return text;
}

// A stored characterisation whose difference column holds 0.1 dB times the row number.
std::string StoredFile(const std::string &dateLine, int rows) {
    std::string text = dateLine + "\n" + kHeader + "\n";
    char line[160];
    // A count below kSplitterPoints gives a file that is too short. With kSplitterPoints - 1 the
    // caller can append a last row of its own and still have the full number of rows.
    for (int i = 0; i < rows; ++i) {
        // Only the fourth column changes from row to row: row 3 ends in 0.300000. Six decimals
        // hold these values fully, so they can be compared within 1e-9 after being read back.
        std::snprintf(line, sizeof line, "    %lf\t  %lf \t    %lf \t    %lf\n", -0.1, -16.0, -6.0, 0.1 * i);
        text += line;
    }
    return text;
}

class Splitter : public BenchCalTest {
  protected:
    std::string File() const { return DataFile(kSplitterFileName); }
    // The operator's answer to a pass's instruction: the sensor goes where it says.
    PopupResponder::Script MoveSensor(const std::string &path) {
        // The path is captured by value because the script runs later, when the popup opens, and
        // the caller's string may be gone by then.
        return [this, path](const PopupRecord &) {
            // The simulator's path changes before the popup is answered, so the pass that follows
            // the instruction already reads over the new path.
            MeterControl("SIM:PATH " + path);
            return PopupAnswer::Ok();
        };
    }
    // Checks that a measurement replaced both the file and the array. A failed ASSERT here leaves
    // only this helper and the calling test goes on, but the indexing below it is not reached.
    void ExpectNewFileOf(double firstDifference) {
        std::vector<std::string> lines = Lines(testsupport::ReadFileBytes(File()));
        ASSERT_EQ(lines.size(), 63u);
        EXPECT_EQ(lines[0], Today());
        EXPECT_EQ(lines[1], kHeader);
        EXPECT_NEAR(splitter_cal[0], firstDifference, 1e-9);
    }
};

TEST_F(Splitter, WithoutAFileTheSplitterIsMeasuredInThreePassesAndStored) {
    PopupResponder popups;
    // Answers are used in the order the popups open: the first Ok takes the alert about the
    // missing file, then each pass's instruction gets its own sensor position.
    popups.Ok().Then(MoveSensor("DIRECT")).Then(MoveSensor("PAD")).Then(MoveSensor("SPLIT"));
    EXPECT_EQ(RunSequenceFunction("Splitter_char"), 0);

    ASSERT_EQ(popups.Count(), 4u);
    EXPECT_EQ(popups.Records()[0].title, "User Alert");
    EXPECT_EQ(popups.Records()[0].text,
              "No splitter characterization file found,\nwill begin charateriztion of splitter.");
    EXPECT_EQ(popups.Records()[1].title, "Operator Action Required");
    EXPECT_EQ(popups.Records()[2].title, "User Action");
    EXPECT_EQ(popups.Records()[3].text, "1. Remove the 50 ohm load from the power splitter.\n"
                                        "2. Remove the ECP-E18A Power Sensor from the 10dB attenuator\n"
                                        "   and place it on the other side of the splitter.\n");

    // Rows in plan order: 1 MHz first, 100 MHz seventh, 2800 MHz last; the simulated splitter's
    // arms differ by 0.05 dB per GHz besides the pad.
    std::vector<std::string> lines = Lines(testsupport::ReadFileBytes(File()));
    ASSERT_EQ(lines.size(), 63u);
    EXPECT_EQ(lines[0], Today());
    EXPECT_EQ(lines[1], kHeader);
    // The last column is the second minus the third: -16.02 - (-6.02) = -10.00 here, and -16.72 -
    // (-6.86) = -9.86 in the last row.
    EXPECT_EQ(lines[2], "    -0.050000\t  -16.020000 \t    -6.020000 \t    -10.000000");
    EXPECT_EQ(lines[8], "    -0.100000\t  -16.040000 \t    -6.050000 \t    -9.990000");
    EXPECT_EQ(lines[62], "    -0.300000\t  -16.720000 \t    -6.860000 \t    -9.860000");
    // The array holds the file's fourth column: index 0 belongs to lines[2] and index 60 to
    // lines[62], two further on because of the date and header lines.
    EXPECT_NEAR(splitter_cal[0], -10.0, 1e-9);
    EXPECT_NEAR(splitter_cal[60], -9.86, 1e-9);
    EXPECT_DOUBLE_EQ(SplitterPointMHz(6), 100.0);

    // Points below 10 MHz are read with the sensor's 10 MHz factor; the output stays on.
    std::vector<std::string> sensor;
    // With 0 as its start position, rfind can match only at the beginning of the command, so this
    // is a prefix test.
    for (const std::string &command : bench_->Commands("meter"))
        if (command.rfind("SENS1:FREQ", 0) == 0)
            sensor.push_back(command);
    // One frequency setting for each point in each pass, so no pass relies on the setting left by
    // the one before.
    ASSERT_EQ(sensor.size(), 3u * kSplitterPoints);
    EXPECT_EQ(
        std::vector<std::string>(sensor.begin(), sensor.begin() + 5),
        (std::vector<std::string>{"SENS1:FREQ 10000000HZ", "SENS1:FREQ 10000000HZ", "SENS1:FREQ 10000000HZ",
                                  "SENS1:FREQ 10000000HZ", "SENS1:FREQ 25000000HZ"}));
    std::vector<std::string> generator = bench_->Commands("generator");
    // The last command is still the last point's frequency, so nothing was sent to the generator
    // after the final reading.
    EXPECT_EQ(generator.back(), ":FREQ:CW 2800000000.000 HZ");
    EXPECT_TRUE(std::find(generator.begin(), generator.end(), ":OUTP:STAT OFF") == generator.end());
}

TEST_F(Splitter, AStoredFileIsReusedWhenTheOperatorDeclines) {
    testsupport::WriteFileBytes(File(), StoredFile("3  7  2026", kSplitterPoints));
    // Both counts are taken before the run. Finding them unchanged afterwards shows that reusing
    // the file sends nothing to either instrument.
    size_t generatorCommands = bench_->Commands("generator").size();
    size_t meterCommands = bench_->Commands("meter").size();
    PopupResponder popups;
    popups.No();
    EXPECT_EQ(RunSequenceFunction("Splitter_char"), 0);

    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Last().title, "Opertor Action");
    EXPECT_EQ(
        popups.Last().text,
        "The last calibration of the splitter was 3/7/2026\nWould you like to recalibrate the splitter?");
    // Row i of the stored file holds 0.1 times i, so a column mix-up or a shift by one row would
    // show here.
    for (int i = 0; i < kSplitterPoints; ++i)
        EXPECT_NEAR(splitter_cal[i], 0.1 * i, 1e-9) << i;
    EXPECT_EQ(bench_->Commands("generator").size(), generatorCommands);
    EXPECT_EQ(bench_->Commands("meter").size(), meterCommands);
}

// A file that cannot be used is said so and measured anew; the operator leaves the sensor
// where the simulator's fixed 10 dB path has it, so every difference is 0.
TEST_F(Splitter, AStoredFileThatCannotBeUsedLeadsToANewMeasurement) {
    // The flag asked says whether the date line can be read. If so, the operator is first asked
    // about recalibrating, and the alert comes as the second popup instead of the first.
    struct Case {
        const char *name;
        std::string contents;
        bool asked;
        const char *alert;
    };
    // The last two cases keep the full number of rows, so only the value in the final row makes
    // the file unusable. Where the question is asked it is answered No, and the measurement has to
    // start all the same.
    const std::vector<Case> cases = {
        {"short", StoredFile("3  7  2026", 30), true,
         "The splitter characterization file is incomplete,\nwill begin charateriztion of splitter."},
        {"no date", "splitter\n" + StoredFile("", kSplitterPoints), false,
         "The splitter characterization file cannot be read,\nwill begin charateriztion of splitter."},
        {"a year beyond an int", StoredFile("3  7  99999999999", kSplitterPoints), false,
         "The splitter characterization file cannot be read,\nwill begin charateriztion of splitter."},
        {"not a number", StoredFile("3  7  2026", kSplitterPoints - 1) + "0 0 0 nan\n", true,
         "The splitter characterization file is incomplete,\nwill begin charateriztion of splitter."},
        // A row written from an overrange answer holds no reading.
        {"overrange",
         StoredFile("3  7  2026", kSplitterPoints - 1) + "0 0 99000000000000000000000000000000000000.0 0\n",
         true, "The splitter characterization file is incomplete,\nwill begin charateriztion of splitter."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No run here yields 42, so finding 0 afterwards proves the array was filled anew. It is
        // set again for each case because the previous one leaves 0 behind.
        splitter_cal[0] = 42.0;
        testsupport::WriteFileBytes(File(), c.contents);
        PopupResponder popups;
        if (c.asked)
            popups.No();
        // One Ok for the alert and one for each of the three passes.
        popups.Ok().Ok().Ok().Ok();
        EXPECT_EQ(RunSequenceFunction("Splitter_char"), 0);
        EXPECT_EQ(popups.Records()[c.asked ? 1 : 0].text, c.alert);
        ExpectNewFileOf(0.0);
    }
}

TEST_F(Splitter, AMeterThatStopsAnsweringKeepsTheStoredFile) {
    const std::string stored = StoredFile("3  7  2026", kSplitterPoints);
    testsupport::WriteFileBytes(File(), stored);
    // This equals row 5 of the stored file, 0.1 x 5, so array and file agree there before the run
    // and must still agree after the failure.
    splitter_cal[5] = 0.5;
    PopupResponder popups;
    // Yes asks for a new measurement although the file is usable, and Ok starts the first pass.
    // The meter falls silent at the second pass's instruction, so a complete first pass must not
    // reach the file or the array either.
    popups.Yes().Ok().Then([](const PopupRecord &) {
        hpe4418_cmd(PMeter2_handle, "SIM:MUTE ON"); // the station's own session keeps the order
        return PopupAnswer::Ok();
    });
    popups.Ok(); // the error
    EXPECT_NE(RunSequenceFunction("Splitter_char"), 0);
    EXPECT_EQ(popups.Last().title, "Splitter Characterization Error");
    // The first thing it no longer answers is the check of the sensor frequency.
    EXPECT_EQ(
        popups.Last().text.rfind("The power meter did not take the sensor frequency 10 MHz:\nTimeout", 0), 0u)
        << popups.Last().text;
    EXPECT_EQ(testsupport::ReadFileBytes(File()), stored);
    EXPECT_DOUBLE_EQ(splitter_cal[5], 0.5);
}

// A bench that does not do what the characterisation asks ends it with the driver's text: a
// setting the generator or meter refuses, or an overrange answer, never makes a file.
TEST_F(Splitter, ABenchThatDoesNotDoWhatWasAskedKeepsTheStoredFile) {
    const std::string refused = "The instrument reported an error.\n";
    // The flag generator picks the instrument that gets the control command, and text is the
    // expected message up to its closing line about the file.
    const struct {
        const char *name;
        bool generator;
        const char *control;
        std::string text;
    } cases[] = {
        {"generator frequency refused", true, "SIM:REF \":FREQ\"",
         "The bench generator did not take the frequency 1 MHz:\n" + refused +
             "\":FREQ:CW 1000000.000 HZ\": -221,\"Settings conflict\""},
        {"RF output refused", true, "SIM:REF \":OUTP:STAT ON\"",
         "The bench generator did not switch its RF output on:\n" + refused +
             "\":OUTP:STAT ON\": -221,\"Settings conflict\""},
        {"sensor frequency refused", false, "SIM:REF \"SENS1:FREQ\"",
         "The power meter did not take the sensor frequency 10 MHz:\n" + refused +
             "\"SENS1:FREQ 10000000HZ\": -221,\"Settings conflict\""},
        {"overrange reading", false, "SIM:ANS \"+9.90000000E+37\"",
         "The power meter gave no reading at 1 MHz:\nThe instrument answered overrange (9.9E37): no valid "
         "reading."},
    };
    const std::string stored = StoredFile("3  7  2026", kSplitterPoints);
    // File and array are set up again for every case, so a failure in one cannot spoil the checks
    // of the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFileBytes(File(), stored);
        splitter_cal[5] = 0.5;
        // The control has to go to the instrument that is to misbehave, over the session the
        // station itself uses.
        const int session = c.generator ? gen_handle2 : PMeter2_handle;
        testsupport::BenchSim::Control(session, c.control);
        PopupResponder popups;
        // The answers cover the question, the first pass's instruction and the error. Each fault
        // strikes at the first point, 1 MHz, for which the sensor is set to 10 MHz, so no second
        // instruction appears.
        popups.Yes().Ok().Ok();
        EXPECT_NE(RunSequenceFunction("Splitter_char"), 0); // the function returned 0
        testsupport::BenchSim::Control(session, "SIM:REF \"\"");
        EXPECT_EQ(popups.Last().title, "Splitter Characterization Error");
        EXPECT_EQ(popups.Last().text, c.text + "\nSplit_cal.txt was not written.");
        // The whole content is compared, so a file cut short or begun anew before the failure
        // would be noticed.
        EXPECT_EQ(testsupport::ReadFileBytes(File()), stored);
        EXPECT_DOUBLE_EQ(splitter_cal[5], 0.5);
    }
}

} // namespace
} // namespace benchcal
