// Sequence and step attributes, their check order, and the info-code interface.
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using enginetest::ScopedSequence;

// A sequence of three steps A, B, C with B current.
class Attributes : public ::testing::Test {
  protected:
    // Makes B, step 2, current rather than the first or last step, so a call that selects 1 or 3
    // and fails to put the selection back is noticed by current().
    void SetUp() override {
        seq.addStep("A");
        seq.addStep("B");
        seq.addStep("C");
        TX_SetCurrTest(seq.id(), 2);
    }
    // Asks the record itself for the one-based number of the current step, not the attribute
    // interface, so the checks on step selection do not depend on the getter they test.
    int current() const { return seq.rec()->stepNumber(seq.rec()->currentStep); }
    // Reads a text attribute through the typed helper. A failed get is recorded with the attribute
    // number but does not stop the test, so an expected "" cannot hide an error code.
    std::string text(int stepNum, int attr) {
        std::string value;
        EXPECT_EQ(TXGetSeqText(seq.id(), stepNum, attr, value), 0) << attr;
        return value;
    }

    // Built together with the fixture, so its id is ready when SetUp adds the steps. Each test has
    // its own fixture object and so its own sequence.
    ScopedSequence seq;
};

// Sets a value with one call and reads it back for each kind of value, mixing the general TX_
// calls with the typed helpers so that both must agree on how the value is stored.
TEST_F(Attributes, RoundTripPerValueType) {
    const int id = seq.id();
    // int
    EXPECT_EQ(TX_SetSeqAttribute(id, -1, TX_SEQ_ATTR_MODIFIED, 1), 0);
    int i = 0;
    // The general getter writes through the pointer it is given, so the variable must have the
    // attribute's own type: int here, short, double and char * further down.
    EXPECT_EQ(TX_GetSeqAttribute(id, -1, TX_SEQ_ATTR_MODIFIED, &i), 0);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(TX_SetSeqAttribute(id, 3, TX_STEP_ATTR_MAX_LOOPS, 5), 0);
    EXPECT_EQ(TXGetSeqInt(id, 3, TX_STEP_ATTR_MAX_LOOPS, i), 0);
    EXPECT_EQ(i, 5);
    // short (passed as int; the low 16 bits are stored)
    EXPECT_EQ(TX_SetSeqAttribute(id, -1, TX_SEQ_ATTR_REPORT_MODE, TX_REPORT_APPEND), 0);
    short s = 0;
    EXPECT_EQ(TX_GetSeqAttribute(id, -1, TX_SEQ_ATTR_REPORT_MODE, &s), 0);
    EXPECT_EQ(s, TX_REPORT_APPEND);
    // 0x10001 is 65537; its low 16 bits are 0x0001, so the record holds 1.
    EXPECT_EQ(TX_SetSeqAttribute(id, -1, TX_SEQ_ATTR_RUNNING, 0x10001), 0);
    EXPECT_EQ(seq.rec()->running, 1);
    EXPECT_EQ(TXSetSeqShort(id, 1, TX_STEP_ATTR_COMPARE_TYPE, TX_COMP_GELE), 0);
    EXPECT_EQ(TXGetSeqShort(id, 1, TX_STEP_ATTR_COMPARE_TYPE, s), 0);
    EXPECT_EQ(s, TX_COMP_GELE);
    // double
    EXPECT_EQ(TX_SetSeqAttribute(id, 1, TX_STEP_ATTR_LOW_LIMIT, -1.25), 0);
    double d = 0;
    EXPECT_EQ(TX_GetSeqAttribute(id, 1, TX_STEP_ATTR_LOW_LIMIT, &d), 0);
    EXPECT_EQ(d, -1.25);
    // 1e300 is far beyond the range of a float, so a value narrowed on its way through would come
    // back as infinity and fail the exact comparison.
    EXPECT_EQ(TXSetSeqDouble(id, 1, TX_STEP_ATTR_HIGH_LIMIT, 1e300), 0);
    EXPECT_EQ(TXGetSeqDouble(id, 1, TX_STEP_ATTR_HIGH_LIMIT, d), 0);
    EXPECT_EQ(d, 1e300);
    // text
    EXPECT_EQ(TX_SetSeqAttribute(id, -1, TX_SEQ_ATTR_REPORT_FILE, "run.rpt"), 0);
    char *raw = nullptr;
    // The general getter hands out a text that the caller must release with TX_Free. The typed
    // helper used by text() fills a std::string instead, which leaves nothing to free.
    EXPECT_EQ(TX_GetSeqAttribute(id, -1, TX_SEQ_ATTR_REPORT_FILE, &raw), 0);
    EXPECT_STREQ(raw, "run.rpt");
    TX_Free(raw);
    EXPECT_EQ(TXSetSeqText(id, 2, TX_STEP_ATTR_PARAMS, "T1300"), 0);
    EXPECT_EQ(text(2, TX_STEP_ATTR_PARAMS), "T1300");
    // texts(8)
    const std::vector<std::string> eight = {"f.so", "Fn", "s.so", "Setup", "c.so", "Clean", "Name", "Desc"};
    // Slot 6, here "Name", is where the getter returns the step's name, so this set also renames
    // step C.
    EXPECT_EQ(TXSetSeqTexts(id, 3, TX_STEP_ATTR_FUNCS, eight), 0);
    std::vector<std::string> got;
    EXPECT_EQ(TXGetSeqTexts(id, 3, TX_STEP_ATTR_FUNCS, got), 0);
    EXPECT_EQ(got, eight);
    // texts(4)
    ASSERT_EQ(TX_AddPrePostTest(id, "n", "d", "f", "fn", 0, 1), 0);
    // These texts replace those of the function added just above. Setting them with no function in
    // place is refused, as SetterChecksInOrder shows for the post-sequence function.
    const char *four[] = {"pre.so", "PreFn", "Pre", "Before"};
    EXPECT_EQ(TX_SetSeqAttribute(id, -1, TX_SEQ_ATTR_PRE_SEQ_FUNC, four), 0);
    // got still holds the eight step texts, so equality with four texts also shows that the getter
    // replaces the vector's contents and does not append.
    EXPECT_EQ(TXGetSeqTexts(id, -1, TX_SEQ_ATTR_PRE_SEQ_FUNC, got), 0);
    EXPECT_EQ(got, (std::vector<std::string>{"pre.so", "PreFn", "Pre", "Before"}));
    // options
    TXDBInfo info;
    // Fills the whole record first, so the two fields changed next sit on known defaults.
    DBInitOptions(&info);
    info.active = 1;
    std::strcpy(info.testTableName, "results");
    EXPECT_EQ(TX_SetSeqAttribute(id, -1, TX_SEQ_ATTR_DB_INFO, &info), 0);
    TXDBInfo back{};
    EXPECT_EQ(TXGetSeqDBInfo(id, back), 0);
    EXPECT_EQ(back.active, 1);
    EXPECT_STREQ(back.testTableName, "results");
    // The calls above selected steps 1, 2 and 3 by number, and B is still current.
    EXPECT_EQ(current(), 2);
}

