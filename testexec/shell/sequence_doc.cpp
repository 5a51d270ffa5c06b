// The sequence documentation writer: sections in a fixed order, each ending with an empty line,
// written as text with the station's CR LF line ends.
#include "sequence_doc.h"
#include "shell.h"

#include "testexec.h"
#include "ui/userint.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Asks for a file name and writes a readable description of a sequence into that file.
// GenDocumentation owns the DocFile and hands it to WriteDocument, which writes the sequence-level
// sections, one section per step and the closing function sections. A section gathers lines from
// the attribute helpers and sends them through PutLines to DocFile::Put. A failed write comes back
// as a nonzero code to WriteDocument, which shows the popup; a failed step does not stop the
// document, whereas a failure elsewhere ends it.
constexpr const char *kPopupTitle = "Report Module";

// Texts of the sequence-level function records and of a step's functions (TX_STEP_ATTR_FUNCS).
enum { kFile = 0, kFunction = 1, kName = 2 };
// Positions in the list read with TX_STEP_ATTR_FUNCS: three file and function pairs, then the step
// name at index 6.
enum { kStepFile = 0, kStepFunction, kSetupFile, kSetupFunction, kCleanupFile, kCleanupFunction, kStepName };

// The result of fclose is dropped; with an unbuffered stream the data has already been handed over
// and checked in Put.
struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};

// The document file; every write is unbuffered so that a failure shows at the line it hit.
class DocFile {
  public:
    // Takes ownership of an open, non-null file. The buffering must be set before the first write,
    // as the C library allows setvbuf only before other operations on the stream.
    explicit DocFile(FILE *file) : file_(file) { std::setvbuf(file, nullptr, _IONBF, 0); }
    // Writes text with "\n" as CR LF; false when the write failed.
    bool Put(const std::string &text) {
        // The bytes are assembled first so that a whole text goes out in one fwrite, although the
        // stream has no buffer. "A\nB" goes in as 3 characters and out as 4 bytes.
        std::string bytes;
        bytes.reserve(text.size() + 8);
        for (char ch : text) {
            if (ch == '\n')
                bytes += '\r';
            bytes += ch;
        }
        // A short count is a failure; an empty text compares 0 with 0 and succeeds.
        return std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) == bytes.size();
    }

  private:
    std::unique_ptr<FILE, FileCloser> file_;
};

std::string Text(int seqId, int step, int attr) {
    std::string value;
    TXGetSeqText(seqId, step, attr, value);
    return value;
}

// Like Text, with 0 as the starting value; for the step count that means no step sections.
int Int(int seqId, int step, int attr) {
    int value = 0;
    TXGetSeqInt(seqId, step, attr, value);
    return value;
}

short Short(int seqId, int step, int attr) {
    short value = 0;
    TXGetSeqShort(seqId, step, attr, value);
    return value;
}

std::vector<std::string> Texts(int seqId, int step, int attr, size_t count) {
    std::vector<std::string> values;
    TXGetSeqTexts(seqId, step, attr, values);
    // Callers index the result with the constants above, so it is brought to the asked length
    // here; missing texts become empty strings instead of reads past the end.
    values.resize(count);
    return values;
}

const char *YesNo(int flag) {
    return flag ? "Yes" : "No";
}

std::string OrUnknown(const std::string &text) {
    return text.empty() ? "<UNKNOWN>" : text;
}

std::string Quoted(const std::string &text) {
    return "\"" + text + "\"";
}

// A word from a table by value, or the fallback outside it.
std::string Word(int value, std::initializer_list<const char *> words, const char *fallback) {
    // With {"Overwrite", "Append"} the value 1 gives "Append", while 2 and -1 give the fallback.
    // The order of the words must therefore follow the numeric values of the attribute.
    return value >= 0 && value < static_cast<int>(words.size()) ? words.begin()[value] : fallback;
}

