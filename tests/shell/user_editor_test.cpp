// The user editor on its panels, driven through the operator script and the popup responder.
#include "login_fixture.h"

#include "add_user_command.h"
#include "login_internal.h"

#include <sstream>

namespace {

using logintest::LoginTest;
using logintest::User;
using ui_testing::CommitControl;
using ui_testing::CtrlText;
using ui_testing::OperatorScript;
using ui_testing::PopupResponder;

// Tests the user editor by queuing operator actions first and then calling EditUsers(), inside
// which the queued actions run until one of them closes the users panel. The helpers below only
// add to that queue, so each action looks its panel up when it runs, and a lookup gives 0 while
// the panel is not open. Answers for message popups are queued beforehand in the order the popups
// will appear. After EditUsers() returns, the tests check the popup texts, read the user file back
// and try logins against it.
int UsersPanel() {
    return ui_testing::FindPanelByResource(TXGUI_USERS);
}
int EditPanel() {
    return ui_testing::FindPanelByResource(TXGUI_USEREDIT);
}

// Sends the password key by key, so the panel's own key handling collects it instead of a value
// being set directly. The cast keeps a character above 127 from turning into a negative key code.
// A failed key leaves only this helper; the calling action goes on.
void TypeEditPassword(const std::string &password) {
    for (char ch : password)
        ASSERT_EQ(ui_testing::PressKey(EditPanel(), TXGUI_USEREDIT_PASSWORD, static_cast<unsigned char>(ch)),
                  0);
}

// Operator actions: press a button of the users panel, then fill and close the popup.
void Press(OperatorScript &script, int control) {
    // The control id is captured by value because the action runs long after Press has returned.
    script.Then([control] { ASSERT_EQ(CommitControl(UsersPanel(), control), 0) << UILLastErrorDetail(); });
}
// Queues four actions: open the popup, enter the name, enter password and level, press OK. The
// lambdas copy the arguments, since the callers' temporary strings are gone when the actions run.
// Name and password may be empty, which the test for incomplete data uses to provoke a refusal.
void AddUser(OperatorScript &script, const std::string &name, const std::string &password, int level) {
    Press(script, TXGUI_USERS_ADD);
    // One commit per action: the editor takes the operator's commits one by one.
    script
        .Then([=] {
            ASSERT_EQ(ui_testing::OperatorSetValue(EditPanel(), TXGUI_USEREDIT_NAME, name.c_str()), 0);
        })
        .Then([=] {
            TypeEditPassword(password);
            ASSERT_EQ(ui_testing::OperatorSetValue(EditPanel(), TXGUI_USEREDIT_LEVEL, level), 0);
        })
        .Then([] { ASSERT_EQ(CommitControl(EditPanel(), TXGUI_USEREDIT_OK), 0); });
}
void Close(OperatorScript &script) {
    Press(script, TXGUI_USERS_CLOSE);
}

class UserEditorTest : public LoginTest {
  protected:
    // Keeps file order and includes empty records, so a slot freed by a delete shows up as "".
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const UserRecord &r : readUsers())
            out.push_back(r.loginName);
        return out;
    }
    // Checks the level a name and password log in with (0: refused, with the failure popup).
    static void expectLogin(const std::string &name, const std::string &password, int level) {
        // Several logins are checked per test through the same line below; the trace tells which
        // pair failed.
        SCOPED_TRACE("login " + name + " / " + password);
        PopupResponder popups;
        if (level == 0)
            popups.Ok();
        EXPECT_EQ(login::LoginCheck(name, password), level);
    }
};

TEST_F(UserEditorTest, FirstUsersAreAddedWithoutAFileAndCanLogIn) {
    PopupResponder popups;
    popups.Ok(); // "File Open Error", once
    OperatorScript script;
    script.Then([] {
        EXPECT_FALSE(ui_testing::CtrlVisible(UsersPanel(), TXGUI_USERS_DELETE));
        EXPECT_EQ(CtrlText(UsersPanel(), TXGUI_USERS_LEVEL), "");
    });
    Press(script, TXGUI_USERS_LIST); // nothing to pick
    AddUser(script, "4711", "alpha", USER_LEVEL_DEVELOPER);
    AddUser(script, "1234", "beta", USER_LEVEL_TECHNICIAN);
    script.Then([] {
        int users = UsersPanel();
        // The starting values differ from the expected 2, 1 and 1, so a getter that fails without
        // filling its variable makes a check fail.
        int count = 0, index = -1, checked = 0;
        GetNumListItems(users, TXGUI_USERS_LIST, &count);
        GetCtrlIndex(users, TXGUI_USERS_LIST, &index);
        IsListItemChecked(users, TXGUI_USERS_LIST, 1, &checked);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(index, 1) << "the new user is selected";
        EXPECT_EQ(checked, 1);
        EXPECT_EQ(CtrlText(users, TXGUI_USERS_LEVEL), "Technician");
        EXPECT_EQ(CtrlText(users, TXGUI_USERS_PASSWORD), "");
        EXPECT_TRUE(ui_testing::CtrlVisible(users, TXGUI_USERS_DELETE));
        // EditUsers() returns only once the users panel is closed, so each script must end with
        // this press.
        ASSERT_EQ(CommitControl(users, TXGUI_USERS_CLOSE), 0);
    });
    EXPECT_EQ(EditUsers(), 0);
    EXPECT_EQ(popups.Records()[0].title, "File Open Error");
    EXPECT_EQ(popups.Records()[0].text, "Error in opening 'User.dat' file!");
    EXPECT_EQ(UsersPanel(), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"4711", "1234"}));
    expectLogin("4711", "alpha", 1);
    expectLogin("1234", "beta", 2);
    // The file holds the password scrambled, so its plain text must not be found anywhere in the
    // bytes.
    EXPECT_EQ(testsupport::ReadFileBytes(userFile()).find("alpha"), std::string::npos);
}

