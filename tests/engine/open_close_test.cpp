// Opening sequence files (load counts, the load-sequence setup, load modes, subsequences, the
// moved-file and old-binary-file questions) and closing them again.
#include "open_save_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace opensavetest;
using testsupport::ReadFileBytes;

// The load count goes 1, 2, 1 and then the sequence is gone. Load setup and unload cleanup run at
// the two ends of that range, not once per open or close.
TEST_F(OpenSaveTest, OpeningTwiceSharesTheSequenceAndClosingTwiceUnloadsIt) {
    const std::string path = writeSequence(dir.file("seq.squ"), [](int id) {
        AddLoadFunctions(id);
        AddTest(id, "First");
    });
    const int id = open(path);
    ASSERT_GT(id, 0);
    EXPECT_EQ(module.loadSetupRuns, 1);
    EXPECT_NE(TX_FindSequence(id)->step(1)->testFunc, nullptr);

    EXPECT_EQ(open(path), id);
    EXPECT_EQ(TX_FindSequence(id)->loadCount, 2);
    EXPECT_EQ(module.loadSetupRuns, 1) << "the setup runs at the first load only";
    // The second open reports the same event as the first, although nothing new was loaded.
    const FileEvent opened{TX_EVENT_OPENED, id, 4, 0};
    EXPECT_EQ(eventsOf(TX_EVENT_OPENED), (std::vector<FileEvent>{opened, opened}));

    EXPECT_EQ(TX_CloseSequence(id, 0, 0), 0);
    ASSERT_NE(TX_FindSequence(id), nullptr);
    EXPECT_EQ(TX_FindSequence(id)->loadCount, 1);
    EXPECT_EQ(module.unloadCleanupRuns, 0);
    EXPECT_NE(TX_FindSequence(id)->step(1)->testFunc, nullptr) << "the other open still uses its functions";

    EXPECT_EQ(TX_CloseSequence(id, 0, 0), 0);
    EXPECT_EQ(TX_FindSequence(id), nullptr);
    EXPECT_EQ(module.unloadCleanupRuns, 1);
    // A closing event comes for every close of a loaded sequence, even one that only lowers the
    // count. The final call below, on a dead id, adds none because the events are compared before
    // it.
    const FileEvent closing{TX_EVENT_CLOSING, id, 5, 0};
    EXPECT_EQ(eventsOf(TX_EVENT_CLOSING), (std::vector<FileEvent>{closing, closing}));
    EXPECT_EQ(TX_CloseSequence(id, 0, 0), 0) << "an id that names nothing closes nothing";
}

TEST_F(OpenSaveTest, MissingFileIsAWarningWithoutSequenceOrEvent) {
    const std::string path = dir.file("nowhere.squ");
    int status = 0;
    EXPECT_EQ(open(path, &status), -1);
    EXPECT_EQ(status, TX_WARN_LOAD);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Warnings(), "\nUnable to open file " + path + ".");
    EXPECT_EQ(TX_GetNumSeqIds(), 0);
    // A null path is refused with an error code, unlike a missing file, which is a warning. The
    // variable serves here only as the place for the id.
    EXPECT_EQ(TX_OpenSequence(nullptr, 0, 0, &status), TX_ERR_ILLEGAL_POINTER);
}

TEST_F(OpenSaveTest, NoLoadSetupNeitherBindsNorRunsTheSetup) {
    const std::string path = writeSequence(dir.file("seq.squ"), AddLoadFunctions);
    const int id = open(path, nullptr, 0, 1);
    EXPECT_EQ(module.loadSetupRuns, 0);
    // A module id of -1 shows that the setup was not even bound, which the run count alone could
    // not tell.
    EXPECT_EQ(TX_FindSequence(id)->loadSeqFunc->testModule, -1);
    EXPECT_EQ(TX_FindSequence(id)->loadSeqFunc->setupFunc, nullptr);
}

