// Reader of the older binary sequence files (there is no writer for this form).
//
// The file is a stream of fields: integers little-endian (int8, int16, int32), doubles as 8-byte
// little-endian IEEE 754 values, strings as an int16 byte count followed by that many bytes (no
// terminator). Layout: header, four sequence-level function blocks, the steps, one precondition
// tree per step, the database options.
#include "sequence_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using seqfile::Fail;

constexpr int32_t kLegacyMagic = 0x173E65;
// From this version on each step carries its "fails sequence" flag.
constexpr int kVersionWithFailsFlag = 3;

// Fields of the stream, read from memory. Every read checks the bytes left.
class FieldReader {
  public:
    explicit FieldReader(const std::string &bytes) : bytes_(bytes) {}

    bool atEnd() const { return pos_ >= bytes_.size(); }

    int8_t byte() { return static_cast<int8_t>(take(1)[0]); }
    int16_t i16() { return static_cast<int16_t>(little(2)); }
    int32_t i32() { return static_cast<int32_t>(little(4)); }
    double f64() {
        const uint64_t bits = little(8);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::string str() {
        const int16_t count = i16();
        if (count < 0)
            Fail(TX_ERR_READ_FILE);
        const char *p = take(static_cast<size_t>(count));
        return std::string(p, static_cast<size_t>(count));
    }
    // Three strings, three int32 and two doubles that the form reserves; read and dropped.
    void spare() {
        for (int i = 0; i < 3; ++i)
            str();
        for (int i = 0; i < 3; ++i)
            i32();
        f64();
        f64();
    }

  private:
    const char *take(size_t n) {
        if (bytes_.size() - pos_ < n)
            Fail(TX_ERR_READ_FILE);
        const char *p = bytes_.data() + pos_;
        pos_ += n;
        return p;
    }
    uint64_t little(size_t n) {
        const char *p = take(n);
        uint64_t v = 0;
        for (size_t i = n; i-- > 0;)
            v = (v << 8) | static_cast<unsigned char>(p[i]);
        return v;
    }

    const std::string &bytes_;
    size_t pos_ = 0;
};

// A value outside its range takes the field's default, as an unknown word does in text files.
short inRange(int value, int low, int high, short fallback) {
    return value >= low && value <= high ? static_cast<short>(value) : fallback;
}

class LegacyReader {
  public:
    LegacyReader(const std::string &bytes, const char *fileName, int seqId, TXSequence &seq)
        : in_(bytes), fileName_(fileName), seqId_(seqId), seq_(seq) {}

    void read() {
        readHeader();
        readPrePostFunctions();
        readSteps();
        readPreconditions();
        readDatabase();
        seq_.modified = 0;
        seq_.legacyFile = 1;
    }

  private:
    void readHeader() {
        stepCount_ = in_.i32();
        if (in_.i32() != kLegacyMagic)
            Fail(TX_ERR_NOT_TX_FILE, fileName_);
        version_ = in_.i16();
        if (version_ >= 5)
            Fail(TX_ERR_FILE_VERSION, version_, kSequenceFileVersion);
        if (stepCount_ < 0)
            Fail(TX_ERR_READ_FILE);
        seq_.reportFile = in_.str();
        seq_.reportMode = in_.byte();
        seq_.reportLock = in_.byte();
        seq_.fileName = in_.str();
        seq_.description = in_.str();
        seq_.generalPurpose = in_.str();
        in_.spare();
        seq_.loadMode = TX_LOAD_PRELOAD;
    }

