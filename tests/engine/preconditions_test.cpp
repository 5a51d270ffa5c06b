// Precondition trees: evaluation, text form, and the editor's copy with its clipboard.
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using enginetest::ScopedSequence;
using Tree = std::unique_ptr<PCNode>;

// A required of 1 asks for PASS and 0 for anything else. stepIndex is 0-based while results are
// keyed by step number, so cond(1, 4) looks at the result under key 5.
Tree cond(int required, int stepIndex, const std::string &name = "") {
    Tree n(PC_NewNode(PC_CONDITION, required, stepIndex, name.c_str()));
    return n;
}

Tree group(int type, std::vector<Tree> members) {
    Tree g(PC_NewNode(type, 1, 0, ""));
    // Points at the owning pointer to fill next: first the group's child, then the next of the
    // member just linked. Members keep their order, and a null member would be dereferenced on the
    // way to the following one.
    std::unique_ptr<PCNode> *tail = &g->child;
    for (Tree &m : members) {
        *tail = std::move(m);
        tail = &(*tail)->next;
    }
    return g;
}

// Trees are move-only and a braced vector list copies its elements, so members are pushed one at a
// time.
std::vector<Tree> list(Tree a) {
    std::vector<Tree> v;
    v.push_back(std::move(a));
    return v;
}
std::vector<Tree> list(Tree a, Tree b) {
    std::vector<Tree> v = list(std::move(a));
    v.push_back(std::move(b));
    return v;
}

// Results by 1-based step number; a step not in the map has not run (SKIP).
int resultOf(void *context, int stepNumber) {
    const auto &results = *static_cast<std::map<int, int> *>(context);
    auto it = results.find(stepNumber);
    return it == results.end() ? TX_RESULT_SKIP : it->second;
}

bool eval(const Tree &tree, std::map<int, int> results) {
    // The map is this call's own copy and outlives the evaluation, which reaches it through the
    // context pointer. Any return other than 1 counts as false.
    return PC_EvalPreconditions(resultOf, &results, tree.get()) == 1;
}

constexpr int P = TX_RESULT_PASS, F = TX_RESULT_FAIL, E = TX_RESULT_ERROR;

TEST(PreconditionEval, Groups) {
    EXPECT_TRUE(eval(nullptr, {}));
    // A missing tree holds, but a group without members does not, not even ALL OF.
    EXPECT_FALSE(eval(group(PC_ALL_OF, {}), {}));
    EXPECT_FALSE(eval(group(PC_ANY_OF, {}), {}));
    Tree empty(PC_NewEmptyNode());
    EXPECT_FALSE(eval(empty, {}));

    const Tree allOf = group(PC_ALL_OF, list(cond(1, 0), cond(0, 1)));
    EXPECT_TRUE(eval(allOf, {{1, P}}));         // B has not run: counts as not passed
    EXPECT_TRUE(eval(allOf, {{1, P}, {2, E}})); // FAIL means anything but PASS
    EXPECT_FALSE(eval(allOf, {{1, P}, {2, P}}));
    EXPECT_FALSE(eval(allOf, {{1, F}}));

    const Tree anyOf = group(PC_ANY_OF, list(cond(1, 0), cond(1, 1)));
    EXPECT_FALSE(eval(anyOf, {}));
    EXPECT_TRUE(eval(anyOf, {{2, P}}));

    EXPECT_TRUE(eval(cond(1, 4), {{5, P}}));
    // Step 100 has no entry and reads as SKIP, which is not PASS, so the FAIL condition holds.
    EXPECT_TRUE(eval(cond(0, 99), {}));
}

TEST(PreconditionEval, NestedGroupsTakenIntoAccountOrPassedOver) {
    // A nested ALL OF inside ALL OF is passed over.
    const Tree allInAll = group(PC_ALL_OF, list(cond(1, 0), group(PC_ALL_OF, list(cond(1, 1)))));
    // Step 2 failed, yet the tree holds on step 1 alone because the inner group is not looked at.
    EXPECT_TRUE(eval(allInAll, {{1, P}, {2, F}}));
    // ANY OF inside ALL OF counts.
    const Tree anyInAll = group(PC_ALL_OF, list(cond(1, 0), group(PC_ANY_OF, list(cond(0, 1), cond(1, 2)))));
    EXPECT_TRUE(eval(anyInAll, {{1, P}, {2, P}, {3, P}}));
    // Step 2 passed, so FAIL is not met, and step 3 failed, so PASS is not met. The inner ANY OF
    // is false and takes the outer group with it, although step 1 passed.
    EXPECT_FALSE(eval(anyInAll, {{1, P}, {2, P}, {3, F}}));
    // ALL OF inside ANY OF counts; ANY OF inside ANY OF is passed over.
    EXPECT_TRUE(eval(group(PC_ANY_OF, list(group(PC_ALL_OF, list(cond(1, 0))))), {{1, P}}));
    // The only member is passed over, so nothing is left to satisfy the group even though step 1
    // passed.
    EXPECT_FALSE(eval(group(PC_ANY_OF, list(group(PC_ANY_OF, list(cond(1, 0))))), {{1, P}}));
}

