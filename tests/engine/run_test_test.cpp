// Running one step's functions and judging the result against the step's limits.
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using enginetest::ScopedRecords;
using enginetest::ScopedSequence;

// What the bound functions do, set by each test.
struct Script {
    // An empty member is allowed: the bound function then merely logs its call, and setup and
    // cleanup return 1, which the engine takes as success. A return of 0 is a failure.
    std::function<void(TXTestData *, TXTestError *)> test;
    std::function<int(char *, TXTestData *, TXTestError *)> setup;
    std::function<int(char *, TXTestData *, TXTestError *)> cleanup;
    std::vector<std::string> calls; // "setup", "test", "cleanup" in call order
};
// The engine calls plain function pointers that carry no reference to the fixture, so the script
// is reached through this global. It is set for the duration of one RunTest case; calling the
// bound functions outside that would dereference null.
Script *gScript = nullptr;

void TestFn(TXTestData *d, TXTestError *e) {
    gScript->calls.push_back("test");
    if (gScript->test)
        gScript->test(d, e);
}
// The call is logged before the script runs, so a function that reports failure still shows up in
// the list of calls.
int SetupFn(char *p, TXTestData *d, TXTestError *e) {
    gScript->calls.push_back("setup");
    return gScript->setup ? gScript->setup(p, d, e) : 1;
}
int CleanupFn(char *p, TXTestData *d, TXTestError *e) {
    gScript->calls.push_back("cleanup");
    return gScript->cleanup ? gScript->cleanup(p, d, e) : 1;
}

// Each case gets its own script, sequence and pair of records. The script has to be published
// before a step runs, which SetUp does, and a case changes behaviour by filling in script members
// rather than by binding other functions.
class RunTest : public ::testing::Test {
  protected:
    void SetUp() override { gScript = &script; }
    void TearDown() override { gScript = nullptr; }

    // A bound test step with setup and cleanup.
    TXStep *boundStep(short compareType = TX_COMP_NONE, double low = 0.0, double high = 0.0) {
        // The file names given here come back in the error texts checked below, for example
        // "SetupFn (in file pre.so)". The pointers assigned next lead to functions of this test
        // program, so the step is bound without loading those modules.
        TXStep *step = seq.addStep("Step", "pre.so", "post.so");
        step->testFunc = TestFn;
        step->setupFunc = SetupFn;
        step->cleanupFunc = CleanupFn;
        step->compareType = compareType;
        step->lowLimit = low;
        step->highLimit = high;
        return step;
    }
    int run() { return TX_RunTest(seq.id(), &rec.data, &rec.err, &funcFailed); }

    Script script;
    ScopedSequence seq;
    ScopedRecords rec;
    // Starts at -1 so that a 0 or 1 found after a run must have been written by the engine.
    int funcFailed = -1;
};

// One row of the comparison table. Types with a single limit use the low one, so their rows leave
// the high limit at 0.
struct CompareCase {
    short type;
    double low, high;
    int testResult; // what the test function sets (PASS = the preset)
    double measurement;
    int expected;
};

