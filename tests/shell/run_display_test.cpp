// The run display and the engine callbacks: row texts, the serial dialog and its recent list, the
// looped sequence run's serial question and the report-file question at the first open.
#include "calibration_run_fixture.h"

#include "run_display.h"
#include "shell_internal.h"
#include "temp_dir.h"

#include <filesystem>
#include <functional>

namespace shelltest {
namespace {

using testsupport::ReadFileBytes;
using ui_testing::OperatorScript;
using ui_testing::PopupResponder;

// Works on the engine alone, without a window: a test begins with one empty sequence, and closing
// the engine is the whole clean-up.
class RowTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(TX_OpenEngine(), 0);
        seq = TX_NewSequence();
    }
    void TearDown() override { TX_CloseEngine(); }
    // Appends a step and returns the new step count, which is also the number of the new step
    // because it went in at the end. Step numbers count from 1 in the attribute calls, but
    // SeqRowText takes a row counted from 0, hence the "step - 1" in the tests.
    int AddStep(const std::string &name) {
        EXPECT_EQ(TX_AddTestNext(seq, name.c_str(), "", "m.obj", "f", "", "", "", ""), 0);
        return shell::SeqInt(seq, -1, TX_SEQ_ATTR_NUM_STEPS, 0);
    }
    int seq = -1;
};

// The status word starts at offset 38 whatever stands before it. For the flagged step, "BF " takes
// 3 characters, the 40-letter name is cut to 34, and one blank brings the row to 38 before
// "Running".
TEST_F(RowTextTest, FlagsNameAndStatusWordInFixedColumns) {
    const int plain = AddStep("Level");
    const int log = AddStep("Logged");
    // A step that logs without comparing has no verdict to show: its row reads "None" for ROW_PASS
    // and ROW_FAIL alike.
    TXSetSeqShort(seq, log, TX_STEP_ATTR_COMPARE_TYPE, TX_COMP_LOG);
    const int flagged = AddStep(std::string(40, 'N'));
    TXSetSeqShort(seq, flagged, TX_STEP_ATTR_BREAKPOINT, 1);
    TXSetSeqShort(seq, flagged, TX_STEP_ATTR_RUN_MODE, TX_RUNMODE_FORCE_FAIL);
    const int looped = AddStep("Loop");
    TXSetSeqInt(seq, looped, TX_STEP_ATTR_LOOP_COUNT, 3);
    // The plain step needs a real comparison, so that its rows show "Pass" and "Fail" and not the
    // "None" of the logged step.
    TXSetSeqShort(seq, plain, TX_STEP_ATTR_COMPARE_TYPE, TX_COMP_GELE);

    // More blanks than needed, so that substr can cut to exactly 38: "  Loop" is 6 characters,
    // with the padding 39, and loses one. A shorter padding would leave that row too short and
    // move its status word to the left.
    const std::string pad33(33, ' ');
    struct Case {
        int step;
        int status;
        std::string text;
    } cases[] = {
        {plain, ROW_PASS, ("  Level" + pad33).substr(0, 38) + "Pass"},
        {plain, ROW_FAIL, ("  Level" + pad33).substr(0, 38) + "Fail"},
        {plain, ROW_NONE, ("  Level" + pad33).substr(0, 38)},
        {log, ROW_PASS, ("  Logged" + pad33).substr(0, 38) + "None"},
        {log, ROW_FAIL, ("  Logged" + pad33).substr(0, 38) + "None"},
        {flagged, ROW_RUNNING, "BF " + std::string(34, 'N') + " Running"},
        {looped, ROW_LOOPING, ("  Loop" + pad33).substr(0, 38) + "Looping(3)"},
        {looped, ROW_ABORTED, ("  Loop" + pad33).substr(0, 38) + "Aborted"},
    };
    // The step number and status are printed on a mismatch, since the cases share one check and
    // the texts differ mainly in blanks.
    for (const Case &c : cases)
        EXPECT_EQ(shell::SeqRowText(seq, c.step - 1, c.status), c.text) << c.step << " " << c.status;
}

// A goto row shows the word GOTO and the name of its target; the step's own name, "Jump", does not
// appear in it.
TEST_F(RowTextTest, GotoRowsNameTheirTarget) {
    AddStep("Level");
    const int jump = AddStep("Jump");
    ASSERT_EQ(TXSetSeqShort(seq, jump, TX_STEP_ATTR_KIND, TX_STEP_GOTO), 0);
    // The target is a step index counted from 0, so 0 means "Level", which is step 1 for the
    // attribute calls.
    ASSERT_EQ(TXSetSeqInt(seq, jump, TX_STEP_ATTR_GOTO_TARGET, 0), 0);
    EXPECT_EQ(shell::SeqRowText(seq, jump - 1, ROW_SKIP),
              ("  GOTO Level" + std::string(33, ' ')).substr(0, 38) + "Skip");
}