TEST(PreconditionNodes, EmptyNodesGetDecreasingTemporaryIndexes) {
    Tree a(PC_NewEmptyNode()), b(PC_NewEmptyNode());
    EXPECT_EQ(a->type, PC_EMPTY);
    EXPECT_EQ(a->required, 1);
    // Values of -10 and below cannot collide with the 0-based index of a real step.
    EXPECT_LE(a->stepIndex, -10);
    // Compared with a, not with a fixed number, since nodes made earlier may already have moved
    // the counter. a is initialized before b.
    EXPECT_EQ(b->stepIndex, a->stepIndex - 1);
    EXPECT_EQ(PC_NewNode(PC_CONDITION, 1, 0, nullptr), nullptr);
}

TEST(PreconditionNodes, LongChainsCopyAndFreeWithoutDeepRecursion) {
    // Plain member-by-member destruction of such a chain would nest one call per node, so 200000
    // siblings would exhaust a normal stack. The original chain is put to the same test when root
    // goes out of scope.
    Tree root(PC_NewNode(PC_ANY_OF, 1, 0, ""));
    std::unique_ptr<PCNode> *tail = &root->child;
    for (int i = 0; i < 200000; ++i) {
        *tail = cond(1, i, "S");
        tail = &(*tail)->next;
    }
    PCNode *copy = nullptr;
    ASSERT_EQ(PC_DupNode(&copy, root.get()), 1);
    // The last member has index 199999, so only step 200000 satisfies the group and the evaluation
    // has to walk the whole chain.
    EXPECT_TRUE(eval(root, {{200000, P}}));
    PC_FreeTree(copy);
}

class PreconditionSequence : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char *name : {"A", "B", "C", "D"})
            seq.addStep(name);
    }
    // Stores copies of the trees as the sequence's trees.
    void apply(std::vector<Tree> trees) {
        // The raw pointers are only borrowed: trees keeps ownership and frees the originals when
        // apply returns. Entry i becomes the tree of step index i.
        std::vector<PCNode *> raw;
        for (Tree &t : trees)
            raw.push_back(t.get());
        ASSERT_EQ(PC_ApplyEdits(seq.id(), raw.data(), 0, static_cast<int>(raw.size())), 1);
    }
    std::string text(int stepIndex, const char *prefix = nullptr) {
        return TX_GetTestPreconditions(seq.id(), stepIndex, prefix);
    }
    ScopedSequence seq;
};

TEST_F(PreconditionSequence, TextFormOfANestedTree) {
    std::vector<Tree> trees;
    trees.push_back(
        group(PC_ALL_OF, list(cond(1, 0, "A"), group(PC_ANY_OF, list(cond(0, 1, "B"), cond(1, 2, "C"))))));
    trees.push_back(cond(0, 0, ""));
    trees.push_back(Tree(PC_NewEmptyNode()));
    trees.push_back(nullptr);
    apply(std::move(trees));
    EXPECT_EQ(text(0), "ALL OF\n  PASS A\n  ANY OF\n    FAIL B\n    PASS C\n");
    // The prefix stands before the indentation on each line, so nesting stays visible behind it.
    EXPECT_EQ(text(0, "> "), "> ALL OF\n>   PASS A\n>   ANY OF\n>     FAIL B\n>     PASS C\n");
    EXPECT_EQ(text(1), "FAIL <UNKNOWN>\n");
    EXPECT_EQ(text(2), "");
    EXPECT_EQ(PC_GetTestPreConditions(seq.id(), 2), nullptr); // an empty root is stored as none
    EXPECT_EQ(text(3), "");
    // Index 7 lies beyond the sequence's steps and gives an empty text, just like a step without a
    // tree.
    EXPECT_EQ(text(7), "");
}

