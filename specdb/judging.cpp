// Judging a measurement against the specification rows and storing the judged rows.
#include "database.h"

#include "shell_globals.h"
#include "specdb_settings.h"
#include "sql/sqltoolkit.h"
#include "util/utility.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Records that exist for num_tests (or n) records: never beyond the rows of the last lookup.
int UsableRecords(int n) {
    return Tdata == nullptr ? 0 : std::clamp(n, 0, specdb::LastRowCount());
}

void SetText(char *to, size_t size, const char *from) {
    const size_t length = strnlen(from, size - 1);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

// Judges record i against specification row i; false only for a FAIL.
bool JudgeRecord(int i) {
    result_record &record = Tdata[i];
    const spec_record &row = multspec[i];
    const double m = record.measurement;
    const double low = row.low_limit;
    const double high = row.high_limit;
    const std::string word = row.comparison;
    bool pass = false;
    if (word == "EQ")
        pass = m == low;
    else if (word == "NEQ")
        pass = m != low && !std::isnan(m) && !std::isnan(low); // not a number is no value at all
    else if (word == "GT")
        pass = m > low;
    else if (word == "GE")
        pass = m >= low;
    else if (word == "LT")
        pass = m < high;
    else if (word == "LE")
        pass = m <= high;
    else if (word == "GTLT")
        pass = low < m && m < high;
    else if (word == "GELE")
        pass = low <= m && m <= high;
    else if (word == "GTLE")
        pass = low < m && m <= high;
    else if (word == "GELT")
        pass = low <= m && m < high;
    else if (word == "BOOL")
        pass = m == high;
    else if (word == "LOG" || word == "NONE") {
        SetText(record.verdict, sizeof record.verdict, word.c_str());
        record.difference = 0.0;
        record.index = i;
        return true;
    } else {
        return true; // an unknown word leaves the record as it is
    }
    SetText(record.verdict, sizeof record.verdict, pass ? "PASS" : "FAIL");
    record.difference = word == "BOOL" ? 0.0 : m - row.nominal;
    record.index = i;
    return pass;
}

int Judge(int n) {
    int verdict = 1;
    for (int i = 0; i < UsableRecords(n); ++i)
        if (!JudgeRecord(i))
            verdict = 0;
    return verdict;
}

// A number as the station stores it: rounded to six decimals.
double Round6(double value) {
    char text[400];
    auto printed = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    if (printed.ec != std::errc())
        return value;
    double rounded = value;
    std::from_chars(text, printed.ptr, rounded);
    return rounded;
}

// 1 + the largest run stored for the test number and serial; 1 when there is none.
int NextRunNumber(const std::string &table, int testNumber, const std::string &serial) {
    int largest = 0;
    if (DBCheckIdentifier(table.c_str()) != DB_SUCCESS)
        return 1;
    const std::string sql = "SELECT * FROM " + table + " WHERE TNUM = ? AND TSNUM = ?";
    const int hstmt = DBPrepareSQL(hDatabase, sql.c_str());
    if (hstmt <= 0)
        return 1;
    int run = 0;
    DBBindParamInt(hstmt, 1, testNumber);
    DBBindParamChar(hstmt, 2, serial.c_str());
    if (DBBindColInt(hstmt, 4, &run, nullptr) == DB_SUCCESS && DBExecutePreparedSQL(hstmt) == DB_SUCCESS)
        while (DBFetchNext(hstmt) == DB_SUCCESS)
            largest = std::max(largest, run);
    DBDeactivateSQL(hstmt);
    return largest + 1;
}

} // namespace

extern "C" int pass_fail(int n, int *verdict) {
    const int overall = Judge(n);
    if (verdict != nullptr)
        *verdict = overall;
    return overall;
}

extern "C" int PassFail(int n) {
    return Judge(n);
}

std::string specdb::StoreJudgedRows() {
    const int n = UsableRecords(num_tests);
    if (n == 0)
        return {};
    // Rows without an entered serial number go under a fixed serial; the shell's own serial stays
    // empty, so no passed unit is recorded for them.
    char serial[sizeof Tdata[0].serial];
    SetText(serial, sizeof serial, gUUTNum[0] ? gUUTNum : kNoSerialNumber);
    for (int i = 0; i < n; ++i)
        SetText(Tdata[i].serial, sizeof Tdata[i].serial, serial);
    SetText(Tdata[0].version, sizeof Tdata[0].version, "B1");

    const std::string table = specdb::DataTableName();
    const int testNumber = specdb::LastTestNumber();
    const int run = NextRunNumber(table, testNumber, serial);
    std::string failure;
    for (int i = 0; i < n; ++i) {
        const result_record &record = Tdata[i];
        const spec_record &row = multspec[i];
        const int status = specdb::InsertValues(
            table, {testNumber, std::string(row.version), std::string(serial), run, i + 1,
                    Round6(record.measurement), std::string(row.comparison), Round6(record.difference),
                    Round6(row.low_limit), Round6(row.high_limit), std::string(row.units),
                    std::string(record.verdict), DateStr(), TimeStr()});
        if (status != 0 && failure.empty())
            failure = DBErrorMessage();
    }
    return failure;
}

extern "C" void new_record(void) {
    specdb::StoreJudgedRows();
}

extern "C" int Test_Exec_Give_Results(TXTestData *data, TXTestError *err) {
    // Without specification rows there is nothing to judge or store; the lookup has said so.
    if (data == nullptr || UsableRecords(num_tests) == 0)
        return 0;
    int step = 0;
    short type = -1;
    if (TXGetSeqInt(gTopLevelSeqId, -1, TX_SEQ_ATTR_CURR_STEP, step) == 0)
        TXGetSeqShort(gTopLevelSeqId, step, TX_STEP_ATTR_COMPARE_TYPE, type);
    switch (type) {
    case TX_COMP_BOOL:
        Tdata[0].measurement = static_cast<double>(data->result);
        pf = pass_fail(num_tests, &data->result);
        break;
    case TX_COMP_LOG:
        Tdata[0].measurement = data->measurement;
        break;
    case TX_COMP_NONE:
        Tdata[0].measurement = -999.0;
        break;
    default:
        Tdata[0].measurement = data->measurement;
        pf = pass_fail(num_tests, &data->result);
        break;
    }
    // A verdict whose row is not in the database is not a result: the step fails with the
    // database's text. The error record keeps the failure even for LOG and None, whose FAIL the
    // engine's comparison would turn back into PASS.
    const std::string failure = specdb::StoreJudgedRows();
    if (!failure.empty()) {
        data->result = TX_RESULT_FAIL;
        specdb::SetTestError(data, err, failure.c_str());
    }
    return 0;
}
