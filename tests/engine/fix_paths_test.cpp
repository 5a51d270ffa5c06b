// Fixing the stored paths of a sequence opened from another folder than the one it was saved in.
#include "open_save_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace opensavetest;
using ui_testing::PopupKind;

class FixPathsTest : public OpenSaveTest {
  protected:
    void SetUp() override {
        OpenSaveTest::SetUp();
        // With setting 0 the call neither saves nor asks about it, so the popups counted in the
        // other tests come from the path questions alone.
        tx::SetEngineAttribute(TX_ATTR_SAVE_AFTER_FIX_PATHS, 0);
        id = TX_NewSequence();
        seq()->fileName = "C:\\A\\seq.squ";
        // The closing slash lets tests append a bare file name to get the expected path.
        newFolder = dir.path().string() + "/B/";
        newPath = newFolder + "seq.squ";
    }
    TXSequence *seq() const { return TX_FindSequence(id); }

    int id = -1;
    std::string newFolder;
    std::string newPath;
};

// Steps 1 to 7 are Own, five times Shared, and Bare; step 8 is the goto. Besides the folder, the
// extension changes too: t.o becomes t.obj and setup.a becomes setup.lib. The old folder is
// matched without regard to letter case, as c:\a\setup.a shows.
TEST_F(FixPathsTest, PathsMoveFromTheOldFolderAndOthersAreAskedOnce) {
    AddTest(id, "Own", "C:\\A\\t.o", "c:\\a\\setup.a", "");
    for (int n = 0; n < 5; ++n)
        AddTest(id, "Shared", "D:\\lib\\shared.obj");
    AddTest(id, "Bare", "t.obj", "", "d:\\LIB\\Shared.obj");
    // A step with no files at all must pass through without a question.
    ASSERT_EQ(TX_AddTestNext(id, "", "", "", "", "", "", "", ""), 0);
    seq()->currentStep->kind = TX_STEP_GOTO;
    AddPrePostFunctions(id, "C:\\A\\pre.obj");
    seq()->reportFile = "C:\\A\\report.txt";

    popups.Button(2); // "Use new directory", once for the shared module whatever its letter case
    TX_FixSequencePaths(id, newPath.c_str());

    // Six references name the shared module, five as test file and one as cleanup file, yet a
    // single answer settles them.
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Last().kind, PopupKind::Generic);
    EXPECT_EQ(popups.Last().title, "Fixing Paths");
    EXPECT_EQ(popups.Last().text,
              "The file shared.obj cannot be found in either,\n    C:\\A\\\n or\n    " + newFolder);
    const TXSequence &s = *seq();
    EXPECT_EQ(s.step(1)->file, newFolder + "t.obj");
    EXPECT_EQ(s.step(1)->setupFile, newFolder + "setup.lib");
    EXPECT_EQ(s.step(1)->cleanupFile, "");
    for (int n = 2; n <= 6; ++n)
        EXPECT_EQ(s.step(n)->file, newFolder + "shared.obj") << n;
    EXPECT_EQ(s.step(7)->file, "t.obj") << "a bare name stays";
    EXPECT_EQ(s.step(7)->cleanupFile, newFolder + "shared.obj");
    EXPECT_EQ(s.preSeqFunc->file, newFolder + "pre.obj");
    EXPECT_EQ(s.postSeqFunc->file, newFolder + "pre.obj");
    EXPECT_EQ(*s.reportFile, newFolder + "report.txt");
    EXPECT_EQ(*s.fileName, newPath);
    EXPECT_EQ(s.modified, 1) << "not saved: the shell is to offer saving";
    EXPECT_FALSE(std::filesystem::exists(newPath));
}

