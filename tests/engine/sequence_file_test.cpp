// Sequence files in their text form: round trip, golden file, read cases and write failures.
#include "seqfile_test_util.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using seqfiletest::BuildRichSequence;
using seqfiletest::LoadedCount;
using seqfiletest::SeqHolder;
using seqfiletest::SequenceText;
using seqfiletest::StepsText;
using seqfiletest::TreeText;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;
namespace fs = std::filesystem;

std::string GoldenPath(const std::string &name) {
    return (fs::path(GOLDEN_DIR) / name).string();
}

// Makes the temporary folder the working directory for the length of a test, so that a file
// saved under a relative name stores that same name.
class ScopedWorkingDir {
  public:
    // The old directory is stored before the change and restored by the destructor, which also
    // runs when an ASSERT leaves the test early. Declare it after the TempDir: it is then
    // destroyed first, and the process has left the folder before the TempDir object goes.
    explicit ScopedWorkingDir(const fs::path &dir) : previous_(fs::current_path()) { fs::current_path(dir); }
    ~ScopedWorkingDir() { fs::current_path(previous_); }

  private:
    fs::path previous_;
};

// Saves the rich sequence, loads it into a second record and compares the two as text. Fields that
// SequenceText leaves out, such as the file name and the modified flag, are checked one by one.
TEST(SequenceFileText, RoundTripKeepsEverything) {
    TempDir dir;
    SeqHolder built(TX_NewSequence());
    BuildRichSequence(built.id());
    built.rec()->modified = 1;
    const std::string path = dir.file("rich.squ");
    ASSERT_EQ(TX_SaveSequenceFile(path.c_str(), built.id()), 0);
    // A successful save clears the flag set above; the failure test below checks that a failed one
    // leaves it set.
    EXPECT_EQ(built.rec()->modified, 0);
    EXPECT_FALSE(built.rec()->fileName.has_value()); // saving does not name the sequence

    // Starts at -1, and the holder unloads only ids above 0, so a failed load leaves it nothing to
    // release.
    SeqHolder read;
    ASSERT_EQ(TX_LoadSequence(path.c_str(), read.out()), 0);
    ASSERT_NE(read.rec(), nullptr);
    EXPECT_EQ(SequenceText(*read.rec()), SequenceText(*built.rec()));
    EXPECT_EQ(read.rec()->fileName, path);
    EXPECT_EQ(read.rec()->declaredStepCount, 5);
    EXPECT_EQ(read.rec()->modified, 0);
    EXPECT_EQ(read.rec()->legacyFile, 0);
    // The goto keeps its target's name; the limits keep 16 significant digits.
    EXPECT_EQ(read.rec()->step(2)->gotoTargetName, "Level");
    EXPECT_EQ(read.rec()->step(1)->lowLimit, 0.1);
    EXPECT_EQ(read.rec()->step(4)->lowLimit, 1e-5);
    // The built limit is 123456789.12345678; its 17th digit is lost in the file, so the value read
    // back is compared with the rounded number and not with the original.
    EXPECT_EQ(read.rec()->step(1)->highLimit, 123456789.1234568);

    // Written again under the same name, the file is the same byte for byte.
    for (const auto &[folder, id] : {std::pair{"a", built.id()}, std::pair{"b", read.id()}}) {
        // Each copy goes into its own folder under the same relative name. With full paths the
        // stored file names would differ, and the byte comparison would fail for that reason
        // alone.
        fs::create_directory(dir.path() / folder);
        // Lives for one pass of the loop, so the working directory is restored before the next
        // folder is made.
        ScopedWorkingDir cwd(dir.path() / folder);
        ASSERT_EQ(TX_SaveSequenceFile("rich.squ", id), 0);
    }
    EXPECT_EQ(ReadFileBytes(dir.file("b/rich.squ")), ReadFileBytes(dir.file("a/rich.squ")));
}

