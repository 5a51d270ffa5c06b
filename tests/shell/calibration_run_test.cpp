// The operator's calibration run: serial number, the report and its copy, verdicts, stop actions,
// stop on fail with re-run and continue, abort and pause between steps.
#include "calibration_run_fixture.h"

#include "calibration_run.h"
#include "settings/settings.h"
#include "temp_dir.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>

#include <QTimer>

namespace shelltest {
namespace {

using testsupport::ReadFileBytes;
using ui_testing::OperatorScript;
using ui_testing::PopupAnswer;
using ui_testing::PopupResponder;
namespace fs = std::filesystem;

const std::vector<std::string> kThreePassed = {"Pass", "Pass", "Pass"};

TEST_F(CalibrationRunTest, PassingRunWritesTheReportCopiesItAndShowsPassed) {
    OpenThreeSteps();
    OperatorScript script;
    // The script is set up before AutoRun because that call returns only when the run is over; the
    // steps act while the run waits in its dialogs.
    script.Then([] { EnterSerial("AB12"); }).Then([] { Acknowledge(TXGUI_PASS); });
    AutoRun();

    EXPECT_EQ(gRunCounts.steps, kThreePassed);
    EXPECT_EQ(gRunCounts.preSequence, 1);
    EXPECT_EQ(gRunCounts.postSequence, 1);
    EXPECT_STREQ(gUUTNum, "AB12");
    EXPECT_EQ(ui_testing::CtrlText(Main(), TXGUI_MAIN_SERIAL), "AB12");
    const std::string report = ReadFileBytes(ReportPath());
    // The clock values differ from run to run, so they are masked for the stored report. The copy
    // below comes from the same run and must match byte for byte.
    EXPECT_EQ(MaskRunClock(report), ReadFileBytes(RunGoldenFile("auto_run_passed.rpt")));
    EXPECT_EQ(ReadFileBytes(ReportFolder() + "/AB12.rpt"), report);
    EXPECT_EQ(VerdictLabel(), "Passed");
    // Row 2 is the third step, and its result starts at column 38 of the label.
    EXPECT_EQ(RowText(2).substr(38), "Pass");
    // The run's guards are lifted again.
    EXPECT_FALSE(ui_testing::MenuItemDimmed(gMenubar, MENU_FILE));
    EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_ABORT));
    EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_PAUSE));
    EXPECT_FALSE(ui_testing::CtrlVisible(Main(), TXGUI_MAIN_PROGRESS));
    int mode = 0;
    GetCtrlAttribute(Main(), GetSeqDispIdFromSeqId(seq), ATTR_CTRL_MODE, &mode);
    EXPECT_EQ(mode, VAL_HOT);
    EXPECT_EQ(gStatusDispVal, STATUS_STOPPED);
}

TEST_F(CalibrationRunTest, SerialsOutsideDigitsAndCapitalsBringTheDialogBack) {
    OpenThreeSteps();
    OperatorScript script;
    // Each refused serial must bring the dialog up again for the next entry. If one were accepted,
    // the following EnterSerial would find no dialog and fail.
    script.Then([] { EnterSerial("ab12"); })
        .Then([] { EnterSerial("AB-12"); })
        .Then([] { EnterSerial("../X"); })
        .Then([] { EnterSerial(""); })
        .Then([] { EnterSerial("   "); })
        .Then([] { EnterSerial("AB12"); })
        .Then([] { Acknowledge(TXGUI_PASS); });
    AutoRun();
    EXPECT_STREQ(gUUTNum, "AB12");
    // An empty serial would name the copy ".rpt", a hidden file.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(ReportFolder()), {}),
              std::vector<fs::path>{fs::path(ReportFolder()) / "AB12.rpt"});
}

TEST_F(CalibrationRunTest, CancelInTheSerialDialogEndsTheRunAndLeavesTheReportAlone) {
    OpenThreeSteps();
    // Stands for the report of a previous run, to show that cancelling comes before the file is
    // emptied.
    testsupport::WriteFileBytes(ReportPath(), "earlier report\r\n");
    OperatorScript script;
    script.Then([] { CancelSerial(); });
    AutoRun();
    EXPECT_TRUE(gRunCounts.steps.empty());
    // The cancel also comes before the set-up function, so there is nothing to clean up.
    EXPECT_EQ(gRunCounts.preSequence, 0);
    EXPECT_EQ(ReadFileBytes(ReportPath()), "earlier report\r\n");
    EXPECT_FALSE(fs::exists(ReportFolder()));
    EXPECT_FALSE(ui_testing::MenuItemDimmed(gMenubar, MENU_FILE));
    int mode = 0;
    GetCtrlAttribute(Main(), GetSeqDispIdFromSeqId(seq), ATTR_CTRL_MODE, &mode);
    EXPECT_EQ(mode, VAL_HOT);
}

