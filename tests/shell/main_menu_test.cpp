// The main menu's items and the sequence display's mouse actions: close, log out, save, the
// description, run modes, running and opening steps from the display, the report viewer and its
// options, deleting and printing reports, and the station database items.
#include "calibration_run_fixture.h"

#include "file_viewer.h"
#include "report_buffers.h"
#include "shell_internal.h"
#include "test_menu.h"

#include "settings/settings.h"
#include "sql/sqltoolkit.h"

#include <QLineEdit>
#include <chrono>
#include <cstdlib>

#include <filesystem>
#include <thread>

namespace shelltest {
namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;
using ui_testing::OperatorScript;
using ui_testing::PopupKind;
using ui_testing::PopupResponder;
namespace fs = std::filesystem;

// Builds on the calibration run fixture. OpenFour loads the sequence, logs in and keeps its
// display control in `list`, which is 0 until then, so a test must call it, or set `list` itself,
// before clicking in the display. Rows count from 0 and steps from 1: row 2 is step 3.
class MainMenuTest : public CalibrationRunTest {
  protected:
    // Step 2 calls Hook, which runs gStepHook, so a test can look at the shell while that step is
    // running. The other three steps just pass.
    void OpenFour(int level = USER_LEVEL_DEVELOPER) {
        OpenSequence({{"One", "Pass", ""}, {"Two", "Hook", ""}, {"Three", "Pass", ""}, {"Four", "Pass", ""}});
        LogIn(level);
        list = GetSeqDispIdFromSeqId(seq);
    }
    // A failed ASSERT_EQ leaves Choose and not the calling test, which goes on after a refused
    // item with the failure recorded.
    void Choose(int item) { ASSERT_EQ(ui_testing::ChooseMenuItem(gMenubar, item), 0) << item; }
    // A small program that writes its arguments, one a line, into the file `marker`.
    std::string StandInProgram(const std::string &name, const std::string &marker) {
        const std::string path = dir.file(name);
        // The quoted "$@" keeps each argument whole, so the number of lines in the marker file is
        // the number of arguments the program was given.
        WriteFileBytes(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + marker + "'\n");
        // The owner's rights include execution, without which the script could not be started as a
        // program.
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    // The started program runs beside the test, so its file is polled 500 times at 10 ms, about
    // five seconds. The shell creates the file before printf fills it, hence the further 20 ms
    // before reading. If no file appears, "<missing>" comes back and matches no expected text.
    static std::string AwaitFile(const std::string &path) {
        for (int i = 0; i < 500 && !fs::exists(path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return fs::exists(path) ? ReadFileBytes(path) : std::string("<missing>");
    }
    int list = 0;
};

TEST_F(MainMenuTest, CloseAsksForChangesAndShowsTheSequenceLeft) {
    const std::string otherPath = WriteSequence("other.squ", 2);
    OpenFour();
    const int first = seq;
    ASSERT_EQ(UserOpenSequence(otherPath.c_str(), 0), 0);
    const int other = gTopLevelSeqId;
    // Nothing was edited, so the change mark is set by hand; without it Close would not ask.
    TXSetSeqInt(other, -1, TX_SEQ_ATTR_MODIFIED, 1);
    PopupResponder popups;
    popups.Button(3); // Cancel keeps it
    Choose(MENU_FILE_CLOSE);
    EXPECT_EQ(popups.Last().title, "Save Sequence");
    EXPECT_TRUE(TX_FindSequence(other));
    popups.Button(2); // No closes it unsaved
    Choose(MENU_FILE_CLOSE);
    EXPECT_FALSE(TX_FindSequence(other));
    // The sequence opened first comes back to the front, and the state stays loaded because one
    // sequence is left.
    EXPECT_EQ(gTopLevelSeqId, first);
    EXPECT_EQ(gTxState, TX_STATE_LOADED);
    EXPECT_EQ(ui_testing::CtrlText(Main(), TXGUI_MAIN_ELAPSED), "00:00:00");
    // The remaining sequence carries no change mark, so this Close asks nothing and no answer is
    // queued for it.
    Choose(MENU_FILE_CLOSE);
    EXPECT_EQ(TX_GetNumSeqIds(), 0);
    EXPECT_EQ(gTopLevelSeqId, -1);
    EXPECT_EQ(gTxState, TX_STATE_NO_SEQUENCE);
    EXPECT_FALSE(ui_testing::MenuItemDimmed(gMenubar, MENU_63));
}

TEST_F(MainMenuTest, LogOutClosesOnlyTheTopLevelSequenceAndLeavesNobodyLoggedIn) {
    const std::string otherPath = WriteSequence("other.squ", 2);
    OpenFour(USER_LEVEL_TECHNICIAN);
    ASSERT_EQ(UserOpenSequence(otherPath.c_str(), 0), 0);
    const int other = gTopLevelSeqId;
    Choose(MENU_FILE_LOGOUT);
    EXPECT_FALSE(TX_FindSequence(other));
    EXPECT_EQ(gTopLevelSeqId, seq);
    EXPECT_STREQ(gCurrOperator, "");
    EXPECT_STREQ(LoggedInOp, "");
    // Log Out leaves the operator level behind, not -1, so the empty operator name is what tells
    // this state from an operator's login.
    EXPECT_EQ(gLoginLevel, USER_LEVEL_OPERATOR);
    EXPECT_EQ(ui_testing::CtrlText(Main(), TXGUI_MAIN_LEVEL), ""); // nobody logged in has no level
    EXPECT_EQ(ui_testing::CtrlText(Main(), TXGUI_MAIN_OPERATOR), "");
    EXPECT_FALSE(ui_testing::MenuItemDimmed(gMenubar, MENU_FILE_LOGIN));
    EXPECT_TRUE(ui_testing::MenuItemDimmed(gMenubar, MENU_RUN));
    EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_RUNALL));
}

// The window after a run, after another sequence came from the recent-file list and after Log Out:
// nothing left to abort or pause behind the verdict, no step parameters of a sequence no longer
// shown, the description of the sequence left (from its beginning), no level without a login.
TEST_F(MainMenuTest, TheWindowShowsWhatIsLeftAfterARunAnOpenAndALogOut) {
    // A line edit scrolls to keep its cursor in view, so the text has to be long for the cursor
    // check below to matter.
    const std::string longText = "Generator levels: all sixteen points of the level table, then the flatness "
                                 "of both ports at three attenuations";
    const std::string otherPath = WriteSequence("other.squ", 2, longText);
    OpenThreeSteps();
    ASSERT_EQ(UserOpenSequence(otherPath.c_str(), 0), 0);
    Choose(MENU_FILE_CLOSE); // now in the recent-file list
    ASSERT_EQ(gTopLevelSeqId, seq);

    OperatorScript script;
    // The first step answers the serial number prompt. The second runs while the pass panel is
    // still up, which lets it examine the main window behind the verdict; acknowledging the panel
    // then lets the run end.
    script.Then([] { EnterSerial("AB12"); }).Then([this] {
        EXPECT_EQ(gStatusDispVal, STATUS_STOPPED);
        EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_ABORT));
        EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_PAUSE));
        EXPECT_TRUE(
            ui_testing::SavePanelImage(Main(), testsupport::ScreenshotPath("run_end_behind_verdict.png")));
        Acknowledge(TXGUI_PASS);
    });
    ASSERT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_RUNALL), 0);
    EXPECT_EQ(ui_testing::CtrlText(Main(), TXGUI_MAIN_PARAMS), "T3000"); // the last step's

    // Items of the recent-file list are found by their label, because their numbers are not known
    // beforehand. If none matches, the item stays 0 and the assertion stops the test before a
    // wrong item is chosen.
    int recentItem = 0;
    for (int item : ui_testing::MenuItems(gMenubar, MENU_FILE))
        if (ui_testing::MenuItemLabel(gMenubar, item).find("other.squ") != std::string::npos)
            recentItem = item;
    ASSERT_NE(recentItem, 0);
    Choose(recentItem);
    ASSERT_NE(gTopLevelSeqId, seq);
    // The "T3000" seen above belongs to a step of three.squ and has to disappear when other.squ
    // comes to the front.
    EXPECT_EQ(ui_testing::CtrlText(Main(), TXGUI_MAIN_PARAMS), "");
    EXPECT_EQ(ui_testing::CtrlText(Main(), TXGUI_MAIN_SEQDESCR), longText);
    auto *description = qobject_cast<QLineEdit *>(ui_testing::CtrlWidget(Main(), TXGUI_MAIN_SEQDESCR));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->cursorPosition(), 0); // shown from its first letter
    EXPECT_TRUE(ui_testing::SavePanelImage(Main(), testsupport::ScreenshotPath("recent_file_opened.png")));

    Choose(MENU_FILE_LOGOUT); // closes other.squ; three.squ is left
    EXPECT_EQ(gTopLevelSeqId, seq);
    EXPECT_EQ(ui_testing::CtrlText(Main(), TXGUI_MAIN_SEQDESCR), "Three-step calibration");
    EXPECT_EQ(ui_testing::CtrlText(Main(), TXGUI_MAIN_LEVEL), "");
    EXPECT_EQ(ui_testing::CtrlText(Main(), TXGUI_MAIN_OPERATOR), "");
    EXPECT_TRUE(ui_testing::SavePanelImage(Main(), testsupport::ScreenshotPath("after_log_out.png")));
}