TEST_F(OpenSaveTest, FailedLoadSetupEndsTheOpenButKeepsTheSequence) {
    const std::string path = writeSequence(dir.file("seq.squ"), AddLoadFunctions);
    module.loadSetupResult = 0;
    int status = 0;
    const int id = open(path, &status);
    EXPECT_EQ(status, TX_ERR_LOAD_SETUP_FAILED);
    // The caller gets an error and a valid id together, so it must still close the sequence. The
    // opened event was sent as well.
    ASSERT_GT(id, 0);
    EXPECT_EQ(eventsOf(TX_EVENT_OPENED).size(), 1u);

    // With the cleanup failing too, the close must still remove the sequence, or a failed function
    // would keep it loaded for good.
    module.unloadCleanupResult = 0;
    EXPECT_EQ(TX_CloseSequence(id, 0, 0), TX_ERR_UNLOAD_CLEANUP_FAILED) << "the close goes on and says so";
    EXPECT_EQ(TX_FindSequence(id), nullptr);
    EXPECT_EQ(module.unloadCleanupRuns, 1);
}

TEST_F(OpenSaveTest, DynamicLoadBindsNothingAndWarnsOfMissingFiles) {
    const std::string missing = dir.file("gone.obj");
    const std::string path = writeSequence(dir.file("seq.squ"), [&](int id) {
        AddLoadFunctions(id);
        // The missing module is named three times, by two sequence-level functions and one step,
        // but must be warned of once. The missing subsequence file gives the second and last line.
        AddPrePostFunctions(id, missing);
        AddTest(id, "Here");
        AddTest(id, "Gone", missing);
        AddSubsequence(id, "Sub", dir.file("nosub.squ"));
    });
    int status = 0;
    const int id = open(path, &status, TX_LOAD_DYNAMIC);
    EXPECT_EQ(status, TX_WARN_LOAD);
    EXPECT_EQ(Warnings(),
              "\nUnable to open file " + missing + ".\nUnable to open file " + dir.file("nosub.squ") + ".");
    TXSequence *seq = TX_FindSequence(id);
    EXPECT_EQ(seq->step(1)->testFunc, nullptr);
    EXPECT_EQ(seq->step(3)->subsequence, -1);
    // Dynamic loading still runs the load setup: it is bound for that one run and released
    // straight after.
    EXPECT_EQ(module.loadSetupRuns, 1);
    EXPECT_EQ(seq->loadSeqFunc->setupFunc, nullptr) << "released again after its run";
    EXPECT_EQ(seq->loadSeqFunc->testModule, -1);
}

TEST_F(OpenSaveTest, TestLoadSpecsBindOnlyThePreloadedSteps) {
    const std::string path = writeSequence(dir.file("seq.squ"), [](int id) {
        // This mode leaves the choice to the steps. The first keeps the load mode a new step gets,
        // which binds it at open; the second is switched to dynamic and stays unbound.
        TX_FindSequence(id)->loadMode = TX_LOAD_USE_TEST_LOADSPECS;
        AddTest(id, "Preloaded");
        AddTest(id, "Dynamic");
        TX_FindSequence(id)->currentStep->loadMode = TX_LOAD_DYNAMIC;
    });
    const int id = open(path);
    EXPECT_NE(TX_FindSequence(id)->step(1)->testFunc, nullptr);
    EXPECT_EQ(TX_FindSequence(id)->step(2)->testFunc, nullptr);
    EXPECT_EQ(TX_CloseSequence(id, 0, 0), 0);
}

