// Sequence runs: events and records, loops, Stop, gotos, fails-sequence, stop-on-fail, the callbacks'
// return values, the pre- and post-sequence functions, abort and loop modes.
#include "run_fixture.h"

namespace runtest {
namespace {

using SequenceRun = RunEngineTest;

TEST_F(SequenceRun, ThreePassingStepsRaiseTheirEventsWithReadableRecords) {
    const int seq = NewSequence();
    AddStep(seq, "a");
    AddStep(seq, "b");
    AddStep(seq, "c");
    int result = -1;
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result), 0);
    EXPECT_EQ(result, TX_RESULT_PASS);
    // Codes 3 and 4 are the events before and after the sequence, 1 and 2 those before and after a
    // step, so three steps put three pairs of 1 2 between one 3 and one 4.
    EXPECT_EQ(Trace(), "3 1 2 1 2 1 2 4");
    EXPECT_EQ(gShell.calls, (std::vector<std::string>{"a", "b", "c"}));

    const std::vector<Event> &ev = gShell.events;
    EXPECT_EQ(ev.front().type, SR_TYPE_SEQUENCE);
    EXPECT_EQ(ev.back().type, SR_TYPE_SEQUENCE);
    EXPECT_EQ(ev.back().result, TX_RESULT_PASS); // the pass's data is attached before the event
    for (const Event &e : ev) {
        EXPECT_EQ(e.seqId, seq);
        EXPECT_EQ(e.mode, TX_RUN_SEQ_ONCE);
    }
    const std::vector<Event> after = EventsOf(TX_EVENT_POST_TEST);
    ASSERT_EQ(after.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(after[i].type, SR_TYPE_TEST);
        EXPECT_EQ(after[i].step, i + 1);
        EXPECT_EQ(after[i].runNumber, i + 1);
        EXPECT_EQ(after[i].iteration, 1);
        EXPECT_EQ(after[i].result, TX_RESULT_PASS);
        EXPECT_EQ(after[i].resultId, EventsOf(TX_EVENT_PRE_TEST)[i].resultId);
    }
    // The records lived for the pass only; the sequence is no longer running nor the run's root.
    EXPECT_EQ(TX_GetResultAttribute(ev.back().resultId, TX_RESULT_ATTR_TYPE, &result), TX_ERR_INVALID_PARAM);
    EXPECT_EQ(TX_FindSequence(seq)->running, 0);
    EXPECT_EQ(TX_FindSequence(seq)->runRoot, 0);
}

TEST_F(SequenceRun, RunRootIsSetWhileTheCallLasts) {
    const int seq = NewSequence();
    AddStep(seq, "a");
    int rootSeen = -1, runningSeen = -1;
    // runRoot and running are 0 again once the call has returned, so the callback reads them while
    // the run is under way. The two variables start at -1, which fails the checks below if no
    // before-test event arrives.
    gShell.answer = [&](const Event &e) {
        if (e.event == TX_EVENT_PRE_TEST) {
            rootSeen = TX_FindSequence(seq)->runRoot;
            runningSeen = TX_FindSequence(seq)->running;
        }
        return 0;
    };
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, nullptr), 0);
    EXPECT_EQ(rootSeen, 1);
    EXPECT_EQ(runningSeen, 1);
}

// maxLoops counts all runs of the step, not the repeats after the first: with a limit of 3 the
// step is called three times, then the sequence goes on to "next".
TEST_F(SequenceRun, FailActionLoopRunsTheStepMaxLoopsTimes) {
    struct Case {
        int failsSequence;
        int expected;
    };
    for (const Case c : {Case{1, TX_RESULT_FAIL}, Case{0, TX_RESULT_PASS}}) {
        // The shell collects calls and events across runs, so it is emptied for each case;
        // otherwise the second case would be compared with the first case's calls as well.
        gShell = Shell{};
        const int seq = NewSequence();
        // The pointer is used again after another step has been added, so the test relies on a
        // step keeping its address while the sequence grows.
        TXStep *loop = AddStep(seq, "loop", "FAIL");
        loop->failAction = TX_ACTION_LOOP;
        loop->maxLoops = 3;
        loop->failsSequence = c.failsSequence;
        AddStep(seq, "next");
        int result = -1;
        ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result), 0);
        EXPECT_EQ(gShell.calls, (std::vector<std::string>{"loop", "loop", "loop", "next"}));
        std::vector<int> iterations;
        for (const Event &e : EventsOf(TX_EVENT_POST_TEST))
            iterations.push_back(e.iteration);
        // The iteration belongs to the step, not to the pass: it goes 1, 2, 3 for the looping step
        // and starts again at 1 for the next one.
        EXPECT_EQ(iterations, (std::vector<int>{1, 2, 3, 1}));
        EXPECT_EQ(result, c.expected) << "fails sequence " << c.failsSequence;
        EXPECT_EQ(loop->loopCount, 0);
    }
}

