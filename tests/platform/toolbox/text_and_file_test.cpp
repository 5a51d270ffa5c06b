/*
 * Exercises the toolbox's string helpers, its file helpers and its table of error texts. The
 * string cases include null and empty input, which the helpers accept. Each file test works in a
 * TempDir of its own and then looks at the folder or the bytes on disk, so a return of 0 is not
 * taken as proof by itself. Temporary files are named by a prefix, a number from 0 to 999 and an
 * extension; the tests place files under such names to steer which number comes next.
 */
#include "toolbox/toolbox.h"

#include "temp_dir.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

TEST(TextHelpers, StrDupAndStrICmp) {
    EXPECT_EQ(StrDup(nullptr), nullptr);
    char *copy = StrDup("Hello");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "Hello");
    // The copy is released with free, so StrDup has to allocate from the C heap.
    std::free(copy);
    EXPECT_EQ(StrICmp("c:\\seq\\a.squ", "C:\\SEQ\\A.SQU"), 0);
    EXPECT_LT(StrICmp("abc", "ABD"), 0);
    EXPECT_GT(StrICmp("abcd", "ABC"), 0);
    // Null sorts before the empty string and equals only another null, which keeps the order
    // consistent in both directions.
    EXPECT_LT(StrICmp(nullptr, ""), 0);
    EXPECT_GT(StrICmp("", nullptr), 0);
    EXPECT_EQ(StrICmp(nullptr, nullptr), 0);
}

TEST(TextHelpers, StringCopyMaxAlwaysTerminates) {
    char buffer[6];
    // Filling the buffer with 'x' ensures that no zero byte is there by chance, so a terminator
    // found later was written by the call.
    std::memset(buffer, 'x', sizeof buffer);
    // The size counts the terminator: 6 bytes hold the five characters of "calib" and the zero.
    StringCopyMax(buffer, "calibration", sizeof buffer);
    EXPECT_STREQ(buffer, "calib");
    StringCopyMax(buffer, "ab", sizeof buffer);
    EXPECT_STREQ(buffer, "ab");
    StringCopyMax(buffer, nullptr, sizeof buffer);
    EXPECT_STREQ(buffer, "");
    buffer[0] = 'q';
    StringCopyMax(buffer, "zz", 0); // nothing written
    EXPECT_EQ(buffer[0], 'q');
}

TEST(TextHelpers, TrimmingAndWhiteSpace) {
    struct Case {
        const char *in, *out;
    } cases[] = {{"  a b \t\r\n", "a b"}, {"", ""}, {" \t ", ""}, {"x", "x"}};
    for (const Case &c : cases) {
        std::string text = c.in;
        // Trims in place inside the string's own buffer. The std::string keeps its old size, so
        // the check below reads it as a C string up to the new terminator.
        RemoveSurroundingWhiteSpace(text.data());
        EXPECT_STREQ(text.c_str(), c.out) << '"' << c.in << '"';
        // Text has something other than white space exactly when its trimmed form is not empty, so
        // one table serves both helpers.
        EXPECT_EQ(HasNonWhiteSpace(c.in), *c.out != '\0' ? 1 : 0);
    }
    RemoveSurroundingWhiteSpace(nullptr);
    EXPECT_EQ(HasNonWhiteSpace(nullptr), 0);
}

TEST(FileHelpers, ExistsAndWritability) {
    TempDir dir;
    std::string file = dir.file("f.txt");
    long size = 0;
    EXPECT_EQ(FileExists(file.c_str(), &size), 0);
    // A missing file sets the size to -1, which tells it apart from an empty file of size 0.
    EXPECT_EQ(size, -1);
    WriteFileBytes(file, "12345");
    EXPECT_EQ(FileExists(file.c_str(), &size), 1);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(FileExists(dir.path().c_str(), nullptr), 0); // a folder is no file

    int writable = -1;
    EXPECT_EQ(GetFileWritability(file.c_str(), &writable), 0);
    EXPECT_EQ(writable, 1);
    chmod(file.c_str(), 0444);
    EXPECT_EQ(GetFileWritability(file.c_str(), &writable), 0);
    EXPECT_EQ(writable, 0); // read-only, even for root
    // A file that does not exist yet counts as writable.
    EXPECT_EQ(GetFileWritability(dir.file("new.txt").c_str(), &writable), 0);
    EXPECT_EQ(writable, 1);
    EXPECT_EQ(GetFileWritability(nullptr, &writable), kToolboxNullPointer);
}

