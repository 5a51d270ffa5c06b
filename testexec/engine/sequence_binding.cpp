// Binding and releasing a loaded sequence's functions by load mode, with the subsequences its
// subsequence steps open and close.
#include "module_binding.h"
#include "open_save_support.h"
#include "sequence_open.h"
#include "util/module_loader.h"

#include <new>
#include <string>

using opensave::Outcome;

namespace {

// A step that is bound only around its own run still names files; a missing one is a warning now.
int CheckUnboundFile(const std::string &file, bool isSequenceFile) {
    if (file.empty())
        return 0;
    const bool there = isSequenceFile ? opensave::FileIsThere(file) : ExternalModuleExists(file.c_str()) == 1;
    if (there)
        return 0;
    TX_ReportEngineError(TX_WARN_OPEN_FILE, file.c_str());
    return TX_WARN_LOAD;
}

// Whether a release by load mode covers a step (dynamic steps are bound around their runs only).
bool ReleasedByMode(short loadMode, const TXStep &step) {
    return loadMode == TX_LOAD_PRELOAD || step.loadMode != TX_LOAD_DYNAMIC;
}

// The step a per-step call acts on: stepNum, or the current step for a number below 1.
TXStep *StepOf(TXSequence &seq, int stepNum) {
    return stepNum < 1 ? seq.currentStep : seq.step(stepNum);
}

// Closes the subsequence a step holds a load of. Its id stays with the step while the
// subsequence is still loaded (other loads hold it); a subsequence that is closing further up a
// cycle of subsequences is left to that close.
int CloseStepSubsequence(int seqId, int stepNum) {
    TXSequence *seq = TX_FindSequence(seqId);
    TXStep *step = seq != nullptr ? StepOf(*seq, stepNum) : nullptr;
    if (step == nullptr || step->kind != TX_STEP_SUBSEQ || step->subsequence <= 0)
        return 0;
    const int sub = step->subsequence;
    if (opensave::IsClosing(sub))
        return 0;
    const int status = TX_CloseSequence(sub, 0, 0);
    if (TX_FindSequence(sub) == nullptr) {
        seq = TX_FindSequence(seqId);
        if (TXStep *again = seq != nullptr ? StepOf(*seq, stepNum) : nullptr)
            again->subsequence = -1;
    }
    return status;
}

// Releases (or, with bindings false, only closes the subsequences of) the steps a load mode covers,
// from the last step to the first.
int ReleaseSteps(int seqId, short loadMode, bool bindings) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (seq == nullptr)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
    loadMode = opensave::EffectiveLoadMode(*seq, loadMode);
    if (loadMode == TX_LOAD_DYNAMIC)
        return 0;
    Outcome outcome;
    if (bindings) {
        outcome.add(TX_ReleaseSeqPrePostTest(seqId, 0, 1));
        outcome.add(TX_ReleaseSeqPrePostTest(seqId, 0, 0));
    }
    for (int n = seq->stepCount(); n >= 1; --n) {
        seq = TX_FindSequence(seqId);
        if (seq == nullptr || n > seq->stepCount())
            break;
        if (!ReleasedByMode(loadMode, *seq->step(n)))
            continue;
        outcome.add(bindings ? TX_ReleaseTestOrSubseq(seqId, n) : CloseStepSubsequence(seqId, n));
    }
    return outcome.value();
}

} // namespace

extern "C" {

int TX_LoadTests(int seqId, short loadMode) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (seq == nullptr)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
    try {
        loadMode = opensave::EffectiveLoadMode(*seq, loadMode);
        Outcome outcome;
        if (loadMode == TX_LOAD_DYNAMIC) {
            for (int isPre : {0, 1})
                if (const TXStep *rec = seq->prePostSlot(0, isPre).get())
                    outcome.add(CheckUnboundFile(rec->file, false));
        } else {
            for (int isPre : {1, 0}) {
                outcome.add(TX_LoadSeqPrePostTest(seqId, 0, isPre));
                if (outcome.error() != 0)
                    return outcome.error();
            }
        }
        for (int n = 1;; ++n) {
            seq = TX_FindSequence(seqId);
            if (seq == nullptr || n > seq->stepCount())
                break;
            const TXStep &step = *seq->step(n);
            if (loadMode == TX_LOAD_DYNAMIC ||
                (loadMode == TX_LOAD_USE_TEST_LOADSPECS && step.loadMode == TX_LOAD_DYNAMIC)) {
                outcome.add(CheckUnboundFile(step.file, step.kind == TX_STEP_SUBSEQ));
                continue;
            }
            outcome.add(TX_LoadTestOrSubseq(seqId, n));
            if (outcome.error() != 0)
                return outcome.error();
        }
        return outcome.value();
    } catch (const std::bad_alloc &) {
        return TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
    }
}

int TX_LoadTestOrSubseq(int seqId, int stepNum) {
    int status = TX_LoadTest(seqId, stepNum);
    if (status < 0)
        return status;
    int warning = status;
    TXSequence *seq = TX_FindSequence(seqId);
    TXStep *step = seq != nullptr ? StepOf(*seq, stepNum) : nullptr;
    if (step == nullptr || step->kind != TX_STEP_SUBSEQ)
        return warning;
    if (step->file.empty()) {
        TX_ReportEngineError(TX_WARN_OPEN_FILE, "the sequence filename is empty");
        return TX_WARN_LOAD;
    }
    int subId = -1;
    try {
        const std::string file = step->file;
        status = TX_OpenSequence(file.c_str(), 0, 0, &subId);
    } catch (const std::bad_alloc &) {
        return TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
    }
    // The open may have run functions and callbacks: find the step again. A subsequence that was
    // made stays with the step even when its open failed, so that closing this sequence closes it.
    seq = TX_FindSequence(seqId);
    step = seq != nullptr ? StepOf(*seq, stepNum) : nullptr;
    if (step != nullptr && subId > 0)
        step->subsequence = subId;
    if (status < 0)
        return status;
    return status > 0 ? status : warning;
}

int TX_ReleaseTests(int seqId, short loadMode) {
    return ReleaseSteps(seqId, loadMode, true);
}

int TX_ReleaseTestOrSubseq(int seqId, int stepNum) {
    const int status = TX_ReleaseTest(seqId, stepNum);
    if (status == TX_ERR_NO_SEQUENCE || status == TX_ERR_NO_TESTS || status == TX_ERR_STEP_RANGE)
        return status;
    const int closed = CloseStepSubsequence(seqId, stepNum);
    return status != 0 ? status : closed;
}

int TX_ReleaseSequenceAndTests(int seqId, short loadMode) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (seq == nullptr)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
    // While other opens still use the sequence its functions stay bound; the subsequences this
    // load opened are closed all the same, so that each open of a subsequence has its close.
    const int status = ReleaseSteps(seqId, loadMode, seq->loadCount < 2);
    if (status < 0)
        return status;
    const int released = TX_ReleaseSequence(seqId);
    return released != 0 ? released : status;
}

} // extern "C"
