// Fixing the stored paths of a sequence file that was opened from another folder than the one it
// was saved in: paths into the old folder move to the new one; for every other path the operator
// is asked once per run which folder to use.
#include "engine_attributes.h"
#include "open_save_support.h"
#include "sequence_open.h"
#include "ui/userint.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

using opensave::WaitCursorOff;

namespace {

// Longest path a fixed path may have; a longer result keeps the old path rather than a cut one.
constexpr size_t kMaxFixedPath = 259;

struct EngineText {
    void operator()(char *text) const { TX_Free(text); }
};

std::string FolderOf(const std::string &path) {
    std::unique_ptr<char, EngineText> dir(TX_GetFileDir(path.c_str()));
    return dir ? dir.get() : "";
}

std::string NameOf(const std::string &path) {
    std::unique_ptr<char, EngineText> name(TX_GetBaseFileName(path.c_str()));
    return name ? name.get() : path;
}

// An object file or library of the older build takes the extension the loader knows it by.
std::string NormaliseExtension(std::string path) {
    const size_t point = path.rfind('.');
    if (point == std::string::npos)
        return path;
    const std::string ext = path.substr(point);
    if (TX_StrICmp(ext.c_str(), ".o") == 0)
        path.replace(point, std::string::npos, ".obj");
    else if (TX_StrICmp(ext.c_str(), ".a") == 0)
        path.replace(point, std::string::npos, ".lib");
    return path;
}

// One run of path fixing with its memo of the operator's answers.
class PathFixer {
  public:
    PathFixer(std::string oldFolder, std::string newFolder)
        : oldFolder_(std::move(oldFolder)), newFolder_(std::move(newFolder)) {}

    std::string fix(const std::string &path) {
        const std::string folder = FolderOf(path);
        if (folder.empty())
            return path; // a bare file name
        if (TX_StrICmp(folder.c_str(), oldFolder_.c_str()) == 0)
            return checked(path, inNewFolder(path));
        for (const Answer &answer : memo_)
            if (TX_StrICmp(answer.oldPath.c_str(), path.c_str()) == 0)
                return answer.newPath;
        std::string fixed = checked(path, ask(path));
        try {
            memo_.push_back({path, fixed});
        } catch (const std::bad_alloc &) {
            // Without the memo entry the operator may be asked about this path again.
        }
        return fixed;
    }

  private:
    struct Answer {
        std::string oldPath;
        std::string newPath;
    };

    std::string inNewFolder(const std::string &path) const {
        return NormaliseExtension(newFolder_ + NameOf(path));
    }

    static std::string checked(const std::string &oldPath, std::string fixed) {
        return fixed.size() > kMaxFixedPath ? oldPath : fixed;
    }

    std::string ask(const std::string &path) {
        const std::string name = NameOf(path);
        const std::string text = "The file " + name + " cannot be found in either,\n    " + oldFolder_ +
                                 "\n or\n    " + newFolder_;
        int button;
        {
            WaitCursorOff cursor;
            // Keeping the path is the answer that changes nothing: it has the focus, Enter and Escape.
            button =
                GenericMessagePopup("Fixing Paths", text.c_str(), "Keep old\ndirectory", "Use new\ndirectory",
                                    "Browse\nfor file", nullptr, 0, VAL_GENERIC_POPUP_BTNS_CENTER,
                                    VAL_GENERIC_POPUP_BTN1, VAL_GENERIC_POPUP_BTN1, VAL_GENERIC_POPUP_BTN1);
        }
        if (button == VAL_GENERIC_POPUP_BTN2)
            return inNewFolder(path);
        if (button == VAL_GENERIC_POPUP_BTN3)
            return browse(path, name);
        return path;
    }

    static std::string browse(const std::string &path, const std::string &name) {
        const std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : "";
        const char *pattern = TX_StrICmp(ext.c_str(), ".rpt") == 0 ? "*.rpt" : "*.obj;*.lib;*.c;*.squ";
        const std::string title = "Browse for File: " + name;
        std::string chosen;
        WaitCursorOff cursor;
        const int selected = FileSelectPopup(opensave::DefaultDirectory(), name.c_str(), pattern,
                                             title.c_str(), VAL_OK_BUTTON, 0, 0, 1, 0, &chosen);
        if (selected != VAL_EXISTING_FILE_SELECTED && selected != VAL_NEW_FILE_SELECTED)
            return path;
        return chosen;
    }

    std::string oldFolder_;
    std::string newFolder_;
    std::vector<Answer> memo_;
};

void FixIfSet(PathFixer &fixer, std::string &path) {
    if (!path.empty())
        path = fixer.fix(path);
}

// Saves the fixed sequence as engine attribute 568 says; true when it was written.
bool SaveAfterFix(int seqId, const std::string &newPath) {
    int save = gTXSaveAfterFixPaths;
    if (save == 2) {
        WaitCursorOff cursor;
        const std::string question = "The paths for the following sequence file have been updated:\n   " +
                                     newPath + "\n\nDo you want to save the updates?";
        save = ConfirmPopup("Sequence Paths Updated", question.c_str());
    }
    return save == 1 && TX_SaveSequence(seqId, 0) == 0;
}

void FixSequencePaths(int seqId, const std::string &newPath) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (seq == nullptr) {
        TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
        return;
    }
    PathFixer fixer(FolderOf(seq->fileName.value_or("")), FolderOf(newPath));
    // The questions are modal, so nothing else changes the sequence while they are open.
    for (const std::unique_ptr<TXStep> &step : seq->steps) {
        if (step->kind == TX_STEP_GOTO)
            continue;
        seq->currentStep = step.get();
        step->file = fixer.fix(step->file);
        FixIfSet(fixer, step->setupFile);
        FixIfSet(fixer, step->cleanupFile);
    }
    for (auto [isLoad, isPre] : {std::pair{0, 1}, std::pair{0, 0}, std::pair{1, 1}, std::pair{1, 0}})
        if (TXStep *rec = seq->prePostSlot(isLoad, isPre).get())
            FixIfSet(fixer, rec->file);
    if (seq->reportFile)
        FixIfSet(fixer, *seq->reportFile);
    seq->fileName = newPath;
    if (!SaveAfterFix(seqId, newPath)) {
        // What is in memory now differs from every file: the shell offers to save it.
        if ((seq = TX_FindSequence(seqId)) != nullptr)
            seq->modified = 1;
    }
}

} // namespace

extern "C" void TX_FixSequencePaths(int seqId, const char *newPath) {
    if (newPath == nullptr) {
        TX_ReportEngineError(TX_ERR_ILLEGAL_POINTER);
        return;
    }
    try {
        FixSequencePaths(seqId, newPath);
    } catch (const std::bad_alloc &) {
        TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
    }
}
