// Writes through a temporary file that are killed or fail half-way (a writer in a child
// process): the target is always whole, and no temporary file outlives the next write.
#include "toolbox/toolbox.h"
#include "util/formatio.h"

#include "child_process.h"
#include "temp_dir.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

pid_t StartWriter(const std::vector<std::string> &arguments, const std::string &outputFile = "/dev/null") {
    return testsupport::StartChild(WRITE_HELPER, arguments, {-1, -1, outputFile, ""});
}

int Wait(pid_t pid) {
    return testsupport::WaitForChild(pid);
}

std::vector<std::string> Temporaries(const TempDir &dir) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir.path()))
        if (entry.path().extension() == ".TMP")
            names.push_back(entry.path().filename().string());
    return names;
}

// Makes the files look as if their writer died a minute ago.
void Age(const TempDir &dir) {
    for (const auto &entry : fs::directory_iterator(dir.path()))
        if (entry.path().extension() == ".TMP")
            fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::minutes(1));
}

class InterruptedWrite : public testing::TestWithParam<const char *> {};

TEST_P(InterruptedWrite, AKilledWriterLeavesTheTargetOldOrNewAndTheNextWriteCleansUp) {
    TempDir dir;
    const std::string mode = GetParam(), size = "300000";
    // The two texts a writer alternates between.
    ASSERT_EQ(Wait(StartWriter({mode, dir.file("a"), size, "1"})), 0);
    ASSERT_EQ(Wait(StartWriter({mode, dir.file("b"), size, "2"})), 0);
    const std::string textA = ReadFileBytes(dir.file("a")), textB = ReadFileBytes(dir.file("b"));
    ASSERT_NE(textA, textB);
    std::string target = dir.file("target");
    WriteFileBytes(target, textA);

    std::mt19937 random(24);
    int left = 0;
    for (int kill = 0; kill < 40; ++kill) {
        const std::size_t before = Temporaries(dir).size();
        pid_t pid = StartWriter({mode, target, size, "100000"});
        // A writer may take long to start (sanitizers, a loaded machine): kill it once its first
        // temporary file is there, so that a write is under way; every other kill comes at a
        // random moment later, which may fall where a writer only prepares its text (the array
        // writer spends most of its time there).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Temporaries(dir).size() <= before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (kill % 2 == 1)
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(pid, SIGKILL);
        EXPECT_EQ(Wait(pid), -SIGKILL);
        std::string now = ReadFileBytes(target);
        ASSERT_TRUE(now == textA || now == textB)
            << "kill " << kill << ": target of " << now.size() << " bytes";
        left += static_cast<int>(Temporaries(dir).size());
    }
    EXPECT_GT(left, 0) << "no write was ever interrupted: the test proves nothing";
    Age(dir);
    ASSERT_EQ(Wait(StartWriter({mode, target, size, "1"})), 0);
    EXPECT_EQ(ReadFileBytes(target), textA);
    EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Writers, InterruptedWrite, testing::Values("atomic", "ini", "array"));

// A write that runs out of room (a file-size limit on the writer, which fails the write
// with EFBIG, an input/output error): the target keeps its old contents, and the writer
// removed its temporary file.
TEST(FailingWrite, AFullDiskFailsTheWriteAndLeavesNoTemporary) {
    TempDir dir;
    const struct {
        const char *mode;
        int code;
    } writers[] = {{"atomic", kToolboxIOError}, {"ini", kToolboxIOError}, {"array", kFormatIOCannotOpen}};
    for (const auto &[mode, code] : writers) {
        std::string target = dir.file(std::string("target.") + mode);
        WriteFileBytes(target, "old");
        std::string output = dir.file("output");
        EXPECT_EQ(Wait(StartWriter({mode, target, "100000", "1", "4096"}, output)), 1) << mode;
        EXPECT_EQ(ReadFileBytes(output), std::to_string(code) + "\n") << mode;
        EXPECT_EQ(ReadFileBytes(target), "old") << mode;
        EXPECT_EQ(Temporaries(dir), std::vector<std::string>{}) << mode;
    }
}

// Names left by writers that died never block a write; a temporary file still held by its
// writer, or one changed a moment ago, is left alone.
TEST(FailingWrite, StaleTemporariesAreRemovedLiveOnesKept) {
    TempDir dir;
    for (int number = 0; number <= 999; ++number)
        WriteFileBytes(dir.file("station$$" + std::to_string(number) + ".TMP"), "stale");
    Age(dir);
    std::string live = dir.file("station$$7.TMP");
    int held = ::open(live.c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    WriteFileBytes(dir.file("station$$8.TMP"), "fresh");
    WriteFileBytes(dir.file("other$$1.TMP"), "another prefix");
    Age(dir);
    fs::last_write_time(dir.file("station$$8.TMP"), fs::file_time_type::clock::now());

    ASSERT_EQ(WriteFileAtomically(dir.file("station.ini").c_str(), "x = 1\n", "station$$"), 0);
    ::close(held);
    std::vector<std::string> left = Temporaries(dir);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"other$$1.TMP", "station$$7.TMP", "station$$8.TMP"}));
}

// A rewrite keeps the mode of the file it replaces; a new file takes the mode asked for.
TEST(FailingWrite, ModeOfANewFileAndOfARewrite) {
    TempDir dir;
    std::string path = dir.file("station.ini");
    ASSERT_EQ(WriteFileAtomically(path.c_str(), "a", "station$$", 0600), 0);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(WriteFileAtomically(path.c_str(), "b", "station$$", 0600), 0);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(ReadFileBytes(path), "b");
}

} // namespace
