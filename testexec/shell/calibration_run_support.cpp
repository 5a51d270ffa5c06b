// Pieces of the calibration run that stand on their own: the serial check, elapsed time, the
// report copy's name, the menu dimming of a run, unloading and the self-test entry points.
#include "calibration_run.h"
#include "shell.h"
#include "shell_internal.h"

#include "sequence_open.h"
#include "settings/settings.h"
#include "testexec.h"
#include "toolbox/toolbox.h"
#include "ui/userint.h"
#include "util/utility.h"

#include <cstdio>
#include <string>

int Self_Test = 0;
int Burn_In = 0;
time_t StartTimeGlobal = 0;

namespace shell {

// A configured folder is returned as written; a relative one is not resolved against the station
// root here.
std::string TestReportFolder() {
    // Under the station root: the program's own folder may be read-only once installed.
    const std::string folder = settings::GetString(kTestReportFolderKey, "");
    return folder.empty() ? (settings::StationRoot() / "Test Report").string() : folder;
}

std::string ElapsedText(long seconds) {
    // Each unit takes what the larger ones leave: 3725 seconds give 1 hour, (3725 - 3600) / 60 = 2
    // minutes and 5 seconds, so "01:02:05". The width of 2 is a minimum, so 100 hours print as
    // "100:00:00".
    const long hours = seconds / 3600;
    const long minutes = (seconds - hours * 3600) / 60;
    const long secs = seconds - hours * 3600 - minutes * 60;
    char text[64];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", hours, minutes, secs);
    return text;
}

// The serial becomes part of a file name in ReportCopyTarget. Explicit ranges keep the check
// independent of the locale and shut out lower case, dots and path separators.
bool SerialAccepted(const std::string &serial) {
    if (serial.empty())
        return false; // it would name the report copy ".rpt"
    for (char c : serial)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
            return false;
    return true;
}

std::string ReportCopyTarget(const std::string &folder, const std::string &serial) {
    const std::string first = folder + "/" + serial + ".rpt";
    if (!FileExists(first.c_str(), nullptr))
        return first;
    // Declared outside the loop so that it still holds the serial_99 name when no number was free.
    // With AB12.rpt and AB12_1.rpt present, the loop stops at AB12_2.rpt.
    std::string target;
    for (int n = 1; n <= 99; ++n) {
        target = folder + "/" + serial + "_" + std::to_string(n) + ".rpt";
        if (!FileExists(target.c_str(), nullptr))
            break;
    }
    return target;
}

} // namespace shell

namespace shell {

// Closes the top-level sequence completely, lets another open sequence take its place and brings
// the main panel in line with the result. It does not check whether the sequence is running;
// AutoUnLoad does that before calling.
void CloseTopLevelSequence() {
    const int panel = MainPanel();
    const int cursor = SetWaitCursor(1);
    gAbortFlag = 0;
    // Read once before the loop, because the closes change the very count that would be tested. A
    // sequence loaded three times needs three closes.
    const int loads = SeqInt(gTopLevelSeqId, -1, TX_SEQ_ATTR_LOAD_COUNT, 0);
    for (int i = 0; i < loads; ++i)
        TX_CloseSequence(gTopLevelSeqId, 0, 0);
    // The first sequence still open moves up; -1 stands for none, and only then does the state
    // become "no sequence".
    gTopLevelSeqId = TX_GetNumSeqIds() > 0 ? TX_GetNthSeqId(1) : -1;
    if (gTopLevelSeqId > 0)
        gCurrSeqFile[0] = '\0';
    else
        gTxState = TX_STATE_NO_SEQUENCE;
    RefreshUIRNewSequence(gTopLevelSeqId);
    UpdateSeqMenuCheck(gTopLevelSeqId);
    if (gTxState == TX_STATE_NO_SEQUENCE) // else the description of the sequence left is shown
        SetCtrlVal(panel, TXGUI_MAIN_SEQDESCR, "");
    SetCtrlVal(panel, TXGUI_MAIN_SERIAL, "");
    SetCtrlVal(panel, TXGUI_MAIN_ELAPSED, "00:00:00");
    SetWaitCursor(cursor);
}

} // namespace shell

