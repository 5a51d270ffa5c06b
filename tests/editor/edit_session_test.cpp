// Running the editor: Cancel leaves the sequence alone, OK validates and rebuilds it in place.
#include "editor_fixture.h"
#include "temp_dir.h"

#include <cstring>

#include <gtest/gtest.h>

namespace editortest {
namespace {

using ui_testing::OperatorScript;
using ui_testing::OperatorSelectIndex;
using ui_testing::OperatorSetValue;
using ui_testing::PopupResponder;

// The popup answers are used in order: No returns to the editor with the edits kept, Yes discards
// them. The renamed step and the moved selection must not reach the registered sequence.
TEST_F(EditorTest, CancelAfterEditsAsksAndLeavesTheSequenceUntouched) {
    AddSteps({{"A"}, {"B"}});
    // Cleared after the steps are added, so the 0 expected at the end shows that cancelling did
    // not mark the sequence.
    TX_SetSeqAttribute(seqId_, -1, TX_SEQ_ATTR_MODIFIED, 0);
    PopupResponder popups;
    popups.No().Yes();
    OperatorScript script;
    TypeName(script, "Renamed");
    Select(script, 1);
    Commit(script, EDSEQ_EDITOR, EDITOR_CANCEL); // No: the editor stays open
    Commit(script, EDSEQ_EDITOR, EDITOR_CANCEL); // Yes
    const int id = seqId_;
    EXPECT_EQ(RunEditor(), TX_WARN_EDIT_CANCELLED);
    EXPECT_EQ(seqId_, id);
    ASSERT_EQ(popups.Count(), 2u);
    EXPECT_EQ(popups.Last().title, "Cancel Edits");
    EXPECT_EQ(popups.Last().text, "Discard Changes?");
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Seq()->modified, 0);
    EXPECT_EQ(gEdSeqPanelHandle[EDSEQ_EDITOR], 0); // panels discarded
}

TEST_F(EditorTest, AMissingPanelFileEndsTheEditWithTheUserInterfaceCode) {
    AddSteps({{"A"}});
    testsupport::TempDir dir;
    // The temporary folder is empty, so the panel file cannot be found. SetUp writes the real path
    // again before the next test.
    std::strcpy(gED_UIR_FILENAME, dir.file("txedsequ.uir").c_str());
    const int id = seqId_;
    EXPECT_EQ(RunEditor(), UIE_FILE_NOT_FOUND); // no popup: the responder is not even needed
    EXPECT_EQ(seqId_, id);
    // The failed start must leave neither the loop flag nor a panel handle set.
    EXPECT_EQ(sEdSeqInLoop, 0);
    EXPECT_EQ(gEdSeqPanelHandle[EDSEQ_EDITOR], 0);
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"A"}));
}

TEST_F(EditorTest, CancelOfANewSequenceClosesItAndClearsTheId) {
    // The fixture's own sequence is removed first, so a count of 0 at the end means the editor
    // also closed the one it created.
    TX_UnregisterSequence(seqId_);
    // An id of 0 asks the editor for a new sequence, and after the cancel the id comes back as -1.
    int id = 0;
    OperatorScript script;
    script.Then(
        [] { EXPECT_EQ(ui_testing::ClosePanelWindow(Panel(EDSEQ_EDITOR)), 0); }); // no edits: no question
    EXPECT_EQ(TX_RunEditSequence(&id, 0), TX_WARN_EDIT_CANCELLED);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(TX_GetNumSeqIds(), 0);
    // TearDown skips its release for an id that is not positive, and this sequence is already
    // gone.
    seqId_ = -1;
}

TEST_F(EditorTest, OkWithoutEditsKeepsTheStepsAndMarksTheSequenceModified) {
    AddSteps({{"A"}, {"B"}});
    // Kept as a raw address to compare later: an unchanged step list must hold the same object,
    // not an equal copy.
    TXStep *first = Seq()->steps[0].get();
    TX_SetSeqAttribute(seqId_, -1, TX_SEQ_ATTR_MODIFIED, 0);
    OperatorScript script;
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    EXPECT_EQ(RunEditor(), 0);
    EXPECT_EQ(Seq()->steps[0].get(), first); // not rebuilt
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"A", "B"}));
    // OK marks the sequence even without edits; the flag was cleared before the editor ran.
    EXPECT_EQ(Seq()->modified, 1);
}

