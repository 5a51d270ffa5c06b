// Changing the step list: inserting a new step before or after the selection, and cut, copy and
// paste through the one-step clipboard. The list, the buffer and the editable precondition trees
// change together, so a step's preconditions stay with it.
#include "db_options.h"
#include "editor_internal.h"
#include "ui/userint.h"

#include <cstring>

namespace {

bool InsertBefore() {
    int where = 2;
    GetCtrlVal(EdPanel(EDSEQ_EDITOR), EDITOR_INSERT_POS, &where);
    return where == 1;
}

// Room for one more record: 1, or 0 after the buffer could not grow.
int MakeRoom() {
    return gNumTestsInSeqEd < sEdSeqCapacity ? 1 : EdSeqGrowBuffer();
}

// Keeps the steps the attribute fields show with their records when the records from pos on move
// by delta places; the fields of a removed record show no step.
void ShownStepsMoved(int pos, int delta) {
    for (int *step : {&sEdSeqAttrStep, &sEdSeqGotoStep}) {
        if (*step >= pos)
            *step = delta < 0 && *step == pos ? -1 : *step + delta;
    }
}

// Moves the records from pos on up one place (the slot at pos is then free).
void OpenGap(int pos) {
    std::memmove(&gEditData[pos + 1], &gEditData[pos],
                 sizeof(EdSeqTestRec) * static_cast<size_t>(gNumTestsInSeqEd - pos));
    ShownStepsMoved(pos, 1);
}

// Rebuilds the list lines from pos on, so that every item's value is its position again.
void RefreshLinesFrom(int pos) {
    for (int i = pos; i < gNumTestsInSeqEd; ++i)
        EdSeqSetListLine(i);
}

// Adds the list item of the record just placed at pos; the buffer already counts it.
void AddListItem(int pos) {
    InsertListItem(EdPanel(EDSEQ_EDITOR), EDITOR_STEP_LIST, pos, "", pos);
    RefreshLinesFrom(pos);
}

} // namespace

void EdSeqInsertStep(short kind) {
    const bool before = InsertBefore();
    if (!MakeRoom())
        return;
    const int sel = EdSeqSelection();
    const int pos = sel < 0 ? 0 : (before ? sel : sel + 1);
    if (!PC_Grow(gNumTestsInSeqEd, pos)) {
        MessagePopup("Sequence Editor Error", "Out of Memory");
        return;
    }
    OpenGap(pos);
    EdSeqInitTestRec(pos, kind);
    ++gNumTestsInSeqEd;
    gSeqEditsExist = 1;
    AddListItem(pos);

    const int editor = EdPanel(EDSEQ_EDITOR);
    SetCtrlIndex(editor, EDITOR_STEP_LIST, pos);
    EdSeqShowStepAttrs();
    if (kind == TX_STEP_GOTO) {
        SetActiveCtrl(EdPanel(EDSEQ_GOTO), GOTO_TARGET);
    } else {
        EdSeqMoveFocus(EdPanel(EDSEQ_TESTATTR), TESTATTR_NAME);
    }
}

void EdSeqCut() {
    const int sel = EdSeqSelection();
    if (gNumTestsInSeqEd < 1 || sel < 0)
        return;
    if (!PC_Cut(gNumTestsInSeqEd, sel))
        return;
    EdSeqCopyTestRec(&sEdSeqClipboard, &gEditData[sel]);
    sEdSeqClipboardValid = 1;

    const int editor = EdPanel(EDSEQ_EDITOR);
    DeleteListItem(editor, EDITOR_STEP_LIST, sel, 1);
    EdSeqFreeTestRecTexts(&gEditData[sel]);
    std::memmove(&gEditData[sel], &gEditData[sel + 1],
                 sizeof(EdSeqTestRec) * static_cast<size_t>(gNumTestsInSeqEd - sel - 1));
    --gNumTestsInSeqEd;
    ShownStepsMoved(sel, -1);
    std::memset(&gEditData[gNumTestsInSeqEd], 0, sizeof(EdSeqTestRec));
    gSeqEditsExist = 1;
    RefreshLinesFrom(sel);
    if (gNumTestsInSeqEd == 0) {
        // Nothing left to show: the attribute panels would edit no step.
        HidePanel(EdPanel(EDSEQ_TESTATTR));
        HidePanel(EdPanel(EDSEQ_GOTO));
        return;
    }
    SetCtrlIndex(editor, EDITOR_STEP_LIST, sel < gNumTestsInSeqEd ? sel : gNumTestsInSeqEd - 1);
}

void EdSeqCopy() {
    const int sel = EdSeqSelection();
    if (gNumTestsInSeqEd < 1 || sel < 0)
        return;
    if (!PC_Copy(sel))
        return;
    EdSeqCopyTestRec(&sEdSeqClipboard, &gEditData[sel]);
    sEdSeqClipboardValid = 1;
}

void EdSeqPaste() {
    if (!sEdSeqClipboardValid)
        return;
    if (!MakeRoom())
        return;
    const int sel = EdSeqSelection();
    if (gNumTestsInSeqEd < 1 || sel < 0)
        return; // pasting needs a selection
    const bool before = InsertBefore();
    if (!PC_Paste(gNumTestsInSeqEd, before ? sel - 1 : sel))
        return;
    const int pos = before ? sel : sel + 1;
    OpenGap(pos);
    EdSeqInitTestRec(pos, TX_STEP_TEST);
    EdSeqCopyTestRec(&gEditData[pos], &sEdSeqClipboard);
    ++gNumTestsInSeqEd;
    gSeqEditsExist = 1;
    AddListItem(pos);
    // The selected step stays selected (it moved one place down when the paste went before it).
    SetCtrlIndex(EdPanel(EDSEQ_EDITOR), EDITOR_STEP_LIST, before ? sel + 1 : sel);
}
