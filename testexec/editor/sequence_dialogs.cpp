// The dialogs of the sequence itself: report options, sequence functions and the description.
#include "db_options.h"
#include "editor_callbacks.h"
#include "editor_internal.h"
#include "ui/userint.h"

#include <string>

namespace {

// Controls of one sequence-function group (0 to 3) of EDSEQ_SEQFUNCS.
int GroupControl(int group, int offset) {
    // Relies on the panel numbering the controls of a group in the order of the offsets below,
    // with the groups a fixed stride apart. The parameters of group 2 are at SEQFUNCS_FIRST_FUNC +
    // 2 * SEQFUNCS_GROUP_STRIDE + 3.
    return SEQFUNCS_FIRST_FUNC + SEQFUNCS_GROUP_STRIDE * group + offset;
}
constexpr int kFunc = 0, kFile = 1, kBrowse = 2, kParams = 3;

} // namespace

// Loads the controls from the editor's fields at each opening, so text left behind by a cancelled
// dialog does not come back.
void EdSeqOpenReport() {
    const int panel = EdPanel(EDSEQ_REPORT);
    SetCtrlVal(panel, REPORT_FILE, sEdSeqReportFile);
    SetCtrlVal(panel, REPORT_LOCK, static_cast<int>(sEdSeqReportLock));
    SetCtrlVal(panel, REPORT_MODE, static_cast<int>(sEdSeqReportMode));
    InstallPopup(panel);
}

int ReportCallback(int panel, int control, int event, void *, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    if (control == REPORT_BROWSE) {
        // Fills the control only; the chosen path reaches sEdSeqReportFile with OK.
        EdSeqBrowseFile(EDSEQ_REPORT, REPORT_FILE, 0);
    } else if (control == REPORT_OK) {
        std::string file;
        int mode = 0, lock = 0;
        GetCtrlVal(panel, REPORT_FILE, &file);
        GetCtrlVal(panel, REPORT_MODE, &mode);
        GetCtrlVal(panel, REPORT_LOCK, &lock);
        EdSeqCopyField(sEdSeqReportFile, file);
        sEdSeqReportMode = static_cast<short>(mode);
        sEdSeqReportLock = static_cast<short>(lock);
        RemovePopup(0);
        // OK counts as an edit even when no value differs, as nothing is compared.
        gSeqEditsExist = 1;
    } else if (control == REPORT_CANCEL) {
        RemovePopup(0);
    }
    return 0;
}

void EdSeqOpenSeqFuncs() {
    const int panel = EdPanel(EDSEQ_SEQFUNCS);
    for (int group = 0; group < 4; ++group) {
        const EdSeqFuncRec &func = sEdSeqFuncs[group];
        SetCtrlVal(panel, GroupControl(group, kFunc), func.function);
        SetCtrlVal(panel, GroupControl(group, kFile), func.file);
        // Parameters are held by pointer and may be null, which shows as an empty text.
        SetCtrlVal(panel, GroupControl(group, kParams), func.parameters ? func.parameters : "");
    }
    InstallPopup(panel);
}

int SeqPrePostCallback(int panel, int control, int event, void *, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    // Each group has its own browse button, so the control is matched against all four and the
    // path goes to the file field of the same group.
    for (int group = 0; group < 4; ++group)
        if (control == GroupControl(group, kBrowse)) {
            EdSeqBrowseFile(EDSEQ_SEQFUNCS, GroupControl(group, kFile), 0);
            return 0;
        }
    if (control == SEQFUNCS_OK) {
        for (int group = 0; group < 4; ++group) {
            EdSeqFuncRec &func = sEdSeqFuncs[group];
            std::string value;
            GetCtrlVal(panel, GroupControl(group, kFunc), &value);
            EdSeqCopyField(func.function, value);
            GetCtrlVal(panel, GroupControl(group, kFile), &value);
            EdSeqCopyField(func.file, value);
            // Takes the address of the pointer, unlike the two fields above, which are copied into
            // the record.
            EdSeqGetTextCtrl(panel, GroupControl(group, kParams), &func.parameters);
        }
        RemovePopup(0);
        gSeqEditsExist = 1;
    } else if (control == SEQFUNCS_CANCEL) {
        RemovePopup(0);
    }
    return 0;
}

void EdSeqOpenSeqDescr() {
    const int panel = EdPanel(EDSEQ_SEQDESCR);
    SetActiveCtrl(panel, DESCR_TEXT);
    // Replaces whatever the box held from an earlier opening; a null description shows as empty
    // text.
    ResetTextBox(panel, DESCR_TEXT, sEdSeqDescription ? sEdSeqDescription : "");
    InstallPopup(panel);
}

int DescrCallback(int panel, int control, int event, void *, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    if (control == DESCR_OK) {
        // The description changes here alone in this dialog, so Cancel has nothing to undo.
        EdSeqGetTextCtrl(panel, DESCR_TEXT, &sEdSeqDescription);
        RemovePopup(0);
        gSeqEditsExist = 1;
    } else if (control == DESCR_CANCEL) {
        RemovePopup(0);
    }
    return 0;
}
