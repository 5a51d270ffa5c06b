// Sequences, steps, the registry, and the engine's text, file-name and memory helpers.
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using enginetest::ScopedSequence;

// Texts returned by the engine have to go back through TX_Free, so a plain unique_ptr with delete
// would be wrong. unique_ptr does not call this for a null pointer.
struct FreeText {
    void operator()(char *p) const { TX_Free(p); }
};
using Text = std::unique_ptr<char, FreeText>;

// Lists the step names in order, marks the current step with a star and puts a space after each,
// including the last: A C* B followed by a space.
std::string names(const TXSequence *seq) {
    std::string out;
    for (const auto &s : seq->steps)
        out += s->name + (s.get() == seq->currentStep ? "*" : "") + " ";
    return out;
}

// Removing a before c is created tempts the registry to hand out a's id again; c must still get b
// + 1. The last call shows that unloading an id twice returns -1.
TEST(SequenceRegistry, IdsGrowAndAreNeverReused) {
    const int a = TX_NewSequence();
    const int b = TX_NewSequence();
    EXPECT_EQ(b, a + 1);
    TX_UnregisterSequence(a);
    const int c = TX_NewSequence();
    EXPECT_EQ(c, b + 1);
    EXPECT_EQ(TX_FindSequence(a), nullptr);
    TX_UnregisterSequence(b);
    TX_UnregisterSequence(c);
    EXPECT_EQ(TX_UnregisterSequence(c), -1);
}

TEST(SequenceRegistry, NewestFirstAndLookups) {
    // Other sequences may already be loaded, so counts are taken relative to this number.
    const int before = TX_GetNumSeqIds();
    ScopedSequence s1, s2, s3;
    EXPECT_EQ(TX_GetNumSeqIds(), before + 3);
    // Positions count from 1 with the newest first, so s3 is at 1 and s1 at 3. Positions outside
    // the list return the error code in place of an id.
    EXPECT_EQ(TX_GetNthSeqId(1), s3.id());
    EXPECT_EQ(TX_GetNthSeqId(3), s1.id());
    EXPECT_EQ(TX_GetNthSeqId(before + 4), TX_ERR_NO_SEQUENCE);
    EXPECT_EQ(TX_GetNthSeqId(0), TX_ERR_NO_SEQUENCE);

    ASSERT_NE(TX_FindSequence(s2.id()), nullptr);
    // The last id is the one most recently looked up, not the newest, so this has to follow
    // directly after the lookup of s2.
    EXPECT_EQ(TX_GetLastSeqId(), s2.id());
    EXPECT_EQ(TX_FindSequence(s2.id())->id, s2.id());

    s1.rec()->fileName = "C:\\seq\\a.squ";
    s3.rec()->fileName = "C:\\seq\\a.squ";
    int id = 0;
    // Two sequences carry the same name; the newer one is found. A miss also sets the id to -1, as
    // the differently cased name shows.
    EXPECT_EQ(TX_FindSequenceByFile("C:\\seq\\a.squ", &id), s3.rec());
    EXPECT_EQ(id, s3.id());
    EXPECT_EQ(TX_FindSequenceByFile("c:\\seq\\a.squ", &id), nullptr); // exact comparison
    EXPECT_EQ(id, -1);
}

TEST(SequenceRegistry, NewSequenceDefaults) {
    ScopedSequence s;
    const TXSequence *seq = s.rec();
    EXPECT_EQ(seq->stepCount(), 0);
    EXPECT_EQ(seq->currentStep, nullptr);
    EXPECT_EQ(seq->loadCount, 1);
    EXPECT_EQ(seq->reportLock, 1);
    EXPECT_EQ(seq->loadMode, TX_LOAD_PRELOAD);
    EXPECT_EQ(seq->parentSeq, -1);
    EXPECT_FALSE(seq->fileName.has_value());
    ASSERT_NE(seq->dbInfo, nullptr);
    EXPECT_STREQ(seq->dbInfo->dataSourceName, "DSN=Station_Samples");
    EXPECT_EQ(seq->dbInfo->storeDate, 1);
    EXPECT_EQ(seq->dbInfo->storeMeasurement, 0);
    // The call hands out the sequence's own record and not a copy, so changes made through it
    // affect the sequence.
    EXPECT_EQ(TX_DBGetInfo(s.id()), seq->dbInfo.get());
}

