/*
 * Builds the paths of calibration data and sequence files from station settings, and reads and
 * writes the small text files kept there. WriteNumbersLine and ReadNumbersLine share one format, a
 * single comma-separated line, and ReadDateLine adds its own checks on top of that reader. Writing
 * goes through ReplaceFileContents, so a reader meets either the earlier file or the complete new
 * one. No values are kept between calls.
 */
#include "station_files.h"

#include "toolbox/toolbox.h"

#include "settings/settings.h"
#include "util/utility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

std::string CalDataFile(const char *fileName) {
    return MakePathname(settings::GetString(kCalDataFolderKey, kCalDataFolderDefault), fileName);
}

std::string FileInFolderSetting(const char *folderKey, const char *fileName) {
    std::string folder = settings::GetString(folderKey, "");
    if (folder.empty())
        folder = GetProjectDir();
    return MakePathname(folder, fileName);
}

std::string CalSequenceFile(const char *fileName) {
    return FileInFolderSetting(kCalSequenceFolderKey, fileName);
}

CalDate CalToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // struct tm counts months from 0 and years from 1900, so tm_mon 2 and tm_year 124 become month
    // 3 and year 2024.
    return {local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

bool ReplaceFileContents(const std::string &path, const std::string &contents) {
    // Through a temporary file that reaches the disk before it takes the file's place.
    return WriteFileAtomically(path.c_str(), contents, "cal$$") == 0;
}

bool WriteNumbersLine(const std::string &path, const double *values, int count, const char *format) {
    std::string line;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            line += ',';
        line += FormatText(format, values[i]);
    }
    return ReplaceFileContents(path, line + "\n");
}

bool ReadNumbersLine(const std::string &path, double *values, int count) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line))
        return false;
    // Numbers gather here first, so the caller's array changes only after count of them have been
    // accepted.
    std::vector<double> read;
    const char *cursor = line.c_str();
    while (static_cast<int>(read.size()) < count) {
        char *end = nullptr;
        double value = std::strtod(cursor, &end);
        if (end == cursor || !IsStoredReading(value)) // "nan" and "inf" read as numbers too
            return false;
        read.push_back(value);
        cursor = end;
        while (*cursor == ' ' || *cursor == '\t')
            ++cursor;
        // A comma must follow each number except the last one wanted. With count 3, "1.5,2.0"
        // fails after 2.0, while text after a third number is ignored.
        if (*cursor == ',')
            ++cursor;
        else if (static_cast<int>(read.size()) < count)
            return false;
    }
    std::copy(read.begin(), read.end(), values);
    return true;
}

bool ReadDateLine(const std::string &path, CalDate *date) {
    double values[3];
    if (!ReadNumbersLine(path, values, 3))
        return false;
    // Whole numbers of a size a date can have; anything else is no date (and converting a
    // number beyond an int's range is undefined).
    for (double value : values)
        if (value != std::floor(value) || std::fabs(value) > 1e6)
            return false;
    *date = {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2])};
    return true;
}
