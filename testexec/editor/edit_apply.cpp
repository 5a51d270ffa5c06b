// Validating the edit buffer and writing it back into the sequence.
#include "db_options.h"
#include "editor_internal.h"
#include "module_binding.h"
#include "sequence_open.h"
#include "ui/userint.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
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

// Collects the first failure of a series of engine calls.
struct Status {
    int value = 0;
    void add(int status) {
        if (value >= 0 && status < 0)
            value = status;
    }
    bool ok() const { return value >= 0; }
};

void AddStep(Status &st, int seqId, int n, const EdSeqTestRec &rec) {
    st.add(TX_AddTestNext(seqId, rec.name, rec.description ? rec.description : "", rec.file, rec.function,
                          rec.setupFile, rec.setupFunction, rec.cleanupFile, rec.cleanupFunction));
    if (!st.ok())
        return;
    st.add(TXSetSeqDouble(seqId, n, TX_STEP_ATTR_LOW_LIMIT, rec.lowLimit));
    st.add(TXSetSeqDouble(seqId, n, TX_STEP_ATTR_HIGH_LIMIT, rec.highLimit));
    st.add(TXSetSeqShort(seqId, n, TX_STEP_ATTR_COMPARE_TYPE, rec.compareType));
    st.add(TXSetSeqInt(seqId, n, TX_STEP_ATTR_FAILS_SEQUENCE, rec.failsSequence));
    st.add(TXSetSeqShort(seqId, n, TX_STEP_ATTR_RUN_MODE, rec.runMode));
    st.add(TXSetSeqShort(seqId, n, TX_STEP_ATTR_PASS_ACTION, rec.passAction));
    st.add(TXSetSeqShort(seqId, n, TX_STEP_ATTR_FAIL_ACTION, rec.failAction));
    st.add(TXSetSeqInt(seqId, n, TX_STEP_ATTR_MAX_LOOPS, rec.maxLoops));
    st.add(TXSetSeqText(seqId, n, TX_STEP_ATTR_PARAMS, rec.parameters ? rec.parameters : ""));
    st.add(TXSetSeqText(seqId, n, TX_STEP_ATTR_SETUP_PARAMS, rec.setupParameters ? rec.setupParameters : ""));
    st.add(TXSetSeqText(seqId, n, TX_STEP_ATTR_CLEANUP_PARAMS,
                        rec.cleanupParameters ? rec.cleanupParameters : ""));
    st.add(TXSetSeqShort(seqId, n, TX_STEP_ATTR_KIND, rec.kind));
    if (rec.kind == TX_STEP_GOTO) {
        const int target = FindStep(rec.gotoTarget);
        if (target < 0)
            st.add(TXSetSeqShort(seqId, n, TX_STEP_ATTR_KIND, TX_STEP_TEST));
        st.add(TXSetSeqInt(seqId, n, TX_STEP_ATTR_GOTO_TARGET, target));
        return;
    }
    st.add(TXSetSeqInt(seqId, n, TX_STEP_ATTR_GOTO_TARGET, -1));
    st.add(TXSetSeqShort(seqId, n, TX_STEP_ATTR_SUPPRESS_REPORT, rec.suppressReport));
    st.add(TXSetSeqShort(seqId, n, TX_STEP_ATTR_SUPPRESS_DB, rec.suppressDatabase));
    st.add(TXSetSeqShort(seqId, n, TX_STEP_ATTR_LOAD_MODE, rec.loadMode));
    if (rec.kind == TX_STEP_SUBSEQ) {
        st.add(TXSetSeqShort(seqId, n, TX_STEP_ATTR_REPORT_MODE, rec.reportMode));
        st.add(TXSetSeqShort(seqId, n, TX_STEP_ATTR_DB_MODE, rec.databaseMode));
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

void AddSequenceFunctions(Status &st, int seqId) {
    for (int i = 0; i < 4; ++i) {
        const EdSeqFuncRec &func = sEdSeqFuncs[i];
        if (func.file[0] == '\0' || func.function[0] == '\0')
            continue;
        st.add(TX_AddPrePostTest(seqId, "", "", func.file, func.function, kFuncSlots[i].isLoad,
                                 kFuncSlots[i].isPre));
        st.add(TXSetSeqText(seqId, -1, kFuncSlots[i].paramsAttr, func.parameters ? func.parameters : ""));
    }
}

// Copies a text attribute of the sequence into the new one when the sequence has it.
void KeepText(Status &st, int from, int to, int attr) {
    std::string text;
    bool present = false;
    if (TXGetSeqText(from, -1, attr, text, &present) == 0 && present)
        st.add(TXSetSeqText(to, -1, attr, text));
}

// Builds the edited sequence as a new sequence beside the old one: false when an engine call
// failed (out of memory).
bool BuildSequence(int built, int seqId) {
    Status st;
    st.add(TXSetSeqText(built, -1, TX_SEQ_ATTR_DESCRIPTION, sEdSeqDescription ? sEdSeqDescription : ""));
    st.add(TXSetSeqText(built, -1, TX_SEQ_ATTR_REPORT_FILE, sEdSeqReportFile));
    st.add(TXSetSeqShort(built, -1, TX_SEQ_ATTR_REPORT_LOCK, sEdSeqReportLock));
    st.add(TXSetSeqShort(built, -1, TX_SEQ_ATTR_REPORT_MODE, sEdSeqReportMode));
    st.add(TXSetSeqShort(built, -1, TX_SEQ_ATTR_LOAD_MODE, sEdSeqLoadMode));
    // What the editor does not edit stays: the file name and the general-purpose text.
    KeepText(st, seqId, built, TX_SEQ_ATTR_FILE_NAME);
    KeepText(st, seqId, built, TX_SEQ_ATTR_GENERAL_PURPOSE);
    for (int i = 0; i < gNumTestsInSeqEd && st.ok(); ++i)
        AddStep(st, built, i + 1, gEditData[i]);
    if (st.ok())
        AddSequenceFunctions(st, built);
    if (!st.ok())
        return false;
    std::vector<PCNode *> trees(static_cast<size_t>(gNumTestsInSeqEd));
    for (int i = 0; i < gNumTestsInSeqEd; ++i)
        trees[static_cast<size_t>(i)] = PC_GetEditablePreConditions(gNumTestsInSeqEd, i);
    if (!PC_ApplyEdits(built, trees.data(), 0, gNumTestsInSeqEd))
        return false;
    DBApplyEdits(built);
    return true;
}

// Releases the functions of a sequence the apply made and drops it.
void DiscardBuilt(int built) {
    short loadMode = 0;
    TXGetSeqShort(built, -1, TX_SEQ_ATTR_LOAD_MODE, loadMode);
    TX_ReleaseTests(built, loadMode);
    TX_UnloadSequence(built);
}

// Puts the built contents under the sequence's id (which, with its load count and run state,
// stays with its registry entry) and the old contents under the built one's id.
void SwapContents(int seqId, int built) {
    TXSequence *target = TX_FindSequence(seqId);
    TXSequence *made = TX_FindSequence(built);
    std::swap(*target, *made);
    std::swap(target->id, made->id);
    std::swap(target->loadCount, made->loadCount);
    std::swap(target->running, made->running);
    std::swap(target->runRoot, made->runRoot);
    std::swap(target->parentSeq, made->parentSeq);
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
    if (!TX_FindSequence(seqId))
        return 0;
    // The new sequence is built and bound aside; only when all of it worked does it replace the
    // old one, so a failure leaves the sequence as it was.
    const int built = TX_NewSequence();
    if (built < 1) {
        MessagePopup("Sequence Editor Error", "Out of Memory");
        return 0;
    }
    int bound = TX_ERR_OUT_OF_MEMORY;
    if (BuildSequence(built, seqId)) {
        short loadMode = 0;
        TXGetSeqShort(built, -1, TX_SEQ_ATTR_LOAD_MODE, loadMode);
        bound = TX_LoadTests(built, loadMode);
    }
    const std::string boundText = bound != 0 ? TX_GetErrorString(bound) : "";
    if (bound < 0) {
        DiscardBuilt(built);
        TX_FindSequence(seqId);
        MessagePopup("Loading Tests Error", boundText.c_str());
        return 0;
    }
    short oldLoadMode = 0;
    TXGetSeqShort(seqId, -1, TX_SEQ_ATTR_LOAD_MODE, oldLoadMode);
    TX_ReleaseTests(seqId, oldLoadMode);
    SwapContents(seqId, built);
    TX_UnloadSequence(built);
    TX_FindSequence(seqId);
    sEdSeqOrigNumTests = gNumTestsInSeqEd;
    if (bound > 0)
        MessagePopup("Loading Tests Warning", boundText.c_str());
    sEdSeqClipboardValid = 0;
    gSeqEditsExist = 0;
    return 1;
}
