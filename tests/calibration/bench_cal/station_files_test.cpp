// The small number files of the bench calibrations as read back from disk: a value must be
// a finite number below an instrument's overrange value (9.9E37) and a date whole numbers of a
// date's size; anything else reads as no file.
#include "station_files.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

using testsupport::TempDir;
using testsupport::WriteFileBytes;

TEST(StationFiles, NumbersLineTakesOnlyFiniteNumbersBelowOverrange) {
    TempDir dir;
    const std::string path = dir.file("numbers.txt");
    const struct {
        const char *text;
        bool read;
    } cases[] = {{"1,-2.5,3e2\n", true},
                 {"1, 2 ,3", true},
                 {"1,2\n", false},
                 {"1,nan,3\n", false},
                 {"inf,2,3\n", false},
                 {"1,2,1e999\n", false},
                 // values written from an instrument's overrange or not-a-number answer
                 {"1,99000000000000000000000000000000000000.000000,3\n", false},
                 {"1,2,-9.91e37\n", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        WriteFileBytes(path, c.text);
        double values[3] = {7, 7, 7};
        EXPECT_EQ(ReadNumbersLine(path, values, 3), c.read);
        EXPECT_EQ(values[0], c.read ? 1.0 : 7.0);
    }
}

TEST(StationFiles, DateLineTakesWholeNumbersOfADatesSize) {
    TempDir dir;
    const std::string path = dir.file("date.txt");
    const struct {
        const char *text;
        bool read;
    } cases[] = {{"12,31,2026\n", true},
                 {"12.5,31,2026\n", false},
                 {"1e20,1,2026\n", false},
                 {"1,-3e9,2026\n", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        WriteFileBytes(path, c.text);
        CalDate date{1, 2, 3};
        EXPECT_EQ(ReadDateLine(path, &date), c.read);
        EXPECT_EQ(date.month, c.read ? 12 : 1);
        EXPECT_EQ(date.year, c.read ? 2026 : 3);
    }
}

} // namespace
