// The step attribute panel and the goto panel (children of the editor's main window), their keys,
// and choosing a file.
#include "editor_callbacks.h"
#include "editor_internal.h"
#include "ui/userint.h"

#include <string>

namespace {

// The selected step can differ from the one whose fields are on show while the selection moves;
// code that stores typed text uses Shown or the pending record instead.
EdSeqTestRec *Selected() {
    const int sel = EdSeqSelection();
    return sel >= 0 ? &gEditData[sel] : nullptr;
}

// The step the fields of the attribute panel show, or null.
EdSeqTestRec *Shown() {
    // The index is checked against the present number of steps before it is used.
    return sEdSeqAttrStep >= 0 && sEdSeqAttrStep < gNumTestsInSeqEd ? &gEditData[sEdSeqAttrStep] : nullptr;
}

// Records the first change of a field, for the step the field shows. A pending change of another
// field is copied into its step first, so that nothing typed is lost when the focus moved
// without its events.
void StartPendingEdit(int panelNumber, int control) {
    // Further changes of the same field keep the first record, and with it the step the typing
    // began on, even if the selection has moved since.
    if (sEdSeqPending.pending && sEdSeqPending.panel == panelNumber && sEdSeqPending.control == control)
        return;
    if (sEdSeqPending.pending)
        EdSeqCommitPendingEdit();
    // The attribute and goto panels each track the step they show.
    const int step = panelNumber == EDSEQ_GOTO ? sEdSeqGotoStep : sEdSeqAttrStep;
    if (step >= 0)
        sEdSeqPending = {1, panelNumber, control, step};
}

void OpenPreconditionEditor() {
    // Set-up shows its own message when there are no steps or memory runs out, so the popup just
    // stays closed.
    if (PE_SetupPreCondEd(gNumTestsInSeqEd))
        InstallPopup(EdPanel(EDSEQ_PRECOND));
}

bool PendingFor(int control) {
    // The panel is compared too, because the pending edit may belong to the goto panel.
    return sEdSeqPending.pending && sEdSeqPending.panel == EDSEQ_TESTATTR && sEdSeqPending.control == control;
}

// A field that loses the focus writes into the step it shows (not the selection, which may have
// moved on already) and marks that step edited.
void LeaveField(int panel, int control) {
    EdSeqTestRec *rec = Shown();
    if (!rec) {
        // There is no step to write to, but the flag must still drop, or the next leave would take
        // the field's text for a whole path.
        if (control == TESTATTR_FILE)
            sEdSeqFileFullShown = 0;
        return;
    }
    if (PendingFor(control)) {
        // What was typed goes to the step it was typed for.
        EdSeqCommitPendingEdit();
        if (control == TESTATTR_FILE) {
            SetCtrlVal(panel, control, EdSeqShortName(rec->file, 35));
            sEdSeqFileFullShown = 0;
        }
        return;
    }
    std::string value;
    switch (control) {
    case TESTATTR_NAME:
        GetCtrlVal(panel, control, &value);
        EdSeqCopyField(rec->name, value);
        break;
    case TESTATTR_FUNCTION:
        GetCtrlVal(panel, control, &value);
        EdSeqCopyField(rec->function, value);
        break;
    case TESTATTR_FILE:
        if (sEdSeqFileFullShown) { // the field holds the whole path only while it shows it
            GetCtrlVal(panel, control, &value);
            EdSeqCopyField(rec->file, value);
        }
        // The field shows the short name from here on. Were the flag left set, the next leave
        // would store that short name as the step's file.
        SetCtrlVal(panel, control, EdSeqShortName(rec->file, 35));
        sEdSeqFileFullShown = 0;
        break;
    case TESTATTR_PARAMS:
        EdSeqGetTextCtrl(panel, control, &rec->parameters);
        break;
    default:
        // Returns past the marking below, so a button or other control losing the focus does not
        // count as an edit.
        return;
    }
    EdSeqMarkEdited(sEdSeqAttrStep);
}

// New selection of the step list for a navigation key, or -2 when the key is not one.
int NavigationTarget(int key, int selection, int count, int visible) {
    const int ctrl = VAL_MENUKEY_MODIFIER;
    // With 5 steps, -1 becomes 0 and 5 becomes 4. With none it would give -1, so the caller deals
    // with an empty list first.
    auto clamp = [count](int i) { return i < 0 ? 0 : (i > count - 1 ? count - 1 : i); };
    switch (key) {
    case VAL_UP_ARROW_VKEY:
        return clamp(selection - 1);
    case VAL_DOWN_ARROW_VKEY:
        return clamp(selection + 1);
    case VAL_PAGE_UP_VKEY:
    case ctrl | VAL_PAGE_UP_VKEY:
        // A page keeps one line in common with the last: from step 10 with 8 visible lines, up
        // goes to 3 and down to 17, or to the last step if there are fewer.
        return clamp(selection - visible + 1);
    case VAL_PAGE_DOWN_VKEY:
    case ctrl | VAL_PAGE_DOWN_VKEY:
        return clamp(selection + visible - 1);
    // Home and End count with the modifier only; the bare keys give -2 and are left to the text
    // field.
    case ctrl | VAL_HOME_VKEY:
        return 0;
    case ctrl | VAL_END_VKEY:
        return count - 1;
    default:
        return -2;
    }
}

} // namespace

