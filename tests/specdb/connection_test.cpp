// Connecting, the passed-unit table, missing tables and names, and binding from a sequence.
#include "specdb_fixture.h"

#include "module_binding.h"
#include "settings/settings.h"
#include "specdb_settings.h"
#include "sql/sqltoolkit.h"

#include <cctype>

namespace specdbtest {
namespace {

// Whether a database's message names a table; servers may fold unquoted names to lower case.
bool Mentions(std::string message, const std::string &table) {
    for (char &c : message)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return message.find(table) != std::string::npos;
}

TEST_P(SpecDbOn, APassedUnitIsRecordedWithTheShellsSequenceSerialAndOperator) {
    EXPECT_EQ(TalkToModulePassDatabase(), 0);
    const std::vector<std::string> rows = Rows("ATE_PASS_UUT");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].substr(0, rows[0].rfind('|', rows[0].rfind('|') - 1)),
              "/ate/KORA_Cal_v13.squ|SN100|4711");
}

TEST_P(SpecDbOn, AnEmptySerialStoresRowsUnderTheStandInSerialButNoPassedUnit) {
    AddSpec(1300, 1, "GE", 0, 1, 0);
    gUUTNum[0] = '\0';
    gModule.measurement = 2;
    EXPECT_EQ(RunStep("T1300"), TX_RESULT_PASS);
    EXPECT_EQ(RunStep("T1300"), TX_RESULT_PASS);
    const std::vector<DataRow> rows = DataRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].serial, "00000003");
    EXPECT_EQ(rows[1].run, 2);
    EXPECT_STREQ(gUUTNum, "");

    popups.Ok();
    EXPECT_EQ(TalkToModulePassDatabase(), 0);
    EXPECT_EQ(popups.Last().text,
              "*** Alert! ***\n\nUUT pass data is NOT stored because serial number was not entered.");
    EXPECT_TRUE(Rows("ATE_PASS_UUT").empty());
}

TEST_P(SpecDbOn, MissingTablesShowTheDatabaseTextAndFail) {
    Sql("DROP TABLE ATE_PASS_UUT");
    popups.Ok().Ok();
    EXPECT_EQ(TalkToModulePassDatabase(), -1);
    ASSERT_EQ(popups.Count(), 2u);
    EXPECT_EQ(popups.Records()[0].title, "Database Error");
    EXPECT_TRUE(Mentions(popups.Records()[0].text, "ATE_PASS_UUT")) << popups.Records()[0].text;
    EXPECT_EQ(popups.Records()[1].text, "*** ATE_PASS_UUT table does NOT exist ***");

    // A data table that is gone: the insert's error is shown, and the step whose row was not
    // stored fails with it.
    AddSpec(3, 1, "GE", 0, 1, 0);
    Sql("DROP TABLE ATE_DATA");
    popups.Ok();
    gModule.measurement = 2;
    EXPECT_NE(RunStep("T3"), TX_RESULT_PASS);
    EXPECT_EQ(popups.Count(), 3u);
    EXPECT_TRUE(Mentions(popups.Last().text, "ATE_DATA")) << popups.Last().text;
    EXPECT_EQ(gModule.error, popups.Last().text);

    // A specification table that is gone reads as no row.
    Sql("DROP TABLE ATE_SPEC");
    popups.Ok();
    EXPECT_EQ(get_spec("T3"), -1);
    EXPECT_EQ(popups.Last().text,
              "Specification Record not found for Test Number T3\n\nContact Test Engineering");
}

TEST_P(SpecDbOn, AFailedPassedUnitInsertSaysSo) {
    Sql("DROP TABLE ATE_PASS_UUT");
    Sql("CREATE TABLE ATE_PASS_UUT (seqfile TEXT, serial TEXT)"); // too few columns for the row
    popups.Ok().Ok();
    EXPECT_EQ(TalkToModulePassDatabase(), -1);
    ASSERT_EQ(popups.Count(), 2u);
    EXPECT_EQ(popups.Last().text,
              "*** Alert! ***\n\nUUT pass data is NOT stored because of database errror.");
}