void ShowError(int code, const std::string &path) {
    std::string message;
    switch (code) {
    case TX_ERR_OPEN_FILE:
        message = "Unable to open file " + path;
        break;
    case TX_ERR_WRITE_FILE:
        message = "Error writing to file " + path;
        break;
    case TX_ERR_OUT_OF_MEMORY:
        message = TX_GetErrorString(TX_ERR_OUT_OF_MEMORY);
        break;
    default:
        message = "Unknown error occurred";
        break;
    }
    MessagePopup(kPopupTitle, message.c_str());
}

// Writes the lines of one section; 0 or -21 at the first failed line.
int PutLines(DocFile &doc, const std::vector<std::string> &lines) {
    // Stops at the first failure, and lines already written stay in the file. An empty string in
    // the list becomes an empty line, which is how sections end.
    for (const std::string &line : lines)
        if (!doc.Put(line + "\n"))
            return TX_ERR_WRITE_FILE;
    return 0;
}

int DescriptionSection(DocFile &doc, int seqId) {
    const std::string description = Text(seqId, -1, TX_SEQ_ATTR_DESCRIPTION);
    std::vector<std::string> lines = {"SEQUENCE DESCRIPTION:"};
    // An empty description leaves just the heading and the closing empty line.
    if (!description.empty())
        lines.push_back(description);
    lines.push_back("");
    return PutLines(doc, lines);
}

int ReportSection(DocFile &doc, int seqId) {
    const std::string file = Text(seqId, -1, TX_SEQ_ATTR_REPORT_FILE);
    return PutLines(
        doc,
        {"REPORT FILE: " + (file.empty() ? std::string("<none>") : file),
         "    MODE: " + Word(Short(seqId, -1, TX_SEQ_ATTR_REPORT_MODE), {"Overwrite", "Append"}, "<INVALID>"),
         std::string("    NAME LOCKED: ") + YesNo(Short(seqId, -1, TX_SEQ_ATTR_REPORT_LOCK)), ""});
}

int DatabaseSection(DocFile &doc, int seqId) {
    TXDBInfo db{};
    // A failed read and a switched-off database give the same single line.
    if (TXGetSeqDBInfo(seqId, db) != 0 || !db.active)
        return PutLines(doc, {"DATABASE INFO: <Database off>", ""});
    auto flag = [](const char *label, int value) { return std::string(label) + " " + YesNo(value); };
    std::vector<std::string> lines = {"DATABASE INFO:",
                                      std::string("    DATA SOURCE NAME: ") + db.dataSourceName};
    // Printed only when the name is not empty, so its absence in the document means that none is
    // set.
    if (db.separateDatabaseName[0])
        lines.push_back(std::string("    SEPARATE DATABASE NAME: ") + db.separateDatabaseName);
    lines.insert(lines.end(),
                 {std::string("    SEQUENCE RESULTS TABLE NAME: ") + db.sequenceTableName,
                  flag("    STORE DATE:", db.storeDate), flag("    STORE OPERATOR:", db.storeOperator),
                  flag("    STORE SEQUENCE NAME:", db.storeSeqNameInSeqTable),
                  flag("    STORE TEST RESULTS:", db.storeTestResults)});
    // The test table's name and its flags matter only when test results are stored, so they are
    // left out otherwise.
    if (db.storeTestResults)
        lines.insert(lines.end(),
                     {std::string("        TEST RESULTS TABLE NAME: ") + db.testTableName,
                      flag("        SAVE FAIL RESULTS:", db.storeFailed),
                      flag("        SAVE PASS RESULTS:", db.storePassed),
                      flag("        SAVE SKIP RESULTS:", db.storeSkipped),
                      flag("        STORE MEASUREMENT:", db.storeMeasurement),
                      flag("        STORE LIMITS:", db.storeLimitSpec),
                      flag("        STORE OUTPUT BUFFER:", db.storeOutputBuffer),
                      flag("        STORE ERROR FLAG:", db.storeErrorFlag),
                      flag("        STORE ERROR CODE:", db.storeErrorCode),
                      flag("        STORE ERROR MESSAGE:", db.storeErrorMessage),
                      flag("        STORE SEQUENCE NAME IN TEST TABLE:", db.storeSeqNameInTestTable)});
    lines.push_back("");
    return PutLines(doc, lines);
}

