/*
 * Runs calibration procedures against two simulators and collects what the instrument received.
 * SetUp starts the bench simulator, then the instrument simulator with its wire log and level
 * files, and puts the station's globals into a known state; TearDown unloads the sequences and
 * closes the instruments. In between, a test opens the bench and the link, builds sequences that
 * the engine runs step by step, and reads the wire log to see which commands went out. The bench
 * helpers work on the meter and generator handles, so OpenBench has to come before them.
 */
#include "kora_fixture.h"

#include "calibration_modules.h"
#include "calibration_station_init2.h"
#include "communication_calibration.h"
#include "kora_calibration.h"
#include "kora_sensor_offsets.h"
#include "module_binding.h"
#include "result_tree.h"
#include "run_engine.h"
#include "shell.h"

#include "instr/hp5313xa.h"
#include "instr/hpesg.h"
#include "settings/settings.h"
#include "tcp/tcpsupp.h"
#include "testexec.h"
#include "ui/userint.h"
#include "util/module_loader.h"

#include "instr/session.h"

#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace koratest {

// A match counts only at position 0, so an empty prefix keeps every line; the order of the lines
// is kept.
std::vector<std::string> Starting(const std::vector<std::string> &lines, const std::string &prefix) {
    std::vector<std::string> out;
    for (const std::string &line : lines)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

// Reading stops at the first word that is not a number: an answer of "1.5 2 off 3" gives 1.5 and
// 2, and an error text gives an empty vector.
std::vector<double> SimValues(int port, const std::string &what) {
    std::istringstream in(InstrumentCommand(port, "sim::get " + what));
    std::vector<double> values;
    for (double value; in >> value;)
        values.push_back(value);
    return values;
}

std::vector<double> FileValues(const std::string &path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line);
    std::vector<double> values;
    for (double value; fields >> value;)
        values.push_back(value);
    return values;
}

std::vector<std::string> ReadLines(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Returns as soon as two reads 100 ms apart agree, and after 30 tries (about 3 s) returns what it
// has. A simulator that pauses longer than 100 ms in the middle of a burst therefore looks
// finished; WireEndingWith suits a test that knows the last line to expect.
std::vector<std::string> KoraTest::Wire() const {
    // The simulator logs what it received once it has executed it, a moment after the
    // station sent it.
    std::vector<std::string> lines = testsupport::WireLogLines(wireLog_);
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::vector<std::string> again = testsupport::WireLogLines(wireLog_);
        if (again == lines)
            break;
        lines = std::move(again);
    }
    return lines;
}

