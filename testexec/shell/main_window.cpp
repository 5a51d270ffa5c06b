// The operator window: building and discarding the shell's panels, the two timers, the main
// callback, the About box and the right-click help texts.
#include "shell.h"
#include "shell_internal.h"
#include "shell_paths.h"

#include "testexec.h"
#include "ui/userint.h"
#include "util/utility.h"

#include <algorithm>
#include <ctime>
#include <string>

// Builds the operator window, keeps it alive with timers and takes it down again. BuildTXUIR sets
// these panel file paths, loads the start-up panels into gPanelHandle, and only then shows the
// main panel and asks for a login. After that the timer callbacks refresh the clock and the status
// light, and the main callback turns close requests into a program exit. DiscardTXUIR saves the
// settings before it discards the panels. The remaining functions place panels over the window and
// show the About box and help texts.
std::string UIR_FILE_NAME;
std::string LOGIN_UIR_NAME;
std::string HELP_UIR_NAME;
std::string VIEW_UIR_NAME;

namespace {

// Panels of "txgui.uir" loaded at start-up, in loading order.
constexpr int kStartupPanels[] = {TXGUI_MAIN,    TXGUI_LOOPS, TXGUI_FAIL,  TXGUI_PASS,   TXGUI_ABORT,
                                  TXGUI_UUTINFO, TXGUI_ABOUT, TXGUI_DESCR, TXGUI_RPTOPTS};

// Lets TimerCallback skip rewriting the clock box while the text is the same; BuildTXUIR empties
// it so that a new window gets its time on the first tick.
std::string gLastClockTime; // the time text shown last
// Starts at -1, which is no valid status, so that the first tick draws the stopped state too.
int gLastStatusShown = -1;  // gStatusDispVal shown last
int gStatusBlink = 0;       // light state of the blinking indicator

// Also works after a load that failed halfway: entries without a positive handle are not
// discarded, and each entry ends as 0. The menu bar handle and the sequence menu are forgotten
// along with the panels they belong to.
void DiscardStartupPanels() {
    for (int n : kStartupPanels) {
        if (gPanelHandle[n] > 0)
            DiscardPanel(gPanelHandle[n]);
        gPanelHandle[n] = 0;
    }
    gMenubar = 0;
    shell::ForgetSeqMenu();
}

// Needs all start-up panels loaded, since it uses their handles without checking them.
void CenterTXPanels() {
    for (int n : kStartupPanels) {
        SetPanelAttribute(gPanelHandle[n], ATTR_TOP, VAL_AUTO_CENTER);
        SetPanelAttribute(gPanelHandle[n], ATTR_LEFT, VAL_AUTO_CENTER);
    }
    // Names the control that stands for closing the window, so that these panels end through their
    // own Cancel or OK button.
    SetPanelAttribute(gPanelHandle[TXGUI_LOOPS], ATTR_CLOSE_CTRL, TXGUI_LOOPS_CANCEL);
    SetPanelAttribute(gPanelHandle[TXGUI_UUTINFO], ATTR_CLOSE_CTRL, TXGUI_UUTINFO_CANCEL);
    SetPanelAttribute(gPanelHandle[TXGUI_ABOUT], ATTR_CLOSE_CTRL, TXGUI_ABOUT_OK);
}

} // namespace

extern "C" void CenterPanelOverMainWindow(int panel) {
    const int main = gPanelHandle[TXGUI_MAIN];
    int shown = 0;
    // Without a visible main window there is nothing to centre over, so the panel goes to the
    // middle of the screen.
    if (main <= 0 || GetPanelAttribute(main, ATTR_VISIBLE, &shown) != 0 || !shown) {
        SetPanelAttribute(panel, ATTR_TOP, VAL_AUTO_CENTER);
        SetPanelAttribute(panel, ATTR_LEFT, VAL_AUTO_CENTER);
        return;
    }
    int top = 0, left = 0, width = 0, height = 0, panelWidth = 0, panelHeight = 0;
    GetPanelAttribute(main, ATTR_TOP, &top);
    GetPanelAttribute(main, ATTR_LEFT, &left);
    GetPanelAttribute(main, ATTR_WIDTH, &width);
    GetPanelAttribute(main, ATTR_HEIGHT, &height);
    GetPanelAttribute(panel, ATTR_WIDTH, &panelWidth);
    GetPanelAttribute(panel, ATTR_HEIGHT, &panelHeight);
    // Never beyond the screen's top or left edge, where a window's title bar could not be reached.
    SetPanelAttribute(panel, ATTR_TOP, std::max(0, top + (height - panelHeight) / 2));
    // The same calculation for the left edge.
    SetPanelAttribute(panel, ATTR_LEFT, std::max(0, left + (width - panelWidth) / 2));
}

