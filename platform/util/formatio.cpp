#include "util/formatio.h"

#include "toolbox/toolbox.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

bool KnownType(int dataType) {
    return dataType == kArrayDouble || dataType == kArrayInteger;
}

std::string Field(const void *array, int dataType, int index, int width) {
    if (dataType == kArrayDouble)
        return FormatText("%*.6f", width, static_cast<const double *>(array)[index]);
    return FormatText("%*d", width, static_cast<const int *>(array)[index]);
}

// One value of a line: the whole line apart from surrounding blanks must be the number.
bool ParseValue(const std::string &line, int dataType, double *asDouble, long *asLong) {
    const char *start = line.c_str();
    char *end = nullptr;
    errno = 0;
    if (dataType == kArrayDouble)
        *asDouble = std::strtod(start, &end);
    else
        *asLong = std::strtol(start, &end, 10);
    // A value is a finite number: the C library also reads "nan" and "inf".
    if (end == start || errno == ERANGE || (dataType == kArrayDouble && !std::isfinite(*asDouble)))
        return false;
    while (*end == ' ' || *end == '\t' || *end == '\r')
        ++end;
    return *end == '\0';
}

} // namespace

int ArrayToFile(const char *fileName, const void *array, int dataType, int count, int fieldWidth,
                int fileAction) {
    if (!fileName || !array || !KnownType(dataType) || count < 0 || fieldWidth < 0 || fieldWidth > 40)
        return kFormatIOBadArgument;
    std::string text;
    for (int i = 0; i < count; ++i)
        text += Field(array, dataType, i, fieldWidth) + "\n";
    // A replaced file changes in one step: a failed write leaves the earlier file whole.
    if (fileAction != kArrayFileAppend)
        return WriteFileAtomically(fileName, text, "arr") == 0 ? 0 : kFormatIOCannotOpen;
    std::ofstream out(fileName, std::ios::binary | std::ios::app);
    if (!out)
        return kFormatIOCannotOpen;
    out << text;
    out.close();
    return out ? 0 : kFormatIOCannotOpen;
}

int FileToArray(const char *fileName, void *array, int dataType, int count) {
    if (!fileName || !array || !KnownType(dataType) || count < 0)
        return kFormatIOBadArgument;
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return kFormatIOCannotOpen;
    std::vector<double> doubles;
    std::vector<int> ints;
    std::string line;
    while (static_cast<int>(doubles.size() + ints.size()) < count && std::getline(in, line)) {
        double d = 0.0;
        long l = 0;
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue; // blank lines carry no value
        if (!ParseValue(line, dataType, &d, &l) || l < std::numeric_limits<int>::min() ||
            l > std::numeric_limits<int>::max())
            return kFormatIOTooFewValues;
        if (dataType == kArrayDouble)
            doubles.push_back(d);
        else
            ints.push_back(static_cast<int>(l));
    }
    if (static_cast<int>(doubles.size() + ints.size()) < count)
        return kFormatIOTooFewValues;
    // No copy for a count of 0: memcpy from the empty vectors' null data is undefined.
    if (dataType == kArrayDouble)
        std::copy(doubles.begin(), doubles.end(), static_cast<double *>(array));
    else
        std::copy(ints.begin(), ints.end(), static_cast<int *>(array));
    return 0;
}
