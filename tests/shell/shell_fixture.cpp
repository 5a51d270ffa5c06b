/*
 * Puts the shell into a known state for a test and takes it down again. SetUp resets the globals,
 * points the settings at the panel folders and registers the test module, all before a window or a
 * station is started, because both read them. A test then either calls StartWindow and works on
 * the window directly, or calls RunStation, which goes through the station's whole start and end.
 * TearDown closes sequences, window and engine just for the first way, which windowBuilt records.
 */
#include "shell_fixture.h"

#include "settings/settings.h"
#include "shell_internal.h"
#include "shell_paths.h"
#include "ui/ui_testing.h"
#include "util/module_loader.h"

#include <filesystem>
#include <iterator>

namespace shelltest {

namespace {

// The measurement is constant, so the test steps give the same result in any order and number of
// runs.
void Measure(TXTestData *data, TXTestError *) {
    data->measurement = 1.0;
}

// The table holds functions of different signatures under one pointer type. A caller has to cast
// the pointer back to the real signature before using it.
const BuiltinFunction kFunctions[] = {
    {"Measure", kModuleFormTest, reinterpret_cast<void (*)()>(Measure)},
};

// The tests share one process and these globals outlive the fixture, so they are reset before and
// after a test.
void ResetShellGlobals() {
    gCurrOperator[0] = '\0';
    LoggedInOp[0] = '\0';
    gLoginLevel = USER_LEVEL_OPERATOR;
    gTopLevelSeqId = -1;
    gCurrRunningSeqId = -1;
    gCurrSeqFile[0] = '\0';
    gTxState = TX_STATE_NO_SEQUENCE;
    gStatusDispVal = STATUS_STOPPED;
    gAbortFlag = gAbortLoopFlag = gStopOnFail = gPauseFlag = gTestModeFlag = 0;
    RunAllTests = 0;
    gUseTXRptViewer = 1;
    gUserRptViewerFile[0] = '\0';
    gUUTNum[0] = '\0';
}

} // namespace

void ShellTest::SetUp() {
    ResetShellGlobals();
    settings::Set(shell::kShellPanelFolderKey, testsupport::SourceDir() + "/uir");
    const std::filesystem::path engineUir = dir.path() / "engine-uir";
    std::filesystem::create_directories(engineUir);
    // The engine's folder gets a panel file without panels for the sequence editor and the real
    // one for the database panels. Without both files, start-up would end with the engine's panel
    // file error.
    testsupport::WriteFileBytes((engineUir / "txedsequ.uir").string(), "{\"panels\": []}\n");
    std::filesystem::copy_file(testsupport::SourceDir() + "/uir/txdbuir.uir", engineUir / "txdbuir.uir");
    settings::Set(shell::kEnginePanelFolderKey, engineUir.string());
    RegisterBuiltinModule(kModule, kFunctions, static_cast<int>(std::size(kFunctions)));
}

void ShellTest::TearDown() {
    if (windowBuilt) {
        // A test may have left the state at running; the closing below should not meet it.
        gTxState = TX_STATE_LOADED;
        // Takes the first id again in each round, because the list shrinks as sequences close. The
        // limit of 100 ends the loop if one refuses to close.
        for (int guard = 0; TX_GetNumSeqIds() > 0 && guard < 100; ++guard)
            TX_CloseSequence(TX_GetNthSeqId(1), 0, 1);
        DiscardTXUIR();
        TX_CloseEngine();
    }
    UnregisterBuiltinModule(kModule);
    ResetShellGlobals();
}

void ShellTest::StartWindow() {
    ASSERT_EQ(TX_OpenEngine(), 0);
    // The script has to be in place before the window is built, since the login panel comes up
    // during that call and waits for an operator.
    ui_testing::OperatorScript op;
    op.Then(CancelLoginIfShown); // the start-up login
    ASSERT_EQ(BuildTXUIR(), 0);
    windowBuilt = true;
}

std::string ShellTest::WriteSequence(const std::string &name, int steps, const std::string &description) {
    const std::string path = dir.file(name);
    // Works before and after StartWindow: an engine that was closed is opened for the writing and
    // closed again, and an open one is left open.
    const bool engineWasOpen = TX_EngineIsOpen();
    if (!engineWasOpen)
        TX_OpenEngine();
    const int id = TX_NewSequence();
    for (int i = 1; i <= steps; ++i) {
        const std::string step = "Step " + std::to_string(i);
        EXPECT_EQ(TX_AddTestNext(id, step.c_str(), "", kModule, "Measure", "", "", "", ""), 0);
    }
    if (!description.empty())
        TXSetSeqText(id, -1, TX_SEQ_ATTR_DESCRIPTION, description);
    TXSetSeqShort(id, -1, TX_SEQ_ATTR_REPORT_LOCK, 1); // no report-file question when opened
    EXPECT_EQ(TX_SaveSequenceFile(path.c_str(), id), 0) << path;
    // Just the file should remain, so that a test opening the path really loads it and does not
    // find the sequence in memory.
    TX_UnregisterSequence(id);
    if (!engineWasOpen)
        TX_CloseEngine();
    return path;
}

void ShellTest::LogIn(int level, const char *name) {
    // Sets the operator's name itself because the login panel, skipped here, is not there to do
    // it.
    shell::CopyText(LoggedInOp, sizeof LoggedInOp, name);
    SetLoginInformation(level, name);
}

std::vector<std::string> ShellTest::MenuLabels(int menu) const {
    std::vector<std::string> labels;
    for (int item : ui_testing::MenuItems(gMenubar, menu)) {
        const std::string label = ui_testing::MenuItemLabel(gMenubar, item);
        if (!label.empty())
            labels.push_back(label);
    }
    return labels;
}

int RunStation(const std::vector<std::string> &args) {
    std::vector<std::string> storage = {"CalStation"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char *> argv;
    // The pointers are taken after the last insertion, as a growing vector would move the strings
    // and leave them dangling. The closing null is not counted: without arguments argc is 1.
    for (std::string &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(storage.size());
    return CalStationMain(argc, argv.data());
}

} // namespace shelltest
