// The editor driven through the toolkit's own input path: mouse clicks and keys that move the
// real input focus, as on a display (the injector's focus events are only a stand-in).
#include "editor_fixture.h"
#include "editor_internal.h"
#include "sequence_open.h"
#include "temp_dir.h"
#include "window_focus.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace editortest {
namespace {

using ui_testing::OperatorScript;
using ui_testing::PopupResponder;

// Plays an operator at the editor with Qt mouse and key events, so that fields gain and lose the
// input focus for real and the editor reacts to that. A test prepares a sequence, queues a script
// and calls RunEditor, which returns once the script has closed the editor. Inside the script the
// checks read the panels and the edit buffer gEditData; after RunEditor they read the engine's
// sequence, which OK rebuilds from that buffer. The scripts activate the editor's window first,
// because the focus checks fail in an inactive window. Panel and control numbers are turned into
// the Qt widget here, and a missing widget is reported with both numbers.
QWidget *Widget(int panelNumber, int control) {
    QWidget *widget = ui_testing::CtrlWidget(Panel(panelNumber), control);
    EXPECT_NE(widget, nullptr) << "no widget for panel " << panelNumber << " control " << control;
    return widget;
}

// Makes the editor's window the active one, so that focus changes reach the widgets.
void ActivateEditor() {
    testsupport::ActivateWindowOf(Widget(EDSEQ_EDITOR, EDITOR_OK));
}

// Clicks the centre of the widget, as no position is given. A control that takes the focus by
// mouse takes it from the field that had it, and that loss can itself store text or count as an
// edit.
void Click(int panelNumber, int control) {
    QTest::mouseClick(Widget(panelNumber, control), Qt::LeftButton);
}

// Rows count from 0 and the row must exist. The click goes to the viewport because visualItemRect
// gives viewport coordinates and the viewport receives the list's mouse events.
void ClickListRow(int panelNumber, int control, int row) {
    auto *list = qobject_cast<QListWidget *>(Widget(panelNumber, control));
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Replaces the text of a field by typing, as the operator does with the field focused.
void Retype(int panelNumber, int control, const QString &text) {
    QWidget *field = Widget(panelNumber, control);
    // QTest delivers keys to the widget it is given, focused or not, so without this check a test
    // could pass although an operator's typing would have gone elsewhere. A failed assertion
    // leaves only this helper; the script goes on.
    ASSERT_TRUE(field->hasFocus());
    // Ctrl+A selects the old text, so the first typed character replaces it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// Clicks a field and types its new text.
void TypeInto(int panelNumber, int control, const QString &text) {
    Click(panelNumber, control);
    Retype(panelNumber, control, text);
}

// Fails only when the picture cannot be written; its content is not compared with anything.
void SavePicture(int panelNumber, const std::string &name) {
    EXPECT_TRUE(ui_testing::SavePanelImage(Panel(panelNumber), testsupport::ScreenshotPath(name)));
}

// Covers the full round trip: build with the mouse, save, close, load from the file, then look at
// the loaded conditions in the editor again.
TEST_F(EditorTest, ASequenceBuiltFromNothingWithPreconditionsIsSavedAndOpensAgain) {
    TX_UnregisterSequence(seqId_);
    // With no sequence behind the id, the editor starts from nothing, and the check for an id
    // above 0 after the run shows that OK created one.
    seqId_ = -1;
    testsupport::TempDir dir;
    const std::string file = dir.file("built.squ");
    OperatorScript script;
    script.Then([] {
        ActivateEditor();
        const char *names[] = {"Connect", "Warm-up", "Level"};
        for (const char *name : names) {
            // Retype follows without a click on purpose: its focus assertion proves that inserting
            // a step puts the operator straight into the name field. The function and file fields
            // do need a click.
            Click(EDSEQ_EDITOR, EDITOR_INSERT_TEST);
            Retype(EDSEQ_TESTATTR, TESTATTR_NAME, name); // the new step's name field has the focus
            TypeInto(EDSEQ_TESTATTR, TESTATTR_FUNCTION, "PassTest");
            TypeInto(EDSEQ_TESTATTR, TESTATTR_FILE, "edtest.obj");
        }
        // The last inserted step is still the selected one, so the popup opens for Level, as the
        // check of its step list confirms.
        Click(EDSEQ_TESTATTR, TESTATTR_PRECOND);
        ASSERT_TRUE(ui_testing::IsPopupInstalled(Panel(EDSEQ_PRECOND)));
        EXPECT_EQ(ui_testing::CtrlText(Panel(EDSEQ_PRECOND), PRECOND_STEP_LIST), "Level");
        // The group line comes first and the insert position is set to after it, so that the
        // conditions added next land inside the group.
        Click(EDSEQ_PRECOND, PRECOND_INSERT_ALL_OF);
        Click(EDSEQ_PRECOND, PRECOND_INSERT_AFTER);
        Click(EDSEQ_PRECOND, PRECOND_ADD_CONDITIONS);
        const int add = Panel(EDSEQ_ADDCOND);
        ASSERT_TRUE(ui_testing::IsPopupInstalled(add));
        // Rows 0 and 1 are Connect and Warm-up; ticking both gives the two PASS lines under ALL OF
        // that are expected after loading.
        EXPECT_EQ(ui_testing::OperatorToggleCheck(add, ADDCOND_STEP_LIST, 0), 0);
        EXPECT_EQ(ui_testing::OperatorToggleCheck(add, ADDCOND_STEP_LIST, 1), 0);
        SavePicture(EDSEQ_ADDCOND, "editor_add_conditions.png");
        Click(EDSEQ_ADDCOND, ADDCOND_ADD);
        SavePicture(EDSEQ_PRECOND, "editor_preconditions.png");
        Click(EDSEQ_PRECOND, PRECOND_OK);
        SavePicture(EDSEQ_EDITOR, "editor_built_sequence.png");
        Click(EDSEQ_EDITOR, EDITOR_OK);
    });
    ASSERT_EQ(RunEditor(), 0);
    ASSERT_GT(seqId_, 0);
    ASSERT_EQ(TX_SaveSequenceCopy(seqId_, file.c_str(), 0), 0);
    // Closing the sequence and clearing the id means that what is checked below can come only from
    // the saved file.
    ASSERT_EQ(TX_CloseSequence(seqId_, 0, 0), 0);
    seqId_ = -1;

    ASSERT_EQ(TX_OpenSequence(file.c_str(), 0, 0, &seqId_), 0);
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"Connect", "Warm-up", "Level"}));
    // A non-null function shows that the typed module and function names survived the file and
    // were resolved again on loading.
    for (const auto &step : Seq()->steps)
        EXPECT_NE(step->testFunc, nullptr) << step->name;
    // Steps count from 0 here, so 2 is Level. A step without preconditions gives an empty string,
    // not null.
    EXPECT_STREQ(TX_GetTestPreconditions(seqId_, 2, ""), "ALL OF\n  PASS Connect\n  PASS Warm-up\n");
    EXPECT_STREQ(TX_GetTestPreconditions(seqId_, 0, ""), "");

