// Station settings of the test-specification database and the helpers shared by its sources.
#pragma once

#include "testexec.h"

#include <string>
#include <variant>
#include <vector>

// ODBC connection string. The default is an SQLite file in the station's folder.
inline constexpr const char *kSpecDbConnectionKey = "specdb.connection";
inline constexpr const char *kSpecDbFileName = "specdb.db";
// Database password, added to the connection string as PWD when not empty. No default.
inline constexpr const char *kSpecDbPasswordKey = "specdb.password";
inline constexpr const char *kSpecTableKey = "specdb.spec_table";
inline constexpr const char *kSpecTableDefault = "ATE_SPEC";
inline constexpr const char *kDataTableKey = "specdb.data_table";
inline constexpr const char *kDataTableDefault = "ATE_DATA";
// Schema that holds the passed-unit table; empty means the table name unqualified, found where
// the connection's own search rules put it (every database has its own default schema name).
inline constexpr const char *kSpecDbSchemaKey = "specdb.schema";
inline constexpr const char *kSpecDbSchemaDefault = "";
// Serial number of rows stored while no serial number was entered.
inline constexpr const char *kNoSerialNumber = "00000003";

namespace specdb {

std::string ConnectionString();
std::string SpecTableName();
std::string DataTableName();
std::string Schema();

using SqlValue = std::variant<int, double, std::string>;
// INSERT INTO table VALUES (?, ...) with the values bound: 0, or -1 after ShowError's popup.
int InsertValues(const std::string &table, const std::vector<SqlValue> &values);

// Sets the error record's flag and a fresh copy of text as its message (at least 100 bytes, from
// the data record's allocator): -1.
int SetTestError(TXTestData *data, TXTestError *err, const char *text);

// Removes the blanks a fixed-width text column pads its values with.
void TrimTrailingBlanks(char *text);

// Inserts the num_tests judged records into the data table under the next run number. Empty when
// every row was stored (or there was none), else the database's text of the first failure.
std::string StoreJudgedRows();

// Test number of the last lookup and number of its rows (the size of Tdata).
int LastTestNumber();
int LastRowCount();

} // namespace specdb
