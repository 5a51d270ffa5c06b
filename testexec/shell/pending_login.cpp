// Stand-ins for the login until it is written: nobody logs in through a panel; setting the login
// state directly works. Remove this file when the login lands.
#include "shell.h"
#include "shell_internal.h"

#include "testexec.h"
#include "ui/userint.h"

extern "C" int GetLoginInformation(void) {
    return 0;
}

extern "C" int SetLoginInformation(int level, const char *name) {
    static const char *const kWords[] = {"Root", "Developer", "Technician", "Operator"};
    gLoginLevel = level;
    shell::CopyText(gCurrOperator, sizeof gCurrOperator, name ? name : "");
    const int panel = shell::MainPanel();
    SetCtrlVal(panel, TXGUI_MAIN_OPERATOR, gCurrOperator);
    if (level >= 0 && level <= 3)
        SetCtrlVal(panel, TXGUI_MAIN_LEVEL, kWords[level]);
    SetMainButtons();
    SetSeqDisplayCheckMode(level == USER_LEVEL_OPERATOR ? 0 : 1);
    tx::SetEngineAttribute(TX_ATTR_SAVE_AFTER_FIX_PATHS, level == USER_LEVEL_OPERATOR ? 0 : 2);
    tx::SetEngineAttribute(TX_ATTR_DB_CREATE_TABLES, level == USER_LEVEL_OPERATOR ? 0 : 2);
    tx::SetEngineAttribute(TX_ATTR_DB_OPERATOR, gCurrOperator);
    return 0;
}

extern "C" int LoginCallback(int, int, int, void *, int, int) {
    return 0;
}
