// The editor's main window: its buttons, the step list, its keys and its menu bar; committing a
// pending text edit and moving the focus with the focus events.
#include "db_options.h"
#include "editor_callbacks.h"
#include "editor_internal.h"
#include "ui/userint.h"

#include <cctype>
#include <string>

namespace {

// For operations that can change which step is selected or what it holds: the attribute panels are
// refilled afterwards. Copy is called directly, without this refresh.
void ShowAfter(void (*operation)()) {
    operation();
    EdSeqShowStepAttrs();
}

// Runs a control's own callback as if the event had come from the user interface. The callback is
// looked up by the name stored with the control; a control without a name, or with an unknown one,
// is skipped.
void CallFocusEvent(int panel, int control, int event) {
    std::string name;
    if (GetCtrlAttribute(panel, control, ATTR_CALLBACK_NAME, &name) != 0 || name.empty())
        return;
    EdSeqCtrlCallback callback = EdSeqFindCtrlCallback(name);
    if (!callback)
        return;
    void *data = nullptr;
    GetCtrlAttribute(panel, control, ATTR_CALLBACK_DATA, &data);
    // The control's registered data is passed on as in a real event, while both event data values
    // are 0.
    callback(panel, control, event, data, 0, 0);
}

} // namespace

void EdSeqGetTextCtrl(int panel, int control, char **text) {
    EdSeqFreeText(text);
    std::string value;
    GetCtrlVal(panel, control, &value);
    *text = TX_StrDup(value.c_str());
}

// Writes text that was typed but not yet stored into the record it belongs to. The target is the
// remembered step, not the selected one, so this still works after the list selection has moved.
void EdSeqCommitPendingEdit() {
    const EdSeqPendingEdit pending = sEdSeqPending;
    // Cleared before any work is done, so a second or nested call finds nothing to commit.
    sEdSeqPending = {};
    // The step may no longer exist, so its position is checked against the current count before
    // the buffer is indexed.
    if (!pending.pending || pending.step < 0 || pending.step >= gNumTestsInSeqEd)
        return;
    EdSeqTestRec &rec = gEditData[pending.step];
    const int attr = EdPanel(EDSEQ_TESTATTR);
    std::string value;
    if (pending.panel == EDSEQ_TESTATTR) {
        switch (pending.control) {
        case TESTATTR_NAME:
            GetCtrlVal(attr, TESTATTR_NAME, &value);
            EdSeqCopyField(rec.name, value);
            break;
        case TESTATTR_FUNCTION:
            GetCtrlVal(attr, TESTATTR_FUNCTION, &value);
            EdSeqCopyField(rec.function, value);
            break;
        case TESTATTR_FILE:
            GetCtrlVal(attr, TESTATTR_FILE, &value);
            EdSeqCopyField(rec.file, value);
            // While the field has the focus it keeps showing whole paths, so that what is
            // typed next is a whole path too.
            if (!sEdSeqFileFullShown)
                SetCtrlVal(attr, TESTATTR_FILE, EdSeqShortName(rec.file, 35));
            break;
        case TESTATTR_PARAMS:
            // Parameters have no fixed size: the old allocation is replaced, where the other
            // fields are copied into arrays in the record.
            EdSeqGetTextCtrl(attr, TESTATTR_PARAMS, &rec.parameters);
            break;
        default:
            // Returning here skips the marking below, so an unlisted control leaves the step
            // unedited.
            return;
        }
        EdSeqMarkEdited(pending.step);
    } else if (pending.panel == EDSEQ_GOTO && pending.control == GOTO_TARGET) {
        // The goto target is not read from the panel here; the step is only marked as edited.
        EdSeqMarkEdited(pending.step);
    }
}

// Order matters: the old control gets its lost-focus event first, then the new one its got-focus
// event, and only then does the focus move. If the control is already active, neither callback
// runs.
void EdSeqMoveFocus(int panel, int control) {
    const int active = GetActiveCtrl(panel);
    if (active > 0 && active != control)
        CallFocusEvent(panel, active, EVENT_LOST_FOCUS);
    if (active != control)
        CallFocusEvent(panel, control, EVENT_GOT_FOCUS);
    SetActiveCtrl(panel, control);
}