// Stop is not a loop action, so the loop limit must not delay it: with maxLoops 0, 1 and 3 alike
// the step runs once and the step after it does not start. Stopping on a pass leaves the sequence
// PASS.
TEST_F(SequenceRun, PassActionStopEndsTheSequenceWhateverTheLoopLimit) {
    for (int maxLoops : {0, 1, 3}) {
        gShell = Shell{};
        const int seq = NewSequence();
        AddStep(seq, "a");
        TXStep *stop = AddStep(seq, "stop");
        stop->passAction = TX_ACTION_STOP;
        stop->maxLoops = maxLoops;
        AddStep(seq, "never");
        int result = -1;
        ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result), 0);
        EXPECT_EQ(gShell.calls, (std::vector<std::string>{"a", "stop"})) << maxLoops;
        EXPECT_EQ(result, TX_RESULT_PASS);
    }
}

TEST_F(SequenceRun, LoopCountsStartAtZeroInEveryPass) {
    // A step left with a loop count by an earlier, stopped run loops as often as it says again.
    const int seq = NewSequence();
    TXStep *loop = AddStep(seq, "loop", "FAIL");
    loop->failAction = TX_ACTION_LOOP;
    loop->maxLoops = 3;
    // If the pass went on from 2 rather than from 0, the limit of 3 would be reached early and
    // fewer than three calls would be recorded.
    loop->loopCount = 2;
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, nullptr), 0);
    EXPECT_EQ(gShell.calls.size(), 3u);
}

TEST_F(SequenceRun, GotoJumpsToItsTargetUnlessItWasSkipped) {
    const int seq = NewSequence();
    AddStep(seq, "a");
    // Goto targets count from 0 while events number steps from 1, so target 0 is "a", which events
    // report as step 1, and this goto itself is step 2 in the callback below.
    AddGoto(seq, "back", 0);
    AddStep(seq, "b");
    AddGoto(seq, "forward", 5); // index 5 is step 6
    AddStep(seq, "skipped");
    AddStep(seq, "c");
    // The first visit of "back" jumps to step 1, the second is skipped by the callback and falls through.
    int visits = 0;
    gShell.answer = [&](const Event &e) {
        // The && operators raise visits just for the before-test event of step 2. On the second
        // visit the answer is 1, which skips the goto; without that, the jump back to "a" would
        // repeat for ever.
        return e.event == TX_EVENT_PRE_TEST && e.step == 2 && ++visits == 2 ? 1 : 0;
    };
    int result = -1;
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result), 0);
    EXPECT_EQ(gShell.calls, (std::vector<std::string>{"a", "a", "b", "c"}));
    EXPECT_EQ(result, TX_RESULT_PASS);
}

TEST_F(SequenceRun, GotoPastTheLastStepEndsTheSequenceAndAGotoWithoutTargetEndsTheRun) {
    struct Case {
        int target;
        int status;
        int result;
    };
    // The sequence has two steps, so index 7 lies past the end and counts as a normal end: status
    // 0, result PASS. Index -1 is no target at all, which gives TX_ERR_STEP_RANGE and ERROR. In
    // both cases the step after the goto is not called.
    for (const Case c : {Case{7, 0, TX_RESULT_PASS}, Case{-1, TX_ERR_STEP_RANGE, TX_RESULT_ERROR}}) {
        gShell = Shell{};
        const int seq = NewSequence();
        AddGoto(seq, "jump", c.target);
        AddStep(seq, "after");
        int result = -1;
        EXPECT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result), c.status) << c.target;
        EXPECT_EQ(result, c.result) << c.target;
        EXPECT_TRUE(gShell.calls.empty()) << c.target;
        EXPECT_EQ(TX_FindSequence(seq)->running, 0);
    }
}