TEST_F(CalibrationRunTest, RepeatedSerialsGetNumberedCopies) {
    OpenThreeSteps();
    // The serial stays the same for three runs, so the copies become AB12, AB12_1 and AB12_2.
    for (int run = 0; run < 3; ++run) {
        OperatorScript script;
        script.Then([] { EnterSerial("AB12"); }).Then([] { Acknowledge(TXGUI_PASS); });
        AutoRun();
    }
    EXPECT_TRUE(fs::exists(ReportFolder() + "/AB12.rpt"));
    EXPECT_TRUE(fs::exists(ReportFolder() + "/AB12_1.rpt"));
    EXPECT_TRUE(fs::exists(ReportFolder() + "/AB12_2.rpt"));
    // Each run starts its report on an empty file.
    EXPECT_EQ(ReadFileBytes(ReportPath()), ReadFileBytes(ReportFolder() + "/AB12_2.rpt"));
    // A report appended to the earlier ones would be longer than the stored single run and fail
    // here.
    EXPECT_EQ(MaskRunClock(ReadFileBytes(ReportPath())), ReadFileBytes(RunGoldenFile("auto_run_passed.rpt")));
}

TEST_F(CalibrationRunTest, ReportCopyGoesUnderTheStationRootByDefault) {
    // SetUp pointed this setting at the temporary folder. It is replaced before the run, and the
    // copy is then looked for under StationRoot().
    settings::Set(shell::kTestReportFolderKey, "");
    OpenThreeSteps();
    OperatorScript script;
    script.Then([] { EnterSerial("AB12"); }).Then([] { Acknowledge(TXGUI_PASS); });
    AutoRun(); // no "File Copy Error"
    EXPECT_EQ(ReadFileBytes((settings::StationRoot() / "Test Report" / "AB12.rpt").string()),
              ReadFileBytes(ReportPath()));
}

TEST(ReportCopyTarget, TakesTheFirstFreeNumberAndOverwritesTheLast) {
    testsupport::TempDir dir;
    const std::string folder = dir.path().string();
    EXPECT_EQ(shell::ReportCopyTarget(folder, "S1"), folder + "/S1.rpt");
    // With the plain name and number 1 taken, the first free name is S1_2.
    testsupport::WriteFileBytes(folder + "/S1.rpt", "x");
    testsupport::WriteFileBytes(folder + "/S1_1.rpt", "x");
    EXPECT_EQ(shell::ReportCopyTarget(folder, "S1"), folder + "/S1_2.rpt");
    // Fills the rest of the range. With 1 to 99 all taken the answer is S1_99 again, not S1_100,
    // so the copy filed last is the one replaced.
    for (int n = 2; n <= 99; ++n)
        testsupport::WriteFileBytes(folder + "/S1_" + std::to_string(n) + ".rpt", "x");
    EXPECT_EQ(shell::ReportCopyTarget(folder, "S1"), folder + "/S1_99.rpt");
}

TEST_F(CalibrationRunTest, AFailureWithStopActionEndsTheStepsAndFailsTheRun) {
    OpenThreeSteps("Fail", TX_ACTION_STOP);
    OperatorScript script;
    script.Then([] { EnterSerial("AB12"); }).Then([] { Acknowledge(TXGUI_FAIL); });
    AutoRun();
    // The second step measures 5.0 against a limit of 2, and its Stop action keeps the third from
    // running. The clean-up function still runs once.
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Pass", "Fail"}));
    EXPECT_EQ(gRunCounts.postSequence, 1);
    const std::string report = ReadFileBytes(ReportPath());
    EXPECT_EQ(MaskRunClock(report), ReadFileBytes(RunGoldenFile("auto_run_failed.rpt")));
    // A failed run is filed like a passed one; an aborted run is not.
    EXPECT_EQ(ReadFileBytes(ReportFolder() + "/AB12.rpt"), report);
    EXPECT_EQ(VerdictLabel(), "Failed");
}

