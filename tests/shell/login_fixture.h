// A station home in a temporary folder, the shell's panel files from the source tree, a user
// file written from plain records, and helpers that play the operator on the login panel.
#pragma once

#include "login.h"
#include "shell.h"
#include "temp_dir.h"

#include "settings/settings.h"
#include "ui/ui_testing.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace logintest {

// The key the tests scramble with (a station setting).
inline constexpr const char *kTestKey = "Kx9#q";

struct User {
    std::string name;
    std::string password; // clear text; scrambled when written
    int level;
};

class LoginTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path folder() const { return login::UserFolder(); }
    std::string userFile() const { return login::UserFilePath().string(); }
    void writeUsers(const std::vector<User> &users) const;
    std::string logText() const;
    std::vector<UserRecord> readUsers() const;

    testsupport::ScopedStationHome home;
    std::filesystem::path startDir;
    std::string savedMainFile, savedLoginFile;
};

// The login panel now on screen (0 when none).
int LoginPanel();
// Types a password key by key into the masked field.
void TypePassword(int panel, const std::string &password);
// One operator action on the login panel: name, password, then OK.
void EnterLogin(const std::string &name, const std::string &password);

} // namespace logintest
