// The start script and its demo station: what the script builds, the demo's preparation without
// the window (the station's login panel against the prepared home, where the printed demo user
// logs in; an earlier demo's results kept), and the station's word on a home without users.
#include "login_fixture.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <arpa/inet.h>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <regex>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using logintest::EnterLogin;
using ui_testing::OperatorScript;

// True when something listens on the loopback port.
bool Listening(long port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool open = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return open;
}

// Points CALSTATION_HOME at a folder for the life of the object.
class HomeAt {
  public:
    explicit HomeAt(const std::string &home) {
        if (const char *old = std::getenv("CALSTATION_HOME"))
            previous_ = old;
        setenv("CALSTATION_HOME", home.c_str(), 1);
    }
    ~HomeAt() { setenv("CALSTATION_HOME", previous_.c_str(), 1); }

  private:
    std::string previous_;
};

std::string StationProgram() {
    return testsupport::BuildDir() + "/apps/CalStation";
}

// The demo's preparation without the window (scripts/demo_station.py --no-window) on a home: it
// keeps its simulators running until its standard input closes.
class DemoPreparation {
  public:
    explicit DemoPreparation(const std::string &home) {
        process_.start("/usr/bin/python3",
                       {QString::fromStdString(testsupport::SourceDir() + "/scripts/demo_station.py"),
                        "--no-window", "--build", QString::fromStdString(testsupport::BuildDir()), "--home",
                        QString::fromStdString(home)});
        if (!process_.waitForStarted(10000))
            return;
        while (printed_.find("ready\n") == std::string::npos && process_.waitForReadyRead(30000))
            printed_ += process_.readAllStandardOutput().toStdString();
    }
    ~DemoPreparation() { finish(); }

    bool ready() const { return printed_.find("ready\n") != std::string::npos; }
    const std::string &printed() const { return printed_; }
    std::string errors() { return process_.readAllStandardError().toStdString(); }
    // Closes its standard input: the script stops its simulators and ends; its exit code.
    int finish() {
        if (process_.state() != QProcess::NotRunning) {
            process_.closeWriteChannel();
            if (!process_.waitForFinished(30000))
                process_.kill();
        }
        return process_.exitCode();
    }

  private:
    QProcess process_;
    std::string printed_;
};

TEST(DemoStation, PreparedHomeLetsThePrintedUserLogInAndPointsAtRunningSimulators) {
    if (!fs::exists(StationProgram()))
        GTEST_SKIP() << "no CalStation program in " << StationProgram();
    testsupport::TempDir dir;
    const std::string home = dir.file("demo");
    DemoPreparation demo(home);
    ASSERT_TRUE(demo.ready()) << demo.printed() << demo.errors();
    const std::string printed = demo.printed();
    // "Log in as <name>, password <password> (level Developer)."
    const std::string::size_type at = printed.find("Log in as ");
    ASSERT_NE(at, std::string::npos) << printed;
    std::istringstream line(printed.substr(at + 10));
    std::string name, word, password;
    line >> name >> word >> password;
    ASSERT_TRUE(!name.empty() && name.back() == ',' && word == "password" && !password.empty()) << printed;
    name.pop_back();

    {
        HomeAt station(home);
        EXPECT_EQ(settings::GetDouble("time.scale", 1.0), 0.02);
        // The simulators listen where the settings say.
        for (const char *key : {"uut.port", "calfiles.ftp_port"})
            EXPECT_TRUE(Listening(settings::GetInt(key, 0))) << key;

        const std::filesystem::path startDir = std::filesystem::current_path();
        const std::string uir = testsupport::SourceDir() + "/uir/";
        const std::string savedMain = UIR_FILE_NAME, savedLogin = LOGIN_UIR_NAME;
        UIR_FILE_NAME = uir + "txgui.uir";
        LOGIN_UIR_NAME = uir + "txloginu.uir";
        SetLoginInformation(-1, "");
        OperatorScript script;
        script.Then([&] { EnterLogin(name, password); });
        GetLoginInformation();
        EXPECT_EQ(gLoginLevel, USER_LEVEL_DEVELOPER);
        EXPECT_EQ(std::string(gCurrOperator), name);
        std::filesystem::current_path(startDir);
        UIR_FILE_NAME = savedMain;
        LOGIN_UIR_NAME = savedLogin;
    }

    EXPECT_EQ(demo.finish(), 0);
}

