// Enabling and dimming of the main window's menu items and run controls, by login and state.
#include "shell.h"
#include "shell_internal.h"

#include "ui/userint.h"

#include <initializer_list>

namespace {

// A dim of 1 greys the items out and 0 enables them. Nothing is remembered between calls, so when
// two calls name the same item the later one wins; the order of calls below depends on that.
void DimItems(std::initializer_list<int> items, int dim) {
    for (int item : items)
        SetMenuBarAttribute(gMenubar, item, ATTR_DIMMED, dim);
}

void DimControls(std::initializer_list<int> controls, int dim) {
    const int panel = shell::MainPanel();
    for (int control : controls)
        SetCtrlAttribute(panel, control, ATTR_DIMMED, dim);
}

bool DeveloperOrRoot() {
    return gLoginLevel == USER_LEVEL_ROOT || gLoginLevel == USER_LEVEL_DEVELOPER;
}

// What the rules above do not know: the calibration run keeps its menus and run buttons dimmed
// (also at a breakpoint), breakpoint mode offers its commands and abort, no run lets a sequence
// be opened, and with nobody logged in only log in, exit and help are left.
void ApplyRunAndLoginLimits() {
    const bool atBreakpoint = shell::BreakpointDepth() > 0;
    // Puts back what SetMainButtons has just undone for a calibration run: it hid the progress
    // bar, and its state switch may have enabled the run menus. Pause stays dimmed while the
    // status is already paused.
    if (shell::CalibrationRunActive()) {
        SetMenuButtons(1);
        SetCtrlAttribute(shell::MainPanel(), TXGUI_MAIN_PROGRESS, ATTR_VISIBLE, 1);
        DimControls({TXGUI_MAIN_ABORT}, 0);
        DimControls({TXGUI_MAIN_PAUSE}, gStatusDispVal == STATUS_PAUSED ? 1 : 0);
    }
    // Resume needs only a breakpoint; going on from another step also needs a run that allows it.
    // At a breakpoint opened with canGoOn false, resume is enabled and continue is dimmed.
    DimControls({TXGUI_MAIN_BP_RESUME}, atBreakpoint ? 0 : 1);
    DimControls({TXGUI_MAIN_BP_CONTINUE}, shell::BreakpointCanGoOnFromSelected() ? 0 : 1);
    // In the paused state SetAllMainButtons has dimmed abort, so it is enabled again here.
    if (atBreakpoint)
        DimControls({TXGUI_MAIN_ABORT}, 0);
    // No sequence is opened under a run (the calibration submenu opens one).
    if (shell::RunActive())
        DimItems({MENU_63, MENU_CALIBRATION}, 1);
    if (shell::LoggedIn())
        return;
    // Overrides what a loaded sequence enabled, such as the run menu. Abort and pause are not in
    // these lists and keep the state set above.
    DimItems({MENU_FILE_LOGOUT, MENU_FILE_USERS, MENU_FILE_NEW, MENU_FILE_OPEN, MENU_FILE_CLOSE,
              MENU_FILE_SAVE, MENU_FILE_SAVECOPY, MENU_FILE_PRINT, MENU_SEQUENCE, MENU_RUN, MENU_RUNMODE,
              MENU_REPORT, MENU_STATION_DB, MENU_63, MENU_CALIBRATION, MENU_65},
             1);
    DimItems({MENU_FILE, MENU_FILE_LOGIN, MENU_FILE_EXIT, MENU_HELP}, 0);
    DimControls({TXGUI_MAIN_RUNALL, TXGUI_MAIN_RUNSELECTED, TXGUI_MAIN_LOOPSELECTED, TXGUI_MAIN_CLEARSTATUS},
                1);
}

} // namespace

