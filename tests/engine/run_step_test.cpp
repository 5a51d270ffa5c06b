// Single-step runs (once and repeated), their breakpoints and text preconditions, the results they
// leave in Test_PF, sequence-level function runs, and binding around runs.
#include "module_binding.h"
#include "run_fixture.h"

#include <memory>

namespace runtest {
namespace {

using StepRun = RunEngineTest;

TEST_F(StepRun, OnceRaisesTheItemEventsAndStoresTheResult) {
    const int seq = NewSequence();
    AddStep(seq, "a");
    AddStep(seq, "b", "FAIL");
    int result = -1;
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_TEST_ONCE, 2, 1, &result), 0);
    EXPECT_EQ(result, TX_RESULT_FAIL);
    EXPECT_EQ(Trace(), "1 2");
    const Event after = gShell.events.back();
    EXPECT_EQ(after.mode, TX_RUN_TEST_ONCE);
    EXPECT_EQ(after.type, SR_TYPE_TEST);
    EXPECT_EQ(after.step, 2);
    EXPECT_EQ(after.runNumber, 1);
    EXPECT_EQ(after.iteration, 1);
    // Test_PF is indexed by step number, so slot 2 needs a size of at least 3. Slot 1 keeps the
    // not-run value, since step 1 was not part of this run.
    ASSERT_GT(Test_PF.size(), 2u);
    EXPECT_EQ(Test_PF[2], TX_RESULT_FAIL);
    EXPECT_EQ(Test_PF[1], kTestPFNotRun);
    // Single-step runs do not mark the sequence running; the record is gone after the run.
    EXPECT_EQ(TX_FindSequence(seq)->running, 0);
    EXPECT_EQ(TX_GetResultAttribute(after.resultId, TX_RESULT_ATTR_TYPE, &result), TX_ERR_INVALID_PARAM);
}

TEST_F(StepRun, StepOutsideTheSequenceEndsTheRun) {
    const int seq = NewSequence();
    AddStep(seq, "a");
    EXPECT_EQ(TX_RunSeqOrTest(seq, TX_RUN_TEST_ONCE, 2, 1, nullptr), TX_ERR_STEP_RANGE);
    EXPECT_EQ(TX_RunSeqOrTest(seq + 100, TX_RUN_TEST_ONCE, 1, 1, nullptr), TX_ERR_NO_SEQUENCE);
    EXPECT_EQ(TX_RunSeqOrTest(seq, 7, 1, 1, nullptr), 0); // other modes do nothing
    EXPECT_TRUE(gShell.calls.empty());
}

