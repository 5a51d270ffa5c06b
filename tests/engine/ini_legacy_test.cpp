// The older build's behaviour of the INI store, switched on at run time.
#include "ini_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace initest;

namespace {

// Checks the INI store while a LegacyProfile object is in scope, which switches it to its older
// behaviour. Objects are filled through the Ini_ calls or from a string, and the result is
// compared as written text or as a short dump. The switch acts when a call runs and is not tied to
// the object: one filled before the switch is also written the older way while it is on. The last
// test uses no profile and covers binary data.
TEST(IniLegacy, DropsCommentsOnReadingAndWritesNone) {
    const std::string text = "; lead\n\n[S]\n; about a\na=1\n; tail\n";
    auto modern = MakeIni();
    ReadFromString(modern.get(), text);
    {
        LegacyProfile legacy;
        auto old = MakeIni();
        ReadFromString(old.get(), text);
        EXPECT_EQ(WriteToString(old.get()), "[S]\r\na = 1\r\n\r\n");
        // Comments read by the current build are not written by the older one either.
        EXPECT_EQ(WriteToString(modern.get()), "[S]\r\na = 1\r\n\r\n");
    }
    // With the profile gone the comments are back: the older way left them out of the output but
    // did not remove them from the object.
    EXPECT_EQ(WriteToString(modern.get()), "; lead\r\n\r\n[S]\r\n; about a\r\na = 1\r\n\r\n; tail\r\n");
}

// Putting an existing item removes it and appends the new one, so a=1, b=2, a=3 ends as b, a. In
// the object made with MakeIni(1) the items stay in name order.
TEST(IniLegacy, ReplacedItemGoesToTheEnd) {
    LegacyProfile legacy;
    auto ini = MakeIni();
    Ini_PutInt(ini.get(), "S", "a", 1);
    Ini_PutInt(ini.get(), "S", "b", 2);
    Ini_PutInt(ini.get(), "S", "a", 3);
    EXPECT_EQ(Dump(ini.get()), "[S]b=2;a=3;");
    auto sorted = MakeIni(1);
    Ini_PutInt(sorted.get(), "S", "b", 2);
    Ini_PutInt(sorted.get(), "S", "a", 1);
    Ini_PutInt(sorted.get(), "S", "a", 3);
    EXPECT_EQ(Dump(sorted.get()), "[S]a=3;b=2;");
}

TEST(IniLegacy, HandlesTextByteByByte) {
    LegacyProfile legacy;
    auto ini = MakeIni();
    // The two-byte letter starts at the 80th byte. Lines are cut after 80 bytes, so its halves
    // land on different lines.
    std::string value = std::string(79, 'a') + "\xC3\xA9" + "b";
    Ini_PutRawString(ini.get(), "S", "t", value.c_str());
    EXPECT_EQ(WriteToString(ini.get()), "[S]\r\nt Line0001 = \"" + std::string(79, 'a') +
                                            "\xC3\"\r\nt Line0002 = \"\xA9" + "b\"\r\n\r\n");
    // Five bytes hold four of text and the terminator, which again cuts the letter in half; the
    // call still returns 1.
    char buffer[5];
    Ini_PutRawString(ini.get(), "S", "u", "abc\xC3\xA9");
    ASSERT_EQ(Ini_GetRawStringIntoBuffer(ini.get(), "S", "u", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "abc\xC3");
}

TEST(IniLegacy, NewerFunctionsAreNotAvailable) {
    LegacyProfile legacy;
    auto ini = MakeIni();
    Ini_PutInt(ini.get(), "S", "a", 1);
    long long s = 0;
    unsigned long long u = 0;
    // The item exists and holds a number, so -5007 comes from the profile and not from the data.
    EXPECT_EQ(Ini_GetInt64(ini.get(), "S", "a", &s), -5007);
    EXPECT_EQ(Ini_GetUInt64(ini.get(), "S", "a", &u), -5007);
    auto other = MakeIni();
    EXPECT_EQ(Ini_CopySectionEx(ini.get(), "S", other.get(), "T", 0), -5007);
    EXPECT_EQ(Ini_ReadFromRegistry(ini.get(), 1, "Software\\Station"), -5007);
    EXPECT_EQ(Ini_WriteToRegistry(ini.get(), 1, "Software\\Station"), -5007);
    EXPECT_EQ(Ini_CopySection(ini.get(), "S", other.get(), 0), 0); // the older one stays
}

TEST(IniData, RoundTripAndBadText) {
    auto ini = MakeIni();
    // The zero byte comes first, so the size has to be reported separately and cannot be found by
    // looking for a terminator.
    const unsigned char bytes[] = {0x00, 0x7f, 0xff, 0x10};
    ASSERT_EQ(Ini_PutData(ini.get(), "S", "d", bytes, sizeof bytes), 0);
    EXPECT_EQ(WriteToString(ini.get()), "[S]\r\nd = \"007fff10\"\r\n\r\n");
    void *data = nullptr;
    int size = 0;
    ASSERT_EQ(Ini_GetData(ini.get(), "S", "d", &data, &size), 1);
    ASSERT_EQ(size, 4);
    EXPECT_EQ(std::memcmp(data, bytes, 4), 0);
    // The caller owns the returned block and frees it.
    std::free(data);
    Ini_PutRawString(ini.get(), "S", "bad", "0g");
    EXPECT_EQ(Ini_GetData(ini.get(), "S", "bad", &data, &size), -5027);
    // The variable still held the block freed above, so a failed read must set it to null.
    EXPECT_EQ(data, nullptr);
}

} // namespace
