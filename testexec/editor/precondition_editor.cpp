// The precondition editor: every step's precondition tree as indented lines, edited with insert,
// indent, outdent, delete and clear and the add-conditions popup; OK parses the lines of every
// changed step back into a tree for the editable precondition array.
#include "db_options.h"
#include "editor_callbacks.h"
#include "editor_internal.h"
#include "precondition_lines.h"
#include "ui/userint.h"

#include <new>
#include <string>
#include <vector>

namespace {

const char kTitle[] = "Precondition Error";

// One line list per step of the edit buffer, while the precondition editor is open.
std::vector<PELineList> sAllTestPCArray;

int Precond() {
    return EdPanel(EDSEQ_PRECOND);
}

int AddCond() {
    return EdPanel(EDSEQ_ADDCOND);
}

// The step whose lines are shown: the selection of the step list; null when none.
PELineList *EditedList(int *step = nullptr) {
    int index = -1;
    GetCtrlIndex(Precond(), PRECOND_STEP_LIST, &index);
    if (step)
        *step = index;
    if (index < 0 || index >= static_cast<int>(sAllTestPCArray.size()))
        return nullptr;
    return &sAllTestPCArray[static_cast<size_t>(index)];
}

void PEFreeAllLines() {
    std::vector<PELineList>().swap(sAllTestPCArray);
}

bool PEBuildAllLines(int numTests) {
    try {
        std::vector<PELineList> lists(static_cast<size_t>(numTests));
        for (int i = 0; i < numTests; ++i)
            PETreeToLines(lists[static_cast<size_t>(i)], PC_GetEditablePreConditions(numTests, i));
        sAllTestPCArray.swap(lists);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

void PEShowLines(const PELineList &list) {
    const int panel = Precond();
    ClearListCtrl(panel, PRECOND_LINE_LIST);
    for (int i = 0; i < static_cast<int>(list.lines.size()); ++i)
        InsertListItem(panel, PRECOND_LINE_LIST, -1, PELineText(list, i).c_str(), i);
}

// Where a new line goes: before the selected line, or after it with the insert-after box on.
int PEInsertPos() {
    int pos = -1, after = 0;
    GetCtrlIndex(Precond(), PRECOND_LINE_LIST, &pos);
    GetCtrlVal(Precond(), PRECOND_INSERT_AFTER, &after);
    if (after)
        ++pos;
    return pos < 0 ? 0 : pos;
}

// Adds the list item of the line just inserted at pos and selects it.
void PEShowNewLine(const PELineList &list, int pos) {
    InsertListItem(Precond(), PRECOND_LINE_LIST, pos, PELineText(list, pos).c_str(), pos);
    SetCtrlIndex(Precond(), PRECOND_LINE_LIST, pos);
}

void InsertLine(const std::string &text, int kind, int outcome) {
    PELineList *list = EditedList();
    if (!list)
        return;
    const int pos = PEInsertPos();
    if (!PEInsertLine(*list, pos, text, kind, outcome, -1))
        return;
    PEShowNewLine(*list, pos);
    list->changed = 1;
}

// The selected line of the edited step, or -1 (with a beep) when there is none.
int SelectedLine(const PELineList *list) {
    int line = -1;
    GetCtrlIndex(Precond(), PRECOND_LINE_LIST, &line);
    if (!list || line < 0 || line >= static_cast<int>(list->lines.size())) {
        Beep();
        return -1;
    }
    return line;
}

void ChangeLevel(int delta) {
    PELineList *list = EditedList();
    const int line = SelectedLine(list);
    if (line < 0)
        return;
    PELine &entry = list->lines[static_cast<size_t>(line)];
    if (entry.level + delta > kPELineMaxLevel) { // deeper than a sequence file holds
        Beep();
        return;
    }
    if (entry.level + delta >= 0)
        entry.level = static_cast<short>(entry.level + delta);
    ReplaceListItem(Precond(), PRECOND_LINE_LIST, line, PELineText(*list, line).c_str(), line);
    list->changed = 1;
}

void DeleteLine() {
    PELineList *list = EditedList();
    const int line = SelectedLine(list);
    if (line < 0)
        return;
    DeleteListItem(Precond(), PRECOND_LINE_LIST, line, 1);
    PERemoveLine(*list, line);
    list->changed = 1;
}

void ClearLines() {
    PELineList *list = EditedList();
    int count = 0;
    if (!list || GetNumListItems(Precond(), PRECOND_LINE_LIST, &count) < 0) {
        Beep();
        return;
    }
    for (int i = count - 1; i >= 0; --i) {
        DeleteListItem(Precond(), PRECOND_LINE_LIST, i, 1);
        PERemoveLine(*list, i);
    }
    list->changed = 1;
}

// Converts the lines of every changed step; the first fault shows that step. Then stores them.
int PEApplyAllLines(int numTests) {
    const int count = static_cast<int>(sAllTestPCArray.size());
    for (int step = 0; step < count; ++step) {
        const PELineList &list = sAllTestPCArray[static_cast<size_t>(step)];
        if (list.changed && !PELinesToTree(list)) {
            SetCtrlIndex(Precond(), PRECOND_STEP_LIST, step);
            PEShowLines(list);
            return 0;
        }
    }
    for (int step = 0; step < count; ++step) {
        const PELineList &list = sAllTestPCArray[static_cast<size_t>(step)];
        if (list.changed)
            PC_PutEditablePreConditions(numTests, step, PELinesToTree(list).release());
    }
    return 1;
}

// The label of a step in the precondition editor's step list: its name, or " GOTO target".
std::string StepLabel(const EdSeqTestRec &rec) {
    return rec.kind == TX_STEP_GOTO ? std::string(" GOTO ") + rec.gotoTarget : std::string(rec.name);
}

// The mark a checked item of the add-conditions list takes from the PASS/FAIL ring.
char RingMark() {
    int pass = 1;
    GetCtrlVal(AddCond(), ADDCOND_PASS_FAIL, &pass);
    return pass ? 'P' : 'F';
}

// Puts mark as the first character of an item's label.
void SetMark(int index, char mark) {
    const int panel = AddCond();
    std::string label;
    int value = 0;
    if (GetLabelFromIndex(panel, ADDCOND_STEP_LIST, index, &label) < 0 || label.empty())
        return;
    GetValueFromIndex(panel, ADDCOND_STEP_LIST, index, &value);
    label[0] = mark;
    ReplaceListItem(panel, ADDCOND_STEP_LIST, index, label.c_str(), value);
}

void PEOpenAddCond(int step) {
    const int panel = AddCond();
    ClearListCtrl(panel, ADDCOND_STEP_LIST);
    int added = 0;
    for (int i = 0; gNumTestsInSeqEd >= 2 && i < gNumTestsInSeqEd; ++i) {
        if (i == step || gEditData[i].kind == TX_STEP_GOTO)
            continue;
        InsertListItem(panel, ADDCOND_STEP_LIST, -1, ("  " + StepLabel(gEditData[i])).c_str(), i);
        ++added;
    }
    if (added == 0) {
        MessagePopup(kTitle, "There are no other tests to use as preconditions");
        return;
    }
    InstallPopup(panel);
}

// Adds a condition line for every checked item, in list order, then closes the popup.
void AddCheckedConditions() {
    const int panel = AddCond();
    int count = 0;
    GetNumListItems(panel, ADDCOND_STEP_LIST, &count);
    for (int i = 0; i < count; ++i) {
        int checked = 0, step = -1;
        std::string label;
        IsListItemChecked(panel, ADDCOND_STEP_LIST, i, &checked);
        if (!checked || GetLabelFromIndex(panel, ADDCOND_STEP_LIST, i, &label) < 0)
            continue;
        GetValueFromIndex(panel, ADDCOND_STEP_LIST, i, &step);
        if (step < 0 || step >= gNumTestsInSeqEd)
            continue;
        InsertLine(StepLabel(gEditData[step]), kPELineCondition, !label.empty() && label[0] == 'P' ? 1 : 0);
    }
    RemovePopup(0);
}

} // namespace

int PE_SetupPreCondEd(int numTests) {
    const int panel = Precond();
    ClearListCtrl(panel, PRECOND_LINE_LIST);
    ClearListCtrl(panel, PRECOND_STEP_LIST);
    if (numTests < 1) {
        MessagePopup(kTitle, "No tests in sequence.");
        return 0;
    }
    if (!PEBuildAllLines(numTests)) {
        MessagePopup("Sequence Editor Error", "Out of Memory");
        return 0;
    }
    for (int i = 0; i < numTests; ++i)
        InsertListItem(panel, PRECOND_STEP_LIST, -1, StepLabel(gEditData[i]).c_str(), i);
    const int sel = EdSeqSelection();
    SetCtrlIndex(panel, PRECOND_STEP_LIST, sel < 0 ? 0 : sel);
    if (PELineList *list = EditedList())
        PEShowLines(*list);
    return 1;
}

int PreCondEdCallback(int, int control, int event, void *, int, int) {
    if (event == EVENT_VAL_CHANGED && control == PRECOND_STEP_LIST) {
        ClearListCtrl(Precond(), PRECOND_LINE_LIST);
        if (PELineList *list = EditedList())
            PEShowLines(*list);
        return 0;
    }
    if (event != EVENT_COMMIT)
        return 0;
    switch (control) {
    case PRECOND_INSERT_ALL_OF:
        InsertLine("ALL OF:", kPELineAllOf, 1);
        break;
    case PRECOND_INSERT_ANY_OF:
        InsertLine("ANY OF:", kPELineAnyOf, 1);
        break;
    case PRECOND_OUTDENT:
        ChangeLevel(-1);
        break;
    case PRECOND_INDENT:
        ChangeLevel(+1);
        break;
    case PRECOND_DELETE_LINE:
        DeleteLine();
        break;
    case PRECOND_CLEAR:
        ClearLines();
        break;
    case PRECOND_ADD_CONDITIONS: {
        int step = -1;
        if (EditedList(&step))
            PEOpenAddCond(step);
        break;
    }
    case PRECOND_OK:
        if (!PEApplyAllLines(gNumTestsInSeqEd))
            break;
        PEFreeAllLines();
        RemovePopup(0);
        gSeqEditsExist = 1;
        break;
    case PRECOND_CANCEL:
        PEFreeAllLines();
        RemovePopup(0);
        break;
    default:
        break;
    }
    return 0;
}

int AddCondListCallback(int, int control, int event, void *, int, int) {
    if (event != EVENT_COMMIT || control != ADDCOND_STEP_LIST)
        return 0;
    // The item whose check mark changed is the one whose mark disagrees with it.
    const int panel = AddCond();
    int count = 0;
    GetNumListItems(panel, ADDCOND_STEP_LIST, &count);
    for (int i = 0; i < count; ++i) {
        int checked = 0;
        std::string label;
        IsListItemChecked(panel, ADDCOND_STEP_LIST, i, &checked);
        if (GetLabelFromIndex(panel, ADDCOND_STEP_LIST, i, &label) < 0 || label.empty())
            continue;
        if (!checked && label[0] != ' ')
            SetMark(i, ' ');
        else if (checked && label[0] == ' ')
            SetMark(i, RingMark());
    }
    return 0;
}

int AddConditionCallback(int panel, int control, int event, void *, int, int) {
    if (control == ADDCOND_PASS_FAIL && (event == EVENT_VAL_CHANGED || event == EVENT_COMMIT)) {
        int index = -1, checked = 0;
        if (GetCtrlIndex(panel, ADDCOND_STEP_LIST, &index) == 0 && index >= 0 &&
            IsListItemChecked(panel, ADDCOND_STEP_LIST, index, &checked) == 0 && checked)
            SetMark(index, RingMark());
        return 0;
    }
    if (event != EVENT_COMMIT)
        return 0;
    if (control == ADDCOND_ADD)
        AddCheckedConditions();
    else if (control == ADDCOND_CLOSE)
        RemovePopup(0);
    return 0;
}
