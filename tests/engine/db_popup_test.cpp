// The Database Options popup on the real panel file: dimming, the checks of OK, the change flag
// and Cancel, driven through the user-interface layer's injector and popup responder.
#include "db_options.h"
#include "engine_fixture.h"
#include "temp_dir.h"
#include "ui/ui_testing.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using enginetest::ScopedSequence;
using ui_testing::CtrlDimmed;
using ui_testing::OperatorSetValue;

// Controls are addressed by their number on the panel. These three stay dimmed in every state that
// the dimming test goes through.
const std::vector<int> kAlwaysDimmed = {4, 5, 23};
// Usable as soon as logging is active, control 2. Control 11, which turns test results on, belongs
// to this group and so can be reached whenever logging is active.
const std::vector<int> kSeqGroup = {3, 6, 7, 8, 9, 10, 11, 28, 29, 30, 37};
// Usable only while logging is active and control 11 is on as well.
const std::vector<int> kTestGroup = {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 31, 32, 33, 34, 38, 39, 40};

// Drives the popup through simulated operator input. The popup works on the program-wide edit
// copy, so SetUp makes one from a fresh sequence and TearDown removes both popup and copy.
class DBPopup : public ::testing::Test {
  protected:
    void SetUp() override {
        TX_InitErrorReporting();
        std::string file = testsupport::SourceDir() + "/uir/txdbuir.uir";
        // The length must be strictly less than the array size, which leaves room for the
        // terminating zero that strcpy adds.
        ASSERT_LT(file.size(), sizeof gDB_UIR_FILENAME);
        std::strcpy(gDB_UIR_FILENAME, file.c_str());
        gSeqEditsExist = 0;
        ASSERT_EQ(DBSetupEdit(seq.id()), 0);
    }
    void TearDown() override {
        // Some tests end with the popup open, and a failed assertion can leave it open too. The
        // panel handle stays valid after the popup closes, so the handle alone does not tell
        // whether there is something to remove.
        if (DBGetOptionsPanel() > 0 && ui_testing::IsPopupInstalled(DBGetOptionsPanel()))
            RemovePopup(1);
        DBEndEdits();
        gSeqEditsExist = 0;
    }

    // Opens the popup; the panel handle.
    int open() {
        // Uses EXPECT because the fatal ASSERT forms cannot be used in a function that returns a
        // value.
        EXPECT_EQ(EditDatabaseOptions(), 0);
        int panel = DBGetOptionsPanel();
        EXPECT_TRUE(ui_testing::IsPopupInstalled(panel));
        return panel;
    }
    static void expectDimmed(int panel, const std::vector<int> &controls, bool dimmed) {
        for (int c : controls)
            EXPECT_EQ(CtrlDimmed(panel, c), dimmed) << "control " << c;
    }
    // Returns a copy by value, so a snapshot taken before an edit is not altered by it. There must
    // be an edit copy when this is called.
    TXDBInfo editCopy() const { return *DBGetEditCopy(); }

    ScopedSequence seq;
};

// Runs first: the panel, once loaded, is kept for the whole program.
TEST_F(DBPopup, WithoutItsPanelFileThePopupReportsMissingFiles) {
    // With another test order the panel may already be loaded, and then the missing file would
    // never be looked for.
    if (DBGetOptionsPanel() > 0)
        GTEST_SKIP() << "the panel is loaded once and kept";
    testsupport::TempDir dir;
    // Replaces the path from SetUp with one in an empty folder. The next test gets the real path
    // back from its own SetUp.
    std::strcpy(gDB_UIR_FILENAME, dir.file("txdbuir.uir").c_str());
    EXPECT_EQ(EditDatabaseOptions(), TX_ERR_UIR_FILES);
    EXPECT_EQ(DBGetOptionsPanel(), 0);
}

// Walks through the states of two switches: inactive, active with test results, active without
// them, and inactive again.
TEST_F(DBPopup, DimmingFollowsActiveAndStoreTestResults) {
    int panel = open();
    // The active switch, OK and Cancel must remain usable while everything else is dimmed, or the
    // operator could neither turn logging on nor leave.
    EXPECT_FALSE(CtrlDimmed(panel, 2));
    EXPECT_FALSE(CtrlDimmed(panel, 24));
    EXPECT_FALSE(CtrlDimmed(panel, 25));
    expectDimmed(panel, kAlwaysDimmed, true);
    expectDimmed(panel, kSeqGroup, true);
    expectDimmed(panel, kTestGroup, true);

    // Sets the value as an operator would, so the control's callback runs; that is what updates
    // the edit copy and the dimming.
    ASSERT_EQ(OperatorSetValue(panel, 2, 1), 0);
    EXPECT_EQ(editCopy().active, 1);
    expectDimmed(panel, kAlwaysDimmed, true);
    expectDimmed(panel, kSeqGroup, false);
    expectDimmed(panel, kTestGroup, false); // store test results is on by default

    // Only the test group goes dim. Control 11 itself stays usable, so the choice can be taken
    // back.
    ASSERT_EQ(OperatorSetValue(panel, 11, 0), 0);
    EXPECT_EQ(editCopy().storeTestResults, 0);
    expectDimmed(panel, kSeqGroup, false);
    expectDimmed(panel, kTestGroup, true);

    ASSERT_EQ(OperatorSetValue(panel, 2, 0), 0);
    expectDimmed(panel, kSeqGroup, true);
    expectDimmed(panel, kTestGroup, true);
    expectDimmed(panel, kAlwaysDimmed, true);
}

