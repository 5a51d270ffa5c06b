// The dialogs of the selected step: run options, limits, advanced options, step functions and the
// step description. OK copies the dialog into the step and marks the edit; Cancel puts the step's
// values back into the dialog.
#include "db_options.h"
#include "editor_callbacks.h"
#include "editor_internal.h"
#include "ui/userint.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Edits the selected record of gEditData through popups that stay loaded and hold that step's
// values between uses. The open functions here do not fill the text and value fields: the
// EdSeqShow functions have done that beforehand, so a cancelled dialog must be refilled or its
// abandoned values would appear next time. Each callback acts on the commit of its own buttons,
// reads the controls back into the record and raises gSeqEditsExist. The record is looked up anew
// at each event and is null without a selection, so no pointer into the buffer outlives an event.
EdSeqTestRec *Selected() {
    const int sel = EdSeqSelection();
    return sel >= 0 ? &gEditData[sel] : nullptr;
}

int GetInt(int panel, int control) {
    int value = 0;
    GetCtrlVal(panel, control, &value);
    return value;
}

// Narrows to the record's short fields, so it suits the small mode and flag codes; maxLoops and
// failsSequence are read with GetInt instead.
short GetShort(int panel, int control) {
    return static_cast<short>(GetInt(panel, control));
}

// Reads a limit field: any finite number, exponents allowed. A hidden field the operator cannot
// see keeps the stored value. False after a message for a field that holds no finite number.
bool ReadLimit(int panel, int control, const char *what, double stored, double *value) {
    *value = stored;
    // The limit controls hold text, so the number is parsed here and the message can quote exactly
    // what was typed.
    std::string text;
    GetCtrlVal(panel, control, &text);
    if (EdSeqParseLimit(text, value))
        return true;
    *value = stored;
    // Visibility is asked only after a failed parse: a hidden field with a readable number still
    // delivers that number, and one without falls back to the stored limit instead of raising a
    // message about a field nobody can see.
    int visible = 1;
    GetCtrlAttribute(panel, control, ATTR_VISIBLE, &visible);
    if (!visible)
        return true;
    const std::string message = std::string("The ") + what + " \"" + text + "\" is not a finite number.";
    MessagePopup("Limit Error", message.c_str());
    SetActiveCtrl(panel, control);
    return false;
}

// N is deduced from the array, so the size always follows the record's declaration and a plain
// pointer does not compile.
template <size_t N> void ReadField(int panel, int control, char (&field)[N]) {
    std::string value;
    GetCtrlVal(panel, control, &value);
    EdSeqCopyField(field, value);
}

void Dim(int panel, int control, bool dimmed) {
    SetCtrlAttribute(panel, control, ATTR_DIMMED, dimmed ? 1 : 0);
}

void Show(int panel, int control, bool visible) {
    SetCtrlAttribute(panel, control, ATTR_VISIBLE, visible ? 1 : 0);
}

// Dimming of the actions and the loop limit for a run mode.
void ApplyRunMode(int runMode) {
    const int panel = EdPanel(EDSEQ_RUNOPTS);
    // Any mode but normal overrides the actions, so the loop limit is dimmed too, even if an
    // action still says loop. In normal mode the limit depends on the two action controls.
    const bool forced = runMode != TX_RUNMODE_NORMAL;
    Dim(panel, RUNOPTS_FAIL_ACTION, forced);
    Dim(panel, RUNOPTS_PASS_ACTION, forced);
    if (forced)
        Dim(panel, RUNOPTS_MAX_LOOPS, true);
    else
        EdSeqDimMaxLoops();
}

// One row of the limits dialog's layout; a null operator doubles as the instruction to hide its
// fields.
struct LimitLayout {
    const char *firstOp;  // null: operator and low limit hidden
    const char *secondOp; // null: joining text, second operator and high limit hidden
    const char *explanation;
};
const char kMustBe[] = "Measurement must be";
// Indexed by the comparison type, so the order must match the type codes. Rows 0 to 5 compare with
// one value, which sits in the low limit field even for "<"; rows 6 to 9 use both limits; rows 10
// to 12 show only the explanation.
const LimitLayout kLimitLayouts[13] = {
    {"==", nullptr, kMustBe},
    {"!=", nullptr, kMustBe},
    {">", nullptr, kMustBe},
    {">=", nullptr, kMustBe},
    {"<", nullptr, kMustBe},
    {"<=", nullptr, kMustBe},
    {">", "<", kMustBe},
    {">=", "<=", kMustBe},
    {">", "<=", kMustBe},
    {">=", "<", kMustBe},
    {nullptr, nullptr,
     "No comparison done by Test Executive - Test\nsets status flag to indicate PASS/FAIL state."},
    {nullptr, nullptr, "No comparison, but data is logged by Test\nExecutive.  Test is assumed to PASS."},
    {nullptr, nullptr, "No comparison or data logging.\nTest is assumed to PASS."},
};

} // namespace

