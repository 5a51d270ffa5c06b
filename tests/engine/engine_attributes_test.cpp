// Engine attributes 551 to 579 and the engine's open and close.
#include "engine_attributes.h"
#include "result_records.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Counts the calls to the replacement function below. The lifecycle test uses it to show that one
// open and close releases the editor's texts exactly once.
int gEditorFreeCalls = 0;

// Stands in for the sequence editor's release of its texts, which the engine calls on close.
extern "C" void SpecialFreeForStandAlone(void) {
    ++gEditorFreeCalls;
}

namespace {

// The callback tests compare addresses only. This function and CallbackB have different bodies, so
// a linker that merges identical functions cannot give them the same address.
int CallbackA(int, int, int, int) {
    return 0;
}
int CallbackB(int, int, int, int) {
    return 1;
}

// Starts from a value that no test expects, so a get that fails without writing also spoils the
// comparison made by the caller.
int GetInt(int attr) {
    int value = -999;
    EXPECT_EQ(TX_GetEngineAttribute(attr, &value), 0) << attr;
    return value;
}

// For texts that fit in TX_MAX_PATHNAME_LEN bytes with their terminator. Longer ones are refused,
// so the test with a long text reads it through tx::GetEngineText.
std::string GetText(int attr) {
    char buffer[TX_MAX_PATHNAME_LEN];
    EXPECT_EQ(TX_GetEngineAttributeSized(attr, buffer, sizeof buffer), 0) << attr;
    return buffer;
}

// Values a fresh process starts with, checked in a process of its own so that no other test's
// settings are seen.
TEST(EngineAttributesFresh, DefaultsBeforeAnySet) {
    // In this style the child process starts the test program anew and runs only this test, so it
    // sees start-up values. A plain fork would carry over what earlier tests had set.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The result travels through the exit code, 0 if every default matched. The callback and flag
    // pointers start as non-null, so the getter must write null for them to pass.
    EXPECT_EXIT(
        {
            TXRunCallback cb = &CallbackA;
            int *flag = reinterpret_cast<int *>(1);
            bool ok = TX_GetEngineAttribute(TX_ATTR_PRE_TEST_CALLBACK, &cb) == 0 && cb == nullptr &&
                      TX_GetEngineAttribute(TX_ATTR_ABORT_FLAG_PTR, &flag) == 0 && flag == nullptr &&
                      GetInt(TX_ATTR_BREAKPOINT_MODE) == 0 && GetInt(TX_ATTR_FIX_SEQUENCE_PATHS) == 2 &&
                      GetInt(TX_ATTR_SAVE_AFTER_FIX_PATHS) == 2 && GetInt(TX_ATTR_DB_CREATE_TABLES) == 2 &&
                      GetInt(TX_ATTR_DB_ENABLE_SAVE_RESULTS) == 1 &&
                      GetInt(TX_ATTR_ERROR_REPORT_OUTPUT) == 0 && GetInt(TX_ATTR_ERROR_FLAG_IS_ERROR) == 1 &&
                      GetInt(TX_ATTR_TEST_USER_VALUE) == 0 && GetInt(TX_ATTR_AUTO_LINK_TO_SOURCE) == 0 &&
                      GetText(TX_ATTR_DB_OPERATOR).empty() && GetText(TX_ATTR_ENGINE_UIR_DIR).empty() &&
                      TX_EngineIsOpen() == 0;
            // The first result record made after start-up has id 1.
            ok = ok && SR_GetTestRecId(SR_NewTest()) == 1;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Covers callbacks, flag addresses, integers, the user pointer and texts. Settings are shared by
// the whole process, so integer cases put a fixed value back after each check.
TEST(EngineAttributes, RoundTripsOfEveryKindOfValue) {
    for (int attr = TX_ATTR_PRE_TEST_CALLBACK; attr <= TX_ATTR_BREAKPOINT_CALLBACK; ++attr) {
        ASSERT_EQ(TX_SetEngineAttribute(attr, &CallbackB), 0) << attr;
        TXRunCallback cb = nullptr;
        ASSERT_EQ(TX_GetEngineAttribute(attr, &cb), 0);
        EXPECT_EQ(cb, &CallbackB) << attr;
        // Leaves CallbackA in every slot. After the saved callback alone is set to CallbackB, the
        // closing callback must still be CallbackA, which would fail if the two shared a slot.
        ASSERT_EQ(tx::SetEngineAttribute(attr, &CallbackA), 0);
    }
    // Each event has its own slot in the run options.
    ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_SAVED_CALLBACK, &CallbackB), 0);
    EXPECT_EQ(gTXRunOptions.savedCallback, &CallbackB);
    EXPECT_EQ(gTXRunOptions.closingCallback, &CallbackA);

    // Static because the engine keeps the addresses after the test has returned; local variables
    // would leave it with dangling pointers. The same holds for the user pointer below.
    static int flags[4];
    // The four flag attributes are numbered in a row, so adding i reaches each one; with i at 3 it
    // is the stop-on-fail flag.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(TX_SetEngineAttribute(TX_ATTR_ABORT_FLAG_PTR + i, &flags[i]), 0);
        int *flag = nullptr;
        ASSERT_EQ(TX_GetEngineAttribute(TX_ATTR_ABORT_FLAG_PTR + i, &flag), 0);
        EXPECT_EQ(flag, &flags[i]);
    }
    EXPECT_EQ(gTXRunOptions.stopOnFailFlag, &flags[3]);

    struct IntCase {
        int attr;
        int value;
        int restore;
    };
    // Each row gives the attribute, a value to test and the value to put back.
    for (IntCase c :
         {IntCase{TX_ATTR_BREAK_ON_START, 1, 0}, IntCase{TX_ATTR_FIX_SEQUENCE_PATHS, 0, 2},
          IntCase{TX_ATTR_SAVE_AFTER_FIX_PATHS, 1, 2}, IntCase{TX_ATTR_DB_CREATE_TABLES, 0, 2},
          IntCase{TX_ATTR_DB_ENABLE_SAVE_RESULTS, 0, 1}, IntCase{TX_ATTR_ERROR_REPORT_OUTPUT, 4, 0},
          IntCase{TX_ATTR_ERROR_FLAG_IS_ERROR, 0, 1}, IntCase{TX_ATTR_TEST_USER_VALUE, -5, 0}}) {
        ASSERT_EQ(TX_SetEngineAttribute(c.attr, c.value), 0) << c.attr;
        EXPECT_EQ(GetInt(c.attr), c.value) << c.attr;
        ASSERT_EQ(TX_SetEngineAttribute(c.attr, c.restore), 0) << c.attr;
    }

    static int user;
    ASSERT_EQ(TX_SetEngineAttribute(TX_ATTR_TEST_USER_PTR, static_cast<void *>(&user)), 0);
    void *userPtr = nullptr;
    ASSERT_EQ(TX_GetEngineAttribute(TX_ATTR_TEST_USER_PTR, &userPtr), 0);
    EXPECT_EQ(userPtr, &user);

    for (int attr : {TX_ATTR_DB_OPERATOR, TX_ATTR_DB_UUT_NUM, TX_ATTR_DEFAULT_DIRECTORY}) {
        std::string text = "value of " + std::to_string(attr);
        ASSERT_EQ(TX_SetEngineAttribute(attr, text.c_str()), 0);
        // Changes the caller's string after the set. If the engine had kept the pointer, the text
        // read back would begin with X.
        text[0] = 'X'; // the engine keeps its own copy
        EXPECT_EQ(GetText(attr), "value of " + std::to_string(attr));
    }
}

// Each refused set must return its error and leave the stored value alone, so known values are
// stored first and read again afterwards.
TEST(EngineAttributes, RefusedSetsChangeNothing) {
    ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_FIX_SEQUENCE_PATHS, 2), 0);
    // 550 and 580 are the neighbours of the valid range 551 to 579 and so test both of its ends.
    for (int attr : {500, 501, 550, 580, -1})
        EXPECT_EQ(TX_SetEngineAttribute(attr, 1), TX_ERR_INVALID_PARAM) << attr;
    // -1 and 3 lie just outside the values these attributes accept.
    for (int attr : {TX_ATTR_FIX_SEQUENCE_PATHS, TX_ATTR_SAVE_AFTER_FIX_PATHS, TX_ATTR_DB_CREATE_TABLES}) {
        const int before = GetInt(attr);
        EXPECT_EQ(TX_SetEngineAttribute(attr, 3), TX_ERR_INVALID_PARAM);
        EXPECT_EQ(TX_SetEngineAttribute(attr, -1), TX_ERR_INVALID_PARAM);
        EXPECT_EQ(GetInt(attr), before);
    }
    EXPECT_EQ(GetInt(TX_ATTR_FIX_SEQUENCE_PATHS), 2);
    // The station runs as its own program: linking to sources is refused.
    EXPECT_EQ(TX_SetEngineAttribute(TX_ATTR_AUTO_LINK_TO_SOURCE, 1), TX_ERR_INVALID_PARAM);
    EXPECT_EQ(GetInt(TX_ATTR_AUTO_LINK_TO_SOURCE), 0);
    EXPECT_EQ(TX_SetEngineAttribute(TX_ATTR_BREAKPOINT_MODE, 6), TX_ERR_INVALID_PARAM);

    // None for a callback, a flag address, the user pointer or a text.
    ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_PRE_TEST_CALLBACK, &CallbackA), 0);
    ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_DB_OPERATOR, "badge 7"), 0);
    // Relies on the callback and flag address attributes being numbered without a gap, so one loop
    // reaches them all.
    for (int attr = TX_ATTR_PRE_TEST_CALLBACK; attr <= TX_ATTR_STOP_ON_FAIL_PTR; ++attr)
        EXPECT_EQ(TX_SetEngineAttribute(attr, nullptr), TX_ERR_ILLEGAL_POINTER) << attr;
    for (int attr : {TX_ATTR_TEST_USER_PTR, TX_ATTR_DB_OPERATOR, TX_ATTR_DB_UUT_NUM,
                     TX_ATTR_DEFAULT_DIRECTORY, TX_ATTR_ENGINE_UIR_DIR})
        EXPECT_EQ(TX_SetEngineAttribute(attr, nullptr), TX_ERR_ILLEGAL_POINTER) << attr;
    EXPECT_EQ(TX_SetEngineAttributeFromParmInfo(TX_ATTR_BREAK_ON_START, nullptr), TX_ERR_ILLEGAL_POINTER);
    TXRunCallback cb = nullptr;
    TX_GetEngineAttribute(TX_ATTR_PRE_TEST_CALLBACK, &cb);
    EXPECT_EQ(cb, &CallbackA);
    EXPECT_EQ(GetText(TX_ATTR_DB_OPERATOR), "badge 7");
}

