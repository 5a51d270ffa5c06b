// Reading a sequence file: TX_LoadSequence and the reader of the text form.
//
// Keys are found by name, never by position. Value words are compared case-sensitively; an
// unknown or missing word gives the field's default. A missing text gives an empty text, a
// missing number leaves the field at its default. Goto targets and preconditions are stored by
// step name and resolved against the names of the test and subsequence steps of the file.
#include "sequence_file.h"
#include "sequence_file_words.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace {

using seqfile::Fail;
using seqfile::WordKind;

// A code of the INI store becomes the engine's toolbox error, which keeps the store's text.
int checkIni(int status) {
    if (status < 0)
        throw seqfile::Failure{TX_ReportToolboxError(status)};
    return status;
}

void checkEngine(int status) {
    if (status < 0)
        throw seqfile::Failure{status}; // already reported by the engine call
}

std::string stepSection(int index, const char *kind) {
    char name[32];
    std::snprintf(name, sizeof name, "%05d%s", index, kind);
    return name;
}

// A decimal number (no hexadecimal form) whose conversion leaves the range of normal doubles:
// the converted value, an overflow clamped to the largest finite double of its sign.
std::optional<double> outOfRangeDecimal(const char *text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    std::string_view digits = text;
    digits.remove_prefix(std::min(digits.find_first_not_of(" \t+-"), digits.size()));
    if (!cLocale || digits.starts_with("0x") || digits.starts_with("0X"))
        return std::nullopt;
    char *end = nullptr;
    errno = 0;
    const double v = strtod_l(text, &end, cLocale);
    if (errno != ERANGE || end == text ||
        std::string_view(end).find_first_not_of(" \t") != std::string_view::npos)
        return std::nullopt;
    return std::isinf(v) ? std::copysign(DBL_MAX, v) : v;
}

class TextReader {
  public:
    TextReader(IniText ini, int seqId, TXSequence &seq) : ini_(ini), seqId_(seqId), seq_(seq) {}

    void read() {
        readSequenceSection();
        readPrePostFunctions();
        collectStepNames();
        seq_.preconditions.resize(static_cast<size_t>(size_));
        for (int n = 0; n < size_; ++n)
            readStep(n);
        readReport();
        readDatabase();
        seq_.modified = 0;
        seq_.legacyFile = 0;
    }

  private:
    // ---- values ----

    std::optional<std::string> text(const std::string &section, const char *tag) {
        char *value = nullptr;
        if (checkIni(Ini_GetPointerToString(ini_, section.c_str(), tag, &value)) == 0 || !value)
            return std::nullopt;
        return std::string(value);
    }
    std::string escaped(const std::string &section, const char *tag) {
        return text(section, tag).value_or("");
    }
    std::string raw(const std::string &section, const char *tag) {
        char *value = nullptr;
        if (checkIni(Ini_GetPointerToRawString(ini_, section.c_str(), tag, &value)) == 0 || !value)
            return {};
        return value;
    }
    // Reads an integer into value when present; false when missing.
    bool integer(const std::string &section, const char *tag, int &value) {
        return checkIni(Ini_GetInt(ini_, section.c_str(), tag, &value)) == 1;
    }
    template <typename Field> void integerInto(const std::string &section, const char *tag, Field &field) {
        int value = 0;
        if (integer(section, tag, value))
            field = static_cast<Field>(value);
    }
    // A limit. The store refuses a number whose conversion leaves the range of normal doubles, but
    // the 16 digits written for a subnormal limit or for the largest ones are such numbers: they
    // are taken as converted, an overflow as the largest finite double of its sign, so that every
    // limit the writer writes reads back.
    void limit(const std::string &section, const char *tag, double &field) {
        const int status = Ini_GetDouble(ini_, section.c_str(), tag, &field);
        if (status == INI_ERR_INVALID_DOUBLE) {
            char *value = nullptr;
            Ini_GetPointerToRawString(ini_, section.c_str(), tag, &value);
            if (const std::optional<double> v = value ? outOfRangeDecimal(value) : std::nullopt) {
                field = *v;
                return;
            }
        }
        checkIni(status);
    }
    short word(const std::string &section, const char *tag, WordKind kind, short fallback) {
        const std::optional<std::string> w = text(section, tag);
        const std::optional<int> v = w ? seqfile::ValueOf(kind, *w) : std::nullopt;
        return v ? static_cast<short>(*v) : fallback;
    }

