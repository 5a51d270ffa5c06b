// Opening a sequence file: the file dialog, reading, the moved-file and old-binary-file questions,
// binding its functions, the load-sequence setup and the opened event.
#include "sequence_open.h"
#include "engine_attributes.h"
#include "module_binding.h"
#include "open_save_support.h"
#include "ui/userint.h"

#include <filesystem>
#include <new>
#include <string>
#include <vector>

using opensave::Outcome;
using opensave::WaitCursorOff;

namespace {

// Files whose TX_OpenSequence is in progress, outermost first. A subsequence that leads back to
// one of them would open it again without end.
std::vector<std::string> sOpening;

bool IsBeingOpened(const std::string &path) {
    for (const std::string &open : sOpening) {
        std::error_code ec;
        if (open == path || std::filesystem::equivalent(open, path, ec))
            return true;
    }
    return false;
}

class OpeningFile {
  public:
    explicit OpeningFile(const std::string &path) { sOpening.push_back(path); }
    ~OpeningFile() { sOpening.pop_back(); }
    OpeningFile(const OpeningFile &) = delete;
    OpeningFile &operator=(const OpeningFile &) = delete;
};

// Asks for a sequence file to load. Empty when the operator chose no existing file.
std::string AskForSequenceFile() {
    std::string chosen;
    int selected;
    {
        WaitCursorOff cursor;
        selected = FileSelectPopup(opensave::DefaultDirectory(), "*.squ", "*.squ", "Load Test Sequence",
                                   VAL_LOAD_BUTTON, 0, 1, 1, 0, &chosen);
    }
    ProcessSystemEvents();
    if (selected != VAL_EXISTING_FILE_SELECTED || !opensave::FileIsThere(chosen))
        return {};
    return chosen;
}

// A file read from another place than the one it was saved at: asks (or takes the engine setting)
// and fixes its paths. True when the paths were fixed.
bool HandleMovedFile(int seqId, const std::string &path) {
    int answer = gTXFixSequencePaths;
    if (answer == 2)
        answer = ConfirmPopup("Sequence Moved Warning", ("The following sequence has moved since it was last "
                                                         "saved:\n   " +
                                                         path + "\n\n Do you want to update its paths?\n")
                                                            .c_str());
    if (answer != 1)
        return false;
    TX_FixSequencePaths(seqId, path.c_str());
    if (TXSequence *seq = TX_FindSequence(seqId))
        seq->fileName = path;
    return true;
}

// Offers to rewrite a sequence read from an old binary file as a text sequence file at the path
// it was opened from.
void OfferTextForm(int seqId, const std::string &path) {
    int yes;
    {
        WaitCursorOff cursor;
        yes = ConfirmPopup(
            "Binary Sequence File",
            (path + " is an old style binary sequence file.\nSave as ASCII sequence file now?").c_str());
    }
    if (!yes)
        return;
    // The question names the opened file: that is the file to rewrite, not a stored older path.
    if (TXSequence *seq = TX_FindSequence(seqId))
        seq->fileName = path;
    TX_SaveSequence(seqId, 0);
}

// Reads the file into a sequence (or adds a load to the one already loaded from it) and binds it.
int LoadFile(const std::string &path, short loadMode, int *seqId) {
    int warning = 0;
    int status = TX_LoadSequence(path.c_str(), seqId);
    if (status < 0)
        return status;
    warning = status;
    TXSequence *seq = TX_FindSequence(*seqId);
    if (seq == nullptr)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, *seqId);
    loadMode = opensave::EffectiveLoadMode(*seq, loadMode);
    bool fixed = false;
    if (TX_StrICmp(seq->fileName.value_or("").c_str(), path.c_str()) != 0)
        fixed = HandleMovedFile(*seqId, path);
    seq = TX_FindSequence(*seqId);
    if (!fixed && seq != nullptr && seq->legacyFile)
        OfferTextForm(*seqId, path);
    status = TX_LoadTests(*seqId, loadMode);
    return status != 0 ? status : warning;
}

// Binds and, at the first load, runs the load-sequence setup function.
int RunLoadSetup(int seqId, short loadMode) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (seq == nullptr || !opensave::HasSeqFunction(*seq, 1, 1))
        return 0;
    const bool dynamic = opensave::EffectiveLoadMode(*seq, loadMode) == TX_LOAD_DYNAMIC;
    const int loads = seq->loadCount;
    int warning = 0;
    int status = TX_LoadSeqPrePostTest(seqId, 1, 1);
    if (status < 0)
        return status;
    if (status > 0) {
        warning = status; // not bound: not run
    } else if (loads == 1) {
        int result = 0;
        status = TX_RunSeqChangeTest(seqId, TX_RUN_LOAD_SETUP, 1, &result);
        if (status < 0) {
            if (dynamic)
                TX_ReleaseSeqPrePostTest(seqId, 1, 1);
            return status;
        }
        if (status > 0)
            warning = status;
    }
    if (dynamic) {
        status = TX_ReleaseSeqPrePostTest(seqId, 1, 1);
        if (status > 0)
            warning = status;
    }
    return warning;
}

int OpenFile(const std::string &path, short loadMode, short noLoadSetup, int *seqId) {
    Outcome outcome;
    outcome.add(LoadFile(path, loadMode, seqId));
    if (outcome.error() != 0)
        return outcome.error();
    if (!noLoadSetup)
        outcome.add(RunLoadSetup(*seqId, loadMode));
    return outcome.value();
}

} // namespace

extern "C" int TX_OpenSequence(const char *fileName, short loadMode, short noLoadSetup, int *seqId) {
    if (fileName == nullptr || seqId == nullptr)
        return TX_ReportEngineError(TX_ERR_ILLEGAL_POINTER);
    *seqId = -1;
    int result;
    try {
        std::string path = fileName;
        if (path.empty()) {
            path = AskForSequenceFile();
            if (path.empty())
                return 0;
        } else if (!opensave::FileIsThere(path)) {
            TX_ReportEngineError(TX_WARN_OPEN_FILE, path.c_str());
            return TX_WARN_LOAD;
        }
        if (IsBeingOpened(path))
            return TX_ReportEngineError(TX_ERR_RECURSION);
        OpeningFile opening(path);
        result = OpenFile(path, loadMode, noLoadSetup, seqId);
    } catch (const std::bad_alloc &) {
        result = TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
    }
    // Also after a failure: a sequence that was made stays loaded, and the shell learns of it.
    if (*seqId > 0)
        opensave::RaiseFileEvent(TX_EVENT_OPENED, *seqId, TX_RUN_LOAD_SETUP);
    return result;
}
