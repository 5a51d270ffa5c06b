// The report writers: the report of a run against a golden file, the report options for the file
// and the message box, the step-result block's cases and the option menu's check marks.
#include "report_fixture.h"

#include "txattributes.h"
#include "ui/ui_testing.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

namespace {

using shelltest::ResultSpec;
using testsupport::ReadFileBytes;

// GOLDEN_DIR has to be defined by the build as a string.
std::string GoldenFile(const std::string &name) {
    return (std::filesystem::path(GOLDEN_DIR) / name).string();
}

// Replaces each value after label that matches shape ('9' a digit, others as they are) with the shape.
std::string MaskValues(std::string text, const std::string &label, const std::string &shape) {
    // The replacement has the length of what it replaces, so positions stay valid and the search
    // can go on one character behind the last label. Repeated headers are masked too. "08:15:30"
    // becomes "99:99:99", while a malformed time stays as it is and makes the comparison fail.
    for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
        const size_t value = at + label.size();
        // The length is checked before the loop, so a label near the end of the text cannot make
        // it read past the end.
        bool matches = value + shape.size() <= text.size();
        // isdigit is undefined for negative values, hence the cast of a possibly signed char.
        for (size_t i = 0; matches && i < shape.size(); ++i)
            matches = shape[i] == '9' ? std::isdigit(static_cast<unsigned char>(text[value + i])) != 0
                                      : text[value + i] == shape[i];
        if (matches)
            text.replace(value, shape.size(), shape);
    }
    return text;
}

// The report with its date and time replaced by their shapes, once their format was checked.
std::string MaskClock(const std::string &report) {
    // The labels include their padding and the shapes include the line end, so a wrong column or
    // extra characters behind the value leave the text unmasked.
    return MaskValues(MaskValues(report, "Date:               ", "99-99-9999\r\n"),
                      "Time:               ", "99:99:99\r\n");
}

class ReportWriters : public shelltest::EngineSequence {
  protected:
    void SetUp() override {
        EngineSequence::SetUp();
        ASSERT_EQ(RT_OpenRptManager(), 0);
        bufId = RT_OpenRptBuffer(dir.file("run.rpt").c_str(), TX_REPORT_OVERWRITE, 1, 2000, nullptr);
        ASSERT_GT(bufId, 0);
        gReportFileOpt = REPORT_ALL;
        gReportScreenOpt = REPORT_ALL;
        std::snprintf(gCurrOperator, sizeof gCurrOperator, "%s", "4711");
    }
    // Undoes SetUp in reverse: the report manager closes first and the engine last, with the
    // globals put back between them.
    void TearDown() override {
        RT_CloseRptManager();
        gReportFileOpt = REPORT_ALL;
        gReportScreenOpt = REPORT_ALL;
        gCurrOperator[0] = '\0';
        EngineSequence::TearDown();
    }
    std::string Report() {
        // Closing the file brings the written text to disk before it is read. The buffer id stays
        // usable, and later writes extend the same file, so a test may call this repeatedly and
        // compare sizes.
        RT_CloseFileForRptBuffer(bufId);
        return ReadFileBytes(dir.file("run.rpt"));
    }

    testsupport::TempDir dir;
    shelltest::StandInMainWindow window;
    int bufId = 0;
};