TEST_F(MainMenuTest, SaveOfANewSequenceNamesItEverywhere) {
    LogIn(USER_LEVEL_ROOT);
    Choose(MENU_FILE_NEW);
    const int id = gTopLevelSeqId;
    ASSERT_GT(id, 0);
    const std::string path = dir.file("fresh.squ");
    PopupResponder popups;
    // A new sequence has no file yet, so Save opens a file dialog, and the answer must be queued
    // before the item is chosen.
    popups.File(path);
    Choose(MENU_FILE_SAVE);
    EXPECT_EQ(popups.Last().kind, PopupKind::FileSelect);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_STREQ(gCurrSeqFile, "fresh.squ");
    EXPECT_EQ(ui_testing::CtrlText(Main(), TXGUI_MAIN_SEQFILE), "fresh.squ");
    // The menu labels the sequence with its file name after the save, as the last entry.
    EXPECT_EQ(MenuLabels(MENU_SEQUENCE).back(), "fresh.squ");
    EXPECT_EQ(IsSequenceDirectlyLoaded(id), 1);

    const std::string copy = dir.file("copy.squ");
    popups.File(copy);
    // Save Copy writes the second file, but the open sequence goes on under its own name, as the
    // unchanged gCurrSeqFile shows.
    Choose(MENU_FILE_SAVECOPY);
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_STREQ(gCurrSeqFile, "fresh.squ");
}

