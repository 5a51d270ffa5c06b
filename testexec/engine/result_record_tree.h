// The engine's own view of a result record (C++ only; callers outside the engine use result attributes).
#pragma once

#include "result_records.h"

#include <ctime>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

// A record's test data and test error live in the record itself (no allocation per item) or, when
// attached from outside, in blocks of TX_NewTestData / TX_NewTestError. Either way the record frees
// their texts; only an outside block is freed itself.
struct TestDataDeleter {
    bool ownBlock = true;
    void operator()(TXTestData *data) const {
        if (ownBlock)
            TX_FreeTestData(data);
        else
            TX_FreeTestDataTexts(data);
    }
};
struct TestErrorDeleter {
    bool ownBlock = true;
    void operator()(TXTestError *err) const {
        if (ownBlock)
            TX_FreeTestError(err);
        else
            TX_FreeTestErrorTexts(err);
    }
};

// A text that records share: the items of a pass name the same few files, so each record holds a
// reference to one copy rather than a copy of its own. Texts never change once shared.
using SRSharedText = std::shared_ptr<const std::string>;

struct SRTestRec {
    int id = 0;
    int type = 0;
    int stepNumber = -1;
    int ownerSeqId = -1;
    SRSharedText itemFile; // none when the record's type names no item
    SRSharedText seqFile;  // set when the record is filled
    int numSteps = 0;
    int runnerValue = 0;
    int runNumber = 0;
    int iteration = 0;
    SRTestRec *previous = nullptr;
    std::unique_ptr<SRTestRec> next;       // owns the following siblings
    std::unique_ptr<SRTestRec> firstChild; // owns the children
    SRTestRec *parent = nullptr;           // the record whose children this record is among
    std::vector<SRTestRec *> lastResults;  // type 1: slot n-1 -> latest record of step n (not owned)
    // When the record was filled: one clock reading, turned into the date and time texts when they
    // are read (SR_RecordDate, SR_RecordTime), unless a caller gave the texts themselves.
    std::time_t filledAt = 0;
    std::optional<std::string> givenDate; // YYYY-MM-DD
    std::optional<std::string> givenTime; // HH:MM:SS
    int elapsed = 0;
    std::optional<SRTestLimit> limit;
    TXTestData ownData{};   // storage for the item's test data, attached by SR_UseOwnTestRecords
    TXTestError ownError{}; // and for its test error
    std::unique_ptr<TXTestData, TestDataDeleter> testData;
    std::unique_ptr<TXTestError, TestErrorDeleter> testError;

    SRTestRec() = default;
    SRTestRec(const SRTestRec &) = delete;
    SRTestRec &operator=(const SRTestRec &) = delete;
    // Takes the chains apart one record at a time, so a long run of siblings cannot exhaust the stack.
    ~SRTestRec();

    // A run makes and drops one record per item: they come from a pool of the engine's own.
    static void *operator new(std::size_t size);
    static void *operator new(std::size_t size, const std::nothrow_t &) noexcept;
    static void operator delete(void *block) noexcept;
};

// The record's date (YYYY-MM-DD) and time (HH:MM:SS) texts.
std::string SR_RecordDate(const SRTestRec &record);
std::string SR_RecordTime(const SRTestRec &record);

// Fresh test data and test error in the record's own storage, attached to it (as TX_NewTestData and
// TX_NewTestError would make them). Earlier attached records are freed.
void SR_UseOwnTestRecords(SRTestRec *record);

// The root record (the first made while there was none) and the current record (the one made last).
SRTestRec *SR_RootTestRec();
SRTestRec *SR_CurrentTestRec();
