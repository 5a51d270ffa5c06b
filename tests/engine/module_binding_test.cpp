// Binding steps and sequence-level functions by module file and function name, from a built-in
// module and from a shared library; releasing them; dropping and finding loaded sequences.
#include "engine_fixture.h"
#include "module_binding.h"
#include "util/module_loader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using enginetest::ScopedRecords;
using enginetest::ScopedSequence;

// Each of the three built-in functions adds one here, and SetUp zeroes it, so a full run of one
// step must leave 3: setup, test and cleanup.
int gCalls = 0;

// Test form: no message buffer and no return value. The 7.0 is a mark that shows the engine passed
// the caller's own record through.
void BuiltinTest(TXTestData *data, TXTestError *) {
    ++gCalls;
    data->measurement = 7.0;
}
int BuiltinSetup(char *, TXTestData *, TXTestError *) {
    ++gCalls;
    return 1;
}
int BuiltinCleanup(char *, TXTestData *, TXTestError *) {
    ++gCalls;
    return 1;
}

// The cast gives every row the same pointer type, so the compiler no longer checks signatures. The
// form tag is what tells the loader how a function may be called, and it must match the real
// signature; the wrong-form tests below depend on it.
const BuiltinFunction kBindingModule[] = {
    {"BuiltinTest", kModuleFormTest, reinterpret_cast<void (*)()>(BuiltinTest)},
    {"BuiltinSetup", kModuleFormPrePost, reinterpret_cast<void (*)()>(BuiltinSetup)},
    {"BuiltinCleanup", kModuleFormPrePost, reinterpret_cast<void (*)()>(BuiltinCleanup)},
};

// A stored Windows path of the built-in module: it resolves by its base name.
const char *const kBuiltinFile = "C:\\ATE\\Binding Module.obj";

// The path ends in .obj, as a sequence file would name the module, although the sample is built as
// a shared library. The loader has to get from one to the other.
std::string SampleFile() {
    return std::string(BINDING_SAMPLE_DIR) + "/binding_sample.obj";
}

class Binding : public ::testing::Test {
  protected:
    void SetUp() override {
        TX_InitErrorReporting();
        RegisterBuiltinModule("Binding Module", kBindingModule, static_cast<int>(std::size(kBindingModule)));
        TX_GetErrorString(TX_WARN_LOAD); // start without warnings
        gCalls = 0;
    }
    void TearDown() override {
        // Steps hold references to the built-in module, so they are released before it is
        // unregistered. Step numbers start at 1. Results are ignored because a test may have
        // released its steps already or left them unbound.
        for (int n = 1; seq.rec() != nullptr && n <= seq.rec()->stepCount(); ++n)
            TX_ReleaseTest(seq.id(), n);
        UnregisterBuiltinModule("Binding Module");
    }

    // Setup and cleanup default to empty names, which bind nothing. Returns the engine's status, 0
    // when the step was added.
    int addStep(const std::string &file, const std::string &function, const std::string &setupFile = "",
                const std::string &setupFunction = "", const std::string &cleanupFile = "",
                const std::string &cleanupFunction = "") {
        return TX_AddTestNext(seq.id(), "Step", "a step", file.c_str(), function.c_str(), setupFile.c_str(),
                              setupFunction.c_str(), cleanupFile.c_str(), cleanupFunction.c_str());
    }
    TXStep *step(int n) { return seq.rec()->step(n); }

    // A member rather than a local of the tests, so the sequence still exists when TearDown walks
    // its steps.
    ScopedSequence seq;
};

