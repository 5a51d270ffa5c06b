// Start-up and shut-down of the station: panel files, command-line sequences, the hand-off file,
// the exit command and closing changed or running sequences.
#include "shell_fixture.h"

#include "settings/settings.h"
#include "shell_internal.h"
#include "shell_paths.h"
#include "ui/ui_testing.h"

#include <filesystem>

namespace shelltest {
namespace {

using ui_testing::OperatorScript;
using ui_testing::PopupKind;
using ui_testing::PopupResponder;

// The drive letter decides, in either case. On drive X the engine and legacy flags choose one of
// four station folders; for another folder both flags are ignored and the program's own folder
// comes back unchanged.
TEST(PanelFolders, DriveXUsesTheStationFoldersAndAnyOtherFolderItself) {
    struct Case {
        const char *programDir;
        bool engine;
        bool legacy;
        const char *folder;
    };
    const Case cases[] = {
        {"x:\\Programs\\Cal", false, false, "X:\\ATE\\Common Files\\UIR\\TestExec"},
        {"X:\\Programs\\Cal", true, false, "X:\\ATE\\Common Files\\UIR\\TestExec\\txengine"},
        {"x:\\Programs\\Cal", false, true, "X:\\eng\\projects\\ate_test\\test stations\\Test Executive"},
        {"x:\\Programs\\Cal", true, true,
         "X:\\eng\\projects\\ate_test\\test stations\\Test Executive\\txengine"},
        {"C:\\Programs\\Cal", true, false, "C:\\Programs\\Cal"},
        {"/opt/calstation/bin", false, false, "/opt/calstation/bin"},
        {"/opt/calstation/bin", true, true, "/opt/calstation/bin"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shell::PanelFolderFor(c.programDir, c.engine, c.legacy), c.folder)
            << c.programDir << " engine " << c.engine << " legacy " << c.legacy;
    // The separator follows the style of the folder: a backslash after a drive path, a slash after
    // a Unix path.
    EXPECT_EQ(shell::PanelFilePath("X:\\ATE", "txgui.uir"), "X:\\ATE\\txgui.uir");
    EXPECT_EQ(shell::PanelFilePath("/opt/cal", "txgui.uir"), "/opt/cal/txgui.uir");
}

using StartupTest = ShellTest;

// The engine's panel files are looked for before the window is built, so a single popup appears
// and no login has to be answered. The station still returns 0, so the popup is the one sign of
// the failure.
TEST_F(StartupTest, MissingEnginePanelFilesEndStartUpWithTheExitError) {
    // Replaces the folder chosen by SetUp with one that is not created.
    settings::Set(shell::kEnginePanelFolderKey, dir.file("nowhere"));
    PopupResponder popups;
    popups.Ok();
    EXPECT_EQ(RunStation({}), 0);
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Last().title, "Test Executive Exit Error");
    EXPECT_EQ(popups.Last().text, TX_GetErrorString(TX_ERR_UIR_FILES));
    EXPECT_FALSE(TX_EngineIsOpen());
}

TEST_F(StartupTest, MissingShellPanelFileEndsStartUpWithTheLaunchFailure) {
    // The engine's folder stays valid here, so start-up gets past the engine and fails at the
    // window.
    settings::Set(shell::kShellPanelFolderKey, dir.file("nowhere"));
    PopupResponder popups;
    popups.Ok();
    EXPECT_EQ(RunStation({}), 0);
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Last().title, "Test Executive Launch Failure");
    EXPECT_EQ(popups.Last().text, "The Test Executive failed to initialize the User Interface, exiting...");
    EXPECT_FALSE(TX_EngineIsOpen()); // the engine was closed all the same
    // No menu bar may be left behind by the window that could not be built.
    EXPECT_EQ(gMenubar, 0);
}

// Four paths are given and one of them does not exist: three sequences load, in the order of the
// arguments, and the last becomes the top one.
TEST_F(StartupTest, CommandLineSequencesOpenQuietlyAndTheLastOneIsShown) {
    // The engine is closed at this point, so these calls open and close it themselves, and
    // RunStation starts from a closed engine.
    const std::string a = WriteSequence("a.squ"), b = WriteSequence("b.squ", 3),
                      c = WriteSequence("c.squ", 4);
    PopupResponder popups; // no popup at all: a missing file is skipped quietly
    OperatorScript op;
    // The first action answers the start-up login, the second runs once the window is up. Closing
    // the main window at its end is what lets RunStation return.
    op.Then(CancelLoginIfShown).Then([&] {
        EXPECT_EQ(TX_GetNumSeqIds(), 3);
        EXPECT_EQ(std::string(gCurrSeqFile), "c.squ");
        EXPECT_EQ(gTxState, TX_STATE_LOADED);
        EXPECT_EQ(GetNthSeqIdFromSeqMenu(1), gTopLevelSeqId);
        const std::vector<std::string> labels = MenuLabels(MENU_SEQUENCE);
        ASSERT_GE(labels.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(labels.end() - 3, labels.end()),
                  (std::vector<std::string>{"a.squ", "b.squ", "c.squ"}));
        EXPECT_EQ(GetVisibleSeqDispId(), GetSeqDispIdFromSeqId(gTopLevelSeqId));
        EXPECT_EQ(ui_testing::CtrlText(Main(), TXGUI_MAIN_SEQFILE), "c.squ");
        EXPECT_EQ(ui_testing::ClosePanelWindow(Main()), 0);
    });
    EXPECT_EQ(RunStation({a, dir.file("missing.squ"), b, c}), 0);
    EXPECT_EQ(popups.Count(), 0u);
    EXPECT_EQ(gMenubar, 0);
    EXPECT_FALSE(TX_EngineIsOpen());
}

TEST_F(StartupTest, HandOffFileIsLeftAloneWhileNobodyIsLoggedIn) {
    const std::string handOff = shell::HandOffFile();
    std::filesystem::create_directories(std::filesystem::path(handOff).parent_path());
    // A hand-off file holds nothing but the path of the sequence to open.
    testsupport::WriteFileBytes(handOff, WriteSequence("handoff.squ"));
    OperatorScript op;
    op.Then(CancelLoginIfShown).Then([&] {
        // The login was cancelled, so nothing is opened. The file has to survive the whole run, so
        // that it can still be taken up later.
        EXPECT_EQ(TX_GetNumSeqIds(), 0);
        EXPECT_EQ(ui_testing::ClosePanelWindow(Main()), 0);
    });
    EXPECT_EQ(RunStation({}), 0);
    EXPECT_TRUE(std::filesystem::exists(handOff));
}

// Calls the hand-off step directly in a built window, without the station's loop. The file is used
// up by the call whether or not the sequence in it can be opened.
TEST_F(StartupTest, HandOffFileOpensItsSequenceOnceSomeoneIsLoggedInAndIsDeleted) {
    StartWindow();
    LogIn(USER_LEVEL_TECHNICIAN);
    const std::string handOff = dir.file("launcher/Load.seq");
    // The setting overrides the place of the hand-off file, which the test before this one uses as
    // it is by default.
    settings::Set(shell::kHandOffFileKey, handOff);
    std::filesystem::create_directories(dir.file("launcher"));
    testsupport::WriteFileBytes(handOff, WriteSequence("handoff.squ", 3));
    shell::OpenHandOffFile();
    EXPECT_FALSE(std::filesystem::exists(handOff));
    ASSERT_GT(gTopLevelSeqId, 0);
    EXPECT_EQ(std::string(gCurrSeqFile), "handoff.squ");
    EXPECT_EQ(IsSequenceDirectlyLoaded(gTopLevelSeqId), 1);

    // A hand-off naming a missing file is opened with the shell's popups, and deleted all the same.
    testsupport::WriteFileBytes(handOff, dir.file("gone.squ"));
    PopupResponder popups;
    popups.Ok();
    shell::OpenHandOffFile();
    EXPECT_EQ(popups.Last().title, "Open Sequence Warning");
    EXPECT_NE(popups.Last().text.find("gone.squ"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(handOff));
}

// A launcher or an editor ends the path with a line end, perhaps after blanks.
TEST_F(StartupTest, HandOffPathEndingInBlanksOrLineEndsIsOpened) {
    StartWindow();
    LogIn(USER_LEVEL_TECHNICIAN);
    const std::string handOff = dir.file("Load.seq");
    settings::Set(shell::kHandOffFileKey, handOff);
    const std::string sequence = WriteSequence("handoff.squ", 2);
    // A plain line end, a carriage return with it, and a mix of blanks, a tab and several line
    // ends: what follows the path has to be cut off completely, or the file would not be found.
    for (const char *ending : {"\n", "\r\n", " \t \r\n\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(ending)));
        testsupport::WriteFileBytes(handOff, sequence + ending);
        shell::OpenHandOffFile(); // no popup: the file is found
        EXPECT_FALSE(std::filesystem::exists(handOff));
        EXPECT_EQ(std::string(gCurrSeqFile), "handoff.squ");
        // Cleared so that the next round's check can pass just by a new opening, and not by the
        // name left from this one.
        gCurrSeqFile[0] = '\0';
    }
}

// Three requests to leave are refused and the fourth is granted: closing the window and ending the
// task while the state is running, then ending the task during a calibration run, then again with
// nothing running.
TEST_F(StartupTest, ExitIsRefusedWhileStepsRunFromTheDisplay) {
    PopupResponder popups;
    popups.Ok();
    OperatorScript op;
    op.Then(CancelLoginIfShown).Then([&] {
        // The state is set by hand; no step really runs, so the script keeps control.
        gTxState = TX_STATE_RUNNING;
        EXPECT_EQ(ui_testing::ClosePanelWindow(Main()), 0);
        EXPECT_EQ(popups.Count(), 1u);
        EXPECT_EQ(ui_testing::RequestEndTask(), 1); // the end-task request is refused too
    });
    // These answers are queued before RunStation starts the script, so together with the first OK
    // there is one for each of the three refusals.
    popups.Ok().Ok();
    op.Then([&] {
        EXPECT_TRUE(ui_testing::PanelVisible(Main())); // still running
        gTxState = TX_STATE_LOADED;
        {
            // The operator's calibration run keeps the state at 1, and is refused all the same.
            const shell::ActiveRun calibration(true);
            EXPECT_EQ(ui_testing::RequestEndTask(), 1);
        }
        // The result 0 means that the request was accepted, and it ends the station's loop; 1
        // above meant that it was refused.
        EXPECT_EQ(ui_testing::RequestEndTask(), 0);
    });
    EXPECT_EQ(RunStation({}), 0);
    ASSERT_EQ(popups.Count(), 3u);
    for (const auto &record : popups.Records()) {
        EXPECT_EQ(record.title, "Exit Test Executive");
        EXPECT_EQ(record.text, "You cannot exit the Test Executive while running a sequence or test.");
    }
}

// Scaled waits (tests, the simulated demo) are announced in the main window's title and on
// standard error at start; a station at the real time scale shows its plain title.
TEST_F(StartupTest, AScaledTimeIsAnnouncedInTheTitleAndOnStandardError) {
    const std::string plain = "Corvanta Melbury Test Executive -- Calibration Test Station";
    struct Case {
        double scale;
        std::string title;
        std::string error;
    } cases[] = {
        {0.001, plain + " -- TIME SCALE 0.001: scaled waits, no valid calibration",
         "Station setting \"time.scale\": TIME SCALE 0.001: scaled waits, no valid calibration.\n"},
        {2.0, plain + " -- TIME SCALE 2: scaled waits, no valid calibration",
         "Station setting \"time.scale\": TIME SCALE 2: scaled waits, no valid calibration.\n"},
        {1.0, plain, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale);
        // The scale is read at the start of the station, so it has to be set before RunStation.
        settings::Set("time.scale", c.scale);
        // Filled while the window exists and compared after the station has ended, when the panel
        // can no longer be asked.
        std::string title;
        OperatorScript op;
        op.Then(CancelLoginIfShown).Then([&] {
            GetPanelAttribute(Main(), ATTR_TITLE, &title);
            if (c.scale == 0.001) {
                EXPECT_TRUE(
                    ui_testing::SavePanelImage(Main(), testsupport::ScreenshotPath("scaled_time_title.png")));
            }
            EXPECT_EQ(ui_testing::ClosePanelWindow(Main()), 0);
        });
        // The capture surrounds the whole run, because the message is written during start-up,
        // before the script gets control.
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunStation({}), 0);
        const std::string error = testing::internal::GetCapturedStderr();
        EXPECT_EQ(title, c.title);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // At the real time scale there is no message to look for, so the check is turned round:
        // the words must not appear at all.
        if (c.error.empty()) {
            EXPECT_EQ(error.find("TIME SCALE"), std::string::npos) << error;
        }
    }
}

using CloseAllTest = ShellTest;

// Buttons of the question count from 1: Yes, No, Cancel. Cancel makes TX_CloseAllSequences return
// 1 with the sequence still loaded; Yes saves to the sequence's own path, closes it and gives 0.
TEST_F(CloseAllTest, ChangedSequenceOfADeveloperIsOfferedForSaving) {
    const std::string path = WriteSequence("changed.squ", 2);
    StartWindow();
    LogIn(USER_LEVEL_DEVELOPER);
    ASSERT_EQ(UserOpenSequence(path.c_str(), 0), 0);
    const int id = gTopLevelSeqId;
    TXSetSeqText(id, -1, TX_SEQ_ATTR_DESCRIPTION, "edited");
    // The question depends on this mark, which the test sets itself after changing the text.
    TXSetSeqInt(id, -1, TX_SEQ_ATTR_MODIFIED, 1);

    PopupResponder popups;
    popups.Button(3); // Cancel stops the closing
    EXPECT_EQ(TX_CloseAllSequences(), 1);
    EXPECT_EQ(popups.Last().kind, PopupKind::Generic);
    EXPECT_EQ(popups.Last().title, "Save Sequence");
    EXPECT_EQ(popups.Last().text,
              "The following sequence has been changed\n    " + path + "\n\nDo you want to save it?");
    EXPECT_TRUE(TX_FindSequence(id));

    popups.Button(1); // Yes saves, then closes
    EXPECT_EQ(TX_CloseAllSequences(), 0);
    EXPECT_EQ(TX_GetNumSeqIds(), 0);
    EXPECT_EQ(GetNthSeqIdFromSeqMenu(1), -1);
    // Looks into the file itself: the changed description must have been written before the
    // sequence was closed.
    EXPECT_NE(testsupport::ReadFileBytes(path).find("edited"), std::string::npos);
}

// Without a path there is no file to name, so the question has a text of its own. No closes the
// sequence, and no file dialog follows.
TEST_F(CloseAllTest, AnUnnamedSequenceIsClosedUnsavedOnNo) {
    StartWindow();
    LogIn(USER_LEVEL_ROOT);
    UserNewSequence();
    TXSetSeqInt(gTopLevelSeqId, -1, TX_SEQ_ATTR_MODIFIED, 1);
    PopupResponder popups;
    popups.Button(2);
    EXPECT_EQ(TX_CloseAllSequences(), 0);
    EXPECT_EQ(popups.Last().text, "An unnamed sequence has not been saved.\nDo you want to save it?");
    EXPECT_EQ(TX_GetNumSeqIds(), 0);
}

// A technician is not asked about changes. No answer is queued for a popup, and the modified
// sequence is closed like an unchanged one.
TEST_F(CloseAllTest, ATechniciansChangesAreClosedWithoutTheQuestion) {
    const std::string path = WriteSequence("tech.squ");
    StartWindow();
    LogIn(USER_LEVEL_TECHNICIAN);
    ASSERT_EQ(UserOpenSequence(path.c_str(), 0), 0);
    TXSetSeqInt(gTopLevelSeqId, -1, TX_SEQ_ATTR_MODIFIED, 1);
    PopupResponder popups; // none
    EXPECT_EQ(TX_CloseAllSequences(), 0);
    EXPECT_EQ(TX_GetNumSeqIds(), 0);
}

// Differs from the refusal while steps run from the display: here the sequence itself is marked as
// in use and the shell's state is not running. The closing fails with a message, and the operator
// then decides whether to exit all the same.
TEST_F(CloseAllTest, ASequenceInUseStopsTheClosingAndExitAsksWhetherToGoOn) {
    const std::string path = WriteSequence("busy.squ");
    PopupResponder popups;
    OperatorScript op;
    op.Then(CancelLoginIfShown).Then([&] {
        LogIn(USER_LEVEL_DEVELOPER);
        ASSERT_EQ(UserOpenSequence(path.c_str(), 0), 0);
        TXSetSeqInt(gTopLevelSeqId, -1, TX_SEQ_ATTR_RUNNING, 1);
        popups.Ok().No(); // in use, then "not exit"
        // Returns 0 when the station stays open and 1 when it is to end.
        EXPECT_EQ(ExitTestExecutive(), 0);
        EXPECT_EQ(popups.Records()[0].text, "You cannot close a sequence while it is in use");
        EXPECT_EQ(popups.Records()[1].text, "Are you sure you want to exit?");
        popups.Ok().Yes(); // exit anyway: the engine frees the sequence at its close
        EXPECT_EQ(ExitTestExecutive(), 1);
    });
    EXPECT_EQ(RunStation({}), 0);
    // Two attempts to exit, each with the message about the sequence in use and the question after
    // it, make four popups.
    EXPECT_EQ(popups.Count(), 4u);
}

} // namespace
} // namespace shelltest