namespace {

// "05-Mar-2026"
std::string ClockDate() {
    static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // tm_mon counts from 0 and so indexes the month table directly; tm_year counts from 1900, so
    // 126 is printed as 2026.
    std::snprintf(text, sizeof text, "%02d-%s-%04d", local.tm_mday, kMonths[local.tm_mon],
                  local.tm_year + 1900);
    return text;
}

// Called on each clock tick. The stopped state is drawn once and then left alone, while the other
// states switch the light on or off at every call, which makes it blink.
void ShowStatusLight(int panel) {
    struct Look {
        int color;
        const char *label;
    };
    // Indexed by the status value, so the entries must keep the order of the STATUS constants from
    // stopped to paused.
    static const Look kLooks[] = {
        {0xA0A0A0, "Stopped"}, {0x00FFFF, "Running"}, {0x00FFFF, "Looping"}, {0xFFFF00, "Paused"}};
    const int value = gStatusDispVal;
    // Guards the table index below; an unknown status leaves the light as it is.
    if (value < STATUS_STOPPED || value > STATUS_PAUSED)
        return;
    if (value == STATUS_STOPPED && gLastStatusShown == STATUS_STOPPED)
        return;
    SetCtrlAttribute(panel, TXGUI_MAIN_RUNSTATUS, ATTR_ON_COLOR, kLooks[value].color);
    SetCtrlAttribute(panel, TXGUI_MAIN_RUNSTATUS, ATTR_LABEL_TEXT, kLooks[value].label);
    if (value == STATUS_STOPPED) {
        // A stopped light stays on steadily, whatever phase the blinking ended in.
        SetCtrlVal(panel, TXGUI_MAIN_RUNSTATUS, 1);
    } else {
        gStatusBlink = !gStatusBlink;
        SetCtrlVal(panel, TXGUI_MAIN_RUNSTATUS, gStatusBlink);
    }
    gLastStatusShown = value;
}

} // namespace

// Returns 0, or the negative code of the load or display call that failed, after discarding the
// panels loaded so far. A cancelled login is not a failure.
extern "C" int BuildTXUIR(void) {
    RegisterShellCallbacks();
    const std::string folder = shell::ShellPanelFolder();
    // The paths must be set before the loop below, and before the login panel is loaded, which
    // takes its file from LOGIN_UIR_NAME.
    UIR_FILE_NAME = shell::PanelFilePath(folder, "txgui.uir");
    LOGIN_UIR_NAME = shell::PanelFilePath(folder, "txloginu.uir");
    HELP_UIR_NAME = shell::PanelFilePath(folder, "insthelp.uir");
    VIEW_UIR_NAME = shell::PanelFilePath(folder, "txrtvwu.uir");

    for (int n : kStartupPanels) {
        const int handle = LoadPanel(0, UIR_FILE_NAME.c_str(), n);
        if (handle < 0) {
            DiscardStartupPanels();
            return handle;
        }
        gPanelHandle[n] = handle;
    }
    const int main = gPanelHandle[TXGUI_MAIN];
    // The menu bar belongs to the main panel, so its handle can be fetched only after that panel
    // is loaded.
    gMenubar = GetPanelMenuBar(main);
    CenterTXPanels();
    DiscardMenu(gMenubar, MENU_REMOVED);
    gLastClockTime.clear();

    InstallMainCallback(MainCallback, nullptr, 0);
    SetCtrlAttribute(main, TXGUI_MAIN_TIMER, ATTR_ENABLED, 1);
    SetCtrlAttribute(main, TXGUI_MAIN_SEQDISPLAY, ATTR_ALLOW_ROOM_FOR_IMAGES, 1);
    if (const int status = DisplayPanel(main); status < 0) {
        DiscardStartupPanels();
        return status;
    }
    // Starts from level -1 and no name. GetLoginInformation changes nothing when the login is
    // cancelled, so this is the state that then remains.
    SetLoginInformation(-1, "");
    GetLoginInformation();
    SetupRunOptions();
    return 0;
}

// The settings are saved while the panels still exist, and the main callback is removed before
// their handles become 0.
extern "C" void DiscardTXUIR(void) {
    SaveTXSettings();
    InstallMainCallback(nullptr, nullptr, 0);
    DiscardStartupPanels();
}

extern "C" int TimerCallback(int panel, int, int event, void *, int, int) {
    if (event != EVENT_TIMER_TICK)
        return 0;
    const std::string time = TimeStr();
    // The box is rewritten only when the time text changes, and the date is refreshed with it. The
    // status light below is updated on every tick regardless.
    if (time != gLastClockTime) {
        ResetTextBox(panel, TXGUI_MAIN_CLOCK, (time + "\n" + ClockDate() + "\n").c_str());
        gLastClockTime = time;
    }
    ShowStatusLight(panel);
    return 0;
}

extern "C" int Timer_2_Callback(int, int, int event, void *, int, int) {
    if (event == EVENT_TIMER_TICK)
        PSstatus();
    return 0;
}

