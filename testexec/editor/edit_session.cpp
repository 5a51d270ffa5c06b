// The editor's session: running it modally, loading and discarding its panels, OK and Cancel.
#include "db_options.h"
#include "editor_internal.h"
#include "sequence_editor.h"
#include "sequence_open.h"
#include "ui/userint.h"

#include <iterator>

namespace {

// Panels in the order they are loaded as top-level panels.
const int kTopLevelPanels[] = {EDSEQ_EDITOR,    EDSEQ_PRECOND,   EDSEQ_ADDCOND, EDSEQ_LIMITS,
                               EDSEQ_SUBLIMITS, EDSEQ_SEQDESCR,  EDSEQ_REPORT,  EDSEQ_SEQFUNCS,
                               EDSEQ_RUNOPTS,   EDSEQ_TESTFUNCS, EDSEQ_PATHS,   EDSEQ_ADVANCED,
                               EDSEQ_ABOUT,     EDSEQ_TESTDESCR};
// These are loaded as children of EDSEQ_EDITOR, so they can only follow the top-level panels. They
// share one position inside the editor panel and start hidden.
const int kChildPanels[] = {EDSEQ_TESTATTR, EDSEQ_GOTO};
const int kChildLeft = 8;
const int kChildTop = 364;

// A panel and control pair. kCloseControls uses it for the control that stands in for closing the
// panel, and the two tables used by EdSeqSetButtons use it simply to address a control.
struct CloseControl {
    int panel;
    int control;
};
const CloseControl kCloseControls[] = {
    {EDSEQ_EDITOR, EDITOR_CANCEL},  {EDSEQ_PRECOND, 2}, {EDSEQ_ADDCOND, 2},  {EDSEQ_LIMITS, 2},
    {EDSEQ_SUBLIMITS, 2},           {EDSEQ_REPORT, 2},  {EDSEQ_SEQFUNCS, 2}, {EDSEQ_RUNOPTS, 2},
    {EDSEQ_TESTFUNCS, 2},           {EDSEQ_PATHS, 2},   {EDSEQ_ADVANCED, 2}, {EDSEQ_SEQDESCR, DESCR_CANCEL},
    {EDSEQ_TESTDESCR, DESCR_CANCEL}};

const int kCentredPanels[] = {EDSEQ_EDITOR,   EDSEQ_PRECOND,  EDSEQ_ADDCOND,  EDSEQ_LIMITS,  EDSEQ_SUBLIMITS,
                              EDSEQ_SEQDESCR, EDSEQ_REPORT,   EDSEQ_SEQFUNCS, EDSEQ_RUNOPTS, EDSEQ_TESTFUNCS,
                              EDSEQ_PATHS,    EDSEQ_ADVANCED, EDSEQ_TESTDESCR};

// Limits typing to what the record's fixed fields can hold, so that text is not silently cut when
// it is copied into the buffer. For example, a step name may have 39 characters, which with the
// terminator fills name[40].
struct EntryLength {
    int panel;
    int control;
    int length;
};
const EntryLength kEntryLengths[] = {
    {EDSEQ_TESTATTR, TESTATTR_NAME, kEdSeqMaxName},
    {EDSEQ_TESTATTR, TESTATTR_FUNCTION, kEdSeqMaxFunction},
    {EDSEQ_TESTATTR, TESTATTR_FILE, kEdSeqMaxFile},
    {EDSEQ_TESTFUNCS, TESTFUNCS_SETUP_FUNC, kEdSeqMaxFunction},
    {EDSEQ_TESTFUNCS, TESTFUNCS_CLEANUP_FUNC, kEdSeqMaxFunction},
    {EDSEQ_TESTFUNCS, TESTFUNCS_SETUP_FILE, kEdSeqMaxFile},
    {EDSEQ_TESTFUNCS, TESTFUNCS_CLEANUP_FILE, kEdSeqMaxFile},
    {EDSEQ_SEQFUNCS, 3, kEdSeqMaxFunction},
    {EDSEQ_SEQFUNCS, 7, kEdSeqMaxFunction},
    {EDSEQ_SEQFUNCS, 11, kEdSeqMaxFunction},
    {EDSEQ_SEQFUNCS, 15, kEdSeqMaxFunction},
    {EDSEQ_SEQFUNCS, 4, kEdSeqMaxFile},
    {EDSEQ_SEQFUNCS, 8, kEdSeqMaxFile},
    {EDSEQ_SEQFUNCS, 12, kEdSeqMaxFile},
    {EDSEQ_SEQFUNCS, 16, kEdSeqMaxFile},
    {EDSEQ_REPORT, REPORT_FILE, kEdSeqMaxFile},
    {EDSEQ_GOTO, GOTO_TARGET, kEdSeqMaxGotoTarget},
};

// Top-level panels loaded so far, in load order (the children go with EDSEQ_EDITOR).
int sLoadedPanels[std::size(kTopLevelPanels)] = {};
// Counts only panels that really loaded, so DiscardEdSeqPanel can clean up after a load that
// stopped halfway.
int sLoadedCount = 0;

// The editing controls that EdSeqSetButtons enables or dims.
const CloseControl kEditCommands[] = {{EDSEQ_EDITOR, EDITOR_CUT},
                                      {EDSEQ_EDITOR, EDITOR_COPY},
                                      {EDSEQ_EDITOR, EDITOR_PASTE},
                                      {EDSEQ_EDITOR, EDITOR_INSERT_TEST},
                                      {EDSEQ_EDITOR, EDITOR_INSERT_SUBSEQ},
                                      {EDSEQ_EDITOR, EDITOR_INSERT_GOTO},
                                      {EDSEQ_EDITOR, EDITOR_PATHS},
                                      {EDSEQ_TESTATTR, TESTATTR_BROWSE},
                                      {EDSEQ_RUNOPTS, RUNOPTS_OK},
                                      {EDSEQ_LIMITS, LIMITS_OK},
                                      {EDSEQ_SUBLIMITS, LIMITS_OK},
                                      {EDSEQ_REPORT, REPORT_OK},
                                      {EDSEQ_REPORT, REPORT_BROWSE},
                                      {EDSEQ_ADVANCED, ADVANCED_OK},
                                      {EDSEQ_TESTFUNCS, TESTFUNCS_OK},
                                      {EDSEQ_SEQFUNCS, SEQFUNCS_OK},
                                      {EDSEQ_SEQDESCR, DESCR_OK},
                                      {EDSEQ_TESTDESCR, DESCR_OK},
                                      {EDSEQ_PATHS, PATHS_OK},
                                      {EDSEQ_PATHS, PATHS_BROWSE}};
// The value controls that EdSeqSetButtons makes operable (or display-only).
const CloseControl kEditValues[] = {{EDSEQ_EDITOR, EDITOR_INSERT_POS},
                                    {EDSEQ_EDITOR, EDITOR_LOAD_MODE},
                                    {EDSEQ_TESTATTR, TESTATTR_NAME},
                                    {EDSEQ_TESTATTR, TESTATTR_FUNCTION},
                                    {EDSEQ_TESTATTR, TESTATTR_FILE},
                                    {EDSEQ_TESTATTR, TESTATTR_PARAMS},
                                    {EDSEQ_GOTO, GOTO_TARGET},
                                    {EDSEQ_RUNOPTS, RUNOPTS_RUN_MODE},
                                    {EDSEQ_RUNOPTS, RUNOPTS_FAIL_ACTION},
                                    {EDSEQ_RUNOPTS, RUNOPTS_PASS_ACTION},
                                    {EDSEQ_RUNOPTS, RUNOPTS_MAX_LOOPS},
                                    {EDSEQ_LIMITS, LIMITS_COMPARE_TYPE},
                                    {EDSEQ_LIMITS, LIMITS_LOW},
                                    {EDSEQ_LIMITS, LIMITS_HIGH},
                                    {EDSEQ_LIMITS, LIMITS_FAILS_SEQ},
                                    {EDSEQ_SUBLIMITS, LIMITS_COMPARE_TYPE},
                                    {EDSEQ_SUBLIMITS, LIMITS_LOW},
                                    {EDSEQ_SUBLIMITS, LIMITS_HIGH},
                                    {EDSEQ_SUBLIMITS, LIMITS_FAILS_SEQ},
                                    {EDSEQ_REPORT, REPORT_FILE},
                                    {EDSEQ_REPORT, REPORT_MODE},
                                    {EDSEQ_REPORT, REPORT_LOCK},
                                    {EDSEQ_ADVANCED, ADVANCED_LOAD_MODE},
                                    {EDSEQ_ADVANCED, ADVANCED_SUPPRESS_REPORT},
                                    {EDSEQ_ADVANCED, ADVANCED_SUPPRESS_DB},
                                    {EDSEQ_ADVANCED, ADVANCED_REPORT_MODE},
                                    {EDSEQ_ADVANCED, ADVANCED_DB_MODE}};

// The EDSEQ_LIMITS entry of gEdSeqPanelHandle holds whichever limit panel is in use, so it may
// refer to the subsequence one. The handle saved at load time always gives the ordinary limit
// panel. Code that walks the tables must use this function instead of the array.
int PanelHandleOf(int number) {
    if (number == EDSEQ_LIMITS)
        return sEdSeqLimitsPanel;
    return gEdSeqPanelHandle[number];
}

// Returns 0, or the first negative status. On failure the panels loaded so far stay loaded and
// recorded, and the caller is expected to run DiscardEdSeqPanel.
int LoadPanels() {
    for (int number : kTopLevelPanels) {
        const int panel = LoadPanel(0, gED_UIR_FILENAME, number);
        if (panel < 0)
            return panel;
        sLoadedPanels[sLoadedCount++] = panel;
        gEdSeqPanelHandle[number] = panel;
    }
    // Both handles are saved before the EDSEQ_LIMITS entry can be switched between the two limit
    // panels.
    sEdSeqLimitsPanel = gEdSeqPanelHandle[EDSEQ_LIMITS];
    sEdSeqSubLimitsPanel = gEdSeqPanelHandle[EDSEQ_SUBLIMITS];
    for (int number : kChildPanels) {
        const int panel = LoadPanel(gEdSeqPanelHandle[EDSEQ_EDITOR], gED_UIR_FILENAME, number);
        if (panel < 0)
            return panel;
        gEdSeqPanelHandle[number] = panel;
        SetPanelAttribute(panel, ATTR_LEFT, kChildLeft);
        SetPanelAttribute(panel, ATTR_TOP, kChildTop);
        HidePanel(panel);
    }
    return 0;
}

// Ends the edit's engine-side state and releases the buffer.
void EndEditState() {
    // PC_EndEdit needs the step count, which EdSeqFreeEditData sets to 0, so it has to come first.
    PC_EndEdit(gNumTestsInSeqEd);
    DBEndEdits();
    EdSeqFreeEditData();
    EdSeqFreeSeqTexts();
    EdSeqFreeTestRecTexts(&sEdSeqClipboard);
    sEdSeqClipboardValid = 0;
    // A pending field edit names a step of the released buffer and must not be carried into the
    // next session.
    sEdSeqPending = {};
}

// The -1 left in gCurrEditSeqId is a signal: together with sEdSeqNewSeq it tells
// TX_RunEditSequence to set the caller's id to -1 as well.
void CloseNewSequence() {
    TX_CloseSequence(gCurrEditSeqId, 0, 0);
    gCurrEditSeqId = -1;
}

// Asks the nested event loop to stop only if it is running; otherwise the request could hit a loop
// that is not the editor's. TX_RunEditSequence turns the recorded ok into its return value once
// the loop has ended.
void EndLoop(int ok) {
    if (sEdSeqInLoop)
        QuitUserInterface(0);
    sEdSeqOK = ok;
}

} // namespace

