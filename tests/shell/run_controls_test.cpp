// The main window's run controls: the run button, running checked steps once and looped, abort and
// pause, the commands refused while a run is active, and the menus with nobody logged in.
#include "calibration_run_fixture.h"

#include "calibration_run.h"
#include "run_display.h"
#include "shell_internal.h"

#include <utility>

namespace shelltest {
namespace {

using ui_testing::OperatorScript;
using ui_testing::PopupResponder;

// gRunCounts.steps records the names of the step functions, not of the steps: a step "Connect"
// with function "Hook" appears there as "Hook".
const std::vector<std::string> kThreePassed = {"Pass", "Pass", "Pass"};

// Tries every command that must wait for a run, as the operator would, and checks each refusal:
// the run keeps its sequence and its operator.
void ExpectCommandsRefused(PopupResponder &popups, int seq) {
    // Each entry is a menu item with the title and the text of its refusal. Save and Save Copy
    // share one title.
    const std::pair<int, std::pair<const char *, const char *>> items[] = {
        {MENU_FILE_LOGIN, {"Log In", "A test sequence is running."}},
        {MENU_FILE_LOGOUT, {"Log Out", "A test sequence is running."}},
        {MENU_FILE_USERS, {"Users", "A test sequence is running."}},
        {MENU_FILE_NEW, {"New Sequence", "A test sequence is running."}},
        {MENU_FILE_OPEN, {"Open Sequence", "A test sequence is running."}},
        {MENU_FILE_SAVE, {"Save Sequence", "A test sequence is running."}},
        {MENU_FILE_SAVECOPY, {"Save Sequence", "A test sequence is running."}},
        {MENU_FILE_CLOSE, {"Close Sequence", "You cannot close a sequence while it is in use"}},
        {MENU_SEQUENCE_EDIT, {"Edit Sequence", "You cannot edit a sequence while it is running"}},
        {MENU_FILE_EXIT,
         {"Exit Test Executive", "You cannot exit the Test Executive while running a sequence or test."}},
    };
    const int main = gPanelHandle[TXGUI_MAIN];
    for (const auto &[item, popup] : items) {
        // The answer is queued before the callback, because the popup waits for it inside the
        // call.
        popups.Ok();
        const size_t before = popups.Count();
        // Dimmed items cannot be chosen; the callback refuses all the same (shortcuts, scripts).
        MainMenuCallback(gMenubar, item, nullptr, main);
        // Stops at the first item that shows no popup; Last() would otherwise still describe the
        // previous item's refusal.
        ASSERT_EQ(popups.Count(), before + 1) << "item " << item;
        EXPECT_EQ(popups.Last().title, popup.first) << "item " << item;
        EXPECT_EQ(popups.Last().text, popup.second) << "item " << item;
    }
    popups.Ok();
    // 1 means that the request to end the program was refused. Once the run is over the same
    // request returns 0.
    EXPECT_EQ(ui_testing::RequestEndTask(), 1);
    EXPECT_EQ(popups.Last().text, "You cannot exit the Test Executive while running a sequence or test.");
    // The refused Close and Log Out must have had no effect: the sequence is still known to the
    // engine and the operator still logged in.
    EXPECT_TRUE(TX_FindSequence(seq));
    EXPECT_STREQ(LoggedInOp, "4711");
}

using RunControlsTest = CalibrationRunTest;

// A run is a single call that returns when its last dialog is closed, so the operator's actions
// are scripted beforehand. The script's entries answer the waits in order: first the serial
// dialog, then the pass banner.
TEST_F(RunControlsTest, TheRunButtonRunsTheCalibrationToItsBanner) {
    OpenThreeSteps();
    OperatorScript script;
    script.Then([] { EnterSerial("AB12"); }).Then([] { Acknowledge(TXGUI_PASS); });
    ASSERT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_RUNALL), 0);
    EXPECT_EQ(gRunCounts.steps, kThreePassed);
    // The flag stays set after the run; Clear Status below sets it back to 0.
    EXPECT_EQ(RunAllTests, 1);
    EXPECT_EQ(VerdictLabel(), "Passed");
    EXPECT_NE(testsupport::ReadFileBytes(ReportPath()).find("TEST SEQUENCE PASSED!"), std::string::npos);
    EXPECT_FALSE(shell::RunActive());

