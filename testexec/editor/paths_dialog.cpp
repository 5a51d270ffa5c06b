// The Paths dialog: every file path the sequence uses, listed once, each of which the operator
// can point at another file; OK replaces the old paths everywhere they are used.
#include "db_options.h"
#include "editor_callbacks.h"
#include "editor_internal.h"
#include "ui/userint.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

struct EdSeqPathRec {
    std::string oldPath;
    std::string newPath;
    std::string oldShort;
    std::string newShort;
};

// Newest path first, as collected.
std::vector<EdSeqPathRec> sEdSeqPaths;

constexpr int kShortLen = 50;

// Calls visit(field, size) for every path text of the edit state in the order they are collected.
// Collecting looks at the report file twice; replacing visits it once, so that a replaced path is
// never replaced again by an entry whose old path equals the new one.
template <typename Visit> void ForEachPathText(bool collecting, Visit visit) {
    visit(sEdSeqReportFile, sizeof sEdSeqReportFile);
    for (EdSeqFuncRec &func : sEdSeqFuncs)
        visit(func.file, sizeof func.file);
    if (collecting)
        visit(sEdSeqReportFile, sizeof sEdSeqReportFile);
    for (int i = 0; i < gNumTestsInSeqEd; ++i) {
        EdSeqTestRec &rec = gEditData[i];
        if (rec.kind == TX_STEP_GOTO)
            continue;
        visit(rec.file, sizeof rec.file);
        visit(rec.setupFile, sizeof rec.setupFile);
        visit(rec.cleanupFile, sizeof rec.cleanupFile);
    }
}

EdSeqPathRec *FindPath(const char *path) {
    for (EdSeqPathRec &entry : sEdSeqPaths)
        if (TX_StrICmp(entry.oldPath.c_str(), path) == 0)
            return &entry;
    return nullptr;
}

void EdSeqAddPath(const char *path) {
    if (path[0] == '\0' || FindPath(path))
        return;
    try {
        const std::string shortForm = EdSeqShortName(path, kShortLen);
        sEdSeqPaths.insert(sEdSeqPaths.begin(), EdSeqPathRec{path, path, shortForm, shortForm});
    } catch (const std::bad_alloc &) {
        TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
    }
}

void EdSeqCollectPaths() {
    sEdSeqPaths.clear();
    ForEachPathText(true, [](char *field, size_t) { EdSeqAddPath(field); });
}

void ClearPathLists() {
    const int panel = EdPanel(EDSEQ_PATHS);
    ClearListCtrl(panel, PATHS_OLD_LIST);
    ClearListCtrl(panel, PATHS_NEW_LIST);
}

void EdSeqFillPathLists() {
    const int panel = EdPanel(EDSEQ_PATHS);
    ClearPathLists();
    int index = 0;
    for (const EdSeqPathRec &entry : sEdSeqPaths) {
        InsertListItem(panel, PATHS_OLD_LIST, -1, entry.oldShort.c_str(), index);
        InsertListItem(panel, PATHS_NEW_LIST, -1, entry.newShort.c_str(), index);
        ++index;
    }
}

void EdSeqBrowsePath() {
    const int panel = EdPanel(EDSEQ_PATHS);
    int index = -1;
    if (GetCtrlIndex(panel, PATHS_OLD_LIST, &index) != 0 || index < 0 ||
        index >= static_cast<int>(sEdSeqPaths.size()))
        return;
    EdSeqPathRec &entry = sEdSeqPaths[static_cast<size_t>(index)];
    char *dir = TX_GetFileDir(entry.newPath.c_str());
    char *base = TX_GetBaseFileName(entry.newPath.c_str());
    const char *ext = TX_GetFileExt(entry.newPath.c_str());
    const char *types = ext && TX_StrICmp(ext, ".rpt") == 0 ? "*.rpt" : "*.obj;*.lib;*.c;*.squ";
    std::string chosen;
    const int result = FileSelectPopup(dir ? dir : "", base ? base : "", types, "Browse for File",
                                       VAL_OK_BUTTON, 0, 0, 1, 0, &chosen);
    TX_Free(dir);
    TX_Free(base);
    if (result != VAL_EXISTING_FILE_SELECTED && result != VAL_NEW_FILE_SELECTED)
        return;
    entry.newPath = chosen;
    entry.newShort = EdSeqShortName(chosen.c_str(), kShortLen);
    ReplaceListItem(panel, PATHS_NEW_LIST, index, entry.newShort.c_str(), index);
    CheckListItem(panel, PATHS_NEW_LIST, index, 1);
}

void EdSeqReplacePath(char *field, size_t size) {
    if (const EdSeqPathRec *entry = FindPath(field))
        EdSeqCopyField(field, size, entry->newPath.c_str());
}

void EdSeqReplaceAllPaths() {
    ForEachPathText(false, EdSeqReplacePath);
}

} // namespace

void EdSeqFreePaths() {
    std::vector<EdSeqPathRec>().swap(sEdSeqPaths);
}

void EdSeqOpenPaths() {
    EdSeqCollectPaths();
    if (sEdSeqPaths.empty()) {
        MessagePopup("No Paths", "Sequence currently contains no paths");
        return;
    }
    EdSeqFillPathLists();
    InstallPopup(EdPanel(EDSEQ_PATHS));
}

int EdPathsCallback(int panel, int control, int event, void *, int, int) {
    if (control == PATHS_NEW_LIST)
        return 1; // shows the new paths only
    if (control == PATHS_OLD_LIST && event == EVENT_VAL_CHANGED) {
        int index = -1;
        if (GetCtrlIndex(panel, PATHS_OLD_LIST, &index) == 0 && index >= 0)
            SetCtrlIndex(panel, PATHS_NEW_LIST, index);
        return 0;
    }
    if (event != EVENT_COMMIT)
        return 0;
    switch (control) {
    case PATHS_BROWSE:
    case PATHS_OLD_LIST:
        EdSeqBrowsePath();
        break;
    case PATHS_OK:
        RemovePopup(0);
        EdSeqReplaceAllPaths();
        EdSeqFreePaths();
        gSeqEditsExist = 1;
        for (int i = 0; i < gNumTestsInSeqEd; ++i)
            EdSeqSetListLine(i);
        // The file field shows the selected step's path: show the replaced one, so that leaving
        // the field cannot write the old path back.
        EdSeqShowStepAttrs();
        ClearPathLists();
        break;
    case PATHS_CANCEL:
        RemovePopup(0);
        EdSeqFreePaths();
        ClearPathLists();
        break;
    default:
        break;
    }
    return 0;
}
