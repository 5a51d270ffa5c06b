/*
 * Plays a whole calibration run with no person at the station. SetUp builds the operator window
 * around a fresh bench simulator, and Run then opens a sequence and commits the run button in one
 * call that lasts until the sequence has ended. Inside that call the station comes back to the
 * fixture in three ways: Answer for its popups, Act when it waits for input, and DuringTheRun from
 * a timer. These share the abort flags and the verdict, which Act stores and Run turns into its
 * result. The readers at the end look at the files a run has left, so they belong after Run.
 */
#include "calibration_run_fixture.h"
#include "startup_login.h"

#include "calibration_file_transfer.h"
#include "calibration_modules.h"
#include "calibration_run.h"
#include "calibration_station_init2.h"
#include "communication_calibration.h"
#include "kora_calibration.h"
#include "result_tree.h"
#include "shell.h"
#include "shell_globals.h"
#include "shell_paths.h"
#include "txgui.h"

#include "instr/hp5313xa.h"
#include "instr/session.h"
#include "settings/settings.h"
#include "util/run_program.h"

#include <QTimer>
#include <chrono>
#include <cstring>

namespace seqtest {

namespace fs = std::filesystem;
using ui_testing::PopupAnswer;
using ui_testing::PopupKind;
using ui_testing::PopupRecord;

namespace {

// The log-in lines of the connect step each wait for the instrument's prompt; a fiftieth of the
// real time still lets the simulator answer each line before the next is sent. The steps after
// it wait for the instrument where the bench measures what it was told, and run faster.
constexpr double kTimeScale = 0.02;
// A five-hundredth of real time: a wait of 10 s takes 20 ms, against 200 ms at kTimeScale.
constexpr double kFastTimeScale = 0.002;
constexpr int kAddressPanel = 2; // of "setupv13.uir"
constexpr int kConnectButton = 7;
constexpr const char *kOperator = "4711";

bool Has(const std::string &text, const char *part) {
    return text.find(part) != std::string::npos;
}

bool IsShellPanel(int panel) {
    for (int handle : gPanelHandle)
        if (handle == panel)
            return true;
    return false;
}

// The connect step's address panel, when it is shown.
int AddressPanel() {
    for (int panel : ui_testing::LoadedPanels()) {
        int resource = 0;
        GetPanelAttribute(panel, ATTR_RESOURCE_ID, &resource);
        // Resource numbers are unique only within one .uir file, so a panel of the shell may carry
        // the number 2 as well; its handle in gPanelHandle rules it out.
        if (resource == kAddressPanel && !IsShellPanel(panel))
            return panel;
    }
    return 0;
}

// The row of the step that runs (or has just run) in the operator window shows a failure.
bool CurrentRowFailed() {
    const int main = gPanelHandle[TXGUI_MAIN];
    int step = 0;
    GetCtrlVal(main, TXGUI_MAIN_CURRSTEP, &step);
    std::string row;
    // The step number counts from 1 and the list index from 0, so step 3 is read at index 2.
    GetLabelFromIndex(main, GetSeqDispIdFromSeqId(gTopLevelSeqId), step - 1, &row);
    // The comparison is case-sensitive: the window writes "Fail" where the report file writes
    // "FAIL".
    return row.ends_with("Fail");
}

} // namespace

void CalibrationSequenceRun::SetUp() {
    // Taken before the first ASSERT, because gtest calls TearDown even after SetUp has failed, and
    // TearDown goes back to this folder in every case.
    start_ = fs::current_path();
    bench = std::make_unique<testsupport::BenchSim>(); // also a station home of its own
    ASSERT_TRUE(bench->running());
    genOutput_ = outside.file("gen_port.txt");
    genFrequency_ = outside.file("gen_frequency.txt");
    trOutput_ = outside.file("tr_port.txt");
    rfInput_ = outside.file("receiver_input.txt");

    const std::string uir = testsupport::SourceDir() + "/uir";
    // Answer leaves the faster scale set once a connect is through, so each test has to start from
    // the slower one again.
    settings::Set("time.scale", kTimeScale);
    connecting_ = false;
    settings::Set(shell::kShellPanelFolderKey, uir);
    settings::Set(shell::kEnginePanelFolderKey, uir);
    settings::Set(kCalPanelFolderKey, uir);
    settings::Set(kResultTreeKey, outside.file("tree"));
    settings::Set(kCalFilesLocalFolderKey, outside.file("7351_Cals"));
    settings::Set(kCalFilesNetworkFolderKey, outside.file("Prod_Rel"));
    fs::create_directories(outside.file("Prod_Rel")); // the network share, mounted

    // The station's folder: its sequences, and offsets of the bench's sensor measured earlier.
    for (const char *name : {"KORA_Cal_v13.squ", "KORA_Cal_v13_1.squ", "KORA_Cal_v13_2.squ"})
        fs::copy_file(testsupport::SourceDir() + "/sequences/" + name, work.path() / name);
    testsupport::WriteFileBytes(work.file("offset.dat"), "0.000000,0.000000,0.000000\n");
    testsupport::WriteFileBytes(work.file("offdate.dat"), "3,7,2026\n");

    // These globals outlive the fixture. A sequence id left by an earlier test, for instance,
    // would satisfy Run's check that the menu item opened a sequence.
    gTopLevelSeqId = -1;
    gTxState = TX_STATE_NO_SEQUENCE;
    gCurrSeqFile[0] = '\0';
    gUUTNum[0] = '\0';
    RunAllTests = 0;
    warm_up_done = 0;
    handle = 0;
    RegisterCalibrationModules();
    ASSERT_EQ(TX_OpenEngine(), 0);
    RT_OpenRptManager();
    VIEW_OpenViewManager();
    // Building the window can stop at the log-in dialog. The handler cancels it so that the build
    // returns, and the operator is logged in directly further down.
    ui_testing::WaitHandler previous = ui_testing::SetWaitHandler([](ui_testing::WaitKind) {
        testsupport::CancelLoginIfShown();
        return true;
    });
    const int built = BuildTXUIR();
    // Put back before the ASSERT, which leaves SetUp on failure and would otherwise keep this
    // handler installed for later tests.
    ui_testing::SetWaitHandler(std::move(previous));
    ASSERT_EQ(built, 0);
    windowBuilt_ = true;
    TestMenu();
    std::strcpy(LoggedInOp, kOperator);
    SetLoginInformation(USER_LEVEL_OPERATOR, kOperator);
    fs::current_path(work.path()); // the program's folder, where the sequences lie
}

void CalibrationSequenceRun::TearDown() {
    if (windowBuilt_) {
        // The first sequence is closed each time, as the remaining ones move up. The limit of ten
        // rounds keeps a sequence that does not close from hanging the test.
        for (int guard = 0; TX_GetNumSeqIds() > 0 && guard < 10; ++guard)
            TX_CloseSequence(TX_GetNthSeqId(1), 0, 1);
        // Taken down in the reverse of SetUp's order: window, view manager, report manager,
        // engine.
        DiscardTXUIR();
        VIEW_CloseViewManager();
        RT_CloseRptManager();
        TX_CloseEngine();
    }
    hp5313xa_close(Freq_Ctr_Handle); // the counter stays open after the run
    Freq_Ctr_Handle = 0;
    // The temporary folder is removed with the fixture's members, after TearDown, so the process
    // must have left it by then.
    fs::current_path(start_);
}

// The two simulators are joined by files. The instrument is given the paths for its ports here,
// and Answer later points a bench instrument at the same path when a prompt asks for that cable.
void CalibrationSequenceRun::StartInstrument(const std::vector<std::string> &extraArgs) {
    // The simulated serial number is fixed here and equals the default of the member serial;
    // changing that member alone does not change the instrument's.
    std::vector<std::string> args = {"--serial",        "1234567",     "--gen-output", genOutput_,
                                     "--gen-frequency", genFrequency_, "--tr-output",  trOutput_,
                                     "--rf-input",      rfInput_};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // The old process must end first: a plain assignment would start the new simulator while the
    // old one still runs.
    uut.reset();
    uut = std::make_unique<testsupport::SimProcess>("uut_sim.py", args);
    ASSERT_TRUE(uut->running());
    settings::Set("uut.address", "127.0.0.1");
    settings::Set("uut.port", static_cast<long>(uut->port("shell")));
    // Without an FTP server the setting gets a port that refuses connections, so no port of an
    // earlier test stays in force.
    if (uut->port("ftp") > 0)
        settings::Set(kCalFilesFtpPortKey, static_cast<long>(uut->port("ftp")));
    else
        settings::Set(kCalFilesFtpPortKey, static_cast<long>(noServer_.port()));
}

bool CalibrationSequenceRun::Run(int menuItem) {
    if (noInstrument) {
        settings::Set("uut.address", "127.0.0.1");
        settings::Set("uut.port", static_cast<long>(noServer_.port()));
    } else if (!uut) {
        StartInstrument();
    }
    // Both handlers capture this fixture, so they are replaced by the previous ones as soon as the
    // run is over.
    ui_testing::PopupHandler previousPopups =
        ui_testing::SetPopupHandler([this](const PopupRecord &record) { return Answer(record); });
    ui_testing::WaitHandler previousWaits =
        ui_testing::SetWaitHandler([this](ui_testing::WaitKind kind) { return Act(kind); });
    EXPECT_EQ(ui_testing::ChooseMenuItem(gMenubar, menuItem), 0);
    EXPECT_GT(gTopLevelSeqId, 0);
    std::string file(gCurrSeqFile);
    // Only the extension changes: "KORA_Cal_v13_1.squ" gives "KORA_Cal_v13_1.rpt" in the work
    // folder.
    reportFile = work.file(file.substr(0, file.rfind('.')) + ".rpt");
    // No panel has the number -1, so a run that ends without a result panel is noticed below. The
    // popup lists are not cleared, and a second Run in one test would add to them.
    verdict_ = -1;
    abortPressed = false;
    replyBeforeAbortStep_.clear();
    // What happens while steps run: the operator's hand on the Abort button, the instrument.
    QTimer duringTheRun;
    QObject::connect(&duringTheRun, &QTimer::timeout, [this] { DuringTheRun(); });
    // A zero interval fires whenever Qt has no other events to handle, so the slot runs inside the
    // commit below while the sequence is busy.
    duringTheRun.start(0);
    EXPECT_EQ(ui_testing::CommitControl(gPanelHandle[TXGUI_MAIN], TXGUI_MAIN_RUNALL), 0);
    duringTheRun.stop();
    ui_testing::SetWaitHandler(std::move(previousWaits));
    ui_testing::SetPopupHandler(std::move(previousPopups));
    EXPECT_NE(verdict_, -1) << "the run showed no verdict";
    // A failed run, an aborted one and one without a verdict all give false; verdict_ tells them
    // apart.
    return verdict_ == TXGUI_PASS;
}

// ---- the operator -----------------------------------------------------------------------

void CalibrationSequenceRun::PressAbort() {
    // Set before the commit, because the abort question can come up inside that call and Answer
    // accepts it only with this flag set. The flag also keeps the timer from pressing a second
    // time.
    abortPressed = true;
    EXPECT_EQ(ui_testing::CommitControl(gPanelHandle[TXGUI_MAIN], TXGUI_MAIN_ABORT), 0);
}

void CalibrationSequenceRun::DuringTheRun() {
    const std::string step = ui_testing::CtrlText(gPanelHandle[TXGUI_MAIN], TXGUI_MAIN_PARAMS);
    if (!dropLinkAtStep.empty() && step == dropLinkAtStep && uut && uut->running())
        uut->stop();
    if (!abortPressed && !abortAsStepFails.empty() && step == abortAsStepFails && CurrentRowFailed())
        PressAbort();
    // Until the awaited step is shown, each tick keeps the latest reply. With "T1310" awaited, the
    // reply kept last comes from before that step, and the first one that differs from it triggers
    // the abort. A reply with the same text does not count.
    if (abortPressed || abortDuringStep.empty())
        return;
    // Abort once the step has had an answer of the instrument: it waits in its own work then.
    if (step != abortDuringStep)
        replyBeforeAbortStep_ = LastUutReply();
    else if (LastUutReply() != replyBeforeAbortStep_)
        PressAbort();
}

void CalibrationSequenceRun::Bench(int session, const std::string &command) {
    std::string answer;
    EXPECT_EQ(InstrWrite(session, command), 0) << command;
    // The query is answered only when the instrument has finished the command, so the new
    // connection is in effect before the station measures.
    EXPECT_EQ(InstrQuery(session, "*OPC?", &answer), 0) << command;
}

void CalibrationSequenceRun::MoveSensor(const std::vector<std::string> &meterControls) {
    for (const std::string &command : meterControls)
        Bench(PMeter2_handle, command);
}

// The station stays in its popup until this returns, so cables and sensor are moved before OK is
// given, as they would be by hand.
PopupAnswer CalibrationSequenceRun::Answer(const PopupRecord &record) {
    popups.push_back(record);
    const std::string &title = record.title;
    const std::string &text = record.text;
    if (record.kind == PopupKind::Confirm) {
        if (title == "Confirmation" && abortPressed)
            return abortAnswer ? PopupAnswer::Yes() : PopupAnswer::No();
        if (title == "Calibration File Save")
            return saveFiles ? PopupAnswer::Yes() : PopupAnswer::No();
        // Titles are compared letter for letter, so "Opertor Action" has to stay spelled as the
        // station shows it.
        if (title == "ECP-18A Offset Calibration" || title == "Test Operation" || title == "Opertor Action")
            return PopupAnswer::No(); // stored sensor offsets; no path-loss or splitter measurement again
        ADD_FAILURE() << "unexpected question \"" << title << "\": " << text;
        return PopupAnswer::No();
    }
    if (record.kind != PopupKind::Message) {
        ADD_FAILURE() << "unexpected " << ui_testing::PopupKindName(record.kind) << " popup \"" << title
                      << "\": " << text;
        return PopupAnswer::Cancel();
    }
    if (connecting_) { // the connect step is through: the rest may run faster
        connecting_ = false;
        settings::Set("time.scale", kFastTimeScale);
    }
    // Error titles come first, so an error that mentions a port moves no cable. Other messages
    // that match nothing are simply confirmed: "FTP Failure" appears in popups but not in
    // errorPopups.
    if (title == "TCP Server" || title == "TCP Client" || title == "Failure" ||
        title == "Initialization Error" || title == "error Message")
        errorPopups.push_back(title + ": " + text);
    else if (Has(text, "Universal Counter"))
        Bench(Freq_Ctr_Handle, "SIM:INP \"" + genFrequency_ + "\"");
    else if (Has(text, "7351 GEN port"))
        MoveSensor({"SIM:INP \"" + genOutput_ + "\""});
    else if (Has(text, "7351 TR port"))
        MoveSensor({"SIM:INP \"" + trOutput_ + "\""});
    else if (Has(text, "E4432B Generator output"))
        MoveSensor({"SIM:INP \"\"", "SIM:PATH DIRECT"});
    else if (Has(text, "Connect the ECP-E18A Power Sensor to the 10dB pad"))
        MoveSensor({"SIM:INP \"\"", "SIM:PATH PAD"});
    else if (Has(text, "place it on the other side of the splitter") || Has(text, "one port of the splitter"))
        MoveSensor({"SIM:INP \"\"", "SIM:PATH SPLIT"});
    else if (Has(text, "splitter and 10dB pad to the 7351 ANT port"))
        Bench(gen_handle2, "SIM:OUTP \"" + rfInput_ + "\"");
    return PopupAnswer::Ok();
}

// The order of the checks decides what the operator does first. Each call performs one action and
// returns true, and the station calls again if it still waits.
bool CalibrationSequenceRun::Act(ui_testing::WaitKind) {
    if (const int panel = AddressPanel(); panel > 0 && abortAtAddress && !abortPressed) {
        PressAbort();
        abortPressedAt_ = std::chrono::steady_clock::now();
        return true;
    }
    // After Yes the panel closes by itself; the operator waits for it a while, then types.
    if (AddressPanel() > 0 && abortAtAddress && abortAnswer) {
        // Measured in real time, not by the scaled clock of the station.
        if (std::chrono::steady_clock::now() - abortPressedAt_ < std::chrono::seconds(20))
            return true;
        ADD_FAILURE() << "the address panel stays open after the abort";
        // Cleared so that the next block types the address after all and the run can come to an
        // end.
        abortAtAddress = false;
    }
    if (const int panel = AddressPanel(); panel > 0) {
        const char *parts[][2] = {{"127", nullptr}, {"0", nullptr}, {"0", nullptr}, {"1", nullptr}};
        const int fields[] = {4, 6, 5, 3};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ui_testing::OperatorSetValue(panel, fields[i], parts[i][0]), 0);
        EXPECT_EQ(ui_testing::CommitControl(panel, kConnectButton), 0);
        connecting_ = true;
        return true;
    }
    if (ui_testing::IsPopupInstalled(gPanelHandle[TXGUI_UUTINFO])) {
        SetCtrlVal(gPanelHandle[TXGUI_UUTINFO], TXGUI_UUTINFO_SERIAL, serial.c_str());
        EXPECT_EQ(ui_testing::CommitControl(gPanelHandle[TXGUI_UUTINFO], TXGUI_UUTINFO_OK), 0);
        return true;
    }
    for (int verdict : {TXGUI_PASS, TXGUI_FAIL}) {
        if (ui_testing::IsPopupInstalled(gPanelHandle[verdict])) {
            verdict_ = verdict;
            // The same button constant serves both panels, so the OK buttons of PASS and FAIL must
            // keep one control number.
            EXPECT_EQ(ui_testing::CommitControl(gPanelHandle[verdict], TXGUI_PASS_OK), 0);
            return true;
        }
    }
    if (ui_testing::IsPopupInstalled(gPanelHandle[TXGUI_ABORT])) {
        verdict_ = TXGUI_ABORT;
        EXPECT_EQ(ui_testing::CommitControl(gPanelHandle[TXGUI_ABORT], TXGUI_ABORT_OK), 0);
        return true;
    }
    ADD_FAILURE() << "the station waits for the operator, who has nothing to do";
    return false;
}

