// The shell's login state: the start-up and menu login, setting the state without the panel,
// and what a login change shows and tells the engine.
#include "login.h"
#include "login_internal.h"
#include "shell.h"

#include "engine_attributes.h"
#include "ui/userint.h"
#include "util/utility.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace {

// Shows the operator and his level, sets the buttons, the display's check marks and the
// engine attributes that depend on the level.
void ApplyLoginState() {
    const int main = gPanelHandle[TXGUI_MAIN];
    if (main > 0) {
        SetCtrlVal(main, TXGUI_MAIN_OPERATOR, gCurrOperator);
        // Nobody logged in has no level to show.
        const char *word = gCurrOperator[0] != '\0' ? UserLevelWord(gLoginLevel) : "";
        if (word != nullptr)
            SetCtrlVal(main, TXGUI_MAIN_LEVEL, word);
    }
    SetMainButtons();
    const bool operatorLevel = gLoginLevel == USER_LEVEL_OPERATOR;
    SetSeqDisplayCheckMode(operatorLevel ? 0 : 1);
    tx::SetEngineAttribute(TX_ATTR_SAVE_AFTER_FIX_PATHS, operatorLevel ? 0 : 2);
    tx::SetEngineAttribute(TX_ATTR_DB_CREATE_TABLES, operatorLevel ? 0 : 2);
    tx::SetEngineAttribute(TX_ATTR_DB_OPERATOR, static_cast<const char *>(gCurrOperator));
}

} // namespace

namespace login {

bool EnterProgramFolder() {
    std::error_code error;
    std::filesystem::create_directories(UserFolder(), error);
    std::filesystem::current_path(GetProjectDir(), error);
    return !error;
}

bool AppendLoginLog(const std::string &name) {
    const int fd = OpenStationFileForWriting(LoginLogPath(), O_APPEND, 0666);
    if (fd < 0)
        return false;
    const std::string line = name + ',' + DateStr() + ',' + TimeStr() + '\n';
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t written = ::write(fd, line.data() + done, line.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += static_cast<std::size_t>(written);
    }
    ::close(fd);
    return done == line.size();
}

} // namespace login

extern "C" {

int GetLoginInformation(void) {
    if (RunLoginPanel(1) != 0)
        return 0; // cancelled or the panel failed: nothing changes
    GetUserLogin(&gLoginLevel, gCurrOperator);
    ApplyLoginState();
    return 0;
}

int SetLoginInformation(int level, const char *name) {
    gLoginLevel = level;
    std::strncpy(gCurrOperator, name != nullptr ? name : "", SHELL_OPERATOR_LEN - 1);
    gCurrOperator[SHELL_OPERATOR_LEN - 1] = '\0';
    ApplyLoginState();
    return 0;
}

} // extern "C"

std::string login::LoginPanelFile() {
    return LOGIN_UIR_NAME;
}

std::string login::MainPanelFile() {
    return UIR_FILE_NAME;
}
