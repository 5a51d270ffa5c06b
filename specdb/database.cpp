// Connection, error popup and the generic table statements of the module "database".
#include "database.h"

#include "settings/settings.h"
#include "specdb_settings.h"
#include "sql/sqltoolkit.h"
#include "ui/userint.h"

#include <string>

extern "C" {
// Filled from entry 0 by get_spec; entries beyond the rows of the last lookup may still hold older
// rows.
spec_record multspec[SPECDB_MAX_SPEC_ROWS];
// Owned by get_spec, which releases the old block with free() and allocates the new one with
// calloc, so pointers into it end with the next lookup.
result_record *Tdata = nullptr;
int num_tests = 0;
int pf = 0;
int hDatabase = 0;
int error_data = 0;
char spec_table_name[SPECDB_TABLE_NAME_LEN] = "";
char data_table_name[SPECDB_TABLE_NAME_LEN] = "";
char cert_table_name[SPECDB_TABLE_NAME_LEN] = "";
}

namespace specdb {

std::string ConnectionString() {
    const std::string fallback =
        "Driver=SQLite3;Database=" + (settings::HomeDir() / kSpecDbFileName).string();
    std::string connection = settings::GetString(kSpecDbConnectionKey, fallback);
    const std::string password = settings::GetString(kSpecDbPasswordKey, "");
    if (!password.empty()) {
        // Braces keep ';' and '=' in the password from being read as further attributes.
        std::string quoted;
        // A closing brace is doubled so that it does not end the quoted value: a}b is sent as
        // {a}}b}.
        for (char c : password)
            quoted += c == '}' ? std::string("}}") : std::string(1, c);
        connection += ";PWD={" + quoted + "}";
    }
    return connection;
}

std::string SpecTableName() {
    return spec_table_name[0] ? std::string(spec_table_name)
                              : settings::GetString(kSpecTableKey, kSpecTableDefault);
}

std::string DataTableName() {
    return data_table_name[0] ? std::string(data_table_name)
                              : settings::GetString(kDataTableKey, kDataTableDefault);
}

std::string Schema() {
    return settings::GetString(kSpecDbSchemaKey, kSpecDbSchemaDefault);
}

// Builds an INSERT with one marker per value and binds each by the type it holds. No columns are
// named, so the values must follow the table's column order. The table name cannot be a bound
// parameter, hence the identifier check before it enters the SQL text.
int InsertValues(const std::string &table, const std::vector<SqlValue> &values) {
    if (DBCheckIdentifier(table.c_str()) != DB_SUCCESS) {
        ShowError();
        return -1;
    }
    std::string sql = "INSERT INTO " + table + " VALUES (";
    // Three values give "VALUES (?, ?, ?)".
    for (size_t i = 0; i < values.size(); ++i)
        sql += i == 0 ? "?" : ", ?";
    sql += ")";
    int hstmt = DBPrepareSQL(hDatabase, sql.c_str());
    int status = hstmt > 0 ? DB_SUCCESS : hstmt;
    // The first failed bind ends the loop and leaves its code in status, which also skips the
    // execution.
    for (size_t i = 0; status == DB_SUCCESS && i < values.size(); ++i) {
        const int marker = static_cast<int>(i + 1);
        if (const int *number = std::get_if<int>(&values[i]))
            status = DBBindParamInt(hstmt, marker, *number);
        else if (const double *real = std::get_if<double>(&values[i]))
            status = DBBindParamDouble(hstmt, marker, *real);
        else
            status = DBBindParamChar(hstmt, marker, std::get<std::string>(values[i]).c_str());
    }
    if (status == DB_SUCCESS)
        status = DBExecutePreparedSQL(hstmt);
    // The popup shows the toolkit's last error, so it comes before the statement is released.
    if (status != DB_SUCCESS)
        ShowError();
    if (hstmt > 0)
        DBDeactivateSQL(hstmt);
    return status == DB_SUCCESS ? 0 : -1;
}

} // namespace specdb

extern "C" void ShowError(void) {
    MessagePopup("Database Error", DBErrorMessage());
}

extern "C" int ConnectDatabase(void) {
    // A connection left open by an earlier run is closed rather than lost.
    if (hDatabase != 0)
        DBDisconnect(hDatabase);
    hDatabase = DBConnect(specdb::ConnectionString().c_str());
    if (hDatabase == 0) {
        ShowError();
        return -1;
    }
    return 0;
}

extern "C" int DisconnectDatabase(void) {
    const int status = DBDisconnect(hDatabase);
    // Cleared whatever the outcome, so that ConnectDatabase does not try to close the same handle
    // again.
    hDatabase = 0;
    if (status != DB_SUCCESS) {
        ShowError();
        return -1;
    }
    return 0;
}

extern "C" void exit_seq(void) {
    error_data = DisconnectDatabase();
}

// Probes by activating a SELECT without fetching a row, so an empty table counts as existing. A
// failure for another reason, such as a lost connection, also gives -1.
extern "C" int table_exists(const char *tableName) {
    const std::string schema = specdb::Schema();
    const std::string table = (schema.empty() ? "" : schema + ".") + (tableName ? tableName : "");
    if (DBCheckIdentifier(table.c_str()) != DB_SUCCESS) {
        ShowError();
        return -1;
    }
    const int hstmt = DBActivateSQL(hDatabase, ("SELECT * FROM " + table).c_str());
    if (hstmt <= 0) {
        ShowError();
        return -1;
    }
    DBDeactivateSQL(hstmt);
    return 0;
}

extern "C" int InsertRecord(const char *tableName, int count, const char *const values[]) {
    std::vector<specdb::SqlValue> row;
    // A null entry is stored as empty text, not as SQL NULL; a null array gives a row without
    // values.
    for (int i = 0; values != nullptr && i < count; ++i)
        row.emplace_back(std::string(values[i] ? values[i] : ""));
    return specdb::InsertValues(tableName ? tableName : "", row);
}

// A statement built from the calling module's column definitions under a checked table name.
static int TableStatement(const char *tableName, const std::string &head, const std::string &tail) {
    // The left test short-circuits, so the statement runs only when the name has passed.
    if (DBCheckIdentifier(tableName) != DB_SUCCESS ||
        DBImmediateSQL(hDatabase, (head + tableName + tail).c_str()) != DB_SUCCESS) {
        ShowError();
        return -1;
    }
    return 0;
}

extern "C" int CreateTable(const char *tableName, const char *columnDefinitions) {
    return TableStatement(tableName, "CREATE TABLE ",
                          std::string(" (") + (columnDefinitions ? columnDefinitions : "") + ")");
}

// Name "T" and definition "B INT" run as "ALTER TABLE T ADD B INT".
extern "C" int AddColumn(const char *tableName, const char *columnDefinitions) {
    return TableStatement(tableName, "ALTER TABLE ",
                          std::string(" ADD ") + (columnDefinitions ? columnDefinitions : ""));
}