TEST(SequenceBuilding, InsertsAfterTheCurrentStep) {
    ScopedSequence s;
    TXStep *a = s.addStep("A");
    EXPECT_EQ(names(s.rec()), "A* ");
    EXPECT_EQ(a->compareType, TX_COMP_NONE);
    EXPECT_EQ(a->gotoTarget, -1);
    EXPECT_EQ(a->failsSequence, 1);
    EXPECT_EQ(a->file, "tests.so");
    EXPECT_EQ(a->function, "AFn");
    s.addStep("B");
    EXPECT_EQ(names(s.rec()), "A B* ");
    // Positions count from 1: with A current, C goes between A and B and becomes current itself.
    ASSERT_EQ(TX_SetCurrTest(s.id(), 1), 0);
    s.addStep("C");
    EXPECT_EQ(names(s.rec()), "A C* B ");
    ASSERT_EQ(TX_SetCurrTest(s.id(), 3), 0);
    s.addStep("D");
    EXPECT_EQ(names(s.rec()), "A C B D* ");
}

// Empty texts are accepted but null ones are not, whichever argument it is. The step count of 0
// shows that a refused call adds nothing.
TEST(SequenceBuilding, RejectsMissingTextsAndUnknownIds) {
    ScopedSequence s;
    EXPECT_EQ(TX_AddTestNext(s.id(), "n", "d", "f", "fn", "", "", nullptr, ""), TX_ERR_ILLEGAL_POINTER);
    EXPECT_EQ(TX_AddTestNext(-5, "n", "d", "f", "fn", "", "", "", ""), TX_ERR_NO_SEQUENCE);
    EXPECT_EQ(s.rec()->stepCount(), 0);
    EXPECT_EQ(TX_AddPrePostTest(s.id(), "n", nullptr, "f", "fn", 0, 1), TX_ERR_ILLEGAL_POINTER);
}

TEST(SequenceBuilding, SetCurrTestOutOfRangeKeepsTheCurrentStep) {
    ScopedSequence s;
    s.addStep("A");
    s.addStep("B");
    TXStep *b = s.rec()->currentStep;
    for (int n : {0, 3, -1}) {
        EXPECT_EQ(TX_SetCurrTest(s.id(), n), TX_ERR_STEP_RANGE) << n;
        EXPECT_EQ(s.rec()->currentStep, b);
    }
    // The text describes the last failure, and -1 was the last value tried in the loop.
    EXPECT_STREQ(TX_GetErrorString(TX_ERR_STEP_RANGE),
                 "Test number out of range -1 (first test 1 last test 2).");
    EXPECT_EQ(TX_SetCurrTest(s.id(), 1), 0);
    EXPECT_EQ(s.rec()->currentStep, s.rec()->step(1));
    EXPECT_EQ(TX_SetCurrTest(-5, 1), TX_ERR_NO_SEQUENCE);
}

// Goes through the four combinations of the two flags; the pointer to member names the field each
// one must fill.
TEST(SequenceBuilding, PrePostSlots) {
    ScopedSequence s;
    struct Slot {
        int isLoad, isPre;
        std::unique_ptr<TXStep> TXSequence::*field;
    };
    const Slot slots[] = {{0, 1, &TXSequence::preSeqFunc},
                          {0, 0, &TXSequence::postSeqFunc},
                          {1, 1, &TXSequence::loadSeqFunc},
                          {1, 0, &TXSequence::unloadSeqFunc}};
    for (const Slot &slot : slots) {
        // The name carries the flags, so a function placed in the wrong slot is noticed: the one
        // before the sequence is Fn01.
        const std::string fn = "Fn" + std::to_string(slot.isLoad) + std::to_string(slot.isPre);
        ASSERT_EQ(TX_AddPrePostTest(s.id(), "name", "desc", "mod.so", fn.c_str(), slot.isLoad, slot.isPre),
                  0);
        ASSERT_NE(s.rec()->*slot.field, nullptr);
        EXPECT_EQ((s.rec()->*slot.field)->function, fn);
        EXPECT_EQ((s.rec()->*slot.field)->setupFile, "");
    }
    // An occupied slot is not overwritten. The message names the function already there, and the
    // file checked below is still the first one.
    EXPECT_EQ(TX_AddPrePostTest(s.id(), "n", "d", "other.so", "Other", 0, 1), TX_ERR_FUNC_EXISTS);
    EXPECT_STREQ(TX_GetErrorString(TX_ERR_FUNC_EXISTS),
                 "Cannot add setup or cleanup function Other.  Test Fn01 already exists.");
    EXPECT_EQ(s.rec()->preSeqFunc->file, "mod.so");
}

