// The instrument's reference oscillator and clock. Part of module "KORA Calibration".
#pragma once

#include "testexec.h"

#include <string>

inline constexpr int kTcxoStartDac = 2175;
inline constexpr double kTcxoTargetHz = 2000e6;
inline constexpr double kTcxoWindowHz = 10.0;
inline constexpr int kTcxoMaxCorrections = 25;
inline constexpr int kTcxoFineSteps = 15;

// Tunes the oscillator's DAC until the instrument's generator at 2000 MHz reads 2000 MHz
// within 10 Hz on the bench counter, then stores the value in the instrument when a fresh
// final reading at it passes the step's limits. The measurement is the final frequency in Hz;
// FAIL when 25 coarse corrections did not do, and FAIL with the driver's text (nothing
// stored) when the counter gives no reading.
void CAL_T2400(TXTestData *data, TXTestError *err);
// Sets the instrument's clock to the PC's local date and time.
void CAL_T1299(TXTestData *data, TXTestError *err);

// Coarse DAC step for a frequency error in Hz (|error| > 10 Hz).
int TcxoCoarseStep(double errorHz);
// The clock command for a local time: HW_control::Set_clock "HH:MM MM/DD/YYYY".
std::string SetClockCommand(int hour, int minute, int month, int day, int year);
