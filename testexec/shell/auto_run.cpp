// The operator's calibration run: the top-level sequence step by step through the engine, with
// the serial number, the test report, loop and goto steps, abort, pause, stop on fail with re-run
// and continue, the verdict and the copy of the report into the test-report folder.
#include "calibration_run.h"
#include "report_buffers.h"
#include "shell.h"
#include "shell_internal.h"

#include "testexec.h"
#include "toolbox/toolbox.h"
#include "txerrors.h"
#include "ui/userint.h"
#include "util/utility.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Verdict of each single run of steps 1 to 999 (index = step number).
constexpr int kVerdictEntries = 1000;
std::array<int, kVerdictEntries> sVerdicts;

void SetVerdictEntry(int step, int result) {
    if (step >= 1 && step < kVerdictEntries)
        sVerdicts[step] = result;
}

int Main() {
    return shell::MainPanel();
}

void Dim(int control, int dim) {
    SetCtrlAttribute(Main(), control, ATTR_DIMMED, dim);
}

void DimMenu(int menu, int dim) {
    SetMenuBarAttribute(gMenubar, menu, ATTR_DIMMED, dim);
}

// The sequence display of the top-level sequence takes operator input or is only an indicator.
void DisplayTakesInput(bool input) {
    SetCtrlAttribute(Main(), GetSeqDispIdFromSeqId(gTopLevelSeqId), ATTR_CTRL_MODE,
                     input ? VAL_HOT : VAL_INDICATOR);
}

void WriteReport(int bufId, const std::string &text) {
    if (bufId)
        RT_WriteToRptBuffer(bufId, text.c_str(), -1);
}

void ShowPopupUntilNextEvent(int panelNumber) {
    InstallPopup(gPanelHandle[panelNumber]);
    int panel = 0;
    int control = 0;
    GetUserEvent(1, &panel, &control);
    RemovePopup(0);
}

void DropOnePendingEvent() {
    int panel = 0;
    int control = 0;
    GetUserEvent(0, &panel, &control);
}

bool OperatorConfirmsAbort() {
    return ConfirmPopup("Confirmation", "Abort the current test sequence.\nAre you sure?") == 1;
}

// While a step of the run executes, the abort button asks at once (see AbortOfRunningStepConfirmed):
// a step never sees an abort flag the operator then takes back.
bool sStepExecuting = false;
bool sAbortConfirmed = false; // Yes was answered during the step; the run ends after it
bool sAskingAbort = false;

// Marks the run's engine calls as the executing step for their duration.
class ExecutingStep {
  public:
    ExecutingStep() { sStepExecuting = true; }
    ~ExecutingStep() { sStepExecuting = false; }
    ExecutingStep(const ExecutingStep &) = delete;
    ExecutingStep &operator=(const ExecutingStep &) = delete;
};

bool HasFunction(int seqId, int attr) {
    std::vector<std::string> texts;
    return TXGetSeqTexts(seqId, -1, attr, texts) == 0 && texts.size() > 1 && !texts[1].empty();
}

// The serial number into gUUTNum (kept as it was when the operator cancels); false on Cancel.
bool AskSerialNumber() {
    for (;;) {
        char serial[SHELL_PATH_LEN] = "";
        if (GetUUTInformationDialog(serial) != 0)
            return false;
        if (shell::SerialAccepted(serial)) {
            shell::CopyText(gUUTNum, sizeof gUUTNum, serial);
            SetCtrlVal(Main(), TXGUI_MAIN_SERIAL, gUUTNum);
            return true;
        }
    }
}

// Runs the pre- or post-sequence function on its own; one that fails is reported as what it is.
void RunSequenceFunction(int seqId, int which) {
    int result = TX_RESULT_PASS;
    const int status = TX_RunSeqChangeTest(seqId, which, 1, &result);
    if (status == 0 && (result == TX_RESULT_PASS || result == TX_RESULT_SKIP))
        return;
    const bool cleanup = which == TX_RUN_SEQ_CLEANUP;
    std::string text = cleanup ? "Could not execute the sequence cleanup function."
                               : "Could not execute the sequence setup function.";
    if (status != 0)
        text += std::string("\n\n") + TX_GetErrorString(status);
    MessagePopup(cleanup ? "Sequence Cleanup Error" : "Sequence Setup Error", text.c_str());
}

