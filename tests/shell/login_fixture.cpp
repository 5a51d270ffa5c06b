/*
 * Gives each login test a known start and plays the operator on the panel. A test writes a user
 * file, queues EnterLogin in a script and then starts the login, so the helpers run while the
 * panel is up. The panel file names are globals shared with other tests, so SetUp saves them
 * before replacing them and TearDown puts them back.
 */
#include "login_fixture.h"

#include <fstream>
#include <sstream>

namespace logintest {

void LoginTest::SetUp() {
    startDir = std::filesystem::current_path();
    savedMainFile = UIR_FILE_NAME;
    savedLoginFile = LOGIN_UIR_NAME;
    settings::Set(login::kPasswordKeyKey, kTestKey);
    std::string uir = testsupport::SourceDir() + "/uir/";
    UIR_FILE_NAME = uir + "txgui.uir";
    LOGIN_UIR_NAME = uir + "txloginu.uir";
    // Level -1 with an empty name is the state that tests of refused logins compare with.
    SetLoginInformation(-1, "");
    LoggedInOp[0] = '\0';
}

void LoginTest::TearDown() {
    std::filesystem::current_path(startDir);
    UIR_FILE_NAME = savedMainFile;
    LOGIN_UIR_NAME = savedLoginFile;
}

void LoginTest::writeUsers(const std::vector<User> &users) const {
    std::vector<UserRecord> records;
    for (const User &u : users)
        records.push_back(login::MakeUserRecord(u.name, login::Scramble(u.password, kTestKey), u.level));
    std::filesystem::create_directories(folder());
    // Leaves nothing of an earlier user list, however the writer treats an existing file.
    std::filesystem::remove(userFile());
    ASSERT_TRUE(login::WriteUserRecords(userFile(), records));
}

std::string LoginTest::logText() const {
    return testsupport::ReadFileBytes(login::LoginLogPath().string());
}

std::vector<UserRecord> LoginTest::readUsers() const {
    std::vector<UserRecord> records;
    EXPECT_TRUE(login::ReadUserFile(userFile(), records));
    return records;
}

int LoginPanel() {
    return ui_testing::FindPanelByResource(TXLOGIN_PANEL);
}

void TypePassword(int panel, const std::string &password) {
    for (char ch : password)
        ASSERT_EQ(ui_testing::PressKey(panel, TXLOGIN_PANEL_PASSWORD, static_cast<unsigned char>(ch)), 0);
}

void EnterLogin(const std::string &name, const std::string &password) {
    int panel = LoginPanel();
    ASSERT_GT(panel, 0);
    ASSERT_EQ(ui_testing::OperatorSetValue(panel, TXLOGIN_PANEL_NAME, name.c_str()), 0);
    TypePassword(panel, password);
    ASSERT_EQ(ui_testing::CommitControl(panel, TXLOGIN_PANEL_OK), 0);
}

} // namespace logintest