TEST_F(StepRun, RepeatedRunCountsIterationsAndLeavesTheLoopCountAtZero) {
    const int seq = NewSequence();
    TXStep *step = AddStep(seq, "a");
    std::vector<int> loopCounts;
    // loopCount counts finished iterations, so before each run it is one less than the iteration
    // in the event: 0, 1, 2 against 1, 2, 3. The run puts it back to 0 at the end; a later loop
    // would otherwise start part-way.
    gShell.answer = [&](const Event &e) {
        if (e.event == TX_EVENT_PRE_TEST)
            loopCounts.push_back(step->loopCount);
        return 0;
    };
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_TEST_LOOP, 1, 3, nullptr), 0);
    EXPECT_EQ(gShell.calls.size(), 3u);
    EXPECT_EQ(loopCounts, (std::vector<int>{0, 1, 2}));
    std::vector<int> iterations, runNumbers;
    for (const Event &e : EventsOf(TX_EVENT_POST_TEST)) {
        iterations.push_back(e.iteration);
        runNumbers.push_back(e.runNumber);
    }
    EXPECT_EQ(iterations, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(runNumbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(step->loopCount, 0);
}

TEST_F(StepRun, EndlessRunEndsOnAbortLoopAbortOrStopLoopOnFail) {
    struct Case {
        const char *what;
        const char *word;
        int stopLoopOnFail;
        int lastResult;
    };
    const Case cases[] = {
        {"abort-loop", "ABORTLOOP", 0, TX_RESULT_PASS},
        {"abort", "ABORT", 0, TX_RESULT_ERROR},
        {"abort other than 1", "ABORT2", 0, TX_RESULT_PASS},
        {"stop-loop-on-fail", "FAIL", 1, TX_RESULT_FAIL},
    };
    for (const Case &c : cases) {
        gShell = Shell{};
        gShell.stopLoopOnFail = c.stopLoopOnFail;
        const int seq = NewSequence();
        // The flag is raised on the third call.
        int calls = 0;
        TXStep *step = AddStep(seq, "a");
        gShell.answer = [&](const Event &e) {
            // The word is swapped in the before-test event of the third iteration, ahead of the
            // call that reads it, so the third call is the one that raises the flag or fails. The
            // count is -1, so no limit ends the run instead.
            if (e.event == TX_EVENT_PRE_TEST && ++calls == 3)
                step->params = std::string("a ") + c.word;
            return 0;
        };
        int result = -1;
        EXPECT_EQ(TX_RunSeqOrTest(seq, TX_RUN_TEST_LOOP, 1, -1, &result), 0) << c.what;
        EXPECT_EQ(gShell.calls.size(), 3u) << c.what;
        // An abort of 1 turns the step that set it into ERROR. An abort of 2 ends the loop just as
        // well but leaves that step's PASS.
        EXPECT_EQ(result, c.lastResult) << c.what;
        EXPECT_EQ(gShell.abortLoopFlag, 0) << c.what;
        EXPECT_EQ(step->loopCount, 0) << c.what;
    }
}

TEST_F(StepRun, BreakpointCallbackAnswerSkipsTheIteration) {
    const int seq = NewSequence();
    TXStep *step = AddStep(seq, "a");
    step->breakpoint = 1;
    gShell.answer = [](const Event &e) { return e.event == TX_EVENT_BREAKPOINT && e.iteration == 1 ? 1 : 0; };
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_TEST_LOOP, 1, 2, nullptr), 0);
    // The first 10 is answered with 1, so that iteration ends without events 1 and 2 and without a
    // call. The second is answered with 0 and is followed by a normal iteration.
    EXPECT_EQ(Trace(), "10 10 1 2");
    EXPECT_EQ(gShell.calls.size(), 1u);

    // Without a breakpoint callback a step run does not stop at a breakpoint.
    gShell = Shell{};
    gTXRunOptions.breakpointCallback = nullptr;
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_TEST_ONCE, 1, 1, nullptr), 0);
    EXPECT_EQ(Trace(), "1 2");
}

TEST_F(StepRun, BreakModeSetInTheCallbackCountsFromTheNextIterationAndTerminateStopsTheRun) {
    const int seq = NewSequence();
    AddStep(seq, "a");
    ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_BREAK_ON_START, 1), 0);
    // The mode changes when the first iteration is already past its check, so that iteration still
    // runs. The second of the five finds the terminate mode, raises no breakpoint event and ends
    // the run as ERROR, with status 0 and the mode put back to none.
    gShell.answer = [](const Event &e) {
        if (e.event == TX_EVENT_BREAKPOINT)
            tx::SetEngineAttribute(TX_ATTR_BREAKPOINT_MODE, TX_BREAK_TERMINATE);
        return 0;
    };
    int result = -1;
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_TEST_LOOP, 1, 5, &result), 0);
    EXPECT_EQ(Trace(), "10 1 2"); // the first iteration runs, the second terminates
    EXPECT_EQ(result, TX_RESULT_ERROR);
    EXPECT_EQ(gTXRunState.breakMode, TX_BREAK_NONE);
}

TEST_F(StepRun, StepNumbersFromOneThousandUpStoreTheirResults) {
    const int seq = NewSequence();
    for (int i = 1; i <= 1001; ++i)
        AddStep(seq, "s" + std::to_string(i), i == 1001 ? "FAIL" : "PASS");
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_TEST_ONCE, 1001, 1, nullptr), 0);
    ASSERT_GT(Test_PF.size(), 1001u);
    EXPECT_EQ(Test_PF[1001], TX_RESULT_FAIL);
}

