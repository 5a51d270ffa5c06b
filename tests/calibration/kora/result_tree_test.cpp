// Tables of the result tree written together (the two leveler table files): writers that run
// at once in one folder, a rename that fails between the two, and writers killed at random.
#include "result_tree.h"

#include "util/formatio.h"

#include "child_process.h"
#include "temp_dir.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

constexpr int kValues = 16;

std::vector<std::string> Temporaries(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".TMP")
            names.push_back(entry.path().filename().string());
    return names;
}

// Makes the temporary files look as if their writer had left them a minute ago.
void Age(const std::string &folder) {
    for (const std::string &name : Temporaries(folder))
        fs::last_write_time(folder + "/" + name, fs::file_time_type::clock::now() - std::chrono::minutes(1));
}

// A pair of tables as the leveler files are: levels and DAC values, every value `value`.
struct Pair {
    std::string levelsPath, dacsPath;
    std::vector<double> levels;
    std::vector<int> dacs;
    Pair(const std::string &folder, const std::string &unit, int value)
        : levelsPath(folder + "/Power_" + unit + ".txt"), dacsPath(folder + "/DAC_" + unit + ".txt"),
          levels(kValues, value), dacs(kValues, value) {}
    std::vector<ResultTable> Tables() const {
        return {{levelsPath, levels.data(), kArrayDouble, kValues},
                {dacsPath, dacs.data(), kArrayInteger, kValues}};
    }
    // Reads the pair back: ReadResultTables' status, the values read in *levelsRead and *dacsRead.
    int Read(std::vector<double> *levelsRead, std::vector<int> *dacsRead) const {
        levelsRead->assign(kValues, -1.0);
        dacsRead->assign(kValues, -1);
        size_t failed = 0;
        return ReadResultTables({{levelsPath, levelsRead->data(), kArrayDouble, kValues},
                                 {dacsPath, dacsRead->data(), kArrayInteger, kValues}},
                                &failed);
    }
};

// Unit A's table goes into its instrument for a long while between the writing of its files and
// their renames; meanwhile unit B's table is saved in the same folder, and A's temporaries have
// not changed for a minute. Neither writer takes the other's files.
TEST(ResultTables, AWritersTemporariesAreNeverTakenForStaleByAnother) {
    TempDir dir;
    const std::string folder = dir.path().string();
    Pair a(folder, "1111111", 1), b(folder, "2222222", 2);
    std::string second = "not run";
    std::string first = WriteResultTables(a.Tables(), [&] {
        Age(folder);
        second = WriteResultTables(b.Tables());
        return std::string();
    });
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "");
    for (const Pair *pair : {&a, &b}) {
        std::vector<double> levels;
        std::vector<int> dacs;
        EXPECT_EQ(pair->Read(&levels, &dacs), 0) << pair->levelsPath;
        EXPECT_EQ(levels, pair->levels) << pair->levelsPath;
        EXPECT_EQ(dacs, pair->dacs) << pair->dacsPath;
    }
    EXPECT_EQ(Temporaries(folder), std::vector<std::string>{});
}

// The second rename fails (a folder took the DAC file's place): the levels file is new, the DAC
// file is not, and the pair is refused when read back until a later write of it succeeds.
TEST(ResultTables, APairWhoseSecondRenameFailedIsRefusedUntilWrittenWhole) {
    TempDir dir;
    const std::string folder = dir.path().string();
    ASSERT_EQ(WriteResultTables(Pair(folder, "1111111", 1).Tables()), "");
    Pair pair(folder, "1111111", 2);
    std::string error = WriteResultTables(pair.Tables(), [&] {
        fs::remove(pair.dacsPath);
        fs::create_directories(pair.dacsPath + "/in the way");
        return std::string();
    });
    EXPECT_EQ(error.rfind("Cannot write the result file " + pair.dacsPath, 0), 0u) << error;
    std::vector<double> levels;
    std::vector<int> dacs;
    EXPECT_EQ(pair.Read(&levels, &dacs), kResultTablesMixed);

    fs::remove_all(pair.dacsPath);
    ASSERT_EQ(WriteResultTables(pair.Tables()), "");
    EXPECT_EQ(pair.Read(&levels, &dacs), 0);
    EXPECT_EQ(dacs, pair.dacs);
    EXPECT_EQ(Temporaries(folder), std::vector<std::string>{});
}

// A writer of the pair killed at random moments of its writes: read back, the pair is always
// one write's two files, or refused; never the levels of one write with the DAC values of
// another. The next whole write is read again and cleans up what the killed ones left.
TEST(ResultTables, AKilledWriterNeverLeavesAPairThatReadsAsWhole) {
    TempDir dir;
    const std::string folder = dir.path().string();
    auto start = [&](long first, long rounds) {
        return testsupport::StartChild(PAIR_WRITER, {folder, std::to_string(first), std::to_string(rounds)},
                                       {-1, -1, "/dev/null", ""});
    };
    ASSERT_EQ(testsupport::WaitForChild(start(0, 1)), 0);
    Pair pair(folder, "", 0);
    pair.levelsPath = folder + "/levels.txt";
    pair.dacsPath = folder + "/dacs.txt";

    std::mt19937 random(37);
    for (int kill = 0; kill < 60; ++kill) {
        pid_t pid = start(1000L * (kill + 1), 100000);
        // Once a write is under way, at a random moment of the writes that follow.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Temporaries(folder).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(pid, SIGKILL);
        ASSERT_EQ(testsupport::WaitForChild(pid), -SIGKILL);
        std::vector<double> levels;
        std::vector<int> dacs;
        int status = pair.Read(&levels, &dacs);
        if (status == kResultTablesMixed)
            continue;
        ASSERT_EQ(status, 0) << "kill " << kill;
        ASSERT_EQ(std::vector<double>(dacs.begin(), dacs.end()), levels) << "kill " << kill;
    }
    Age(folder);
    ASSERT_EQ(testsupport::WaitForChild(start(7, 1)), 0);
    std::vector<double> levels;
    std::vector<int> dacs;
    EXPECT_EQ(pair.Read(&levels, &dacs), 0);
    EXPECT_EQ(dacs, std::vector<int>(kValues, 7));
    EXPECT_EQ(Temporaries(folder), std::vector<std::string>{});
}

} // namespace