TEST_F(CalibrationRunTest, ASkippedStepLeavesTheVerdictPassed) {
    // The second step would fail if it ran, so a passed verdict shows that the skip kept it out.
    OpenSequence({{"Connect", "Pass", ""}, {"Skipped", "Fail", "", TX_ACTION_CONT, TX_RUNMODE_FORCE_SKIP}});
    OperatorScript script;
    script.Then([] { EnterSerial("AB12"); }).Then([] { Acknowledge(TXGUI_PASS); });
    AutoRun();
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Pass"}));
    EXPECT_EQ(VerdictLabel(), "Passed");
    EXPECT_EQ(RowText(1).substr(38), "Skip");
}

// A run-time error and the last repetition of a looped step enter the verdict.
TEST_F(CalibrationRunTest, RunTimeErrorsAndLoopedStepsDecideTheVerdict) {
    struct Case {
        StepSpec step;
        std::vector<std::string> ran;
        const char *verdict;
    };
    // The looped steps repeat three times whatever they measure. FailOnce gives 5, 1, 1 and passes
    // by its last repetition; Fail gives 5 each time and fails.
    const Case cases[] = {
        {{"Broken", "RunTimeError", ""}, {"RunTimeError"}, "Failed"},
        {{"Looped", "Fail", "", TX_ACTION_LOOP, TX_RUNMODE_NORMAL, TX_COMP_GELE, 3},
         {"Fail", "Fail", "Fail"},
         "Failed"},
        {{"Looped", "FailOnce", "", TX_ACTION_LOOP, TX_RUNMODE_NORMAL, TX_COMP_GELE, 3},
         {"FailOnce", "FailOnce", "FailOnce"},
         "Passed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step.function + " " + std::to_string(c.step.maxLoops));
        // SetUp does not run between the cases, so the call list and the FailOnce count are
        // cleared by hand. Otherwise the third case could start with a passing call.
        gRunCounts = {};
        ResetFailOnce();
        OpenSequence({{"Connect", "Pass", ""}, c.step});
        // The popup follows from the verdict. Acknowledge fails the test if the run shows a
        // different one.
        const int popup = std::string(c.verdict) == "Passed" ? TXGUI_PASS : TXGUI_FAIL;
        OperatorScript script;
        script.Then([] { EnterSerial("AB12"); }).Then([popup] { Acknowledge(popup); });
        AutoRun();
        // The connecting step comes first in each case, followed by the calls listed for the case.
        std::vector<std::string> ran = {"Pass"};
        ran.insert(ran.end(), c.ran.begin(), c.ran.end());
        EXPECT_EQ(gRunCounts.steps, ran);
        EXPECT_EQ(VerdictLabel(), c.verdict);
        const std::string banner = popup == TXGUI_PASS ? "TEST SEQUENCE PASSED!" : "TEST SEQUENCE FAILED!";
        EXPECT_NE(ReadFileBytes(ReportPath()).find(banner), std::string::npos);
        // The next case writes and opens the same file name, so this sequence is closed first.
        AutoUnLoad();
    }
}

TEST_F(CalibrationRunTest, StopOnFailWaitsAndReRunsUntilTheStepPasses) {
    OpenThreeSteps("FailOnce");
    // With this box checked, the run waits at a failed step for Re-run or Continue.
    SetCtrlVal(Main(), TXGUI_MAIN_STOPONFAIL, 1);
    OperatorScript script;
    script.Then([] { EnterSerial("AB12"); })
        .Then([this] {
            // Waiting after a failure shows as stopped, not as paused, and Pause cannot be pressed
            // meanwhile.
            EXPECT_EQ(gStatusDispVal, STATUS_STOPPED);
            EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_PAUSE));
            EXPECT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_RERUN), 0);
        })
        .Then([] { Acknowledge(TXGUI_PASS); });
    AutoRun();
    // The second step stands twice in a row: 5.0 at first, then 1.0 on the re-run. The verdict
    // takes the later result.
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Pass", "FailOnce", "FailOnce", "Pass"}));
    EXPECT_EQ(VerdictLabel(), "Passed");
    EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_RERUN));
    EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_CONTINUE));
}