int SeqEdCallback(int, int control, int event, void *, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    // Done before the switch so that cut, copy, OK and the rest work on what was last typed.
    // Cutting first could shift the positions the pending edit relies on.
    EdSeqCommitPendingEdit();
    switch (control) {
    case EDITOR_CUT:
        ShowAfter(EdSeqCut);
        break;
    case EDITOR_COPY:
        EdSeqCopy();
        break;
    case EDITOR_PASTE:
        ShowAfter(EdSeqPaste);
        break;
    case EDITOR_INSERT_TEST:
    case EDITOR_INSERT_SUBSEQ:
    case EDITOR_INSERT_GOTO:
        EdSeqInsertStep(control == EDITOR_INSERT_TEST     ? TX_STEP_TEST
                        : control == EDITOR_INSERT_SUBSEQ ? TX_STEP_SUBSEQ
                                                          : TX_STEP_GOTO);
        break;
    case EDITOR_PATHS:
        EdSeqOpenPaths();
        break;
    case EDITOR_LOAD_MODE: {
        gSeqEditsExist = 1;
        // Starts from the current mode, so a read that writes nothing leaves the setting as it
        // was.
        int mode = sEdSeqLoadMode;
        GetCtrlVal(EdPanel(EDSEQ_EDITOR), EDITOR_LOAD_MODE, &mode);
        sEdSeqLoadMode = static_cast<short>(mode);
        break;
    }
    case EDITOR_SEQ_DESCR:
        EdSeqOpenSeqDescr();
        break;
    case EDITOR_SEQ_FUNCS:
        EdSeqOpenSeqFuncs();
        break;
    case EDITOR_REPORT:
        EdSeqOpenReport();
        break;
    case EDITOR_OK:
        EdSeqOk();
        break;
    case EDITOR_CANCEL:
        EdSeqCancel();
        break;
    default:
        break;
    }
    return 0;
}

int SeqListCallback(int, int control, int event, void *, int, int) {
    if (event == EVENT_VAL_CHANGED && control == EDITOR_STEP_LIST) {
        // Must precede the refresh, which refills the attribute controls and would overwrite the
        // typed text before it is read.
        EdSeqCommitPendingEdit();
        EdSeqShowStepAttrs();
    }
    return 0;
}

int EditorPanelCallback(int panel, int event, void *, int eventData1, int) {
    // With the focus in another control the keys are left alone, so a text field can use them for
    // its own text.
    if (event != EVENT_KEYPRESS || GetActiveCtrl(panel) != EDITOR_STEP_LIST)
        return 0;
    // The modifier bits must equal the menu key exactly, so a combination with Shift is passed on;
    // function and other virtual keys are refused as well.
    if ((eventData1 & VAL_MODIFIER_MASK) != VAL_MENUKEY_MODIFIER || (eventData1 & VAL_VKEY_MASK) != 0)
        return 0;
    // Folding to upper case lets one case label match both 'c' and 'C'.
    switch (std::toupper(eventData1 & VAL_ASCII_KEY_MASK)) {
    case 'C':
        EdSeqCopy();
        return 1;
    case 'V':
        ShowAfter(EdSeqPaste);
        return 1;
    case 'X':
        ShowAfter(EdSeqCut);
        return 1;
    default:
        return 0;
    }
}

void EdSeqMenuCallback(int, int menuItem, void *, int) {
    EdSeqCommitPendingEdit();
    switch (menuItem) {
    case EDSEQ_MENU_OK:
        EdSeqOk();
        break;
    case EDSEQ_MENU_CANCEL:
        EdSeqCancel();
        break;
    case EDSEQ_MENU_CUT:
        ShowAfter(EdSeqCut);
        break;
    case EDSEQ_MENU_COPY:
        EdSeqCopy();
        break;
    case EDSEQ_MENU_PASTE:
        ShowAfter(EdSeqPaste);
        break;
    case EDSEQ_MENU_DATABASE:
        EditDatabaseOptions();
        break;
    default:
        break;
    }
}

void EdSeqAboutItemCallback(int, int, void *, int) {
    if (InstallPopup(EdPanel(EDSEQ_ABOUT)) < 0)
        return;
    int panel = 0, control = 0;
    // Waits for a user event while the popup is open. Which control caused it doesn't matter, so
    // panel and control are not examined.
    GetUserEvent(1, &panel, &control);
    RemovePopup(0);
}

int DatabaseEntryCallback(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        EditDatabaseOptions();
    return 0;
}
