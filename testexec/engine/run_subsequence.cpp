// A subsequence step: its subsequence runs as a nested sequence run under the step's record, with the
// report file and database options the step's inheritance modes give it for the length of the run.
#include "run_internal.h"

#include <memory>
#include <optional>
#include <string>

namespace txrun {

namespace {

// Applies a subsequence step's report and database inheritance to the subsequence and puts back what
// it replaced when the scope ends, on success and on failure.
class InheritanceScope {
  public:
    InheritanceScope(int subId, const TXSequence &caller, const TXStep &step, TXSequence &sub)
        : subId_(subId) {
        if (step.reportMode == TX_INHERIT_PARENT || step.reportMode == TX_INHERIT_SUPPRESS) {
            report_ = SavedReport{sub.reportFile, sub.reportLock, sub.reportMode};
            if (step.reportMode == TX_INHERIT_PARENT) {
                sub.reportFile = caller.reportFile;
                sub.reportLock = caller.reportLock;
                sub.reportMode = caller.reportMode;
            } else {
                sub.reportFile = std::string();
                sub.reportLock = 1;
            }
        }
        if (step.dbMode == TX_INHERIT_PARENT || step.dbMode == TX_INHERIT_SUPPRESS) {
            std::unique_ptr<TXDBInfo> replacement;
            if (step.dbMode == TX_INHERIT_PARENT && caller.dbInfo)
                replacement = std::make_unique<TXDBInfo>(*caller.dbInfo);
            savedDb_ = std::move(sub.dbInfo);
            sub.dbInfo = std::move(replacement);
            dbReplaced_ = true;
        }
    }
    ~InheritanceScope() {
        TXSequence *sub = TX_FindSequence(subId_);
        if (!sub)
            return;
        if (report_) {
            sub->reportFile = std::move(report_->file);
            sub->reportLock = report_->lock;
            sub->reportMode = report_->mode;
        }
        if (dbReplaced_)
            sub->dbInfo = std::move(savedDb_);
    }
    InheritanceScope(const InheritanceScope &) = delete;
    InheritanceScope &operator=(const InheritanceScope &) = delete;

  private:
    struct SavedReport {
        std::optional<std::string> file;
        short lock;
        short mode;
    };
    int subId_;
    std::optional<SavedReport> report_;
    std::unique_ptr<TXDBInfo> savedDb_;
    bool dbReplaced_ = false;
};

// The forced results of a step's run mode; false for a normal step.
bool ForcedResult(short runMode, int &result) {
    switch (runMode) {
    case TX_RUNMODE_FORCE_PASS:
        result = TX_RESULT_PASS;
        return true;
    case TX_RUNMODE_FORCE_FAIL:
        result = TX_RESULT_FAIL;
        return true;
    case TX_RUNMODE_FORCE_SKIP:
        result = TX_RESULT_SKIP;
        return true;
    default:
        return false;
    }
}

// The id of the step's subsequence, opening its sequence file when it is not loaded.
int SubsequenceOf(int callerId, int stepNumber, int &subId) {
    TXStep *step = TX_FindSequence(callerId)->step(stepNumber);
    subId = step->subsequence;
    if (subId > 0 && TX_FindSequence(subId))
        return 0;
    const std::string file = step->file;
    int opened = -1;
    const int status = OpenSubsequence(file, &opened);
    if (status < 0)
        return status;
    TXSequence *caller = TX_FindSequence(callerId);
    if (!caller || !caller->step(stepNumber))
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, callerId);
    caller->step(stepNumber)->subsequence = opened;
    subId = opened;
    return TX_FindSequence(subId) ? 0 : TX_ReportEngineError(TX_ERR_NO_SEQUENCE, subId);
}

} // namespace

int RunSubsequenceStep(int callerId, int mode, int stepNumber, SRTestRec *itemRec, TXTestData *data,
                       TXTestError *err) {
    int forced = TX_RESULT_PASS;
    if (ForcedResult(TX_FindSequence(callerId)->step(stepNumber)->runMode, forced)) {
        data->result = forced;
        return 0;
    }
    int subId = -1;
    if (int status = SubsequenceOf(callerId, stepNumber, subId))
        return status;

    TXSequence &caller = *TX_FindSequence(callerId);
    TXSequence &sub = *TX_FindSequence(subId);
    const TXStep &step = *caller.step(stepNumber);
    // Put back afterwards (-1 unless the subsequence is already running somewhere, which the run refuses).
    const int savedParent = sub.parentSeq;
    sub.parentSeq = callerId;
    int status = 0;
    {
        InheritanceScope inheritance(subId, caller, step, sub);
        int failed = 0;
        TX_SetCurrTest(callerId, stepNumber);
        status = TX_RunPreTest(callerId, data, err, &failed);
        if (status == 0 && !failed) {
            int subResult = data->result;
            status = RunSequence(subId, itemRec, callerId, mode, stepNumber, 1, &subResult);
            data->result = subResult;
            // The step's cleanup acts on the calling sequence's current step, which is this step.
            if (TX_SetCurrTest(callerId, stepNumber) == 0) {
                const int cleanup = TX_RunPostTest(callerId, data, err, &failed);
                if (status == 0)
                    status = cleanup;
            }
        }
    }
    if (TXSequence *stillSub = TX_FindSequence(subId))
        stillSub->parentSeq = savedParent;
    return status;
}

} // namespace txrun