    // ---- sections ----

    void readSequenceSection() {
        const std::string s = "Sequence";
        const bool hasSize = integer(s, "Size", size_);
        int version = 0;
        if (integer(s, "Version", version) && static_cast<short>(version) > kSequenceFileVersion)
            Fail(TX_ERR_FILE_VERSION, static_cast<int>(static_cast<short>(version)), kSequenceFileVersion);
        if (!hasSize || size_ < 0)
            Fail(TX_ERR_READ_FILE);
        seq_.declaredStepCount = size_;
        seq_.loadMode = word(s, "Load Mode", WordKind::LoadMode, TX_LOAD_PRELOAD);
        seq_.fileName = raw(s, "Filename");
        seq_.description = escaped(s, "Description");
        seq_.generalPurpose = escaped(s, "General Purpose");
    }

    void readPrePostFunctions() {
        static constexpr struct {
            const char *section;
            int isLoad, isPre;
        } kSections[] = {{"Pre sequence function", 0, 1},
                         {"Post sequence function", 0, 0},
                         {"Load sequence function", 1, 1},
                         {"Unload sequence function", 1, 0}};
        for (const auto &f : kSections) {
            if (!Ini_SectionExists(ini_, f.section))
                continue;
            const std::string file = raw(f.section, "Filename"), function = escaped(f.section, "Function");
            checkEngine(TX_AddPrePostTest(seqId_, "", "", file.c_str(), function.c_str(), f.isLoad, f.isPre));
            seq_.prePostSlot(f.isLoad, f.isPre)->params = escaped(f.section, "Parameters");
        }
    }

    // Every index below Size must hold a step section; the names of the test and subsequence
    // steps are what goto targets and conditions resolve against (the first step of a name wins).
    void collectStepNames() {
        for (int n = 0; n < size_; ++n) {
            const bool isGoto = Ini_SectionExists(ini_, stepSection(n, "Goto").c_str());
            const std::string test = stepSection(n, "Test");
            if (!isGoto && !Ini_SectionExists(ini_, test.c_str()))
                Fail(TX_ERR_NO_STEP_AT, n);
            if (!isGoto)
                firstStepNamed_.try_emplace(escaped(test, "Name"), n);
        }
    }

    // Index of the first test or subsequence step with exactly this name, or -1.
    int resolve(const std::string &name) const {
        const auto it = firstStepNamed_.find(name);
        return it == firstStepNamed_.end() ? -1 : it->second;
    }

    void readStep(int n) {
        const std::string gotoSection = stepSection(n, "Goto");
        if (Ini_SectionExists(ini_, gotoSection.c_str())) {
            readGoto(gotoSection);
            seq_.preconditions[static_cast<size_t>(n)] =
                readPreconditionList(gotoSection, "Preconditions", 1);
        } else {
            const std::string testSection = stepSection(n, "Test");
            readTest(testSection);
            seq_.preconditions[static_cast<size_t>(n)] =
                readPreconditionList(testSection, "Preconditions", 1);
        }
    }

    void readGoto(const std::string &s) {
        checkEngine(TX_AddTestNext(seqId_, "", "", "", "", "", "", "", ""));
        TXStep &step = *seq_.currentStep;
        step.kind = TX_STEP_GOTO;
        step.gotoTargetName = escaped(s, "Target");
        step.gotoTarget = resolve(step.gotoTargetName);
    }

