/*
 * Supplies in-process step functions and the common set-up for tests that run a sequence through
 * the operator window. The functions note their calls in gRunCounts and set a measurement, which
 * the engine then judges against limits. OpenSequence saves a sequence whose steps name these
 * functions, then opens that file through the shell, so SetUp must have registered their module
 * first. While a run waits, tests answer its dialogs with EnterSerial, CancelSerial and
 * Acknowledge, and read the outcome with RowText and VerdictLabel. MaskRunClock removes the clock
 * values so that reports can be compared with stored ones.
 */
#include "calibration_run_fixture.h"

#include "calibration_run.h"
#include "report_buffers.h"
#include "settings/settings.h"
#include "util/module_loader.h"

#include <cmath>
#include <filesystem>
#include <iterator>

namespace shelltest {

// Global because the step functions are plain functions called by address and cannot reach the
// fixture object. SetUp clears it once per test; a test with several cases clears it itself.
RunCounts gRunCounts;
std::function<void()> gStepHook;

namespace {

constexpr const char *kRunModule = "Calibration Run Module.obj";
// Calls of FailOnce so far, counted across loops and re-runs. At 0 the next call fails.
int sFailOnceCalls = 0;

// Sets the measurement but no verdict. With the limits 0 and 2 from OpenSequence, 1.0 lies inside
// and 5.0 outside.
void Record(const char *function, TXTestData *data, double measurement) {
    gRunCounts.steps.push_back(function);
    data->measurement = measurement;
}

void Pass(TXTestData *data, TXTestError *) {
    Record("Pass", data, 1.0);
}
void Fail(TXTestData *data, TXTestError *) {
    Record("Fail", data, 5.0);
}
void FailOnce(TXTestData *data, TXTestError *) {
    // The count is read before it goes up: the first call sees 0 and measures 5.0, later ones
    // measure 1.0. Three loops therefore give 5, 1, 1.
    Record("FailOnce", data, sFailOnceCalls++ == 0 ? 5.0 : 1.0);
}
// The operator pressed Pause while the step ran.
void SetPause(TXTestData *data, TXTestError *) {
    Record("SetPause", data, 1.0);
    gPauseFlag = 1;
}
void RunTimeError(TXTestData *data, TXTestError *err) {
    // The measurement is within the limits, so a failed verdict can come only from the error set
    // below.
    Record("RunTimeError", data, 1.0);
    err->errorFlag = 1;
    err->errorLocation = TX_ERRLOC_TEST;
    err->errorCode = -5;
}
void Hook(TXTestData *data, TXTestError *) {
    Record("Hook", data, 1.0);
    // Calling an empty std::function throws, so without a hook the step just behaves like Pass.
    if (gStepHook)
        gStepHook();
}
void FailHook(TXTestData *data, TXTestError *) {
    Record("FailHook", data, 5.0);
    if (gStepHook)
        gStepHook();
}
// A reading that is no number (an instrument's invalid answer taken as one).
void NotANumber(TXTestData *data, TXTestError *) {
    // Comparisons with NaN are false, so neither the lower nor the upper limit is met.
    Record("NotANumber", data, std::nan(""));
}
int PreSequence(char *, TXTestData *, TXTestError *) {
    ++gRunCounts.preSequence;
    return 1;
}
int PostSequence(char *, TXTestData *, TXTestError *) {
    ++gRunCounts.postSequence;
    // Zero means failure. The call is counted either way, so a test can tell a failed clean-up
    // from one that never ran.
    return gRunCounts.postSequenceFails ? 0 : 1;
}

// Brings functions of different signatures to one pointer type for the table. They must be cast
// back to their own type before a call, so the form given beside each address has to match its
// signature.
template <typename F> void (*Address(F *f))() {
    return reinterpret_cast<void (*)()>(f);
}

// The names are those used in StepSpec::function and in the pre- and post-sequence calls of
// OpenSequence. A new step function needs an entry here before a sequence can name it.
const BuiltinFunction kFunctions[] = {
    {"Pass", kModuleFormTest, Address(Pass)},
    {"Fail", kModuleFormTest, Address(Fail)},
    {"FailOnce", kModuleFormTest, Address(FailOnce)},
    {"SetPause", kModuleFormTest, Address(SetPause)},
    {"RunTimeError", kModuleFormTest, Address(RunTimeError)},
    {"Hook", kModuleFormTest, Address(Hook)},
    {"FailHook", kModuleFormTest, Address(FailHook)},
    {"NotANumber", kModuleFormTest, Address(NotANumber)},
    {"PreSequence", kModuleFormPrePost, Address(PreSequence)},
    {"PostSequence", kModuleFormPrePost, Address(PostSequence)},
};

// Replaces what follows each occurrence of the label, up to the carriage return: "Date: x\r" with
// the label "Date: " becomes "Date: <clock>\r". A label with no carriage return after it is left
// as it is. The label itself stays, so the search moves on by one character to avoid finding it
// again.
std::string MaskLine(std::string text, const std::string &label) {
    for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
        const size_t value = at + label.size();
        const size_t end = text.find('\r', value);
        if (end != std::string::npos)
            text.replace(value, end - value, "<clock>");
    }
    return text;
}

} // namespace

