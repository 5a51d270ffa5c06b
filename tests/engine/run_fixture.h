// Fixture of the run engine's tests: a recording run callback in every slot, the shell's four flags,
// and in-process test functions bound directly into the steps.
//
// The scripted test function reads its step's parameters "<name> <word>": it logs the name and acts on
// the word (PASS, FAIL, ERRFLAG, ABORT, ABORTLOOP, ABORT2). The setup/cleanup form logs its parameters
// and returns 0 for "fail".
#pragma once

#include "engine_attributes.h"
#include "result_record_tree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace runtest {

// One callback call, with what the record said while the event lasted (-99 when it could not be read).
struct Event {
    int event;
    int seqId;
    int mode;
    int resultId;
    int type = -99;
    int step = -99;
    int result = -99;
    int iteration = -99;
    int runNumber = -99;
    int elapsed = -99;
};

struct Shell {
    std::vector<Event> events;
    std::vector<std::string> calls; // test and pre/post functions in the order they ran
    int abortFlag = 0;
    int abortLoopFlag = 0;
    int stopLoopOnFail = 0;
    int stopOnFail = 0;
    // Answers of the callback: by default 0; a hook may answer otherwise or act (e.g. set a flag).
    std::function<int(const Event &)> answer;
};
extern Shell gShell;

// The name of the built-in module the fixture's functions are registered under.
inline constexpr const char *kModule = "runtests.obj";

void ScriptedTest(TXTestData *data, TXTestError *err);
int ScriptedPrePost(char *params, TXTestData *data, TXTestError *err);
int RecordingCallback(int event, int seqId, int mode, int resultId);

class RunEngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A new sequence, freed at the end of the test.
    int NewSequence();
    // A test step after the current step, bound to the scripted test with parameters "<name> <word>".
    TXStep *AddStep(int seqId, const std::string &name, const std::string &word = "PASS");
    // A goto step to the 0-based index target.
    TXStep *AddGoto(int seqId, const std::string &name, int target);
    // A subsequence step running sequence subId.
    TXStep *AddSubsequenceStep(int seqId, const std::string &name, int subId);
    // The pre-sequence (isPre 1) or post-sequence function, bound to the scripted form with params.
    void AddPrePost(int seqId, int isPre, const std::string &params, int isLoad = 0);

    // Events of one kind, and a compact trace "3 1 2 4" of every event's number.
    std::vector<Event> EventsOf(int event) const;
    std::string Trace() const;

    std::vector<int> sequences_;
};

} // namespace runtest
