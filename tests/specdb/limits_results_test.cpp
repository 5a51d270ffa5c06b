// Limits taken from the specification table, judging, and the rows stored in the data table.
#include "specdb_fixture.h"
#include "text_shape.h"

#include <cctype>
#include <cmath>

namespace specdbtest {
namespace {

using testsupport::HasShape;

TEST_P(SpecDbOn, LimitsComeFromTheTableAndResultsGoUnderTheNextRunNumber) {
    AddSpec(1300, 2, "GELE", 9.0, 8.0, 8.5); // only the first row by TCNT counts
    AddSpec(1300, 1, "GELE", 3.0, 1.0, 2.0, "dB");
    AddSpec(1301, 1, "GELE", 30.0, 10.0, 20.0);

    gModule.measurement = 2.5;
    EXPECT_EQ(RunStep("T1300"), TX_RESULT_PASS);
    EXPECT_EQ(gModule.limitsStatus, 0);
    EXPECT_EQ(StepCompareType(), TX_COMP_GELE);
    EXPECT_EQ(StepLimit(TX_STEP_ATTR_LOW_LIMIT), 1.0);
    EXPECT_EQ(StepLimit(TX_STEP_ATTR_HIGH_LIMIT), 3.0);
    EXPECT_EQ(pf, 1);
    // Texts come without the blanks fixed-width columns pad them with.
    EXPECT_STREQ(multspec[0].version, "A1");
    EXPECT_STREQ(multspec[0].name, "level");
    EXPECT_STREQ(multspec[0].units, "dB");
    EXPECT_STREQ(multspec[0].comparison, "GELE");

    gModule.measurement = 3.0001;
    EXPECT_EQ(RunStep("T1300"), TX_RESULT_FAIL);
    EXPECT_EQ(pf, 0);
    std::snprintf(gUUTNum, sizeof gUUTNum, "%s", "SN200");
    gModule.measurement = 1.0;
    EXPECT_EQ(RunStep("T1300"), TX_RESULT_PASS);

    const std::vector<DataRow> rows = DataRows();
    ASSERT_EQ(rows.size(), 3u);
    const DataRow &first = rows[0];
    EXPECT_EQ(first.tnum, 1300);
    EXPECT_EQ(first.version, "A1");
    EXPECT_EQ(first.serial, "SN100");
    EXPECT_EQ(first.tcnt, 1);
    EXPECT_EQ(first.measurement, 2.5);
    EXPECT_EQ(first.comparison, "GELE");
    EXPECT_EQ(first.difference, 0.5);
    EXPECT_EQ(first.low, 1.0);
    EXPECT_EQ(first.high, 3.0);
    EXPECT_EQ(first.units, "dB");
    EXPECT_EQ(first.verdict, "PASS");
    EXPECT_TRUE(HasShape(first.date, "99-99-9999")) << first.date;
    EXPECT_TRUE(HasShape(first.time, "99:99:99")) << first.time;
    EXPECT_EQ(rows[1].verdict, "FAIL");
    EXPECT_EQ(rows[1].measurement, 3.0001);
    // Run numbers count per test number and serial.
    EXPECT_EQ(first.run, 1);
    EXPECT_EQ(rows[1].run, 2);
    EXPECT_EQ(rows[2].serial, "SN200");
    EXPECT_EQ(rows[2].run, 1);
    EXPECT_STREQ(Tdata[0].version, "B1");
    EXPECT_STREQ(Tdata[0].serial, "SN200");
}

// Every comparison word: the type the step gets, the limits it gets, and the database's verdict
// (which becomes the step's result before the engine compares with the same limits).
TEST_P(SpecDbOn, EachComparisonWordJudgesExactly) {
    struct Case {
        const char *word;
        double low, high, measurement;
        const char *verdict;
        short type;
        double stepLow, stepHigh;
    };
    const Case cases[] = {
        {"EQ", 2, 9, 2, "PASS", TX_COMP_EQ, 2, 9},
        {"EQ", 2, 9, 2.000001, "FAIL", TX_COMP_EQ, 2, 9},
        {"NEQ", 2, 9, 2, "FAIL", TX_COMP_NEQ, 2, 9},
        {"GT", 2, 9, 2, "FAIL", TX_COMP_GT, 2, 9},
        {"GE", 2, 9, 2, "PASS", TX_COMP_GE, 2, 9},
        // One-limit types below a value: the step's low limit carries the row's high column.
        {"LT", 1, 5, 4.9, "PASS", TX_COMP_LT, 5, 1},
        {"LT", 1, 5, 5, "FAIL", TX_COMP_LT, 5, 1},
        {"LE", 1, 5, 5, "PASS", TX_COMP_LE, 5, 1},
        {"GTLT", 1, 3, 1, "FAIL", TX_COMP_GTLT, 1, 3},
        {"GELE", 1, 3, 1, "PASS", TX_COMP_GELE, 1, 3},
        {"GELE", 1, 3, 3, "PASS", TX_COMP_GELE, 1, 3},
        {"GELE", 1, 3, 3.0001, "FAIL", TX_COMP_GELE, 1, 3},
        {"GTLE", 1, 3, 3, "PASS", TX_COMP_GTLE, 1, 3},
        {"GELT", 1, 3, 3, "FAIL", TX_COMP_GELT, 1, 3},
    };
    int tnum = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + std::to_string(c.measurement));
        AddSpec(++tnum, 1, c.word, c.high, c.low, 0.5);
        gModule.measurement = c.measurement;
        const int result = RunStep("T" + std::to_string(tnum));
        EXPECT_EQ(result, std::string(c.verdict) == "PASS" ? TX_RESULT_PASS : TX_RESULT_FAIL);
        EXPECT_EQ(StepCompareType(), c.type);
        EXPECT_EQ(StepLimit(TX_STEP_ATTR_LOW_LIMIT), c.stepLow);
        EXPECT_EQ(StepLimit(TX_STEP_ATTR_HIGH_LIMIT), c.stepHigh);
        const DataRow row = DataRows().back();
        EXPECT_EQ(row.tnum, tnum);
        EXPECT_EQ(row.verdict, c.verdict);
        EXPECT_DOUBLE_EQ(row.difference, c.measurement - 0.5);
    }
}

