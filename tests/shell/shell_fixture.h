// Fixture of the shell's tests: a station home in a temporary folder whose settings point the
// shell at the source tree's panel files and the engine at a folder holding its two panel files,
// a built-in test module, sequence files written into the temporary folder, and the shell's
// globals back at their start-up values.
#pragma once

#include "shell.h"
#include "startup_login.h"
#include "temp_dir.h"
#include "testexec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shelltest {

// The built-in module the test sequences call, named by its base name from any folder.
inline constexpr const char *kModule = "Shell Test Module.obj";

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the engine and builds the operator window (what start-up does before its loop).
    void StartWindow();
    // Writes a sequence file of the given steps (test steps of the module) into the temporary
    // folder; the path.
    std::string WriteSequence(const std::string &name, int steps = 2, const std::string &description = "");
    // Logs someone in at a level without the login panel.
    void LogIn(int level, const char *name = "4711");
    int Main() const { return gPanelHandle[TXGUI_MAIN]; }
    // Labels of the items of a menu of the main menu bar, in display order (separators left out).
    std::vector<std::string> MenuLabels(int menu) const;

    testsupport::ScopedStationHome home;
    testsupport::TempDir dir;
    bool windowBuilt = false;
};

using testsupport::CancelLoginIfShown;

// Runs CalStationMain with these arguments after the program name.
int RunStation(const std::vector<std::string> &args);

} // namespace shelltest
