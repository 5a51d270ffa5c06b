// The precondition editor: lines and trees, its buttons, the add-conditions popup, and OK.
#include "editor_fixture.h"
#include "precondition_lines.h"
#include "sequence_file.h"
#include "sequence_open.h"
#include "temp_dir.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace editortest {
namespace {

using ui_testing::CtrlText;
using ui_testing::OperatorScript;
using ui_testing::PopupResponder;

// A tree as one line per node: "ALL(", "ANY(", "PASS x", "FAIL x", "EMPTY", members inside.
std::string TreeText(const PCNode *node) {
    // Siblings are followed in the loop through next, and members by recursion through child. A
    // group with A required and B failing gives "ALL(PASS A,FAIL B)". A null tree gives an empty
    // string, which differs from the "EMPTY" of a node that is neither a group nor a condition.
    std::string out;
    for (bool first = true; node; node = node->next.get(), first = false) {
        if (!first)
            out += ",";
        switch (node->type) {
        case PC_ALL_OF:
        case PC_ANY_OF:
            out += std::string(node->type == PC_ALL_OF ? "ALL(" : "ANY(") + TreeText(node->child.get()) + ")";
            break;
        case PC_CONDITION:
            out += std::string(node->required ? "PASS " : "FAIL ") + node->name;
            break;
        default:
            out += "EMPTY";
        }
    }
    return out;
}

// The defaults keep the cases short: {0, 0} is an ALL OF line at the root, {2, 1, "A"} is PASS A
// one level down, and a fourth value of 0 turns it into FAIL A.
struct Line {
    int kind; // 0 ALL OF, 1 ANY OF, 2 condition
    int level;
    const char *name = "";
    int outcome = 1;
};

// Group lines get their fixed label and outcome 1, whatever the case gives, because only
// conditions have an outcome. The level is cast since a brace initializer refuses to narrow int to
// short.
PELineList Lines(const std::vector<Line> &lines) {
    PELineList list;
    for (const Line &l : lines)
        list.lines.push_back(PELine{l.kind == 0   ? "ALL OF:"
                                    : l.kind == 1 ? "ANY OF:"
                                                  : l.name,
                                    static_cast<short>(l.level), l.kind == 2 ? l.outcome : 1, l.kind});
    return list;
}

TEST(PreconditionLines, ParsingGivesATreeOrTheMessageOfTheFirstFault) {
    struct Case {
        std::vector<Line> lines;
        const char *tree;  // null when refused
        const char *error; // the message when refused
    };
    // The first line must be at level 0, and a line may be one level deeper only directly below a
    // group, so B at level 2 after condition A at level 1 is a conflict. An empty list still gives
    // a tree, a single EMPTY node, which leaves null to mean refusal alone.
    const Case cases[] = {
        {{}, "EMPTY", nullptr},
        {{{2, 0, "A", 0}}, "FAIL A", nullptr},
        {{{0, 0}, {2, 1, "A"}, {2, 1, "B", 0}}, "ALL(PASS A,FAIL B)", nullptr},
        {{{2, 0, "A"}, {2, 0, "B", 0}},
         nullptr,
         "Multiple conditions must fall under 'ALL OF:' or 'ANY OF:'"},
        {{{1, 0}}, nullptr, "'ANY OF:' with no children"},
        {{{0, 0}, {2, 1, "A"}, {1, 1}}, nullptr, "'ANY OF:' with no children"},
        {{{0, 0}, {0, 1}, {2, 2, "A"}}, nullptr, "'ALL OF:' not allowed as direct child of 'ALL OF:'"},
        {{{2, 1, "A"}}, nullptr, "Level conflict on A."},
        {{{0, 0}, {2, 2, "A"}}, nullptr, "Level conflict on A."},
        {{{0, 0}, {2, 1, "A"}, {2, 2, "B"}}, nullptr, "Level conflict on B."},
        // A line after a nested group's members goes on with the enclosing group.
        {{{0, 0}, {2, 1, "A"}, {1, 1}, {2, 2, "B", 0}, {2, 2, "C"}, {2, 1, "D"}},
         "ALL(PASS A,ANY(FAIL B,PASS C),PASS D)",
         nullptr},
        // Nothing after the root group's members is dropped silently.
        {{{0, 0}, {2, 1, "A"}, {2, 0, "B"}}, nullptr, "Level conflict on B."},
    };
    for (const Case &c : cases) {
        // A new responder for each case starts the popup count at zero, so one case cannot satisfy
        // the next.
        PopupResponder popups;
        if (c.error)
            popups.Ok();
        std::unique_ptr<PCNode> tree = PELinesToTree(Lines(c.lines));
        if (c.tree) {
            ASSERT_NE(tree, nullptr) << c.tree;
            EXPECT_EQ(TreeText(tree.get()), c.tree);
            EXPECT_EQ(popups.Count(), 0u);
        } else {
            EXPECT_EQ(tree, nullptr) << c.error;
            // Parsing stops at the first fault: one message is shown, even if later lines are
            // wrong too.
            ASSERT_EQ(popups.Count(), 1u) << c.error;
            EXPECT_EQ(popups.Last().title, "Precondition Error");
            EXPECT_EQ(popups.Last().text, c.error);
        }
    }
}

TEST(PreconditionLines, ATreeBecomesIndentedLinesAndBackAndStopsAtWhatCannotBeALine) {
    PELineList nested = Lines({{0, 0}, {2, 1, "A"}, {1, 1}, {2, 2, "B", 0}, {2, 2, "C"}});
    std::unique_ptr<PCNode> tree = PELinesToTree(nested);
    ASSERT_NE(tree, nullptr);
    PELineList list;
    // The flag is set by hand so that the check after the conversion proves it is cleared: lines
    // just made from a tree are not an edit.
    list.changed = 1;
    PETreeToLines(list, tree.get());
    EXPECT_EQ(list.changed, 0);
    std::vector<std::string> shown;
    for (int i = 0; i < static_cast<int>(list.lines.size()); ++i)
        shown.push_back(PELineText(list, i));
    // Each level adds four blanks, so FAIL B at level 2 stands behind eight. The list holds level
    // and text separately, and PELineText joins them.
    EXPECT_EQ(shown, (std::vector<std::string>{"ALL OF:", "    PASS A", "    ANY OF:", "        FAIL B",
                                               "        PASS C"}));
    // Lines and tree must be exact counterparts, or opening the dialog and pressing OK would
    // change the conditions.
    EXPECT_EQ(TreeText(PELinesToTree(list).get()), TreeText(tree.get()));

    // An ALL OF group directly inside an ALL OF group cannot be a line: the lines end before it.
    PELineList cut = Lines({{0, 0}, {2, 1, "A"}});
    std::unique_ptr<PCNode> odd = PELinesToTree(cut);
    auto inner = std::make_unique<PCNode>();
    inner->type = PC_ALL_OF;
    // The inner group is hung behind condition A by hand, because PELinesToTree refuses such lines
    // and could not build this tree.
    odd->child->next = std::move(inner);
    PETreeToLines(list, odd.get());
    // The same list held five lines before. The count of two, for "ALL OF:" and A, shows that the
    // old lines were replaced and not added to.
    EXPECT_EQ(list.lines.size(), 2u);

    // Automatic levels: after a group one deeper, after a condition the same.
    PELineList automatic;
    // The level of -1 asks for the automatic level. The group starts at 0, A goes one deeper to 1,
    // and B stays beside A at 1.
    PEInsertLine(automatic, 0, "ANY OF:", kPELineAnyOf, 1, -1);
    PEInsertLine(automatic, 1, "A", kPELineCondition, 1, -1);
    PEInsertLine(automatic, 2, "B", kPELineCondition, 0, -1);
    EXPECT_EQ(automatic.lines[0].level, 0);
    EXPECT_EQ(automatic.lines[1].level, 1);
    EXPECT_EQ(automatic.lines[2].level, 1);
}

// The handle is looked up on each call because it is valid only while the editor runs. Calling
// this outside a script action would give no usable panel.
int PrecondPanel() {
    return Panel(EDSEQ_PRECOND);
}

// This reads the labels on the screen and not the line list behind them, so the indentation is
// part of what the tests compare.
std::vector<std::string> ShownLines() {
    return ListLabels(PrecondPanel(), PRECOND_LINE_LIST);
}

// The click is only queued here. The index is captured by value because this function has returned
// long before the script runs.
void SelectLine(OperatorScript &script, int index) {
    script.Then(
        [index] { EXPECT_EQ(ui_testing::OperatorSelectIndex(PrecondPanel(), PRECOND_LINE_LIST, index), 0); });
}

TEST_F(EditorTest, ThePreconditionEditorBuildsATreeWithItsButtonsAndTheAddConditionsPopup) {
    AddSteps({{"A"}, {"B"}, {"C"}});
    PopupResponder popups;
    OperatorScript script;
    Select(script, 2);
    Commit(script, EDSEQ_TESTATTR, TESTATTR_PRECOND);
    script.Then([] {
        EXPECT_TRUE(ui_testing::IsPopupInstalled(PrecondPanel()));
        EXPECT_EQ(ListLabels(PrecondPanel(), PRECOND_STEP_LIST), (std::vector<std::string>{"A", "B", "C"}));
        // The dialog opens on the step that was selected in the main window, which is C at row 2.
        EXPECT_EQ(CtrlText(PrecondPanel(), PRECOND_STEP_LIST), "C");
        EXPECT_TRUE(ShownLines().empty());
    });
    Commit(script, EDSEQ_PRECOND, PRECOND_INSERT_ALL_OF);
    // With this box on, new lines go below the selected one. The conditions must follow the group
    // line to become its members.
    Set(script, EDSEQ_PRECOND, PRECOND_INSERT_AFTER, 1);
    Commit(script, EDSEQ_PRECOND, PRECOND_ADD_CONDITIONS);
    script.Then([] {
        const int add = Panel(EDSEQ_ADDCOND);
        EXPECT_TRUE(ui_testing::IsPopupInstalled(add));
        // Every other step, each behind a blank mark.
        EXPECT_EQ(ListLabels(add, ADDCOND_STEP_LIST), (std::vector<std::string>{"  A", "  B"}));
        // The labels are read again at each call, so every check sees the list as the last action
        // left it.
        auto labels = [add] { return ListLabels(add, ADDCOND_STEP_LIST); };
        using Labels = std::vector<std::string>;
        // A newly checked item takes its mark from the ring, which starts at pass, hence "P A".
        EXPECT_EQ(ui_testing::OperatorToggleCheck(add, ADDCOND_STEP_LIST, 0), 0);
        EXPECT_EQ(labels(), (Labels{"P A", "  B"}));
        // The ring changes the mark of the selected item when it is checked.
        EXPECT_EQ(ui_testing::OperatorSetValue(add, ADDCOND_PASS_FAIL, 0), 0);
        EXPECT_EQ(labels(), (Labels{"F A", "  B"}));
        EXPECT_EQ(ui_testing::OperatorToggleCheck(add, ADDCOND_STEP_LIST, 1), 0);
        EXPECT_EQ(labels(), (Labels{"F A", "F B"}));
        // The ring acts on the selected item only, so B is selected first, and A keeps its F when
        // the ring goes to pass.
        EXPECT_EQ(ui_testing::OperatorSelectIndex(add, ADDCOND_STEP_LIST, 1), 0);
        EXPECT_EQ(ui_testing::OperatorSetValue(add, ADDCOND_PASS_FAIL, 1), 0);
        EXPECT_EQ(labels(), (Labels{"F A", "P B"}));
        // Clearing a check mark clears the mark.
        EXPECT_EQ(ui_testing::OperatorToggleCheck(add, ADDCOND_STEP_LIST, 1), 0);
        EXPECT_EQ(labels(), (Labels{"F A", "  B"}));
        // Checking B again uses the ring's present value, pass, and not the mark B had at first.
        EXPECT_EQ(ui_testing::OperatorToggleCheck(add, ADDCOND_STEP_LIST, 1), 0);
        EXPECT_EQ(labels(), (Labels{"F A", "P B"}));
    });
    Commit(script, EDSEQ_ADDCOND, ADDCOND_ADD);
    script.Then([] {
        EXPECT_FALSE(ui_testing::IsPopupInstalled(Panel(EDSEQ_ADDCOND)));
        // The conditions were put below the group in step order and one level deeper. The last one
        // added stays selected, so a further insertion would continue from there.
        EXPECT_EQ(ShownLines(), (std::vector<std::string>{"ALL OF:", "    FAIL A", "    PASS B"}));
        EXPECT_EQ(CtrlText(PrecondPanel(), PRECOND_LINE_LIST), "    PASS B");
    });
    // With FAIL A selected, the ANY OF line lands in row 2 at the same level 1. Indent then moves
    // it to level 2, below a condition, which cannot have members.
    SelectLine(script, 1);
    Commit(script, EDSEQ_PRECOND, PRECOND_INSERT_ANY_OF);
    Commit(script, EDSEQ_PRECOND, PRECOND_INDENT); // under a condition: refused on OK
    script.Then([] {
        EXPECT_EQ(ShownLines(),
                  (std::vector<std::string>{"ALL OF:", "    FAIL A", "        ANY OF:", "    PASS B"}));
    });
    Commit(script, EDSEQ_PRECOND, PRECOND_OK);
    script.Then([] { EXPECT_TRUE(ui_testing::IsPopupInstalled(PrecondPanel())); });
    // The repair takes two moves: the group in row 2 goes back to level 1, and PASS B in row 3
    // goes to level 2 to become its member.
    SelectLine(script, 2);
    Commit(script, EDSEQ_PRECOND, PRECOND_OUTDENT);
    SelectLine(script, 3);
    Commit(script, EDSEQ_PRECOND, PRECOND_INDENT);
    Commit(script, EDSEQ_PRECOND, PRECOND_OK);
    script.Then([] {
        EXPECT_FALSE(ui_testing::IsPopupInstalled(PrecondPanel()));
        EXPECT_EQ(gSeqEditsExist, 1);
    });
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    // The answer may be queued this late, since no popup appears before RunEditor plays the
    // script.
    popups.Ok();
    EXPECT_EQ(RunEditor(), 0);
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Records()[0].text, "Level conflict on ANY OF:.");
    ASSERT_EQ(Seq()->preconditions.size(), 3u);
    // Both moves show in the tree: ANY OF is now a member of ALL OF, and PASS B, which had been
    // its neighbour, is inside it.
    EXPECT_EQ(TreeText(Seq()->preconditions[2].get()), "ALL(FAIL A,ANY(PASS B))");
    // OK also resolved the names to step indexes counted from 0: A is 0 and B, two links further
    // on, is 1.
    EXPECT_EQ(Seq()->preconditions[2]->child->stepIndex, 0);
    EXPECT_EQ(Seq()->preconditions[2]->child->next->child->stepIndex, 1);
}