TEST_F(StepRun, ASequenceRunOrThePreSequenceFunctionStartsWithNoEarlierResults) {
    const int seq = NewSequence();
    AddStep(seq, "a");
    for (int runPreSequence : {0, 1}) {
        ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_TEST_ONCE, 1, 1, nullptr), 0);
        ASSERT_EQ(Test_PF.at(1), TX_RESULT_PASS);
        int seen = -99;
        gShell.answer = [&](const Event &e) {
            if (e.event == TX_EVENT_PRE_SEQ || e.event == TX_EVENT_PRE_TEST)
                seen = Test_PF.at(1);
            return 0;
        };
        // No pre-sequence function is added, yet the call still raises the item's before-test
        // event, so the callback gets its look at Test_PF in this case too.
        if (runPreSequence)
            ASSERT_EQ(TX_RunSeqChangeTest(seq, TX_RUN_SEQ_SETUP, 1, nullptr), 0);
        else
            ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, nullptr), 0);
        EXPECT_EQ(seen, kTestPFNotRun) << runPreSequence;
        // The callback holds a reference to seen, which ends with this turn of the loop. The next
        // turn starts with a step run that raises events before a new callback is set, so the old
        // one has to go first.
        gShell.answer = nullptr;
    }
}

// Builds one precondition node. A required value of 1 wants the named step passed, 0 wants it
// failed: in the single-step cases below neither a skipped step nor one that has not run meets a
// 0. The index counts from 0, so step 1 has index 0.
std::unique_ptr<PCNode> Node(int type, int required = 1, int index = 0, const std::string &name = "") {
    auto node = std::make_unique<PCNode>();
    node->type = type;
    node->required = required;
    node->stepIndex = index;
    node->name = name;
    return node;
}

std::unique_ptr<PCNode> Group(int type, std::vector<std::unique_ptr<PCNode>> members) {
    auto group = Node(type);
    // Members are walked from last to first and each is put at the head of the child list, which
    // leaves them in the given order: for a and b, b goes in first, then a with b as its next. The
    // old head must move into next before child is overwritten, since overwriting would destroy
    // the rest of the list.
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        (*it)->next = std::move(group->child);
        group->child = std::move(*it);
    }
    return group;
}

// A braced vector initializer would have to copy its elements, which unique_ptr forbids, so the
// members are moved in one by one. A null b is left out; a must not be null, because Group
// dereferences each entry.
std::vector<std::unique_ptr<PCNode>> Members(std::unique_ptr<PCNode> a, std::unique_ptr<PCNode> b = nullptr) {
    std::vector<std::unique_ptr<PCNode>> out;
    out.push_back(std::move(a));
    if (b)
        out.push_back(std::move(b));
    return out;
}