TEST(EngineAttributes, GetChecksItsArguments) {
    int value = 0;
    for (int attr : {550, 580, 501})
        EXPECT_EQ(TX_GetEngineAttribute(attr, &value), TX_ERR_INVALID_PARAM) << attr;
    EXPECT_EQ(TX_GetEngineAttribute(TX_ATTR_BREAKPOINT_MODE, nullptr), TX_ERR_ILLEGAL_POINTER);

    // A text that does not fit the caller's buffer is refused, never written past its end.
    const std::string longText(300, 'u');
    ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_DB_UUT_NUM, longText), 0);
    // 300 characters cannot fit into 8 bytes. The refused text leaves an empty string here,
    // neither the old contents nor a cut-off beginning.
    char small[8] = "xxxxxxx";
    EXPECT_EQ(TX_GetEngineAttributeSized(TX_ATTR_DB_UUT_NUM, small, sizeof small), TX_ERR_INVALID_PARAM);
    EXPECT_STREQ(small, "");
    char path[TX_MAX_PATHNAME_LEN];
    // This call is given no buffer size, so the caller must provide TX_MAX_PATHNAME_LEN bytes. A
    // text too long for that is refused here too.
    EXPECT_EQ(TX_GetEngineAttribute(TX_ATTR_DB_UUT_NUM, path), TX_ERR_INVALID_PARAM);
    std::string whole;
    // A std::string grows as needed, so the whole text can still be read.
    EXPECT_EQ(tx::GetEngineText(TX_ATTR_DB_UUT_NUM, whole), 0);
    EXPECT_EQ(whole, longText);
    ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_DB_UUT_NUM, "12345678"), 0);
    // Eight characters and the terminating zero take exactly 9 bytes, the smallest buffer that is
    // accepted.
    char exact[9];
    EXPECT_EQ(TX_GetEngineAttributeSized(TX_ATTR_DB_UUT_NUM, exact, sizeof exact), 0);
    EXPECT_STREQ(exact, "12345678");
}