// Each value is stored as a low limit and its negation as the high limit, which covers the largest
// and smallest doubles, subnormals, negative zero, both infinities and NaN in both places.
TEST(SequenceFileText, ExtremeLimitsReadBack) {
    const double values[] = {DBL_MAX, -DBL_MAX, DBL_MIN,   DBL_TRUE_MIN, -1e-310,
                             -0.0,    HUGE_VAL, -HUGE_VAL, NAN};
    TempDir dir;
    SeqHolder seq(TX_NewSequence());
    for (double v : values) {
        TX_AddTestNext(seq.id(), "", "", "", "", "", "", "", "");
        seq.rec()->currentStep->lowLimit = v;
        seq.rec()->currentStep->highLimit = -v;
    }
    const std::string path = dir.file("extreme.squ");
    ASSERT_EQ(TX_SaveSequenceFile(path.c_str(), seq.id()), 0);
    SeqHolder read;
    ASSERT_EQ(TX_LoadSequence(path.c_str(), read.out()), 0);
    // Every limit reads back, to the 16 significant digits the file keeps.
    EXPECT_EQ(StepsText(*read.rec()), StepsText(*seq.rec()));
    // The steps are compared as text above because NaN never equals itself. DBL_MAX needs its own
    // check: at 16 digits it prints as 1.797693134862316e+308, slightly above the largest double,
    // so a plain conversion would give infinity, yet the finite value has to come back.
    EXPECT_EQ(read.rec()->step(1)->lowLimit, DBL_MAX);
    // This value is subnormal, a range where C conversion functions may report a range error
    // although the result is usable, so such a report must not make the load fail.
    EXPECT_EQ(read.rec()->step(4)->lowLimit, DBL_TRUE_MIN);
}

// Pins the exact bytes the writer produces, then loads the golden file itself, so reader and
// writer are each held to the stored format and not merely to each other. Any change to
// BuildRichSequence or to the writer's layout also needs a new golden file.
TEST(SequenceFileText, MatchesTheGoldenFile) {
    TempDir dir;
    // The sequence is saved as plain cal.squ, so the name stored in the file does not depend on
    // the temporary folder, which would break the byte comparison.
    ScopedWorkingDir cwd(dir.path());
    SeqHolder built(TX_NewSequence());
    BuildRichSequence(built.id());
    std::string description;
    // Ten pieces of 21 characters give 210, the first total to reach 200; the cut below then
    // leaves exactly 200. The numbers make each piece different, so pieces joined in the wrong
    // order would be noticed.
    for (int i = 0; description.size() < 200; ++i)
        description += "Description piece " + std::to_string(i) + ". ";
    description.resize(200);
    built.rec()->description = description;
    ASSERT_EQ(TX_SaveSequenceFile("cal.squ", built.id()), 0);
    const std::string written = ReadFileBytes(dir.file("cal.squ"));
    EXPECT_EQ(written, ReadFileBytes(GoldenPath("sequence_rich.squ")));
    // The 200-byte description is stored in three pieces and reads back whole.
    EXPECT_NE(written.find("Description Line0003 = \""), std::string::npos);
    SeqHolder read;
    ASSERT_EQ(TX_LoadSequence(GoldenPath("sequence_rich.squ").c_str(), read.out()), 0);
    EXPECT_EQ(read.rec()->description, description);
    EXPECT_EQ(SequenceText(*read.rec()), SequenceText(*built.rec()));
}

// A text sequence file with the given [Sequence] keys and further sections.
std::string SequenceFile(const std::string &sequenceKeys, const std::string &sections) {
    return "[Sequence]\n" + sequenceKeys + "\n" + sections;
}

// The index counts from 0 and is padded to five digits: 0 gives [00000Test]. The extra keys may
// end with or without a line break, since one more is added after them.
std::string TestSection(int index, const std::string &name, const std::string &extra = "") {
    char head[40];
    std::snprintf(head, sizeof head, "[%05dTest]\n", index);
    return head + ("Name = \"" + name + "\"\n") + extra + "\n";
}

// One file text and the code that loading it must return. A case with a nonzero code passes
// nullptr as its check, because the loop stops before calling it; a case with code 0 needs a real
// function, as calling an empty std::function throws.
struct ReadCase {
    const char *what;
    std::string text;
    int code;
    std::function<void(const TXSequence &)> check; // on success
};