// A text that does not exist has three forms: a null pointer from the general getter, a cleared
// present flag from the typed one, and empty strings where several texts are read at once. None of
// them is an error.
TEST_F(Attributes, AbsentTextsAndDefaults) {
    const int id = seq.id();
    // A non-null marker that is only compared, never followed. The getter has to write null over
    // it for the check to pass.
    char *raw = reinterpret_cast<char *>(1);
    EXPECT_EQ(TX_GetSeqAttribute(id, -1, TX_SEQ_ATTR_FILE_NAME, &raw), 0);
    EXPECT_EQ(raw, nullptr); // never saved: none, not an empty text
    std::string value = "x";
    // Starts as true, so only a write by the getter can make the check below succeed.
    bool present = true;
    EXPECT_EQ(TXGetSeqText(id, -1, TX_SEQ_ATTR_DESCRIPTION, value, &present), 0);
    EXPECT_FALSE(present);
    EXPECT_EQ(text(-1, TX_SEQ_ATTR_PRE_SEQ_PARAMS), ""); // no pre-sequence function
    std::vector<std::string> four;
    // Reading a function that was never added succeeds with four empty texts, unlike setting one,
    // which fails.
    EXPECT_EQ(TXGetSeqTexts(id, -1, TX_SEQ_ATTR_UNLOAD_SEQ_FUNC, four), 0);
    EXPECT_EQ(four, std::vector<std::string>(4, ""));

    seq.rec()->dbInfo.reset(); // as while running under a step that suppresses database output
    // Zeroed, so the data source name found afterwards can only come from the getter, which
    // supplies the defaults when the sequence has no options record.
    TXDBInfo info{};
    EXPECT_EQ(TXGetSeqDBInfo(id, info), 0);
    EXPECT_STREQ(info.dataSourceName, "DSN=Station_Samples");
}