TEST_F(MainMenuTest, DescriptionDocumentationAndReportOptionItems) {
    OpenFour();
    // Choose returns with the popup still installed, so the test can read it and close it with its
    // own button.
    Choose(MENU_SEQUENCE_DESCRIPTION);
    const int descr = gPanelHandle[TXGUI_DESCR];
    ASSERT_TRUE(ui_testing::IsPopupInstalled(descr));
    EXPECT_EQ(ui_testing::CtrlText(descr, TXGUI_DESCR_TEXT), "Three-step calibration");
    ASSERT_EQ(ui_testing::CommitControl(descr, TXGUI_DESCR_CLOSE), 0);
    EXPECT_FALSE(ui_testing::IsPopupInstalled(descr));

    PopupResponder popups;
    popups.Cancel(); // the documentation's file dialog
    Choose(MENU_SEQUENCE_DOCUMENT);
    EXPECT_EQ(popups.Last().kind, PopupKind::FileSelect);

    // The items of a report group lie in the order of the REPORT_ values, so the group's first
    // item plus the option gives the item to choose.
    Choose(MENU_REPORT_SCREEN_ALL + REPORT_FAILED_ONLY);
    EXPECT_EQ(gReportScreenOpt, REPORT_FAILED_ONLY);
    EXPECT_TRUE(ui_testing::MenuItemChecked(gMenubar, MENU_REPORT_SCREEN_ALL + REPORT_FAILED_ONLY));
    // The file option has its own group: setting it to none must not disturb the screen option
    // chosen just before.
    Choose(MENU_REPORT_FILE_ALL + REPORT_NONE);
    EXPECT_EQ(gReportFileOpt, REPORT_NONE);
    EXPECT_EQ(gReportScreenOpt, REPORT_FAILED_ONLY);
}

TEST_F(MainMenuTest, RightClickSetsTheRunModeOfTheRowUnderThePointer) {
    OpenFour();
    PopupResponder popups;
    // The menu's answer is queued before the click, because the click returns after the menu has
    // been dealt with.
    popups.Then(ui_testing::PopupAnswer::MenuItem(MENU_RUNMODE_PASS));
    // The vertical coordinate comes first, in the order ClickControl takes them. Row 2 is step 3,
    // the one expected to change below.
    const auto [y, x] = PointOnRow(2);
    ASSERT_EQ(ui_testing::ClickControl(Main(), list, EVENT_RIGHT_CLICK, y, x), 0);
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Last().kind, PopupKind::Menu);
    EXPECT_EQ(shell::SeqShort(seq, 3, TX_STEP_ATTR_RUN_MODE, -1), TX_RUNMODE_FORCE_PASS);
    // Two characters from position 1 of the row show the run mode, here "P " for a forced pass.
    EXPECT_EQ(RowText(2).substr(1, 2), "P ");
    // Step 1 keeps its normal mode, which shows that the choice went to the row under the pointer
    // and not to the top of the list.
    EXPECT_EQ(shell::SeqShort(seq, 1, TX_STEP_ATTR_RUN_MODE, -1), TX_RUNMODE_NORMAL);

    // Below the last row, and on the scroll bar, nothing opens.
    int top = 0, height = 0, left = 0, width = 0;
    GetCtrlAttribute(Main(), list, ATTR_TOP, &top);
    GetCtrlAttribute(Main(), list, ATTR_HEIGHT, &height);
    GetCtrlAttribute(Main(), list, ATTR_LEFT, &left);
    GetCtrlAttribute(Main(), list, ATTR_WIDTH, &width);
    // Twenty above the lower edge lies below the fourth and last row; the next click, five inside
    // the right edge, is level with row 2 but on the scroll bar. The popup count stays at 1 after
    // both.
    ASSERT_EQ(ui_testing::ClickControl(Main(), list, EVENT_RIGHT_CLICK, top + height - 20, x), 0);
    ASSERT_EQ(ui_testing::ClickControl(Main(), list, EVENT_RIGHT_CLICK, y, left + width - 5), 0);
    EXPECT_EQ(popups.Count(), 1u);

    // The changed run mode is a change of the sequence: Close asks before it is lost.
    EXPECT_EQ(shell::SeqInt(seq, -1, TX_SEQ_ATTR_MODIFIED, 0), 1);
    popups.Button(3); // Cancel keeps the sequence open
    Choose(MENU_FILE_CLOSE);
    EXPECT_EQ(popups.Last().title, "Save Sequence");
    EXPECT_NE(popups.Last().text.find("three.squ"), std::string::npos) << popups.Last().text;
    EXPECT_EQ(gTopLevelSeqId, seq);
}

