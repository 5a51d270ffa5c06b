// Filling the edit buffer and the sequence-level edit state from the sequence.
#include "db_options.h"
#include "editor_internal.h"
#include "ui/userint.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Sequence-level function slots in the order of sEdSeqFuncs: function attribute, parameters.
struct FuncSlot {
    int funcAttr;
    int paramsAttr;
};
// Row i describes sEdSeqFuncs[i], because ReadSequenceFunctions walks both with one index.
// Reordering a row would load one slot's function and parameters into another slot.
const FuncSlot kFuncSlots[4] = {{TX_SEQ_ATTR_PRE_SEQ_FUNC, TX_SEQ_ATTR_PRE_SEQ_PARAMS},
                                {TX_SEQ_ATTR_POST_SEQ_FUNC, TX_SEQ_ATTR_POST_SEQ_PARAMS},
                                {TX_SEQ_ATTR_LOAD_SEQ_FUNC, TX_SEQ_ATTR_LOAD_SEQ_PARAMS},
                                {TX_SEQ_ATTR_UNLOAD_SEQ_FUNC, TX_SEQ_ATTR_UNLOAD_SEQ_PARAMS}};

// Returns a fresh TX_StrDup copy that the caller owns, since the local string dies on return. The
// getter's status is dropped: if nothing is written to text, the copy is an empty string.
char *OwnedText(int seqId, int stepNum, int attr) {
    std::string text;
    TXGetSeqText(seqId, stepNum, attr, text);
    return TX_StrDup(text.c_str());
}

// The status is ignored, so the result stays 0 unless the getter writes a value. GetInt follows
// the same rule.
short GetShort(int seqId, int stepNum, int attr) {
    short value = 0;
    TXGetSeqShort(seqId, stepNum, attr, value);
    return value;
}

int GetInt(int seqId, int stepNum, int attr) {
    int value = 0;
    TXGetSeqInt(seqId, stepNum, attr, value);
    return value;
}

// Step number -1 addresses the sequence itself rather than one of its steps. The report settings
// and description are read only when the sequence has steps, the load mode in both cases.
void ReadSequenceSettings(int seqId, int count) {
    // Released before the branch, so that text kept from an earlier session is gone whichever way
    // the settings are filled.
    EdSeqFreeText(&sEdSeqDescription);
    if (count == 0) {
        sEdSeqReportFile[0] = '\0';
        sEdSeqReportLock = 0;
        sEdSeqReportMode = 0;
    } else {
        std::string text;
        TXGetSeqText(seqId, -1, TX_SEQ_ATTR_REPORT_FILE, text);
        EdSeqCopyField(sEdSeqReportFile, text);
        sEdSeqReportLock = GetShort(seqId, -1, TX_SEQ_ATTR_REPORT_LOCK);
        sEdSeqReportMode = GetShort(seqId, -1, TX_SEQ_ATTR_REPORT_MODE);
        bool present = false;
        // The description is duplicated only when the call succeeds and reports the attribute as
        // present; otherwise no new string is assigned.
        if (TXGetSeqText(seqId, -1, TX_SEQ_ATTR_DESCRIPTION, text, &present) == 0 && present)
            sEdSeqDescription = TX_StrDup(text.c_str());
    }
    sEdSeqLoadMode = GetShort(seqId, -1, TX_SEQ_ATTR_LOAD_MODE);
    // The control works with an int while the state is a short, hence the cast here and the
    // narrowing in SeqEdCallback.
    SetCtrlVal(EdPanel(EDSEQ_EDITOR), EDITOR_LOAD_MODE, static_cast<int>(sEdSeqLoadMode));
}

// Fills one record from engine step n, which counts from 1, while the buffer counts from 0: step 1
// goes to gEditData[0].
void ReadStep(int seqId, int n, EdSeqTestRec &rec) {
    // This overwrites the text pointers without freeing them, so rec must not own any text on
    // entry. SetupEdit ensures that by passing slots of a newly allocated buffer.
    std::memset(&rec, 0, sizeof rec);
    TX_SetCurrTest(seqId, n);
    std::vector<std::string> funcs;
    // The eight texts are used by position, so any other number is treated like a failed read. The
    // name and path fields then stay empty from the memset, and the description still gets an
    // allocated empty string.
    if (TXGetSeqTexts(seqId, n, TX_STEP_ATTR_FUNCS, funcs) == 0 && funcs.size() == 8) {
        EdSeqCopyField(rec.file, funcs[0]);
        EdSeqCopyField(rec.function, funcs[1]);
        EdSeqCopyField(rec.setupFile, funcs[2]);
        EdSeqCopyField(rec.setupFunction, funcs[3]);
        EdSeqCopyField(rec.cleanupFile, funcs[4]);
        EdSeqCopyField(rec.cleanupFunction, funcs[5]);
        EdSeqCopyField(rec.name, funcs[6]);
        rec.description = TX_StrDup(funcs[7].c_str());
    } else {
        rec.description = TX_StrDup("");
    }
    TXGetSeqDouble(seqId, n, TX_STEP_ATTR_LOW_LIMIT, rec.lowLimit);
    TXGetSeqDouble(seqId, n, TX_STEP_ATTR_HIGH_LIMIT, rec.highLimit);
    rec.compareType = GetShort(seqId, n, TX_STEP_ATTR_COMPARE_TYPE);
    rec.runMode = GetShort(seqId, n, TX_STEP_ATTR_RUN_MODE);
    rec.passAction = GetShort(seqId, n, TX_STEP_ATTR_PASS_ACTION);
    rec.failAction = GetShort(seqId, n, TX_STEP_ATTR_FAIL_ACTION);
    rec.maxLoops = GetInt(seqId, n, TX_STEP_ATTR_MAX_LOOPS);
    rec.failsSequence = GetInt(seqId, n, TX_STEP_ATTR_FAILS_SEQUENCE);
    rec.kind = GetShort(seqId, n, TX_STEP_ATTR_KIND);
    // The three parameter texts are separate allocations owned by the record, unlike the
    // fixed-size name and path fields.
    rec.parameters = OwnedText(seqId, n, TX_STEP_ATTR_PARAMS);
    rec.setupParameters = OwnedText(seqId, n, TX_STEP_ATTR_SETUP_PARAMS);
    rec.cleanupParameters = OwnedText(seqId, n, TX_STEP_ATTR_CLEANUP_PARAMS);
    rec.suppressReport = GetShort(seqId, n, TX_STEP_ATTR_SUPPRESS_REPORT);
    rec.suppressDatabase = GetShort(seqId, n, TX_STEP_ATTR_SUPPRESS_DB);
    rec.reportMode = GetShort(seqId, n, TX_STEP_ATTR_REPORT_MODE);
    rec.databaseMode = GetShort(seqId, n, TX_STEP_ATTR_DB_MODE);
    rec.loadMode = GetShort(seqId, n, TX_STEP_ATTR_LOAD_MODE);
}