TEST_F(RunTest, ComparisonTypesAtTheirBoundaries) {
    const int P = TX_RESULT_PASS, F = TX_RESULT_FAIL, E = TX_RESULT_ERROR;
    const double NaN = std::nan("");
    // Rows come in pairs around a boundary. EQ against 0.0 accepts 5e-9 and rejects 2e-8, while
    // NEQ already treats 3.0000000001 and 3.0 as different, so the two are not exact opposites;
    // with a NaN both fail. LOG and NONE turn a FAIL from the test into PASS, but LOG leaves ERROR
    // alone, and BOOL passes the test's own result through.
    const CompareCase cases[] = {
        {TX_COMP_EQ, 0.0, 0, P, 5e-9, P},
        {TX_COMP_EQ, 0.0, 0, P, 2e-8, F},
        {TX_COMP_EQ, 1000.0, 0, P, 1000.000001, F}, // relative 1e-9, absolute 1e-6
        {TX_COMP_EQ, 1e-9, 0, P, 1e-9, P},
        {TX_COMP_EQ, 1.0, 0, F, 1.0, F}, // a FAIL result stays failed under a numeric comparison
        {TX_COMP_NEQ, 3.0, 0, P, 3.0, F},
        {TX_COMP_NEQ, 3.0, 0, P, 3.0000000001, P},
        {TX_COMP_GT, 1.0, 0, P, 1.0, F},
        {TX_COMP_GT, 1.0, 0, P, 1.0001, P},
        {TX_COMP_GE, 1.0, 0, P, 1.0, P},
        {TX_COMP_GE, 1.0, 0, P, 0.999, F},
        {TX_COMP_LT, 1.0, 0, P, 1.0, F},
        {TX_COMP_LT, 1.0, 0, P, 0.5, P},
        {TX_COMP_LE, 1.0, 0, P, 1.0, P},
        {TX_COMP_LE, 1.0, 0, P, 1.01, F},
        {TX_COMP_GTLT, 1.0, 2.0, P, 1.0, F},
        {TX_COMP_GTLT, 1.0, 2.0, P, 1.5, P},
        {TX_COMP_GTLT, 1.0, 2.0, P, 2.0, F},
        {TX_COMP_GELE, 1.0, 2.0, P, 1.0, P},
        {TX_COMP_GELE, 1.0, 2.0, P, 2.0, P},
        {TX_COMP_GELE, 1.0, 2.0, P, 2.1, F},
        {TX_COMP_GELE, 1.0, 2.0, P, 0.0, F}, // a test that sets nothing measures 0.0
        {TX_COMP_GELE, -1.0, 1.0, P, 0.0, P},
        {TX_COMP_GTLE, 1.0, 2.0, P, 1.0, F},
        {TX_COMP_GTLE, 1.0, 2.0, P, 2.0, P},
        {TX_COMP_GELT, 1.0, 2.0, P, 1.0, P},
        {TX_COMP_GELT, 1.0, 2.0, P, 2.0, F},
        {TX_COMP_BOOL, 0, 0, P, 0.0, P},
        {TX_COMP_BOOL, 0, 0, F, 0.0, F},
        {TX_COMP_BOOL, 0, 0, E, 0.0, E},
        {TX_COMP_LOG, 0, 0, F, 0.0, P},
        {TX_COMP_LOG, 0, 0, E, 0.0, E},
        {TX_COMP_NONE, 0, 0, F, 0.0, P},
        {TX_COMP_NONE, 0, 0, P, 123.0, P},
        // A measurement that is not a number satisfies no numeric comparison; the comparisons
        // without limits do not look at it.
        {TX_COMP_EQ, 0.0, 0, P, NaN, F},
        {TX_COMP_NEQ, 3.0, 0, P, NaN, F},
        {TX_COMP_GT, 1.0, 0, P, NaN, F},
        {TX_COMP_GE, 1.0, 0, P, NaN, F},
        {TX_COMP_LT, 1.0, 0, P, NaN, F},
        {TX_COMP_LE, 1.0, 0, P, NaN, F},
        {TX_COMP_GTLT, 1.0, 2.0, P, NaN, F},
        {TX_COMP_GELE, 1.0, 2.0, P, NaN, F},
        {TX_COMP_GTLE, 1.0, 2.0, P, NaN, F},
        {TX_COMP_GELT, 1.0, 2.0, P, NaN, F},
        {TX_COMP_GELE, NaN, 2.0, P, 1.0, F}, // nor does a limit that is not a number
        {TX_COMP_NEQ, NaN, 0, P, 1.0, F},
        {TX_COMP_BOOL, 0, 0, P, NaN, P},
        {TX_COMP_LOG, 0, 0, F, NaN, P},
        {TX_COMP_NONE, 0, 0, P, NaN, P},
    };
    TXStep *step = boundStep();
    for (const CompareCase &c : cases) {
        step->compareType = c.type;
        step->lowLimit = c.low;
        step->highLimit = c.high;
        // Capturing the row by reference is sound because it refers to an element of the array,
        // which outlives the run below.
        script.test = [&c](TXTestData *d, TXTestError *) {
            d->result = c.testResult;
            d->measurement = c.measurement;
        };
        // Texts are freed before the record is initialised, since initialising first would lose
        // track of what it still owns. The reset also brings back the preset PASS, without which a
        // FAIL from one row would carry into the next.
        TX_FreeTestDataTexts(&rec.data);
        TX_InitTestData(&rec.data);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(rec.data.result, c.expected) << TX_GetCompareTypeWord(c.type) << " low " << c.low
                                               << " high " << c.high << " m " << c.measurement;
    }
}

