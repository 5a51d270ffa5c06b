// The edit buffer: its records, its growth and the release of its texts.
#include "db_options.h"
#include "editor_internal.h"
#include "ui/userint.h"

#include <cstring>

// The first gNumTestsInSeqEd records are in use and own their texts; those from there up to
// sEdSeqCapacity are spare.
EdSeqTestRec *gEditData = nullptr;
int gNumTestsInSeqEd = 0;
int sEdSeqCapacity = 0;

int gCurrEditSeqId = -1;
int sEdSeqOrigNumTests = 0;
char *sEdSeqDescription = nullptr;
char sEdSeqReportFile[260] = "";
short sEdSeqReportLock = 0;
short sEdSeqReportMode = 0;
short sEdSeqLoadMode = TX_LOAD_PRELOAD;
EdSeqFuncRec sEdSeqFuncs[4] = {};
EdSeqTestRec sEdSeqClipboard = {};
int sEdSeqClipboardValid = 0;
int sEdSeqNewSeq = 0;
int sEdSeqOK = 0;
int sEdSeqInLoop = 0;
short sEdSeqEditable = 1;
EdSeqPendingEdit sEdSeqPending = {};
int sEdSeqFileFullShown = 0;
int sEdSeqAttrStep = -1;
int sEdSeqGotoStep = -1;

int gEdSeqPanelHandle[17] = {};
int sEdSeqLimitsPanel = 0;
int sEdSeqSubLimitsPanel = 0;
int sEdSeqMenuBar = 0;

void EdSeqCopyField(char *field, size_t fieldSize, const char *text) {
    if (fieldSize == 0)
        return;
    // A null text counts as empty. With a 40-byte field and 50 characters, len becomes 39 and the
    // terminator goes to field[39].
    size_t len = text ? std::strlen(text) : 0;
    if (len > fieldSize - 1)
        len = fieldSize - 1;
    // memmove allows text to overlap the field, and the length test keeps a null text from
    // reaching it.
    if (len > 0)
        std::memmove(field, text, len);
    field[len] = '\0';
}

// The copy is made before the old text is released, so text may point into *owned, and a failed
// allocation leaves the old text in place.
bool EdSeqReplaceText(char **owned, const char *text) {
    char *copy = TX_StrDup(text ? text : "");
    if (!copy)
        return false;
    TX_Free(*owned);
    *owned = copy;
    return true;
}

void EdSeqFreeText(char **owned) {
    TX_Free(*owned);
    *owned = nullptr;
}

// On failure gEditData still points to the old array, which is why the result is held in a local
// first. On success the array may have moved, so pointers and references to records taken earlier
// must not be used again.
int EdSeqGrowBuffer() {
    const size_t bytes = sizeof(EdSeqTestRec) * static_cast<size_t>(sEdSeqCapacity + 4);
    void *grown = gEditData ? TX_Realloc(gEditData, bytes) : TX_Malloc(bytes);
    if (!grown) {
        MessagePopup("Sequence Editor Error", "Out of Memory");
        return 0;
    }
    gEditData = static_cast<EdSeqTestRec *>(grown);
    // Zeroing gives the four new records null text pointers, so a later EdSeqReplaceText does not
    // release garbage.
    std::memset(gEditData + sEdSeqCapacity, 0, sizeof(EdSeqTestRec) * 4);
    sEdSeqCapacity += 4;
    return 1;
}

void EdSeqFreeTestRecTexts(EdSeqTestRec *rec) {
    EdSeqFreeText(&rec->description);
    EdSeqFreeText(&rec->setupParameters);
    EdSeqFreeText(&rec->cleanupParameters);
    EdSeqFreeText(&rec->parameters);
}

// Only records in use have their texts released, so a step removed from the list must have its
// texts freed or moved before the count drops. The count is reset here, so callers that still need
// it must read it first.
void EdSeqFreeEditData() {
    for (int i = 0; gEditData && i < gNumTestsInSeqEd; ++i)
        EdSeqFreeTestRecTexts(&gEditData[i]);
    TX_Free(gEditData);
    gEditData = nullptr;
    gNumTestsInSeqEd = 0;
    sEdSeqCapacity = 0;
    sEdSeqAttrStep = sEdSeqGotoStep = -1;
}

void EdSeqFreeSeqTexts() {
    EdSeqFreeText(&sEdSeqDescription);
    for (EdSeqFuncRec &func : sEdSeqFuncs)
        EdSeqFreeText(&func.parameters);
}

// Overwrites the record without releasing its texts. The texts previously at pos must already have
// been freed or moved to another record, and pos must lie within the capacity.
void EdSeqInitTestRec(int pos, short kind) {
    EdSeqTestRec &rec = gEditData[pos];
    std::memset(&rec, 0, sizeof rec);
    rec.kind = kind;
    rec.parameters = TX_StrDup("");
    rec.setupParameters = TX_StrDup("");
    rec.cleanupParameters = TX_StrDup("");
    rec.description = TX_StrDup("");
    rec.compareType = TX_COMP_BOOL;
    rec.lowLimit = 0.0;
    // With the boolean comparison, the default limits are 0 and 1.
    rec.highLimit = 1.0;
    rec.failsSequence = 1;
    rec.loadMode = TX_LOAD_PRELOAD;
}

// The destination must be a zeroed or valid record, since its old texts are released as the new
// ones are put in. Afterwards the two records share no text and can be freed independently.
void EdSeqCopyTestRec(EdSeqTestRec *dst, const EdSeqTestRec *src) {
    if (dst == src)
        return;
    EdSeqCopyField(dst->name, src->name);
    EdSeqCopyField(dst->file, src->file);
    EdSeqCopyField(dst->function, src->function);
    dst->compareType = src->compareType;
    dst->lowLimit = src->lowLimit;
    dst->highLimit = src->highLimit;
    dst->failsSequence = src->failsSequence;
    dst->runMode = src->runMode;
    dst->passAction = src->passAction;
    dst->failAction = src->failAction;
    dst->maxLoops = src->maxLoops;
    dst->kind = src->kind;
    // A target left over in a record of another kind is dropped rather than copied.
    EdSeqCopyField(dst->gotoTarget, src->kind == TX_STEP_GOTO ? src->gotoTarget : "");
    EdSeqReplaceText(&dst->parameters, src->parameters);
    EdSeqReplaceText(&dst->setupParameters, src->setupParameters);
    EdSeqReplaceText(&dst->cleanupParameters, src->cleanupParameters);
    EdSeqReplaceText(&dst->description, src->description);
    EdSeqCopyField(dst->setupFunction, src->setupFunction);
    EdSeqCopyField(dst->setupFile, src->setupFile);
    EdSeqCopyField(dst->cleanupFunction, src->cleanupFunction);
    EdSeqCopyField(dst->cleanupFile, src->cleanupFile);
    dst->suppressReport = src->suppressReport;
    dst->suppressDatabase = src->suppressDatabase;
    dst->loadMode = src->loadMode;
    dst->reportMode = src->reportMode;
    dst->databaseMode = src->databaseMode;
}

// An index at or past the step count is also reported as no selection, so a result other than -1
// is below gNumTestsInSeqEd.
int EdSeqSelection() {
    int index = -1;
    if (GetCtrlIndex(EdPanel(EDSEQ_EDITOR), EDITOR_STEP_LIST, &index) != 0)
        return -1;
    return index < gNumTestsInSeqEd ? index : -1;
}