// Edits two steps through three panels and checks them in the registered sequence under the same
// id. Typing goes to whichever step is selected, so the order of the script decides which step
// receives each value.
TEST_F(EditorTest, OkAppliesTheEditsToTheSameSequenceAndBindsItsFunctionsAgain) {
    AddSteps({{"A"}, {"B"}});
    TX_SetSeqAttribute(seqId_, -1, TX_SEQ_ATTR_MODIFIED, 0);
    const int id = seqId_;
    OperatorScript script;
    TypeName(script, "  First  "); // trimmed by the validation
    Select(script, 1);             // commits the name into step 0 before step 1 is shown
    // Step 1 is selected by now, so the function and the limits below go to B while the new name
    // stays with step 0.
    script.Then(
        [] { EXPECT_EQ(OperatorSetValue(Panel(EDSEQ_TESTATTR), TESTATTR_FUNCTION, "OtherTest"), 0); });
    Commit(script, EDSEQ_TESTATTR, TESTATTR_LIMITS);
    script.Then(
        [] { EXPECT_EQ(OperatorSetValue(Panel(EDSEQ_LIMITS), LIMITS_COMPARE_TYPE, TX_COMP_GELE), 0); });
    script.Then([] { EXPECT_EQ(OperatorSetValue(Panel(EDSEQ_LIMITS), LIMITS_LOW, "1.5"), 0); });
    script.Then([] { EXPECT_EQ(OperatorSetValue(Panel(EDSEQ_LIMITS), LIMITS_HIGH, "2.5"), 0); });
    Commit(script, EDSEQ_LIMITS, LIMITS_OK);
    // After the limits are accepted, the test panel must show the same text the engine's own
    // formatter gives for 1.5 and 2.5.
    script.Then([] {
        EXPECT_EQ(ui_testing::CtrlText(Panel(EDSEQ_TESTATTR), TESTATTR_LIMIT_TEXT),
                  TXCompareTypeString(TX_COMP_GELE, 1.5, 2.5));
    });
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    EXPECT_EQ(RunEditor(), 0);
    EXPECT_EQ(seqId_, id);
    // Asserted, not just expected, because the lines below index the second step.
    ASSERT_EQ(StepNames(), (std::vector<std::string>{"First", "B"}));
    const TXStep &second = *Seq()->steps[1];
    EXPECT_EQ(second.function, "OtherTest");
    EXPECT_EQ(second.compareType, TX_COMP_GELE);
    EXPECT_DOUBLE_EQ(second.lowLimit, 1.5);
    EXPECT_DOUBLE_EQ(second.highLimit, 2.5);
    EXPECT_EQ(Seq()->modified, 1);
    // Applying the edits rebuilds the steps, so both need a function pointer again: step 0 for its
    // unchanged function, step 1 for OtherTest.
    EXPECT_NE(Seq()->steps[0]->testFunc, nullptr);
    EXPECT_NE(second.testFunc, nullptr);
    EXPECT_EQ(gSeqEditsExist, 0);
}

