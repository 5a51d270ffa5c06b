/*
 * Opens and closes ODBC connections behind integer handles, using the shared environment, handle
 * tables and last error kept by the sqltk functions. Connecting gives 0 on failure, while
 * disconnecting gives a status code.
 */
#include "sql_internal.h"

using namespace sqltk;

extern "C" int DBConnect(const char *connectionString) {
    if (connectionString == nullptr) {
        Fail(DB_BAD_ARGUMENT, "No connection string");
        return 0;
    }
    SQLHENV env = Environment();
    if (env == SQL_NULL_HENV)
        return 0;
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!Ok(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        FailOdbc(SQL_HANDLE_ENV, env, "Allocating a connection");
        return 0;
    }
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    SQLRETURN rc =
        SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR *>(const_cast<char *>(connectionString)),
                         SQL_NTS, out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
    if (!Ok(rc)) {
        // The diagnostics belong to the handle, so they are read before it is freed.
        FailOdbc(SQL_HANDLE_DBC, dbc, "Connecting");
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        return 0;
    }
    return AddConnection(Connection{dbc});
}

extern "C" int DBDisconnect(int hdbc) {
    Connection *connection = FindConnection(hdbc);
    if (connection == nullptr)
        return Fail(DB_INVALID_HANDLE, "Invalid connection handle");
    // Statements go before their connection. The loop runs over a copied list because each release
    // erases from the table.
    for (int hstmt : StatementsOf(hdbc))
        ReleaseStatement(hstmt);
    // connection points into the table, so the ODBC handle is copied out before the entry is
    // removed.
    SQLHDBC dbc = connection->handle;
    RemoveConnection(hdbc);
    int status = DB_SUCCESS;
    if (!Ok(SQLDisconnect(dbc)))
        status = FailOdbc(SQL_HANDLE_DBC, dbc, "Disconnecting");
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    return status;
}
