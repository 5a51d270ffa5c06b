// Handle tables and the last-error record shared by the toolkit's sources.
#pragma once

#include "sql/sqltoolkit.h"

#include <sql.h>
#include <sqlext.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sqltk {

struct Param {
    enum Kind { Null, Int, Double, Text } kind = Null;
    SQLINTEGER intValue = 0;
    double doubleValue = 0.0;
    std::string text;
    SQLLEN indicator = 0;
};

struct Column {
    enum Kind { Int, Double, Text } kind = Int;
    void *target = nullptr;
    int size = 0;
    long *status = nullptr;
    SQLLEN indicator = 0;
};

struct Statement {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    int hdbc = 0;
    bool executed = false;
    bool hasResult = false;
    std::vector<Param> params; // index 0 is marker 1
    std::map<int, std::unique_ptr<Column>> columns;
};

struct Connection {
    SQLHDBC handle = SQL_NULL_HDBC;
};

// Records a failure of the toolkit itself and returns code.
int Fail(int code, const std::string &text);
// Records the diagnostics of an ODBC handle after a failed call and returns DB_ODBC_ERROR.
int FailOdbc(SQLSMALLINT handleType, SQLHANDLE handle, const char *what);
inline bool Ok(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// The one ODBC environment, allocated on first use; null (with the error set) on failure.
SQLHENV Environment();
Connection *FindConnection(int hdbc);
Statement *FindStatement(int hstmt);
// Frees a statement's ODBC handle and forgets the handle number.
void ReleaseStatement(int hstmt);
// Handles of the statements open on a connection.
std::vector<int> StatementsOf(int hdbc);
int AddConnection(Connection connection);
void RemoveConnection(int hdbc);
int AddStatement(std::unique_ptr<Statement> statement);

} // namespace sqltk