TEST(DemoStation, ANewPreparationKeepsTheEarlierDemosReportsAndResultFiles) {
    if (!fs::exists(StationProgram()))
        GTEST_SKIP() << "no CalStation program in " << StationProgram();
    testsupport::TempDir dir;
    const fs::path home = dir.path() / "demo";
    const std::vector<std::string> results = {"Test Report/1234567.rpt", "calibration/7351_Cals/1234567.zip",
                                              "calibration/KORA Calibration/GEN TR/TR_0_1234567.txt"};
    {
        DemoPreparation first(home.string());
        ASSERT_TRUE(first.ready()) << first.printed() << first.errors();
    }
    for (const std::string &result : results) {
        fs::create_directories((home / result).parent_path());
        testsupport::WriteFileBytes((home / result).string(), "from the first demo\n");
    }
    auto earlierHomes = [&] {
        std::vector<fs::path> kept;
        for (const fs::directory_entry &entry : fs::directory_iterator(dir.path()))
            if (entry.is_directory() && entry.path() != home &&
                entry.path().filename().string().rfind("demo-", 0) == 0)
                kept.push_back(entry.path());
        return kept;
    };

    DemoPreparation second(home.string());
    ASSERT_TRUE(second.ready()) << second.printed() << second.errors();
    const std::vector<fs::path> kept = earlierHomes();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(second.printed().find(kept[0].string()), std::string::npos) << second.printed();
    for (const std::string &result : results) {
        EXPECT_EQ(testsupport::ReadFileBytes((kept[0] / result).string()), "from the first demo\n") << result;
        EXPECT_FALSE(fs::exists(home / result)) << result; // the new demo starts without them
    }
    EXPECT_EQ(second.finish(), 0);

    // A demo that produced nothing is not kept.
    DemoPreparation third(home.string());
    ASSERT_TRUE(third.ready()) << third.printed() << third.errors();
    EXPECT_EQ(earlierHomes(), kept);
}

// The start script builds the target it names for the build: the station program with its panel
// files and calibration sequences, and no test.
TEST(StartScript, BuildsTheStationProgramWithItsFilesAndNoTest) {
    const std::string build = testsupport::BuildDir();
    if (!fs::exists(build + "/build.ninja"))
        GTEST_SKIP() << "no Ninja build in " << build;
    std::ifstream script(testsupport::SourceDir() + "/scripts/start");
    const std::string text((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
    std::smatch target;
    ASSERT_TRUE(std::regex_search(text, target, std::regex("CALSTATION_BUILD_TARGET=(\\S+)")))
        << "the start script names no build target";

    QProcess ninja;
    ninja.start("ninja", {"-C", QString::fromStdString(build), "-t", "commands",
                          QString::fromStdString(target[1].str())});
    ASSERT_TRUE(ninja.waitForFinished(60000));
    ASSERT_EQ(ninja.exitCode(), 0) << ninja.readAllStandardError().toStdString();
    const std::string commands = ninja.readAllStandardOutput().toStdString();
    for (const char *needed : {"-o apps/CalStation ", "uir/txgui.uir", "sequences/KORA_Cal_v13_1.squ"})
        EXPECT_NE(commands.find(needed), std::string::npos) << needed;
    for (const char *unwanted : {" tests/", "gtest", "CalStationLegacy"})
        EXPECT_EQ(commands.find(unwanted), std::string::npos) << unwanted;
}

// Started on a home whose user file lets nobody log in, the station says so on its terminal,
// with the command that adds the first user, before the login panel waits for a login.
TEST(StationStart, AHomeWithoutUsersIsToldOnTheTerminalHowToAddTheFirst) {
    if (!fs::exists(StationProgram()))
        GTEST_SKIP() << "no CalStation program in " << StationProgram();
    for (const bool rootOnly : {false, true}) {
        testsupport::ScopedStationHome home;
        if (rootOnly) { // a Root record cannot log in through the login panel
            ASSERT_TRUE(login::WriteUserRecords(login::UserFilePath(),
                                                {login::MakeUserRecord("root", "x", USER_LEVEL_ROOT)}));
        }
        QProcess station;
        station.setProcessChannelMode(QProcess::MergedChannels);
        station.start(QString::fromStdString(StationProgram()), {});
        ASSERT_TRUE(station.waitForStarted(10000));
        std::string said;
        const QDeadlineTimer deadline(30000);
        while (said.find("--add-user\n") == std::string::npos &&
               station.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            said += station.readAllStandardOutput().toStdString();
        station.kill();
        station.waitForFinished(10000);
        EXPECT_NE(said.find("This station has no user yet"), std::string::npos) << said;
        EXPECT_NE(said.find(StationProgram() + " --add-user\n"), std::string::npos) << said;
    }
}

} // namespace