    void readTest(const std::string &s) {
        int isSubsequence = 0;
        if (Ini_GetInt(ini_, s.c_str(), "IsSubsequence", &isSubsequence) != 1)
            isSubsequence = 0; // missing or malformed: a test
        const std::string name = escaped(s, "Name"), description = escaped(s, "Description"),
                          file = raw(s, "Filename"), function = isSubsequence ? "" : escaped(s, "Function"),
                          setupFile = raw(s, "Pretest file name"),
                          setupFunction = escaped(s, "Pretest function name"),
                          cleanupFile = raw(s, "Posttest file name"),
                          cleanupFunction = escaped(s, "Posttest function name");
        checkEngine(TX_AddTestNext(seqId_, name.c_str(), description.c_str(), file.c_str(), function.c_str(),
                                   setupFile.c_str(), setupFunction.c_str(), cleanupFile.c_str(),
                                   cleanupFunction.c_str()));
        TXStep &step = *seq_.currentStep;
        if (isSubsequence) {
            step.kind = TX_STEP_SUBSEQ;
            step.reportMode = word(s, "Report Mode", WordKind::Inherit, TX_INHERIT_PARENT);
            step.dbMode = word(s, "Database Mode", WordKind::Inherit, TX_INHERIT_PARENT);
        } else {
            step.kind = TX_STEP_TEST;
            step.params = escaped(s, "Parameters");
        }
        step.setupParams = escaped(s, "Pretest parameters");
        step.cleanupParams = escaped(s, "Posttest parameters");
        step.compareType = word(s, "Comparison type", WordKind::Compare, step.compareType);
        limit(s, "Comparison Low limit", step.lowLimit);
        limit(s, "Comparison High limit", step.highLimit);
        step.runMode = word(s, "Run mode", WordKind::RunMode, TX_RUNMODE_NORMAL);
        step.passAction = word(s, "Pass action", WordKind::Action, TX_ACTION_CONT);
        step.failAction = word(s, "Fail action", WordKind::Action, TX_ACTION_CONT);
        integerInto(s, "Maximum loops", step.maxLoops);
        integerInto(s, "Sequence fails on test fail", step.failsSequence);
        step.loadMode = word(s, "Load Mode", WordKind::LoadMode, TX_LOAD_PRELOAD);
        step.subsequence = -1;
        integerInto(s, "Suppress Report", step.suppressReport);
        integerInto(s, "Suppress Database", step.suppressDb);
    }

    // The list keyed key-1, key-2, ... up to the first missing number. A group's members are the
    // list keyed by the group's own key.
    std::unique_ptr<PCNode> readPreconditionList(const std::string &s, const std::string &key, int depth) {
        std::unique_ptr<PCNode> head;
        std::unique_ptr<PCNode> *tail = &head;
        for (int i = 1;; ++i) {
            const std::string itemKey = key + "-" + std::to_string(i);
            const std::optional<std::string> value = text(s, itemKey.c_str());
            if (!value)
                return head;
            if (depth > kMaxPreconditionDepth)
                Fail(TX_ERR_READ_FILE);
            std::unique_ptr<PCNode> node = readPreconditionNode(s, itemKey, *value, depth);
            if (!node)
                continue;
            *tail = std::move(node);
            tail = &(*tail)->next;
        }
    }

    // A node from its value, or none for a condition on an unknown step (reported) and for a
    // value that is neither a group nor a condition.
    std::unique_ptr<PCNode> readPreconditionNode(const std::string &s, const std::string &itemKey,
                                                 const std::string &value, int depth) {
        auto node = std::make_unique<PCNode>();
        if (value == "ALL OF:" || value == "ANY OF:") {
            node->type = value == "ALL OF:" ? 0 : 1;
            node->child = readPreconditionList(s, itemKey, depth + 1);
            return node;
        }
        const bool pass = value.starts_with("PASS"), fail = value.starts_with("FAIL");
        if (!pass && !fail)
            return nullptr;
        // The name follows the word and one separating character; "PASS" alone names no step.
        node->type = 2;
        node->required = pass ? 1 : 0;
        node->name = value.size() > 5 ? value.substr(5) : std::string();
        node->stepIndex = resolve(node->name);
        if (node->stepIndex < 0) {
            TX_ReportEngineError(TX_ERR_PRECOND_TARGET, node->name.c_str());
            return nullptr;
        }
        return node;
    }

