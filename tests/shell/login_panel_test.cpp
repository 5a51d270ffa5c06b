// The login panel on its panel file, driven through the operator script and the popup responder:
// the check against the user file, the login log, the masked password and the login state.
#include "login_fixture.h"
#include "text_shape.h"

#include "engine_attributes.h"
#include "util/utility.h"

#include <cctype>
#include <cstring>
#include <sstream>

namespace {

using logintest::EnterLogin;
using logintest::LoginPanel;
using logintest::LoginTest;
using logintest::TypePassword;
using ui_testing::CtrlDisplayText;
using ui_testing::CtrlText;
using ui_testing::OperatorScript;
using ui_testing::PopupResponder;

const char kFailTitle[] = "LOGIN FAILED";
const char kFailText[] = "Your login name (badge number) and/or password is not valid.";

using testsupport::HasShape;

// A closing newline adds no empty entry: "a\nb\n" gives two lines and an empty text gives none, so
// the size is the number of log entries.
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(LoginTest, ValidLoginSetsTheStateLogsWithoutPasswordAndEntersTheProgramFolder) {
    writeUsers({{"4711", "secret", 1}, {"1234", "s3cr~t", 2}});
    std::filesystem::current_path(home.path()); // started from another folder
    OperatorScript script;
    script.Then([] { EnterLogin("1234", "s3cr~t"); }); // '~' is above 'z': scrambled texts still match
    EXPECT_EQ(GetLoginInformation(), 0);

    EXPECT_EQ(gLoginLevel, 2);
    EXPECT_STREQ(gCurrOperator, "1234");
    EXPECT_STREQ(LoggedInOp, "1234");
    EXPECT_EQ(LoginPanel(), 0) << "the panel is discarded after the login";
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(GetProjectDir()));
    // A level 2 login leaves both engine settings at 2; the level 3 login in
    // FirstRecordWhosePasswordMatchesDecides leaves them at 0.
    EXPECT_EQ(gTXSaveAfterFixPaths, 2);
    EXPECT_EQ(gDBCreateTables, 2);
    std::string op;
    tx::GetEngineText(TX_ATTR_DB_OPERATOR, op);
    EXPECT_EQ(op, "1234");

    std::string log = logText();
    EXPECT_TRUE(HasShape(log, "1234,99-99-9999,99:99:99\n")) << log;
    // Looking for the first four characters finds a password that was cut short as well as a whole
    // one.
    EXPECT_EQ(log.find("s3cr"), std::string::npos);
}

