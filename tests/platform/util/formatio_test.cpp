// Numeric arrays in single-column ASCII files.
#include "temp_dir.h"
#include "util/formatio.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

TEST(FormatIO, ArraysRoundTripInFixedWidthLines) {
    TempDir dir;
    const std::string levels = dir.file("levels.txt");
    const double values[] = {12.4, -17.214, 0.0};
    ASSERT_EQ(ArrayToFile(levels.c_str(), values, kArrayDouble, 3, 10, kArrayFileTruncate), 0);
    EXPECT_EQ(ReadFileBytes(levels), " 12.400000\n-17.214000\n  0.000000\n");
    double back[3] = {};
    ASSERT_EQ(FileToArray(levels.c_str(), back, kArrayDouble, 3), 0);
    EXPECT_DOUBLE_EQ(back[1], -17.214);

    const std::string dacs = dir.file("dacs.txt");
    const int ints[] = {4095, 0};
    ASSERT_EQ(ArrayToFile(dacs.c_str(), ints, kArrayInteger, 2, 10, kArrayFileTruncate), 0);
    ASSERT_EQ(ArrayToFile(dacs.c_str(), ints, kArrayInteger, 1, 10, kArrayFileAppend), 0);
    EXPECT_EQ(ReadFileBytes(dacs), "      4095\n         0\n      4095\n");
}

// Replacing a file puts a new file in its place in one step: the earlier file is never
// rewritten in place (a second name of it keeps the old values), and no temporary is left.
TEST(FormatIO, AReplacedFileIsANewFileRenamedIntoPlace) {
    TempDir dir;
    const std::string levels = dir.file("levels.txt");
    WriteFileBytes(levels, "old\n");
    std::filesystem::create_hard_link(levels, dir.file("earlier.txt"));
    const double values[] = {1.5};
    ASSERT_EQ(ArrayToFile(levels.c_str(), values, kArrayDouble, 1, 10, kArrayFileTruncate), 0);
    EXPECT_EQ(ReadFileBytes(levels), "  1.500000\n");
    EXPECT_EQ(ReadFileBytes(dir.file("earlier.txt")), "old\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// A file that cannot give every value leaves the caller's array as it was.
TEST(FormatIO, ShortOrMalformedFilesChangeNothing) {
    TempDir dir;
    struct Case {
        const char *text;
        int expected;
    } cases[] = {{"1\n2\n", kFormatIOTooFewValues},
                 {"1\nabc\n3\n", kFormatIOTooFewValues},
                 {"1\n2.5\n3\n", kFormatIOTooFewValues}, // not an integer
                 {"99999999999\n1\n2\n", kFormatIOTooFewValues},
                 {" 1 \n\n2\r\n3\n", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        WriteFileBytes(dir.file("f.txt"), c.text);
        int values[3] = {7, 7, 7};
        EXPECT_EQ(FileToArray(dir.file("f.txt").c_str(), values, kArrayInteger, 3), c.expected);
        if (c.expected != 0)
            EXPECT_EQ(values[0], 7);
        else
            EXPECT_EQ(values[2], 3);
    }
    // A calibration value is a finite number: infinities and "not a number" are no values.
    for (const char *text : {"nan\n", "-inf\n", "infinity\n", "1e999\n", "0x1p99999\n"}) {
        SCOPED_TRACE(text);
        WriteFileBytes(dir.file("f.txt"), text);
        double value = 7;
        EXPECT_EQ(FileToArray(dir.file("f.txt").c_str(), &value, kArrayDouble, 1), kFormatIOTooFewValues);
        EXPECT_EQ(value, 7);
    }
    int values[1];
    values[0] = 7; // a count of 0 reads nothing and changes nothing
    EXPECT_EQ(FileToArray(dir.file("f.txt").c_str(), values, kArrayInteger, 0), 0);
    EXPECT_EQ(values[0], 7);
    EXPECT_EQ(FileToArray(dir.file("missing.txt").c_str(), values, kArrayInteger, 1), kFormatIOCannotOpen);
    EXPECT_EQ(
        ArrayToFile(dir.file("no/folder.txt").c_str(), values, kArrayInteger, 1, 10, kArrayFileTruncate),
        kFormatIOCannotOpen);
}

} // namespace
