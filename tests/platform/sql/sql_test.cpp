/*
 * Runs the SQL toolkit against a real SQLite database file, reached through its ODBC driver. A
 * statement is prepared or activated to get a positive handle, values and columns are bound to
 * that handle, rows are fetched into the bound variables, and the handle is deactivated. The
 * fixture supplies an open connection and an empty table; the later tests without it cover failed
 * connections and the check of identifiers. Failures come back as statuses, with the text in
 * DBErrorMessage.
 */
#include "sql/sqltoolkit.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SqlToolkit : public ::testing::Test {
  protected:
    // A failed assertion here skips the test body, but TearDown still runs, so it has to cope with
    // a connection that was never opened.
    void SetUp() override {
        hdbc = DBConnect(("Driver=SQLite3;Database=" + dir.file("t.db")).c_str());
        ASSERT_GT(hdbc, 0) << DBErrorMessage();
        ASSERT_EQ(DBImmediateSQL(hdbc, "CREATE TABLE items (id INTEGER, name TEXT, value REAL)"), DB_SUCCESS)
            << DBErrorMessage();
    }
    void TearDown() override {
        // Zero stands for a failed connection and also for a test that has disconnected by itself.
        if (hdbc > 0) {
            EXPECT_EQ(DBDisconnect(hdbc), DB_SUCCESS) << DBErrorMessage();
        }
    }
    // Parameter markers count from 1. A failed ASSERT leaves this helper only; the calling test
    // goes on.
    void Insert(int id, const char *name, double value) {
        int hstmt = DBPrepareSQL(hdbc, "INSERT INTO items VALUES (?, ?, ?)");
        ASSERT_GT(hstmt, 0) << DBErrorMessage();
        EXPECT_EQ(DBBindParamInt(hstmt, 1, id), DB_SUCCESS);
        EXPECT_EQ(DBBindParamChar(hstmt, 2, name), DB_SUCCESS);
        EXPECT_EQ(DBBindParamDouble(hstmt, 3, value), DB_SUCCESS);
        EXPECT_EQ(DBExecutePreparedSQL(hstmt), DB_SUCCESS) << DBErrorMessage();
        // Asked while the statement is still active, as its handle is refused after
        // DBDeactivateSQL.
        EXPECT_EQ(DBGetRowsAffected(hstmt), 1);
        EXPECT_EQ(DBDeactivateSQL(hstmt), DB_SUCCESS);
    }

    testsupport::TempDir dir;
    int hdbc = 0;
};

// Values travel as bound parameters: quotes and statement separators stay plain text.
TEST_F(SqlToolkit, BoundValuesRoundTripThroughBoundColumnsInOrder) {
    // The rows go in with descending ids, so reading 1 before 2 shows that ORDER BY took effect.
    Insert(2, "x'); DROP TABLE items; --", 2.5);
    Insert(1, "plain", -1e-7);

    // DBActivateSQL prepares and executes in one call, so fetching can follow without
    // DBExecutePreparedSQL.
    int hstmt = DBActivateSQL(hdbc, "SELECT * FROM items ORDER BY id");
    ASSERT_GT(hstmt, 0) << DBErrorMessage();
    int id = -1;
    char name[40];
    double value = 0;
    long nameStatus = 0;
    // Binding hands over addresses: each fetch overwrites these variables, which must live as long
    // as the statement. A null status pointer means the status is not wanted.
    ASSERT_EQ(DBBindColInt(hstmt, 1, &id, nullptr), DB_SUCCESS);
    ASSERT_EQ(DBBindColChar(hstmt, 2, sizeof name, name, &nameStatus), DB_SUCCESS);
    ASSERT_EQ(DBBindColDouble(hstmt, 3, &value, nullptr), DB_SUCCESS);
    ASSERT_EQ(DBFetchNext(hstmt), DB_SUCCESS);
    EXPECT_EQ(id, 1);
    EXPECT_STREQ(name, "plain");
    // For a text the status is its length: 5 for "plain".
    EXPECT_EQ(nameStatus, 5);
    EXPECT_DOUBLE_EQ(value, -1e-7);
    ASSERT_EQ(DBFetchNext(hstmt), DB_SUCCESS);
    EXPECT_EQ(id, 2);
    EXPECT_STREQ(name, "x'); DROP TABLE items; --");
    EXPECT_EQ(DBFetchNext(hstmt), DB_EOF);
    EXPECT_EQ(DBDeactivateSQL(hstmt), DB_SUCCESS);
}

TEST_F(SqlToolkit, NullColumnsGiveZeroAndLongTextsAreCutAndTerminated) {
    int insert = DBPrepareSQL(hdbc, "INSERT INTO items VALUES (?, ?, ?)");
    ASSERT_GT(insert, 0);
    ASSERT_EQ(DBBindParamChar(insert, 2, "a rather long name"), DB_SUCCESS);
    ASSERT_EQ(DBExecutePreparedSQL(insert), DB_SUCCESS) << DBErrorMessage(); // markers 1 and 3 NULL
    DBDeactivateSQL(insert);

    int hstmt = DBActivateSQL(hdbc, "SELECT id, name, value FROM items");
    ASSERT_GT(hstmt, 0);
    // The variables start with values other than zero, so the zeros below prove that the fetch
    // wrote them.
    int id = 77;
    double value = 7.0;
    char name[7] = "xxxxxx";
    long idStatus = 0;
    DBBindColInt(hstmt, 1, &id, &idStatus);
    DBBindColChar(hstmt, 2, sizeof name, name, nullptr);
    DBBindColDouble(hstmt, 3, &value, nullptr);
    ASSERT_EQ(DBFetchNext(hstmt), DB_SUCCESS) << DBErrorMessage();
    EXPECT_EQ(id, 0);
    // The status tells a NULL, which gives -1, from a stored 0; the variable is 0 in both cases.
    EXPECT_EQ(idStatus, -1);
    EXPECT_EQ(value, 0.0);
    // Seven bytes hold six characters and the terminator, so "a rather long name" is cut to "a
    // rath".
    EXPECT_STREQ(name, "a rath");
    DBDeactivateSQL(hstmt);
}