// Table of small files, each aimed at one rule of the reader. Unknown words and unresolved
// conditions are tolerated and the load returns 0, while malformed numbers, a missing or negative
// Size, too few step sections and too high a version make the whole load fail.
TEST(SequenceFileText, ReadCases) {
    const std::string one = "Size = 1\nVersion = 4";
    const ReadCase cases[] = {
        {"goto beside test reads as a goto",
         SequenceFile(one, "[00000Goto]\nTarget = \"\"\n\n" + TestSection(0, "T")), 0,
         [](const TXSequence &s) {
             // Index 0 has both a Goto and a Test section here. The Goto wins, and nothing of the
             // Test section, such as its name T, reaches the step.
             EXPECT_EQ(s.step(1)->kind, TX_STEP_GOTO);
             EXPECT_EQ(s.step(1)->name, "");
             EXPECT_EQ(s.step(1)->gotoTarget, -1); // goto sections have no name to match
         }},
        {"unknown words keep the defaults",
         SequenceFile("Size = 1\nLoad Mode = \"pre-load\"",
                      TestSection(0, "T",
                                  "Comparison type = \"gt\"\nRun mode = \"Skip\"\nPass action = \"STOP\"\n"
                                  "Load Mode = \"Dynamic-Load\"\nMaximum loops = 9")),
         0,
         [](const TXSequence &s) {
             // Preload is also the default of a new sequence, so this holds whether or not the
             // word is recognised; the step's Dynamic-Load below is the one that shows a word
             // being read.
             EXPECT_EQ(s.loadMode, TX_LOAD_PRELOAD);
             EXPECT_EQ(s.step(1)->compareType, TX_COMP_NONE);
             EXPECT_EQ(s.step(1)->runMode, TX_RUNMODE_NORMAL);
             // A word that is not recognised costs only its own key: the load mode and loop count
             // of the same step are still taken.
             EXPECT_EQ(s.step(1)->passAction, TX_ACTION_CONT);
             EXPECT_EQ(s.step(1)->loadMode, TX_LOAD_DYNAMIC);
             EXPECT_EQ(s.step(1)->maxLoops, 9);
             EXPECT_EQ(s.step(1)->failsSequence, 1); // missing number: default
         }},
        {"malformed IsSubsequence means a test",
         SequenceFile(one, TestSection(0, "T", "IsSubsequence = yes\nFunction = \"F\"")), 0,
         [](const TXSequence &s) {
             // Unlike Maximum loops = 5x further down, which fails the load, a malformed value of
             // this key simply counts as not set.
             EXPECT_EQ(s.step(1)->kind, TX_STEP_TEST);
             EXPECT_EQ(s.step(1)->function, "F");
         }},
        {"a subsequence gets no function",
         SequenceFile(one, TestSection(0, "S", "IsSubsequence = 1\nFunction = \"F\"")), 0,
         [](const TXSequence &s) {
             EXPECT_EQ(s.step(1)->kind, TX_STEP_SUBSEQ);
             // The Function key is present in the file but is dropped, because the step is a
             // subsequence.
             EXPECT_EQ(s.step(1)->function, "");
         }},
        {"report mode and lock keep their low 8 bits",
         SequenceFile("Size = 0", "[Report]\nFilename = \"r.txt\"\nMode = 257\nLock = 255\n"), 0,
         [](const TXSequence &s) {
             // 257 is 256 + 1, so its low byte is 1. The low byte of 255 has all bits set, which
             // is -1 as a signed 8-bit number.
             EXPECT_EQ(s.reportMode, 1);
             EXPECT_EQ(s.reportLock, -1);
             EXPECT_EQ(s.reportFile, "r.txt");
         }},
        {"no [Report] or [Database] keeps the defaults", SequenceFile("Size = 0\nVersion = 3", ""), 0,
         [](const TXSequence &s) {
             EXPECT_EQ(s.reportLock, 1);
             // Without a [Report] section the file name stays absent, whereas the missing
             // description below becomes a present, empty text. The two must not be treated alike.
             EXPECT_FALSE(s.reportFile.has_value());
             EXPECT_STREQ(s.dbInfo->dataSourceName, "DSN=Station_Samples");
             EXPECT_EQ(s.dbInfo->storeErrorCode, 1);
             EXPECT_EQ(s.description, ""); // a missing text is an empty text
         }},
        {"table names keep their backslashes",
         SequenceFile("Size = 0",
                      "[Database]\nData source name = \"DSN=a\\\\b\"\nSequence table name = \"a\\b\"\n"
                      "Test table name = \"T\\\\x\"\nSeparate database name = \"db\\n\"\n"),
         0,
         [](const TXSequence &s) {
             // Only the data source name is unescaped, so its two backslashes become one. The
             // table and database names are taken as they stand: T\\x keeps both backslashes, and
             // db\n stays a backslash and an n, not a line break.
             EXPECT_STREQ(s.dbInfo->dataSourceName, "DSN=a\\b");
             EXPECT_STREQ(s.dbInfo->sequenceTableName, "a\\b");
             EXPECT_STREQ(s.dbInfo->testTableName, "T\\\\x");
             EXPECT_STREQ(s.dbInfo->separateDatabaseName, "db\\n");
             EXPECT_EQ(s.dbInfo->storeDate, 1); // missing number: as it was
         }},
        {"a condition on an unknown step is left out, the others stay",
         SequenceFile("Size = 2", TestSection(0, "A") + TestSection(1, "B",
                                                                    "Preconditions-1 = \"ALL OF:\"\n"
                                                                    "Preconditions-1-1 = \"PASS A\"\n"
                                                                    "Preconditions-1-2 = \"FAIL Nobody\"\n"
                                                                    "Preconditions-1-3 = \"FAIL A\"\n"
                                                                    "Preconditions-2 = \"PASS Nobody\"\n")),
         0,
         [](const TXSequence &s) {
             // FAIL Nobody is dropped from inside the group and PASS Nobody from the top level,
             // without disturbing the order of the others.
             EXPECT_EQ(TreeText(s.preconditions[1].get()), "ALL(PASS A@0,FAIL A@0)");
             // The load returns 0, so this text is what tells that a condition was dropped.
             EXPECT_STREQ(TX_GetErrorString(TX_ERR_PRECOND_TARGET),
                          "Cannot find test or subsequence Nobody which is used by a preconditon.");
         }},
        {"PASS with no name names the unnamed step",
         SequenceFile("Size = 2", TestSection(0, "") + TestSection(1, "B",
                                                                   "Preconditions-1 = \"FAIL\"\n"
                                                                   "Preconditions-2 = \"PASS \"")),
         0, [](const TXSequence &s) { EXPECT_EQ(TreeText(s.preconditions[1].get()), "FAIL @0,PASS @0"); }},
        {"a value that is neither group nor condition is skipped",
         SequenceFile(one,
                      TestSection(0, "A", "Preconditions-1 = \"MAYBE A\"\nPreconditions-2 = \"PASS A\"")),
         0, [](const TXSequence &s) { EXPECT_EQ(TreeText(s.preconditions[0].get()), "PASS A@0"); }},
        {"a list ends at its first gap",
         SequenceFile(one, TestSection(0, "A", "Preconditions-2 = \"PASS A\"")), 0,
         [](const TXSequence &s) { EXPECT_EQ(s.preconditions[0], nullptr); }},
        {"version 5", SequenceFile("Size = 0\nVersion = 5", ""), TX_ERR_FILE_VERSION, nullptr},
        {"version compared as 16 bits", SequenceFile("Size = 0\nVersion = 65541", ""), TX_ERR_FILE_VERSION,
         nullptr},
        {"no [Sequence]", "[Steps]\nSize = 1\n", TX_ERR_SECTION_MISSING, nullptr},
        {"Size beyond the step sections", SequenceFile("Size = 3", TestSection(0, "A") + TestSection(1, "B")),
         TX_ERR_NO_STEP_AT, nullptr},
        {"huge Size", SequenceFile("Size = 2147483647", TestSection(0, "A")), TX_ERR_NO_STEP_AT, nullptr},
        {"negative Size", SequenceFile("Size = -1", ""), TX_ERR_READ_FILE, nullptr},
        {"no Size", SequenceFile("Version = 4", ""), TX_ERR_READ_FILE, nullptr},
        {"malformed number", SequenceFile(one, TestSection(0, "A", "Maximum loops = 5x")), TX_ERR_TOOLBOX,
         nullptr},
        {"malformed limit", SequenceFile(one, TestSection(0, "A", "Comparison Low limit = 12 volts")),
         TX_ERR_TOOLBOX, nullptr},
    };
    TempDir dir;
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one file name, each overwriting the last. The holder below unloads its
        // sequence at the end of every pass, so none stays loaded when the next case loads the
        // same path.
        const std::string path = dir.file("case.squ");
        WriteFileBytes(path, c.text);
        const int before = LoadedCount();
        // Starts at 123 so that the check for -1 shows that the failed load itself reset the id.
        SeqHolder seq(123);
        EXPECT_EQ(TX_LoadSequence(path.c_str(), seq.out()), c.code);
        if (c.code != 0) {
            EXPECT_EQ(seq.id(), -1);
            EXPECT_EQ(LoadedCount(), before); // nothing half-read stays loaded
            // There is no sequence to look at after a failure, and the check is empty.
            continue;
        }
        ASSERT_NE(seq.rec(), nullptr);
        c.check(*seq.rec());
    }
}

