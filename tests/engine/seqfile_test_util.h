// Helpers shared by the sequence file tests.
#pragma once

#include "testexec.h"

#include <string>

namespace seqfiletest {

// A sequence id (from TX_NewSequence or TX_LoadSequence) that is unloaded at the end of a test.
class SeqHolder {
  public:
    explicit SeqHolder(int id = -1) : id_(id) {}
    ~SeqHolder() {
        if (id_ > 0)
            TX_UnregisterSequence(id_);
    }
    SeqHolder(const SeqHolder &) = delete;
    SeqHolder &operator=(const SeqHolder &) = delete;
    int *out() { return &id_; }
    int id() const { return id_; }
    TXSequence *rec() const { return TX_FindSequence(id_); }

  private:
    int id_;
};

// A tree in one line: ALL(PASS Warm up@0,ANY(FAIL Sub@2)) with each condition's step index.
std::string TreeText(const PCNode *node);

// Every step of a sequence in one line each: kind, texts, limits, words and flags, preconditions.
std::string StepsText(const TXSequence &seq);

// The whole sequence as text (sequence fields, functions, steps, database options), for comparing
// a sequence with the one read back.
std::string SequenceText(const TXSequence &seq);

// Builds a sequence with every step kind, the four sequence-level functions, nested
// preconditions, changed database options and awkward limits into an empty sequence.
void BuildRichSequence(int seqId);

// Number of loaded sequences (to check that a failed read left none behind).
inline int LoadedCount() {
    return TX_GetNumSeqIds();
}

} // namespace seqfiletest