    // The Run menu's first item is the same command; committing a button hides the verdict first.
    script.Then([] { EnterSerial("AB12"); }).Then([this] {
        EXPECT_EQ(VerdictLabel(), "<hidden>");
        Acknowledge(TXGUI_PASS);
    });
    ASSERT_EQ(ui_testing::ChooseMenuItem(gMenubar, MENU_RUN_ALL), 0);
    // The counter is not reset between runs: three steps from the button and three from the menu
    // make 6.
    EXPECT_EQ(gRunCounts.steps.size(), 6u);

    // Clear status empties the status words; the troubleshoot box sets its flag.
    ASSERT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_CLEARSTATUS), 0);
    EXPECT_EQ(RunAllTests, 0);
    // Rows count from 0, so this is the third and last step.
    EXPECT_EQ(RowText(2).find("Pass"), std::string::npos);
    ASSERT_EQ(ui_testing::OperatorSetValue(Main(), TXGUI_MAIN_TROUBLESHOOT, 1), 0);
    EXPECT_EQ(gTestModeFlag, 1);
}

// One run passes through the serial dialog, a running step, a pause, the stop-on-fail question and
// the fail banner. The commands are tried at the first four, and the run must still finish
// normally after all these refusals.
TEST_F(RunControlsTest, CommandsAreRefusedAtEveryWaitOfTheCalibrationRun) {
    OpenSequence({{"Connect", "Hook", ""}, {"Level", "Fail", ""}, {"Clock", "Pass", ""}});
    // Makes the failing second step wait for a decision instead of letting the run go straight on.
    SetCtrlVal(Main(), TXGUI_MAIN_STOPONFAIL, 1);
    PopupResponder popups;
    OperatorScript script;
    // The hook is called from within the step whose function is "Hook". Pause pressed there takes
    // effect once that step has ended, which is the next wait in the script.
    gStepHook = [&] { // during a step: the operator presses Pause as well
        ExpectCommandsRefused(popups, seq);
        EXPECT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_PAUSE), 0);
    };
    // The entries have to stand in the order in which the run waits; a missing or extra wait would
    // hand an answer to the wrong dialog.
    script
        .Then([&] { // the serial dialog
            ExpectCommandsRefused(popups, seq);
            EnterSerial("AB12");
        })
        .Then([&] { // paused after the first step
            EXPECT_EQ(gStatusDispVal, STATUS_PAUSED);
            EXPECT_TRUE(ui_testing::MenuItemDimmed(gMenubar, MENU_FILE));
            ExpectCommandsRefused(popups, seq);
            EXPECT_EQ(ui_testing::ClosePanelWindow(Main()), 0); // the close box, refused
            EXPECT_EQ(popups.Last().title, "Exit Test Executive");
            EXPECT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_CONTINUE), 0);
        })
        .Then([&] { // the stop-on-fail question
            EXPECT_EQ(gStatusDispVal, STATUS_STOPPED);
            ExpectCommandsRefused(popups, seq);
            EXPECT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_CONTINUE), 0);
        })
        .Then([] { Acknowledge(TXGUI_FAIL); });
    // Must be queued before the run starts. The refusal helper adds one answer per popup it
    // causes, so exactly this one is left over for the close box, and Pending() is 0 at the end.
    popups.Ok(); // the close box's refusal
    AutoRun();
    // Continue at the stop-on-fail question resumes with the third step, yet the verdict remains
    // "Failed".
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Hook", "Fail", "Pass"}));
    EXPECT_EQ(VerdictLabel(), "Failed");
    const std::string report = testsupport::ReadFileBytes(ReportPath());
    EXPECT_NE(report.find("End Sequence"), std::string::npos);
    EXPECT_NE(report.find("Total Test Time"), std::string::npos);
    // A failed run also leaves a report, named after the serial number entered.
    EXPECT_TRUE(std::filesystem::exists(ReportFolder() + "/AB12.rpt"));
    EXPECT_EQ(popups.Pending(), 0u);

    // Once the run is over the same commands act again.
    EXPECT_FALSE(ui_testing::MenuItemDimmed(gMenubar, MENU_FILE));
    EXPECT_EQ(ui_testing::RequestEndTask(), 0);
}

