// The sequence display: one row per step with its breakpoint and run-mode flags, its name and a
// status word; the sequence's name, description line and step count above it.
#include "run_display.h"
#include "shell.h"
#include "shell_internal.h"

#include "testexec.h"
#include "ui/userint.h"

#include <string>
#include <vector>

// Builds the text and header fields that show a sequence on the main window. ResetSeqDisplay gives
// the list one item per step and passes each to UpdateTestListing, which has SeqRowText compose
// the row from the step's attributes and a status code. RefreshUIRNewSequence redraws header and
// rows; RefreshUIRSeqChange redraws the header and leaves the rows as they stand in that
// sequence's own list box. List boxes are looked up by sequence id, so UpdateAfterEdSeq adds a new
// sequence to the sequence menu before it refreshes the display.
int TotalNumberOfTests = 0;

namespace {

constexpr size_t kNameCut = 37;     // flags and name are cut to this many characters,
constexpr size_t kRowWidth = 38;    // then padded and cut to the width before the status word
constexpr size_t kSubseqWidth = 33; // (narrower for subsequence rows, which carry a folder image)

std::string StepName(int seqId, int step) {
    std::vector<std::string> funcs;
    // The name is the text at index 6, so a list of fewer than 7 texts is treated like a failed
    // read and gives an empty name.
    if (TXGetSeqTexts(seqId, step, TX_STEP_ATTR_FUNCS, funcs) != 0 || funcs.size() < 7)
        return {};
    return funcs[6];
}

// With these two comparison types a pass or fail has no limit behind it, so StatusWord shows
// "None" for both results.
bool ComparisonJudgesNothing(int seqId, int step) {
    const short type = shell::SeqShort(seqId, step, TX_STEP_ATTR_COMPARE_TYPE, TX_COMP_NONE);
    return type == TX_COMP_LOG || type == TX_COMP_NONE;
}

std::string StatusWord(int seqId, int step, int status) {
    switch (status) {
    case ROW_RUNNING:
        return "Running";
    case ROW_PASS:
        return ComparisonJudgesNothing(seqId, step) ? "None" : "Pass";
    case ROW_FAIL:
        return ComparisonJudgesNothing(seqId, step) ? "None" : "Fail";
    case ROW_SKIP:
        return "Skip";
    case ROW_LOOPING:
        return "Looping(" + std::to_string(shell::SeqInt(seqId, step, TX_STEP_ATTR_LOOP_COUNT, 0)) + ")";
    case ROW_PAUSED:
        return "Paused";
    case ROW_ERROR:
        return "Error";
    case ROW_ABORTED:
        return "Aborted";
    default:
        return {};
    }
}

std::string RunModeColumn(short mode) {
    switch (mode) {
    case TX_RUNMODE_FORCE_PASS:
        return "P ";
    case TX_RUNMODE_FORCE_FAIL:
        return "F ";
    case TX_RUNMODE_FORCE_SKIP:
        return "S ";
    default:
        return " ";
    }
}

int StepCount(int seqId) {
    // Step -1 addresses the sequence itself; a negative id counts as a sequence with no steps.
    return seqId < 0 ? 0 : shell::SeqInt(seqId, -1, TX_SEQ_ATTR_NUM_STEPS, 0);
}

// The name shown for a sequence: its file-name part, or "untitled<id>".
std::string SequenceName(int seqId) {
    const std::string file = seqId < 0 ? std::string() : shell::SeqText(seqId, -1, TX_SEQ_ATTR_FILE_NAME);
    return file.empty() ? "untitled" + std::to_string(seqId) : shell::FileNamePart(file);
}

// What RefreshUIRNewSequence and RefreshUIRSeqChange share: name, message box, description, count,
// and no step parameters or step description of the sequence shown before.
void ShowSequenceHeader(int seqId) {
    const int panel = shell::MainPanel();
    SetCtrlVal(panel, TXGUI_MAIN_PARAMS, "");
    ResetTextBox(panel, TXGUI_MAIN_STEPDESCR, "");
    SetCtrlVal(panel, TXGUI_MAIN_SEQFILE,
               gTxState != TX_STATE_NO_SEQUENCE ? SequenceName(seqId) : "No Sequence");
    ResetTextBox(panel, TXGUI_MAIN_MESSAGES, "");
    if (gTxState != TX_STATE_NO_SEQUENCE)
        ShowSeqDescriptionLine(seqId);
    SetCtrlVal(panel, TXGUI_MAIN_NUMSTEPS, StepCount(seqId));
}

void ShowCurrentStepOfList(int seqId) {
    // Rows count from 0 and the control shows steps from 1; if no index is delivered, row stays -1
    // and 0 is shown.
    int row = -1;
    GetCtrlIndex(shell::MainPanel(), GetSeqDispIdFromSeqId(seqId), &row);
    SetCtrlVal(shell::MainPanel(), TXGUI_MAIN_CURRSTEP, row + 1);
}

} // namespace