// Breakpoint mode 565 sets the breakpoint sequence and parent from the running sequence.
TEST(EngineAttributes, BreakpointModeTakesTheRunningSequence) {
    ASSERT_EQ(TX_OpenEngine(), 0);
    const int top = TX_NewSequence();
    const int sub = TX_NewSequence();
    // Links the two sequences through the record, so that sub is a running sequence with a parent
    // to pick up.
    TX_FindSequence(sub)->parentSeq = top;
    gTXRunState.runningSeqId = sub;

    struct Case {
        int mode;
        int seqBefore, parentBefore; // breakpoint state before the set
        int seqAfter, parentAfter;
    };
    // 7 and 8 are markers for the earlier state. No breakpoint clears both; step into takes the
    // running sequence without a parent; step over and step out take the sequence and its parent;
    // continue and terminate leave the markers alone.
    const Case cases[] = {
        {TX_BREAK_NONE, 7, 8, -1, -1},        {TX_BREAK_STEP_INTO, 7, 8, sub, -1},
        {TX_BREAK_STEP_OVER, 7, 8, sub, top}, {TX_BREAK_STEP_OUT, -1, -1, sub, top},
        {TX_BREAK_CONTINUE, 7, 8, 7, 8},      {TX_BREAK_TERMINATE, 7, 8, 7, 8},
    };
    for (const Case &c : cases) {
        // Set again for every row, since the previous mode may have changed both fields.
        gTXRunState.breakpointSeqId = c.seqBefore;
        gTXRunState.breakpointParentId = c.parentBefore;
        ASSERT_EQ(TX_SetEngineAttribute(TX_ATTR_BREAKPOINT_MODE, c.mode), 0);
        EXPECT_EQ(GetInt(TX_ATTR_BREAKPOINT_MODE), c.mode);
        EXPECT_EQ(gTXRunState.breakpointSeqId, c.seqAfter) << "mode " << c.mode;
        EXPECT_EQ(gTXRunState.breakpointParentId, c.parentAfter) << "mode " << c.mode;
    }
    // A top-level sequence has no parent; with nothing running both become none.
    gTXRunState.runningSeqId = top;
    ASSERT_EQ(TX_SetEngineAttribute(TX_ATTR_BREAKPOINT_MODE, TX_BREAK_STEP_OVER), 0);
    EXPECT_EQ(gTXRunState.breakpointSeqId, top);
    EXPECT_EQ(gTXRunState.breakpointParentId, -1);
    gTXRunState.runningSeqId = -1;
    ASSERT_EQ(TX_SetEngineAttribute(TX_ATTR_BREAKPOINT_MODE, TX_BREAK_STEP_OUT), 0);
    EXPECT_EQ(gTXRunState.breakpointSeqId, -1);
    EXPECT_EQ(gTXRunState.breakpointParentId, -1);
    // Closing the engine does not reset settings, so the mode is put back by hand for the tests
    // that follow.
    ASSERT_EQ(TX_SetEngineAttribute(TX_ATTR_BREAKPOINT_MODE, TX_BREAK_NONE), 0);
    TX_CloseEngine();
}