// Empties the report file and opens its buffer afresh; the buffer id, 0 without a report file.
int RestartReport(int seqId) {
    int remaining = 0;
    if (const int old = GetRptBufferId(nullptr, seqId))
        RT_CloseRptBuffer(old, &remaining);
    const std::string name = shell::SeqText(seqId, -1, TX_SEQ_ATTR_REPORT_FILE);
    if (name.empty())
        return 0;
    if (FILE *file = std::fopen(name.c_str(), "w+"))
        std::fclose(file);
    const short mode = shell::SeqShort(seqId, -1, TX_SEQ_ATTR_REPORT_MODE, TX_REPORT_OVERWRITE);
    const int id = RT_OpenRptBuffer(name.c_str(), mode, 1, 2000, nullptr);
    return id > 0 ? id : 0;
}

void CopyReport(int seqId) {
    const std::string report = shell::SeqText(seqId, -1, TX_SEQ_ATTR_REPORT_FILE);
    if (report.empty())
        return; // no report file, nothing to copy
    const std::string serial = gUUTNum;
    const std::string folder = shell::TestReportFolder();
    // The serial names a file in the folder; one that holds a folder separator could leave it.
    const bool nameStaysInFolder = serial.find_first_of("/\\") == std::string::npos;
    if (!nameStaysInFolder || MakeDir(folder) != 0 ||
        CopyFile(report, shell::ReportCopyTarget(folder, serial)) != 0)
        MessagePopup("File Copy Error", "Error in copying test report file");
}

enum class Next { Go, Aborted };

// The run state between steps.
struct Run {
    int seq = -1;
    int bufId = 0;
    int steps = 0;
    time_t start = 0;
    int n = 1;
    int r = TX_RESULT_PASS;
    bool reportFailed = false; // a write of the report failed: no PASS, no copy
};

// Tells the operator at once when the report could not be written (the first time in a run).
void CheckReport(Run &run) {
    const int failure = run.bufId ? RT_TakeRptBufferFailure(run.bufId) : 0;
    if (failure <= 0 || run.reportFailed)
        return;
    run.reportFailed = true;
    const std::string text = "The test report cannot be written:\n" +
                             shell::SeqText(run.seq, -1, TX_SEQ_ATTR_REPORT_FILE) + "\n" +
                             std::strerror(failure) + "\n\nThe run cannot pass and its report is not filed.";
    MessagePopup("Report File Error", text.c_str());
}

Next AbortIfConfirmed(const Run &run) {
    if (sAbortConfirmed || OperatorConfirmsAbort()) {
        AbortAutoRun(run.bufId, run.r);
        return Next::Aborted;
    }
    gAbortFlag = 0;
    gAbortLoopFlag = 0; // the abort button set both
    return Next::Go;
}

Next PauseWait(const Run &run) {
    gStatusDispVal = STATUS_PAUSED;
    Dim(TXGUI_MAIN_CONTINUE, 0);
    Dim(TXGUI_MAIN_PAUSE, 1);
    DimMenu(MENU_STATION_DB, 0);
    DropOnePendingEvent();
    int panel = 0;
    int control = 0;
    do
        GetUserEvent(1, &panel, &control);
    while (panel != Main() && (control == TXGUI_MAIN_ABORT || control == TXGUI_MAIN_CONTINUE));
    gPauseFlag = 0;
    if (panel == Main() && control == TXGUI_MAIN_ABORT && AbortIfConfirmed(run) == Next::Aborted)
        return Next::Aborted;
    Dim(TXGUI_MAIN_CONTINUE, 1);
    Dim(TXGUI_MAIN_PAUSE, 0);
    DimMenu(MENU_STATION_DB, 1);
    gStatusDispVal = STATUS_RUNNING;
    return Next::Go;
}

