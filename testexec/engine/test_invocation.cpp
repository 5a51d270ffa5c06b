// Calling the functions a step names: setup, test and cleanup of one step, and the four
// sequence-level functions.
#include "testexec.h"
#include "util/utility.h"

#include <filesystem>
#include <memory>
#include <new>
#include <string>

namespace {

// The step whose test function runs now (null between calls), so that the function can ask how
// the engine will judge a value (TX_CheckRunningTestLimits).
const TXStep *gRunningTest = nullptr;

// Makes a step the running test for the length of its test function's call.
class RunningTestScope {
  public:
    explicit RunningTestScope(const TXStep &step) : outer_(gRunningTest) { gRunningTest = &step; }
    ~RunningTestScope() { gRunningTest = outer_; }
    RunningTestScope(const RunningTestScope &) = delete;
    RunningTestScope &operator=(const RunningTestScope &) = delete;

  private:
    const TXStep *outer_;
};

// The folder and file name of a module file, as the test data hands them to a called function.
struct ModuleNames {
    std::string file; // the module file they were made from
    std::string dir;
    std::string base;
};

// The names of a module file. The names of the last file are kept and shared, since the steps of a
// sequence mostly name the same module; a relative module's folder depends on the working
// directory and is made afresh each time. Null when memory runs out.
std::shared_ptr<const ModuleNames> NamesOf(const std::string &file) {
    static std::shared_ptr<const ModuleNames> last;
    if (last && last->file == file)
        return last;
    char *dir = TX_GetModuleDir(file.c_str());
    char *base = TX_GetBaseFileName(file.c_str());
    std::shared_ptr<const ModuleNames> names;
    if (dir && base) {
        try {
            names = std::make_shared<const ModuleNames>(ModuleNames{file, dir, base});
        } catch (const std::bad_alloc &) {
        }
    }
    TX_Free(dir);
    TX_Free(base);
    if (names && !file.starts_with('.'))
        last = names;
    return names;
}

// moduleDir and moduleFile of the data record for the length of one call: copies of the module's
// names that the scope owns, so a function that writes into them changes nothing beyond its call. A
// text the called function put in their place is its own block, freed as before.
class ModuleScope {
  public:
    ModuleScope(TXTestData *data, const std::string &file) : data_(data) {
        const std::shared_ptr<const ModuleNames> names = NamesOf(file);
        if (!names)
            return;
        try {
            dir_ = names->dir;
            base_ = names->base;
        } catch (const std::bad_alloc &) {
            return;
        }
        ok_ = true;
        data_->moduleDir = dir_.data();
        data_->moduleFile = base_.data();
    }
    ~ModuleScope() {
        if (data_->moduleDir != dir_.data())
            TX_Free(data_->moduleDir);
        if (data_->moduleFile != base_.data())
            TX_Free(data_->moduleFile);
        data_->moduleDir = nullptr;
        data_->moduleFile = nullptr;
    }
    ModuleScope(const ModuleScope &) = delete;
    ModuleScope &operator=(const ModuleScope &) = delete;
    bool ok() const { return ok_; }

