// The run engine's entry points: TX_RunSeqOrTest (a step or a sequence, once or repeatedly) and
// TX_RunSeqChangeTest (one sequence-level function on its own), with the step run of the single-step
// modes.
#include "run_internal.h"
#include "util/utility.h"

#include <climits>

namespace txrun {

namespace {

int sRunCounter = 0;
int sRunEndStatus = 0;
int sDepth = 0; // nesting of TX_RunSeqOrTest calls

// The step's loop count, when the step is still there.
void SetLoopCount(int seqId, int stepNumber, int value) {
    if (TXSequence *seq = TX_FindSequence(seqId))
        if (TXStep *step = seq->step(stepNumber))
            step->loopCount = value;
}

// One iteration of a step run. Returns false when the run ends; status and result are updated.
bool RunStepIteration(int seqId, int mode, int stepNumber, int k, int &status, int &result) {
    SRTestRec *rec = SR_NewTest();
    if (!rec) {
        status = kNoRecord;
        return false;
    }
    RecordScope recordScope(rec); // the callbacks have read it by the end of the iteration
    TXSequence *seq = TX_FindSequence(seqId);
    if (!seq) {
        status = TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
        return false;
    }
    if ((status = TX_SetCurrStep(seq, stepNumber)) != 0)
        return false;
    TXStep &step = *seq->currentStep;
    step.loopCount = k;
    ++sRunCounter;
    status = SR_SetTestRecInfo(rec, seqId, SR_TYPE_TEST, stepNumber, seqId, 1, sRunCounter, k + 1, nullptr,
                               nullptr);
    if (status != 0)
        return false;

    bool skip = false;
    switch (DecideBreak(step, seqId)) {
    case BreakDecision::Terminate:
        result = TX_RESULT_ERROR; // the step does not run and the run stops
        return false;
    case BreakDecision::Break:
        if (TXRunCallback onBreak = gTXRunOptions.breakpointCallback) {
            gTXRunState.breakMode = TX_BREAK_NONE; // a mode the callback sets counts from the next iteration
            skip = onBreak(TX_EVENT_BREAKPOINT, seqId, mode, rec->id) != 0;
        }
        break;
    case BreakDecision::Run:
        break;
    }
    if (!skip) {
        const int itemStatus = RunItem(seqId, mode, nullptr, rec, SR_TYPE_TEST);
        result = RecordResult(rec);
        if (itemStatus < 0) {
            status = itemStatus;
            return false;
        }
        status = itemStatus;
        if (StopLoopOnFailFlag() && result != TX_RESULT_PASS)
            return false;
    }
    // An abort ends the loop as the abort-loop flag does, so a run with count -1 cannot go on forever.
    return !AbortLoopFlag() && !AbortFlag();
}

// Step run of the modes TX_RUN_TEST_ONCE and TX_RUN_TEST_LOOP.
int RunStep(int seqId, int mode, int stepNumber, int count, int &result) {
    int status = 0;
    for (int k = 0; count == -1 || k < count; ++k)
        if (!RunStepIteration(seqId, mode, stepNumber, k, status, result))
            break;
    ClearAbortLoopFlag();
    // A later run loops as often as its step says.
    SetLoopCount(seqId, stepNumber, 0);
    return status;
}

struct PrePostSlot {
    int isLoad;
    int isPre;
    int itemType;
};

bool SlotOf(int which, PrePostSlot &slot) {
    switch (which) {
    case TX_RUN_LOAD_SETUP:
        slot = {1, 1, SR_TYPE_LOAD_SETUP};
        return true;
    case TX_RUN_UNLOAD_CLEANUP:
        slot = {1, 0, SR_TYPE_UNLOAD_CLEANUP};
        return true;
    case TX_RUN_SEQ_SETUP:
        slot = {0, 1, SR_TYPE_SEQ_SETUP};
        return true;
    case TX_RUN_SEQ_CLEANUP:
        slot = {0, 0, SR_TYPE_SEQ_CLEANUP};
        return true;
    default:
        return false;
    }
}

} // namespace

int &RunCounter() {
    return sRunCounter;
}

int &RunEndStatus() {
    return sRunEndStatus;
}

int RecordResult(const SRTestRec *rec) {
    return rec && rec->testData ? rec->testData->result : TX_RESULT_ERROR;
}

void SetRecordResult(SRTestRec *rec, int result) {
    if (rec && rec->testData)
        rec->testData->result = result;
}

long long NowMs() {
    return static_cast<long long>(Timer() * 1000.0);
}

int ElapsedMs(long long startMs) {
    const long long elapsed = NowMs() - startMs;
    return elapsed > INT_MAX ? INT_MAX : static_cast<int>(elapsed);
}

} // namespace txrun

