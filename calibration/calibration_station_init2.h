// Bench instruments of the calibration station: set-up, reset and shut-down of the signal
// generator, power meter and counter, the power sensor's calibration, and the path-loss
// measurement through the RF down-converter. Bound by name as module
// "Calibration Station Init2".
#pragma once

#include "testexec.h"

// ---- bench state ------------------------------------------------------------------
extern int gen_handle2;     // signal generator session (0: none)
extern int PMeter2_handle;  // power meter session (0: none)
extern int Freq_Ctr_Handle; // universal counter session (0: none)
extern int meter_status;    // status of the meter's last initialisation; 0 = opened
extern int gen_status;      // status of the generator's last initialisation; 0 = opened
extern char errBuffer[256]; // the last initialisation failure message
extern int ECPCal;          // 1: working sensor zeroed and calibrated on the reference port

extern int DWNCVT_handle;  // down-converter handle (-1: closed)
extern char Cal_Path[260]; // folder prefix of the path-loss file ("" = current folder)
extern char CalFile[260];  // result-file path buffer of the bench procedures

// ---- settings (keys and defaults) ---------------------------------------------------
inline constexpr const char *kMeterResourceKey = "bench.meter_resource";
inline constexpr const char *kMeterResourceDefault = "GPIB::4::INSTR";
inline constexpr const char *kGeneratorResourceKey = "bench.generator_resource";
inline constexpr const char *kGeneratorResourceDefault = "GPIB0::9::INSTR";
inline constexpr const char *kCounterResourceKey = "bench.counter_resource";
inline constexpr const char *kCounterResourceDefault = "GPIB::13";
// Port selector and custom address of the down-converter (see DwnCnvrt_init).
inline constexpr const char *kConverterPortKey = "dwncnvrt.port";
inline constexpr long kConverterPortDefault = 0x378;
inline constexpr const char *kConverterAddressKey = "dwncnvrt.address";
inline constexpr long kConverterAddressDefault = 0;
// Folder of the path-loss file in the older build; default under the station's home.
inline constexpr const char *kLegacyCalFolderKey = "bench.legacy_cal_folder";
inline constexpr const char *kLegacyCalFolderDefault = "ENG/Projects/ATE_Test/Test Stations/TS-003/";

inline constexpr const char *kPathLossFileName = "DWNCVTR_cal.txt";

// The older station build opens the meter with its identity query and writes the
// path-loss file into the legacy folder. Set once by the program's start-up.
void SetBenchLegacyBuild(int legacy);
int BenchLegacyBuild();

// Puts "Error initializing the <instrument>. Error:\n<driver text>\n" into errBuffer and
// shows it in the "Initialization Error" popup.
void ReportInitFailure(const char *instrument, const char *driverText);

// ---- sequence-level functions (set-up form; each returns nonzero) --------------------
// Opens meter, generator and counter; data->result 1 when all three opened, else 0.
int Rack_INIT(char *params, TXTestData *data, TXTestError *err);
// Generator modulation and RF output off; data->result 1.
int seq_unload(char *params, TXTestData *data, TXTestError *err);
// Resets, then closes meter, generator, down-converter and the instrument link; the counter stays.
int SystemClose(char *params, TXTestData *data, TXTestError *err);

// Functions without arguments of their own, bound as set-up or clean-up functions.
// Resets meter and generator.
int MasterReset(char *params = nullptr, TXTestData *data = nullptr, TXTestError *err = nullptr);
// Zeroes and calibrates the working power sensor; 0 when the meter refused either step.
int Meter_Calibration(char *params = nullptr, TXTestData *data = nullptr, TXTestError *err = nullptr);
// Offers to measure the path loss from the down-converter to the instrument and writes
// it to "DWNCVTR_cal.txt"; 0 when the measurement could not be made or stored.
int Path_Calibration(char *params = nullptr, TXTestData *data = nullptr, TXTestError *err = nullptr);

// ---- power-splitter characterisation ------------------------------------------------
inline constexpr int kSplitterPoints = 61;
inline constexpr const char *kSplitterFileName = "Split_cal.txt";
// Output difference of the splitter per plan point, dB (pad side minus the other output).
extern double splitter_cal[kSplitterPoints];
// Frequency of a plan point in MHz: 1, 2, 5, 10, 25, 50, then 100 to 2800 in steps of 50.
double SplitterPointMHz(int index);
// Reuses "Split_cal.txt" or, when there is none or the operator asks, measures the splitter
// with the bench generator and meter and writes the file; 0 when the measurement could
// not be made or stored.
int Splitter_char(char *params = nullptr, TXTestData *data = nullptr, TXTestError *err = nullptr);

// Registers the functions above as built-in module "Calibration Station Init2".
void RegisterCalibrationStationInit2Module();
