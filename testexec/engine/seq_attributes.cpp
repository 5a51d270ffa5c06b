// Sequence and step attributes: reading and writing every setting of a loaded sequence by
// attribute number, and the older info-code interface on top of them.
#include "testexec.h"

#include <cstdarg>
#include <cstring>
#include <new>

namespace {

// Sequence attributes run from 101 to 125 and step attributes from 201 to 224. Every number
// outside both ranges, such as 126 or 200, is refused by the public calls, so a new attribute
// needs its range widened here as well as a case in the type table, the getter and the setter.
bool isSeqAttr(int attr) {
    return attr >= 101 && attr <= 125;
}
bool isStepAttr(int attr) {
    return attr >= 201 && attr <= 224;
}

// Puts the sequence's current step back when the call ends, on success and on error alike.
class CurrentStepGuard {
  public:
    // Holds raw pointers, so neither the sequence nor its saved current step may be destroyed
    // while the guard lives. A null current step is saved and put back like any other.
    explicit CurrentStepGuard(TXSequence *seq) : seq_(seq), saved_(seq->currentStep) {}
    ~CurrentStepGuard() { seq_->currentStep = saved_; }
    CurrentStepGuard(const CurrentStepGuard &) = delete;
    CurrentStepGuard &operator=(const CurrentStepGuard &) = delete;

