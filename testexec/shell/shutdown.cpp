// Leaving the station: the exit command and closing every sequence of the sequence menu.
#include "shell.h"
#include "shell_internal.h"

#include "testexec.h"
#include "ui/userint.h"

#include <set>
#include <string>

namespace {

constexpr const char *kExitTitle = "Exit Test Executive";

enum class SaveAnswer { Yes = 1, No = 2, Cancel = 3 };

SaveAnswer AskToSave(const std::string &fileName) {
    const std::string message =
        fileName.empty()
            ? std::string("An unnamed sequence has not been saved.\nDo you want to save it?")
            : "The following sequence has been changed\n    " + fileName + "\n\nDo you want to save it?";
    const int button = GenericMessagePopup("Save Sequence", message.c_str(), "Yes", "No", "Cancel", nullptr,
                                           0, VAL_GENERIC_POPUP_BTNS_CENTER, VAL_GENERIC_POPUP_BTN1,
                                           VAL_GENERIC_POPUP_BTN1, VAL_GENERIC_POPUP_BTN3);
    if (button == 1)
        return SaveAnswer::Yes;
    if (button == 2)
        return SaveAnswer::No;
    return SaveAnswer::Cancel;
}

// The first entry of the sequence menu (newest first) not yet given up on; -1 when none.
int NextEntry(const std::set<int> &givenUp) {
    for (int n = 1;; ++n) {
        const int seqId = GetNthSeqIdFromSeqMenu(n);
        if (seqId == -1 || !givenUp.count(seqId))
            return seqId;
    }
}

} // namespace

namespace shell {

bool SaveChangesBeforeClosing(int seqId) {
    const SaveAnswer answer = AskToSave(SeqText(seqId, -1, TX_SEQ_ATTR_FILE_NAME));
    if (answer == SaveAnswer::Cancel)
        return false;
    return answer == SaveAnswer::No || TX_SaveSequence(seqId, 0) == 0;
}

} // namespace shell

extern "C" int ExitTestExecutive(void) {
    // Closing the sequences under a run (the calibration run between its steps included) would
    // leave the run working on a freed sequence.
    if (gTxState == TX_STATE_RUNNING || shell::RunActive()) {
        MessagePopup(kExitTitle, "You cannot exit the Test Executive while running a sequence or test.");
        return 0;
    }
    if (TX_CloseAllSequences() != 0 && !ConfirmPopup(kExitTitle, "Are you sure you want to exit?"))
        return 0;
    QuitUserInterface(1);
    return 1;
}

extern "C" int TX_CloseAllSequences(void) {
    gAbortFlag = 0;
    int result = 0;
    // An entry that stays listed after its sequence was closed (the engine refused, or another
    // sequence still holds it) is not tried again, so the walk always ends.
    std::set<int> givenUp;
    for (int seqId = NextEntry(givenUp); seqId != -1; seqId = NextEntry(givenUp)) {
        if (!TX_FindSequence(seqId)) { // the engine no longer knows it
            DeleteFromSeqMenu(seqId);
            if (GetSeqDispIdFromSeqId(seqId) != 0)
                givenUp.insert(seqId);
            continue;
        }
        if (shell::SeqInt(seqId, -1, TX_SEQ_ATTR_RUNNING, 0)) {
            MessagePopup("Close Sequence", "You cannot close a sequence while it is in use");
            return 1;
        }
        const bool mayOfferSave = gLoginLevel == USER_LEVEL_ROOT || gLoginLevel == USER_LEVEL_DEVELOPER;
        if (mayOfferSave && shell::SeqInt(seqId, -1, TX_SEQ_ATTR_MODIFIED, 0)) {
            const SaveAnswer answer = AskToSave(shell::SeqText(seqId, -1, TX_SEQ_ATTR_FILE_NAME));
            if (answer == SaveAnswer::Cancel)
                return 1;
            if (answer == SaveAnswer::Yes) {
                if (TX_SaveSequence(seqId, 0) != 0)
                    return 1;
                continue; // saved: no longer modified, closed on the next turn
            }
        }
        const int loads = shell::SeqInt(seqId, -1, TX_SEQ_ATTR_LOAD_COUNT, 1);
        for (int i = 0; i < loads; ++i) {
            const int status = TX_CloseSequence(seqId, 0, 0);
            if (status < 0)
                result = status;
        }
        if (GetSeqDispIdFromSeqId(seqId) != 0) // still listed
            givenUp.insert(seqId);
    }
    if (result == 0 && !givenUp.empty())
        return 1;
    return result;
}