TEST_F(Binding, BuiltinModuleBindsAllThreeFunctionsAndRuns) {
    // The cleanup path differs from the other two in slashes, letter case and extension, yet must
    // reach the same module: both forms reduce to the base name "binding module" without regard to
    // case.
    ASSERT_EQ(addStep(kBuiltinFile, "BuiltinTest", kBuiltinFile, "BuiltinSetup", "c:/ate/binding module.c",
                      "BuiltinCleanup"),
              0);
    // Step number -1 means the current step, which is the one just added.
    ASSERT_EQ(TX_LoadTest(seq.id(), -1), 0);
    TXStep *s = step(1);
    EXPECT_GE(s->testModule, 0);
    EXPECT_EQ(s->setupModule, s->testModule); // the same module, one more reference
    EXPECT_EQ(s->testFunc, &BuiltinTest);
    EXPECT_EQ(s->setupFunc, &BuiltinSetup);
    EXPECT_EQ(s->cleanupFunc, &BuiltinCleanup);

    ScopedRecords rec;
    int funcFailed = 0;
    EXPECT_EQ(TX_RunTest(seq.id(), &rec.data, &rec.err, &funcFailed), 0);
    EXPECT_EQ(gCalls, 3);
    EXPECT_EQ(rec.data.measurement, 7.0);

    EXPECT_EQ(TX_ReleaseTest(seq.id(), 1), 0);
    // Release resets the ids as well as the pointers. A second release, such as the one in
    // TearDown, then finds nothing to give back, and no pointer into a released module stays
    // behind.
    EXPECT_EQ(s->testModule, -1);
    EXPECT_EQ(s->setupModule, -1);
    EXPECT_EQ(s->cleanupModule, -1);
    EXPECT_EQ(s->testFunc, nullptr);
    EXPECT_EQ(s->setupFunc, nullptr);
    EXPECT_EQ(s->cleanupFunc, nullptr);
}

TEST_F(Binding, SharedLibraryBindsAndRuns) {
    ASSERT_EQ(addStep(SampleFile(), "SampleTest", SampleFile(), "SampleSetup"), 0);
    ASSERT_EQ(TX_LoadTest(seq.id(), 1), 0) << TX_GetErrorString(TX_WARN_LOAD);
    ASSERT_NE(step(1)->testFunc, nullptr);
    ASSERT_NE(step(1)->setupFunc, nullptr);
    EXPECT_EQ(step(1)->cleanupModule, -1); // no cleanup file: nothing bound

    ScopedRecords rec;
    int funcFailed = 0;
    EXPECT_EQ(TX_RunTest(seq.id(), &rec.data, &rec.err, &funcFailed), 0);
    EXPECT_EQ(rec.data.measurement, 42.5);
    // The library allocates this text with the mallocFn of the record it was given, not with an
    // allocator of its own, and the text must still be readable after the call.
    ASSERT_NE(rec.data.outputBuffer, nullptr);
    EXPECT_STREQ(rec.data.outputBuffer, "from the shared library");
}

TEST_F(Binding, MissingModuleIsReportedAndTheOtherFunctionsStillBind) {
    ASSERT_EQ(addStep("C:\\ATE\\No Such Module.obj", "Missing", kBuiltinFile, "BuiltinSetup"), 0);
    // The call returns the general warning code, while the detail is kept twice: as the text of
    // the specific error, and in the warning list, where a newline precedes each entry.
    EXPECT_EQ(TX_LoadTest(seq.id(), -1), TX_WARN_LOAD);
    const std::string message =
        "Unable to load test Missing in file C:\\ATE\\No Such Module.obj,(File not found.).";
    EXPECT_EQ(std::string(TX_GetErrorString(TX_ERR_LOAD_TEST)), message);
    EXPECT_EQ(std::string(TX_GetErrorString(TX_WARN_LOAD)), "\n" + message);
    EXPECT_EQ(step(1)->testModule, -1);
    EXPECT_EQ(step(1)->testFunc, nullptr);
    EXPECT_EQ(step(1)->setupFunc, &BuiltinSetup);
}