// Abort needs two answers: Yes to the confirmation, queued up front, and the acknowledgement of
// the abort banner, which is the script's third entry.
TEST_F(RunControlsTest, AbortAtTheStopOnFailQuestionEndsTheRun) {
    // The argument replaces the second step's function, so the run stops there and the third step
    // must not appear in the counts.
    OpenThreeSteps("Fail");
    SetCtrlVal(Main(), TXGUI_MAIN_STOPONFAIL, 1);
    PopupResponder popups;
    popups.Yes();
    OperatorScript script;
    script.Then([] { EnterSerial("AB12"); })
        .Then([this] { EXPECT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_ABORT), 0); })
        .Then([this] {
            // Behind the abort popup the run's controls can no longer act.
            for (int control : {TXGUI_MAIN_ABORT, TXGUI_MAIN_PAUSE, TXGUI_MAIN_RERUN, TXGUI_MAIN_CONTINUE})
                EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), control)) << control;
            EXPECT_EQ(gStatusDispVal, STATUS_STOPPED);
            Acknowledge(TXGUI_ABORT);
        });
    AutoRun();
    EXPECT_EQ(popups.Last().title, "Confirmation");
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Pass", "Fail"}));
    // The abort flags have to be cleared by the end of the run, or they would stop the following
    // one.
    EXPECT_EQ(gAbortFlag, 0);
    EXPECT_EQ(gAbortLoopFlag, 0); // the next looped run is not cut short
    // Unlike a failed run, an aborted one leaves no report folder.
    EXPECT_FALSE(std::filesystem::exists(ReportFolder()));
}

// Runs chosen steps instead of the whole calibration. The tests open four steps, check or
// highlight rows, and commit a run control; for looped runs AnswerLoops serves as the script's
// answer to the loop popup.
class SelectedStepsTest : public CalibrationRunTest {
  protected:
    // The third step is the one with the hook by default, so a test can look at the state in the
    // middle of a run. The second fails, and tests that expect a good run leave its row out.
    void OpenFourSteps(const std::string &third = "Hook") {
        OpenSequence({{"One", "Pass", ""}, {"Two", "Fail", ""}, {"Three", third, ""}, {"Four", "Pass", ""}});
        // An Operator may use nothing but the run button, so the step controls need a higher
        // level.
        LogIn(USER_LEVEL_DEVELOPER);
        list = GetSeqDispIdFromSeqId(seq);
    }
    // Rows count from 0, so row 3 is step "Four".
    void Check(std::initializer_list<int> rows) {
        for (int row : rows)
            ASSERT_EQ(ui_testing::OperatorToggleCheck(Main(), list, row), 0);
    }
    void AnswerLoops(int count, int stopOnFail) {
        const int loops = gPanelHandle[TXGUI_LOOPS];
        // Valid only while the run waits for the loop count, hence its use from within a script.
        ASSERT_TRUE(ui_testing::IsPopupInstalled(loops));
        SetCtrlVal(loops, TXGUI_LOOPS_COUNT, count);
        SetCtrlVal(loops, TXGUI_LOOPS_STOPONFAIL, stopOnFail);
        EXPECT_EQ(ui_testing::CommitControl(loops, TXGUI_LOOPS_OK), 0);
    }
    int list = 0;
};

TEST_F(SelectedStepsTest, CheckedStepsRunInDisplayOrderForEachLoop) {
    OpenFourSteps();
    // Checked out of order on purpose: the run must follow the display, giving One, Three, Four.
    Check({3, 0, 2});
    std::vector<int> remaining;
    gStepHook = [&] { remaining.push_back(TotalNumberOfTests); };
    OperatorScript script;
    script.Then([this] { AnswerLoops(2, 0); });
    PopupResponder popups; // no popup: the run went well
    ASSERT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_LOOPSELECTED), 0);
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Pass", "Hook", "Pass", "Pass", "Hook", "Pass"}));
    // Three rows times two loops are six runs. The counter is lowered before each, so it reads 5,
    // 4, 3, 2, 1, 0, and the hook in the middle step sees 4 and then 1.
    EXPECT_EQ(remaining, (std::vector<int>{4, 1})); // six runs, counted down before each
    EXPECT_EQ(TotalNumberOfTests, 0);
    EXPECT_EQ(NumberOfLoops, 2);
    // After the run the state is back to loaded, Abort is dimmed and the run controls and the File
    // menu can be used again.
    EXPECT_EQ(gTxState, TX_STATE_LOADED);
    EXPECT_EQ(gStatusDispVal, STATUS_STOPPED);
    EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_ABORT));
    EXPECT_FALSE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_RUNSELECTED));
    EXPECT_FALSE(ui_testing::MenuItemDimmed(gMenubar, MENU_FILE));
}

