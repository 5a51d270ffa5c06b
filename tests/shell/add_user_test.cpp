// "--add-user": the terminal's answers on standard input, refused and accepted users, and a user
// added by the real program who then logs in through the login panel.
#include "add_user_command.h"
#include "child_process.h"
#include "login_fixture.h"

#include "toolbox/file_lock.h"

#include <QProcess>
#include <csignal>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using logintest::EnterLogin;
using logintest::LoginTest;
using ui_testing::OperatorScript;

// Runs the command inside the test program, with the answers as its input: login name, level,
// password and password again, one to a line. The result is the command's exit status, and what it
// printed goes to "said" when that is given.
int Add(const std::string &answers, std::string *said = nullptr) {
    std::istringstream in(answers);
    std::ostringstream out;
    int status = login::AddUserCommand(in, out);
    if (said)
        *said = out.str();
    return status;
}

TEST_F(LoginTest, AddUserRefusesWhatTheLoginPanelCouldNotTake) {
    writeUsers({{"4711", "secret", 1}});
    struct Case {
        const char *answers;
        const char *reason;
    } cases[] = {
        {"4711\n2\npw\npw\n", "exists already"},
        {"5000\n0\npw\npw\n", "level must be 1, 2 or 3"},
        {"5000\n4\npw\npw\n", "level must be 1, 2 or 3"},
        {"5000\n2\npw1\npw2\n", "passwords differ"},
        {"5000\n2\n\n\n", "1 to 19"},
        {"5000\n2\n12345678901234567890\n12345678901234567890\n", "1 to 19"},
        {"\n", "1 to 29"},
        {"5000\n2\n", ""}, // the terminal closed before the password
    };
    // The limits are tried from just outside: levels 0 and 4, and a password of 20 characters
    // where 19 are allowed. In the last case the empty reason is found in any text, so only the
    // status of 1 counts there.
    for (const Case &c : cases) {
        std::string said;
        EXPECT_EQ(Add(c.answers, &said), 1) << c.answers;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }
    // One look after all the cases is enough, since a user added by any of them would still be in
    // the file.
    ASSERT_EQ(readUsers().size(), 1u) << "nothing was added";
}

// The file has three slots with one in use. The new user takes the first empty one, index 1, so
// the count stays at 3 and the slot after it stays empty.
TEST_F(LoginTest, AddUserTakesTheSlotAfterTheListedUsersAndKeepsTheFileLength) {
    writeUsers({{"4711", "secret", 1}, {"", "", 0}, {"", "", 0}});
    std::string said;
    ASSERT_EQ(Add("5000\n3\nfirst pw\nfirst pw\n", &said), 0) << said;
    std::vector<UserRecord> records = readUsers();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_STREQ(records[0].loginName, "4711");
    EXPECT_STREQ(records[1].loginName, "5000");
    EXPECT_EQ(records[1].level, 3);
    EXPECT_EQ(records[1].password, login::Scramble("first pw", logintest::kTestKey));
    EXPECT_STREQ(records[2].loginName, "");
}