    PopupResponder popups;
    popups.Yes(); // leaving the function field for the list counts as an edit
    OperatorScript again;
    again.Then([] {
        ActivateEditor();
        ClickListRow(EDSEQ_EDITOR, EDITOR_STEP_LIST, 2);
        Click(EDSEQ_TESTATTR, TESTATTR_PRECOND);
        // The popup writes the same conditions in its own form, with a colon after ALL OF and four
        // spaces of indent where the text from the engine has two.
        EXPECT_EQ(ListLabels(Panel(EDSEQ_PRECOND), PRECOND_LINE_LIST),
                  (std::vector<std::string>{"ALL OF:", "    PASS Connect", "    PASS Warm-up"}));
        Click(EDSEQ_PRECOND, PRECOND_CANCEL);
        Click(EDSEQ_TESTATTR, TESTATTR_LIMITS);
        const int limits = Panel(EDSEQ_LIMITS);
        // These values serve the picture: the limits popup is left by its cancel button and the
        // whole edit by the editor's.
        EXPECT_EQ(ui_testing::OperatorSetValue(limits, LIMITS_COMPARE_TYPE, TX_COMP_GELE), 0);
        EXPECT_EQ(ui_testing::OperatorSetValue(limits, LIMITS_LOW, "2e-07"), 0);
        EXPECT_EQ(ui_testing::OperatorSetValue(limits, LIMITS_HIGH, "1.0000005"), 0);
        SavePicture(EDSEQ_LIMITS, "editor_limits.png");
        Click(EDSEQ_LIMITS, LIMITS_CANCEL);
        Click(EDSEQ_EDITOR, EDITOR_CANCEL);
    });
    EXPECT_EQ(RunEditor(), TX_WARN_EDIT_CANCELLED);
    EXPECT_EQ(popups.Last().title, "Cancel Edits");
}

