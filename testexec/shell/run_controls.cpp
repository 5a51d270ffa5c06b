// The main window's run controls and the Run menu: run all, abort, pause, run the selected steps
// once or in a loop, clear the status, and the sequence-level functions on their own.
#include "calibration_run.h"
#include "run_display.h"
#include "shell.h"
#include "shell_internal.h"

#include "testexec.h"
#include "ui/userint.h"

#include <new>
#include <vector>

namespace {

int Main() {
    return shell::MainPanel();
}

void Dim(int control, int dim) {
    SetCtrlAttribute(Main(), control, ATTR_DIMMED, dim);
}

// True means that the run is refused and the operator has been told, so callers just return.
bool RefuseStepRun() {
    if (shell::MayStartStepRun())
        return false;
    MessagePopup("Run Sequence", "A test sequence is running.");
    return true;
}

// After a run nested in breakpoint mode or in the calibration run, that run's buttons again.
void RestoreOuterRunButtons() {
    if (shell::BreakpointDepth() > 0 || shell::CalibrationRunActive())
        SetMainButtons();
}

void RunAll() {
    if (gTxState == TX_STATE_NO_SEQUENCE || shell::RefuseWhileRunActive("Run Sequence"))
        return;
    // RunAllTests is set and the old results are cleared before AutoRun starts, because the step
    // callbacks then fill in the rows as the run proceeds.
    RunAllTests = 1;
    ResetSeqDisplay(gTopLevelSeqId);
    AutoRun();
}

// Step numbers of the checked rows in display order, or of the highlighted row.
std::vector<int> SelectedSteps(int list) {
    std::vector<int> steps;
    int checkMode = 0;
    int rows = 0;
    GetCtrlAttribute(Main(), list, ATTR_CHECK_MODE, &checkMode);
    GetNumListItems(Main(), list, &rows);
    if (checkMode) {
        // Rows start at 0 and steps at 1: with rows 0 and 2 checked the result is {1, 3}.
        for (int row = 0; row < rows; ++row) {
            int checked = 0;
            IsListItemChecked(Main(), list, row, &checked);
            if (checked)
                steps.push_back(row + 1);
        }
    }
    // Also reached in check mode when no row is checked. The range test covers an empty list or no
    // highlighted row, and then the result stays empty.
    if (steps.empty()) {
        int row = -1;
        GetCtrlIndex(Main(), list, &row);
        if (row >= 0 && row < rows)
            steps.push_back(row + 1);
    }
    return steps;
}

// One step with several loops is handed to the engine as a single looped run. Several steps are
// run one by one here, since the whole group has to repeat in order: steps 2 and 5 with two loops
// run as 2, 5, 2, 5.
int RunSteps(int seq, const std::vector<int> &steps, int loopCount, int stopOnFail) {
    if (steps.size() == 1 && loopCount > 1)
        return TX_RunSeqOrTest(seq, TX_RUN_TEST_LOOP, steps.front(), loopCount, nullptr);
    int status = 0;
    int r = TX_RESULT_PASS;
    for (int pass = 0; pass < loopCount && status == 0 && gAbortFlag == 0; ++pass) {
        for (int step : steps) {
            // r keeps its value between passes, so after a failed step the later passes stop at
            // their first step without running it.
            if (stopOnFail && r != TX_RESULT_PASS)
                break;
            status = TX_RunSeqOrTest(seq, TX_RUN_TEST_ONCE, step, 1, &r);
            // Lets a click on Abort be handled between two steps; the next line then sees the
            // flag.
            ProcessSystemEvents();
            if (status != 0 || gAbortFlag != 0)
                break;
        }
    }
    return status;
}

} // namespace

namespace shell {

// Marks the shell as running for as long as the object lives. The destructor brings back the
// earlier values on every way out of the block, so a run nested in a paused one returns to the
// paused state.
StepRunState::StepRunState() : txState_(gTxState), statusDisp_(gStatusDispVal) {
    gTxState = TX_STATE_RUNNING;
    gStatusDispVal = STATUS_RUNNING;
}

StepRunState::~StepRunState() {
    gTxState = txState_;
    gStatusDispVal = statusDisp_;
}

void ShowRunStatus(int status) {
    if (status < 0)
        MessagePopup("Run Sequence Failed", TX_GetErrorString(status));
    else if (status > 0)
        MessagePopup("Run Sequence Warning", TX_GetErrorString(status));
}

} // namespace shell

