// Binding a step's test, setup and cleanup functions, and a sequence's four sequence-level
// functions, to callable addresses by module file and function name; releasing them again.
#include "module_binding.h"
#include "engine_attributes.h"
#include "util/module_loader.h"
#include "util/utility.h"

#include <string>

namespace {

// Drops the module reference a slot holds and clears the slot's address. 0 when released (or
// nothing was held), -41 when the loader refused.
template <typename Fn> int ReleaseSlot(int &moduleId, Fn &address) {
    if (moduleId < 0)
        return 0;
    if (ReleaseExternalModule(moduleId) < 0)
        return TX_ERR_RELEASE_TEST;
    // Whether or not other holders keep the module loaded, this slot no longer holds a reference:
    // a second release must not drop someone else's, and a later run must not call into a module
    // that may be gone by then.
    moduleId = -1;
    address = nullptr;
    return 0;
}

// Names of one function slot and the codes that report its failures.
struct SlotNames {
    const std::string &file;
    const std::string &function;
    int form;      // kModuleFormTest or kModuleFormPrePost
    int loadError; // reported when the module cannot be loaded
    int findError; // reported when the function is not in the module
};

// Loads the slot's module into moduleId and looks its function up into address. 0, or the
// reported load or lookup error.
template <typename Fn> int BindSlot(const SlotNames &names, int &moduleId, Fn &address) {
    // Binding again must not leak the reference of the earlier binding.
    ReleaseSlot(moduleId, address);
    const char *file = names.file.c_str();
    const char *function = names.function.c_str();
    int id = TX_LoadModule(file);
    if (id < 0)
        return TX_ReportEngineError(names.loadError, function, file, id);
    moduleId = id;
    int status = 0;
    void *found = GetExternalModuleAddr(id, function, &status);
    // A built-in function of the other form cannot be called safely: treat it as not found.
    int form = found != nullptr ? GetExternalModuleFunctionForm(id, function) : kModuleFormUnknown;
    if (found != nullptr && form != kModuleFormUnknown && form != names.form) {
        found = nullptr;
        status = kModuleLookupNotDefined;
    }
    if (found == nullptr)
        return TX_ReportEngineError(names.findError, function, file, status);
    address = reinterpret_cast<Fn>(found);
    return 0;
}

// The step a binding call acts on: step stepNum, or the current step for a number below 1.
// Null with *status set (reported) when there is none.
TXStep *SelectStep(int seqId, int stepNum, int *status) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (seq == nullptr) {
        *status = TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
        return nullptr;
    }
    if (seq->stepCount() == 0 || (stepNum < 1 && seq->currentStep == nullptr)) {
        *status = TX_ReportEngineError(TX_ERR_NO_TESTS);
        return nullptr;
    }
    if (stepNum < 1)
        return seq->currentStep;
    if (stepNum > seq->stepCount()) {
        *status = TX_ReportEngineError(TX_ERR_STEP_RANGE, stepNum, 1, seq->stepCount());
        return nullptr;
    }
    return seq->step(stepNum);
}

// The sequence-level function record of (isLoad, isPre), or null with *status set when the
// sequence does not exist; an empty slot gives null with *status 0.
TXStep *SelectPrePost(int seqId, int isLoad, int isPre, int *status) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (seq == nullptr) {
        *status = TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
        return nullptr;
    }
    *status = 0;
    return seq->prePostSlot(isLoad, isPre).get();
}

} // namespace

extern "C" {

int TX_LoadModule(const char *moduleFile) {
    if (moduleFile == nullptr)
        return kModuleLoadInvalidPath;
    if (gTXAutoLinkToSource && !InStandaloneExecutable()) {
        // Prefer the source module: everything after the file name's first '.' becomes "c".
        std::string source = moduleFile;
        size_t point = source.find('.');
        if (point != std::string::npos) {
            source.erase(point + 1);
            source += 'c';
            int id = LoadExternalModuleEx(source.c_str(), nullptr);
            if (id >= 0)
                return id;
        }
    }
    return LoadExternalModuleEx(moduleFile, nullptr);
}

int TX_LoadTest(int seqId, int stepNum) {
    int status = 0;
    TXStep *step = SelectStep(seqId, stepNum, &status);
    if (step == nullptr)
        return status;
    int result = 0;
    if (step->kind == TX_STEP_TEST && !step->file.empty()) {
        SlotNames names{step->file, step->function, kModuleFormTest, TX_ERR_LOAD_TEST, TX_ERR_FIND_TEST};
        if (BindSlot(names, step->testModule, step->testFunc) != 0)
            result = TX_WARN_LOAD;
    }
    if (!step->setupFile.empty()) {
        SlotNames names{step->setupFile, step->setupFunction, kModuleFormPrePost, TX_ERR_LOAD_SETUP,
                        TX_ERR_FIND_SETUP};
        if (BindSlot(names, step->setupModule, step->setupFunc) != 0)
            result = TX_WARN_LOAD;
    }
    if (!step->cleanupFile.empty()) {
        SlotNames names{step->cleanupFile, step->cleanupFunction, kModuleFormPrePost, TX_ERR_LOAD_CLEANUP,
                        TX_ERR_FIND_CLEANUP};
        if (BindSlot(names, step->cleanupModule, step->cleanupFunc) != 0)
            result = TX_WARN_LOAD;
    }
    return result;
}

int TX_LoadSeqPrePostTest(int seqId, int isLoad, int isPre) {
    int status = 0;
    TXStep *rec = SelectPrePost(seqId, isLoad, isPre, &status);
    if (rec == nullptr)
        return status;
    SlotNames names{rec->file, rec->function, kModuleFormPrePost, TX_ERR_LOAD_TEST, TX_ERR_FIND_TEST};
    int failed = isPre ? BindSlot(names, rec->testModule, rec->setupFunc)
                       : BindSlot(names, rec->testModule, rec->cleanupFunc);
    return failed != 0 ? TX_WARN_LOAD : 0;
}

int TX_ReleaseTest(int seqId, int stepNum) {
    int status = 0;
    TXStep *step = SelectStep(seqId, stepNum, &status);
    if (step == nullptr)
        return status;
    // Only a test step ever binds a test module, so goto and subsequence steps release none.
    int results[] = {ReleaseSlot(step->testModule, step->testFunc),
                     ReleaseSlot(step->setupModule, step->setupFunc),
                     ReleaseSlot(step->cleanupModule, step->cleanupFunc)};
    for (int r : results)
        if (r != 0)
            return TX_ERR_RELEASE_TEST;
    return 0;
}

int TX_ReleaseSeqPrePostTest(int seqId, int isLoad, int isPre) {
    int status = 0;
    TXStep *rec = SelectPrePost(seqId, isLoad, isPre, &status);
    if (rec == nullptr)
        return status;
    return isPre ? ReleaseSlot(rec->testModule, rec->setupFunc)
                 : ReleaseSlot(rec->testModule, rec->cleanupFunc);
}

} // extern "C"
