// Module "TestMenu": the calibration station's operator window - its title, the menus and
// controls it does not use, and the calibration submenu that opens the three calibration
// sequences. TestMenu, SelfTestMenu, InstrHelpMenu and PSstatus are the shell's hooks (shell.h).
#pragma once

// Menu item ids of "Complete Calibration", "Generator Calibration" and
// "Spectrum Analyzer Calibration", set by TestMenu.
extern int BurnIn;
extern int BurnIn1;
extern int BurnIn2;

// The three calibration sequences, opened by relative name from the current folder.
inline constexpr const char *kCompleteCalSequence = "KORA_Cal_v13.squ";
inline constexpr const char *kGeneratorCalSequence = "KORA_Cal_v13_1.squ";
inline constexpr const char *kAnalyzerCalSequence = "KORA_Cal_v13_2.squ";

// Window title, dimmed menus 65 and 63, hidden controls 28 to 39 and 43.
void MiscSetup();
// Callback of the submenu's items: opens the item's sequence through the shell.
void TestMenuCallback(int menuBar, int menuItem, void *callbackData, int panel);
