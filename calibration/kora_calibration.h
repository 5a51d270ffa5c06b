// Calibration procedures of the station, bound by name as module "KORA Calibration": the
// connect step with the serial-number check, the generator warm-up and the generator level
// table. Their state lives for the whole run of the program.
#pragma once

#include "testexec.h"

#include <string>

// ---- state -------------------------------------------------------------------------
constexpr int kUUTLen = 20;                   // UUT holds at most 19 characters
extern char UUT[kUUTLen];                     // serial number used in result-file names ("0000003" at start)
extern int Start_UP_Panel;                    // the address panel while it is loaded
extern int warm_up_done;                      // 1 once the warm-up opened the generator calibration
constexpr int kLevelPoints = 16;              // points of the generator level table
extern double Level_cal_values[kLevelPoints]; // level of each point, dBm
extern int Level_cal_DAC[kLevelPoints];       // leveler DAC value of each point

// ---- settings (keys and defaults) ---------------------------------------------------
// Operator badge that skips the serial-number check and the file transfer; empty: nobody.
inline constexpr const char *kSpecialBadgeKey = "calibration.special_badge";
inline constexpr const char *kSpecialBadgeDefault = "";
// Folder of the calibration panel files; empty: the program's folder.
inline constexpr const char *kCalPanelFolderKey = "calibration.panel_folder";

inline constexpr const char *kAddressPanelFile = "setupv13.uir";
// Analyzer-only calibration sequence: the warm-up asks only for the operator's word.
inline constexpr const char *kAnalyzerOnlySequence = "KORA_Cal_v13_2.squ";

// True when the logged-in operator is the special operator badge (a setting; empty: nobody).
bool IsSpecialOperator();

// A panel file of the calibration procedures, in the panel folder.
std::string CalPanelFile(const char *fileName);

// ---- connect step -------------------------------------------------------------------
void Network_Connect(TXTestData *data, TXTestError *err);
int Start_Return(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
// Asks for the serial number unless the run already did (RunAllTests); a cancel gives "99999999".
void GetUUTNum();

// ---- warm-up ------------------------------------------------------------------------
void CAL_Warm_Up(TXTestData *data, TXTestError *err);
// Waits whole seconds (scaled by the station's time scale) while processing events.
void TimeDelay(double seconds);

// ---- generator level table -----------------------------------------------------------
void CAL_T1300_T1330(TXTestData *data, TXTestError *err);
// Searches the DAC value of one point: 0 found and stored, -1 gave up.
int DAC_ADJUST(const char *point, const char *startDac);
// Loads the leveler table saved for the serial number back into the instrument; 0 when
// the table files could not be read (nothing is sent then).
int reload_cals(char *params, TXTestData *data, TXTestError *err);

// Registers module "KORA Calibration" and the callbacks of its panels.
void RegisterKoraCalibrationModule();