TEST_F(DBPopup, OkChecksInOrderKeepThePopupAndFocusTheField) {
    struct Case {
        const char *dsn, *seqTable, *testTable;
        int storeTests;
        const char *message; // null: OK succeeds
        int focus;
    };
    // The rows follow the order of the checks: data source, sequence table, test table, then equal
    // names. A focus of 0 means that the row does not check the active control. "RES" with "RES"
    // is refused, while "RES" with "res" passes.
    const Case cases[] = {
        {"", "SEQ", "TST", 1, "You must specify a Data Source Name", 0},
        {"DSN=x", "", "TST", 1, "You must specify table for sequence results", 6},
        {"DSN=x", "SEQ", "", 1, "You must specify table for test results", 12},
        {"DSN=x", "RES", "RES", 1, "You cannot store sequence and test results in the same table.", 12},
        {"DSN=x", "SEQ", "", 0, nullptr, 0},    // test results off: no test table needed
        {"DSN=x", "RES", "res", 1, nullptr, 0}, // names compared case-sensitively
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message ? c.message : "succeeds");
        // A row whose OK succeeds changes the edit copy, so each row has to start again from the
        // sequence, which is never applied to here.
        ASSERT_EQ(DBSetupEdit(seq.id()), 0); // fresh edit copy from the sequence's defaults
        int panel = open();
        // Comes first because the fields below are dimmed until logging is active. For the same
        // reason the test table is filled in only when test results stay on.
        ASSERT_EQ(OperatorSetValue(panel, 2, 1), 0);
        if (!c.storeTests) {
            ASSERT_EQ(OperatorSetValue(panel, 11, 0), 0);
        }
        ASSERT_EQ(OperatorSetValue(panel, 3, c.dsn), 0);
        ASSERT_EQ(OperatorSetValue(panel, 6, c.seqTable), 0);
        if (c.storeTests) {
            ASSERT_EQ(OperatorSetValue(panel, 12, c.testTable), 0);
        }
        // Must exist before OK is pressed, since the message has to be answered while the commit
        // is still running. Rows that should succeed queue no answer and expect no message.
        ui_testing::PopupResponder responder;
        if (c.message)
            responder.Ok();
        ASSERT_EQ(ui_testing::CommitControl(panel, 24), 0);
        if (c.message) {
            // Stops the test if there was no message, because Last() needs a record to return.
            ASSERT_EQ(responder.Count(), 1u);
            EXPECT_EQ(responder.Last().title, "Database Options");
            EXPECT_EQ(responder.Last().text, c.message);
            EXPECT_TRUE(ui_testing::IsPopupInstalled(panel));
            if (c.focus) {
                EXPECT_EQ(GetActiveCtrl(panel), c.focus);
            }
            // A refused OK leaves the popup open, so it is removed here before the next row opens
            // it again.
            RemovePopup(0);
        } else {
            EXPECT_EQ(responder.Count(), 0u);
            EXPECT_FALSE(ui_testing::IsPopupInstalled(panel));
            EXPECT_STREQ(editCopy().sequenceTableName, c.seqTable);
        }
    }
}

// The table and data source checks apply only while logging is active, so an empty data source
// name is accepted and stored in the edit copy.
TEST_F(DBPopup, InactiveOkSucceedsWhateverTheFieldsHold) {
    int panel = open();
    // Logging is switched on just long enough to edit the data source field and is off again
    // before OK.
    ASSERT_EQ(OperatorSetValue(panel, 2, 1), 0);
    ASSERT_EQ(OperatorSetValue(panel, 3, ""), 0);
    ASSERT_EQ(OperatorSetValue(panel, 2, 0), 0);
    ASSERT_EQ(ui_testing::CommitControl(panel, 24), 0);
    EXPECT_FALSE(ui_testing::IsPopupInstalled(panel));
    EXPECT_STREQ(editCopy().dataSourceName, "");
    EXPECT_EQ(gSeqEditsExist, 1); // the data source name changed
}

