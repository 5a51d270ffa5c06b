// Station settings of the test-specification database and the helpers shared by its sources.
#pragma once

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
// Schema that holds the passed-unit table; "main" is the SQLite file's own schema.
inline constexpr const char *kSpecDbSchemaKey = "specdb.schema";
inline constexpr const char *kSpecDbSchemaDefault = "main";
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

// Test number of the last lookup and number of its rows (the size of Tdata).
int LastTestNumber();
int LastRowCount();

} // namespace specdb