// The general purpose text and file name belong to the sequence and not to a step, so they must be
// carried over when OK replaces the steps.
TEST_F(EditorTest, OpeningTheEditorAndClickingOkKeepsTheGeneralPurposeText) {
    AddSteps({{"A"}, {"B"}});
    // Index -1 addresses the sequence itself; steps are numbered from 1 in this call.
    TX_SetSeqAttribute(seqId_, -1, TX_SEQ_ATTR_GENERAL_PURPOSE, "calibration key 7");
    TX_SetSeqAttribute(seqId_, -1, TX_SEQ_ATTR_FILE_NAME, "/station/seq/level.squ");
    // Kept only to compare addresses after the run. The rebuild may destroy this step, so the
    // pointer must not be followed afterwards.
    const TXStep *first = Seq()->steps[0].get();
    OperatorScript script;
    script.Then([] {
        ActivateEditor();
        // The editor opens with the focus already in the function field and no edit recorded, so
        // the edit that makes OK rebuild comes from the click alone.
        EXPECT_TRUE(Widget(EDSEQ_TESTATTR, TESTATTR_FUNCTION)->hasFocus());
        EXPECT_EQ(gSeqEditsExist, 0);
        Click(EDSEQ_EDITOR, EDITOR_OK); // the function field loses the focus: an edit
    });
    EXPECT_EQ(RunEditor(), 0);
    EXPECT_NE(Seq()->steps[0].get(), first); // the sequence was rebuilt
    EXPECT_EQ(Seq()->generalPurpose.value_or("(none)"), "calibration key 7");
    EXPECT_EQ(Seq()->fileName.value_or("(none)"), "/station/seq/level.squ");
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"A", "B"}));
}

// Covers two ways of leaving a typed path: a key that changes the step while the focus stays in
// the field, and a mouse click that takes the focus away.
TEST_F(EditorTest, AModuleFileTypedForEachStepGoesToThatStep) {
    // Paths longer than the field's short form, so that the whole path shows only in the focus.
    const std::string dir = "/station/modules/calibration/old/";
    // The paths have 47, 48 and 47 characters, against the 35 passed to EdSeqShortName below, so
    // the short and whole forms differ for each step.
    AddSteps({{"A", dir + "first_step.obj"}, {"B", dir + "second_step.obj"}, {"C", dir + "third_step.obj"}});
    PopupResponder popups;
    popups.Ok(); // the new files do not exist
    OperatorScript script;
    script.Then([dir] {
        ActivateEditor();
        Click(EDSEQ_TESTATTR, TESTATTR_FILE);
        Retype(EDSEQ_TESTATTR, TESTATTR_FILE, "/new/first.obj");
        // Down moves the list selection from inside the field. The text must be stored in record 0
        // before the field is filled for step 1, or the new path would be lost or land in the
        // wrong step.
        QTest::keyClick(Widget(EDSEQ_TESTATTR, TESTATTR_FILE), Qt::Key_Down);
        EXPECT_EQ(EdSeqSelection(), 1);
        EXPECT_STREQ(gEditData[0].file, "/new/first.obj");
        // The focused field shows the next step's whole path, ready to be typed over.
        EXPECT_EQ(ui_testing::CtrlText(Panel(EDSEQ_TESTATTR), TESTATTR_FILE), dir + "second_step.obj");
        Retype(EDSEQ_TESTATTR, TESTATTR_FILE, "/new/second.obj");
        // Here the focus loss and the new selection come from one click; the text must still go to
        // record 1, and record 2 must keep its old path.
        ClickListRow(EDSEQ_EDITOR, EDITOR_STEP_LIST, 2);
        EXPECT_EQ(EdSeqSelection(), 2);
        EXPECT_STREQ(gEditData[1].file, "/new/second.obj");
        EXPECT_EQ(gEditData[2].file, dir + "third_step.obj");
        EXPECT_EQ(ui_testing::CtrlText(Panel(EDSEQ_TESTATTR), TESTATTR_FILE),
                  EdSeqShortName((dir + "third_step.obj").c_str(), 35)); // the focus left the field
        Click(EDSEQ_EDITOR, EDITOR_OK);
    });
    EXPECT_EQ(RunEditor(), 0);
    EXPECT_EQ(popups.Last().title, "Loading Tests Warning");
    ASSERT_EQ(Seq()->stepCount(), 3);
    EXPECT_EQ(Seq()->steps[0]->file, "/new/first.obj");
    EXPECT_EQ(Seq()->steps[1]->file, "/new/second.obj");
    EXPECT_EQ(Seq()->steps[2]->file, dir + "third_step.obj");
}