extern "C" int MainCallback(int handle, int, int event, void *, int, int) {
    // The test for a positive handle matters when no main panel is loaded, because its entry is
    // then 0 and could equal a handle of 0.
    if (event == EVENT_CLOSE && handle == shell::MainPanel() && handle > 0) {
        ExitTestExecutive();
    } else if (event == EVENT_END_TASK) {
        // The result of the exit call decides the answer to the system's request: 0 returns 1
        // here, anything else returns 0.
        if (ExitTestExecutive() == 0)
            return 1;
    }
    return 0;
}

extern "C" void AboutItemCallback(int, int, void *, int) {
    const int about = gPanelHandle[TXGUI_ABOUT];
    std::string level;
    // The level is copied from the main panel's field, so the box shows the same word as the
    // window.
    GetCtrlVal(shell::MainPanel(), TXGUI_MAIN_LEVEL, &level);
    SetCtrlVal(about, TXGUI_ABOUT_LEVEL, level);
    SetCtrlVal(about, TXGUI_ABOUT_OPERATOR, gCurrOperator);
    InstallPopup(about);
    int panel = 0, control = 0;
    // Waits for a user event and then removes the popup without looking at which control caused
    // it.
    GetUserEvent(1, &panel, &control);
    RemovePopup(0);
}

extern "C" void DatabaseMenuCallback(int, int, void *, int) {}

// Shows the help text below the control and blocks until the pointer leaves it. A control whose
// position cannot be read shows nothing, and a null text is shown as empty.
extern "C" void DispCtrlHelp(int control, const char *text) {
    const int panel = shell::MainPanel();
    int top = 0, left = 0, width = 0, height = 0;
    if (GetCtrlAttribute(panel, control, ATTR_TOP, &top) != 0)
        return;
    GetCtrlAttribute(panel, control, ATTR_LEFT, &left);
    GetCtrlAttribute(panel, control, ATTR_WIDTH, &width);
    GetCtrlAttribute(panel, control, ATTR_HEIGHT, &height);
    SetCtrlVal(panel, TXGUI_MAIN_HELPTEXT, text ? text : "");
    // For a control at top 40, height 20, left 100 and width 80 the text is placed at top 65 and
    // left 108.
    SetCtrlAttribute(panel, TXGUI_MAIN_HELPTEXT, ATTR_TOP, top + height + 5);
    SetCtrlAttribute(panel, TXGUI_MAIN_HELPTEXT, ATTR_LEFT, left + width / 10);
    SetCtrlAttribute(panel, TXGUI_MAIN_HELPTEXT, ATTR_VISIBLE, 1);
    // The loop below handles no events, so the text has to be drawn now or it would not appear
    // during the wait.
    ProcessDrawEvents();
    // Wait, without delivering events, until the pointer leaves the control.
    for (;;) {
        int x = 0, y = 0;
        // A failed mouse read ends the wait as well, so the loop cannot hang on it.
        if (GetRelativeMouseState(panel, 0, &x, &y, nullptr, nullptr, nullptr) != 0)
            break;
        if (x < left || x > left + width || y < top || y > top + height)
            break;
        // Pauses between reads so that the loop does not keep the processor busy.
        DelayUnscaled(0.02);
    }
    SetCtrlAttribute(panel, TXGUI_MAIN_HELPTEXT, ATTR_VISIBLE, 0);
}

// The texts are string literals that the caller must not free or change. Null means that the
// control has no help text.
extern "C" const char *MainCtrlHelpText(int control) {
    switch (control) {
    case TXGUI_MAIN_RUNALL:
        return "Left click this control to run all tests in the \nsequence display starting at the first "
               "test.";
    case TXGUI_MAIN_ABORT:
        return "Left click on this control to abort testing.";
    case TXGUI_MAIN_PAUSE:
        return "Left click on this control to pause testing.";
    case TXGUI_MAIN_RUNSELECTED:
        return "Left click on this control to run test(s) selected in the sequence display.";
    case TXGUI_MAIN_LOOPSELECTED:
        return "Left click on this control to loop on tests \nselected in the sequence display.";
    case TXGUI_MAIN_STOPONFAIL:
        return "Left click on selection box to select whether \nor not testing halts on a FAIL condition.";
    case TXGUI_MAIN_CLEARSTATUS:
        return "Left click on this control to clear test status \nof all tests in the sequence display.";
    case TXGUI_MAIN_RERUN:
        return "Left click on this control to re-run \n the current failed test.";
    case TXGUI_MAIN_CONTINUE:
        return "Left click on this control to continue testing \nfrom the point at which the test sequence "
               "is "
               "halted.";
    case TXGUI_MAIN_SHOWDESCR:
        return "Left click on this checkbox to toggle the \ndisplay of test descriptions.";
    case TXGUI_MAIN_TROUBLESHOOT:
        return "Left click on this checkbox to toggle the test \nmode between normal and troubleshoot.";
    default:
        return nullptr;
    }
}