// The engine's panel folder must hold both panel files.
TEST(EngineAttributes, PanelFolderNeedsBothPanelFiles) {
    // Three folders for the three outcomes: both files present, only the editor's file, and none.
    // Files holding just "{}" are accepted, so setting the folder does not need them to be
    // complete panels.
    testsupport::TempDir both, editorOnly, none;
    for (const char *name : {"txedsequ.uir", "txdbuir.uir"})
        testsupport::WriteFileBytes(both.file(name), "{}");
    testsupport::WriteFileBytes(editorOnly.file("txedsequ.uir"), "{}");

    ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_ENGINE_UIR_DIR, both.path().string()), 0);
    EXPECT_EQ(GetText(TX_ATTR_ENGINE_UIR_DIR), both.path().string());
    EXPECT_EQ(std::string(gED_UIR_FILENAME), both.file("txedsequ.uir"));
    EXPECT_EQ(std::string(gDB_UIR_FILENAME), both.file("txdbuir.uir"));

    // Only the editor's file: -46, the editor path moves, the options path and the folder stay.
    EXPECT_EQ(tx::SetEngineAttribute(TX_ATTR_ENGINE_UIR_DIR, editorOnly.path().string()), TX_ERR_UIR_FILES);
    EXPECT_EQ(std::string(gED_UIR_FILENAME), editorOnly.file("txedsequ.uir"));
    EXPECT_EQ(std::string(gDB_UIR_FILENAME), both.file("txdbuir.uir"));
    // The folder setting still names the last folder that was accepted, even though the editor
    // path now points into another one.
    EXPECT_EQ(GetText(TX_ATTR_ENGINE_UIR_DIR), both.path().string());

    // No files: nothing changes.
    EXPECT_EQ(tx::SetEngineAttribute(TX_ATTR_ENGINE_UIR_DIR, none.path().string()), TX_ERR_UIR_FILES);
    EXPECT_EQ(std::string(gED_UIR_FILENAME), editorOnly.file("txedsequ.uir"));

    // A folder too long for the engine's path buffers is refused whole, never cut.
    const std::string longFolder = both.path().string() + "/" + std::string(260, 'd');
    EXPECT_EQ(tx::SetEngineAttribute(TX_ATTR_ENGINE_UIR_DIR, longFolder), TX_ERR_INVALID_PARAM);
    EXPECT_EQ(GetText(TX_ATTR_ENGINE_UIR_DIR), both.path().string());
    EXPECT_EQ(std::string(gDB_UIR_FILENAME), both.file("txdbuir.uir"));
}

