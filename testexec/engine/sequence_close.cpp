// Closing one load of a sequence: the closing event, the unload-sequence cleanup at the last load,
// and the release of its functions and of the load.
#include "engine_attributes.h"
#include "module_binding.h"
#include "open_save_support.h"
#include "sequence_open.h"

#include <algorithm>
#include <vector>

namespace {

// Sequences whose TX_CloseSequence is in progress.
std::vector<int> sClosing;

class ClosingSequence {
  public:
    explicit ClosingSequence(int seqId) { sClosing.push_back(seqId); }
    ~ClosingSequence() { sClosing.pop_back(); }
    ClosingSequence(const ClosingSequence &) = delete;
    ClosingSequence &operator=(const ClosingSequence &) = delete;
};

// Binds and, at the last load, runs the unload-sequence cleanup. 0, a warning, or the negative
// code that ends the close early (the function is released again after a failed run).
int RunUnloadCleanup(int seqId) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (seq == nullptr || !opensave::HasSeqFunction(*seq, 1, 0))
        return 0;
    const int loads = seq->loadCount;
    int status = TX_LoadSeqPrePostTest(seqId, 1, 0);
    if (status != 0 || loads != 1)
        return status;
    int result = 0;
    status = TX_RunSeqChangeTest(seqId, TX_RUN_UNLOAD_CLEANUP, 1, &result);
    if (status < 0)
        TX_ReleaseSeqPrePostTest(seqId, 1, 0);
    return status;
}

// Releases the load-sequence setup bound at open time and the unload-sequence cleanup.
void ReleaseLoadFunctions(int seqId, short loadMode) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (seq == nullptr)
        return;
    if (loadMode != TX_LOAD_DYNAMIC && opensave::HasSeqFunction(*seq, 1, 1))
        TX_ReleaseSeqPrePostTest(seqId, 1, 1);
    if (opensave::HasSeqFunction(*seq, 1, 0))
        TX_ReleaseSeqPrePostTest(seqId, 1, 0);
}

} // namespace

bool opensave::IsClosing(int seqId) {
    return std::find(sClosing.begin(), sClosing.end(), seqId) != sClosing.end();
}

extern "C" int TX_CloseSequence(int seqId, short loadMode, short noUnloadCleanup) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (seq == nullptr)
        return 0;
    if (seq->running)
        return TX_ERR_SEQ_RUNNING;
    loadMode = opensave::EffectiveLoadMode(*seq, loadMode);
    ClosingSequence closing(seqId);
    opensave::RaiseFileEvent(TX_EVENT_CLOSING, seqId, TX_RUN_UNLOAD_CLEANUP);
    if (TX_FindSequence(seqId) == nullptr)
        return 0; // the callback closed it already

    int cleanup = 0;
    if (!noUnloadCleanup) {
        cleanup = RunUnloadCleanup(seqId);
        if (cleanup >= 0)
            ReleaseLoadFunctions(seqId, loadMode);
    }
    const int released = TX_ReleaseSequenceAndTests(seqId, loadMode);
    return released != 0 ? released : cleanup;
}