TEST_F(CalibrationRunTest, ContinueAfterAFailureGoesOnAndTheRunFails) {
    OpenThreeSteps("Fail");
    SetCtrlVal(Main(), TXGUI_MAIN_STOPONFAIL, 1);
    OperatorScript script;
    script.Then([] { EnterSerial("AB12"); })
        .Then([this] { EXPECT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_CONTINUE), 0); })
        .Then([] { Acknowledge(TXGUI_FAIL); });
    AutoRun();
    // Unlike a re-run, Continue keeps the failed result, so the last step runs but the verdict
    // stays failed.
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Pass", "Fail", "Pass"}));
    EXPECT_EQ(VerdictLabel(), "Failed");
}

TEST_F(CalibrationRunTest, FailingFirstStepOfTheCalibrationSequenceAbortsAtOnce) {
    OpenSequence({{"Connect", "Fail", ""}, {"Level", "Pass", ""}});
    // Changes the name held by the engine, not the file, which was opened as three.squ. The abort
    // at step one depends on this name.
    ASSERT_EQ(TXSetSeqText(seq, -1, TX_SEQ_ATTR_FILE_NAME, "KORA_Cal_v13.squ"), 0);
    SetCtrlVal(Main(), TXGUI_MAIN_STOPONFAIL, 1);
    OperatorScript script;
    // Stop on fail is checked, yet the script has no step for Re-run or Continue: the abort popup
    // has to follow the serial dialog directly.
    script.Then([] { EnterSerial("AB12"); }).Then([] { Acknowledge(TXGUI_ABORT); });
    AutoRun();
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Fail"}));
    EXPECT_EQ(gRunCounts.postSequence, 1); // the post-sequence cleanup runs on abort too
    const std::string report = ReadFileBytes(ReportPath());
    // An aborted run gets neither a verdict banner nor a total time, and below it is not filed or
    // given a verdict label.
    EXPECT_EQ(report.find("TEST SEQUENCE"), std::string::npos);
    EXPECT_EQ(report.find("Total Test Time"), std::string::npos);
    EXPECT_NE(report.find("**** Sequence failed due to run time error or test failure ****"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(ReportFolder()));
    EXPECT_EQ(VerdictLabel(), "<hidden>");
}

TEST(CalibrationAbort, OnlyTheThreeCalibrationFilesAtStepOneQualify) {
    // Covered with a running sequence above; here the names that do not qualify.
    for (const char *name : {"kora_cal_v13.squ", "/seq/KORA_Cal_v13.squ", "KORA_Cal_v14.squ"}) {
        // This test has no fixture, so the engine is opened and closed for each name.
        ASSERT_EQ(TX_OpenEngine(), 0);
        const int id = TX_NewSequence();
        TX_AddTestNext(id, "Step", "", "m.obj", "f", "", "", "", "");
        TXSetSeqText(id, -1, TX_SEQ_ATTR_FILE_NAME, name);
        // Set by hand because the sequence was not opened through the shell.
        gTopLevelSeqId = id;
        EXPECT_EQ(Calibration_Abort(), 0) << name;
        // Reset before the engine closes, so that the global does not keep the id of a sequence
        // that is gone.
        gTopLevelSeqId = -1;
        TX_CloseEngine();
    }
}

// Abort pressed while a step runs asks at once, while the step still runs (its row says
// "Running"); the answer decides what becomes of the step.
class AbortDuringAStep : public CalibrationRunTest {
  protected:
    // Runs the three steps with Abort pressed during the second, answered as given; the row
    // of that step while the question was open.
    std::string RunAndAnswer(PopupAnswer answer, int verdictPopup) {
        // Hook measures 1.0, so without the abort the step would pass.
        OpenThreeSteps("Hook");
        // Presses Abort from inside the step's function, so the question opens and is answered
        // before the step returns.
        gStepHook = [] {
            EXPECT_EQ(ui_testing::CommitControl(gPanelHandle[TXGUI_MAIN], TXGUI_MAIN_ABORT), 0);
        };
        std::string rowAtQuestion;
        PopupResponder popups;
        // The row is read here because its text changes once the step has ended. The captured
        // variables outlive the run, as AutoRun returns within this function.
        popups.Then([&](const ui_testing::PopupRecord &record) {
            EXPECT_EQ(record.title, "Confirmation");
            EXPECT_EQ(record.text, "Abort the current test sequence.\nAre you sure?");
            rowAtQuestion = RowText(1).substr(38);
            return answer;
        });
        OperatorScript script;
        script.Then([] { EnterSerial("AB12"); }).Then([verdictPopup] { Acknowledge(verdictPopup); });
        AutoRun();
        EXPECT_EQ(popups.Count(), 1u); // asked once, not again after the step
        return rowAtQuestion;
    }
};

TEST_F(AbortDuringAStep, YesEndsTheRunWithoutVerdictAndTheStepReportedAborted) {
    EXPECT_EQ(RunAndAnswer(PopupAnswer::Yes(), TXGUI_ABORT), "Running");
    // Hook is listed because it notes its call before the hook presses Abort. The third step does
    // not run.
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Pass", "Hook"}));
    EXPECT_EQ(gRunCounts.postSequence, 1);
    // The request is used up, so a later run does not start out aborted.
    EXPECT_EQ(gAbortFlag, 0);
    EXPECT_EQ(RowText(1).substr(38), "Aborted");
    // No FAIL beside the step's in-limit measurement: the line says it was aborted.
    EXPECT_EQ(MaskRunClock(ReadFileBytes(ReportPath())),
              ReadFileBytes(RunGoldenFile("auto_run_aborted.rpt")));
    EXPECT_FALSE(fs::exists(ReportFolder()));
    EXPECT_FALSE(ui_testing::MenuItemDimmed(gMenubar, MENU_FILE));
}

// No takes the abort back: the step goes on and is judged as if Abort had not been pressed.
TEST_F(AbortDuringAStep, NoLeavesTheStepAndTheRunAsIfNothingHappened) {
    EXPECT_EQ(RunAndAnswer(PopupAnswer::No(), TXGUI_PASS), "Running");
    // The answer No lets the third step run as well.
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Pass", "Hook", "Pass"}));
    EXPECT_EQ(RowText(1).substr(38), "Pass");
    EXPECT_EQ(VerdictLabel(), "Passed");
    const std::string report = ReadFileBytes(ReportPath());
    EXPECT_NE(report.find("T1300 - Generator level table                     PASS"), std::string::npos)
        << report;
    // The withdrawn question leaves no trace in the report.
    EXPECT_EQ(report.find("Abort"), std::string::npos) << report;
}

// The operator acknowledges whichever verdict popup the run shows; the panel number, -1 for none.
int AcknowledgeVerdict() {
    // Takes the first popup that is up, so a test can check which one the run chose. Acknowledge
    // instead requires one given panel.
    for (int popup : {TXGUI_PASS, TXGUI_FAIL, TXGUI_ABORT})
        if (ui_testing::IsPopupInstalled(gPanelHandle[popup])) {
            EXPECT_EQ(ui_testing::CommitControl(gPanelHandle[popup], 2), 0);
            return popup;
        }
    // Reported as a failure here as well, so a caller that ignores the -1 still fails.
    ADD_FAILURE() << "no verdict popup";
    return -1;
}

// The connect step fails with its Stop action, and the Abort the operator pressed while it
// worked comes in as it finishes (after its result, before the next step). Yes ends the run as
// an abort: the post-sequence clean-up runs, and no other popup than the question shows.
TEST_F(CalibrationRunTest, AbortConfirmedAsAStopStepFailsEndsTheRunWithItsCleanUp) {
    OpenSequence({{"Connect to UUT", "FailHook", "T1000", TX_ACTION_STOP}, {"Level", "Pass", "T1300"}});
    gStepHook = [] {
        // A timer of 0 ms fires when the event loop next handles events, so the press comes after
        // FailHook has returned. Calling CommitControl directly would open the question during the
        // step.
        QTimer::singleShot(
            0, [] { EXPECT_EQ(ui_testing::CommitControl(gPanelHandle[TXGUI_MAIN], TXGUI_MAIN_ABORT), 0); });
    };
    PopupResponder popups;
    popups.Then([](const ui_testing::PopupRecord &record) {
        EXPECT_EQ(record.title, "Confirmation");
        return PopupAnswer::Yes();
    });
    int verdict = 0;
    OperatorScript script;
    script.Then([] { EnterSerial("AB12"); }).Then([&verdict] { verdict = AcknowledgeVerdict(); });
    AutoRun();
    // Only one answer is queued, and the count shows that no second popup followed; its text is
    // printed if one did.
    EXPECT_EQ(popups.Count(), 1u) << popups.Last().title << ": " << popups.Last().text;
    EXPECT_EQ(verdict, TXGUI_ABORT);
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"FailHook"}));
    EXPECT_EQ(gRunCounts.postSequence, 1);
    EXPECT_EQ(gAbortFlag, 0);
    const std::string report = ReadFileBytes(ReportPath());
    // The step had its result before the abort, so its line keeps FAIL. The run as a whole still
    // ends without a verdict banner.
    EXPECT_NE(report.find("T1000 - Connect to UUT                            FAIL"), std::string::npos)
        << report;
    EXPECT_EQ(report.find("TEST SEQUENCE"), std::string::npos) << report;
    EXPECT_FALSE(fs::exists(ReportFolder()));
    EXPECT_EQ(VerdictLabel(), "<hidden>");
}