// Writes a whole run in the order of a real one: header, start mark, step results, end mark, stop
// reason. Results are given, not computed from the limits, so the test covers formatting alone.
TEST_F(ReportWriters, CalibrationRunReportMatchesTheGoldenFile) {
    ASSERT_EQ(TXSetSeqText(seq, -1, TX_SEQ_ATTR_FILE_NAME, "C:\\ATE\\KORA_Cal_v13.squ"), 0);
    ASSERT_EQ(TXSetSeqText(seq, -1, TX_SEQ_ATTR_DESCRIPTION, "Complete calibration\nof the unit"), 0);
    const int connect = AddStep("Connect to UUT", "T1000", TX_COMP_BOOL);
    // The limits are -0.5 and 0.5, and the result below carries 0.75, so the failed block has a
    // measurement above the upper limit to show.
    const int level = AddStep("Generator level table", "T1300", TX_COMP_GELE, -0.5, 0.5);
    const int warm = AddStep("Warm-up", "T1100", TX_COMP_LOG);
    const int skipped = AddStep("Skipped step", "T1200", TX_COMP_EQ, 1.0);
    const int broken = AddStep("Analyzer self calibration", "T2000", TX_COMP_GT, 3.0);
    const int cleanup = AddStep("Reference oscillator", "T3000", TX_COMP_EQ, 10e6);
    // The name has 53 characters, 13 more than the 40 columns to which the writer pads shorter
    // names; the golden file settles what becomes of the excess.
    const int longName = AddStep("A step name that is much longer than forty characters", "", TX_COMP_NONE);
    const int gotoStep = AddStep("Jump", "", TX_COMP_NONE);
    ASSERT_EQ(TXSetSeqShort(seq, gotoStep, TX_STEP_ATTR_KIND, TX_STEP_GOTO), 0);

    EXPECT_EQ(WriteSeqHeader(seq, bufId, 0, "AB12"), 1);
    EXPECT_EQ(WriteSeqExecutionMsg(seq, bufId, 0), 1);
    // AddStep and AddResult count steps from 1, the writer takes a 0-based index, hence the "- 1"
    // in these calls.
    EXPECT_EQ(WriteTestResult(seq, bufId, connect - 1,
                              AddResult(connect, {TX_RESULT_PASS, 0.0, "Connected\nto the UUT"}), 0),
              1);
    EXPECT_EQ(
        WriteTestResult(seq, bufId, level - 1, AddResult(level, {TX_RESULT_FAIL, 0.75, "Level high\n"}), 0),
        1);
    EXPECT_EQ(WriteTestResult(seq, bufId, warm - 1, AddResult(warm, {TX_RESULT_FAIL, -12.5}), 0), 1);
    EXPECT_EQ(WriteTestResult(seq, bufId, skipped - 1, AddResult(skipped, {TX_RESULT_SKIP}), 0), 1);
    // An error raised in the test itself: flag, location, code and a message of three lines, which
    // exercises the indenting of continued lines.
    EXPECT_EQ(WriteTestResult(seq, bufId, broken - 1,
                              AddResult(broken, {TX_RESULT_FAIL, 0.0, nullptr, 1, TX_ERRLOC_TEST, -35,
                                                 "No reply\nfrom the analyzer\nafter 3 tries"}),
                              0),
              1);
    // Here the error flag is 0 and only the location points to the cleanup, a combination the
    // preceding error case does not cover.
    EXPECT_EQ(WriteTestResult(seq, bufId, cleanup - 1,
                              AddResult(cleanup, {TX_RESULT_FAIL, 9999999.5, nullptr, 0, TX_ERRLOC_CLEANUP}),
                              0),
              1);
    EXPECT_EQ(WriteTestResult(seq, bufId, longName - 1, AddResult(longName, {TX_RESULT_PASS}), 0), 1);
    EXPECT_EQ(WriteTestResult(seq, bufId, gotoStep - 1, AddResult(gotoStep, {TX_RESULT_PASS}), 0), 1);
    EXPECT_EQ(WriteSeqExecutionMsg(seq, bufId, 1), 1);
    EXPECT_EQ(WriteStopReason(bufId, 1, 1), 1);

    EXPECT_EQ(MaskClock(Report()), ReadFileBytes(GoldenFile("calibration_run.rpt")));
    // The writer leaves the last written step current.
    int current = 0;
    TXGetSeqInt(seq, -1, TX_SEQ_ATTR_CURR_STEP, current);
    EXPECT_EQ(current, gotoStep);
}

