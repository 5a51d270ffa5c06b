// The report writers: a run's header, begin and end marks, stop reasons and each step's result
// block, written into a report buffer and shown in the main window's message box as the two
// report options say.
#include "report_buffers.h"
#include "shell.h"

#include "testexec.h"
#include "ui/userint.h"
#include "util/utility.h"

#include <charconv>
#include <string>
#include <vector>

// Turns a run's headers, marks, stop reasons and step results into text, sends it to a report
// buffer through WriteParts and shows step blocks in the message box. The two options here decide
// what goes where: headers, marks and stop reasons are left out under REPORT_NONE, while a step's
// block is checked by Admits once for the file and once for the box. The writers return 1 for text
// written or left out on purpose and 0 for a failure, the reverse of the RT_ calls, where 0 is
// success. WriteTestResult first makes its step the current one, then reads it as step 0.
int gReportFileOpt = REPORT_ALL;
int gReportScreenOpt = REPORT_ALL;

namespace {

constexpr int kStepNameWidth = 40;
constexpr const char *kAbortedText = "Aborted by the operator.";
// MoveCheckMark adds the option to this id, so the four menu items must have consecutive ids in
// the order of ReportOption.
constexpr int kScreenOptionFirstItem = MENU_REPORT_SCREEN_ALL;
constexpr int kFileOptionFirstItem = MENU_REPORT_FILE_ALL;

// What a step result counts as for the report options.
enum class Verdict { Passed, Failed, Neither };

// Neither passes only under REPORT_ALL, so skipped, unchecked and logged-only steps show up in
// neither the passed-only nor the failed-only report. REPORT_NONE and values outside the enum
// admit nothing.
bool Admits(int option, Verdict verdict) {
    switch (option) {
    case REPORT_ALL:
        return true;
    case REPORT_PASSED_ONLY:
        return verdict == Verdict::Passed;
    case REPORT_FAILED_ONLY:
        return verdict == Verdict::Failed;
    default:
        return false;
    }
}

// Writes the parts in order; stops at the first failed write. 1 or 0.
int WriteParts(int bufId, const std::vector<std::string> &parts) {
    // An empty part has length 0, which RT_WriteToRptBuffer accepts as success without opening the
    // file. Parts written before a failure stay in the buffer.
    for (const std::string &part : parts)
        if (RT_WriteToRptBuffer(bufId, part.c_str(), static_cast<int>(part.size())) != 0)
            return 0;
    return 1;
}

// A failed read gives an empty text, so a missing attribute leaves a blank field instead of
// failing the report. Step -1 addresses the sequence itself.
std::string SeqText(int seqId, int step, int attr) {
    std::string text;
    if (TXGetSeqText(seqId, step, attr, text) != 0)
        return {};
    return text;
}

std::string FileNamePart(const std::string &path) {
    // Both slashes and the drive colon count as separators: "C:a.seq" and "C:/x/a.seq" both give
    // "a.seq".
    const size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Fixed-point with six digits after the point, independent of the locale.
std::string FixedSix(double value) {
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // makes 317 characters, so 400 is enough.
    char text[400];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return ec == std::errc() ? std::string(text, end) : std::string("<not available>");
}

// A text result attribute; absent when it cannot be read or the record has none.
bool ResultText(int resultId, int attr, std::string &text) {
    // On success the engine's text belongs to this function, which copies it and gives it back
    // with TX_Free. On failure the caller's text stays untouched, which WriteTestResult relies on
    // when it tests for empty output.
    char *value = nullptr;
    if (TX_GetResultAttribute(resultId, attr, &value) != 0 || !value)
        return false;
    text = value;
    TX_Free(value);
    return true;
}

std::string MeasurementLine(int resultId) {
    double measurement = 0.0;
    if (TX_GetResultAttribute(resultId, TX_RESULT_ATTR_MEASUREMENT, &measurement) != 0)
        return "    Measurement: <not available>\n";
    return "    Measurement: " + FixedSix(measurement) + "\n";
}

std::string LimitLine(int seqId, short compType) {
    double low = 0.0, high = 0.0;
    // Step 0 is the current step, so this gives the right limits only after TX_SetCurrTest, as in
    // WriteTestResult.
    TXGetSeqDouble(seqId, 0, TX_STEP_ATTR_LOW_LIMIT, low);
    TXGetSeqDouble(seqId, 0, TX_STEP_ATTR_HIGH_LIMIT, high);
    return "    Limit:       " + TXCompareTypeString(compType, low, high) + "\n";
}

const char *RuntimeErrorFormat(int location) {
    // The location code is the index, so the order of the lines matters. Each line holds exactly
    // one %i, because the caller passes a single int. For a code outside 0 to 7 the caller leaves
    // the line out.
    static const char *const kLines[] = {
        "Runtime Error location unknown. Error Code:%i\n",
        "Runtime Error in load sequence setup routine. Error Code:%i\n",
        "Runtime Error in sequence setup routine. Error Code:%i\n",
        "Runtime Error in setup routine. Error Code:%i\n",
        "Runtime Error in test. Error Code:%i\n",
        "Runtime Error in cleanup routine. Error Code:%i\n",
        "Runtime Error in sequence cleanup routine. Error Code:%i\n",
        "Runtime Error in unload sequence cleanup routine. Error Code:%i\n",
    };
    return location >= 0 && location <= 7 ? kLines[location] : nullptr;
}

// The step's name cut or padded to exactly 40 characters.
std::string NameField(const std::string &name) {
    std::string field = name.substr(0, kStepNameWidth);
    field.resize(kStepNameWidth, ' ');
    return field;
}

void ShowInMessageBox(const std::string &text) {
    ResetTextBox(gPanelHandle[TXGUI_MAIN], TXGUI_MAIN_MESSAGES, text.c_str());
}

// The old item is unchecked before option is overwritten, since its id comes from the old value.
// Going from 0 to 2 clears firstItem + 0 and checks firstItem + 2. Values outside the enum change
// nothing.
void MoveCheckMark(int firstItem, int &option, int newOption) {
    if (newOption < REPORT_ALL || newOption > REPORT_NONE)
        return;
    SetMenuBarAttribute(gMenubar, firstItem + option, ATTR_CHECKED, 0);
    option = newOption;
    SetMenuBarAttribute(gMenubar, firstItem + option, ATTR_CHECKED, 1);
}

} // namespace

// With an empty label, "a\nb" becomes "    a\n    b". A label longer than 4 characters is kept
// whole and the text follows it directly.
std::string IndentLines(const std::string &label, const std::string &text) {
    std::string out = label;
    if (out.size() < 4)
        out.resize(4, ' ');
    size_t start = 0;
    for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
        out.append(text, start, nl - start);
        out += "\n    ";
        start = nl + 1;
    }
    // The rest after the last line break, or the whole text when it has none.
    out.append(text, start, std::string::npos);
    return out;
}

