// Result records: creating, linking, filling and destroying the tree of one run's records.
#include "result_record_tree.h"

#include "engine_attributes.h"
#include "txerror_output.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <new>
#include <string_view>

namespace {

// The result functions answer -12 when a text or record cannot be allocated (no stored message).
constexpr int kNoMemory = -12;

int sNextResultId = 1;
SRTestRec *sRootRec = nullptr; // the first record made while there was none
SRTestRec *sCurrRec = nullptr; // the record made last
// Records that are nobody's child or sibling; the engine owns them until they are destroyed.
std::vector<std::unique_ptr<SRTestRec>> sTopRecords;

std::unique_ptr<SRTestRec> MakeRecord() {
    std::unique_ptr<SRTestRec> rec(new (std::nothrow) SRTestRec);
    if (!rec)
        return nullptr;
    rec->id = sNextResultId++;
    sCurrRec = rec.get();
    if (!sRootRec)
        sRootRec = rec.get();
    return rec;
}

// The owning pointer that holds a record: its previous sibling's next, its parent's first child,
// or the engine's list of top-level records.
std::unique_ptr<SRTestRec> *OwnerSlot(SRTestRec *rec) {
    if (rec->previous)
        return &rec->previous->next;
    if (rec->parent)
        return &rec->parent->firstChild;
    for (auto &top : sTopRecords)
        if (top.get() == rec)
            return &top;
    return nullptr;
}

// Clears every reference the engine keeps into the records that destroying rec takes with it.
void ForgetDoomedRecords(SRTestRec *rec) {
    std::vector<SRTestRec *> pending{rec};
    while (!pending.empty()) {
        SRTestRec *r = pending.back();
        pending.pop_back();
        if (r == sRootRec)
            sRootRec = nullptr;
        if (r == sCurrRec)
            sCurrRec = nullptr;
        if (r->next)
            pending.push_back(r->next.get());
        if (r->firstChild)
            pending.push_back(r->firstChild.get());
    }
    if (SRTestRec *parent = rec->parent) {
        for (SRTestRec *sib = rec; sib; sib = sib->next.get())
            std::replace(parent->lastResults.begin(), parent->lastResults.end(), sib,
                         static_cast<SRTestRec *>(nullptr));
    }
}

// A shared copy of a text. The last few texts shared are kept, so the records of a pass, which name
// the same few files, share one copy each.
SRSharedText Share(std::string_view text) {
    static SRSharedText recent[4];
    static size_t oldest = 0;
    for (const SRSharedText &known : recent)
        if (known && *known == text)
            return known;
    SRSharedText made = std::make_shared<const std::string>(text);
    recent[oldest] = made;
    oldest = (oldest + 1) % std::size(recent);
    return made;
}

SRSharedText ShareOrEmpty(const std::optional<std::string> &s) {
    return Share(s ? std::string_view(*s) : std::string_view());
}

SRSharedText SequenceLevelFile(const std::unique_ptr<TXStep> &func) {
    return Share(func ? std::string_view(func->file) : std::string_view());
}

std::string FormatClock(std::time_t clock, const char *format) {
    std::tm local{};
    localtime_r(&clock, &local);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

// MM-DD-YYYY -> YYYY-MM-DD: characters 7 to 10, a hyphen, characters 1 and 2, characters 3 to 5.
std::string IsoDate(const std::string &mdy) {
    auto part = [&](size_t from, size_t count) { return from < mdy.size() ? mdy.substr(from, count) : ""; };
    return part(6, 4) + "-" + part(0, 2) + part(2, 3);
}

// Stops in a debugger when one is attached; a no-op otherwise.
void DebuggerBreak() {
    if (TXDebuggerAttached())
        std::raise(SIGTRAP);
}

} // namespace

SRTestRec::~SRTestRec() {
    // Each following sibling is taken off the chain before it goes, so only the children of one
    // record (one level per nested subsequence) are ever on the stack.
    std::unique_ptr<SRTestRec> sibling = std::move(next);
    while (sibling)
        sibling = std::move(sibling->next);
}

namespace {

// Blocks for records (all of one size), taken from chunks of the C heap. Freed blocks are reused;
// when the last record is gone (a run ended) the chunks go back to the heap. Under the address sanitizer
// every record is a block of its own, so that a stale record is still caught.
class RecordPool {
  public:
    void *Take() {
        if (!free_ && !AddChunk())
            return nullptr;
        FreeBlock *block = free_;
        free_ = block->next;
        ++live_;
        return block;
    }
    void Give(void *p) {
        auto *block = static_cast<FreeBlock *>(p);
        block->next = free_;
        free_ = block;
        if (--live_ == 0)
            ReleaseChunks();
    }

