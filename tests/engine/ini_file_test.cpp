// Reading and writing INI files: the temporary file, the atomic replace and failures.
#include "ini_test_util.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace initest;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

// Checks that Ini_WriteToFile replaces its target whole or leaves it as it was. Tests put known
// bytes in a temporary folder, write an INI object over them, and compare the status, the target's
// bytes and often the list of names in the folder. That list shows whether a temporary file was
// left behind; it is sorted because a directory is read in no fixed order. Failures are set up
// with taken names, permissions and a file size limit.
std::vector<std::string> FolderEntries(const TempDir &dir) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Its written form is "[S]", "a = 1" and an empty line, with CR LF ends. Callers may pass
// SmallObject().get() directly, since the temporary object lives until the whole call expression
// ends.
IniPtr SmallObject() {
    auto ini = MakeIni();
    Ini_PutInt(ini.get(), "S", "a", 1);
    return ini;
}

TEST(IniFile, ReplacesTheTargetAndKeepsItsPermissions) {
    TempDir dir;
    std::string path = dir.file("seq.squ");
    WriteFileBytes(path, "old");
    // A new file would not usually get mode 0640, so finding it afterwards shows that the old
    // file's permissions were carried over.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(Ini_WriteToFile(SmallObject().get(), path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), "[S]\r\na = 1\r\n\r\n");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"seq.squ"});
}

// The first temporary name is taken, so the write has to use another one and leave that file
// alone.
TEST(IniFile, SkipsTemporaryNamesInUse) {
    TempDir dir;
    WriteFileBytes(dir.file("ini$$0.TMP"), "someone else's");
    std::string path = dir.file("new.ini");
    ASSERT_EQ(Ini_WriteToFile(SmallObject().get(), path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(dir.file("ini$$0.TMP")), "someone else's");
    EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"ini$$0.TMP", "new.ini"}));
}

// The numbers 0 to 999 are all taken. The write gives up with -5003 instead of going on to 1000.
TEST(IniFile, NoFreeTemporaryNameLeavesTheTarget) {
    TempDir dir;
    for (int n = 0; n <= 999; ++n)
        WriteFileBytes(dir.file("ini$$" + std::to_string(n) + ".TMP"), "");
    std::string path = dir.file("t.ini");
    WriteFileBytes(path, "old");
    EXPECT_EQ(Ini_WriteToFile(SmallObject().get(), path.c_str()), -5003);
    EXPECT_EQ(ReadFileBytes(path), "old");
}

// Renaming over a file needs write permission on the folder, not on the file, so the refusal has
// to come from looking at the target itself.
TEST(IniFile, ReadOnlyTargetIsRefusedUntouched) {
    TempDir dir;
    std::string path = dir.file("ro.ini");
    WriteFileBytes(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(Ini_WriteToFile(SmallObject().get(), path.c_str()), -95);
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"ro.ini"});
}

TEST(IniFile, UnwritableFolderLeavesTheTarget) {
    TempDir dir;
    // A folder that cannot hold new files for any user: a path beneath a regular file.
    std::string notAFolder = dir.file("plain");
    WriteFileBytes(notAFolder, "x");
    EXPECT_LT(Ini_WriteToFile(SmallObject().get(), (notAFolder + "/t.ini").c_str()), 0);
    EXPECT_EQ(ReadFileBytes(notAFolder), "x");
    // Root may create files whatever the folder's mode says, so the rest would not fail as
    // expected.
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind root";
    fs::create_directory(dir.path() / "locked");
    std::string path = (dir.path() / "locked" / "t.ini").string();
    WriteFileBytes(path, "old");
    // Mode 0555 still lets the target be found and read but forbids new names in the folder, so no
    // temporary file can be made.
    chmod((dir.path() / "locked").c_str(), 0555);
    EXPECT_EQ(Ini_WriteToFile(SmallObject().get(), path.c_str()), -95);
    EXPECT_EQ(ReadFileBytes(path), "old");
}

// Writes fail partway when the process may not make files larger than a few bytes.
TEST(IniFile, WriteFailurePartwayLeavesTheTargetAndNoTemporaryFile) {
    TempDir dir;
    std::string path = dir.file("big.ini");
    WriteFileBytes(path, "old");
    auto ini = MakeIni();
    // The shortest line, "item0 = 0" with CR LF, has 11 bytes, so the text exceeds 22,000 bytes
    // and must hit the limit of 1000.
    for (int i = 0; i < 2000; ++i)
        Ini_PutInt(ini.get(), "S", ("item" + std::to_string(i)).c_str(), i);

    // By default this signal ends the process; ignored, it lets the write return an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, so the process may raise it again.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int status = Ini_WriteToFile(ini.get(), path.c_str());
    // The limit holds for the whole process, so it is lifted before anything else writes.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_EQ(status, -93);
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"big.ini"});
}

TEST(IniFile, ReadErrors) {
    TempDir dir;
    auto ini = MakeIni();
    EXPECT_EQ(Ini_ReadFromFile(ini.get(), dir.file("absent.ini").c_str()), -5001);
    EXPECT_EQ(Ini_ReadFromFile(ini.get(), dir.path().c_str()), -5002); // a folder reads with an error
}

TEST(IniFile, NoPathWritesToStandardOutput) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(Ini_WriteToFile(SmallObject().get(), nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[S]\r\na = 1\r\n\r\n");
}

} // namespace
