// Writing a sequence file: TX_SaveSequenceFile and the writer of the text form.
//
// The file is written from a sorted INI object, so sections and items appear in name order;
// readers find them by name. Goto targets and conditions are written under the present name of
// the step they point at.
#include "sequence_file.h"
#include "sequence_file_words.h"

#include <cstdio>

namespace {

using seqfile::Fail;
using seqfile::WordKind;

// Turns a sequence in memory into INI text and then into a file. TX_SaveSequenceFile finds the
// sequence, has TXWriteSequenceText fill a fresh INI object through TextWriter, and only then
// writes that object to disk, so an error while the text is built leaves the target file
// untouched. Inside TextWriter the section methods pass values to small typed helpers that throw
// seqfile::Failure at the first refused value, and TXWriteSequenceText turns the exception back
// into a status code. Keys, value forms and numbering must match the reader in
// sequence_file_read.cpp.
class TextWriter {
  public:
    TextWriter(const TXSequence &seq, IniText ini) : seq_(seq), ini_(ini) {}

    void write(const char *fileName) {
        writeSequenceSection(fileName);
        writeReport();
        writePrePostFunctions();
        for (int n = 0; n < seq_.stepCount(); ++n)
            writeStep(n, *seq_.steps[static_cast<size_t>(n)]);
        writeDatabase();
    }

  private:
    // ---- values ----

    static void check(int status) {
        // The failure is reported here, before the throw, so whoever catches it only passes the
        // code on.
        if (status < 0)
            throw seqfile::Failure{TX_ReportToolboxError(status)};
    }
    void escaped(const std::string &s, const char *tag, const std::string &value) {
        check(Ini_PutString(ini_, s.c_str(), tag, value.c_str()));
    }
    // Used for file paths and database names, where a backslash must survive as it is. The reader
    // has to fetch a key in the form it was written in, so changing a key from raw to escaped
    // means changing both sides.
    void raw(const std::string &s, const char *tag, const std::string &value) {
        check(Ini_PutRawString(ini_, s.c_str(), tag, value.c_str()));
    }
    void integer(const std::string &s, const char *tag, int value) {
        check(Ini_PutInt(ini_, s.c_str(), tag, value));
    }
    void number(const std::string &s, const char *tag, double value) {
        // Rounding to 16 digits can push an extreme limit out of range: the largest double becomes
        // 1.797693134862316e308, which converts to infinity. The reader's limit() brings it back
        // to the largest finite double.
        check(Ini_PutDouble(ini_, s.c_str(), tag, value));
    }
    // A value without a word (never set through the checked attributes) is written as the default.
    void word(const std::string &s, const char *tag, WordKind kind, int value, int fallback) {
        const char *w = seqfile::WordOf(kind, value);
        // The fallback must itself have a word, since a null pointer cannot become a std::string.
        // A run mode without a word is thus stored as "Normal".
        escaped(s, tag, w ? w : seqfile::WordOf(kind, fallback));
    }

    // ---- sections ----

    void writeSequenceSection(const char *fileName) {
        const std::string s = "Sequence";
        // The reader demands a step section for every index from 0 to Size - 1, so this count has
        // to agree with the loop in write().
        integer(s, "Size", seq_.stepCount());
        integer(s, "Version", kSequenceFileVersion);
        word(s, "Load Mode", WordKind::LoadMode, seq_.loadMode, TX_LOAD_PRELOAD);
        // Records the path being saved to, not the file name the sequence already holds.
        raw(s, "Filename", fileName);
        escaped(s, "Description", seq_.description.value_or(""));
        escaped(s, "General Purpose", seq_.generalPurpose.value_or(""));
    }

    void writeReport() {
        const std::string s = "Report";
        raw(s, "Filename", seq_.reportFile.value_or(""));
        // The reader keeps the low 8 bits of mode and lock, sign-extended, so -128 to 127 come
        // back unchanged while 200 would come back as -56.
        integer(s, "Mode", seq_.reportMode);
        integer(s, "Lock", seq_.reportLock);
    }