// The text behind an error code carries details of the failure, such as the file name or the
// version found, so each one is read straight after the load that caused it.
TEST(SequenceFileText, FailuresNameTheirCause) {
    TempDir dir;
    SeqHolder seq;
    EXPECT_EQ(TX_LoadSequence(nullptr, seq.out()), TX_ERR_ILLEGAL_POINTER);
    EXPECT_EQ(TX_LoadSequence(dir.file("missing.squ").c_str(), seq.out()), TX_ERR_TOOLBOX);
    EXPECT_STREQ(TX_GetErrorString(TX_ERR_TOOLBOX), "Could Not Open File For Reading");

    const std::string notASequence = dir.file("notes.txt");
    WriteFileBytes(notASequence, "just some text\n");
    // A file without any section opens and reads without error; it is refused only because
    // [Sequence] is not there.
    EXPECT_EQ(TX_LoadSequence(notASequence.c_str(), seq.out()), TX_ERR_SECTION_MISSING);
    EXPECT_EQ(TX_GetErrorString(TX_ERR_SECTION_MISSING),
              "Section [Sequence]missing from sequence file " + notASequence);

    const std::string v5 = dir.file("v5.squ");
    WriteFileBytes(v5, SequenceFile("Size = 0\nVersion = 5", ""));
    EXPECT_EQ(TX_LoadSequence(v5.c_str(), seq.out()), TX_ERR_FILE_VERSION);
    EXPECT_STREQ(TX_GetErrorString(TX_ERR_FILE_VERSION),
                 "File version (5) is greater than current version (4).");
    EXPECT_EQ(seq.id(), -1);
}