using namespace txrun;

extern "C" int TX_RunSeqOrTest(int seqId, int mode, int testNumber, int count, int *result) {
    if (mode < TX_RUN_TEST_ONCE || mode > TX_RUN_SEQ_LOOP)
        return 0;
    TXSequence *seq = TX_FindSequence(seqId);
    if (!seq)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);

    const bool topLevel = sDepth == 0;
    if (topLevel) {
        sRunCounter = 0;
        sRunEndStatus = 0;
        if (gTXRunState.breakOnStart) {
            tx::SetEngineAttribute(TX_ATTR_BREAKPOINT_MODE, TX_BREAK_STEP_INTO);
        } else {
            gTXRunState.breakMode = TX_BREAK_NONE;
            gTXRunState.breakpointSeqId = -1;
        }
        seq->runRoot = 1;
    }
    ++sDepth;
    int status = 0;
    int runResult = TX_RESULT_SKIP; // nothing ran
    {
        RunningSequenceScope running(seqId);
        switch (mode) {
        case TX_RUN_TEST_ONCE:
            status = RunStep(seqId, mode, testNumber, 1, runResult);
            break;
        case TX_RUN_TEST_LOOP:
            status = RunStep(seqId, mode, testNumber, count, runResult);
            break;
        case TX_RUN_SEQ_ONCE:
            status = RunSequence(seqId, nullptr, -1, mode, testNumber, 1, &runResult);
            break;
        default:
            status = RunSequence(seqId, nullptr, -1, mode, testNumber, count, &runResult);
            break;
        }
    }
    if (result)
        *result = runResult;
    --sDepth;
    if (topLevel)
        if (TXSequence *root = TX_FindSequence(seqId))
            root->runRoot = 0;
    return status;
}

extern "C" int TX_RunSeqChangeTest(int seqId, int which, int count, int *result) {
    if (!TX_FindSequence(seqId))
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
    PrePostSlot slot{};
    if (!SlotOf(which, slot))
        return 0;
    // The pre-sequence function starts a unit's run: no text precondition reads an earlier unit.
    if (which == TX_RUN_SEQ_SETUP)
        ClearStepResults();

    int status = 0;
    int runResult = TX_RESULT_SKIP;
    for (int k = 0; count == -1 || k < count; ++k) {
        SRTestRec *rec = SR_NewTest();
        if (!rec) {
            status = kNoRecord;
            break;
        }
        RecordScope recordScope(rec);
        ++sRunCounter;
        // The record names the function that runs, so the callbacks can tell a failed clean-up
        // from a failed load setup.
        status =
            SR_SetTestRecInfo(rec, seqId, slot.itemType, 1, seqId, 1, sRunCounter, k + 1, nullptr, nullptr);
        if (status != 0)
            break;
        // Bound for this run only, unless it is bound already: a function bound when its sequence was
        // opened stays bound for the sequence's own runs.
        const bool bindHere = !PrePostBound(seqId, slot.isLoad, slot.isPre);
        if (bindHere)
            BindPrePost(seqId, slot.isLoad, slot.isPre);
        // The record is the item's own and its sequence record.
        const int itemStatus = RunItem(seqId, TX_RUN_TEST_ONCE, rec, rec, slot.itemType);
        if (bindHere)
            ReleasePrePost(seqId, slot.isLoad, slot.isPre);
        runResult = RecordResult(rec);
        if (itemStatus < 0) {
            status = itemStatus;
            break;
        }
        status = itemStatus;
        if ((StopLoopOnFailFlag() && runResult != TX_RESULT_PASS) || AbortLoopFlag() || AbortFlag())
            break;
    }
    ClearAbortLoopFlag();
    if (result)
        *result = runResult;
    return status;
}