    void writePrePostFunctions() {
        // The table holds references to the owning pointers, so the sequence keeps its records and
        // nothing is copied.
        const struct {
            const char *section;
            const std::unique_ptr<TXStep> &record;
        } functions[] = {{"Pre sequence function", seq_.preSeqFunc},
                         {"Post sequence function", seq_.postSeqFunc},
                         {"Load sequence function", seq_.loadSeqFunc},
                         {"Unload sequence function", seq_.unloadSeqFunc}};
        for (const auto &f : functions) {
            // The section's presence alone makes the reader add a function, so an absent record
            // must leave no section rather than one with empty values.
            if (!f.record)
                continue;
            raw(f.section, "Filename", f.record->file);
            escaped(f.section, "Function", f.record->function);
            escaped(f.section, "Parameters", f.record->params);
        }
    }

    // Present name of the step at a 0-based index; fallback when there is no such step.
    std::string nameAt(int index, const std::string &fallback) const {
        // seq_.step() counts from 1, so index 2 asks for step 3. An unresolved target of -1 fails
        // the range test and gives the fallback.
        const TXStep *step = index >= 0 && index < seq_.stepCount() ? seq_.step(index + 1) : nullptr;
        return step ? step->name : fallback;
    }

    void writeStep(int n, const TXStep &step) {
        char section[32];
        // Step 7 becomes "00007Goto" or "00007Test". The zero padding keeps name order equal to
        // step order up to index 99999. A subsequence also uses "Test" and is told apart by its
        // IsSubsequence key.
        std::snprintf(section, sizeof section, "%05d%s", n, step.kind == TX_STEP_GOTO ? "Goto" : "Test");
        const std::string s = section;
        // Only the name is stored, and the reader resolves it to the first test or subsequence
        // step so named. An empty target stands for a goto that points at no step.
        if (step.kind == TX_STEP_GOTO)
            escaped(s, "Target", nameAt(step.gotoTarget, ""));
        else
            writeTestKeys(s, step);
        const size_t index = static_cast<size_t>(n);
        // The precondition list can be shorter than the step list. A step beyond its end gets no
        // keys, which reads back as no preconditions.
        if (index < seq_.preconditions.size())
            writePreconditionList(s, "Preconditions", seq_.preconditions[index].get(), 1);
    }

    void writeTestKeys(const std::string &s, const TXStep &step) {
        const bool subsequence = step.kind == TX_STEP_SUBSEQ;
        // The reader takes a missing value as a test, so this key decides which of the keys below
        // it looks for.
        integer(s, "IsSubsequence", subsequence ? 1 : 0);
        if (subsequence) {
            word(s, "Report Mode", WordKind::Inherit, step.reportMode, TX_INHERIT_PARENT);
            word(s, "Database Mode", WordKind::Inherit, step.dbMode, TX_INHERIT_PARENT);
        } else {
            escaped(s, "Parameters", step.params);
        }
        word(s, "Load Mode", WordKind::LoadMode, step.loadMode, TX_LOAD_PRELOAD);
        escaped(s, "Name", step.name);
        escaped(s, "Description", step.description);
        raw(s, "Filename", step.file);
        // Written for a subsequence too, although the reader uses an empty function name for one.
        escaped(s, "Function", step.function);
        word(s, "Comparison type", WordKind::Compare, step.compareType, TX_COMP_NONE);
        number(s, "Comparison Low limit", step.lowLimit);
        number(s, "Comparison High limit", step.highLimit);
        word(s, "Run mode", WordKind::RunMode, step.runMode, TX_RUNMODE_NORMAL);
        word(s, "Pass action", WordKind::Action, step.passAction, TX_ACTION_CONT);
        word(s, "Fail action", WordKind::Action, step.failAction, TX_ACTION_CONT);
        integer(s, "Maximum loops", step.maxLoops);
        integer(s, "Sequence fails on test fail", step.failsSequence);
        // Every step holds its setup and cleanup names (empty or not), so both groups are written.
        raw(s, "Pretest file name", step.setupFile);
        escaped(s, "Pretest function name", step.setupFunction);
        escaped(s, "Pretest parameters", step.setupParams);
        raw(s, "Posttest file name", step.cleanupFile);
        escaped(s, "Posttest function name", step.cleanupFunction);
        escaped(s, "Posttest parameters", step.cleanupParams);
        integer(s, "Suppress Report", step.suppressReport);
        integer(s, "Suppress Database", step.suppressDb);
    }

