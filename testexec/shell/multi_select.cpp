// Multiple-selection habits for the sequence display lists in check mode: the check marks act as
// the selection, with plain, Ctrl and Shift clicks and keys as in a multiple-selection list.
#include "shell.h"
#include "shell_internal.h"

#include "testexec.h"
#include "ui/userint.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns the check marks of a list into a selection driven by clicks and keys. The list's events
// reach MultiSelectListboxBehavior, which keeps one record per panel and control. A click or key
// press only notes what happened; the row change that follows makes RowMoved read the note, set
// the check marks and clear it. Shift ranges run from the record's anchor row. The record is
// dropped when the control is discarded.
struct ListSelectState {
    int panel;
    int control;
    int lastKey;
    int anchor;
    int last;
    short checkClick;
};

// Exists only while at least one record exists.
std::unique_ptr<std::vector<ListSelectState>> gSelectStates;

// Reads the keys held at this moment, since a mouse click leaves no key code to take them from.
int RealModifiers() {
    int modifiers = 0;
    GetRelativeMouseState(shell::MainPanel(), 0, nullptr, nullptr, nullptr, nullptr, &modifiers);
    return modifiers;
}

shell::ModifierSource gModifierSource = RealModifiers;

constexpr int kCheckColumnWidth = 24;

// gSelectStates must exist. The pointer returned is valid only until a record is added or removed.
ListSelectState *FindState(int panel, int control) {
    for (ListSelectState &state : *gSelectStates)
        if (state.panel == panel && state.control == control)
            return &state;
    return nullptr;
}

bool IsNavigationKey(int key) {
    switch (key & ~VAL_MODIFIER_MASK) {
    case VAL_UP_ARROW_VKEY:
    case VAL_DOWN_ARROW_VKEY:
    case VAL_PAGE_UP_VKEY:
    case VAL_PAGE_DOWN_VKEY:
    case VAL_HOME_VKEY:
    case VAL_END_VKEY:
        return true;
    default:
        return false;
    }
}

void ShowRowDetails(int panel, int row) {
    SetCtrlVal(panel, TXGUI_MAIN_CURRSTEP, row + 1);
    // List rows count from 0 and sequence steps from 1, so row 0 shows step 1.
    SetCtrlVal(panel, TXGUI_MAIN_PARAMS, shell::SeqText(gTopLevelSeqId, row + 1, TX_STEP_ATTR_PARAMS));
    ResetTextBox(panel, TXGUI_MAIN_STEPDESCR,
                 shell::SeqText(gTopLevelSeqId, row + 1, TX_STEP_ATTR_DESCRIPTION).c_str());
}

void CheckOnly(int panel, int control, int rows, int row) {
    for (int i = 0; i < rows; ++i)
        CheckListItem(panel, control, i, i == row ? 1 : 0);
}

// Applies the noted key or click to the row that is now current. The step details are refreshed in
// each case, even when no check mark changes.
void RowMoved(int panel, int control, ListSelectState &state) {
    int row = -1, rows = 0;
    GetCtrlIndex(panel, control, &row);
    GetNumListItems(panel, control, &rows);
    if (row >= 0)
        ShowRowDetails(panel, row);

    const bool navigation = IsNavigationKey(state.lastKey);
    int modifiers = state.lastKey & VAL_MODIFIER_MASK;
    // No noted key means the row was changed by the mouse.
    if (state.lastKey == 0)
        modifiers = gModifierSource();
    else if (state.lastKey & VAL_ASCII_KEY_MASK)
        modifiers = (modifiers & ~VAL_SHIFT_MODIFIER) | (gModifierSource() & VAL_SHIFT_MODIFIER);
    const bool shift = modifiers & VAL_SHIFT_MODIFIER;
    const bool ctrl = modifiers & VAL_MENUKEY_MODIFIER;

    if (rows > 0 && row >= 0) {
        // Taken for a key that does not navigate, such as a letter, and for a click in the check
        // column. The key adds its row to the checked ones and moves the anchor there.
        if (!navigation && (state.lastKey != 0 || state.checkClick)) {
            if (state.lastKey != 0 && !state.checkClick) { // a check-column click toggles by itself
                CheckListItem(panel, control, row, 1);
                state.anchor = state.last = row;
            }
        } else if (!shift && !ctrl) {
            // A plain click or navigation key selects one row and makes it the anchor for a later
            // Shift range.
            CheckOnly(panel, control, rows, row);
            state.anchor = state.last = row;
        } else if (!shift) {
            if (state.lastKey == 0) { // Ctrl with a navigation key changes nothing
                int checked = 0;
                IsListItemChecked(panel, control, row, &checked);
                CheckListItem(panel, control, row, checked ? 0 : 1);
                state.anchor = state.last = row;
            }
        } else {
            // With the anchor at 2 and the new row at 5, rows 2 to 5 are checked and the others
            // cleared. The anchor stays, so a following Shift click on row 0 checks rows 0 to 2.
            const int low = std::min(state.anchor, row), high = std::max(state.anchor, row);
            for (int i = 0; i < rows; ++i)
                CheckListItem(panel, control, i, i >= low && i <= high ? 1 : 0);
            state.last = row;
        }
    }
    // The notes hold for one row change. A key left here would make the next mouse click look like
    // a key press.
    state.lastKey = 0;
    state.checkClick = 0;
}

