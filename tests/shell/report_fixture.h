// Helpers of the shell's report, viewer and documentation tests: an open engine, sequences built
// through the engine's interface, result records as a run leaves them, and a small stand-in of
// the main window with its message box and report-option menu items.
#pragma once

#include "report_buffers.h"
#include "shell.h"
#include "testexec.h"

#include "temp_dir.h"
#include "ui/userint.h"

#include <gtest/gtest.h>

#include <string>

namespace shelltest {

// The parts of the main window the report code touches: message box 10 and the report-option
// items 53-56 and 59-62 of its menu bar. Sets gPanelHandle[TXGUI_MAIN] and gMenubar.
class StandInMainWindow {
  public:
    StandInMainWindow();
    ~StandInMainWindow();
    int panel() const { return panel_; }
    std::string MessageBox() const;

  private:
    testsupport::TempDir dir_;
    int panel_ = 0;
};

// What a result record holds.
struct ResultSpec {
    int result = TX_RESULT_PASS;
    double measurement = 0.0;
    const char *output = nullptr;
    int errorFlag = 0;
    int errorLocation = 0;
    int errorCode = 0;
    const char *errorMessage = nullptr;
};

// An open engine with one sequence and the result records made for it; all gone at the end.
class EngineSequence : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A test step with a name, parameters and comparison type; returns its 1-based number.
    int AddStep(const std::string &name, const std::string &params, short compType, double low = 0.0,
                double high = 0.0);
    // A result record of a step; returns its id.
    int AddResult(int step, const ResultSpec &spec);

    int seq = -1;

  private:
    struct SRTestRec *root_ = nullptr;
    struct SRTestRec *last_ = nullptr;
};

} // namespace shelltest