TEST_F(MainMenuTest, ARunModeChosenAgainChangesNothing) {
    OpenFour();
    PopupResponder popups;
    // The step already runs in normal mode, so choosing it again must not mark the sequence as
    // changed.
    popups.Then(ui_testing::PopupAnswer::MenuItem(MENU_RUNMODE_NORMAL));
    const auto [y, x] = PointOnRow(2);
    ASSERT_EQ(ui_testing::ClickControl(Main(), list, EVENT_RIGHT_CLICK, y, x), 0);
    // The last argument is the opposite of the value expected, so it cannot satisfy the check by
    // itself.
    EXPECT_EQ(shell::SeqInt(seq, -1, TX_SEQ_ATTR_MODIFIED, 1), 0);
    Choose(MENU_FILE_CLOSE); // closes without a question
    EXPECT_EQ(TX_GetNumSeqIds(), 0);
}

TEST_F(MainMenuTest, RightClickInAScrolledListPicksTheRowUnderThePointer) {
    std::vector<StepSpec> steps;
    // Forty steps are more than the display shows at once, so the list can be scrolled away from
    // its first row.
    for (int n = 1; n <= 40; ++n)
        steps.push_back({"Step " + std::to_string(n), "Pass", ""});
    OpenSequence(steps);
    LogIn(USER_LEVEL_DEVELOPER);
    list = GetSeqDispIdFromSeqId(seq);
    ASSERT_EQ(SetCtrlAttribute(Main(), list, ATTR_FIRST_VISIBLE_LINE, 20), 0);
    // Lets the display take up the new scroll position before points in it are turned into rows.
    ProcessSystemEvents();
    int top = 0, left = 0;
    GetCtrlAttribute(Main(), list, ATTR_TOP, &top);
    GetCtrlAttribute(Main(), list, ATTR_LEFT, &left);
    int row = -1;
    // The point lies just inside the top visible row; the same point is clicked below, so the row
    // found here is the one the menu must act on.
    GetIndexFromPoint(Main(), list, top + 8, left + 100, &row);
    ASSERT_GE(row, 20); // the top visible row is far down the list
    PopupResponder popups;
    popups.Then(ui_testing::PopupAnswer::MenuItem(MENU_RUNMODE_SKIP));
    ASSERT_EQ(ui_testing::ClickControl(Main(), list, EVENT_RIGHT_CLICK, top + 8, left + 100), 0);
    // The row counts from the start of the whole list: row 20 is step 21. Counting from the top
    // visible row would change step 1 instead, which the next check rules out.
    EXPECT_EQ(shell::SeqShort(seq, row + 1, TX_STEP_ATTR_RUN_MODE, -1), TX_RUNMODE_FORCE_SKIP);
    EXPECT_EQ(shell::SeqShort(seq, 1, TX_STEP_ATTR_RUN_MODE, -1), TX_RUNMODE_NORMAL);
}

TEST_F(MainMenuTest, DoubleClickRunsAStepOnceExceptForAnOperator) {
    OpenFour();
    const auto [y, x] = PointOnRow(1);
    // A double-click by hand begins with a single click, so that click is sent first.
    ASSERT_EQ(ui_testing::ClickControl(Main(), list, EVENT_LEFT_CLICK, y, x), 0);
    int stateDuringStep = -1;
    // The state is taken while the step runs, since it is back to loaded by the time the click
    // returns.
    gStepHook = [&] { stateDuringStep = gTxState; };
    ASSERT_EQ(ui_testing::ClickControl(Main(), list, EVENT_LEFT_DOUBLE_CLICK, y, x), 0);
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Hook"}));
    EXPECT_EQ(stateDuringStep, TX_STATE_RUNNING);
    EXPECT_EQ(gTxState, TX_STATE_LOADED);
    // The result starts at position 38 of the row text.
    EXPECT_EQ(RowText(1).substr(38), "Pass");

    LogIn(USER_LEVEL_OPERATOR);
    ASSERT_EQ(ui_testing::ClickControl(Main(), list, EVENT_LEFT_DOUBLE_CLICK, y, x), 0);
    // The count is still 1 from the developer's run, so the operator's double-click started
    // nothing.
    EXPECT_EQ(gRunCounts.steps.size(), 1u);
}