// Renaming C to A makes positions 0 and 2 collide, which is what the message reports. Ok closes
// that error and Yes later confirms discarding the edit, so the original names survive.
TEST_F(EditorTest, OkRefusesADuplicateTestNameAndStaysOpen) {
    AddSteps({{"A"}, {"B"}, {"C"}});
    PopupResponder popups;
    popups.Ok().Yes();
    OperatorScript script;
    Select(script, 2);
    TypeName(script, "A");
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    // Runs after the refused OK, when the editor panel must still be installed.
    script.Then([] { EXPECT_TRUE(ui_testing::IsPopupInstalled(Panel(EDSEQ_EDITOR))); });
    Commit(script, EDSEQ_EDITOR, EDITOR_CANCEL);
    EXPECT_EQ(RunEditor(), TX_WARN_EDIT_CANCELLED);
    ASSERT_EQ(popups.Count(), 2u);
    EXPECT_EQ(popups.Records()[0].title, "Sequence Error");
    EXPECT_EQ(popups.Records()[0].text, "Duplicate test name A (at 0 and 2)");
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(EditorTest, AGotoWhoseTargetNamesNoStepIsRefused) {
    AddSteps({{"A"}, {"B"}});
    // Adds a third step with empty texts that the next two calls turn into a goto.
    TX_AddTestNext(seqId_, "", "", "", "", "", "", "", "");
    // The engine counts steps from 1, so this is step 3, while the editor's list and the goto
    // target count from 0: the same step is index 2, and target 0 is A.
    TX_SetSeqAttribute(seqId_, 3, TX_STEP_ATTR_KIND, TX_STEP_GOTO);
    TX_SetSeqAttribute(seqId_, 3, TX_STEP_ATTR_GOTO_TARGET, 0);
    PopupResponder popups;
    popups.Ok();
    OperatorScript script;
    Select(script, 2);
    script.Then([] {
        EXPECT_TRUE(ui_testing::PanelVisible(Panel(EDSEQ_GOTO)));
        EXPECT_EQ(ui_testing::CtrlText(Panel(EDSEQ_GOTO), GOTO_TARGET), "A");
        EXPECT_EQ(OperatorSetValue(Panel(EDSEQ_GOTO), GOTO_TARGET, "Nowhere"), 0);
    });
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    // Picking a step from the list fixes the target.
    script.Then([] { EXPECT_EQ(OperatorSelectIndex(Panel(EDSEQ_GOTO), GOTO_STEP_LIST, 1), 0); });
    // The selection alone is not enough; committing the list is the event that makes the editor
    // take B as the target.
    Commit(script, EDSEQ_GOTO, GOTO_STEP_LIST);
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    EXPECT_EQ(RunEditor(), 0);
    // One popup for two OKs: the first was refused, the second accepted the target, stored as
    // index 1.
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Last().title, "Sequence Error");
    EXPECT_EQ(popups.Last().text, "Goto target Nowhere not found (for goto at 2)");
    ASSERT_EQ(Seq()->stepCount(), 3);
    EXPECT_EQ(Seq()->steps[2]->kind, TX_STEP_GOTO);
    EXPECT_EQ(Seq()->steps[2]->gotoTarget, 1);
}

// Opens the database options twice, first accepting them unchanged and then with new values. Only
// the second OK may raise the edit flag, and the values must reach the sequence when the editor
// itself is accepted.
TEST_F(EditorTest, TheDatabaseOptionsPopupMarksTheEditWhenItsOkChangedThem) {
    AddSteps({{"A"}});
    ASSERT_EQ(TX_DBGetInfo(seqId_)->active, 0);
    // No answers are queued; the responder is here so the count at the end can show that no popup
    // appeared.
    PopupResponder popups;
    OperatorScript script;
    script.Then([] { EXPECT_EQ(ui_testing::ChooseMenuItem(sEdSeqMenuBar, EDSEQ_MENU_DATABASE), 0); });
    script.Then([] { EXPECT_EQ(ui_testing::CommitControl(DBGetOptionsPanel(), DB_OPTIONS_OK), 0); });
    script.Then([] { EXPECT_EQ(gSeqEditsExist, 0); }); // unchanged options are no edit
    script.Then([] { EXPECT_EQ(ui_testing::ChooseMenuItem(sEdSeqMenuBar, EDSEQ_MENU_DATABASE), 0); });
    script.Then([] {
        const int panel = DBGetOptionsPanel();
        EXPECT_EQ(OperatorSetValue(panel, DB_OPTIONS_ACTIVE, 1), 0);
        EXPECT_EQ(OperatorSetValue(panel, DB_OPTIONS_DSN, "DSN=station"), 0);
        EXPECT_EQ(OperatorSetValue(panel, DB_OPTIONS_SEQ_TABLE, "SEQ"), 0);
        EXPECT_EQ(OperatorSetValue(panel, DB_OPTIONS_TEST_TABLE, "TST"), 0);
    });
    script.Then([] { EXPECT_EQ(ui_testing::CommitControl(DBGetOptionsPanel(), DB_OPTIONS_OK), 0); });
    script.Then([] { EXPECT_EQ(gSeqEditsExist, 1); });
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    EXPECT_EQ(RunEditor(), 0);
    EXPECT_EQ(popups.Count(), 0u);
    EXPECT_EQ(TX_DBGetInfo(seqId_)->active, 1);
    EXPECT_STREQ(TX_DBGetInfo(seqId_)->dataSourceName, "DSN=station");
}

