// Fixture of the test-specification database's tests: a real SQLite database file in a temporary
// station folder (reached through the default connection setting), the three tables, a sequence
// whose one step runs a small test module that asks for its limits, "measures" and gives its
// results the way the station's run-time modules do, and a popup responder.
#pragma once

#include "database.h"
#include "shell_globals.h"
#include "temp_dir.h"
#include "ui/ui_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace specdbtest {

// What the step's test module does.
struct Module {
    double measurement = 0.0;
    int result = -1; // result the module sets before giving its results; -1 leaves PASS
    int limitsStatus = -99;
};
extern Module gModule;

struct DataRow {
    int tnum = 0;
    std::string version, serial;
    int run = 0, tcnt = 0;
    double measurement = 0, difference = 0, low = 0, high = 0;
    std::string comparison, units, verdict, date, time;
};

class SpecDb : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // One specification row.
    void AddSpec(int tnum, int tcnt, const char *comparison, double high, double low, double nominal,
                 const char *units = "dBm");
    // Runs the sequence's step once with the parameters text; the engine's result of the step.
    int RunStep(const std::string &params);
    short StepCompareType();
    double StepLimit(int attr);
    std::vector<DataRow> DataRows();
    // Every row of a table as texts joined with '|'.
    std::vector<std::string> Rows(const std::string &table);
    void Sql(const std::string &sql);

    testsupport::ScopedStationHome home;
    ui_testing::PopupResponder popups;
    int db = 0; // the fixture's own connection for setting up and checking
    int seq = -1;
};

} // namespace specdbtest