// No run lets a sequence be opened: the calibration submenu is dimmed at the breakpoint of a run of
// selected steps and while a step double-clicked in the display runs.
TEST_F(MainMenuTest, TheCalibrationSubmenuOpensNothingDuringAStepRun) {
    TestMenu();
    OpenFour();
    ASSERT_EQ(TXSetSeqShort(seq, 3, TX_STEP_ATTR_BREAKPOINT, 1), 0);
    PopupResponder popups; // none: nothing is opened
    int refusals = 0;
    // Tries the submenu from inside a run. The count matters: if neither the breakpoint nor the
    // hook were reached, the checks in here would not run and nothing would fail.
    const auto submenuRefused = [&refusals] {
        EXPECT_TRUE(ui_testing::MenuItemDimmed(gMenubar, MENU_CALIBRATION));
        EXPECT_NE(ui_testing::ChooseMenuItem(gMenubar, BurnIn1), 0);
        ++refusals;
    };
    OperatorScript script;
    // Plays while the run waits at the breakpoint. EndBreakpointMode lets the run go on, so it has
    // to come after the submenu check.
    script.Then([&] {
        EXPECT_EQ(shell::BreakpointDepth(), 1);
        submenuRefused();
        EndBreakpointMode();
    });
    // Index 2 is step 3, the step that carries the breakpoint, so the run of selected steps stops
    // there.
    SetCtrlIndex(Main(), list, 2);
    ASSERT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_RUNSELECTED), 0);

    // Set after the breakpoint run, so the second refusal comes from the double-clicked step 2.
    gStepHook = submenuRefused;
    const auto [y, x] = PointOnRow(1);
    ASSERT_EQ(ui_testing::ClickControl(Main(), list, EVENT_LEFT_CLICK, y, x), 0);
    ASSERT_EQ(ui_testing::ClickControl(Main(), list, EVENT_LEFT_DOUBLE_CLICK, y, x), 0);
    // "Pass" comes from the selected step 3 and "Hook" from the double-clicked step 2, in the
    // order of the two runs.
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Pass", "Hook"}));
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(TX_GetNumSeqIds(), 1);
    EXPECT_EQ(gTopLevelSeqId, seq);
}

TEST_F(MainMenuTest, DoubleClickOnASubsequenceImageOpensIt) {
    const std::string subPath = WriteSequence("sub.squ", 3);
    OpenFour();
    // Turns step 2 into a subsequence in place. Its first function text becomes the file to open;
    // the other texts are read and written back unchanged.
    ASSERT_EQ(TXSetSeqShort(seq, 2, TX_STEP_ATTR_KIND, TX_STEP_SUBSEQ), 0);
    std::vector<std::string> funcs;
    TXGetSeqTexts(seq, 2, TX_STEP_ATTR_FUNCS, funcs);
    funcs[0] = subPath;
    ASSERT_EQ(TXSetSeqTexts(seq, 2, TX_STEP_ATTR_FUNCS, funcs), 0);
    const auto [y, beside] = PointOnRow(1, 120);
    ASSERT_EQ(ui_testing::ClickControl(Main(), list, EVENT_LEFT_CLICK, y, beside), 0);
    ASSERT_EQ(ui_testing::ClickControl(Main(), list, EVENT_LEFT_DOUBLE_CLICK, y, beside), 0);
    EXPECT_EQ(TX_GetNumSeqIds(), 1); // beside the image: nothing
    EXPECT_TRUE(gRunCounts.steps.empty());

    int left = 0;
    GetCtrlAttribute(Main(), list, ATTR_LEFT, &left);
    // 35 from the left edge falls on the row's image, unlike the point used above. The same
    // double-click now opens sub.squ and brings it to the front.
    ASSERT_EQ(ui_testing::ClickControl(Main(), list, EVENT_LEFT_DOUBLE_CLICK, y, left + 35), 0);
    ASSERT_EQ(TX_GetNumSeqIds(), 2);
    EXPECT_NE(gTopLevelSeqId, seq);
    EXPECT_EQ(shell::SeqText(gTopLevelSeqId, -1, TX_SEQ_ATTR_FILE_NAME), subPath);
    EXPECT_EQ(GetVisibleSeqId(), gTopLevelSeqId);
}