TEST_F(StepRun, TextPreconditionsOfASingleStepRunReadEarlierResults) {
    struct Case {
        const char *what;
        // A factory rather than a tree, because the sequence takes ownership of the tree and the
        // table is const; each call builds a fresh one.
        std::function<std::unique_ptr<PCNode>()> tree;
        int a, b; // Test_PF of steps a and b (-1 not run)
        bool runs;
    };
    auto passAfailB = [] {
        return Group(PC_ALL_OF, Members(Node(PC_CONDITION, 1, 0, "a"), Node(PC_CONDITION, 0, 1, "b")));
    };
    auto anyPass = [] {
        return Group(PC_ANY_OF, Members(Node(PC_CONDITION, 1, 0, "a"), Node(PC_CONDITION, 1, 1, "b")));
    };
    // A group without members does not hold, whichever of the two types it has, and neither does a
    // condition on an unknown step, while a step with no tree at all runs. Where b is required as
    // 0 it must have FAIL: PASS, SKIP and not run each keep c from running.
    const Case cases[] = {
        {"all of, both hold", passAfailB, TX_RESULT_PASS, TX_RESULT_FAIL, true},
        {"all of, b passed", passAfailB, TX_RESULT_PASS, TX_RESULT_PASS, false},
        {"all of, b not run", passAfailB, TX_RESULT_PASS, -1, false},
        {"all of, b skipped", passAfailB, TX_RESULT_PASS, TX_RESULT_SKIP, false},
        {"any of, b passed", anyPass, TX_RESULT_FAIL, TX_RESULT_PASS, true},
        {"any of, none passed", anyPass, TX_RESULT_FAIL, TX_RESULT_ERROR, false},
        {"single condition", [] { return Node(PC_CONDITION, 0, 1, "b"); }, -1, TX_RESULT_FAIL, true},
        {"unknown step", [] { return Node(PC_CONDITION, 1, 5, "nosuch"); }, TX_RESULT_PASS, TX_RESULT_PASS,
         false},
        {"empty all of", [] { return Node(PC_ALL_OF); }, TX_RESULT_PASS, TX_RESULT_PASS, false},
        {"empty any of", [] { return Node(PC_ANY_OF); }, TX_RESULT_PASS, TX_RESULT_PASS, false},
        {"nested group does not hold",
         [] {
             // Both a and b passed, so the tree would hold if the inner group were read; c is
             // skipped because a nested group counts as not holding.
             return Group(PC_ALL_OF, Members(Node(PC_CONDITION, 1, 0, "a"),
                                             Group(PC_ANY_OF, Members(Node(PC_CONDITION, 1, 1, "b")))));
         },
         TX_RESULT_PASS, TX_RESULT_PASS, false},
        {"nested members are not read",
         [] {
             // a passed, but it sits in a nested group that is not looked into, and the direct
             // member b failed, so the outer group finds nothing that holds.
             return Group(PC_ANY_OF, Members(Group(PC_ALL_OF, Members(Node(PC_CONDITION, 1, 0, "a"))),
                                             Node(PC_CONDITION, 1, 1, "b")));
         },
         TX_RESULT_PASS, TX_RESULT_FAIL, false},
        {"no precondition", [] { return nullptr; }, -1, -1, true},
    };
    for (const Case &c : cases) {
        gShell = Shell{};
        const int seq = NewSequence();
        AddStep(seq, "a");
        AddStep(seq, "b");
        AddStep(seq, "c");
        TXSequence *rec = TX_FindSequence(seq);
        rec->preconditions.resize(3);
        rec->preconditions[2] = c.tree();
        // Four slots let step numbers 1 to 3 index the table directly. The results are written by
        // hand, and a single-step run keeps them, whereas a sequence run would clear them first.
        Test_PF.assign(4, kTestPFNotRun);
        Test_PF[1] = c.a;
        Test_PF[2] = c.b;
        int result = -1;
        ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_TEST_ONCE, 3, 1, &result), 0) << c.what;
        EXPECT_EQ(gShell.calls.size(), c.runs ? 1u : 0u) << c.what;
        EXPECT_EQ(result, c.runs ? TX_RESULT_PASS : TX_RESULT_SKIP) << c.what;
        // Repeated runs do not read the text preconditions.
        gShell.calls.clear();
        ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_TEST_LOOP, 3, 1, &result), 0) << c.what;
        EXPECT_EQ(gShell.calls.size(), 1u) << c.what;
    }
}

TEST_F(StepRun, PreconditionTreesOfASequenceRunReadThisPassOnly) {
    const int seq = NewSequence();
    AddStep(seq, "a");
    AddStep(seq, "b");
    AddGoto(seq, "jump", 0);
    AddStep(seq, "c");
    TXSequence *rec = TX_FindSequence(seq);
    rec->preconditions.resize(4);
    // b runs only when a passed and the goto only when b did not pass (SKIP counts as not passed),
    // so b is skipped and the goto, which would loop back, does not jump.
    rec->preconditions[1] = Node(PC_CONDITION, 0, 0, "a");
    // Both members want a pass. a passed but b ended as SKIP, since its own condition wants a not
    // passed, so the group does not hold and the goto is skipped as well. Entry 3 wants a passed,
    // which lets c run.
    rec->preconditions[2] =
        Group(PC_ALL_OF, Members(Node(PC_CONDITION, 1, 0, "a"), Node(PC_CONDITION, 1, 1, "b")));
    rec->preconditions[3] = Node(PC_CONDITION, 1, 0, "a");
    int result = -1;
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result), 0);
    EXPECT_EQ(gShell.calls, (std::vector<std::string>{"a", "c"}));
    std::vector<int> results;
    for (const Event &e : EventsOf(TX_EVENT_POST_TEST))
        results.push_back(e.result);
    EXPECT_EQ(results, (std::vector<int>{TX_RESULT_PASS, TX_RESULT_SKIP, TX_RESULT_SKIP, TX_RESULT_PASS}));
    EXPECT_EQ(result, TX_RESULT_PASS);
}

