// Subsequence steps (records, results, recursion, report and database inheritance) and breakpoints
// in sequence runs, across a subsequence.
#include "run_fixture.h"

#include <cstring>
#include <optional>

namespace runtest {
namespace {

using SubsequenceRun = RunEngineTest;

// Run with a passing step before the call, so the trace can be read by position: indexes 0 to 2
// are the caller's start and its first step, 3 opens the call step, 4 to 7 are the whole pass of
// the subsequence, 8 closes the call step and 9 the caller. The checks below pick events by these
// indexes, so adding a step or an event shifts them all.
TEST_F(SubsequenceRun, StepRecordBecomesThePassRecordOfTheSubsequence) {
    const int sub = NewSequence();
    AddStep(sub, "inner", "FAIL");
    const int top = NewSequence();
    AddStep(top, "before");
    AddSubsequenceStep(top, "call", sub);
    int firstChild = -1;
    // The child is asked for at the call step's closing event, which comes after the subsequence's
    // own end event, so the record already holds what the subsequence produced. The initial -1
    // stays if the lookup finds nothing or the event does not come.
    gShell.answer = [&](const Event &e) {
        if (e.event == TX_EVENT_POST_TEST && e.seqId == top && e.step == 2)
            TX_GetNextResultId(e.resultId, 1, &firstChild);
        return 0;
    };
    int result = -1;
    ASSERT_EQ(TX_RunSeqOrTest(top, TX_RUN_SEQ_ONCE, 1, 1, &result), 0);
    EXPECT_EQ(result, TX_RESULT_FAIL); // the subsequence's FAIL is the step's, which fails the caller
    EXPECT_EQ(gShell.calls, (std::vector<std::string>{"before", "inner"}));
    EXPECT_EQ(Trace(), "3 1 2 1 3 1 2 4 2 4");

    const std::vector<Event> &ev = gShell.events;
    // Bound by reference into the recorded event list, which must not grow or be replaced while
    // these names are in use.
    const Event &callBefore = ev[3], &subPass = ev[4], &inner = ev[6], &callAfter = ev[8];
    EXPECT_EQ(callBefore.seqId, top);
    EXPECT_EQ(callBefore.type, SR_TYPE_TEST);
    EXPECT_EQ(subPass.seqId, sub);
    EXPECT_EQ(subPass.resultId, callBefore.resultId); // the same record, now a sequence record
    EXPECT_EQ(subPass.type, SR_TYPE_SEQUENCE);
    EXPECT_EQ(subPass.step, 2);
    EXPECT_EQ(inner.seqId, sub);
    EXPECT_EQ(inner.step, 1);
    // Counting goes by step started: "before" is 1, the call step 2, "inner" 3.
    EXPECT_EQ(inner.runNumber, 3); // the run counter goes on through the subsequence
    EXPECT_EQ(callAfter.type, SR_TYPE_SEQUENCE);
    EXPECT_EQ(callAfter.result, TX_RESULT_FAIL);
    EXPECT_EQ(callAfter.resultId, callBefore.resultId);
    EXPECT_EQ(firstChild, inner.resultId); // the subsequence's items are the record's children
    // Both fields must return to their idle values. A running flag left at 1 would make the next
    // run of the subsequence fail with the recursion error, as the refusal test below shows.
    EXPECT_EQ(TX_FindSequence(sub)->running, 0);
    EXPECT_EQ(TX_FindSequence(sub)->parentSeq, -1);
}

// The parent link exists just for the duration of the call, so it has to be sampled from inside a
// callback. The start value -99 differs both from the idle -1 and from the id of the caller, so a
// callback that does not fire fails the test too.
TEST_F(SubsequenceRun, ParentSeenByTheSubsequenceWhileItRuns) {
    const int sub = NewSequence();
    AddStep(sub, "inner");
    const int top = NewSequence();
    AddSubsequenceStep(top, "call", sub);
    int parent = -99;
    gShell.answer = [&](const Event &e) {
        if (e.event == TX_EVENT_PRE_TEST && e.seqId == sub)
            parent = TX_FindSequence(sub)->parentSeq;
        return 0;
    };
    ASSERT_EQ(TX_RunSeqOrTest(top, TX_RUN_SEQ_ONCE, 1, 1, nullptr), 0);
    EXPECT_EQ(parent, top);
}

TEST_F(SubsequenceRun, RunningSubsequenceIsRefusedWithoutRecursion) {
    // A sequence that calls itself.
    const int self = NewSequence();
    AddStep(self, "a");
    AddSubsequenceStep(self, "again", self);
    int result = -1;
    // Step "a" runs normally; the second step then finds its target, the sequence itself, already
    // running. The refusal comes back both as the return code of the run and as an ERROR result.
    EXPECT_EQ(TX_RunSeqOrTest(self, TX_RUN_SEQ_ONCE, 1, 1, &result), TX_ERR_RECURSION);
    EXPECT_EQ(result, TX_RESULT_ERROR);
    EXPECT_EQ(gShell.calls, (std::vector<std::string>{"a"}));
    // The refused step still gets its post-test event, so a shell that pairs opening and closing
    // events stays in balance.
    EXPECT_EQ(EventsOf(TX_EVENT_POST_TEST).back().result, TX_RESULT_ERROR);
    EXPECT_STREQ(TX_GetErrorString(TX_ERR_RECURSION),
                 "The sequence is currently running, recursion\nof subsequences is not supported.");
    EXPECT_EQ(TX_FindSequence(self)->running, 0);

    // A subsequence running elsewhere keeps its running flag.
    const int busy = NewSequence();
    AddStep(busy, "never");
    // Setting the flag by hand stands for a run in progress elsewhere, without needing a second
    // thread or a nested run.
    TX_FindSequence(busy)->running = 1;
    const int top = NewSequence();
    AddSubsequenceStep(top, "call", busy);
    // Starting the busy sequence directly is refused in the same way as reaching it through a call
    // step, which the next run tries.
    EXPECT_EQ(TX_RunSeqOrTest(busy, TX_RUN_SEQ_ONCE, 1, 1, &result), TX_ERR_RECURSION);
    TX_RunSeqOrTest(top, TX_RUN_SEQ_ONCE, 1, 1, &result);
    EXPECT_EQ(result, TX_RESULT_ERROR);
    // A refused run must not clear a flag it did not set; otherwise the run that owns the flag
    // would lose its protection against being entered again.
    EXPECT_EQ(TX_FindSequence(busy)->running, 1);
}

TEST_F(SubsequenceRun, SubsequenceThatCannotBeFoundMakesTheStepAnError) {
    const int top = NewSequence();
    // With -1 in place of a sequence id and a file that does not exist, the step has nothing to
    // call. The test asks for a negative return code without fixing which one, and for an ERROR
    // result rather than a skipped or passed step.
    TXStep *call = AddSubsequenceStep(top, "call", -1);
    call->file = "no-such-folder/missing.squ";
    int result = -1;
    EXPECT_LT(TX_RunSeqOrTest(top, TX_RUN_TEST_ONCE, 1, 1, &result), 0);
    EXPECT_EQ(result, TX_RESULT_ERROR);
}

// Two ways for a call step to finish without entering its subsequence: a forced run mode supplies
// the result by itself, and a failing setup function stops the step before the call. In both,
// "inner" must be missing from the recorded calls.
TEST_F(SubsequenceRun, ForcedRunModesAndAFailingSetupRunNoSubsequence) {
    const int sub = NewSequence();
    AddStep(sub, "inner");
    const int top = NewSequence();
    TXStep *call = AddSubsequenceStep(top, "call", sub);
    struct Case {
        short runMode;
        int result;
    };
    for (const Case c :
         {Case{TX_RUNMODE_FORCE_PASS, TX_RESULT_PASS}, Case{TX_RUNMODE_FORCE_FAIL, TX_RESULT_FAIL},
          Case{TX_RUNMODE_FORCE_SKIP, TX_RESULT_SKIP}}) {
        // A fresh shell per case drops the calls recorded so far, so the empty check speaks for
        // this run mode alone.
        gShell = Shell{};
        call->runMode = c.runMode;
        int result = -1;
        ASSERT_EQ(TX_RunSeqOrTest(top, TX_RUN_TEST_ONCE, 1, 1, &result), 0);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(gShell.calls.empty());
    }
    gShell = Shell{};
    call->runMode = TX_RUNMODE_NORMAL;
    // The setup function is bound by pointer as well as by name. Its parameter text "fail" makes
    // it report failure and is also what it records, hence the single entry expected in the calls.
    call->setupFile = kModule;
    call->setupFunction = "ScriptedPrePost";
    call->setupFunc = &ScriptedPrePost;
    call->setupParams = "fail";
    int result = -1;
    EXPECT_EQ(TX_RunSeqOrTest(top, TX_RUN_TEST_ONCE, 1, 1, &result), TX_ERR_SETUP_RUN_TIME);
    EXPECT_EQ(result, TX_RESULT_ERROR);
    EXPECT_EQ(gShell.calls, (std::vector<std::string>{"fail"}));
}

// What the subsequence holds while it runs under each inheritance mode, and that all of it comes back.
TEST_F(SubsequenceRun, ReportAndDatabaseInheritanceLastForTheRunOnly) {
    // A snapshot of the subsequence's settings in mid-run. The report file is optional so that an
    // empty name, which the suppress mode expects, can be told from no name, and the -1 defaults
    // match no expected lock value if the callback is missed.
    struct Seen {
        std::optional<std::string> reportFile;
        short lock = -1;
        short mode = -1;
        bool hasDb = false;
        std::string dsn;
    };
    struct Case {
        short mode;
        Seen expected;
    };
    // Read each row as what the subsequence holds during its run. With the parent mode it takes
    // file, write mode and data source of the caller; suppressed, it has an empty file name, lock
    // 1 and no database record; with its own, "sub.rpt" and "subdsn" stay. Its write mode is not
    // set by the test, so OVERWRITE is what a new sequence starts with.
    const Case cases[] = {
        {TX_INHERIT_PARENT, {std::string("top.rpt"), 0, TX_REPORT_APPEND, true, "topdsn"}},
        {TX_INHERIT_SUPPRESS, {std::string(""), 1, TX_REPORT_OVERWRITE, false, ""}},
        {TX_INHERIT_OWN, {std::string("sub.rpt"), 0, TX_REPORT_OVERWRITE, true, "subdsn"}},
    };
    for (const Case &c : cases) {
        const int sub = NewSequence();
        AddStep(sub, "inner");
        TXSequence *s = TX_FindSequence(sub);
        s->reportFile = "sub.rpt";
        s->reportLock = 0;
        std::strcpy(s->dbInfo->dataSourceName, "subdsn");
        const int top = NewSequence();
        TXSequence *t = TX_FindSequence(top);
        t->reportFile = "top.rpt";
        t->reportLock = 0;
        t->reportMode = TX_REPORT_APPEND;
        std::strcpy(t->dbInfo->dataSourceName, "topdsn");
        TXStep *call = AddSubsequenceStep(top, "call", sub);
        // Report and database have separate mode fields; the test moves both together, so mixed
        // settings are not covered by it.
        call->reportMode = c.mode;
        call->dbMode = c.mode;

        Seen seen;
        gShell.answer = [&](const Event &e) {
            if (e.event == TX_EVENT_PRE_TEST && e.seqId == sub) {
                // The values are copied into strings at once, because the engine puts the original
                // settings back when the subsequence ends. The null check is needed for the
                // suppress mode, where the database record is absent.
                seen = Seen{s->reportFile, s->reportLock, s->reportMode, s->dbInfo != nullptr,
                            s->dbInfo ? s->dbInfo->dataSourceName : ""};
            }
            return 0;
        };
        ASSERT_EQ(TX_RunSeqOrTest(top, TX_RUN_SEQ_ONCE, 1, 1, nullptr), 0) << c.mode;
        EXPECT_EQ(seen.reportFile, c.expected.reportFile) << c.mode;
        EXPECT_EQ(seen.lock, c.expected.lock) << c.mode;
        EXPECT_EQ(seen.mode, c.expected.mode) << c.mode;
        EXPECT_EQ(seen.hasDb, c.expected.hasDb) << c.mode;
        EXPECT_EQ(seen.dsn, c.expected.dsn) << c.mode;
        // Restored afterwards.
        EXPECT_EQ(s->reportFile, std::optional<std::string>("sub.rpt")) << c.mode;
        EXPECT_EQ(s->reportLock, 0) << c.mode;
        EXPECT_EQ(s->reportMode, TX_REPORT_OVERWRITE) << c.mode;
        // An assertion that stops the test, since the next line dereferences the pointer.
        ASSERT_NE(s->dbInfo, nullptr) << c.mode;
        EXPECT_STREQ(s->dbInfo->dataSourceName, "subdsn") << c.mode;
        // The caller must still have its own database record after lending it to the subsequence
        // under the parent mode.
        EXPECT_STREQ(t->dbInfo->dataSourceName, "topdsn") << c.mode;
    }
}

using Breakpoints = RunEngineTest;

// A caller A (a1, call B, a3) and a subsequence B (b1 with a breakpoint, b2). The breakpoint callback
// answers with a new break mode; the breaks are listed as "sequence:step".
struct BreakCase {
    // One row per answer given at a break: the label becomes the test's name, then come the mode
    // set in the callback, the expected breaks and calls as space-separated text, and the result
    // of the caller.
    const char *what;
    int modeAtBreak;
    const char *breaks;
    const char *calls;
    int result;
};

class BreakpointModes : public RunEngineTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakpointModes, AcrossASubsequence) {
    const BreakCase &c = GetParam();
    // B is created first because the call step in A needs its id.
    const int b = NewSequence();
    AddStep(b, "b1")->breakpoint = 1;
    AddStep(b, "b2");
    const int a = NewSequence();
    AddStep(a, "a1");
    AddSubsequenceStep(a, "call", b);
    AddStep(a, "a3");
    std::string breaks;
    gShell.answer = [&](const Event &e) {
        if (e.event != TX_EVENT_BREAKPOINT)
            return 0;
        breaks +=
            (breaks.empty() ? "" : " ") + std::string(e.seqId == a ? "A:" : "B:") + std::to_string(e.step);
        // The mode is set again at each break, so a row describes an operator who gives the same
        // answer every time. In the "step over" row that happens at B:1, B:2 and A:3.
        tx::SetEngineAttribute(TX_ATTR_BREAKPOINT_MODE, c.modeAtBreak);
        return 0;
    };
    int result = -1;
    // Zero is expected even for the terminate row: ending the run through the break mode shows up
    // in the result, whereas a negative answer from the callback becomes the return code, as the
    // test below checks.
    ASSERT_EQ(TX_RunSeqOrTest(a, TX_RUN_SEQ_ONCE, 1, 1, &result), 0);
    EXPECT_EQ(breaks, c.breaks);
    std::string calls;
    for (const std::string &name : gShell.calls)
        calls += (calls.empty() ? "" : " ") + name;
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(result, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Run, BreakpointModes,
    ::testing::Values(
        // Step over in B breaks at B's next step; when B ends the mode becomes step into.
        BreakCase{"step over", TX_BREAK_STEP_OVER, "B:1 B:2 A:3", "a1 b1 b2 a3", TX_RESULT_PASS},
        // Step out of B: no break in B, the caller's next step breaks.
        BreakCase{"step out", TX_BREAK_STEP_OUT, "B:1 A:3", "a1 b1 b2 a3", TX_RESULT_PASS},
        BreakCase{"step into", TX_BREAK_STEP_INTO, "B:1 B:2 A:3", "a1 b1 b2 a3", TX_RESULT_PASS},
        BreakCase{"continue", TX_BREAK_CONTINUE, "B:1", "a1 b1 b2 a3", TX_RESULT_PASS},
        // Terminate: b1 does not run, B and with it the call step and A end as ERROR.
        BreakCase{"terminate", TX_BREAK_TERMINATE, "B:1", "a1", TX_RESULT_ERROR}),
    [](const ::testing::TestParamInfo<BreakCase> &info) {
        // GoogleTest accepts just letters, digits and underscores in a parameter name, so "step
        // over" has to become "step_over". The labels must also stay distinct.
        std::string name = info.param.what;
        for (char &ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST_F(Breakpoints, NegativeAnswerEndsTheRunAndBreakOnStartBreaksAtTheFirstStep) {
    const int seq = NewSequence();
    AddStep(seq, "a");
    AddStep(seq, "b");
    ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_BREAK_ON_START, 1), 0);
    // The callback's -5 travels unchanged to the return value of the run. The trace ends at the
    // break, with no step event and no closing sequence event after it, yet the running flag is
    // cleared.
    gShell.answer = [](const Event &e) { return e.event == TX_EVENT_BREAKPOINT ? -5 : 0; };
    int result = -1;
    EXPECT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result), -5);
    EXPECT_EQ(Trace(), "3 10");
    EXPECT_EQ(result, TX_RESULT_ERROR);
    EXPECT_TRUE(gShell.calls.empty());
    EXPECT_EQ(TX_FindSequence(seq)->running, 0);
}

TEST_F(Breakpoints, AbortSetAtABreakStopsTheSequenceAndAMovedStepGoesOnFromThere) {
    const int seq = NewSequence();
    AddStep(seq, "a")->breakpoint = 1;
    AddStep(seq, "b");
    AddStep(seq, "c");
    // Moving the current step while "a" is held at its breakpoint replaces the step about to run:
    // "a" and "b" are passed over and the first post-test event already belongs to step 3.
    gShell.answer = [&](const Event &e) {
        if (e.event == TX_EVENT_BREAKPOINT)
            TX_SetCurrTest(seq, 3); // the operator moves on to step 3
        return 0;
    };
    int result = -1;
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result), 0);
    EXPECT_EQ(gShell.calls, (std::vector<std::string>{"c"}));
    EXPECT_EQ(EventsOf(TX_EVENT_POST_TEST).at(0).step, 3);

    // Replacing the shell also removes the callback that moved the step, so the second run breaks
    // at "a" again and meets just the abort. That run returns 0 and carries the abort in its
    // result.
    gShell = Shell{};
    gShell.answer = [](const Event &e) {
        if (e.event == TX_EVENT_BREAKPOINT)
            gShell.abortFlag = 2;
        return 0;
    };
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result), 0);
    EXPECT_TRUE(gShell.calls.empty());
    EXPECT_EQ(result, TX_RESULT_ERROR);
}

} // namespace
} // namespace runtest