TEST_F(EditorTest, PreconditionLinesOfEveryStepStayUntilOkWhichRefusesAFaultyStep) {
    AddSteps({{"A"}, {"B"}, {"C"}});
    RequirePass(1, "A");
    PopupResponder popups;
    popups.Ok();
    OperatorScript script;
    Commit(script, EDSEQ_TESTATTR, TESTATTR_PRECOND);
    script.Then([] {
        EXPECT_EQ(CtrlText(PrecondPanel(), PRECOND_STEP_LIST), "A");
        EXPECT_TRUE(ShownLines().empty());
    });
    // The group without members is a fault, but changing to another step does not check it. The
    // lines of A simply wait while B is edited.
    Commit(script, EDSEQ_PRECOND, PRECOND_INSERT_ANY_OF); // A: a group without members
    script.Then([] { EXPECT_EQ(ui_testing::OperatorSelectIndex(PrecondPanel(), PRECOND_STEP_LIST, 1), 0); });
    script.Then([] { EXPECT_EQ(ShownLines(), (std::vector<std::string>{"PASS A"})); });
    Commit(script, EDSEQ_PRECOND, PRECOND_CLEAR); // B: no preconditions any more
    script.Then([] { EXPECT_TRUE(ShownLines().empty()); });
    // OK checks the steps that are not on view as well, so it finds the fault in A although B is
    // displayed.
    Commit(script, EDSEQ_PRECOND, PRECOND_OK);
    script.Then([] {
        // The faulty step is shown with its lines unchanged.
        EXPECT_TRUE(ui_testing::IsPopupInstalled(PrecondPanel()));
        // The dialog has changed from B to A by itself, so the operator sees the lines that the
        // message is about.
        EXPECT_EQ(CtrlText(PrecondPanel(), PRECOND_STEP_LIST), "A");
        EXPECT_EQ(ShownLines(), (std::vector<std::string>{"ANY OF:"}));
    });
    SelectLine(script, 0);
    Commit(script, EDSEQ_PRECOND, PRECOND_DELETE_LINE);
    Commit(script, EDSEQ_PRECOND, PRECOND_DELETE_LINE); // nothing selected: a beep only
    Commit(script, EDSEQ_PRECOND, PRECOND_OK);
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    EXPECT_EQ(RunEditor(), 0);
    EXPECT_EQ(popups.Records()[0].text, "'ANY OF:' with no children");
    ASSERT_EQ(Seq()->preconditions.size(), 3u);
    // A step left without lines gets a null tree and not an EMPTY node, and the vector still has
    // one entry for each of the three steps.
    for (const auto &tree : Seq()->preconditions)
        EXPECT_EQ(tree, nullptr);
}