// Loads the panels and the menu bar and then applies the tables above. Returns 0 or a negative
// status. It does not discard anything on failure, so the caller must call DiscardEdSeqPanel in
// that case too.
int LoadEdSeqPanel(int standAlone) {
    (void)standAlone; // the editor always runs inside the station, with menu bar 2
    // The callback names must be known before LoadPanel reads the panels that refer to them.
    RegisterEditorCallbacks();
    const int wasWaiting = SetWaitCursor(1);
    sLoadedCount = 0;
    int status = LoadPanels();
    if (status >= 0) {
        SetCtrlAttribute(EdPanel(EDSEQ_EDITOR), EDITOR_DATABASE, ATTR_VISIBLE, 0);
        status = LoadMenuBar(EdPanel(EDSEQ_EDITOR), gED_UIR_FILENAME, EDSEQ_POPUP_MENU);
        if (status > 0)
            sEdSeqMenuBar = status;
    }
    // Skipped after any failed load, because some of the handles the tables refer to would not be
    // set.
    if (status >= 0) {
        for (const CloseControl &close : kCloseControls)
            SetPanelAttribute(PanelHandleOf(close.panel), ATTR_CLOSE_CTRL, close.control);
        for (int number : kCentredPanels) {
            SetPanelAttribute(PanelHandleOf(number), ATTR_LEFT, VAL_AUTO_CENTER);
            SetPanelAttribute(PanelHandleOf(number), ATTR_TOP, VAL_AUTO_CENTER);
        }
        for (const EntryLength &entry : kEntryLengths)
            SetCtrlAttribute(PanelHandleOf(entry.panel), entry.control, ATTR_MAX_ENTRY_LENGTH, entry.length);
        EdSeqSetButtons(sEdSeqEditable);
    }
    // Restores the earlier cursor state rather than switching it off, since TX_RunEditSequence has
    // already turned the wait cursor on.
    SetWaitCursor(wasWaiting);
    return status < 0 ? status : 0;
}

