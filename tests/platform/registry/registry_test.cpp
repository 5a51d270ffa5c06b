/*
 * Tests a tree of keys with string values that is stored as one readable text file in the station
 * home. Each test creates its own home, so it starts without a store and cannot disturb another.
 * Most tests go through the registry calls, and a few read or write the file directly to fix its
 * format and to see how damage and failed writes are handled. The calls return 0 or a toolbox
 * error code, except KeyExists, which answers 1 or 0.
 */
#include "registry/registry.h"

#include "temp_dir.h"
#include "toolbox/toolbox.h"

#include <gtest/gtest.h>

using testsupport::ReadFileBytes;
using testsupport::ScopedStationHome;
using testsupport::WriteFileBytes;

namespace {

// This key is the parent of kMenuList, so creating kMenuList creates it too, and deleting it takes
// kMenuList away.
const char *const kStation = "Software\\Maker\\Station";
const char *const kMenuList = "Software\\Maker\\Station\\FILE MenuList";

std::string StoreText() {
    return ReadFileBytes(registry::RegistryFile().string());
}

TEST(Registry, MissingStoreIsEmpty) {
    ScopedStationHome home;
    // The old entry shows that enumerating replaces the caller's list and does not add to it, even
    // when there is nothing to list.
    std::vector<std::string> names{"stale"};
    EXPECT_EQ(registry::EnumerateSubkeys("", &names), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(registry::KeyExists(kStation), 0);
    std::string data;
    // A missing key and a missing value give the same code, so a caller that must tell them apart
    // has to ask KeyExists.
    EXPECT_EQ(registry::GetStringValue(kStation, "x", &data), kToolboxFileNotFound);
    EXPECT_EQ(registry::EnumerateValues(kStation, nullptr), kToolboxNullPointer);
    EXPECT_EQ(registry::RegistryFile(), home.path() / "registry.dat");
}

TEST(Registry, KeysValuesAndStableOrder) {
    ScopedStationHome home;
    ASSERT_EQ(registry::CreateKey(kMenuList), 0);
    ASSERT_EQ(registry::CreateKey("Software\\Maker\\Station\\Report Options"), 0);
    // Written in other letter case, the path joins the existing branch and does not start a second
    // one; ALPHA ends up beside the two keys above.
    ASSERT_EQ(registry::CreateKey("software\\maker\\station\\ALPHA"), 0);
    EXPECT_EQ(registry::KeyExists("SOFTWARE\\MAKER\\STATION"), 1);

    // Values keep the order of their first setting; names ignore letter case.
    EXPECT_EQ(registry::SetStringValue(kMenuList, "Filename2", "b.seq"), 0);
    EXPECT_EQ(registry::SetStringValue(kMenuList, "Filename1", "a.seq"), 0);
    // This changes the first value in place: it keeps its position and the spelling "Filename2"
    // and takes just the new data.
    EXPECT_EQ(registry::SetStringValue(kMenuList, "FILENAME2", "B2.seq"), 0);
    std::vector<registry::Value> values;
    EXPECT_EQ(registry::EnumerateValues(kMenuList, &values), 0);
    EXPECT_EQ(values, (std::vector<registry::Value>{{"Filename2", "B2.seq"}, {"Filename1", "a.seq"}}));
    std::string data;
    EXPECT_EQ(registry::GetStringValue(kMenuList, "filename1", &data), 0);
    EXPECT_EQ(data, "a.seq");

    // Subkeys in name order, letter case ignored, with the case they were made with.
    std::vector<std::string> names;
    EXPECT_EQ(registry::EnumerateSubkeys(kStation, &names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "FILE MenuList", "Report Options"}));

    // Setting a value does not create its key, so CreateKey has to come first.
    EXPECT_EQ(registry::SetStringValue("Software\\Nowhere", "x", "y"), kToolboxFileNotFound);
    EXPECT_EQ(registry::DeleteValue(kMenuList, "Filename2"), 0);
    EXPECT_EQ(registry::DeleteValue(kMenuList, "Filename2"), kToolboxFileNotFound);
    EXPECT_EQ(registry::GetStringValue(kMenuList, "Filename2", &data), kToolboxFileNotFound);
}

TEST(Registry, DeleteSubkeyRemovesTheWholeBranch) {
    ScopedStationHome home;
    ASSERT_EQ(registry::CreateKey(kMenuList), 0);
    ASSERT_EQ(registry::SetStringValue(kMenuList, "Filename1", "a.seq"), 0);
    ASSERT_EQ(registry::CreateKey("Software\\Maker\\Other"), 0);
    // The lower-case name finds "Station", and the keys below it go as well, while its sibling
    // "Other" stays.
    EXPECT_EQ(registry::DeleteSubkey("Software\\Maker", "station"), 0);
    EXPECT_EQ(registry::KeyExists(kMenuList), 0);
    EXPECT_EQ(registry::KeyExists(kStation), 0);
    EXPECT_EQ(registry::KeyExists("Software\\Maker\\Other"), 1);
    EXPECT_EQ(registry::DeleteSubkey("Software\\Maker", "Station"), kToolboxFileNotFound);
    EXPECT_EQ(registry::DeleteSubkey("Software\\Gone", "Station"), kToolboxFileNotFound);
    // The second argument has to be a single key name. "Maker\Other" does exist at this point, but
    // a path is refused rather than followed.
    EXPECT_EQ(registry::DeleteSubkey("Software", "Maker\\Other"), kToolboxBadPathName);
}

TEST(Registry, ReplaceKeyLeavesExactlyTheGivenValues) {
    ScopedStationHome home;
    // The child key and the old Filename5 are there to be removed: replacing a key drops its
    // subkeys along with the values that are not in the new list.
    ASSERT_EQ(registry::CreateKey(std::string(kMenuList) + "\\Child"), 0);
    ASSERT_EQ(registry::SetStringValue(kMenuList, "Filename5", "old"), 0);
    std::vector<registry::Value> wanted{{"Filename1", "x"}, {"Filename2", "y"}};
    EXPECT_EQ(registry::ReplaceKey(kMenuList, wanted), 0);
    std::vector<registry::Value> values;
    EXPECT_EQ(registry::EnumerateValues(kMenuList, &values), 0);
    EXPECT_EQ(values, wanted);
    EXPECT_EQ(registry::KeyExists(std::string(kMenuList) + "\\Child"), 0);
}

TEST(Registry, BadKeyPaths) {
    ScopedStationHome home;
    // The refused paths are an empty one, a doubled, a trailing and a leading backslash, and a
    // control character in a name. An empty path cannot be created, yet it names the root when
    // KeyExists is asked.
    for (const char *bad : {"", "A\\\\B", "A\\", "\\A", "Tab\there"})
        EXPECT_EQ(registry::CreateKey(bad), kToolboxBadPathName) << bad;
    EXPECT_EQ(registry::KeyExists(""), 1); // the root
}

TEST(Registry, AnyBytesSurviveTheFile) {
    ScopedStationHome home;
    // The data mixes characters that the file format uses itself (quotes, backslashes, ] and =)
    // with line ends, a control byte, non-ASCII bytes and zero bytes. It is built by length, since
    // a zero byte would end an ordinary C string.
    std::string awkward =
        std::string("C:\\ATE\\\"q\"\r\n\t\x01 ende\xc3\xa9 ]= ", 26) + std::string(1, '\0') + "z";
    ASSERT_EQ(registry::CreateKey("Keys with ] and = and \"quotes\""), 0);
    ASSERT_EQ(registry::SetStringValue("Keys with ] and = and \"quotes\"", "na\"me=", awkward), 0);
    // An empty name is a valid value name and must stay separate from the other value of this key.
    ASSERT_EQ(registry::SetStringValue("Keys with ] and = and \"quotes\"", "", "default"), 0);
    std::string data;
    EXPECT_EQ(registry::GetStringValue("Keys with ] and = and \"quotes\"", "na\"me=", &data), 0);
    EXPECT_EQ(data, awkward);
    EXPECT_EQ(registry::GetStringValue("Keys with ] and = and \"quotes\"", "", &data), 0);
    EXPECT_EQ(data, "default");
    // Reading the file back must find no bad line, so the writer has to escape whatever the reader
    // would reject.
    EXPECT_TRUE(registry::LoadProblems().empty());
}

TEST(Registry, FileFormatIsReadable) {
    ScopedStationHome home;
    ASSERT_EQ(registry::CreateKey(kMenuList), 0);
    ASSERT_EQ(registry::SetStringValue(kMenuList, "Filename1", "C:\\ATE\\Load.seq"), 0);
    // The whole file is compared, so a change to the format shows up here. Parent keys get lines
    // of their own, ahead of their children. Backslashes are doubled inside quoted values but stay
    // single in key lines, so C:\ATE is written as C:\\ATE.
    EXPECT_EQ(StoreText(),
              "; Station registry: [key path] lines, each followed by its \"name\"=\"value\" lines.\n"
              "[Software]\n"
              "[Software\\Maker]\n"
              "[Software\\Maker\\Station]\n"
              "[Software\\Maker\\Station\\FILE MenuList]\n"
              "\"Filename1\"=\"C:\\\\ATE\\\\Load.seq\"\n");
    // No temporary file is left beside it.
    EXPECT_EQ(FileExists((home.path() / "registry$$0.TMP").c_str(), nullptr), 0);
}

TEST(Registry, DamagedLinesAreReportedSkippedAndKept) {
    ScopedStationHome home;
    std::string damaged = "[Software\\Maker]\r\n"
                          "\"Good\"=\"1\"\r\n"
                          "garbage\r\n"
                          "\"Half\"=\"unterminated\r\n"
                          "[Bad\\\\Key]\r\n"
                          "\"Lost\"=\"in bad key\"\r\n"
                          "\"Esc\"=\"\\q\"\r\n"
                          "\x1b]0;title\x07\x1b[2J\xc3\xa9\r\n";
    WriteFileBytes(registry::RegistryFile().string(), damaged);
    std::string file = registry::RegistryFile().string();
    // The capture has to surround the first load, because the problems are written to standard
    // error while the file is read.
    testing::internal::CaptureStderr();
    std::vector<std::string> problems = registry::LoadProblems();
    const std::string shown = testing::internal::GetCapturedStderr();
    ASSERT_EQ(problems.size(), 6u);
    EXPECT_EQ(problems[0], file + ":3: bad value line: garbage");
    EXPECT_EQ(problems[1], file + ":4: bad value line: \"Half\"=\"unterminated");
    EXPECT_EQ(problems[2], file + ":5: bad key line: [Bad\\\\Key]");
    EXPECT_EQ(problems[3], file + ":6: value outside a key: \"Lost\"=\"in bad key\"");
    EXPECT_EQ(problems[4], file + ":7: bad value line: \"Esc\"=\"\\q\"");
    // Bytes a terminal would act on reach it only as escapes.
    EXPECT_EQ(problems[5], file + ":8: bad value line: \\x1b]0;title\\x07\\x1b[2J\\xc3\\xa9");
    std::string lines;
    for (const std::string &problem : problems)
        lines += problem + "\n";
    EXPECT_EQ(shown, lines);
    std::string data;
    EXPECT_EQ(registry::GetStringValue("Software\\Maker", "Good", &data), 0);
    EXPECT_EQ(data, "1");
    // The first write keeps the damaged original beside the store.
    EXPECT_EQ(registry::SetStringValue("Software\\Maker", "Good", "2"), 0);
    // The copy has to match byte for byte, since the rewritten store no longer contains the lines
    // that could not be read.
    EXPECT_EQ(ReadFileBytes(file + ".bad"), damaged);
    // The rewritten store consists of well-formed lines, so the earlier problems are gone from the
    // list.
    EXPECT_TRUE(registry::LoadProblems().empty());
}

TEST(Registry, UnreadableStoreIsNeverWrittenOver) {
    ScopedStationHome home;
    // A directory in the store's place makes opening it for reading fail, whatever rights the test
    // runs with.
    std::filesystem::create_directory(registry::RegistryFile());
    EXPECT_EQ(registry::KeyExists(kStation), 0);
    // Lookups treat an unreadable store as empty, but a change is refused: writing from that empty
    // view would replace contents nobody had read.
    EXPECT_EQ(registry::CreateKey(kStation), kToolboxCouldNotOpenFileForReading);
    EXPECT_TRUE(std::filesystem::is_directory(registry::RegistryFile()));
}

TEST(Registry, FailedWriteLeavesTheStoreWhole) {
    ScopedStationHome home;
    ASSERT_EQ(registry::CreateKey(kStation), 0);
    // The text is kept to prove that the failed write leaves the file unchanged.
    std::string before = StoreText();
    // Every temporary name taken: the write fails before touching the store.
    for (int number = 0; number <= 999; ++number)
        WriteFileBytes((home.path() / ("registry$$" + std::to_string(number) + ".TMP")).string(), "");
    EXPECT_EQ(registry::SetStringValue(kStation, "x", "y"), kToolboxNoUnusedTempFileName);
    EXPECT_EQ(StoreText(), before);
    std::string data;
    // The value must be missing from lookups too, so a failed write may not leave its change
    // behind in memory.
    EXPECT_EQ(registry::GetStringValue(kStation, "x", &data), kToolboxFileNotFound);
}

} // namespace
