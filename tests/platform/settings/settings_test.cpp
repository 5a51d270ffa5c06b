/*
 * Checks the station settings through their public calls, with a real station.ini in a temporary
 * home folder. A test writes the file as raw bytes or through Set, then compares what the typed
 * getters, LoadProblems and the file itself show. ScopedStationHome has to be made first in each
 * test, because the settings path depends on the home in force when a call is made. The calls
 * report failure by default values, a false result and messages, so the tests look for these and
 * not for exceptions.
 */
#include "settings/settings.h"

#include "temp_dir.h"

#include <clocale>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

using testsupport::ReadFileBytes;
using testsupport::ScopedStationHome;
using testsupport::WriteFileBytes;

namespace {

// Asked anew at each call, so the path follows a home changed between two calls.
std::string SettingsPath() {
    return settings::SettingsFile().string();
}

TEST(Settings, HomeDirFollowsCalstationHome) {
    ScopedStationHome home;
    EXPECT_EQ(settings::HomeDir(), home.path());
    EXPECT_EQ(settings::SettingsFile(), home.path() / "station.ini");
}

// A missing file is a normal state: the getters hand back their second argument and no problem is
// recorded, unlike the unreadable file further down.
TEST(Settings, MissingFileGivesDefaults) {
    ScopedStationHome home;
    EXPECT_EQ(settings::GetString("uut.address", "127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(settings::GetInt("uut.port", 5025), 5025);
    EXPECT_EQ(settings::GetDouble("time.scale", 1.0), 1.0);
    EXPECT_TRUE(settings::LoadProblems().empty());
}

TEST(Settings, ReadsValuesCommentsAndQuotes) {
    ScopedStationHome home;
    // CRLF and LF endings are mixed on purpose of the check: a "\r" left on a value would break
    // the comparisons below.
    WriteFileBytes(SettingsPath(), "; station settings\r\n"
                                   "top = level\r\n"
                                   "[UUT]\r\n"
                                   "  Address =  10.0.0.7  \r\n"
                                   "port=+6000\r\n"
                                   "# another comment\n"
                                   "[time]\n"
                                   "scale = 0.25\n"
                                   "[paths]\n"
                                   "root = \"  C:\\ATE  \"\n"
                                   "equation = a=b\n");
    // A setting above the first section is addressed by its bare name, without a dot.
    EXPECT_EQ(settings::GetString("top", ""), "level");
    // Section and name match without regard to case: the file has "[UUT]" and "Address". Blanks
    // around an unquoted value are dropped.
    EXPECT_EQ(settings::GetString("uut.address", ""), "10.0.0.7");
    EXPECT_EQ(settings::GetInt("Uut.Port", 0), 6000);
    EXPECT_DOUBLE_EQ(settings::GetDouble("time.scale", 1.0), 0.25);
    // Quotes keep the outer blanks and are not part of the value; the backslash is an ordinary
    // character.
    EXPECT_EQ(settings::GetString("paths.root", ""), "  C:\\ATE  ");
    // The first "=" ends the name, so "equation = a=b" splits into "equation" and "a=b".
    EXPECT_EQ(settings::GetString("paths.equation", ""), "a=b");
    EXPECT_EQ(settings::GetString("paths.absent", "dflt"), "dflt");
    EXPECT_TRUE(settings::LoadProblems().empty());
}

// A bad line is reported by file, line number and what is wrong, never with its text: it may
// be a mistyped password, or carry bytes that a terminal takes as commands.
TEST(Settings, CorruptLinesAreReportedWithFileAndLineButNotTheirText) {
    ScopedStationHome home;
    WriteFileBytes(SettingsPath(), "[uut]\n"
                                   "port = 7000\n"
                                   "ftp_password: hunter2\n"
                                   "[broken\x1b[2J\n"
                                   " = no name\n"
                                   "count = 12abc\n"
                                   "\x1b]0;window title\x07\x1b[31mred\n");
    // Capturing starts before the first getter, since that call loads the file and prints what is
    // wrong with its lines.
    testing::internal::CaptureStderr();
    EXPECT_EQ(settings::GetInt("uut.port", 1), 7000);
    EXPECT_EQ(settings::GetInt("uut.count", 3), 3); // not a number: the default
    const std::string shown = testing::internal::GetCapturedStderr();
    const std::vector<std::string> expected = {
        SettingsPath() + ":3: not a setting (no \"name = value\")",
        SettingsPath() + ":4: bad section line",
        SettingsPath() + ":5: not a setting (no name before \"=\")",
        SettingsPath() + ":7: not a setting (no \"name = value\")",
        SettingsPath() + ":6: not a number for uut.count",
    };
    EXPECT_EQ(settings::LoadProblems(), expected);
    std::string lines;
    for (const std::string &message : expected)
        lines += message + "\n";
    // Each message appears once on stderr although two getters ran, so the second one does not
    // repeat the load's reports.
    EXPECT_EQ(shown, lines);
}

// The whole text must be a number of the wanted type. A usable beginning is not enough: "1.5" does
// not give the integer 1, and "1,5" does not give the double 1.0. An empty value and an integer
// out of range give the default too.
TEST(Settings, NumbersMustBeWhole) {
    ScopedStationHome home;
    WriteFileBytes(SettingsPath(), "[n]\na = 1.5\nb = 99999999999999999999999\nc = 1e3\nd = -0.5e-3\ne = \n"
                                   "f = 1,5\n");
    EXPECT_EQ(settings::GetInt("n.a", -1), -1);
    EXPECT_EQ(settings::GetInt("n.b", -1), -1);
    EXPECT_DOUBLE_EQ(settings::GetDouble("n.c", 0), 1000.0);
    EXPECT_DOUBLE_EQ(settings::GetDouble("n.d", 0), -0.0005);
    EXPECT_EQ(settings::GetInt("n.e", 4), 4);
    EXPECT_EQ(settings::GetDouble("n.f", 2.0), 2.0);
}

TEST(Settings, SetKeepsOtherLinesAndReadsBack) {
    ScopedStationHome home;
    WriteFileBytes(SettingsPath(), "; keep me\n[uut]\naddress = 1.2.3.4\n\n[other]\nx = 1\n");
    EXPECT_TRUE(settings::Set("uut.address", "5.6.7.8"));
    EXPECT_TRUE(settings::Set("uut.port", 5025));
    EXPECT_TRUE(settings::Set("time.scale", 0.01));
    EXPECT_TRUE(settings::Set("paths.root", "  padded "));
    // A changed value stays in its place, a new name joins the end of its section before the blank
    // line, and new sections follow at the end in the order they were set. The padded value gets
    // quotes, without which its blanks would be lost on reading.
    EXPECT_EQ(ReadFileBytes(SettingsPath()),
              "; keep me\n[uut]\naddress = 5.6.7.8\nport = 5025\n\n[other]\nx = 1\n"
              "\n[time]\nscale = 0.01\n\n[paths]\nroot = \"  padded \"\n");
    EXPECT_EQ(settings::GetString("uut.address", ""), "5.6.7.8");
    EXPECT_EQ(settings::GetInt("uut.port", 0), 5025);
    EXPECT_EQ(settings::GetDouble("time.scale", 1.0), 0.01);
    EXPECT_EQ(settings::GetString("paths.root", ""), "  padded ");
}

TEST(Settings, SetCreatesFolderAndRefusesBadInput) {
    ScopedStationHome home;
    std::string nested = (home.path() / "a" / "b").string();
    // Neither "a" nor "b" exists yet, so Set has to create both levels before it can write the
    // file.
    setenv("CALSTATION_HOME", nested.c_str(), 1);
    EXPECT_TRUE(settings::Set("uut.port", 1234L));
    EXPECT_EQ(settings::GetInt("uut.port", 0), 1234);
    // A line break in a value would spill into a second line of the file, so the value is refused
    // and nothing of it is stored.
    EXPECT_FALSE(settings::Set("uut.name", "two\nlines"));
    EXPECT_FALSE(settings::Set("", "x"));
    EXPECT_EQ(settings::GetString("uut.name", "none"), "none");
}

TEST(Settings, UnwritableHomeFailsAndKeepsDefaults) {
    ScopedStationHome home;
    // A plain file in the middle of the path makes creating the folder fail for every user, also
    // for root, whom permission bits would not stop.
    WriteFileBytes((home.path() / "plain").string(), "a file, not a folder");
    std::string below = (home.path() / "plain" / "home").string();
    setenv("CALSTATION_HOME", below.c_str(), 1);
    EXPECT_FALSE(settings::Set("uut.port", 2));
    EXPECT_EQ(settings::GetInt("uut.port", 9), 9);
}

TEST(Settings, UnreadableFileGivesDefaultsAndIsNotOverwritten) {
    ScopedStationHome home;
    std::filesystem::create_directory(SettingsPath()); // exists, but cannot be read as a file
    EXPECT_EQ(settings::GetInt("uut.port", 5), 5);
    EXPECT_EQ(settings::LoadProblems(),
              std::vector<std::string>{SettingsPath() + ": cannot be read, using defaults"});
    // Set refuses because the present content could not be read: a new file would replace settings
    // it never saw.
    EXPECT_FALSE(settings::Set("uut.port", 6));
    EXPECT_TRUE(std::filesystem::is_directory(SettingsPath()));
}

TEST(Settings, ExternalChangeIsSeen) {
    ScopedStationHome home;
    WriteFileBytes(SettingsPath(), "[a]\nv = 1\n");
    EXPECT_EQ(settings::GetInt("a.v", 0), 1);
    // No reload is requested. The new text is one byte longer, so the two versions differ in size
    // even if both writes get the same time stamp.
    WriteFileBytes(SettingsPath(), "[a]\nv = 22\n");
    EXPECT_EQ(settings::GetInt("a.v", 0), 22);
}

TEST(Settings, NumbersIgnoreTheUsersLocale) {
    ScopedStationHome home;
    // This locale writes a decimal comma. A null result means that it is not installed and the
    // current locale is unchanged.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no German locale installed";
    settings::Set("time.scale", 0.5);
    double scale = settings::GetDouble("time.scale", 1.0);
    // The locale belongs to the whole process, so it is put back before the checks and the tests
    // that follow.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(scale, 0.5);
    EXPECT_NE(ReadFileBytes(SettingsPath()).find("scale = 0.5"), std::string::npos);
}

} // namespace

// The settings file holds the database password: a new one is readable by its owner only,
// and a mode the administrator gave it survives every later setting written.
TEST(Settings, FileIsCreatedOwnerOnlyAndKeepsItsMode) {
    namespace fs = std::filesystem;
    ScopedStationHome home;
    fs::path file = home.path() / "station.ini";
    ASSERT_TRUE(settings::Set("db.connection", "DSN=station;PWD=secret"));
    // The mask keeps the permission bits alone: 0600 for the new file, then 0640 once the group
    // may read it.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(settings::Set("time.scale", 0.5));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