TEST_F(OpenSaveTest, SubsequenceStepsOpenTheirFilesAndCloseThemWithTheParent) {
    const std::string sub = writeSequence(dir.file("sub.squ"), [](int id) {
        AddLoadFunctions(id);
        AddTest(id, "Inner");
    });
    const std::string parent = writeSequence(dir.file("parent.squ"), [&](int id) {
        AddTest(id, "Outer");
        AddSubsequence(id, "Sub", sub);
        // A subsequence step without a file name gives a warning, and the rest of the parent still
        // opens.
        AddSubsequence(id, "Unnamed", "");
    });
    int status = 0;
    const int id = open(parent, &status);
    EXPECT_EQ(status, TX_WARN_LOAD);
    EXPECT_EQ(Warnings(), "\nUnable to open file the sequence filename is empty.");
    TXSequence *seq = TX_FindSequence(id);
    const int subId = seq->step(2)->subsequence;
    ASSERT_GT(subId, 0);
    EXPECT_EQ(seq->step(3)->subsequence, -1);
    EXPECT_EQ(module.loadSetupRuns, 1) << "the subsequence runs its own load setup";
    // The subsequence reports first because the parent's steps are loaded before the parent
    // announces itself.
    EXPECT_EQ(eventsOf(TX_EVENT_OPENED),
              (std::vector<FileEvent>{{TX_EVENT_OPENED, subId, 4, 0}, {TX_EVENT_OPENED, id, 4, 0}}));

    EXPECT_EQ(TX_CloseSequence(id, 0, 0), 0);
    EXPECT_EQ(TX_FindSequence(subId), nullptr);
    // The parent has no load functions, so this one run belongs to the subsequence and shows that
    // closing the parent really unloaded it.
    EXPECT_EQ(module.unloadCleanupRuns, 1);
    EXPECT_EQ(TX_GetNumSeqIds(), 0);
}

TEST_F(OpenSaveTest, ClosingOneUserOfASharedSubsequenceLeavesItWorkingForTheOther) {
    const std::string sub = writeSequence(dir.file("shared.squ"), [](int id) { AddTest(id, "Inner"); });
    const std::string first =
        writeSequence(dir.file("first.squ"), [&](int id) { AddSubsequence(id, "S", sub); });
    const std::string second =
        writeSequence(dir.file("second.squ"), [&](int id) { AddSubsequence(id, "S", sub); });
    const int a = open(first);
    const int b = open(second);
    // Both parents lead to one loaded sequence, whose count is 2. Closing the first must lower it
    // to 1 and leave the functions bound, since the second parent still calls them.
    const int subId = TX_FindSequence(a)->step(1)->subsequence;
    ASSERT_EQ(TX_FindSequence(b)->step(1)->subsequence, subId);
    EXPECT_EQ(TX_FindSequence(subId)->loadCount, 2);

    EXPECT_EQ(TX_CloseSequence(a, 0, 0), 0);
    ASSERT_NE(TX_FindSequence(subId), nullptr);
    EXPECT_EQ(TX_FindSequence(subId)->loadCount, 1);
    EXPECT_NE(TX_FindSequence(subId)->step(1)->testFunc, nullptr);

    EXPECT_EQ(TX_CloseSequence(b, 0, 0), 0);
    EXPECT_EQ(TX_GetNumSeqIds(), 0);
}

TEST_F(OpenSaveTest, ASequenceThatLeadsBackToItselfIsRefused) {
    // a.squ calls itself; b.squ calls c.squ, which calls b.squ again.
    const std::string a = dir.file("a.squ");
    // A step stores just the file name, so a sequence can name a file that does not exist yet. The
    // same holds for b.squ, which is written before c.squ.
    writeSequence(a, [&](int id) { AddSubsequence(id, "Self", a); });
    const std::string b = dir.file("b.squ");
    const std::string c = dir.file("c.squ");
    writeSequence(b, [&](int id) { AddSubsequence(id, "C", c); });
    writeSequence(c, [&](int id) {
        AddTest(id, "Inner");
        // The extra "/./" spells the same file differently, so comparing plain path strings would
        // miss the loop.
        AddSubsequence(id, "B", dir.path().string() + "/./b.squ");
    });

    int status = 0;
    const int aId = open(a, &status);
    EXPECT_EQ(status, TX_ERR_RECURSION);
    ASSERT_GT(aId, 0) << "the sequence that was made stays loaded";
    EXPECT_EQ(TX_FindSequence(aId)->step(1)->subsequence, -1);
    // A count of 1 shows that the refused step took no reference. Had it taken one, the single
    // close below would leave the sequence loaded.
    EXPECT_EQ(TX_FindSequence(aId)->loadCount, 1);
    EXPECT_EQ(eventsOf(TX_EVENT_OPENED), (std::vector<FileEvent>{{TX_EVENT_OPENED, aId, 4, 0}}));
    EXPECT_EQ(TX_CloseSequence(aId, 0, 0), 0);

    const int bId = open(b, &status);
    EXPECT_EQ(status, TX_ERR_RECURSION);
    ASSERT_GT(bId, 0);
    const int cId = TX_FindSequence(bId)->step(1)->subsequence;
    ASSERT_GT(cId, 0) << "the subsequence stays with its step, so the close reaches it";
    // The loop b, c, b is cut at its last link: c stays attached to b, while c's own step back to
    // b gets -1. The error still travels up through c to the caller of b.
    EXPECT_EQ(TX_FindSequence(cId)->step(2)->subsequence, -1);
    EXPECT_EQ(TX_CloseSequence(bId, 0, 0), 0);
    EXPECT_EQ(TX_GetNumSeqIds(), 0);
}