TEST(FileHelpers, TemporaryFilesTakeTheFirstUnusedNumber) {
    TempDir dir;
    WriteFileBytes(dir.file("ini$$0.TMP"), "taken");
    std::string path;
    FILE *stream = nullptr;
    ASSERT_EQ(CreateAndOpenTemporaryFile(dir.path().c_str(), "ini$$", "TMP", "wb", &path, &stream), 0);
    EXPECT_EQ(path, dir.file("ini$$1.TMP"));
    std::fputs("new", stream);
    std::fclose(stream);
    EXPECT_EQ(ReadFileBytes(dir.file("ini$$0.TMP")), "taken"); // never opened an existing file
    // A folder that cannot take the file gives a different code from running out of numbers, which
    // is checked below.
    EXPECT_EQ(
        CreateAndOpenTemporaryFile(dir.file("no/such/folder").c_str(), "ini$$", "TMP", "wb", &path, &stream),
        kToolboxCouldNotCreateTempFile);
    // Numbers 0 and 1 are already on disk, from the set-up and from the first call, so filling 2
    // to 999 uses up the whole range.
    for (int number = 2; number <= 999; ++number)
        WriteFileBytes(dir.file("ini$$" + std::to_string(number) + ".TMP"), "");
    EXPECT_EQ(CreateAndOpenTemporaryFile(dir.path().c_str(), "ini$$", "TMP", "wb", &path, &stream),
              kToolboxNoUnusedTempFileName);
}

TEST(FileHelpers, DeleteAndRenameReplacesTargetOrLeavesItWhole) {
    TempDir dir;
    WriteFileBytes(dir.file("target"), "old");
    WriteFileBytes(dir.file("source"), "new");
    EXPECT_EQ(DeleteAndRename(dir.file("source").c_str(), dir.file("target").c_str()), 0);
    EXPECT_EQ(ReadFileBytes(dir.file("target")), "new");
    EXPECT_EQ(FileExists(dir.file("source").c_str(), nullptr), 0);
    // A failing rename (missing source) leaves the target as it was.
    EXPECT_EQ(DeleteAndRename(dir.file("source").c_str(), dir.file("target").c_str()), kToolboxFileNotFound);
    EXPECT_EQ(ReadFileBytes(dir.file("target")), "new");
}

TEST(FileHelpers, WriteFileAtomically) {
    TempDir dir;
    std::string target = dir.file("data.ini");
    ASSERT_EQ(WriteFileAtomically(target.c_str(), "one", "ini$$"), 0);
    // The explicit length of 5 carries the zero byte and the '!' behind it; content treated as a C
    // string would end after "two".
    ASSERT_EQ(WriteFileAtomically(target.c_str(), std::string("two\0!", 5), "ini$$"), 0);
    EXPECT_EQ(ReadFileBytes(target), std::string("two\0!", 5));
    // Number 0 is free again after two writes, so the temporary file did not stay behind.
    EXPECT_EQ(FileExists(dir.file("ini$$0.TMP").c_str(), nullptr), 0);
    EXPECT_NE(WriteFileAtomically(dir.file("missing/data.ini").c_str(), "x", "ini$$"), 0);
}

// Covers codes with a text of their own, two codes inside the library's range without one (-5008
// and -5020, whose text ends in a space), and codes outside that range, down to one that nothing
// recognizes.
TEST(ErrorTexts, LibraryCodes) {
    struct Case {
        int code;
        const char *text;
    } cases[] = {
        {-5001, "Could Not Open File For Reading"},
        {-5002, "Error Reading From File"},
        {-5003, "Could Not Find Unused Temporary File Name"},
        {-5004, "Could Not Create Temporary File"},
        {-5005, "Incorrect File Format"},
        {-5006, "Unexpected End Of File"},
        {-5007, "Feature not available in 64-bit mode"},
        {-5008, "No description available. "},
        {-5020, "No description available. "},
        {-5021, "Invalid Integer Number"},
        {-5022, "Invalid Unsigned Integer Number"},
        {-5023, "Invalid Floating Point Number"},
        {-5024, "Invalid Boolean Value"},
        {-5025, "Missing Section"},
        {-5026, "Missing Item"},
        {-5027, "Unrecognized Value"},
        {-95, "Access denied"},
        {-4242, "Unknown error"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(GetGeneralErrorString(c.code), c.text) << c.code;
}

} // namespace