// Rebuilds the whole state in layers: login, then level, then engine state, then the run limits,
// each overriding the one before. Callers must update the globals and the breakpoint depth first,
// as BreakpointMode does.
extern "C" void SetMainButtons(void) {
    const int panel = shell::MainPanel();
    SetCtrlAttribute(panel, TXGUI_MAIN_TROUBLESHOOT, ATTR_VISIBLE, 1);
    SetCtrlAttribute(panel, TXGUI_MAIN_HELPTEXT, ATTR_VISIBLE, 0);
    SetCtrlAttribute(panel, TXGUI_MAIN_PROGRESS, ATTR_VISIBLE, 0);
    // Counts through the lights, so their four control ids must be consecutive.
    for (int light = TXGUI_MAIN_LIGHT1; light <= TXGUI_MAIN_LIGHT4; ++light) {
        SetCtrlAttribute(panel, light, ATTR_ON_COLOR, 0xFF0000);
        SetCtrlAttribute(panel, light, ATTR_OFF_COLOR, 0xC0C0C0);
    }

    if (LoggedInOp[0] == '\0') {
        shell::DeleteFileMenuList();
        DimItems({MENU_FILE_LOGIN}, 0);
        DimItems({MENU_FILE_LOGOUT, MENU_FILE_PRINT, MENU_FILE_USERS, MENU_63, MENU_CALIBRATION}, 1);
    } else {
        // Settings are loaded only when the file menu list is absent, for instance after the
        // logged-out branch deleted it, and not on every refresh.
        if (!shell::FileMenuListExists())
            LoadTXSettings();
        DimItems({MENU_FILE_LOGIN}, 1);
        DimItems({MENU_FILE_LOGOUT, MENU_FILE_PRINT, MENU_FILE_USERS, MENU_63, MENU_CALIBRATION}, 0);
    }
    if (gLoginLevel == USER_LEVEL_TECHNICIAN || gLoginLevel == USER_LEVEL_OPERATOR)
        DimItems({MENU_FILE_OPEN, MENU_FILE_USERS}, 1);

    switch (gTxState) {
    case TX_STATE_NO_SEQUENCE:
        SetAllMainButtons(1);
        SetCtrlAttribute(panel, TXGUI_MAIN_VERDICT, ATTR_VISIBLE, 0);
        // Must follow SetAllMainButtons(1), which has just dimmed New and Open for everybody.
        if (DeveloperOrRoot())
            DimItems({MENU_SEQUENCE_EDIT, MENU_FILE_NEW, MENU_FILE_OPEN}, 0);
        break;
    case TX_STATE_LOADED:
        DimItems({MENU_63, MENU_CALIBRATION}, 1);
        DimItems({MENU_RUN_ALL}, 0);
        DimItems({MENU_RUN_SELECTED, MENU_RUN_LOOP, MENU_RUN_SEQ_SETUP, MENU_RUN_SEQ_CLEANUP,
                  MENU_RUN_LOAD_SETUP, MENU_RUN_UNLOAD_CLEANUP},
                 gLoginLevel == USER_LEVEL_OPERATOR ? 1 : 0);
        // Enables New, Open and Save for every level, so the level limits must come after it and
        // name Open again although it was dimmed before the switch.
        SetAllMainButtons(0);
        // Edit and documentation again after a lower level dimmed them (the levels below dim them).
        DimItems({MENU_SEQUENCE_EDIT, MENU_SEQUENCE_DOCUMENT}, 0);
        if (gLoginLevel == USER_LEVEL_TECHNICIAN) {
            DimItems({MENU_SEQUENCE_EDIT, MENU_SEQUENCE_DOCUMENT, MENU_FILE_NEW, MENU_FILE_SAVE,
                      MENU_FILE_SAVECOPY, MENU_FILE_OPEN},
                     1);
        } else if (gLoginLevel == USER_LEVEL_OPERATOR) {
            SetCtrlAttribute(panel, TXGUI_MAIN_RUNALL, ATTR_VISIBLE, 1);
            DimControls({TXGUI_MAIN_LOOPSELECTED, TXGUI_MAIN_RUNSELECTED}, 1);
            DimItems({MENU_SEQUENCE_EDIT, MENU_FILE_NEW, MENU_FILE_SAVE, MENU_FILE_SAVECOPY, MENU_FILE_OPEN},
                     1);
        }
        break;
    case TX_STATE_RUNNING:
        if (gStatusDispVal == STATUS_PAUSED) {
            // Either argument leaves abort and pause dimmed; only the branch for a run that is not
            // paused enables both.
            SetAllMainButtons(gLoginLevel == USER_LEVEL_OPERATOR ? 1 : 0);
        } else {
            SetAllMainButtons(1);
            DimControls({TXGUI_MAIN_ABORT, TXGUI_MAIN_PAUSE}, 0);
        }
        break;
    default:
        break;
    }
    ApplyRunAndLoginLimits();
}

// The argument governs only the file, sequence and run groups. Exit and stop on fail are enabled
// whatever it is, the report menu follows the login level, and abort and pause end up dimmed, so a
// caller with a run in progress must enable them afterwards.
extern "C" void SetAllMainButtons(int dim) {
    DimItems({MENU_FILE_EXIT}, 0);
    DimItems({MENU_FILE_SAVE, MENU_FILE_SAVECOPY, MENU_FILE_NEW, MENU_FILE_OPEN, MENU_FILE_CLOSE,
              MENU_STATION_DB, MENU_SEQUENCE, MENU_RUNMODE, MENU_RUN},
             dim);
    DimItems({MENU_REPORT}, DeveloperOrRoot() ? 0 : 1);
    DimControls({TXGUI_MAIN_RUNALL, TXGUI_MAIN_RUNSELECTED, TXGUI_MAIN_LOOPSELECTED, TXGUI_MAIN_CLEARSTATUS},
                dim);
    DimControls({TXGUI_MAIN_STOPONFAIL}, 0);
    DimControls({TXGUI_MAIN_ABORT, TXGUI_MAIN_PAUSE}, 1);
}
