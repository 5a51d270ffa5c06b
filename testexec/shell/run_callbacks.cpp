// The shell's side of the engine's run events: what the operator window shows and what goes into
// the test report before and after each step, sequence and loop, and the breakpoint hand-over.
#include "report_buffers.h"
#include "run_display.h"
#include "shell.h"
#include "shell_internal.h"

#include "testexec.h"
#include "txerrors.h"
#include "ui/userint.h"

#include <string>

namespace {

// gTxState and the wait cursor, kept across a load-sequence setup or unload-sequence cleanup run.
int sSavedTxState = TX_STATE_NO_SEQUENCE;
int sSavedWaitCursor = 0;

// Shows a failed engine call of a callback; the status goes back to the engine.
int CallbackFailed(int status) {
    // The popup comes first and the status is handed back unchanged, so a callback can show the
    // error and return it in one step.
    MessagePopup("Unexpected error in system callback", TX_GetErrorString(status));
    return status;
}

// Reads an int attribute of a result record; false (after the popup) when the engine refuses.
bool ResultInt(int resultId, int attr, int &value, int &status) {
    status = TX_GetResultAttribute(resultId, attr, &value);
    if (status != 0) {
        CallbackFailed(status);
        return false;
    }
    return true;
}

// Follows the same contract as ResultInt: on false the popup has been shown and status holds the
// code that the callback must return, so callers add no message of their own.
bool SeqIntOrFail(int seqId, int attr, int &value, int &status) {
    status = TXGetSeqInt(seqId, -1, attr, value);
    if (status != 0) {
        CallbackFailed(status);
        return false;
    }
    return true;
}

// Setting the value of a text box adds to its end, whereas ResetTextBox replaces the contents.
// Messages of several passes therefore collect until the pre-loop event empties the box.
void AppendMessage(const char *text) {
    SetCtrlVal(shell::MainPanel(), TXGUI_MAIN_MESSAGES, text);
}

void EmptyStepFields() {
    const int panel = shell::MainPanel();
    SetCtrlVal(panel, TXGUI_MAIN_PARAMS, "");
    ResetTextBox(panel, TXGUI_MAIN_STEPDESCR, "");
}

// gTopLevelSeqId, the display and the menu check mark have to change together, because the step
// callbacks read parameters, descriptions and the step count through gTopLevelSeqId.
void ShowTopLevel(int seqId) {
    gTopLevelSeqId = seqId;
    RefreshUIRSeqChange(seqId);
    UpdateSeqMenuCheck(seqId);
}

// Prepares the window and the report for one pass of a sequence. Only the root sequence of a run
// asks for unit information or writes a header; a subsequence just adds its execution message. The
// return value is 0 to go on, 1 when the information dialog was declined, or the engine's error
// code.
int PreSequence(int seqId, int mode) {
    int root = 0;
    int status = 0;
    if (!SeqIntOrFail(seqId, TX_SEQ_ATTR_RUN_ROOT, root, status))
        return status;
    gCurrRunningSeqId = seqId;
    shell::ShowVerdict(false);
    const int bufId = GetRptBufferId(nullptr, seqId);
    bool skipped = false;
    // In a looped run the root asks before each pass. A subsequence in this mode enters neither
    // branch, so the number entered for the root stays in gUUTNum.
    if (mode == TX_RUN_SEQ_LOOP && root) {
        if (GetUUTInformationDialog(gUUTNum) != 0)
            skipped = true;
        else if (bufId)
            WriteSeqHeader(seqId, bufId, 0, gUUTNum);
    } else if (mode == TX_RUN_SEQ_ONCE) {
        // A single pass has no unit number, so both the shell's copy and the engine's attribute
        // are emptied; otherwise the number of an earlier looped run would remain in them.
        gUUTNum[0] = '\0';
        tx::SetEngineAttribute(TX_ATTR_DB_UUT_NUM, "");
        if (root && bufId)
            WriteSeqHeader(seqId, bufId, 1, "");
    }
    if (!skipped)
        ResetSeqDisplay(seqId);
    // This happens for a skipped pass too, so the window shows the right sequence even though its
    // rows were not reset.
    if (gTopLevelSeqId != seqId)
        ShowTopLevel(seqId);
    if (!skipped && bufId)
        WriteSeqExecutionMsg(seqId, bufId, 0);
    return skipped ? 1 : 0;
}

// The result type decides what is shown. Load-setup and unload-cleanup runs only change the run
// state and the cursor, sequence and test steps update the window, and other types are ignored.
int PreStep(int seqId, int resultId) {
    int type = 0;
    int status = 0;
    if (!ResultInt(resultId, TX_RESULT_ATTR_TYPE, type, status))
        return status;
    if (type == SR_TYPE_LOAD_SETUP || type == SR_TYPE_UNLOAD_CLEANUP) {
        // SetupCleanupDone puts both values back when the step ends. There is one slot for each,
        // so a save has to be followed by its restore before the next save.
        sSavedTxState = gTxState;
        gTxState = TX_STATE_RUNNING;
        sSavedWaitCursor = SetWaitCursor(0);
        return 0;
    }
    if (type != SR_TYPE_SEQUENCE && type != SR_TYPE_TEST)
        return 0;
    int step = 0;
    int iteration = 0;
    if (!ResultInt(resultId, TX_RESULT_ATTR_STEP_NUM, step, status) ||
        !ResultInt(resultId, TX_RESULT_ATTR_ITERATION, iteration, status))
        return status;

    const int panel = shell::MainPanel();
    // RunSelectedTests sets TotalNumberOfTests to steps times loops, and each step shown as
    // looping takes one off. Three steps run twice start at 6; the first five are shown as looping
    // and bring it down to 1, so the sixth is shown as running unless its own iteration is above
    // 1.
    if (iteration > 1 || TotalNumberOfTests > 1) {
        gStatusDispVal = STATUS_LOOPING;
        SetCtrlAttribute(panel, TXGUI_MAIN_RUNSTATUS, ATTR_ON_COLOR, VAL_CYAN);
        SetCtrlAttribute(panel, TXGUI_MAIN_RUNSTATUS, ATTR_LABEL_TEXT, "Looping");
        SetCtrlVal(panel, TXGUI_MAIN_RUNSTATUS, 1);
        UpdateTestListing(seqId, step - 1, ROW_LOOPING);
        ProcessDrawEvents();
        --TotalNumberOfTests;
    } else {
        // Step numbers start at 1 and list rows at 0, so step 1 is row 0. The same shift is used
        // wherever a step is marked in the listing.
        UpdateTestListing(seqId, step - 1, ROW_RUNNING);
    }
    SetCtrlIndex(panel, GetSeqDispIdFromSeqId(seqId), step - 1);
    SetCtrlVal(panel, TXGUI_MAIN_CURRSTEP, step);
    SetCtrlVal(panel, TXGUI_MAIN_PARAMS, shell::SeqText(gTopLevelSeqId, step, TX_STEP_ATTR_PARAMS));
    // The old description is cleared even when descriptions are switched off, so the text of the
    // previous step does not stay beside the new one.
    ResetTextBox(panel, TXGUI_MAIN_STEPDESCR, "");
    int showDescription = 0;
    GetCtrlVal(panel, TXGUI_MAIN_SHOWDESCR, &showDescription);
    if (showDescription)
        ResetTextBox(panel, TXGUI_MAIN_STEPDESCR,
                     shell::SeqText(gTopLevelSeqId, step, TX_STEP_ATTR_DESCRIPTION).c_str());
    ProcessSystemEvents();
    return 0;
}

// Ends what PreStep began for these two types. An error flag counts as failure even with a passing
// result. The popup comes before the restore, so it is shown while the state is still running and
// the wait cursor is off.
void SetupCleanupDone(int type, int result, int errorFlag) {
    if (result != TX_RESULT_PASS || errorFlag) {
        if (type == SR_TYPE_LOAD_SETUP)
            MessagePopup("Sequence-Load Setup Error", "Could not execute Sequence-Load setup function.");
        else
            MessagePopup("Sequence-Unload Cleanup Error",
                         "Could not execute Sequence-Unload cleanup function.");
    }
    gTxState = sSavedTxState;
    SetWaitCursor(sSavedWaitCursor);
}

// The order of the tests matters. An abort hides whatever result the step had, and the error flag
// outranks the result, so a step that passed with the flag set becomes ROW_ERROR and brings up the
// verdict. An unknown result also counts as an error.
int RowStatusOf(int result, int errorFlag) {
    if (result == TX_RESULT_ERROR || gAbortFlag)
        return ROW_ABORTED;
    if (errorFlag) {
        shell::ShowVerdict(true);
        return ROW_ERROR;
    }
    switch (result) {
    case TX_RESULT_PASS:
        return ROW_PASS;
    case TX_RESULT_SKIP:
        return ROW_SKIP;
    case TX_RESULT_FAIL:
        return ROW_FAIL;
    default:
        return ROW_ERROR;
    }
}

// Reads the result first, then updates the row, the progress and the report in that order. Setup
// and cleanup runs leave early because they have no row in the listing and no report entry.
int PostStep(int seqId, int mode, int resultId) {
    int type = 0;
    int status = 0;
    if (!ResultInt(resultId, TX_RESULT_ATTR_TYPE, type, status))
        return status;
    const bool setupCleanup = type == SR_TYPE_LOAD_SETUP || type == SR_TYPE_UNLOAD_CLEANUP;
    if (!setupCleanup && type != SR_TYPE_SEQUENCE && type != SR_TYPE_TEST)
        return 0;
    int step = 0;
    int errorFlag = 0;
    int result = TX_RESULT_ERROR;
    if (!ResultInt(resultId, TX_RESULT_ATTR_RESULT, result, status) ||
        !ResultInt(resultId, TX_RESULT_ATTR_ERROR_FLAG, errorFlag, status))
        return status;
    if (setupCleanup) {
        SetupCleanupDone(type, result, errorFlag);
        return 0;
    }
    if (!ResultInt(resultId, TX_RESULT_ATTR_STEP_NUM, step, status))
        return status;

    UpdateTestListing(seqId, step - 1, RowStatusOf(result, errorFlag));
    const int steps = shell::SeqInt(gTopLevelSeqId, -1, TX_SEQ_ATTR_NUM_STEPS, 0);
    // Progress counts finished steps by position: step 3 of 12 gives 100.0 * 3 / 12 = 25.0. A
    // sequence without steps, or one whose count can't be read, shows 0 and avoids a division by
    // zero.
    SetCtrlVal(shell::MainPanel(), TXGUI_MAIN_PROGRESS, steps > 0 ? 100.0 * step / steps : 0.0);
    ProcessSystemEvents();
    if (const int bufId = GetRptBufferId(nullptr, seqId))
        WriteTestResult(seqId, bufId, step - 1, resultId, 0);
    if (errorFlag)
        AppendMessage(mode == TX_RUN_SEQ_ONCE ? "Single Pass stopped by run-time error.\n\n"
                                              : "Test UUT stopped by run-time error.\n\n");
    // PreStep may have set the looping status; this takes it back once the step is over.
    gStatusDispVal = STATUS_RUNNING;
    return 0;
}

// Shows one of the verdict popups until the operator's next event.
void ShowPopupUntilNextEvent(int panelNumber) {
    const int popup = gPanelHandle[panelNumber];
    InstallPopup(popup);
    int panel = 0;
    int control = 0;
    GetUserEvent(1, &panel, &control);
    RemovePopup(0);
}

// Closes one pass: report text, messages, verdict popup, and then the return to the parent
// sequence. The popup needs gAbortFlag, so the flag is cleared only after it.
int PostSequence(int seqId, int mode, int resultId) {
    const int bufId = GetRptBufferId(nullptr, seqId);
    if (bufId)
        WriteSeqExecutionMsg(seqId, bufId, 1);
    int root = 0;
    int result = TX_RESULT_ERROR;
    int status = 0;
    if (!SeqIntOrFail(seqId, TX_SEQ_ATTR_RUN_ROOT, root, status) ||
        !ResultInt(resultId, TX_RESULT_ATTR_RESULT, result, status))
        return status;
    const bool singlePass = mode == TX_RUN_SEQ_ONCE;
    if (result == TX_RESULT_ERROR || gAbortFlag) {
        if (!root)
            AppendMessage("Subsequence Aborted.\n");
        else
            AppendMessage(singlePass ? "Single Pass Aborted.\n\n" : "Test UUT Aborted.\n\n");
        UpdateTestListing(seqId, shell::SeqInt(seqId, -1, TX_SEQ_ATTR_CURR_STEP, 0) - 1, ROW_ABORTED);
    }
    if (result == TX_RESULT_FAIL) {
        AppendMessage(singlePass ? "Single Pass stopped by test failure.\n\n"
                                 : "Test UUT stopped by test failure.\n\n");
        shell::ShowVerdict(true);
    }
    if (bufId)
        WriteStopReason(bufId, result == TX_RESULT_ERROR, result == TX_RESULT_FAIL);
    // Only the root of a looped run stops for the operator between passes. An abort is looked at
    // first, so a passing result with gAbortFlag set shows the abort popup, and an error without
    // an abort shows the fail popup.
    if (mode == TX_RUN_SEQ_LOOP && root)
        ShowPopupUntilNextEvent(gAbortFlag                 ? TXGUI_ABORT
                                : result == TX_RESULT_PASS ? TXGUI_PASS
                                                           : TXGUI_FAIL);
    // When a subsequence ends, the window goes back to the sequence that called it. A parent equal
    // to the sequence itself needs no switch.
    const int parent = shell::SeqInt(seqId, -1, TX_SEQ_ATTR_PARENT_SEQ, -1);
    if (parent > 0 && parent != seqId)
        ShowTopLevel(parent);
    // A subsequence leaves the flag set so that its callers see the abort too; it ends with the
    // root.
    if (root)
        gAbortFlag = 0;
    gCurrRunningSeqId = parent > 0 ? parent : -1;
    SetCtrlVal(shell::MainPanel(), TXGUI_MAIN_PROGRESS, 0.0);
    EmptyStepFields();
    return 0;
}

// The engine goes on from another step only within a pass of a sequence. In a step run (one
// step, a looped step, the calibration run's steps) it runs the step it stopped at; a pass of a
// subsequence under such a step can still go on from another of its steps.
bool BreakpointCanGoOn(int seqId, int mode) {
    if (mode == TX_RUN_SEQ_ONCE || mode == TX_RUN_SEQ_LOOP)
        return true;
    // A step run started at a breakpoint works on gCurrRunningSeqId, which can be a subsequence
    // without the run-root mark. The second test recognises that case, which the attribute alone
    // would miss.
    const bool stepOfTheRun = shell::SeqInt(seqId, -1, TX_SEQ_ATTR_RUN_ROOT, 0) != 0 ||
                              (shell::BreakpointDepth() > 0 && seqId == gCurrRunningSeqId);
    return !stepOfTheRun;
}

} // namespace

