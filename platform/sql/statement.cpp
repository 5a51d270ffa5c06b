/*
 * Runs SQL through ODBC behind integer handles and puts failures in the shared last-error record.
 * A query is prepared, given parameter values, executed, given column bindings, fetched row by row
 * and closed; DBActivateSQL joins preparing and executing. Parameter values wait in the Statement
 * and reach the driver only at execution, while column bindings go to the driver at once and are
 * also recorded so that FinishRow can tidy a fetched row. The flags set by execution decide
 * whether a fetch is allowed. DBImmediateSQL stands apart, with a temporary ODBC statement that
 * gets no handle number.
 */
#include "sql_internal.h"

#include <algorithm>
#include <cstring>

using namespace sqltk;

namespace {

// ODBC declares its input text as non-const SQLCHAR, so the cast only adapts the type. Callers
// pass SQL_NTS, which makes the terminating zero mark the length.
SQLCHAR *SqlText(const char *sql) {
    return reinterpret_cast<SQLCHAR *>(const_cast<char *>(sql));
}

// A fresh ODBC statement on a connection, or a negative status.
int NewStatement(int hdbc, SQLHSTMT *out) {
    Connection *connection = FindConnection(hdbc);
    if (connection == nullptr)
        return Fail(DB_INVALID_HANDLE, "Invalid connection handle");
    // There is no statement handle to ask after a failed allocation, so the diagnostics come from
    // the connection.
    if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, connection->handle, out)))
        return FailOdbc(SQL_HANDLE_DBC, connection->handle, "Allocating a statement");
    return DB_SUCCESS;
}

// The statement, or null with DB_INVALID_HANDLE recorded.
Statement *Lookup(int hstmt) {
    Statement *statement = FindStatement(hstmt);
    if (statement == nullptr)
        Fail(DB_INVALID_HANDLE, "Invalid statement handle");
    return statement;
}

// Only stores the value for a later execution; the driver is not called here and does not check
// the marker number yet.
int SetParam(int hstmt, int index, Param param) {
    Statement *statement = Lookup(hstmt);
    if (statement == nullptr)
        return DB_INVALID_HANDLE;
    if (index < 1 || index > 1000)
        return Fail(DB_BAD_ARGUMENT, "Invalid parameter number");
    // Growing the list fills gaps with Null entries: setting marker 3 first gives three entries,
    // and 1 and 2 go out as NULL unless they are set later.
    if (statement->params.size() < static_cast<size_t>(index))
        statement->params.resize(index);
    statement->params[index - 1] = std::move(param);
    return DB_SUCCESS;
}

// Gives the driver addresses inside param, which it reads only at SQLExecute. The entry must
// therefore stay in place and unchanged until then, and a copy passed by value would not do.
SQLRETURN BindParam(SQLHSTMT handle, SQLUSMALLINT marker, Param &param) {
    switch (param.kind) {
    case Param::Int:
        param.indicator = 0;
        return SQLBindParameter(handle, marker, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                &param.intValue, 0, &param.indicator);
    case Param::Double:
        param.indicator = 0;
        return SQLBindParameter(handle, marker, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                &param.doubleValue, 0, &param.indicator);
    case Param::Text:
        param.indicator = static_cast<SQLLEN>(param.text.size());
        // The column size is at least 1 because drivers may refuse 0, while an empty text keeps
        // indicator 0 and so differs from NULL. "abc" gives column size 3, buffer length 4 and
        // indicator 3.
        return SQLBindParameter(handle, marker, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                std::max<SQLULEN>(param.text.size(), 1), 0, param.text.data(),
                                static_cast<SQLLEN>(param.text.size() + 1), &param.indicator);
    case Param::Null:
        break;
    }
    param.indicator = SQL_NULL_DATA;
    return SQLBindParameter(handle, marker, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                            &param.indicator);
}

