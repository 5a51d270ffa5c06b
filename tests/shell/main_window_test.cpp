// The main window's enabling rules, the recent-file list with its registry settings, the clock and
// the run-status light.
#include "shell_fixture.h"

#include "settings/settings.h"
#include "shell_internal.h"
#include "ui/ui_testing.h"
#include "util/utility.h"

#include <cctype>

namespace shelltest {
namespace {

// text matches pattern, where '9' stands for a digit and 'M' for a month's name.
bool Matches(const std::string &text, const std::string &pattern) {
    // The names are packed without separators, three letters each, so a name's offset in the
    // string is a multiple of three; Mar, for instance, is at 6.
    static const std::string kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
    size_t t = 0;
    for (char p : pattern) {
        if (p == 'M') {
            // Position t never goes past the end, because it advances only over characters that
            // were matched. At the very end substr yields an empty string, which the length test
            // below rejects.
            const std::string month = text.substr(t, 3);
            if (month.size() != 3 || kMonths.find(month) % 3 != 0)
                return false;
            t += 3;
        } else if (t >= text.size() ||
                   (p == '9' ? !std::isdigit(static_cast<unsigned char>(text[t])) : text[t] != p)) {
            return false;
        } else {
            ++t;
        }
    }
    // Text left over after the pattern is used up is a mismatch too: 12:34:567 fails against
    // 99:99:99 because t stops at 8 while the size is 9.
    return t == text.size();
}

using MainWindowTest = ShellTest;
using ui_testing::CtrlDimmed;
using ui_testing::MenuItemDimmed;

TEST_F(MainWindowTest, StartsWithNobodyLoggedInAndOnlyLoginAndExitUsable) {
    StartWindow();
    EXPECT_EQ(gLoginLevel, USER_LEVEL_NONE);
    EXPECT_FALSE(MenuItemDimmed(gMenubar, MENU_FILE_LOGIN));
    EXPECT_FALSE(MenuItemDimmed(gMenubar, MENU_FILE_EXIT));
    for (int item : {MENU_FILE_LOGOUT, MENU_FILE_PRINT, MENU_FILE_USERS, MENU_63, MENU_CALIBRATION,
                     MENU_FILE_OPEN, MENU_FILE_NEW, MENU_SEQUENCE, MENU_RUN, MENU_REPORT})
        EXPECT_TRUE(MenuItemDimmed(gMenubar, item)) << item;
    // The item or control id is streamed into each message because the loop would otherwise not
    // tell which one failed.
    for (int control : {TXGUI_MAIN_RUNALL, TXGUI_MAIN_RUNSELECTED, TXGUI_MAIN_ABORT, TXGUI_MAIN_PAUSE})
        EXPECT_TRUE(CtrlDimmed(Main(), control)) << control;
    EXPECT_FALSE(CtrlDimmed(Main(), TXGUI_MAIN_STOPONFAIL));
    EXPECT_TRUE(ui_testing::MenuItems(gMenubar, MENU_REMOVED).empty()); // menu 38 is gone
}

// Both inputs of the rules are varied in turn: first the level with no sequence open, then the
// open sequence, then lower levels with that sequence still open, and last the run state. Each
// block builds on the state left by the one before, so the order matters.
TEST_F(MainWindowTest, EnablingFollowsTheLevelAndTheState) {
    const std::string path = WriteSequence("rules.squ");
    StartWindow();
    LogIn(USER_LEVEL_DEVELOPER);
    EXPECT_TRUE(MenuItemDimmed(gMenubar, MENU_FILE_LOGIN));
    for (int item : {MENU_FILE_LOGOUT, MENU_FILE_USERS, MENU_63, MENU_CALIBRATION, MENU_FILE_NEW,
                     MENU_FILE_OPEN, MENU_SEQUENCE_EDIT, MENU_REPORT})
        EXPECT_FALSE(MenuItemDimmed(gMenubar, item)) << item;

    ASSERT_EQ(UserOpenSequence(path.c_str(), 0), 0); // state 1
    // Both items were enabled a few lines above at the same level, so the open sequence alone is
    // what dims them.
    EXPECT_TRUE(MenuItemDimmed(gMenubar, MENU_63));
    EXPECT_TRUE(MenuItemDimmed(gMenubar, MENU_CALIBRATION));
    for (int item :
         {MENU_RUN, MENU_RUN_ALL, MENU_RUN_SELECTED, MENU_FILE_CLOSE, MENU_FILE_SAVE, MENU_SEQUENCE})
        EXPECT_FALSE(MenuItemDimmed(gMenubar, item)) << item;
    for (int control :
         {TXGUI_MAIN_RUNALL, TXGUI_MAIN_RUNSELECTED, TXGUI_MAIN_LOOPSELECTED, TXGUI_MAIN_CLEARSTATUS})
        EXPECT_FALSE(CtrlDimmed(Main(), control)) << control;

    // The sequence stays open across this login, so every difference from the previous block comes
    // from the level.
    LogIn(USER_LEVEL_TECHNICIAN);
    for (int item : {MENU_SEQUENCE_EDIT, MENU_SEQUENCE_DOCUMENT, MENU_FILE_NEW, MENU_FILE_SAVE,
                     MENU_FILE_SAVECOPY, MENU_FILE_OPEN, MENU_FILE_USERS, MENU_REPORT})
        EXPECT_TRUE(MenuItemDimmed(gMenubar, item)) << item;
    EXPECT_FALSE(MenuItemDimmed(gMenubar, MENU_RUN_SELECTED));

    // An operator may still run the whole sequence but may not pick single steps, hence Run All
    // stays enabled while the selected-step controls are dimmed.
    LogIn(USER_LEVEL_OPERATOR);
    EXPECT_TRUE(MenuItemDimmed(gMenubar, MENU_RUN_SELECTED));
    EXPECT_TRUE(CtrlDimmed(Main(), TXGUI_MAIN_RUNSELECTED));
    EXPECT_TRUE(CtrlDimmed(Main(), TXGUI_MAIN_LOOPSELECTED));
    EXPECT_FALSE(CtrlDimmed(Main(), TXGUI_MAIN_RUNALL));

    gTxState = TX_STATE_RUNNING; // steps run from the display: only abort and pause
    gStatusDispVal = STATUS_RUNNING;
    // Writing the two globals changes nothing on the panel; the dimming is worked out again only
    // when this is called. In the paused case below, the login does that refresh.
    SetMainButtons();
    EXPECT_TRUE(CtrlDimmed(Main(), TXGUI_MAIN_RUNALL));
    EXPECT_FALSE(CtrlDimmed(Main(), TXGUI_MAIN_ABORT));
    EXPECT_FALSE(CtrlDimmed(Main(), TXGUI_MAIN_PAUSE));
    EXPECT_FALSE(MenuItemDimmed(gMenubar, MENU_FILE_EXIT));
    gStatusDispVal = STATUS_PAUSED; // paused at a breakpoint: a Developer may run checked steps
    LogIn(USER_LEVEL_DEVELOPER);
    EXPECT_FALSE(CtrlDimmed(Main(), TXGUI_MAIN_RUNSELECTED));
    // Abort was enabled while running and is dimmed while paused, although gTxState is still
    // TX_STATE_RUNNING. The rule therefore looks at gStatusDispVal as well.
    EXPECT_TRUE(CtrlDimmed(Main(), TXGUI_MAIN_ABORT));
}

// Six files are opened for a list of five, so one.squ drops out and the list reads six, five,
// four, three, two. Opening three.squ again moves it to the front, giving three, six, five, four,
// two.
TEST_F(MainWindowTest, RecentFilesKeepFiveNewestFirstAndComeBackFromTheRegistry) {
    std::vector<std::string> paths;
    for (const char *name : {"one.squ", "two.squ", "three.squ", "four.squ", "five.squ", "six.squ"})
        paths.push_back(WriteSequence(name, 1));
    StartWindow();
    LogIn(USER_LEVEL_DEVELOPER);
    // Each sequence is closed before the next is opened, and the entry has to outlive that close.
    for (const std::string &path : paths) {
        ASSERT_EQ(UserOpenSequence(path.c_str(), 1), 0);
        ASSERT_EQ(TX_CloseSequence(gTopLevelSeqId, 0, 0), 0);
    }
    ASSERT_EQ(UserOpenSequence(paths[2].c_str(), 1), 0); // three again: moves to the top, no duplicate
    ASSERT_EQ(TX_CloseSequence(gTopLevelSeqId, 0, 0), 0);
    auto recent = [&] {
        std::vector<std::string> names;
        // Other File menu labels are skipped by looking for the extension. Only the part after the
        // last slash or backslash is kept; without either, npos + 1 wraps to 0 and the whole label
        // is taken.
        for (const std::string &label : MenuLabels(MENU_FILE))
            if (label.find(".squ") != std::string::npos)
                names.push_back(label.substr(label.find_last_of("\\/") + 1));
        return names;
    };
    const std::vector<std::string> expected = {"three.squ", "six.squ", "five.squ", "four.squ", "two.squ"};
    EXPECT_EQ(recent(), expected);
    // These values differ from the ones put in after the shutdown, so finding them again later
    // proves that they were stored and read back.
    gUseTXRptViewer = 2;
    shell::CopyText(gUserRptViewerFile, sizeof gUserRptViewerFile, "/usr/bin/less");

    DiscardTXUIR(); // writes the list and the viewer choice
    TX_CloseEngine();
    windowBuilt = false;
    // The globals outlive the window within one test process. They are overwritten here to imitate
    // a fresh start, otherwise the checks after the login would pass on leftover values.
    gUseTXRptViewer = 1;
    gUserRptViewerFile[0] = '\0';
    LoggedInOp[0] = '\0';
    StartWindow();
    EXPECT_TRUE(recent().empty()); // read only at a login
    LogIn(USER_LEVEL_TECHNICIAN);
    EXPECT_EQ(recent(), expected);
    EXPECT_EQ(gUseTXRptViewer, 2);
    EXPECT_EQ(std::string(gUserRptViewerFile), "/usr/bin/less");

    // Choosing an entry opens its file.
    const std::vector<int> items = ui_testing::MenuItems(gMenubar, MENU_FILE);
    // The item ids were collected before the loop, so the loop does not depend on the menu staying
    // unchanged once an entry has been chosen.
    for (int item : items) {
        if (ui_testing::MenuItemLabel(gMenubar, item).find("three.squ") != std::string::npos) {
            ASSERT_EQ(ui_testing::ChooseMenuItem(gMenubar, item), 0);
        }
    }
    // The loop passes silently when no label matches, so these two checks are what prove that a
    // file was opened. gCurrSeqFile holds the bare file name without its folder.
    EXPECT_EQ(std::string(gCurrSeqFile), "three.squ");
    EXPECT_EQ(gTxState, TX_STATE_LOADED);

    // An empty operator name counts as nobody logged in. The menu follows only when SetMainButtons
    // runs.
    LoggedInOp[0] = '\0'; // logging out drops the list from the menu
    SetMainButtons();
    EXPECT_TRUE(recent().empty());
}

TEST_F(MainWindowTest, ClockShowsTimeAndDateAndTheLightFollowsTheRunState) {
    StartWindow();
    TimerCallback(Main(), TXGUI_MAIN_TIMER, EVENT_TIMER_TICK, nullptr, 0, 0);
    std::string time, date;
    GetTextBoxLine(Main(), TXGUI_MAIN_CLOCK, 0, &time);
    GetTextBoxLine(Main(), TXGUI_MAIN_CLOCK, 1, &date);
    EXPECT_TRUE(Matches(time, "99:99:99")) << time;
    EXPECT_TRUE(Matches(date, "99-M-9999")) << date;

    std::string label;
    GetCtrlAttribute(Main(), TXGUI_MAIN_RUNSTATUS, ATTR_LABEL_TEXT, &label);
    EXPECT_EQ(label, "Stopped");
    int color = 0, on = -1, before = -1;
    GetCtrlAttribute(Main(), TXGUI_MAIN_RUNSTATUS, ATTR_ON_COLOR, &color);
    EXPECT_EQ(color, 0xA0A0A0);
    struct Case {
        int state;
        const char *label;
        int color;
    };
    for (const Case &c :
         {Case{STATUS_RUNNING, "Running", 0x00FFFF}, Case{STATUS_LOOPING, "Looping", 0x00FFFF},
          Case{STATUS_PAUSED, "Paused", 0xFFFF00}}) {
        gStatusDispVal = c.state;
        // The first tick brings the light into the new state and the second must flip it.
        // Comparing the two avoids any assumption about the phase in which blinking starts.
        TimerCallback(Main(), TXGUI_MAIN_TIMER, EVENT_TIMER_TICK, nullptr, 0, 0);
        GetCtrlVal(Main(), TXGUI_MAIN_RUNSTATUS, &before);
        TimerCallback(Main(), TXGUI_MAIN_TIMER, EVENT_TIMER_TICK, nullptr, 0, 0);
        GetCtrlVal(Main(), TXGUI_MAIN_RUNSTATUS, &on);
        EXPECT_NE(on, before) << c.label; // blinks
        GetCtrlAttribute(Main(), TXGUI_MAIN_RUNSTATUS, ATTR_LABEL_TEXT, &label);
        GetCtrlAttribute(Main(), TXGUI_MAIN_RUNSTATUS, ATTR_ON_COLOR, &color);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(color, c.color) << c.label;
    }
    gStatusDispVal = STATUS_STOPPED;
    // One tick must leave the light on whichever phase the blinking ended in, since a stopped
    // light is steady.
    TimerCallback(Main(), TXGUI_MAIN_TIMER, EVENT_TIMER_TICK, nullptr, 0, 0);
    GetCtrlVal(Main(), TXGUI_MAIN_RUNSTATUS, &on);
    EXPECT_EQ(on, 1);
}

TEST_F(MainWindowTest, AboutBoxShowsTheOperatorAndHelpTextHidesOnceThePointerLeaves) {
    StartWindow();
    LogIn(USER_LEVEL_TECHNICIAN, "0815");
    ui_testing::OperatorScript op;
    // The step is scripted before the menu choice because it has to act while the box is up. It
    // closes the box itself, so the popup is already gone when the choice returns.
    op.Then([&] {
        const int about = gPanelHandle[TXGUI_ABOUT];
        EXPECT_TRUE(ui_testing::IsPopupInstalled(about));
        EXPECT_EQ(ui_testing::CtrlText(about, TXGUI_ABOUT_OPERATOR), "0815");
        EXPECT_EQ(ui_testing::CtrlText(about, TXGUI_ABOUT_LEVEL), "Technician");
        EXPECT_EQ(ui_testing::ClosePanelWindow(about), 0);
    });
    ASSERT_EQ(ui_testing::ChooseMenuItem(gMenubar, MENU_HELP_ABOUT), 0);
    EXPECT_FALSE(ui_testing::IsPopupInstalled(gPanelHandle[TXGUI_ABOUT]));

    // The pointer is moved away from the Abort button first. The help text is then still written
    // to its control, but the control ends up hidden.
    ui_testing::MovePointer(Main(), 0, 0);
    DispCtrlHelp(TXGUI_MAIN_ABORT, MainCtrlHelpText(TXGUI_MAIN_ABORT));
    EXPECT_FALSE(ui_testing::CtrlVisible(Main(), TXGUI_MAIN_HELPTEXT));
    EXPECT_EQ(ui_testing::CtrlText(Main(), TXGUI_MAIN_HELPTEXT),
              "Left click on this control to abort testing.");
    // A control without help text yields a null pointer, not an empty string.
    EXPECT_EQ(MainCtrlHelpText(TXGUI_MAIN_MESSAGES), nullptr);
}

} // namespace
} // namespace shelltest
