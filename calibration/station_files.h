// Where the calibration procedures keep their small station files (the splitter and sensor
// data), and the PC's date as those files record it.
#pragma once

#include <cmath>
#include <string>

// Folder of the station's data files; empty: the program's working folder.
inline constexpr const char *kCalDataFolderKey = "calibration.data_folder";
inline constexpr const char *kCalDataFolderDefault = "";

// Path of a station data file in the data folder.
std::string CalDataFile(const char *fileName);

// Folder of the station's calibration sequence files; empty: the program's folder.
inline constexpr const char *kCalSequenceFolderKey = "calibration.sequence_folder";
// Path of a calibration sequence file in the sequence folder.
std::string CalSequenceFile(const char *fileName);

// A file of the program's own (panel files, sequences) in the folder the setting names, or
// beside the program when the setting is empty, so that it is found from any working folder.
std::string FileInFolderSetting(const char *folderKey, const char *fileName);

// Today's local date.
struct CalDate {
    int month = 0;
    int day = 0;
    int year = 0;
};
CalDate CalToday();

// Replaces the file with contents through a temporary file beside it, so that a failed
// write leaves the earlier file whole. False when the file could not be written.
bool ReplaceFileContents(const std::string &path, const std::string &contents);

// Whether a stored value can be a reading of a bench instrument: finite and of a magnitude
// below SCPI's overrange value 9.9E37 (a file written from such an answer holds no reading).
inline bool IsStoredReading(double value) {
    return std::isfinite(value) && std::fabs(value) < 9.9e37;
}

// Small number files: one line holding the values in order, separated by commas.
// Writes count values, each with printf format `format` ("%.6f", "%.0f"); false when the
// file could not be written (the earlier file then stays).
bool WriteNumbersLine(const std::string &path, const double *values, int count, const char *format);
// Reads count values into values; false (values untouched) when the file is missing or
// holds fewer numbers that are stored readings (IsStoredReading).
bool ReadNumbersLine(const std::string &path, double *values, int count);
// A date kept as a numbers line "month,day,year"; false (date untouched) when the file is
// missing or its three values are not whole numbers of at most six digits.
bool ReadDateLine(const std::string &path, CalDate *date);