// A post-sequence function that fails is told as the sequence's clean-up, whether the run ended
// at its last step or by an abort.
TEST_F(CalibrationRunTest, AFailedCleanUpIsToldAsTheSequenceCleanUp) {
    for (const bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "aborted" : "completed");
        gRunCounts = {};
        // Set after the reset above, which clears this flag too.
        gRunCounts.postSequenceFails = true;
        OpenThreeSteps(abort ? "Hook" : "Pass");
        // Set in both cases but called only in the aborted one, where the second step is Hook.
        gStepHook = [] {
            EXPECT_EQ(ui_testing::CommitControl(gPanelHandle[TXGUI_MAIN], TXGUI_MAIN_ABORT), 0);
        };
        PopupResponder popups;
        // The answers are used in order. An aborted run asks for confirmation first and then
        // reports the clean-up; a completed run shows only the clean-up error.
        if (abort)
            popups.Yes();
        popups.Ok();
        int verdict = 0;
        OperatorScript script;
        script.Then([] { EnterSerial("AB12"); }).Then([&verdict] { verdict = AcknowledgeVerdict(); });
        AutoRun();
        // The failed clean-up does not change the outcome: the completed run still shows passed.
        EXPECT_EQ(verdict, abort ? TXGUI_ABORT : TXGUI_PASS);
        EXPECT_EQ(gRunCounts.postSequence, 1);
        // Checked before Last(), which needs at least one record.
        ASSERT_FALSE(popups.Records().empty());
        EXPECT_EQ(popups.Last().title, "Sequence Cleanup Error");
        EXPECT_EQ(popups.Last().text,
                  "Could not execute the sequence cleanup function.\n\nSequence cleanup function failed.");
        AutoUnLoad();
    }
}

