// Breakpoint mode: the run stands before a step with a breakpoint while the operator looks around,
// runs steps, picks the step to go on with, and resumes (or aborts) the run.
#include "run_display.h"
#include "shell.h"
#include "shell_internal.h"

#include "engine_attributes.h"
#include "testexec.h"
#include "ui/userint.h"

namespace {

int sBreakpointDepth = 0; // nested breakpoint modes (a step run from a breakpoint may stop again)
bool sCanGoOn = false;    // the innermost breakpoint's run can go on from another step

int Main() {
    return shell::MainPanel();
}

} // namespace

namespace shell {

int BreakpointDepth() {
    return sBreakpointDepth;
}

bool BreakpointCanGoOnFromSelected() {
    return sBreakpointDepth > 0 && sCanGoOn;
}

void BreakpointMode(int seqId, int step, bool canGoOn) {
    const int outerStep = gBPCurrTest;
    const int outerRunning = gCurrRunningSeqId;
    const bool outerCanGoOn = sCanGoOn;
    sCanGoOn = canGoOn;
    gBPCurrTest = step;
    // Step runs do not set the running sequence; the breakpoint commands act on it.
    gCurrRunningSeqId = seqId;
    const int list = GetSeqDispIdFromSeqId(seqId);
    UpdateTestListing(seqId, step - 1, ROW_PAUSED);
    SetCtrlIndex(Main(), list, step - 1);
    SetCtrlVal(Main(), TXGUI_MAIN_CURRSTEP, step);
    // The operator picks the step to go on with in the display, also during the calibration run.
    int listMode = VAL_HOT;
    GetCtrlAttribute(Main(), list, ATTR_CTRL_MODE, &listMode);
    SetCtrlAttribute(Main(), list, ATTR_CTRL_MODE, VAL_HOT);
    gStatusDispVal = STATUS_PAUSED;
    ++sBreakpointDepth;
    SetMainButtons();

    RunUserInterface();

    --sBreakpointDepth;
    sCanGoOn = outerCanGoOn;
    const int nextStep = gBPCurrTest;
    if (sBreakpointDepth > 0)
        gBPCurrTest = outerStep;
    tx::SetEngineAttribute(TX_ATTR_BREAKPOINT_MODE, gNextBreakPointState);
    SetCtrlAttribute(Main(), list, ATTR_CTRL_MODE, listMode);
    gStatusDispVal = STATUS_RUNNING;
    SetMainButtons();
    TX_SetCurrTest(seqId, nextStep);
    gCurrRunningSeqId = outerRunning;
}

} // namespace shell

extern "C" void BeginBreakpointMode(int seqId, int step) {
    shell::BreakpointMode(seqId, step, true);
}

extern "C" void EndBreakpointMode(void) {
    // Outside breakpoint mode the innermost event loop is the program's own.
    if (sBreakpointDepth > 0)
        QuitUserInterface(0);
}

extern "C" void SetContinueFromTest(void) {
    if (shell::BreakpointDepth() > 0 && !shell::BreakpointCanGoOnFromSelected()) {
        MessagePopup("Go On From Selected", "Only a run of the whole sequence can go on from another step.\n"
                                            "This run goes on with the step it stopped at.");
        return;
    }
    if (GetVisibleSeqId() != gCurrRunningSeqId) {
        MessagePopup("Current Sequence Required Error", "Cannot set to a test in another sequence.");
        return;
    }
    int row = -1;
    GetCtrlIndex(Main(), GetVisibleSeqDispId(), &row);
    if (row >= 0) {
        gBPCurrTest = row + 1;
        SetCtrlVal(Main(), TXGUI_MAIN_CURRSTEP, gBPCurrTest);
    }
}