using ChangeRun = RunEngineTest;

TEST_F(ChangeRun, SequenceLevelFunctionRunsWithItsOwnRecords) {
    const int seq = NewSequence();
    AddPrePost(seq, 1, "pre");
    AddPrePost(seq, 0, "post");
    // The last argument selects the load-time slot rather than the per-sequence one, so this does
    // not replace "pre": both run below.
    AddPrePost(seq, 1, "load", 1);
    int result = -1;
    ASSERT_EQ(TX_RunSeqChangeTest(seq, TX_RUN_SEQ_SETUP, 2, &result), 0);
    EXPECT_EQ(result, TX_RESULT_PASS);
    ASSERT_EQ(TX_RunSeqChangeTest(seq, TX_RUN_LOAD_SETUP, 1, &result), 0);
    ASSERT_EQ(TX_RunSeqChangeTest(seq, TX_RUN_UNLOAD_CLEANUP, 1, &result), 0); // none: runs nothing
    EXPECT_EQ(TX_RunSeqChangeTest(seq, TX_RUN_SEQ_ONCE, 1, &result), 0);       // not a function slot
    EXPECT_EQ(gShell.calls, (std::vector<std::string>{"pre", "pre", "load"}));
    EXPECT_EQ(Trace(), "1 2 1 2 1 2 1 2");
    std::vector<int> runNumbers, iterations, types;
    for (const Event &e : EventsOf(TX_EVENT_POST_TEST)) {
        EXPECT_EQ(e.mode, TX_RUN_TEST_ONCE);
        EXPECT_EQ(e.step, 1);
        runNumbers.push_back(e.runNumber);
        iterations.push_back(e.iteration);
        types.push_back(e.type);
    }
    // Each record names the function it ran, so a failed one is told for what it is.
    EXPECT_EQ(types, (std::vector<int>{SR_TYPE_SEQ_SETUP, SR_TYPE_SEQ_SETUP, SR_TYPE_LOAD_SETUP,
                                       SR_TYPE_UNLOAD_CLEANUP}));
    ASSERT_EQ(runNumbers.size(), 4u); // the run counter goes on from where the last run left it
    for (size_t i = 1; i < runNumbers.size(); ++i)
        EXPECT_EQ(runNumbers[i], runNumbers[0] + static_cast<int>(i));
    EXPECT_EQ(iterations, (std::vector<int>{1, 2, 1, 1}));
}

TEST_F(ChangeRun, FailureEndsTheRunAndFlagsEndARepeatedOne) {
    const int seq = NewSequence();
    AddPrePost(seq, 0, "fail");
    int result = -1;
    // The count asks for three runs, but the first failure ends them, so one call is recorded.
    EXPECT_EQ(TX_RunSeqChangeTest(seq, TX_RUN_SEQ_CLEANUP, 3, &result), TX_ERR_SEQ_CLEANUP_FAILED);
    EXPECT_EQ(result, TX_RESULT_ERROR);
    EXPECT_EQ(gShell.calls.size(), 1u);

    AddPrePost(seq, 1, "pre");
    gShell = Shell{};
    gShell.answer = [](const Event &e) {
        if (e.event == TX_EVENT_POST_TEST && e.iteration == 2)
            gShell.abortLoopFlag = 1;
        return 0;
    };
    EXPECT_EQ(TX_RunSeqChangeTest(seq, TX_RUN_SEQ_SETUP, -1, &result), 0);
    EXPECT_EQ(gShell.calls.size(), 2u);
    EXPECT_EQ(gShell.abortLoopFlag, 0);
    EXPECT_EQ(TX_RunSeqChangeTest(seq + 100, TX_RUN_SEQ_SETUP, 1, &result), TX_ERR_NO_SEQUENCE);
}