TEST_F(EditorTest, ANameTypedBeforeAClickOnAnotherStepStaysWithItsStep) {
    AddSteps({{"A"}, {"B"}});
    OperatorScript script;
    script.Then([] {
        ActivateEditor();
        Click(EDSEQ_TESTATTR, TESTATTR_NAME);
        Retype(EDSEQ_TESTATTR, TESTATTR_NAME, "Renamed");
        // The click both takes the focus from the name field and selects row 1. Storing the name
        // after the selection had changed would rename B instead of A.
        ClickListRow(EDSEQ_EDITOR, EDITOR_STEP_LIST, 1);
        EXPECT_STREQ(gEditData[0].name, "Renamed");
        EXPECT_STREQ(gEditData[1].name, "B");
        EXPECT_EQ(ui_testing::CtrlText(Panel(EDSEQ_TESTATTR), TESTATTR_NAME), "B");
        Click(EDSEQ_EDITOR, EDITOR_OK);
    });
    EXPECT_EQ(RunEditor(), 0);
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"Renamed", "B"}));
}

// Each record as "name|file|function|kind|target".
std::vector<std::string> Records() {
    std::vector<std::string> out;
    // Only the first gNumTestsInSeqEd entries are steps in use; the buffer can have room for more.
    for (int i = 0; i < gNumTestsInSeqEd; ++i) {
        const EdSeqTestRec &r = gEditData[i];
        out.push_back(std::string(r.name) + "|" + r.file + "|" + r.function + "|" + std::to_string(r.kind) +
                      "|" + r.gotoTarget);
    }
    return out;
}

