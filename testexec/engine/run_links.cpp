// The run engine's calls into the parts of the engine that bind functions, open sequence files and
// keep the precondition trees.
//
// Opening a sequence file and binding a step with its subsequence belong to the sequence-opening
// calls; until a program links them in, a dynamically loaded step binds through TX_LoadTest and a
// subsequence that is not loaded cannot be opened (-36).
#include "run_internal.h"

extern "C" {
int TX_OpenSequence(char *fileName, short loadMode, short noLoadSetup, int *seqId) __attribute__((weak));
int TX_LoadTestOrSubseq(int seqId, int stepNum) __attribute__((weak));
int TX_ReleaseTestOrSubseq(int seqId, int stepNum) __attribute__((weak));
// In flight: binding and preconditions.
int TX_LoadTest(int seqId, int stepNum) __attribute__((weak));
int TX_ReleaseTest(int seqId, int stepNum) __attribute__((weak));
int TX_LoadSeqPrePostTest(int seqId, int isLoad, int isPre) __attribute__((weak));
int TX_ReleaseSeqPrePostTest(int seqId, int isLoad, int isPre) __attribute__((weak));
const char *TX_GetTestPreconditions(int seqId, int stepIndex, const char *linePrefix) __attribute__((weak));
PCNode *PC_GetTestPreConditions(int seqId, int stepIndex) __attribute__((weak));
int PC_EvalPreconditions(int (*resultFn)(void *, int), void *context, const PCNode *tree)
    __attribute__((weak));
}

namespace txrun {

namespace {

int LastResultOfPass(void *passRecord, int stepNumber) {
    return SR_GetLastTestResult(static_cast<SRTestRec *>(passRecord), stepNumber);
}

} // namespace

int BindStep(int seqId, int stepNumber) {
    if (TX_LoadTestOrSubseq)
        return TX_LoadTestOrSubseq(seqId, stepNumber);
    return TX_LoadTest ? TX_LoadTest(seqId, stepNumber) : 0;
}

int ReleaseStep(int seqId, int stepNumber) {
    if (TX_ReleaseTestOrSubseq)
        return TX_ReleaseTestOrSubseq(seqId, stepNumber);
    return TX_ReleaseTest ? TX_ReleaseTest(seqId, stepNumber) : 0;
}

int BindPrePost(int seqId, int isLoad, int isPre) {
    return TX_LoadSeqPrePostTest ? TX_LoadSeqPrePostTest(seqId, isLoad, isPre) : 0;
}

int ReleasePrePost(int seqId, int isLoad, int isPre) {
    return TX_ReleaseSeqPrePostTest ? TX_ReleaseSeqPrePostTest(seqId, isLoad, isPre) : 0;
}

int OpenSubsequence(const std::string &file, int *seqId) {
    *seqId = -1;
    if (!TX_OpenSequence)
        return TX_ReportEngineError(TX_ERR_OPEN_FILE, file.c_str());
    std::string name = file;
    return TX_OpenSequence(name.data(), 0, 0, seqId);
}

std::string PreconditionText(int seqId, int stepNumber) {
    const char *text = TX_GetTestPreconditions ? TX_GetTestPreconditions(seqId, stepNumber - 1, "") : nullptr;
    return text ? std::string(text) : std::string();
}

bool TreePreconditionsHold(int seqId, int stepNumber, SRTestRec *seqRec) {
    if (!PC_GetTestPreConditions || !PC_EvalPreconditions)
        return true;
    return PC_EvalPreconditions(LastResultOfPass, seqRec, PC_GetTestPreConditions(seqId, stepNumber - 1)) !=
           0;
}

} // namespace txrun