// Handles every control of the main window, including those reached through the Run menu. Right
// clicks show help, and a change of the stop-on-fail box is taken over at once because the engine
// reads gStopOnFail by pointer during a run.
extern "C" int MainPanelCallback(int panel, int control, int event, void *, int, int) {
    if (panel != Main())
        return 0;
    if (event == EVENT_RIGHT_CLICK) {
        if (const char *text = MainCtrlHelpText(control))
            DispCtrlHelp(control, text);
        return 0;
    }
    if (event == EVENT_VAL_CHANGED && control == TXGUI_MAIN_STOPONFAIL)
        GetCtrlVal(panel, TXGUI_MAIN_STOPONFAIL, &gStopOnFail);
    if (event != EVENT_COMMIT)
        return 0;
    shell::ShowVerdict(false);
    // Only the controls that start a run need a login; abort, pause and clear work without one.
    const bool mayRun = shell::LoggedIn();
    switch (control) {
    case TXGUI_MAIN_RUNALL:
        if (mayRun)
            RunAll();
        break;
    case TXGUI_MAIN_ABORT:
        // If the operator does not confirm, no flag is set and the run continues as before.
        if (!shell::AbortOfRunningStepConfirmed())
            break;
        gAbortFlag = 1;
        gAbortLoopFlag = 1; // a looped step run ends too
        if (Looped == 1)
            Looped = 0;
        EndBreakpointMode(); // a run at a breakpoint goes on to its end
        break;
    case TXGUI_MAIN_PAUSE:
        gPauseFlag = 1;
        break;
    case TXGUI_MAIN_RUNSELECTED:
        if (mayRun) {
            // A selected run is not a run of all tests, so the mark left by RunAll is taken back
            // first.
            RunAllTests = 0;
            GetCtrlVal(panel, TXGUI_MAIN_STOPONFAIL, &gStopOnFail);
            RunSelectedTests(1, gStopOnFail == 1);
        }
        break;
    case TXGUI_MAIN_LOOPSELECTED:
        if (mayRun) {
            RunAllTests = 0;
            LoopOnSelectedTests();
        }
        break;
    case TXGUI_MAIN_CLEARSTATUS:
        RunAllTests = 0;
        ResetSeqDisplay(gTopLevelSeqId);
        break;
    case TXGUI_MAIN_STOPONFAIL:
        GetCtrlVal(panel, TXGUI_MAIN_STOPONFAIL, &gStopOnFail);
        break;
    case TXGUI_MAIN_TROUBLESHOOT:
        GetCtrlVal(panel, TXGUI_MAIN_TROUBLESHOOT, &gTestModeFlag);
        break;
    default:
        break;
    }
    return 0;
}

// The first three items are passed on as clicks on the matching buttons, so menu and button share
// the same checks and settings. The other four call RunSeqChangeFunction directly.
extern "C" void RunMenuCallback(int, int item, void *, int panel) {
    if (panel != Main() || !shell::LoggedIn())
        return;
    switch (item) {
    case MENU_RUN_ALL:
        MainPanelCallback(panel, TXGUI_MAIN_RUNALL, EVENT_COMMIT, nullptr, 0, 0);
        break;
    case MENU_RUN_SELECTED:
        MainPanelCallback(panel, TXGUI_MAIN_RUNSELECTED, EVENT_COMMIT, nullptr, 0, 0);
        break;
    case MENU_RUN_LOOP:
        MainPanelCallback(panel, TXGUI_MAIN_LOOPSELECTED, EVENT_COMMIT, nullptr, 0, 0);
        break;
    case MENU_RUN_SEQ_SETUP:
        RunSeqChangeFunction(TX_RUN_SEQ_SETUP);
        break;
    case MENU_RUN_SEQ_CLEANUP:
        RunSeqChangeFunction(TX_RUN_SEQ_CLEANUP);
        break;
    case MENU_RUN_LOAD_SETUP:
        RunSeqChangeFunction(TX_RUN_LOAD_SETUP);
        break;
    case MENU_RUN_UNLOAD_CLEANUP:
        RunSeqChangeFunction(TX_RUN_UNLOAD_CLEANUP);
        break;
    default:
        break;
    }
}

// Runs one sequence-level function outside a normal run. Errors and warnings are shown here, and
// the return value is 0 in either case.
extern "C" int RunSeqChangeFunction(int which) {
    if (RefuseStepRun())
        return 0;
    const shell::ActiveRun active;
    gAbortFlag = 0;
    gAbortLoopFlag = 0;
    int status = 0;
    {
        // The inner block ends the running state before the second SetMainButtons, so the buttons
        // are set with gTxState back at its earlier value.
        const shell::StepRunState state;
        SetMainButtons();
        status = TX_RunSeqChangeTest(gTopLevelSeqId, which, 1, nullptr);
        shell::ShowRunStatus(status);
    }
    SetMainButtons();
    return 0;
}