// A link planted in place of the user file is refused: the file it points at keeps its bytes
// and its mode.
TEST_F(LoginTest, AddUserRefusesALinkInPlaceOfTheUserFile) {
    namespace fs = std::filesystem;
    // No user file is written in this test, so its folder has to be made before the link can be
    // placed in it.
    fs::create_directories(folder());
    const fs::path target = home.path() / "elsewhere.txt";
    testsupport::WriteFileBytes(target.string(), "not a user file\n");
    // The mode is set outright so that the comparison below does not depend on the process's
    // umask.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    fs::create_symlink(target, userFile());

    std::string said;
    EXPECT_EQ(Add("5000\n3\nfirst pw\nfirst pw\n", &said), 1);
    EXPECT_NE(said.find("The user file " + userFile() +
                        " cannot be written: it is a symbolic link, which the station does not follow.\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(testsupport::ReadFileBytes(target.string()), "not a user file\n");
    // The status call follows the link and so gives the mode of the target. The check after it
    // looks at the link itself, which must not have been replaced by a regular file.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    EXPECT_TRUE(fs::is_symlink(userFile()));
}

// Many programs adding users at once: each user a program reports added is in the file, and a
// program that adds nothing says why (the file full, or its lock kept by the others).
TEST_F(LoginTest, ProgramsAddingUsersAtOnceLoseNoUser) {
    const std::string program = testsupport::BuildDir() + "/apps/CalStation";
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "no CalStation program in " << program;
    writeUsers({{"first", "pw", 1}});
    // With 25 places and one taken by "first", at most 24 of the 40 programs can succeed, so at
    // least 16 must be refused.
    constexpr int kPrograms = 40; // more than the file takes
    auto base = [this](int i) { return (home.path() / ("adder" + std::to_string(i))).string(); };
    std::vector<pid_t> children;
    std::vector<int> inputs;
    for (int i = 0; i < kPrograms; ++i) {
        int input[2];
        // Close-on-exec keeps a later child from inheriting the write ends of the earlier pipes.
        // Otherwise closing them here would not end the input of those earlier programs.
        ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
        children.push_back(testsupport::StartChild(program, {"--add-user"},
                                                   {input[0], -1, base(i) + ".out", base(i) + ".err"}));
        // Once the parent's copy of the read end is closed, writing to a program that has ended
        // fails at once instead of going into a pipe nobody reads.
        close(input[0]);
        inputs.push_back(input[1]);
    }
    // All of them have read the file and asked for the name before any answers: their changes
    // of the file meet. (A program that ended early fails the write, not the test program.)
    const auto savedPipeAction = signal(SIGPIPE, SIG_IGN);
    // Some output from a program is the sign that it is asking. The wait is at most 3000 turns of
    // 10 ms, about 30 s for each program.
    for (int i = 0; i < kPrograms; ++i)
        for (int wait = 0; wait < 3000 && testsupport::ReadFileBytes(base(i) + ".out").empty(); ++wait)
            usleep(10000);
    for (int i = 0; i < kPrograms; ++i) {
        const std::string answers = "user" + std::to_string(i) + "\n3\npw\npw\n";
        EXPECT_EQ(write(inputs[i], answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    }
    for (int input : inputs)
        close(input);
    signal(SIGPIPE, savedPipeAction);
    // The user written at the start is counted in from the beginning, so that this set can be
    // compared directly with everything stored in the file.
    std::set<std::string> reported{"first"};
    int full = 0, locked = 0;
    for (int i = 0; i < kPrograms; ++i) {
        const int status = testsupport::WaitForChild(children[i]);
        const std::string said = testsupport::ReadFileBytes(base(i) + ".out");
        const std::string complained = testsupport::ReadFileBytes(base(i) + ".err");
        const std::string name = "user" + std::to_string(i);
        // Each program must end in one of three ways: added with status 0, refused because the
        // file is full, or refused because of the lock. Whatever fits neither of the first two has
        // to carry the exact lock message.
        if (said.find("User \"" + name + "\" (Operator) added to " + userFile() + ".\n") !=
            std::string::npos) {
            EXPECT_EQ(status, 0) << said;
            reported.insert(name);
        } else if (said.find("holds 25 users already") != std::string::npos) {
            EXPECT_EQ(status, 1);
            ++full;
        } else {
            EXPECT_EQ(status, 1);
            ++locked;
            EXPECT_EQ(complained, userFile() + ": cannot be written: File is locked by another program\n")
                << said;
        }
    }
    std::set<std::string> stored;
    for (const UserRecord &record : readUsers()) {
        // The insertion fails for a name already seen, which catches one user stored in two slots.
        EXPECT_TRUE(stored.insert(record.loginName).second) << record.loginName << " twice";
        EXPECT_EQ(record.password, login::Scramble("pw", logintest::kTestKey)) << record.loginName;
    }
    // Equality works in both directions: a reported user missing from the file fails here, and so
    // does a stored user that no program reported.
    EXPECT_EQ(stored, reported);
    // A full file can be demanded only when no program gave up on the lock, since one that did may
    // have left a place unused.
    if (locked == 0) {
        EXPECT_EQ(stored.size(), std::size_t{USER_MAX_RECORDS}) << full << " programs found the file full";
    }
}

TEST_F(LoginTest, AddUserAddsNothingWhileAnotherProgramKeepsTheLock) {
    writeUsers({{"4711", "secret", 1}});
    const std::string before = testsupport::ReadFileBytes(userFile());
    // Add runs in this same process, so the lock has to keep out a second holder here as well as
    // one in another program.
    FileLock other; // another program's change of the file under way
    ASSERT_EQ(other.Acquire(userFile()), 0);
    std::string said;
    // The lock message goes to the process's standard error and not to the stream given to the
    // command, so it has to be captured separately.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Add("5000\n3\npw\npw\n", &said), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              userFile() + ": cannot be written: File is locked by another program\n");
    EXPECT_EQ(said.find("added"), std::string::npos) << said;
    EXPECT_EQ(testsupport::ReadFileBytes(userFile()), before);
    other.Release();
    // The same answers succeed once the lock is released, which shows that nothing but the lock
    // stood in the way.
    EXPECT_EQ(Add("5000\n3\npw\npw\n", &said), 0) << said;
    EXPECT_EQ(readUsers().size(), 2u);
}

TEST_F(LoginTest, AUserAddedByTheProgramLogsIn) {
    const std::string program = testsupport::BuildDir() + "/apps/CalStation";
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "no CalStation program in " << program;
    QProcess station;
    station.start(QString::fromStdString(program), {"--add-user"});
    ASSERT_TRUE(station.waitForStarted(10000));
    station.write("1234\n1\nnew pass\nnew pass\n");
    // Closing the channel ends the program's input, so it cannot go on waiting for a further
    // answer.
    station.closeWriteChannel();
    ASSERT_TRUE(station.waitForFinished(30000));
    EXPECT_EQ(station.exitCode(), 0) << station.readAllStandardOutput().toStdString();

    // No user file was written beforehand, so finding one here means that the separate program
    // created it where this test looks for it.
    struct stat info {};
    ASSERT_EQ(stat(userFile().c_str(), &info), 0) << "the station's user file was created";
    OperatorScript script;
    // The operator's actions must be queued before GetLoginInformation is called, because that
    // call does not return until the login is done. It runs in this process and reads what the
    // other program stored.
    script.Then([] { EnterLogin("1234", "new pass"); });
    GetLoginInformation();
    EXPECT_EQ(gLoginLevel, 1);
    EXPECT_STREQ(gCurrOperator, "1234");
}

} // namespace