// Stops at the first panel that cannot be discarded and returns that status, but still clears
// every handle. Child panels go with the editor panel and are not discarded separately. With the
// count at 0, a second call discards nothing.
int DiscardEdSeqPanel() {
    int status = 0;
    for (int i = 0; i < sLoadedCount && status >= 0; ++i)
        status = DiscardPanel(sLoadedPanels[i]);
    sLoadedCount = 0;
    for (int &handle : gEdSeqPanelHandle)
        handle = 0;
    sEdSeqLimitsPanel = sEdSeqSubLimitsPanel = sEdSeqMenuBar = 0;
    return status < 0 ? status : 0;
}

// A nonzero argument enables the commands and makes the value fields operable. Zero dims the
// commands and turns the fields into indicators, so values can be seen but not changed.
int EdSeqSetButtons(short editable) {
    for (const CloseControl &c : kEditCommands)
        SetCtrlAttribute(PanelHandleOf(c.panel), c.control, ATTR_DIMMED, editable ? 0 : 1);
    for (const CloseControl &c : kEditValues)
        SetCtrlAttribute(PanelHandleOf(c.panel), c.control, ATTR_CTRL_MODE,
                         editable ? VAL_HOT : VAL_INDICATOR);
    return 0;
}

void EdSeqOk() {
    // Text still waiting in a field has to reach the buffer before the edit flag is tested and the
    // buffer is applied, or the last entry would be lost.
    EdSeqCommitPendingEdit();
    if (!gSeqEditsExist)
        HidePanel(EdPanel(EDSEQ_EDITOR));
    else if (!EdSeqApplyEdits(gCurrEditSeqId))
        return;
    const int seqId = gCurrEditSeqId;
    EndEditState();
    EndLoop(1);
    TXSetSeqInt(seqId, -1, TX_SEQ_ATTR_MODIFIED, 1);
}

