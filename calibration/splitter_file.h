// Reading "Split_cal.txt", the splitter characterisation file: a date line, a header of
// seven words, then one row per point of four numbers (direct, pad side, other output,
// difference).
#pragma once

#include "calibration_station_init2.h"
#include "station_files.h"

#include <cstdio>

// Reads the date line "month day year"; false when it holds no three whole numbers.
bool ReadSplitterDate(FILE *file, CalDate *date);
// Reads the rest: the header, then kSplitterPoints rows whose fourth numbers go into
// difference. False (difference untouched) when a row is missing or holds a number that is
// not a stored reading (IsStoredReading).
bool ReadSplitterRows(FILE *file, double (&difference)[kSplitterPoints]);
