// The calibration procedures as a sequence reaches them: the instrument simulator and the bench
// simulator on loopback, the GEN port of the one feeding the power meter of the other, the
// procedures bound by module and function name into sequence steps and run by the engine.
#pragma once

#include "bench_sim_fixture.h"
#include "sim_process.h"
#include "temp_dir.h"

#include "ui/ui_testing.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace koratest {

inline constexpr double kTimeScale = 0.001;
inline constexpr const char *kModuleFile = "C:\\ATE\\KORA Calibration.c";

// Lines of `lines` that start with prefix.
std::vector<std::string> Starting(const std::vector<std::string> &lines, const std::string &prefix);
// Sends one command line to the instrument simulator on a connection of its own (as the
// operator at the instrument's front panel) and returns its output line.
inline std::string InstrumentCommand(int port, const std::string &line) {
    return testsupport::InstrumentShellCommand(port, line);
}

// The numbers of the instrument simulator's answer to "sim::get <what>" (its model's state).
std::vector<double> SimValues(int port, const std::string &what);
// The numbers of the first line of a file (empty when it cannot be read).
std::vector<double> FileValues(const std::string &path);
// The lines of a file.
std::vector<std::string> ReadLines(const std::string &path);

// Confirms the operator's abort of the run (sets the flag the main window's abort button sets
// once the operator answered Yes) as soon as the instrument has received a line that starts
// with prefix, after its first `after` lines; the abort is taken back when this object goes.
// The station's waits process events, so the abort reaches the procedure in its next wait.
class AbortOnLine {
  public:
    AbortOnLine(std::string wireLog, std::string prefix, size_t after);
    ~AbortOnLine();
    AbortOnLine(const AbortOnLine &) = delete;
    AbortOnLine &operator=(const AbortOnLine &) = delete;
    bool fired() const { return *fired_; }

  private:
    std::unique_ptr<QTimer> timer_;
    std::shared_ptr<bool> fired_ = std::make_shared<bool>(false);
};

// The station's operator window, loaded from its panel file and shown away from the screen's corner
// while it lives, so that the procedures' panels can be seen to open over it.
class MainWindowUp {
  public:
    MainWindowUp();
    ~MainWindowUp();
    MainWindowUp(const MainWindowUp &) = delete;
    MainWindowUp &operator=(const MainWindowUp &) = delete;
    int panel() const;
};

class KoraTest : public ::testing::Test {
  protected:
    // Starts the simulators; the instrument reports serial (its internal serial number).
    // extraArgs go to the instrument simulator.
    void StartSims(int serial = 1234567, const std::vector<std::string> &extraArgs = {});
    void SetUp() override;
    void TearDown() override;

    // Sends a test control ("set reply silent ...") to the instrument simulator.
    void Sim(const std::string &control) const { InstrumentCommand(ShellPort(), "sim::" + control); }
    // Runs run while the instrument refuses the commands that start with words (as a
    // write-protected calibration memory does), then lets it take them again; the refusal's
    // popup must have come during the run.
    template <typename Run> void WhileRefusing(const std::string &words, Run run) {
        Sim("set reply refuse " + words);
        ui_testing::PopupResponder popups;
        popups.Ok();
        run();
        Sim("set reply normal " + words);
        EXPECT_EQ(popups.Last().text, "Error returned from UUT");
    }

    // Opens the bench (meter, generator, counter) and puts the meter's sensor on the GEN port.
    void OpenBench();
    // Sends a simulator control to the meter.
    void MeterControl(const std::string &command);
    // Scripted meter readings (SIM:READ) not yet taken.
    int ScriptedReadingsLeft();

    // Sends a simulator control to the bench generator.
    void GeneratorControl(const std::string &command);
    // True when the bench generator's RF output is on.
    bool GeneratorOn();
    // The bench characterised: splitter_cal from the bench simulator's splitter, and the
    // working sensor reading low at 1, 2 and 5 MHz by offsets that PowerCal_temp corrects.
    void CharacteriseBench();
    // The meter's sensor on the splitter's other output and the instrument's receiver on its
    // padded output, fed by the bench generator at frequencyHz with its RF output on.
    void FeedReceiver(double frequencyHz);

    // Opens the link as the connect step does, without the step's panel and serial check.
    void ConnectLink();

    // A sequence with one step per (function, parameters), bound by name through the engine.
    int BuildSequence(const std::vector<std::pair<std::string, std::string>> &steps);
    // Runs step n (1-based) once through the engine; returns the step's result, its output in *output.
    int RunStep(int seqId, int n, std::string *output = nullptr);
    // Runs one function of the module as a one-step sequence.
    int RunProcedure(const std::string &function, const std::string &params, std::string *output = nullptr);

    // Lines the instrument received, once the wire log has stopped growing.
    std::vector<std::string> Wire() const;
    // Lines the instrument received, once the last of them starts with lastPrefix (at most 20 s:
    // on a loaded machine the simulator may be a while behind the station).
    std::vector<std::string> WireEndingWith(const std::string &lastPrefix) const;
    // Lines received after the first `before` lines.
    std::vector<std::string> WireSince(size_t before) const;
    int ShellPort() const { return uut_->port("shell"); }
    std::string ResultTree() const { return tree_.path().string() + "/"; }

    std::unique_ptr<testsupport::BenchSim> bench_;
    std::unique_ptr<testsupport::SimProcess> uut_;
    testsupport::TempDir dir_;
    testsupport::TempDir tree_;
    std::string wireLog_;
    std::string genOutput_; // level at the instrument's GEN port
    std::string trOutput_;  // level at its TR port
    std::string rfInput_;   // level and frequency at its receiver (the bench splitter's output)
    std::vector<int> sequences_;
};

} // namespace koratest
