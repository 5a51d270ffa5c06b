// The whole station program: a sequence from the command line, run with the run button, stopped at
// a breakpoint, resumed to its verdict, and the program closed; the window at the breakpoint is
// saved as build/screenshots/shell_breakpoint.png to be looked at.
#include "shell_fixture.h"

#include "shell_internal.h"
#include "temp_dir.h"
#include "ui/ui_testing.h"

#include <filesystem>

namespace shelltest {
namespace {

using ui_testing::OperatorScript;
using ui_testing::PopupResponder;

using StationWindowTest = ShellTest;

TEST_F(StationWindowTest, ARunStartedWithTheRunButtonStopsAtABreakpointAndResumes) {
    const std::string path = WriteSequence("demo.squ", 4, "Demonstration sequence");
    const std::string picture = testsupport::ScreenshotPath("shell_breakpoint.png");
    auto main = [] { return gPanelHandle[TXGUI_MAIN]; };
    int stepsBefore = 0;
    OperatorScript op;
    op.Then(CancelLoginIfShown)
        .Then([&] {
            LogIn(USER_LEVEL_TECHNICIAN);
            ASSERT_EQ(TXSetSeqShort(gTopLevelSeqId, 3, TX_STEP_ATTR_BREAKPOINT, 1), 0);
            UpdateTestListing(gTopLevelSeqId, 2, 0);
            EXPECT_EQ(ui_testing::CommitControl(main(), TXGUI_MAIN_RUNALL), 0);
        })
        .Then([&] {
            const int serial = gPanelHandle[TXGUI_UUTINFO];
            SetCtrlVal(serial, TXGUI_UUTINFO_SERIAL, "AB12");
            EXPECT_EQ(ui_testing::CommitControl(serial, TXGUI_UUTINFO_OK), 0);
        })
        .Then([&] {
            EXPECT_EQ(shell::BreakpointDepth(), 1);
            EXPECT_EQ(gBPCurrTest, 3);
            stepsBefore = ui_testing::CtrlText(main(), TXGUI_MAIN_CURRSTEP) == "3" ? 1 : 0;
            EXPECT_TRUE(ui_testing::CtrlVisible(main(), TXGUI_MAIN_PROGRESS)); // the run's progress stays
            TimerCallback(main(), TXGUI_MAIN_TIMER, EVENT_TIMER_TICK, nullptr, 0, 0); // the clock's tick
            std::string light;
            GetCtrlAttribute(main(), TXGUI_MAIN_RUNSTATUS, ATTR_LABEL_TEXT, &light);
            EXPECT_EQ(light, "Paused");
            ProcessSystemEvents();
            EXPECT_TRUE(ui_testing::SavePanelImage(main(), picture));
            EXPECT_EQ(ui_testing::CommitControl(main(), TXGUI_MAIN_BP_RESUME), 0);
        })
        .Then([&] { EXPECT_EQ(ui_testing::CommitControl(gPanelHandle[TXGUI_PASS], TXGUI_PASS_OK), 0); })
        .Then([&] { EXPECT_EQ(ui_testing::ClosePanelWindow(main()), 0); });
    PopupResponder popups; // none: the run passes and the program ends without a question
    EXPECT_EQ(RunStation({path}), 0);
    EXPECT_EQ(stepsBefore, 1);
    EXPECT_TRUE(std::filesystem::exists(picture));
    EXPECT_EQ(gMenubar, 0);
}

} // namespace
} // namespace shelltest