  private:
    static constexpr size_t kBlocksPerChunk = 256;
    union FreeBlock {
        FreeBlock *next;
        alignas(SRTestRec) unsigned char bytes[sizeof(SRTestRec)];
    };
    struct Chunk {
        Chunk *next;
        FreeBlock blocks[kBlocksPerChunk];
    };

    bool AddChunk() {
        auto *chunk = static_cast<Chunk *>(std::malloc(sizeof(Chunk)));
        if (!chunk)
            return false;
        chunk->next = chunks_;
        chunks_ = chunk;
        for (size_t i = kBlocksPerChunk; i-- > 0;) {
            chunk->blocks[i].next = free_;
            free_ = &chunk->blocks[i];
        }
        return true;
    }
    void ReleaseChunks() {
        while (chunks_) {
            Chunk *next = chunks_->next;
            std::free(chunks_);
            chunks_ = next;
        }
        free_ = nullptr;
    }

    Chunk *chunks_ = nullptr;
    FreeBlock *free_ = nullptr;
    size_t live_ = 0;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooledRecords = false;
#else
constexpr bool kPooledRecords = true;
#endif

// Constant-initialised and never destroyed: records that outlive it at exit keep their chunks.
constinit RecordPool gPool;

} // namespace

void *SRTestRec::operator new(std::size_t size, const std::nothrow_t &) noexcept {
    if (!kPooledRecords)
        return ::operator new(size, std::nothrow);
    return gPool.Take();
}

void *SRTestRec::operator new(std::size_t size) {
    void *block = operator new(size, std::nothrow);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void SRTestRec::operator delete(void *block) noexcept {
    if (!block)
        return;
    if (kPooledRecords)
        gPool.Give(block);
    else
        ::operator delete(block);
}

std::string SR_RecordDate(const SRTestRec &record) {
    return record.givenDate ? *record.givenDate : FormatClock(record.filledAt, "%Y-%m-%d");
}

std::string SR_RecordTime(const SRTestRec &record) {
    return record.givenTime ? *record.givenTime : FormatClock(record.filledAt, "%H:%M:%S");
}

void SR_UseOwnTestRecords(SRTestRec *record) {
    SR_SetTestRecData(record, SR_TYPE_TEST, -1, nullptr, nullptr); // frees what was attached
    TX_InitTestData(&record->ownData);
    record->ownData.userPtr = gTXRunOptions.userPtr;
    record->ownData.userValue = gTXRunOptions.userValue;
    TX_InitTestError(&record->ownError);
    SR_SetTestRecData(record, SR_TYPE_TEST, -1, &record->ownData, &record->ownError);
}

SRTestRec *SR_RootTestRec() {
    return sRootRec;
}
SRTestRec *SR_CurrentTestRec() {
    return sCurrRec;
}

extern "C" {

SRTestRec *SR_NewTest(void) {
    std::unique_ptr<SRTestRec> rec = MakeRecord();
    if (!rec)
        return nullptr;
    try {
        sTopRecords.push_back(std::move(rec));
    } catch (const std::bad_alloc &) {
        SRTestRec *lost = rec.get();
        if (sRootRec == lost)
            sRootRec = nullptr;
        if (sCurrRec == lost)
            sCurrRec = nullptr;
        return nullptr;
    }
    return sTopRecords.back().get();
}

SRTestRec *SR_AddSubTest(SRTestRec *record) {
    if (!record)
        return nullptr;
    std::unique_ptr<SRTestRec> rec = MakeRecord();
    if (!rec)
        return nullptr;
    rec->parent = record;
    if (record->firstChild) { // keep earlier children after the new first child
        record->firstChild->previous = rec.get();
        rec->next = std::move(record->firstChild);
    }
    record->firstChild = std::move(rec);
    return record->firstChild.get();
}

SRTestRec *SR_AddNextTest(SRTestRec *record) {
    if (!record)
        return nullptr;
    std::unique_ptr<SRTestRec> rec = MakeRecord();
    if (!rec)
        return nullptr;
    rec->parent = record->parent;
    rec->previous = record;
    if (record->next) { // insert between the record and its old next sibling
        record->next->previous = rec.get();
        rec->next = std::move(record->next);
    }
    record->next = std::move(rec);
    return record->next.get();
}

int SR_SetTestRecInfo(SRTestRec *record, int ownerSeqId, int type, int stepNumber, int itemSeqId,
                      int runnerValue, int runNumber, int iteration, const char *date, const char *time) {
    if (!record)
        return TX_ReportEngineError(TX_ERR_ILLEGAL_POINTER);
    record->type = type;
    record->stepNumber = stepNumber;
    record->ownerSeqId = ownerSeqId;
    record->runnerValue = runnerValue;
    record->runNumber = runNumber;
    record->iteration = iteration;
    try {
        record->filledAt = std::time(nullptr);
        if (time)
            record->givenTime = time;
        else
            record->givenTime.reset();
        if (date)
            record->givenDate = IsoDate(date);
        else
            record->givenDate.reset();

        const int fileSeqId = ownerSeqId >= 1 ? ownerSeqId : itemSeqId;
        TXSequence *fileSeq = TX_FindSequence(fileSeqId);
        if (!fileSeq)
            return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, fileSeqId);
        record->seqFile = ShareOrEmpty(fileSeq->fileName);

        TXSequence *item = TX_FindSequence(itemSeqId);
        if (!item)
            return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, itemSeqId);
        switch (type) {
        case SR_TYPE_SEQUENCE:
            record->itemFile = ShareOrEmpty(item->fileName);
            record->numSteps = item->stepCount();
            if (record->lastResults.empty() && item->stepCount() > 0)
                record->lastResults.assign(static_cast<size_t>(item->stepCount()), nullptr);
            break;
        case SR_TYPE_TEST: {
            const TXStep *step = item->step(stepNumber);
            if (!step)
                return TX_ReportEngineError(TX_ERR_STEP_RANGE, stepNumber, 1, item->stepCount());
            record->itemFile = Share(step->file);
            break;
        }
        case SR_TYPE_SEQ_SETUP:
            record->itemFile = SequenceLevelFile(item->preSeqFunc);
            break;
        case SR_TYPE_SEQ_CLEANUP:
            record->itemFile = SequenceLevelFile(item->postSeqFunc);
            break;
        case SR_TYPE_LOAD_SETUP:
            record->itemFile = SequenceLevelFile(item->loadSeqFunc);
            break;
        case SR_TYPE_UNLOAD_CLEANUP:
            record->itemFile = SequenceLevelFile(item->unloadSeqFunc);
            break;
        default:
            DebuggerBreak();
            record->itemFile.reset();
            break;
        }
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    return 0;
}

void SR_SetTestRecData(SRTestRec *record, int type, int elapsed, TXTestData *data, TXTestError *err) {
    if (!record || type < SR_TYPE_SEQ_SETUP || type > SR_TYPE_UNLOAD_CLEANUP)
        return;
    if (elapsed != -1)
        record->elapsed = elapsed;
    if (record->testData.get() != data)
        record->testData = {data, TestDataDeleter{data != &record->ownData}};
    if (record->testError.get() != err)
        record->testError = {err, TestErrorDeleter{err != &record->ownError}};
}

int SR_SetTestLimit(SRTestRec *record, int seqId, int stepNumber) {
    if (!record)
        return TX_ReportEngineError(TX_ERR_ILLEGAL_POINTER);
    TXSequence *seq = TX_FindSequence(seqId);
    if (!seq)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
    const TXStep *step = seq->step(stepNumber);
    if (!step)
        return TX_ReportEngineError(TX_ERR_STEP_RANGE, stepNumber, 1, seq->stepCount());
    record->limit = SRTestLimit{step->compareType, step->highLimit, step->lowLimit};
    return 0;
}

int SR_SetLastTestArray(SRTestRec *sequenceRecord, SRTestRec *itemRecord) {
    if (!sequenceRecord || !itemRecord)
        return -1;
    if (sequenceRecord->type != SR_TYPE_SEQUENCE)
        return 0;
    const int slot = itemRecord->stepNumber - 1;
    if (sequenceRecord->lastResults.empty() || slot < 0 ||
        slot >= static_cast<int>(sequenceRecord->lastResults.size()))
        return -1;
    sequenceRecord->lastResults[static_cast<size_t>(slot)] = itemRecord;
    return 0;
}

int SR_GetLastTestResult(SRTestRec *sequenceRecord, int n) {
    if (!sequenceRecord || n < 1 || n > static_cast<int>(sequenceRecord->lastResults.size()))
        return TX_RESULT_SKIP;
    const SRTestRec *item = sequenceRecord->lastResults[static_cast<size_t>(n - 1)];
    if (!item || !item->testData)
        return TX_RESULT_SKIP;
    return item->testData->result;
}

void SR_FreeTestError(SRTestRec *record) {
    if (record && record->testError && record->testError->errorFlag == 0)
        record->testError.reset();
}

void SR_DestroyTestRec(SRTestRec *record) {
    if (!record)
        return;
    ForgetDoomedRecords(record);
    std::unique_ptr<SRTestRec> *owner = OwnerSlot(record);
    if (!owner)
        return; // not one of the engine's records
    const bool topLevel = !record->previous && !record->parent;
    std::unique_ptr<SRTestRec> doomed = std::move(*owner);
    if (topLevel)
        std::erase_if(sTopRecords, [](const auto &p) { return !p; });
}

int SR_GetTestRecId(const SRTestRec *record) {
    return record ? record->id : 0;
}

SRTestRec *SR_FindTestRec(int resultId) {
    if (sCurrRec) {
        if (sCurrRec->id == resultId)
            return sCurrRec;
        if (sCurrRec->next && sCurrRec->next->id == resultId)
            return sCurrRec->next.get();
        if (sCurrRec->firstChild && sCurrRec->firstChild->id == resultId)
            return sCurrRec->firstChild.get();
    }
    // Depth first from the root: a record, then its children, then its next siblings.
    std::vector<SRTestRec *> pending;
    if (sRootRec)
        pending.push_back(sRootRec);
    while (!pending.empty()) {
        SRTestRec *r = pending.back();
        pending.pop_back();
        if (r->id == resultId)
            return r;
        if (r->next)
            pending.push_back(r->next.get());
        if (r->firstChild)
            pending.push_back(r->firstChild.get());
    }
    return nullptr;
}

TXTestData *TX_NewTestData(void) {
    auto *data = static_cast<TXTestData *>(TX_Malloc(sizeof(TXTestData)));
    if (!data)
        return nullptr;
    TX_InitTestData(data);
    data->userPtr = gTXRunOptions.userPtr;
    data->userValue = gTXRunOptions.userValue;
    return data;
}

TXTestError *TX_NewTestError(void) {
    auto *err = static_cast<TXTestError *>(TX_Malloc(sizeof(TXTestError)));
    TX_InitTestError(err);
    return err;
}

void TX_FreeTestData(TXTestData *data) {
    if (!data)
        return;
    TX_FreeTestDataTexts(data);
    TX_Free(data);
}

void TX_FreeTestError(TXTestError *err) {
    if (!err)
        return;
    TX_FreeTestErrorTexts(err);
    TX_Free(err);
}

} // extern "C"