extern "C" void TestElapsedTime(time_t start) {
    // difftime gives a double; the cast drops any fraction.
    const long seconds = static_cast<long>(difftime(time(nullptr), start));
    SetCtrlVal(shell::MainPanel(), TXGUI_MAIN_ELAPSED, shell::ElapsedText(seconds));
    // Paints the new time at once, since a running test may not return to the event loop for a
    // while.
    ProcessDrawEvents();
}

// Applies dim to the run controls and menus first and the limits of the login level afterwards.
// The order matters: with dim 0 the first loops would otherwise re-enable items that the level
// must not use.
extern "C" void SetMenuButtons(int dim) {
    const int panel = shell::MainPanel();
    for (int control :
         {TXGUI_MAIN_RUNALL, TXGUI_MAIN_RUNSELECTED, TXGUI_MAIN_LOOPSELECTED, TXGUI_MAIN_CLEARSTATUS})
        SetCtrlAttribute(panel, control, ATTR_DIMMED, dim);
    for (int menu : {MENU_FILE, MENU_STATION_DB, MENU_SEQUENCE, MENU_RUN, MENU_RUNMODE, MENU_REPORT, MENU_65})
        SetMenuBarAttribute(gMenubar, menu, ATTR_DIMMED, dim);
    if (dim == 0 && gLoginLevel != USER_LEVEL_DEVELOPER)
        SetMenuBarAttribute(gMenubar, MENU_REPORT, ATTR_DIMMED, 1);
    // Applied whatever dim is, so an operator never gets these items back when a run ends.
    if (gLoginLevel == USER_LEVEL_OPERATOR) {
        SetCtrlAttribute(panel, TXGUI_MAIN_RUNSELECTED, ATTR_DIMMED, 1);
        SetCtrlAttribute(panel, TXGUI_MAIN_LOOPSELECTED, ATTR_DIMMED, 1);
        for (int menu : {MENU_RUNMODE, MENU_STATION_DB_ENABLE, MENU_STATION_DB_DISABLE, MENU_65})
            SetMenuBarAttribute(gMenubar, menu, ATTR_DIMMED, 1);
    }
    ProcessDrawEvents();
}

// The names are compared whole and with case, so a renamed sequence file does not count as a
// calibration sequence.
extern "C" int Calibration_Abort(void) {
    const std::string file = shell::SeqText(gTopLevelSeqId, -1, TX_SEQ_ATTR_FILE_NAME);
    const bool calibration =
        file == "KORA_Cal_v13.squ" || file == "KORA_Cal_v13_1.squ" || file == "KORA_Cal_v13_2.squ";
    return calibration && shell::SeqInt(gTopLevelSeqId, -1, TX_SEQ_ATTR_CURR_STEP, 0) == 1 ? 1 : 0;
}

extern "C" void AutoUnLoad(void) {
    const int panel = shell::MainPanel();
    if (gTxState != TX_STATE_NO_SEQUENCE) {
        // A refused close leaves the sequence, the menus and the panel fields as they were.
        if (shell::SeqInt(gTopLevelSeqId, -1, TX_SEQ_ATTR_RUNNING, 0) != 0) {
            MessagePopup("Close Sequence", "You cannot close a sequence while it is in use");
            return;
        }
        shell::CloseTopLevelSequence();
    }
    for (int menu : {MENU_63, MENU_65, MENU_FILE})
        SetMenuBarAttribute(gMenubar, menu, ATTR_DIMMED, 0);
    SetCtrlVal(panel, TXGUI_MAIN_PARAMS, "");
    SetCtrlVal(panel, TXGUI_MAIN_PROGRESS, 0.0);
    ResetTextBox(panel, TXGUI_MAIN_STEPDESCR, "");
    // gTopLevelSeqId is read again here because closing may have put another sequence, or -1, in
    // its place.
    SetCtrlAttribute(panel, GetSeqDispIdFromSeqId(gTopLevelSeqId), ATTR_CTRL_MODE, VAL_HOT);
    ProcessDrawEvents();
}

