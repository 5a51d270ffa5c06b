// Stand-ins for the main menu and run controls until they are written: log in, users, new, open, close
// of everything, exit, the stop-on-fail box and the display lists' selection. Remove this file
// when the real callbacks land.
#include "login.h"
#include "shell.h"
#include "shell_internal.h"

#include "ui/userint.h"

extern "C" void MainMenuCallback(int, int item, void *, int panel) {
    if (panel != shell::MainPanel())
        return;
    switch (item) {
    case MENU_FILE_LOGIN:
        GetLoginInformation();
        break;
    case MENU_FILE_USERS:
        EditUsers();
        break;
    case MENU_FILE_NEW:
        UserNewSequence();
        break;
    case MENU_FILE_OPEN:
        SetMenuBarAttribute(gMenubar, MENU_63, ATTR_DIMMED, 1);
        UserOpenSequence("", 0);
        break;
    case MENU_FILE_EXIT:
        ExitTestExecutive();
        break;
    default:
        break;
    }
}

extern "C" void RunMenuCallback(int, int, void *, int) {}

// The run goes straight on until breakpoint mode is written.
extern "C" void BeginBreakpointMode(int, int) {}

extern "C" int MainPanelCallback(int panel, int control, int event, void *, int, int) {
    if (control == TXGUI_MAIN_STOPONFAIL && (event == EVENT_VAL_CHANGED || event == EVENT_COMMIT))
        GetCtrlVal(panel, TXGUI_MAIN_STOPONFAIL, &gStopOnFail);
    return 0;
}

extern "C" int SeqDispCallback(int panel, int control, int event, void *data, int eventData1,
                               int eventData2) {
    return MultiSelectListboxBehavior(panel, control, event, data, eventData1, eventData2);
}

extern "C" int RptOptCallback(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        RemovePopup(0);
    return 0;
}

extern "C" int ViewDescrCallback(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        RemovePopup(0);
    return 0;
}