int BindCol(int hstmt, int column, Column::Kind kind, void *target, int size, long *status) {
    Statement *statement = Lookup(hstmt);
    if (statement == nullptr)
        return DB_INVALID_HANDLE;
    if (column < 1 || column > 1000 || target == nullptr || (kind == Column::Text && size < 1))
        return Fail(DB_BAD_ARGUMENT, "Invalid column binding");
    // The driver keeps the address of indicator, so the record lives on the heap: moving the
    // pointer into the map leaves that address unchanged.
    auto record = std::make_unique<Column>();
    record->kind = kind;
    record->target = target;
    record->size = size;
    record->status = status;
    SQLSMALLINT cType = kind == Column::Int      ? SQL_C_SLONG
                        : kind == Column::Double ? SQL_C_DOUBLE
                                                 : SQL_C_CHAR;
    SQLLEN length = kind == Column::Text ? size : 0;
    if (!Ok(SQLBindCol(statement->handle, static_cast<SQLUSMALLINT>(column), cType, target, length,
                       &record->indicator)))
        return FailOdbc(SQL_HANDLE_STMT, statement->handle, "Binding a column");
    // Binding a column again frees its earlier record here, after the driver has already been
    // pointed at the new indicator.
    statement->columns[column] = std::move(record);
    return DB_SUCCESS;
}

// After a fetch: NULL columns become zero or empty; statuses get the lengths.
void FinishRow(Statement &statement) {
    for (auto &[number, column] : statement.columns) {
        const bool isNull = column->indicator == SQL_NULL_DATA;
        if (isNull) {
            if (column->kind == Column::Int)
                *static_cast<int *>(column->target) = 0;
            else if (column->kind == Column::Double)
                *static_cast<double *>(column->target) = 0.0;
            else
                static_cast<char *>(column->target)[0] = '\0';
        } else if (column->kind == Column::Text) {
            // Guarantees the terminator when the text fills the buffer: with size 8 the zero goes
            // to index 7.
            static_cast<char *>(column->target)[column->size - 1] = '\0';
        }
        // The indicator is the length reported by the driver, which can exceed what was stored: a
        // 20-character text in a buffer of 8 leaves 7 characters and can give status 20.
        if (column->status != nullptr)
            *column->status = isNull ? -1 : static_cast<long>(column->indicator);
    }
}

} // namespace

extern "C" int DBImmediateSQL(int hdbc, const char *sql) {
    if (sql == nullptr)
        return Fail(DB_BAD_ARGUMENT, "No SQL text");
    SQLHSTMT handle = SQL_NULL_HSTMT;
    if (int status = NewStatement(hdbc, &handle))
        return status;
    SQLRETURN rc = SQLExecDirect(handle, SqlText(sql), SQL_NTS);
    int status = DB_SUCCESS;
    // SQL_NO_DATA is what ODBC 3 returns for an UPDATE or DELETE that matches no rows, so it
    // counts as success.
    if (!Ok(rc) && rc != SQL_NO_DATA)
        status = FailOdbc(SQL_HANDLE_STMT, handle, "Executing a statement");
    SQLFreeHandle(SQL_HANDLE_STMT, handle);
    return status;
}

extern "C" int DBPrepareSQL(int hdbc, const char *sql) {
    if (sql == nullptr)
        return Fail(DB_BAD_ARGUMENT, "No SQL text");
    SQLHSTMT handle = SQL_NULL_HSTMT;
    if (int status = NewStatement(hdbc, &handle))
        return status;
    if (!Ok(SQLPrepare(handle, SqlText(sql), SQL_NTS))) {
        // The diagnostics belong to the handle, so they must be recorded before it is freed.
        int status = FailOdbc(SQL_HANDLE_STMT, handle, "Preparing a statement");
        SQLFreeHandle(SQL_HANDLE_STMT, handle);
        return status;
    }
    auto statement = std::make_unique<Statement>();
    statement->handle = handle;
    statement->hdbc = hdbc;
    return AddStatement(std::move(statement));
}

extern "C" int DBBindParamInt(int hstmt, int index, int value) {
    Param param;
    param.kind = Param::Int;
    param.intValue = value;
    return SetParam(hstmt, index, std::move(param));
}

extern "C" int DBBindParamDouble(int hstmt, int index, double value) {
    Param param;
    param.kind = Param::Double;
    param.doubleValue = value;
    return SetParam(hstmt, index, std::move(param));
}

extern "C" int DBBindParamChar(int hstmt, int index, const char *value) {
    if (value == nullptr)
        return DBBindParamNull(hstmt, index);
    Param param;
    param.kind = Param::Text;
    param.text = value;
    return SetParam(hstmt, index, std::move(param));
}

extern "C" int DBBindParamNull(int hstmt, int index) {
    return SetParam(hstmt, index, Param{});
}