TEST_F(EditorTest, ASequenceFunctionWithoutAFileIsDroppedOnApply) {
    AddSteps({{"A"}});
    // The last two arguments select a function that is not for loading and runs before the
    // sequence, which the test later looks for in preSeqFunc.
    TX_AddPrePostTest(seqId_, "", "", "edtest.obj", "PreFn", 0, 1);
    OperatorScript script;
    Commit(script, EDSEQ_EDITOR, EDITOR_SEQ_FUNCS);
    script.Then([] { EXPECT_EQ(ui_testing::CtrlText(Panel(EDSEQ_SEQFUNCS), 3), "PreFn"); });
    // Control 4 holds the file of the function shown in control 3. Emptying it leaves PreFn
    // without a file, so applying drops it.
    script.Then([] { EXPECT_EQ(OperatorSetValue(Panel(EDSEQ_SEQFUNCS), 4, ""), 0); });
    // Controls 11, 12 and 14 are the function, file and parameters of the load function, and this
    // one is kept because its file is given.
    script.Then([] { EXPECT_EQ(OperatorSetValue(Panel(EDSEQ_SEQFUNCS), 11, "SetupFn"), 0); });
    script.Then([] { EXPECT_EQ(OperatorSetValue(Panel(EDSEQ_SEQFUNCS), 12, "edtest.obj"), 0); });
    script.Then([] { EXPECT_EQ(OperatorSetValue(Panel(EDSEQ_SEQFUNCS), 14, "p=1"), 0); });
    Commit(script, EDSEQ_SEQFUNCS, SEQFUNCS_OK);
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    EXPECT_EQ(RunEditor(), 0);
    EXPECT_EQ(Seq()->preSeqFunc, nullptr);
    ASSERT_NE(Seq()->loadSeqFunc, nullptr);
    EXPECT_EQ(Seq()->loadSeqFunc->function, "SetupFn");
    EXPECT_EQ(Seq()->loadSeqFunc->params, "p=1");
}

// With no steps, the report panel must ignore the stored "old.rpt" and show empty options, while
// the stored load mode still appears.
TEST_F(EditorTest, AnEmptySequenceStartsFromEmptyReportOptionsAndKeepsItsLoadMode) {
    TX_SetSeqAttribute(seqId_, -1, TX_SEQ_ATTR_REPORT_FILE, "old.rpt");
    TX_SetSeqAttribute(seqId_, -1, TX_SEQ_ATTR_LOAD_MODE, TX_LOAD_DYNAMIC);
    OperatorScript script;
    script.Then([] {
        EXPECT_FALSE(ui_testing::PanelVisible(Panel(EDSEQ_TESTATTR)));
        EXPECT_EQ(ui_testing::CtrlText(Panel(EDSEQ_EDITOR), EDITOR_LOAD_MODE), "Dynamic-Load");
    });
    Commit(script, EDSEQ_EDITOR, EDITOR_REPORT);
    script.Then([] {
        EXPECT_EQ(ui_testing::CtrlText(Panel(EDSEQ_REPORT), REPORT_FILE), "");
        EXPECT_EQ(ui_testing::CtrlText(Panel(EDSEQ_REPORT), REPORT_LOCK), "0");
    });
    Commit(script, EDSEQ_REPORT, REPORT_CANCEL);
    // Nothing was edited, so the cancel asks no question and no responder is needed.
    Commit(script, EDSEQ_EDITOR, EDITOR_CANCEL);
    EXPECT_EQ(RunEditor(), TX_WARN_EDIT_CANCELLED);
    EXPECT_EQ(sEdSeqCapacity, 0); // released
}

} // namespace
} // namespace editortest
