// The registry of loaded sequences: ids from 1 that are never reused, newest sequence first.
#include "testexec.h"

#include <cstring>
#include <new>

namespace {

struct SeqListNode {
    int id;
    std::unique_ptr<TXSequence> seq;
};

struct Registry {
    std::vector<SeqListNode> nodes; // newest first
    int nextId = 1;
    // Changed only by a successful TX_FindSequence; removing a sequence leaves it as it is, so it
    // can name one no longer registered.
    int lastFoundId = -1;
};

// Constant-initialised, so that the lookups every engine call makes need no guard.
constinit Registry gRegistry;

Registry &registry() {
    return gRegistry;
}

// The node pointer lasts only until the next insert or erase on the vector.
SeqListNode *findNode(int seqId) {
    for (SeqListNode &n : registry().nodes)
        if (n.id == seqId)
            return &n;
    return nullptr;
}

} // namespace

// Compares addresses, not contents; null or a step outside the steps list, such as one held in a
// pre/post slot, gives 0.
int TXSequence::stepNumber(const TXStep *s) const {
    for (size_t i = 0; s && i < steps.size(); ++i)
        if (steps[i].get() == s)
            return static_cast<int>(i) + 1;
    return 0;
}

// Returns the owning slot itself, possibly empty, so a caller can fill or reset it in place.
std::unique_ptr<TXStep> &TXSequence::prePostSlot(int isLoad, int isPre) {
    if (isLoad)
        return isPre ? loadSeqFunc : unloadSeqFunc;
    return isPre ? preSeqFunc : postSeqFunc;
}

std::unique_ptr<TXSequence> TXNewSequenceRecord(int id, int loadCount) {
    auto seq = std::make_unique<TXSequence>();
    seq->id = id;
    seq->loadCount = loadCount;
    seq->dbInfo = std::make_unique<TXDBInfo>();
    DBInitOptions(seq->dbInfo.get());
    return seq;
}

// Frees the old record, so pointers to it or its steps go stale; the node's id stays, and the new
// record's own id is not adjusted.
int TX_ReplaceSequenceRec(int seqId, std::unique_ptr<TXSequence> record) {
    SeqListNode *node = findNode(seqId);
    if (!node || !record)
        return -1;
    node->seq = std::move(record);
    return 1;
}

extern "C" int TX_NewSequence(void) {
    Registry &r = registry();
    try {
        auto seq = TXNewSequenceRecord(r.nextId, 1);
        r.nodes.insert(r.nodes.begin(), SeqListNode{r.nextId, std::move(seq)});
    } catch (const std::bad_alloc &) {
        return TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
    }
    // The id advances only after the insert, so a failed allocation uses none up.
    return r.nextId++;
}

extern "C" int TX_GetNumSeqIds(void) {
    return static_cast<int>(registry().nodes.size());
}

// Positions shift with each new sequence: with ids 1, 2 and 3 registered, n = 1 gives 3 and n = 3
// gives 1.
extern "C" int TX_GetNthSeqId(int n) {
    const auto &nodes = registry().nodes;
    if (n < 1 || n > static_cast<int>(nodes.size()))
        return TX_ERR_NO_SEQUENCE;
    return nodes[n - 1].id;
}

// The record sits behind a unique_ptr, so the pointer survives list changes until this sequence is
// replaced or unregistered.
extern "C" TXSequence *TX_FindSequence(int seqId) {
    SeqListNode *node = findNode(seqId);
    if (!node)
        return nullptr;
    registry().lastFoundId = seqId;
    return node->seq.get();
}

// Matches case exactly, unlike TX_IsSequenceLoadedSized; the newest of equal names wins, and
// lastFoundId is untouched.
extern "C" TXSequence *TX_FindSequenceByFile(const char *fileName, int *seqId) {
    if (seqId)
        *seqId = -1;
    if (!fileName)
        return nullptr;
    for (SeqListNode &n : registry().nodes) {
        if (n.seq->fileName && *n.seq->fileName == fileName) {
            if (seqId)
                *seqId = n.id;
            return n.seq.get();
        }
    }
    return nullptr;
}

// Ignores loadCount; TX_ReleaseSequence does that counting.
extern "C" int TX_UnregisterSequence(int seqId) {
    auto &nodes = registry().nodes;
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        if (it->id == seqId) {
            nodes.erase(it);
            return 1;
        }
    }
    return -1;
}

extern "C" int TX_GetLastSeqId(void) {
    return registry().lastFoundId;
}
