// "--add-user": the first user of a station, entered on the terminal.
#include "add_user_command.h"

#include "login.h"
#include "shell_globals.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace login {
namespace {

// Turns the terminal's echo off while it lives, when standard input is the terminal.
class NoEcho {
  public:
    explicit NoEcho(bool active) {
        active_ = active && isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0;
        if (!active_)
            return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~NoEcho() {
        if (active_)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    NoEcho(const NoEcho &) = delete;
    NoEcho &operator=(const NoEcho &) = delete;

  private:
    termios saved_{};
    bool active_ = false;
};

bool Ask(std::istream &in, std::ostream &out, const char *prompt, std::string &answer, bool hidden = false) {
    out << prompt << std::flush;
    bool ok;
    {
        NoEcho quiet(hidden && &in == &std::cin);
        ok = static_cast<bool>(std::getline(in, answer));
    }
    if (hidden && &in == &std::cin && isatty(STDIN_FILENO))
        out << '\n';
    if (!answer.empty() && answer.back() == '\r')
        answer.pop_back();
    return ok;
}

// Printable characters only: what the login panel's fields take.
bool Printable(const std::string &text) {
    for (unsigned char c : text)
        if (c < 32 || c > 126)
            return false;
    return true;
}

enum class Refusal { kNone, kFull, kTaken };

// Why the users cannot take one more user of that name.
Refusal RefusalOf(const std::vector<UserRecord> &users, const std::string &name) {
    if (users.size() >= USER_MAX_RECORDS)
        return Refusal::kFull;
    for (const UserRecord &record : users)
        if (name == record.loginName)
            return Refusal::kTaken;
    return Refusal::kNone;
}

// Says why the new user was refused; 1.
int SayRefused(std::ostream &out, Refusal refusal, const std::string &name) {
    if (refusal == Refusal::kFull)
        out << "The user file " << UserFilePath().string() << " holds " << USER_MAX_RECORDS
            << " users already; delete one in the user editor first.\n";
    else
        out << "A user named \"" << name << "\" exists already.\n";
    return 1;
}

} // namespace

int AddUserCommand(std::istream &in, std::ostream &out) {
    const std::filesystem::path file = UserFilePath();
    std::vector<UserRecord> records;
    ReadUserFile(file, records); // a missing file has no users yet
    const std::vector<UserRecord> listed = ListedUsers(records);
    // Checked before the questions, so that nobody answers them in vain, and again when the
    // user is added, against the file as it is then.
    if (listed.size() >= USER_MAX_RECORDS)
        return SayRefused(out, Refusal::kFull, "");

    std::string name, levelText, password, again;
    if (!Ask(in, out, "Login name (badge number): ", name))
        return 1;
    if (name.empty() || name.size() > USER_NAME_SIZE - 1 || !Printable(name)) {
        out << "A login name has 1 to " << USER_NAME_SIZE - 1 << " printable characters.\n";
        return 1;
    }
    if (const Refusal refusal = RefusalOf(listed, name); refusal != Refusal::kNone)
        return SayRefused(out, refusal, name);
    if (!Ask(in, out, "Level (1 Developer, 2 Technician, 3 Operator): ", levelText))
        return 1;
    if (levelText != "1" && levelText != "2" && levelText != "3") {
        out << "The level must be 1, 2 or 3.\n";
        return 1;
    }
    if (!Ask(in, out, "Password: ", password, true) || !Ask(in, out, "Password again: ", again, true))
        return 1;
    if (password.empty() || password.size() > USER_PASSWORD_MAX || !Printable(password)) {
        out << "A password has 1 to " << USER_PASSWORD_MAX << " printable characters.\n";
        return 1;
    }
    if (password != again) {
        out << "The two passwords differ.\n";
        return 1;
    }

    // The new user follows the listed ones, in the file as another program may have changed it
    // while the questions were answered.
    const UserRecord added = MakeUserRecord(name, Scramble(password, PasswordKey()), std::stoi(levelText));
    Refusal refusal = Refusal::kNone;
    std::string why;
    const UserFileChange change = ChangeUserFile(
        [&](std::vector<UserRecord> &users) {
            refusal = RefusalOf(users, name);
            if (refusal == Refusal::kNone)
                users.push_back(added);
            return refusal == Refusal::kNone;
        },
        &why);
    switch (change) {
    case UserFileChange::kWritten:
        break;
    case UserFileChange::kUnchanged:
        return SayRefused(out, refusal, name);
    case UserFileChange::kLocked:
        return 1; // said on standard error
    case UserFileChange::kNotWritten:
        out << "The user file " << file.string() << " cannot be written: " << why << ".\n";
        return 1;
    }
    out << "User \"" << name << "\" (" << UserLevelWord(std::stoi(levelText)) << ") added to "
        << file.string() << ".\n";
    return 0;
}

} // namespace login
