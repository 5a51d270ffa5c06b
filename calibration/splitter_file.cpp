#include "splitter_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace {

// One blank-separated word of the file read as a whole int; false for anything else (the
// C library's own scanning of an int that does not fit is undefined).
bool ReadInt(FILE *file, int *value) {
    char word[32];
    if (std::fscanf(file, "%31s", word) != 1)
        return false;
    char *end = nullptr;
    errno = 0;
    long number = std::strtol(word, &end, 10);
    if (end == word || *end != '\0' || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return false;
    *value = static_cast<int>(number);
    return true;
}

} // namespace

bool ReadSplitterDate(FILE *file, CalDate *date) {
    CalDate read;
    if (!ReadInt(file, &read.month) || !ReadInt(file, &read.day) || !ReadInt(file, &read.year))
        return false;
    *date = read;
    return true;
}

bool ReadSplitterRows(FILE *file, double (&difference)[kSplitterPoints]) {
    for (int word = 0; word < 7; ++word)
        if (std::fscanf(file, "%*s") == EOF)
            return false;
    double read[kSplitterPoints];
    for (double &value : read) {
        double a, b, c;
        if (std::fscanf(file, "%lf %lf %lf %lf", &a, &b, &c, &value) != 4)
            return false;
        // The C library also reads "nan" and "inf"; no measured row holds them, nor an
        // instrument's overrange value.
        if (!IsStoredReading(a) || !IsStoredReading(b) || !IsStoredReading(c) || !IsStoredReading(value))
            return false;
    }
    std::copy(std::begin(read), std::end(read), std::begin(difference));
    return true;
}
