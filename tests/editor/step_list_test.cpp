// Changing the step list: inserting steps, cut, copy and paste with the steps' preconditions, the
// goto panel's target list and the buffer growing.
#include "editor_fixture.h"

#include <gtest/gtest.h>

namespace editortest {
namespace {

using ui_testing::OperatorScript;
using ui_testing::PopupResponder;

// Changes the editor's step list by operating its controls from a script, and checks that
// preconditions and goto targets follow their steps. Set, Select, Commit and TypeName queue
// actions in the script, and the lambdas between them check the state at that point, so the order
// of the calls is the order of the session. RunEditor then plays the script, with PopupResponder
// answering message popups. During the session the state is in the edit buffer and the panels; the
// engine's sequence is checked after RunEditor, and changes reach it through OK but not through
// cancel.
std::vector<std::string> EditorList() {
    return ListLabels(Panel(EDSEQ_EDITOR), EDITOR_STEP_LIST);
}

// A goto has no name of its own, so it is listed by its target, as in GOTO A. This makes a goto
// that lost its target visible in the comparisons.
std::vector<std::string> BufferNames() {
    std::vector<std::string> names;
    for (int i = 0; i < gNumTestsInSeqEd; ++i)
        names.push_back(gEditData[i].kind == TX_STEP_GOTO ? std::string("GOTO ") + gEditData[i].gotoTarget
                                                          : std::string(gEditData[i].name));
    return names;
}

TEST_F(EditorTest, InsertingIntoAnEmptySequencePutsTheStepFirstInBothRingPositions) {
    // Value 1 inserts before the selection and 2 after it. With no step to be before or after,
    // both must give row 0.
    for (int where : {1, 2}) {
        // The first round ends in a cancel, so the sequence must be empty again when the second
        // begins.
        ASSERT_EQ(Seq()->stepCount(), 0);
        PopupResponder popups;
        OperatorScript script;
        Set(script, EDSEQ_EDITOR, EDITOR_INSERT_POS, where);
        Commit(script, EDSEQ_EDITOR, EDITOR_INSERT_TEST);
        script.Then([] {
            EXPECT_EQ(gNumTestsInSeqEd, 1);
            EXPECT_EQ(EdSeqSelection(), 0);
            EXPECT_EQ(EditorList().size(), 1u);
            EXPECT_TRUE(ui_testing::PanelVisible(Panel(EDSEQ_TESTATTR)));
            // The name field becomes the active control, ready for the new step's name.
            EXPECT_EQ(GetActiveCtrl(Panel(EDSEQ_TESTATTR)), TESTATTR_NAME);
            // A new test starts from the blank record.
            const EdSeqTestRec &rec = gEditData[0];
            EXPECT_EQ(rec.kind, TX_STEP_TEST);
            EXPECT_EQ(rec.compareType, TX_COMP_BOOL);
            EXPECT_EQ(rec.lowLimit, 0.0);
            EXPECT_EQ(rec.highLimit, 1.0);
            EXPECT_EQ(rec.failsSequence, 1);
            EXPECT_EQ(rec.loadMode, TX_LOAD_PRELOAD);
            EXPECT_STREQ(rec.parameters, "");
            EXPECT_EQ(gSeqEditsExist, 1);
        });
        // Inserting the step counts as an edit, so cancelling raises a question, and popups is
        // passed along to answer it.
        CancelEdits(script, popups);
        EXPECT_EQ(RunEditor(), TX_WARN_EDIT_CANCELLED) << where;
    }
}

TEST_F(EditorTest, InsertedStepsKeepEveryStepsPreconditionsWithIt) {
    AddSteps({{"A"}, {"B"}, {"C"}});
    // Makes C, at index 2, depend on A. Inserting First ahead of them moves A to 1 and C to 3, so
    // both the owner and the reference have to be adjusted.
    RequirePass(2, "A");
    PopupResponder popups;
    popups.Ok(); // the subsequence names no file yet
    OperatorScript script;
    Set(script, EDSEQ_EDITOR, EDITOR_INSERT_POS, 1); // before the selection (step A)
    Commit(script, EDSEQ_EDITOR, EDITOR_INSERT_TEST);
    TypeName(script, "First");
    // Row 3 is C, the last of the four steps now that First is in front.
    Select(script, 3);
    Set(script, EDSEQ_EDITOR, EDITOR_INSERT_POS, 2); // after the last step
    Commit(script, EDSEQ_EDITOR, EDITOR_INSERT_SUBSEQ);
    TypeName(script, "Sub");
    // The insert position is still 2 and Sub is selected, so the goto lands behind Sub as step 5.
    Commit(script, EDSEQ_EDITOR, EDITOR_INSERT_GOTO);
    script.Then([] {
        EXPECT_TRUE(ui_testing::PanelVisible(Panel(EDSEQ_GOTO)));
        EXPECT_FALSE(ui_testing::PanelVisible(Panel(EDSEQ_TESTATTR)));
        EXPECT_EQ(GetActiveCtrl(Panel(EDSEQ_GOTO)), GOTO_TARGET);
        // Every step but gotos is a possible target, in list order.
        EXPECT_EQ(ListLabels(Panel(EDSEQ_GOTO), GOTO_STEP_LIST),
                  (std::vector<std::string>{"First", "A", "B", "C", "Sub"}));
    });
    // The target is given by name and becomes an index on OK: B is at 2 in First, A, B, C, Sub.
    SetText(script, EDSEQ_GOTO, GOTO_TARGET, "B");
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    EXPECT_EQ(RunEditor(), 0);
    EXPECT_EQ(popups.Last().title, "Loading Tests Warning");
    ASSERT_EQ(StepNames(), (std::vector<std::string>{"First", "A", "B", "C", "Sub", ""}));
    EXPECT_EQ(Seq()->steps[4]->kind, TX_STEP_SUBSEQ);
    EXPECT_EQ(Seq()->steps[5]->kind, TX_STEP_GOTO);
    EXPECT_EQ(Seq()->steps[5]->gotoTarget, 2);
    // There is one slot for each step, null where a step has no preconditions, so the slots have
    // to shift along with the steps.
    ASSERT_EQ(Seq()->preconditions.size(), 6u);
    for (size_t i : {0u, 1u, 2u, 4u, 5u})
        EXPECT_EQ(Seq()->preconditions[i], nullptr) << i;
    ASSERT_NE(Seq()->preconditions[3], nullptr); // still C's, resolved to A's new place
    EXPECT_EQ(Seq()->preconditions[3]->stepIndex, 1);
}

// C is cut from row 2 and pasted before A. Its precondition must move from slot 2 to slot 0, and
// the reference to A must change from index 0 to 1.
TEST_F(EditorTest, CutAndPasteMoveAStepWithItsPreconditions) {
    AddSteps({{"A"}, {"B"}, {"C"}});
    RequirePass(2, "A");
    PopupResponder popups;
    OperatorScript script;
    Select(script, 2);
    Commit(script, EDSEQ_EDITOR, EDITOR_CUT);
    script.Then([] {
        EXPECT_EQ(BufferNames(), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(EditorList().size(), 2u);
        // Row 2 no longer exists after the cut, so the selection falls back to row 1 and the panel
        // must show B.
        EXPECT_EQ(EdSeqSelection(), 1); // the last step takes the selection
        EXPECT_EQ(ui_testing::CtrlText(Panel(EDSEQ_TESTATTR), TESTATTR_NAME), "B");
        EXPECT_EQ(sEdSeqClipboardValid, 1);
    });
    Select(script, 0);
    Set(script, EDSEQ_EDITOR, EDITOR_INSERT_POS, 1);
    Commit(script, EDSEQ_EDITOR, EDITOR_PASTE);
    script.Then([] {
        EXPECT_EQ(BufferNames(), (std::vector<std::string>{"C", "A", "B"}));
        // The pasted step takes row 0 and pushes A down; the selection follows A and does not jump
        // to the pasted step.
        EXPECT_EQ(EdSeqSelection(), 1); // A stays selected
        EXPECT_EQ(EditorList()[0].substr(0, 2), "C ");
    });
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    EXPECT_EQ(RunEditor(), 0);
    ASSERT_EQ(StepNames(), (std::vector<std::string>{"C", "A", "B"}));
    ASSERT_EQ(Seq()->preconditions.size(), 3u);
    ASSERT_NE(Seq()->preconditions[0], nullptr);
    EXPECT_EQ(Seq()->preconditions[0]->name, "A");
    EXPECT_EQ(Seq()->preconditions[0]->stepIndex, 1);
    EXPECT_EQ(Seq()->preconditions[1], nullptr);
}

// Paste needs a selected step to be placed against, so in an empty list it does nothing.
TEST_F(EditorTest, CuttingTheOnlyStepEmptiesTheListAndPasteThenNeedsAnInsertedStep) {
    AddSteps({{"Only"}});
    PopupResponder popups;
    OperatorScript script;
    Commit(script, EDSEQ_EDITOR, EDITOR_CUT);
    script.Then([] {
        EXPECT_EQ(gNumTestsInSeqEd, 0);
        EXPECT_TRUE(EditorList().empty());
        EXPECT_FALSE(ui_testing::PanelVisible(Panel(EDSEQ_TESTATTR)));
        // The clipboard stays filled through the paste that has no effect, which is why the later
        // paste can still bring Only back.
        EXPECT_EQ(sEdSeqClipboardValid, 1);
    });
    Commit(script, EDSEQ_EDITOR, EDITOR_PASTE);
    script.Then([] { EXPECT_EQ(gNumTestsInSeqEd, 0); });
    Commit(script, EDSEQ_EDITOR, EDITOR_INSERT_TEST);
    TypeName(script, "New");
    Commit(script, EDSEQ_EDITOR, EDITOR_PASTE); // after the new step
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    EXPECT_EQ(RunEditor(), 0);
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"New", "Only"}));
}