int SeqFunctionSection(DocFile &doc, int seqId, const char *title, int funcAttr, int paramsAttr) {
    const std::vector<std::string> func = Texts(seqId, -1, funcAttr, 4);
    std::vector<std::string> lines = {title};
    if (func[kFile].empty()) {
        lines.push_back("    <none>");
    } else {
        lines.insert(lines.end(),
                     {"    FUNCTION NAME: " + OrUnknown(func[kFunction]), "    FILE NAME: " + func[kFile],
                      "    INPUT BUFFER: " + Quoted(Text(seqId, -1, paramsAttr))});
    }
    lines.push_back("");
    return PutLines(doc, lines);
}

// The preconditions block of step index (0-based): 0, -21, or -1 when they cannot be read.
int PreconditionsBlock(DocFile &doc, int seqId, int index) {
    // This call takes the 0-based index, unlike the attribute reads, which take the step number
    // from 1.
    const char *text = TX_GetTestPreconditions(seqId, index, "        ");
    if (!text)
        return TX_ERR_OUT_OF_MEMORY;
    // Null was a failure; an empty text is a valid answer and means that the step has no
    // preconditions.
    if (!*text)
        return PutLines(doc, {"    PRECONDITIONS:", "        <none>"});
    return PutLines(doc, {"    PRECONDITIONS:", text});
}

// A step's setup or cleanup function under its heading.
int StepFunction(DocFile &doc, const char *heading, const std::string &file, const std::string &function,
                 const std::string &params) {
    if (file.empty())
        return PutLines(doc, {heading, "        <none>"});
    return PutLines(doc,
                    {heading, "        FUNCTION NAME: " + OrUnknown(function), "        FILE NAME: " + file,
                     "        INPUT BUFFER: " + Quoted(params.empty() ? "<none>" : params)});
}

int GotoSection(DocFile &doc, int seqId, int step) {
    // The target is a 0-based index: 4 leads to the name of step 5. A negative target reads
    // nothing and shows as "<UNKNOWN>".
    const int target = Int(seqId, step, TX_STEP_ATTR_GOTO_TARGET);
    std::string name;
    if (target >= 0)
        name = Texts(seqId, target + 1, TX_STEP_ATTR_FUNCS, 8)[kStepName];
    // Return codes are 0 for success, so a nonzero rc leaves the section at once; StepSection and
    // WriteDocument use the same pattern.
    if (const int rc = PutLines(doc, {"GOTO: " + OrUnknown(name)}))
        return rc;
    if (const int rc = PreconditionsBlock(doc, seqId, step - 1))
        return rc;
    return PutLines(doc, {""});
}