TEST_F(MainMenuTest, ReportViewerShowsTheReportAsTheOptionsSay) {
    OpenFour();
    ASSERT_EQ(VIEW_OpenViewManager(), 0);
    PopupResponder popups;
    // No report has been written yet, so the first choice ends in a message that needs an answer.
    popups.Ok();
    Choose(MENU_REPORT_VIEW);
    EXPECT_EQ(popups.Last().title, "Report Viewer");
    EXPECT_EQ(popups.Last().text, "The report file does not exist");

    WriteFileBytes(ReportPath(), "REPORT LINE\r\n");
    Choose(MENU_REPORT_VIEW); // option 1: a viewer window
    EXPECT_EQ(VIEW_GetNumViewBufIds(), 1);

    // Option 0 in the options popup closes every viewer window and uses the message box.
    Choose(MENU_REPORT_VIEWER_OPTS);
    // The handle stays good for the second opening of the options popup further down, where it is
    // used again.
    const int options = gPanelHandle[TXGUI_RPTOPTS];
    ASSERT_TRUE(ui_testing::IsPopupInstalled(options));
    ASSERT_EQ(ui_testing::OperatorSetValue(options, TXGUI_RPTOPTS_VIEWER, 0), 0);
    ASSERT_EQ(ui_testing::CommitControl(options, TXGUI_RPTOPTS_OK), 0);
    EXPECT_EQ(gUseTXRptViewer, 0);
    EXPECT_EQ(VIEW_GetNumViewBufIds(), 0);
    Choose(MENU_REPORT_VIEW);
    EXPECT_NE(ui_testing::CtrlText(Main(), TXGUI_MAIN_MESSAGES).find("REPORT LINE"), std::string::npos);
    EXPECT_EQ(VIEW_GetNumViewBufIds(), 0);

    // Option 2: the outside program gets the report file as its one argument.
    const std::string marker = dir.file("viewer.args");
    const std::string viewer = StandInProgram("viewer.sh", marker);
    Choose(MENU_REPORT_VIEWER_OPTS);
    // The answer to the file dialog is queued before Browse is pressed, because the dialog opens
    // inside that commit.
    popups.File(viewer);
    ASSERT_EQ(ui_testing::CommitControl(options, TXGUI_RPTOPTS_BROWSE), 0);
    EXPECT_EQ(popups.Last().title, "Select File");
    ASSERT_EQ(ui_testing::OperatorSetValue(options, TXGUI_RPTOPTS_VIEWER, 2), 0);
    ASSERT_EQ(ui_testing::CommitControl(options, TXGUI_RPTOPTS_OK), 0);
    EXPECT_STREQ(gUserRptViewerFile, viewer.c_str());
    Choose(MENU_REPORT_VIEW);
    // The marker holds one line, so the program got a single argument, the path of the report.
    EXPECT_EQ(AwaitFile(marker), ReportPath() + "\n");

    // A missing program is named.
    std::snprintf(gUserRptViewerFile, sizeof gUserRptViewerFile, "%s", dir.file("gone.sh").c_str());
    popups.Ok();
    // Called directly because Choose checks whether the menu item was accepted and would not show
    // the -1 of the failed viewer.
    EXPECT_EQ(ViewSequenceReport(seq), -1);
    EXPECT_EQ(popups.Last().text,
              "The external report viewer failed!\nThe program does not exist: " + dir.file("gone.sh"));
    VIEW_CloseViewManager();
}

TEST_F(MainMenuTest, DeleteReportClosesItsFileFirst) {
    OpenFour();
    PopupResponder popups;
    popups.Ok();
    Choose(MENU_REPORT_DELETE);
    EXPECT_EQ(popups.Last().text, "The following report does not exist:\n  " + ReportPath());

    const int bufId = GetRptBufferId(nullptr, seq);
    ASSERT_GT(bufId, 0);
    ASSERT_EQ(RT_WriteToRptBuffer(bufId, "open report\n", -1), 0); // the buffer holds the file open
    ASSERT_TRUE(fs::exists(ReportPath()));
    // No is answered first to show that the file stays; the Yes that follows must delete it
    // although the report buffer has it open.
    popups.No();
    Choose(MENU_REPORT_DELETE);
    EXPECT_EQ(popups.Last().text, "Are you sure you want to delete the file:\n  " + ReportPath());
    EXPECT_TRUE(fs::exists(ReportPath()));
    popups.Yes();
    Choose(MENU_REPORT_DELETE);
    EXPECT_FALSE(fs::exists(ReportPath()));
}

