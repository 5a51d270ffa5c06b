// INI objects to and from the per-user registry store.
#include "ini_test_util.h"
#include "registry/registry.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace initest;
using testsupport::ScopedStationHome;

namespace {

// The path is relative to a root. The INI calls take the root as an argument, while the direct
// registry calls take none and find under this same path what was written with
// INI_ROOT_CURRENT_USER.
constexpr const char *kKey = "Software\\Station\\Settings";

// The status is dropped, so a failed enumeration shows up only through the names that are compared
// afterwards.
std::vector<std::string> Subkeys(const std::string &key) {
    std::vector<std::string> names;
    registry::EnumerateSubkeys(key, &names);
    return names;
}

TEST(IniRegistry, RoundTripKeepsRawValues) {
    ScopedStationHome home;
    auto ini = MakeIni();
    Ini_PutString(ini.get(), "FILE MenuList", "Filename1", "C:\\ATE\\a \"b\".squ");
    Ini_PutRawString(ini.get(), "FILE MenuList", "Filename2", "C:\\ATE\\c.squ");
    Ini_PutInt(ini.get(), "Report Options", "Use Internal Viewer", 1);
    ASSERT_EQ(Ini_WriteToRegistry(ini.get(), INI_ROOT_CURRENT_USER, kKey), 0);

    std::string data;
    ASSERT_EQ(registry::GetStringValue(std::string(kKey) + "\\FILE MenuList", "Filename1", &data), 0);
    // Ini_PutString doubled each backslash and put one before each inner quote. The write copies
    // that stored form, so the registry data is C:\\ATE\\a \"b\".squ character for character.
    EXPECT_EQ(data, "C:\\\\ATE\\\\a \\\"b\\\".squ"); // escapes stay as stored, no quotes

    auto back = MakeIni();
    ASSERT_EQ(Ini_ReadFromRegistry(back.get(), INI_ROOT_CURRENT_USER, kKey), 0);
    // Dump shows raw values, so this compares the stored forms. The unescaped text is checked
    // separately below.
    EXPECT_EQ(Dump(back.get()), Dump(ini.get()));
    char *text = nullptr;
    ASSERT_EQ(Ini_GetPointerToString(back.get(), "FILE MenuList", "Filename1", &text), 1);
    EXPECT_STREQ(text, "C:\\ATE\\a \"b\".squ");
}

TEST(IniRegistry, WriteReplacesSubkeysAndKeepsTheKeysOwnValues) {
    ScopedStationHome home;
    // Old has a child of its own, so the write must remove a whole tree and not just an empty key.
    ASSERT_EQ(registry::CreateKey(std::string(kKey) + "\\Old\\Deeper"), 0);
    ASSERT_EQ(registry::CreateKey(std::string(kKey) + "\\Kept"), 0);
    registry::SetStringValue(std::string(kKey) + "\\Kept", "stale", "x");
    registry::SetStringValue(kKey, "Own", "stays");

    auto ini = MakeIni();
    // The section differs from the subkey Kept only in case. It must land in that subkey, which
    // still reads Kept afterwards, and the value named stale must be gone.
    Ini_PutInt(ini.get(), "kept", "fresh", 2);
    ASSERT_EQ(Ini_WriteToRegistry(ini.get(), INI_ROOT_CURRENT_USER, kKey), 0);

    EXPECT_EQ(Subkeys(kKey), std::vector<std::string>{"Kept"});
    std::vector<registry::Value> values;
    registry::EnumerateValues(std::string(kKey) + "\\Kept", &values);
    EXPECT_EQ(values, (std::vector<registry::Value>{{"fresh", "2"}}));
    std::string own;
    EXPECT_EQ(registry::GetStringValue(kKey, "Own", &own), 0);
    EXPECT_EQ(own, "stays");
}

TEST(IniRegistry, SectionsOfOneNameShareTheirSubkey) {
    ScopedStationHome home;
    auto ini = MakeIni();
    // Both sections go to one subkey in order: a=1 and b=2 first, then a=3 replaces the first a in
    // its place and c=4 is added behind b.
    ReadFromString(ini.get(), "[S]\na=1\nb=2\n[s]\na=3\nc=4\n");
    ASSERT_EQ(Ini_WriteToRegistry(ini.get(), INI_ROOT_CURRENT_USER, kKey), 0);
    auto back = MakeIni();
    ASSERT_EQ(Ini_ReadFromRegistry(back.get(), INI_ROOT_CURRENT_USER, kKey), 0);
    EXPECT_EQ(Dump(back.get()), "[S]a=3;b=2;c=4;");
}

TEST(IniRegistry, RootsAndMissingKeys) {
    ScopedStationHome home;
    auto ini = MakeIni();
    Ini_PutInt(ini.get(), "S", "a", 1);
    // 4 and -1 are no valid roots. They give -94, the same status as a key that does not exist.
    EXPECT_EQ(Ini_WriteToRegistry(ini.get(), 4, kKey), -94);
    EXPECT_EQ(Ini_ReadFromRegistry(ini.get(), -1, kKey), -94);
    ASSERT_EQ(Ini_WriteToRegistry(ini.get(), INI_ROOT_LOCAL_MACHINE, kKey), 0);
    auto empty = MakeIni();
    // The key was written under the other root only, so the two roots must not share their keys.
    // The failed read adds no section.
    EXPECT_EQ(Ini_ReadFromRegistry(empty.get(), INI_ROOT_CURRENT_USER, kKey), -94);
    EXPECT_EQ(Ini_NumberOfSections(empty.get()), 0);
    ASSERT_EQ(Ini_ReadFromRegistry(empty.get(), INI_ROOT_LOCAL_MACHINE, kKey), 0);
    EXPECT_EQ(Dump(empty.get()), "[S]a=1;");
}

TEST(IniRegistry, ValuesThatWouldSplitALineAreRefused) {
    ScopedStationHome home;
    std::string section = std::string(kKey) + "\\S";
    ASSERT_EQ(registry::CreateKey(section), 0);
    registry::SetStringValue(section, "good", "1");
    // A line feed inside a value would become two lines in the text form. The read stops here with
    // -5027, the status Ini_PutRawString gives for such a value.
    registry::SetStringValue(section, "bad", "two\nlines");
    auto ini = MakeIni();
    EXPECT_EQ(Ini_ReadFromRegistry(ini.get(), INI_ROOT_CURRENT_USER, kKey), -5027);
    EXPECT_EQ(Dump(ini.get()), "[S]good=1;"); // what was read before stays
}

TEST(IniRegistry, BadKeyNameFailsTheWrite) {
    ScopedStationHome home;
    auto ini = MakeIni();
    Ini_PutInt(ini.get(), "S", "a", 1);
    // The literal holds two backslashes in a row, which leaves an empty name between them in the
    // path.
    EXPECT_EQ(Ini_WriteToRegistry(ini.get(), INI_ROOT_CURRENT_USER, "Software\\\\Station"), -21);
}

} // namespace