// Column bindings survive a new execution, since neither SQL_CLOSE nor SQL_RESET_PARAMS removes
// them; a query run again fills the same variables. Closing the old cursor comes first because a
// statement with an open cursor cannot be executed again.
extern "C" int DBExecutePreparedSQL(int hstmt) {
    Statement *statement = Lookup(hstmt);
    if (statement == nullptr)
        return DB_INVALID_HANDLE;
    SQLHSTMT handle = statement->handle;
    SQLFreeStmt(handle, SQL_CLOSE);
    SQLFreeStmt(handle, SQL_RESET_PARAMS);
    // Cleared before anything can fail, so that a fetch after a failed execution gives
    // DB_NOT_EXECUTED instead of using the previous run's state.
    statement->executed = false;
    statement->hasResult = false;
    SQLSMALLINT markers = 0;
    if (!Ok(SQLNumParams(handle, &markers)))
        markers = static_cast<SQLSMALLINT>(statement->params.size());
    // Must come before the binding loop, because a resize can move entries whose addresses the
    // driver already holds. With two markers and only the first set, the second becomes a Null
    // entry.
    if (statement->params.size() < static_cast<size_t>(markers))
        statement->params.resize(markers);
    for (size_t i = 0; i < statement->params.size(); ++i)
        if (!Ok(BindParam(handle, static_cast<SQLUSMALLINT>(i + 1), statement->params[i])))
            return FailOdbc(SQL_HANDLE_STMT, handle, "Binding a parameter");
    SQLRETURN rc = SQLExecute(handle);
    if (!Ok(rc) && rc != SQL_NO_DATA)
        return FailOdbc(SQL_HANDLE_STMT, handle, "Executing a statement");
    SQLSMALLINT columns = 0;
    statement->executed = true;
    // A statement without result columns, such as an INSERT, leaves this false, and DBFetchNext
    // then answers DB_NO_RESULT_SET without calling the driver.
    statement->hasResult = Ok(SQLNumResultCols(handle, &columns)) && columns > 0;
    return DB_SUCCESS;
}

extern "C" int DBGetRowsAffected(int hstmt) {
    Statement *statement = Lookup(hstmt);
    if (statement == nullptr)
        return DB_INVALID_HANDLE;
    SQLLEN rows = 0;
    if (!Ok(SQLRowCount(statement->handle, &rows)))
        return FailOdbc(SQL_HANDLE_STMT, statement->handle, "Counting rows");
    // Drivers report -1 when the count is not known; raising it to 0 keeps it from being read as a
    // negative status.
    return static_cast<int>(std::max<SQLLEN>(rows, 0));
}

extern "C" int DBActivateSQL(int hdbc, const char *sql) {
    int hstmt = DBPrepareSQL(hdbc, sql);
    if (hstmt <= 0)
        return hstmt;
    // The caller never learns the handle number when execution fails, so the statement has to be
    // released here.
    if (int status = DBExecutePreparedSQL(hstmt)) {
        ReleaseStatement(hstmt);
        return status;
    }
    return hstmt;
}

extern "C" int DBBindColInt(int hstmt, int column, int *value, long *status) {
    return BindCol(hstmt, column, Column::Int, value, 0, status);
}

extern "C" int DBBindColDouble(int hstmt, int column, double *value, long *status) {
    return BindCol(hstmt, column, Column::Double, value, 0, status);
}

extern "C" int DBBindColChar(int hstmt, int column, int bufferSize, char *buffer, long *status) {
    return BindCol(hstmt, column, Column::Text, buffer, bufferSize, status);
}

extern "C" int DBFetchNext(int hstmt) {
    Statement *statement = Lookup(hstmt);
    if (statement == nullptr)
        return DB_INVALID_HANDLE;
    if (!statement->executed)
        return Fail(DB_NOT_EXECUTED, "The statement has not been executed");
    if (!statement->hasResult)
        return Fail(DB_NO_RESULT_SET, "The statement gives no rows");
    SQLRETURN rc = SQLFetch(statement->handle);
    if (rc == SQL_NO_DATA)
        return DB_EOF;
    if (!Ok(rc))
        return FailOdbc(SQL_HANDLE_STMT, statement->handle, "Fetching a row");
    FinishRow(*statement);
    return DB_SUCCESS;
}

extern "C" int DBDeactivateSQL(int hstmt) {
    if (Lookup(hstmt) == nullptr)
        return DB_INVALID_HANDLE;
    ReleaseStatement(hstmt);
    return DB_SUCCESS;
}