void DropState(int panel, int control) {
    auto &states = *gSelectStates;
    states.erase(
        std::remove_if(states.begin(), states.end(),
                       [&](const ListSelectState &s) { return s.panel == panel && s.control == control; }),
        states.end());
    // Keeps the rule that the vector exists only while it has records; the caller's record pointer
    // is invalid from here on.
    if (states.empty())
        gSelectStates.reset();
}

} // namespace

extern "C" int MultiSelectListboxBehavior(int panel, int control, int event, void *, int eventData1,
                                          int eventData2) {
    int checkMode = 0;
    // Lists without check marks keep their normal behaviour.
    if (GetCtrlAttribute(panel, control, ATTR_CHECK_MODE, &checkMode) != 0 || !checkMode)
        return 0;
    if (!gSelectStates) {
        // A discard with no records has nothing to remove, so no vector is created for it.
        if (event == EVENT_DISCARD)
            return 0;
        gSelectStates = std::make_unique<std::vector<ListSelectState>>();
    }
    if (event != EVENT_DISCARD && event != EVENT_KEYPRESS && event != EVENT_VAL_CHANGED &&
        event != EVENT_LEFT_CLICK)
        return 0;
    ListSelectState *state = FindState(panel, control);
    if (!state) {
        int row = -1;
        GetCtrlIndex(panel, control, &row);
        // A new record starts with the current row as its anchor, so a Shift click works without
        // an earlier plain click.
        gSelectStates->push_back({panel, control, 0, row, row, 0});
        state = &gSelectStates->back();
    }
    switch (event) {
    case EVENT_LEFT_CLICK: {
        int left = 0;
        GetCtrlAttribute(panel, control, ATTR_LEFT, &left);
        // Measured from the list's left edge: with the list at 100, a click at 118 is in the check
        // column (18) and one at 130 is not (30).
        state->checkClick = eventData2 - left <= kCheckColumnWidth ? 1 : 0;
        break;
    }
    case EVENT_KEYPRESS: {
        state->lastKey = eventData1;
        const int key = eventData1 & ~VAL_MODIFIER_MASK;
        const bool ctrl = eventData1 & VAL_MENUKEY_MODIFIER;
        int row = -1;
        GetCtrlIndex(panel, control, &row);
        if (ctrl && key == ' ') {
            // Ctrl with the space bar moves the anchor to the current row, ready for a Shift
            // range.
            state->anchor = state->last = row;
        } else if (ctrl && key == VAL_UP_ARROW_VKEY && row > 0) {
            // The row is moved here by code, and the display's callback is then called directly
            // with the event for a changed value.
            SetCtrlIndex(panel, control, row - 1);
            SeqDispCallback(panel, control, EVENT_VAL_CHANGED, nullptr, 0, 0);
        }
        break;
    }
    case EVENT_VAL_CHANGED:
        RowMoved(panel, control, *state);
        break;
    case EVENT_DISCARD:
        DropState(panel, control);
        break;
    }
    return 0;
}

namespace shell {

void SetModifierSourceForTesting(ModifierSource source) {
    // Null brings back the real keyboard state.
    gModifierSource = source ? source : RealModifiers;
}

} // namespace shell
