// Validating the edit buffer and writing it back into the sequence.
#include "db_options.h"
#include "editor_internal.h"
#include "sequence_open.h"
#include "ui/userint.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kSeqError[] = "Sequence Error";

template <size_t N> void Trim(char (&field)[N]) {
    size_t start = 0, len = std::strlen(field);
    while (start < len && std::isspace(static_cast<unsigned char>(field[start])))
        ++start;
    while (len > start && std::isspace(static_cast<unsigned char>(field[len - 1])))
        --len;
    std::memmove(field, field + start, len - start);
    field[len - start] = '\0';
}

template <typename... Args> void Refuse(const char *format, Args... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    std::string message(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    std::snprintf(message.data(), message.size() + 1, format, args...);
    MessagePopup(kSeqError, message.c_str());
}

// Position of the first step named name, -1 when none. An empty name names no step: a goto
// with an empty target would otherwise resolve to an unnamed step, possibly itself.
int FindStep(const char *name) {
    if (name[0] == '\0')
        return -1;
    for (int i = 0; i < gNumTestsInSeqEd; ++i)
        if (std::strcmp(gEditData[i].name, name) == 0)
            return i;
    return -1;
}

void AddStep(int seqId, int n, const EdSeqTestRec &rec) {
    TX_AddTestNext(seqId, rec.name, rec.description ? rec.description : "", rec.file, rec.function,
                   rec.setupFile, rec.setupFunction, rec.cleanupFile, rec.cleanupFunction);
    TXSetSeqDouble(seqId, n, TX_STEP_ATTR_LOW_LIMIT, rec.lowLimit);
    TXSetSeqDouble(seqId, n, TX_STEP_ATTR_HIGH_LIMIT, rec.highLimit);
    TXSetSeqShort(seqId, n, TX_STEP_ATTR_COMPARE_TYPE, rec.compareType);
    TXSetSeqInt(seqId, n, TX_STEP_ATTR_FAILS_SEQUENCE, rec.failsSequence);
    TXSetSeqShort(seqId, n, TX_STEP_ATTR_RUN_MODE, rec.runMode);
    TXSetSeqShort(seqId, n, TX_STEP_ATTR_PASS_ACTION, rec.passAction);
    TXSetSeqShort(seqId, n, TX_STEP_ATTR_FAIL_ACTION, rec.failAction);
    TXSetSeqInt(seqId, n, TX_STEP_ATTR_MAX_LOOPS, rec.maxLoops);
    TXSetSeqText(seqId, n, TX_STEP_ATTR_PARAMS, rec.parameters ? rec.parameters : "");
    TXSetSeqText(seqId, n, TX_STEP_ATTR_SETUP_PARAMS, rec.setupParameters ? rec.setupParameters : "");
    TXSetSeqText(seqId, n, TX_STEP_ATTR_CLEANUP_PARAMS, rec.cleanupParameters ? rec.cleanupParameters : "");
    TXSetSeqShort(seqId, n, TX_STEP_ATTR_KIND, rec.kind);
    if (rec.kind == TX_STEP_GOTO) {
        const int target = FindStep(rec.gotoTarget);
        if (target < 0)
            TXSetSeqShort(seqId, n, TX_STEP_ATTR_KIND, TX_STEP_TEST);
        TXSetSeqInt(seqId, n, TX_STEP_ATTR_GOTO_TARGET, target);
        return;
    }
    TXSetSeqInt(seqId, n, TX_STEP_ATTR_GOTO_TARGET, -1);
    TXSetSeqShort(seqId, n, TX_STEP_ATTR_SUPPRESS_REPORT, rec.suppressReport);
    TXSetSeqShort(seqId, n, TX_STEP_ATTR_SUPPRESS_DB, rec.suppressDatabase);
    TXSetSeqShort(seqId, n, TX_STEP_ATTR_LOAD_MODE, rec.loadMode);
    if (rec.kind == TX_STEP_SUBSEQ) {
        TXSetSeqShort(seqId, n, TX_STEP_ATTR_REPORT_MODE, rec.reportMode);
        TXSetSeqShort(seqId, n, TX_STEP_ATTR_DB_MODE, rec.databaseMode);
    }
}

struct FuncSlot {
    int isLoad;
    int isPre;
    int paramsAttr;
};
const FuncSlot kFuncSlots[4] = {{0, 1, TX_SEQ_ATTR_PRE_SEQ_PARAMS},
                                {0, 0, TX_SEQ_ATTR_POST_SEQ_PARAMS},
                                {1, 1, TX_SEQ_ATTR_LOAD_SEQ_PARAMS},
                                {1, 0, TX_SEQ_ATTR_UNLOAD_SEQ_PARAMS}};

void AddSequenceFunctions(int seqId) {
    for (int i = 0; i < 4; ++i) {
        const EdSeqFuncRec &func = sEdSeqFuncs[i];
        if (func.file[0] == '\0' || func.function[0] == '\0')
            continue;
        TX_AddPrePostTest(seqId, "", "", func.file, func.function, kFuncSlots[i].isLoad, kFuncSlots[i].isPre);
        TXSetSeqText(seqId, -1, kFuncSlots[i].paramsAttr, func.parameters ? func.parameters : "");
    }
}

} // namespace