TEST_F(Attributes, StepNumberSelectsForTheCallOnly) {
    const int id = seq.id();
    int n = 0;
    // Step 3 is current while this call runs, so the current-step attribute reads 3. With -1
    // nothing is selected and the same attribute reads 2.
    EXPECT_EQ(TX_GetSeqAttribute(id, 3, TX_SEQ_ATTR_CURR_STEP, &n), 0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(TX_GetSeqAttribute(id, -1, TX_SEQ_ATTR_CURR_STEP, &n), 0);
    EXPECT_EQ(n, 2);
    std::vector<std::string> names;
    EXPECT_EQ(TXGetSeqTexts(id, 3, TX_STEP_ATTR_FUNCS, names), 0);
    EXPECT_EQ(names[6], "C");
    EXPECT_EQ(current(), 2);
    // Restored on error too, and the refused value changes nothing.
    EXPECT_EQ(TX_SetSeqAttribute(id, 1, TX_STEP_ATTR_COMPARE_TYPE, 13), TX_ERR_INVALID_PARAM);
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(seq.rec()->step(1)->compareType, TX_COMP_NONE);
    // 12 is accepted where 13 was just refused, which fixes the upper end of the compare types.
    EXPECT_EQ(TX_SetSeqAttribute(id, 1, TX_STEP_ATTR_COMPARE_TYPE, 12), 0);
    // Getter: a number below 1 means the current step.
    EXPECT_EQ(TXGetSeqText(id, 0, TX_STEP_ATTR_DESCRIPTION, names[0]), 0);
    // names[0] only serves as the output string. The step number 0 selected B, so B's description
    // comes back.
    EXPECT_EQ(names[0], "about B");
}

// With three steps, 4 is the first number out of range. It must be refused, not cut back to the
// last step or taken as the current one.
TEST_F(Attributes, StepNumberAboveTheCountChangesNothing) {
    const int id = seq.id();
    // A refused get must not write to the caller's variable, so -1 has to survive.
    short s = -1;
    EXPECT_EQ(TX_GetSeqAttribute(id, 4, TX_STEP_ATTR_RUN_MODE, &s), TX_ERR_STEP_RANGE);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(TX_SetSeqAttribute(id, 4, TX_STEP_ATTR_RUN_MODE, 1), TX_ERR_STEP_RANGE);
    // Looks at all three steps, since a set that fell back to step 2 or 3 would leave its 1 there.
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(seq.rec()->step(n)->runMode, 0);
    EXPECT_EQ(current(), 2);
}

// Several rows hold more than one bad argument, so the code returned shows which check comes
// first: the null pointer, then the unknown sequence, then the attribute number.
TEST_F(Attributes, GetterChecksInOrder) {
    // Every row expects an error, so this one int can stand for the value of any attribute type
    // without being written as the wrong one.
    int v = 0;
    struct Case {
        int seqId, stepNum, attr;
        void *value;
        int expected;
    };
    // Has no steps. A step attribute without a number is then an invalid parameter, the current
    // step number reports that there are no tests, and step 1 is out of range because the count is
    // 0.
    ScopedSequence empty;
    const Case cases[] = {
        {-5, -1, 99, nullptr, TX_ERR_ILLEGAL_POINTER},
        {-5, -1, 99, &v, TX_ERR_NO_SEQUENCE},
        {seq.id(), -1, 99, &v, TX_ERR_INVALID_PARAM},
        {seq.id(), -1, 126, &v, TX_ERR_INVALID_PARAM},
        {seq.id(), -1, 225, &v, TX_ERR_INVALID_PARAM},
        {empty.id(), -1, TX_STEP_ATTR_PARAMS, &v, TX_ERR_INVALID_PARAM},
        {empty.id(), -1, TX_SEQ_ATTR_CURR_STEP, &v, TX_ERR_NO_TESTS},
        {empty.id(), 1, TX_STEP_ATTR_MAX_LOOPS, &v, TX_ERR_STEP_RANGE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TX_GetSeqAttribute(c.seqId, c.stepNum, c.attr, c.value), c.expected) << c.attr;
}

// The setter's order differs from the getter's: the attribute number and a missing step number are
// checked before the sequence. With sequence -5, attribute 300 is an invalid parameter, and only a
// usable sequence attribute gets as far as the unknown sequence.
TEST_F(Attributes, SetterChecksInOrder) {
    const int id = seq.id();
    struct Case {
        int seqId, stepNum, attr, value, expected;
    };
    const Case cases[] = {
        {-5, -1, 300, 0, TX_ERR_INVALID_PARAM},
        {-5, -1, TX_STEP_ATTR_MAX_LOOPS, 0, TX_ERR_INVALID_PARAM}, // step attributes need a number
        {-5, -1, TX_SEQ_ATTR_MODIFIED, 0, TX_ERR_NO_SEQUENCE},
        {id, 9, TX_STEP_ATTR_MAX_LOOPS, 0, TX_ERR_STEP_RANGE},
        {id, 1, TX_STEP_ATTR_RUN_MODE, 4, TX_ERR_INVALID_PARAM},
        {id, 1, TX_STEP_ATTR_RUN_MODE, -1, TX_ERR_INVALID_PARAM},
        {id, 1, TX_STEP_ATTR_IS_GOTO, 1, TX_ERR_READ_ONLY},
        {id, -1, TX_SEQ_ATTR_LEGACY_BINARY, 1, TX_ERR_READ_ONLY},
        {id, -1, TX_SEQ_ATTR_NUM_STEPS, 10, 0}, // no effect
        {id, -1, 124, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TX_SetSeqAttribute(c.seqId, c.stepNum, c.attr, c.value), c.expected) << c.attr;
    // The set of the step count to 10 returned 0, yet the sequence still has its three steps.
    EXPECT_EQ(seq.rec()->stepCount(), 3);
    EXPECT_EQ(TX_SetSeqAttribute(id, 1, TX_STEP_ATTR_PARAMS, static_cast<char *>(nullptr)),
              TX_ERR_ILLEGAL_POINTER);
    // Parameters belong to a function, so they cannot be stored while the sequence has no
    // pre-sequence function.
    EXPECT_EQ(TX_SetSeqAttribute(id, -1, TX_SEQ_ATTR_PRE_SEQ_PARAMS, "x"), TX_ERR_FUNC_MISSING);
    const char *four[] = {"a", "b", "c", "d"};
    EXPECT_EQ(TX_SetSeqAttribute(id, -1, TX_SEQ_ATTR_POST_SEQ_FUNC, four), TX_ERR_FUNC_MISSING);
    // The null sits in slot 6, the step's name. The array is refused and the name still reads "A".
    const char *eight[] = {"a", "b", "c", "d", "e", "f", nullptr, "h"};
    EXPECT_EQ(TX_SetSeqAttribute(id, 1, TX_STEP_ATTR_FUNCS, eight), TX_ERR_ILLEGAL_POINTER);
    EXPECT_EQ(seq.rec()->step(1)->name, "A");
    // Typed helpers refuse an attribute of another type.
    EXPECT_EQ(TXSetSeqInt(id, 1, TX_STEP_ATTR_LOW_LIMIT, 3), TX_ERR_INVALID_PARAM);
    // 3.0 would fit an int exactly; the helper goes by the attribute's type, not by whether the
    // value could be converted.
    EXPECT_EQ(TXSetSeqDouble(id, 1, TX_STEP_ATTR_MAX_LOOPS, 3.0), TX_ERR_INVALID_PARAM);
}

TEST_F(Attributes, SequenceLevelParametersStayApart) {
    const int id = seq.id();
    // The number after the function name picks the slot: 0 adds the pre-sequence function, 1 the
    // load function. Both must exist before their parameters can be set.
    ASSERT_EQ(TX_AddPrePostTest(id, "n", "d", "f", "pre", 0, 1), 0);
    ASSERT_EQ(TX_AddPrePostTest(id, "n", "d", "f", "load", 1, 1), 0);
    EXPECT_EQ(TXSetSeqText(id, -1, TX_SEQ_ATTR_PRE_SEQ_PARAMS, "p"), 0);
    EXPECT_EQ(TXSetSeqText(id, -1, TX_SEQ_ATTR_LOAD_SEQ_PARAMS, "l"), 0);
    EXPECT_EQ(text(-1, TX_SEQ_ATTR_PRE_SEQ_PARAMS), "p");
    EXPECT_EQ(text(-1, TX_SEQ_ATTR_LOAD_SEQ_PARAMS), "l");
    // No unload function was added; its parameters read as empty, untouched by the two texts
    // stored above.
    EXPECT_EQ(text(-1, TX_SEQ_ATTR_UNLOAD_SEQ_PARAMS), "");
}

// The info-code calls take no sequence id and work on the sequence that was looked up last, so the
// lookup must come before them.
TEST_F(Attributes, EngineInfoCodes) {
    ASSERT_NE(TX_FindSequence(seq.id()), nullptr); // the last sequence looked up
    int n = 0;
    // Code 5 reads the number of steps, 3 for this fixture.
    EXPECT_EQ(TX_GetEngineInfo(5, &n), 0);
    EXPECT_EQ(n, 3);
    for (short code : {0, 8, 15, 43})
        EXPECT_EQ(TX_GetEngineInfo(code, &n), TX_ERR_INVALID_PARAM) << code;
    // Code 8 is refused for writing just as it was for reading.
    EXPECT_EQ(TX_SetEngineInfo(8, &n), TX_ERR_INVALID_PARAM);

    short lock = 0;
    // The caller passes the address of a number, and its type must match the attribute: a short
    // here. A text is passed as its own pointer, as with the description below.
    EXPECT_EQ(TX_SetEngineInfo(39, &lock), 0); // 114 report lock, a short
    EXPECT_EQ(seq.rec()->reportLock, 0);
    char desc[] = "Level table";
    EXPECT_EQ(TX_SetEngineInfo(37, desc), 0); // 112 description, the text itself
    EXPECT_EQ(seq.rec()->description.value_or(""), "Level table");
    // Starts away from zero, so the 0.0 read after the refused set shows both that the getter
    // wrote it and that the set stored nothing.
    double low = 2.5;
    EXPECT_EQ(TX_SetEngineInfo(6, &low), TX_ERR_INVALID_PARAM); // step attributes need a step number
    EXPECT_EQ(TX_GetEngineInfo(6, &low), 0);
    EXPECT_EQ(low, 0.0);
    char *params = nullptr;
    // The distance between code and attribute is not the same everywhere: 37 and 39 lie 75 below
    // 112 and 114, but 21 lies 186 below 207. The text returned belongs to the caller.
    EXPECT_EQ(TX_GetEngineInfo(21, &params), 0); // 207 of the current step
    EXPECT_STREQ(params, "");
    TX_Free(params);
}

} // namespace