extern "C" int RunSelectedTests(int loopCount, int stopOnFail) {
    if (RefuseStepRun())
        return 0;
    // At a pause the steps come from the sequence that stopped, which may be a subsequence. This
    // must be decided before StepRunState replaces the paused status with running.
    const int seq =
        gStatusDispVal == STATUS_PAUSED && gCurrRunningSeqId > 0 ? gCurrRunningSeqId : gTopLevelSeqId;
    std::vector<int> steps;
    try {
        steps = SelectedSteps(GetSeqDispIdFromSeqId(seq));
    } catch (const std::bad_alloc &) {
        // No flag or button has been changed yet, so leaving here needs no clean-up.
        MessagePopup("Out of Memory", "Out of Memory");
        return -1;
    }
    if (steps.empty() || loopCount < 1)
        return 0;
    const shell::ActiveRun active;
    // PreStep counts this down to choose between looping and running: 4 steps with 3 loops start
    // at 12. It is set to 0 after the run so that later runs don't look looped.
    TotalNumberOfTests = static_cast<int>(steps.size()) * loopCount;
    gAbortFlag = 0;
    gAbortLoopFlag = 0;
    {
        const shell::StepRunState state;
        SetMenuButtons(1);
        Dim(TXGUI_MAIN_ABORT, 0);
        const int status = RunSteps(seq, steps, loopCount, stopOnFail);
        TotalNumberOfTests = 0;
        shell::ShowRunStatus(status);
    }
    SetMenuButtons(0);
    Dim(TXGUI_MAIN_ABORT, 1);
    ProcessDrawEvents();
    // The engine sees this flag by pointer, so an abort of the selected steps must not remain for
    // a run that goes on afterwards.
    gAbortFlag = 0;
    RestoreOuterRunButtons();
    return 0;
}

// Asks for the loop count and then runs the selection. The run controls are dimmed first so that
// no second run can be started while the popup waits.
extern "C" int LoopOnSelectedTests(void) {
    if (RefuseStepRun())
        return 0;
    const int loops = gPanelHandle[TXGUI_LOOPS];
    Looped = 1;
    for (int control : {TXGUI_MAIN_CONTINUE, TXGUI_MAIN_RUNALL, TXGUI_MAIN_RUNSELECTED,
                        TXGUI_MAIN_LOOPSELECTED, TXGUI_MAIN_CLEARSTATUS})
        Dim(control, 1);
    for (int menu : {MENU_CALIBRATION, MENU_63, MENU_RUN})
        SetMenuBarAttribute(gMenubar, menu, ATTR_DIMMED, 1);
    if (gLoginLevel != USER_LEVEL_DEVELOPER)
        SetMenuBarAttribute(gMenubar, MENU_FILE, ATTR_DIMMED, 1);
    Dim(TXGUI_MAIN_ABORT, 0);
    InstallPopup(loops);
    int panel = 0;
    int control = 0;
    // Other events are ignored until OK or Cancel of this popup arrives.
    do
        GetUserEvent(1, &panel, &control);
    while (panel != loops || (control != TXGUI_LOOPS_OK && control != TXGUI_LOOPS_CANCEL));
    RemovePopup(0);
    if (control == TXGUI_LOOPS_OK) {
        int stopOnFail = 0;
        GetCtrlVal(loops, TXGUI_LOOPS_COUNT, &NumberOfLoops);
        GetCtrlVal(loops, TXGUI_LOOPS_STOPONFAIL, &stopOnFail);
        RunSelectedTests(NumberOfLoops, stopOnFail);
    } else {
        // A completed RunSelectedTests ends with this call, but on Cancel nothing has run, so the
        // menus are reset here.
        SetMenuButtons(0);
    }
    for (int control :
         {TXGUI_MAIN_RUNALL, TXGUI_MAIN_RUNSELECTED, TXGUI_MAIN_LOOPSELECTED, TXGUI_MAIN_CLEARSTATUS})
        Dim(control, 0);
    Dim(TXGUI_MAIN_ABORT, 1);
    Looped = 0;
    // Comes last because the controls have just been set for the idle state, which is wrong if an
    // outer run is still waiting.
    RestoreOuterRunButtons();
    return 0;
}