TEST_F(EditorTest, CancelInThePreconditionEditorKeepsTheTrees) {
    AddSteps({{"A"}, {"B"}});
    RequirePass(1, "A");
    PopupResponder popups;
    OperatorScript script;
    Select(script, 1);
    Commit(script, EDSEQ_TESTATTR, TESTATTR_PRECOND);
    Commit(script, EDSEQ_PRECOND, PRECOND_CLEAR);
    Commit(script, EDSEQ_PRECOND, PRECOND_CANCEL);
    script.Then([] {
        // Clear changed only the lines in the dialog, so after Cancel the tree is still there and
        // no edit has been recorded.
        EXPECT_EQ(gSeqEditsExist, 0);
        ASSERT_NE(PC_GetEditablePreConditions(2, 1), nullptr);
    });
    // Adding conditions with the insert-after box off puts each new line before the selected one.
    Commit(script, EDSEQ_TESTATTR, TESTATTR_PRECOND);
    // With the box off, ALL OF lands above the existing PASS A and is row 0, which is then
    // selected for the addition.
    Commit(script, EDSEQ_PRECOND, PRECOND_INSERT_ALL_OF);
    SelectLine(script, 0);
    Commit(script, EDSEQ_PRECOND, PRECOND_ADD_CONDITIONS);
    script.Then(
        [] { EXPECT_EQ(ui_testing::OperatorToggleCheck(Panel(EDSEQ_ADDCOND), ADDCOND_STEP_LIST, 0), 0); });
    Commit(script, EDSEQ_ADDCOND, ADDCOND_ADD);
    // The new condition stands above ALL OF, so three lines share the root level. OK would refuse
    // that, but Cancel leaves without checking, so no popup answer is queued.
    script.Then([] { EXPECT_EQ(ShownLines(), (std::vector<std::string>{"PASS A", "ALL OF:", "PASS A"})); });
    Commit(script, EDSEQ_PRECOND, PRECOND_CANCEL);
    Commit(script, EDSEQ_EDITOR, EDITOR_CANCEL);
    EXPECT_EQ(RunEditor(), TX_WARN_EDIT_CANCELLED);
}