TEST_F(EditorTest, TheClipboardKeysWorkInTheStepListAndPastingAGotoKeepsItsTarget) {
    AddSteps({{"A"}, {"B"}});
    TX_AddTestNext(seqId_, "", "", "", "", "", "", "", "");
    // Turns the blank third step into a goto. Steps count from 1 in this call, but the target
    // value counts from 0, so 0 is A.
    TX_SetSeqAttribute(seqId_, 3, TX_STEP_ATTR_KIND, TX_STEP_GOTO);
    TX_SetSeqAttribute(seqId_, 3, TX_STEP_ATTR_GOTO_TARGET, 0);
    PopupResponder popups;
    OperatorScript script;
    script.Then([] {
        const int editor = Panel(EDSEQ_EDITOR);
        // The shortcuts are tested as keys pressed in the step list, so it is made the active
        // control first.
        SetActiveCtrl(editor, EDITOR_STEP_LIST);
        const int ctrl = VAL_MENUKEY_MODIFIER;
        // An empty clipboard pastes nothing.
        EXPECT_EQ(ui_testing::PressKey(editor, EDITOR_STEP_LIST, ctrl | 'V'), 0);
        EXPECT_EQ(gNumTestsInSeqEd, 3);
        EXPECT_EQ(ui_testing::OperatorSelectIndex(editor, EDITOR_STEP_LIST, 2), 0);
        EXPECT_EQ(ui_testing::PressKey(editor, EDITOR_STEP_LIST, ctrl | 'C'), 0);
        EXPECT_EQ(gSeqEditsExist, 0); // copying is no edit
        EXPECT_EQ(ui_testing::OperatorSelectIndex(editor, EDITOR_STEP_LIST, 0), 0);
        // The cut replaces the copied goto on the clipboard. The remaining goto keeps its target
        // name although A is out of the list for the moment.
        EXPECT_EQ(ui_testing::PressKey(editor, EDITOR_STEP_LIST, ctrl | 'X'), 0);
        EXPECT_EQ(BufferNames(), (std::vector<std::string>{"B", "GOTO A"}));
        // The lower-case letter must work like the capital. B is selected after the cut, so A
        // comes back behind it.
        EXPECT_EQ(ui_testing::PressKey(editor, EDITOR_STEP_LIST, ctrl | 'v'), 0);
        EXPECT_EQ(BufferNames(), (std::vector<std::string>{"B", "A", "GOTO A"}));
        EXPECT_EQ(ui_testing::OperatorSelectIndex(editor, EDITOR_STEP_LIST, 2), 0);
        // The goto's target list follows the cut and the paste.
        EXPECT_EQ(ListLabels(Panel(EDSEQ_GOTO), GOTO_STEP_LIST), (std::vector<std::string>{"B", "A"}));
        // With A back in the list, the goto's own target is the marked line again.
        EXPECT_EQ(ui_testing::CtrlText(Panel(EDSEQ_GOTO), GOTO_STEP_LIST), "A");
        EXPECT_EQ(ui_testing::PressKey(editor, EDITOR_STEP_LIST, ctrl | 'C'), 0);
    });
    // The copied goto pasted after the first step keeps its target.
    Select(script, 0);
    // The same paste, this time through the menu instead of the key.
    script.Then([] { EXPECT_EQ(ui_testing::ChooseMenuItem(sEdSeqMenuBar, EDSEQ_MENU_PASTE), 0); });
    script.Then([] {
        EXPECT_EQ(BufferNames(), (std::vector<std::string>{"B", "GOTO A", "A", "GOTO A"}));
        // The goto line starts with a space: 7 characters of text and 30 of padding make the 37
        // compared.
        EXPECT_EQ(EditorList()[1].substr(0, 37), " GOTO A" + std::string(30, ' '));
    });
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    EXPECT_EQ(RunEditor(), 0);
    ASSERT_EQ(Seq()->stepCount(), 4);
    EXPECT_EQ(Seq()->steps[1]->kind, TX_STEP_GOTO);
    // A ends at index 2 in B, GOTO A, A, GOTO A, so the original goto and its copy must both
    // resolve to 2.
    EXPECT_EQ(Seq()->steps[1]->gotoTarget, 2);
    EXPECT_EQ(Seq()->steps[3]->gotoTarget, 2);
}