int EdSeqValidate() {
    for (int i = 0; i < gNumTestsInSeqEd; ++i) {
        EdSeqTestRec &rec = gEditData[i];
        Trim(rec.name);
        Trim(rec.file);
        Trim(rec.function);
        Trim(rec.gotoTarget);
    }
    for (int i = 0; i < gNumTestsInSeqEd; ++i)
        for (int j = i + 1; j < gNumTestsInSeqEd; ++j)
            if (gEditData[j].kind == TX_STEP_TEST && std::strcmp(gEditData[i].name, gEditData[j].name) == 0) {
                Refuse("Duplicate test name %s (at %d and %d)", gEditData[i].name, i, j);
                return 0;
            }
    for (int i = 0; i < gNumTestsInSeqEd; ++i)
        if (gEditData[i].kind == TX_STEP_GOTO && FindStep(gEditData[i].gotoTarget) < 0) {
            Refuse("Goto target %s not found (for goto at %d)", gEditData[i].gotoTarget, i);
            return 0;
        }
    for (int i = 0; i < gNumTestsInSeqEd; ++i)
        if (!PC_UpdateIndexes(gNumTestsInSeqEd, i))
            return 0;
    return 1;
}

int EdSeqApplyEdits(int seqId) {
    if (!EdSeqValidate())
        return 0;
    std::string fileName;
    bool hasFileName = false;
    TXGetSeqText(seqId, -1, TX_SEQ_ATTR_FILE_NAME, fileName, &hasFileName);
    short loadMode = 0;
    TXGetSeqShort(seqId, -1, TX_SEQ_ATTR_LOAD_MODE, loadMode);
    TX_ReleaseTests(seqId, loadMode);
    if (TX_ClearSequence(seqId) < 0)
        return 0;

    TXSetSeqText(seqId, -1, TX_SEQ_ATTR_DESCRIPTION, sEdSeqDescription ? sEdSeqDescription : "");
    TXSetSeqText(seqId, -1, TX_SEQ_ATTR_REPORT_FILE, sEdSeqReportFile);
    TXSetSeqShort(seqId, -1, TX_SEQ_ATTR_REPORT_LOCK, sEdSeqReportLock);
    TXSetSeqShort(seqId, -1, TX_SEQ_ATTR_REPORT_MODE, sEdSeqReportMode);
    TXSetSeqShort(seqId, -1, TX_SEQ_ATTR_LOAD_MODE, sEdSeqLoadMode);
    if (hasFileName)
        TXSetSeqText(seqId, -1, TX_SEQ_ATTR_FILE_NAME, fileName);

    for (int i = 0; i < gNumTestsInSeqEd; ++i)
        AddStep(seqId, i + 1, gEditData[i]);
    AddSequenceFunctions(seqId);

    std::vector<PCNode *> trees(static_cast<size_t>(gNumTestsInSeqEd));
    for (int i = 0; i < gNumTestsInSeqEd; ++i)
        trees[static_cast<size_t>(i)] = PC_GetEditablePreConditions(gNumTestsInSeqEd, i);
    PC_ApplyEdits(seqId, trees.data(), sEdSeqOrigNumTests, gNumTestsInSeqEd);
    sEdSeqOrigNumTests = gNumTestsInSeqEd;
    DBApplyEdits(seqId);

    TXGetSeqShort(seqId, -1, TX_SEQ_ATTR_LOAD_MODE, loadMode);
    const int bound = TX_LoadTests(seqId, loadMode);
    if (bound < 0)
        return 0;
    if (bound > 0)
        MessagePopup("Loading Tests Warning", TX_GetErrorString(bound));
    sEdSeqClipboardValid = 0;
    gSeqEditsExist = 0;
    return 1;
}