extern "C" int WriteSeqHeader(int seqId, int bufId, short kind, const char *serial) {
    if (gReportFileOpt == REPORT_NONE)
        return 1;
    std::vector<std::string> parts;
    if (kind == 1) {
        parts = {"\nTEST INSTRUMENT REPORT\n"};
    } else if (kind == 2) {
        // A subsequence gets only its name; the date, operator and description are for the two
        // full headers.
        return WriteParts(bufId, {"\nSUB SEQUENCE: ", SeqText(seqId, -1, TX_SEQ_ATTR_FILE_NAME), "\n"});
    } else {
        parts = {"\n***** TEST REPORT *****\n\n", "UUT Serial Number:  ", serial ? serial : "", "\n"};
    }
    parts.insert(parts.end(), {"Date:               ", DateStr(), "\nTime:               ", TimeStr(),
                               "\nOperator:           ", gCurrOperator,
                               "\nDescription:        ", SeqText(seqId, -1, TX_SEQ_ATTR_DESCRIPTION),
                               "\n*********************************************\n"});
    return WriteParts(bufId, parts);
}

extern "C" int WriteSeqExecutionMsg(int seqId, int bufId, int which) {
    if (gReportFileOpt == REPORT_NONE)
        return 1;
    return WriteParts(bufId, {which == 0 ? "\nBegin Sequence: " : "\nEnd Sequence: ",
                              FileNamePart(SeqText(seqId, -1, TX_SEQ_ATTR_FILE_NAME)), "\n\n"});
}