// A measurement that is not a number satisfies no comparison, NEQ included: the database's verdict
// and the engine's result are both FAIL.
TEST_P(SpecDbOn, NotANumberFailsEveryComparisonWord) {
    int tnum = 200;
    for (const char *word : {"EQ", "NEQ", "GT", "GE", "LT", "LE", "GTLT", "GELE", "GTLE", "GELT"}) {
        SCOPED_TRACE(word);
        AddSpec(++tnum, 1, word, 3.0, 1.0, 2.0);
        gModule.measurement = std::nan("");
        EXPECT_EQ(RunStep("T" + std::to_string(tnum)), TX_RESULT_FAIL);
        EXPECT_EQ(pf, 0);
        EXPECT_EQ(DataRows().back().verdict, "FAIL");
    }
}

TEST_P(SpecDbOn, BoolJudgesTheModulesOwnVerdict) {
    AddSpec(7, 1, "BOOL", 1.0, 0.0, 1.0);
    gModule.measurement = 42.0;
    EXPECT_EQ(RunStep("T7"), TX_RESULT_PASS);
    gModule.result = TX_RESULT_FAIL;
    EXPECT_EQ(RunStep("T7"), TX_RESULT_FAIL);
    const std::vector<DataRow> rows = DataRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].measurement, 1.0);
    EXPECT_EQ(rows[0].difference, 0.0);
    EXPECT_EQ(rows[0].verdict, "PASS");
    EXPECT_EQ(rows[1].measurement, 0.0);
    EXPECT_EQ(rows[1].verdict, "FAIL");
}

TEST_P(SpecDbOn, LogAndNoneStoreWithoutAVerdictAndLeaveTheResult) {
    AddSpec(8, 1, "LOG", 1.0, 0.0, 0.0);
    AddSpec(9, 1, "NONE", 1.0, 0.0, 0.0);
    gModule.measurement = 12.3456789;
    gModule.result = TX_RESULT_FAIL; // LOG and None make no judgement of their own
    EXPECT_EQ(RunStep("T8"), TX_RESULT_PASS);
    EXPECT_EQ(StepCompareType(), TX_COMP_LOG);
    EXPECT_EQ(RunStep("T9"), TX_RESULT_PASS);
    EXPECT_EQ(StepCompareType(), TX_COMP_NONE);
    const std::vector<DataRow> rows = DataRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].measurement, 12.345679); // stored numbers keep six decimals
    EXPECT_EQ(rows[0].verdict, "");
    EXPECT_EQ(rows[0].comparison, "LOG");
    EXPECT_EQ(rows[1].measurement, -999.0);
    EXPECT_EQ(rows[1].verdict, "");
    EXPECT_EQ(rows[1].difference, 0.0);
}