void LeaveFailureWait() {
    DimMenu(MENU_STATION_DB, 1);
    Dim(TXGUI_MAIN_RERUN, 1);
    Dim(TXGUI_MAIN_CONTINUE, 1);
}

// Stop on fail: waits for re-run, continue or abort; re-runs the step until it passes.
Next FailureWait(Run &run) {
    for (;;) {
        gStatusDispVal = STATUS_STOPPED;
        Dim(TXGUI_MAIN_RERUN, 0);
        Dim(TXGUI_MAIN_CONTINUE, 0);
        DimMenu(MENU_STATION_DB, 0);
        Dim(TXGUI_MAIN_PAUSE, 1);
        if (Calibration_Abort() == 1) {
            AbortAutoRun(run.bufId, run.r);
            return Next::Aborted;
        }
        DropOnePendingEvent();
        int panel = 0;
        int control = 0;
        do
            GetUserEvent(1, &panel, &control);
        while (panel != Main() || (control != TXGUI_MAIN_ABORT && control != TXGUI_MAIN_RERUN &&
                                   control != TXGUI_MAIN_CONTINUE));
        if (control == TXGUI_MAIN_ABORT && AbortIfConfirmed(run) == Next::Aborted)
            return Next::Aborted;
        if (control == TXGUI_MAIN_RERUN) {
            LeaveFailureWait();
            gStatusDispVal = STATUS_RUNNING;
            {
                const ExecutingStep executing;
                TX_RunSeqOrTest(run.seq, TX_RUN_TEST_ONCE, run.n, 1, &run.r);
            }
            SetVerdictEntry(run.n, run.r);
            if (gAbortFlag == 1 && AbortIfConfirmed(run) == Next::Aborted)
                return Next::Aborted;
            if (run.r != TX_RESULT_PASS)
                continue;
        }
        LeaveFailureWait();
        Dim(TXGUI_MAIN_PAUSE, 0);
        SetCtrlVal(Main(), TXGUI_MAIN_PAUSE, 0);
        gStatusDispVal = STATUS_RUNNING;
        return Next::Go;
    }
}

// Runs step run.n; false when its Stop action ends the step loop.
bool RunStep(Run &run) {
    const short failAction = shell::SeqShort(run.seq, run.n, TX_STEP_ATTR_FAIL_ACTION, TX_ACTION_CONT);
    const short passAction = shell::SeqShort(run.seq, run.n, TX_STEP_ATTR_PASS_ACTION, TX_ACTION_CONT);
    run.r = TX_RESULT_ERROR;
    const ExecutingStep executing;
    if (failAction == TX_ACTION_LOOP || passAction == TX_ACTION_LOOP) {
        const int loops = shell::SeqInt(run.seq, run.n, TX_STEP_ATTR_MAX_LOOPS, 1);
        TX_RunSeqOrTest(run.seq, TX_RUN_TEST_LOOP, run.n, loops, &run.r);
        SetVerdictEntry(run.n, run.r); // the last repetition's result counts
        return true;
    }
    TX_RunSeqOrTest(run.seq, TX_RUN_TEST_ONCE, run.n, 1, &run.r);
    SetVerdictEntry(run.n, run.r);
    return !(run.r == TX_RESULT_FAIL && failAction == TX_ACTION_STOP);
}

// The step after run.n: the row after the highlighted one (the engine highlights the row it runs).
void AdvanceStep(Run &run) {
    const int list = GetSeqDispIdFromSeqId(run.seq);
    int row = run.n - 1;
    if (GetCtrlIndex(Main(), list, &row) < 0 || row < 0)
        row = run.n - 1;
    const int i = row + 1;
    if (i < run.steps - 1)
        SetCtrlIndex(Main(), list, i);
    run.n = i + 1;
    Dim(TXGUI_MAIN_PAUSE, 0);
}

