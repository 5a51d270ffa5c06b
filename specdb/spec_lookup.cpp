// Specification lookup by test number and the limits it gives the running step.
#include "database.h"

#include "shell_globals.h"
#include "specdb_settings.h"
#include "sql/sqltoolkit.h"
#include "ui/userint.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int sTestNumber = 0; // test number of the last lookup
int sRowCount = 0;   // rows of the last lookup: the size of Tdata

// The decimal number at the start of text after its first character, blanks skipped; 0 when
// there are no digits. Numbers beyond the range of int are clamped.
int ParseTestNumber(const std::string &text) {
    if (text.size() < 2)
        return 0;
    const long value = std::strtol(text.c_str() + 1, nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// Rows of the test number into multspec from entry 0; the number of rows read.
int FetchRows(int testNumber) {
    const std::string table = specdb::SpecTableName();
    if (DBCheckIdentifier(table.c_str()) != DB_SUCCESS)
        return 0;
    const std::string sql = "SELECT * FROM " + table + " WHERE TNUM = ? ORDER BY TCNT";
    const int hstmt = DBPrepareSQL(hDatabase, sql.c_str());
    if (hstmt <= 0)
        return 0;
    spec_record row = {1000, "B1", "test", 0, "", 2.0, 0.0, 1.0, "Different"};
    DBBindParamInt(hstmt, 1, testNumber);
    int count = 0;
    if (DBBindColInt(hstmt, 1, &row.TNUM, nullptr) == DB_SUCCESS &&
        DBBindColChar(hstmt, 2, sizeof row.version, row.version, nullptr) == DB_SUCCESS &&
        DBBindColChar(hstmt, 3, sizeof row.name, row.name, nullptr) == DB_SUCCESS &&
        DBBindColInt(hstmt, 4, &row.TCNT, nullptr) == DB_SUCCESS &&
        DBBindColChar(hstmt, 5, sizeof row.units, row.units, nullptr) == DB_SUCCESS &&
        DBBindColDouble(hstmt, 6, &row.high_limit, nullptr) == DB_SUCCESS &&
        DBBindColDouble(hstmt, 7, &row.low_limit, nullptr) == DB_SUCCESS &&
        DBBindColDouble(hstmt, 8, &row.nominal, nullptr) == DB_SUCCESS &&
        DBBindColChar(hstmt, 9, sizeof row.comparison, row.comparison, nullptr) == DB_SUCCESS &&
        DBExecutePreparedSQL(hstmt) == DB_SUCCESS) {
        // Only the first row is judged; rows past the table's room are not read.
        while (count < SPECDB_MAX_SPEC_ROWS && DBFetchNext(hstmt) == DB_SUCCESS) {
            for (char *text : {row.version, row.name, row.units, row.comparison})
                specdb::TrimTrailingBlanks(text);
            multspec[count++] = row;
        }
    }
    DBDeactivateSQL(hstmt);
    return count;
}

struct CompareWord {
    const char *word;
    short code;
};
constexpr CompareWord kCompareWords[] = {
    {"EQ", TX_COMP_EQ},     {"NEQ", TX_COMP_NEQ},   {"GT", TX_COMP_GT},     {"GE", TX_COMP_GE},
    {"LT", TX_COMP_LT},     {"LE", TX_COMP_LE},     {"GTLT", TX_COMP_GTLT}, {"GELE", TX_COMP_GELE},
    {"GTLE", TX_COMP_GTLE}, {"GELT", TX_COMP_GELT}, {"BOOL", TX_COMP_BOOL}, {"LOG", TX_COMP_LOG},
    {"NONE", TX_COMP_NONE},
};

// Comparison type of a specification word (exact, case-sensitive), or -1.
short CompareCode(const char *word) {
    for (const CompareWord &entry : kCompareWords)
        if (std::strcmp(entry.word, word) == 0)
            return entry.code;
    return -1;
}

} // namespace

namespace specdb {
int SetTestError(TXTestData *data, TXTestError *err, const char *text) {
    if (data == nullptr || err == nullptr)
        return -1;
    void *(*allocate)(size_t) = data->mallocFn ? data->mallocFn : TX_Malloc;
    void (*release)(void *) = data->freeFn ? data->freeFn : TX_Free;
    release(err->errorMessage);
    err->errorMessage = static_cast<char *>(allocate(std::max<size_t>(100, std::strlen(text) + 1)));
    if (err->errorMessage)
        std::strcpy(err->errorMessage, text);
    err->errorFlag = 1;
    return -1;
}

void TrimTrailingBlanks(char *text) {
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ')
        --length;
    text[length] = '\0';
}

int LastTestNumber() {
    return sTestNumber;
}
int LastRowCount() {
    return sRowCount;
}
} // namespace specdb

extern "C" int get_spec(const char *testNumberText) {
    const std::string text = testNumberText ? testNumberText : "";
    sTestNumber = ParseTestNumber(text);
    std::free(Tdata);
    Tdata = nullptr;
    sRowCount = 0;
    const int count = FetchRows(sTestNumber);
    if (count > 0)
        Tdata = static_cast<result_record *>(std::calloc(count, sizeof(result_record)));
    if (Tdata == nullptr) {
        const std::string message =
            "Specification Record not found for Test Number " + text + "\n\nContact Test Engineering";
        MessagePopup("Database Error", message.c_str());
        return -1;
    }
    sRowCount = count;
    return 0;
}

extern "C" int Test_Exec_Get_Limits(TXTestData *data, TXTestError *err) {
    static const char *const kNoComparison = "Unable to retrieve valid comparison type from database";
    if (data == nullptr || err == nullptr)
        return -1;
    num_tests = 1;
    if (get_spec(data->inputBuffer) != 0)
        return specdb::SetTestError(data, err, kNoComparison);
    int step = 0;
    if (int status = TXGetSeqInt(gTopLevelSeqId, -1, TX_SEQ_ATTR_CURR_STEP, step))
        return specdb::SetTestError(data, err, TX_GetErrorString(status));
    const spec_record &row = multspec[0];
    const short code = CompareCode(row.comparison);
    if (code < 0)
        return specdb::SetTestError(data, err, kNoComparison);
    // The engine compares the one-limit types LT and LE with the low limit, so that limit
    // carries the row's high column.
    const bool oneLimitBelow = code == TX_COMP_LT || code == TX_COMP_LE;
    int status = TXSetSeqShort(gTopLevelSeqId, step, TX_STEP_ATTR_COMPARE_TYPE, code);
    if (status == 0)
        status = TXSetSeqDouble(gTopLevelSeqId, step, TX_STEP_ATTR_HIGH_LIMIT,
                                oneLimitBelow ? row.low_limit : row.high_limit);
    if (status == 0)
        status = TXSetSeqDouble(gTopLevelSeqId, step, TX_STEP_ATTR_LOW_LIMIT,
                                oneLimitBelow ? row.high_limit : row.low_limit);
    if (status != 0)
        return specdb::SetTestError(data, err, TX_GetErrorString(status));
    return 0;
}
