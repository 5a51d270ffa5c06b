// Sequences for the benchmarks: steps that look like a generated calibration sequence, built with
// the engine's build calls and bound to a built-in test module of the benchmark program.
#pragma once

#include "testexec.h"
#include "util/module_loader.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace bench {

inline constexpr const char *kModuleFile = "C:\\ATE\\Modules\\benchcal.obj";

// Every step's test: a measurement that its limits (0 to 10) pass.
inline void Measure(TXTestData *data, TXTestError *) {
    data->measurement = 5.0;
}

inline int NoOpCallback(int, int, int, int) {
    return 0;
}

// The module the steps name, as one of the program's built-in modules.
inline void RegisterModule() {
    const BuiltinFunction functions[] = {
        {"Measure", kModuleFormTest, reinterpret_cast<void (*)()>(&Measure)},
    };
    RegisterBuiltinModule(kModuleFile, functions, 1);
}

// The engine with a no-op callback in every run-event slot, as the shell registers its own.
inline void OpenEngine() {
    TX_OpenEngine();
    RegisterModule();
    for (int attr = TX_ATTR_PRE_TEST_CALLBACK; attr <= TX_ATTR_BREAKPOINT_CALLBACK; ++attr)
        TX_SetEngineAttribute(attr, &NoOpCallback);
}

inline std::string StepName(int n) {
    return "Level check " + std::to_string(n);
}

// A sequence of steps built by calls: each step names the test module, has its parameters and
// GELE limits 0 to 10; every tenth step requires the step before it to have passed.
inline int BuildSequence(int steps) {
    const int seq = TX_NewSequence();
    for (int n = 1; n <= steps; ++n) {
        const std::string name = StepName(n);
        const std::string description = "Generator level at " + std::to_string(100 + n) + " MHz";
        const std::string params = "T" + std::to_string(1000 + n);
        TX_AddTestNext(seq, name.c_str(), description.c_str(), kModuleFile, "Measure", "", "", "", "");
        TX_SetSeqAttribute(seq, n, TX_STEP_ATTR_PARAMS, params.c_str());
        TX_SetSeqAttribute(seq, n, TX_STEP_ATTR_COMPARE_TYPE, static_cast<int>(TX_COMP_GELE));
        TX_SetSeqAttribute(seq, n, TX_STEP_ATTR_LOW_LIMIT, 0.0);
        TX_SetSeqAttribute(seq, n, TX_STEP_ATTR_HIGH_LIMIT, 10.0);
    }
    return seq;
}

// Adds the preconditions: every tenth step requires the step before it.
inline void AddPreconditions(int seqId) {
    TXSequence *seq = TX_FindSequence(seqId);
    const int steps = seq->stepCount();
    seq->preconditions.resize(static_cast<size_t>(steps));
    for (int n = 10; n <= steps; n += 10)
        seq->preconditions[static_cast<size_t>(n - 1)].reset(
            PC_NewNode(PC_CONDITION, 1, n - 2, StepName(n - 1).c_str()));
}

// Binds every step's test function.
inline void BindSequence(int seqId) {
    TX_LoadTests(seqId, TX_LOAD_PRELOAD);
}

// A folder of the benchmark's own files, removed with everything in it at the end.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "txbench.XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    std::string File(const std::string &name) const { return (std::filesystem::path(path_) / name).string(); }

  private:
    std::string path_;
};

// The process's peak resident memory so far (VmHWM: since its program started, unlike the
// resource usage's maximum, which counts the parent's memory before the start), in MB.
inline double PeakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0.0;
}

} // namespace bench
