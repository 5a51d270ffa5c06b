// The sequence display's mouse actions: a double click runs a step once or shows a subsequence, a
// right click opens the run-mode menu for the row under the pointer.
#include "shell.h"
#include "shell_internal.h"

#include "module_binding.h"
#include "testexec.h"
#include "ui/userint.h"

#include <string>
#include <vector>

namespace {

// Width of the list's right edge (its scroll bar) where clicks pick no row.
constexpr int kScrollBarWidth = 15;

// The row under the pointer (y, x relative to the panel), or -1 when the pointer is on no row or
// on the scroll bar.
int PointerRow(int panel, int control, int y, int x) {
    int left = 0, width = 0;
    GetCtrlAttribute(panel, control, ATTR_LEFT, &left);
    GetCtrlAttribute(panel, control, ATTR_WIDTH, &width);
    if (x - left > width - kScrollBarWidth)
        return -1;
    int row = -1;
    GetIndexFromPoint(panel, control, y, x, &row);
    return row;
}

bool OnSubsequenceImage(int panel, int control, int x) {
    int left = 0, checkMode = 0;
    GetCtrlAttribute(panel, control, ATTR_LEFT, &left);
    GetCtrlAttribute(panel, control, ATTR_CHECK_MODE, &checkMode);
    const int at = x - left;
    return checkMode ? at > 25 && at < 45 : at > 10 && at < 30;
}

void ShowSubsequence(int row) {
    std::vector<std::string> funcs;
    if (TXGetSeqTexts(gTopLevelSeqId, row + 1, TX_STEP_ATTR_FUNCS, funcs) != 0 || funcs.empty() ||
        funcs[0].empty())
        return;
    if (shell::RefuseWhileRunActive("Open Sequence"))
        return;
    int id = -1;
    char file[TX_MAX_PATHNAME_LEN] = "";
    shell::CopyText(file, sizeof file, funcs[0]);
    if (TX_IsSequenceLoaded(1, &id, file) && id > 0) {
        gTopLevelSeqId = id;
        RefreshUIRSeqChange(id);
        UpdateSeqMenuCheck(id);
    } else {
        UserOpenSequence(funcs[0].c_str(), 0);
    }
}

void RunStepOnce(int row) {
    const shell::ActiveRun active;
    gAbortFlag = 0;
    gAbortLoopFlag = 0;
    {
        const shell::StepRunState state;
        SetMainButtons();
        shell::ShowRunStatus(TX_RunSeqOrTest(gTopLevelSeqId, TX_RUN_TEST_ONCE, row + 1, 1, nullptr));
    }
    SetMainButtons();
    gAbortFlag = 0;
}

void DoubleClick(int panel, int control, int y, int x) {
    int row = -1, rows = 0;
    GetCtrlIndex(panel, control, &row);
    GetNumListItems(panel, control, &rows);
    const int pointerRow = PointerRow(panel, control, y, x);
    if (pointerRow < 0 || pointerRow >= rows || !shell::LoggedIn())
        return;
    if (row < 0 || row >= rows)
        return;
    if (shell::SeqShort(gTopLevelSeqId, row + 1, TX_STEP_ATTR_KIND, TX_STEP_TEST) == TX_STEP_SUBSEQ) {
        if (OnSubsequenceImage(panel, control, x))
            ShowSubsequence(row);
        return;
    }
    const bool stepsRun = gStatusDispVal == STATUS_RUNNING || gStatusDispVal == STATUS_LOOPING;
    if (gLoginLevel == USER_LEVEL_OPERATOR || stepsRun || !shell::MayStartStepRun())
        return;
    RunStepOnce(row);
}

void RightClick(int panel, int control, int y, int x) {
    int rows = 0;
    GetNumListItems(panel, control, &rows);
    const int row = PointerRow(panel, control, y, x);
    int dimmed = 0;
    GetMenuBarAttribute(gMenubar, MENU_RUNMODE, ATTR_DIMMED, &dimmed);
    if (row < 0 || row >= rows || dimmed || !shell::LoggedIn())
        return;
    SetCtrlIndex(panel, control, row);
    RunPopupMenu(gMenubar, MENU_RUNMODE, panel, y, x);
}

} // namespace

extern "C" int SeqDispCallback(int panel, int control, int event, void *data, int eventData1,
                               int eventData2) {
    MultiSelectListboxBehavior(panel, control, event, data, eventData1, eventData2);
    if (event == EVENT_LEFT_DOUBLE_CLICK)
        DoubleClick(panel, control, eventData1, eventData2);
    else if (event == EVENT_RIGHT_CLICK)
        RightClick(panel, control, eventData1, eventData2);
    return 0;
}