TEST_F(PreconditionSequence, LongNamesAreKeptWhole) {
    const std::string name(5000, 'n');
    std::vector<Tree> trees;
    trees.push_back(group(PC_ANY_OF, list(cond(1, 1, name))));
    apply(std::move(trees));
    EXPECT_EQ(text(0), "ANY OF\n  PASS " + name + "\n");
}

TEST_F(PreconditionSequence, ClearFreesTheTrees) {
    std::vector<Tree> trees;
    trees.push_back(cond(1, 1, "B"));
    apply(std::move(trees));
    // Shows that a tree was stored, as otherwise the check after clearing would prove nothing.
    ASSERT_NE(PC_GetTestPreConditions(seq.id(), 0), nullptr);
    ASSERT_EQ(TX_ClearSequence(seq.id()), 0);
    EXPECT_EQ(PC_GetTestPreConditions(seq.id(), 0), nullptr);
}

// Name of the condition at the root of each editable entry ("-" for none).
std::string entries(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        const PCNode *n = PC_GetEditablePreConditions(count, i);
        out += n ? n->name : "-";
    }
    return out;
}

// The caller keeps the entry count and passes the current one to each call. Paste and Grow add an
// entry and Cut removes one, so the count here runs 3, 4, 3, 4, 5.
TEST_F(PreconditionSequence, EditCutCopyPasteAndApply) {
    std::vector<Tree> trees;
    trees.push_back(cond(1, 1, "a"));
    trees.push_back(nullptr);
    trees.push_back(cond(1, 1, "c"));
    apply(std::move(trees));

    ASSERT_EQ(PC_SetupEdit(seq.id(), 3), 1);
    EXPECT_EQ(entries(3), "a-c");
    // The copy is the editor's own: changing it leaves the sequence alone.
    PC_GetEditablePreConditions(3, 0)->name = "x";
    EXPECT_EQ(PC_GetTestPreConditions(seq.id(), 0)->name, "a");
    PC_GetEditablePreConditions(3, 0)->name = "a";

    ASSERT_EQ(PC_Copy(2), 1);
    // Paste inserts after the given index: "c" goes behind entry 0 and turns "a-c" into "ac-c".
    ASSERT_EQ(PC_Paste(3, 0), 1);
    EXPECT_EQ(entries(4), "ac-c");
    // Cut also fills the clipboard, replacing the copied "c". That is why the next paste, after
    // index 2, adds "a" at the end.
    ASSERT_EQ(PC_Cut(4, 0), 1);
    EXPECT_EQ(entries(3), "c-c");
    ASSERT_EQ(PC_Paste(3, 2), 1);
    EXPECT_EQ(entries(4), "c-ca");
    ASSERT_EQ(PC_Grow(4, 1), 1);
    EXPECT_EQ(entries(5), "c--ca");
    ASSERT_EQ(PC_PutEditablePreConditions(5, 1, PC_NewNode(PC_CONDITION, 0, 3, "d")), 1);
    EXPECT_EQ(entries(5), "cd-ca");
    // Five entries have indexes 0 to 4, so index 5 is already refused.
    EXPECT_EQ(PC_Cut(5, 5), 0);
    EXPECT_EQ(PC_Grow(5, 7), 0);

    // These pointers still belong to the editor. They must be applied before PC_EndEdit, after
    // which the entries can no longer be fetched.
    std::vector<PCNode *> edited;
    for (int i = 0; i < 5; ++i)
        edited.push_back(PC_GetEditablePreConditions(5, i));
    ASSERT_EQ(PC_ApplyEdits(seq.id(), edited.data(), 3, 5), 1);
    PC_EndEdit(5);
    EXPECT_EQ(text(1), "FAIL d\n");
    EXPECT_EQ(text(4), "PASS a\n");
    EXPECT_EQ(PC_GetEditablePreConditions(5, 0), nullptr);
}

TEST_F(PreconditionSequence, ApplyToAMissingSequenceChangesNothing) {
    EXPECT_EQ(PC_ApplyEdits(-4, nullptr, 0, 2), 0);
    // For an existing sequence a null array is accepted, and step index 1 has no tree afterwards.
    EXPECT_EQ(PC_ApplyEdits(seq.id(), nullptr, 0, 2), 1);
    EXPECT_EQ(PC_GetTestPreConditions(seq.id(), 1), nullptr);
}

} // namespace
