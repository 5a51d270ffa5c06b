// The registry and the station settings written by two programs at once: every change that
// reported success is in the file afterwards, and a lock that another program keeps too long
// fails the change clearly and leaves the file alone.
#include "registry/registry.h"
#include "settings/settings.h"
#include "toolbox/toolbox.h"

#include "child_process.h"
#include "temp_dir.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using testsupport::ReadFileBytes;
using testsupport::ScopedStationHome;

namespace {

const char *const kSharedKey = "Software\\Maker\\Station\\Shared";
constexpr int kKeysEach = 200;

// The helper program; its standard input and output from the given descriptors (-1: none).
pid_t StartWriter(const std::vector<std::string> &arguments, const std::string &errorFile, int inFd = -1,
                  int outFd = -1) {
    return testsupport::StartChild(STORE_WRITER, arguments, {inFd, outFd, "", errorFile});
}

int Wait(pid_t pid) {
    return testsupport::WaitForChild(pid);
}

// One store as the tests use it: a value set in this program (0 or the failure's status) and
// read back.
struct Store {
    const char *name;
    int (*set)(const std::string &name, const std::string &value);
    int lockedStatus; // what set gives while another program keeps the lock
    bool (*has)(const std::string &name, const std::string &value);
    std::filesystem::path (*file)();
};

const Store kStores[] = {
    {"registry",
     [](const std::string &name, const std::string &value) {
         return registry::SetStringValue(kSharedKey, name, value);
     },
     kToolboxFileLocked,
     [](const std::string &name, const std::string &value) {
         std::string data;
         return registry::GetStringValue(kSharedKey, name, &data) == 0 && data == value;
     },
     registry::RegistryFile},
    {"settings",
     [](const std::string &name, const std::string &value) {
         return settings::Set("shared." + name, value) ? 0 : -1;
     },
     -1,
     [](const std::string &name, const std::string &value) {
         return settings::GetString("shared." + name, "") == value;
     },
     settings::SettingsFile},
};

void PrintTo(const Store &store, std::ostream *out) {
    *out << store.name;
}

class SharedFile : public testing::TestWithParam<Store> {
  protected:
    void SetUp() override {
        // The key the registry's values go into exists before the writers start.
        ASSERT_EQ(registry::CreateKey(kSharedKey), 0);
    }
    std::string errorFile(const std::string &writer) const {
        return (home.path() / (writer + ".err")).string();
    }

    ScopedStationHome home;
};

TEST_P(SharedFile, TwoProgramsWritingAtOnceLoseNoChange) {
    const Store &store = GetParam();
    pid_t a = StartWriter({store.name, "a", std::to_string(kKeysEach)}, errorFile("a"));
    pid_t b = StartWriter({store.name, "b", std::to_string(kKeysEach)}, errorFile("b"));
    EXPECT_EQ(Wait(a), 0) << ReadFileBytes(errorFile("a"));
    EXPECT_EQ(Wait(b), 0) << ReadFileBytes(errorFile("b"));
    int missing = 0;
    for (const char *prefix : {"a", "b"})
        for (int i = 0; i < kKeysEach; ++i) {
            const std::string name = prefix + std::to_string(i);
            missing += store.has(name, "value of " + name) ? 0 : 1;
        }
    EXPECT_EQ(missing, 0) << "of " << 2 * kKeysEach << " values written";
}

TEST_P(SharedFile, ALockKeptTooLongFailsTheChangeAndEndsWithItsHolder) {
    const Store &store = GetParam();
    ASSERT_EQ(store.set("before", "1"), 0);
    const std::string before = ReadFileBytes(store.file().string());

    // The holder keeps the lock until its standard input ends, or until it is killed.
    int input[2], output[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    pid_t holder = StartWriter({"hold", store.name}, errorFile("holder"), input[0], output[1]);
    close(input[0]);
    close(output[1]);
    char said[5] = {};
    ASSERT_EQ(read(output[0], said, 4), 4) << ReadFileBytes(errorFile("holder"));
    EXPECT_STREQ(said, "held");

    testing::internal::CaptureStderr();
    EXPECT_EQ(store.set("during", "2"), store.lockedStatus);
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reported, store.file().string() + ": cannot be written: File is locked by another program\n");
    EXPECT_EQ(ReadFileBytes(store.file().string()), before);

    // The lock goes with its holder, also one that is killed.
    kill(holder, SIGKILL);
    Wait(holder);
    close(input[1]);
    close(output[0]);
    EXPECT_EQ(store.set("after", "3"), 0);
    EXPECT_TRUE(store.has("before", "1"));
    EXPECT_TRUE(store.has("after", "3"));
    EXPECT_FALSE(store.has("during", "2"));
}

INSTANTIATE_TEST_SUITE_P(Stores, SharedFile, testing::ValuesIn(kStores),
                         [](const testing::TestParamInfo<Store> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