// Values are bound, never pasted: quotes in the serial or operator are stored as they are, and
// a table name that is not a plain identifier is refused before any SQL runs.
TEST_P(SpecDbOn, OutsideTextsCannotChangeTheStatements) {
    AddSpec(11, 1, "GE", 0, 1, 0);
    std::snprintf(gUUTNum, sizeof gUUTNum, "%s", "A'1); DROP TABLE ATE_SPEC;--");
    std::snprintf(gCurrOperator, sizeof gCurrOperator, "%s", "O'Brien");
    gModule.measurement = 2;
    EXPECT_EQ(RunStep("T11"), TX_RESULT_PASS);
    EXPECT_EQ(DataRows().at(0).serial, "A'1); DROP TABLE AT"); // serials keep 19 characters
    EXPECT_EQ(TalkToModulePassDatabase(), 0);
    EXPECT_NE(Rows("ATE_PASS_UUT").at(0).find("|O'Brien|"), std::string::npos);

    std::snprintf(data_table_name, sizeof data_table_name, "%s", "ATE_DATA; DROP TABLE ATE_SPEC");
    popups.Ok();
    EXPECT_NE(RunStep("T11"), TX_RESULT_PASS); // its row could not be stored
    EXPECT_NE(popups.Last().text.find("Invalid SQL identifier"), std::string::npos) << popups.Last().text;
    data_table_name[0] = '\0';
    EXPECT_EQ(DataRows().size(), 1u);
    EXPECT_EQ(get_spec("T11"), 0); // the specification table is still there
}

TEST_F(SpecDb, TableNamesFromTheGlobalsOrTheSettings) {
    Sql("CREATE TABLE OTHER_SPEC AS SELECT * FROM ATE_SPEC");
    AddSpec(20, 1, "GE", 0, 1, 0);
    std::snprintf(spec_table_name, sizeof spec_table_name, "%s", "OTHER_SPEC");
    popups.Ok();
    EXPECT_EQ(get_spec("T20"), -1);
    spec_table_name[0] = '\0';
    ASSERT_TRUE(settings::Set(kSpecTableKey, "OTHER_SPEC"));
    popups.Ok();
    EXPECT_EQ(get_spec("T20"), -1);
    ASSERT_TRUE(settings::Set(kSpecTableKey, "ATE_SPEC"));
    EXPECT_EQ(get_spec("T20"), 0);
}

TEST_P(SpecDbOn, GenericTableStatements) {
    EXPECT_EQ(CreateTable("EXTRA", "a TEXT, b TEXT"), 0);
    EXPECT_EQ(AddColumn("EXTRA", "c TEXT"), 0);
    const char *const values[] = {"1", "x'y", "3"};
    EXPECT_EQ(InsertRecord("EXTRA", 3, values), 0);
    EXPECT_EQ(table_exists("EXTRA"), 0);
    const char *const tooMany[] = {"1", "2", "3", "4"};
    popups.Ok().Ok().Ok();
    EXPECT_EQ(InsertRecord("EXTRA", 4, tooMany), -1); // the table has three columns
    EXPECT_EQ(CreateTable("bad name", "a TEXT"), -1);
    EXPECT_EQ(table_exists("NOPE"), -1);
    EXPECT_EQ(popups.Count(), 3u);
    for (const auto &record : popups.Records())
        EXPECT_EQ(record.title, "Database Error");
}

TEST_F(SpecDb, ConnectFailureAndDisconnect) {
    exit_seq();
    EXPECT_EQ(error_data, 0);
    EXPECT_EQ(hDatabase, 0);
    popups.Ok();
    exit_seq(); // nothing to disconnect
    EXPECT_EQ(error_data, -1);

    testsupport::TempDir dir;
    ASSERT_TRUE(
        settings::Set(kSpecDbConnectionKey, "Driver=SQLite3;Database=" + dir.file("no/such/folder/x.db")));
    popups.Ok();
    EXPECT_EQ(ConnectDatabase(), -1);
    EXPECT_EQ(hDatabase, 0);
    EXPECT_EQ(popups.Last().title, "Database Error");
    EXPECT_FALSE(popups.Last().text.empty());
}

TEST(SpecDbSettings, TheDefaultIsAFileInTheStationFolderAndThePasswordASettingOfItsOwn) {
    testsupport::ScopedStationHome home;
    EXPECT_EQ(specdb::ConnectionString(), "Driver=SQLite3;Database=" + (home.path() / "specdb.db").string());
    EXPECT_EQ(specdb::Schema(), ""); // table names unqualified, whatever the database calls its schema
    ASSERT_TRUE(settings::Set(kSpecDbConnectionKey, "DSN=te_oracl; UID=zuvizi"));
    ASSERT_TRUE(settings::Set(kSpecDbPasswordKey, "p;w}d"));
    EXPECT_EQ(specdb::ConnectionString(), "DSN=te_oracl; UID=zuvizi;PWD={p;w}}d}");
}

