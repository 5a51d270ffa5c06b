// Saving a sequence to its file or a copy of it elsewhere, with the save dialog, the overwrite
// question and the saved event.
#include "open_save_support.h"
#include "sequence_open.h"
#include "ui/userint.h"

#include <new>
#include <optional>
#include <string>

using opensave::WaitCursorOff;

namespace {

// Asks where to save. Empty when the operator cancelled.
std::string AskForSaveFile() {
    std::string chosen;
    WaitCursorOff cursor;
    const int selected = FileSelectPopup(opensave::DefaultDirectory(), "*.squ", "*.squ", "Save Test Sequence",
                                         VAL_SAVE_BUTTON, 0, 1, 1, 1, &chosen);
    if (selected != VAL_EXISTING_FILE_SELECTED && selected != VAL_NEW_FILE_SELECTED)
        return {};
    return chosen;
}

// Whether a save may write over path: yes when it does not exist or the operator agrees.
bool MayOverwrite(const std::string &path) {
    if (!opensave::FileIsThere(path))
        return true;
    WaitCursorOff cursor;
    const std::string question = "The file '" + path + "' already exists.\n  Do you want to overwrite it?";
    return ConfirmPopup("Save Test Sequence", question.c_str()) == 1;
}

int SaveSequence(int seqId, short confirmOverwrite) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (seq == nullptr)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
    std::string path = seq->fileName.value_or("");
    if (path.empty()) {
        path = AskForSaveFile();
        if (path.empty())
            return TX_WARN_SAVE_CANCELLED;
    } else if (confirmOverwrite && !MayOverwrite(path)) {
        return TX_WARN_SAVE_CANCELLED;
    }
    const int status = TX_SaveSequenceFile(path.c_str(), seqId);
    if (status != 0)
        return status;
    // Only a file that was written becomes the sequence's file.
    if ((seq = TX_FindSequence(seqId)) != nullptr)
        seq->fileName = path;
    opensave::RaiseFileEvent(TX_EVENT_SAVED, seqId, 8);
    return 0;
}

int SaveSequenceCopy(int seqId, const char *fileName, short confirmOverwrite) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (seq == nullptr)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
    std::string path = fileName != nullptr ? fileName : "";
    if (path.empty()) {
        path = AskForSaveFile();
        if (path.empty())
            return TX_WARN_SAVE_CANCELLED;
    } else if (confirmOverwrite && !MayOverwrite(path)) {
        return TX_WARN_SAVE_CANCELLED;
    }
    if ((seq = TX_FindSequence(seqId)) == nullptr)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
    const std::optional<std::string> ownName = seq->fileName;
    const int modified = seq->modified;
    seq->fileName = path; // the saved event sees the copy's name
    int status = TX_SaveSequenceFile(path.c_str(), seqId);
    if ((seq = TX_FindSequence(seqId)) != nullptr)
        seq->modified = modified; // the sequence's own file was not written
    const bool written = status == 0;
    if (written) {
        const int answer = opensave::RaiseFileEvent(TX_EVENT_SAVED, seqId, 8);
        if (answer < 0)
            status = answer;
    }
    // A sequence without a file name keeps the copy's name, but only when the copy was written.
    const bool hadName = ownName && !ownName->empty();
    if ((seq = TX_FindSequence(seqId)) != nullptr && (hadName || !written))
        seq->fileName = ownName;
    return status;
}

} // namespace

extern "C" {

int TX_SaveSequence(int seqId, short confirmOverwrite) {
    try {
        return SaveSequence(seqId, confirmOverwrite);
    } catch (const std::bad_alloc &) {
        return TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
    }
}

int TX_SaveSequenceCopy(int seqId, const char *fileName, short confirmOverwrite) {
    try {
        return SaveSequenceCopy(seqId, fileName, confirmOverwrite);
    } catch (const std::bad_alloc &) {
        return TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
    }
}

} // extern "C"