TEST_F(EditorTest, AStepAloneHasNoOtherStepsForConditions) {
    AddSteps({{"A"}});
    PopupResponder popups;
    popups.Ok();
    OperatorScript script;
    Commit(script, EDSEQ_TESTATTR, TESTATTR_PRECOND);
    Commit(script, EDSEQ_PRECOND, PRECOND_ADD_CONDITIONS);
    // The message takes the place of the popup, which would have had an empty list of steps.
    script.Then([] { EXPECT_FALSE(ui_testing::IsPopupInstalled(Panel(EDSEQ_ADDCOND))); });
    Commit(script, EDSEQ_PRECOND, PRECOND_CANCEL);
    Commit(script, EDSEQ_EDITOR, EDITOR_CANCEL);
    EXPECT_EQ(RunEditor(), TX_WARN_EDIT_CANCELLED);
    // This is still the last popup, so neither of the two Cancels asked anything.
    EXPECT_EQ(popups.Last().title, "Precondition Error");
    EXPECT_EQ(popups.Last().text, "There are no other tests to use as preconditions");
}

TEST_F(EditorTest, IndentStopsAtTheDeepestLevelASequenceFileHolds) {
    const int deepest = kMaxPreconditionDepth - 1; // the root line is level 0
    AddSteps({{"A"}, {"B"}});
    PopupResponder popups;
    OperatorScript script;
    Select(script, 1);
    Commit(script, EDSEQ_TESTATTR, TESTATTR_PRECOND);
    // Insertion after the selected line is what makes each new group a member of the one before.
    // The groups alternate because ALL OF directly inside ALL OF is refused.
    Set(script, EDSEQ_PRECOND, PRECOND_INSERT_AFTER, 1);
    script.Then([deepest] {
        // Groups of alternating kinds, each one level deeper than the one before, down to the bound.
        for (int level = 0; level <= deepest; ++level)
            ASSERT_EQ(ui_testing::CommitControl(PrecondPanel(),
                                                level % 2 ? PRECOND_INSERT_ANY_OF : PRECOND_INSERT_ALL_OF),
                      0);
        // There are four blanks for each level. The kind follows from the level: an odd one is ANY
        // OF, so level 3 would be twelve blanks and "ANY OF:".
        EXPECT_EQ(ShownLines().back(), std::string(4 * deepest, ' ') + (deepest % 2 ? "ANY OF:" : "ALL OF:"));
    });
    Commit(script, EDSEQ_PRECOND, PRECOND_ADD_CONDITIONS);
    script.Then(
        [] { EXPECT_EQ(ui_testing::OperatorToggleCheck(Panel(EDSEQ_ADDCOND), ADDCOND_STEP_LIST, 0), 0); });
    Commit(script, EDSEQ_ADDCOND, ADDCOND_ADD);
    script.Then([deepest] {
        // The automatic level would be one below the deepest group, which is past the bound, so
        // the condition is held at the same level as the group.
        const std::string atBound = std::string(4 * deepest, ' ') + "PASS A";
        // After the deepest group the new condition stays at the bound, and Indent leaves it there.
        EXPECT_EQ(ShownLines().back(), atBound);
        // Real mouse clicks let the button be pressed several times within one script action, with
        // the lines compared directly before and after.
        QWidget *indent = ui_testing::CtrlWidget(PrecondPanel(), PRECOND_INDENT);
        ASSERT_NE(indent, nullptr);
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(indent, Qt::LeftButton);
        EXPECT_EQ(ShownLines().back(), atBound);
        // Without the deepest group the condition belongs to the group above it.
        EXPECT_EQ(ui_testing::OperatorSelectIndex(PrecondPanel(), PRECOND_LINE_LIST, deepest), 0);
        QTest::mouseClick(ui_testing::CtrlWidget(PrecondPanel(), PRECOND_DELETE_LINE), Qt::LeftButton);
        EXPECT_EQ(ui_testing::OperatorSelectIndex(PrecondPanel(), PRECOND_LINE_LIST, deepest), 0);
        QTest::mouseClick(indent, Qt::LeftButton);
        // The groups at levels 0 to deepest - 1 and the one condition make deepest + 1 lines.
        EXPECT_EQ(ShownLines().size(), static_cast<size_t>(deepest + 1));
        EXPECT_EQ(ShownLines().back(), atBound);
        // The deepest line is shown once the list is scrolled to its right end.
        auto *lines =
            qobject_cast<QAbstractScrollArea *>(ui_testing::CtrlWidget(PrecondPanel(), PRECOND_LINE_LIST));
        ASSERT_NE(lines, nullptr);
        lines->horizontalScrollBar()->setValue(lines->horizontalScrollBar()->maximum());
        EXPECT_TRUE(ui_testing::SavePanelImage(
            PrecondPanel(), testsupport::ScreenshotPath("editor_deepest_precondition.png")));
    });
    // The condition now sits one level below its parent group, so the lines form a valid tree at
    // the full depth and OK needs no message.
    Commit(script, EDSEQ_PRECOND, PRECOND_OK);
    script.Then([] { EXPECT_FALSE(ui_testing::IsPopupInstalled(PrecondPanel())); });
    Commit(script, EDSEQ_EDITOR, EDITOR_OK);
    ASSERT_EQ(RunEditor(), 0);
    EXPECT_EQ(popups.Count(), 0u);

    // The file holds the tree and gives it back.
    testsupport::TempDir dir;
    const std::string file = dir.file("deep.squ");
    ASSERT_EQ(TX_SaveSequenceFile(file.c_str(), seqId_), 0);
    // The sequence is closed before the file is opened, so the tree examined below can only have
    // come from the file.
    ASSERT_EQ(TX_CloseSequence(seqId_, 0, 0), 0);
    // The closed id is dropped and the member returns to its starting value, so a failed open does
    // not leave it naming a closed sequence.
    seqId_ = -1;
    ASSERT_EQ(TX_OpenSequence(file.c_str(), 0, 0, &seqId_), 0);
    ASSERT_EQ(Seq()->preconditions.size(), 2u);
    int depth = 0;
    const PCNode *node = Seq()->preconditions[1].get();
    // Every group on the way down has a single member, so following child alone reaches the
    // condition. The groups counted are those at levels 0 to deepest - 1, which makes deepest of
    // them.
    for (; node && node->type != PC_CONDITION; node = node->child.get())
        ++depth;
    // A walk that ends at null means that the condition was lost in the file, and the checks below
    // need the node.
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(depth, deepest);
    EXPECT_EQ(node->name, "A");
    EXPECT_EQ(node->stepIndex, 0);
}

} // namespace
} // namespace editortest