  private:
    TXSequence *seq_;
    TXStep *saved_;
};

// Copy of a text made with TX_Malloc; null when memory runs out (the caller reports it).
char *copyText(const std::string &s) {
    char *out = static_cast<char *>(TX_Malloc(s.size() + 1));
    // The extra byte carries the terminating zero, so an empty text still yields a valid one-byte
    // block. The block comes from TX_Malloc and is therefore released with TX_Free, as putTexts
    // does.
    if (out)
        std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

int putText(void *value, const std::string &s) {
    // The caller's pointer is written only once the copy exists, so it keeps its old value when
    // memory runs out.
    char *copy = copyText(s);
    if (!copy)
        return TX_ERR_OUT_OF_MEMORY;
    *static_cast<char **>(value) = copy;
    return 0;
}

int putOptionalText(void *value, const std::optional<std::string> &s) {
    // An unset text is handed out as a null pointer with success, while a text that is set but
    // empty becomes an allocated empty string. Callers can tell the two apart.
    if (!s) {
        *static_cast<char **>(value) = nullptr;
        return 0;
    }
    return putText(value, *s);
}

// Fills the caller's array with copies; on failure nothing is handed out.
int putTexts(void *value, std::initializer_list<const std::string *> texts) {
    // Here value is the caller's array itself, with room for as many pointers as there are texts.
    // The setters differ: they receive a pointer to the array pointer (see textsValue).
    char **out = static_cast<char **>(value);
    size_t i = 0;
    for (const std::string *t : texts) {
        out[i] = copyText(*t);
        if (!out[i]) {
            // Frees the copies made so far in reverse order: if the third copy fails, i is 2 and
            // slots 1 and 0 are freed. The array slots are not cleared, so after an error the
            // caller must neither read nor free them.
            while (i > 0)
                TX_Free(out[--i]);
            return TX_ERR_OUT_OF_MEMORY;
        }
        ++i;
    }
    return 0;
}

// The sequence-level function record an attribute names.
const std::unique_ptr<TXStep> *prePostRecord(TXSequence *seq, int attr) {
    // Returns the address of the owning pointer, which is null only for an attribute that names no
    // function record. The pointer it leads to may itself be empty when the sequence has no such
    // function, so callers test the result of get().
    switch (attr) {
    case TX_SEQ_ATTR_PRE_SEQ_FUNC:
    case TX_SEQ_ATTR_PRE_SEQ_PARAMS:
        return &seq->preSeqFunc;
    case TX_SEQ_ATTR_POST_SEQ_FUNC:
    case TX_SEQ_ATTR_POST_SEQ_PARAMS:
        return &seq->postSeqFunc;
    case TX_SEQ_ATTR_LOAD_SEQ_FUNC:
    case TX_SEQ_ATTR_LOAD_SEQ_PARAMS:
        return &seq->loadSeqFunc;
    case TX_SEQ_ATTR_UNLOAD_SEQ_FUNC:
    case TX_SEQ_ATTR_UNLOAD_SEQ_PARAMS:
        return &seq->unloadSeqFunc;
    default:
        return nullptr;
    }
}

int getSeqValue(TXSequence *seq, int attr, void *value) {
    // Static because putTexts and putText take the text by address or reference, and the
    // missing-record cases below need one to copy from.
    static const std::string empty;
    switch (attr) {
    case TX_SEQ_ATTR_PRE_SEQ_FUNC:
    case TX_SEQ_ATTR_POST_SEQ_FUNC:
    case TX_SEQ_ATTR_LOAD_SEQ_FUNC:
    case TX_SEQ_ATTR_UNLOAD_SEQ_FUNC: {
        const TXStep *rec = prePostRecord(seq, attr)->get();
        // A missing function reads as four separately allocated empty texts, so the caller
        // releases the array the same way whether or not the function exists.
        if (!rec)
            return putTexts(value, {&empty, &empty, &empty, &empty});
        return putTexts(value, {&rec->file, &rec->function, &rec->name, &rec->description});
    }
    case TX_SEQ_ATTR_PRE_SEQ_PARAMS:
    case TX_SEQ_ATTR_POST_SEQ_PARAMS:
    case TX_SEQ_ATTR_LOAD_SEQ_PARAMS:
    case TX_SEQ_ATTR_UNLOAD_SEQ_PARAMS: {
        const TXStep *rec = prePostRecord(seq, attr)->get();
        return putText(value, rec ? rec->params : empty);
    }
    case TX_SEQ_ATTR_NUM_STEPS:
        *static_cast<int *>(value) = seq->stepCount();
        return 0;
    // The public getter selects stepNum before it comes here, so asking with stepNum 3 answers 3.
    // Only a stepNum below 1 reveals the sequence's own current step.
    case TX_SEQ_ATTR_CURR_STEP:
        if (!seq->currentStep)
            return TX_ERR_NO_TESTS;
        *static_cast<int *>(value) = seq->stepNumber(seq->currentStep);
        return 0;
    case TX_SEQ_ATTR_GENERAL_PURPOSE:
        return putOptionalText(value, seq->generalPurpose);
    case TX_SEQ_ATTR_DESCRIPTION:
        return putOptionalText(value, seq->description);
    case TX_SEQ_ATTR_REPORT_FILE:
        return putOptionalText(value, seq->reportFile);
    case TX_SEQ_ATTR_FILE_NAME:
        return putOptionalText(value, seq->fileName);
    // The width written depends on the attribute: a short here, but an int for the modified flag
    // below. The caller's variable must have the matching type, since nothing checks its size.
    case TX_SEQ_ATTR_REPORT_LOCK:
        *static_cast<short *>(value) = seq->reportLock;
        return 0;
    case TX_SEQ_ATTR_REPORT_MODE:
        *static_cast<short *>(value) = seq->reportMode;
        return 0;
    case TX_SEQ_ATTR_MODIFIED:
        *static_cast<int *>(value) = seq->modified;
        return 0;
    case TX_SEQ_ATTR_LEGACY_BINARY:
        *static_cast<int *>(value) = seq->legacyFile;
        return 0;
    case TX_SEQ_ATTR_LOAD_COUNT:
        *static_cast<int *>(value) = seq->loadCount;
        return 0;
    case TX_SEQ_ATTR_DB_INFO: {
        // A subsequence running with suppressed database options has none: hand out the defaults.
        TXDBInfo defaults;
        // The defaults live on the stack, so the caller has to be given a duplicate. Duplicating
        // in both cases also means that the caller never holds the sequence's own options.
        DBInitOptions(&defaults);
        TXDBInfo *copy = DBDupOptions(seq->dbInfo ? seq->dbInfo.get() : &defaults);
        if (!copy)
            return TX_ERR_OUT_OF_MEMORY;
        *static_cast<TXDBInfo **>(value) = copy;
        return 0;
    }
    case TX_SEQ_ATTR_RUN_ROOT:
        *static_cast<int *>(value) = seq->runRoot;
        return 0;
    case TX_SEQ_ATTR_PARENT_SEQ:
        *static_cast<int *>(value) = seq->parentSeq;
        return 0;
    case TX_SEQ_ATTR_LOAD_MODE:
        *static_cast<short *>(value) = seq->loadMode;
        return 0;
    case TX_SEQ_ATTR_RUNNING:
        *static_cast<int *>(value) = seq->running;
        return 0;
    // The call succeeds without writing anything, so the caller's variable keeps whatever it held
    // before.
    default:
        return 0; // 124: no effect
    }
}

int getStepValue(const TXStep *step, int attr, void *value) {
    static const std::string empty;
    // Without a step the three parameter texts still succeed and give an allocated empty text,
    // matching how the parameters of a missing sequence function read. Everything else is an
    // error.
    if (!step) {
        if (attr == TX_STEP_ATTR_PARAMS || attr == TX_STEP_ATTR_SETUP_PARAMS ||
            attr == TX_STEP_ATTR_CLEANUP_PARAMS)
            return putText(value, empty);
        return TX_ERR_NO_TESTS;
    }
    // Two typed views of the same address. Each case writes only through the one that fits its
    // attribute.
    short *asShort = static_cast<short *>(value);
    int *asInt = static_cast<int *>(value);
    switch (attr) {
    case TX_STEP_ATTR_FUNCS:
        return putTexts(value, {&step->file, &step->function, &step->setupFile, &step->setupFunction,
                                &step->cleanupFile, &step->cleanupFunction, &step->name, &step->description});
    case TX_STEP_ATTR_LOW_LIMIT:
        *static_cast<double *>(value) = step->lowLimit;
        return 0;
    case TX_STEP_ATTR_HIGH_LIMIT:
        *static_cast<double *>(value) = step->highLimit;
        return 0;
    case TX_STEP_ATTR_COMPARE_TYPE:
        *asShort = step->compareType;
        return 0;
    case TX_STEP_ATTR_RUN_MODE:
        *asShort = step->runMode;
        return 0;
    case TX_STEP_ATTR_PASS_ACTION:
        *asShort = step->passAction;
        return 0;
    case TX_STEP_ATTR_PARAMS:
        return putText(value, step->params);
    // Worked out from the step kind rather than stored, which is why the setter refuses this
    // attribute. Writing the kind is what changes the answer.
    case TX_STEP_ATTR_IS_GOTO:
        *asShort = step->kind == TX_STEP_GOTO ? 1 : 0;
        return 0;
    case TX_STEP_ATTR_GOTO_TARGET:
        *asInt = step->gotoTarget;
        return 0;
    case TX_STEP_ATTR_LOOP_COUNT:
        *asInt = step->loopCount;
        return 0;
    case TX_STEP_ATTR_MAX_LOOPS:
        *asInt = step->maxLoops;
        return 0;
    case TX_STEP_ATTR_FAIL_ACTION:
        *asShort = step->failAction;
        return 0;
    case TX_STEP_ATTR_DESCRIPTION:
        return putText(value, step->description);
    case TX_STEP_ATTR_FAILS_SEQUENCE:
        *asInt = step->failsSequence;
        return 0;
    case TX_STEP_ATTR_KIND:
        *asShort = step->kind;
        return 0;
    case TX_STEP_ATTR_REPORT_MODE:
        *asShort = step->reportMode;
        return 0;
    case TX_STEP_ATTR_DB_MODE:
        *asShort = step->dbMode;
        return 0;
    case TX_STEP_ATTR_SUBSEQ_ID:
        *asInt = step->subsequence;
        return 0;
    case TX_STEP_ATTR_LOAD_MODE:
        *asShort = step->loadMode;
        return 0;
    case TX_STEP_ATTR_SUPPRESS_REPORT:
        *asShort = step->suppressReport;
        return 0;
    case TX_STEP_ATTR_SUPPRESS_DB:
        *asShort = step->suppressDb;
        return 0;
    case TX_STEP_ATTR_BREAKPOINT:
        *asShort = step->breakpoint;
        return 0;
    case TX_STEP_ATTR_SETUP_PARAMS:
        return putText(value, step->setupParams);
    case TX_STEP_ATTR_CLEANUP_PARAMS:
        return putText(value, step->cleanupParams);
    // Unlike the sequence getter, a step attribute without a case is an error, so a number added
    // to the accepted range but forgotten here shows up at once.
    default:
        return TX_ERR_INVALID_PARAM;
    }
}

// The value behind a setter's pointer, by type.
int intValue(const void *p) {
    // For number attributes the setter's pointer leads to a full int, even where the field is a
    // short.
    return *static_cast<const int *>(p);
}
short shortValue(const void *p) {
    // Reads a whole int and narrows it, so a caller holding a short must widen it into an int
    // first, as TX_SetEngineInfo does. Larger values wrap: 70000 is stored as 4464.
    return static_cast<short>(*static_cast<const int *>(p)); // the low 16 bits
}
const char *textValue(const void *p) {
    // The setter's pointer leads to the text pointer, not to the characters. The text pointer may
    // be null, so each user checks the result before storing it.
    return *static_cast<char *const *>(p);
}
char **textsValue(const void *p) {
    return *static_cast<char **const *>(p);
}

bool allPresent(char **texts, size_t n) {
    // Covers a null array as well as a null entry. The length cannot be checked, so the caller
    // must supply at least n entries: 4 for a sequence function, 8 for a step.
    if (!texts)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!texts[i])
            return false;
    return true;
}

// Copies the texts into the targets when all are present.
int setTexts(char **texts, std::initializer_list<std::string *> targets) {
    // The number of targets sets how many entries are read, so the order and count of the list at
    // each call must match what the getter hands out for the same attribute.
    if (!allPresent(texts, targets.size()))
        return TX_ERR_ILLEGAL_POINTER;
    // Copying everything first also lets the incoming pointers refer to the target strings
    // themselves, because no target changes until all texts have been copied.
    std::vector<std::string> values(texts, texts + targets.size()); // may throw before anything changes
    size_t i = 0;
    for (std::string *t : targets)
        *t = std::move(values[i++]);
    return 0;
}

int setSeqValue(TXSequence *seq, int attr, const void *value) {
    switch (attr) {
    case TX_SEQ_ATTR_PRE_SEQ_FUNC:
    case TX_SEQ_ATTR_POST_SEQ_FUNC:
    case TX_SEQ_ATTR_LOAD_SEQ_FUNC:
    case TX_SEQ_ATTR_UNLOAD_SEQ_FUNC: {
        TXStep *rec = prePostRecord(seq, attr)->get();
        char **texts = textsValue(value);
        // Checked ahead of the record, so a bad pointer is reported as such even when the sequence
        // has no such function. The setter only edits an existing record and does not create one.
        if (!allPresent(texts, 4))
            return TX_ERR_ILLEGAL_POINTER;
        if (!rec)
            return TX_ERR_FUNC_MISSING;
        return setTexts(texts, {&rec->file, &rec->function, &rec->name, &rec->description});
    }
    case TX_SEQ_ATTR_PRE_SEQ_PARAMS:
    case TX_SEQ_ATTR_POST_SEQ_PARAMS:
    case TX_SEQ_ATTR_LOAD_SEQ_PARAMS:
    case TX_SEQ_ATTR_UNLOAD_SEQ_PARAMS: {
        TXStep *rec = prePostRecord(seq, attr)->get();
        if (!textValue(value))
            return TX_ERR_ILLEGAL_POINTER;
        if (!rec)
            return TX_ERR_FUNC_MISSING;
        rec->params = textValue(value);
        return 0;
    }
    case TX_SEQ_ATTR_GENERAL_PURPOSE:
    case TX_SEQ_ATTR_DESCRIPTION:
    case TX_SEQ_ATTR_REPORT_FILE:
    case TX_SEQ_ATTR_FILE_NAME: {
        // Null is refused, so an optional text cannot be returned to its unset state through this
        // call. An empty text is stored as set and later reads back as an empty string, not as
        // null.
        if (!textValue(value))
            return TX_ERR_ILLEGAL_POINTER;
        std::optional<std::string> &target = attr == TX_SEQ_ATTR_GENERAL_PURPOSE ? seq->generalPurpose
                                             : attr == TX_SEQ_ATTR_DESCRIPTION   ? seq->description
                                             : attr == TX_SEQ_ATTR_REPORT_FILE   ? seq->reportFile
                                                                                 : seq->fileName;
        target = textValue(value);
        return 0;
    }
    // While a subsequence runs with inherited or suppressed reporting, run_subsequence.cpp swaps
    // its report file, lock and mode and restores them afterwards. A value written to that
    // subsequence during such a run is lost when it ends.
    case TX_SEQ_ATTR_REPORT_LOCK:
        seq->reportLock = shortValue(value);
        return 0;
    case TX_SEQ_ATTR_REPORT_MODE:
        seq->reportMode = shortValue(value);
        return 0;
    // No other case in this setter touches the modified flag, so a caller that changes a setting
    // and wants the sequence marked as modified must write this attribute too.
    case TX_SEQ_ATTR_MODIFIED:
        seq->modified = intValue(value);
        return 0;
    case TX_SEQ_ATTR_LEGACY_BINARY:
        return TX_ERR_READ_ONLY;
    case TX_SEQ_ATTR_LOAD_COUNT:
        seq->loadCount = intValue(value);
        return 0;
    case TX_SEQ_ATTR_DB_INFO: {
        const TXDBInfo *info = *static_cast<TXDBInfo *const *>(value);
        if (!info)
            return TX_ERR_ILLEGAL_POINTER;
        // The options object is replaced, not updated in place, so any pointer to the old one goes
        // stale. If the allocation throws, the old options stay.
        seq->dbInfo = std::make_unique<TXDBInfo>(*info); // copied before the old one goes
        return 0;
    }
    case TX_SEQ_ATTR_RUN_ROOT:
        seq->runRoot = intValue(value);
        return 0;
    // A subsequence step sets this to its calling sequence for the nested run and puts the earlier
    // value back afterwards, so a value written during that run does not last.
    case TX_SEQ_ATTR_PARENT_SEQ:
        seq->parentSeq = intValue(value);
        return 0;
    case TX_SEQ_ATTR_LOAD_MODE:
        seq->loadMode = shortValue(value);
        return 0;
    // RunSequence uses this flag to refuse re-entry: while it is nonzero a new run fails with
    // TX_ERR_RECURSION. RunSequence sets it at the start and clears it at the end.
    case TX_SEQ_ATTR_RUNNING:
        seq->running = shortValue(value);
        return 0;
    // These numbers report success and change nothing. In particular, the step count and the
    // current step cannot be set this way.
    default:
        return 0; // 103, 104, 124: no effect
    }
}

int setStepValue(TXStep *step, int attr, const void *value) {
    if (!step)
        return TX_ERR_NO_TESTS;
    switch (attr) {
    case TX_STEP_ATTR_FUNCS:
        return setTexts(textsValue(value),
                        {&step->file, &step->function, &step->setupFile, &step->setupFunction,
                         &step->cleanupFile, &step->cleanupFunction, &step->name, &step->description});
    case TX_STEP_ATTR_LOW_LIMIT:
        step->lowLimit = *static_cast<const double *>(value);
        return 0;
    case TX_STEP_ATTR_HIGH_LIMIT:
        step->highLimit = *static_cast<const double *>(value);
        return 0;
    case TX_STEP_ATTR_COMPARE_TYPE:
        // The range is tested on the full int before narrowing, so a large number whose low 16
        // bits happen to form a valid type is still refused. Only this case and the run mode are
        // range checked; the other numbers are stored as given.
        if (intValue(value) < TX_COMP_EQ || intValue(value) > TX_COMP_NONE)
            return TX_ERR_INVALID_PARAM;
        step->compareType = shortValue(value);
        return 0;
    case TX_STEP_ATTR_RUN_MODE:
        if (intValue(value) < TX_RUNMODE_NORMAL || intValue(value) > TX_RUNMODE_FORCE_SKIP)
            return TX_ERR_INVALID_PARAM;
        step->runMode = shortValue(value);
        return 0;
    case TX_STEP_ATTR_PASS_ACTION:
        step->passAction = shortValue(value);
        return 0;
    case TX_STEP_ATTR_IS_GOTO:
        return TX_ERR_READ_ONLY;
    case TX_STEP_ATTR_GOTO_TARGET:
        step->gotoTarget = intValue(value);
        return 0;
    // Each new pass of the sequence resets the loop count to 0, so a value written here lasts only
    // until the next pass starts.
    case TX_STEP_ATTR_LOOP_COUNT:
        step->loopCount = intValue(value);
        return 0;
    case TX_STEP_ATTR_MAX_LOOPS:
        step->maxLoops = intValue(value);
        return 0;
    case TX_STEP_ATTR_FAIL_ACTION:
        step->failAction = shortValue(value);
        return 0;
    case TX_STEP_ATTR_FAILS_SEQUENCE:
        step->failsSequence = intValue(value);
        return 0;
    case TX_STEP_ATTR_KIND:
        step->kind = shortValue(value);
        return 0;
    case TX_STEP_ATTR_REPORT_MODE:
        step->reportMode = shortValue(value);
        return 0;
    case TX_STEP_ATTR_DB_MODE:
        step->dbMode = shortValue(value);
        return 0;
    // A positive id of a loaded sequence is used as it is when the step runs. With any other value
    // the step's file is opened and the resulting id is stored here.
    case TX_STEP_ATTR_SUBSEQ_ID:
        step->subsequence = intValue(value);
        return 0;
    case TX_STEP_ATTR_LOAD_MODE:
        step->loadMode = shortValue(value);
        return 0;
    case TX_STEP_ATTR_SUPPRESS_REPORT:
        step->suppressReport = shortValue(value);
        return 0;
    case TX_STEP_ATTR_SUPPRESS_DB:
        step->suppressDb = shortValue(value);
        return 0;
    case TX_STEP_ATTR_BREAKPOINT:
        step->breakpoint = shortValue(value);
        return 0;
    case TX_STEP_ATTR_PARAMS:
    case TX_STEP_ATTR_DESCRIPTION:
    case TX_STEP_ATTR_SETUP_PARAMS:
    case TX_STEP_ATTR_CLEANUP_PARAMS: {
        // These fields are plain strings without an unset state, so an empty text is the way to
        // clear them and null is an error.
        if (!textValue(value))
            return TX_ERR_ILLEGAL_POINTER;
        std::string &target = attr == TX_STEP_ATTR_PARAMS         ? step->params
                              : attr == TX_STEP_ATTR_DESCRIPTION  ? step->description
                              : attr == TX_STEP_ATTR_SETUP_PARAMS ? step->setupParams
                                                                  : step->cleanupParams;
        target = textValue(value);
        return 0;
    }
    default:
        return TX_ERR_INVALID_PARAM;
    }
}

// Selects the step a step number names for the length of a call (numbers below 1: the current
// step). A number above the step count gives -26 (reported) and selects nothing.
int selectCallStep(TXSequence *seq, int stepNum) {
    // A failed selection has already been reported, so both callers return its status directly
    // instead of passing it through reportIfError, which would report it twice.
    return stepNum >= 1 ? TX_SetCurrStep(seq, stepNum) : 0;
}

int reportIfError(int status) {
    // The get and set helpers return bare codes, and this is the one place where they are
    // reported. Zero and positive values pass through unchanged.
    return status < 0 ? TX_ReportEngineError(status) : status;
}

// Info codes of the older interface and the attribute each one maps to.
int infoCodeAttribute(int code) {
    // Indexed by info code, with 0 for a code that has no attribute, which works because no
    // attribute is numbered 0. Code 4 gives 104, code 5 gives 103, code 42 gives 214, and code 43
    // is stopped by the bounds test.
    static const int map[43] = {0,   201, 101, 102, 104, 103, 202, 203, 0,   0,   0,   0,   0,   0,   204,
                                0,   0,   205, 0,   0,   206, 207, 223, 224, 105, 106, 107, 208, 209, 210,
                                211, 108, 109, 110, 111, 212, 213, 112, 113, 114, 115, 116, 214};
    return code >= 0 && code <= 42 ? map[code] : 0;
}

} // namespace