void ReadSequenceFunctions(int seqId) {
    for (int i = 0; i < 4; ++i) {
        EdSeqFuncRec &func = sEdSeqFuncs[i];
        std::vector<std::string> texts;
        // Four texts must arrive, though only the first two, file and function, are kept.
        if (TXGetSeqTexts(seqId, -1, kFuncSlots[i].funcAttr, texts) == 0 && texts.size() == 4) {
            EdSeqCopyField(func.file, texts[0]);
            EdSeqCopyField(func.function, texts[1]);
        } else {
            // Needs explicit clearing, because sEdSeqFuncs outlives a session and would otherwise
            // keep the previous sequence's values.
            func.file[0] = func.function[0] = '\0';
        }
        EdSeqFreeText(&func.parameters);
        func.parameters = OwnedText(seqId, -1, kFuncSlots[i].paramsAttr);
    }
}

} // namespace

// Loads a sequence into the edit state and returns 0 or an error status. An id below 1 asks for a
// new sequence, whose id is written back through seqId.
int SetupEdit(int *seqId) {
    if (*seqId < 1) {
        const int id = TX_NewSequence();
        if (id < 1)
            return TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
        *seqId = id;
        sEdSeqNewSeq = 1;
    } else {
        sEdSeqNewSeq = 0;
    }
    const int seqId_ = *seqId;
    gCurrEditSeqId = seqId_;
    int count = 0;
    if (int status = TXGetSeqInt(seqId_, -1, TX_SEQ_ATTR_NUM_STEPS, count))
        return status;
    sEdSeqOrigNumTests = count;
    sEdSeqClipboardValid = 0;
    // A pending edit holds a step position; left in place, EdSeqCommitPendingEdit would apply it
    // to a step of the newly loaded sequence.
    sEdSeqPending = {};
    EdSeqFreeEditData();
    // Leaves 20 spare records after the loaded steps: a sequence of 5 steps gets room for 25.
    sEdSeqCapacity = count + 20;
    gEditData =
        static_cast<EdSeqTestRec *>(TX_Malloc(sizeof(EdSeqTestRec) * static_cast<size_t>(sEdSeqCapacity)));
    if (!gEditData) {
        // Keeps the capacity in agreement with the null buffer.
        sEdSeqCapacity = 0;
        return TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
    }
    std::memset(gEditData, 0, sizeof(EdSeqTestRec) * static_cast<size_t>(sEdSeqCapacity));

    const int editor = EdPanel(EDSEQ_EDITOR);
    ClearListCtrl(editor, EDITOR_STEP_LIST);
    ReadSequenceSettings(seqId_, count);
    for (int n = 1; n <= count; ++n) {
        ReadStep(seqId_, n, gEditData[n - 1]);
        // Raised step by step, so the count covers only records that are already filled.
        gNumTestsInSeqEd = n;
        // The line is added blank; its text is set by EdSeqSetListLine in the next loop, once goto
        // targets are known.
        InsertListItem(editor, EDITOR_STEP_LIST, -1, "", n - 1);
    }
    // A separate pass is needed because a goto may point forward to a step whose name was not yet
    // read in the first loop.
    for (int i = 0; i < count; ++i) {
        EdSeqTestRec &rec = gEditData[i];
        if (rec.kind == TX_STEP_GOTO) {
            const int target = GetInt(seqId_, i + 1, TX_STEP_ATTR_GOTO_TARGET);
            // The target is a 0-based buffer position, although the step number passed above is i
            // + 1. With 3 steps, target 2 yields the third step's name, while -1 or 3 yields an
            // empty target.
            EdSeqCopyField(rec.gotoTarget, target >= 0 && target < count ? gEditData[target].name : "");
        } else {
            rec.gotoTarget[0] = '\0';
        }
        EdSeqSetListLine(i);
    }
    if (count > 0) {
        SetCtrlIndex(editor, EDITOR_STEP_LIST, 0);
    } else {
        HidePanel(EdPanel(EDSEQ_TESTATTR));
        HidePanel(EdPanel(EDSEQ_GOTO));
    }
    ReadSequenceFunctions(seqId_);
    EdSeqClearAttrPanels();
    // Here 0 means failure, the reverse of the status codes used elsewhere in this function.
    if (!PC_SetupEdit(seqId_, count))
        return TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
    DBSetupEdit(seqId_);
    // Comes last, as it shows the selected step and so needs the records, the list selection and
    // the cleared panels to be in place.
    EdSeqShowStepAttrs();
    return 0;
}