// Declining the confirmation leaves the session running as it was. Otherwise the buffer is
// dropped, and a sequence created just for this edit is closed too.
void EdSeqCancel() {
    if (gSeqEditsExist && !ConfirmPopup("Cancel Edits", "Discard Changes?"))
        return;
    HidePanel(EdPanel(EDSEQ_EDITOR));
    gSeqEditsExist = 0;
    EndEditState();
    if (sEdSeqNewSeq)
        CloseNewSequence();
    EndLoop(0);
}

// Runs one modal edit: load the panels, fill the buffer, process events until OK or Cancel ends
// the loop, then discard the panels. Returns 0 after OK, TX_WARN_EDIT_CANCELLED after Cancel, or a
// negative status if the editor could not be opened. *seqId becomes -1 when a newly created
// sequence was closed again.
extern "C" int TX_RunEditSequence(int *seqId, int standAlone) {
    if (!seqId)
        return TX_ReportEngineError(TX_ERR_ILLEGAL_POINTER);
    const int wasWaiting = SetWaitCursor(1);
    // Common exit for failures after the wait cursor was set. It restores the cursor and passes
    // the status through.
    auto fail = [wasWaiting](int status) {
        SetWaitCursor(wasWaiting);
        sEdSeqInLoop = 0;
        return status;
    };
    int status = LoadEdSeqPanel(standAlone);
    if (status < 0) {
        DiscardEdSeqPanel();
        return fail(status);
    }
    gSeqEditsExist = 0;
    status = SetupEdit(seqId);
    if (status >= 0)
        status = InstallPopup(EdPanel(EDSEQ_EDITOR));
    // SetupEdit may have filled part of the buffer or created a sequence before the failure, so
    // the edit state is released and a new sequence closed before the panels go.
    if (status < 0) {
        EndEditState();
        if (sEdSeqNewSeq) {
            CloseNewSequence();
            *seqId = -1;
        }
        DiscardEdSeqPanel();
        return fail(status);
    }
    EdSeqMoveFocus(EdPanel(EDSEQ_TESTATTR), TESTATTR_FUNCTION);
    SetWaitCursor(wasWaiting);
    // Both flags are set before the loop starts: sEdSeqOK so that an earlier session's OK is not
    // reported again, and sEdSeqInLoop so that EndLoop knows there is a loop to quit.
    sEdSeqOK = 0;
    sEdSeqInLoop = 1;
    EdSeqShowStepAttrs();
    // Blocks here while the callbacks do the editing. By the time it returns through OK or Cancel,
    // the edit state has already been released.
    RunUserInterface();
    sEdSeqInLoop = 0;
    DiscardEdSeqPanel();
    // Must be tested before gCurrEditSeqId is reset below, since -1 at this point means that
    // Cancel closed the new sequence.
    if (gCurrEditSeqId == -1 && sEdSeqNewSeq)
        *seqId = -1;
    gCurrEditSeqId = -1;
    return sEdSeqOK ? 0 : TX_WARN_EDIT_CANCELLED;
}

// Releases only the sequence description. EdSeqFreeText also clears the pointer, so a later
// EdSeqFreeSeqTexts does not release the same text twice.
extern "C" void SpecialFreeForStandAlone(void) {
    EdSeqFreeText(&sEdSeqDescription);
}