// Decides how TX_SetSeqAttribute reads its variable argument and how TX_SetEngineInfo treats its
// pointer, so an entry must agree with the type the setter's case expects. Within the accepted
// ranges only 124 has no type.
TXAttrType TXGetAttrType(int attr) {
    switch (attr) {
    case 101:
    case 102:
    case 108:
    case 109:
        return TXAttrType::Texts4;
    case 103:
    case 104:
    case 117:
    case 118:
    case 119:
    case 121:
    case 122:
    case 125:
        return TXAttrType::Int;
    case 105:
    case 106:
    case 107:
    case 110:
    case 111:
    case 112:
    case 113:
    case 116:
        return TXAttrType::Text;
    case 114:
    case 115:
    case 123:
        return TXAttrType::Short;
    case 120:
        return TXAttrType::Options;
    case 201:
        return TXAttrType::Texts8;
    case 202:
    case 203:
        return TXAttrType::Double;
    case 204:
    case 205:
    case 206:
    case 208:
    case 212:
    case 215:
    case 216:
    case 217:
    case 219:
    case 220:
    case 221:
    case 222:
        return TXAttrType::Short;
    case 207:
    case 213:
    case 223:
    case 224:
        return TXAttrType::Text;
    case 209:
    case 210:
    case 211:
    case 214:
    case 218:
        return TXAttrType::Int;
    default:
        return TXAttrType::None;
    }
}

