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

Module gModule;

namespace {

void Measure(TXTestData *data, TXTestError *err) {
    gModule.limitsStatus = Test_Exec_Get_Limits(data, err);
    if (gModule.limitsStatus != 0)
        return;
    data->measurement = gModule.measurement;
    if (gModule.result >= 0)
        data->result = gModule.result;
    Test_Exec_Give_Results(data, err);
}

void SetText(char *to, size_t size, const char *text) {
    std::snprintf(to, size, "%s", text);
}

} // namespace

void SpecDb::SetUp() {
    gModule = Module{};
    ASSERT_EQ(TX_OpenEngine(), 0);
    RegisterSpecDbModules();
    const BuiltinFunction functions[] = {
        {"Measure", kModuleFormTest, reinterpret_cast<void (*)()>(&Measure)}};
    ASSERT_EQ(RegisterBuiltinModule("specmodule", functions, 1), 0);

    db = DBConnect(specdb::ConnectionString().c_str());
    ASSERT_GT(db, 0) << DBErrorMessage();
    Sql("CREATE TABLE ATE_SPEC (TNUM INTEGER, version TEXT, name TEXT, TCNT INTEGER, units TEXT, "
        "high_limit REAL, low_limit REAL, nominal REAL, comparison TEXT)");
    Sql("CREATE TABLE ATE_DATA (TNUM INTEGER, version TEXT, TSNUM TEXT, run INTEGER, TCNT INTEGER, "
        "measurement REAL, comparison TEXT, difference REAL, low_limit REAL, high_limit REAL, units TEXT, "
        "verdict TEXT, date TEXT, time TEXT)");
    Sql("CREATE TABLE ATE_PASS_UUT (seqfile TEXT, serial TEXT, operator TEXT, date TEXT, time TEXT)");

    seq = TX_NewSequence();
    ASSERT_GT(seq, 0);
    ASSERT_EQ(TX_AddTestNext(seq, "Level", "", "C:\\ATE\\specmodule.obj", "Measure", "", "", "", ""), 0);
    ASSERT_EQ(TX_LoadTest(seq, 1), 0);
    gTopLevelSeqId = seq;
    SetText(gUUTNum, sizeof gUUTNum, "SN100");
    SetText(gCurrOperator, sizeof gCurrOperator, "4711");
    SetText(gCurrSeqFile, sizeof gCurrSeqFile, "/ate/KORA_Cal_v13.squ");
    ASSERT_EQ(ConnectDatabase(), 0);
}

void SpecDb::TearDown() {
    if (hDatabase != 0)
        DisconnectDatabase();
    if (db > 0)
        DBDisconnect(db);
    if (seq > 0) {
        TX_ReleaseTest(seq, 1);
        TX_UnloadSequence(seq);
    }
    gTopLevelSeqId = -1;
    gUUTNum[0] = gCurrOperator[0] = gCurrSeqFile[0] = '\0';
    spec_table_name[0] = data_table_name[0] = '\0';
    UnregisterBuiltinModule("specmodule");
    TX_CloseEngine();
}

void SpecDb::Sql(const std::string &sql) {
    ASSERT_EQ(DBImmediateSQL(db, sql.c_str()), DB_SUCCESS) << sql << ": " << DBErrorMessage();
}

void SpecDb::AddSpec(int tnum, int tcnt, const char *comparison, double high, double low, double nominal,
                     const char *units) {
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

int SpecDb::RunStep(const std::string &params) {
    EXPECT_EQ(TXSetSeqText(seq, 1, TX_STEP_ATTR_PARAMS, params), 0);
    int result = -1;
    EXPECT_EQ(TX_RunSeqOrTest(seq, TX_RUN_TEST_ONCE, 1, 1, &result), 0);
    return result;
}

short SpecDb::StepCompareType() {
    short type = -1;
    EXPECT_EQ(TXGetSeqShort(seq, 1, TX_STEP_ATTR_COMPARE_TYPE, type), 0);
    return type;
}

double SpecDb::StepLimit(int attr) {
    double value = 0;
    EXPECT_EQ(TXGetSeqDouble(seq, 1, attr, value), 0);
    return value;
}

std::vector<DataRow> SpecDb::DataRows() {
    std::vector<DataRow> rows;
    const int hstmt = DBActivateSQL(db, "SELECT * FROM ATE_DATA ORDER BY rowid");
    EXPECT_GT(hstmt, 0) << DBErrorMessage();
    if (hstmt <= 0)
        return rows;
    DataRow r;
    char version[8], serial[40], comparison[16], units[8], verdict[8], date[16], time[16];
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
        r.version = version;
        r.serial = serial;
        r.comparison = comparison;
        r.units = units;
        r.verdict = verdict;
        r.date = date;
        r.time = time;
        rows.push_back(r);
    }
    DBDeactivateSQL(hstmt);
    return rows;
}

std::vector<std::string> SpecDb::Rows(const std::string &table) {
    std::vector<std::string> rows;
    const int hstmt = DBActivateSQL(db, ("SELECT * FROM " + table).c_str());
    EXPECT_GT(hstmt, 0) << DBErrorMessage();
    if (hstmt <= 0)
        return rows;
    char cells[5][300];
    for (int c = 0; c < 5; ++c)
        DBBindColChar(hstmt, c + 1, sizeof cells[c], cells[c], nullptr);
    while (DBFetchNext(hstmt) == DB_SUCCESS) {
        std::string row;
        for (int c = 0; c < 5; ++c)
            row += (c ? "|" : "") + std::string(cells[c]);
        rows.push_back(row);
    }
    DBDeactivateSQL(hstmt);
    return rows;
}

} // namespace specdbtest