TEST_F(MainMenuTest, PrintOffersReportsAndForADeveloperTheSequenceFiles) {
    OpenFour();
    WriteFileBytes(ReportPath(), "printed report\r\n");
    const std::string marker = dir.file("print.args");
    const std::string printer = dir.file("print.sh");
    // This program copies what the file contains rather than its name, so the check at the end
    // proves that the report's text reached the printer command.
    WriteFileBytes(printer, "#!/bin/sh\ncat \"$1\" > '" + marker + "'\n");
    fs::permissions(printer, fs::perms::owner_all);
    // The variable belongs to the whole test process, so it is removed again at the end to keep
    // later tests from printing through this script.
    setenv("CALSTATION_PRINT_COMMAND", printer.c_str(), 1);

    std::vector<std::string> offered;
    // Reads the labels while the print panel is open, since the panel is gone once Choose returns.
    // Clearing the list first keeps the second look from adding to the first.
    auto look = [&] {
        const int print = ui_testing::FindPanelByResource(TXGUI_PRINT);
        ASSERT_GT(print, 0);
        int rows = 0;
        GetNumListItems(print, TXGUI_PRINT_FILES, &rows);
        offered.clear();
        for (int row = 0; row < rows; ++row) {
            std::string label;
            GetLabelFromIndex(print, TXGUI_PRINT_FILES, row, &label);
            offered.push_back(label);
        }
    };
    OperatorScript script;
    script.Then([&] {
        look();
        const int print = ui_testing::FindPanelByResource(TXGUI_PRINT);
        EXPECT_EQ(ui_testing::CommitControl(print, TXGUI_PRINT_CLOSE), 0);
    });
    Choose(MENU_FILE_PRINT);
    ASSERT_EQ(offered.size(), 2u); // the report and the sequence file
    EXPECT_NE(offered[1].find("three.squ"), std::string::npos);

    LogIn(USER_LEVEL_ROOT);
    // The steps play in turn on the open panel: the first checks the whole list, and the next
    // prints what is checked.
    script.Then([&] {
        look();
        const int print = ui_testing::FindPanelByResource(TXGUI_PRINT);
        EXPECT_EQ(ui_testing::CommitControl(print, TXGUI_PRINT_CHECKALL), 0);
    });
    script.Then([&] {
        const int print = ui_testing::FindPanelByResource(TXGUI_PRINT);
        EXPECT_EQ(ui_testing::CommitControl(print, TXGUI_PRINT_PRINT), 0);
    });
    Choose(MENU_FILE_PRINT);
    ASSERT_EQ(offered.size(), 1u); // Root is not offered the sequence file
    EXPECT_NE(AwaitFile(marker).find("printed report"), std::string::npos);
    EXPECT_EQ(ui_testing::FindPanelByResource(TXGUI_PRINT), 0); // discarded
    unsetenv("CALSTATION_PRINT_COMMAND");
}

// Points the station database and the query tool at files in the test's folder. The marker file
// tells whether the tool was started and with which arguments. SetUp makes no table, so a test can
// see the database error first and call MakeTable later.
class StationDbTest : public MainMenuTest {
  protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        database = dir.file("station.db");
        settings::Set(shell::kStationDbConnectionKey, "Driver=SQLite3;Database=" + database);
        marker = dir.file("qr.args");
        settings::Set(shell::kQueryToolKey, StandInProgram("qr.sh", marker));
        settings::Set(shell::kQueryToolArgumentsKey, "-station 7");
    }
    void MakeTable() {
        const int db = DBConnect(("Driver=SQLite3;Database=" + database).c_str());
        ASSERT_GT(db, 0);
        ASSERT_EQ(DBImmediateSQL(db, "CREATE TABLE ATE_TEST (SEQ_ENABLED INTEGER)"), 0);
        // The starting value 5 is neither the 1 of Enable nor the 0 of Disable, so an untouched
        // flag can be told from one that was set.
        ASSERT_EQ(DBImmediateSQL(db, "INSERT INTO ATE_TEST VALUES (5)"), 0);
        DBDisconnect(db);
    }
    // Opens its own connection, so it reads what the shell has stored. The bound variable is
    // filled by the fetch and stays -1 if no row comes, which no check expects.
    int Flag() {
        const int db = DBConnect(("Driver=SQLite3;Database=" + database).c_str());
        const int stmt = DBActivateSQL(db, "SELECT SEQ_ENABLED FROM ATE_TEST");
        int value = -1;
        DBBindColInt(stmt, 1, &value, nullptr);
        DBFetchNext(stmt);
        DBDeactivateSQL(stmt);
        DBDisconnect(db);
        return value;
    }
    std::string database;
    std::string marker;
};

