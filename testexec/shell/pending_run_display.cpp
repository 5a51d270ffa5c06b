// Stand-ins for the engine callbacks and the run display until they are written: just enough for
// the sequence menu to follow opens and closes and for the window to show the sequence's name,
// steps and description. Remove this file when the real ones land.
#include "shell.h"
#include "shell_internal.h"

#include "testexec.h"
#include "ui/userint.h"

#include <string>
#include <vector>

namespace {

// Answers the engine's callbacks and keeps the main window in step with the current sequence.
// SetupRunOptions registers the callbacks; after that an opened event adds the menu entry and
// fills the step list, and a closing event takes the entry out. RefreshUIRNewSequence rebuilds the
// whole display, while RefreshUIRSeqChange leaves the list's rows as they are. A negative sequence
// id skips the reads of sequence attributes, and gTxState decides whether a name is shown.
std::string DisplayName(int seqId) {
    const std::string file = seqId < 0 ? std::string() : shell::SeqText(seqId, -1, TX_SEQ_ATTR_FILE_NAME);
    // A sequence with id 3 and no file name shows as "untitled3".
    return file.empty() ? "untitled" + std::to_string(seqId) : shell::FileNamePart(file);
}

void ShowSequenceInfo(int seqId) {
    const int panel = shell::MainPanel();
    SetCtrlVal(panel, TXGUI_MAIN_SEQFILE,
               gTxState != TX_STATE_NO_SEQUENCE ? DisplayName(seqId) : "No Sequence");
    ResetTextBox(panel, TXGUI_MAIN_MESSAGES, "");
    if (gTxState != TX_STATE_NO_SEQUENCE)
        ShowSeqDescriptionLine(seqId);
    SetCtrlVal(panel, TXGUI_MAIN_NUMSTEPS,
               seqId < 0 ? 0 : shell::SeqInt(seqId, -1, TX_SEQ_ATTR_NUM_STEPS, 0));
}

} // namespace

extern "C" int SetupRunOptions(void) {
    // One handler is registered for the whole range, so the attributes from first to last must
    // have consecutive values.
    for (int attr = TX_ATTR_PRE_TEST_CALLBACK; attr <= TX_ATTR_POST_LOOP_CALLBACK; ++attr)
        tx::SetEngineAttribute(attr, UserRunCallback);
    tx::SetEngineAttribute(TX_ATTR_BREAKPOINT_CALLBACK, UserBreakpointCallback);
    for (int attr : {TX_ATTR_OPENED_CALLBACK, TX_ATTR_SAVED_CALLBACK, TX_ATTR_CLOSING_CALLBACK})
        tx::SetEngineAttribute(attr, UserOpenCloseSaveCallback);
    // The engine gets addresses, not values: the shell changes these variables directly, as
    // MainPanelCallback does with gStopOnFail.
    tx::SetEngineAttribute(TX_ATTR_ABORT_FLAG_PTR, &gAbortFlag);
    tx::SetEngineAttribute(TX_ATTR_ABORT_LOOP_FLAG_PTR, &gAbortLoopFlag);
    tx::SetEngineAttribute(TX_ATTR_STOP_ON_FAIL_PTR, &gStopOnFail);
    tx::SetEngineAttribute(TX_ATTR_ERROR_FLAG_IS_ERROR, 1);
    return 0;
}

extern "C" int UserRunCallback(int, int, int, int) {
    return 0;
}

extern "C" int UserOpenCloseSaveCallback(int event, int seqId, int, int) {
    if (event == TX_EVENT_OPENED) {
        AddSeqToSeqMenu(seqId);
        ResetSeqDisplay(seqId);
    } else if (event == TX_EVENT_CLOSING) {
        AddFileNameToFILEMenuList(seqId);
        DeleteFromSeqMenu(seqId);
    }
    return 0;
}

extern "C" int UserBreakpointCallback(int, int, int, int) {
    return 0;
}

extern "C" int GetRptBufferId(char *, int) {
    return 0;
}