TEST_F(EditorTest, AListLineShowsNameModuleFunctionParametersAndLimits) {
    AddSteps({{"Level", "/mods/receiver_checks.obj", "A_very_long_function_name"}});
    TX_SetSeqAttribute(seqId_, 1, TX_STEP_ATTR_PARAMS, "T1300");
    TX_SetSeqAttribute(seqId_, 1, TX_STEP_ATTR_COMPARE_TYPE, TX_COMP_GELE);
    // The low limit is not set here; the expected line takes it as 0.0.
    TX_SetSeqAttribute(seqId_, 1, TX_STEP_ATTR_HIGH_LIMIT, 2.5);
    OperatorScript script;
    script.Then([] {
        // Columns are separated by one space: the name padded to 40 (5 + 35), the module without
        // folder and extension, the function cut from 25 to 20 characters, and the parameters
        // padded to 10.
        const std::string expected = "Level" + std::string(35, ' ') + " " + "receiver_checks" + " " +
                                     "A_very_long_function" + " " + "T1300     " + " " +
                                     TXCompareTypeString(TX_COMP_GELE, 0.0, 2.5);
        EXPECT_EQ(EditorList()[0], expected);
    });
    // Nothing was edited, so this cancel raises no question and the test has no PopupResponder.
    Commit(script, EDSEQ_EDITOR, EDITOR_CANCEL);
    EXPECT_EQ(RunEditor(), TX_WARN_EDIT_CANCELLED);
}