TEST_F(DBPopup, OkSetsTheEditFlagOnlyForAChangeAndTheSequenceWaitsForApply) {
    int panel = open();
    // OK with nothing changed closes the popup but must not mark the sequence as edited.
    ASSERT_EQ(ui_testing::CommitControl(panel, 24), 0);
    EXPECT_FALSE(ui_testing::IsPopupInstalled(panel));
    EXPECT_EQ(gSeqEditsExist, 0);

    panel = open();
    EXPECT_EQ(ui_testing::CtrlText(panel, 3), "DSN=Station_Samples");
    ASSERT_EQ(OperatorSetValue(panel, 2, 1), 0);
    ASSERT_EQ(OperatorSetValue(panel, 6, "SEQRES"), 0);
    ASSERT_EQ(OperatorSetValue(panel, 12, "TSTRES"), 0);
    ASSERT_EQ(OperatorSetValue(panel, 16, 1), 0);
    ASSERT_EQ(ui_testing::CommitControl(panel, 24), 0);
    EXPECT_EQ(gSeqEditsExist, 1);
    EXPECT_EQ(editCopy().storeMeasurement, 1);
    EXPECT_STREQ(editCopy().testTableName, "TSTRES");
    // OK changes the edit copy alone; the sequence keeps its old options until DBApplyEdits.
    EXPECT_EQ(TX_DBGetInfo(seq.id())->active, 0);
    DBApplyEdits(seq.id());
    EXPECT_EQ(TX_DBGetInfo(seq.id())->active, 1);
    EXPECT_STREQ(TX_DBGetInfo(seq.id())->sequenceTableName, "SEQRES");

    // Reopened, the popup shows the edit copy.
    panel = open();
    EXPECT_EQ(ui_testing::CtrlText(panel, 6), "SEQRES");
    // Test results and logging are both on in the edit copy, so the test group is usable as soon
    // as the popup opens.
    expectDimmed(panel, kTestGroup, false);
}

// Runs once with Cancel, control 25, and once with the close box; both must leave the edit copy as
// it was on opening and the edit flag clear.
TEST_F(DBPopup, CancelAndTheCloseBoxPutTheOpeningValuesBack) {
    const TXDBInfo before = editCopy();
    for (bool closeBox : {false, true}) {
        int panel = open();
        ASSERT_EQ(OperatorSetValue(panel, 2, 1), 0);
        ASSERT_EQ(OperatorSetValue(panel, 3, ""), 0);
        {
            // The refused OK has already written the empty name into the edit copy, so leaving the
            // popup has to restore the old values and not merely skip saving.
            ui_testing::PopupResponder responder; // an OK that fails its checks reads values in
            responder.Ok();
            ASSERT_EQ(ui_testing::CommitControl(panel, 24), 0);
        }
        EXPECT_STREQ(editCopy().dataSourceName, "");
        if (closeBox) {
            ASSERT_EQ(ui_testing::ClosePanelWindow(panel), 0);
        } else {
            ASSERT_EQ(ui_testing::CommitControl(panel, 25), 0);
        }
        EXPECT_FALSE(ui_testing::IsPopupInstalled(panel));
        TXDBInfo after = editCopy();
        EXPECT_EQ(DBOptionsDiffer(&before, &after), 0);
        EXPECT_EQ(gSeqEditsExist, 0);
    }
}

TEST(DBCallbacks, ViewerCallbacksSayNotAvailableAndSelectionEndsTheLoop) {
    {
        ui_testing::PopupResponder responder;
        // Queues two answers for the two commits. The left click is a different event and must
        // bring up no message, so the count stays at 2.
        responder.Ok().Ok();
        DBResultsCallback(1, 2, EVENT_COMMIT, nullptr, 0, 0);
        DBSeqDetailCallback(1, 2, EVENT_COMMIT, nullptr, 0, 0);
        DBResultsCallback(1, 2, EVENT_LEFT_CLICK, nullptr, 0, 0);
        ASSERT_EQ(responder.Count(), 2u);
        for (const auto &record : responder.Records()) {
            EXPECT_EQ(record.title, "Database Viewer");
            EXPECT_EQ(record.text, "The database options are not available");
        }
    }
    for (auto [control, code] : {std::pair{2, 0}, std::pair{3, 0}, std::pair{4, 1}}) {
        ui_testing::OperatorScript script;
        // The callback ends a running loop, so it is scheduled to run inside RunUserInterface,
        // which then returns the code: 0 for controls 2 and 3, and 1 for control 4.
        script.Then([control] { SelectDBCB(1, control, EVENT_COMMIT, nullptr, 0, 0); });
        EXPECT_EQ(RunUserInterface(), code) << "control " << control;
    }
    EXPECT_EQ(SelectSourceCB(1, 2, EVENT_COMMIT, nullptr, 0, 0), 0);
    EXPECT_EQ(TX_DBCreateTables(1), 0);
    EXPECT_EQ(TX_DBSeqResultsBrowser(1), 0);
}

} // namespace
