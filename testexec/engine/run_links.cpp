// The run engine's calls into the parts of the engine that bind functions, open sequence files and
// keep the precondition trees.
//
// Opening a sequence file and binding a step together with its subsequence are the
// sequence-opening calls (sequence_open.h).
#include "module_binding.h"
#include "run_internal.h"
#include "sequence_open.h"

namespace txrun {

namespace {

int LastResultOfPass(void *passRecord, int stepNumber) {
    return SR_GetLastTestResult(static_cast<SRTestRec *>(passRecord), stepNumber);
}

} // namespace

int BindStep(int seqId, int stepNumber) {
    return TX_LoadTestOrSubseq(seqId, stepNumber);
}

int ReleaseStep(int seqId, int stepNumber) {
    return TX_ReleaseTestOrSubseq(seqId, stepNumber);
}

int BindPrePost(int seqId, int isLoad, int isPre) {
    return TX_LoadSeqPrePostTest(seqId, isLoad, isPre);
}

int ReleasePrePost(int seqId, int isLoad, int isPre) {
    return TX_ReleaseSeqPrePostTest(seqId, isLoad, isPre);
}

bool PrePostBound(int seqId, int isLoad, int isPre) {
    TXSequence *seq = TX_FindSequence(seqId);
    const TXStep *rec = seq ? seq->prePostSlot(isLoad, isPre).get() : nullptr;
    return rec && (isPre ? rec->setupFunc : rec->cleanupFunc) != nullptr;
}

int OpenSubsequence(const std::string &file, int *seqId) {
    *seqId = -1;
    return TX_OpenSequence(file.c_str(), 0, 0, seqId);
}

std::string PreconditionText(int seqId, int stepNumber) {
    const char *text = TX_GetTestPreconditions(seqId, stepNumber - 1, "");
    return text ? std::string(text) : std::string();
}

bool TreePreconditionsHold(int seqId, int stepNumber, SRTestRec *seqRec) {
    return PC_EvalPreconditions(LastResultOfPass, seqRec, PC_GetTestPreConditions(seqId, stepNumber - 1)) !=
           0;
}

} // namespace txrun