    void readPrePostFunctions() {
        // Order in the file: pre-sequence, post-sequence, load-sequence, unload-sequence.
        static constexpr int kSlots[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
        for (const auto &slot : kSlots) {
            if (in_.i16() != 1)
                continue;
            const std::string name = in_.str(), description = in_.str(), file = in_.str(),
                              function = in_.str();
            const std::string params = in_.str();
            in_.spare();
            check(TX_AddPrePostTest(seqId_, name.c_str(), description.c_str(), file.c_str(), function.c_str(),
                                    slot[0], slot[1]));
            seq_.prePostSlot(slot[0], slot[1])->params = params;
        }
    }

    void readSteps() {
        if (in_.i16() != 1) {
            // No step blocks: the trees that follow would name steps that do not exist.
            if (stepCount_ != 0)
                Fail(TX_ERR_READ_FILE);
            return;
        }
        for (int n = 0; n < stepCount_; ++n)
            readStep();
    }

    void readStep() {
        std::string names[8];
        for (std::string &s : names)
            s = in_.str();
        check(TX_AddTestNext(seqId_, names[0].c_str(), names[1].c_str(), names[2].c_str(), names[3].c_str(),
                             names[4].c_str(), names[5].c_str(), names[6].c_str(), names[7].c_str()));
        TXStep &step = *seq_.currentStep;
        step.params = in_.str();
        step.setupParams = in_.str();
        step.cleanupParams = in_.str();
        step.runMode = inRange(in_.i16(), TX_RUNMODE_NORMAL, TX_RUNMODE_FORCE_SKIP, TX_RUNMODE_NORMAL);
        step.lowLimit = in_.f64();
        step.highLimit = in_.f64();
        step.compareType = inRange(in_.i16(), TX_COMP_EQ, TX_COMP_NONE, TX_COMP_NONE);
        step.passAction = inRange(in_.i16(), TX_ACTION_CONT, TX_ACTION_STOP, TX_ACTION_CONT);
        step.failAction = inRange(in_.i16(), TX_ACTION_CONT, TX_ACTION_STOP, TX_ACTION_CONT);
        step.maxLoops = in_.i32();
        step.kind = inRange(in_.i16(), TX_STEP_TEST, TX_STEP_SUBSEQ, TX_STEP_TEST);
        const int32_t target = in_.i32();
        if (target >= -1 && target < stepCount_)
            step.gotoTarget = target;
        else if (step.kind == TX_STEP_GOTO)
            Fail(TX_ERR_READ_FILE); // a goto to a step that does not exist
        step.failsSequence = version_ >= kVersionWithFailsFlag ? in_.i32() : 1;
        step.loopCount = 0;
        in_.spare();
    }

    void readPreconditions() {
        seq_.preconditions.resize(static_cast<size_t>(stepCount_));
        for (auto &tree : seq_.preconditions)
            tree = readList(1);
    }

    // One list of nodes up to its end byte 3; a group's members follow it as a list of their own.
    std::unique_ptr<PCNode> readList(int depth) {
        std::unique_ptr<PCNode> head;
        std::unique_ptr<PCNode> *tail = &head;
        for (;;) {
            const int type = in_.byte();
            if (type == 3)
                return head;
            if (type < 0 || type > 3 || depth > kMaxPreconditionDepth)
                Fail(TX_ERR_READ_FILE);
            auto node = std::make_unique<PCNode>();
            node->type = type;
            if (type == 2) {
                node->stepIndex = in_.i32();
                node->required = in_.i32() != 0 ? 1 : 0;
                if (node->stepIndex < 0 || node->stepIndex >= seq_.stepCount())
                    Fail(TX_ERR_READ_FILE); // names a step that does not exist
                TXStep *named = seq_.step(node->stepIndex + 1);
                node->name = named->name;
                seq_.currentStep = named; // as reading the step's name always did
            } else {
                node->child = readList(depth + 1);
            }
            *tail = std::move(node);
            tail = &(*tail)->next;
        }
    }

    void readDatabase() {
        TXDBInfo &db = *seq_.dbInfo;
        DBInitOptions(&db);
        // A file that ends before the marker keeps the default options.
        if (in_.atEnd())
            return;
        in_.i32(); // the marker's value is not used
        db.active = in_.i32();
        seqfile::CopyCut(db.dataSourceName, sizeof db.dataSourceName, in_.str(), 254);
        seqfile::CopyCut(db.separateDatabaseName, sizeof db.separateDatabaseName, in_.str(), 49);
        seqfile::CopyCut(db.sequenceTableName, sizeof db.sequenceTableName, in_.str(), 10);
        db.storeDate = in_.i32();
        db.storeOperator = in_.i32();
        db.storeSeqNameInSeqTable = in_.i32();
        db.storeTestResults = in_.i32();
        seqfile::CopyCut(db.testTableName, sizeof db.testTableName, in_.str(), 11);
        for (int *flag : {&db.storeFailed, &db.storePassed, &db.storeSkipped, &db.storeMeasurement,
                          &db.storeLimitSpec, &db.storeOutputBuffer, &db.storeErrorFlag, &db.storeErrorCode,
                          &db.storeErrorMessage, &db.storeSeqNameInTestTable})
            *flag = in_.i32();
    }

    static void check(int status) {
        if (status < 0)
            throw seqfile::Failure{status}; // already reported by the engine call
    }

    FieldReader in_;
    const char *fileName_;
    int seqId_;
    TXSequence &seq_;
    int32_t stepCount_ = 0;
    int version_ = 0;
};

} // namespace

int TXReadLegacySequence(const std::string &bytes, const char *fileName, int *seqId) {
    return seqfile::ReadIntoNewSequence(
        seqId, [&](int id, TXSequence &seq) { LegacyReader(bytes, fileName, id, seq).read(); });
}

int TXReadLegacySequenceFile(const char *fileName, int *seqId) {
    *seqId = -1;
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        return TX_ReportEngineError(TX_ERR_OPEN_FILE, fileName);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return TX_ReportEngineError(TX_ERR_READ_FILE);
    return TXReadLegacySequence(bytes, fileName, seqId);
}