  private:
    TXTestData *data_;
    std::string dir_;
    std::string base_;
    bool ok_ = false;
};

// Calls a function of the setup and cleanup form with a copy of its parameters, so the function
// cannot change the step's text. Returns what it returned, or -1 when the module texts could not
// be made (reported).
bool callPrePost(TXPrePostFunction fn, const std::string &file, const std::string &params, TXTestData *data,
                 TXTestError *err, int *returned) {
    ModuleScope scope(data, file);
    if (!scope.ok()) {
        TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
        return false;
    }
    std::string writable = params;
    *returned = fn(writable.data(), data, err);
    return true;
}

// Runs the step's setup (or cleanup) function when the step names one; 0 or the error code.
int runStepFunction(const TXStep &step, bool setup, TXTestData *data, TXTestError *err, int *failed) {
    const std::string &file = setup ? step.setupFile : step.cleanupFile;
    if (file.empty())
        return 0;
    const std::string &name = setup ? step.setupFunction : step.cleanupFunction;
    const TXPrePostFunction fn = setup ? step.setupFunc : step.cleanupFunc;
    if (!fn)
        return TX_ReportEngineError(setup ? TX_ERR_SETUP_NOT_LOADED : TX_ERR_CLEANUP_NOT_LOADED, name.c_str(),
                                    file.c_str());
    // Only an error flag this function raised counts: a test's run-time error (flag 1) still
    // ends as FAIL when the cleanup after it succeeds.
    const int flagBefore = err->errorFlag;
    int rc = 0;
    if (!callPrePost(fn, file, setup ? step.setupParams : step.cleanupParams, data, err, &rc))
        return TX_ERR_OUT_OF_MEMORY;
    if (rc == 0 && failed)
        *failed = 1;
    if (rc == 0 || (err->errorFlag != 0 && err->errorFlag != flagBefore)) {
        err->errorLocation = setup ? TX_ERRLOC_SETUP : TX_ERRLOC_CLEANUP;
        return TX_ReportEngineError(setup ? TX_ERR_SETUP_RUN_TIME : TX_ERR_CLEANUP_RUN_TIME, name.c_str(),
                                    file.c_str());
    }
    return 0;
}

// The test function of a test step, or PASS for a goto or subsequence step; sets failed.
int runTestFunction(const TXStep &step, TXTestData *data, TXTestError *err, bool &failed) {
    if (step.kind != TX_STEP_TEST) {
        data->result = TX_RESULT_PASS;
        return 0;
    }
    {
        ModuleScope scope(data, step.file);
        if (!scope.ok())
            return TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
        RunningTestScope running(step);
        step.testFunc(data, err);
    }
    if (err->errorFlag == 1) {
        failed = true;
        if (data->result != TX_RESULT_FAIL && data->result != TX_RESULT_ERROR)
            data->result = TX_RESULT_FAIL;
        err->errorLocation = TX_ERRLOC_TEST;
        TX_ReportEngineError(TX_ERR_TEST_RUN_TIME, step.function.c_str(), step.file.c_str());
        return 0; // the step goes on to its cleanup, whose status counts
    }
    // Limits and comparison type are read now: the test may have set them during the call.
    failed = TXCheckStepLimits(step, data) != 0;
    return 0;
}

// One cycle: setup, test, cleanup. Returns 0 or the error code that ends the step.
int runCycle(const TXStep &step, TXTestData *data, TXTestError *err, int *funcFailed, bool &failed) {
    failed = false;
    TX_Free(data->inputBuffer);
    data->inputBuffer = TX_StrDup(step.params.c_str());
    if (!data->inputBuffer)
        return TX_ERR_OUT_OF_MEMORY;
    if (int status = runStepFunction(step, true, data, err, funcFailed))
        return status;
    const int r = data->result;
    if (r == TX_RESULT_FAIL || r == TX_RESULT_ERROR || r == TX_RESULT_SKIP) {
        failed = true; // the setup function judged the step; the test is not called
    } else if (int status = runTestFunction(step, data, err, failed)) {
        return status;
    }
    return runStepFunction(step, false, data, err, funcFailed);
}

// Sequence and current step of a run call, or the reported error.
int currentStep(int seqId, TXStep **step) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (!seq)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
    if (!seq->currentStep)
        return TX_ReportEngineError(TX_ERR_NO_TESTS);
    *step = seq->currentStep;
    return 0;
}

} // namespace

extern "C" void TX_InitTestData(TXTestData *data) {
    if (!data)
        return;
    *data = TXTestData{};
    data->result = TX_RESULT_PASS;
    data->mallocFn = TX_Malloc;
    data->freeFn = TX_Free;
}

extern "C" void TX_InitTestError(TXTestError *err) {
    if (err)
        *err = TXTestError{};
}

extern "C" void TX_FreeTestDataTexts(TXTestData *data) {
    if (!data)
        return;
    for (char **text : {&data->inputBuffer, &data->outputBuffer, &data->moduleDir, &data->moduleFile}) {
        TX_Free(*text);
        *text = nullptr;
    }
}

extern "C" void TX_FreeTestErrorTexts(TXTestError *err) {
    if (!err)
        return;
    TX_Free(err->errorMessage);
    err->errorMessage = nullptr;
}

extern "C" int TX_RunTest(int seqId, TXTestData *data, TXTestError *err, int *funcFailed) {
    TXStep *stepPtr = nullptr;
    if (int status = currentStep(seqId, &stepPtr))
        return status;
    // The step is kept from here on: a function that processes events may move the current step.
    const TXStep &step = *stepPtr;
    if (!data || !err || !funcFailed)
        return TX_ReportEngineError(TX_ERR_ILLEGAL_POINTER);
    if (step.kind == TX_STEP_TEST && (step.compareType < TX_COMP_EQ || step.compareType > TX_COMP_NONE))
        return TX_ReportEngineError(TX_ERR_LIMIT_SPEC, step.name.c_str());
    *funcFailed = 0;
    switch (step.runMode) {
    case TX_RUNMODE_FORCE_PASS:
        data->result = TX_RESULT_PASS;
        return 0;
    case TX_RUNMODE_FORCE_FAIL:
        data->result = TX_RESULT_FAIL;
        return 0;
    case TX_RUNMODE_FORCE_SKIP:
        data->result = TX_RESULT_SKIP;
        return 0;
    default:
        break;
    }
    if (step.kind == TX_STEP_TEST && !step.testFunc) {
        data->result = TX_RESULT_ERROR;
        return TX_ReportEngineError(TX_ERR_TEST_NOT_LOADED, step.function.c_str(), step.file.c_str());
    }
    int status = 0;
    bool failed = false;
    for (bool first = true;; first = false) {
        // A repeated cycle starts from PASS again, so a test that asks for one more cycle and then
        // sets nothing ends the loop.
        if (!first)
            data->result = TX_RESULT_PASS;
        status = runCycle(step, data, err, funcFailed, failed);
        if (status != 0 || data->result != TX_RESULT_REPEAT)
            break;
    }
    if (status != 0)
        data->result = TX_RESULT_ERROR;
    else if ((failed || err->errorFlag) && data->result == TX_RESULT_PASS)
        data->result = TX_RESULT_FAIL;
    return status;
}