// Checks the two other header kinds, the plain report header and sequence-level output, which the
// expected text shows in call order. The serial argument "ignored" must not turn up in it.
TEST_F(ReportWriters, OtherHeadersAndSequenceLevelOutput) {
    // With a path in the file name, the sub-sequence header prints it whole, while the "Sequence
    // Name" line keeps just the last part, Sub.squ.
    ASSERT_EQ(TXSetSeqText(seq, -1, TX_SEQ_ATTR_FILE_NAME, "/station/seq/Sub.squ"), 0);
    EXPECT_EQ(WriteSeqHeader(seq, bufId, 1, "ignored"), 1);
    EXPECT_EQ(WriteSeqHeader(seq, bufId, 2, "ignored"), 1);
    EXPECT_EQ(WriteRptHeader(seq, bufId), 1);
    const int step = AddStep("Setup", "", TX_COMP_NONE);
    // Each output line is indented by four blanks. The file gets "\r\n" line ends, the message box
    // a bare "\n".
    EXPECT_EQ(WritePrePostOutBuffer(seq, bufId, AddResult(step, {TX_RESULT_PASS, 0.0, "pre\npost"})), 1);
    EXPECT_EQ(window.MessageBox(), "    pre\n    post\n");
    // A result without output still replaces the message box's text, leaving it empty, and adds
    // nothing to the file.
    EXPECT_EQ(WritePrePostOutBuffer(seq, bufId, AddResult(step, {TX_RESULT_PASS})), 1);
    EXPECT_EQ(window.MessageBox(), "");
    // Without a file name and a description.
    const int unnamed = TX_NewSequence();
    // A sequence without a file name is reported as "<Unnamed Sequence>", and an empty description
    // keeps its label.
    EXPECT_EQ(WriteRptHeader(unnamed, bufId), 1);

    EXPECT_EQ(MaskClock(Report()), "\r\nTEST INSTRUMENT REPORT\r\n"
                                   "Date:               99-99-9999\r\n"
                                   "Time:               99:99:99\r\n"
                                   "Operator:           4711\r\n"
                                   "Description:        \r\n"
                                   "*********************************************\r\n"
                                   "\r\nSUB SEQUENCE: /station/seq/Sub.squ\r\n"
                                   "Sequence Name:      Sub.squ\r\n"
                                   "\r\nDescription:        \r\n"
                                   "Operator:           4711\r\n"
                                   "*******************\r\n"
                                   "    pre\r\n    post\r\n"
                                   "Sequence Name:      <Unnamed Sequence>\r\n"
                                   "\r\nDescription:        \r\n"
                                   "Operator:           4711\r\n"
                                   "*******************\r\n");
}

// One result of each kind, and which of them each option admits.
TEST_F(ReportWriters, ReportOptionsChooseStepsForFileAndMessageBox) {
    // The parameter text doubles as a marker: a reported step starts with it, as in "P - ", so the
    // message box tells which step was written.
    const int pass = AddStep("Pass", "P", TX_COMP_BOOL);
    const int fail = AddStep("Fail", "F", TX_COMP_BOOL);
    const int error = AddStep("Error", "E", TX_COMP_BOOL);
    const int skip = AddStep("Skip", "S", TX_COMP_BOOL);
    const int none = AddStep("None", "N", TX_COMP_NONE);
    const int log = AddStep("Log", "L", TX_COMP_LOG);
    struct Item {
        int step;
        ResultSpec spec;
        char letter;
    };
    // The 'E' item has a passing result but a raised error flag and must count as failed. 'N' and
    // 'L' also pass, yet their comparison types keep them out of "passed only", so the result
    // alone does not decide.
    const Item items[] = {{pass, {TX_RESULT_PASS}, 'P'},
                          {fail, {TX_RESULT_FAIL}, 'F'},
                          {error, {TX_RESULT_PASS, 0.0, nullptr, 1, TX_ERRLOC_TEST, 5}, 'E'},
                          {skip, {TX_RESULT_SKIP}, 'S'},
                          {none, {TX_RESULT_PASS}, 'N'},
                          {log, {TX_RESULT_PASS}, 'L'}};
    const struct {
        int option;
        std::string admitted;
    } cases[] = {
        {REPORT_ALL, "PFESNL"}, {REPORT_PASSED_ONLY, "P"}, {REPORT_FAILED_ONLY, "FE"}, {REPORT_NONE, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option);
        gReportFileOpt = c.option;
        gReportScreenOpt = c.option;
        std::string fileLetters, screenLetters;
        for (const Item &item : items) {
            const std::string before = Report();
            // The box is cleared first; otherwise text left by an admitted step would make the
            // next, rejected one look reported.
            ResetTextBox(window.panel(), TXGUI_MAIN_MESSAGES, "");
            // The writer returns 1 for a step the option filters out as well, so acceptance is
            // judged by the grown file and the filled box.
            EXPECT_EQ(WriteTestResult(seq, bufId, item.step - 1, AddResult(item.step, item.spec), 0), 1);
            if (Report().size() > before.size())
                fileLetters += item.letter;
            if (!window.MessageBox().empty()) {
                screenLetters += item.letter;
                EXPECT_EQ(window.MessageBox().substr(0, 4), std::string(1, item.letter) + " - ");
            }
        }
        EXPECT_EQ(fileLetters, c.admitted);
        EXPECT_EQ(screenLetters, c.admitted);
    }
    // Option 3 also drops headers, marks and stop reasons.
    const std::string before = Report();
    // The last case of the loop left both options at REPORT_NONE, which these calls rely on. They
    // still return 1.
    EXPECT_EQ(WriteSeqHeader(seq, bufId, 0, "1"), 1);
    EXPECT_EQ(WriteSeqExecutionMsg(seq, bufId, 0), 1);
    EXPECT_EQ(WriteStopReason(bufId, 1, 1), 1);
    EXPECT_EQ(WriteRptHeader(seq, bufId), 1);
    EXPECT_EQ(Report(), before);
}