// Test or subsequence step; the load-mode, suppress and inheritance lines may fail unnoticed.
int StepSection(DocFile &doc, int seqId, int step) {
    const short kind = Short(seqId, step, TX_STEP_ATTR_KIND);
    // A GOTO step gets its short section of target and preconditions, without functions, limits or
    // actions.
    if (kind == TX_STEP_GOTO)
        return GotoSection(doc, seqId, step);
    const bool subsequence = kind == TX_STEP_SUBSEQ;
    const std::vector<std::string> funcs = Texts(seqId, step, TX_STEP_ATTR_FUNCS, 8);
    const std::string description = Text(seqId, step, TX_STEP_ATTR_DESCRIPTION);

    std::vector<std::string> head = {(subsequence ? "SUBSEQUENCE: " : "TEST: ") +
                                     OrUnknown(funcs[kStepName])};
    if (description.empty()) {
        head.push_back("DESCRIPTION: <none>");
    } else {
        head.insert(head.end(), {"DESCRIPTION:", description});
    }
    // A subsequence step is named by its file alone, so the function line is left out.
    if (!subsequence)
        head.push_back("    FUNCTION NAME: " + OrUnknown(funcs[kStepFunction]));
    head.push_back("    FILE NAME: " + OrUnknown(funcs[kStepFile]));
    if (const int rc = PutLines(doc, head))
        return rc;
    PutLines(
        doc,
        {std::string("    LOAD MODE: ") +
             (Short(seqId, step, TX_STEP_ATTR_LOAD_MODE) == TX_LOAD_PRELOAD ? "Pre-load" : "Dynamic-load"),
         std::string("    SUPPRESS REPORT: ") + YesNo(Short(seqId, step, TX_STEP_ATTR_SUPPRESS_REPORT)),
         std::string("    SUPPRESS DATABASE: ") + YesNo(Short(seqId, step, TX_STEP_ATTR_SUPPRESS_DB))});

    static const std::initializer_list<const char *> kActions = {"Continue", "Loop", "Stop"};
    const short passAction = Short(seqId, step, TX_STEP_ATTR_PASS_ACTION);
    const short failAction = Short(seqId, step, TX_STEP_ATTR_FAIL_ACTION);
    // The limits start at 0.0 and are passed to TXCompareTypeString with the comparison type; an
    // empty result is printed as "<INVALID>" below.
    double low = 0.0, high = 0.0;
    TXGetSeqDouble(seqId, step, TX_STEP_ATTR_LOW_LIMIT, low);
    TXGetSeqDouble(seqId, step, TX_STEP_ATTR_HIGH_LIMIT, high);
    const std::string limit = TXCompareTypeString(Short(seqId, step, TX_STEP_ATTR_COMPARE_TYPE), low, high);
    std::vector<std::string> body = {
        "    INPUT BUFFER: " + Quoted(Text(seqId, step, TX_STEP_ATTR_PARAMS)),
        "    RUN MODE: " + Word(Short(seqId, step, TX_STEP_ATTR_RUN_MODE),
                                {"Normal", "Force to Pass", "Force to Fail", "Skip"}, "<INVALID>"),
        "    PASS ACTION: " + Word(passAction, kActions, "<INVALID>"),
        "    FAIL ACTION: " + Word(failAction, kActions, "<INVALID>")};
    // The loop limit is printed when either action is Loop, since one of them is enough for it to
    // matter.
    if (passAction == TX_ACTION_LOOP || failAction == TX_ACTION_LOOP)
        body.push_back("    MAX LOOPS: " + std::to_string(Int(seqId, step, TX_STEP_ATTR_MAX_LOOPS)));
    body.push_back("    LIMIT SPECIFICATION: " + (limit.empty() ? std::string("<INVALID>") : limit));
    body.push_back(std::string("    TEST FAILURE CAUSES SEQUENCE FAILURE: ") +
                   YesNo(Int(seqId, step, TX_STEP_ATTR_FAILS_SEQUENCE)));
    if (const int rc = PutLines(doc, body))
        return rc;
    // The step number counts from 1 here, so step 1 asks for the preconditions of index 0.
    if (const int rc = PreconditionsBlock(doc, seqId, step - 1))
        return rc;
    if (const int rc = StepFunction(doc, "    PRE TEST:", funcs[kSetupFile], funcs[kSetupFunction],
                                    Text(seqId, step, TX_STEP_ATTR_SETUP_PARAMS)))
        return rc;
    if (const int rc = StepFunction(doc, "    POST TEST:", funcs[kCleanupFile], funcs[kCleanupFunction],
                                    Text(seqId, step, TX_STEP_ATTR_CLEANUP_PARAMS)))
        return rc;
    if (subsequence) {
        static const std::initializer_list<const char *> kInherit = {"Parent", "Own", "Suppress"};
        PutLines(
            doc,
            {"    REPORT MODE: " + Word(Short(seqId, step, TX_STEP_ATTR_REPORT_MODE), kInherit, "<UNKNOWN>"),
             "    DATABASE MODE: " + Word(Short(seqId, step, TX_STEP_ATTR_DB_MODE), kInherit, "<UNKNOWN>")});
    }
    // The empty line closes the section, and its result is the section's result.
    return PutLines(doc, {""});
}