// Step loop; Aborted when an abort ended the run (the abort ending has run).
Next StepLoop(Run &run) {
    int gotosInARow = 0;
    while (run.n >= 1 && run.n <= run.steps) {
        const bool goOn = RunStep(run);
        CheckReport(run);
        // A Stop action ends the steps; an abort confirmed while the step finished ends the run as
        // an abort, with its clean-up.
        if (!goOn)
            return gAbortFlag == 1 && AbortIfConfirmed(run) == Next::Aborted ? Next::Aborted : Next::Go;
        if (shell::SeqShort(run.seq, run.n, TX_STEP_ATTR_IS_GOTO, 0) && run.r != TX_RESULT_SKIP) {
            const int target = shell::SeqInt(run.seq, run.n, TX_STEP_ATTR_GOTO_TARGET, -1);
            if (target >= 0) {
                run.n = target + 1;
                // Gotos that only lead to gotos would never reach the abort check below.
                if (++gotosInARow <= run.steps)
                    continue;
                ProcessSystemEvents();
                if (gAbortFlag == 1 && AbortIfConfirmed(run) == Next::Aborted)
                    return Next::Aborted;
                continue;
            }
        }
        gotosInARow = 0;
        TestElapsedTime(run.start);
        if (gAbortFlag == 1 && AbortIfConfirmed(run) == Next::Aborted)
            return Next::Aborted;
        if (gPauseFlag == 1 && PauseWait(run) == Next::Aborted)
            return Next::Aborted;
        if (run.r == TX_RESULT_FAIL && gStopOnFail == 1 && FailureWait(run) == Next::Aborted)
            return Next::Aborted;
        AdvanceStep(run);
    }
    return Next::Go;
}

// A run-time error fails the run as a failed measurement does; a skipped step does not.
bool RunPassed(int lastStep) {
    for (int step = 1; step <= lastStep && step < kVerdictEntries; ++step)
        if (sVerdicts[step] == TX_RESULT_FAIL || sVerdicts[step] == TX_RESULT_ERROR)
            return false;
    return true;
}

// The run is over: nothing is left to abort or pause (also behind the verdict and abort popups).
void StopRunControls() {
    gStatusDispVal = STATUS_STOPPED;
    Dim(TXGUI_MAIN_ABORT, 1);
    Dim(TXGUI_MAIN_PAUSE, 1);
}

void FinishRun(Run &run) {
    if (HasFunction(run.seq, TX_SEQ_ATTR_POST_SEQ_FUNC))
        RunSequenceFunction(run.seq, TX_RUN_SEQ_CLEANUP);
    StopRunControls();
    if (run.bufId)
        WriteSeqExecutionMsg(run.seq, run.bufId, 1);
    TestElapsedTime(run.start);
    std::string elapsed;
    GetCtrlVal(Main(), TXGUI_MAIN_ELAPSED, &elapsed);
    WriteReport(run.bufId, "Total Test Time: " + elapsed + "\n\n");

    CheckReport(run);
    bool passed = RunPassed(run.n) && !run.reportFailed;
    WriteReport(run.bufId, passed ? "*********** TEST SEQUENCE PASSED! ***********\n"
                                  : "*********** TEST SEQUENCE FAILED! ***********\n");
    // The report must be on disk before the verdict: one that cannot be written fails the run.
    if (run.bufId)
        RT_FlushRptBuffer(run.bufId);
    CheckReport(run);
    passed = passed && !run.reportFailed;
    ShowPopupUntilNextEvent(passed ? TXGUI_PASS : TXGUI_FAIL);
    if (run.bufId)
        RT_FlushRptBuffer(run.bufId);
    if (!run.reportFailed) // an empty or partial report is never filed
        CopyReport(run.seq);

    SetCtrlAttribute(Main(), TXGUI_MAIN_VERDICT, ATTR_VISIBLE, 1);
    SetCtrlAttribute(Main(), TXGUI_MAIN_VERDICT, ATTR_LABEL_TEXT, passed ? "Passed" : "Failed");
    SetCtrlAttribute(Main(), TXGUI_MAIN_VERDICT, ATTR_ON_COLOR, passed ? VAL_GREEN : VAL_RED);
    SetCtrlVal(Main(), TXGUI_MAIN_VERDICT, 1);
}