extern "C" int TX_GetSeqAttribute(int seqId, int stepNum, int attr, void *value) {
    if (!value)
        return TX_ReportEngineError(TX_ERR_ILLEGAL_POINTER);
    TXSequence *seq = TX_FindSequence(seqId);
    if (!seq)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
    if (!isSeqAttr(attr) && !isStepAttr(attr))
        return TX_ReportEngineError(TX_ERR_INVALID_PARAM);
    // A step number below 1 means the current step, so reading a step attribute this way needs one
    // to exist. Sequence attributes can be read without any.
    if (isStepAttr(attr) && stepNum < 1 && !seq->currentStep)
        return TX_ReportEngineError(TX_ERR_INVALID_PARAM);
    int status = 0;
    {
        CurrentStepGuard guard(seq);
        // The step is selected for sequence attributes as well, so a step number above the step
        // count fails even when the attribute does not concern a step. The guard must come first,
        // because it has to save the current step before this changes it.
        if (int selected = selectCallStep(seq, stepNum))
            return selected;
        status =
            isSeqAttr(attr) ? getSeqValue(seq, attr, value) : getStepValue(seq->currentStep, attr, value);
    }
    return reportIfError(status);
}

// The common path of all setters. Number attributes expect valuePtr to lead to an int or a double,
// with shorts widened to int. Texts, text arrays and database options expect it to lead to a
// variable holding the pointer.
extern "C" int TX_SetSeqAttributeFromParmInfo(int seqId, int stepNum, int attr, void *valuePtr) {
    if (!isSeqAttr(attr) && !isStepAttr(attr))
        return TX_ReportEngineError(TX_ERR_INVALID_PARAM);
    // Writing a step attribute requires an explicit step number. There is no fallback to the
    // current step as there is in the getter.
    if (isStepAttr(attr) && stepNum < 1)
        return TX_ReportEngineError(TX_ERR_INVALID_PARAM);
    TXSequence *seq = TX_FindSequence(seqId);
    if (!seq)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
    int status = 0;
    {
        CurrentStepGuard guard(seq);
        if (int selected = selectCallStep(seq, stepNum))
            return selected;
        // A null pointer is accepted only for an attribute without a type, whose setter case never
        // reads it. This check is what lets intValue, textValue and the others dereference their
        // argument untested.
        if (!valuePtr && TXGetAttrType(attr) != TXAttrType::None)
            status = TX_ERR_ILLEGAL_POINTER;
        else
            try {
                // Copying texts or options can throw, and an exception must not leave a function
                // with C linkage, so running out of memory is turned into a status here.
                status = isSeqAttr(attr) ? setSeqValue(seq, attr, valuePtr)
                                         : setStepValue(seq->currentStep, attr, valuePtr);
            } catch (const std::bad_alloc &) {
                status = TX_ERR_OUT_OF_MEMORY;
            }
    }
    return reportIfError(status);
}

