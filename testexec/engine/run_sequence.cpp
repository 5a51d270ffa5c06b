// Sequence runs: the passes of a top-level sequence run or of a subsequence step, and the steps of
// one pass with the pre- and post-sequence functions, breakpoints, flow control and the pass result.
#include "run_internal.h"

#include <memory>

namespace txrun {

namespace {

// The pass record's test data and test error: a top-level pass makes its own and hands them to the
// record when the pass ends (however it ends); a subsequence pass uses its calling step's.
class PassRecords {
  public:
    explicit PassRecords(SRTestRec *rec) : rec_(rec) {
        if (rec->testData && rec->testError) {
            data_ = rec->testData.get();
            err_ = rec->testError.get();
            return;
        }
        ownData_.reset(TX_NewTestData());
        ownErr_.reset(TX_NewTestError());
        data_ = ownData_.get();
        err_ = ownErr_.get();
    }
    bool ok() const { return data_ && err_; }
    TXTestData *data() const { return data_; }
    void Attach(int elapsed) {
        ownData_.release();
        ownErr_.release();
        SR_SetTestRecData(rec_, SR_TYPE_TEST, elapsed, data_, err_);
    }

  private:
    SRTestRec *rec_;
    std::unique_ptr<TXTestData, TestDataDeleter> ownData_;
    std::unique_ptr<TXTestError, TestErrorDeleter> ownErr_;
    TXTestData *data_ = nullptr;
    TXTestError *err_ = nullptr;
};

struct PassOutcome {
    int status = 0;       // of the last item run
    bool endRun = false;  // something asked to end the whole run
    bool byError = false; // the steps stopped by an error
    bool failed = false;  // a step made the sequence fail
};

int EndRun(PassOutcome &out, int status) {
    out.status = status;
    out.endRun = true;
    if (RunEndStatus() == 0)
        RunEndStatus() = status;
    return status;
}

// Runs the pre- or post-sequence function of the pass as the item after prev (the pass record's first
// child when there is none yet). ran tells whether there was a function to run.
int RunPassFunction(int seqId, int mode, SRTestRec *seqRec, SRTestRec *&prev, bool pre, bool &ran,
                    int &result, PassOutcome &out) {
    ran = false;
    TXSequence *seq = TX_FindSequence(seqId);
    const TXStep *fn = seq ? (pre ? seq->preSeqFunc.get() : seq->postSeqFunc.get()) : nullptr;
    if (!fn || fn->file.empty())
        return out.status;
    const bool dynamic = seq->loadMode == TX_LOAD_DYNAMIC;
    SRTestRec *item = prev ? SR_AddNextTest(prev) : SR_AddSubTest(seqRec);
    if (!item)
        return EndRun(out, kNoRecord);
    prev = item;
    const int type = pre ? SR_TYPE_SEQ_SETUP : SR_TYPE_SEQ_CLEANUP;
    if (int status = SR_SetTestRecInfo(item, seqId, type, 0, seqId, 0, RunCounter(), 1, nullptr, nullptr))
        return EndRun(out, status);
    if (dynamic)
        BindPrePost(seqId, 0, pre ? 1 : 0);
    out.status = RunItem(seqId, mode, seqRec, item, type);
    if (dynamic)
        ReleasePrePost(seqId, 0, pre ? 1 : 0);
    ran = true;
    result = RecordResult(item);
    return out.status;
}

enum class BeforeStep { Run, Stop, EndRun };

// The breakpoint decision before step i of a pass (only with a breakpoint callback). The callback may
// move the sequence's current step: the pass then goes on from there and the item takes its number.
BeforeStep BreakBeforeStep(int seqId, int mode, SRTestRec *item, int &i, PassOutcome &out) {
    const TXRunCallback onBreak = gTXRunOptions.breakpointCallback;
    if (!onBreak)
        return BeforeStep::Run;
    const TXSequence *seq = TX_FindSequence(seqId);
    switch (DecideBreak(*seq->step(i), seqId)) {
    case BreakDecision::Run:
        return BeforeStep::Run;
    case BreakDecision::Terminate:
        return BeforeStep::Stop;
    case BreakDecision::Break:
        break;
    }
    gTXRunState.breakMode = TX_BREAK_NONE;
    const int rc = onBreak(TX_EVENT_BREAKPOINT, seqId, mode, item->id);
    if (rc < 0) {
        EndRun(out, rc);
        return BeforeStep::EndRun;
    }
    if (gTXRunState.breakMode == TX_BREAK_TERMINATE || AbortFlag()) {
        gTXRunState.breakMode = TX_BREAK_NONE;
        return BeforeStep::Stop;
    }
    seq = TX_FindSequence(seqId);
    if (!seq) {
        EndRun(out, TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId));
        return BeforeStep::EndRun;
    }
    const int current = seq->stepNumber(seq->currentStep);
    if (current >= 1 && current != i) {
        i = current;
        SR_SetTestRecInfo(item, seqId, SR_TYPE_TEST, i, seqId, item->runnerValue, item->runNumber,
                          item->iteration, nullptr, nullptr);
    }
    return BeforeStep::Run;
}

// The steps of one pass, from step 1 while the sequence goes on.
void RunStepLoop(int seqId, SRTestRec *seqRec, int mode, SRTestRec *&prev, PassOutcome &out) {
    bool loopAsked = false;
    int iteration = 0;
    for (int i = 1; i <= seqRec->numSteps;) {
        TXSequence *seq = TX_FindSequence(seqId);
        if (!seq) {
            EndRun(out, TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId));
            return;
        }
        if (int status = TX_SetCurrStep(seq, i)) {
            EndRun(out, status);
            return;
        }
        iteration = loopAsked ? iteration + 1 : 1;
        SRTestRec *item = prev ? SR_AddNextTest(prev) : SR_AddSubTest(seqRec);
        if (!item) {
            EndRun(out, kNoRecord);
            return;
        }
        prev = item;
        ++RunCounter();
        if (int status = SR_SetTestRecInfo(item, seqId, SR_TYPE_TEST, i, seqId, seqRec->runnerValue,
                                           RunCounter(), iteration, nullptr, nullptr)) {
            EndRun(out, status);
            return;
        }

        bool stop = false;
        bool byError = false;
        const BeforeStep before = BreakBeforeStep(seqId, mode, item, i, out);
        if (before == BeforeStep::EndRun)
            return;
        if (before == BeforeStep::Stop)
            stop = byError = true;

        const TXStep *chosen = TX_FindSequence(seqId)->step(i);
        const int failsSequence = chosen ? chosen->failsSequence : 1;
        int result = TX_RESULT_ERROR;
        if (!stop) {
            out.status = RunItem(seqId, mode, seqRec, item, SR_TYPE_TEST);
            if (RunEndStatus() != 0) {
                out.endRun = true;
                return;
            }
            if (out.status != 0)
                stop = byError = true;
            result = RecordResult(item);
            TXSequence *now = TX_FindSequence(seqId);
            TXStep *step = now ? now->step(i) : nullptr;
            if (!step) {
                EndRun(out, TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId));
                return;
            }
            const FlowAnswer flow = FlowControl(*step, i, result, result != TX_RESULT_SKIP);
            i = flow.next;
            loopAsked = flow.loop;
            stop = stop || flow.stop;
        }
        if (result == TX_RESULT_ERROR) {
            stop = byError = true;
        } else if (result == TX_RESULT_FAIL && failsSequence) {
            out.failed = true;
            stop = stop || StopOnFailFlag() != 0;
        }
        const TXTestError *err = item->testError.get();
        if ((gTXErrorFlagIsError && err && err->errorFlag) || AbortFlag()) {
            SetRecordResult(item, TX_RESULT_ERROR);
            stop = byError = true;
        }
        if (byError)
            out.byError = out.failed = true;
        if (stop)
            return;
    }
}

