// The user editor: the users panel (TXGUI_USERS) with its add and edit popup (TXGUI_USEREDIT).
// Stored passwords are never shown or unscrambled; a new password is typed into a password field.
#include "login.h"
#include "login_internal.h"
#include "shell.h"

#include "ui/userint.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using login::UserFilePath;

// The level word the users panel shows: Root and unknown levels show nothing.
const char *ListedLevelWord(int level) {
    return level >= USER_LEVEL_DEVELOPER && level <= USER_LEVEL_OPERATOR ? UserLevelWord(level) : "";
}

// Waits for one of the given controls of the panel to be committed.
int WaitForCommit(int panel, std::initializer_list<int> controls) {
    for (;;) {
        int eventPanel = 0, control = 0;
        int event = GetUserEvent(1, &eventPanel, &control);
        if (event < 0)
            return 0; // no event loop to wait in: treated as Cancel / close
        if (event != EVENT_COMMIT || eventPanel != panel)
            continue;
        for (int wanted : controls)
            if (control == wanted)
                return control;
    }
}

// The add and edit popup; the handle, or a negative status.
int OpenEditPopup() {
    int edit = LoadPanel(0, login::MainPanelFile().c_str(), TXGUI_USEREDIT);
    if (edit < 0)
        return edit;
    SetPanelAttribute(edit, ATTR_CLOSE_CTRL, TXGUI_USEREDIT_CANCEL);
    SetPanelAttribute(edit, ATTR_LEFT, VAL_AUTO_CENTER);
    SetPanelAttribute(edit, ATTR_TOP, VAL_AUTO_CENTER);
    return edit;
}

// Runs the popup until OK or Cancel, then discards it; true for OK.
bool RunEditPopup(int edit, int focus) {
    InstallPopup(edit);
    SetActiveCtrl(edit, focus);
    return WaitForCommit(edit, {TXGUI_USEREDIT_OK, TXGUI_USEREDIT_CANCEL}) == TXGUI_USEREDIT_OK;
}

class UserEditor {
  public:
    explicit UserEditor(int panel) : panel_(panel) {}

    void Run() {
        int last = 0;
        for (;;) {
            ReadFile();
            if (last != TXGUI_USERS_LIST)
                RebuildList();
            ShowSelection();
            last = WaitForCommit(panel_, {TXGUI_USERS_LIST, TXGUI_USERS_ADD, TXGUI_USERS_DELETE,
                                          TXGUI_USERS_CLOSE, TXGUI_USERS_EDIT});
            switch (last) {
            case TXGUI_USERS_LIST:
                PickFromList();
                break;
            case TXGUI_USERS_ADD:
                Add();
                break;
            case TXGUI_USERS_DELETE:
                Delete();
                break;
            case TXGUI_USERS_EDIT:
                Edit();
                break;
            default:
                return; // close
            }
        }
    }

  private:
    void ReadFile() {
        if (login::ReadUserFile(UserFilePath(), records_))
            return;
        if (!openErrorShown_) // once: the first user may still be added, which creates the file
            MessagePopup("File Open Error", "Error in opening 'User.dat' file!");
        openErrorShown_ = true;
    }

    // The users are the records with a name, in file order; each entry keeps its own record.
    void RebuildList() {
        listed_.clear();
        ClearListCtrl(panel_, TXGUI_USERS_LIST);
        for (const UserRecord &record : records_) {
            if (record.loginName[0] == '\0')
                continue;
            listed_.push_back(record);
            InsertListItem(panel_, TXGUI_USERS_LIST, -1, record.loginName,
                           static_cast<int>(listed_.size() - 1));
        }
    }

    int Count() const { return static_cast<int>(listed_.size()); }

    void ShowSelection() {
        if (listed_.empty()) {
            SetCtrlVal(panel_, TXGUI_USERS_LEVEL, "");
            SetCtrlVal(panel_, TXGUI_USERS_PASSWORD, "");
            SetCtrlAttribute(panel_, TXGUI_USERS_DELETE, ATTR_VISIBLE, 0);
            return;
        }
        selected_ = std::clamp(selected_, 0, Count() - 1);
        CheckListItem(panel_, TXGUI_USERS_LIST, selected_, 1);
        SetCtrlIndex(panel_, TXGUI_USERS_LIST, selected_);
        SetCtrlVal(panel_, TXGUI_USERS_LEVEL, ListedLevelWord(listed_[selected_].level));
        SetCtrlVal(panel_, TXGUI_USERS_PASSWORD, "");
        SetCtrlAttribute(panel_, TXGUI_USERS_DELETE, ATTR_VISIBLE, 1);
    }

    int Current() const {
        int index = -1;
        GetCtrlIndex(panel_, TXGUI_USERS_LIST, &index);
        return index;
    }

    void PickFromList() {
        int current = Current();
        for (int i = 0; i < Count(); ++i)
            if (i != current)
                CheckListItem(panel_, TXGUI_USERS_LIST, i, 0);
        if (current >= 0)
            selected_ = current;
    }

    // Makes change to the users in the file as it is now, which another program may have changed
    // since this round read it. Popups come after the file's lock is released.
    void Write(const std::function<bool(std::vector<UserRecord> &users)> &change) {
        std::string why;
        const login::UserFileChange result = login::ChangeUserFile(change, &why);
        if (result == login::UserFileChange::kLocked || result == login::UserFileChange::kNotWritten)
            MessagePopup("File Write Error", ("Error in writing 'User.dat' file!\n" + why).c_str());
    }