// For tests that run several cases, since SetUp resets the count only once per test.
void ResetFailOnce() {
    sFailOnceCalls = 0;
}

void CalibrationRunTest::SetUp() {
    ShellTest::SetUp();
    gRunCounts = {};
    gStepHook = nullptr;
    sFailOnceCalls = 0;
    // These are globals of the program, cleared here and again in TearDown so that no mode carries
    // over from one test to another.
    Self_Test = Burn_In = 0;
    gReportFileOpt = gReportScreenOpt = REPORT_ALL;
    RegisterBuiltinModule(kRunModule, kFunctions, static_cast<int>(std::size(kFunctions)));
    // Sends the report copies to the temporary folder; set before a run looks it up.
    settings::Set(shell::kTestReportFolderKey, ReportFolder());
    StartWindow();
    ASSERT_EQ(RT_OpenRptManager(), 0);
}

void CalibrationRunTest::TearDown() {
    // The base class goes first, while the report manager and the module's functions are still
    // there.
    ShellTest::TearDown();
    RT_CloseRptManager();
    UnregisterBuiltinModule(kRunModule);
    Self_Test = Burn_In = 0;
}

// Builds the sequence in the engine, saves it, drops it and opens the file as the operator would.
// A failed ASSERT leaves only this function, so the calling test still goes on.
void CalibrationRunTest::OpenSequence(const std::vector<StepSpec> &steps, const std::string &name) {
    const std::string path = dir.file(name);
    const int id = TX_NewSequence();
    int n = 0;
    for (const StepSpec &step : steps) {
        // Step numbers of the engine start at 1, so the count goes up before its first use.
        ++n;
        ASSERT_EQ(
            TX_AddTestNext(id, step.name.c_str(), "", kRunModule, step.function.c_str(), "", "", "", ""), 0);
        TXSetSeqText(id, n, TX_STEP_ATTR_PARAMS, step.params);
        TXSetSeqShort(id, n, TX_STEP_ATTR_COMPARE_TYPE, step.compareType);
        TXSetSeqDouble(id, n, TX_STEP_ATTR_LOW_LIMIT, 0.0);
        TXSetSeqDouble(id, n, TX_STEP_ATTR_HIGH_LIMIT, 2.0);
        TXSetSeqShort(id, n, TX_STEP_ATTR_FAIL_ACTION, step.failAction);
        TXSetSeqShort(id, n, TX_STEP_ATTR_RUN_MODE, step.runMode);
        TXSetSeqInt(id, n, TX_STEP_ATTR_MAX_LOOPS, step.maxLoops);
    }
    // The last argument tells the two apart: 1 for the function before the steps, 0 for the one
    // after them.
    ASSERT_EQ(TX_AddPrePostTest(id, "Set up", "", kRunModule, "PreSequence", 0, 1), 0);
    ASSERT_EQ(TX_AddPrePostTest(id, "Clean up", "", kRunModule, "PostSequence", 0, 0), 0);
    // Index -1 addresses the sequence itself instead of one of its steps.
    TXSetSeqText(id, -1, TX_SEQ_ATTR_DESCRIPTION, "Three-step calibration");
    TXSetSeqText(id, -1, TX_SEQ_ATTR_REPORT_FILE, ReportPath());
    TXSetSeqShort(id, -1, TX_SEQ_ATTR_REPORT_LOCK, 1);
    ASSERT_EQ(TX_SaveSequenceFile(path.c_str(), id), 0);
    // The built sequence is dropped so that the one loaded from the file is the one under test.
    TX_UnregisterSequence(id);
    LogIn(USER_LEVEL_OPERATOR, "4711");
    ASSERT_EQ(UserOpenSequence(path.c_str(), 0), 0);
    seq = gTopLevelSeqId;
    ASSERT_GT(seq, 0);
}