// Here the module itself is found and the lookup by name and form fails. The error code and the
// wording tell which of the three roles failed: test, setup function or cleanup function.
TEST_F(Binding, MissingOrWrongFormFunctionIsNotFound) {
    struct Case {
        const char *test, *setup, *cleanup; // function names; the files are the built-in module
        int code;
        const char *message;
    };
    const Case cases[] = {
        {"NoSuchTest", "", "", TX_ERR_FIND_TEST,
         "Unable to load test NoSuchTest in file C:\\ATE\\Binding Module.obj,(Identifier not defined "
         "globally in module)."},
        {"BuiltinSetup", "", "", TX_ERR_FIND_TEST, // a setup function where a test function belongs
         "Unable to load test BuiltinSetup in file C:\\ATE\\Binding Module.obj,(Identifier not defined "
         "globally in module)."},
        {"BuiltinTest", "BuiltinTest", "", TX_ERR_FIND_SETUP,
         "Unable to load setup function BuiltinTest in file C:\\ATE\\Binding Module.obj,(Identifier not "
         "defined globally in module)."},
        {"BuiltinTest", "", "Nothing", TX_ERR_FIND_CLEANUP,
         "Unable to load cleanup function Nothing in file C:\\ATE\\Binding Module.obj,(Identifier not "
         "defined globally in module)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        ScopedSequence own;
        // A role without a function name gets no file either, so each row has exactly one lookup
        // that can fail. Row three, for example, passes the file for test and setup and leaves the
        // cleanup file empty.
        TX_AddTestNext(own.id(), "S", "", kBuiltinFile, c.test, *c.setup ? kBuiltinFile : "", c.setup,
                       *c.cleanup ? kBuiltinFile : "", c.cleanup);
        EXPECT_EQ(TX_LoadTest(own.id(), -1), TX_WARN_LOAD);
        EXPECT_EQ(std::string(TX_GetErrorString(c.code)), c.message);
        EXPECT_EQ(std::string(TX_GetErrorString(TX_WARN_LOAD)), std::string("\n") + c.message);
        // The module stays referenced by the step until it is released.
        EXPECT_EQ(TX_ReleaseTest(own.id(), 1), 0);
    }
}

TEST_F(Binding, GotoAndSubsequenceStepsBindNothing) {
    for (short kind : {short(TX_STEP_GOTO), short(TX_STEP_SUBSEQ)}) {
        ScopedSequence own;
        TX_AddTestNext(own.id(), "S", "", "C:\\SEQ\\sub.squ", "", "", "", "", "");
        // The step is added as an ordinary one and its kind changed afterwards. Its file is a
        // sequence, not a module, so an attempt to bind it would show up as a load warning instead
        // of 0.
        own.rec()->currentStep->kind = kind;
        EXPECT_EQ(TX_LoadTest(own.id(), -1), 0);
        EXPECT_EQ(own.rec()->currentStep->testModule, -1);
        EXPECT_EQ(TX_ReleaseTest(own.id(), -1), 0);
    }
}

TEST_F(Binding, StepSelectionErrors) {
    // These two checks must come before any step is added, since they need the sequence to be
    // empty.
    EXPECT_EQ(TX_LoadTest(seq.id(), -1), TX_ERR_NO_TESTS);
    EXPECT_EQ(TX_ReleaseTest(seq.id(), -1), TX_ERR_NO_TESTS);
    EXPECT_EQ(TX_LoadTest(seq.id() + 1000, -1), TX_ERR_NO_SEQUENCE);
    EXPECT_EQ(TX_ReleaseTest(seq.id() + 1000, 1), TX_ERR_NO_SEQUENCE);
    addStep(kBuiltinFile, "BuiltinTest");
    addStep(kBuiltinFile, "BuiltinTest");
    // With two steps the valid numbers are 1 and 2, so 3 is the first one out of range.
    EXPECT_EQ(TX_LoadTest(seq.id(), 3), TX_ERR_STEP_RANGE);
    // A step number selects the step for the call only.
    TX_SetCurrTest(seq.id(), 2);
    EXPECT_EQ(TX_LoadTest(seq.id(), 1), 0);
    EXPECT_EQ(seq.rec()->currentStep, step(2));
    EXPECT_NE(step(1)->testFunc, nullptr);
    EXPECT_EQ(step(2)->testFunc, nullptr);
}

TEST_F(Binding, SharedModuleStaysBoundForItsOtherHolders) {
    addStep(SampleFile(), "SampleTest");
    addStep(SampleFile(), "SampleTest");
    ASSERT_EQ(TX_LoadTest(seq.id(), 1), 0);
    ASSERT_EQ(TX_LoadTest(seq.id(), 2), 0);
    // Both steps get the same id, so the library is loaded once and referenced twice.
    const int moduleId = step(1)->testModule;
    EXPECT_EQ(step(2)->testModule, moduleId);

    EXPECT_EQ(TX_ReleaseTest(seq.id(), 1), 0);
    EXPECT_EQ(step(1)->testFunc, nullptr);
    // Step 2 still holds the library: it must still be mapped and callable.
    TX_SetCurrTest(seq.id(), 2);
    ScopedRecords rec;
    int funcFailed = 0;
    EXPECT_EQ(TX_RunTest(seq.id(), &rec.data, &rec.err, &funcFailed), 0);
    EXPECT_EQ(rec.data.measurement, 42.5);

    // Binding step 2 again releases its earlier reference: one release unloads the module.
    ASSERT_EQ(TX_LoadTest(seq.id(), 2), 0);
    // Before the second bind step 2 holds one reference. If binding again only added one, the
    // count would be 2 and this release would leave 1, so the lookup below would still succeed.
    EXPECT_EQ(TX_ReleaseTest(seq.id(), 2), 0);
    int status = 0;
    // The invalid-id status separates an unloaded module from a loaded one that lacks the
    // function; a null address alone would not.
    EXPECT_EQ(GetExternalModuleAddr(moduleId, "SampleTest", &status), nullptr);
    EXPECT_EQ(status, kModuleLookupInvalidId);
}

TEST_F(Binding, RefusedReleaseGives41AndStillReleasesTheOthers) {
    addStep(kBuiltinFile, "BuiltinTest", kBuiltinFile, "BuiltinSetup", kBuiltinFile, "BuiltinCleanup");
    ASSERT_EQ(TX_LoadTest(seq.id(), 1), 0);
    // The true id is kept so that the reference it stands for can be given back at the end of the
    // test.
    const int realId = step(1)->testModule;
    step(1)->testModule = 987654; // a module id the loader does not know
    EXPECT_EQ(TX_ReleaseTest(seq.id(), 1), TX_ERR_RELEASE_TEST);
    EXPECT_EQ(std::string(TX_GetErrorString(TX_ERR_RELEASE_TEST)), "Error unloading test");
    EXPECT_EQ(step(1)->setupModule, -1);
    EXPECT_EQ(step(1)->cleanupModule, -1);
    EXPECT_EQ(step(1)->testModule, 987654); // the refused one is left as it was
    step(1)->testModule = realId;
    EXPECT_EQ(TX_ReleaseTest(seq.id(), 1), 0);
}

// The two flags choose the slot: {0,1} is the sequence setup, {0,0} the sequence cleanup, {1,1}
// the load setup and {1,0} the unload cleanup.
TEST_F(Binding, SequenceLevelFunctionsBindIntoTheirSlots) {
    struct Slot {
        int isLoad, isPre;
    };
    for (Slot slot : {Slot{0, 1}, Slot{0, 0}, Slot{1, 1}, Slot{1, 0}}) {
        SCOPED_TRACE(slot.isLoad * 10 + slot.isPre);
        ScopedSequence own;
        EXPECT_EQ(TX_LoadSeqPrePostTest(own.id(), slot.isLoad, slot.isPre), 0); // empty slot
        const char *function = slot.isPre ? "BuiltinSetup" : "BuiltinCleanup";
        ASSERT_EQ(TX_AddPrePostTest(own.id(), "F", "", kBuiltinFile, function, slot.isLoad, slot.isPre), 0);
        ASSERT_EQ(TX_LoadSeqPrePostTest(own.id(), slot.isLoad, slot.isPre), 0);
        // Taken only after the slot has been filled. The sequence keeps ownership, so the pointer
        // is good no longer than this turn of the loop.
        TXStep *rec = own.rec()->prePostSlot(slot.isLoad, slot.isPre).get();
        // Sequence-level records keep the module id in testModule for setup and cleanup alike;
        // only the function pointer goes to the field of its role.
        EXPECT_GE(rec->testModule, 0);
        EXPECT_EQ(rec->setupFunc, slot.isPre ? &BuiltinSetup : nullptr);
        EXPECT_EQ(rec->cleanupFunc, slot.isPre ? nullptr : &BuiltinCleanup);
        EXPECT_EQ(TX_ReleaseSeqPrePostTest(own.id(), slot.isLoad, slot.isPre), 0);
        EXPECT_EQ(rec->testModule, -1);
        EXPECT_EQ(rec->setupFunc, nullptr);
        EXPECT_EQ(rec->cleanupFunc, nullptr);
    }
}

TEST_F(Binding, SequenceLevelFailuresAndMissingSequence) {
    ASSERT_EQ(TX_AddPrePostTest(seq.id(), "F", "", "C:\\ATE\\Gone.obj", "Setup", 0, 1), 0);
    EXPECT_EQ(TX_LoadSeqPrePostTest(seq.id(), 0, 1), TX_WARN_LOAD);
    EXPECT_EQ(std::string(TX_GetErrorString(TX_ERR_LOAD_TEST)),
              "Unable to load test Setup in file C:\\ATE\\Gone.obj,(File not found.).");
    ASSERT_EQ(TX_AddPrePostTest(seq.id(), "F", "", kBuiltinFile, "BuiltinTest", 1, 0), 0);
    EXPECT_EQ(TX_LoadSeqPrePostTest(seq.id(), 1, 0), TX_WARN_LOAD); // a test function: wrong form
    // The module was found although the function was not, so the slot may hold a reference.
    // TearDown releases steps only, which leaves this slot to the test.
    EXPECT_EQ(TX_ReleaseSeqPrePostTest(seq.id(), 1, 0), 0);
    EXPECT_EQ(TX_LoadSeqPrePostTest(seq.id() + 1000, 0, 1), TX_ERR_NO_SEQUENCE);
    EXPECT_EQ(TX_ReleaseSeqPrePostTest(seq.id() + 1000, 0, 1), TX_ERR_NO_SEQUENCE);
}

TEST(SequenceLifetime, ReleaseDropsOneOpenAtATime) {
    const int id = TX_NewSequence();
    // Set by hand to stand for two opens. The releases take it from 2 to 1, then remove the
    // sequence, and the third finds no such id. The pointer is looked up anew each time because
    // the second release invalidates it.
    TX_FindSequence(id)->loadCount = 2;
    EXPECT_EQ(TX_ReleaseSequence(id), 0);
    ASSERT_NE(TX_FindSequence(id), nullptr);
    EXPECT_EQ(TX_FindSequence(id)->loadCount, 1);
    EXPECT_EQ(TX_ReleaseSequence(id), 0);
    EXPECT_EQ(TX_FindSequence(id), nullptr);
    EXPECT_EQ(TX_ReleaseSequence(id), TX_ERR_NO_SEQUENCE);
    EXPECT_EQ(TX_UnloadSequence(id), TX_ERR_NO_SEQUENCE);
}

TEST(SequenceLifetime, IsSequenceLoadedByNameAndById) {
    ScopedSequence named;
    ScopedSequence unnamed;
    named.rec()->fileName = "C:\\SEQ\\A.SQU";
    int id = -1;
    // By name, the last argument is the input and the id the output; by id, the roles swap. The
    // parameter is therefore writable, and the lower-case spelling shows that the comparison
    // ignores case.
    char lower[] = "c:\\seq\\a.squ";
    EXPECT_EQ(TX_IsSequenceLoaded(1, &id, lower), 1);
    EXPECT_EQ(id, named.id());
    EXPECT_EQ(TX_IsSequenceLoaded(1, nullptr, lower), 1);
    char other[] = "c:\\seq\\b.squ";
    EXPECT_EQ(TX_IsSequenceLoaded(1, &id, other), 0);
    EXPECT_EQ(TX_IsSequenceLoaded(1, &id, nullptr), 0);

    char path[260] = "junk";
    id = named.id();
    EXPECT_EQ(TX_IsSequenceLoaded(0, &id, path), 1);
    EXPECT_STREQ(path, "C:\\SEQ\\A.SQU");
    id = unnamed.id();
    // A sequence without a file name still counts as loaded. The buffer is emptied, so the path of
    // the earlier call does not linger in it.
    EXPECT_EQ(TX_IsSequenceLoaded(0, &id, path), 1);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(TX_IsSequenceLoaded(0, &id, nullptr), 1);
    id = -1;
    EXPECT_EQ(TX_IsSequenceLoaded(0, &id, path), 0);
    EXPECT_EQ(TX_IsSequenceLoaded(0, nullptr, path), 0);

    // The copy never runs past the caller's buffer.
    named.rec()->fileName = std::string(400, 'x');
    id = named.id();
    char small[8] = {};
    // Eight bytes take seven characters and the terminator.
    EXPECT_EQ(TX_IsSequenceLoadedSized(0, &id, small, sizeof small), 1);
    EXPECT_STREQ(small, "xxxxxxx");
    // The call without a size writes up to 259 characters and a terminator, so its callers must
    // supply at least 260 bytes.
    EXPECT_EQ(TX_IsSequenceLoaded(0, &id, path), 1);
    EXPECT_EQ(std::string(path), std::string(259, 'x'));
}

} // namespace
