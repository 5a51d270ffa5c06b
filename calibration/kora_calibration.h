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
// Timer of the address panel: the operator's abort of the run ends the panel's event loop.
int Start_Abort_Watch(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
// Asks for the serial number unless the run already did (RunAllTests); a cancel gives "99999999".
void GetUUTNum();

// ---- warm-up ------------------------------------------------------------------------
void CAL_Warm_Up(TXTestData *data, TXTestError *err);
// Waits whole seconds (scaled by the station's time scale) while processing events; ends
// early when the operator aborts the run (see abortable_wait.h).
void TimeDelay(double seconds);

// ---- generator level table -----------------------------------------------------------
void CAL_T1300_T1330(TXTestData *data, TXTestError *err);
// Searches the DAC value of one point: 0 found and stored, -1 gave up.
int DAC_ADJUST(const char *point, const char *startDac);
// Loads the leveler table saved for the serial number back into the instrument; 0 when
// the table files could not be read (nothing is sent then).
int reload_cals(char *params, TXTestData *data, TXTestError *err);

// ---- generator flatness and bench levelling ------------------------------------------
constexpr int kFlatnessPoints = 59; // 1, 2, 5, 10, 20, 50, then 100 to 2700 MHz in steps of 50
// Frequency of a flatness point in MHz (0 outside the plan).
double FlatnessPointMHz(int point);
// The six flatness members: TR port at 0, 10 and 20 dB, GEN port at 0, 10 and 20 dB.
void CAL_T1335_T1451(TXTestData *data, TXTestError *err);
void CAL_T1460_T1576(TXTestData *data, TXTestError *err);
void CAL_T1580_T1698(TXTestData *data, TXTestError *err);
void CAL_T1700_T1818(TXTestData *data, TXTestError *err);
void CAL_T1820_T1938(TXTestData *data, TXTestError *err);
void CAL_T2000_T2116(TXTestData *data, TXTestError *err);
// Levels the bench generator (starting at level dBm) so that the splitter output feeding the
// instrument reads -30, -20 or -10 dBm, measured with the meter's sensor frequency at
// frequencyHz and corrected by the splitter characterisation and sensor offsets of point
// index. 0 when levelled; -1 when the generator did not take a level, the meter did not take
// the sensor frequency or gave no reading, the index is outside the splitter plan or the level
// was not reached within kLevellingMoves moves (message in *error).
constexpr int kLevellingMoves = 500; // 0.02 dB each: 10 dB
int Gen_power_adjust(double frequencyHz, double level, int index, std::string *error = nullptr);

// ---- analyzer self-calibrations -------------------------------------------------------
// Longest poll of a self-calibration's state (station seconds) before the step fails.
constexpr double kSelfCalLimit = 600.0;
void IF_Gain_Cal(TXTestData *data, TXTestError *err);
void SA_Normalize(TXTestData *data, TXTestError *err);

// ---- resolution-bandwidth filters and the analyzer trace -------------------------------
constexpr int kFilters = 6;
extern double Fin_freq_adj[kFilters]; // centre offset of each filter, kHz
extern double marker1_freq;           // Hz: the peak's or the response's centre
extern double marker1_level;          // dBm: the peak
void CAL_T2120_T2145(TXTestData *data, TXTestError *err);
// Fetches one analyzer trace of span spanHz around centreHz and sets the markers: mode 0 the
// peak, mode 1 the peak's level and the centre between the points dropDb below it, any other
// mode none. 0, or -1 with a message naming the command when the trace did not come, cannot
// be read, or (mode 1) holds no whole response.
int Trace_Response(double centreHz, double spanHz, double dropDb, int mode, std::string *error = nullptr);

// ---- receiver path tables -----------------------------------------------------------
constexpr int kReceiverTablePoints = 60;
extern double Anlyzer_cal_ant[kReceiverTablePoints];      // the station's copy of the last values, dB
void CAL_T2175_T2239(TXTestData *data, TXTestError *err); // ANT input, 60 points
void CAL_T2250_T2282(TXTestData *data, TXTestError *err); // TR input, 17 points

// ---- level and bandwidth-switching checks ---------------------------------------------
void CAL_T2300(TXTestData *data, TXTestError *err);

// Registers module "KORA Calibration" and the callbacks of its panels.
void RegisterKoraCalibrationModule();