// Connects the engine to the shell. The callbacks receive its events, and the flag pointers let it
// see changes the buttons make during a run, so those variables must outlive the engine's use of
// them.
extern "C" int SetupRunOptions(void) {
    int status = 0;
    // The first negative code is kept and turns the remaining calls into no-ops, so the caller
    // learns of the earliest failure. Positive codes do not stop the setup.
    auto set = [&status](int attr, auto value) {
        if (status >= 0) {
            const int rc = tx::SetEngineAttribute(attr, value);
            if (rc < 0)
                status = rc;
        }
    };
    // The loop relies on the callback attributes being numbered without gaps; an attribute placed
    // between these two would receive UserRunCallback as well.
    for (int attr = TX_ATTR_PRE_TEST_CALLBACK; attr <= TX_ATTR_POST_LOOP_CALLBACK; ++attr)
        set(attr, static_cast<TXRunCallback>(UserRunCallback));
    set(TX_ATTR_BREAKPOINT_CALLBACK, static_cast<TXRunCallback>(UserBreakpointCallback));
    for (int attr : {TX_ATTR_OPENED_CALLBACK, TX_ATTR_SAVED_CALLBACK, TX_ATTR_CLOSING_CALLBACK})
        set(attr, static_cast<TXRunCallback>(UserOpenCloseSaveCallback));
    set(TX_ATTR_ABORT_FLAG_PTR, &gAbortFlag);
    set(TX_ATTR_ABORT_LOOP_FLAG_PTR, &gAbortLoopFlag);
    set(TX_ATTR_STOP_ON_FAIL_PTR, &gStopOnFail);
    set(TX_ATTR_ERROR_FLAG_IS_ERROR, 1);
    return status;
}

