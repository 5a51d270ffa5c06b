// Error codes, their texts, the warning list and the output switches.
#include "testexec.h"
#include "toolbox/toolbox.h"
#include "ui/ui_testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks what the engine's error reporting stores and sends out. A test reports a code through
// TX_ReportEngineError or TX_ReportToolboxError, then reads the stored text back with
// TX_GetErrorString. The text store and the switch gTXErrorReportOutput are shared state outside
// the fixture, so both are reset around a test. Tests of output set the switch, and start
// capturing or queue a popup answer, before they report.
class ErrorReporting : public ::testing::Test {
  protected:
    void SetUp() override {
        // Cleaning up before the init drops texts left by code that ran earlier;
        // CodesWithoutTextStoreUnknownLiterally needs codes that start out with an empty text.
        TX_CleanupErrorReporting();
        TX_InitErrorReporting();
    }
    void TearDown() override {
        // The switch is a global and outlives the fixture. Left on, it would open popups or print
        // lines in tests that expect neither.
        gTXErrorReportOutput = 0;
        TX_CleanupErrorReporting();
    }
};

TEST_F(ErrorReporting, FixedTextsWordForWord) {
    struct Case {
        int code;
        const char *text;
    };
    const Case cases[] = {
        {-1, "Out of memory"},
        {-2, "No Tests"},
        {-7, "Setup or cleanup function missing, name unknown."},
        {-40, "Attempt to set read only value"},
        {-42, "The sequence is currently running, recursion\nof subsequences is not supported."},
        {-44, "Invalid paramter or parameter value."},
        {-46, "The Engine UIR files cannot be found"},
        {1003, "Attempt to use TX_Free on memory not allocated by TX_Malloc or TX_Realloc"},
    };
    for (const Case &c : cases) {
        // No further arguments are passed, because these texts have no values to fill in.
        EXPECT_EQ(TX_ReportEngineError(c.code), c.code);
        EXPECT_STREQ(TX_GetErrorString(c.code), c.text) << c.code;
    }
}

// A code has one stored text, which a later report of the same code replaces: sequence id 12 gives
// way to 13 in the text of -37. Reports of other codes in between leave it alone.
TEST_F(ErrorReporting, FormattedTextsKeepTheLastReport) {
    EXPECT_EQ(TX_ReportEngineError(TX_ERR_NO_SEQUENCE, 12), -37);
    EXPECT_STREQ(TX_GetErrorString(-37), "Cannot find the sequence! (Sequence id 12)");
    TX_ReportEngineError(TX_ERR_STEP_RANGE, 0, 1, 3);
    EXPECT_STREQ(TX_GetErrorString(-26), "Test number out of range 0 (first test 1 last test 3).");
    TX_ReportEngineError(TX_ERR_FUNC_EXISTS, "New", "Old");
    EXPECT_STREQ(TX_GetErrorString(-8),
                 "Cannot add setup or cleanup function New.  Test Old already exists.");
    TX_ReportEngineError(TX_ERR_SECTION_MISSING, "Sequence", "a.squ");
    EXPECT_STREQ(TX_GetErrorString(-38), "Section [Sequence]missing from sequence file a.squ");
    TX_ReportEngineError(TX_ERR_NO_SEQUENCE, 13);
    EXPECT_STREQ(TX_GetErrorString(-37), "Cannot find the sequence! (Sequence id 13)");
}

// Used as a format, this name would read arguments that were not passed, and its %n would write to
// memory. The stored text must repeat it unchanged.
TEST_F(ErrorReporting, ArgumentsAreNeverFormats) {
    TX_ReportEngineError(TX_ERR_OPEN_FILE, "%s%n%d.squ");
    EXPECT_STREQ(TX_GetErrorString(-36), "Unable to open file %s%n%d.squ.");
}

TEST_F(ErrorReporting, LongMessagesAreCutAt255) {
    const std::string longName(400, 'x');
    TX_ReportEngineError(TX_ERR_OPEN_FILE, longName.c_str());
    const std::string text = TX_GetErrorString(-36);
    // The fixed start has 20 characters, so 235 of the 400 x's fit and the closing full stop is
    // lost.
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.rfind("Unable to open file xxx", 0), 0u);
}

