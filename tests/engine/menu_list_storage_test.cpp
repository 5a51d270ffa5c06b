// Menu lists to and from INI objects, and INI objects to and from the station's registry key, the
// way the shell keeps its recent-file list.
#include "ini_test_util.h"
#include "menu_list_fixture.h"
#include "registry/registry.h"
#include "temp_dir.h"

#include <filesystem>

using namespace enginetest;
using testsupport::ScopedStationHome;

namespace {

// Each INI section travels as a subkey of this key, so the tests reach the list's stored values by
// joining this path and kSection with a backslash.
constexpr const char *kStationKey = "Software\\Ziridozu Zididizovoz\\RUZIzirazor";
constexpr const char *kSection = "FILE MenuList";
constexpr const char *kPrefix = "Filename";

// A missing tag comes back as the text "<missing>", so that absence can be checked with a plain
// string comparison. The returned string is a copy, so it stays valid after the INI object
// changes.
std::string Raw(IniText ini, const char *tag) {
    char *value = nullptr;
    return Ini_GetPointerToRawString(ini, kSection, tag, &value) == 1 ? value : "<missing>";
}

// Turns the values of one key into "name=data" lines in the order the registry hands them out. The
// tests compare whole vectors, so that order and the absence of extra values are checked too.
std::vector<std::string> RegistryValues(const std::string &key) {
    std::vector<registry::Value> values;
    registry::EnumerateValues(key, &values);
    std::vector<std::string> lines;
    for (const registry::Value &v : values)
        lines.push_back(v.name + "=" + v.data);
    return lines;
}

class MenuListStorageTest : public MenuListTest {
  protected:
    // The base SetUp has to run first because it resets gMenuListFreesData to false. The flag is
    // needed here because Opened gives each item a TX_StrDup copy, which the delete event must
    // release, also when TearDown deletes the lists.
    void SetUp() override {
        MenuListTest::SetUp();
        gMenuListFreesData = true;
    }
    // The shell's recent-file list: numbered, no duplicates, at most five.
    int RecentFiles() {
        int id = Create(5);
        TX_SetMenuListAttribute(id, 0, TX_MLATTR_NUMBERED, 1);
        TX_SetMenuListAttribute(id, 0, TX_MLATTR_ALLOW_DUPLICATES, 0);
        return id;
    }
    // Opening a file puts it on top, labelled with its short form; the list owns a copy of the path.
    static void Opened(int id, const char *path) {
        // The label limit of 32 matches the length at which a list cuts labels, so the short form
        // is stored whole. Duplicates are recognised by label, so opening a path again replaces
        // its earlier item, and the delete event frees the earlier copy.
        ASSERT_EQ(TX_AddItemToMenuList(id, -1, TX_MakeShortFileName(nullptr, path, 32), TX_StrDup(path)), 1);
    }
    std::vector<std::string> ItemData(int id) const {
        std::vector<std::string> paths;
        for (int p = 1; p <= TX_GetNumMenuListItems(id); ++p) {
            void *data = nullptr;
            TX_GetMenuListAttribute(id, p, TX_MLATTR_ITEM_DATA, &data);
            paths.push_back(data ? static_cast<const char *>(data) : "<none>");
        }
        return paths;
    }
};

// Only the first path, at 41 characters, exceeds the 32-character label limit and gets a shortened
// label. The other two, at 30 and 29 characters, are their own labels.
const char *const kPaths[] = {
    "C:\\ATE\\Sequences\\Calibration\\Complete.seq",
    "C:\\ATE\\Sequences\\Generator.seq",
    "C:\\ATE\\Sequences\\Analyzer.seq",
};

TEST_F(MenuListStorageTest, PuttingAListReplacesTheOldEntriesOfItsSection) {
    auto ini = initest::MakeIni();
    // Five old entries against three new ones: entries 4 and 5 would survive if the list merely
    // overwrote the tags it needs.
    for (int k = 1; k <= 5; ++k)
        Ini_PutRawString(ini.get(), kSection, (kPrefix + std::to_string(k)).c_str(),
                         ("old" + std::to_string(k)).c_str());
    Ini_PutRawString(ini.get(), kSection, "Other", "kept");
    // The leading zero makes this tag differ from the "Filename7" that the list would write, so it
    // must be left alone like "Other".
    Ini_PutRawString(ini.get(), kSection, "Filename07", "not an entry number");
    int id = RecentFiles();
    // Every opened file goes on top, so adding from last to first leaves kPaths[0] at position 1.
    for (int i = 2; i >= 0; --i)
        Opened(id, kPaths[i]);

    ASSERT_EQ(TX_PutFileListInIniFile(id, ini.get(), kSection, kPrefix, 1), 1);
    EXPECT_EQ(Raw(ini.get(), "Filename1"), kPaths[0]);
    EXPECT_EQ(Raw(ini.get(), "Filename2"), kPaths[1]);
    EXPECT_EQ(Raw(ini.get(), "Filename3"), kPaths[2]);
    EXPECT_EQ(Raw(ini.get(), "Filename4"), "<missing>");
    EXPECT_EQ(Raw(ini.get(), "Filename5"), "<missing>");
    EXPECT_EQ(Raw(ini.get(), "Other"), "kept");
    EXPECT_EQ(Raw(ini.get(), "Filename07"), "not an entry number");

    // Without useData the labels are stored.
    ASSERT_EQ(TX_PutFileListInIniFile(id, ini.get(), kSection, kPrefix, 0), 1);
    EXPECT_EQ(Raw(ini.get(), "Filename1"), "C:\\...\\Calibration\\Complete.seq");
    // This path fits the label limit, so its label and its data are the same text.
    EXPECT_EQ(Raw(ini.get(), "Filename3"), kPaths[2]);

    EXPECT_EQ(TX_PutFileListInIniFile(id + 100, ini.get(), kSection, kPrefix, 1), 0);
    EXPECT_EQ(TX_PutFileListInIniFile(id, nullptr, kSection, kPrefix, 1), 0);
}

TEST_F(MenuListStorageTest, FillingAListPutsEntryOneOnTopAndSkipsEmptyEntries) {
    auto ini = initest::MakeIni();
    // Six of the seven entries hold a path, one more than the list may keep.
    const char *entries[] = {kPaths[0], "", kPaths[2], "C:\\d.seq", "C:\\e.seq", "C:\\f.seq", "C:\\g.seq"};
    for (int k = 1; k <= 7; ++k)
        Ini_PutRawString(ini.get(), kSection, (kPrefix + std::to_string(k)).c_str(), entries[k - 1]);
    int id = RecentFiles();
    ASSERT_EQ(TX_GetFileListFromIniFile(id, ini.get(), kSection, kPrefix, 1), 1);

    // The empty Filename2 leaves no gap, so Filename3 becomes item 2, and the five places are used
    // up by Filename6. The path of Filename7 does not appear.
    EXPECT_EQ(ItemData(id),
              (std::vector<std::string>{kPaths[0], kPaths[2], "C:\\d.seq", "C:\\e.seq", "C:\\f.seq"}));
    // Index 0 is "Open", so the list starts at index 1. The number shown is the position in the
    // list and not the one in the tag: Filename3 is shown as 2.
    EXPECT_EQ(MenuLabels()[1], "__1 C:\\...\\Calibration\\Complete.seq");
    EXPECT_EQ(MenuLabels()[2], "__2 C:\\ATE\\Sequences\\Analyzer.seq");

    // Without useData: the value is the label, no data.
    int plain = TX_CreateMenuList(bar, menu, open, 5, RecordMenuListEvent);
    // This list was not made through Create, so it has to be registered here for TearDown to
    // delete it before the menu bar goes.
    lists.push_back(plain);
    ASSERT_EQ(TX_GetFileListFromIniFile(plain, ini.get(), kSection, kPrefix, 0), 1);
    EXPECT_EQ(ItemData(plain)[0], "<none>");
    // The raw value is cut from its end, unlike the short form above, which keeps the file name.
    // The list stands before "Open", hence index 0.
    EXPECT_EQ(MenuLabels()[0], "C:\\ATE\\Sequences\\Calibration\\Com"); // cut to 32 characters
}

TEST_F(MenuListStorageTest, RegistryRoundTripKeepsTheListAndOtherSettings) {
    ScopedStationHome home;
    // A sibling subkey and a value directly under the station key belong to no section of the INI
    // object, so the write below must leave both as they are.
    ASSERT_EQ(registry::CreateKey(std::string(kStationKey) + "\\Other Part"), 0);
    registry::SetStringValue(std::string(kStationKey) + "\\Other Part", "setting", "stays");
    registry::SetStringValue(kStationKey, "Own value", "stays too");
    ASSERT_EQ(registry::CreateKey(std::string(kStationKey) + "\\" + kSection), 0);
    for (int k = 1; k <= 5; ++k)
        registry::SetStringValue(std::string(kStationKey) + "\\" + kSection, kPrefix + std::to_string(k),
                                 "stale");

    auto settings = initest::MakeIni();
    int id = RecentFiles();
    for (int i = 2; i >= 0; --i)
        Opened(id, kPaths[i]);
    // The order is now kPaths[1], kPaths[0], kPaths[2], still three items.
    Opened(id, kPaths[1]); // opened again: moves to the top
    ASSERT_EQ(TX_PutFileListInIniFile(id, settings.get(), kSection, kPrefix, 1), 1);
    Ini_PutInt(settings.get(), "Report Options", "Use Internal Viewer", 2);
    Ini_PutString(settings.get(), "Report Options", "External Viewer Program", "C:\\Tools\\view.exe");
    ASSERT_EQ(TX_WriteRegistryInfo(settings.get(), kStationKey), 1);

    // The stale Filename4 and Filename5 are gone, so writing a section replaces the values of its
    // subkey and does not merge with them.
    EXPECT_EQ(RegistryValues(std::string(kStationKey) + "\\" + kSection),
              (std::vector<std::string>{std::string("Filename1=") + kPaths[1],
                                        std::string("Filename2=") + kPaths[0],
                                        std::string("Filename3=") + kPaths[2]}));
    EXPECT_EQ(RegistryValues(std::string(kStationKey) + "\\Other Part"),
              (std::vector<std::string>{"setting=stays"}));
    EXPECT_EQ(RegistryValues(kStationKey), (std::vector<std::string>{"Own value=stays too"}));

    // Reading into a fresh INI object makes sure that what is found below came from the registry
    // and not from settings.
    auto back = initest::MakeIni();
    ASSERT_EQ(TX_ReadRegistryInfo(back.get(), kStationKey), 1);
    int viewer = 0;
    EXPECT_EQ(Ini_GetInt(back.get(), "Report Options", "Use Internal Viewer", &viewer), 1);
    EXPECT_EQ(viewer, 2);
    char *program = nullptr;
    ASSERT_EQ(Ini_GetPointerToString(back.get(), "Report Options", "External Viewer Program", &program), 1);
    EXPECT_STREQ(program, "C:\\Tools\\view.exe");
    // A different place in the menu is needed: asking for the place before "Exit" again would
    // return the existing list, and the comparison below would compare it with itself.
    int again = TX_CreateMenuList(bar, menu, open, 5, RecordMenuListEvent);
    lists.push_back(again);
    ASSERT_EQ(TX_GetFileListFromIniFile(again, back.get(), kSection, kPrefix, 1), 1);
    EXPECT_EQ(ItemData(again), ItemData(id));

    EXPECT_EQ(TX_WriteRegistryInfo(settings.get(), ""), 0);
    EXPECT_EQ(TX_ReadRegistryInfo(back.get(), nullptr), 0);
}

TEST_F(MenuListStorageTest, MissingOrDamagedRegistryGivesAnEmptyList) {
    ScopedStationHome home;
    auto missing = initest::MakeIni();
    EXPECT_EQ(TX_ReadRegistryInfo(missing.get(), kStationKey), 0);
    EXPECT_EQ(Ini_NumberOfSections(missing.get()), 0);
    int id = RecentFiles();
    // An INI object without the section counts as a successful fill with no items, so a first
    // start needs no special case.
    EXPECT_EQ(TX_GetFileListFromIniFile(id, missing.get(), kSection, kPrefix, 1), 1);
    EXPECT_EQ(TX_GetNumMenuListItems(id), 0);

    // A store file that is not what the registry writes.
    testsupport::WriteFileBytes(registry::RegistryFile().string(), "\x01\xff garbage\n[[[\n=\n");
    auto damaged = initest::MakeIni();
    EXPECT_EQ(TX_ReadRegistryInfo(damaged.get(), kStationKey), 0);
    EXPECT_EQ(TX_GetFileListFromIniFile(id, damaged.get(), kSection, kPrefix, 1), 1);
    EXPECT_EQ(TX_GetNumMenuListItems(id), 0);

    // A value the INI store cannot hold ends the reading; what was read before it stays.
    std::filesystem::remove(registry::RegistryFile());
    std::string key = std::string(kStationKey) + "\\" + kSection;
    ASSERT_EQ(registry::CreateKey(key), 0);
    registry::SetStringValue(key, "Filename1", kPaths[0]);
    registry::SetStringValue(key, "Filename2", "two\nlines");
    auto partial = initest::MakeIni();
    // The result is 0 as for a missing key, yet Filename1 has been read, so a 0 does not mean that
    // the INI object is empty.
    EXPECT_EQ(TX_ReadRegistryInfo(partial.get(), kStationKey), 0);
    EXPECT_EQ(TX_GetFileListFromIniFile(id, partial.get(), kSection, kPrefix, 1), 1);
    // The same list serves all three fills. The first two added nothing, so this item can only
    // come from the partial read.
    EXPECT_EQ(ItemData(id), (std::vector<std::string>{kPaths[0]}));
}

} // namespace