TEST_F(FixPathsTest, KeepAndBrowseAnswers) {
    AddTest(id, "Kept", "D:\\lib\\kept.obj");
    AddTest(id, "Closed", "D:\\lib\\closed.obj");
    AddTest(id, "Browsed", "D:\\lib\\browsed.obj");
    AddTest(id, "Cancelled", "D:\\lib\\cancelled.obj");
    seq()->reportFile = "E:\\reports\\run.RPT";
    const std::string chosenModule = dir.file("elsewhere/browsed.obj");
    const std::string chosenReport = dir.file("elsewhere/run.rpt");
    // Read in the order of the questions: 1 keeps the path, 0 stands for a closed popup and keeps
    // it too, and 3 opens a file dialog that takes the next answer. Cancelling that dialog keeps
    // the old path.
    popups.Button(1).Button(0).Button(3).File(chosenModule).Button(3).Cancel().Button(3).File(chosenReport);
    TX_FixSequencePaths(id, newPath.c_str());

    const TXSequence &s = *seq();
    EXPECT_EQ(s.step(1)->file, "D:\\lib\\kept.obj");
    EXPECT_EQ(s.step(2)->file, "D:\\lib\\closed.obj");
    EXPECT_EQ(s.step(3)->file, chosenModule);
    EXPECT_EQ(s.step(4)->file, "D:\\lib\\cancelled.obj");
    EXPECT_EQ(*s.reportFile, chosenReport);
    const auto &records = popups.Records();
    // Two plain questions and three that each lead to a dialog make 2 + 3 * 2 = 8 records. Index 5
    // is therefore the dialog for cancelled.obj and index 7 the one for the report.
    ASSERT_EQ(records.size(), 8u);
    EXPECT_EQ(records[5].kind, PopupKind::FileSelect);
    EXPECT_EQ(records[5].title, "Browse for File: cancelled.obj");
    EXPECT_EQ(records[5].text,
              "folder: " + dir.path().string() + "\nfile: cancelled.obj\ntypes: *.obj;*.lib;*.c;*.squ");
    EXPECT_EQ(records[7].title, "Browse for File: run.RPT");
    EXPECT_EQ(records[7].text, "folder: " + dir.path().string() + "\nfile: run.RPT\ntypes: *.rpt");
}

// The folder comes to 242 characters with its slashes. Adding "t.obj" gives 247, which fits, but
// the long name adds 34 and gives 276. This needs a temporary path of at most 240 characters.
TEST_F(FixPathsTest, APathThatWouldGrowTooLongKeepsTheOldOne) {
    // The new folder leaves room for "t.obj" within 259 characters, not for the longer name.
    const std::string longFolder =
        dir.path().string() + "/" + std::string(240 - dir.path().string().size(), 'x') + "/";
    AddTest(id, "Short", "C:\\A\\t.obj");
    AddTest(id, "Long", "C:\\A\\" + std::string(30, 'm') + ".obj");
    TX_FixSequencePaths(id, (longFolder + "seq.squ").c_str());
    EXPECT_EQ(seq()->step(1)->file, longFolder + "t.obj");
    EXPECT_EQ(seq()->step(2)->file, "C:\\A\\" + std::string(30, 'm') + ".obj");
}

// Setting 0 leaves the file unsaved, 1 saves without asking, and 2 asks and follows the answer.
TEST_F(FixPathsTest, SavingAfterwardsFollowsTheSetting) {
    AddTest(id, "T", "C:\\A\\t.obj");
    // The save writes into this folder, so it has to exist first.
    std::filesystem::create_directories(newFolder);
    struct Case {
        int setting;
        bool ask;
        bool answer;
        bool saved;
    } cases[] = {
        {0, false, false, false}, {1, false, false, true}, {2, true, true, true}, {2, true, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        // The cases share one sequence and one target. A file left by an earlier case would look
        // like a save by this one, and without the old name and step path there would be nothing
        // to fix.
        std::filesystem::remove(newPath);
        seq()->fileName = "C:\\A\\seq.squ";
        seq()->step(1)->file = "C:\\A\\t.obj";
        seq()->modified = 0;
        events.clear();
        tx::SetEngineAttribute(TX_ATTR_SAVE_AFTER_FIX_PATHS, c.setting);
        if (c.ask)
            popups.Then(ui_testing::PopupAnswer{c.answer ? 1 : 0, {}});
        // The popup count runs on across the cases, so only its growth tells whether this one
        // asked.
        const size_t asked = popups.Count();
        TX_FixSequencePaths(id, newPath.c_str());
        ASSERT_EQ(popups.Count(), asked + (c.ask ? 1 : 0));
        if (c.ask) {
            EXPECT_EQ(popups.Last().title, "Sequence Paths Updated");
            EXPECT_EQ(popups.Last().text,
                      "The paths for the following sequence file have been updated:\n   " + newPath +
                          "\n\nDo you want to save the updates?");
        }
        EXPECT_EQ(std::filesystem::exists(newPath), c.saved);
        // Saving clears the mark that fixing the paths sets; an unsaved sequence stays marked as
        // modified.
        EXPECT_EQ(seq()->modified, c.saved ? 0 : 1);
        EXPECT_EQ(eventsOf(TX_EVENT_SAVED).size(), c.saved ? 1u : 0u);
        EXPECT_EQ(*seq()->fileName, newPath);
    }
}

} // namespace