TEST_F(SelectedStepsTest, WithoutCheckedRowsTheHighlightedStepRunsOnce) {
    OpenFourSteps();
    // Highlights the hook step without checking it; the highlight counts because no row is
    // checked.
    SetCtrlIndex(Main(), list, 2);
    // While the step runs, Abort has to be usable and the File menu dimmed, the reverse of the
    // idle state.
    gStepHook = [&] {
        EXPECT_EQ(gTxState, TX_STATE_RUNNING);
        EXPECT_FALSE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_ABORT));
        EXPECT_TRUE(ui_testing::MenuItemDimmed(gMenubar, MENU_FILE));
    };
    ASSERT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_RUNSELECTED), 0);
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Hook"}));
    // The status word starts at column 38 of the row and must be the last thing in it.
    EXPECT_EQ(RowText(2).substr(38), "Pass");
}

// Unlike the calibration run, a selected-steps run asks no question at the failing step: no
// operator script is needed, and the checked third step is simply not run.
TEST_F(SelectedStepsTest, StopOnFailEndsTheRunAtTheFirstStepThatDoesNotPass) {
    OpenFourSteps("Pass");
    Check({0, 1, 2});
    ASSERT_EQ(ui_testing::OperatorSetValue(Main(), TXGUI_MAIN_STOPONFAIL, 1), 0);
    ASSERT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_RUNSELECTED), 0);
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Pass", "Fail"}));
    EXPECT_EQ(gStopOnFail, 1);
}

TEST_F(SelectedStepsTest, CancelInTheLoopCountRunsNothingAndLeavesTheFileMenuUsable) {
    OpenFourSteps();
    // Logs in again at a lower level, because the dimmed File menu is what this test watches.
    LogIn(USER_LEVEL_TECHNICIAN); // a Developer keeps the File menu while the loop count is asked
    OperatorScript script;
    script.Then([this] {
        // The loop flag and the dimming are set before the count is asked, so Cancel has to undo
        // the dimming even though no step ran.
        EXPECT_EQ(Looped, 1);
        EXPECT_TRUE(ui_testing::MenuItemDimmed(gMenubar, MENU_FILE));
        EXPECT_EQ(ui_testing::CommitControl(gPanelHandle[TXGUI_LOOPS], TXGUI_LOOPS_CANCEL), 0);
    });
    ASSERT_EQ(ui_testing::ChooseMenuItem(gMenubar, MENU_RUN_LOOP), 0);
    EXPECT_TRUE(gRunCounts.steps.empty());
    EXPECT_FALSE(ui_testing::MenuItemDimmed(gMenubar, MENU_FILE));
    EXPECT_FALSE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_LOOPSELECTED));
    EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_ABORT));
}

// Five repetitions of the highlighted step are asked for. Abort comes during the second, which
// still ends, and the third does not start, so the hook is called twice.
TEST_F(SelectedStepsTest, AbortEndsALoopedStepRun) {
    OpenFourSteps();
    SetCtrlIndex(Main(), list, 2);
    int calls = 0;
    gStepHook = [&] {
        if (++calls == 2) { // the operator presses Abort during the second repetition
            EXPECT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_ABORT), 0);
        }
    };
    OperatorScript script;
    script.Then([this] { AnswerLoops(5, 0); });
    ASSERT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_LOOPSELECTED), 0);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(gAbortFlag, 0);
    EXPECT_EQ(gAbortLoopFlag, 0); // the engine cleared it as the loop ended
    // The loop flag must drop after an abort too, or a later single run would be taken for a
    // looped one.
    EXPECT_EQ(Looped, 0);
}

TEST_F(SelectedStepsTest, SequenceLevelFunctionsRunFromTheRunMenu) {
    OpenFourSteps();
    int stateDuringRun = -1;
    gStepHook = [&] { stateDuringRun = gTxState; };
    PopupResponder popups; // none: both functions pass
    // The sequence's setup and cleanup functions can be run by themselves, and each is counted
    // once, apart from the steps.
    ASSERT_EQ(ui_testing::ChooseMenuItem(gMenubar, MENU_RUN_SEQ_SETUP), 0);
    ASSERT_EQ(ui_testing::ChooseMenuItem(gMenubar, MENU_RUN_SEQ_CLEANUP), 0);
    EXPECT_EQ(gRunCounts.preSequence, 1);
    EXPECT_EQ(gRunCounts.postSequence, 1);
    EXPECT_EQ(gTxState, TX_STATE_LOADED);
    EXPECT_EQ(gStatusDispVal, STATUS_STOPPED);
}