TEST(SequenceFileText, SecondLoadSharesTheSequence) {
    TempDir dir;
    const std::string path = dir.file("shared.squ");
    // The file names itself by the very path used to load it. Loaded sequences are matched by
    // exact file name, so the two texts have to be equal.
    WriteFileBytes(path, SequenceFile("Size = 1\nFilename = \"" + path + "\"", TestSection(0, "A")));
    SeqHolder first;
    ASSERT_EQ(TX_LoadSequence(path.c_str(), first.out()), 0);
    // The new content has no [Sequence] section, so reading it would fail. The 0 returned by the
    // second load therefore shows that the loaded sequence was used.
    WriteFileBytes(path, "changed on disk\n"); // not read again
    // Starts at a value that is no valid id, so the comparison below proves the second load stored
    // one.
    int second = -5;
    EXPECT_EQ(TX_LoadSequence(path.c_str(), &second), 0);
    EXPECT_EQ(second, first.id());
    EXPECT_EQ(first.rec()->loadCount, 2);
    EXPECT_EQ(first.rec()->stepCount(), 1);
}

// Precondition lists as they appear in a file, built from nested groups.
std::string NestedGroups(int depth) {
    // Each level lengthens the key by -1, and the last holds the condition. Depth 3 gives
    // Preconditions-1 and Preconditions-1-1 as ANY OF groups and Preconditions-1-1-1 as PASS A.
    std::string items, key = "Preconditions";
    for (int level = 1; level <= depth; ++level) {
        key += "-1";
        items += key + " = \"" + (level == depth ? "PASS A" : "ANY OF:") + "\"\n";
    }
    return items;
}