TEST_F(RunTest, CallsInOrderWithParametersAndModuleTexts) {
    TXStep *step = boundStep(TX_COMP_BOOL);
    step->params = "T1300";
    step->setupParams = "pre-params";
    step->file = "/opt/station/mods/cal.so";
    std::string seenSetupParams, seenInput, seenDir, seenFile;
    // The callbacks copy what they are given into strings of the test, because the module texts
    // are gone from the record once the run returns.
    script.setup = [&](char *p, TXTestData *, TXTestError *) {
        seenSetupParams = p;
        return 1;
    };
    script.test = [&](TXTestData *d, TXTestError *) {
        seenInput = d->inputBuffer;
        seenDir = d->moduleDir;
        seenFile = d->moduleFile;
        // Memory for the output comes from the allocator handed over in the record, so whoever
        // frees the record's texts can release it. Four bytes hold "out" and its terminator.
        d->outputBuffer = static_cast<char *>(d->mallocFn(4));
        std::strcpy(d->outputBuffer, "out");
    };
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(script.calls, (std::vector<std::string>{"setup", "test", "cleanup"}));
    EXPECT_EQ(seenSetupParams, "pre-params");
    EXPECT_EQ(seenInput, "T1300");
    // The file path is split after its last separator, and the directory part keeps that
    // separator: "/opt/station/mods/" and "cal.so" join back to the original.
    EXPECT_EQ(seenDir, "/opt/station/mods/");
    EXPECT_EQ(seenFile, "cal.so");
    // Directory and file name are lent to the functions for the run and taken back afterwards,
    // whereas the output buffer stays in the record for the caller.
    EXPECT_EQ(rec.data.moduleDir, nullptr);
    EXPECT_EQ(rec.data.moduleFile, nullptr);
    EXPECT_STREQ(rec.data.outputBuffer, "out");
    EXPECT_EQ(rec.data.result, TX_RESULT_PASS);
    EXPECT_EQ(funcFailed, 0);

    // A function that writes into the module texts changes them for its own call only.
    script.test = [&](TXTestData *d, TXTestError *) {
        d->moduleDir[0] = 'X';
        d->moduleFile[0] = 'Y';
    };
    ASSERT_EQ(run(), 0);
    // The run before turned its texts into "Xopt/station/mods/" and "Yal.so"; this one has to see
    // the step's real path again.
    script.test = [&](TXTestData *d, TXTestError *) {
        seenDir = d->moduleDir;
        seenFile = d->moduleFile;
    };
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(seenDir, "/opt/station/mods/");
    EXPECT_EQ(seenFile, "cal.so");
}

TEST_F(RunTest, LimitsAreReadAfterTheTestCall) {
    TXStep *step = boundStep(TX_COMP_NONE);
    // The test function changes its own step from no comparison to GE 5.0 and measures 4.0. Limits
    // read at entry would give PASS; read after the call, 4.0 fails against 5.0.
    script.test = [step](TXTestData *d, TXTestError *) {
        step->compareType = TX_COMP_GE;
        step->lowLimit = 5.0;
        d->measurement = 4.0;
    };
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(rec.data.result, TX_RESULT_FAIL);
}

TEST_F(RunTest, StepTakenAtEntryEvenWhenTheCurrentStepMoves) {
    TXStep *first = boundStep(TX_COMP_GE, 1.0);
    TXStep *second = seq.addStep("Other");
    // The second step has no comparison, so it would let the measurement 0.0 pass. A FAIL
    // therefore proves that the first step's limit was used.
    second->compareType = TX_COMP_NONE;
    ASSERT_EQ(TX_SetCurrTest(seq.id(), 1), 0);
    script.test = [this](TXTestData *d, TXTestError *) {
        // Moves the current step while the first one is in the middle of its cycle. Its cleanup
        // must still follow, as the call list confirms, so the engine has to hold on to the step
        // it started with.
        TX_SetCurrTest(seq.id(), 2); // as an event callback might
        d->measurement = 0.0;
    };
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(rec.data.result, TX_RESULT_FAIL); // judged by the first step's GE 1.0
    EXPECT_EQ(script.calls, (std::vector<std::string>{"setup", "test", "cleanup"}));
    (void)first;
}