    // Nodes of one list numbered from 1 under key-1, key-2, ...; empty nodes take no number, so
    // the reader, which stops at the first missing number, finds every later node.
    void writePreconditionList(const std::string &s, const std::string &key, const PCNode *node, int depth) {
        int number = 0;
        for (; node; node = node->next.get()) {
            // Skipping before counting keeps the numbers gapless: types 2, 5, 0 give
            // Preconditions-1 and Preconditions-2.
            if (node->type < 0 || node->type > 2)
                continue;
            // Checked per written node, as in the reader, so a group at the greatest allowed depth
            // still passes if it has no members to write.
            if (depth > kMaxPreconditionDepth)
                Fail(TX_ERR_INVALID_PARAM); // the reader would refuse the file
            const std::string itemKey = key + "-" + std::to_string(++number);
            // Gives for example "PASS Motor". The reader takes the name from the sixth character
            // on, so the word must stay four letters long with exactly one separator. The node's
            // own name is used when its index points at no step.
            if (node->type == 2) {
                escaped(s, itemKey.c_str(),
                        std::string(node->required ? "PASS" : "FAIL") + " " +
                            nameAt(node->stepIndex, node->name));
            } else {
                escaped(s, itemKey.c_str(), node->type == 0 ? "ALL OF:" : "ANY OF:");
                // Members extend the group's key: those of Preconditions-2 are Preconditions-2-1,
                // Preconditions-2-2 and so on.
                writePreconditionList(s, itemKey, node->child.get(), depth + 1);
            }
        }
    }

    void writeDatabase() {
        const std::string s = "Database";
        const TXDBInfo *db = seq_.dbInfo.get();
        // Declared outside the if because db may point at it for the rest of the method.
        TXDBInfo defaults;
        if (!db) {
            DBInitOptions(&defaults);
            db = &defaults;
        }
        integer(s, "Database active", db->active);
        // The reader cuts this name to 254 characters, and the separate database, sequence table
        // and test table names to 49, 10 and 11.
        escaped(s, "Data source name", db->dataSourceName);
        raw(s, "Separate database name", db->separateDatabaseName);
        raw(s, "Sequence table name", db->sequenceTableName);
        integer(s, "Store date", db->storeDate);
        integer(s, "Store operator", db->storeOperator);
        integer(s, "Store sequence name in sequence table", db->storeSeqNameInSeqTable);
        integer(s, "Store sequence run order", db->storeSeqRunOrder);
        integer(s, "Store test results", db->storeTestResults);
        raw(s, "Test table name", db->testTableName);
        integer(s, "Store fail results", db->storeFailed);
        integer(s, "Store pass results", db->storePassed);
        integer(s, "Store skip results", db->storeSkipped);
        integer(s, "Store measurement", db->storeMeasurement);
        integer(s, "Store limit spec", db->storeLimitSpec);
        integer(s, "Store output buffer", db->storeOutputBuffer);
        integer(s, "Store error flag", db->storeErrorFlag);
        integer(s, "Store error code", db->storeErrorCode);
        integer(s, "Store error message", db->storeErrorMessage);
        integer(s, "Store sequence name in test table", db->storeSeqNameInTestTable);
    }

    // Neither member is owned: the sequence and the INI object must outlive the writer.
    const TXSequence &seq_;
    IniText ini_;
};

struct IniDeleter {
    void operator()(IniTextStruct *ini) const { Ini_Dispose(ini); }
};

} // namespace

// Returns 0 or the code of an error already reported. After an error the INI object may hold part
// of the sequence and should not be written out.
int TXWriteSequenceText(const TXSequence &seq, IniText ini, const char *fileName) {
    try {
        TextWriter(seq, ini).write(fileName);
    } catch (const seqfile::Failure &f) {
        return f.code;
    } catch (const std::bad_alloc &) {
        return TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
    }
    return 0;
}

extern "C" int TX_SaveSequenceFile(const char *fileName, int seqId) {
    if (!fileName)
        return TX_ReportEngineError(TX_ERR_ILLEGAL_POINTER);
    TXSequence *seq = TX_FindSequence(seqId);
    if (!seq)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
    // The deleter disposes of the INI object on every return below.
    std::unique_ptr<IniTextStruct, IniDeleter> ini(Ini_New(1));
    if (!ini)
        return TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
    if (const int status = TXWriteSequenceText(*seq, ini.get(), fileName); status != 0)
        return status;
    // The store writes a temporary file beside the target and moves it into place; on failure
    // the target stays as it was.
    if (const int status = Ini_WriteToFile(ini.get(), fileName); status < 0)
        return TX_ReportToolboxError(status);
    // Cleared only once the file is in place, so a failed save leaves the sequence's modified mark
    // as it was.
    seq->modified = 0;
    return 0;
}
