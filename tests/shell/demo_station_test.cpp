// The demo station of the start script: its preparation without the window, then the station's
// login panel against the prepared home, where the printed demo user logs in.
#include "login_fixture.h"

#include <QProcess>
#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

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

TEST(DemoStation, PreparedHomeLetsThePrintedUserLogInAndPointsAtRunningSimulators) {
    const std::string program = testsupport::BuildDir() + "/apps/CalStation";
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "no CalStation program in " << program;
    testsupport::TempDir dir;
    const std::string home = dir.file("demo");
    QProcess demo;
    demo.start("/usr/bin/python3",
               {QString::fromStdString(testsupport::SourceDir() + "/scripts/demo_station.py"), "--no-window",
                "--build", QString::fromStdString(testsupport::BuildDir()), "--home",
                QString::fromStdString(home)});
    ASSERT_TRUE(demo.waitForStarted(10000));
    std::string printed;
    while (printed.find("ready\n") == std::string::npos && demo.waitForReadyRead(30000))
        printed += demo.readAllStandardOutput().toStdString();
    ASSERT_NE(printed.find("ready\n"), std::string::npos)
        << printed << demo.readAllStandardError().toStdString();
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

    demo.closeWriteChannel(); // the script stops its simulators and ends
    ASSERT_TRUE(demo.waitForFinished(30000));
    EXPECT_EQ(demo.exitCode(), 0);
}

} // namespace