// Clearing empties the record in place. The id, load count, address and position in the registry
// survive, so a TXSequence pointer stays usable, but pointers to its steps do not.
TEST(SequenceBuilding, ClearKeepsIdAndLoadCount) {
    ScopedSequence s;
    s.addStep("A");
    s.addStep("B");
    s.addStep("C");
    TX_AddPrePostTest(s.id(), "n", "d", "f", "fn", 0, 1);
    TXSequence *seq = s.rec();
    seq->loadCount = 3;
    seq->fileName = "x.squ";
    seq->modified = 1;
    seq->running = 1;
    seq->dbInfo->active = 1;
    const int nthBefore = TX_GetNthSeqId(1);

    ASSERT_EQ(TX_ClearSequence(s.id()), 0);
    EXPECT_EQ(TX_FindSequence(s.id()), seq);
    EXPECT_EQ(seq->id, s.id());
    EXPECT_EQ(seq->loadCount, 3);
    EXPECT_EQ(seq->stepCount(), 0);
    EXPECT_EQ(seq->currentStep, nullptr);
    EXPECT_EQ(seq->preSeqFunc, nullptr);
    EXPECT_FALSE(seq->fileName.has_value());
    EXPECT_EQ(seq->modified, 0);
    EXPECT_EQ(seq->running, 0);
    EXPECT_EQ(seq->dbInfo->active, 0);
    EXPECT_EQ(TX_GetNthSeqId(1), nthBefore);
    EXPECT_EQ(TX_ClearSequence(-5), TX_ERR_NO_SEQUENCE);
}

TEST(TextHelpers, FileNameParts) {
    struct Case {
        const char *path, *base, *dir, *ext;
    };
    // The base name starts after the last slash, backslash or colon. The extension runs from the
    // last dot of the whole path, even when that dot is in a folder name: C:\a.b\c gives .b\c.
    // Without a dot it is null.
    const Case cases[] = {
        {"C:\\seq\\a.squ", "a.squ", "C:\\seq\\", ".squ"},
        {"/home/cal/seq/a.b.squ", "a.b.squ", "/home/cal/seq/", ".squ"},
        {"a.squ", "a.squ", "", ".squ"},
        {"C:a", "a", "C:", nullptr},
        {"C:\\a.b\\c", "c", "C:\\a.b\\", ".b\\c"},
        {"noext", "noext", "", nullptr},
        {"dir/", "", "dir/", nullptr},
    };
    for (const Case &c : cases) {
        // The temporary Text frees the returned copy only after the comparison has read it.
        EXPECT_STREQ(Text(TX_GetBaseFileName(c.path)).get(), c.base) << c.path;
        EXPECT_STREQ(Text(TX_GetFileDir(c.path)).get(), c.dir) << c.path;
        EXPECT_STREQ(TX_GetFileExt(c.path), c.ext) << c.path;
    }
    const char *twoDots = "a.b.squ";
    // The extension is a pointer into the argument, here its second dot at offset 3. It must not
    // be freed and lasts only as long as the path itself.
    EXPECT_EQ(TX_GetFileExt(twoDots), twoDots + 3);
}

TEST(TextHelpers, CaseInsensitiveCompare) {
    struct Case {
        const char *a, *b;
        int expected;
    };
    // Null sorts before any text and equals another null. The results are exactly -1, 0 or 1, not
    // just a sign.
    const Case cases[] = {{"abc", "ABC", 0}, {"ab", "abc", -1},     {"abd", "ABC", 1}, {nullptr, "a", -1},
                          {"a", nullptr, 1}, {nullptr, nullptr, 0}, {"", "", 0},       {"a_", "A_", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(TX_StrICmp(c.a, c.b), c.expected) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
}

TEST(Allocator, CopiesAndRefusesForeignPointers) {
    Text copy(TX_StrDup("text"));
    EXPECT_STREQ(copy.get(), "text");
    EXPECT_EQ(TX_StrDup(nullptr), nullptr);
    TX_Free(nullptr);

    // Realloc takes over the duplicated block, so only the returned pointer is freed.
    char *grown = static_cast<char *>(TX_Realloc(TX_StrDup("ab"), 10));
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(grown, "ab");
    TX_Free(grown);

    void *foreign = std::malloc(8);
    // The engine has to tell its own blocks from others. Because both calls refuse the block, it
    // is still allocated and std::free below releases it exactly once.
    TX_Free(foreign); // refused: not the engine's block
    EXPECT_EQ(TX_Realloc(foreign, 16), nullptr);
    std::free(foreign);
}

} // namespace