// The two failing steps differ in failsSequence: the tolerated one has 0 and does not trigger
// stop-on-fail, the next one does. The third step is then left out, yet the post-sequence function
// still runs as clean-up.
TEST_F(SequenceRun, StopOnFailEndsAtTheFirstFailingStepAndStillRunsThePostSequenceFunction) {
    const int seq = NewSequence();
    AddPrePost(seq, 1, "pre");
    AddPrePost(seq, 0, "post");
    TXStep *tolerated = AddStep(seq, "tolerated", "FAIL");
    tolerated->failsSequence = 0;
    AddStep(seq, "fails", "FAIL");
    AddStep(seq, "never");
    gShell.stopOnFail = 1;
    int result = -1;
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result), 0);
    EXPECT_EQ(gShell.calls, (std::vector<std::string>{"pre", "tolerated", "fails", "post"}));
    EXPECT_EQ(result, TX_RESULT_FAIL);
    // The pre- and post-sequence items have their own records and events, with run number 0 before
    // the first step.
    const std::vector<Event> before = EventsOf(TX_EVENT_PRE_TEST);
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(before.front().type, SR_TYPE_SEQ_SETUP);
    EXPECT_EQ(before.front().step, 0);
    EXPECT_EQ(before.front().runNumber, 0);
    EXPECT_EQ(before.back().type, SR_TYPE_SEQ_CLEANUP);
}

// Result and status tell different things here. The failed setup function makes the sequence
// ERROR, and that stays even though a later item passes and the call returns 0, so a caller has to
// look at the result to learn of the failure.
TEST_F(SequenceRun, FailingPreSequenceFunctionRunsNoStepButThePostSequenceFunction) {
    const int seq = NewSequence();
    AddPrePost(seq, 1, "fail");
    AddPrePost(seq, 0, "post");
    AddStep(seq, "never");
    int result = -1;
    EXPECT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result),
              0); // the last item, the post function, passed
    EXPECT_EQ(result, TX_RESULT_ERROR);
    EXPECT_EQ(gShell.calls, (std::vector<std::string>{"fail", "post"}));
    EXPECT_STREQ(TX_GetErrorString(TX_ERR_SEQ_SETUP_FAILED), "Sequence setup function failed.");
    EXPECT_EQ(EventsOf(TX_EVENT_POST_SEQ).at(0).result, TX_RESULT_ERROR);
}

// The reverse of a failing pre-sequence function: the steps have already decided the result, PASS,
// and the failed clean-up shows in the return status instead.
TEST_F(SequenceRun, FailingPostSequenceFunctionLeavesTheResultAndGivesTheStatus) {
    const int seq = NewSequence();
    AddPrePost(seq, 0, "fail");
    AddStep(seq, "a");
    int result = -1;
    EXPECT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result), TX_ERR_SEQ_CLEANUP_FAILED);
    EXPECT_EQ(result, TX_RESULT_PASS);
}

