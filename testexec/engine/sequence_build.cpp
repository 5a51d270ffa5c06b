// Building a sequence step by step: adding steps and sequence-level functions, selecting the
// current step, emptying a sequence in place.
#include "testexec.h"

#include <new>

namespace {

int noSequence(int seqId) {
    return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
}

} // namespace

// Works in place, so a TXSequence pointer held by a caller stays usable, but TXStep pointers taken
// earlier do not survive the reset.
extern "C" int TX_ClearSequence(int seqId) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (!seq)
        return noSequence(seqId);
    // The fresh record is complete before the assignment begins, so running out of memory while
    // making it leaves the old contents in place.
    try {
        // The registry keeps pointing at the same record; everything but id and load count resets.
        *seq = std::move(*TXNewSequenceRecord(seq->id, seq->loadCount));
    } catch (const std::bad_alloc &) {
        return TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
    }
    return 0;
}

// Inserts a step after the current one and makes it current, so repeated calls add steps in call
// order. Empty strings are accepted for names and files; null pointers are not.
extern "C" int TX_AddTestNext(int seqId, const char *name, const char *description, const char *file,
                              const char *function, const char *setupFile, const char *setupFunction,
                              const char *cleanupFile, const char *cleanupFunction) {
    if (!name || !description || !file || !function || !setupFile || !setupFunction || !cleanupFile ||
        !cleanupFunction)
        return TX_ReportEngineError(TX_ERR_ILLEGAL_POINTER);
    TXSequence *seq = TX_FindSequence(seqId);
    if (!seq)
        return noSequence(seqId);
    try {
        auto step = std::make_unique<TXStep>();
        step->name = name;
        step->description = description;
        step->file = file;
        step->function = function;
        step->setupFile = setupFile;
        step->setupFunction = setupFunction;
        step->cleanupFile = cleanupFile;
        step->cleanupFunction = cleanupFunction;
        // After the current step; at the front of an empty sequence. Appending after the last
        // step, as readers and builders do, needs no search.
        const bool atEnd = !seq->steps.empty() && seq->currentStep == seq->steps.back().get();
        // Step numbers count from 1 and vector positions from 0, so the current step's number is
        // already the position behind it: with step 2 of 5 current, at is 2 and the new step
        // becomes step 3.
        const int at = atEnd ? seq->stepCount() : seq->stepNumber(seq->currentStep);
        // Taken before the move, which leaves step null; the object itself stays at the same
        // address inside the vector.
        TXStep *added = step.get();
        seq->steps.insert(seq->steps.begin() + at, std::move(step));
        // Set only after the insert succeeded, so a failed allocation leaves both the list and the
        // current step unchanged.
        seq->currentStep = added;
    } catch (const std::bad_alloc &) {
        return TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
    }
    return 0;
}

// Fills one of four slots: isLoad 0 is the pre-sequence (isPre 1) or post-sequence function,
// isLoad 1 the load-sequence or unload-sequence one.
extern "C" int TX_AddPrePostTest(int seqId, const char *name, const char *description, const char *file,
                                 const char *function, int isLoad, int isPre) {
    if (!name || !description || !file || !function)
        return TX_ReportEngineError(TX_ERR_ILLEGAL_POINTER);
    TXSequence *seq = TX_FindSequence(seqId);
    if (!seq)
        return noSequence(seqId);
    // Held by reference, since the assignment below must fill the sequence's own slot. An occupied
    // slot is never overwritten; the error names both the new function and the one already there.
    std::unique_ptr<TXStep> &slot = seq->prePostSlot(isLoad, isPre);
    if (slot)
        return TX_ReportEngineError(TX_ERR_FUNC_EXISTS, function, slot->function.c_str());
    try {
        auto rec = std::make_unique<TXStep>();
        rec->name = name;
        rec->description = description;
        rec->file = file;
        rec->function = function;
        // Stored only when complete, so a failed allocation leaves the slot empty and the call can
        // be repeated.
        slot = std::move(rec);
    } catch (const std::bad_alloc &) {
        return TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
    }
    return 0;
}

// Selects by number, from 1 to the step count, which also decides where TX_AddTestNext inserts. A
// number out of range is reported and the old selection stays.
extern "C" int TX_SetCurrStep(TXSequence *seq, int n) {
    if (!seq)
        return TX_ReportEngineError(TX_ERR_ILLEGAL_POINTER);
    TXStep *s = seq->step(n);
    if (!s)
        return TX_ReportEngineError(TX_ERR_STEP_RANGE, n, 1, seq->stepCount());
    seq->currentStep = s;
    return 0;
}

extern "C" int TX_SetCurrTest(int seqId, int n) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (!seq)
        return noSequence(seqId);
    return TX_SetCurrStep(seq, n);
}