// Runs the whole cycle twice to show that a closed engine can be opened again and starts with no
// default directory and no sequences.
TEST(EngineLifecycle, OpenAndCloseTwice) {
    // Other tests also close the engine, so the counter is cleared before the exact counts below.
    gEditorFreeCalls = 0;
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(TX_OpenEngine(), 0);
        EXPECT_EQ(TX_EngineIsOpen(), 1);
        // Starts with text in it, so the empty result must have been written by the getter.
        char dir[TX_MAX_PATHNAME_LEN] = "junk";
        ASSERT_EQ(TX_GetEngineAttribute(TX_ATTR_DEFAULT_DIRECTORY, dir), 0);
        EXPECT_STREQ(dir, "");
        ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_DB_OPERATOR, "4711"), 0);
        ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_ERROR_FLAG_IS_ERROR, 0), 0);
        // Both sequences are left loaded on purpose; closing the engine has to unload them, taking
        // the count from 2 to 0.
        TX_NewSequence();
        const int seq = TX_NewSequence();
        ASSERT_EQ(TX_AddTestNext(seq, "a", "", "m.so", "F", "", "", "", ""), 0);
        TX_GetTestPreconditions(seq, 0, ""); // the engine keeps this text until close
        ASSERT_EQ(TX_GetNumSeqIds(), 2);

        EXPECT_EQ(TX_CloseEngine(), 0);
        EXPECT_EQ(TX_EngineIsOpen(), 0);
        EXPECT_EQ(TX_GetNumSeqIds(), 0);
        // Closing releases the engine's texts and clears the pointers as well, so nothing refers
        // to freed memory when the engine is opened again.
        EXPECT_EQ(gDBOperator, nullptr);
        EXPECT_EQ(gTXDefaultDirectory, nullptr);
        EXPECT_EQ(gEditorFreeCalls, round + 1);
        // Settings are not reset by closing.
        EXPECT_EQ(GetInt(TX_ATTR_ERROR_FLAG_IS_ERROR), 0);
        // Put back by hand because the value would otherwise outlast the close and reach other
        // tests.
        ASSERT_EQ(tx::SetEngineAttribute(TX_ATTR_ERROR_FLAG_IS_ERROR, 1), 0);

        // The second close does nothing.
        EXPECT_EQ(TX_CloseEngine(), 0);
        // The count has not moved, so closing an engine that is already closed does not release
        // the editor's texts a second time.
        EXPECT_EQ(gEditorFreeCalls, round + 1);
    }
}

} // namespace