// A measurement that is no number satisfies no limit: the step and the run fail, and the report
// does not show it as passed.
TEST_F(CalibrationRunTest, AMeasurementThatIsNoNumberFailsTheStepInTheReport) {
    OpenThreeSteps("NotANumber");
    OperatorScript script;
    script.Then([] { EnterSerial("AB12"); }).Then([] { Acknowledge(TXGUI_FAIL); });
    AutoRun();
    const std::string report = ReadFileBytes(ReportPath());
    // The limit line is part of the search text, so FAIL, the limits 0 and 2 and the nan must
    // stand together in the same step's entry.
    EXPECT_NE(report.find("T1300 - Generator level table                     FAIL\r\n"
                          "    Limit:       {GELE(>= && <=),0,2}\r\n"
                          "    Measurement: nan\r\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(RowText(1).substr(38), "Fail");
    EXPECT_EQ(VerdictLabel(), "Failed");
}

TEST_F(CalibrationRunTest, PauseWaitsForTheOperatorBetweenSteps) {
    // SetPause raises the pause flag while it runs and measures 1.0, so the run halts on the flag
    // and not on a failure.
    OpenThreeSteps("SetPause");
    OperatorScript script;
    script.Then([] { EnterSerial("AB12"); })
        .Then([this] {
            EXPECT_EQ(gStatusDispVal, STATUS_PAUSED);
            // The step that asked for the pause has finished, and the third has not begun.
            EXPECT_EQ(gRunCounts.steps.size(), 2u);
            EXPECT_FALSE(ui_testing::MenuItemDimmed(gMenubar, MENU_STATION_DB));
            EXPECT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_CONTINUE), 0);
        })
        .Then([] { Acknowledge(TXGUI_PASS); });
    AutoRun();
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Pass", "SetPause", "Pass"}));
    // Continuing clears the flag; left set, it would halt the next run as well.
    EXPECT_EQ(gPauseFlag, 0);
    EXPECT_TRUE(ui_testing::CtrlDimmed(Main(), TXGUI_MAIN_CONTINUE));
}

