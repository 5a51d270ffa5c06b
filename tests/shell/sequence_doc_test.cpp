// The sequence documentation: a sequence with every kind of step against a golden file, a sequence
// without steps, the proposed file name, cancelling and failures.
#include "report_fixture.h"
#include "sequence_doc.h"

#include "txattributes.h"
#include "ui/ui_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using testsupport::ReadFileBytes;

// Adds to the engine sequence of the base class a folder for the documents and a responder that
// lasts for the whole test, so answers can be queued ahead of the command that asks.
class SequenceDoc : public shelltest::EngineSequence {
  protected:
    // The current file name is a global from which the command derives its proposal. It is cleared
    // here so that a name set by one test does not reach the next.
    void TearDown() override {
        gCurrSeqFile[0] = '\0';
        EngineSequence::TearDown();
    }
    // Runs the command, choosing the document file; returns its result.
    int Generate(const std::string &path) {
        // The answer has to be queued first, since the command asks for the file while it runs.
        popups.File(path);
        return GenDocumentation(seq);
    }

    testsupport::TempDir dir;
    ui_testing::PopupResponder popups;
};

// The comparison is byte for byte, line ends included, so a change to the wording or layout of the
// document needs a new golden file. The three steps are a test, a goto and a subsequence call,
// each with settings of its own.
TEST_F(SequenceDoc, EveryKindOfStepMatchesTheGoldenFile) {
    // The line break inside the text is deliberate: the document has to cope with a description of
    // more than one line.
    ASSERT_EQ(TXSetSeqText(seq, -1, TX_SEQ_ATTR_DESCRIPTION, "Generator calibration\nwith bench levelling"),
              0);
    ASSERT_EQ(TXSetSeqText(seq, -1, TX_SEQ_ATTR_REPORT_FILE, "C:\\Reports\\gen.rpt"), 0);
    ASSERT_EQ(TXSetSeqShort(seq, -1, TX_SEQ_ATTR_REPORT_MODE, TX_REPORT_APPEND), 0);
    ASSERT_EQ(TXSetSeqShort(seq, -1, TX_SEQ_ATTR_REPORT_LOCK, 0), 0);
    TXDBInfo db{};
    // The options get their initial values first; the lines below then change just what the
    // document should show. Called later, it could undo them.
    DBInitOptions(&db);
    db.active = 1;
    std::strcpy(db.dataSourceName, "Station");
    std::strcpy(db.separateDatabaseName, "Results");
    std::strcpy(db.sequenceTableName, "SEQRUNS");
    std::strcpy(db.testTableName, "TESTS");
    db.storeTestResults = 1;
    db.storeDate = 1;
    db.storeFailed = 1;
    db.storeErrorMessage = 1;
    ASSERT_EQ(TXSetSeqDBInfo(seq, db), 0);
    // A load function with a module but no function name; a post function with parameters.
    ASSERT_EQ(TX_AddPrePostTest(seq, "Load", "", "bench.so", "", 1, 1), 0);
    ASSERT_EQ(TX_AddPrePostTest(seq, "Post", "", "bench.so", "Rack_Close", 0, 0), 0);
    ASSERT_EQ(TXSetSeqText(seq, -1, TX_SEQ_ATTR_POST_SEQ_PARAMS, "all"), 0);

    const int level = AddStep("Level table", "T1300", TX_COMP_GELE, -0.5, 0.5);
    ASSERT_EQ(TXSetSeqShort(seq, level, TX_STEP_ATTR_PASS_ACTION, TX_ACTION_LOOP), 0);
    ASSERT_EQ(TXSetSeqInt(seq, level, TX_STEP_ATTR_MAX_LOOPS, 3), 0);
    ASSERT_EQ(TXSetSeqShort(seq, level, TX_STEP_ATTR_LOAD_MODE, TX_LOAD_DYNAMIC), 0);
    // The eight texts are replaced as one group, so the step's name has to be given again, in
    // seventh place.
    ASSERT_EQ(TXSetSeqTexts(seq, level, TX_STEP_ATTR_FUNCS,
                            {"cal.so", "LevelFn", "bench.so", "Rack_INIT", "", "", "Level table", ""}),
              0);
    ASSERT_EQ(TXSetSeqText(seq, level, TX_STEP_ATTR_SETUP_PARAMS, "GEN"), 0);
    ASSERT_EQ(TXSetSeqText(seq, level, TX_STEP_ATTR_DESCRIPTION, "Levels the generator\nat 40 points"), 0);

    const int jump = AddStep("Jump", "", TX_COMP_NONE);
    ASSERT_EQ(TXSetSeqShort(seq, jump, TX_STEP_ATTR_KIND, TX_STEP_GOTO), 0);
    // Goto targets are indexes from 0, while AddStep gives step numbers from 1: level is 1, so the
    // target is 0.
    ASSERT_EQ(TXSetSeqInt(seq, jump, TX_STEP_ATTR_GOTO_TARGET, level - 1), 0);

    const int sub = AddStep("Receiver", "", TX_COMP_NONE);
    ASSERT_EQ(TXSetSeqShort(seq, sub, TX_STEP_ATTR_KIND, TX_STEP_SUBSEQ), 0);
    // For a subsequence step the first text holds the sequence file, and the function name after
    // it stays empty.
    ASSERT_EQ(TXSetSeqTexts(seq, sub, TX_STEP_ATTR_FUNCS,
                            {"receiver.squ", "", "", "", "cal.so", "", "Receiver", ""}),
              0);
    ASSERT_EQ(TXSetSeqShort(seq, sub, TX_STEP_ATTR_REPORT_MODE, TX_INHERIT_OWN), 0);
    ASSERT_EQ(TXSetSeqShort(seq, sub, TX_STEP_ATTR_SUPPRESS_DB, 1), 0);
    ASSERT_EQ(TXSetSeqInt(seq, sub, TX_STEP_ATTR_FAILS_SEQUENCE, 0), 0);
    PCNode *only = PC_NewNode(PC_CONDITION, 1, level - 1, "Level table");
    // One slot for each of the three steps, with null for a step without a precondition. The third
    // slot belongs to the subsequence step and refers to the level step by its index, 0.
    PCNode *trees[3] = {nullptr, nullptr, only};
    ASSERT_EQ(PC_ApplyEdits(seq, trees, 0, 3), 1);
    // The tree still belongs to the test after the edits are applied, and it is freed before the
    // document is generated.
    PC_FreeTree(only);

    const std::string path = dir.file("gen.doc");
    EXPECT_EQ(Generate(path), 1);
    const std::string golden = (std::filesystem::path(GOLDEN_DIR) / "sequence.doc").string();
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(golden));
    // Generating the document leaves the sequence's current step on the last one, here step 3.
    // Code that needs the earlier position has to set it again.
    int current = 0;
    TXGetSeqInt(seq, -1, TX_SEQ_ATTR_CURR_STEP, current);
    EXPECT_EQ(current, sub);
}