// Fixes the limit from both sides: 64 levels load and 65 are refused, by the reader as well as by
// the writer.
TEST(SequenceFileText, PreconditionNestingIsLimited) {
    TempDir dir;
    const std::string path = dir.file("deep.squ");
    WriteFileBytes(path, SequenceFile("Size = 1", TestSection(0, "A", NestedGroups(64))));
    SeqHolder ok;
    ASSERT_EQ(TX_LoadSequence(path.c_str(), ok.out()), 0);
    EXPECT_NE(TreeText(ok.rec()->preconditions[0].get()).find("PASS A@0"), std::string::npos);

    const std::string deeper = dir.file("deeper.squ");
    WriteFileBytes(deeper, SequenceFile("Size = 1", TestSection(0, "A", NestedGroups(65))));
    SeqHolder refused;
    EXPECT_EQ(TX_LoadSequence(deeper.c_str(), refused.out()), TX_ERR_READ_FILE);
    EXPECT_EQ(refused.id(), -1);

    // The writer refuses what the reader would refuse: the condition at level 64 becomes a group
    // with a member at level 65.
    PCNode *deepest = ok.rec()->preconditions[0].get();
    // Every group holds a single member, so following the first child always ends at the condition
    // on level 64.
    while (deepest->child)
        deepest = deepest->child.get();
    deepest->type = PC_ANY_OF;
    deepest->child = std::make_unique<PCNode>();
    deepest->child->type = PC_CONDITION;
    EXPECT_EQ(TX_SaveSequenceFile(dir.file("out.squ").c_str(), ok.id()), TX_ERR_INVALID_PARAM);
    // The refusal comes without an output file being left behind, not even a partial one.
    EXPECT_FALSE(fs::exists(dir.file("out.squ")));
}