TEST_F(UserEditorTest, TwentySixthUserIsRefusedAndADeletedSlotIsReused) {
    std::vector<User> users;
    // u0 to u24 fill all 25 records that the file reader accepts.
    for (int i = 0; i < 25; ++i)
        users.push_back({"u" + std::to_string(i), "pw", 3});
    writeUsers(users);
    PopupResponder popups;
    // Ok answers the refusal of the 26th user, Yes the delete question that comes later.
    popups.Ok().Yes();
    OperatorScript script;
    Press(script, TXGUI_USERS_ADD); // refused with a message, no popup panel
    script.Then([] {
        EXPECT_EQ(EditPanel(), 0);
        int users = UsersPanel();
        ASSERT_EQ(ui_testing::OperatorSelectIndex(users, TXGUI_USERS_LIST, 24), 0);
        ASSERT_EQ(ui_testing::OperatorToggleCheck(users, TXGUI_USERS_LIST, 24), 0);
    });
    Press(script, TXGUI_USERS_DELETE);
    // Deleting index 24 leaves no entry at that position, so the selection falls back to index 23.
    script.Then(
        [] { EXPECT_EQ(CtrlText(UsersPanel(), TXGUI_USERS_LIST), "u23") << "moved up from the end"; });
    AddUser(script, "new", "pw2", USER_LEVEL_OPERATOR);
    Close(script);
    EXPECT_EQ(EditUsers(), 0);
    EXPECT_EQ(popups.Records()[0].title, "Maximum User Condition");
    EXPECT_EQ(popups.Records()[0].text, "You must delete at least one user before adding more.");
    EXPECT_EQ(popups.Records()[1].title, "Delete User");
    EXPECT_EQ(popups.Records()[1].text, "Are you sure you want to delete the checked user?");
    std::vector<std::string> now = names();
    // The count must hold before entries 23 and 24 are read. It is 25 again because "new" took the
    // slot freed by u24.
    ASSERT_EQ(now.size(), 25u);
    EXPECT_EQ(now[23], "u23");
    EXPECT_EQ(now[24], "new");
    expectLogin("u24", "pw", 0);
}

TEST_F(UserEditorTest, DeleteKeepsTheFileLengthEndsInAnEmptyRecordAndKeepsEachUsersPassword) {
    // Two users share a name but differ in password and level, so a delete that mixed up records
    // by name would show in the logins below.
    writeUsers({{"dup", "one", 1}, {"dup", "two", 2}, {"gone", "pw", 3}, {"last", "pw", 3}});
    PopupResponder popups;
    popups.Yes();
    OperatorScript script;
    script.Then([] {
        int users = UsersPanel();
        ASSERT_EQ(ui_testing::OperatorSelectIndex(users, TXGUI_USERS_LIST, 2), 0);
        ASSERT_EQ(ui_testing::OperatorToggleCheck(users, TXGUI_USERS_LIST, 2), 0);
    });
    script.Then([] {
        int checked = 1;
        IsListItemChecked(UsersPanel(), TXGUI_USERS_LIST, 0, &checked);
        EXPECT_EQ(checked, 0) << "one check mark: the picked entry";
        EXPECT_EQ(CtrlText(UsersPanel(), TXGUI_USERS_LEVEL), "Operator");
    });
    Press(script, TXGUI_USERS_DELETE);
    // "last" moves from index 3 to index 2, where "gone" was, and the selection stays at 2.
    script.Then([] { EXPECT_EQ(CtrlText(UsersPanel(), TXGUI_USERS_LIST), "last") << "the position stays"; });
    Close(script);
    EXPECT_EQ(EditUsers(), 0);
    // Four records of 56 bytes, 224 in all: the delete moves records up and blanks the last one
    // without shortening the file.
    EXPECT_EQ(testsupport::ReadFileBytes(userFile()).size(), 4u * 56u);
    std::vector<UserRecord> records = readUsers();
    EXPECT_EQ(names(), (std::vector<std::string>{"dup", "dup", "last", ""}));
    EXPECT_STREQ(records[3].password, "");
    EXPECT_EQ(records[3].level, 0);
    expectLogin("dup", "one", 1);
    expectLogin("dup", "two", 2);
    expectLogin("", "", 0); // the empty record never logs in
}