// Ends an aborted run on screen: the menus come back, the run controls go dim, and the verdict
// appears once the operator has answered the abort popup.
extern "C" void AbortTest(void) {
    const int panel = shell::MainPanel();
    gStatusDispVal = STATUS_STOPPED;
    SetMenuButtons(0);
    SetCtrlAttribute(panel, GetSeqDispIdFromSeqId(gTopLevelSeqId), ATTR_CTRL_MODE, VAL_HOT);
    SetCtrlAttribute(panel, TXGUI_MAIN_ABORT, ATTR_DIMMED, 1);
    SetCtrlAttribute(panel, TXGUI_MAIN_PAUSE, ATTR_DIMMED, 1);
    SetCtrlAttribute(panel, TXGUI_MAIN_PROGRESS, ATTR_VISIBLE, 0);
    InstallPopup(gPanelHandle[TXGUI_ABORT]);
    int eventPanel = 0;
    int control = 0;
    // Waits for a commit event. Which control caused it is not looked at, so any committing
    // control of the popup ends the wait.
    GetUserEvent(1, &eventPanel, &control);
    RemovePopup(0);
    SetCtrlAttribute(panel, TXGUI_MAIN_VERDICT, ATTR_VISIBLE, 1);
    SetCtrlAttribute(panel, TXGUI_MAIN_VERDICT, ATTR_LABEL_TEXT, "Aborted");
    // Cleared last, so the abort request stays visible to other code until the popup has been
    // answered.
    gAbortFlag = 0;
}

extern "C" int AbortOpt(void) {
    const int choice = GenericMessagePopup(
        "Abort Options", "Choose one of the following abort options:\n",
        "1- Abort testing of this instrument and proceed to next instrument.\n",
        "2- Abort testing altogether.\n", nullptr, nullptr, 0, VAL_GENERIC_POPUP_BTNS_LEFT,
        VAL_GENERIC_POPUP_BTN1, VAL_GENERIC_POPUP_BTN1, VAL_GENERIC_POPUP_BTN1);
    // The request is used up here, so RunSelftest_Combine has to test gAbortFlag before it calls
    // this function.
    gAbortFlag = 0;
    // Any result other than button 2 counts as option 1, going on with the next instrument.
    return choice == 2 ? 2 : 1;
}

extern "C" void RunSelftest_Single(void) {
    Self_Test = 1;
    AutoRun();
    AutoUnLoad();
    SetMenuBarAttribute(gMenubar, MENU_FILE, ATTR_DIMMED, 0);
    // AutoUnLoad does not touch the Run menu, and it returns early while the sequence is in use,
    // so both menus are enabled here.
    SetMenuBarAttribute(gMenubar, MENU_RUN, ATTR_DIMMED, 0);
    Self_Test = 0;
}

// Returns 1 only when the operator chose to stop testing altogether, and 0 after a run without
// abort or when the next instrument is to follow. The sequence is unloaded in each case.
extern "C" int RunSelftest_Combine(int) {
    int result = 0;
    Self_Test = 1;
    AutoRun();
    if (gAbortFlag == 1) {
        if (AbortOpt() == 2) {
            SetMenuBarAttribute(gMenubar, MENU_FILE, ATTR_DIMMED, 0);
            SetMenuBarAttribute(gMenubar, MENU_RUN, ATTR_DIMMED, 0);
            result = 1;
            Self_Test = 0;
        }
        gStatusDispVal = STATUS_STOPPED;
    }
    AutoUnLoad();
    return result;
}
