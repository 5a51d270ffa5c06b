/*
 * Sets up the engine for each run test and records what a run does. SetUp resets the shared gShell
 * and the engine's globals, hands the engine the addresses of the shell's flags, and installs the
 * callback and the scripted functions that the step builders bind into sequences. During a run
 * those functions log their calls and turn parameter words into results or flags, while the
 * callback logs each event with its record's values. Tests read the logs directly or through
 * EventsOf and Trace, and TearDown resets the globals before closing the engine.
 */
#include "run_fixture.h"

#include "util/module_loader.h"

#include <sstream>

namespace runtest {

Shell gShell;

namespace {

int ReadInt(int resultId, int attr) {
    int value = -99;
    return TX_GetResultAttribute(resultId, attr, &value) == 0 ? value : -99;
}

} // namespace

void ScriptedTest(TXTestData *data, TXTestError *err) {
    // Parameters "two FAIL" log "two" and set a failing result. PASS or an unknown word changes
    // nothing, so the result the data came with stands.
    std::istringstream in(data->inputBuffer ? data->inputBuffer : "");
    std::string name, word;
    in >> name >> word;
    gShell.calls.push_back(name);
    if (word == "FAIL")
        data->result = TX_RESULT_FAIL;
    else if (word == "ERRFLAG")
        err->errorFlag = 1;
    else if (word == "ABORT")
        gShell.abortFlag = 1;
    else if (word == "ABORT2")
        gShell.abortFlag = 2;
    else if (word == "ABORTLOOP")
        gShell.abortLoopFlag = 1;
}

int ScriptedPrePost(char *params, TXTestData *, TXTestError *) {
    const std::string text = params ? params : "";
    gShell.calls.push_back(text);
    if (text == "abort")
        gShell.abortFlag = 1;
    // Only "fail" returns 0. "abort" raises the flag but still reports success, which keeps the
    // two cases apart.
    return text == "fail" ? 0 : 1;
}

int RecordingCallback(int event, int seqId, int mode, int resultId) {
    Event e{event, seqId, mode, resultId};
    // The values are read now because a result id stops working once its record is destroyed.
    if (resultId > 0) {
        e.type = ReadInt(resultId, TX_RESULT_ATTR_TYPE);
        e.step = ReadInt(resultId, TX_RESULT_ATTR_STEP_NUM);
        e.result = ReadInt(resultId, TX_RESULT_ATTR_RESULT);
        e.iteration = ReadInt(resultId, TX_RESULT_ATTR_ITERATION);
        e.runNumber = ReadInt(resultId, TX_RESULT_ATTR_RUN_NUMBER);
        e.elapsed = ReadInt(resultId, TX_RESULT_ATTR_ELAPSED);
    }
    gShell.events.push_back(e);
    // The event is logged before the hook runs, so a hook that looks at gShell.events finds the
    // current one last.
    return gShell.answer ? gShell.answer(e) : 0;
}

void RunEngineTest::SetUp() {
    ASSERT_EQ(TX_OpenEngine(), 0);
    // Assigning a fresh Shell also drops the previous test's answer hook. gShell keeps its
    // address, so the flag pointers given to the engine below stay valid.
    gShell = Shell{};
    gTXRunOptions = TXRunOptions{};
    gTXRunState = TXRunState{TX_BREAK_NONE, 0, -1, -1, -1};
    gTXErrorFlagIsError = 1;
    Test_PF.clear();
    // Relies on the callback attributes having consecutive numbers; an attribute added between
    // these two would receive the callback as well.
    for (int attr = TX_ATTR_PRE_TEST_CALLBACK; attr <= TX_ATTR_BREAKPOINT_CALLBACK; ++attr)
        ASSERT_EQ(tx::SetEngineAttribute(attr, &RecordingCallback), 0);
    ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_ABORT_FLAG_PTR, &gShell.abortFlag), 0);
    ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_ABORT_LOOP_FLAG_PTR, &gShell.abortLoopFlag), 0);
    ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_STOP_LOOP_ON_FAIL_PTR, &gShell.stopLoopOnFail), 0);
    ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_STOP_ON_FAIL_PTR, &gShell.stopOnFail), 0);
    // The casts erase the signatures, so each form constant must match its function: a call
    // through the wrong type is undefined.
    const BuiltinFunction functions[] = {
        {"Scripted", kModuleFormTest, reinterpret_cast<void (*)()>(&ScriptedTest)},
        {"ScriptedPrePost", kModuleFormPrePost, reinterpret_cast<void (*)()>(&ScriptedPrePost)}};
    ASSERT_EQ(RegisterBuiltinModule(kModule, functions, 2), 0);
}

void RunEngineTest::TearDown() {
    // Sequences are unregistered while the engine is still open.
    for (int id : sequences_)
        TX_UnregisterSequence(id);
    gTXRunOptions = TXRunOptions{};
    gTXRunState = TXRunState{TX_BREAK_NONE, 0, -1, -1, -1};
    Test_PF.clear();
    UnregisterBuiltinModule(kModule);
    TX_CloseEngine();
}

int RunEngineTest::NewSequence() {
    const int id = TX_NewSequence();
    sequences_.push_back(id);
    return id;
}

TXStep *RunEngineTest::AddStep(int seqId, const std::string &name, const std::string &word) {
    EXPECT_EQ(TX_AddTestNext(seqId, name.c_str(), "", kModule, "Scripted", "", "", "", ""), 0);
    // Adding a step makes it the current one, which is how the builders get hold of it.
    TXStep *step = TX_FindSequence(seqId)->currentStep;
    step->testFunc = &ScriptedTest;
    step->params = name + " " + word;
    step->compareType = TX_COMP_BOOL; // the test's own verdict counts
    return step;
}

TXStep *RunEngineTest::AddGoto(int seqId, const std::string &name, int target) {
    EXPECT_EQ(TX_AddTestNext(seqId, name.c_str(), "", "", "", "", "", "", ""), 0);
    TXStep *step = TX_FindSequence(seqId)->currentStep;
    step->kind = TX_STEP_GOTO;
    step->gotoTarget = target;
    return step;
}

TXStep *RunEngineTest::AddSubsequenceStep(int seqId, const std::string &name, int subId) {
    EXPECT_EQ(TX_AddTestNext(seqId, name.c_str(), "", "sub.squ", "", "", "", "", ""), 0);
    TXStep *step = TX_FindSequence(seqId)->currentStep;
    step->kind = TX_STEP_SUBSEQ;
    step->subsequence = subId;
    return step;
}

void RunEngineTest::AddPrePost(int seqId, int isPre, const std::string &params, int isLoad) {
    ASSERT_EQ(TX_AddPrePostTest(seqId, "fn", "", kModule, "ScriptedPrePost", isLoad, isPre), 0);
    // The slot is chosen by isLoad and isPre together, the function field within it by isPre
    // alone.
    TXStep &rec = *TX_FindSequence(seqId)->prePostSlot(isLoad, isPre);
    (isPre ? rec.setupFunc : rec.cleanupFunc) = &ScriptedPrePost;
    rec.params = params;
}

std::vector<Event> RunEngineTest::EventsOf(int event) const {
    std::vector<Event> out;
    for (const Event &e : gShell.events)
        if (e.event == event)
            out.push_back(e);
    return out;
}

std::string RunEngineTest::Trace() const {
    std::string out;
    for (const Event &e : gShell.events)
        out += (out.empty() ? "" : " ") + std::to_string(e.event);
    return out;
}

} // namespace runtest