TEST_F(EditorTest, PastingIntoAFullBufferGrowsItByFour) {
    AddSteps({{"A"}});
    PopupResponder popups;
    OperatorScript script;
    Commit(script, EDSEQ_EDITOR, EDITOR_COPY);
    script.Then([] {
        // With one step loaded the buffer has room for 21, so 20 pastes fill it exactly: 1 + 20 =
        // 21.
        EXPECT_EQ(sEdSeqCapacity, 21);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(ui_testing::CommitControl(Panel(EDSEQ_EDITOR), EDITOR_PASTE), 0);
        EXPECT_EQ(gNumTestsInSeqEd, 21);
        EXPECT_EQ(sEdSeqCapacity, 21);
        // The paste that no longer fits raises the capacity by four, from 21 to 25, and the count
        // to 22. The list is checked too, because it must keep in step with the buffer.
        EXPECT_EQ(ui_testing::CommitControl(Panel(EDSEQ_EDITOR), EDITOR_PASTE), 0);
        EXPECT_EQ(gNumTestsInSeqEd, 22);
        EXPECT_EQ(sEdSeqCapacity, 25);
        EXPECT_EQ(EditorList().size(), 22u);
    });
    CancelEdits(script, popups);
    EXPECT_EQ(RunEditor(), TX_WARN_EDIT_CANCELLED);
    // The pasted steps were in the edit buffer alone, so after the cancel the sequence still has
    // its one step.
    EXPECT_EQ(Seq()->stepCount(), 1);
}

} // namespace
} // namespace editortest
