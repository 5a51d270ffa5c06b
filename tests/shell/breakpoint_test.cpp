// Breakpoint mode: the run stands before a step with a breakpoint; resume, abort, the step to go on
// with, steps run from the breakpoint, and the commands refused meanwhile.
#include "calibration_run_fixture.h"

#include "shell_internal.h"

namespace shelltest {
namespace {

using ui_testing::OperatorScript;
using ui_testing::PopupResponder;

class BreakpointTest : public CalibrationRunTest {
  protected:
    // Four steps, the given one (1-based) with a breakpoint.
    void OpenWithBreakpoint(int step, int level = USER_LEVEL_DEVELOPER) {
        OpenSequence({{"One", "Pass", ""}, {"Two", "Hook", ""}, {"Three", "Pass", ""}, {"Four", "Pass", ""}});
        LogIn(level);
        ASSERT_EQ(TXSetSeqShort(seq, step, TX_STEP_ATTR_BREAKPOINT, 1), 0);
        list = GetSeqDispIdFromSeqId(seq);
    }
    // At the breakpoint: what the window shows. "Go On From Selected" only where the engine can go
    // on from another step: in a run of the whole sequence, not in a step run.
    void ExpectBreakpointMode(int step, bool canGoOn) {
        EXPECT_EQ(shell::BreakpointDepth(), 1);
        EXPECT_EQ(gStatusDispVal, STATUS_PAUSED);
        EXPECT_EQ(gBPCurrTest, step);
        EXPECT_EQ(gCurrRunningSeqId, seq);
        EXPECT_EQ(RowText(step - 1).substr(38), "Paused");
        int row = -1;
        GetCtrlIndex(Main(), list, &row);
        EXPECT_EQ(row, step - 1);
        EXPECT_EQ(ui_testing::CtrlText(Main(), TXGUI_MAIN_CURRSTEP), std::to_string(step));
        EXPECT_FALSE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_BP_RESUME));
        EXPECT_EQ(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_BP_CONTINUE), !canGoOn);
        EXPECT_FALSE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_ABORT));
    }
    void Resume() { EXPECT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_BP_RESUME), 0); }
    int list = 0;
};

TEST_F(BreakpointTest, TheCalibrationRunStopsAtTheBreakpointAndResumes) {
    OpenWithBreakpoint(2);
    PopupResponder popups;
    OperatorScript script;
    script.Then([] { EnterSerial("AB12"); })
        .Then([&] {
            ExpectBreakpointMode(2, false);         // the calibration run runs one step at a time
            EXPECT_EQ(gRunCounts.steps.size(), 1u); // the step with the breakpoint has not run
            // The calibration run keeps its menus and run buttons dimmed and refuses the rest.
            EXPECT_TRUE(ui_testing::MenuItemDimmed(gMenubar, MENU_FILE));
            EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_RUNALL));
            EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_RUNSELECTED));
            popups.Ok();
            EXPECT_EQ(ui_testing::RequestEndTask(), 1);
            popups.Ok();
            MainMenuCallback(gMenubar, MENU_FILE_CLOSE, nullptr, Main());
            EXPECT_EQ(popups.Last().text, "You cannot close a sequence while it is in use");
            popups.Ok();
            RunSelectedTests(1, 0);
            EXPECT_EQ(popups.Last().text, "A test sequence is running.");
            Resume();
        })
        .Then([] { Acknowledge(TXGUI_PASS); });
    ASSERT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_RUNALL), 0);
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Pass", "Hook", "Pass", "Pass"}));
    EXPECT_EQ(VerdictLabel(), "Passed");
    EXPECT_EQ(shell::BreakpointDepth(), 0);
    EXPECT_EQ(gCurrRunningSeqId, -1);
    EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_BP_RESUME));
    EXPECT_FALSE(ui_testing::MenuItemDimmed(gMenubar, MENU_FILE));
    EXPECT_EQ(popups.Pending(), 0u);
}

TEST_F(BreakpointTest, AbortAtTheBreakpointEndsTheCalibrationRun) {
    OpenWithBreakpoint(2);
    PopupResponder popups;
    popups.Yes(); // "Abort the current test sequence."
    OperatorScript script;
    script.Then([] { EnterSerial("AB12"); })
        .Then([this] { EXPECT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_ABORT), 0); })
        .Then([this] {
            // Nothing is left to abort or pause behind the abort popup.
            EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_ABORT));
            EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_PAUSE));
            Acknowledge(TXGUI_ABORT);
        });
    AutoRun();
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Pass"})); // the stopped step never ran
    EXPECT_EQ(popups.Last().title, "Confirmation");
    EXPECT_EQ(RowText(1).substr(38), "Aborted");
    EXPECT_EQ(gAbortFlag, 0);
    EXPECT_EQ(shell::BreakpointDepth(), 0);
    EXPECT_FALSE(std::filesystem::exists(ReportFolder()));
}