TEST_F(UserEditorTest, EditSetsANewPasswordAndLevelForTheFixedName) {
    writeUsers({{"root", "rootpw", 0}, {"1234", "old", 3}});
    PopupResponder popups;
    OperatorScript script;
    script.Then([] {
        EXPECT_EQ(CtrlText(UsersPanel(), TXGUI_USERS_LEVEL), "") << "Root shows no level word";
        ASSERT_EQ(ui_testing::OperatorSelectIndex(UsersPanel(), TXGUI_USERS_LIST, 1), 0);
    });
    Press(script, TXGUI_USERS_EDIT);
    script.Then([] {
        int edit = EditPanel();
        EXPECT_EQ(CtrlText(edit, TXGUI_USEREDIT_NAME), "1234");
        EXPECT_EQ(CtrlText(edit, TXGUI_USEREDIT_PASSWORD), "");
        EXPECT_EQ(ui_testing::OperatorSetValue(edit, TXGUI_USEREDIT_NAME, "other"), UIE_NOT_OPERABLE);
        EXPECT_EQ(ui_testing::CommitControl(UsersPanel(), TXGUI_USERS_ADD), UIE_NOT_OPERABLE) << "modal";
        // The same password entry as the login panel: the stars follow every editing key.
        ui_testing::SetClipboardText("w");
        // The keys build the new password: "nex", backspace gives "ne", and Shift+Insert pastes
        // the "w" from the clipboard to make "new".
        TypeEditPassword("nex");
        ASSERT_EQ(ui_testing::PressKey(edit, TXGUI_USEREDIT_PASSWORD, VAL_BACKSPACE_VKEY), 0);
        ASSERT_EQ(ui_testing::PressKey(edit, TXGUI_USEREDIT_PASSWORD, VAL_SHIFT_MODIFIER | VAL_INSERT_VKEY),
                  0);
        // The copy key must leave the clipboard at "w", so the typed password cannot be carried
        // out of the field.
        ASSERT_EQ(ui_testing::PressKey(edit, TXGUI_USEREDIT_PASSWORD, VAL_MENUKEY_MODIFIER | 'C'), 0);
        EXPECT_EQ(ui_testing::ClipboardText(), "w");
        EXPECT_EQ(ui_testing::CtrlDisplayText(edit, TXGUI_USEREDIT_PASSWORD), "***");
        ASSERT_EQ(ui_testing::OperatorSetValue(edit, TXGUI_USEREDIT_LEVEL, USER_LEVEL_DEVELOPER), 0);
    });
    script.Then([] { ASSERT_EQ(CommitControl(EditPanel(), TXGUI_USEREDIT_OK), 0); });
    script.Then([] {
        int index = -1;
        GetCtrlIndex(UsersPanel(), TXGUI_USERS_LIST, &index);
        EXPECT_EQ(index, 1) << "the edited entry stays selected";
        EXPECT_EQ(CtrlText(UsersPanel(), TXGUI_USERS_LEVEL), "Developer");
    });
    Close(script);
    EXPECT_EQ(EditUsers(), 0);
    EXPECT_EQ(popups.Count(), 0u);
    // The level changed from 3 to 1 along with the password, and the old password is refused.
    expectLogin("1234", "new", 1);
    expectLogin("1234", "old", 0);
}

TEST_F(UserEditorTest, IncompleteDataAddsNothingAndCancelWritesNothing) {
    writeUsers({{"1234", "pw", 3}});
    const std::string before = testsupport::ReadFileBytes(userFile());
    PopupResponder popups;
    // One Ok for each refusal: empty password, empty name, and an edit without a password.
    popups.Ok().Ok().Ok();
    OperatorScript script;
    AddUser(script, "5555", "", USER_LEVEL_OPERATOR);
    AddUser(script, "", "pw", USER_LEVEL_OPERATOR);
    // The edit popup opens with an empty password field even for an existing user, so pressing OK
    // at once is an incomplete entry. That this press works also shows that the refused popups
    // before it have closed.
    Press(script, TXGUI_USERS_EDIT);
    script.Then([] { ASSERT_EQ(CommitControl(EditPanel(), TXGUI_USEREDIT_OK), 0); });
    Press(script, TXGUI_USERS_ADD);
    script.Then([] { ASSERT_EQ(ui_testing::OperatorSetValue(EditPanel(), TXGUI_USEREDIT_NAME, "6666"), 0); })
        .Then([] {
            TypeEditPassword("pw");
            ASSERT_EQ(ui_testing::ClosePanelWindow(EditPanel()), 0); // the close box cancels
        });
    Close(script);
    EXPECT_EQ(EditUsers(), 0);
    // Stops the test before a record that does not exist is read.
    ASSERT_EQ(popups.Count(), 3u);
    for (int i : {0, 1}) {
        EXPECT_EQ(popups.Records()[i].title, "Incomplete User Data");
        EXPECT_EQ(popups.Records()[i].text, "You must enter a user badge number and/or password.");
    }
    EXPECT_EQ(popups.Records()[2].text, "You must enter a user password.");
    EXPECT_EQ(testsupport::ReadFileBytes(userFile()), before);
}