extern "C" int WriteStopReason(int bufId, int aborted, int failed) {
    if (gReportFileOpt == REPORT_NONE)
        return 1;
    // Both reasons can be written. With neither flag set the list is empty, and WriteParts returns
    // 1 without writing.
    std::vector<std::string> parts;
    if (aborted)
        parts.push_back("\n\n**** Sequence Aborted by test error or operator ****\n");
    if (failed)
        parts.push_back("\n\n**** Sequence failed due to run time error or test failure ****\n");
    return WriteParts(bufId, parts);
}

extern "C" int WriteTestResult(int seqId, int bufId, int stepIndex, int resultId, int /*unused*/) {
    // Index 0 is test 1 for the engine. The step stays current afterwards, and the reads below
    // depend on it.
    if (stepIndex < 0 || TX_SetCurrTest(seqId, stepIndex + 1) != 0)
        return 0;
    short suppress = 0, kind = 0, runMode = 0, compType = TX_COMP_NONE;
    TXGetSeqShort(seqId, 0, TX_STEP_ATTR_SUPPRESS_REPORT, suppress);
    TXGetSeqShort(seqId, 0, TX_STEP_ATTR_KIND, kind);
    TXGetSeqShort(seqId, 0, TX_STEP_ATTR_RUN_MODE, runMode);
    // A step left out on purpose counts as success and does not touch the message box either.
    if (suppress || kind == TX_STEP_GOTO || runMode == TX_RUNMODE_FORCE_SKIP)
        return 1;
    TXGetSeqShort(seqId, 0, TX_STEP_ATTR_COMPARE_TYPE, compType);

    int result = 0, errorFlag = 0, location = 0;
    // Without these two no verdict can be given, so the step fails; a missing location only makes
    // the wording less exact.
    if (TX_GetResultAttribute(resultId, TX_RESULT_ATTR_RESULT, &result) != 0 ||
        TX_GetResultAttribute(resultId, TX_RESULT_ATTR_ERROR_FLAG, &errorFlag) != 0)
        return 0;
    if (TX_GetResultAttribute(resultId, TX_RESULT_ATTR_ERROR_LOCATION, &location) != 0)
        location = TX_ERRLOC_UNKNOWN;

    std::vector<std::string> funcs;
    TXGetSeqTexts(seqId, 0, TX_STEP_ATTR_FUNCS, funcs);
    const std::string name = funcs.size() > 6 ? funcs[6] : std::string();

    std::string verdictWord, lines;
    Verdict verdict = Verdict::Neither;
    // The operator's abort (the flag is set until the run has ended) made the step ERROR: its
    // measurement, if any, says nothing, and FAIL beside it would blame the unit.
    const bool aborted = !errorFlag && result == TX_RESULT_ERROR && gAbortFlag != 0;
    // The order matters: an error or abort outranks the compare type, so such a step counts as
    // failed even when it has no check of its own.
    if (errorFlag) {
        verdictWord = "ERROR";
        verdict = Verdict::Failed;
    } else if (aborted) {
        verdictWord = "ABORTED";
        verdict = Verdict::Failed;
    } else if (result == TX_RESULT_SKIP) {
        verdictWord = "SKIP";
    } else if (compType == TX_COMP_NONE) {
        verdictWord = "NONE";
    } else if (compType == TX_COMP_LOG) {
        // The verdict stays Neither, so even "FAIL (Logged only)" is missing from a failed-only
        // report.
        verdictWord = result == TX_RESULT_PASS ? "PASS (Logged only)" : "FAIL (Logged only)";
        lines = MeasurementLine(resultId);
    } else {
        if (result == TX_RESULT_PASS) {
            verdictWord = "PASS";
            verdict = Verdict::Passed;
        } else {
            verdictWord = location == TX_ERRLOC_SETUP     ? "FAIL (in setup function)"
                          : location == TX_ERRLOC_CLEANUP ? "FAIL (in cleanup function)"
                                                          : "FAIL";
            verdict = Verdict::Failed;
        }
        // A pass/fail step has no limits or measurement to print.
        if (compType != TX_COMP_BOOL)
            lines = LimitLine(seqId, compType) + MeasurementLine(resultId);
    }

    // The name field has a fixed width, so a name of 5 characters gets 35 blanks, then two more
    // before the verdict.
    std::string block =
        SeqText(seqId, 0, TX_STEP_ATTR_PARAMS) + " - " + NameField(name) + "  " + verdictWord + "\n" + lines;
    std::string text;
    if (ResultText(resultId, TX_RESULT_ATTR_OUTPUT_BUFFER, text))
        block += IndentLines("", text) + "\n";
    // The standard text stands in only when the step left no output of its own.
    if (aborted && text.empty())
        block += IndentLines("", kAbortedText) + "\n";
    if (errorFlag) {
        int code = 0;
        // Nothing has been written so far, so leaving here puts no half block into the report.
        if (TX_GetResultAttribute(resultId, TX_RESULT_ATTR_ERROR_CODE, &code) != 0)
            return 0;
        if (const char *format = RuntimeErrorFormat(location)) {
            // Even the longest line with an 11-character code fits, and snprintf bounds it in any
            // case.
            char line[128];
            std::snprintf(line, sizeof line, format, code);
            block += line;
        }
        if (ResultText(resultId, TX_RESULT_ATTR_ERROR_MESSAGE, text))
            block += IndentLines("Error Message:", text) + "\n";
    }

    // Stays 1 when the file option rejects the block. The box is served separately, so a failed
    // file write does not keep the result off the screen.
    int status = 1;
    if (Admits(gReportFileOpt, verdict))
        status = WriteParts(bufId, {block});
    if (Admits(gReportScreenOpt, verdict))
        ShowInMessageBox(block);
    return status;
}

