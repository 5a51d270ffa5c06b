// The engine's own view of a result record (C++ only; callers outside the engine use result attributes).
#pragma once

#include "result_records.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TestDataDeleter {
    void operator()(TXTestData *data) const { TX_FreeTestData(data); }
};
struct TestErrorDeleter {
    void operator()(TXTestError *err) const { TX_FreeTestError(err); }
};

struct SRTestRec {
    int id = 0;
    int type = 0;
    int stepNumber = -1;
    int ownerSeqId = -1;
    std::optional<std::string> itemFile; // none when the record's type names no item
    std::string seqFile;
    int numSteps = 0;
    int runnerValue = 0;
    int runNumber = 0;
    int iteration = 0;
    SRTestRec *previous = nullptr;
    std::unique_ptr<SRTestRec> next;       // owns the following siblings
    std::unique_ptr<SRTestRec> firstChild; // owns the children
    SRTestRec *parent = nullptr;           // the record whose children this record is among
    std::vector<SRTestRec *> lastResults;  // type 1: slot n-1 -> latest record of step n (not owned)
    std::string date;                      // YYYY-MM-DD
    std::string time;                      // HH:MM:SS
    int elapsed = 0;
    std::unique_ptr<SRTestLimit> limit;
    std::unique_ptr<TXTestData, TestDataDeleter> testData;
    std::unique_ptr<TXTestError, TestErrorDeleter> testError;

    SRTestRec() = default;
    SRTestRec(const SRTestRec &) = delete;
    SRTestRec &operator=(const SRTestRec &) = delete;
    // Takes the chains apart one record at a time, so a long run of siblings cannot exhaust the stack.
    ~SRTestRec();
};

// The root record (the first made while there was none) and the current record (the one made last).
SRTestRec *SR_RootTestRec();
SRTestRec *SR_CurrentTestRec();