// Both options are "all" here, so the empty file and box at the end come from the steps' own
// attributes and the failed reads.
TEST_F(ReportWriters, StepsThatAreNotReportedAndFailedReads) {
    const int suppressed = AddStep("Quiet", "Q", TX_COMP_BOOL);
    ASSERT_EQ(TXSetSeqShort(seq, suppressed, TX_STEP_ATTR_SUPPRESS_REPORT, 1), 0);
    const int skipped = AddStep("Forced skip", "S", TX_COMP_BOOL);
    ASSERT_EQ(TXSetSeqShort(seq, skipped, TX_STEP_ATTR_RUN_MODE, TX_RUNMODE_FORCE_SKIP), 0);
    // Leaving out a suppressed or force-skipped step counts as success and returns 1. A step index
    // of -1 or an unknown result id returns 0.
    EXPECT_EQ(WriteTestResult(seq, bufId, suppressed - 1, AddResult(suppressed, {}), 0), 1);
    EXPECT_EQ(WriteTestResult(seq, bufId, skipped - 1, AddResult(skipped, {}), 0), 1);
    EXPECT_EQ(WriteTestResult(seq, bufId, -1, AddResult(skipped, {}), 0), 0);
    const int normal = AddStep("Normal", "N", TX_COMP_BOOL);
    EXPECT_EQ(WriteTestResult(seq, bufId, normal - 1, 999999, 0), 0); // no such result
    EXPECT_EQ(Report(), "");
    EXPECT_EQ(window.MessageBox(), "");
}

TEST_F(ReportWriters, AFailedWriteEndsTheWriter) {
    // The folder does not exist, so the report file cannot be created and writes to this buffer
    // fail.
    const int bad = RT_OpenRptBuffer(dir.file("no/such/folder.rpt").c_str(), 0, 1, 2000, nullptr);
    const int step = AddStep("Step", "T1", TX_COMP_BOOL);
    EXPECT_EQ(WriteSeqHeader(seq, bad, 0, "1"), 0);
    EXPECT_EQ(WriteSeqExecutionMsg(seq, bad, 1), 0);
    EXPECT_EQ(WriteStopReason(bad, 1, 0), 0);
    // The return value follows the file, but the message box is filled regardless. Its line is the
    // parameters, " - ", the name padded to 40 columns (4 letters and 36 blanks), two blanks and
    // the verdict.
    EXPECT_EQ(WriteTestResult(seq, bad, step - 1, AddResult(step, {}), 0), 0);
    // The message box still shows the step.
    EXPECT_EQ(window.MessageBox(), "T1 - Step" + std::string(36, ' ') + "  PASS\n");
}

TEST_F(ReportWriters, OptionMenusCarryOneCheckMarkEach) {
    ChangeReportScreenOption(REPORT_FAILED_ONLY);
    ChangeReportFileOption(REPORT_NONE);
    EXPECT_EQ(gReportScreenOpt, REPORT_FAILED_ONLY);
    EXPECT_EQ(gReportFileOpt, REPORT_NONE);
    // i runs through the option values 0 to 3, which are also the offsets of the items in both
    // groups. A check mark left on the old item would fail here.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ui_testing::MenuItemChecked(gMenubar, 53 + i), i == REPORT_FAILED_ONLY) << 53 + i;
        EXPECT_EQ(ui_testing::MenuItemChecked(gMenubar, 59 + i), i == REPORT_NONE) << 59 + i;
    }
    ChangeReportScreenOption(7); // not an option: nothing changes
    EXPECT_EQ(gReportScreenOpt, REPORT_FAILED_ONLY);
}

// The label is padded to four columns: "ab" gets two blanks. A longer label is neither cut nor
// followed by a blank.
TEST(IndentLines, LabelPaddedAndFollowingLinesIndented) {
    EXPECT_EQ(IndentLines("", ""), "    ");
    EXPECT_EQ(IndentLines("ab", "x"), "ab  x");
    EXPECT_EQ(IndentLines("Error Message:", "one\ntwo\nthree"), "Error Message:one\n    two\n    three");
    // A trailing line feed opens one more line, which is indented although it is empty.
    EXPECT_EQ(IndentLines("", "ends\n"), "    ends\n    ");
}

} // namespace
