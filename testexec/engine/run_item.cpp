// Running one item (a step or a sequence-level function) with its callbacks, the breakpoint decision
// before a step and the flow control after it.
#include "run_internal.h"

namespace txrun {

namespace {

// With gTXErrorFlagIsError off, a raised errorFlag leaves the result alone. RunItem asks before
// the item and again after the post-test callback, so a flag raised by a callback counts too.
bool ErrorFlagMakesError(const TXTestError *err) {
    return gTXErrorFlagIsError && err && err->errorFlag != 0;
}

// Preconditions, binding, the step itself (a test, goto or subsequence step) and its bookkeeping.
int RunStepItem(int seqId, int mode, SRTestRec *seqRec, SRTestRec *item, TXTestData *data, TXTestError *err) {
    const int stepNumber = item->stepNumber;
    bool skip = false;
    // A sequence pass checks the precondition tree and TX_RUN_TEST_ONCE the text form;
    // TX_RUN_TEST_LOOP checks neither.
    if ((mode == TX_RUN_SEQ_ONCE || mode == TX_RUN_SEQ_LOOP) && seqRec)
        skip = !TreePreconditionsHold(seqId, stepNumber, seqRec);
    TXSequence *seq = TX_FindSequence(seqId);
    if (!seq)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
    if (int status = TX_SetCurrStep(seq, stepNumber))
        return status;
    if (!skip && mode == TX_RUN_TEST_ONCE)
        skip = !TextPreconditionsHold(seqId, stepNumber);
    // A skipped step returns before StoreStepResult, so its Test_PF entry keeps its earlier value.
    if (skip) {
        data->result = TX_RESULT_SKIP;
        return 0;
    }

    const TXStep &step = *seq->currentStep;
    const bool bindHere = seq->loadMode == TX_LOAD_DYNAMIC ||
                          (seq->loadMode == TX_LOAD_USE_TEST_LOADSPECS && step.loadMode == TX_LOAD_DYNAMIC);
    // Taken before binding and running, which may run outside code; step is not read after them.
    const bool subsequence = step.kind == TX_STEP_SUBSEQ;
    int status = 0;
    if (bindHere) {
        const int bound = BindStep(seqId, stepNumber);
        if (bound < 0)
            status = bound;
    }
    if (status == 0) {
        int funcFailed = 0;
        status = subsequence ? RunSubsequenceStep(seqId, mode, stepNumber, item, data, err)
                             : TX_RunTest(seqId, data, err, &funcFailed);
    }
    // Set before the result is stored, so a step that failed to bind or run reads ERROR in later
    // text preconditions.
    if (status != 0)
        data->result = TX_RESULT_ERROR;
    StoreStepResult(stepNumber, data->result);
    if (bindHere)
        ReleaseStep(seqId, stepNumber);
    SR_SetTestLimit(item, seqId, stepNumber);
    return status;
}

int RunByType(int seqId, int mode, SRTestRec *seqRec, SRTestRec *item, int type, TXTestData *data,
              TXTestError *err) {
    // The last two arguments are isLoad and isPre, paired as in SlotOf.
    switch (type) {
    case SR_TYPE_SEQ_SETUP:
        return TX_RunPrePostTest(seqId, data, err, 0, 1);
    case SR_TYPE_SEQ_CLEANUP:
        return TX_RunPrePostTest(seqId, data, err, 0, 0);
    case SR_TYPE_LOAD_SETUP:
        return TX_RunPrePostTest(seqId, data, err, 1, 1);
    case SR_TYPE_UNLOAD_CLEANUP:
        return TX_RunPrePostTest(seqId, data, err, 1, 0);
    default:
        return RunStepItem(seqId, mode, seqRec, item, data, err);
    }
}

} // namespace

int RunItem(int seqId, int mode, SRTestRec *seqRec, SRTestRec *item, int type) {
    // The record holds both from here on; the callbacks read them through it.
    SR_UseOwnTestRecords(item);
    TXTestData *data = item->testData.get();
    TXTestError *err = item->testError.get();

    int status = 0;
    int elapsed = 0;
    const int itemId = item->id;
    // The post-sequence function is the run's clean-up: an abort does not keep it from running.
    const auto aborted = [type] { return type != SR_TYPE_SEQ_CLEANUP && AbortStopsItems(); };
    const int before = gTXRunOptions.preTestCallback
                           ? gTXRunOptions.preTestCallback(TX_EVENT_PRE_TEST, seqId, mode, itemId)
                           : 0;
    // Neither branch that keeps the item from running changes status, so it stays 0 and only the
    // result tells. A callback return of 2 still runs the item.
    if (before < 0 || ErrorFlagMakesError(err) || aborted()) {
        data->result = TX_RESULT_ERROR;
    } else if (before == 1) {
        data->result = TX_RESULT_SKIP;
    } else {
        const long long start = NowMs();
        status = RunByType(seqId, mode, seqRec, item, type, data, err);
        elapsed = ElapsedMs(start);
        // Asked again because the abort flag may have become 1 while the item ran; even a PASS
        // then turns into ERROR.
        if (status != 0 || aborted())
            data->result = TX_RESULT_ERROR;
    }

    const int after = gTXRunOptions.postTestCallback
                          ? gTXRunOptions.postTestCallback(TX_EVENT_POST_TEST, seqId, mode, itemId)
                          : 0;
    if (after != 0 || ErrorFlagMakesError(err))
        data->result = TX_RESULT_ERROR;
    SR_SetTestRecData(item, type, elapsed, data, err);
    // The type check matters because TX_RunSeqChangeTest passes one record as both item and
    // sequence record.
    if (type == SR_TYPE_TEST && seqRec)
        SR_SetLastTestArray(seqRec, item);
    return status;
}

BreakDecision DecideBreak(const TXStep &step, int seqId) {
    bool brk = step.breakpoint != 0;
    switch (gTXRunState.breakMode) {
    case TX_BREAK_STEP_INTO:
        brk = true;
        break;
    // Steps of a called sequence have another id, so they run through unless they carry their own
    // breakpoint.
    case TX_BREAK_STEP_OVER:
        brk = brk || seqId == gTXRunState.breakpointSeqId;
        break;
    case TX_BREAK_STEP_OUT:
        brk = brk || seqId == gTXRunState.breakpointParentId;
        break;
    case TX_BREAK_TERMINATE:
        // Cleared first, so one request ends one run and does not stop the next step asked about.
        gTXRunState.breakMode = TX_BREAK_NONE;
        return BreakDecision::Terminate;
    default: // none and continue: only the step's own breakpoint
        break;
    }
    return brk ? BreakDecision::Break : BreakDecision::Run;
}

FlowAnswer FlowControl(TXStep &step, int i, int result, bool notSkipped) {
    // Tested before the goto, so the flag also breaks a cycle of goto steps: the pass goes on at i
    // + 1.
    if (AbortLoopFlag()) {
        ClearAbortLoopFlag();
        step.loopCount = 0;
        return {i + 1, false, false};
    }
    if (notSkipped && step.kind == TX_STEP_GOTO)
        return {step.gotoTarget + 1, false, false};

    const int n = step.loopCount;
    const bool judged = result == TX_RESULT_PASS || result == TX_RESULT_FAIL;
    const int action = result == TX_RESULT_PASS ? step.passAction : step.failAction;
    // With maxLoops 3 and passAction TX_ACTION_LOOP, a passing step sees n = 0 and 1 and repeats;
    // at n = 2 the test fails, the count returns to 0 and the pass moves on after three runs. SKIP
    // and ERROR are not judged, so they move on at once.
    if (n + 1 < step.maxLoops) {
        step.loopCount = n + 1;
        if (judged && action == TX_ACTION_LOOP)
            return {i, true, false};
        if (judged && action == TX_ACTION_STOP)
            return {i, false, true};
        step.loopCount = 0;
        return {i + 1, false, false};
    }
    step.loopCount = 0;
    // After the last allowed run a loop action has no effect, but a stop action still ends the
    // sequence.
    return {i + 1, false, judged && action == TX_ACTION_STOP};
}

} // namespace txrun