// "Cal.v13.squ" -> "Cal.v13.doc"; "*.doc" when the name has no point.
std::string DefaultDocName() {
    std::string name = gCurrSeqFile;
    // The folder goes first, so that a point in a folder name is not taken for the start of the
    // extension. "C:\Seq\Cal.v13.squ" loses its first 7 characters.
    const size_t cut = name.find_last_of("\\/:");
    if (cut != std::string::npos)
        name.erase(0, cut + 1);
    // Searches from the end, so in "Cal.v13.squ" the point at index 7 is found and "v13" stays
    // part of the name.
    const size_t point = name.rfind('.');
    return point == std::string::npos ? "*.doc" : name.substr(0, point) + ".doc";
}

// The whole document. Every failure is shown here; returns the code of the failure that ended the
// document or, when only step sections failed, of the last of them; 0 when all was written.
int WriteDocument(DocFile &doc, int seqId, const std::string &path) {
    // Shows the popup and passes the code through, so each place that reports a failure can return
    // or store it in one expression.
    auto failed = [&path](int code) {
        ShowError(code, path);
        return code;
    };
    using Section = int (*)(DocFile &, int);
    // These sections share one signature and appear in the document in the order of this list.
    for (Section section : {DescriptionSection, ReportSection, DatabaseSection})
        if (const int rc = section(doc, seqId))
            return failed(rc);
    if (const int rc = SeqFunctionSection(doc, seqId, "LOAD SETUP FUNCTION:", TX_SEQ_ATTR_LOAD_SEQ_FUNC,
                                          TX_SEQ_ATTR_LOAD_SEQ_PARAMS))
        return failed(rc);
    if (const int rc = SeqFunctionSection(doc, seqId, "SEQUENCE SETUP FUNCTION:", TX_SEQ_ATTR_PRE_SEQ_FUNC,
                                          TX_SEQ_ATTR_PRE_SEQ_PARAMS))
        return failed(rc);
    // Holds the latest step failure: if step 2 and step 5 both fail, two popups appear and the
    // code of step 5 remains.
    int status = 0;
    const int steps = Int(seqId, -1, TX_SEQ_ATTR_NUM_STEPS);
    for (int step = 1; step <= steps; ++step) {
        TX_SetCurrTest(seqId, step);
        // A failed step section is shown and the document goes on with the next step.
        if (const int rc = StepSection(doc, seqId, step))
            status = failed(rc);
    }
    // Also reached after failed steps; a failure from here on returns its own code in place of the
    // one kept in status.
    if (const int rc = SeqFunctionSection(doc, seqId, "SEQUENCE CLEANUP FUNCTION:", TX_SEQ_ATTR_POST_SEQ_FUNC,
                                          TX_SEQ_ATTR_POST_SEQ_PARAMS))
        return failed(rc);
    if (const int rc = SeqFunctionSection(doc, seqId, "UNLOAD CLEANUP FUNCTION:", TX_SEQ_ATTR_UNLOAD_SEQ_FUNC,
                                          TX_SEQ_ATTR_UNLOAD_SEQ_PARAMS))
        return failed(rc);
    return status;
}

} // namespace

// Returns 1 when the document was written and also when no file was chosen; otherwise the error
// code, which has already been shown in a popup.
extern "C" int GenDocumentation(int seqId) {
    std::string path;
    const int chosen = FileSelectPopup("", DefaultDocName().c_str(), "*.doc;*.txt", "Generate Documentation",
                                       VAL_SAVE_BUTTON, 0, 0, 1, 0, &path);
    if (chosen <= 0)
        return 1;
    // Binary mode is needed because Put writes the CR itself; text mode on Windows would add a
    // second one. An existing file is emptied at this point.
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) {
        ShowError(TX_ERR_OPEN_FILE, path);
        return TX_ERR_OPEN_FILE;
    }
    DocFile doc(file); // closed on every path
    int status = 0;
    try {
        status = WriteDocument(doc, seqId, path);
    } catch (const std::bad_alloc &) {
        ShowError(TX_ERR_OUT_OF_MEMORY, path);
        status = TX_ERR_OUT_OF_MEMORY;
    }
    // WriteDocument reports success as 0, callers of this function get 1.
    return status == 0 ? 1 : status;
}