// What each callback's return value does, one event answered at a time.
TEST_F(SequenceRun, CallbackReturnValues) {
    struct Case {
        const char *what;
        int event;
        int answer;
        int mode;
        int status;
        int result;
        const char *calls;
        const char *trace;
    };
    // Skipping or refusing at the before-sequence event raises no after-sequence event, so the
    // trace stops at 3, whereas a step that is skipped or refused still raises its 2. In these
    // rows the result is SKIP when the run ended before reaching a step.
    const Case cases[] = {
        {"pre-test negative", TX_EVENT_PRE_TEST, -1, TX_RUN_SEQ_ONCE, 0, TX_RESULT_ERROR, "", "3 1 2 4"},
        {"pre-test 1 skips", TX_EVENT_PRE_TEST, 1, TX_RUN_SEQ_ONCE, 0, TX_RESULT_PASS, "", "3 1 2 4"},
        {"pre-test 2 runs", TX_EVENT_PRE_TEST, 2, TX_RUN_SEQ_ONCE, 0, TX_RESULT_PASS, "a", "3 1 2 4"},
        {"post-test nonzero", TX_EVENT_POST_TEST, 5, TX_RUN_SEQ_ONCE, 0, TX_RESULT_ERROR, "a", "3 1 2 4"},
        {"pre-seq 1 skips", TX_EVENT_PRE_SEQ, 1, TX_RUN_SEQ_ONCE, 0, TX_RESULT_SKIP, "", "3"},
        {"pre-seq negative", TX_EVENT_PRE_SEQ, -7, TX_RUN_SEQ_ONCE, -7, TX_RESULT_SKIP, "", "3"},
        {"post-seq negative", TX_EVENT_POST_SEQ, -8, TX_RUN_SEQ_LOOP, -8, TX_RESULT_PASS, "a", "5 3 1 2 4 6"},
        {"pre-loop negative", TX_EVENT_PRE_LOOP, -9, TX_RUN_SEQ_LOOP, -9, TX_RESULT_SKIP, "", "5"},
        {"post-loop status", TX_EVENT_POST_LOOP, 3, TX_RUN_SEQ_LOOP, 3, TX_RESULT_PASS, "a a",
         "5 3 1 2 4 3 1 2 4 6"},
    };
    for (const Case &c : cases) {
        gShell = Shell{};
        const int seq = NewSequence();
        AddStep(seq, "a");
        gShell.answer = [&](const Event &e) { return e.event == c.event ? c.answer : 0; };
        int result = -1;
        // The count of 2 matters to the loop mode alone: the once rows still show a single pass.
        // In loop mode the post-loop row makes both passes, while a negative answer after the
        // first pass ends the run there but still raises the closing 6.
        EXPECT_EQ(TX_RunSeqOrTest(seq, c.mode, 1, 2, &result), c.status) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        std::string calls;
        for (const std::string &name : gShell.calls)
            calls += (calls.empty() ? "" : " ") + name;
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_EQ(Trace(), c.trace) << c.what;
        EXPECT_EQ(TX_FindSequence(seq)->running, 0) << c.what;
    }
}

// The step is scripted to fail, so a PASS for the sequence shows that the function did not run and
// that SKIP is not counted as a failure.
TEST_F(SequenceRun, SkippedStepHasNoElapsedTimeAndStaysOutOfTheFailures) {
    const int seq = NewSequence();
    AddStep(seq, "a", "FAIL");
    gShell.answer = [](const Event &e) { return e.event == TX_EVENT_PRE_TEST ? 1 : 0; };
    int result = -1;
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result), 0);
    const Event after = EventsOf(TX_EVENT_POST_TEST).at(0);
    EXPECT_EQ(after.result, TX_RESULT_SKIP);
    EXPECT_EQ(after.elapsed, 0);
    EXPECT_EQ(result, TX_RESULT_PASS);
}

TEST_F(SequenceRun, TestErrorFlagMakesTheStepAndTheSequenceErrorWhenAttributeSaysSo) {
    for (int flagIsError : {1, 0}) {
        gShell = Shell{};
        // This switch is an engine global, not part of gShell, so resetting the shell leaves it as
        // it was and each case has to set it.
        gTXErrorFlagIsError = flagIsError;
        const int seq = NewSequence();
        AddStep(seq, "a", "ERRFLAG");
        AddStep(seq, "b");
        int result = -1;
        ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result), 0);
        if (flagIsError) {
            EXPECT_EQ(result, TX_RESULT_ERROR);
            EXPECT_EQ(gShell.calls, (std::vector<std::string>{"a"}));
        } else {
            // The test's run-time error leaves the step FAIL, which fails the sequence.
            EXPECT_EQ(result, TX_RESULT_FAIL);
            EXPECT_EQ(gShell.calls, (std::vector<std::string>{"a", "b"}));
        }
    }
}

TEST_F(SequenceRun, AbortSetByATestMakesTheRestErrorWithoutRunningButTheCleanUp) {
    struct Case {
        const char *word;
        // The abort value that the word makes the test set. It is read just to pick the extra
        // check below and is not passed to the engine.
        int flag;
    };
    for (const Case c : {Case{"ABORT", 1}, Case{"ABORT2", 2}}) {
        gShell = Shell{};
        const int seq = NewSequence();
        AddPrePost(seq, 0, "post");
        AddStep(seq, "a", c.word);
        AddStep(seq, "b");
        int result = -1;
        TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result);
        EXPECT_EQ(result, TX_RESULT_ERROR) << c.word;
        EXPECT_EQ(EventsOf(TX_EVENT_POST_SEQ).at(0).result, TX_RESULT_ERROR) << c.word;
        // Exactly 1 makes the step ERROR; any other value ends the steps after the step. Either
        // way no further step starts, and the post-sequence function cleans up.
        if (c.flag == 1) {
            EXPECT_EQ(EventsOf(TX_EVENT_POST_TEST).at(0).result, TX_RESULT_ERROR);
        }
        EXPECT_EQ(gShell.calls, (std::vector<std::string>{"a", "post"})) << c.word;
        EXPECT_EQ(EventsOf(TX_EVENT_POST_TEST).back().result, TX_RESULT_PASS) << c.word;
    }
}