class SerialDialogTest : public CalibrationRunTest {
  protected:
    // Reads the labels from top to bottom, index 0 first. The panel and its list outlive a dialog,
    // so the tests can call this after Ask has returned.
    std::vector<std::string> Recent() const {
        const int panel = gPanelHandle[TXGUI_UUTINFO];
        int count = 0;
        GetNumListItems(panel, TXGUI_UUTINFO_RECENT, &count);
        std::vector<std::string> labels(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            GetLabelFromIndex(panel, TXGUI_UUTINFO_RECENT, i, &labels[static_cast<size_t>(i)]);
        return labels;
    }
    // The dialog with the operator's actions, one commit each.
    int Ask(char *serial, std::vector<std::function<void()>> operatorActs) {
        // The script has to exist before the dialog opens, because GetUUTInformationDialog does
        // not return until the operator's actions have ended it. The result is 0 after OK and 1
        // after Cancel.
        OperatorScript script;
        for (auto &act : operatorActs)
            script.Then(std::move(act));
        return GetUUTInformationDialog(serial);
    }
};

TEST_F(SerialDialogTest, RecentSerialsNewestFirstWithoutDuplicatesAtMostTen) {
    const int panel = gPanelHandle[TXGUI_UUTINFO];
    char serial[SHELL_PATH_LEN] = "OLD";
    // The placeholder row chooses nothing; Cancel leaves the serial unchanged.
    EXPECT_EQ(Ask(serial, {[panel] { EXPECT_EQ(ui_testing::CommitControl(panel, TXGUI_UUTINFO_RECENT), 0); },
                           [panel] {
                               // Neither the label "(none)" nor the caller's "OLD" shows up in the
                               // text.
                               EXPECT_EQ(ui_testing::CtrlText(panel, TXGUI_UUTINFO_SERIAL), "");
                               CancelSerial();
                           }}),
              1);
    EXPECT_STREQ(serial, "OLD");
    EXPECT_EQ(Recent(), std::vector<std::string>{"(none)"});

    // Eleven serials are one more than the list keeps, so S1 drops off the bottom when S11 goes
    // in.
    for (int n = 1; n <= 11; ++n)
        ASSERT_EQ(Ask(serial, {[n] { EnterSerial("S" + std::to_string(n)); }}), 0);
    EXPECT_STREQ(serial, "S11");
    // S5 is still in the list, so it moves to the top and no second row is made. The count stays
    // at ten and S2 keeps its place at the bottom.
    ASSERT_EQ(Ask(serial, {[] { EnterSerial("S5"); }}), 0);
    EXPECT_EQ(Recent(),
              (std::vector<std::string>{"S5", "S11", "S10", "S9", "S8", "S7", "S6", "S4", "S3", "S2"}));

    // Choosing a row puts its serial into the text.
    ASSERT_EQ(Ask(serial, {[panel] {
                               // Index 2 is the third row: after S5 and S11 comes S10. Taking it
                               // from the list counts as a new use, so S10 is at the top
                               // afterwards.
                               EXPECT_EQ(ui_testing::OperatorSelectIndex(panel, TXGUI_UUTINFO_RECENT, 2), 0);
                               EXPECT_EQ(ui_testing::CommitControl(panel, TXGUI_UUTINFO_RECENT), 0);
                           },
                           [panel] { EXPECT_EQ(ui_testing::CommitControl(panel, TXGUI_UUTINFO_OK), 0); }}),
              0);
    EXPECT_STREQ(serial, "S10");
    EXPECT_EQ(Recent().front(), "S10");
}

// OK with an empty (or blank) field adds no row; one click on a row of the list takes its serial.
TEST_F(SerialDialogTest, AnEmptySerialIsNotRememberedAndAClickedRowGivesItsSerial) {
    const int panel = gPanelHandle[TXGUI_UUTINFO];
    char serial[SHELL_PATH_LEN] = "OLD";
    ASSERT_EQ(Ask(serial, {[] { EnterSerial(""); }}), 0);
    // OK with an empty field is a valid answer: the result is 0 and the caller's "OLD" is
    // overwritten, unlike after Cancel.
    EXPECT_STREQ(serial, "");
    EXPECT_EQ(Recent(), std::vector<std::string>{"(none)"});
    ASSERT_EQ(Ask(serial, {[] { EnterSerial("S1"); }}), 0);
    ASSERT_EQ(Ask(serial, {[] { EnterSerial("S2"); }}), 0);
    ASSERT_EQ(Ask(serial, {[] { EnterSerial("  "); }}), 0);
    // The placeholder row is gone once there is a real serial, and the blank entry just confirmed
    // has left no row.
    EXPECT_EQ(Recent(), (std::vector<std::string>{"S2", "S1"}));

    ASSERT_EQ(Ask(serial, {[panel] {
                      EXPECT_EQ(ui_testing::CtrlText(panel, TXGUI_UUTINFO_SERIAL), "");
                      // A click on the first row, highlighted already as the dialog opens.
                      int top = 0, left = 0, row = -1;
                      GetCtrlAttribute(panel, TXGUI_UUTINFO_RECENT, ATTR_TOP, &top);
                      GetCtrlAttribute(panel, TXGUI_UUTINFO_RECENT, ATTR_LEFT, &left);
                      // Asks the list which row lies under the point before clicking there. If the
                      // panel's layout changes, the test stops at this check and does not report a
                      // wrong serial.
                      GetIndexFromPoint(panel, TXGUI_UUTINFO_RECENT, top + 8, left + 20, &row);
                      ASSERT_EQ(row, 0);
                      EXPECT_EQ(ui_testing::ClickControl(panel, TXGUI_UUTINFO_RECENT, EVENT_LEFT_CLICK,
                                                         top + 8, left + 20),
                                0);
                      EXPECT_EQ(ui_testing::CtrlText(panel, TXGUI_UUTINFO_SERIAL), "S2");
                      // Moving the selection is enough to take over the serial of the second row;
                      // no commit of the list is needed for it.
                      EXPECT_EQ(ui_testing::OperatorSelectIndex(panel, TXGUI_UUTINFO_RECENT, 1), 0);
                      EXPECT_EQ(ui_testing::CtrlText(panel, TXGUI_UUTINFO_SERIAL), "S1");
                      EXPECT_EQ(ui_testing::CommitControl(panel, TXGUI_UUTINFO_OK), 0);
                  }}),
              0);
    EXPECT_STREQ(serial, "S1");
    EXPECT_EQ(Recent(), (std::vector<std::string>{"S1", "S2"}));
}

// A looped sequence run asks for the serial before anything else happens. Cancel ends it there: no
// step is called and no report file is created.
TEST_F(CalibrationRunTest, LoopedSequenceRunAsksForTheSerialAndCancelKeepsItFromRunning) {
    OpenThreeSteps();
    {
        OperatorScript script;
        script.Then([] { CancelSerial(); });
        int result = -1;
        TX_RunSeqOrTest(seq, TX_RUN_SEQ_LOOP, 0, 1, &result);
    }
    EXPECT_TRUE(gRunCounts.steps.empty());
    EXPECT_FALSE(std::filesystem::exists(ReportPath())); // no header, no begin mark

    // The script of the cancelled run ended with its block above, so this one starts with its own
    // two actions: the serial, then the acknowledgement of the pass panel that comes at the end of
    // the pass.
    OperatorScript script;
    script.Then([] { EnterSerial("XY7"); }).Then([] { Acknowledge(TXGUI_PASS); });
    int result = -1;
    TX_RunSeqOrTest(seq, TX_RUN_SEQ_LOOP, 0, 1, &result);
    EXPECT_EQ(result, TX_RESULT_PASS);
    // Three calls for three steps: the run made a single pass.
    EXPECT_EQ(gRunCounts.steps.size(), 3u);
    const std::string report = ReadFileBytes(ReportPath());
    EXPECT_NE(report.find("UUT Serial Number:  XY7\r\n"), std::string::npos);
    EXPECT_NE(report.find("End Sequence: three.squ"), std::string::npos);
    // Offset 38 is where the status word begins in a row, as RowTextTest checks.
    EXPECT_EQ(RowText(0).substr(38), "Pass");
    // The id of the running sequence has to be back at -1 after the run, the value that stands for
    // no sequence.
    EXPECT_EQ(gCurrRunningSeqId, -1);
}

// Opens the same file twice with one scripted answer. The first opening asks and gets No; the
// second must come through without asking, although there is still no report file name.
TEST_F(CalibrationRunTest, TheReportFileQuestionComesOnlyAtTheFirstOpen) {
    const std::string path = dir.file("ask.squ");
    const int id = TX_NewSequence();
    TX_AddTestNext(id, "Step", "", "Calibration Run Module.obj", "Pass", "", "", "", "");
    // With the report name unlocked the question is asked; the sequences written by
    // ShellTest::WriteSequence lock it to avoid just that.
    TXSetSeqShort(id, -1, TX_SEQ_ATTR_REPORT_LOCK, 0);
    ASSERT_EQ(TX_SaveSequenceFile(path.c_str(), id), 0);
    // Drops the sequence in memory, so that the opening below loads it from the file.
    TX_UnregisterSequence(id);
    LogIn(USER_LEVEL_DEVELOPER);
    PopupResponder popups;
    popups.No();
    UserOpenSequence(path.c_str(), 1);
    UserOpenSequence(path.c_str(), 1);
    // Stops the test here if the question did not come, since the checks below read the last
    // popup.
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Last().title, "Report File Name");
    EXPECT_EQ(popups.Last().text,
              "No report file name specified for\n" + path + "\nChoose report file name now?");
}

} // namespace
} // namespace shelltest