extern "C" int GetUUTInformationDialog(char *) {
    return 1; // Cancel until the serial-number dialog is written
}

extern "C" void AskReportFileName(int) {}

extern "C" void ResetSeqDisplay(int seqId) {
    const int panel = shell::MainPanel();
    const int list = GetSeqDispIdFromSeqId(seqId);
    // 0 means that the sequence has no display list to fill.
    if (list == 0)
        return;
    const int steps = seqId < 0 ? 0 : shell::SeqInt(seqId, -1, TX_SEQ_ATTR_NUM_STEPS, 0);
    ClearListCtrl(panel, list);
    // All rows are created empty first, because UpdateTestListing only replaces the text of a row
    // that exists.
    for (int i = 0; i < steps; ++i)
        InsertListItem(panel, list, -1, "", i);
    for (int i = 0; i < steps; ++i)
        UpdateTestListing(seqId, i, 0);
    // Stays -1 when no row is reported, so the current step then shows as 0.
    int row = -1;
    GetCtrlIndex(panel, list, &row);
    SetCtrlVal(panel, TXGUI_MAIN_CURRSTEP, row + 1);
}

extern "C" void ShowSeqDescriptionLine(int seqId) {
    std::string text = seqId < 0 ? std::string() : shell::SeqText(seqId, -1, TX_SEQ_ATTR_DESCRIPTION);
    // Keeps the first line only; without a line break, find gives npos and the whole text stays. A
    // text that starts with a line break ends up empty and shows as "No Description".
    text = text.substr(0, text.find('\n'));
    SetCtrlVal(shell::MainPanel(), TXGUI_MAIN_SEQDESCR,
               text.empty() ? "               No Description" : text);
}

extern "C" void UpdateTestListing(int seqId, int index, int) {
    if (seqId < 0)
        return;
    std::vector<std::string> funcs;
    TXGetSeqTexts(seqId, index + 1, TX_STEP_ATTR_FUNCS, funcs);
    // The step's name is the seventh text of the list, the same place WriteTestResult takes it
    // from. A shorter list gives a blank row.
    const std::string name = funcs.size() > 6 ? funcs[6] : std::string();
    ReplaceListItem(shell::MainPanel(), GetSeqDispIdFromSeqId(seqId), index, name.c_str(), index);
}

extern "C" void RefreshUIRNewSequence(int seqId) {
    ShowSequenceInfo(seqId);
    ResetSeqDisplay(seqId);
    SetMainButtons();
    SetCtrlAttribute(shell::MainPanel(), TXGUI_MAIN_VERDICT, ATTR_VISIBLE, 0);
}

extern "C" void RefreshUIRSeqChange(int seqId) {
    const std::string file = seqId < 0 ? std::string() : shell::SeqText(seqId, -1, TX_SEQ_ATTR_FILE_NAME);
    // A sequence without a file name leaves gCurrSeqFile as it was.
    if (!file.empty())
        shell::CopyText(gCurrSeqFile, sizeof gCurrSeqFile, file);
    ShowSequenceInfo(seqId);
    int row = -1;
    GetCtrlIndex(shell::MainPanel(), GetSeqDispIdFromSeqId(seqId), &row);
    SetCtrlVal(shell::MainPanel(), TXGUI_MAIN_CURRSTEP, row + 1);
}

extern "C" void UpdateAfterEdSeq(int seqId, int oldSeqId) {
    // An old id of -1 marks a sequence that has no menu entry yet.
    if (oldSeqId == -1) {
        AddSeqToSeqMenu(seqId);
        MarkSeqAsDirectlyLoaded(seqId);
    }
    // Must come before the refresh, or ShowSequenceInfo would still write "No Sequence".
    if (gTxState == TX_STATE_NO_SEQUENCE)
        gTxState = TX_STATE_LOADED;
    RefreshUIRNewSequence(seqId);
    UpdateSeqMenuCheck(gTopLevelSeqId);
}