TEST_F(StationDbTest, EnableAndDisableSetTheFlagAndStartTheQueryTool) {
    OpenFour();
    MakeTable();
    PopupResponder popups;                                               // none
    MainMenuCallback(gMenubar, MENU_STATION_DB_ENABLE, nullptr, Main()); // no serial: nothing at all
    EXPECT_EQ(Flag(), 5);
    EXPECT_FALSE(fs::exists(marker));

    // With a serial number present the same call now sets the flag and starts the tool.
    std::snprintf(gUUTNum, sizeof gUUTNum, "%s", "AB12");
    MainMenuCallback(gMenubar, MENU_STATION_DB_ENABLE, nullptr, Main());
    EXPECT_EQ(Flag(), 1);
    // The setting "-station 7" is split at the blank, so the tool gets two arguments and the
    // marker has two lines.
    EXPECT_EQ(AwaitFile(marker), "-station\n7\n");
    // Without this the next AwaitFile would find the old marker at once and pass even if Disable
    // started nothing.
    fs::remove(marker);
    MainMenuCallback(gMenubar, MENU_STATION_DB_DISABLE, nullptr, Main());
    EXPECT_EQ(Flag(), 0);
    EXPECT_EQ(AwaitFile(marker), "-station\n7\n");
}

TEST_F(StationDbTest, DatabaseErrorsAndAMissingQueryToolAreShown) {
    OpenFour();
    PopupResponder popups;
    // The password is put into the connection text so that the loop at the end can look for it in
    // the popups.
    settings::Set(shell::kStationDbConnectionKey, "Driver=SQLite3;Database=" + database + ";PWD=secret99");
    popups.Ok();
    MainMenuCallback(gMenubar, MENU_STATION_DB_DISABLE, nullptr, Main()); // no table
    EXPECT_EQ(popups.Last().title, "Error");
    EXPECT_EQ(popups.Last().text, "Error in Database");
    // After a database error the query tool is not started.
    EXPECT_FALSE(fs::exists(marker));

    MakeTable();
    // No file of this name exists in the test's folder, so the start of the tool fails while the
    // database now works.
    settings::Set(shell::kQueryToolKey, dir.file("Qr.exe"));
    popups.Ok();
    MainMenuCallback(gMenubar, MENU_STATION_DB_DISABLE, nullptr, Main());
    // The flag is set although the tool is missing: a failed start does not take the database
    // change back.
    EXPECT_EQ(Flag(), 0);
    EXPECT_EQ(popups.Last().title, "Message");
    EXPECT_EQ(popups.Last().text, "*** Alert! ***\n\nThe QR.EXE file is not available.\nThe program does not "
                                  "exist: " +
                                      dir.file("Qr.exe"));
    // Goes over the records of both failures, the database error and the missing tool.
    for (const auto &record : popups.Records())
        EXPECT_EQ(record.text.find("secret99"), std::string::npos);
}

TEST(StationDbSettings, DefaultsNameTheDataSourceAndTheUserWithoutAPassword) {
    // A station home in which this test sets nothing, so the three values below come from the
    // defaults.
    testsupport::ScopedStationHome home;
    EXPECT_EQ(shell::StationDbConnection(), "DSN=local_db;UID=zuvizi;PWD=");
    EXPECT_EQ(shell::QueryToolProgram(), (settings::StationRoot() / "ATE/Utilities/Qr/Qr.exe").string());
    EXPECT_TRUE(shell::QueryToolArguments().empty());
}

TEST_F(MainMenuTest, EditOffersTheUnloadCleanupAndThenTheLoadSetup) {
    OpenFour();
    // Both functions are attached to the sequence itself. The last argument tells them apart: 1
    // for the one run at load, 0 for the one run at unload.
    ASSERT_EQ(TX_AddPrePostTest(seq, "Load", "", "Calibration Run Module.obj", "PreSequence", 1, 1), 0);
    ASSERT_EQ(TX_AddPrePostTest(seq, "Unload", "", "Calibration Run Module.obj", "PostSequence", 1, 0), 0);
    EXPECT_EQ(UnloadCleanupExists(seq), 1);
    EXPECT_EQ(LoadSetupExists(seq), 1);
    EXPECT_EQ(SequenceSetupCleanupExists(seq, TX_SEQ_ATTR_PRE_SEQ_FUNC), 1);
    PopupResponder popups;
    // The editor's panel file of this fixture is empty, so the editor ends at once.
    popups.Yes().Yes();
    Choose(MENU_SEQUENCE_EDIT);
    ASSERT_EQ(popups.Count(), 2u);
    EXPECT_EQ(popups.Records()[0].text,
              "The current sequence will be editted and may change.\nRun the unload cleanup function first?");
    EXPECT_EQ(popups.Last().text,
              "The cleanup function was previously executed before your edits.\nRun the load setup function "
              "first?");
    // One call each shows that both answers were acted on and that neither function ran a second
    // time.
    EXPECT_EQ(gRunCounts.postSequence, 1); // the unload cleanup
    EXPECT_EQ(gRunCounts.preSequence, 1);  // the load setup
    EXPECT_EQ(gTopLevelSeqId, seq);
}

} // namespace
} // namespace shelltest