int EdSeqBrowseFile(int panelNumber, int control, int byKind) {
    const char *title = "Select Object File", *spec = "*.obj", *types = "*.obj;*.lib;*.c";
    int button = VAL_SELECT_BUTTON;
    const EdSeqTestRec *rec = Selected();
    // Tested before the step, since the report file has nothing to do with the selection.
    if (panelNumber == EDSEQ_REPORT && control == REPORT_FILE) {
        title = "Select Report File", spec = "*.rpt", types = "*.rpt;", button = VAL_OK_BUTTON;
    } else if (!rec) {
        title = "Select File", spec = "*.*", types = "*.*";
    } else if (byKind == 1 && rec->kind == TX_STEP_SUBSEQ) {
        title = "Select Sequence File", spec = "*.squ", types = "*.squ";
    }
    std::string path;
    const int chosen = FileSelectPopup("", spec, types, title, button, 0, 0, 1, 0, &path);
    // Any other result leaves the control as it was, and the 0 tells the caller that there is
    // nothing to store.
    if (chosen != VAL_EXISTING_FILE_SELECTED && chosen != VAL_NEW_FILE_SELECTED)
        return 0;
    // Sets the control only. Storing the path is up to the caller or to the dialog's OK.
    SetCtrlVal(EdPanel(panelNumber), control, path);
    return 1;
}

int TestAttrCallback(int panel, int control, int event, void *, int, int) {
    switch (event) {
    case EVENT_COMMIT:
        switch (control) {
        case TESTATTR_BROWSE:
            if (EdSeqBrowseFile(EDSEQ_TESTATTR, TESTATTR_FILE, 1)) {
                // The field now holds the whole path, so LeaveField may read it back.
                sEdSeqFileFullShown = 1;
                SetActiveCtrl(panel, TESTATTR_FILE);
                if (EdSeqTestRec *rec = Selected()) {
                    std::string value;
                    GetCtrlVal(panel, TESTATTR_FILE, &value);
                    EdSeqCopyField(rec->file, value);
                }
                sEdSeqPending = {};
                EdSeqMarkEdited(-1);
            }
            break;
        case TESTATTR_LIMITS:
            EdSeqLayoutLimits();
            InstallPopup(EdPanel(EDSEQ_LIMITS));
            break;
        case TESTATTR_DESCR:
            SetActiveCtrl(EdPanel(EDSEQ_TESTDESCR), DESCR_TEXT);
            InstallPopup(EdPanel(EDSEQ_TESTDESCR));
            break;
        case TESTATTR_PRECOND:
            OpenPreconditionEditor();
            break;
        case TESTATTR_RUN_OPTIONS:
            EdSeqOpenRunOptions();
            break;
        case TESTATTR_STEP_FUNCS:
            EdSeqOpenStepFuncs();
            break;
        case TESTATTR_ADVANCED:
            InstallPopup(EdPanel(EDSEQ_ADVANCED));
            break;
        default:
            break;
        }
        break;
    case EVENT_VAL_CHANGED:
        // Only notes that the field changed; its text is copied when the edit is committed.
        StartPendingEdit(EDSEQ_TESTATTR, control);
        break;
    case EVENT_LOST_FOCUS:
        LeaveField(panel, control);
        break;
    case EVENT_GOT_FOCUS:
        // Editing works on the whole path, so it replaces the short name while the field has the
        // focus; LeaveField puts the short name back.
        if (control == TESTATTR_FILE) {
            if (const EdSeqTestRec *rec = Shown()) {
                SetCtrlVal(panel, TESTATTR_FILE, rec->file);
                sEdSeqFileFullShown = 1;
            }
        }
        break;
    default:
        break;
    }
    return 0;
}

int TestAttrPanelCallback(int, int event, void *, int eventData1, int) {
    if (event == EVENT_LOST_FOCUS) {
        EdSeqCommitPendingEdit();
        return 0;
    }
    if (event != EVENT_KEYPRESS)
        return 0;
    const int editor = EdPanel(EDSEQ_EDITOR);
    int visible = 1;
    GetCtrlAttribute(editor, EDITOR_STEP_LIST, ATTR_VISIBLE_LINES, &visible);
    // Asks only whether the key navigates: with selection 0 and count 1 each navigation key gives
    // 0. Done before the commit, so ordinary typing does not commit at every key.
    if (NavigationTarget(eventData1, 0, 1, visible) == -2)
        return 0;
    // Must come before the selection moves, while the fields still show the step the text was
    // typed for.
    EdSeqCommitPendingEdit();
    if (gNumTestsInSeqEd == 0)
        return 0;
    const int target = NavigationTarget(eventData1, EdSeqSelection(), gNumTestsInSeqEd, visible);
    // The list's callback is called directly after the index is set, so the editor follows the new
    // selection as it would after a choice in the list.
    if (SetCtrlIndex(editor, EDITOR_STEP_LIST, target) == 0)
        SeqListCallback(editor, EDITOR_STEP_LIST, EVENT_VAL_CHANGED, nullptr, 0, 0);
    // Nonzero swallows the key, so the text field does not act on it as well.
    return 1;
}

int GotoCallback(int panel, int control, int event, void *, int, int) {
    switch (event) {
    case EVENT_COMMIT:
        if (control == GOTO_STEP_LIST) {
            int index = -1;
            std::string label;
            if (GetCtrlIndex(panel, GOTO_STEP_LIST, &index) == 0 && index >= 0 &&
                GetLabelFromIndex(panel, GOTO_STEP_LIST, index, &label) == 0) {
                SetCtrlVal(panel, GOTO_TARGET, label);
                EdSeqMarkEdited(-1);
            }
        } else if (control == GOTO_PRECOND) {
            OpenPreconditionEditor();
        }
        break;
    case EVENT_VAL_CHANGED:
        if (control == GOTO_TARGET)
            StartPendingEdit(EDSEQ_GOTO, control);
        break;
    case EVENT_LOST_FOCUS:
        // Commits whatever is pending without asking for the control: this panel has one typed
        // field and no short form to restore.
        EdSeqCommitPendingEdit();
        break;
    default:
        break;
    }
    return 0;
}
