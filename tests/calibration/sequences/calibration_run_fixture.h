// A calibration as the operator runs it: the station's operator window with the calibration
// submenu, a logged-in operator, one of the station's own sequence files opened through the
// submenu and run with the run button, against the instrument simulator (its command shell
// and FTP server) and the bench simulator, with waits scaled short. The operator moves the
// bench's sensor and cables in the simulators as the station's prompts tell.
#pragma once

#include "bench_sim_fixture.h"
#include "sim_process.h"
#include "temp_dir.h"

#include "ui/ui_hooks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace seqtest {

class CalibrationSequenceRun : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the instrument simulator with extra options (before Run).
    void StartInstrument(const std::vector<std::string> &extraArgs = {});
    // Opens the sequence of the submenu item (BurnIn, BurnIn1, BurnIn2), presses the run button
    // and plays the operator until the run has ended; true when the run ended with PASS.
    bool Run(int menuItem);

    // What the run left.
    std::string Report() const;                                   // the sequence's report file
    std::vector<std::string> ReportRows() const;                  // its step rows ("T1300 - ...  PASS")
    std::string InstrumentCommand(const std::string &line) const; // an instrument shell command's output
    std::string Unpacked(const std::string &name) const;          // a file of the network folder's archive
    std::string ResultFile(const std::string &relative) const;
    std::string ReportCopy() const; // the report's copy in the report folder

    std::vector<ui_testing::PopupRecord> popups; // every popup of the run, in order
    std::vector<std::string> errorPopups;        // those of the link and bench errors
    bool saveFiles = true;                       // the operator's answer to the file transfer
    // The operator presses Abort once while the step with these parameters (such as "T1310")
    // runs, after the instrument answered its query, or while the connect step's address
    // panel is open, and answers the abort question with abortAnswer.
    std::string abortDuringStep;
    bool abortAtAddress = false;
    bool abortAnswer = false;
    bool abortPressed = false;
    // The operator presses Abort as the step with these parameters finishes failing: after its
    // row shows the failure, before the run goes on (answered with abortAnswer).
    std::string abortAsStepFails;
    // The instrument closes its end of the link when the step with these parameters starts.
    std::string dropLinkAtStep;
    // No instrument answers at the station's address (the connection is refused).
    bool noInstrument = false;
    std::string serial = "1234567";

    std::unique_ptr<testsupport::BenchSim> bench;
    std::unique_ptr<testsupport::SimProcess> uut;
    testsupport::TempDir work;    // the current folder: sequences, report, bench data files
    testsupport::TempDir outside; // result tree, calibration-file folders
    std::string reportFile;

  private:
    ui_testing::PopupAnswer Answer(const ui_testing::PopupRecord &record);
    bool Act(ui_testing::WaitKind kind);
    void DuringTheRun();
    void PressAbort();
    void MoveSensor(const std::vector<std::string> &meterControls);
    void Bench(int session, const std::string &command);

    std::filesystem::path start_;
    testsupport::RefusingPort noServer_; // the FTP port of an instrument without its server
    std::string genOutput_, genFrequency_, trOutput_, rfInput_;
    bool windowBuilt_ = false;
    bool connecting_ = false; // the address is entered; the connect step runs
    std::string replyBeforeAbortStep_;
    std::chrono::steady_clock::time_point abortPressedAt_;
    int verdict_ = -1;
};

} // namespace seqtest