// One pass over the sequence's steps with its pre- and post-sequence functions.
PassOutcome RunSteps(int seqId, SRTestRec *seqRec, int mode) {
    RunningSequenceScope running(seqId);
    PassOutcome out;
    PassRecords records(seqRec);
    if (!records.ok()) {
        EndRun(out, kNoRecord);
        return out;
    }
    TXTestData *data = records.data();
    const long long start = NowMs();
    SRTestRec *prev = nullptr;

    bool ran = false;
    int result = TX_RESULT_PASS;
    RunPassFunction(seqId, mode, seqRec, prev, true, ran, result, out);
    const bool preFailed = ran && result != TX_RESULT_PASS;
    if (preFailed)
        data->result = result; // no step runs
    if (!out.endRun) {
        if (!preFailed && !AbortStopsItems())
            RunStepLoop(seqId, seqRec, mode, prev, out);
        if (!out.endRun) {
            if (out.byError)
                data->result = TX_RESULT_ERROR;
            else if (out.failed && data->result == TX_RESULT_PASS)
                data->result = TX_RESULT_FAIL;
            RunPassFunction(seqId, mode, seqRec, prev, false, ran, result, out);
        }
    }
    if (out.endRun || AbortStopsItems())
        data->result = TX_RESULT_ERROR;
    records.Attach(ElapsedMs(start));

    // Stepping over or out of this sequence breaks at the next step of whichever sequence runs next.
    const int breakMode = gTXRunState.breakMode;
    if ((breakMode == TX_BREAK_STEP_OVER || breakMode == TX_BREAK_STEP_OUT) &&
        seqId == gTXRunState.breakpointSeqId)
        gTXRunState.breakMode = TX_BREAK_STEP_INTO;
    return out;
}

