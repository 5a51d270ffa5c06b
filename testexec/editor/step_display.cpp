// Showing the edit buffer: list lines, the attribute panels of the selected step, the goto panel's
// list of targets, and marking a record edited.
#include "db_options.h"
#include "editor_internal.h"
#include "ui/userint.h"

#include <cstring>
#include <string>

namespace {

// text left-aligned in a field of width characters (padded with blanks, longer text cut).
std::string Field(const std::string &text, size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

// The base name comes back as an allocated string, so it is copied before TX_Free releases it.
std::string BaseName(const char *path) {
    char *base = TX_GetBaseFileName(path);
    std::string out = base ? base : "";
    TX_Free(base);
    return out;
}

// Uses the same formatter as the limits dialog's OK, so the list line and the attribute panel
// agree.
std::string LimitText(const EdSeqTestRec &rec) {
    return TXCompareTypeString(rec.compareType, rec.lowLimit, rec.highLimit);
}

} // namespace

std::string EdSeqShortName(const char *path, int maxLen) {
    if (!path)
        return "";
    // The limit excludes the terminator: with maxLen 35, a path of 35 characters is returned whole
    // and one of 36 is shortened.
    if (std::strlen(path) <= static_cast<size_t>(maxLen))
        return path; // fits: shown as it is
    std::string buffer(static_cast<size_t>(maxLen) + 1, '\0');
    // If shortening fails the full path is returned, so a caller can get more than maxLen
    // characters.
    if (!TX_MakeShortFileName(buffer.data(), path, maxLen))
        return path;
    // Drops the unused zero bytes, which would otherwise count as part of the string.
    buffer.resize(std::strlen(buffer.c_str()));
    // The short form keeps the path's first characters; keep their letter case too (the
    // recent-file lists write a drive letter in upper case).
    if (!buffer.empty())
        buffer[0] = path[0];
    return buffer;
}

// Turns the record into a goto, or resets one that already is. EdSeqMarkEdited calls it at each
// edit of a goto, so repeating it must be harmless. Limits, loop count, and the load, report and
// database settings are left as they are.
void EdSeqSetGotoRec(int pos) {
    EdSeqTestRec &rec = gEditData[pos];
    // The target field holds this goto's target only while it shows this goto; otherwise the
    // goto keeps its own.
    if (sEdSeqGotoStep == pos) {
        std::string target;
        GetCtrlVal(EdPanel(EDSEQ_GOTO), GOTO_TARGET, &target);
        EdSeqCopyField(rec.gotoTarget, target);
    }
    rec.name[0] = '\0';
    rec.kind = TX_STEP_GOTO;
    rec.file[0] = rec.function[0] = '\0';
    EdSeqReplaceText(&rec.parameters, "");
    rec.compareType = TX_COMP_NONE;
    rec.setupFunction[0] = rec.setupFile[0] = '\0';
    rec.cleanupFunction[0] = rec.cleanupFile[0] = '\0';
    EdSeqReplaceText(&rec.setupParameters, "");
    EdSeqReplaceText(&rec.cleanupParameters, "");
    EdSeqReplaceText(&rec.description, "");
    rec.runMode = TX_RUNMODE_NORMAL;
    rec.passAction = TX_ACTION_LOOP;
    rec.failAction = TX_ACTION_CONT;
}

void EdSeqMarkEdited(int pos) {
    // The selection may itself be -1; the range check then skips the record work, but the edit
    // flag is still raised.
    if (pos == -1)
        pos = EdSeqSelection();
    if (pos >= 0 && pos < gNumTestsInSeqEd) {
        // Keeps kind and target consistent: only a goto keeps a target name. This comes before the
        // list line is rebuilt, because the line shows these fields.
        if (gEditData[pos].kind == TX_STEP_GOTO)
            EdSeqSetGotoRec(pos);
        else
            gEditData[pos].gotoTarget[0] = '\0';
        EdSeqSetListLine(pos);
    }
    gSeqEditsExist = 1;
}

void EdSeqSetListLine(int pos) {
    const EdSeqTestRec &rec = gEditData[pos];
    std::string line;
    // The columns have fixed widths: the limit text starts after 49 characters for a goto
    // (37+1+10+1) and after 89 for other steps (40+1+15+1+20+1+10+1).
    if (rec.kind == TX_STEP_GOTO)
        line = Field(std::string(" GOTO ") + rec.gotoTarget, 37);
    else
        line = Field(rec.name, 40) + " " + Field(BaseName(rec.file), 15) + " " + Field(rec.function, 20);
    line += " " + Field(rec.parameters ? rec.parameters : "", 10) + " " + LimitText(rec);
    if (line.size() > 255)
        line.resize(255);
    // The item's value is the buffer position, so lines must be rebuilt when records move.
    ReplaceListItem(EdPanel(EDSEQ_EDITOR), EDITOR_STEP_LIST, pos, line.c_str(), pos);
}

void EdSeqFillGotoList(const char *targetName) {
    if (EdSeqSelection() < 0)
        return;
    const int panel = EdPanel(EDSEQ_GOTO);
    ClearListCtrl(panel, GOTO_STEP_LIST);
    // Gotos are left out of the list, so a row is not a buffer position. With steps A, goto, B,
    // the item for B has the value 2 but stands in row 1, and SetCtrlIndex needs the row.
    int row = 0, selected = -1;
    for (int i = 0; i < gNumTestsInSeqEd; ++i) {
        if (gEditData[i].kind == TX_STEP_GOTO)
            continue;
        InsertListItem(panel, GOTO_STEP_LIST, -1, gEditData[i].name, i);
        // Targets are matched by name; if several steps share it, the first is selected.
        if (selected < 0 && std::strcmp(gEditData[i].name, targetName) == 0)
            selected = row;
        ++row;
    }
    if (selected >= 0)
        SetCtrlIndex(panel, GOTO_STEP_LIST, selected);
}

// The controls are read back as int, so the record's short fields are widened here. The dimming is
// not touched; EdSeqOpenRunOptions sets it.
void EdSeqShowRunOptions(const EdSeqTestRec &rec) {
    const int panel = EdPanel(EDSEQ_RUNOPTS);
    SetCtrlVal(panel, RUNOPTS_RUN_MODE, static_cast<int>(rec.runMode));
    SetCtrlVal(panel, RUNOPTS_PASS_ACTION, static_cast<int>(rec.passAction));
    SetCtrlVal(panel, RUNOPTS_FAIL_ACTION, static_cast<int>(rec.failAction));
    SetCtrlVal(panel, RUNOPTS_MAX_LOOPS, rec.maxLoops);
}

// The caller passes the panel because steps and subsequences have separate limits panels.
void EdSeqShowLimits(int limitPanel, const EdSeqTestRec &rec) {
    SetCtrlVal(limitPanel, LIMITS_COMPARE_TYPE, static_cast<int>(rec.compareType));
    // The limit fields show the same shortest exact form as the limit text.
    SetCtrlVal(limitPanel, LIMITS_LOW, TXFormatLimitValue(rec.lowLimit));
    SetCtrlVal(limitPanel, LIMITS_HIGH, TXFormatLimitValue(rec.highLimit));
    SetCtrlVal(limitPanel, LIMITS_FAILS_SEQ, rec.failsSequence ? 1 : 0);
}

void EdSeqShowStepFuncs(const EdSeqTestRec &rec) {
    const int panel = EdPanel(EDSEQ_TESTFUNCS);
    SetCtrlVal(panel, TESTFUNCS_SETUP_FUNC, rec.setupFunction);
    SetCtrlVal(panel, TESTFUNCS_CLEANUP_FUNC, rec.cleanupFunction);
    SetCtrlVal(panel, TESTFUNCS_SETUP_FILE, rec.setupFile);
    SetCtrlVal(panel, TESTFUNCS_CLEANUP_FILE, rec.cleanupFile);
    // The parameter texts may be null, which is shown as an empty field.
    SetCtrlVal(panel, TESTFUNCS_SETUP_PARAMS, rec.setupParameters ? rec.setupParameters : "");
    SetCtrlVal(panel, TESTFUNCS_CLEANUP_PARAMS, rec.cleanupParameters ? rec.cleanupParameters : "");
}

void EdSeqShowAdvanced(const EdSeqTestRec &rec) {
    const int panel = EdPanel(EDSEQ_ADVANCED);
    SetCtrlVal(panel, ADVANCED_SUPPRESS_DB, rec.suppressDatabase ? 1 : 0);
    SetCtrlVal(panel, ADVANCED_SUPPRESS_REPORT, rec.suppressReport ? 1 : 0);
    SetCtrlVal(panel, ADVANCED_LOAD_MODE, static_cast<int>(rec.loadMode));
    SetCtrlVal(panel, ADVANCED_DB_MODE, static_cast<int>(rec.databaseMode));
    SetCtrlVal(panel, ADVANCED_REPORT_MODE, static_cast<int>(rec.reportMode));
}

// The panels change first and are filled afterwards: hiding a panel or a field takes the focus
// from the field that had it, which then writes into the step it still shows.
void EdSeqShowStepAttrs() {
    const int sel = EdSeqSelection();
    if (sel < 0)
        return;
    const EdSeqTestRec &rec = gEditData[sel];
    const int attr = EdPanel(EDSEQ_TESTATTR);
    const int gotoPanel = EdPanel(EDSEQ_GOTO);
    if (rec.kind == TX_STEP_GOTO) {
        HidePanel(attr);
        DisplayPanel(gotoPanel);
        // While the fields are being filled they belong to no step, so an edit handled in between
        // cannot take a half-filled target: EdSeqSetGotoRec reads the field only when this index
        // matches its record. The index is set again once the fill is complete.
        sEdSeqGotoStep = -1;
        SetCtrlVal(gotoPanel, GOTO_TARGET, rec.gotoTarget);
        EdSeqFillGotoList(rec.gotoTarget);
        sEdSeqGotoStep = sel;
        return;
    }
    const bool subsequence = rec.kind == TX_STEP_SUBSEQ;
    const int advanced = EdPanel(EDSEQ_ADVANCED);
    SetCtrlAttribute(advanced, ADVANCED_DB_MODE, ATTR_VISIBLE, subsequence ? 1 : 0);
    SetCtrlAttribute(advanced, ADVANCED_REPORT_MODE, ATTR_VISIBLE, subsequence ? 1 : 0);
    SetCtrlAttribute(attr, TESTATTR_FUNCTION, ATTR_VISIBLE, subsequence ? 0 : 1);
    SetCtrlAttribute(attr, TESTATTR_PARAMS, ATTR_VISIBLE, subsequence ? 0 : 1);
    // Must come before EdPanel(EDSEQ_LIMITS) is used below, or the values would go to the other
    // kind's panel.
    gEdSeqPanelHandle[EDSEQ_LIMITS] = subsequence ? sEdSeqSubLimitsPanel : sEdSeqLimitsPanel;
    DisplayPanel(attr);
    HidePanel(gotoPanel);

    // Both indexes stay -1 until the fields are complete, so no half-shown step can be written
    // back.
    sEdSeqAttrStep = sEdSeqGotoStep = -1;
    SetCtrlVal(attr, TESTATTR_NAME, rec.name);
    SetCtrlVal(attr, TESTATTR_FILE,
               sEdSeqFileFullShown ? std::string(rec.file) : EdSeqShortName(rec.file, 35));
    SetCtrlVal(attr, TESTATTR_FUNCTION, rec.function);
    SetCtrlVal(attr, TESTATTR_PARAMS, rec.parameters ? rec.parameters : "");
    SetCtrlVal(attr, TESTATTR_LIMIT_TEXT, LimitText(rec));
    EdSeqShowLimits(EdPanel(EDSEQ_LIMITS), rec);
    EdSeqShowRunOptions(rec);
    EdSeqShowStepFuncs(rec);
    ResetTextBox(EdPanel(EDSEQ_TESTDESCR), DESCR_TEXT, rec.description ? rec.description : "");
    EdSeqShowAdvanced(rec);
    SetCtrlVal(gotoPanel, GOTO_TARGET, "");
    sEdSeqAttrStep = sel;
}

void EdSeqClearAttrPanels() {
    sEdSeqAttrStep = sEdSeqGotoStep = -1; // the blank fields show no step
    const int attr = EdPanel(EDSEQ_TESTATTR);
    for (int control : {TESTATTR_NAME, TESTATTR_FILE, TESTATTR_FUNCTION, TESTATTR_PARAMS})
        SetCtrlVal(attr, control, "");
    // Zeroed, so texts are empty and pointers null, which lets the same EdSeqShow functions draw
    // the blank state. The few settings below are the ones whose blank value is not zero.
    EdSeqTestRec blank{};
    blank.compareType = TX_COMP_BOOL;
    blank.highLimit = 1.0;
    blank.failsSequence = 1;
    blank.loadMode = TX_LOAD_PRELOAD;
    EdSeqShowLimits(EdPanel(EDSEQ_LIMITS), blank);
    SetCtrlVal(attr, TESTATTR_LIMIT_TEXT, LimitText(blank));
    EdSeqShowRunOptions(blank);
    EdSeqShowStepFuncs(blank);
    ResetTextBox(EdPanel(EDSEQ_TESTDESCR), DESCR_TEXT, "");
    SetCtrlVal(EdPanel(EDSEQ_GOTO), GOTO_TARGET, "");
    EdSeqShowAdvanced(blank);
}
