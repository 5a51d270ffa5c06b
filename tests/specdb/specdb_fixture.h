// Fixture of the test-specification database's tests: a real database (an SQLite file in a
// temporary station folder, or a PostgreSQL server the test starts itself) reached through the
// connection setting, the three tables, a sequence whose one step runs a small test module that
// asks for its limits, "measures" and gives its results the way the station's run-time modules do,
// and a popup responder.
#pragma once

#include "database.h"
#include "pg_server.h"
#include "shell_globals.h"
#include "temp_dir.h"
#include "ui/ui_testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace specdbtest {

// What the step's test module does.
struct Module {
    double measurement = 0.0;
    int result = -1; // result the module sets before giving its results; -1 leaves PASS
    int limitsStatus = -99;
    std::function<void()> whileMeasuring; // runs between the limits and the results call
    std::string error;                    // error message of the step after the results call
};
extern Module gModule;

struct DataRow {
    int tnum = 0;
    std::string version, serial;
    int run = 0, tcnt = 0;
    double measurement = 0, difference = 0, low = 0, high = 0;
    std::string comparison, units, verdict, date, time;
};

enum class Backend { SQLite, PostgreSQL };
inline void PrintTo(Backend backend, std::ostream *out) {
    *out << (backend == Backend::PostgreSQL ? "PostgreSQL" : "SQLite");
}

class SpecDbBase : public ::testing::Test {
  protected:
    explicit SpecDbBase(Backend backend) : backend_(backend) {}
    void SetUp() override;
    void TearDown() override;

    // One specification row.
    void AddSpec(int tnum, int tcnt, const char *comparison, double high, double low, double nominal,
                 const char *units = "dBm");
    // Runs the sequence's step once with the parameters text; the engine's result of the step.
    int RunStep(const std::string &params);
    short StepCompareType();
    double StepLimit(int attr);
    // Rows of the data table in the order they were stored, texts without their padding.
    std::vector<DataRow> DataRows();
    // Every row of a table as texts (without their padding) joined with '|'.
    std::vector<std::string> Rows(const std::string &table);
    void Sql(const std::string &sql);
    // The station's connection breaks under it: the server ends the session, or (SQLite) the
    // handle the station keeps no longer names a connection.
    void LoseStationConnection();

    const Backend backend_;
    std::unique_ptr<PgServer> server_; // declared before the connections that use it
    testsupport::ScopedStationHome home;
    ui_testing::PopupResponder popups;
    int db = 0; // the fixture's own connection for setting up and checking
    int seq = -1;
    bool engineOpen_ = false;
};

// Tests of what does not depend on the database server: on SQLite.
class SpecDb : public SpecDbBase {
  protected:
    SpecDb() : SpecDbBase(Backend::SQLite) {}
};

// Tests run on each database.
class SpecDbOn : public SpecDbBase, public ::testing::WithParamInterface<Backend> {
  protected:
    SpecDbOn() : SpecDbBase(GetParam()) {}
};

} // namespace specdbtest
