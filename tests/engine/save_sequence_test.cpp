// Saving a sequence and a copy of it: the save dialog, the overwrite question, failures and the
// saved event.
#include "open_save_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace opensavetest;
using testsupport::ReadFileBytes;

// Every case starts with an unsaved one-step sequence that has no file name and whose modified
// flag is set by hand, so a save that clears the flag can be told from one that leaves it.
class SaveTest : public OpenSaveTest {
  protected:
    void SetUp() override {
        // The base fixture must be set up before the sequence is created.
        OpenSaveTest::SetUp();
        id = TX_NewSequence();
        AddTest(id, "Step");
        seq()->modified = 1;
    }
    TXSequence *seq() const { return TX_FindSequence(id); }
    // A saved file names itself by the path it was written to. Looking for that line shows both
    // that the file was rewritten and that a copy carries its own path instead of the original's.
    bool holdsThisSequence(const std::string &path) const {
        return ReadFileBytes(path).find("Filename = \"" + path + "\"") != std::string::npos;
    }
    const FileEvent saved() const { return {TX_EVENT_SAVED, id, 8, 0}; }

    int id = -1;
};

TEST_F(SaveTest, WithoutAFileNameTheDialogDecides) {
    // Cancelling is a warning that leaves the sequence unnamed and modified. The single event
    // expected at the end shows that the cancelled attempt announced nothing.
    popups.Cancel();
    EXPECT_EQ(TX_SaveSequence(id, 1), TX_WARN_SAVE_CANCELLED);
    EXPECT_FALSE(seq()->fileName.has_value());
    EXPECT_EQ(seq()->modified, 1);
    EXPECT_EQ(popups.Last().title, "Save Test Sequence");
    EXPECT_EQ(popups.Last().text, "folder: " + dir.path().string() + "\nfile: *.squ\ntypes: *.squ");

    const std::string path = dir.file("chosen.squ");
    popups.File(path);
    EXPECT_EQ(TX_SaveSequence(id, 1), 0);
    EXPECT_EQ(*seq()->fileName, path);
    EXPECT_EQ(seq()->modified, 0);
    EXPECT_TRUE(holdsThisSequence(path));
    EXPECT_EQ(events, (std::vector<FileEvent>{saved()}));
}

TEST_F(SaveTest, AnExistingFileIsOverwrittenOnlyWhenTheOperatorAgrees) {
    const std::string path = dir.file("seq.squ");
    // Recognisable old content, so a refused overwrite can be checked by reading the file back.
    testsupport::WriteFileBytes(path, "keep me");
    seq()->fileName = path;

    popups.No();
    EXPECT_EQ(TX_SaveSequence(id, 1), TX_WARN_SAVE_CANCELLED);
    EXPECT_EQ(popups.Last().title, "Save Test Sequence");
    EXPECT_EQ(popups.Last().text, "The file '" + path + "' already exists.\n  Do you want to overwrite it?");
    EXPECT_EQ(ReadFileBytes(path), "keep me");
    popups.No();
    EXPECT_EQ(TX_SaveSequenceCopy(id, path.c_str(), 1), TX_WARN_SAVE_CANCELLED);
    EXPECT_EQ(ReadFileBytes(path), "keep me");
    EXPECT_TRUE(events.empty());

    popups.Yes();
    EXPECT_EQ(TX_SaveSequence(id, 1), 0);
    EXPECT_TRUE(holdsThisSequence(path));
    // No answer is prepared for this save, because a second argument of 0 skips the question.
    // Together with the confirmed save it accounts for the two events below.
    EXPECT_EQ(TX_SaveSequence(id, 0), 0) << "no question without confirmation";
    EXPECT_EQ(events, (std::vector<FileEvent>{saved(), saved()}));
}

TEST_F(SaveTest, AFailedWriteChangesNothing) {
    // The folder is not created, so opening the file for writing fails.
    const std::string unwritable = dir.file("no folder/seq.squ");
    popups.File(unwritable);
    EXPECT_LT(TX_SaveSequence(id, 0), 0);
    EXPECT_FALSE(seq()->fileName.has_value()) << "the file name is set only by a write that succeeded";

    EXPECT_LT(TX_SaveSequenceCopy(id, unwritable.c_str(), 0), 0);
    EXPECT_FALSE(seq()->fileName.has_value());

    const std::string own = dir.file("own.squ");
    seq()->fileName = own;
    // The sequence now has a name of its own, and a failed copy must leave both that name and the
    // modified flag alone.
    EXPECT_LT(TX_SaveSequenceCopy(id, unwritable.c_str(), 1), 0);
    EXPECT_EQ(*seq()->fileName, own);
    EXPECT_EQ(seq()->modified, 1);
    EXPECT_FALSE(std::filesystem::exists(unwritable));
    EXPECT_TRUE(events.empty());
}

TEST_F(SaveTest, ACopyLeavesTheSequencesOwnFileNameAndModifiedFlag) {
    const std::string own = dir.file("own.squ");
    const std::string copy = dir.file("copy.squ");
    seq()->fileName = own;
    EXPECT_EQ(TX_SaveSequenceCopy(id, copy.c_str(), 1), 0);
    EXPECT_TRUE(holdsThisSequence(copy));
    // Writing the copy must not touch the sequence's own path, which has no file yet.
    EXPECT_FALSE(std::filesystem::exists(own));
    EXPECT_EQ(*seq()->fileName, own);
    EXPECT_EQ(seq()->modified, 1);
    EXPECT_EQ(events, (std::vector<FileEvent>{saved()}));

    savedCallbackResult = -3; // the shell's refusal becomes the result; the copy is written
    // Removed so that finding the file again proves a new write. A negative return therefore does
    // not mean that nothing reached the disk.
    std::filesystem::remove(copy);
    EXPECT_EQ(TX_SaveSequenceCopy(id, copy.c_str(), 1), -3);
    EXPECT_TRUE(holdsThisSequence(copy));
    EXPECT_EQ(*seq()->fileName, own);
}

TEST_F(SaveTest, ACopyOfASequenceWithoutFileNameGivesItTheCopysName) {
    const std::string copy = dir.file("copy.squ");
    testsupport::WriteFileBytes(copy, "old");
    popups.File(copy); // picked in the dialog: no second question about the existing file
    EXPECT_EQ(TX_SaveSequenceCopy(id, nullptr, 1), 0);
    EXPECT_TRUE(holdsThisSequence(copy));
    EXPECT_EQ(*seq()->fileName, copy);

    popups.Cancel();
    // An empty path opens the dialog just as a null one does, even though the sequence has a file
    // name by now.
    EXPECT_EQ(TX_SaveSequenceCopy(id, "", 1), TX_WARN_SAVE_CANCELLED);
    EXPECT_EQ(TX_SaveSequence(-5, 0), TX_ERR_NO_SEQUENCE);
}

} // namespace
