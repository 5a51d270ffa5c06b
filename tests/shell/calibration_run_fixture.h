// Fixture of the run display and calibration run tests: the operator window with a sequence of
// in-process test functions opened through the shell, its report file and the test-report folder
// in a temporary folder, and counters of what the functions saw.
#pragma once

#include "shell_fixture.h"

#include "ui/ui_testing.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace shelltest {

// One step of a test sequence: a function of the run module ("Pass", "Fail", "FailOnce",
// "SetPause", "RunTimeError", "Hook", "FailHook", "NotANumber") judged with GELE 0..2, so "Pass"
// passes and "Fail" fails.
struct StepSpec {
    std::string name;
    std::string function = "Pass";
    std::string params;
    short failAction = TX_ACTION_CONT;
    short runMode = TX_RUNMODE_NORMAL;
    short compareType = TX_COMP_GELE;
    int maxLoops = 0; // repetitions of a Loop action
};

// Calls of the run module's functions since the test began.
struct RunCounts {
    std::vector<std::string> steps; // test functions in the order they ran
    int preSequence = 0;
    int postSequence = 0;
    bool postSequenceFails = false; // the post-sequence function returns 0
};
extern RunCounts gRunCounts;
// What the run module's "Hook" and "FailHook" steps do while they run (as the operator acting
// during a step).
extern std::function<void()> gStepHook;
// "FailOnce" fails its next call again.
void ResetFailOnce();

class CalibrationRunTest : public ShellTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the sequence file `name` with these steps, a pre- and a post-sequence function and
    // the report file "run.rpt", opens it through the shell and logs an operator in.
    void OpenSequence(const std::vector<StepSpec> &steps, const std::string &name = "three.squ");
    // The three-step sequence of the report tests.
    void OpenThreeSteps(const std::string &secondFunction = "Pass", short secondFailAction = TX_ACTION_CONT);

    // Operator actions: the serial typed into the serial dialog and OK; OK of a verdict popup.
    static void EnterSerial(const std::string &serial);
    static void CancelSerial();
    static void Acknowledge(int panelNumber);

    std::string ReportPath() const { return dir.file("run.rpt"); }
    std::string ReportFolder() const { return dir.file("Test Report"); }
    std::string RowText(int row) const;
    // A point (panel coordinates) on a row of the sequence's display, x pixels from its left edge.
    std::pair<int, int> PointOnRow(int row, int x = 100) const;
    std::string VerdictLabel() const;

    int seq = -1;
};

// The report with the values of its clock lines replaced by "<clock>".
std::string MaskRunClock(const std::string &report);
std::string RunGoldenFile(const std::string &name);

} // namespace shelltest