extern "C" int UserRunCallback(int event, int seqId, int mode, int resultId) {
    switch (event) {
    case TX_EVENT_PRE_LOOP:
        // An abort left from an earlier run would otherwise be seen by the new one. This is done
        // once per run and not per pass.
        gAbortFlag = 0;
        ResetTextBox(shell::MainPanel(), TXGUI_MAIN_MESSAGES, "");
        ResetSeqDisplay(seqId);
        return 0;
    case TX_EVENT_PRE_SEQ:
        return PreSequence(seqId, mode);
    case TX_EVENT_PRE_TEST:
        return PreStep(seqId, resultId);
    case TX_EVENT_POST_TEST:
        return PostStep(seqId, mode, resultId);
    case TX_EVENT_POST_SEQ:
        return PostSequence(seqId, mode, resultId);
    case TX_EVENT_POST_LOOP:
        // Only a looped run flushes its report here, after its last pass.
        if (mode == TX_RUN_SEQ_LOOP)
            if (const int bufId = GetRptBufferId(nullptr, seqId))
                RT_FlushRptBuffer(bufId);
        return 0;
    default:
        return 0;
    }
}

extern "C" int UserOpenCloseSaveCallback(int event, int seqId, int, int) {
    if (event == TX_EVENT_OPENED) {
        // The question comes first because its answer may change the report file attribute that
        // the next line reads.
        AskReportFileName(seqId);
        const std::string name = shell::SeqText(seqId, -1, TX_SEQ_ATTR_REPORT_FILE);
        const short mode = shell::SeqShort(seqId, -1, TX_SEQ_ATTR_REPORT_MODE, TX_REPORT_OVERWRITE);
        // A sequence without a report file gets no buffer but is still added to the menu. If the
        // buffer can't be opened, the error returns before the menu is touched.
        if (!name.empty()) {
            const int id = RT_OpenRptBuffer(name.c_str(), mode, 1, 2000, nullptr);
            if (id < 0) {
                MessagePopup("Unexpected error in system callback",
                             ("Could not open the report buffer of\n" + name).c_str());
                return id;
            }
        }
        AddSeqToSeqMenu(seqId);
        ResetSeqDisplay(seqId);
    } else if (event == TX_EVENT_CLOSING) {
        AddFileNameToFILEMenuList(seqId);
        DeleteFromSeqMenu(seqId);
        // The buffer is found through the sequence's report file name, and 0 means there is none
        // to close. The step fields are emptied whether or not closing succeeds.
        if (const int id = GetRptBufferId(nullptr, seqId)) {
            const int rc = RT_CloseRptBuffer(id, nullptr);
            if (rc < 0) {
                MessagePopup("Unexpected error in system callback", "Could not close the report buffer.");
                EmptyStepFields();
                return rc;
            }
        }
        EmptyStepFields();
    }
    return 0;
}

