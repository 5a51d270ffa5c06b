/*
 * Adds the calibration submenu to the shell's menu bar and turns a choice there into a sequence
 * file to open. TestMenu stores the new items' ids in the globals, and TestMenuCallback, shared by
 * the three items, compares the chosen id with them, so the ids must be set before a choice can be
 * told apart.
 */
#include "test_menu.h"

#include "shell.h"
#include "shell_globals.h"
#include "txgui.h"

#include "ui/userint.h"

int BurnIn = 0;
int BurnIn1 = 0;
int BurnIn2 = 0;

void MiscSetup() {
    const int panel = gPanelHandle[TXGUI_MAIN];
    SetPanelAttribute(panel, ATTR_TITLE, "Corvanta Melbury Test Executive -- Calibration Test Station");
    SetMenuBarAttribute(gMenubar, MENU_65, ATTR_DIMMED, 1);
    SetMenuBarAttribute(gMenubar, MENU_63, ATTR_DIMMED, 1);
    for (int control : {43, 31, 35, 39, 30, 34, 38, 29, 33, 37, 28, 32, 36})
        SetCtrlAttribute(panel, control, ATTR_VISIBLE, 0);
}

void TestMenuCallback(int, int menuItem, void *, int) {
    const char *file = nullptr;
    if (menuItem == BurnIn)
        file = kCompleteCalSequence;
    else if (menuItem == BurnIn1)
        file = kGeneratorCalSequence;
    else if (menuItem == BurnIn2)
        file = kAnalyzerCalSequence;
    // An id that matches none of the three leaves file null, and nothing is opened.
    if (file)
        UserOpenSequence(file, 0);
}

extern "C" void TestMenu(void) {
    MiscSetup();
    // This entry has no callback of its own; it only carries the submenu.
    const int item = NewMenuItem(gMenubar, MENU_CALIBRATION, "ZUL-7351 (KORA)", -1, 0, nullptr, nullptr);
    const int submenu = NewSubMenu(gMenubar, item);
    BurnIn = NewMenuItem(gMenubar, submenu, "Complete Calibration", -1, 0, &TestMenuCallback, nullptr);
    BurnIn1 = NewMenuItem(gMenubar, submenu, "Generator Calibration", -1, 0, &TestMenuCallback, nullptr);
    BurnIn2 =
        NewMenuItem(gMenubar, submenu, "Spectrum Analyzer Calibration", -1, 0, &TestMenuCallback, nullptr);
}

extern "C" void SelfTestMenu(void) {}
extern "C" void InstrHelpMenu(void) {}
extern "C" void PSstatus(void) {}
