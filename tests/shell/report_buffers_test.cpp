// The report-buffer manager: shared buffers, ids, opening modes of the file, closing and errors.
#include "report_buffers.h"

#include "temp_dir.h"
#include "testexec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// Every test starts with an open, empty manager and its own folder. TearDown runs before dir is
// destroyed, so the manager is closed while the folder object still exists.
class RptManager : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(RT_OpenRptManager(), 0); }
    void TearDown() override { RT_CloseRptManager(); }

    // The flag is fixed at 1 here; tests that need another flag, or a null or empty name, call
    // RT_OpenRptBuffer directly.
    int Open(const std::string &name, int mode = TX_REPORT_APPEND, int size = 2000, int *count = nullptr) {
        return RT_OpenRptBuffer(dir.file(name).c_str(), mode, 1, size, count);
    }
    int Write(int id, const std::string &text) {
        return RT_WriteToRptBuffer(id, text.c_str(), static_cast<int>(text.size()));
    }
    // The file is read as raw bytes, so the expected strings show the line ends as they are on
    // disk.
    std::string Read(const std::string &name) { return ReadFileBytes(dir.file(name)); }

    TempDir dir;
};

TEST_F(RptManager, SequencesNamingOneFileShareItsBufferUntilTheLastCloses) {
    int count = 0;
    const int id = Open("a.rpt", TX_REPORT_APPEND, 2000, &count);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(count, 1);
    // The second opener's mode, flag and size are ignored.
    EXPECT_EQ(RT_OpenRptBuffer(dir.file("a.rpt").c_str(), TX_REPORT_OVERWRITE, 7, 100, &count), id);
    EXPECT_EQ(count, 2);
    char name[RT_FILE_NAME_SIZE];
    int append = -1, flag = -1, size = -1, opens = -1;
    // A non-null dummy pointer is passed in, so the null found afterwards must have been stored by
    // the call.
    FILE *file = reinterpret_cast<FILE *>(1);
    ASSERT_EQ(RT_GetRptBufferInfo(id, name, &append, &flag, &size, &file, &opens), 0);
    EXPECT_EQ(name, dir.file("a.rpt"));
    EXPECT_EQ(append, 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(size, 2000);
    EXPECT_EQ(file, nullptr); // nothing written yet, so no file
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(RT_GetNumRptBufIds(), 1);

    int remaining = -1;
    // The first close only takes the count from 2 to 1, so the id must still accept text. The
    // second close brings it to 0, writes the text out and retires the id.
    EXPECT_EQ(RT_CloseRptBuffer(id, &remaining), 0);
    EXPECT_EQ(remaining, 1);
    EXPECT_EQ(Write(id, "still open\n"), 0);
    EXPECT_EQ(RT_CloseRptBuffer(id, &remaining), 0);
    EXPECT_EQ(remaining, 0);
    // An unknown name gives 0, which no buffer uses as its id, while an unknown id is an error.
    EXPECT_EQ(RT_GetRptBufId(dir.file("a.rpt").c_str()), 0);
    EXPECT_EQ(RT_CloseRptBuffer(id, nullptr), RT_ERR_NO_BUFFER);
    // The text was written with a bare line feed and arrives as carriage return plus line feed.
    EXPECT_EQ(Read("a.rpt"), "still open\r\n");
}

TEST_F(RptManager, IdsTakeTheSmallestFreeNumberAboveTheCountAndListNewestFirst) {
    EXPECT_EQ(Open("1.rpt"), 1);
    EXPECT_EQ(Open("2.rpt"), 2);
    ASSERT_EQ(RT_CloseRptBuffer(1, nullptr), 0);
    EXPECT_EQ(Open("3.rpt"), 3); // the count is 1 and id 2 is in use
    // Positions count from 1 and the newest buffer comes first. With two buffers open, 0 and 3 are
    // both out of range.
    EXPECT_EQ(RT_GetNthRptBufId(1), 3);
    EXPECT_EQ(RT_GetNthRptBufId(2), 2);
    EXPECT_EQ(RT_GetNthRptBufId(3), RT_ERR_BAD_ARGUMENT);
    EXPECT_EQ(RT_GetNthRptBufId(0), RT_ERR_BAD_ARGUMENT);
    ASSERT_EQ(RT_CloseRptBuffer(2, nullptr), 0);
    ASSERT_EQ(RT_CloseRptBuffer(3, nullptr), 0);
    // With nothing open the count is 0 and numbering starts at 1 again. An id is therefore unique
    // only among the buffers open at the same time, and a stale one may later name another file.
    EXPECT_EQ(Open("4.rpt"), 1);
    // File names match exactly, case included.
    EXPECT_EQ(RT_GetRptBufId(dir.file("4.rpt").c_str()), 1);
    EXPECT_EQ(RT_GetRptBufId(dir.file("4.RPT").c_str()), 0);
}

// The mode matters for the first write only. In overwrite mode the old line is replaced by "one";
// after the file is closed, "two" has to be appended, or the buffer would wipe out its own earlier
// text.
TEST_F(RptManager, FirstWriteEmptiesOrAppendsByModeAndLaterReopensAlwaysAppend) {
    for (int mode : {TX_REPORT_OVERWRITE, TX_REPORT_APPEND}) {
        SCOPED_TRACE(mode);
        const std::string name = "mode" + std::to_string(mode) + ".rpt";
        WriteFileBytes(dir.file(name), "old\r\n");
        const int id = Open(name, mode);
        ASSERT_GT(id, 0);
        EXPECT_EQ(Write(id, "one\n"), 0);
        // This closes the file but keeps the buffer and its id, so the next write can open the
        // file again.
        EXPECT_EQ(RT_CloseFileForRptBuffer(id), 0);
        EXPECT_EQ(RT_CloseFileForRptBuffer(id), 0); // already closed: left alone
        EXPECT_EQ(Read(name), mode == TX_REPORT_APPEND ? "old\r\none\r\n" : "one\r\n");
        EXPECT_EQ(Write(id, "two\n"), 0);
        // Without the flush the new line could still sit in the stream buffer when the file is
        // read.
        EXPECT_EQ(RT_FlushRptBuffer(id), 0);
        EXPECT_EQ(Read(name), mode == TX_REPORT_APPEND ? "old\r\none\r\ntwo\r\n" : "one\r\ntwo\r\n");
    }
}

TEST_F(RptManager, NothingWrittenMeansNoFileAndFlushRefuses) {
    const int id = Open("none.rpt", TX_REPORT_OVERWRITE);
    // Both calls amount to zero characters, one by measuring an empty string and one by an
    // explicit length. They succeed without creating the file.
    EXPECT_EQ(RT_WriteToRptBuffer(id, "", -1), 0);
    EXPECT_EQ(RT_WriteToRptBuffer(id, "abc", 0), 0);
    // Naming one buffer whose file is closed is an error, whereas -1 simply passes over such
    // buffers.
    EXPECT_EQ(RT_FlushRptBuffer(id), RT_ERR_FILE_CLOSED);
    EXPECT_EQ(RT_FlushRptBuffer(-1), 0); // every open file: there is none
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.rpt")));
    // A length cuts the text; -1 takes it up to its end.
    EXPECT_EQ(RT_WriteToRptBuffer(id, "abcdef", 3), 0);
    EXPECT_EQ(RT_WriteToRptBuffer(id, "\nxyz", -1), 0);
    // Closing through -1 writes out the pending text, so the two pieces "abc" and "\nxyz" can be
    // read back joined.
    EXPECT_EQ(RT_CloseFileForRptBuffer(-1), 0);
    EXPECT_EQ(Read("none.rpt"), "abc\r\nxyz");
}

TEST_F(RptManager, BadArgumentsAndUnwritableFiles) {
    EXPECT_EQ(RT_OpenRptBuffer(nullptr, 0, 1, 2000, nullptr), RT_ERR_BAD_ARGUMENT);
    EXPECT_EQ(RT_OpenRptBuffer("", 0, 1, 2000, nullptr), RT_ERR_BAD_ARGUMENT);
    EXPECT_EQ(RT_GetRptBufId(nullptr), RT_ERR_BAD_ARGUMENT);
    EXPECT_EQ(RT_WriteToRptBuffer(9, "x", -1), RT_ERR_NO_BUFFER);
    EXPECT_EQ(RT_GetRptBufferInfo(9, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), RT_ERR_NO_BUFFER);
    EXPECT_EQ(RT_FlushRptBuffer(9), RT_ERR_NO_BUFFER);

    // A small stream buffer is raised to 500.
    const int id = RT_OpenRptBuffer(dir.file("missing/folder.rpt").c_str(), 0, 1, 10, nullptr);
    int size = 0, append = -1;
    // Outputs that are not wanted may be null. The open itself succeeded although the folder does
    // not exist, because the file is not touched before the first write.
    ASSERT_EQ(RT_GetRptBufferInfo(id, nullptr, &append, nullptr, &size, nullptr, nullptr), 0);
    EXPECT_EQ(size, RT_MIN_BUFFER_SIZE);
    // Of the negative lengths only -1 has a meaning. The argument error comes back here, not the
    // open error, so the length is checked before the file is opened.
    EXPECT_EQ(RT_WriteToRptBuffer(id, "x", -2), RT_ERR_BAD_ARGUMENT);
    // Every write to a file that cannot be created fails the same way; the buffer stays usable.
    EXPECT_EQ(RT_WriteToRptBuffer(id, "x", -1), RT_ERR_OPEN_FILE);
    EXPECT_EQ(RT_WriteToRptBuffer(id, "x", -1), RT_ERR_OPEN_FILE);
    EXPECT_EQ(RT_CloseRptBuffer(id, nullptr), 0);
}

// This test does without the fixture because it needs the manager closed at the start.
TEST(RptManagerLifecycle, ClosedManagerRefusesAndClosingWritesOutOpenBuffers) {
    TempDir dir;
    EXPECT_EQ(RT_OpenRptBuffer("x.rpt", 0, 1, 2000, nullptr), RT_ERR_NOT_OPEN);
    EXPECT_EQ(RT_GetNumRptBufIds(), RT_ERR_NOT_OPEN);
    EXPECT_EQ(RT_WriteToRptBuffer(1, "x", -1), RT_ERR_NOT_OPEN);

    ASSERT_EQ(RT_OpenRptManager(), 0);
    const int id = RT_OpenRptBuffer(dir.file("open.rpt").c_str(), 0, 1, 2000, nullptr);
    // The extra reference must not keep the buffer alive: reopening or closing the manager ends
    // every buffer whatever its count.
    RT_OpenRptBuffer(dir.file("open.rpt").c_str(), 0, 1, 2000, nullptr); // two references
    RT_OpenRptBuffer(dir.file("other.rpt").c_str(), 0, 1, 2000, nullptr);
    ASSERT_EQ(RT_WriteToRptBuffer(id, "buffered", -1), 0);
    // Eight characters do not fill the 2000-byte stream buffer, so nothing has reached the disk
    // yet.
    EXPECT_EQ(ReadFileBytes(dir.file("open.rpt")), ""); // still in the stream buffer
    // Opening again starts afresh: the old buffers are closed completely.
    ASSERT_EQ(RT_OpenRptManager(), 0);
    EXPECT_EQ(RT_GetNumRptBufIds(), 0);
    EXPECT_EQ(ReadFileBytes(dir.file("open.rpt")), "buffered");

    // Mode 1 appends, so the text saved by the restart stays in front of the new piece. This time
    // RT_CloseRptManager does the writing out.
    const int again = RT_OpenRptBuffer(dir.file("open.rpt").c_str(), 1, 1, 2000, nullptr);
    ASSERT_EQ(RT_WriteToRptBuffer(again, " more", -1), 0);
    EXPECT_EQ(RT_CloseRptManager(), 0);
    EXPECT_EQ(ReadFileBytes(dir.file("open.rpt")), "buffered more");
    EXPECT_EQ(RT_GetNumRptBufIds(), RT_ERR_NOT_OPEN);
}

} // namespace