TEST_F(OpenSaveTest, ARunningSequenceIsNotClosed) {
    const int id = open(writeSequence(dir.file("seq.squ"), AddLoadFunctions));
    // Set by hand in place of a real run. The refusal must come before anything happens: no event,
    // no cleanup, no change of the flag. TearDown clears the flag so that the sequence can be
    // closed.
    TX_FindSequence(id)->running = 1;
    EXPECT_EQ(TX_CloseSequence(id, 0, 0), TX_ERR_SEQ_RUNNING);
    ASSERT_NE(TX_FindSequence(id), nullptr);
    EXPECT_EQ(TX_FindSequence(id)->running, 1);
    EXPECT_TRUE(eventsOf(TX_EVENT_CLOSING).empty());
    EXPECT_EQ(module.unloadCleanupRuns, 0);
}

TEST_F(OpenSaveTest, TheFileDialogOpensTheChosenFileOrNothing) {
    const std::string path = writeSequence(dir.file("picked.squ"), [](int id) { AddTest(id, "T"); });
    // The answers are used in this order by the three opens below: an existing file, a cancel, and
    // a file that is not there.
    popups.File(path).Cancel().File(dir.file("missing.squ"));
    int id = -1;
    // An empty path asks the user, whereas a null one is an error. The dialog starts in the
    // default directory that SetUp points at the temporary folder.
    EXPECT_EQ(TX_OpenSequence("", 0, 0, &id), 0);
    EXPECT_GT(id, 0);
    EXPECT_EQ(popups.Records()[0].kind, ui_testing::PopupKind::FileSelect);
    EXPECT_EQ(popups.Records()[0].title, "Load Test Sequence");
    EXPECT_EQ(popups.Records()[0].text, "folder: " + dir.path().string() + "\nfile: *.squ\ntypes: *.squ");

    for (int n = 0; n < 2; ++n) { // cancelled, then a file that does not exist
        // Starts at 5 so that -1 proves the call wrote it. Both cases return 0, so a caller must
        // look at the id to learn that nothing was opened.
        int none = 5;
        EXPECT_EQ(TX_OpenSequence("", 0, 0, &none), 0);
        EXPECT_EQ(none, -1);
    }
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(OpenSaveTest, ALetterCaseDifferenceIsNotAMove) {
    const std::string stored = dir.file("Calib.SQU");
    const std::string path = writeSequence(
        dir.file("calib.squ"), [](int id) { AddTest(id, "T"); }, stored);
    const int id = open(path); // no popup is answered: a question would fail the test
    EXPECT_EQ(*TX_FindSequence(id)->fileName, stored);
}

TEST_F(OpenSaveTest, AMovedFileIsFixedAsTheSettingSays) {
    const std::string oldPath = dir.file("old/seq.squ");
    const std::string newPath = dir.file("new/seq.squ");
    // Only the folder differs from the old path. The fix has to change the module's folder and
    // also its extension, from old/module.o to new/module.obj.
    const std::string oldModule = dir.file("old/module.o");
    const std::string fixedModule = dir.file("new/module.obj");
    // Saving after a fix is switched off, so the popup count below covers the move question alone.
    tx::SetEngineAttribute(TX_ATTR_SAVE_AFTER_FIX_PATHS, 0);
    struct Case {
        int setting;
        bool ask;
        bool answer;
        bool fixed;
    } cases[] = {
        {2, true, true, true}, {2, true, false, false}, {1, false, false, true}, {0, false, false, false}};
    // Setting 2 asks and follows the answer, 1 fixes without asking, and 0 leaves the paths alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        writeSequence(
            newPath, [&](int id) { AddTest(id, "T", oldModule); }, oldPath);
        tx::SetEngineAttribute(TX_ATTR_FIX_SEQUENCE_PATHS, c.setting);
        if (c.ask)
            popups.Then(ui_testing::PopupAnswer{c.answer ? 1 : 0, {}});
        // The responder counts over all turns of the loop, so each turn compares with the count
        // before its own open.
        const size_t asked = popups.Count();
        int status = 0;
        const int id = open(newPath, &status);
        EXPECT_EQ(status, TX_WARN_LOAD) << "the module file does not exist in either folder";
        Warnings();
        ASSERT_EQ(popups.Count(), asked + (c.ask ? 1 : 0));
        if (c.ask) {
            EXPECT_EQ(popups.Last().title, "Sequence Moved Warning");
            EXPECT_EQ(popups.Last().text, "The following sequence has moved since it was last saved:\n   " +
                                              newPath + "\n\n Do you want to update its paths?\n");
        }
        TXSequence *seq = TX_FindSequence(id);
        EXPECT_EQ(*seq->fileName, c.fixed ? newPath : oldPath);
        EXPECT_EQ(seq->step(1)->file, c.fixed ? fixedModule : oldModule);
        // Needed before the next turn: a sequence still loaded would be shared by the next open
        // instead of being read from the file again.
        EXPECT_EQ(TX_CloseSequence(id, 0, 0), 0);
    }
}

