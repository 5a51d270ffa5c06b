/*
 * Keeps the state shared by the SQL functions: one ODBC environment, the tables that map integer
 * handles to connections and statements, and the last error. Callers add an object, get a number,
 * and look it up by that number until it is removed. Failures pass through Fail, which stores the
 * code and text that DBError and DBErrorMessage later give out.
 */
#include "sql_internal.h"

#include <cctype>
#include <cstring>

namespace sqltk {
namespace {

struct State {
    SQLHENV env = SQL_NULL_HENV;
    // One counter serves both tables, so a number never names both a connection and a statement.
    // It starts at 1, which leaves 0 free as the failure result of DBConnect.
    int next = 1;
    std::map<int, Connection> connections;
    std::map<int, std::unique_ptr<Statement>> statements;
    int errorCode = 0;
    std::string errorText;
};

// Built on first use, so it is ready even when called while other static objects are being set up.
State &state() {
    static State s;
    return s;
}

} // namespace

// Returns the code it stores, so a caller can record an error and return it in one statement.
int Fail(int code, const std::string &text) {
    state().errorCode = code;
    state().errorText = text;
    return code;
}

int FailOdbc(SQLSMALLINT handleType, SQLHANDLE handle, const char *what) {
    std::string text;
    // ODBC numbers its diagnostic records from 1, and the first call that yields none ends the
    // loop. With a null handle the text stays empty and the fallback below is used.
    for (SQLSMALLINT record = 1; handle != nullptr; ++record) {
        SQLCHAR sqlState[6] = {};
        SQLINTEGER nativeError = 0;
        SQLCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRec(handleType, handle, record, sqlState, &nativeError, message,
                                     sizeof message, &length);
        if (!Ok(rc))
            break;
        if (!text.empty())
            text += "; ";
        text += "[";
        text += reinterpret_cast<const char *>(sqlState);
        text += "] ";
        text += reinterpret_cast<const char *>(message);
    }
    if (text.empty())
        text = std::string(what) + " failed";
    return Fail(DB_ODBC_ERROR, text);
}

SQLHENV Environment() {
    State &s = state();
    // Only a fully set up environment is stored, so after a failure the next call tries again.
    if (s.env != SQL_NULL_HENV)
        return s.env;
    SQLHENV env = SQL_NULL_HENV;
    if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        Fail(DB_ODBC_ERROR, "Cannot allocate the ODBC environment");
        return SQL_NULL_HENV;
    }
    // ODBC needs the version set before a connection can be allocated from the environment.
    if (!Ok(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
        FailOdbc(SQL_HANDLE_ENV, env, "Setting the ODBC version");
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return SQL_NULL_HENV;
    }
    s.env = env;
    return env;
}

// The pointer stays good while other connections come and go, as map entries do not move, but ends
// with RemoveConnection for this one.
Connection *FindConnection(int hdbc) {
    auto it = state().connections.find(hdbc);
    return it == state().connections.end() ? nullptr : &it->second;
}

Statement *FindStatement(int hstmt) {
    auto it = state().statements.find(hstmt);
    return it == state().statements.end() ? nullptr : it->second.get();
}

// An unknown number is ignored, so releasing twice does nothing the second time.
void ReleaseStatement(int hstmt) {
    auto it = state().statements.find(hstmt);
    if (it == state().statements.end())
        return;
    if (it->second->handle != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, it->second->handle);
    state().statements.erase(it);
}

std::vector<int> StatementsOf(int hdbc) {
    std::vector<int> handles;
    for (const auto &[handle, statement] : state().statements)
        if (statement->hdbc == hdbc)
            handles.push_back(handle);
    return handles;
}

int AddConnection(Connection connection) {
    int handle = state().next++;
    state().connections[handle] = connection;
    return handle;
}

void RemoveConnection(int hdbc) {
    state().connections.erase(hdbc);
}

int AddStatement(std::unique_ptr<Statement> statement) {
    int handle = state().next++;
    state().statements[handle] = std::move(statement);
    return handle;
}

} // namespace sqltk

using namespace sqltk;

extern "C" int DBError(void) {
    return state().errorCode;
}

// The pointer is into the stored text and may dangle or change after the next failure.
extern "C" const char *DBErrorMessage(void) {
    return state().errorText.c_str();
}

// Accepts 1 to 128 ASCII letters, digits or underscores in the C locale, with no digit first. The
// casts matter because the character tests are undefined for negative values.
static bool identifierPart(const char *begin, const char *end) {
    if (begin == end || end - begin > 128 || std::isdigit(static_cast<unsigned char>(*begin)))
        return false;
    for (const char *p = begin; p != end; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '_')
            return false;
    return true;
}

extern "C" int DBCheckIdentifier(const char *name) {
    if (name == nullptr)
        return Fail(DB_INVALID_IDENTIFIER, "Invalid SQL identifier: none given");
    const char *end = name + std::strlen(name);
    // Allows one qualifier: "dbo.Results" is checked as two parts, while "a.b.c" fails because its
    // second part, "b.c", contains a point.
    const char *dot = std::strchr(name, '.');
    bool ok = dot == nullptr ? identifierPart(name, end)
                             : identifierPart(name, dot) && identifierPart(dot + 1, end);
    if (!ok)
        return Fail(DB_INVALID_IDENTIFIER, std::string("Invalid SQL identifier: \"") + name + "\"");
    return DB_SUCCESS;
}