extern "C" int WriteRptHeader(int seqId, int bufId) {
    if (gReportFileOpt == REPORT_NONE)
        return 1;
    bool named = false;
    std::string fileName;
    TXGetSeqText(seqId, -1, TX_SEQ_ATTR_FILE_NAME, fileName, &named);
    // A sequence counts as unnamed when the attribute is not set or holds an empty text.
    const std::string shown = named && !fileName.empty() ? FileNamePart(fileName) : "<Unnamed Sequence>";
    return WriteParts(bufId,
                      {"Sequence Name:      ", shown, "\n",
                       IndentLines("\nDescription:        ", SeqText(seqId, -1, TX_SEQ_ATTR_DESCRIPTION)),
                       "\nOperator:           ", gCurrOperator, "\n*******************\n"});
}

extern "C" int WritePrePostOutBuffer(int /*seqId*/, int bufId, int resultId) {
    if (gReportFileOpt == REPORT_NONE)
        return 1;
    std::string text;
    if (!ResultText(resultId, TX_RESULT_ATTR_OUTPUT_BUFFER, text)) {
        // No output is not a failure: the box is cleared so that the previous step's text does not
        // remain.
        ShowInMessageBox("");
        return 1;
    }
    const std::string block = IndentLines("", text) + "\n";
    const int status = WriteParts(bufId, {block});
    ShowInMessageBox(block);
    return status;
}

// Takes a ReportOption value, not a menu item id; the file option below works the same way.
extern "C" void ChangeReportScreenOption(int option) {
    MoveCheckMark(kScreenOptionFirstItem, gReportScreenOpt, option);
}

extern "C" void ChangeReportFileOption(int option) {
    MoveCheckMark(kFileOptionFirstItem, gReportFileOpt, option);
}
