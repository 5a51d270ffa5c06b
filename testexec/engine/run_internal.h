// The run engine's own pieces, shared by its source files (C++ only, engine-internal).
//
// The runner names sequences by id and steps by number and looks them up again after every call
// that may run outside code (callbacks, test functions), so a callback that changes the engine's
// records never leaves the runner holding a stale pointer.
#pragma once

#include "engine_attributes.h"
#include "result_record_tree.h"

#include <string>

namespace txrun {

// ---- Run state -----------------------------------------------------------------------------------

// Raised for every step item and every iteration of TX_RunSeqChangeTest; each record takes its value.
int &RunCounter();
// Nonzero once something asked to end the whole run (a negative sequence, loop or breakpoint
// callback return, a record that could not be made); nested sequence runs stop at once. Cleared when
// a top-level run starts.
int &RunEndStatus();

// The running sequence id for the length of a scope (restored at its end).
class RunningSequenceScope {
  public:
    explicit RunningSequenceScope(int seqId) : saved_(gTXRunState.runningSeqId) {
        gTXRunState.runningSeqId = seqId;
    }
    ~RunningSequenceScope() { gTXRunState.runningSeqId = saved_; }
    RunningSequenceScope(const RunningSequenceScope &) = delete;
    RunningSequenceScope &operator=(const RunningSequenceScope &) = delete;

  private:
    int saved_;
};

// ---- The shell's flags, read through the registered addresses (unset reads 0) -------------------------

inline int ReadFlag(const int *flag) {
    return flag ? *flag : 0;
}
inline void ClearFlag(int *flag) {
    if (flag)
        *flag = 0;
}
inline int AbortFlag() {
    return ReadFlag(gTXRunOptions.abortFlag);
}
// Exactly 1: every item not yet started becomes ERROR without running.
inline bool AbortStopsItems() {
    return AbortFlag() == 1;
}
inline int AbortLoopFlag() {
    return ReadFlag(gTXRunOptions.abortLoopFlag);
}
inline void ClearAbortLoopFlag() {
    ClearFlag(gTXRunOptions.abortLoopFlag);
}
inline int StopLoopOnFailFlag() {
    return ReadFlag(gTXRunOptions.stopLoopOnFailFlag);
}
inline int StopOnFailFlag() {
    return ReadFlag(gTXRunOptions.stopOnFailFlag);
}

// ---- Records ---------------------------------------------------------------------------------------

// Result of a record's test data; ERROR when the record has none.
int RecordResult(const SRTestRec *rec);
void SetRecordResult(SRTestRec *rec, int result);

// Destroys a top-level record at the end of a scope.
class RecordScope {
  public:
    explicit RecordScope(SRTestRec *rec) : rec_(rec) {}
    ~RecordScope() { SR_DestroyTestRec(rec_); }
    RecordScope(const RecordScope &) = delete;
    RecordScope &operator=(const RecordScope &) = delete;

  private:
    SRTestRec *rec_;
};

// The result functions answer -12 without a stored message when a record cannot be made.
inline constexpr int kNoRecord = -12;

// Milliseconds of the platform clock on 64 bits, and the int difference of two readings.
long long NowMs();
int ElapsedMs(long long startMs);

// ---- Items -------------------------------------------------------------------------------------------

// Runs one item (a step, SR_TYPE_TEST, or a sequence-level function, types 2, 4, 5, 6) with its
// callbacks and attaches its test data and test error to itemRec. seqRec is the sequence pass record
// (none for a single-step run). Returns the item's status (0 when none).
int RunItem(int seqId, int mode, SRTestRec *seqRec, SRTestRec *itemRec, int type);

// Breakpoint decision before a step.
enum class BreakDecision { Run, Break, Terminate };
BreakDecision DecideBreak(const TXStep &step, int seqId);

// Flow control after step i of a sequence pass: the next step to run and whether the step asked to
// run again (loop) or to end the sequence (stop).
struct FlowAnswer {
    int next;
    bool loop;
    bool stop;
};
FlowAnswer FlowControl(TXStep &step, int i, int result, bool notSkipped);

// ---- Sequences -------------------------------------------------------------------------------------

// Sequence run: callerRec is the calling step's record (none at top level), callerSeqId its sequence
// (-1 at top level). *result receives the sequence's result. Returns the run's status.
int RunSequence(int seqId, SRTestRec *callerRec, int callerSeqId, int mode, int stepNumber, int count,
                int *result);

// Subsequence step stepNumber of sequence callerId, with the step's record and test records.
int RunSubsequenceStep(int callerId, int mode, int stepNumber, SRTestRec *itemRec, TXTestData *data,
                       TXTestError *err);

// ---- Text preconditions and the step results they read ---------------------------------------------

// 1 when the text precondition of step stepNumber holds against Test_PF (an empty text holds).
bool TextPreconditionsHold(int seqId, int stepNumber);
void StoreStepResult(int stepNumber, int result);
void ClearStepResults();

// ---- Calls into parts of the engine that bind, open and evaluate -----------------------------------

// Binds or releases a step for a dynamically loaded run (its functions, or its subsequence).
int BindStep(int seqId, int stepNumber);
int ReleaseStep(int seqId, int stepNumber);
// Binds or releases one sequence-level function.
int BindPrePost(int seqId, int isLoad, int isPre);
int ReleasePrePost(int seqId, int isLoad, int isPre);
// 1 when a sequence-level function is bound already (when the sequence was opened, or directly).
bool PrePostBound(int seqId, int isLoad, int isPre);
// Opens the sequence file a subsequence step names; *seqId := its id.
int OpenSubsequence(const std::string &file, int *seqId);
// The text form of step stepNumber's precondition, with no line prefix (empty when it has none).
std::string PreconditionText(int seqId, int stepNumber);
// 1 when the precondition tree of step stepNumber holds against this pass's results.
bool TreePreconditionsHold(int seqId, int stepNumber, SRTestRec *seqRec);

} // namespace txrun