TEST_F(SqlToolkit, AStatementCanRunAgainWithNewValues) {
    Insert(1, "a", 1);
    Insert(2, "b", 2);
    int hstmt = DBPrepareSQL(hdbc, "SELECT name FROM items WHERE id = ?");
    ASSERT_GT(hstmt, 0);
    char name[8];
    // Bound once before the first execution; the binding holds for both runs.
    DBBindColChar(hstmt, 1, sizeof name, name, nullptr);
    for (auto [id, expected] : {std::pair{2, "b"}, std::pair{1, "a"}}) {
        DBBindParamInt(hstmt, 1, id);
        // The second run starts without the first having been fetched to DB_EOF or the statement
        // being deactivated.
        ASSERT_EQ(DBExecutePreparedSQL(hstmt), DB_SUCCESS) << DBErrorMessage();
        ASSERT_EQ(DBFetchNext(hstmt), DB_SUCCESS);
        EXPECT_STREQ(name, expected);
    }
    DBDeactivateSQL(hstmt);
}

TEST_F(SqlToolkit, FailuresGiveNegativeStatusesAndTheDriversText) {
    EXPECT_EQ(DBImmediateSQL(hdbc, "SELECT * FROM no_such_table"), DB_ODBC_ERROR);
    EXPECT_NE(std::string(DBErrorMessage()).find("no_such_table"), std::string::npos) << DBErrorMessage();
    EXPECT_EQ(DBError(), DB_ODBC_ERROR);
    EXPECT_LT(DBActivateSQL(hdbc, "SELEC nonsense"), 0);
    EXPECT_EQ(DBImmediateSQL(hdbc + 1000, "SELECT 1"), DB_INVALID_HANDLE);
    EXPECT_EQ(DBFetchNext(12345), DB_INVALID_HANDLE);
    EXPECT_EQ(DBDeactivateSQL(12345), DB_INVALID_HANDLE);
    EXPECT_EQ(DBImmediateSQL(hdbc, nullptr), DB_BAD_ARGUMENT);

    int hstmt = DBPrepareSQL(hdbc, "UPDATE items SET id = 1");
    ASSERT_GT(hstmt, 0);
    int value = 0;
    // Fetching before execution and fetching after a statement without rows give different
    // statuses, DB_NOT_EXECUTED here and DB_NO_RESULT_SET below.
    EXPECT_EQ(DBFetchNext(hstmt), DB_NOT_EXECUTED);
    EXPECT_EQ(DBBindColInt(hstmt, 0, &value, nullptr), DB_BAD_ARGUMENT);
    // The table is empty, yet an UPDATE that changes no row still counts as a success.
    EXPECT_EQ(DBExecutePreparedSQL(hstmt), DB_SUCCESS);
    EXPECT_EQ(DBFetchNext(hstmt), DB_NO_RESULT_SET);
    // Disconnecting closes the statement that is still open.
    EXPECT_EQ(DBDisconnect(hdbc), DB_SUCCESS);
    EXPECT_EQ(DBFetchNext(hstmt), DB_INVALID_HANDLE);
    EXPECT_EQ(DBDisconnect(hdbc), DB_INVALID_HANDLE);
    // Keeps TearDown from disconnecting a second time, which would give DB_INVALID_HANDLE.
    hdbc = 0;
}

TEST(SqlConnect, AnUnknownDriverOrMissingFolderGivesZeroAndATextWithoutThePassword) {
    testsupport::TempDir dir;
    EXPECT_EQ(DBConnect("Driver=NoSuchDriver;PWD=secret9"), 0);
    EXPECT_NE(std::string(DBErrorMessage()), "");
    EXPECT_EQ(std::string(DBErrorMessage()).find("secret9"), std::string::npos);
    // SQLite creates a missing database file but not the folders above it, so opening this path
    // fails.
    EXPECT_EQ(DBConnect(("Driver=SQLite3;Database=" + dir.file("missing/dir/x.db")).c_str()), 0);
    EXPECT_EQ(DBConnect(nullptr), 0);
}

// A name starts with a letter or an underscore, and one dot may join two such names. "a.b.c" has a
// part too many, "a." and ".a" have an empty one, and a name already in quotes is refused as well.
TEST(SqlIdentifier, OnlyPlainAndSchemaQualifiedNamesPass) {
    for (const char *good : {"ATE_DATA", "main.ATE_PASS_UUT", "_x9"})
        EXPECT_EQ(DBCheckIdentifier(good), DB_SUCCESS) << good;
    for (const char *bad : {"", "9abc", "a b", "t;DROP", "a.b.c", "x'", ".a", "a.", "\"t\""}) {
        EXPECT_EQ(DBCheckIdentifier(bad), DB_INVALID_IDENTIFIER) << bad;
        EXPECT_NE(std::string(DBErrorMessage()).find("Invalid SQL identifier"), std::string::npos);
    }
    EXPECT_EQ(DBCheckIdentifier(nullptr), DB_INVALID_IDENTIFIER);
}

} // namespace