// The post-sequence function is the clean-up of a run however it ended: an abort keeps the other
// functions from starting, not it.
TEST_F(ChangeRun, AnAbortKeepsEveryFunctionButThePostSequenceCleanUpFromRunning) {
    const int seq = NewSequence();
    AddPrePost(seq, 1, "pre");
    AddPrePost(seq, 0, "post");
    // Set by hand before the first run, so that call meets an abort already raised: the function
    // is not started and the result is ERROR, although the status stays 0.
    gShell.abortFlag = 1;
    int result = -1;
    EXPECT_EQ(TX_RunSeqChangeTest(seq, TX_RUN_SEQ_SETUP, 1, &result), 0);
    EXPECT_EQ(result, TX_RESULT_ERROR);
    EXPECT_EQ(TX_RunSeqChangeTest(seq, TX_RUN_SEQ_CLEANUP, 1, &result), 0);
    EXPECT_EQ(result, TX_RESULT_PASS);
    EXPECT_EQ(gShell.calls, (std::vector<std::string>{"post"}));
}

TEST_F(ChangeRun, UnboundFunctionIsBoundForTheRunAndABoundOneStaysBound) {
    const int seq = NewSequence();
    // Adding the function this way leaves it unbound, which the check on setupFunc below makes
    // sure of; had it been bound already, the run would have nothing to bind and the first half of
    // the test would show nothing.
    ASSERT_EQ(TX_AddPrePostTest(seq, "fn", "", kModule, "ScriptedPrePost", 0, 1), 0);
    TXStep &rec = *TX_FindSequence(seq)->preSeqFunc;
    rec.params = "pre";
    ASSERT_EQ(rec.setupFunc, nullptr);
    ASSERT_EQ(TX_RunSeqChangeTest(seq, TX_RUN_SEQ_SETUP, 1, nullptr), 0);
    EXPECT_EQ(gShell.calls, (std::vector<std::string>{"pre"}));
    EXPECT_EQ(rec.setupFunc, nullptr);
    EXPECT_EQ(rec.testModule, -1);

    // Bound when the sequence was opened: the run leaves the binding alone.
    ASSERT_EQ(TX_LoadSeqPrePostTest(seq, 0, 1), 0);
    ASSERT_EQ(TX_RunSeqChangeTest(seq, TX_RUN_SEQ_SETUP, 1, nullptr), 0);
    EXPECT_EQ(rec.setupFunc, &ScriptedPrePost);
    EXPECT_EQ(TX_ReleaseSeqPrePostTest(seq, 0, 1), 0);
}

TEST_F(StepRun, DynamicallyLoadedStepsAreBoundForTheirRunOnly) {
    const int seq = NewSequence();
    TX_FindSequence(seq)->loadMode = TX_LOAD_DYNAMIC;
    TXStep *step = AddStep(seq, "a");
    // Cleared so that the step can run through the engine's own binding alone. After the run the
    // pointer is null again, because a dynamic step is bound for one run at a time.
    step->testFunc = nullptr;
    ASSERT_EQ(TX_AddPrePostTest(seq, "fn", "", kModule, "ScriptedPrePost", 0, 1), 0);
    TX_FindSequence(seq)->preSeqFunc->params = "pre";
    int result = -1;
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result), 0);
    EXPECT_EQ(result, TX_RESULT_PASS);
    EXPECT_EQ(gShell.calls, (std::vector<std::string>{"pre", "a"}));
    EXPECT_EQ(step->testFunc, nullptr);
    EXPECT_EQ(TX_FindSequence(seq)->preSeqFunc->setupFunc, nullptr);

    // A step's own load mode counts when the sequence says so.
    gShell = Shell{};
    TX_FindSequence(seq)->loadMode = TX_LOAD_USE_TEST_LOADSPECS;
    // A preload step is expected to be bound already. With testFunc null the run does not bind it
    // but returns TX_ERR_TEST_NOT_LOADED, and the same step runs once its mode is dynamic.
    step->loadMode = TX_LOAD_PRELOAD;
    EXPECT_EQ(TX_RunSeqOrTest(seq, TX_RUN_TEST_ONCE, 1, 1, &result), TX_ERR_TEST_NOT_LOADED);
    EXPECT_EQ(result, TX_RESULT_ERROR);
    step->loadMode = TX_LOAD_DYNAMIC;
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_TEST_ONCE, 1, 1, &result), 0);
    EXPECT_EQ(result, TX_RESULT_PASS);
}

} // namespace
} // namespace runtest