// Running out of time is no failure here: the lines read last come back even if none has the
// prefix, so the caller must check them. Only the last line is compared, so a match that is
// already followed by another line does not end the wait.
std::vector<std::string> KoraTest::WireEndingWith(const std::string &lastPrefix) const {
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i) {
        lines = testsupport::WireLogLines(wireLog_);
        if (!lines.empty() && lines.back().rfind(lastPrefix, 0) == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return lines;
}

// The clamp keeps the start iterator within the vector: with before = 5 and only 3 lines logged,
// the result is empty.
std::vector<std::string> KoraTest::WireSince(size_t before) const {
    std::vector<std::string> lines = Wire();
    return std::vector<std::string>(lines.begin() + static_cast<long>(std::min(before, lines.size())),
                                    lines.end());
}

// Can be called again within a test to replace the instrument. The old process object goes before
// the log is removed, so line counts taken earlier no longer apply. The address and port are set
// last, because the port is asked of the new process.
void KoraTest::StartSims(int serial, const std::vector<std::string> &extraArgs) {
    uut_.reset();
    std::filesystem::remove(wireLog_);
    std::vector<std::string> args{
        "--serial", std::to_string(serial), "--wire-log", wireLog_,     "--gen-output",
        genOutput_, "--tr-output",          trOutput_,    "--rf-input", rfInput_};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    uut_ = std::make_unique<testsupport::SimProcess>("uut_sim.py", args);
    ASSERT_TRUE(uut_->running());
    settings::Set("uut.address", "127.0.0.1");
    settings::Set("uut.port", static_cast<long>(ShellPort()));
}

AbortOnLine::AbortOnLine(std::string wireLog, std::string prefix, size_t after)
    : timer_(std::make_unique<QTimer>()) {
    // The callback holds its own copy of the shared flag, so fired() sees what the callback sets.
    // Once it has fired it returns early and does not raise the abort flag a second time.
    QObject::connect(timer_.get(), &QTimer::timeout,
                     [wireLog = std::move(wireLog), prefix = std::move(prefix), after, fired = fired_] {
                         if (*fired)
                             return;
                         std::vector<std::string> lines = testsupport::WireLogLines(wireLog);
                         for (size_t i = after; i < lines.size(); ++i)
                             if (lines[i].rfind(prefix, 0) == 0) {
                                 *fired = true;
                                 gAbortFlag = 1;
                                 return;
                             }
                     });
    // The timer ticks only while events are processed on this thread, so a procedure that never
    // waits is not interrupted.
    timer_->start(1);
}

AbortOnLine::~AbortOnLine() {
    // Stopping comes first, so that no later tick can set the abort flag again after it is
    // cleared.
    timer_->stop();
    gAbortFlag = 0;
}

MainWindowUp::MainWindowUp() {
    RegisterShellCallbacks();
    gPanelHandle[TXGUI_MAIN] =
        LoadPanel(0, (testsupport::SourceDir() + "/uir/txgui.uir").c_str(), TXGUI_MAIN);
    // EXPECT does not leave the constructor, so a failed load still yields an object; the
    // destructor then skips DiscardPanel, as the handle is not positive.
    EXPECT_GT(gPanelHandle[TXGUI_MAIN], 0);
    SetPanelAttribute(panel(), ATTR_TOP, 90);
    SetPanelAttribute(panel(), ATTR_LEFT, 140);
    DisplayPanel(panel());
}

MainWindowUp::~MainWindowUp() {
    if (panel() > 0)
        DiscardPanel(panel());
    gPanelHandle[TXGUI_MAIN] = 0;
}

int MainWindowUp::panel() const {
    return gPanelHandle[TXGUI_MAIN];
}

// The order matters: BenchSim sets the station home before any setting is written, and the file
// paths must be filled in before StartSims passes them on. The globals outlive a fixture object,
// so values from an earlier test would otherwise carry over.
void KoraTest::SetUp() {
    bench_ = std::make_unique<testsupport::BenchSim>(); // also points the station home at a temporary folder
    ASSERT_TRUE(bench_->running());
    wireLog_ = dir_.file("wire.bin");
    genOutput_ = dir_.file("gen_port.txt");
    trOutput_ = dir_.file("tr_port.txt");
    rfInput_ = dir_.file("receiver_input.txt");
    settings::Set("time.scale", kTimeScale);
    settings::Set(kResultTreeKey, ResultTree());
    settings::Set(kCalPanelFolderKey, testsupport::SourceDir() + "/uir");
    StartSims();
    RegisterCalibrationModules();

    handle = 0;
    serverName[0] = '\0';
    warm_up_done = 0;
    RunAllTests = 1;
    gCurrOperator[0] = '\0';
    gTopLevelSeqId = -1;
    // The two serial numbers differ, so a file name or message shows which of them a procedure
    // used.
    std::strcpy(gUUTNum, "1234567");
    std::strcpy(UUT, "0000003");
    std::memset(Level_cal_values, 0, sizeof Level_cal_values);
    std::memset(Level_cal_DAC, 0, sizeof Level_cal_DAC);
    want_measurement = want_date = want_trace_data = want_anlz_cal = 0;
    Meas_index = 0;
}

// Steps are numbered from 1 and are released before their sequence is unloaded. If the step count
// cannot be read, it stays 0 and the loop is skipped.
void KoraTest::TearDown() {
    for (int seq : sequences_) {
        int steps = 0;
        TX_GetSeqAttribute(seq, -1, TX_SEQ_ATTR_NUM_STEPS, &steps);
        for (int n = 1; n <= steps; ++n)
            TX_ReleaseTest(seq, n);
        TX_UnloadSequence(seq);
    }
    gTopLevelSeqId = -1;
    SystemClose(nullptr, nullptr, nullptr); // meter, generator and the instrument link
    hp5313xa_close(Freq_Ctr_Handle);
    Freq_Ctr_Handle = 0;
    meter_status = gen_status = 0;
    handle = 0;
}

// Rack_INIT is called directly, not through the engine, and must pass before MeterControl can use
// the meter's handle. A failed ASSERT leaves only this function; the calling test goes on.
void KoraTest::OpenBench() {
    TXTestData data;
    TXTestError err;
    TX_InitTestData(&data);
    TX_InitTestError(&err);
    Rack_INIT(nullptr, &data, &err);
    ASSERT_EQ(data.result, TX_RESULT_PASS);
    MeterControl("SIM:INP \"" + genOutput_ + "\"");
}

void KoraTest::MeterControl(const std::string &command) {
    testsupport::BenchSim::Control(PMeter2_handle, command);
}

void KoraTest::GeneratorControl(const std::string &command) {
    testsupport::BenchSim::Control(gen_handle2, command);
}

// A failed query leaves the answer empty, which returns false besides recording the failure.
bool KoraTest::GeneratorOn() {
    std::string answer;
    EXPECT_EQ(InstrQuery(gen_handle2, "OUTP?", &answer), 0);
    return answer == "1";
}

void KoraTest::CharacteriseBench() {
    // The padded output lies 10 dB minus 0.05 dB per GHz below the other output.
    for (int i = 0; i < kSplitterPoints; ++i)
        splitter_cal[i] = -10.0 + 0.05 * SplitterPointMHz(i) / 1000.0;
    // The same three numbers go to the correction table and to the meter's simulated error, so
    // that they cancel; change both together. Only the first three entries of PowerCal_temp are
    // written.
    const double offsets[] = {0.3, 0.2, 0.1};
    std::copy(std::begin(offsets), std::end(offsets), PowerCal_temp);
    MeterControl("SIM:LFER 0.3,0.2,0.1");
}

// Drops the GEN port file that OpenBench gave the meter as its input. The frequency is set before
// the output goes on, so the receiver is not fed at the previous frequency.
void KoraTest::FeedReceiver(double frequencyHz) {
    MeterControl("SIM:INP \"\"");
    MeterControl("SIM:PATH SPLIT");
    GeneratorControl("SIM:OUTP \"" + rfInput_ + "\"");
    hpESG_SetFrequencyCW(gen_handle2, frequencyHz);
    hpESG_SetPowerOn(gen_handle2, 1);
}

// A failed query also gives 0, the same as a used-up script; only the recorded failure tells them
// apart.
int KoraTest::ScriptedReadingsLeft() {
    std::string answer;
    EXPECT_EQ(InstrQuery(PMeter2_handle, "SIM:READ?", &answer), 0);
    return std::atoi(answer.c_str());
}

// If the connection fails, the ASSERT returns before init_comm and init_uut are given the handle.
void KoraTest::ConnectLink() {
    ASSERT_EQ(ConnectToTCPServer(&handle, static_cast<unsigned int>(ShellPort()), "127.0.0.1", ClientCallback,
                                 nullptr, 5000),
              0);
    init_comm(handle);
    init_uut(handle);
}

// The counter n follows the appended steps from 1, so each attribute and load applies to the step
// just added. The sequence is noted in sequences_ at once, so TearDown releases it even when a
// step fails to load. The pair "CAL_T1300_T1330", "T1300" becomes a step named "CAL_T1300_T1330
// T1300".
int KoraTest::BuildSequence(const std::vector<std::pair<std::string, std::string>> &steps) {
    int seq = TX_NewSequence();
    EXPECT_GT(seq, 0);
    sequences_.push_back(seq);
    int n = 0;
    for (const auto &[function, params] : steps) {
        std::string name = function + " " + params;
        EXPECT_EQ(TX_AddTestNext(seq, name.c_str(), "", kModuleFile, function.c_str(), "", "", "", ""), 0);
        ++n;
        EXPECT_EQ(TX_SetSeqAttribute(seq, n, TX_STEP_ATTR_PARAMS, params.c_str()), 0);
        EXPECT_EQ(TX_SetSeqAttribute(seq, n, TX_STEP_ATTR_COMPARE_TYPE, static_cast<int>(TX_COMP_BOOL)), 0);
        EXPECT_EQ(TX_LoadTest(seq, n), 0) << function;
    }
    return seq;
}

int KoraTest::RunStep(int seqId, int n, std::string *output) {
    EXPECT_EQ(TX_SetCurrTest(seqId, n), 0);
    TXTestData data;
    TXTestError err;
    TX_InitTestData(&data);
    TX_InitTestError(&err);
    int funcFailed = 0;
    EXPECT_EQ(TX_RunTest(seqId, &data, &err, &funcFailed), 0);
    int result = data.result;
    // The text is copied before TX_FreeTestDataTexts releases the buffer; a null buffer gives an
    // empty string.
    if (output)
        *output = data.outputBuffer ? data.outputBuffer : "";
    TX_FreeTestDataTexts(&data);
    TX_FreeTestErrorTexts(&err);
    return result;
}

// Each call builds a new sequence that stays loaded until TearDown, so repeated calls in a loop
// add up.
int KoraTest::RunProcedure(const std::string &function, const std::string &params, std::string *output) {
    int seq = BuildSequence({{function, params}});
    return RunStep(seq, 1, output);
}

} // namespace koratest