namespace shell {

std::string SeqRowText(int seqId, int index, int status) {
    // Display rows count from 0, step attributes from 1.
    const int step = index + 1;
    std::string text = SeqShort(seqId, step, TX_STEP_ATTR_BREAKPOINT, 0) ? "B" : " ";
    text += RunModeColumn(SeqShort(seqId, step, TX_STEP_ATTR_RUN_MODE, TX_RUNMODE_NORMAL));
    const short kind = SeqShort(seqId, step, TX_STEP_ATTR_KIND, TX_STEP_TEST);
    if (kind == TX_STEP_GOTO) {
        text += "GOTO ";
        const int target = SeqInt(seqId, step, TX_STEP_ATTR_GOTO_TARGET, -1);
        // The target is a 0-based index, hence the + 1; a negative target leaves a bare "GOTO ".
        if (target >= 0)
            text += StepName(seqId, target + 1);
    } else {
        text += StepName(seqId, step);
    }
    text.resize(std::min(text.size(), kNameCut));
    text.append(33, ' ');
    // The status word starts at a fixed column. A 40-character name with two blank flags makes 42
    // characters, is cut to 37, grows to 70 with the blanks and is cut to 38, so one blank remains
    // before the status word.
    text.resize(kind == TX_STEP_SUBSEQ ? kSubseqWidth : kRowWidth);
    return text + StatusWord(seqId, step, status);
}

void ShowVerdict(bool visible) {
    SetCtrlAttribute(MainPanel(), TXGUI_MAIN_VERDICT, ATTR_VISIBLE, visible ? 1 : 0);
}

} // namespace shell

extern "C" void ResetSeqDisplay(int seqId) {
    const int panel = shell::MainPanel();
    const int list = GetSeqDispIdFromSeqId(seqId);
    if (list == 0)
        return;
    const int steps = StepCount(seqId);
    int rows = 0;
    GetNumListItems(panel, list, &rows);
    // Items are rebuilt when the count differs; otherwise the existing ones are overwritten in
    // place by the loop below.
    if (rows != steps) {
        ClearListCtrl(panel, list);
        for (int i = 0; i < steps; ++i)
            InsertListItem(panel, list, -1, "", i);
    }
    for (int i = 0; i < steps; ++i)
        UpdateTestListing(seqId, i, ROW_NONE);
    ShowCurrentStepOfList(seqId);
}

extern "C" void UpdateTestListing(int seqId, int index, int status) {
    if (seqId < 0)
        return;
    const int panel = shell::MainPanel();
    const int list = GetSeqDispIdFromSeqId(seqId);
    if (list == 0)
        return;
    const std::string text = shell::SeqRowText(seqId, index, status);
    // The item must already exist, since this replaces and never inserts; on failure the image is
    // left alone too.
    if (ReplaceListItem(panel, list, index, text.c_str(), index) < 0)
        return;
    const bool subsequence =
        shell::SeqShort(seqId, index + 1, TX_STEP_ATTR_KIND, TX_STEP_TEST) == TX_STEP_SUBSEQ;
    // The image is set for ordinary steps as well, so a row that used to be a subsequence loses
    // its folder.
    SetListItemImage(panel, list, index, subsequence ? VAL_FOLDER : VAL_NO_IMAGE);
}

extern "C" void ShowSeqDescriptionLine(int seqId) {
    std::string text = seqId < 0 ? std::string() : shell::SeqText(seqId, -1, TX_SEQ_ATTR_DESCRIPTION);
    // Without a line break find gives npos and the whole text stays; a text that starts with one
    // becomes empty and shows "No Description".
    text = text.substr(0, text.find('\n'));
    SetCtrlVal(shell::MainPanel(), TXGUI_MAIN_SEQDESCR,
               text.empty() ? "               No Description" : text);
}

extern "C" void RefreshUIRNewSequence(int seqId) {
    ShowSequenceHeader(seqId);
    ResetSeqDisplay(seqId);
    SetMainButtons();
    shell::ShowVerdict(false);
}

extern "C" void RefreshUIRSeqChange(int seqId) {
    const std::string file = seqId < 0 ? std::string() : shell::SeqText(seqId, -1, TX_SEQ_ATTR_FILE_NAME);
    if (!file.empty())
        shell::CopyText(gCurrSeqFile, sizeof gCurrSeqFile, file);
    ShowSequenceHeader(seqId);
    ShowCurrentStepOfList(seqId);
}

extern "C" void UpdateAfterEdSeq(int seqId, int oldSeqId) {
    // The save is tried only after a yes, and the name is taken over only when saving returned 0.
    if (ConfirmPopup("New Test Sequence", "Save sequence file now?") == 1 &&
        TX_SaveSequence(gTopLevelSeqId, 0) == 0) {
        const std::string file = shell::SeqText(gTopLevelSeqId, -1, TX_SEQ_ATTR_FILE_NAME);
        shell::CopyText(gCurrSeqFile, sizeof gCurrSeqFile, shell::FileNamePart(file));
        SetCtrlVal(shell::MainPanel(), TXGUI_MAIN_SEQFILE, file);
    }
    // The entry has to exist before it can be marked as directly loaded.
    if (oldSeqId == -1) {
        AddSeqToSeqMenu(seqId);
        MarkSeqAsDirectlyLoaded(seqId);
    }
    // Must precede the refresh, because ShowSequenceHeader writes "No Sequence" while this state
    // holds.
    if (gTxState == TX_STATE_NO_SEQUENCE)
        gTxState = TX_STATE_LOADED;
    RefreshUIRNewSequence(seqId);
    UpdateSeqMenuCheck(gTopLevelSeqId);
}
