// The user editor: the users panel (TXGUI_USERS) with its add and edit popup (TXGUI_USEREDIT).
// Stored passwords are never shown or unscrambled; a new password is typed into a password field.
#include "login.h"
#include "login_internal.h"
#include "shell.h"

#include "ui/userint.h"

#include <algorithm>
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

    // The listed users' records over the start of the file, then empty records over the slots
    // that users left, so that no user is listed twice and the file keeps its length.
    void Write() {
        std::vector<UserRecord> out = listed_;
        while (out.size() < records_.size())
            out.push_back(UserRecord{});
        if (std::string why; !login::WriteUserRecords(UserFilePath(), out, &why))
            MessagePopup("File Write Error", ("Error in writing 'User.dat' file!\n" + why).c_str());
    }

    void Add() {
        if (Count() >= USER_MAX_RECORDS) {
            MessagePopup("Maximum User Condition", "You must delete at least one user before adding more.");
            return;
        }
        int edit = OpenEditPopup();
        if (edit < 0)
            return;
        const bool ok = RunEditPopup(edit, TXGUI_USEREDIT_NAME);
        if (ok) {
            std::string name;
            int level = USER_LEVEL_OPERATOR;
            GetCtrlVal(edit, TXGUI_USEREDIT_NAME, &name);
            GetCtrlVal(edit, TXGUI_USEREDIT_LEVEL, &level);
            name = name.substr(0, USER_NAME_SIZE - 1);
            std::string password = login::PasswordOf(edit, TXGUI_USEREDIT_PASSWORD);
            if (name.empty() || password.empty()) {
                MessagePopup("Incomplete User Data", "You must enter a user badge number and/or password.");
            } else {
                listed_.push_back(
                    login::MakeUserRecord(name, login::Scramble(password, login::PasswordKey()), level));
                InsertListItem(panel_, TXGUI_USERS_LIST, -1, name.c_str(), Count() - 1);
            }
            login::Forget(password);
        }
        DiscardPanel(edit);
        if (ok) {
            selected_ = Count() - 1;
            Write();
        }
    }

    // Deletes the checked user, the one the question names.
    void Delete() {
        if (listed_.empty() ||
            !ConfirmPopup("Delete User", "Are you sure you want to delete the checked user?"))
            return;
        listed_.erase(listed_.begin() + selected_);
        DeleteListItem(panel_, TXGUI_USERS_LIST, selected_, 1);
        if (selected_ >= Count() && selected_ > 0)
            --selected_;
        Write();
    }

    void Edit() {
        const int current = Current();
        if (current < 0 || current >= Count())
            return;
        int edit = OpenEditPopup();
        if (edit < 0)
            return;
        UserRecord &record = listed_[current];
        SetCtrlVal(edit, TXGUI_USEREDIT_NAME, record.loginName);
        SetCtrlAttribute(edit, TXGUI_USEREDIT_NAME, ATTR_CTRL_MODE, VAL_INDICATOR);
        SetCtrlVal(edit, TXGUI_USEREDIT_LEVEL, static_cast<int>(record.level));
        const bool ok = RunEditPopup(edit, TXGUI_USEREDIT_PASSWORD);
        if (ok) {
            int level = record.level;
            GetCtrlVal(edit, TXGUI_USEREDIT_LEVEL, &level);
            std::string password = login::PasswordOf(edit, TXGUI_USEREDIT_PASSWORD);
            if (password.empty()) {
                MessagePopup("Incomplete User Data", "You must enter a user password.");
            } else {
                record = login::MakeUserRecord(record.loginName,
                                               login::Scramble(password, login::PasswordKey()), level);
            }
            login::Forget(password);
        }
        DiscardPanel(edit);
        if (ok) {
            selected_ = current;
            Write();
        }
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
