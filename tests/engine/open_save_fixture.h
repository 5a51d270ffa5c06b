// Fixture of the tests of opening, closing, saving and path fixing: a built-in module whose
// load-sequence setup and unload-sequence cleanup count their runs, the opened, saved and closing
// events as they come, sequence files written into a temporary folder, and a popup responder.
#pragma once

#include "temp_dir.h"
#include "testexec.h"
#include "ui/ui_testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace opensavetest {

// The built-in module of these tests, named by its base name from any folder.
inline constexpr const char *kModule = "OpenSave Module.obj";

struct FileEvent {
    int event;
    int seqId;
    int mode;
    int resultId;
    bool operator==(const FileEvent &) const = default;
};

// What the module's functions did and how they answer.
struct ModuleState {
    int loadSetupRuns = 0;
    int unloadCleanupRuns = 0;
    int loadSetupResult = 1; // 0 makes the function fail
    int unloadCleanupResult = 1;
};

class OpenSaveTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a sequence built by build(seqId) to storedPath (its stored file name), then moves the
    // file to path when path differs. Returns path.
    std::string writeSequence(const std::string &path, const std::function<void(int)> &build,
                              const std::string &storedPath = "");
    // Opens a file with the sequence's own load mode; the id, or -1.
    int open(const std::string &path, int *status = nullptr, short loadMode = 0, short noLoadSetup = 0);
    // Events of one kind that came so far.
    std::vector<FileEvent> eventsOf(int event) const;

    testsupport::TempDir dir;
    ui_testing::PopupResponder popups;
    std::vector<FileEvent> events;
    ModuleState module;
    int savedCallbackResult = 0;
};

// Steps and functions for building sequences (in the sequence's current position).
void AddTest(int seqId, const std::string &name, const std::string &file = kModule,
             const std::string &setupFile = "", const std::string &cleanupFile = "");
void AddSubsequence(int seqId, const std::string &name, const std::string &sequenceFile);
void AddLoadFunctions(int seqId); // load-sequence setup and unload-sequence cleanup of the module
void AddPrePostFunctions(int seqId, const std::string &file = kModule);

// The warnings collected since the last call, joined as TX_GetErrorString(1001) gives them.
std::string Warnings();

} // namespace opensavetest
