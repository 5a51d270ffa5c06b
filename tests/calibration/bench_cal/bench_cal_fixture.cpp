/*
 * Runs calibration procedures through the test engine against simulated bench instruments and a
 * simulated unit reached over TCP. SetUp must finish before anything else, since it binds the
 * modules and initializes the rack; StartInstrument then adds the link for tests that need one.
 * Each run builds a one-entry sequence and leaves its number in sequences_ for TearDown to
 * release. The simulator's wire log ties SyncWithInstrument to WireLines: sync first, then read.
 */
#include "bench_cal_fixture.h"

#include "calibration_modules.h"
#include "calibration_station_init2.h"
#include "communication_calibration.h"
#include "kora_calibration.h"
#include "module_binding.h"
#include "station_files.h"

#include "instr/hp5313xa.h"
#include "settings/settings.h"
#include "tcp/tcpsupp.h"
#include "testexec.h"

#include <chrono>
#include <thread>

namespace benchcal {

void BenchCalTest::SetUp() {
    bench_ = std::make_unique<testsupport::BenchSim>(); // also a temporary station home
    ASSERT_TRUE(bench_->running());
    settings::Set("time.scale", 0.001);
    settings::Set(kCalDataFolderKey, data_.path().string());
    settings::Set(kCalPanelFolderKey, testsupport::SourceDir() + "/uir");
    RegisterCalibrationModules();
    // These globals outlive a test, so they are cleared here as well as in TearDown.
    handle = 0;
    ECPCal = 0;

    TXTestData data;
    TXTestError err;
    TX_InitTestData(&data);
    TX_InitTestError(&err);
    Rack_INIT(nullptr, &data, &err);
    // A fatal failure in SetUp makes gtest skip the test body; TearDown still runs.
    ASSERT_EQ(data.result, 1);
}

void BenchCalTest::TearDown() {
    // A sequence holds either a step or a pre-sequence function, yet both kinds are released for
    // each one, before it is unloaded.
    for (int seq : sequences_) {
        TX_ReleaseTest(seq, 1);
        TX_ReleaseSeqPrePostTest(seq, 0, 1);
        TX_UnloadSequence(seq);
    }
    SystemClose(nullptr, nullptr, nullptr);
    hp5313xa_close(Freq_Ctr_Handle);
    Freq_Ctr_Handle = 0;
    meter_status = gen_status = 0;
    handle = 0;
    ECPCal = 0;
}

void BenchCalTest::StartInstrument(double tcxoErrorHz) {
    // This file carries the generator frequency from the instrument simulator, which gets its path
    // as an argument, to the counter, which is told below to take its input from it.
    std::string frequencyFile = dir_.file("gen_frequency.txt");
    uut_ = std::make_unique<testsupport::SimProcess>(
        "uut_sim.py", std::vector<std::string>{"--wire-log", dir_.file("wire.bin"), "--gen-frequency",
                                               frequencyFile, "--tcxo-error", std::to_string(tcxoErrorHz)});
    ASSERT_TRUE(uut_->running());
    ASSERT_EQ(ConnectToTCPServer(&handle, static_cast<unsigned int>(uut_->port("shell")), "127.0.0.1",
                                 ClientCallback, nullptr, 5000),
              0);
    init_comm(handle);
    init_uut(handle);
    CounterControl("SIM:INP \"" + frequencyFile + "\"");
}

void BenchCalTest::MeterControl(const std::string &command) {
    testsupport::BenchSim::Control(PMeter2_handle, command);
}

void BenchCalTest::CounterControl(const std::string &command) {
    testsupport::BenchSim::Control(Freq_Ctr_Handle, command);
}

StepRun BenchCalTest::RunStep(const std::string &function, int compareType, double low, double high) {
    int seq = TX_NewSequence();
    sequences_.push_back(seq);
    EXPECT_EQ(TX_AddTestNext(seq, function.c_str(), "", kKoraModule, function.c_str(), "", "", "", ""), 0);
    EXPECT_EQ(TX_SetSeqAttribute(seq, 1, TX_STEP_ATTR_COMPARE_TYPE, compareType), 0);
    EXPECT_EQ(TX_SetSeqAttribute(seq, 1, TX_STEP_ATTR_LOW_LIMIT, low), 0);
    EXPECT_EQ(TX_SetSeqAttribute(seq, 1, TX_STEP_ATTR_HIGH_LIMIT, high), 0);
    EXPECT_EQ(TX_LoadTest(seq, 1), 0) << function;
    EXPECT_EQ(TX_SetCurrTest(seq, 1), 0);
    TXTestData data;
    TXTestError err;
    TX_InitTestData(&data);
    TX_InitTestError(&err);
    int funcFailed = 0;
    EXPECT_EQ(TX_RunTest(seq, &data, &err, &funcFailed), 0);
    // The output text is copied into the result before the engine's texts are freed; a null buffer
    // becomes an empty string.
    StepRun run{data.result, data.measurement, data.outputBuffer ? data.outputBuffer : ""};
    TX_FreeTestDataTexts(&data);
    TX_FreeTestErrorTexts(&err);
    return run;
}

int BenchCalTest::RunSequenceFunction(const std::string &function) {
    int seq = TX_NewSequence();
    sequences_.push_back(seq);
    EXPECT_EQ(TX_AddPrePostTest(seq, function.c_str(), "", kInitModule, function.c_str(), 0, 1), 0);
    EXPECT_EQ(TX_LoadSeqPrePostTest(seq, 0, 1), 0) << function;
    TXTestData data;
    TXTestError err;
    TX_InitTestData(&data);
    TX_InitTestError(&err);
    int returned = TX_RunPrePostTest(seq, &data, &err, 0, 1);
    TX_FreeTestDataTexts(&data);
    TX_FreeTestErrorTexts(&err);
    return returned;
}

namespace {
const std::string kSyncCommand = "set station_sync ";
}

void BenchCalTest::SyncWithInstrument() {
    static int count = 0;
    // The count is static, so a marker is new in the whole process and an earlier one cannot end
    // the wait. The link keeps order: once the marker is logged, the lines sent before it have
    // arrived too.
    std::string marker = kSyncCommand + std::to_string(++count);
    ASSERT_EQ(transmit_uut(handle, marker.c_str()), 0);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        std::string bytes = testsupport::ReadFileBytes(dir_.file("wire.bin"));
        // The newline makes the search wait for the complete line.
        if (bytes.find(marker + "\n") != std::string::npos)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the instrument did not receive " << marker;
}

std::vector<std::string> BenchCalTest::WireLines() const {
    std::vector<std::string> lines = testsupport::WireLogLines(dir_.file("wire.bin"));
    // Only lines that start with the marker prefix are dropped, so tests compare just what the
    // procedures sent.
    std::erase_if(lines, [](const std::string &line) { return line.rfind(kSyncCommand, 0) == 0; });
    return lines;
}

} // namespace benchcal