// A code without a text reads as empty until it is reported. After that it holds the fallback with
// its %s left unfilled.
TEST_F(ErrorReporting, CodesWithoutTextStoreUnknownLiterally) {
    EXPECT_STREQ(TX_GetErrorString(-47), "");
    EXPECT_STREQ(TX_GetErrorString(-48), "");
    EXPECT_EQ(TX_ReportEngineError(-48), -48);
    EXPECT_STREQ(TX_GetErrorString(-48), "Unknown error %s.");
    TX_ReportEngineError(TX_ERR_TOOLBOX);
    EXPECT_STREQ(TX_GetErrorString(-45), "Unknown error %s.");
}

// Four reports leave two entries: the repeated "Cal" is dropped and the missing sequence does not
// belong in the list. An entry starts with its own line break, and the status -2 appears as words.
TEST_F(ErrorReporting, WarningsAreJoinedOnceWithoutDuplicates) {
    TX_ReportEngineError(TX_ERR_LOAD_TEST, "Cal", "cal.so", -2);
    TX_ReportEngineError(TX_WARN_OPEN_FILE, "b.squ");
    TX_ReportEngineError(TX_ERR_LOAD_TEST, "Cal", "cal.so", -2);
    TX_ReportEngineError(TX_ERR_NO_SEQUENCE, 3); // not a warning
    EXPECT_STREQ(TX_GetErrorString(TX_WARN_LOAD),
                 "\nUnable to load test Cal in file cal.so,(File not found.).\nUnable to open file b.squ.");
    // Reading the list also empties it, so a second read finds nothing.
    EXPECT_STREQ(TX_GetErrorString(TX_WARN_LOAD), "");
}

TEST_F(ErrorReporting, ToolboxErrorKeepsTheLibraryText) {
    gTXErrorReportOutput = TX_ERROUT_STDOUT | TX_ERROUT_BEEP;
    ::testing::internal::CaptureStdout();
    // The return value is the engine's general toolbox code, not the -5006 passed in; the
    // library's own number survives only through its text.
    EXPECT_EQ(TX_ReportToolboxError(-5006), TX_ERR_TOOLBOX);
    const std::string text = GetGeneralErrorString(-5006);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(TX_GetErrorString(TX_ERR_TOOLBOX), text);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Engine Error: " + text + "\n");
}

// The last argument is a status number that ends up as words in the brackets. A number without a
// meaning of its own, such as -3 here, gets the out-of-range text.
TEST_F(ErrorReporting, LoaderAndLookupTextsAsThirdPart) {
    TX_ReportEngineError(TX_ERR_LOAD_SETUP, "Pre", "m.so", -3);
    EXPECT_STREQ(
        TX_GetErrorString(-14),
        "Unable to load setup function Pre in file m.so,(Unknown error.  Error number out of range.).");
    TX_ReportEngineError(TX_ERR_FIND_CLEANUP, "Post", "m.so", -10);
    EXPECT_STREQ(
        TX_GetErrorString(-18),
        "Unable to load cleanup function Post in file m.so,(Identifier not defined globally in module).");
    EXPECT_STREQ(TX_GetLoaderErrorString(-21), "Could not load the DLL.");
    EXPECT_STREQ(TX_GetLookupErrorString(-25), "DLL initialization failed.  (e.g. DLL file not found)");
}

TEST_F(ErrorReporting, StandardOutputLine) {
    gTXErrorReportOutput = TX_ERROUT_STDOUT;
    ::testing::internal::CaptureStdout();
    TX_ReportEngineError(TX_ERR_NO_TESTS);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Engine Error: No Tests\n");
}

TEST_F(ErrorReporting, PopupShowsTheStoredText) {
    ui_testing::PopupResponder popups;
    // The answer is queued first because the popup opens while the report call is still running.
    popups.Ok();
    gTXErrorReportOutput = TX_ERROUT_POPUP | TX_ERROUT_BEEP;
    EXPECT_EQ(TX_ReportEngineError(TX_ERR_NO_SEQUENCE, 7), -37);
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Last().kind, ui_testing::PopupKind::Message);
    EXPECT_EQ(popups.Last().title, "Engine Error");
    EXPECT_EQ(popups.Last().text, "Cannot find the sequence! (Sequence id 7)");
}

TEST_F(ErrorReporting, DebugBreakOnlyUnderADebugger) {
    // Running under no debugger, the break bit must not stop the process.
    gTXErrorReportOutput = TX_ERROUT_DEBUG_BREAK;
    EXPECT_EQ(TX_ReportEngineError(TX_ERR_NO_TESTS), -2);
}

} // namespace