TEST_F(BreakpointTest, ASequenceRunGoesOnFromTheChosenStep) {
    OpenWithBreakpoint(1);
    const std::string otherPath = WriteSequence("other.squ", 2);
    OperatorScript script;
    PopupResponder popups;
    script.Then([&] {
        ExpectBreakpointMode(1, true);
        // Choosing a step of another sequence is refused.
        const int other = [&] {
            const int top = gTopLevelSeqId;
            EXPECT_EQ(UserOpenSequence(otherPath.c_str(), 0), 0);
            const int id = gTopLevelSeqId;
            gTopLevelSeqId = top;
            return id;
        }();
        UpdateSeqMenuCheck(other);
        popups.Ok();
        EXPECT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_BP_CONTINUE), 0);
        EXPECT_EQ(popups.Last().title, "Current Sequence Required Error");
        EXPECT_EQ(popups.Last().text, "Cannot set to a test in another sequence.");
        EXPECT_EQ(gBPCurrTest, 1);
        UpdateSeqMenuCheck(seq);
        // The operator highlights step 3 and goes on from there.
        EXPECT_EQ(ui_testing::OperatorSelectIndex(Main(), list, 2), 0);
        EXPECT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_BP_CONTINUE), 0);
        EXPECT_EQ(gBPCurrTest, 3);
        Resume();
    });
    int result = TX_RESULT_ERROR;
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result), 0);
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Pass", "Pass"})); // steps 3 and 4
    EXPECT_EQ(result, TX_RESULT_PASS);
}

TEST_F(BreakpointTest, StepsRunFromTheBreakpointOfARunOfSelectedSteps) {
    OpenWithBreakpoint(3);
    SetCtrlIndex(Main(), list, 2);
    OperatorScript script;
    script.Then([&] {
        ExpectBreakpointMode(3, false);
        EXPECT_EQ(gTxState, TX_STATE_RUNNING);
        // Run selected works on the running sequence: the operator picks step 2 and runs it.
        EXPECT_EQ(ui_testing::OperatorSelectIndex(Main(), list, 1), 0);
        EXPECT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_RUNSELECTED), 0);
        EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Hook"}));
        // Still at the breakpoint, with its buttons.
        EXPECT_EQ(gStatusDispVal, STATUS_PAUSED);
        EXPECT_FALSE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_BP_RESUME));
        EXPECT_EQ(gTxState, TX_STATE_RUNNING);
        Resume();
    });
    ASSERT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_RUNSELECTED), 0);
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Hook", "Pass"}));
    EXPECT_EQ(gTxState, TX_STATE_LOADED);
    EXPECT_EQ(gStatusDispVal, STATUS_STOPPED);
    EXPECT_EQ(shell::BreakpointDepth(), 0);
}

// A step run goes on with the step it stopped at, whatever step is chosen: at the breakpoints of
// checked steps, of a looped step and of a step double-clicked in the display the choice is
// dimmed, and refused with its reason when called by name.
TEST_F(BreakpointTest, StepRunsDoNotOfferToGoOnFromAnotherStep) {
    OpenWithBreakpoint(2);
    PopupResponder popups;
    const auto atBreakpoint = [&] {
        ExpectBreakpointMode(2, false);
        EXPECT_NE(ui_testing::CommitControl(Main(), TXGUI_MAIN_BP_CONTINUE), 0);
        EXPECT_EQ(ui_testing::OperatorSelectIndex(Main(), list, 3), 0);
        popups.Ok();
        SetContinueFromTest();
        EXPECT_EQ(popups.Last().title, "Go On From Selected");
        EXPECT_EQ(gBPCurrTest, 2);
        Resume();
    };
    OperatorScript script;
    script.Then(atBreakpoint);
    SetCtrlIndex(Main(), list, 1);
    ASSERT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_RUNSELECTED), 0);

    script.Then([] {
        const int loops = gPanelHandle[TXGUI_LOOPS];
        SetCtrlVal(loops, TXGUI_LOOPS_COUNT, 2);
        EXPECT_EQ(ui_testing::CommitControl(loops, TXGUI_LOOPS_OK), 0);
    });
    script.Then(atBreakpoint).Then(atBreakpoint);
    ASSERT_EQ(ui_testing::OperatorSelectIndex(Main(), list, 1), 0);
    ASSERT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_LOOPSELECTED), 0);

    script.Then(atBreakpoint);
    const auto [y, x] = PointOnRow(1);
    ASSERT_EQ(ui_testing::ClickControl(Main(), list, EVENT_LEFT_CLICK, y, x), 0);
    ASSERT_EQ(ui_testing::ClickControl(Main(), list, EVENT_LEFT_DOUBLE_CLICK, y, x), 0);

    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>(4, "Hook")));
    EXPECT_EQ(popups.Pending(), 0u);
    EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_BP_CONTINUE));
}

TEST_F(BreakpointTest, ResumeOutsideBreakpointModeLeavesTheProgramRunning) {
    OpenWithBreakpoint(2);
    OperatorScript script;
    script.Then([this] {
        EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_BP_RESUME));
        EndBreakpointMode(); // by name from elsewhere: not the program's own event loop
        EXPECT_TRUE(ui_testing::PanelVisible(Main()));
        QuitUserInterface(7);
    });
    EXPECT_EQ(RunUserInterface(), 7);
}

} // namespace
} // namespace shelltest
