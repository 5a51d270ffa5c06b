/*
 * Gives each test a fresh database and a one-step sequence, runs that step on demand and reads
 * back what it stored. SetUp goes from the server and its connection setting through the engine,
 * the module and the tables to ConnectDatabase, each stage using earlier ones. RunStep has the
 * engine call Measure, which shares the global gModule with the test: inputs are filled in before
 * the run, limitsStatus and error read after it. Checks go through db, a connection apart from the
 * station's hDatabase, so they still work after LoseStationConnection.
 */
#include "specdb_fixture.h"

#include "module_binding.h"
#include "run_engine.h"
#include "settings/settings.h"
#include "specdb_modules.h"
#include "specdb_settings.h"
#include "sql/sqltoolkit.h"
#include "util/module_loader.h"

#include <cstring>

namespace specdbtest {

// Global because the engine reaches Measure through a plain function pointer that cannot carry the
// fixture. SetUp resets it, so nothing passes from one test to the next.
Module gModule;

namespace {

void Measure(TXTestData *data, TXTestError *err) {
    // The status is kept even on failure. A test that still finds -99 there knows the step never
    // reached this call.
    gModule.limitsStatus = Test_Exec_Get_Limits(data, err);
    if (gModule.limitsStatus != 0)
        return;
    // The limits are already fetched and the results not yet given, so a test can change the
    // database or drop the connection exactly between the two.
    if (gModule.whileMeasuring)
        gModule.whileMeasuring();
    data->measurement = gModule.measurement;
    // Zero is a real result, so only negative values leave the engine's preset in place.
    if (gModule.result >= 0)
        data->result = gModule.result;
    Test_Exec_Give_Results(data, err);
    // The text is copied into a string of our own, so the test can read it after the engine has
    // finished with err.
    if (err->errorFlag && err->errorMessage)
        gModule.error = err->errorMessage;
}

// Cuts text that is too long to size - 1 characters and still ends it with a null.
void SetText(char *to, size_t size, const char *text) {
    std::snprintf(to, size, "%s", text);
}

// Tables as a lab keeps them: on PostgreSQL the texts of fixed width are CHAR columns, which give
// their values back padded with blanks, and the data table has a key column of its own after the
// station's fourteen.
struct Schema {
    // The first three are CREATE statements; dataOrder is the column that DataRows sorts by, since
    // SQL promises no row order without one.
    const char *spec, *data, *passUut, *dataOrder;
};
// SQLite numbers the rows of such tables itself under the hidden name rowid, so no key column is
// declared.
constexpr Schema kSqliteSchema = {
    "CREATE TABLE ATE_SPEC (TNUM INTEGER, version TEXT, name TEXT, TCNT INTEGER, units TEXT, "
    "high_limit REAL, low_limit REAL, nominal REAL, comparison TEXT)",
    "CREATE TABLE ATE_DATA (TNUM INTEGER, version TEXT, TSNUM TEXT, run INTEGER, TCNT INTEGER, "
    "measurement REAL, comparison TEXT, difference REAL, low_limit REAL, high_limit REAL, units TEXT, "
    "verdict TEXT, date TEXT, time TEXT)",
    "CREATE TABLE ATE_PASS_UUT (seqfile TEXT, serial TEXT, operator TEXT, date TEXT, time TEXT)", "rowid"};
// The key column stands last so that columns 1 to 14 have the same positions on both databases;
// DataRows binds by position.
constexpr Schema kPostgresSchema = {
    "CREATE TABLE ATE_SPEC (TNUM INTEGER, version CHAR(3), name CHAR(24), TCNT INTEGER, units CHAR(5), "
    "high_limit DOUBLE PRECISION, low_limit DOUBLE PRECISION, nominal DOUBLE PRECISION, comparison CHAR(9))",
    "CREATE TABLE ATE_DATA (TNUM INTEGER, version CHAR(3), TSNUM CHAR(19), run INTEGER, TCNT INTEGER, "
    "measurement DOUBLE PRECISION, comparison CHAR(9), difference DOUBLE PRECISION, "
    "low_limit DOUBLE PRECISION, high_limit DOUBLE PRECISION, units CHAR(5), verdict CHAR(4), "
    "date CHAR(10), time CHAR(8), entry SERIAL)",
    "CREATE TABLE ATE_PASS_UUT (seqfile VARCHAR(260), serial VARCHAR(260), operator CHAR(31), date CHAR(10), "
    "time CHAR(8))",
    "entry"};

const Schema &TablesOf(Backend backend) {
    return backend == Backend::PostgreSQL ? kPostgresSchema : kSqliteSchema;
}

std::string Unpadded(const char *text) {
    std::string value = text;
    // For "A1 " the last non-blank is at 1, so erasing starts at 2. For blank or empty text the
    // search gives npos, and npos + 1 wraps to 0, which erases everything.
    value.erase(value.find_last_not_of(' ') + 1);
    return value;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Db, SpecDbOn, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const ::testing::TestParamInfo<Backend> &info) {
                             // Test names then end in the database's name instead of an index.
                             return std::string(info.param == Backend::PostgreSQL ? "PostgreSQL" : "SQLite");
                         });

void SpecDbBase::SetUp() {
    if (backend_ == Backend::PostgreSQL) {
        server_ = std::make_unique<PgServer>();
        // A skip or a failed assertion leaves SetUp at once, but GoogleTest still calls TearDown,
        // which therefore has to cope with a half-built fixture.
        if (!server_->unavailable().empty())
            GTEST_SKIP() << server_->unavailable();
        ASSERT_TRUE(server_->running()) << server_->error();
        // Must be stored before specdb::ConnectionString() is asked for below.
        ASSERT_TRUE(settings::Set(kSpecDbConnectionKey, server_->connectionString()));
    }
    gModule = Module{};
    ASSERT_EQ(TX_OpenEngine(), 0);
    engineOpen_ = true;
    RegisterSpecDbModules();
    const BuiltinFunction functions[] = {
        {"Measure", kModuleFormTest, reinterpret_cast<void (*)()>(&Measure)}};
    ASSERT_EQ(RegisterBuiltinModule("specmodule", functions, 1), 0);

    db = DBConnect(specdb::ConnectionString().c_str());
    // IM002 is the ODBC state for an unknown data source or driver. Only that case is skipped;
    // other connection errors fail the assertion below.
    if (db == 0 && backend_ == Backend::PostgreSQL && std::strstr(DBErrorMessage(), "[IM002]"))
        GTEST_SKIP() << "the PostgreSQL ODBC driver is not registered (scripts/setup installs "
                        "odbc-postgresql): "
                     << DBErrorMessage();
    ASSERT_GT(db, 0) << DBErrorMessage();
    const Schema &tables = TablesOf(backend_);
    Sql(tables.spec);
    Sql(tables.data);
    Sql(tables.passUut);

    seq = TX_NewSequence();
    ASSERT_GT(seq, 0);
    // The file and function names match the module registered above, which is how the step comes
    // to run Measure.
    ASSERT_EQ(TX_AddTestNext(seq, "Level", "", "C:\\ATE\\specmodule.obj", "Measure", "", "", "", ""), 0);
    ASSERT_EQ(TX_LoadTest(seq, 1), 0);
    gTopLevelSeqId = seq;
    SetText(gUUTNum, sizeof gUUTNum, "SN100");
    SetText(gCurrOperator, sizeof gCurrOperator, "4711");
    SetText(gCurrSeqFile, sizeof gCurrSeqFile, "/ate/KORA_Cal_v13.squ");
    // The station's own connection is opened last, when the tables and the globals above are in
    // place.
    ASSERT_EQ(ConnectDatabase(), 0);
}

// Connections, sequence and engine are released only if SetUp got as far as obtaining them. The
// server is a member and so is destroyed after this method, when its clients have already
// disconnected.
void SpecDbBase::TearDown() {
    // Without the module's popups: a test may have left the station's connection broken.
    if (hDatabase != 0)
        DBDisconnect(hDatabase);
    hDatabase = 0;
    if (db > 0)
        DBDisconnect(db);
    if (seq > 0) {
        TX_ReleaseTest(seq, 1);
        TX_UnloadSequence(seq);
    }
    // These globals outlive the fixture; the next test in the same executable must not inherit
    // them.
    gTopLevelSeqId = -1;
    gUUTNum[0] = gCurrOperator[0] = gCurrSeqFile[0] = '\0';
    spec_table_name[0] = data_table_name[0] = '\0';
    UnregisterBuiltinModule("specmodule");
    if (engineOpen_)
        TX_CloseEngine();
}

void SpecDbBase::LoseStationConnection() {
    if (backend_ == Backend::PostgreSQL) {
        // Ends the other sessions on this database but spares the fixture's own. The second
        // argument makes the server wait up to 20 seconds for each session to be gone, so the loss
        // has taken effect on return.
        Sql("SELECT pg_terminate_backend(pid, 20000) FROM pg_stat_activity "
            "WHERE pid <> pg_backend_pid() AND datname = current_database()");
    } else {
        // The old number is put back after the disconnect, so the station goes on using a handle
        // whose connection is closed.
        const int stale = hDatabase;
        DBDisconnect(hDatabase);
        hDatabase = stale;
    }
}

void SpecDbBase::Sql(const std::string &sql) {
    // A failed assertion leaves only this function; the calling code carries on.
    ASSERT_EQ(DBImmediateSQL(db, sql.c_str()), DB_SUCCESS) << sql << ": " << DBErrorMessage();
}

void SpecDbBase::AddSpec(int tnum, int tcnt, const char *comparison, double high, double low, double nominal,
                         const char *units) {
    // Seven placeholders fill nine columns, as version and name are fixed. Parameters count
    // placeholders, not columns: tcnt is column 4 but parameter 2. The high limit comes before the
    // low one, as in the table.
    const int hstmt = DBPrepareSQL(db, "INSERT INTO ATE_SPEC VALUES (?, 'A1', 'level', ?, ?, ?, ?, ?, ?)");
    ASSERT_GT(hstmt, 0) << DBErrorMessage();
    DBBindParamInt(hstmt, 1, tnum);
    DBBindParamInt(hstmt, 2, tcnt);
    DBBindParamChar(hstmt, 3, units);
    DBBindParamDouble(hstmt, 4, high);
    DBBindParamDouble(hstmt, 5, low);
    DBBindParamDouble(hstmt, 6, nominal);
    DBBindParamChar(hstmt, 7, comparison);
    EXPECT_EQ(DBExecutePreparedSQL(hstmt), DB_SUCCESS) << DBErrorMessage();
    DBDeactivateSQL(hstmt);
}

int SpecDbBase::RunStep(const std::string &params) {
    EXPECT_EQ(TXSetSeqText(seq, 1, TX_STEP_ATTR_PARAMS, params), 0);
    // Stays -1 if the engine reports no result.
    int result = -1;
    EXPECT_EQ(TX_RunSeqOrTest(seq, TX_RUN_TEST_ONCE, 1, 1, &result), 0);
    return result;
}

short SpecDbBase::StepCompareType() {
    short type = -1;
    EXPECT_EQ(TXGetSeqShort(seq, 1, TX_STEP_ATTR_COMPARE_TYPE, type), 0);
    return type;
}

double SpecDbBase::StepLimit(int attr) {
    double value = 0;
    EXPECT_EQ(TXGetSeqDouble(seq, 1, attr, value), 0);
    return value;
}

std::vector<DataRow> SpecDbBase::DataRows() {
    std::vector<DataRow> rows;
    const int hstmt = DBActivateSQL(
        db, (std::string("SELECT * FROM ATE_DATA ORDER BY ") + TablesOf(backend_).dataOrder).c_str());
    EXPECT_GT(hstmt, 0) << DBErrorMessage();
    // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a value,
    // hence the explicit return.
    if (hstmt <= 0)
        return rows;
    DataRow r;
    // Each buffer holds the padded column and its terminating null: TSNUM is CHAR(19) and needs 20
    // bytes, date is CHAR(10) and needs 11.
    char version[8], serial[40], comparison[16], units[8], verdict[8], date[16], time[16];
    // The columns are bound once; every fetch then refills the same variables, so each row must be
    // copied out before the next fetch.
    DBBindColInt(hstmt, 1, &r.tnum, nullptr);
    DBBindColChar(hstmt, 2, sizeof version, version, nullptr);
    DBBindColChar(hstmt, 3, sizeof serial, serial, nullptr);
    DBBindColInt(hstmt, 4, &r.run, nullptr);
    DBBindColInt(hstmt, 5, &r.tcnt, nullptr);
    DBBindColDouble(hstmt, 6, &r.measurement, nullptr);
    DBBindColChar(hstmt, 7, sizeof comparison, comparison, nullptr);
    DBBindColDouble(hstmt, 8, &r.difference, nullptr);
    DBBindColDouble(hstmt, 9, &r.low, nullptr);
    DBBindColDouble(hstmt, 10, &r.high, nullptr);
    DBBindColChar(hstmt, 11, sizeof units, units, nullptr);
    DBBindColChar(hstmt, 12, sizeof verdict, verdict, nullptr);
    DBBindColChar(hstmt, 13, sizeof date, date, nullptr);
    DBBindColChar(hstmt, 14, sizeof time, time, nullptr);
    while (DBFetchNext(hstmt) == DB_SUCCESS) {
        r.version = Unpadded(version);
        r.serial = Unpadded(serial);
        r.comparison = Unpadded(comparison);
        r.units = Unpadded(units);
        r.verdict = Unpadded(verdict);
        r.date = Unpadded(date);
        r.time = Unpadded(time);
        rows.push_back(r);
    }
    DBDeactivateSQL(hstmt);
    return rows;
}

std::vector<std::string> SpecDbBase::Rows(const std::string &table) {
    std::vector<std::string> rows;
    const int hstmt = DBActivateSQL(db, ("SELECT * FROM " + table).c_str());
    EXPECT_GT(hstmt, 0) << DBErrorMessage();
    if (hstmt <= 0)
        return rows;
    // Five columns, as ATE_PASS_UUT has. Its widest, VARCHAR(260), fits into 300 bytes with its
    // null.
    char cells[5][300];
    for (int c = 0; c < 5; ++c)
        DBBindColChar(hstmt, c + 1, sizeof cells[c], cells[c], nullptr);
    while (DBFetchNext(hstmt) == DB_SUCCESS) {
        std::string row;
        for (int c = 0; c < 5; ++c)
            row += (c ? "|" : "") + Unpadded(cells[c]);
        rows.push_back(row);
    }
    DBDeactivateSQL(hstmt);
    return rows;
}

} // namespace specdbtest