extern "C" int UserBreakpointCallback(int event, int seqId, int mode, int resultId) {
    if (event != TX_EVENT_BREAKPOINT)
        return 0;
    int step = 0;
    int status = 0;
    if (!ResultInt(resultId, TX_RESULT_ATTR_STEP_NUM, step, status))
        return status;
    // The hand-over passes on whether the operator may pick another step to continue from, which
    // depends on the kind of run.
    shell::BreakpointMode(seqId, step, BreakpointCanGoOn(seqId, mode));
    return 0;
}

// Returns 0 for every case without a buffer: no name, an empty name, or an unknown file. Callers
// test the id as a condition, so a negative code must become 0 or it would be taken for a valid
// buffer.
extern "C" int GetRptBufferId(char *reportFile, int seqId) {
    char *name = reportFile;
    if (name == nullptr && TX_GetSeqAttribute(seqId, -1, TX_SEQ_ATTR_REPORT_FILE, &name) != 0)
        return 0;
    int id = 0;
    if (name != nullptr && name[0] != '\0') {
        id = RT_GetRptBufId(name);
        if (id < 0)
            id = 0;
    }
    TX_Free(name);
    return id;
}

extern "C" void AskReportFileName(int seqId) {
    // No question is asked for a sequence loaded more than once or one whose report settings are
    // locked.
    if (shell::SeqInt(seqId, -1, TX_SEQ_ATTR_LOAD_COUNT, 0) > 1 ||
        shell::SeqShort(seqId, -1, TX_SEQ_ATTR_REPORT_LOCK, 0) != 0)
        return;
    const std::string current = shell::SeqText(seqId, -1, TX_SEQ_ATTR_REPORT_FILE);
    const std::string file = shell::SeqText(seqId, -1, TX_SEQ_ATTR_FILE_NAME);
    const std::string message =
        current.empty()
            ? "No report file name specified for\n" + file + "\nChoose report file name now?"
            : "Default report file name for \n" + file + " is \n" + current + "\nChange report file name?";
    // The wait cursor is off while the operator answers, and its earlier state returns afterwards.
    // Declining, or closing the file dialog without a choice, leaves the report name as it was.
    const int cursor = SetWaitCursor(0);
    if (ConfirmPopup("Report File Name", message.c_str()) == 1) {
        std::string path;
        if (FileSelectPopup("", current.c_str(), "*.rpt", "Save Test Report", VAL_SAVE_BUTTON, 0, 1, 1, 1,
                            &path) > 0)
            TXSetSeqText(seqId, -1, TX_SEQ_ATTR_REPORT_FILE, path);
    }
    SetWaitCursor(cursor);
}
