// The station's start-up and shut-down around the main event loop.
#include "add_user_command.h"
#include "hand_off_path.h"
#include "login.h"
#include "shell.h"
#include "shell_globals.h"
#include "shell_internal.h"
#include "shell_paths.h"

#include "testexec.h"
#include "ui/userint.h"
#include "util/utility.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The sequence path an outside launcher left in the hand-off file: read once, after the start-up
// login and only while someone is logged in, then deleted.
void OpenHandOffSequence() {
    const std::string file = shell::HandOffFile();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) || gCurrOperator[0] == '\0')
        return;
    std::string path;
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return;
        char bytes[shell::kHandOffMaxBytes];
        in.read(bytes, shell::kHandOffMaxBytes);
        path = shell::HandOffPath(std::string_view(bytes, static_cast<size_t>(in.gcount())));
        ProcessSystemEvents();
    }
    std::filesystem::remove(file, ec);
    UserOpenSequence(path.c_str(), 0);
}

// A station whose waits are scaled (tests, the simulated demo) says so, so that a shortened
// calibration is never taken for a real one.
std::string ShortenedWaitsNotice() {
    const double scale = TimeScale();
    if (scale == kDefaultTimeScale)
        return {};
    char text[128];
    std::snprintf(text, sizeof text, "TIME SCALE %g: scaled waits, no valid calibration", scale);
    return text;
}

void MarkShortenedWaitsInTitle() {
    const std::string notice = ShortenedWaitsNotice();
    if (notice.empty())
        return;
    std::string title;
    GetPanelAttribute(shell::MainPanel(), ATTR_TITLE, &title);
    SetPanelAttribute(shell::MainPanel(), ATTR_TITLE, (title + " -- " + notice).c_str());
}

// A station whose user file lets nobody log in says so on the terminal before its window
// opens, with the command that adds the first user.
void SayWhenNobodyCanLogIn(const char *program) {
    const std::filesystem::path file = login::UserFilePath();
    std::vector<UserRecord> records;
    login::ReadUserFile(file, records); // a missing file has no users
    for (const UserRecord &record : records)
        if (record.loginName[0] != '\0' && record.level >= USER_LEVEL_DEVELOPER &&
            record.level <= USER_LEVEL_OPERATOR)
            return;
    std::cerr << "This station has no user yet (user file " << file.string() << "): nobody can log in.\n"
              << "Add the first user on the terminal with:\n    " << program << " --add-user\n";
}

} // namespace

namespace shell {

void OpenHandOffFile() {
    OpenHandOffSequence();
}

} // namespace shell

int CalStationMain(int &argc, char **argv) {
    // The first user of a station is added on the terminal, without any window.
    if (argc == 2 && std::string(argv[1]) == "--add-user")
        return login::AddUserCommand(std::cin, std::cout);
    if (const std::string notice = ShortenedWaitsNotice(); !notice.empty())
        std::cerr << "Station setting \"" << kTimeScaleKey << "\": " << notice << ".\n";
    SayWhenNobodyCanLogIn(argc > 0 ? argv[0] : "CalStation");
    if (InitUserInterface(argc, argv) != 0)
        return -1;
    if (tx::SetEngineAttribute(TX_ATTR_ENGINE_UIR_DIR, shell::EnginePanelFolder()) != 0) {
        MessagePopup("Test Executive Exit Error", TX_GetErrorString(TX_ERR_UIR_FILES));
        return 0;
    }
    const int openStatus = TX_OpenEngine();
    if (openStatus != 0) {
        MessagePopup("Test Executive Init Error", TX_GetErrorString(openStatus));
    } else {
        RT_OpenRptManager();
        VIEW_OpenViewManager();
        gTopLevelSeqId = -1;
        gCurrRunningSeqId = -1;
        gCurrSeqFile[0] = '\0';
        gTxState = TX_STATE_NO_SEQUENCE;
        if (BuildTXUIR() != 0) {
            MessagePopup("Test Executive Launch Failure",
                         "The Test Executive failed to initialize the User Interface, exiting...");
        } else {
            for (int i = 1; i < argc && argv[i] != nullptr; ++i)
                UserOpenSequence(argv[i], 1);
            TestMenu();
            SelfTestMenu();
            InstrHelpMenu();
            MarkShortenedWaitsInTitle();
            shell::OpenHandOffFile();
            RunUserInterface();
            DiscardTXUIR();
        }
    }
    VIEW_CloseViewManager();
    RT_CloseRptManager();
    if (const int status = TX_CloseEngine(); status != 0)
        MessagePopup("Test Executive Exit Error", TX_GetErrorString(status));
    return openStatus;
}
