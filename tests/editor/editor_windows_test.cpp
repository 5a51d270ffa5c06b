// The editor's windows: dialogs of the selected step, the file field, the Paths dialog, keys, and
// a picture of the main window.
#include "editor_fixture.h"
#include "temp_dir.h"

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <gtest/gtest.h>

namespace editortest {
namespace {

using ui_testing::CtrlDimmed;
using ui_testing::CtrlText;
using ui_testing::CtrlVisible;
using ui_testing::OperatorScript;
using ui_testing::OperatorSetValue;
using ui_testing::PopupResponder;

// Each test scripts an operator before the editor starts: the calls on the script only queue
// actions, and RunEditor plays them while the editor runs. Checks inside Then therefore see live
// panels, and checks after RunEditor see what reached the stored sequence. Panel handles are valid
// only during the run, so the lambdas look them up when they execute. Answers for popups are also
// queued beforehand, and a test that expects no question queues none. Edits reach the sequence
// through the editor's OK, while Cancel returns TX_WARN_EDIT_CANCELLED.
TEST_F(EditorTest, RunOptionsDimTheActionsForForcedModesAndTheLoopLimitWithoutALoop) {
    AddSteps({{"A"}});
    PopupResponder popups;
    OperatorScript script;
    Commit(script, EDSEQ_TESTATTR, TESTATTR_RUN_OPTIONS);
    script.Then([] {
        const int p = Panel(EDSEQ_RUNOPTS);
        EXPECT_TRUE(ui_testing::IsPopupInstalled(p));
        EXPECT_FALSE(CtrlDimmed(p, RUNOPTS_FAIL_ACTION));
        // The loop limit counts only when an action is set to loop, and the new step has no such
        // action, so the field starts dimmed.
        EXPECT_TRUE(CtrlDimmed(p, RUNOPTS_MAX_LOOPS));
    });
    // A forced result makes both actions meaningless, so they join the loop limit in being dimmed.
    Set(script, EDSEQ_RUNOPTS, RUNOPTS_RUN_MODE, TX_RUNMODE_FORCE_FAIL);
    script.Then([] {
        const int p = Panel(EDSEQ_RUNOPTS);
        for (int c : {RUNOPTS_FAIL_ACTION, RUNOPTS_PASS_ACTION, RUNOPTS_MAX_LOOPS})
            EXPECT_TRUE(CtrlDimmed(p, c)) << c;
    });
    // Back in normal mode the two actions return, but the loop limit stays dimmed because leaving
    // the forced mode does not make either action loop.
    Set(script, EDSEQ_RUNOPTS, RUNOPTS_RUN_MODE, TX_RUNMODE_NORMAL);
    script.Then([] {
        const int p = Panel(EDSEQ_RUNOPTS);
        EXPECT_FALSE(CtrlDimmed(p, RUNOPTS_FAIL_ACTION));
        EXPECT_FALSE(CtrlDimmed(p, RUNOPTS_PASS_ACTION));
        EXPECT_TRUE(CtrlDimmed(p, RUNOPTS_MAX_LOOPS));
    });
    Set(script, EDSEQ_RUNOPTS, RUNOPTS_FAIL_ACTION, TX_ACTION_LOOP);
    script.Then([] { EXPECT_FALSE(CtrlDimmed(Panel(EDSEQ_RUNOPTS), RUNOPTS_MAX_LOOPS)); });
    Commit(script, EDSEQ_RUNOPTS, RUNOPTS_CANCEL); // puts the step's values back
    // The panel can still be read after Cancel, which shows that the abandoned loop action was
    // replaced by the step's own value and that nothing was marked as edited.
    script.Then([] {
        EXPECT_EQ(gSeqEditsExist, 0);
        EXPECT_EQ(CtrlText(Panel(EDSEQ_RUNOPTS), RUNOPTS_FAIL_ACTION), "Continue");
    });
    // The second visit loops through the pass action, so both actions are shown to enable the
    // limit. The limit has to be set after the action, since the field is dimmed until then.
    Commit(script, EDSEQ_TESTATTR, TESTATTR_RUN_OPTIONS);
    Set(script, EDSEQ_RUNOPTS, RUNOPTS_PASS_ACTION, TX_ACTION_LOOP);
    Set(script, EDSEQ_RUNOPTS, RUNOPTS_MAX_LOOPS, 5);
    Commit(script, EDSEQ_RUNOPTS, RUNOPTS_OK);
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    EXPECT_EQ(RunEditor(), 0);
    EXPECT_EQ(Seq()->steps[0]->passAction, TX_ACTION_LOOP);
    // The loop choice on the fail action was cancelled in the first visit and must not leak into
    // the values accepted in the second.
    EXPECT_EQ(Seq()->steps[0]->failAction, TX_ACTION_CONT);
    EXPECT_EQ(Seq()->steps[0]->maxLoops, 5);
}

TEST_F(EditorTest, TheLimitsDialogFollowsTheComparisonTypeAndCancelKeepsTheStep) {
    AddSteps({{"A"}});
    // Step numbers in TX_SetSeqAttribute start at 1, whereas the steps vector starts at 0, so step
    // 1 here is steps[0].
    TX_SetSeqAttribute(seqId_, 1, TX_STEP_ATTR_COMPARE_TYPE, TX_COMP_GE);
    TX_SetSeqAttribute(seqId_, 1, TX_STEP_ATTR_LOW_LIMIT, 3.0);
    PopupResponder popups;
    OperatorScript script;
    Commit(script, EDSEQ_TESTATTR, TESTATTR_LIMITS);
    // A one-sided comparison needs one operator and one limit: with GE the low field is shown and
    // the high field is hidden.
    script.Then([] {
        const int p = Panel(EDSEQ_LIMITS);
        EXPECT_EQ(CtrlText(p, LIMITS_FIRST_OP), ">=");
        EXPECT_TRUE(CtrlVisible(p, LIMITS_LOW));
        EXPECT_FALSE(CtrlVisible(p, LIMITS_HIGH));
        EXPECT_EQ(CtrlText(p, LIMITS_EXPLAIN), "Measurement must be");
    });
    // GELE has two bounds, so the second operator, the joining word and the high limit must appear
    // beside the controls already shown.
    Set(script, EDSEQ_LIMITS, LIMITS_COMPARE_TYPE, TX_COMP_GELE);
    script.Then([] {
        const int p = Panel(EDSEQ_LIMITS);
        EXPECT_EQ(CtrlText(p, LIMITS_FIRST_OP), ">=");
        EXPECT_EQ(CtrlText(p, LIMITS_SECOND_OP), "<=");
        for (int c : {LIMITS_LOW, LIMITS_HIGH, LIMITS_JOIN, LIMITS_SECOND_OP})
            EXPECT_TRUE(CtrlVisible(p, c)) << c;
    });
    // A boolean comparison uses no limits at all. All five comparison controls disappear and the
    // explanation changes to say who decides the result.
    Set(script, EDSEQ_LIMITS, LIMITS_COMPARE_TYPE, TX_COMP_BOOL);
    script.Then([] {
        const int p = Panel(EDSEQ_LIMITS);
        for (int c : {LIMITS_FIRST_OP, LIMITS_LOW, LIMITS_JOIN, LIMITS_SECOND_OP, LIMITS_HIGH})
            EXPECT_FALSE(CtrlVisible(p, c)) << c;
        EXPECT_EQ(
            CtrlText(p, LIMITS_EXPLAIN),
            "No comparison done by Test Executive - Test\nsets status flag to indicate PASS/FAIL state.");
        EXPECT_EQ(OperatorSetValue(p, LIMITS_LOW, "9"), UIE_NOT_OPERABLE); // hidden
    });
    Commit(script, EDSEQ_LIMITS, LIMITS_CANCEL);
    Commit(script, EDSEQ_TESTATTR, TESTATTR_LIMITS); // shows the stored values again
    // The type went from GE to GELE to BOOL before Cancel, so finding GE again proves that the
    // dialog is refilled from the step and not from what was last on the panel.
    script.Then([] {
        EXPECT_EQ(CtrlText(Panel(EDSEQ_LIMITS), LIMITS_FIRST_OP), ">=");
        EXPECT_EQ(CtrlText(Panel(EDSEQ_LIMITS), LIMITS_COMPARE_TYPE), "GE (>=)");
    });
    Commit(script, EDSEQ_LIMITS, LIMITS_CANCEL);
    Commit(script, EDSEQ_EDITOR, EDITOR_CANCEL); // nothing edited: no question
    EXPECT_EQ(RunEditor(), TX_WARN_EDIT_CANCELLED);
}

TEST_F(EditorTest, TheModuleFileFieldShowsTheShortFormOutsideItsFocus) {
    const std::string path = "/station/modules/calibration/receivers/level_check_v2.obj";
    // The path has 57 characters. The guard keeps the test meaningful if the path is changed,
    // because a path of 35 characters or fewer could be shown whole.
    ASSERT_GT(path.size(), 35u);
    AddSteps({{"A", path}, {"B"}});
    PopupResponder popups;
    OperatorScript script;
    script.Then([path] {
        const int p = Panel(EDSEQ_TESTATTR);
        const std::string shown = CtrlText(p, TESTATTR_FILE);
        EXPECT_LE(shown.size(), 35u);
        EXPECT_NE(shown, path);
        // Gaining focus swaps in the full path so that the operator edits the real value, and
        // moving to the name field brings back exactly the same short form.
        EXPECT_EQ(ui_testing::FocusControl(p, TESTATTR_FILE), 0);
        EXPECT_EQ(CtrlText(p, TESTATTR_FILE), path);
        EXPECT_EQ(ui_testing::FocusControl(p, TESTATTR_NAME), 0);
        EXPECT_EQ(CtrlText(p, TESTATTR_FILE), shown);
        // The edit data must keep the full path after the field has lost focus. Storing the
        // shortened display text would destroy the step's file name.
        EXPECT_STREQ(gEditData[0].file, path.c_str());
    });
    CancelEdits(script, popups); // leaving the field marks the step edited
    EXPECT_EQ(RunEditor(), TX_WARN_EDIT_CANCELLED);
}

TEST_F(EditorTest, ThePathsDialogListsEachPathOnceAndReplacesItEverywhere) {
    // The two paths differ only in letter case, so the dialog must treat them as one path and list
    // a single row.
    AddSteps({{"A", "/old/EdTest.obj"}, {"B", "/old/edtest.OBJ"}});
    PopupResponder popups;
    // This is the file the operator picks when Browse opens its file popup.
    popups.File("/new/edtest.obj");
    OperatorScript script;
    Commit(script, EDSEQ_EDITOR, EDITOR_PATHS);
    script.Then([] {
        const int p = Panel(EDSEQ_PATHS);
        int count = 0;
        GetNumListItems(p, PATHS_OLD_LIST, &count);
        EXPECT_EQ(count, 1);
        // The row is selected before Browse is pressed, so the picked file has a row to go to: row
        // 0 of the new list.
        EXPECT_EQ(ui_testing::OperatorSelectIndex(p, PATHS_OLD_LIST, 0), 0);
    });
    Commit(script, EDSEQ_PATHS, PATHS_BROWSE);
    script.Then([] {
        int checked = 0;
        // Picking a file also checks its row in the new list, without a separate action by the
        // operator.
        IsListItemChecked(Panel(EDSEQ_PATHS), PATHS_NEW_LIST, 0, &checked);
        EXPECT_EQ(checked, 1);
        EXPECT_EQ(CtrlText(Panel(EDSEQ_PATHS), PATHS_NEW_LIST), "/new/edtest.obj");
    });
    Commit(script, EDSEQ_PATHS, PATHS_OK);
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    EXPECT_EQ(RunEditor(), 0);
    EXPECT_EQ(popups.Records()[0].title, "Browse for File");
    // Both steps get the new path, including the one whose spelling differs in case from the
    // other. The replacement has to match paths in the same way as the list does.
    EXPECT_EQ(Seq()->steps[0]->file, "/new/edtest.obj");
    EXPECT_EQ(Seq()->steps[1]->file, "/new/edtest.obj");
}

TEST_F(EditorTest, ASequenceWithoutPathsReportsItInsteadOfShowingTheDialog) {
    // The empty string overrides the default file of StepSpec, which would otherwise give the
    // sequence a path.
    AddSteps({{"A", ""}});
    PopupResponder popups;
    popups.Ok();
    OperatorScript script;
    Commit(script, EDSEQ_EDITOR, EDITOR_PATHS);
    script.Then([] { EXPECT_FALSE(ui_testing::IsPopupInstalled(Panel(EDSEQ_PATHS))); });
    Commit(script, EDSEQ_EDITOR, EDITOR_CANCEL);
    EXPECT_EQ(RunEditor(), TX_WARN_EDIT_CANCELLED);
    // The last popup is still the message about paths, so the Cancel after it asked no discard
    // question.
    EXPECT_EQ(popups.Last().title, "No Paths");
    EXPECT_EQ(popups.Last().text, "Sequence currently contains no paths");
}

TEST_F(EditorTest, NavigationKeysInTheAttributePanelMoveTheStepSelection) {
    // Four steps give the selections 0 to 3, enough to tell a move by one line from a jump to
    // either end.
    AddSteps({{"A"}, {"B"}, {"C"}, {"D"}});
    struct Case {
        int key;
        int expected;
    };
    // The cases form one walk, each starting where the one before stopped: from 0 down to 1, to
    // the end at 3, held at 3, up to 2, to the start at 0, held at 0, then a page down to 3.
    // Reordering them changes the expected values. The array is static so that the lambda can use
    // it without a capture.
    static const Case cases[] = {
        {VAL_DOWN_ARROW_VKEY, 1}, {VAL_MENUKEY_MODIFIER | VAL_END_VKEY, 3},  {VAL_DOWN_ARROW_VKEY, 3},
        {VAL_UP_ARROW_VKEY, 2},   {VAL_MENUKEY_MODIFIER | VAL_HOME_VKEY, 0}, {VAL_UP_ARROW_VKEY, 0},
        {VAL_PAGE_DOWN_VKEY, 3}, // more visible lines than steps
    };
    PopupResponder popups;
    OperatorScript script;
    script.Then([] {
        const int p = Panel(EDSEQ_TESTATTR);
        for (const Case &c : cases) {
            EXPECT_EQ(ui_testing::PressKey(p, TESTATTR_NAME, c.key), 0);
            EXPECT_EQ(EdSeqSelection(), c.expected) << c.key;
            // The name field must follow the selection. The step names are consecutive letters, so
            // selection 3 gives 'A' + 3, which is "D".
            EXPECT_EQ(CtrlText(p, TESTATTR_NAME), std::string(1, static_cast<char>('A' + c.expected)));
        }
    });
    Commit(script, EDSEQ_EDITOR, EDITOR_CANCEL); // moving the selection is no edit
    EXPECT_EQ(RunEditor(), TX_WARN_EDIT_CANCELLED);
}

TEST_F(EditorTest, ValidationResolvesPreconditionNamesAndRefusesAMissingOne) {
    AddSteps({{"A"}, {"B"}, {"C"}});
    RequirePass(2, "B")->stepIndex = 7; // stale: validation resolves it again
    PopupResponder popups;
    popups.Ok();
    OperatorScript script;
    // Row 1 is step B. It must be selected first, because the name field belongs to the selected
    // step.
    script.Then(
        [] { EXPECT_EQ(ui_testing::OperatorSelectIndex(Panel(EDSEQ_EDITOR), EDITOR_STEP_LIST, 1), 0); });
    // Renaming B leaves the condition of C pointing at a name that no step has, so the next OK
    // must be refused.
    script.Then([] { EXPECT_EQ(OperatorSetValue(Panel(EDSEQ_TESTATTR), TESTATTR_NAME, "Renamed"), 0); });
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    // The refusal keeps the editor open, so the script can give the step its old name and press OK
    // again.
    script.Then([] { EXPECT_EQ(OperatorSetValue(Panel(EDSEQ_TESTATTR), TESTATTR_NAME, "B"), 0); });
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    EXPECT_EQ(RunEditor(), 0);
    // Exactly one popup means that the first OK was refused and the second went through.
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Last().title, "Precondition Error");
    EXPECT_EQ(popups.Last().text, "Could not find test B to use as precondition for test C");
    ASSERT_EQ(Seq()->preconditions.size(), 3u);
    ASSERT_NE(Seq()->preconditions[2], nullptr);
    // B is at index 1 counted from 0. The planted 7 is gone, so the index comes from looking up
    // the name and not from the old value.
    EXPECT_EQ(Seq()->preconditions[2]->stepIndex, 1);
}

TEST_F(EditorTest, SequenceSettingsFromTheDialogsReachTheSequence) {
    AddSteps({{"A"}});
    PopupResponder popups;
    OperatorScript script;
    // Each dialog is closed with its own OK before the next one opens. The load mode is set on the
    // main window itself and needs no dialog.
    Commit(script, EDSEQ_EDITOR, EDITOR_SEQ_DESCR);
    script.Then([] { EXPECT_EQ(OperatorSetValue(Panel(EDSEQ_SEQDESCR), DESCR_TEXT, "Level checks"), 0); });
    Commit(script, EDSEQ_SEQDESCR, DESCR_OK);
    Commit(script, EDSEQ_EDITOR, EDITOR_REPORT);
    script.Then([] { EXPECT_EQ(OperatorSetValue(Panel(EDSEQ_REPORT), REPORT_FILE, "run.rpt"), 0); });
    Set(script, EDSEQ_REPORT, REPORT_MODE, TX_REPORT_APPEND);
    Set(script, EDSEQ_REPORT, REPORT_LOCK, 1);
    Commit(script, EDSEQ_REPORT, REPORT_OK);
    Set(script, EDSEQ_EDITOR, EDITOR_LOAD_MODE, TX_LOAD_DYNAMIC);
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    EXPECT_EQ(RunEditor(), 0);
    // The description and the report file are optional values. The fallback text makes an unset
    // value fail as a readable mismatch.
    EXPECT_EQ(Seq()->description.value_or("(none)"), "Level checks");
    EXPECT_EQ(Seq()->reportFile.value_or("(none)"), "run.rpt");
    EXPECT_EQ(Seq()->reportMode, TX_REPORT_APPEND);
    EXPECT_EQ(Seq()->reportLock, 1);
    EXPECT_EQ(Seq()->loadMode, TX_LOAD_DYNAMIC);
}

TEST_F(EditorTest, StepFunctionsAndAdvancedOptionsReachTheStepAndCancelPutsThemBack) {
    AddSteps({{"A"}});
    PopupResponder popups;
    OperatorScript script;
    Commit(script, EDSEQ_TESTATTR, TESTATTR_STEP_FUNCS);
    script.Then([] {
        const int p = Panel(EDSEQ_TESTFUNCS);
        // This text is thrown away by Cancel, and the empty field checked afterwards shows that
        // the panel returns to the step's value.
        EXPECT_EQ(OperatorSetValue(p, TESTFUNCS_SETUP_FUNC, "Typed"), 0);
    });
    Commit(script, EDSEQ_TESTFUNCS, TESTFUNCS_CANCEL);
    script.Then([] { EXPECT_EQ(CtrlText(Panel(EDSEQ_TESTFUNCS), TESTFUNCS_SETUP_FUNC), ""); });
    Commit(script, EDSEQ_TESTATTR, TESTATTR_STEP_FUNCS);
    script.Then([] {
        const int p = Panel(EDSEQ_TESTFUNCS);
        // The same field is filled again together with its file, since the function has to be
        // found in a module when the edits are applied.
        EXPECT_EQ(OperatorSetValue(p, TESTFUNCS_SETUP_FUNC, "SetupFn"), 0);
        EXPECT_EQ(OperatorSetValue(p, TESTFUNCS_SETUP_FILE, "edtest.obj"), 0);
        EXPECT_EQ(OperatorSetValue(p, TESTFUNCS_SETUP_PARAMS, "range=2"), 0);
    });
    Commit(script, EDSEQ_TESTFUNCS, TESTFUNCS_OK);
    Commit(script, EDSEQ_TESTATTR, TESTATTR_ADVANCED);
    script.Then([] {
        // Report and database modes belong to subsequence steps only.
        EXPECT_FALSE(CtrlVisible(Panel(EDSEQ_ADVANCED), ADVANCED_REPORT_MODE));
        EXPECT_EQ(OperatorSetValue(Panel(EDSEQ_ADVANCED), ADVANCED_SUPPRESS_REPORT, 1), 0);
    });
    Commit(script, EDSEQ_ADVANCED, ADVANCED_OK);
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    EXPECT_EQ(RunEditor(), 0);
    const TXStep &step = *Seq()->steps[0];
    EXPECT_EQ(step.setupFunction, "SetupFn");
    EXPECT_EQ(step.setupParams, "range=2");
    // A non-null pointer shows that the setup function was bound as well as named, which needs
    // both the file and the function typed above.
    EXPECT_NE(step.setupFunc, nullptr);
    EXPECT_EQ(step.suppressReport, 1);
}

// No steps are added, so this also opens and cancels the editor on a sequence without steps.
TEST_F(EditorTest, TheAboutBoxStaysUntilTheOperatorsNextCommit) {
    OperatorScript script;
    script.Then([] { EXPECT_EQ(ui_testing::ChooseMenuItem(sEdSeqMenuBar, EDSEQ_MENU_ABOUT), 0); });
    // Opening, committing and checking are separate script actions, so the box is seen installed
    // before the commit and gone after it.
    script.Then([] {
        EXPECT_TRUE(ui_testing::IsPopupInstalled(Panel(EDSEQ_ABOUT)));
        EXPECT_EQ(ui_testing::CommitControl(Panel(EDSEQ_ABOUT), 2), 0);
    });
    script.Then([] { EXPECT_FALSE(ui_testing::IsPopupInstalled(Panel(EDSEQ_ABOUT))); });
    Commit(script, EDSEQ_EDITOR, EDITOR_CANCEL);
    EXPECT_EQ(RunEditor(), TX_WARN_EDIT_CANCELLED);
}

TEST_F(EditorTest, TheMainWindowCanBeSavedAsAPicture) {
    AddSteps(
        {{"Connect", "edtest.obj", "PassTest"}, {"Warm-up", "edtest.obj", "OtherTest"}, {"Level table"}});
    // Step number 2 is "Warm-up", the same step that the script selects below as row 1, so its
    // limits belong to the selected step in the picture.
    TX_SetSeqAttribute(seqId_, 2, TX_STEP_ATTR_COMPARE_TYPE, TX_COMP_GELE);
    TX_SetSeqAttribute(seqId_, 2, TX_STEP_ATTR_HIGH_LIMIT, 1.0);
    const std::string png = testsupport::ScreenshotPath("editor_window.png");
    // A picture left by an earlier run could hide a failed save. Removing a file that does not
    // exist is no error.
    std::filesystem::remove(png);
    PopupResponder popups;
    OperatorScript script;
    script.Then(
        [] { EXPECT_EQ(ui_testing::OperatorSelectIndex(Panel(EDSEQ_EDITOR), EDITOR_STEP_LIST, 1), 0); });
    script.Then([png] {
        // A failed ASSERT leaves only this lambda. The script goes on, so the editor is still
        // cancelled and the run ends.
        ASSERT_TRUE(ui_testing::SavePanelImage(Panel(EDSEQ_EDITOR), png));
        // The picture is the whole window, and every control sits inside it with its text uncut.
        QWidget *window = ui_testing::CtrlWidget(Panel(EDSEQ_EDITOR), EDITOR_OK)->window();
        // An image that cannot be loaded has size 0 by 0, so this also checks that the file is a
        // readable picture.
        EXPECT_EQ(QImage(QString::fromStdString(png)).size(), window->size());
        // Comparing with an empty list, instead of testing for emptiness, makes a failure print
        // the faults.
        EXPECT_EQ(ui_testing::LayoutFaults(Panel(EDSEQ_EDITOR)), std::vector<std::string>{});
    });
    Commit(script, EDSEQ_EDITOR, EDITOR_CANCEL);
    EXPECT_EQ(RunEditor(), TX_WARN_EDIT_CANCELLED);
}

} // namespace
} // namespace editortest
