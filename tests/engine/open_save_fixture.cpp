/*
 * Connects the engine's plain callbacks to the fixture object of the running test and builds the
 * sequence files the tests open. SetUp opens the engine, registers the built-in module and points
 * file-level pointers at the fixture's members, through which the module functions and the event
 * callback report. A test then writes a file with writeSequence and the Add helpers, opens it with
 * open and reads the recorded events and counts. TearDown closes leftover sequences while the
 * module is still registered.
 */
#include "open_save_fixture.h"
#include "util/module_loader.h"

#include <filesystem>

namespace opensavetest {

namespace {

OpenSaveTest *sTest = nullptr;
// The engine calls the module functions without any fixture argument, so they reach its state
// through this pointer. It must be set whenever one of them can run.
ModuleState *sModule = nullptr;

int LoadSetup(char *, TXTestData *, TXTestError *) {
    // Counted before the result is returned, so a setup told to fail still counts as run.
    ++sModule->loadSetupRuns;
    return sModule->loadSetupResult;
}
int UnloadCleanup(char *, TXTestData *, TXTestError *) {
    ++sModule->unloadCleanupRuns;
    return sModule->unloadCleanupResult;
}
int PrePost(char *, TXTestData *, TXTestError *) {
    return 1;
}
void Measure(TXTestData *data, TXTestError *) {
    data->measurement = 1.0;
}

const BuiltinFunction kFunctions[] = {
    {"LoadSetup", kModuleFormPrePost, reinterpret_cast<void (*)()>(LoadSetup)},
    {"UnloadCleanup", kModuleFormPrePost, reinterpret_cast<void (*)()>(UnloadCleanup)},
    {"PrePost", kModuleFormPrePost, reinterpret_cast<void (*)()>(PrePost)},
    {"Measure", kModuleFormTest, reinterpret_cast<void (*)()>(Measure)},
};

std::vector<FileEvent> *sEvents = nullptr;
int *sSavedResult = nullptr;

int RecordEvent(int event, int seqId, int mode, int resultId) {
    // TearDown clears the pointer first, so closing leftovers records nothing.
    if (sEvents == nullptr)
        return 0;
    sEvents->push_back({event, seqId, mode, resultId});
    // Only the answer to a saved event can be set by a test; the others get 0.
    return event == TX_EVENT_SAVED ? *sSavedResult : 0;
}

} // namespace

void OpenSaveTest::SetUp() {
    ASSERT_EQ(TX_OpenEngine(), 0);
    RegisterBuiltinModule(kModule, kFunctions, static_cast<int>(std::size(kFunctions)));
    sTest = this;
    sModule = &module;
    sEvents = &events;
    sSavedResult = &savedCallbackResult;
    for (int attr : {TX_ATTR_OPENED_CALLBACK, TX_ATTR_SAVED_CALLBACK, TX_ATTR_CLOSING_CALLBACK})
        tx::SetEngineAttribute(attr, &RecordEvent);
    tx::SetEngineAttribute(TX_ATTR_FIX_SEQUENCE_PATHS, 2);
    tx::SetEngineAttribute(TX_ATTR_SAVE_AFTER_FIX_PATHS, 2);
    tx::SetEngineAttribute(TX_ATTR_DEFAULT_DIRECTORY, dir.path().string());
    Warnings(); // start without warnings
}

void OpenSaveTest::TearDown() {
    sEvents = nullptr;
    // Close what a test left open, so that module references are released, then drop the rest.
    for (int guard = 0; TX_GetNumSeqIds() > 0 && guard < 100; ++guard) {
        // Takes the first id each time because closing shortens the list. The guard of 100 turns
        // ends the loop if a sequence refuses to close.
        const int id = TX_GetNthSeqId(1);
        // A sequence marked as running would be refused and stay loaded.
        TX_FindSequence(id)->running = 0;
        TX_CloseSequence(id, 0, 1);
    }
    TX_CloseEngine();
    UnregisterBuiltinModule(kModule);
    // Cleared after the closes above, since those can still run UnloadCleanup, which writes
    // through it.
    sModule = nullptr;
    sTest = nullptr;
}

std::string OpenSaveTest::writeSequence(const std::string &path, const std::function<void(int)> &build,
                                        const std::string &storedPath) {
    // The file is saved under the stored name first, so that this name goes into it, and is then
    // renamed. That is how a moved file is made.
    const std::string stored = storedPath.empty() ? path : storedPath;
    std::filesystem::create_directories(std::filesystem::path(stored).parent_path());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const int id = TX_NewSequence();
    build(id);
    EXPECT_EQ(TX_SaveSequenceFile(stored.c_str(), id), 0) << stored;
    // Dropped from memory so that a later open reads the file instead of sharing this sequence.
    TX_UnregisterSequence(id);
    if (stored != path)
        std::filesystem::rename(stored, path);
    return path;
}

int OpenSaveTest::open(const std::string &path, int *status, short loadMode, short noLoadSetup) {
    int id = -1;
    const int rc = TX_OpenSequence(path.c_str(), loadMode, noLoadSetup, &id);
    // A caller that passes status judges the result itself; without it, anything but 0 fails the
    // test, warnings included.
    if (status != nullptr)
        *status = rc;
    else
        EXPECT_EQ(rc, 0) << path << ": " << TX_GetErrorString(rc) << Warnings();
    return id;
}

std::vector<FileEvent> OpenSaveTest::eventsOf(int event) const {
    std::vector<FileEvent> out;
    for (const FileEvent &e : events)
        if (e.event == event)
            out.push_back(e);
    return out;
}

void AddTest(int seqId, const std::string &name, const std::string &file, const std::string &setupFile,
             const std::string &cleanupFile) {
    ASSERT_EQ(TX_AddTestNext(seqId, name.c_str(), "", file.c_str(), "Measure", setupFile.c_str(),
                             setupFile.empty() ? "" : "PrePost", cleanupFile.c_str(),
                             cleanupFile.empty() ? "" : "PrePost"),
              0);
}

void AddSubsequence(int seqId, const std::string &name, const std::string &sequenceFile) {
    ASSERT_EQ(TX_AddTestNext(seqId, name.c_str(), "", sequenceFile.c_str(), "", "", "", "", ""), 0);
    // Relies on the step just added being the current one.
    TX_FindSequence(seqId)->currentStep->kind = TX_STEP_SUBSEQ;
}

void AddLoadFunctions(int seqId) {
    ASSERT_EQ(TX_AddPrePostTest(seqId, "", "", kModule, "LoadSetup", 1, 1), 0);
    ASSERT_EQ(TX_AddPrePostTest(seqId, "", "", kModule, "UnloadCleanup", 1, 0), 0);
}

void AddPrePostFunctions(int seqId, const std::string &file) {
    ASSERT_EQ(TX_AddPrePostTest(seqId, "", "", file.c_str(), "PrePost", 0, 1), 0);
    ASSERT_EQ(TX_AddPrePostTest(seqId, "", "", file.c_str(), "PrePost", 0, 0), 0);
}

std::string Warnings() {
    return TX_GetErrorString(TX_WARN_LOAD);
}

} // namespace opensavetest
