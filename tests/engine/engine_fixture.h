// Small helpers shared by the engine's tests.
#pragma once

#include "testexec.h"

#include <string>

namespace enginetest {

// A new sequence for the length of a test, removed from the registry at the end.
class ScopedSequence {
  public:
    ScopedSequence() : id_(TX_NewSequence()) {}
    ~ScopedSequence() { TX_UnregisterSequence(id_); }
    ScopedSequence(const ScopedSequence &) = delete;
    ScopedSequence &operator=(const ScopedSequence &) = delete;

    int id() const { return id_; }
    TXSequence *rec() const { return TX_FindSequence(id_); }
    // Adds a test step after the current one, named name, with a test module "tests.so" and the
    // given setup and cleanup files (empty: none).
    TXStep *addStep(const std::string &name, const std::string &setupFile = "",
                    const std::string &cleanupFile = "") const {
        TX_AddTestNext(id_, name.c_str(), ("about " + name).c_str(), "tests.so", (name + "Fn").c_str(),
                       setupFile.c_str(), setupFile.empty() ? "" : "SetupFn", cleanupFile.c_str(),
                       cleanupFile.empty() ? "" : "CleanupFn");
        return rec()->currentStep;
    }

  private:
    int id_;
};

// Test data and test error records that free their texts at the end.
struct ScopedRecords {
    TXTestData data;
    TXTestError err;
    ScopedRecords() {
        TX_InitTestData(&data);
        TX_InitTestError(&err);
    }
    ~ScopedRecords() {
        TX_FreeTestDataTexts(&data);
        TX_FreeTestErrorTexts(&err);
    }
    ScopedRecords(const ScopedRecords &) = delete;
    ScopedRecords &operator=(const ScopedRecords &) = delete;
};

} // namespace enginetest