// The end of every run that got past the serial number, aborted or not.
void EndRun() {
    Dim(TXGUI_MAIN_ABORT, 1);
    Dim(TXGUI_MAIN_PAUSE, 1);
    SetCtrlAttribute(Main(), TXGUI_MAIN_PROGRESS, ATTR_VISIBLE, 0);
    DisplayTakesInput(true);
    SetMenuButtons(0);
}

} // namespace

extern "C" void AutoRun(void) {
    const shell::ActiveRun active(true);
    const int panel = Main();
    GetCtrlVal(panel, TXGUI_MAIN_STOPONFAIL, &gStopOnFail);
    SetCtrlVal(panel, TXGUI_MAIN_ELAPSED, "00:00:00");
    DisplayTakesInput(false);
    SetMenuButtons(1);

    if (Self_Test != 1 && Burn_In != 1 && !AskSerialNumber()) {
        SetMenuButtons(0);
        DisplayTakesInput(true);
        return;
    }
    Dim(TXGUI_MAIN_ABORT, 0);
    Dim(TXGUI_MAIN_PAUSE, 0);
    SetCtrlVal(panel, TXGUI_MAIN_PROGRESS, 0.0);
    SetCtrlAttribute(panel, TXGUI_MAIN_PROGRESS, ATTR_VISIBLE, 1);

    Run run;
    run.seq = gTopLevelSeqId;
    run.bufId = RestartReport(run.seq);
    if (run.bufId) {
        RT_TakeRptBufferFailure(run.bufId); // one of an earlier run is no failure of this one
        WriteSeqHeader(run.seq, run.bufId, 0, gUUTNum);
        WriteSeqExecutionMsg(run.seq, run.bufId, 0);
        CheckReport(run);
    }
    run.steps = shell::SeqInt(run.seq, -1, TX_SEQ_ATTR_NUM_STEPS, 0);
    gStatusDispVal = STATUS_RUNNING;
    gAbortFlag = 0;
    gAbortLoopFlag = 0;
    gPauseFlag = 0;
    sAbortConfirmed = false;
    sVerdicts.fill(TX_RESULT_PASS);
    run.start = time(nullptr);
    StartTimeGlobal = run.start;

    if (HasFunction(run.seq, TX_SEQ_ATTR_PRE_SEQ_FUNC)) {
        const ExecutingStep executing;
        RunSequenceFunction(run.seq, TX_RUN_SEQ_SETUP);
    }
    const bool abortedBeforeSteps = gAbortFlag == 1 && AbortIfConfirmed(run) == Next::Aborted;
    if (!abortedBeforeSteps && StepLoop(run) == Next::Go)
        FinishRun(run);
    EndRun();
}

bool shell::AbortOfRunningStepConfirmed() {
    if (!sStepExecuting || sAbortConfirmed)
        return true;
    if (sAskingAbort) // the question is open already
        return false;
    sAskingAbort = true;
    sAbortConfirmed = OperatorConfirmsAbort();
    sAskingAbort = false;
    return sAbortConfirmed;
}

extern "C" void AbortAutoRun(int bufId, int lastResult) {
    gAbortFlag = 0;
    sAbortConfirmed = false;
    StopRunControls();
    if (bufId) {
        WriteSeqExecutionMsg(gTopLevelSeqId, bufId, 1);
        WriteStopReason(bufId, lastResult == TX_RESULT_ERROR, lastResult == TX_RESULT_FAIL);
        RT_FlushRptBuffer(bufId); // the aborted run's report is on disk at once, as a finished one
    }
    // Re-run and continue of a failure wait are gone with the run, before the popup is up.
    DimMenu(MENU_STATION_DB, 1);
    Dim(TXGUI_MAIN_RERUN, 1);
    Dim(TXGUI_MAIN_CONTINUE, 1);
    RunSequenceFunction(gTopLevelSeqId, TX_RUN_SEQ_CLEANUP);
    ShowPopupUntilNextEvent(TXGUI_ABORT);
}
