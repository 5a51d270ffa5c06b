// The bench corrections and the reference oscillator as a sequence reaches them: the bench
// simulator and the instrument simulator on loopback (the instrument's GEN port feeding the
// bench counter), the procedures bound by module and function name and run by the engine,
// the station's data files in a temporary folder.
#pragma once

#include "bench_sim_fixture.h"
#include "sim_process.h"
#include "temp_dir.h"
#include "testexec.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace benchcal {

inline constexpr const char *kKoraModule = "C:\\ATE\\KORA Calibration.c";
inline constexpr const char *kInitModule = "C:\\ATE\\Calibration Station Init2.c";

struct StepRun {
    int result = -1;
    double measurement = 0.0;
    std::string output;
};

class BenchCalTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the instrument simulator (GEN port off by tcxoErrorHz at the start DAC) and
    // opens the link as the connect step leaves it.
    void StartInstrument(double tcxoErrorHz = 180.0);
    // Sends a simulator control to the meter or the counter.
    void MeterControl(const std::string &command);
    void CounterControl(const std::string &command);

    // Runs a test function of "KORA Calibration" as the one step of a sequence, judged by the
    // comparison type and limits given.
    StepRun RunStep(const std::string &function, int compareType = TX_COMP_BOOL, double low = 0.0,
                    double high = 0.0);
    // Runs a function of "Calibration Station Init2" as a sequence's pre-sequence function;
    // returns the engine's status (0 when the function returned nonzero).
    int RunSequenceFunction(const std::string &function);

    // A station data file and the lines the station sent to the instrument.
    std::string DataFile(const std::string &name) const { return data_.file(name); }
    std::vector<std::string> WireLines() const;
    // Returns once the instrument has received every line sent so far (a marker line that
    // WireLines leaves out follows them).
    void SyncWithInstrument();

    std::unique_ptr<testsupport::BenchSim> bench_;
    std::unique_ptr<testsupport::SimProcess> uut_;
    testsupport::TempDir data_;
    testsupport::TempDir dir_;
    std::vector<int> sequences_;
};

} // namespace benchcal