// A new pass starts with every step's loop count at 0; a top-level pass also starts with no step
// results for the text preconditions.
void PreparePass(int seqId, bool topLevel) {
    if (TXSequence *seq = TX_FindSequence(seqId))
        for (auto &step : seq->steps)
            step->loopCount = 0;
    if (topLevel)
        ClearStepResults();
}

} // namespace

int RunSequence(int seqId, SRTestRec *callerRec, int callerSeqId, int mode, int stepNumber, int count,
                int *result) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (!seq)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
    if (seq->running)
        return TX_ReportEngineError(TX_ERR_RECURSION);
    seq->running = 1;
    const TXRunOptions callbacks = gTXRunOptions; // as registered now
    const bool topLevel = callerRec == nullptr;
    const bool loopRun = topLevel && mode == TX_RUN_SEQ_LOOP;

    int status = 0;
    int lastItemStatus = 0;
    bool loopStarted = true;
    if (loopRun && callbacks.preLoopCallback) {
        const int rc = callbacks.preLoopCallback(TX_EVENT_PRE_LOOP, seqId, mode, 0);
        if (rc < 0) {
            status = rc;
            loopStarted = false;
        }
    }
    for (int k = 0; loopStarted && status == 0 && (count == -1 || k < count); ++k) {
        SRTestRec *rec = callerRec;
        if (topLevel) {
            RunCounter() = 0;
            rec = SR_NewTest();
            if (!rec) {
                status = kNoRecord;
                break;
            }
        }
        RecordScope passScope(topLevel ? rec : nullptr); // a top-level pass's records live for the pass
        PreparePass(seqId, topLevel);
        status = SR_SetTestRecInfo(rec, topLevel ? -1 : callerSeqId, SR_TYPE_SEQUENCE, stepNumber, seqId, 1,
                                   RunCounter(), k + 1, nullptr, nullptr);
        if (status != 0)
            break;
        if (callbacks.preSeqCallback) {
            const int rc = callbacks.preSeqCallback(TX_EVENT_PRE_SEQ, seqId, mode, rec->id);
            if (rc < 0) {
                status = rc;
                break;
            }
            if (rc == 1) {
                if (result)
                    *result = TX_RESULT_SKIP;
                break;
            }
        }
        const PassOutcome pass = RunSteps(seqId, rec, mode);
        lastItemStatus = pass.status;
        const int passResult = RecordResult(rec);
        if (result)
            *result = passResult;
        if (pass.endRun) {
            status = pass.status;
            break;
        }
        bool lastPass = StopLoopOnFailFlag() && passResult != TX_RESULT_PASS;
        if (callbacks.postSeqCallback) {
            const int rc = callbacks.postSeqCallback(TX_EVENT_POST_SEQ, seqId, mode, rec->id);
            if (rc < 0) {
                status = rc;
                break;
            }
        }
        // An abort ends a repeated sequence run as the abort-loop flag does.
        if (lastPass || AbortLoopFlag() || AbortFlag())
            break;
    }
    ClearAbortLoopFlag();
    if (loopRun && loopStarted && callbacks.postLoopCallback) {
        const int rc = callbacks.postLoopCallback(TX_EVENT_POST_LOOP, seqId, mode, 0);
        if (status == 0)
            status = rc;
    }
    if (TXSequence *still = TX_FindSequence(seqId))
        still->running = 0;
    return status != 0 ? status : lastItemStatus;
}

} // namespace txrun
