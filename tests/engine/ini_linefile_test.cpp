// The line reader: line ends, cut lines, blocks and its counters.
#include "ini_test_util.h"

#include <gtest/gtest.h>

#include <vector>

using namespace initest;

namespace {

// Checks how the line reader cuts a stream of bytes into lines. ReadAll feeds a string through a
// MemorySource, whose chunk limits how much one read hands over, and collects lines until the
// reader reports an error or the end. The source stays alive until the reader that points to it is
// disposed of. Other tests call the reader directly to see its end flag, counters and error codes.
std::vector<std::string> ReadAll(const std::string &data, size_t chunk = 1 << 20, int maxChars = 255) {
    MemorySource memory{data};
    memory.chunk = chunk;
    LineFile reader = LineFile_New(ReadMemory, &memory);
    std::vector<std::string> lines;
    // The extra byte is for the terminator, which maxChars does not include.
    std::vector<char> buffer(static_cast<size_t>(maxChars) + 1);
    for (;;) {
        int endOfFile = 0, count = -1;
        // The end flag comes with an empty buffer, so stopping before the append adds no false
        // last line.
        if (LineFile_Read(reader, buffer.data(), maxChars, &count, &endOfFile) < 0 || endOfFile)
            break;
        EXPECT_EQ(static_cast<size_t>(count), std::string(buffer.data()).size());
        lines.emplace_back(buffer.data());
    }
    LineFile_Dispose(reader);
    return lines;
}

// The text is a std::string so that a case can contain a NUL byte, given with an explicit length.
struct LineCase {
    const char *name;
    std::string data;
    std::vector<std::string> lines;
};

// CR and LF in either order form one end, while the same byte twice makes two. In CR LF LF the
// first two bytes pair up and the last LF ends an empty line. A single CR or LF at the very start
// yields no line, but CR LF alone yields one empty line.
TEST(IniLineFile, SplitsLinesAtEveryKindOfEnd) {
    const LineCase cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF CR", "a\n\rb\n\r", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"lone LF", "a\nb\n", {"a", "b"}},
        {"NUL", std::string("a\0b", 3), {"a", "b"}},
        {"no final terminator", "a\nb", {"a", "b"}},
        {"empty lines between CR LF", "a\r\n\r\n\r\nb", {"a", "", "", "b"}},
        {"two LF are two ends", "a\n\nb", {"a", "", "b"}},
        {"CR CR is two ends", "a\r\rb", {"a", "", "b"}},
        {"CR LF LF", "a\r\n\nb", {"a", "", "b"}},
        {"first byte CR is lost", "\rab", {"ab"}},
        {"first byte LF is lost", "\nab", {"ab"}},
        {"empty text", "", {}},
        {"only a terminator", "\r\n", {""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadAll(c.data), c.lines) << c.name;
}

TEST(IniLineFile, PairSplitAcrossReadBlocksEndsOneLine) {
    // 2047 letters and the CR fill a block of 2048 exactly. The reader must remember the CR across
    // blocks, or the LF would add an empty line. The limit of 4000 keeps the long line whole.
    std::string first(2047, 'x');
    std::string data = first + "\r\nnext\r\n"; // CR is the block's last byte, LF the next block's first
    EXPECT_EQ(ReadAll(data, 2048, 4000), (std::vector<std::string>{first, "next"}));
    // The same with a source that hands out odd small pieces.
    EXPECT_EQ(ReadAll(data, 7, 4000), (std::vector<std::string>{first, "next"}));
}

// What does not fit is thrown away up to the line end, not returned as a further line: "def" is
// gone and "gh" comes next. With a limit of 0 the line still counts, as an empty one.
TEST(IniLineFile, DropsBytesBeyondMaxChars) {
    EXPECT_EQ(ReadAll("abcdef\ngh\n", 1 << 20, 3), (std::vector<std::string>{"abc", "gh"}));
    EXPECT_EQ(ReadAll("abc\n", 1 << 20, 0), (std::vector<std::string>{""}));
}

// The first read uses up the source but still reports 0, since it has text to return. Only the
// next read sets the flag.
TEST(IniLineFile, EndOfFileOnlyWhenNoByteIsLeft) {
    MemorySource memory{"last"};
    LineFile reader = LineFile_New(ReadMemory, &memory);
    char buffer[16];
    int endOfFile = -1;
    ASSERT_EQ(LineFile_Read(reader, buffer, 15, nullptr, &endOfFile), 0);
    EXPECT_EQ(endOfFile, 0);
    EXPECT_STREQ(buffer, "last");
    ASSERT_EQ(LineFile_Read(reader, buffer, 15, nullptr, &endOfFile), 0);
    EXPECT_EQ(endOfFile, 1);
    EXPECT_STREQ(buffer, "");
    LineFile_Dispose(reader);
}

TEST(IniLineFile, CountsLinesOffsetsAndSkippedCharacters) {
    MemorySource memory{"ab\r\n  \r\n\t\r\ncd\r\n"};
    LineFile reader = LineFile_New(ReadMemory, &memory);
    char buffer[16];
    int endOfFile = 0, count = 0;
    ASSERT_EQ(LineFile_ReadNonEmpty(reader, buffer, 15, &count, &endOfFile), 0);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(LineFile_OffsetOfLastLine(reader), 0);
    // The LF after "ab" is not read yet; the next call takes it as the second half of the pair.
    EXPECT_EQ(LineFile_NumExtraLineTermChars(reader), 0);
    EXPECT_EQ(LineFile_NumCharsInEmptyLines(reader), 0);

    ASSERT_EQ(LineFile_ReadNonEmpty(reader, buffer, 15, &count, &endOfFile), 0);
    EXPECT_STREQ(buffer, "cd");
    EXPECT_EQ(count, 2);
    // The two blank lines are skipped but counted, and a line of only spaces or tabs is blank.
    EXPECT_EQ(LineFile_NumLinesRead(reader), 4);
    // "ab" and its CR take 3 bytes, the skipped part 7 and the last LF 1, so "cd" starts at 3 + 7
    // + 1 = 11.
    EXPECT_EQ(LineFile_OffsetOfLastLine(reader), 11);
    EXPECT_EQ(LineFile_NumExtraLineTermChars(reader), 1);
    EXPECT_EQ(LineFile_NumCharsInEmptyLines(reader), 7); // "\n  \r" and "\n\t\r" (LF halves included)

    ASSERT_EQ(LineFile_ReadNonEmpty(reader, buffer, 15, &count, &endOfFile), 0);
    EXPECT_EQ(endOfFile, 1);
    LineFile_Dispose(reader);
}

TEST(IniLineFile, ReportsTheSourcesError) {
    MemorySource memory{"abc"};
    // The source fails at once, so the error must come back although "abc" is waiting. A null
    // reader gets its own code, -65.
    memory.failAfter = 0;
    LineFile reader = LineFile_New(ReadMemory, &memory);
    char buffer[8];
    int endOfFile = 0;
    EXPECT_EQ(LineFile_Read(reader, buffer, 7, nullptr, &endOfFile), -5002);
    EXPECT_EQ(LineFile_Read(nullptr, buffer, 7, nullptr, &endOfFile), -65);
    LineFile_Dispose(reader);
}

} // namespace