TEST_F(LoginTest, RefusedAttemptsFailAlikeKeepTheNameAndAreLogged) {
    struct Case {
        const char *what, *name, *password;
    };
    // The root, empty and odd cases type exactly what their records hold, so their levels 0 and 7
    // are what refuses them. ABC comes with the right password for abc, which leaves the spelling
    // as the reason.
    const Case cases[] = {
        {"wrong password", "1234", "guess"},
        {"unknown name", "9999", "secret"},
        {"level 0 with its right password", "root", "rootpw"},
        {"names are case-sensitive", "ABC", "abcpw"},
        {"empty name and password match an empty slot", "", ""},
        {"level out of range", "odd", "oddpw"},
    };
    writeUsers({{"1234", "secret", 3},
                {"root", "rootpw", 0},
                {"abc", "abcpw", 1},
                {"", "", 0},
                {"odd", "oddpw", 7}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each attempt starts without a log, so the line count below belongs to this case alone.
        std::filesystem::remove(login::LoginLogPath());
        // A name left from an earlier login proves that a refusal clears LoggedInOp; SetUp left it
        // empty, so the check would otherwise pass by itself.
        strcpy(LoggedInOp, "earlier");
        PopupResponder popups;
        popups.Then([&](const ui_testing::PopupRecord &record) {
            EXPECT_EQ(record.title, kFailTitle);
            EXPECT_EQ(record.text, kFailText);
            return ui_testing::PopupAnswer::Ok();
        });
        OperatorScript script;
        // The first step ends with the OK that brings up the refusal. The second finds the same
        // panel still open, and its Cancel is what makes RunLoginPanel return -1.
        script.Then([&] { EnterLogin(c.name, c.password); }).Then([&] {
            int panel = LoginPanel();
            EXPECT_EQ(CtrlText(panel, TXLOGIN_PANEL_NAME), c.name);
            EXPECT_EQ(CtrlText(panel, TXLOGIN_PANEL_PASSWORD), "");
            EXPECT_EQ(GetActiveCtrl(panel), TXLOGIN_PANEL_PASSWORD);
            EXPECT_STREQ(LoggedInOp, "");
            ASSERT_EQ(ui_testing::CommitControl(panel, TXLOGIN_PANEL_CANCEL), 0);
        });
        EXPECT_EQ(RunLoginPanel(1), -1);
        // No case expects 99 or "x", so the checks fail if GetUserLogin leaves its arguments
        // untouched. Level 0 is expected even for odd, whose record says 7.
        int level = 99;
        char name[LOGIN_NAME_MAX + 1] = "x";
        GetUserLogin(&level, name);
        EXPECT_EQ(level, 0);
        EXPECT_STREQ(name, c.name);
        std::vector<std::string> lines = Lines(logText());
        ASSERT_EQ(lines.size(), 1u);
        // The comma is part of the comparison: "1234" needs "1234," at the start, and the empty
        // name needs a line that begins with the comma.
        EXPECT_EQ(lines[0].substr(0, std::strlen(c.name) + 1), std::string(c.name) + ",");
        // An empty text is found at position 0 of any line, so the case without a password has to
        // be left out.
        if (c.password[0] != '\0') {
            EXPECT_EQ(lines[0].find(c.password), std::string::npos);
        }
    }
    EXPECT_EQ(gLoginLevel, -1) << "refused attempts and Cancel leave the login state alone";
}

TEST_F(LoginTest, MissingUserFileFailsEveryAttemptButStillLogs) {
    PopupResponder popups;
    // One answer for each of the two attempts; closing the window asks nothing.
    popups.Ok().Ok();
    OperatorScript script;
    script.Then([] { EnterLogin("1234", "secret"); }).Then([] { EnterLogin("1234", "secret"); }).Then([] {
        ASSERT_EQ(ui_testing::ClosePanelWindow(LoginPanel()), 0);
    }); // the close box cancels
    // A cancelled login returns 0 just as a successful one does, so the login state, not this
    // value, tells whether somebody is logged in.
    EXPECT_EQ(GetLoginInformation(), 0);
    EXPECT_EQ(popups.Records()[1].title, kFailTitle);
    EXPECT_EQ(Lines(logText()).size(), 2u);
    EXPECT_EQ(gLoginLevel, -1);
    EXPECT_STREQ(gCurrOperator, "");
}

TEST_F(LoginTest, FirstRecordWhosePasswordMatchesDecides) {
    // A wrong password at the first 1234 does not end the search: "second" passes the level 3
    // record and gets level 1. "first" matches at once and gets 3, so the later level 2 duplicate
    // has no effect.
    writeUsers({{"1234", "first", 3}, {"1234", "second", 1}, {"1234", "first", 2}});
    // The level 3 login comes last because the engine checks after the loop need an operator to be
    // logged in.
    for (auto [password, level] : {std::pair{"second", 1}, std::pair{"first", 3}}) {
        OperatorScript script;
        // The init capture makes a copy under a plain name, since C++17 does not let a lambda
        // capture a structured binding directly.
        script.Then([password = std::string(password)] { EnterLogin("1234", password); });
        EXPECT_EQ(GetLoginInformation(), 0);
        EXPECT_EQ(gLoginLevel, level);
    }
    // An operator-level login turns the engine's questions off.
    EXPECT_EQ(gTXSaveAfterFixPaths, 0);
    EXPECT_EQ(gDBCreateTables, 0);
}

// The password field is the toolkit's password entry: one '*' per character whatever editing
// key made the text, the hidden text is never copied out, and it takes at most 19 characters.
TEST_F(LoginTest, PasswordFieldShowsStarsForWhatItHoldsThroughEveryEditingKey) {
    writeUsers({{"1234", "secret", 1}});
    // Completes the typed "se" to "secret", so the field holds six characters after the paste, two
    // typed and four pasted.
    ui_testing::SetClipboardText("cret");
    OperatorScript script;
    script.Then([] {
        const int panel = LoginPanel();
        const auto press = [panel](int key) {
            ASSERT_EQ(ui_testing::PressKey(panel, TXLOGIN_PANEL_PASSWORD, key), 0) << key;
        };
        const auto shown = [panel] { return CtrlDisplayText(panel, TXLOGIN_PANEL_PASSWORD); };
        EXPECT_EQ(GetActiveCtrl(panel), TXLOGIN_PANEL_NAME);
        ASSERT_EQ(ui_testing::OperatorSetValue(panel, TXLOGIN_PANEL_NAME, "1234"), 0);
        ASSERT_EQ(ui_testing::FocusControl(panel, TXLOGIN_PANEL_PASSWORD), 0);
        TypePassword(panel, "se");
        press(VAL_SHIFT_MODIFIER | VAL_INSERT_VKEY); // paste: hidden like typed text
        EXPECT_EQ(shown(), "******");
        for (int key : {VAL_MENUKEY_MODIFIER | 'C', VAL_MENUKEY_MODIFIER | 'X'})
            press(key); // copy and cut give nothing away
        EXPECT_EQ(ui_testing::ClipboardText(), "cret");
        EXPECT_EQ(shown(), "******");
        // Two more characters make eight, and the two backspaces bring the field back to six.
        TypePassword(panel, "xy");
        press(VAL_BACKSPACE_VKEY);
        press(VAL_BACKSPACE_VKEY);
        EXPECT_EQ(shown(), "******");
        // The seventh character stands at the end; the left arrow puts the cursor before it, so
        // the forward delete removes it and six remain.
        TypePassword(panel, "z");
        press(VAL_LEFT_ARROW_VKEY);
        press(VAL_FWD_DELETE_VKEY);
        EXPECT_EQ(shown(), "******");
        // Deleting a word: the text held and the stars shown stay alike.
        press(VAL_MENUKEY_MODIFIER | VAL_BACKSPACE_VKEY);
        // How much a word deletion removes is left open here; the number of stars is compared with
        // the length of the text held.
        EXPECT_EQ(shown(), std::string(CtrlText(panel, TXLOGIN_PANEL_PASSWORD).size(), '*'));
        press(VAL_MENUKEY_MODIFIER | 'A');
        press(VAL_BACKSPACE_VKEY);
        EXPECT_EQ(shown(), "");
        TypePassword(panel, "secret");
        ASSERT_EQ(ui_testing::CommitControl(panel, TXLOGIN_PANEL_OK), 0);
    });
    // Success shows that the field handed over the typed "secret" and not the stars it displayed.
    EXPECT_EQ(RunLoginPanel(1), 0);
    int level = 0;
    GetUserLogin(&level, nullptr);
    EXPECT_EQ(level, 1);
}

TEST_F(LoginTest, PasswordFieldTakesAtMost19Characters) {
    // The record holds exactly 19 characters, so the login succeeds only if the "r" typed after
    // them was dropped and none of the 19 was lost.
    writeUsers({{"1234", std::string(19, 'q'), 2}});
    ui_testing::SetClipboardText(std::string(25, 'q'));
    OperatorScript script;
    script.Then([] {
        const int panel = LoginPanel();
        ASSERT_EQ(ui_testing::OperatorSetValue(panel, TXLOGIN_PANEL_NAME, "1234"), 0);
        TypePassword(panel, std::string(19, 'q') + "r"); // the 20th character is refused
        EXPECT_EQ(CtrlDisplayText(panel, TXLOGIN_PANEL_PASSWORD), std::string(19, '*'));
        ASSERT_EQ(ui_testing::CommitControl(panel, TXLOGIN_PANEL_OK), 0);
    });
    EXPECT_EQ(RunLoginPanel(1), 0);
    int level = 0;
    GetUserLogin(&level, nullptr);
    EXPECT_EQ(level, 2);

    // The script takes a new step after its first one has run. This step types no name: the panel
    // brings back 1234 from the last login, and the paste of 25 characters is cut to the 19 that
    // match.
    script.Then([] {
        const int panel = LoginPanel();
        EXPECT_EQ(CtrlDisplayText(panel, TXLOGIN_PANEL_PASSWORD), "") << "a new panel starts empty";
        ASSERT_EQ(ui_testing::FocusControl(panel, TXLOGIN_PANEL_PASSWORD), 0);
        ASSERT_EQ(ui_testing::PressKey(panel, TXLOGIN_PANEL_PASSWORD, VAL_MENUKEY_MODIFIER | 'V'), 0);
        EXPECT_EQ(CtrlDisplayText(panel, TXLOGIN_PANEL_PASSWORD), std::string(19, '*')) << "a paste is cut";
        ASSERT_EQ(ui_testing::CommitControl(panel, TXLOGIN_PANEL_OK), 0);
    });
    EXPECT_EQ(RunLoginPanel(1), 0);
}

TEST_F(LoginTest, LastNameComesBackNextTimeAndSetLoginInformationCutsNames) {
    writeUsers({{"1234", "pw", 3}});
    {
        // The inner scope ends the first script before the second one is set up.
        OperatorScript script;
        script.Then([] { EnterLogin("1234", "pw"); });
        ASSERT_EQ(RunLoginPanel(1), 0);
    }
    OperatorScript script;
    script.Then([] {
        EXPECT_EQ(CtrlText(LoginPanel(), TXLOGIN_PANEL_NAME), "1234");
        ASSERT_EQ(ui_testing::CommitControl(LoginPanel(), TXLOGIN_PANEL_CANCEL), 0);
    });
    EXPECT_EQ(RunLoginPanel(1), -1);

    // Of the 40 characters 31 are kept, and the call sets the level and the engine settings
    // without any panel.
    SetLoginInformation(1, std::string(40, 'n').c_str());
    EXPECT_EQ(std::string(gCurrOperator), std::string(31, 'n'));
    EXPECT_EQ(gLoginLevel, 1);
    EXPECT_EQ(gTXSaveAfterFixPaths, 2);
}

TEST_F(LoginTest, RelativeUserFolderStandsUnderTheStationRootAndAnUnwritableLogDoesNotStopLogin) {
    settings::Set(login::kUserFolderKey, "station");
    EXPECT_EQ(folder(), home.path() / "station");
    writeUsers({{"1234", "pw", 2}});
    std::filesystem::create_directories(login::LoginLogPath()); // a folder where the log should be
    OperatorScript script;
    script.Then([] { EnterLogin("1234", "pw"); });
    EXPECT_EQ(GetLoginInformation(), 0);
    EXPECT_EQ(gLoginLevel, 2);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(GetProjectDir()));
    // Later logins still find the folder from the program's folder.
    EXPECT_EQ(folder(), home.path() / "station");
}