    // Where the listed entry at position stands among the users now: the same position when it
    // still holds that name, else the first user of that name, else -1.
    static int Locate(const std::vector<UserRecord> &users, const UserRecord &entry, int position) {
        if (position < static_cast<int>(users.size()) &&
            std::strcmp(users[position].loginName, entry.loginName) == 0)
            return position;
        for (std::size_t i = 0; i < users.size(); ++i)
            if (std::strcmp(users[i].loginName, entry.loginName) == 0)
                return static_cast<int>(i);
        return -1;
    }

    void Add() {
        if (Count() >= USER_MAX_RECORDS) {
            SayFull();
            return;
        }
        int edit = OpenEditPopup();
        if (edit < 0)
            return;
        const bool ok = RunEditPopup(edit, TXGUI_USEREDIT_NAME);
        bool complete = false, full = false;
        UserRecord added{};
        if (ok) {
            std::string name;
            int level = USER_LEVEL_OPERATOR;
            GetCtrlVal(edit, TXGUI_USEREDIT_NAME, &name);
            GetCtrlVal(edit, TXGUI_USEREDIT_LEVEL, &level);
            name = name.substr(0, USER_NAME_SIZE - 1);
            std::string password = login::PasswordOf(edit, TXGUI_USEREDIT_PASSWORD);
            complete = !name.empty() && !password.empty();
            if (!complete)
                MessagePopup("Incomplete User Data", "You must enter a user badge number and/or password.");
            else
                added = login::MakeUserRecord(name, login::Scramble(password, login::PasswordKey()), level);
            login::Forget(password);
        }
        DiscardPanel(edit);
        if (!ok)
            return;
        // After OK the last user is selected: the new one when it was added.
        Write([&](std::vector<UserRecord> &users) {
            full = complete && users.size() >= USER_MAX_RECORDS;
            if (complete && !full)
                users.push_back(added);
            selected_ = static_cast<int>(users.size()) - 1;
            return complete && !full;
        });
        if (full)
            SayFull();
    }

    static void SayFull() {
        MessagePopup("Maximum User Condition", "You must delete at least one user before adding more.");
    }

    // Deletes the checked user, the one the question names.
    void Delete() {
        if (listed_.empty() ||
            !ConfirmPopup("Delete User", "Are you sure you want to delete the checked user?"))
            return;
        const UserRecord gone = listed_[selected_];
        const int position = selected_;
        Write([&](std::vector<UserRecord> &users) {
            const int at = Locate(users, gone, position);
            if (at >= 0)
                users.erase(users.begin() + at);
            // The position stays, or moves up from the end.
            selected_ = std::min(position, std::max(static_cast<int>(users.size()) - 1, 0));
            return at >= 0;
        });
    }

    void Edit() {
        const int current = Current();
        if (current < 0 || current >= Count())
            return;
        int edit = OpenEditPopup();
        if (edit < 0)
            return;
        const UserRecord entry = listed_[current];
        SetCtrlVal(edit, TXGUI_USEREDIT_NAME, entry.loginName);
        SetCtrlAttribute(edit, TXGUI_USEREDIT_NAME, ATTR_CTRL_MODE, VAL_INDICATOR);
        SetCtrlVal(edit, TXGUI_USEREDIT_LEVEL, static_cast<int>(entry.level));
        const bool ok = RunEditPopup(edit, TXGUI_USEREDIT_PASSWORD);
        bool complete = false;
        UserRecord changed{};
        if (ok) {
            int level = entry.level;
            GetCtrlVal(edit, TXGUI_USEREDIT_LEVEL, &level);
            std::string password = login::PasswordOf(edit, TXGUI_USEREDIT_PASSWORD);
            complete = !password.empty();
            if (!complete)
                MessagePopup("Incomplete User Data", "You must enter a user password.");
            else
                changed = login::MakeUserRecord(entry.loginName,
                                                login::Scramble(password, login::PasswordKey()), level);
            login::Forget(password);
        }
        DiscardPanel(edit);
        if (!ok)
            return;
        // The edited entry stays selected.
        Write([&](std::vector<UserRecord> &users) {
            const int at = Locate(users, entry, current);
            selected_ = at >= 0 ? at : current;
            if (!complete || at < 0)
                return false;
            users[at] = changed;
            return true;
        });
    }

    int panel_;
    int selected_ = 0;
    bool openErrorShown_ = false;
    std::vector<UserRecord> records_; // as read from the file at the top of each round
    std::vector<UserRecord> listed_;  // one record per list entry, in list order
};

} // namespace

extern "C" {

int EditUsers(void) {
    int panel = LoadPanel(0, login::MainPanelFile().c_str(), TXGUI_USERS);
    if (panel < 0)
        return 0;
    SetPanelAttribute(panel, ATTR_CLOSE_CTRL, TXGUI_USERS_CLOSE);
    SetPanelAttribute(panel, ATTR_LEFT, VAL_AUTO_CENTER);
    SetPanelAttribute(panel, ATTR_TOP, VAL_AUTO_CENTER);
    InstallPopup(panel);
    UserEditor(panel).Run();
    DiscardPanel(panel);
    return 0;
}

} // extern "C"