TEST_F(OpenSaveTest, AnOldBinaryFileIsOfferedForRewritingAsText) {
    // The older binary form: no steps, no functions, no precondition trees, default database options.
    std::string bytes;
    // Writes the low byte first, and i32 writes the low half first, so 0x173E65 becomes the bytes
    // 65 3E 17 00.
    auto i16 = [&](int v) {
        bytes += static_cast<char>(v & 0xff), bytes += static_cast<char>((v >> 8) & 0xff);
    };
    auto i32 = [&](int v) { i16(v & 0xffff), i16((v >> 16) & 0xffff); };
    // A 16-bit length and then the characters without a terminator: "old" becomes 03 00 and three
    // letters.
    auto str = [&](const std::string &s) { i16(static_cast<int>(s.size())), bytes += s; };
    const std::string path = dir.file("old.seq");
    i32(0), i32(0x173E65), i16(4), str("report.txt"), bytes += '\0', bytes += '\1';
    // The stored path equals the real one, so no question about a moved file gets in before the
    // one tested here.
    str(path), str("old"), str("");
    str(""), str(""), str(""), i32(0), i32(0), i32(0), bytes += std::string(16, '\0');
    for (int n = 0; n < 5; ++n)
        i16(0); // four function blocks and the steps flag
    testsupport::WriteFileBytes(path, bytes);

    popups.No();
    int id = open(path);
    EXPECT_EQ(popups.Last().title, "Binary Sequence File");
    EXPECT_EQ(popups.Last().text,
              path + " is an old style binary sequence file.\nSave as ASCII sequence file now?");
    EXPECT_EQ(ReadFileBytes(path), bytes);
    // Closed so that the next open reads the file again and asks again.
    EXPECT_EQ(TX_CloseSequence(id, 0, 0), 0);

    popups.Yes();
    id = open(path);
    EXPECT_NE(ReadFileBytes(path).find("[Sequence]"), std::string::npos);
    // One saved event over both opens: the answer No saved nothing.
    EXPECT_EQ(eventsOf(TX_EVENT_SAVED), (std::vector<FileEvent>{{TX_EVENT_SAVED, id, 8, 0}}));
}

} // namespace