// Only the middle step varies. The T numbers go in as parameters and appear before the step names
// in the report.
void CalibrationRunTest::OpenThreeSteps(const std::string &secondFunction, short secondFailAction) {
    OpenSequence({{"Connect to UUT", "Pass", "T1000"},
                  {"Generator level table", secondFunction, "T1300", secondFailAction},
                  {"Reference oscillator", "Pass", "T3000"}});
}

void CalibrationRunTest::EnterSerial(const std::string &serial) {
    const int panel = gPanelHandle[TXGUI_UUTINFO];
    // Works only while a run is waiting in the serial dialog, so it is called from an operator
    // script and not before the run.
    ASSERT_TRUE(ui_testing::IsPopupInstalled(panel));
    SetCtrlVal(panel, TXGUI_UUTINFO_SERIAL, serial);
    EXPECT_EQ(ui_testing::CommitControl(panel, TXGUI_UUTINFO_OK), 0);
}

void CalibrationRunTest::CancelSerial() {
    EXPECT_EQ(ui_testing::CommitControl(gPanelHandle[TXGUI_UUTINFO], TXGUI_UUTINFO_CANCEL), 0);
}

void CalibrationRunTest::Acknowledge(int panelNumber) {
    const int panel = gPanelHandle[panelNumber];
    ASSERT_TRUE(ui_testing::IsPopupInstalled(panel)) << "panel " << panelNumber << " is not shown";
    // The pass, fail and abort popups share control number 2 as their button, so one function
    // serves all three.
    EXPECT_EQ(ui_testing::CommitControl(panel, 2), 0);
}

// Rows count from 0 and steps from 1, so step 2 is row 1. Callers cut the result out with
// substr(38), which throws if the label is shorter than that.
std::string CalibrationRunTest::RowText(int row) const {
    std::string label;
    GetLabelFromIndex(Main(), GetSeqDispIdFromSeqId(seq), row, &label);
    return label;
}

// Scans down the list one pixel at a time until the control reports the wanted row, so no row
// height is assumed. The pair is y first, then x. If the row is not found, the test is marked
// failed and the top of the list is returned.
std::pair<int, int> CalibrationRunTest::PointOnRow(int row, int x) const {
    const int list = GetSeqDispIdFromSeqId(seq);
    int top = 0, left = 0, height = 0;
    GetCtrlAttribute(Main(), list, ATTR_TOP, &top);
    GetCtrlAttribute(Main(), list, ATTR_LEFT, &left);
    GetCtrlAttribute(Main(), list, ATTR_HEIGHT, &height);
    for (int y = top; y < top + height; ++y) {
        int at = -1;
        GetIndexFromPoint(Main(), list, y, left + x, &at);
        // This is the first pixel of the row; two more move the point off its edge.
        if (at == row)
            return {y + 2, left + x};
    }
    ADD_FAILURE() << "no point on row " << row;
    return {top, left + x};
}

std::string CalibrationRunTest::VerdictLabel() const {
    // The label may still hold text while hidden, so visibility is checked before the text is
    // taken as a verdict.
    if (!ui_testing::CtrlVisible(Main(), TXGUI_MAIN_VERDICT))
        return "<hidden>";
    std::string label;
    GetCtrlAttribute(Main(), TXGUI_MAIN_VERDICT, ATTR_LABEL_TEXT, &label);
    return label;
}

std::string MaskRunClock(const std::string &report) {
    // The padding is part of each label. It also keeps "Time:" from matching inside "Total Test
    // Time:", which has a single space after the colon.
    return MaskLine(MaskLine(MaskLine(report, "Date:               "), "Time:               "),
                    "Total Test Time: ");
}

std::string RunGoldenFile(const std::string &name) {
    return (std::filesystem::path(GOLDEN_DIR) / name).string();
}

} // namespace shelltest