TEST_F(EditorTest, KeysThatMoveTheSelectionFromAFieldKeepEveryStepAsItWas) {
    testsupport::TempDir dir;
    // The subsequence step needs a real file to name, so one is written and its sequence
    // unregistered again.
    const std::string inner = dir.file("inner.squ");
    const int innerId = TX_NewSequence();
    ASSERT_EQ(TX_AddTestNext(innerId, "Inner", "", "edtest.obj", "PassTest", "", "", "", ""), 0);
    ASSERT_EQ(TX_SaveSequenceFile(inner.c_str(), innerId), 0);
    TX_UnregisterSequence(innerId);
    // A path longer than the field's short form, so that the field shows it whole only in the focus.
    const std::string module = "/station/modules/calibration/level/edtest.obj";
    // A and B share a module but B has a different function, so a function written to the wrong
    // step shows up in the comparison.
    AddSteps({{"A", module}, {"B", module, "OtherTest"}, {"Sub", inner, ""}});
    // Steps count from 1 in this call, so 3 is Sub and 4 the blank step that becomes the goto. The
    // goto's target value counts from 0, so 0 means A.
    TX_SetSeqAttribute(seqId_, 3, TX_STEP_ATTR_KIND, TX_STEP_SUBSEQ);
    ASSERT_EQ(TX_AddTestNext(seqId_, "", "", "", "", "", "", "", ""), 0);
    TX_SetSeqAttribute(seqId_, 4, TX_STEP_ATTR_KIND, TX_STEP_GOTO);
    TX_SetSeqAttribute(seqId_, 4, TX_STEP_ATTR_GOTO_TARGET, 0);

    // One key press: the starting row, the TESTATTR field that has the focus, the key, and the row
    // that must be selected afterwards. Rows count from 0.
    struct Move {
        int from, field;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int to;
    };
    // Rows 0 to 3 are A, B, Sub and the goto. Page Down from row 1 and Ctrl+End from row 0 both
    // end on the last row, 3. No move starts on the goto, which shows another panel without these
    // fields.
    const Move moves[] = {
        // A subsequence hides the function field, which then loses the focus.
        {1, TESTATTR_FUNCTION, Qt::Key_Down, {}, 2},
        {2, TESTATTR_NAME, Qt::Key_Up, {}, 1},
        {0, TESTATTR_NAME, Qt::Key_Down, {}, 1},
        {1, TESTATTR_NAME, Qt::Key_Down, {}, 2},
        {2, TESTATTR_NAME, Qt::Key_Down, {}, 3},
        {1, TESTATTR_NAME, Qt::Key_PageDown, {}, 3},
        {0, TESTATTR_NAME, Qt::Key_End, Qt::ControlModifier, 3},
        {0, TESTATTR_FILE, Qt::Key_Down, {}, 1},
        {1, TESTATTR_FILE, Qt::Key_Down, {}, 2},
        {2, TESTATTR_FILE, Qt::Key_Down, {}, 3},
        {1, TESTATTR_FILE, Qt::Key_PageDown, {}, 3},
        {0, TESTATTR_FILE, Qt::Key_End, Qt::ControlModifier, 3},
    };
    OperatorScript script;
    // Capturing by reference works because RunEditor plays the script before moves goes out of
    // scope.
    script.Then([&moves] {
        ActivateEditor();
        // Taken once, before the first move, so damage done by one move also shows in the checks
        // of later ones.
        const std::vector<std::string> before = Records();
        // The goto has no name, file or function, which leaves its kind, 1, and its target. The
        // buffer holds the target by name, while the sequence holds an index.
        ASSERT_EQ(before.back(), "|||1|A");
        for (const Move &m : moves) {
            SCOPED_TRACE(testing::Message() << "from " << m.from << " field " << m.field << " key " << m.key);
            ClickListRow(EDSEQ_EDITOR, EDITOR_STEP_LIST, m.from);
            Click(EDSEQ_TESTATTR, m.field);
            // Without the focus in this field the key press would not exercise what happens when
            // the focused field is hidden or refilled.
            ASSERT_TRUE(Widget(EDSEQ_TESTATTR, m.field)->hasFocus());
            QTest::keyClick(Widget(EDSEQ_TESTATTR, m.field), m.key, m.modifiers);
            ASSERT_EQ(EdSeqSelection(), m.to);
            EXPECT_EQ(Records(), before);
            // The goto has its own panel, where both the target text and the marked line of the
            // target list must say A; the other steps show their name in the test panel.
            if (m.to == 3) {
                EXPECT_EQ(ui_testing::CtrlText(Panel(EDSEQ_GOTO), GOTO_TARGET), "A");
                EXPECT_EQ(ui_testing::CtrlText(Panel(EDSEQ_GOTO), GOTO_STEP_LIST), "A");
            } else {
                EXPECT_EQ(ui_testing::CtrlText(Panel(EDSEQ_TESTATTR), TESTATTR_NAME), gEditData[m.to].name);
            }
        }
        // A name typed before the key goes to the step it was typed for.
        ClickListRow(EDSEQ_EDITOR, EDITOR_STEP_LIST, 2);
        TypeInto(EDSEQ_TESTATTR, TESTATTR_NAME, "Inner steps");
        QTest::keyClick(Widget(EDSEQ_TESTATTR, TESTATTR_NAME), Qt::Key_Down);
        EXPECT_STREQ(gEditData[2].name, "Inner steps");
        EXPECT_STREQ(gEditData[3].gotoTarget, "A");
        SavePicture(EDSEQ_EDITOR, "editor_goto_after_keys.png");
        Click(EDSEQ_EDITOR, EDITOR_OK);
    });
    EXPECT_EQ(RunEditor(), 0);
    ASSERT_EQ(Seq()->stepCount(), 4);
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"A", "B", "Inner steps", ""}));
    EXPECT_EQ(Seq()->steps[1]->function, "OtherTest");
    EXPECT_EQ(Seq()->steps[2]->kind, TX_STEP_SUBSEQ);
    EXPECT_EQ(Seq()->steps[2]->file, inner);
    // Still empty: B's function must not slip into Sub when the function field is hidden while it
    // has the focus.
    EXPECT_EQ(Seq()->steps[2]->function, "");
    EXPECT_EQ(Seq()->steps[3]->kind, TX_STEP_GOTO);
    // The target name A is turned back into index 0 when the sequence is rebuilt.
    EXPECT_EQ(Seq()->steps[3]->gotoTarget, 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Seq()->steps[i]->file, module);
        EXPECT_NE(Seq()->steps[i]->testFunc, nullptr);
    }
}

} // namespace
} // namespace editortest