TEST_F(CalibrationRunTest, AbortWhilePausedEndsTheRun) {
    OpenThreeSteps("SetPause");
    PopupResponder popups;
    // Answers the confirmation that Abort brings up, here while no step is running.
    popups.Yes();
    OperatorScript script;
    script.Then([] { EnterSerial("AB12"); })
        .Then([this] { EXPECT_EQ(ui_testing::CommitControl(Main(), TXGUI_MAIN_ABORT), 0); })
        .Then([] { Acknowledge(TXGUI_ABORT); });
    AutoRun();
    // The third step does not run, and the report written so far is not filed.
    EXPECT_EQ(gRunCounts.steps, (std::vector<std::string>{"Pass", "SetPause"}));
    EXPECT_FALSE(fs::exists(ReportFolder()));
}

TEST_F(CalibrationRunTest, SelfTestRunsWithoutTheSerialDialog) {
    OpenThreeSteps();
    // No dialog fills in the serial for a self test, so it is set directly; snprintf keeps it
    // within the buffer and terminated.
    std::snprintf(gUUTNum, sizeof gUUTNum, "%s", "SELF1");
    OperatorScript script;
    // The verdict popup must be the first thing to wait for the operator. If a serial dialog came
    // first, Acknowledge would fail.
    script.Then([] { Acknowledge(TXGUI_PASS); });
    RunSelftest_Single();
    EXPECT_EQ(gRunCounts.steps, kThreePassed);
    EXPECT_TRUE(fs::exists(ReportFolder() + "/SELF1.rpt"));
    EXPECT_EQ(Self_Test, 0);
    EXPECT_EQ(gTxState, TX_STATE_NO_SEQUENCE); // unloaded afterwards
}

TEST(ElapsedText, HoursMinutesSecondsWithTwoDigits) {
    // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds, which checks the leading
    // zeros. 86399 is the last second before a full day.
    const std::pair<long, const char *> cases[] = {
        {0, "00:00:00"}, {59, "00:00:59"}, {3725, "01:02:05"}, {86399, "23:59:59"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(shell::ElapsedText(seconds), text) << seconds;
}

} // namespace
} // namespace shelltest

namespace shelltest {
namespace {

// A report that cannot be written (the disk is full: here a file-size limit) is reported to
// the operator as soon as a write fails, the run does not pass, and nothing is filed.
TEST_F(CalibrationRunTest, AReportThatCannotBeWrittenFailsTheRunAndIsNotFiled) {
    StepSpec step;
    step.name = "Step";
    // Thirty passing steps write far more than the limit of 1000 bytes set below, so the failure
    // comes well before the last step.
    std::vector<StepSpec> steps(30, step);
    OpenSequence(steps);
    PopupResponder popups;
    size_t stepsAtPopup = 0;
    popups.Then([&stepsAtPopup](const ui_testing::PopupRecord &) {
        // Keeps how many steps had run when the message came up, to tell an early warning from one
        // at the end.
        stepsAtPopup = gRunCounts.steps.size();
        return ui_testing::PopupAnswer::Ok();
    });
    OperatorScript script;
    script.Then([] { EnterSerial("AB12"); }).Then([] { Acknowledge(TXGUI_FAIL); });
    // The default action of this signal ends the process, so it is ignored for the run and the old
    // handler is put back afterwards.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again without privileges. It applies to
    // every file the process writes, so the sequence file is saved before this point.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    AutoRun();
    // Lifted before the checks, so that an early return from a failed ASSERT cannot leave later
    // tests with the limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    // The failed write does not stop the run: all the steps are carried out, and each passes by
    // itself, so the failed verdict comes from the report.
    EXPECT_EQ(gRunCounts.steps.size(), 30u);
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Last().title, "Report File Error");
    EXPECT_EQ(popups.Last().text, "The test report cannot be written:\n" + ReportPath() + "\n" +
                                      std::strerror(EFBIG) +
                                      "\n\nThe run cannot pass and its report is not filed.");
    EXPECT_GT(stepsAtPopup, 0u);
    // Together with the check above, this places the message after the first step and before the
    // last.
    EXPECT_LT(stepsAtPopup, 30u) << "told only at the end of the run";
    EXPECT_EQ(VerdictLabel(), "Failed");
    EXPECT_FALSE(fs::exists(ReportFolder() + "/AB12.rpt"));
}

} // namespace
} // namespace shelltest