// ---- what the run left ------------------------------------------------------------------

std::string CalibrationSequenceRun::Report() const {
    return testsupport::ReadFileBytes(reportFile);
}

std::vector<std::string> CalibrationSequenceRun::ReportRows() const {
    std::vector<std::string> rows;
    const std::string report = Report();
    size_t start = 0;
    while (start < report.size()) {
        size_t end = report.find('\n', start);
        if (end == std::string::npos)
            end = report.size();
        std::string line = report.substr(start, end - start);
        // Report lines end in CR LF; with the CR left on, a test comparing the last four
        // characters with "PASS" would miss.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A step number such as "T1300" fills positions 0 to 4, so " - " must stand at 5. "TEST
        // SEQUENCE PASSED" has "SEQ" there and is left out.
        if (line.size() > 8 && line[0] == 'T' && line.compare(5, 3, " - ") == 0)
            rows.push_back(line);
        start = end + 1;
    }
    return rows;
}

std::string CalibrationSequenceRun::InstrumentCommand(const std::string &line) const {
    // Needs a started simulator; Run starts none when noInstrument is set.
    return testsupport::InstrumentShellCommand(uut->port("shell"), line);
}

std::string CalibrationSequenceRun::Unpacked(const std::string &name) const {
    const std::string into = outside.file("unpacked");
    // Emptied first, so that unzip meets no existing files and nothing from an earlier call is
    // read. The unpacked folder then stays, and a test may list it.
    fs::remove_all(into);
    int status = -1;
    const std::string archive = outside.file("Prod_Rel/" + serial + ".zip");
    EXPECT_EQ(RunProgram("unzip", {"-q", archive, "-d", into}, 20.0, &status, nullptr), 0);
    EXPECT_EQ(status, 0) << archive;
    return testsupport::ReadFileBytes(into + "/" + name);
}

std::string CalibrationSequenceRun::ReportCopy() const {
    // Gives the path of the copy, whereas Report gives the contents of the original.
    return shell::TestReportFolder() + "/" + serial + ".rpt";
}

std::string CalibrationSequenceRun::ResultFile(const std::string &relative) const {
    return testsupport::ReadFileBytes(outside.file("tree/" + relative));
}

} // namespace seqtest