extern "C" int TX_SetSeqAttribute(int seqId, int stepNum, int attr, ...) {
    va_list args;
    va_start(args, attr);
    int status;
    // The argument must have exactly the type of the attribute, since va_arg cannot convert: a
    // limit has to be passed as 5.0, not 5. Shorts are read as int because variable arguments are
    // promoted.
    switch (TXGetAttrType(attr)) {
    case TXAttrType::Int:
    case TXAttrType::Short: {
        int v = va_arg(args, int);
        status = TX_SetSeqAttributeFromParmInfo(seqId, stepNum, attr, &v);
        break;
    }
    case TXAttrType::Double: {
        double v = va_arg(args, double);
        status = TX_SetSeqAttributeFromParmInfo(seqId, stepNum, attr, &v);
        break;
    }
    case TXAttrType::Text:
    case TXAttrType::Texts4:
    case TXAttrType::Texts8:
    case TXAttrType::Options: {
        // The pointer is read once and its address passed on, which adds the level of indirection
        // that textValue and textsValue remove. The local variable is enough because the setter
        // copies the contents before it returns.
        void *v = va_arg(args, void *);
        status = TX_SetSeqAttributeFromParmInfo(seqId, stepNum, attr, &v);
        break;
    }
    default:
        // No argument is read here. Attribute 124 succeeds without effect, and a number outside
        // the ranges is refused by the called function.
        status = TX_SetSeqAttributeFromParmInfo(seqId, stepNum, attr, nullptr);
        break;
    }
    va_end(args);
    return status;
}