    void readReport() {
        const std::string s = "Report";
        if (!Ini_SectionExists(ini_, s.c_str()))
            return;
        seq_.reportFile = raw(s, "Filename");
        int value = 0;
        // Mode and lock keep the low 8 bits of the number, sign-extended.
        if (integer(s, "Mode", value))
            seq_.reportMode = static_cast<signed char>(value & 0xff);
        if (integer(s, "Lock", value))
            seq_.reportLock = static_cast<signed char>(value & 0xff);
    }

    void readDatabase() {
        const std::string s = "Database";
        TXDBInfo &db = *seq_.dbInfo;
        if (!Ini_SectionExists(ini_, s.c_str())) {
            DBInitOptions(&db);
            return;
        }
        integerInto(s, "Database active", db.active);
        seqfile::CopyCut(db.dataSourceName, sizeof db.dataSourceName, escaped(s, "Data source name"), 254);
        // The names are written raw and read raw, so a backslash in them survives.
        seqfile::CopyCut(db.separateDatabaseName, sizeof db.separateDatabaseName,
                         raw(s, "Separate database name"), 49);
        seqfile::CopyCut(db.sequenceTableName, sizeof db.sequenceTableName, raw(s, "Sequence table name"),
                         10);
        seqfile::CopyCut(db.testTableName, sizeof db.testTableName, raw(s, "Test table name"), 11);
        static constexpr struct {
            const char *tag;
            int TXDBInfo::*field;
        } kFlags[] = {
            {"Store date", &TXDBInfo::storeDate},
            {"Store operator", &TXDBInfo::storeOperator},
            {"Store sequence name in sequence table", &TXDBInfo::storeSeqNameInSeqTable},
            {"Store sequence run order", &TXDBInfo::storeSeqRunOrder},
            {"Store test results", &TXDBInfo::storeTestResults},
            {"Store fail results", &TXDBInfo::storeFailed},
            {"Store pass results", &TXDBInfo::storePassed},
            {"Store skip results", &TXDBInfo::storeSkipped},
            {"Store measurement", &TXDBInfo::storeMeasurement},
            {"Store limit spec", &TXDBInfo::storeLimitSpec},
            {"Store output buffer", &TXDBInfo::storeOutputBuffer},
            {"Store error flag", &TXDBInfo::storeErrorFlag},
            {"Store error code", &TXDBInfo::storeErrorCode},
            {"Store error message", &TXDBInfo::storeErrorMessage},
            {"Store sequence name in test table", &TXDBInfo::storeSeqNameInTestTable},
        };
        for (const auto &f : kFlags)
            integerInto(s, f.tag, db.*f.field);
    }

    IniText ini_;
    int seqId_;
    TXSequence &seq_;
    int size_ = 0;
    std::unordered_map<std::string, int> firstStepNamed_; // name -> index of its first test step
};

struct IniDeleter {
    void operator()(IniTextStruct *ini) const { Ini_Dispose(ini); }
};

} // namespace

int TXReadSequenceText(IniText ini, int *seqId) {
    return seqfile::ReadIntoNewSequence(seqId,
                                        [&](int id, TXSequence &seq) { TextReader(ini, id, seq).read(); });
}

extern "C" int TX_LoadSequence(const char *fileName, int *seqId) {
    if (!fileName || !seqId)
        return TX_ReportEngineError(TX_ERR_ILLEGAL_POINTER);
    if (TXSequence *loaded = TX_FindSequenceByFile(fileName, seqId)) {
        ++loaded->loadCount;
        return 0;
    }
    std::unique_ptr<IniTextStruct, IniDeleter> ini(Ini_New(1));
    if (!ini)
        return TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
    const int status = Ini_ReadFromFile(ini.get(), fileName);
    if (status < 0)
        return TX_ReportToolboxError(status);
    if (Ini_SectionExists(ini.get(), "Sequence"))
        return TXReadSequenceText(ini.get(), seqId);
    ini.reset();
    if (TXReadLegacySequenceFile(fileName, seqId) != 0)
        return TX_ReportEngineError(TX_ERR_SECTION_MISSING, "Sequence", fileName);
    return 0;
}