static int runOneStepFunction(int seqId, bool setup, TXTestData *data, TXTestError *err, int *failed) {
    TXStep *step = nullptr;
    if (int status = currentStep(seqId, &step))
        return status;
    if (!data || !err)
        return TX_ReportEngineError(TX_ERR_ILLEGAL_POINTER);
    if (failed)
        *failed = 0;
    const int status = runStepFunction(*step, setup, data, err, failed);
    if (status != 0)
        data->result = TX_RESULT_ERROR;
    return status;
}

extern "C" int TX_RunPreTest(int seqId, TXTestData *data, TXTestError *err, int *failed) {
    return runOneStepFunction(seqId, true, data, err, failed);
}

extern "C" int TX_RunPostTest(int seqId, TXTestData *data, TXTestError *err, int *failed) {
    return runOneStepFunction(seqId, false, data, err, failed);
}

extern "C" int TX_RunPrePostTest(int seqId, TXTestData *data, TXTestError *err, int isLoad, int isPre) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (!seq)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
    const TXStep *rec = seq->prePostSlot(isLoad, isPre).get();
    if (!rec)
        return 0;
    if (!data || !err)
        return TX_ReportEngineError(TX_ERR_ILLEGAL_POINTER);
    const TXPrePostFunction fn = isPre ? rec->setupFunc : rec->cleanupFunc;
    if (!fn)
        return TX_ReportEngineError(TX_ERR_TEST_NOT_LOADED, rec->function.c_str(), rec->file.c_str());
    if (!rec->params.empty()) {
        TX_Free(data->inputBuffer);
        data->inputBuffer = TX_StrDup(rec->params.c_str());
    }
    int rc = 0;
    if (!callPrePost(fn, rec->file, rec->params, data, err, &rc))
        return TX_ERR_OUT_OF_MEMORY;

    struct SlotCodes {
        int location, runTimeError, failed;
    };
    const SlotCodes codes =
        isLoad
            ? (isPre ? SlotCodes{TX_ERRLOC_LOAD_SETUP, TX_ERR_LOAD_SETUP_RUN_TIME, TX_ERR_LOAD_SETUP_FAILED}
                     : SlotCodes{TX_ERRLOC_UNLOAD_CLEANUP, TX_ERR_UNLOAD_CLEANUP_RUN_TIME,
                                 TX_ERR_UNLOAD_CLEANUP_FAILED})
            : (isPre ? SlotCodes{TX_ERRLOC_SEQ_SETUP, TX_ERR_SEQ_SETUP_RUN_TIME, TX_ERR_SEQ_SETUP_FAILED}
                     : SlotCodes{TX_ERRLOC_SEQ_CLEANUP, TX_ERR_SEQ_CLEANUP_RUN_TIME,
                                 TX_ERR_SEQ_CLEANUP_FAILED});
    if (err->errorFlag) {
        err->errorLocation = codes.location;
        return TX_ReportEngineError(codes.runTimeError, rec->function.c_str(), rec->file.c_str());
    }
    if (rc == 0) {
        err->errorLocation = codes.location;
        return TX_ReportEngineError(codes.failed);
    }
    return 0;
}

extern "C" char *TX_GetModuleDir(const char *moduleFile) {
    if (!moduleFile)
        return nullptr;
    char *dir = TX_GetFileDir(moduleFile);
    if (!dir)
        return nullptr;
    if (moduleFile[0] == '.') {
        // A relative module: its absolute directory, resolved without changing the working directory.
        std::error_code ec;
        const auto abs = std::filesystem::canonical(std::filesystem::path(*dir ? dir : "."), ec);
        if (!ec) {
            TX_Free(dir);
            return TX_StrDup(abs.string().c_str());
        }
        return dir;
    }
    if (*dir)
        return dir;
    TX_Free(dir);
    return TX_StrDup(GetProjectDir().c_str());
}

extern "C" int TX_CheckRunningTestLimits(double measurement, int *failed) {
    if (!gRunningTest || !failed)
        return -1;
    TXTestData judged{};
    judged.result = TX_RESULT_PASS;
    judged.measurement = measurement;
    *failed = TXCheckStepLimits(*gRunningTest, &judged) != 0 ? 1 : 0;
    return 0;
}
