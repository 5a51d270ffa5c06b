/*
 * Checks the helpers for date and time texts, scaled waiting, path splitting and file operations.
 * The delay tests set the time scale through the settings, and Delay multiplies its seconds by it
 * while DelayUnscaled does not. The file tests work in a temporary folder and follow one file
 * through copy, rename and delete, so each step relies on the one before.
 */
#include "util/utility.h"

#include "settings/settings.h"
#include "temp_dir.h"
#include "text_shape.h"
#include "toolbox/toolbox.h"

#include <cctype>
#include <gtest/gtest.h>

using testsupport::ReadFileBytes;
using testsupport::ScopedStationHome;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

using testsupport::HasShape;

TEST(Time, DateAndTimeTexts) {
    std::string date = DateStr(), time = TimeStr();
    ASSERT_TRUE(HasShape(date, "99-99-9999")) << date;
    ASSERT_TRUE(HasShape(time, "99:99:99")) << time;
    EXPECT_TRUE(std::stoi(date.substr(0, 2)) >= 1 && std::stoi(date.substr(0, 2)) <= 12) << date;
    EXPECT_TRUE(std::stoi(date.substr(3, 2)) >= 1 && std::stoi(date.substr(3, 2)) <= 31) << date;
    EXPECT_LE(std::stoi(time.substr(0, 2)), 23) << time;
}

TEST(Time, TimeScaleComesFromSettingsAndRejectsNonsense) {
    ScopedStationHome home;
    EXPECT_EQ(TimeScale(), 1.0);
    settings::Set(kTimeScaleKey, 0.001);
    EXPECT_EQ(TimeScale(), 0.001);
    // A negative number, "not a number" and plain text each fall back to the normal scale of 1.0
    // instead of giving an unusable delay.
    for (const char *bad : {"-2", "nan", "fast"}) {
        settings::Set(kTimeScaleKey, bad);
        EXPECT_EQ(TimeScale(), 1.0) << bad;
    }
}

TEST(Time, DelayIsScaledAndTimerIsMonotonic) {
    ScopedStationHome home;
    settings::Set(kTimeScaleKey, 0.01);
    double start = Timer();
    Delay(2.0); // 20 ms at this scale
    double scaled = Timer() - start;
    // The lower bound is 1 ms under the expected 20 ms to allow for clock rounding. The upper
    // bound lies well below the 2 s of an unscaled wait.
    EXPECT_GE(scaled, 0.019);
    EXPECT_LT(scaled, 1.0);
    start = Timer();
    // The scale of 0.01 is still set here: if it applied, this wait would take 0.3 ms and miss the
    // bound below.
    DelayUnscaled(0.03);
    EXPECT_GE(Timer() - start, 0.029);
    Delay(-1.0); // returns at once
}

TEST(Paths, SplitPathAndBaseName) {
    struct Case {
        const char *path, *folder, *file, *ext, *base;
    } cases[] = {
        {"C:\\ATE\\Load.seq", "C:\\ATE\\", "Load.seq", ".seq", "Load"},
        {"/home/x/kora calibration.obj", "/home/x/", "kora calibration.obj", ".obj", "kora calibration"},
        {"noext", "", "noext", "", "noext"},
        {"dir.d/file", "dir.d/", "file", "", "file"},
        {"", "", "", "", ""},
    };
    // Both kinds of slash end a folder, and the folder text keeps its last slash. Only a dot in
    // the file part starts an extension, so "dir.d/file" has none.
    for (const Case &c : cases) {
        std::string folder, file, ext;
        SplitPath(c.path, &folder, &file, &ext);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(file, c.file) << c.path;
        EXPECT_EQ(ext, c.ext) << c.path;
        EXPECT_EQ(BaseFileName(c.path), c.base) << c.path;
    }
}

TEST(Paths, ProjectDirHoldsTheProgram) {
    EXPECT_EQ(FileExists((GetProjectDir() + "/util_test").c_str(), nullptr), 1);
    EXPECT_EQ(InStandaloneExecutable(), 1);
}

TEST(Files, CopyRenameDeleteAndFolders) {
    TempDir dir;
    std::string a = dir.file("a.txt"), b = dir.file("sub/b.txt"), c = dir.file("c.txt");
    // The explicit length of 14 (5 + 1 + 8) keeps the text after the nul, which a plain C string
    // would cut off.
    WriteFileBytes(a, std::string("bytes\0with nul", 14));
    EXPECT_EQ(MakeDir(dir.file("sub")), 0);
    // A folder that already exists counts as success; only a plain file of that name is an error,
    // as the last check shows.
    EXPECT_EQ(MakeDir(dir.file("sub")), 0);
    EXPECT_EQ(DirExists(dir.file("sub")), 1);
    EXPECT_EQ(CopyFile(a, b), 0);
    EXPECT_EQ(ReadFileBytes(b), std::string("bytes\0with nul", 14));
    long size = 0;
    EXPECT_EQ(GetFileSize(b, &size), 0);
    EXPECT_EQ(size, 14);
    EXPECT_EQ(RenameFile(b, c), 0);
    EXPECT_EQ(FileExists(b.c_str(), nullptr), 0);
    EXPECT_EQ(DeleteFile(c), 0);
    EXPECT_EQ(DeleteFile(c), kToolboxFileNotFound);
    EXPECT_EQ(CopyFile(dir.file("missing"), c), kToolboxFileNotFound);
    // This also shows that the failed copy above left no empty target behind.
    EXPECT_EQ(GetFileSize(c, &size), kToolboxFileNotFound);
    WriteFileBytes(dir.file("plain"), "x");
    EXPECT_EQ(MakeDir(dir.file("plain")), kToolboxFileExists);
}

} // namespace
