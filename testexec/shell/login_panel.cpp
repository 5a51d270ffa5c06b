// The login panel (panel 1 of "txloginu.uir"): the check against the user file, the login log,
// and the login state of the shell. The password field is the toolkit's password entry.
#include "login.h"
#include "login_internal.h"
#include "shell.h"

#include "ui/userint.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

int sLoginPanel = 0; // handle while loaded
bool sShownAsPopup = false;
bool sLoopRunning = false; // the nested event loop of RunLoginPanel
bool sCancelled = false;
std::string sLastName; // last login name read from the panel, shown again next time
int sLastLevel = -1;   // level found by the last check

const CallbackEntry kLoginCallbacks[] = {{"LoginCallback", &LoginCallback}};

// Ends the panel's run: the nested loop when it runs, else the panel itself.
void EndLoginPanel() {
    if (sLoopRunning)
        QuitUserInterface(0);
    else
        DiscardLoginPanel();
}

} // namespace

std::string login::PasswordOf(int panel, int control) {
    std::string password;
    GetCtrlVal(panel, control, &password);
    return password.substr(0, USER_PASSWORD_MAX);
}

void login::Forget(std::string &password) {
    std::fill(password.begin(), password.end(), '\0');
    password.clear();
}

int login::LoginCheck(const std::string &name, const std::string &password) {
    sLastName = name.substr(0, LOGIN_NAME_MAX);
    std::vector<UserRecord> records;
    ReadUserFile(UserFilePath(), records); // a missing file counts as no records
    const std::string scrambled = Scramble(password, PasswordKey());
    int level = 0;
    bool matched = false;
    for (const UserRecord &record : records) {
        if (sLastName == record.loginName && std::strcmp(scrambled.c_str(), record.password) == 0) {
            level = record.level;
            matched = true;
            std::strncpy(LoggedInOp, sLastName.c_str(), SHELL_OPERATOR_LEN - 1);
            LoggedInOp[SHELL_OPERATOR_LEN - 1] = '\0';
            break;
        }
    }
    if (!matched || level < 1 || level > 3) {
        LoggedInOp[0] = '\0';
        level = 0;
        MessagePopup("LOGIN FAILED", "Your login name (badge number) and/or password is not valid.");
    }
    EnterProgramFolder();
    AppendLoginLog(sLastName);
    sLastLevel = level;
    return level;
}

extern "C" {

int LoadLoginPanel(void) {
    DiscardLoginPanel(); // never two at once
    RegisterCallbacks(kLoginCallbacks, 1);
    int panel = LoadPanel(0, login::LoginPanelFile().c_str(), TXLOGIN_PANEL);
    if (panel < 0)
        return panel;
    sLoginPanel = panel;
    SetPanelAttribute(panel, ATTR_LEFT, VAL_AUTO_CENTER);
    SetPanelAttribute(panel, ATTR_TOP, VAL_AUTO_CENTER);
    SetPanelAttribute(panel, ATTR_CLOSE_CTRL, TXLOGIN_PANEL_CANCEL);
    return 0;
}

int DisplayLoginPanel(int popup) {
    int status = popup ? InstallPopup(sLoginPanel) : DisplayPanel(sLoginPanel);
    if (status < 0)
        return status;
    sShownAsPopup = popup != 0;
    SetCtrlVal(sLoginPanel, TXLOGIN_PANEL_NAME, sLastName);
    SetCtrlVal(sLoginPanel, TXLOGIN_PANEL_PASSWORD, "");
    SetActiveCtrl(sLoginPanel, TXLOGIN_PANEL_NAME);
    return 0;
}

int DiscardLoginPanel(void) {
    if (sLoginPanel <= 0)
        return 0;
    sShownAsPopup = false;
    int status = DiscardPanel(sLoginPanel); // removes the popup too
    sLoginPanel = 0;
    return status < 0 ? status : 0;
}

int RunLoginPanel(int load) {
    if (load) {
        if (int status = LoadLoginPanel(); status < 0)
            return status;
        if (int status = DisplayLoginPanel(1); status < 0) {
            DiscardLoginPanel();
            return status;
        }
    }
    sLoopRunning = true;
    sCancelled = false;
    int wasWaiting = SetWaitCursor(0);
    RunUserInterface();
    SetWaitCursor(wasWaiting);
    sLoopRunning = false;
    DiscardLoginPanel();
    return sCancelled ? -1 : 0;
}

int LoginCallback(int panel, int control, int event, void *, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    if (control == TXLOGIN_PANEL_OK) {
        std::string name;
        GetCtrlVal(panel, TXLOGIN_PANEL_NAME, &name);
        std::string password = login::PasswordOf(panel, TXLOGIN_PANEL_PASSWORD);
        int level = login::LoginCheck(name, password);
        login::Forget(password);
        if (level < 1) {
            SetCtrlVal(panel, TXLOGIN_PANEL_NAME, sLastName);
            SetCtrlVal(panel, TXLOGIN_PANEL_PASSWORD, "");
            SetActiveCtrl(panel, TXLOGIN_PANEL_PASSWORD);
            return 0;
        }
        EndLoginPanel();
    } else if (control == TXLOGIN_PANEL_CANCEL) {
        sCancelled = true;
        EndLoginPanel();
    }
    return 0;
}

int GetUserLogin(int *level, char *name) {
    if (level != nullptr)
        *level = sLastLevel;
    if (name != nullptr) {
        std::strncpy(name, sLastName.c_str(), LOGIN_NAME_MAX);
        name[LOGIN_NAME_MAX] = '\0';
    }
    return 0;
}

} // extern "C"
