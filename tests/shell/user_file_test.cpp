// The user file's records on disk and the password scrambling.
#include "login_fixture.h"

#include <cstring>
#include <sys/stat.h>

namespace {

using logintest::kTestKey;
using logintest::LoginTest;

TEST(PasswordScrambling, KeyedShiftOverBlankToZ) {
    // By hand with key "Kx9#q": 'a'+'K' = 97+75+27 = 199 % 91 = 17 -> 49 '1';
    // 'b'+'x' = 98+120+27 = 245 % 91 = 63 -> 95 '_'; 'c'+'9' = 99+57+27 = 183 % 91 = 1 -> 33 '!'.
    EXPECT_EQ(login::Scramble("abc", kTestKey), "1_!");
    EXPECT_EQ(login::Unscramble("1_!", kTestKey), "abc");

    // Every character from the blank to 'z' comes back, the key repeating over a long text.
    std::string all;
    for (int c = ' '; c <= 'z'; ++c)
        all.push_back(static_cast<char>(c));
    std::string scrambled = login::Scramble(all, kTestKey);
    EXPECT_EQ(scrambled.size(), all.size());
    EXPECT_NE(scrambled, all);
    EXPECT_EQ(login::Unscramble(scrambled, kTestKey), all);

    // Characters above 'z' do not survive; the scrambled form still compares equal to itself.
    EXPECT_NE(login::Unscramble(login::Scramble("pw~|", kTestKey), kTestKey), "pw~|");
}

TEST_F(LoginTest, EncryptUsesTheStationKeyInPlace) {
    char buffer[USER_PASSWORD_SIZE] = "abc";
    EncryptPassword(buffer, buffer);
    EXPECT_STREQ(buffer, "1_!");
    DecryptPassword(buffer, buffer);
    EXPECT_STREQ(buffer, "abc");

    settings::Set(login::kPasswordKeyKey, "Q");
    EncryptPassword("abc", buffer);
    EXPECT_STREQ(buffer, login::Scramble("abc", "Q").c_str());
    // An empty key setting falls back to the build's default key instead of dividing by zero.
    settings::Set(login::kPasswordKeyKey, "");
    EXPECT_FALSE(login::PasswordKey().empty());
}

TEST_F(LoginTest, RecordsAreFiftySixLittleEndianBytesWithZeroFill) {
    std::filesystem::create_directories(folder());
    std::vector<UserRecord> records = {login::MakeUserRecord("1234", "1_!", 2),
                                       login::MakeUserRecord("", "", 0),
                                       login::MakeUserRecord(std::string(40, 'n'), std::string(30, 'p'), -1)};
    ASSERT_TRUE(login::WriteUserRecords(userFile(), records));
    std::string bytes = testsupport::ReadFileBytes(userFile());
    ASSERT_EQ(bytes.size(), 3u * 56u);

    std::string first(56, '\0');
    first.replace(0, 4, "1234");
    first.replace(30, 3, "1_!");
    first[52] = 2;
    EXPECT_EQ(bytes.substr(0, 56), first);
    EXPECT_EQ(bytes.substr(56, 56), std::string(56, '\0'));
    // Over-long fields are cut to 29 and 21 characters, each keeping its terminator.
    std::string third = bytes.substr(112, 56);
    EXPECT_EQ(third.substr(0, 30), std::string(29, 'n') + '\0');
    EXPECT_EQ(third.substr(30, 22), std::string(21, 'p') + '\0');
    EXPECT_EQ(third.substr(52), std::string(4, '\xFF'));

    std::vector<UserRecord> back = readUsers();
    ASSERT_EQ(back.size(), 3u);
    EXPECT_STREQ(back[0].loginName, "1234");
    EXPECT_STREQ(back[0].password, "1_!");
    EXPECT_EQ(back[0].level, 2);
    EXPECT_EQ(back[2].level, -1);
}

TEST_F(LoginTest, ReaderTakesAtMost25WholeRecordsAndTerminatesFullFields) {
    std::filesystem::create_directories(folder());
    std::string bytes;
    for (int i = 0; i < 27; ++i) {
        std::string record(56, 'A' + (i % 26)); // no terminator in either text field
        record.replace(52, 4, std::string("\x03\x00\x00\x00", 4));
        bytes += record;
    }
    bytes += "partial";
    testsupport::WriteFileBytes(userFile(), bytes);
    std::vector<UserRecord> records = readUsers();
    ASSERT_EQ(records.size(), 25u);
    EXPECT_EQ(std::string(records[0].loginName), std::string(29, 'A'));
    EXPECT_EQ(std::string(records[0].password), std::string(21, 'A'));
    EXPECT_EQ(records[24].level, 3);

    testsupport::WriteFileBytes(userFile(), bytes.substr(0, 56 + 20)); // one record and a piece
    EXPECT_EQ(readUsers().size(), 1u);
    std::filesystem::remove(userFile());
    std::vector<UserRecord> none;
    EXPECT_FALSE(login::ReadUserFile(userFile(), none));
}

TEST_F(LoginTest, WritingReplacesRecordsInPlaceAndNeverShortens) {
    writeUsers({{"1", "a", 1}, {"2", "b", 2}, {"3", "c", 3}});
    testsupport::WriteFileBytes(userFile(), testsupport::ReadFileBytes(userFile()) + "tail");
    ASSERT_TRUE(login::WriteUserRecords(userFile(), {login::MakeUserRecord("9", "z", 1)}));
    std::string bytes = testsupport::ReadFileBytes(userFile());
    EXPECT_EQ(bytes.size(), 3u * 56u + 4u);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "tail");
    std::vector<UserRecord> records = readUsers();
    EXPECT_STREQ(records[0].loginName, "9");
    EXPECT_STREQ(records[1].loginName, "2");
}

// The scrambled passwords are readable by the station's account only, on creation and after
// every rewrite.
TEST_F(LoginTest, UserFileIsCreatedAndRewrittenForTheOwnerOnly) {
    namespace fs = std::filesystem;
    const auto mode = [this] { return fs::status(userFile()).permissions() & fs::perms::all; };
    const mode_t oldMask = ::umask(022);
    std::filesystem::create_directories(folder());
    ASSERT_TRUE(login::WriteUserRecords(userFile(), {login::MakeUserRecord("1", "a", 1)}));
    EXPECT_EQ(mode(), fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(userFile(), fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    ASSERT_TRUE(login::WriteUserRecords(userFile(), {login::MakeUserRecord("2", "b", 2)}));
    EXPECT_EQ(mode(), fs::perms::owner_read | fs::perms::owner_write);
    ::umask(oldMask);
    EXPECT_STREQ(readUsers()[0].loginName, "2");
}

} // namespace
