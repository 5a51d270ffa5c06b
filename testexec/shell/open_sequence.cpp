// The shell's ways to bring a sequence in (a file, a new sequence) and the run-mode change of the
// highlighted step.
#include "shell.h"
#include "shell_internal.h"

#include "testexec.h"
#include "ui/userint.h"

#include <string>

namespace {

// Brings a sequence into the shell, opened from a file or newly made, and changes the run mode of
// the highlighted step. Both ways in show the wait cursor, ask the engine for an id and go on only
// with an id above 0. That id becomes top level before the window is refreshed, because the
// refresh reads gTxState. The cursor found at the start is put back at the end.
void MakeTopLevel(int seqId) {
    gTopLevelSeqId = seqId;
    if (gTxState != TX_STATE_RUNNING)
        gTxState = TX_STATE_LOADED;
}

} // namespace

extern "C" int UserOpenSequence(const char *path, int quiet) {
    const std::string file = path ? path : "";
    const int cursor = GetWaitCursorState();
    SetWaitCursor(1);
    tx::SetEngineAttribute(TX_ATTR_FIX_SEQUENCE_PATHS, 2);
    gAbortFlag = 0;
    int id = -1;
    const int status = TX_OpenSequence(file.c_str(), 0, 0, &id);
    if (!quiet && status < 0)
        MessagePopup("Open Sequence Failed", TX_GetErrorString(status));
    else if (!quiet && status > 0)
        MessagePopup("Open Sequence Warning", TX_GetErrorString(status));
    // The id decides, not the status: a positive status is only a warning.
    if (id > 0) {
        MakeTopLevel(id);
        shell::CopyText(gCurrSeqFile, sizeof gCurrSeqFile, shell::FileNamePart(file));
        RefreshUIRNewSequence(id);
        UpdateSeqMenuCheck(id);
        MarkSeqAsDirectlyLoaded(id);
    }
    SetWaitCursor(cursor);
    return status;
}

extern "C" int UserNewSequence(void) {
    const int cursor = GetWaitCursorState();
    SetWaitCursor(1);
    const int id = TX_NewSequence();
    if (id > 0) { // out of memory keeps the sequence shown before
        // For an opened file, UserOpenCloseSaveCallback adds the menu entry instead.
        AddSeqToSeqMenu(id);
        MakeTopLevel(id);
        MarkSeqAsDirectlyLoaded(id);
        gCurrSeqFile[0] = '\0';
        RefreshUIRNewSequence(id);
        UpdateSeqMenuCheck(id);
        ResetTextBox(shell::MainPanel(), TXGUI_MAIN_MESSAGES, "");
        SetMainButtons();
    }
    SetWaitCursor(cursor);
    return 0;
}

extern "C" void SpecialChangeRunMode(int seqId, short mode) {
    const int panel = shell::MainPanel();
    // Rows count from 0 and steps from 1, so row 2 is step 3.
    int row = -1;
    if (GetCtrlIndex(panel, GetSeqDispIdFromSeqId(seqId), &row) != 0 || row < 0)
        return;
    if (shell::SeqShort(seqId, row + 1, TX_STEP_ATTR_IS_GOTO, 0)) {
        Beep();
        return;
    }
    // Read before the write, so that choosing the mode already set does not mark the sequence
    // modified.
    const short before = shell::SeqShort(seqId, row + 1, TX_STEP_ATTR_RUN_MODE, mode);
    if (TXSetSeqShort(seqId, row + 1, TX_STEP_ATTR_RUN_MODE, mode) == 0 && mode != before)
        TXSetSeqInt(seqId, -1, TX_SEQ_ATTR_MODIFIED, 1); // the sequence changed: closing asks to save it
    UpdateTestListing(seqId, row, 0);
}
