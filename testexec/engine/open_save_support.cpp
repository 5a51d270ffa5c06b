// Helpers shared by opening, binding, closing, saving and path fixing of sequences.
#include "open_save_support.h"
#include "engine_attributes.h"
#include "toolbox/toolbox.h"
#include "ui/userint.h"

namespace opensave {

// SetWaitCursor returns the earlier state, which is kept for the destructor. In nested objects the
// inner one saves and restores 0, so only the outermost turns the cursor back on.
WaitCursorOff::WaitCursorOff() : previous_(SetWaitCursor(0)) {}

WaitCursorOff::~WaitCursorOff() {
    // A zero or negative earlier value leaves the cursor off.
    SetWaitCursor(previous_ > 0 ? 1 : 0);
}

bool HasSeqFunction(TXSequence &seq, int isLoad, int isPre) {
    const TXStep *rec = seq.prePostSlot(isLoad, isPre).get();
    return rec != nullptr && !rec->file.empty() && !rec->function.empty();
}

short EffectiveLoadMode(const TXSequence &seq, short loadMode) {
    return loadMode == 0 ? seq.loadMode : loadMode;
}

bool FileIsThere(const std::string &path) {
    // Only a result of exactly 1 counts as present.
    return !path.empty() && FileExists(path.c_str(), nullptr) == 1;
}

const char *DefaultDirectory() {
    return gTXDefaultDirectory != nullptr ? gTXDefaultDirectory : "";
}

int RaiseFileEvent(int event, int seqId, int mode) {
    // Any event other than opened or saved goes to the closing callback.
    TXRunCallback callback = event == TX_EVENT_OPENED  ? gTXRunOptions.openedCallback
                             : event == TX_EVENT_SAVED ? gTXRunOptions.savedCallback
                                                       : gTXRunOptions.closingCallback;
    return callback != nullptr ? callback(event, seqId, mode, 0) : 0;
}

} // namespace opensave