// Trims blanks and requires the whole rest to be one number; *value is written only on success.
// For example " +1.5e3 " gives 1500.
bool EdSeqParseLimit(const std::string &text, double *value) {
    size_t start = 0, end = text.size();
    while (start < end && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    // std::from_chars accepts no leading plus, so one is skipped. In "+-5" the plus stays and
    // makes the parse fail; a lone "+" leaves an empty range, which is rejected below.
    if (start < end && text[start] == '+' && (start + 1 == end || text[start + 1] != '-'))
        ++start;
    double parsed = 0.0;
    const char *first = text.data() + start, *last = text.data() + end;
    const auto result = std::from_chars(first, last, parsed);
    // Each test catches a different input: "1e999" sets an error code, "5 V" stops before the end,
    // and "inf" or "nan" parses but is not finite.
    if (start == end || result.ec != std::errc() || result.ptr != last || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

// Looks at the controls, not at the record, so the dimming follows choices not yet confirmed. One
// action set to loop is enough to enable the limit.
void EdSeqDimMaxLoops() {
    const int panel = EdPanel(EDSEQ_RUNOPTS);
    const bool loops = GetInt(panel, RUNOPTS_FAIL_ACTION) == TX_ACTION_LOOP ||
                       GetInt(panel, RUNOPTS_PASS_ACTION) == TX_ACTION_LOOP;
    Dim(panel, RUNOPTS_MAX_LOOPS, !loops);
}

void EdSeqOpenRunOptions() {
    const EdSeqTestRec *rec = Selected();
    if (!rec)
        return;
    // Showing a step's values does not set the dimming, so it is brought up to date at each
    // opening. In normal mode this reads the action controls, which must already show this step.
    ApplyRunMode(rec->runMode);
    InstallPopup(EdPanel(EDSEQ_RUNOPTS));
}

int RunOptionCallback(int panel, int control, int event, void *, int, int) {
    if (panel != EdPanel(EDSEQ_RUNOPTS))
        return 0;
    EdSeqTestRec *rec = Selected();
    // A changed value only adjusts the dimming; the record stays untouched until OK.
    if (event == EVENT_VAL_CHANGED) {
        if (control == RUNOPTS_RUN_MODE)
            ApplyRunMode(GetInt(panel, RUNOPTS_RUN_MODE));
        else if (control == RUNOPTS_FAIL_ACTION || control == RUNOPTS_PASS_ACTION)
            EdSeqDimMaxLoops();
        return 0;
    }
    if (event != EVENT_COMMIT)
        return 0;
    if (control == RUNOPTS_OK) {
        RemovePopup(0);
        gSeqEditsExist = 1;
        if (rec) {
            rec->runMode = GetShort(panel, RUNOPTS_RUN_MODE);
            rec->failAction = GetShort(panel, RUNOPTS_FAIL_ACTION);
            rec->passAction = GetShort(panel, RUNOPTS_PASS_ACTION);
            rec->maxLoops = GetInt(panel, RUNOPTS_MAX_LOOPS);
            // -1 stands for the selected step, whose list line is rebuilt from the record, so the
            // fields must be stored first.
            EdSeqMarkEdited(-1);
        }
    } else if (control == RUNOPTS_CANCEL) {
        RemovePopup(0);
        if (rec)
            EdSeqShowRunOptions(*rec);
    }
    return 0;
}

// Works on the panel now in the EDSEQ_LIMITS slot, which EdSeqShowStepAttrs switches between the
// step and subsequence variants; both need the same control ids.
void EdSeqLayoutLimits() {
    const int panel = EdPanel(EDSEQ_LIMITS);
    int type = GetInt(panel, LIMITS_COMPARE_TYPE);
    // Keeps the table index within its 13 rows.
    if (type < 0 || type > 12)
        type = TX_COMP_NONE;
    const LimitLayout &layout = kLimitLayouts[type];
    Show(panel, LIMITS_FIRST_OP, layout.firstOp != nullptr);
    Show(panel, LIMITS_LOW, layout.firstOp != nullptr);
    if (layout.firstOp)
        SetCtrlVal(panel, LIMITS_FIRST_OP, layout.firstOp);
    // Hiding a field leaves its text in place, so OK still reads it.
    for (int control : {LIMITS_JOIN, LIMITS_SECOND_OP, LIMITS_HIGH})
        Show(panel, control, layout.secondOp != nullptr);
    if (layout.secondOp)
        SetCtrlVal(panel, LIMITS_SECOND_OP, layout.secondOp);
    SetCtrlVal(panel, LIMITS_EXPLAIN, layout.explanation);
}

int LimitCallback(int panel, int control, int event, void *, int, int) {
    if (panel != EdPanel(EDSEQ_LIMITS))
        return 0;
    if (control == LIMITS_COMPARE_TYPE && (event == EVENT_VAL_CHANGED || event == EVENT_COMMIT)) {
        EdSeqLayoutLimits();
        return 0;
    }
    if (event != EVENT_COMMIT)
        return 0;
    EdSeqTestRec *rec = Selected();
    if (control == LIMITS_OK) {
        double low = 0.0, high = 1.0;
        // Both limits are read before the popup closes or the record changes, so a bad entry
        // leaves everything as it was. The || stops at the first bad field, giving one message at
        // a time.
        if (!ReadLimit(panel, LIMITS_LOW, "low limit", rec ? rec->lowLimit : 0.0, &low) ||
            !ReadLimit(panel, LIMITS_HIGH, "high limit", rec ? rec->highLimit : 1.0, &high))
            return 0; // the dialog stays open on the field
        RemovePopup(0);
        const short type = GetShort(panel, LIMITS_COMPARE_TYPE);
        const int failsSequence = GetInt(panel, LIMITS_FAILS_SEQ);
        SetCtrlVal(EdPanel(EDSEQ_TESTATTR), TESTATTR_LIMIT_TEXT, TXCompareTypeString(type, low, high));
        if (rec) {
            rec->compareType = type;
            rec->lowLimit = low;
            rec->highLimit = high;
            rec->failsSequence = failsSequence;
        }
        gSeqEditsExist = 1;
        EdSeqMarkEdited(-1);
    } else if (control == LIMITS_CANCEL) {
        if (rec)
            EdSeqShowLimits(panel, *rec);
        RemovePopup(0);
    }
    return 0;
}

int AdvancedAttrCallback(int panel, int control, int event, void *, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    EdSeqTestRec *rec = Selected();
    if (control == ADVANCED_OK) {
        if (rec) {
            // None of these fields appears in the step's list line, so the line is not rebuilt
            // here.
            rec->suppressReport = GetShort(panel, ADVANCED_SUPPRESS_REPORT);
            rec->suppressDatabase = GetShort(panel, ADVANCED_SUPPRESS_DB);
            rec->loadMode = GetShort(panel, ADVANCED_LOAD_MODE);
            rec->reportMode = GetShort(panel, ADVANCED_REPORT_MODE);
            rec->databaseMode = GetShort(panel, ADVANCED_DB_MODE);
        }
        RemovePopup(0);
        gSeqEditsExist = 1;
    } else if (control == ADVANCED_CANCEL) {
        if (rec)
            EdSeqShowAdvanced(*rec);
        RemovePopup(0);
    }
    return 0;
}

void EdSeqOpenStepFuncs() {
    InstallPopup(EdPanel(EDSEQ_TESTFUNCS));
}

int TestPrePostCallback(int panel, int control, int event, void *, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    EdSeqTestRec *rec = Selected();
    switch (control) {
    case TESTFUNCS_SETUP_BROWSE:
        EdSeqBrowseFile(EDSEQ_TESTFUNCS, TESTFUNCS_SETUP_FILE, 0);
        break;
    case TESTFUNCS_CLEANUP_BROWSE:
        EdSeqBrowseFile(EDSEQ_TESTFUNCS, TESTFUNCS_CLEANUP_FILE, 0);
        break;
    case TESTFUNCS_OK:
        if (rec) {
            ReadField(panel, TESTFUNCS_SETUP_FUNC, rec->setupFunction);
            ReadField(panel, TESTFUNCS_CLEANUP_FUNC, rec->cleanupFunction);
            ReadField(panel, TESTFUNCS_SETUP_FILE, rec->setupFile);
            ReadField(panel, TESTFUNCS_CLEANUP_FILE, rec->cleanupFile);
            // Parameters are held by pointer rather than in fixed arrays, so the address of the
            // pointer is passed.
            EdSeqGetTextCtrl(panel, TESTFUNCS_SETUP_PARAMS, &rec->setupParameters);
            EdSeqGetTextCtrl(panel, TESTFUNCS_CLEANUP_PARAMS, &rec->cleanupParameters);
        }
        RemovePopup(0);
        gSeqEditsExist = 1;
        break;
    case TESTFUNCS_CANCEL:
        RemovePopup(0);
        if (rec)
            EdSeqShowStepFuncs(*rec);
        break;
    default:
        break;
    }
    return 0;
}

int TestDescrCallback(int panel, int control, int event, void *, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    EdSeqTestRec *rec = Selected();
    if (control == DESCR_OK) {
        if (rec)
            EdSeqGetTextCtrl(panel, DESCR_TEXT, &rec->description);
        gSeqEditsExist = 1;
        RemovePopup(0);
    } else if (control == DESCR_CANCEL) {
        // A missing description, or no selected step, gives an empty box.
        ResetTextBox(panel, DESCR_TEXT, rec && rec->description ? rec->description : "");
        RemovePopup(0);
    }
    return 0;
}
