/* SQL toolkit: a small handle-based layer over ODBC (unixODBC).
 *
 * Connections and statements are small positive integer handles. Every function returns
 * DB_SUCCESS (0), a positive handle, DB_EOF from a fetch past the last row, or a negative
 * DBStatus; after any failure DBErrorMessage() gives the text of the last error (for ODBC
 * errors the SQLSTATE and the driver's diagnostic text). One thread only.
 *
 * Values from outside never go into SQL text: a statement is prepared with '?' markers and
 * each value is bound to its marker (DBBindParam...) before DBExecutePreparedSQL. Table and
 * column names cannot be bound; DBCheckIdentifier tells a plain identifier from anything else.
 *
 * Query results are fetched into the caller's variables bound with DBBindCol... (columns from
 * 1). A NULL column gives 0, 0.0 or an empty text, and *status (when given) -1; otherwise
 * *status is the length of the text or the size of the number. Texts are cut to the buffer
 * size and always terminated.
 */
#ifndef SQL_SQLTOOLKIT_H
#define SQL_SQLTOOLKIT_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum DBStatus {
    DB_SUCCESS = 0,
    DB_EOF = 100, /* DBFetchNext: no more rows */
    DB_OUT_OF_MEMORY = -1,
    DB_INVALID_HANDLE = -2,     /* no such connection or statement handle */
    DB_BAD_ARGUMENT = -3,       /* null text, bad column or parameter number, buffer size < 1 */
    DB_ODBC_ERROR = -10,        /* the driver manager or the driver refused; see DBErrorMessage */
    DB_NO_RESULT_SET = -11,     /* a fetch on a statement that has no rows to give */
    DB_NOT_EXECUTED = -12,      /* a fetch before the statement was executed */
    DB_INVALID_IDENTIFIER = -13 /* DBCheckIdentifier refused a name */
} DBStatus;

/* Connects with an ODBC connection string ("Driver=SQLite3;Database=/path/file.db", or a DSN
   with its user and password). Returns a connection handle (1 or more), or 0 on failure. */
int DBConnect(const char *connectionString);
/* Closes a connection and every statement still open on it; the handle is released even when
   the driver reports an error on the way. */
int DBDisconnect(int hdbc);

/* Executes one statement that takes no values and gives no rows. */
int DBImmediateSQL(int hdbc, const char *sql);

/* Prepares a statement; returns a statement handle (1 or more) or a negative status. */
int DBPrepareSQL(int hdbc, const char *sql);
/* Values for the '?' markers, numbered from 1; each value is copied. A marker that is not
   bound is passed as NULL. */
int DBBindParamInt(int hstmt, int index, int value);
int DBBindParamDouble(int hstmt, int index, double value);
int DBBindParamChar(int hstmt, int index, const char *value);
int DBBindParamNull(int hstmt, int index);
/* Executes a prepared statement with its bound values; it may be executed again. */
int DBExecutePreparedSQL(int hstmt);
/* Number of rows changed by the last execution, or a negative status. */
int DBGetRowsAffected(int hstmt);

/* Prepares and executes a query that takes no values: a statement handle or a negative status. */
int DBActivateSQL(int hdbc, const char *sql);

/* Binds result column `column` (from 1) to the caller's variable, which must stay valid until
   the statement is closed. bufferSize counts the terminating zero. status may be null. */
int DBBindColInt(int hstmt, int column, int *value, long *status);
int DBBindColDouble(int hstmt, int column, double *value, long *status);
int DBBindColChar(int hstmt, int column, int bufferSize, char *buffer, long *status);
/* Fetches the next row into the bound variables: DB_SUCCESS, DB_EOF or a negative status. */
int DBFetchNext(int hstmt);

/* Closes a statement (prepared or activated) and releases its handle. */
int DBDeactivateSQL(int hstmt);

/* DB_SUCCESS when name is a plain identifier, optionally qualified by one schema name
   ("ATE_DATA", "main.ATE_PASS_UUT"): letters, digits and '_', not starting with a digit, at
   most 128 characters each; else DB_INVALID_IDENTIFIER with the error text set. */
int DBCheckIdentifier(const char *name);

/* Code and text of the last error ("" and 0 before any); the text stays valid until the next
   call of the toolkit. */
int DBError(void);
const char *DBErrorMessage(void);

#ifdef __cplusplus
}
#endif

#endif
