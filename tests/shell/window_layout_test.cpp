// What the operator sees: every panel of the station's panel files laid out without cut or covered
// text, and the station's windows in use (login, main window idle and during a run, serial dialog,
// verdict, report viewer, user editor), each saved as a picture under build/screenshots/ to be
// looked at.
#include "login.h" // before the system headers that name LOGIN_NAME_MAX too

#include "calibration_run_fixture.h"
#include "login_fixture.h"

#include "calibration_modules.h"
#include "calibration_run.h"
#include "db_options.h"
#include "file_viewer.h"
#include "panel_geometry.h"
#include "sequence_editor.h"
#include "temp_dir.h"
#include "ui/ui_testing.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QWidget>

namespace shelltest {
namespace {

using ui_testing::OperatorScript;
using ui_testing::PopupResponder;

// A 1024 by 768 screen: a window with its title bar (up to this many pixels) must fit on it.
constexpr int kScreenHeight = 768;
constexpr int kTitleBarAllowance = 32;

// Shows the panel, checks its layout and saves its picture as <name>.png.
void ExpectLaidOutAndSave(int panel, const std::string &name) {
    ASSERT_GT(panel, 0) << name;
    ProcessSystemEvents();
    for (const std::string &fault : ui_testing::LayoutFaults(panel))
        ADD_FAILURE() << name << ": " << fault;
    EXPECT_TRUE(ui_testing::SavePanelImage(panel, testsupport::ScreenshotPath(name + ".png")));
}

std::vector<int> PanelIds(const std::string &file) {
    QFile in(QString::fromStdString(file));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file;
    std::vector<int> ids;
    for (const QJsonValue &panel : QJsonDocument::fromJson(in.readAll()).object().value("panels").toArray())
        ids.push_back(panel.toObject().value("id").toInt());
    return ids;
}

bool FixedPitch(int panel, int control) {
    return QFontInfo(ui_testing::CtrlWidget(panel, control)->font()).fixedPitch();
}

using WindowLayoutTest = CalibrationRunTest;

TEST_F(WindowLayoutTest, EveryPanelOfTheStationShowsItsTextWhole) {
    RegisterShellCallbacks();
    RegisterEditorCallbacks();
    RegisterDBOptionsCallbacks();
    RegisterCalibrationModules();
    ASSERT_EQ(LoadLoginPanel(), 0); // registers the login panel's callbacks
    DiscardLoginPanel();
    ASSERT_EQ(VIEW_OpenViewManager(), 0);
    for (const char *file : {"txgui.uir", "txloginu.uir", "txrtvwu.uir", "txedsequ.uir", "txdbuir.uir",
                             "setupv13.uir", "8482A.uir"}) {
        const std::string path = testsupport::SourceDir() + "/uir/" + file;
        for (int id : PanelIds(path)) {
            SCOPED_TRACE(std::string(file) + " panel " + std::to_string(id));
            const int panel = LoadPanel(0, path.c_str(), id);
            ASSERT_GT(panel, 0) << UILLastErrorDetail();
            DisplayPanel(panel);
            ExpectLaidOutAndSave(panel, "panel_" + std::string(file).substr(0, std::string(file).find('.')) +
                                            "_" + std::to_string(id));
            DiscardPanel(panel);
        }
    }
    VIEW_CloseViewManager();
    ProcessSystemEvents();
}

TEST_F(WindowLayoutTest, TheMainWindowFitsAScreenAndItsClockShowsNoScrollBar) {
    OpenThreeSteps();
    QWidget *window = ui_testing::CtrlWidget(Main(), TXGUI_MAIN_CLOCK)->window();
    EXPECT_LE(window->height() + kTitleBarAllowance, kScreenHeight) << "window " << window->height();
    EXPECT_LE(window->width(), 1024);
    TimerCallback(Main(), TXGUI_MAIN_TIMER, EVENT_TIMER_TICK, nullptr, 0, 0);
    ProcessSystemEvents();
    auto *clock = qobject_cast<QAbstractScrollArea *>(ui_testing::CtrlWidget(Main(), TXGUI_MAIN_CLOCK));
    ASSERT_NE(clock, nullptr);
    EXPECT_FALSE(clock->verticalScrollBar()->isVisible());
    EXPECT_FALSE(clock->horizontalScrollBar()->isVisible());
    // The step counts are indicators: numbers without arrows.
    for (int control : {TXGUI_MAIN_NUMSTEPS, TXGUI_MAIN_CURRSTEP}) {
        auto *spin = qobject_cast<QAbstractSpinBox *>(ui_testing::CtrlWidget(Main(), control));
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->buttonSymbols(), QAbstractSpinBox::NoButtons) << control;
    }
    // Report text lines up in columns wherever it is shown.
    EXPECT_TRUE(FixedPitch(Main(), TXGUI_MAIN_MESSAGES));
    // A step's report line (its name padded to 50 columns, then the result) fits on one line.
    auto *messages = qobject_cast<QAbstractScrollArea *>(ui_testing::CtrlWidget(Main(), TXGUI_MAIN_MESSAGES));
    ASSERT_NE(messages, nullptr);
    const QString line = QString("T1000 - Connect to UUT").leftJustified(50) + "PASS";
    EXPECT_LE(QFontMetrics(messages->font()).horizontalAdvance(line) + 12, messages->viewport()->width())
        << "message box " << messages->viewport()->width();
    ExpectLaidOutAndSave(Main(), "main_window_idle");
    // A popup of the shell opens over the main window, not behind it.
    PopupResponder popups;
    popups.Ok();
    UserOpenSequence(dir.file("missing.squ").c_str(), 0);
    EXPECT_EQ(popups.Last().title, "Open Sequence Warning"); // the file is not there
    EXPECT_EQ(popups.Last().parentPanel, Main());
}

TEST_F(WindowLayoutTest, TheWindowsOfACalibrationRunShowTheirTextWhole) {
    OpenThreeSteps();
    ASSERT_EQ(VIEW_OpenViewManager(), 0);
    OperatorScript script;
    script
        .Then([] {
            ExpectLaidOutAndSave(gPanelHandle[TXGUI_UUTINFO], "serial_dialog");
            EnterSerial("AB12");
        })
        .Then([this] {
            ExpectLaidOutAndSave(Main(), "main_window_run");
            ExpectLaidOutAndSave(gPanelHandle[TXGUI_PASS], "verdict_passed");
            Acknowledge(TXGUI_PASS);
        });
    AutoRun();
    ExpectLaidOutAndSave(Main(), "main_window_after_run");

    const int view = VIEW_OpenViewBuffer(ReportPath().c_str(), nullptr, nullptr);
    ASSERT_GT(view, 0);
    const int viewer = ui_testing::FindPanelByResource(TXVIEW_PANEL);
    EXPECT_TRUE(FixedPitch(viewer, TXVIEW_PANEL_TEXT));
    ExpectLaidOutAndSave(viewer, "report_viewer");
    VIEW_CloseViewManager();
    ProcessSystemEvents();
}

// The report viewer opens over the operator window, wherever the operator moved it.
TEST_F(WindowLayoutTest, TheFileViewerOpensOverTheMainWindow) {
    OpenThreeSteps();
    SetPanelAttribute(Main(), ATTR_TOP, 90);
    SetPanelAttribute(Main(), ATTR_LEFT, 140);
    testsupport::WriteFileBytes(ReportPath(), "Report\n");
    ASSERT_EQ(VIEW_OpenViewManager(), 0);
    ASSERT_GT(VIEW_OpenViewBuffer(ReportPath().c_str(), nullptr, nullptr), 0);
    const int viewer = ui_testing::FindPanelByResource(TXVIEW_PANEL);
    EXPECT_LE(testsupport::CentreDistance(viewer, Main()), testsupport::kCentredWithin);
    VIEW_CloseViewManager();
    ProcessSystemEvents();
}

using LoginWindowsTest = logintest::LoginTest;

TEST_F(LoginWindowsTest, LoginAndUserEditorShowTheirTextWhole) {
    writeUsers({{"4711", "alpha", USER_LEVEL_DEVELOPER}, {"1234", "beta", USER_LEVEL_TECHNICIAN}});
    ASSERT_EQ(LoadLoginPanel(), 0);
    ASSERT_EQ(DisplayLoginPanel(0), 0);
    const int login = ui_testing::FindPanelByResource(TXLOGIN_PANEL);
    SetCtrlVal(login, TXLOGIN_PANEL_NAME, "4711");
    ExpectLaidOutAndSave(login, "login");
    DiscardLoginPanel();

    OperatorScript script;
    script
        .Then([] {
            const int users = ui_testing::FindPanelByResource(TXGUI_USERS);
            ExpectLaidOutAndSave(users, "user_editor");
            EXPECT_EQ(ui_testing::CommitControl(users, TXGUI_USERS_ADD), 0);
        })
        .Then([] {
            const int edit = ui_testing::FindPanelByResource(TXGUI_USEREDIT);
            ExpectLaidOutAndSave(edit, "user_editor_add");
            EXPECT_EQ(ui_testing::CommitControl(edit, TXGUI_USEREDIT_CANCEL), 0);
        })
        .Then([] {
            EXPECT_EQ(
                ui_testing::CommitControl(ui_testing::FindPanelByResource(TXGUI_USERS), TXGUI_USERS_CLOSE),
                0);
        });
    EXPECT_EQ(EditUsers(), 0);
}

} // namespace
} // namespace shelltest