TEST_F(RunControlsTest, StepsRunByAnOperatorAreLimitedToTheRunButton) {
    OpenThreeSteps(); // logged in as an Operator
    EXPECT_FALSE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_RUNALL));
    EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_RUNSELECTED));
    EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_LOOPSELECTED));
    EXPECT_TRUE(ui_testing::MenuItemDimmed(gMenubar, MENU_RUN_SELECTED));
    // A dimmed control rejects the operator's click with UIE_NOT_OPERABLE before any callback
    // runs.
    EXPECT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_RUNSELECTED), UIE_NOT_OPERABLE);
}

TEST_F(RunControlsTest, WithNobodyLoggedInOnlyLogInExitAndHelpAreLeft) {
    // The start-up login was cancelled and a sequence came from the command line.
    const std::string path = WriteSequence("cmdline.squ", 2);
    // Opening works without a login, so the restrictions checked below come from the missing
    // operator and not from a missing sequence.
    ASSERT_EQ(UserOpenSequence(path.c_str(), 1), 0);
    ASSERT_EQ(LoggedInOp[0], '\0');
    // These four stay usable so that the operator can log in, leave the program or find help.
    for (int item : {MENU_FILE_LOGIN, MENU_FILE_EXIT, MENU_HELP, MENU_HELP_ABOUT})
        EXPECT_FALSE(ui_testing::MenuItemDimmed(gMenubar, item)) << item;
    for (int item : {MENU_FILE_LOGOUT, MENU_FILE_USERS, MENU_FILE_NEW, MENU_FILE_OPEN, MENU_FILE_CLOSE,
                     MENU_FILE_SAVE, MENU_FILE_SAVECOPY, MENU_FILE_PRINT, MENU_SEQUENCE, MENU_RUN,
                     MENU_RUNMODE, MENU_REPORT, MENU_STATION_DB, MENU_63, MENU_CALIBRATION, MENU_65})
        EXPECT_TRUE(ui_testing::MenuItemDimmed(gMenubar, item)) << item;
    for (int control :
         {TXGUI_MAIN_RUNALL, TXGUI_MAIN_RUNSELECTED, TXGUI_MAIN_LOOPSELECTED, TXGUI_MAIN_CLEARSTATUS}) {
        EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), control)) << control;
        EXPECT_EQ(ui_testing::CommitControl(Main(), control), UIE_NOT_OPERABLE) << control;
    }
    // The callbacks themselves do nothing either.
    RunMenuCallback(gMenubar, MENU_RUN_ALL, nullptr, Main());
    // Direct calls bypass the dimming, so the callbacks need a check of their own. The count of 1
    // below is the command-line sequence; New must not have added another.
    MainMenuCallback(gMenubar, MENU_FILE_NEW, nullptr, Main());
    EXPECT_EQ(TX_GetNumSeqIds(), 1);
    EXPECT_TRUE(gRunCounts.steps.empty());

    // Logging in enables the commands for the sequence that is already open, without loading it
    // again, and dims Log In itself.
    LogIn(USER_LEVEL_TECHNICIAN);
    EXPECT_FALSE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_RUNALL));
    EXPECT_FALSE(ui_testing::MenuItemDimmed(gMenubar, MENU_RUN));
    EXPECT_TRUE(ui_testing::MenuItemDimmed(gMenubar, MENU_FILE_LOGIN));
}

TEST_F(RunControlsTest, RightClickOnARunControlShowsItsHelp) {
    OpenThreeSteps();
    int top = 0, left = 0;
    GetCtrlAttribute(Main(), TXGUI_MAIN_RUNALL, ATTR_TOP, &top);
    GetCtrlAttribute(Main(), TXGUI_MAIN_RUNALL, ATTR_LEFT, &left);
    // The pointer is elsewhere, so the help text is hidden again at once.
    ASSERT_EQ(ui_testing::MovePointer(Main(), 0, 0), 0);
    // The click is given in panel coordinates, five units inside the button's top left corner.
    ASSERT_EQ(ui_testing::ClickControl(Main(), TXGUI_MAIN_RUNALL, EVENT_RIGHT_CLICK, top + 5, left + 5), 0);
    // The text is set before it is hidden, so it can still be read from the invisible control.
    EXPECT_EQ(ui_testing::CtrlText(Main(), TXGUI_MAIN_HELPTEXT), MainCtrlHelpText(TXGUI_MAIN_RUNALL));
    EXPECT_FALSE(ui_testing::CtrlVisible(Main(), TXGUI_MAIN_HELPTEXT));
    // A right click on the run button must not start a run.
    EXPECT_TRUE(gRunCounts.steps.empty());
}

} // namespace
} // namespace shelltest