extern "C" int TX_GetEngineInfo(short code, void *value) {
    const int attr = infoCodeAttribute(code);
    if (!attr)
        return TX_ReportEngineError(TX_ERR_INVALID_PARAM);
    // The older interface names neither a sequence nor a step: it works on the sequence given by
    // TX_GetLastSeqId, and -1 stands for that sequence's current step.
    return TX_GetSeqAttribute(TX_GetLastSeqId(), -1, attr, value);
}

extern "C" int TX_SetEngineInfo(short code, void *value) {
    const int attr = infoCodeAttribute(code);
    if (!attr)
        return TX_ReportEngineError(TX_ERR_INVALID_PARAM);
    const TXAttrType type = TXGetAttrType(attr);
    const bool number = type == TXAttrType::Int || type == TXAttrType::Short || type == TXAttrType::Double;
    // Only numbers are checked here, because they are read through value directly. For a text or
    // an array the address of value is passed on, and the setter finds and refuses the null inside
    // it.
    if (number && !value)
        return TX_ReportEngineError(TX_ERR_ILLEGAL_POINTER);
    const int seqId = TX_GetLastSeqId();
    switch (type) {
    case TXAttrType::Short: {
        // In this interface a short attribute comes as a pointer to a short, but the setter reads
        // an int. Passing value straight on would read past the caller's variable, so it is
        // widened first with its sign kept.
        int v = *static_cast<const short *>(value);
        return TX_SetSeqAttributeFromParmInfo(seqId, -1, attr, &v);
    }
    case TXAttrType::Int:
    case TXAttrType::Double:
        return TX_SetSeqAttributeFromParmInfo(seqId, -1, attr, value);
    default:
        // Here value is already the text or the array, so its own address supplies the pointer to
        // a pointer that the setter expects.
        return TX_SetSeqAttributeFromParmInfo(seqId, -1, attr, &value);
    }
}