// Another program changes the user file while the editor's popup is open: the editor's change is
// made to the file as it is then, and keeps the other program's change.
TEST_F(UserEditorTest, ChangesOfAnotherProgramMadeWhileThePopupIsOpenAreKept) {
    writeUsers({{"4711", "alpha", 1}, {"gone", "pw", 3}, {"1234", "beta", 2}});
    auto otherProgramAdds = [](const std::string &name) {
        // The command reads name, level 3 and the password twice, one per line.
        std::istringstream in(name + "\n3\nother pw\nother pw\n");
        std::ostringstream out;
        ASSERT_EQ(login::AddUserCommand(in, out), 0) << out.str();
    };
    PopupResponder popups;
    popups.Yes();
    OperatorScript script;
    Press(script, TXGUI_USERS_ADD);
    script.Then([] { ASSERT_EQ(ui_testing::OperatorSetValue(EditPanel(), TXGUI_USEREDIT_NAME, "5000"), 0); })
        .Then([=] {
            TypeEditPassword("gamma");
            ASSERT_EQ(ui_testing::OperatorSetValue(EditPanel(), TXGUI_USEREDIT_LEVEL, USER_LEVEL_OPERATOR),
                      0);
            // The file now holds 4711, gone, 1234, other1, so the pending user 5000 must land at
            // index 4 and not over other1 at index 3.
            otherProgramAdds("other1");
        });
    script.Then([] { ASSERT_EQ(CommitControl(EditPanel(), TXGUI_USEREDIT_OK), 0); });
    script.Then([] {
        int index = -1;
        GetCtrlIndex(UsersPanel(), TXGUI_USERS_LIST, &index);
        EXPECT_EQ(index, 4) << "the new user is selected";
        EXPECT_EQ(CtrlText(UsersPanel(), TXGUI_USERS_LIST), "5000");
        ASSERT_EQ(ui_testing::OperatorSelectIndex(UsersPanel(), TXGUI_USERS_LIST, 2), 0);
    });
    Press(script, TXGUI_USERS_EDIT); // 1234
    script.Then([=] {
        TypeEditPassword("delta");
        // The other program's file now lacks "gone": the edited user stands one place up.
        std::vector<UserRecord> records;
        ASSERT_TRUE(login::ReadUserFile(login::UserFilePath(), records));
        records.erase(records.begin() + 1);
        // Writing never shortens the file, so without this empty record the old fifth record would
        // remain and 5000 would stand there twice.
        records.push_back(UserRecord{});
        ASSERT_TRUE(login::WriteUserRecords(login::UserFilePath(), records));
        // other2 takes the empty slot, giving 4711, 1234, other1, 5000, other2. The popup was
        // opened with 1234 at index 2, so the edit must find the user at index 1 instead of
        // writing over other1.
        otherProgramAdds("other2");
    });
    script.Then([] { ASSERT_EQ(CommitControl(EditPanel(), TXGUI_USEREDIT_OK), 0); });
    script.Then([] { EXPECT_EQ(CtrlText(UsersPanel(), TXGUI_USERS_LIST), "1234") << "still selected"; });
    script.Then([] {
        ASSERT_EQ(ui_testing::OperatorSelectIndex(UsersPanel(), TXGUI_USERS_LIST, 0), 0);
        ASSERT_EQ(ui_testing::OperatorToggleCheck(UsersPanel(), TXGUI_USERS_LIST, 0), 0);
    });
    Press(script, TXGUI_USERS_DELETE); // 4711
    // Deleting 4711 moved the others up and left an empty last record, which other3 fills, so the
    // file stays at five records.
    script.Then([=] { otherProgramAdds("other3"); });
    Close(script);
    EXPECT_EQ(EditUsers(), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"1234", "other1", "5000", "other2", "other3"}));
    expectLogin("5000", "gamma", 3);
    expectLogin("1234", "delta", 2);
    // The other program's user keeps its own password through the editor's later edit and delete.
    expectLogin("other1", "other pw", 3);
}

} // namespace