// A failed setup ends the cycle at once: neither the test nor the cleanup is called. A setup
// function that acquires something and then returns 0 must therefore release it itself.
TEST_F(RunTest, SetupReturningZeroEndsTheStep) {
    boundStep(TX_COMP_BOOL);
    script.setup = [](char *, TXTestData *, TXTestError *) { return 0; };
    EXPECT_EQ(run(), TX_ERR_SETUP_RUN_TIME);
    EXPECT_EQ(rec.err.errorLocation, TX_ERRLOC_SETUP);
    EXPECT_EQ(rec.data.result, TX_RESULT_ERROR);
    EXPECT_EQ(funcFailed, 1);
    EXPECT_EQ(script.calls, std::vector<std::string>{"setup"});
    EXPECT_STREQ(TX_GetErrorString(TX_ERR_SETUP_RUN_TIME),
                 "Run time error in setup function SetupFn (in file pre.so).");
}

TEST_F(RunTest, SetupJudgingTheStepSkipsTheTest) {
    boundStep(TX_COMP_NONE);
    // Setup decides the step by changing the result from its preset. The test call is then left
    // out, cleanup still runs, and the comparison type NONE does not turn the SKIP into a PASS.
    script.setup = [](char *, TXTestData *d, TXTestError *) {
        d->result = TX_RESULT_SKIP;
        return 1;
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(rec.data.result, TX_RESULT_SKIP);
    EXPECT_EQ(script.calls, (std::vector<std::string>{"setup", "cleanup"}));
}

// The test itself passes here, so the ERROR comes from cleanup alone: a failure there replaces a
// result that was already good.
TEST_F(RunTest, CleanupFailureMakesError) {
    boundStep(TX_COMP_BOOL);
    script.cleanup = [](char *, TXTestData *, TXTestError *) { return 0; };
    EXPECT_EQ(run(), TX_ERR_CLEANUP_RUN_TIME);
    EXPECT_EQ(rec.err.errorLocation, TX_ERRLOC_CLEANUP);
    EXPECT_EQ(rec.data.result, TX_RESULT_ERROR);
    EXPECT_EQ(funcFailed, 1);
}

TEST_F(RunTest, ErrorFlagOneFailsTheStepAndStillCleansUp) {
    // Type NONE would turn an ordinary FAIL result into PASS, so the FAIL expected here has to
    // come from the error flag. The run still returns 0, because an error reported by the test
    // counts as an outcome of the step and not as a failure to run it.
    boundStep(TX_COMP_NONE);
    script.test = [](TXTestData *, TXTestError *e) { e->errorFlag = 1; };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(rec.data.result, TX_RESULT_FAIL);
    EXPECT_EQ(rec.err.errorLocation, TX_ERRLOC_TEST);
    EXPECT_EQ(script.calls.back(), "cleanup");
    EXPECT_STREQ(TX_GetErrorString(TX_ERR_TEST_RUN_TIME), "Run Time Error in test StepFn (in file tests.so)");
}

TEST_F(RunTest, ErrorFlagTwoIsNoRunTimeErrorButFails) {
    boundStep(TX_COMP_NONE);
    // A flag other than 1 fails the step too, but the error location keeps its UNKNOWN value,
    // which is how a caller tells it from a run-time error.
    script.test = [](TXTestData *, TXTestError *e) { e->errorFlag = 2; };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(rec.data.result, TX_RESULT_FAIL);
    EXPECT_EQ(rec.err.errorLocation, TX_ERRLOC_UNKNOWN);
}

TEST_F(RunTest, ForceModesCallNothing) {
    TXStep *step = boundStep(TX_COMP_BOOL);
    const std::pair<short, int> modes[] = {{TX_RUNMODE_FORCE_PASS, TX_RESULT_PASS},
                                           {TX_RUNMODE_FORCE_FAIL, TX_RESULT_FAIL},
                                           {TX_RUNMODE_FORCE_SKIP, TX_RESULT_SKIP}};
    for (const auto &[mode, result] : modes) {
        step->runMode = mode;
        // Starting from ERROR makes sure each forced result is really written and not simply left
        // over from the preset or from the previous mode.
        rec.data.result = TX_RESULT_ERROR;
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(rec.data.result, result);
    }
    EXPECT_TRUE(script.calls.empty());
}

TEST_F(RunTest, UnboundFunctions) {
    TXStep *step = boundStep(TX_COMP_BOOL);
    // A missing test function is reported with the function and module names filled into the text,
    // and the step ends as ERROR.
    step->testFunc = nullptr;
    EXPECT_EQ(run(), TX_ERR_TEST_NOT_LOADED);
    EXPECT_EQ(rec.data.result, TX_RESULT_ERROR);
    EXPECT_STREQ(TX_GetErrorString(TX_ERR_TEST_NOT_LOADED), "Test StepFn (from tests.so) is not loaded.");

    step->testFunc = TestFn;
    step->cleanupFunc = nullptr;
    // The first run left ERROR in the record. Starting afresh ties the ERROR checked next to the
    // missing cleanup function.
    TX_FreeTestDataTexts(&rec.data);
    TX_InitTestData(&rec.data);
    EXPECT_EQ(run(), TX_ERR_CLEANUP_NOT_LOADED);
    EXPECT_EQ(rec.data.result, TX_RESULT_ERROR);
    EXPECT_STREQ(TX_GetErrorString(TX_ERR_CLEANUP_NOT_LOADED),
                 "Cleanup function CleanupFn (from post.so) is not loaded.");

    // Setup and cleanup are now both unbound. The setup error is the one reported, and nothing is
    // called, so the cycle stops at the first function it cannot run.
    step->setupFunc = nullptr;
    script.calls.clear();
    EXPECT_EQ(run(), TX_ERR_SETUP_NOT_LOADED);
    EXPECT_TRUE(script.calls.empty());
}

// Each refusal has its own code: a null data record, an unknown sequence id, a comparison type
// outside the accepted set, and a sequence without steps. The final check on the call list shows
// that all of them are found before setup runs, so a refused step has no side effects.
TEST_F(RunTest, RefusesBadInput) {
    TXStep *step = boundStep(TX_COMP_BOOL);
    EXPECT_EQ(TX_RunTest(seq.id(), nullptr, &rec.err, &funcFailed), TX_ERR_ILLEGAL_POINTER);
    EXPECT_EQ(TX_RunTest(-3, &rec.data, &rec.err, &funcFailed), TX_ERR_NO_SEQUENCE);
    // The run refuses type 13, although the function that writes limit texts accepts the same
    // value and renders it as "{NONE}".
    step->compareType = 13;
    EXPECT_EQ(run(), TX_ERR_LIMIT_SPEC);
    EXPECT_STREQ(TX_GetErrorString(TX_ERR_LIMIT_SPEC), "Invalid limit specification for test Step.");
    ScopedSequence empty;
    EXPECT_EQ(TX_RunTest(empty.id(), &rec.data, &rec.err, &funcFailed), TX_ERR_NO_TESTS);
    EXPECT_TRUE(script.calls.empty());
}

TEST_F(RunTest, RepeatRunsTheWholeCycleAgain) {
    boundStep(TX_COMP_BOOL);
    int cycles = 0;
    // The first two calls ask for a repeat and the third sets nothing. It can end as PASS only if
    // the result is put back to its preset before each cycle; otherwise the old REPEAT would still
    // be there.
    script.test = [&cycles](TXTestData *d, TXTestError *) {
        if (++cycles < 3)
            d->result = TX_RESULT_REPEAT;
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(rec.data.result, TX_RESULT_PASS);
    // Three cycles of setup, test and cleanup make nine calls, so a repeat does not go back to the
    // test function alone.
    EXPECT_EQ(script.calls.size(), 9u);
}

TEST_F(RunTest, RepeatFromCleanupThenNothingEndsWithPass) {
    boundStep(TX_COMP_BOOL);
    int cleanups = 0;
    // Cleanup can ask for a repeat as well, after the test has already been judged. The second
    // cleanup leaves the result alone, and the fresh cycle's PASS stands.
    script.cleanup = [&cleanups](char *, TXTestData *d, TXTestError *) {
        if (++cleanups == 1)
            d->result = TX_RESULT_REPEAT;
        return 1;
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(rec.data.result, TX_RESULT_PASS);
    EXPECT_EQ(cleanups, 2);
}

TEST_F(RunTest, GotoStepPassesWithoutATestCall) {
    // Two things would spoil an ordinary step here: the unbound test function, and a measurement
    // of 0.0 against GE 5.0. A goto step is subject to neither check but still runs its setup and
    // cleanup.
    TXStep *step = boundStep(TX_COMP_GE, 5.0);
    step->kind = TX_STEP_GOTO;
    step->testFunc = nullptr;
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(rec.data.result, TX_RESULT_PASS);
    EXPECT_EQ(script.calls, (std::vector<std::string>{"setup", "cleanup"}));
}

// The two halves can be run separately, and each reports its failure through the return code and
// its own flag argument. The test function must be missing from the calls.
TEST_F(RunTest, PreAndPostTestRunOnlyTheirFunction) {
    boundStep(TX_COMP_BOOL);
    int failed = -1;
    EXPECT_EQ(TX_RunPreTest(seq.id(), &rec.data, &rec.err, &failed), 0);
    EXPECT_EQ(failed, 0);
    script.cleanup = [](char *, TXTestData *, TXTestError *) { return 0; };
    EXPECT_EQ(TX_RunPostTest(seq.id(), &rec.data, &rec.err, &failed), TX_ERR_CLEANUP_RUN_TIME);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(script.calls, (std::vector<std::string>{"setup", "cleanup"}));
}

// A slot is chosen by two flags: load or run level, and before or after. The flag code is expected
// when the function sets the error flag, the zero code when it returns 0; both share one error
// location.
struct SlotCase {
    int isLoad, isPre;
    int location, flagCode, zeroCode;
};

// Every slot goes through the same stages: empty, registered but unbound, successful, returning 0,
// and setting the error flag. An empty slot is no error, while a registered function without a
// pointer is.
TEST_F(RunTest, SequenceLevelFunctionsCodesAndLocations) {
    const SlotCase slots[] = {
        {1, 1, TX_ERRLOC_LOAD_SETUP, TX_ERR_LOAD_SETUP_RUN_TIME, TX_ERR_LOAD_SETUP_FAILED},
        {0, 1, TX_ERRLOC_SEQ_SETUP, TX_ERR_SEQ_SETUP_RUN_TIME, TX_ERR_SEQ_SETUP_FAILED},
        {0, 0, TX_ERRLOC_SEQ_CLEANUP, TX_ERR_SEQ_CLEANUP_RUN_TIME, TX_ERR_SEQ_CLEANUP_FAILED},
        {1, 0, TX_ERRLOC_UNLOAD_CLEANUP, TX_ERR_UNLOAD_CLEANUP_RUN_TIME, TX_ERR_UNLOAD_CLEANUP_FAILED},
    };
    for (const SlotCase &s : slots) {
        SCOPED_TRACE(std::to_string(s.isLoad) + std::to_string(s.isPre));
        TX_InitTestError(&rec.err);
        EXPECT_EQ(TX_RunPrePostTest(seq.id(), &rec.data, &rec.err, s.isLoad, s.isPre), 0); // empty slot
        ASSERT_EQ(TX_AddPrePostTest(seq.id(), "n", "d", "seq.so", "SeqFn", s.isLoad, s.isPre), 0);
        // A borrowed pointer: the slot keeps ownership, so it is valid as long as the slot holds
        // this record.
        TXStep *fnRec = seq.rec()->prePostSlot(s.isLoad, s.isPre).get();
        EXPECT_EQ(TX_RunPrePostTest(seq.id(), &rec.data, &rec.err, s.isLoad, s.isPre),
                  TX_ERR_TEST_NOT_LOADED);
        (s.isPre ? fnRec->setupFunc : fnRec->cleanupFunc) = s.isPre ? SetupFn : CleanupFn;
        fnRec->params = "P";

        std::string seen;
        auto fn = [&seen](char *p, TXTestData *, TXTestError *) {
            seen = p;
            return 1;
        };
        // Both script members get the same function, so the loop need not care whether the slot is
        // bound to the setup or the cleanup entry.
        script.setup = script.cleanup = fn;
        EXPECT_EQ(TX_RunPrePostTest(seq.id(), &rec.data, &rec.err, s.isLoad, s.isPre), 0);
        EXPECT_EQ(seen, "P");
        // The parameter text reaches the function as its argument and is left in the input buffer
        // of the data record as well.
        EXPECT_STREQ(rec.data.inputBuffer, "P");

        script.setup = script.cleanup = [](char *, TXTestData *, TXTestError *) { return 0; };
        // Clearing the error record before each failing call means the location checked next was
        // written by that call.
        TX_InitTestError(&rec.err);
        EXPECT_EQ(TX_RunPrePostTest(seq.id(), &rec.data, &rec.err, s.isLoad, s.isPre), s.zeroCode);
        EXPECT_EQ(rec.err.errorLocation, s.location);

        script.setup = script.cleanup = [](char *, TXTestData *, TXTestError *e) {
            e->errorFlag = 1;
            return 1;
        };
        TX_InitTestError(&rec.err);
        EXPECT_EQ(TX_RunPrePostTest(seq.id(), &rec.data, &rec.err, s.isLoad, s.isPre), s.flagCode);
        EXPECT_EQ(rec.err.errorLocation, s.location);
    }
    EXPECT_STREQ(TX_GetErrorString(TX_ERR_LOAD_SETUP_RUN_TIME),
                 "Run time error in load-sequence setup function SeqFn (in file seq.so).");
    EXPECT_STREQ(TX_GetErrorString(TX_ERR_SEQ_SETUP_FAILED), "Sequence setup function failed.");
}

TEST(LimitText, EachComparisonType) {
    struct Case {
        short type;
        double low, high;
        const char *text;
    };
    // Types with one limit print the low one, types with a range print both, and BOOL, LOG and
    // NONE drop the limits given. Numbers use the shortest form that keeps their value, so -3 has
    // no decimals and the largest double keeps all 17 digits. Types outside the known set read as
    // NONE.
    const Case cases[] = {
        {TX_COMP_EQ, 1.5, 0, "{EQ(==),1.5}"},
        {TX_COMP_LE, -3, 0, "{LE(<=),-3}"},
        {TX_COMP_GELE, 1, 2, "{GELE(>= && <=),1,2}"},
        {TX_COMP_GTLT, -0.001, 1e300, "{GTLT(> && <),-0.001,1e+300}"},
        {TX_COMP_GELT, 1e-300, -1.7976931348623157e308, "{GELT(>= && <),1e-300,-1.7976931348623157e+308}"},
        {TX_COMP_BOOL, 1, 2, "{BOOL}"},
        {TX_COMP_LOG, 1, 2, "{LOG}"},
        {TX_COMP_NONE, 1, 2, "{NONE}"},
        {13, 1, 2, "{NONE}"},
        {-1, 1, 2, "{NONE}"},
    };
    for (const Case &c : cases) {
        // The function is given no buffer size, so the caller has to provide room for the longest
        // text; the GELT row with two long limits takes under 50 characters.
        char out[256];
        TX_GenerateCompareTypeString(c.type, c.low, c.high, out);
        EXPECT_STREQ(out, c.text);
    }
}

TEST(ModuleDir, AbsoluteRelativeAndBareNames) {
    // Copies the returned text before releasing it with the engine's own free function. A null
    // result becomes "(null)", so it shows up as a failed comparison instead of a crash.
    auto dir = [](const char *file) {
        char *d = TX_GetModuleDir(file);
        std::string s = d ? d : "(null)";
        TX_Free(d);
        return s;
    };
    // Backslash paths are split on whatever platform the test runs.
    EXPECT_EQ(dir("C:\\ATE\\mods\\cal.obj"), "C:\\ATE\\mods\\");
    EXPECT_EQ(dir("/opt/mods/cal.so"), "/opt/mods/");
    const auto cwd = std::filesystem::current_path();
    // An existing relative directory is resolved to its full path, which here has no separator at
    // the end. One that does not exist comes back as written, separator included.
    EXPECT_EQ(dir("./cal.so"), std::filesystem::canonical(cwd).string());
    EXPECT_EQ(dir("./no-such-dir/cal.so"), "./no-such-dir/");
    // Resolving a relative path must leave the working directory of the process as it was.
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    // Where a bare name leads depends on the machine, so the test asks just for some existing
    // directory.
    const std::string bare = dir("cal.so");
    EXPECT_FALSE(bare.empty());
    EXPECT_TRUE(std::filesystem::is_directory(bare)) << bare;
}

} // namespace