// The passed-unit table is found unqualified by default; a schema set in the settings qualifies it.
TEST_P(SpecDbOn, TheSchemaSettingQualifiesThePassedUnitTable) {
    const char *ownSchema = backend_ == Backend::PostgreSQL ? "public" : "main";
    ASSERT_TRUE(settings::Set(kSpecDbSchemaKey, ownSchema));
    EXPECT_EQ(TalkToModulePassDatabase(), 0);
    ASSERT_TRUE(settings::Set(kSpecDbSchemaKey, "nosuch"));
    popups.Ok().Ok();
    EXPECT_EQ(TalkToModulePassDatabase(), -1);
    EXPECT_EQ(popups.Last().text, "*** ATE_PASS_UUT table does NOT exist ***");
    EXPECT_EQ(Rows("ATE_PASS_UUT").size(), 1u);
}

// The connection breaks while the module measures: the judged row cannot be stored, and the step
// fails with the database's text even where its own verdict was PASS or it only logs.
TEST_P(SpecDbOn, ALostConnectionFailsTheStepWithTheDatabasesText) {
    for (const char *word : {"GE", "LOG"}) {
        SCOPED_TRACE(word);
        ASSERT_EQ(ConnectDatabase(), 0);
        Sql("DELETE FROM ATE_SPEC");
        AddSpec(1300, 1, word, 0, 1, 0);
        gModule = Module{};
        gModule.measurement = 2;
        gModule.whileMeasuring = [this] { LoseStationConnection(); };
        const size_t popupsBefore = popups.Count();
        popups.Ok();
        EXPECT_EQ(RunStep("T1300"), TX_RESULT_ERROR);
        ASSERT_EQ(popups.Count(), popupsBefore + 1);
        EXPECT_EQ(popups.Last().title, "Database Error");
        EXPECT_FALSE(gModule.error.empty());
        EXPECT_EQ(gModule.error, popups.Last().text);
        if (backend_ == Backend::SQLite) {
            EXPECT_EQ(gModule.error, "Invalid connection handle");
        } else {
            EXPECT_EQ(gModule.error.rfind("[08", 0), 0u) << gModule.error; // a connection exception
        }
        EXPECT_TRUE(DataRows().empty());
    }
}

// Sequence files reach the functions through the built-in module "database".
TEST_F(SpecDb, ASequenceBindsTheFunctionsByName) {
    DisconnectDatabase();
    const char *module = "C:\\ATE\\database.c";
    ASSERT_EQ(TX_AddPrePostTest(seq, "Connect", "", module, "ConnectDatabase", 0, 1), 0);
    ASSERT_EQ(TX_AddPrePostTest(seq, "Disconnect", "", module, "exit_seq", 0, 0), 0);
    ASSERT_EQ(TX_AddTestNext(seq, "Limits", "", module, "Test_Exec_Get_Limits", "", "", "", ""), 0);
    ASSERT_EQ(TXSetSeqText(seq, 2, TX_STEP_ATTR_PARAMS, "T1300"), 0);
    ASSERT_EQ(TX_LoadTest(seq, 2), 0);
    AddSpec(1300, 1, "GTLT", 5, 1, 0);

    int result = -1;
    ASSERT_EQ(TX_RunSeqChangeTest(seq, TX_RUN_SEQ_SETUP, 1, &result), 0);
    EXPECT_NE(hDatabase, 0);
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_TEST_ONCE, 2, 1, &result), 0);
    short type = -1;
    EXPECT_EQ(TXGetSeqShort(seq, 2, TX_STEP_ATTR_COMPARE_TYPE, type), 0);
    EXPECT_EQ(type, TX_COMP_GTLT);
    ASSERT_EQ(TX_RunSeqChangeTest(seq, TX_RUN_SEQ_CLEANUP, 1, &result), 0);
    EXPECT_EQ(hDatabase, 0);
    EXPECT_EQ(error_data, 0);
    TX_ReleaseTest(seq, 2);
}

} // namespace
} // namespace specdbtest
