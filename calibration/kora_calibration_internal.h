// Helpers shared by the procedures of module "KORA Calibration".
#pragma once

#include "testexec.h"

// Reads the power meter (measurement 1, absolute dBm, resolution 3) the given number of
// times and returns the last reading; a failed reading leaves the value of the one before
// (-999 when none succeeded), as the procedures go on with the values at hand.
double ReadMeter(int times);

// Allocates the step's output text (size bytes, the engine frees it) holding text.
void SetOutputText(TXTestData *data, const char *text, size_t size = 200);

// Comparisons of readings with limits: a reading that equals a limit in its printed
// decimals counts as on the limit, whatever the binary rounding of the subtraction.
inline constexpr double kReadingEpsilon = 1e-9;