TEST_F(LoginTest, ALinkInPlaceOfTheLoginLogIsNotWrittenThrough) {
    writeUsers({{"1234", "pw", 2}});
    const std::filesystem::path target = home.path() / "elsewhere.txt";
    testsupport::WriteFileBytes(target.string(), "not a log\n");
    std::filesystem::create_symlink(target, login::LoginLogPath());
    OperatorScript script;
    script.Then([] { EnterLogin("1234", "pw"); });
    EXPECT_EQ(GetLoginInformation(), 0);
    EXPECT_EQ(gLoginLevel, 2);
    EXPECT_EQ(testsupport::ReadFileBytes(target.string()), "not a log\n");
    // The link has to survive too: replacing it with a new log would leave the target unchanged
    // but fail here.
    EXPECT_TRUE(std::filesystem::is_symlink(login::LoginLogPath()));
}

TEST_F(LoginTest, WithoutItsPanelFileTheLoginChangesNothing) {
    LOGIN_UIR_NAME = (home.path() / "txloginu.uir").string();
    // The toolkit's error code comes back from RunLoginPanel, while GetLoginInformation returns 0
    // for this failure as well, so the unchanged level is the telling check.
    EXPECT_EQ(RunLoginPanel(1), UIE_FILE_NOT_FOUND);
    EXPECT_EQ(GetLoginInformation(), 0);
    EXPECT_EQ(gLoginLevel, -1);
    EXPECT_EQ(LoginPanel(), 0);
}

} // namespace