TEST_F(SequenceRun, AbortBeforeTheStepsStillGivesTheAfterSequenceEventAnError) {
    const int seq = NewSequence();
    // The abort is raised by the pre-sequence function, before a step has started. There is no
    // failed step to take the ERROR from, so the sequence has to get it from the abort.
    AddPrePost(seq, 1, "abort");
    AddPrePost(seq, 0, "post");
    AddStep(seq, "never");
    int result = -1;
    TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result);
    EXPECT_EQ(result, TX_RESULT_ERROR);
    EXPECT_EQ(gShell.calls, (std::vector<std::string>{"abort", "post"}));
    EXPECT_EQ(EventsOf(TX_EVENT_POST_SEQ).at(0).result, TX_RESULT_ERROR);
}

TEST_F(SequenceRun, RepeatedRunEndsOnAbortLoopAbortOrStopLoopOnFail) {
    struct Case {
        const char *what;
        const char *word;
        // A count of -1 sets no limit, so the first three cases end through a flag or a failure
        // alone; were that missed, the loop would not come to an end.
        int count;
        int stopLoopOnFail;
        int abortLoopAtPass; // set by the after-sequence callback of this pass (0: never)
        size_t passes;
    };
    const Case cases[] = {
        {"abort-loop", "PASS", -1, 0, 2, 2},
        {"abort", "ABORT", -1, 0, 0, 1},
        {"stop-loop-on-fail", "FAIL", -1, 1, 0, 1},
        {"count", "PASS", 4, 0, 0, 4},
    };
    for (const Case &c : cases) {
        gShell = Shell{};
        gShell.stopLoopOnFail = c.stopLoopOnFail;
        gShell.answer = [&](const Event &e) {
            // Passes count from 1, so the 0 of the other rows matches none. In the first row the
            // flag goes up at the end of pass 2, and no third pass begins.
            if (e.event == TX_EVENT_POST_SEQ && e.iteration == c.abortLoopAtPass)
                gShell.abortLoopFlag = 1;
            return 0;
        };
        const int seq = NewSequence();
        AddStep(seq, "a", c.word);
        TX_RunSeqOrTest(seq, TX_RUN_SEQ_LOOP, 1, c.count, nullptr);
        EXPECT_EQ(EventsOf(TX_EVENT_POST_SEQ).size(), c.passes) << c.what;
        EXPECT_EQ(EventsOf(TX_EVENT_POST_LOOP).size(), 1u) << c.what;
        // The engine takes the abort-loop flag back once it has acted on it; left at 1 it would
        // cut short the next repeated run.
        EXPECT_EQ(gShell.abortLoopFlag, 0) << c.what;
        // Each pass counts its iteration and starts its run numbers at 1.
        const std::vector<Event> passes = EventsOf(TX_EVENT_PRE_SEQ);
        for (size_t k = 0; k < passes.size(); ++k)
            EXPECT_EQ(passes[k].iteration, static_cast<int>(k) + 1) << c.what;
        for (const Event &e : EventsOf(TX_EVENT_PRE_TEST))
            EXPECT_EQ(e.runNumber, 1) << c.what;
    }
}

// The step asks for up to five runs, but the flag raised during the first ends its loop after one
// call. The sequence itself goes on to the next step, and both the flag and the loop count are
// back at 0 afterwards.
TEST_F(SequenceRun, AbortLoopSetDuringAStepEndsOnlyThatStepsLoop) {
    const int seq = NewSequence();
    TXStep *loop = AddStep(seq, "loop", "ABORTLOOP");
    loop->passAction = TX_ACTION_LOOP;
    loop->maxLoops = 5;
    AddStep(seq, "next");
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, nullptr), 0);
    EXPECT_EQ(gShell.calls, (std::vector<std::string>{"loop", "next"}));
    EXPECT_EQ(gShell.abortLoopFlag, 0);
    EXPECT_EQ(loop->loopCount, 0);
}

} // namespace
} // namespace runtest