TEST(SequenceFileText, EmptyNodesTakeNoNumberAndNamesFollowTheSteps) {
    TempDir dir;
    SeqHolder seq(TX_NewSequence());
    TX_AddTestNext(seq.id(), "A", "", "m.so", "A", "", "", "", "");
    TX_AddTestNext(seq.id(), "B", "", "m.so", "B", "", "", "", "");
    TX_AddTestNext(seq.id(), "", "", "", "", "", "", "", "");
    TXSequence &s = *seq.rec();
    s.step(3)->kind = TX_STEP_GOTO;
    s.step(3)->gotoTarget = 0;
    // [EMPTY, PASS A, ALL OF (EMPTY, FAIL B)] on step 2.
    auto top = std::make_unique<PCNode>();
    // The node in top and the first child of the group below keep their default type; these are
    // the two empty nodes.
    top->next = std::make_unique<PCNode>();
    top->next->type = PC_CONDITION;
    // A stale name on purpose: the writer must take the name from the step at stepIndex and not
    // from the node.
    top->next->name = "old name of A";
    top->next->stepIndex = 0;
    top->next->next = std::make_unique<PCNode>();
    top->next->next->type = PC_ALL_OF;
    top->next->next->child = std::make_unique<PCNode>();
    top->next->next->child->next = std::make_unique<PCNode>();
    top->next->next->child->next->type = PC_CONDITION;
    top->next->next->child->next->required = 0;
    top->next->next->child->next->stepIndex = 1;
    s.preconditions.resize(3);
    s.preconditions[1] = std::move(top);
    // Renamed after the tree and the goto were set up. Both refer to the step by index, so the new
    // name has to appear in both places.
    s.step(1)->name = "Renamed";

    const std::string path = dir.file("gaps.squ");
    ASSERT_EQ(TX_SaveSequenceFile(path.c_str(), seq.id()), 0);
    const std::string text = ReadFileBytes(path);
    // Empty nodes are skipped before counting, so PASS is number 1 although it stands second in
    // the list, and FAIL B is 2-1 although it is the second member of its group. The writer ends
    // lines with CR LF, while the hand-written files above use a bare LF and load as well.
    EXPECT_NE(text.find("Preconditions-1 = \"PASS Renamed\"\r\n"
                        "Preconditions-2 = \"ALL OF:\"\r\n"
                        "Preconditions-2-1 = \"FAIL B\"\r\n"),
              std::string::npos)
        << text;
    // Section numbers count from 0, so the third step is 00002. The target is stored by name and
    // turned back into index 0 on loading.
    EXPECT_NE(text.find("[00002Goto]\r\nTarget = \"Renamed\"\r\n"), std::string::npos) << text;

    SeqHolder read;
    ASSERT_EQ(TX_LoadSequence(path.c_str(), read.out()), 0);
    EXPECT_EQ(TreeText(read.rec()->preconditions[1].get()), "PASS Renamed@0,ALL(FAIL B@1)");
    EXPECT_EQ(read.rec()->step(3)->gotoTarget, 0);
}

// Each failing save must leave the modified flag at 1, since clearing it would make unsaved
// changes look saved.
TEST(SequenceFileText, SaveFailuresLeaveTheFileAndTheFlag) {
    TempDir dir;
    SeqHolder seq(TX_NewSequence());
    BuildRichSequence(seq.id());
    seq.rec()->modified = 1;
    EXPECT_EQ(TX_SaveSequenceFile(nullptr, seq.id()), TX_ERR_ILLEGAL_POINTER);
    EXPECT_EQ(TX_SaveSequenceFile(dir.file("x.squ").c_str(), 987654), TX_ERR_NO_SEQUENCE);

    // A folder that cannot be written: the old file stays.
    const fs::path locked = dir.path() / "locked";
    fs::create_directory(locked);
    const std::string target = (locked / "seq.squ").string();
    WriteFileBytes(target, "old contents");
    // Read and search rights without write: no file can be created or replaced in the folder,
    // though the existing file could still be opened and overwritten in place. The save must fail
    // here, so it has to depend on writing to the folder.
    ASSERT_EQ(chmod(locked.c_str(), 0500), 0);
    if (geteuid() != 0) { // root writes anywhere
        EXPECT_EQ(TX_SaveSequenceFile(target.c_str(), seq.id()), TX_ERR_TOOLBOX);
        EXPECT_EQ(ReadFileBytes(target), "old contents");
        EXPECT_EQ(seq.rec()->modified, 1);
    }
    // Gives the rights back so that the folder's contents can be deleted. The EXPECT checks above
    // do not leave the test when they fail, so this line is still reached.
    chmod(locked.c_str(), 0700);
    // A folder that does not exist.
    EXPECT_EQ(TX_SaveSequenceFile(dir.file("none/seq.squ").c_str(), seq.id()), TX_ERR_TOOLBOX);
    EXPECT_EQ(seq.rec()->modified, 1);

    // A raw text with a line break would split its line: refused, nothing written.
    seq.rec()->reportFile = "C:\\a\nb.txt";
    EXPECT_EQ(TX_SaveSequenceFile(dir.file("broken.squ").c_str(), seq.id()), TX_ERR_TOOLBOX);
    EXPECT_FALSE(fs::exists(dir.file("broken.squ")));
    EXPECT_EQ(seq.rec()->modified, 1);
}

} // namespace