TEST_F(SpecDb, TheFirstCharacterIsSkippedAndTheNumberReadAfterBlanks) {
    AddSpec(42, 1, "GE", 0, 1, 0);
    AddSpec(0, 1, "LE", 0, 1, 0);
    struct Case {
        const char *text;
        int tnum;
    } const cases[] = {{"X42", 42}, {"T 42abc", 42}, {"42", 2}, {"T", 0}, {"TT42", 0}, {"", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        if (c.tnum == 2)
            popups.Ok(); // no row for test number 2
        const int status = get_spec(c.text);
        EXPECT_EQ(status, c.tnum == 2 ? -1 : 0);
        if (status == 0) {
            EXPECT_EQ(multspec[0].TNUM, c.tnum);
        }
    }
    EXPECT_EQ(popups.Last().text,
              "Specification Record not found for Test Number 42\n\nContact Test Engineering");
}

TEST_F(SpecDb, AMissingSpecificationOrUnknownWordSetsTheErrorAndStoresNothing) {
    AddSpec(5, 1, "ge", 2, 1, 0); // words are case-sensitive
    struct Case {
        const char *params;
        bool popup;
    } const cases[] = {{"T9999", true}, {"T5", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.params);
        ASSERT_EQ(TXSetSeqShort(seq, 1, TX_STEP_ATTR_COMPARE_TYPE, TX_COMP_GT), 0);
        if (c.popup)
            popups.Ok();
        TXTestData data;
        TXTestError err;
        TX_InitTestData(&data);
        TX_InitTestError(&err);
        data.inputBuffer = TX_StrDup(c.params);
        EXPECT_EQ(Test_Exec_Get_Limits(&data, &err), -1);
        EXPECT_EQ(err.errorFlag, 1);
        ASSERT_NE(err.errorMessage, nullptr);
        EXPECT_STREQ(err.errorMessage, "Unable to retrieve valid comparison type from database");
        EXPECT_EQ(StepCompareType(), TX_COMP_GT);
        if (c.popup) { // no row: the results call neither judges nor stores
            EXPECT_EQ(Test_Exec_Give_Results(&data, &err), 0);
        }
        TX_FreeTestDataTexts(&data);
        TX_FreeTestErrorTexts(&err);
    }
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Last().title, "Database Error");
    EXPECT_EQ(popups.Last().text,
              "Specification Record not found for Test Number T9999\n\nContact Test Engineering");
    // The engine reports the step as a run-time error; nothing reaches the data table.
    popups.Ok();
    EXPECT_EQ(RunStep("T9999"), TX_RESULT_ERROR);
    EXPECT_EQ(gModule.limitsStatus, -1);
    EXPECT_EQ(Tdata, nullptr);
    EXPECT_TRUE(DataRows().empty());
}

TEST_F(SpecDb, RowsBeyondTheTablesRoomAreNotRead) {
    for (int i = 1; i <= SPECDB_MAX_SPEC_ROWS + 3; ++i)
        AddSpec(77, i, "GE", 0, i, 0);
    ASSERT_EQ(get_spec("T77"), 0);
    EXPECT_EQ(multspec[SPECDB_MAX_SPEC_ROWS - 1].TCNT, SPECDB_MAX_SPEC_ROWS);
    num_tests = 1000;         // a module asking for more records than rows gets the rows there are
    Tdata[0].measurement = 5; // the other records keep 0.0
    EXPECT_EQ(pass_fail(num_tests, nullptr), 0);
    EXPECT_STREQ(Tdata[SPECDB_MAX_SPEC_ROWS - 1].verdict, "FAIL");
    EXPECT_EQ(PassFail(1), 1);
}

} // namespace
} // namespace specdbtest
