// Small pieces shared by opening, binding, closing, saving and path fixing of sequences.
#pragma once

#include "testexec.h"

#include <string>

namespace opensave {

// Turns the wait cursor off for the life of the object and puts the earlier state back.
class WaitCursorOff {
  public:
    WaitCursorOff();
    ~WaitCursorOff();
    WaitCursorOff(const WaitCursorOff &) = delete;
    WaitCursorOff &operator=(const WaitCursorOff &) = delete;

  private:
    int previous_;
};

// Result of a call that goes on after failures: the first negative code, else the last warning.
class Outcome {
  public:
    void add(int status) {
        if (status < 0 && error_ == 0)
            error_ = status;
        else if (status > 0)
            warning_ = status;
    }
    int error() const { return error_; }
    int value() const { return error_ != 0 ? error_ : warning_; }

  private:
    int error_ = 0;
    int warning_ = 0;
};

// A sequence-level function counts when both its file name and its function name are set.
bool HasSeqFunction(TXSequence &seq, int isLoad, int isPre);
// The load mode a call works with: the argument, or the sequence's own for 0.
short EffectiveLoadMode(const TXSequence &seq, short loadMode);
// 1 when path names an existing regular file.
bool FileIsThere(const std::string &path);
// gTXDefaultDirectory, or an empty text.
const char *DefaultDirectory();
// Raises an opened, saved or closing event through its slot (when set); returns the callback's
// value, 0 without a callback.
int RaiseFileEvent(int event, int seqId, int mode);
// 1 while TX_CloseSequence of seqId is in progress (a cycle of subsequences leads back to it).
bool IsClosing(int seqId);

} // namespace opensave