TEST_F(SequenceDoc, SequenceWithoutStepsHasTheSequenceSectionsOnly) {
    ASSERT_EQ(TXSetSeqShort(seq, -1, TX_SEQ_ATTR_REPORT_MODE, TX_REPORT_OVERWRITE), 0);
    ASSERT_EQ(TXSetSeqShort(seq, -1, TX_SEQ_ATTR_REPORT_LOCK, 1), 0);
    const std::string path = dir.file("empty.txt");
    EXPECT_EQ(Generate(path), 1);
    // The file is read as bytes, so the text has to spell out both characters of the line ends.
    EXPECT_EQ(ReadFileBytes(path),
              "SEQUENCE DESCRIPTION:\r\n\r\n"
              "REPORT FILE: <none>\r\n    MODE: Overwrite\r\n    NAME LOCKED: Yes\r\n\r\n"
              "DATABASE INFO: <Database off>\r\n\r\n"
              "LOAD SETUP FUNCTION:\r\n    <none>\r\n\r\n"
              "SEQUENCE SETUP FUNCTION:\r\n    <none>\r\n\r\n"
              "SEQUENCE CLEANUP FUNCTION:\r\n    <none>\r\n\r\n"
              "UNLOAD CLEANUP FUNCTION:\r\n    <none>\r\n\r\n");
}

// The proposal is the file name without its folder and with what follows the last point replaced
// by "doc": "KORA.Cal_v13.squ" keeps its first point. A name without a point, or no name, gives
// the pattern "*.doc".
TEST_F(SequenceDoc, ProposedNameAndCancel) {
    const struct {
        const char *seqFile;
        const char *proposed;
    } cases[] = {{"KORA.Cal_v13.squ", "KORA.Cal_v13.doc"},
                 {"C:\\ATE\\Gen.squ", "Gen.doc"},
                 {"NoPoint", "*.doc"},
                 {"", "*.doc"}};
    for (const auto &c : cases) {
        std::snprintf(gCurrSeqFile, sizeof gCurrSeqFile, "%s", c.seqFile);
        popups.Cancel();
        // Cancel returns 1, the same as a document that was written, so the result cannot tell the
        // two apart. The empty folder checked at the end can.
        EXPECT_EQ(GenDocumentation(seq), 1);
        const ui_testing::PopupRecord &asked = popups.Last();
        EXPECT_EQ(asked.kind, ui_testing::PopupKind::FileSelect);
        EXPECT_EQ(asked.title, "Generate Documentation");
        EXPECT_EQ(asked.text, std::string("folder: \nfile: ") + c.proposed + "\ntypes: *.doc;*.txt");
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(SequenceDoc, FilesThatCannotBeOpenedOrWrittenAreReported) {
    const std::string missing = dir.file("no/such/folder.doc");
    // Two answers for one call: the file choice, then OK on the error message. The folders in the
    // path do not exist, so the file cannot be created.
    popups.File(missing).Ok();
    EXPECT_EQ(GenDocumentation(seq), TX_ERR_OPEN_FILE);
    EXPECT_EQ(popups.Last().title, "Report Module");
    EXPECT_EQ(popups.Last().text, "Unable to open file " + missing);

    // The Linux device /dev/full can be opened, but writing to it fails as on a full disk. Where
    // it is missing, the opening failure above has already been checked and just the rest is
    // skipped.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full to fail writes";
    popups.File("/dev/full").Ok();
    EXPECT_EQ(GenDocumentation(seq), TX_ERR_WRITE_FILE);
    EXPECT_EQ(popups.Last().title, "Report Module");
    EXPECT_EQ(popups.Last().text, "Error writing to file /dev/full");
}

} // namespace
