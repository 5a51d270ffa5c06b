// The INI text form: golden files, line classification, multi-line items and escaping.
#include "ini_test_util.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

using namespace initest;
using testsupport::ReadFileBytes;

namespace {

// Golden files lie beside this source.
std::string Golden(const std::string &name) {
    return (std::filesystem::path(GOLDEN_DIR) / name).string();
}

// The repeating 0 to 9 pattern makes a lost, doubled or swapped piece visible, which a run of one
// letter could hide.
std::string Digits(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>('0' + i % 10);
    return s;
}

void PutBasic(IniText ini) {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(Ini_PutInt(ini, "Sequence", "Size", 3), 0);
    Ini_PutInt(ini, "Sequence", "Negative", -7);
    Ini_PutUInt(ini, "Sequence", "Unsigned", 4294967295u);
    // One third has no short decimal form. The test reads it back and compares with ==, so the
    // text must carry enough digits to restore the same double.
    Ini_PutDouble(ini, "Sequence", "Third", 1.0 / 3.0);
    Ini_PutDouble(ini, "Sequence", "Tenth", 0.1);
    Ini_PutDouble(ini, "Sequence", "Big", 1e16);
    Ini_PutDouble(ini, "Sequence", "Edge", 1e15);
    Ini_PutDouble(ini, "Sequence", "Small", 1e-5);
    Ini_PutDouble(ini, "Sequence", "Smallish", 1.5e-4);
    Ini_PutDouble(ini, "Sequence", "Whole", 100.0);
    Ini_PutBoolean(ini, "Sequence", "Flag", 5);
    Ini_PutBoolean(ini, "Sequence", "Off", 0);
    // The space after \x7f matters: a hex escape takes in every hex digit that follows, so an e
    // directly behind it would become part of the number.
    Ini_PutString(ini, "Sequence", "Escaped", "Tab\there \"q\" back\\slash\x01\r\n\x7f end");
    Ini_PutRawString(ini, "Sequence", "Raw", "C:\\ATE\\Load.seq");
    // A null string is stored as an empty value. The item still exists and is found again after
    // reading.
    Ini_PutString(ini, "Sequence", "Empty", nullptr);
    // The lengths sit at the edges of the 80-byte piece: 80 fills one, 81 is one byte over, and
    // 161 is 80 + 80 + 1 and needs three pieces.
    Ini_PutString(ini, "Long", "Exact", std::string(80, 'a').c_str());
    Ini_PutString(ini, "Long", "Over", std::string(81, 'b').c_str());
    Ini_PutRawString(ini, "Long", "Three", Digits(161).c_str());
}

TEST(IniText, WritesGoldenFileAndReadsItBack) {
    testsupport::TempDir dir;
    auto ini = MakeIni();
    PutBasic(ini.get());
    std::string path = dir.file("basic.ini");
    ASSERT_EQ(Ini_WriteToFile(ini.get(), path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(Golden("ini_basic.ini")));

    auto back = MakeIni();
    ASSERT_EQ(Ini_ReadFromFile(back.get(), path.c_str()), 0);
    EXPECT_EQ(Dump(back.get()), Dump(ini.get()));
    char *text = nullptr;
    ASSERT_EQ(Ini_GetPointerToString(back.get(), "Sequence", "Escaped", &text), 1);
    EXPECT_STREQ(text, "Tab\there \"q\" back\\slash\x01\r\n\x7f end");
    ASSERT_EQ(Ini_GetPointerToString(back.get(), "Sequence", "Empty", &text), 1);
    EXPECT_STREQ(text, "");
    ASSERT_EQ(Ini_GetPointerToRawString(back.get(), "Long", "Three", &text), 1);
    EXPECT_EQ(std::string(text), Digits(161));
    // Reading joins the pieces under the plain tag Three, so the numbered tags of the file must
    // not remain as items.
    EXPECT_EQ(Ini_ItemExists(back.get(), "Long", "Three Line0001"), 0);
    double third = 0;
    ASSERT_EQ(Ini_GetDouble(back.get(), "Sequence", "Third", &third), 1);
    EXPECT_EQ(third, 1.0 / 3.0);
}

TEST(IniText, SortedObjectWritesInNameOrder) {
    auto ini = MakeIni(1);
    // Sections and items are put out of order here, so the output matches the golden file only if
    // the object sorts them.
    Ini_PutInt(ini.get(), "Sequence", "Version", 4);
    Ini_PutInt(ini.get(), "Sequence", "Size", 2);
    Ini_PutInt(ini.get(), "Report", "Mode", 0);
    Ini_PutInt(ini.get(), "Report", "Lock", 1);
    Ini_PutString(ini.get(), "00001Goto", "Target", "Level check");
    Ini_PutString(ini.get(), "00000Test", "Name", "Level check");
    Ini_PutDouble(ini.get(), "00000Test", "Comparison Low limit", -1.5);
    Ini_PutInt(ini.get(), "Database", "Database active", 0);
    EXPECT_EQ(WriteToString(ini.get()), ReadFileBytes(Golden("ini_sorted.ini")));
}

TEST(IniText, CommentsSurviveAReadAndAWrite) {
    auto ini = MakeIni();
    ASSERT_EQ(Ini_ReadFromFile(ini.get(), Golden("ini_comments_in.ini").c_str()), 0);
    // Input and expected output are separate files because the first write may change the layout.
    // After that the text must be stable, which the second round checks.
    EXPECT_EQ(WriteToString(ini.get()), ReadFileBytes(Golden("ini_comments_out.ini")));
    // Written text reads back to the same text.
    auto again = MakeIni();
    ASSERT_EQ(ReadFromString(again.get(), WriteToString(ini.get())), 0);
    EXPECT_EQ(WriteToString(again.get()), WriteToString(ini.get()));
}

// The leading [S] gives each case a section to land in; without one, items would be dropped and
// prove nothing.
struct ClassifyCase {
    const char *name;
    std::string text; // read after a "[S]" line
    std::string dump;
};

TEST(IniText, ClassifiesLines) {
    // "a = " takes 4 bytes and the value 250, which makes 254. A line keeps 255 bytes, so exactly
    // one byte of the tail, the t, survives in the last case.
    const std::string longValue = std::string(250, 'v');
    const ClassifyCase cases[] = {
        {"plain item", "a=1\n", "[S]a=1;"},
        {"blanks around tag and value", "  a   =   1  \n", "[S]a=1;"},
        {"tag and separator only", "a =   \n", "[S]"},
        {"separator without tag", " = 5\n", "[S]"},
        {"two separators split at the first", "a = b = c\n", "[S]a=b = c;"},
        {"quoted value", "a = \"x\"\n", "[S]a=x;"},
        {"single double quote stays", "a = \"\n", "[S]a=\";"},
        {"empty quotes give an empty value", "a = \"\"\n", "[S]a=;"},
        {"escapes are not undone on reading", "a = \"x\\ty\"\n", "[S]a=x\\ty;"},
        {"comment line", "; a = 1\n", "[S]"},
        {"indented comment", "   ;a=1\n", "[S]"},
        {"line without separator", "just text\n", "[S]"},
        {"section name trimmed", "[  T  ]\nb=2\n", "[S][T]b=2;"},
        {"last closing bracket ends the name", "[T]]\nb=2\n", "[S][T]]b=2;"},
        {"text after the bracket: items stay in the section before", "[T] x\nb=2\n", "[S]b=2;"},
        {"empty section name", "[ ]\nb=2\n", "[S]b=2;"},
        {"section without closing bracket is no item", "[T=1\n", "[S]"},
        {"300-byte line cut to 255 bytes", "a = " + longValue + "tail-is-dropped-beyond-255\n",
         "[S]a=" + longValue + std::string(1, 't') + ";"},
    };
    for (const auto &c : cases) {
        auto ini = MakeIni();
        // A line that is neither section, item nor comment is skipped without an error, so every
        // case must return 0.
        ASSERT_EQ(ReadFromString(ini.get(), "[S]\n" + c.text), 0) << c.name;
        EXPECT_EQ(Dump(ini.get()), c.dump) << c.name;
    }
}

TEST(IniText, ItemsBeforeTheFirstSectionAreDropped) {
    auto ini = MakeIni();
    // A comment belongs to the item after it. The note stands before b, and b comes before any
    // section, so both are dropped.
    ASSERT_EQ(ReadFromString(ini.get(), "a=1\n; note\nb=2\n[S]\nc=3\n"), 0);
    EXPECT_EQ(Dump(ini.get()), "[S]c=3;");
    EXPECT_EQ(WriteToString(ini.get()), "[S]\r\nc = 3\r\n\r\n"); // the comment went with b
}

TEST(IniText, QuotedFlagComesFromTheFile) {
    auto ini = MakeIni();
    ReadFromString(ini.get(), "[S]\nq=\"5\"\nu=5\n");
    // Dump leaves out quotes, so only the written text can show that q keeps them and u stays
    // bare.
    EXPECT_EQ(WriteToString(ini.get()), "[S]\r\nq = \"5\"\r\nu = 5\r\n\r\n");
}

TEST(IniText, LinesAreNumberedFromOne) {
    auto ini = MakeIni();
    ReadFromString(ini.get(), "\r\n[S]\r\n\r\na=1\r\n");
    ASSERT_EQ(Ini_ItemExists(ini.get(), "S", "a"), 1);
    // The leading CR is lost as a pair half; the LF then ends an empty first line.
    EXPECT_EQ(Ini_LineOfLastAccess(ini.get()), 4);
}

TEST(IniText, SectionFilterSkipsSectionsAndTheirItems) {
    auto ini = MakeIni();
    static std::string skip = "Skip";
    // Only a lambda without captures converts to a plain function pointer, so the name to skip
    // travels through the data pointer. That pointer is used later, during the read, and must
    // still be valid then. Returning 0 skips the section and its items up to the next section
    // line.
    Ini_SetSectionFilter(
        ini.get(),
        [](IniText, void *data, const char *name) -> int {
            return std::string(name) != *(std::string *)data;
        },
        &skip);
    ReadFromString(ini.get(), "[Keep]\na=1\n[Skip]\nb=2\n[Keep2]\nc=3\n");
    EXPECT_EQ(Dump(ini.get()), "[Keep]a=1;[Keep2]c=3;");
}

struct JoinCase {
    const char *name;
    std::string text;
    std::string dump;
};

TEST(IniText, JoinsMultiLineItems) {
    // A run starts at a piece numbered 1 and takes in the numbered pieces that follow, whatever
    // their base name. Numbers need not be consecutive: 1 followed by 2147483647 still joins. A
    // plain item, or a new piece numbered 1, ends the run.
    const JoinCase cases[] = {
        {"run of three", "A Line0001=x\nA Line0002=y\nA Line0003=z\n", "A=xyz;"},
        {"base names of later pieces are not compared", "A Line0001=x\nB Line0002=y\n", "A=xy;"},
        {"a piece numbered 1 starts a new run", "A Line0001=x\nB Line0001=y\nB Line0002=z\n", "A=x;B=yz;"},
        {"a piece without run start stays", "A Line0002=x\n", "A Line0002=x;"},
        {"a plain item ends the run", "A Line0001=x\nB=1\nA Line0002=y\n", "A=x;B=1;A Line0002=y;"},
        {"no digits is no piece", "A Line=x\n", "A Line=x;"},
        {"letters after the digits", "A Line0001x=x\nA Line0002=y\n", "A Line0001x=x;A Line0002=y;"},
        {"number beyond int32 is no piece", "A Line0001=x\nA Line2147483648=y\n", "A=x;A Line2147483648=y;"},
        {"largest int32 number joins", "A Line0001=x\nA Line2147483647=y\n", "A=xy;"},
        {"first occurrence of the infix counts", "A Line Line0001=x\n", "A Line Line0001=x;"},
        {"blanks before the infix are not part of the name", "A  Line0001=x\nA  Line0002=y\n", "A=xy;"},
    };
    for (const auto &c : cases) {
        auto ini = MakeIni();
        ReadFromString(ini.get(), "[S]\n" + c.text);
        EXPECT_EQ(Dump(ini.get()), "[S]" + c.dump) << c.name;
        char *tag = nullptr;
        // The lookup uses the name the object reports, so a joined name that still had blanks or
        // digits from its pieces would show up here.
        ASSERT_EQ(Ini_NthItemName(ini.get(), "S", 1, &tag), 1) << c.name;
        EXPECT_EQ(Ini_ItemExists(ini.get(), "S", tag), 1) << c.name << ": the joined name is found again";
    }
}

TEST(IniText, ReadingTwiceKeepsBothCopiesAndFindsTheFirst) {
    auto ini = MakeIni();
    ReadFromString(ini.get(), "[S]\na=1\n");
    // Reading appends a new section even when one of that name exists, unlike putting, which adds
    // to the existing one. Lookups ignore case and outer blanks and stop at the first match, so a
    // is 1.
    ReadFromString(ini.get(), "[S]\na=2\n");
    EXPECT_EQ(Ini_NumberOfSections(ini.get()), 2);
    int a = 0;
    EXPECT_EQ(Ini_GetInt(ini.get(), "s", " A ", &a), 1);
    EXPECT_EQ(a, 1);
}

TEST(IniText, ReadIntoSortedObjectSortsAndRebuildsIndexes) {
    auto ini = MakeIni(1);
    // The index exists before the read. If reading did not renew it, the lookup of Z below would
    // search an index without the new items. Sorting ignores case, so A comes before b.
    ASSERT_EQ(Ini_SortInternally(ini.get()), 0);
    ReadFromString(ini.get(), "[b]\nz=1\ny=2\n[A]\nx=3\n");
    EXPECT_EQ(Dump(ini.get()), "[A]x=3;[b]y=2;z=1;");
    int z = 0;
    EXPECT_EQ(Ini_GetInt(ini.get(), "B", "Z", &z), 1);
    EXPECT_EQ(z, 1);
}

TEST(IniText, SplitsLongValuesWithoutCuttingAMultiByteCharacter) {
    auto ini = MakeIni();
    // The 80-byte limit would fall between the two bytes of é. The first piece therefore ends
    // after 79 bytes, and é moves whole into the second. The b is a separate literal because it
    // would otherwise count as a hex digit of \xA9.
    std::string value = std::string(79, 'a') + "\xC3\xA9" + "b"; // 82 bytes, é at bytes 80 and 81
    Ini_PutRawString(ini.get(), "S", "t", value.c_str());
    EXPECT_EQ(WriteToString(ini.get()), "[S]\r\nt Line0001 = \"" + std::string(79, 'a') +
                                            "\"\r\nt Line0002 = \"\xC3\xA9" + "b\"\r\n\r\n");
    // A byte that is no complete character is cut like any other.
    auto lone = MakeIni();
    // The b after \xC3 is no continuation byte, so there is no character to keep whole and the
    // first piece takes the full 80 bytes.
    std::string loose = std::string(79, 'a') + "\xC3" + "bb";
    Ini_PutRawString(lone.get(), "S", "t", loose.c_str());
    EXPECT_NE(WriteToString(lone.get()).find("t Line0001 = \"" + std::string(79, 'a') + "\xC3\""),
              std::string::npos);
}

struct EscapeCase {
    const char *stored;
    const char *unescaped;
};

TEST(IniText, UnescapesStoredText) {
    // \x needs two hex digits. With fewer, as in \xg1 or \x4, only the backslash goes, as it does
    // for an unknown escape such as \q. A backslash at the very end is dropped.
    const EscapeCase cases[] = {
        {"a\\tb\\nc\\rd", "a\tb\nc\rd"},
        {"\\x41\\x4a\\x4A", "AJJ"},
        {"\\q\\\\\\\"", "q\\\""},
        {"end\\", "end"},
        {"\\xg1", "xg1"},
        {"\\x4", "x4"},
        {"\xC3\xA9\\x41", "\xC3\xA9"
                          "A"},
    };
    for (const auto &c : cases) {
        auto ini = MakeIni();
        // The raw put stores the text as given. Ini_PutString would escape the backslashes once
        // more, and the getter would merely undo that.
        Ini_PutRawString(ini.get(), "S", "t", c.stored);
        char *text = nullptr;
        ASSERT_EQ(Ini_GetPointerToString(ini.get(), "S", "t", &text), 1);
        EXPECT_STREQ(text, c.unescaped) << c.stored;
    }
}

TEST(IniText, GenericWriterStopsAtThePuttersError) {
    auto ini = MakeIni();
    Ini_PutInt(ini.get(), "S", "a", 1);
    Ini_PutInt(ini.get(), "T", "b", 1);
    int calls = 0;
    // Section S takes three lines: its header, the item and the empty line after it. The third
    // call fails, so T is never reached, and the count of 3 proves that no call follows the error.
    int status = Ini_WriteGeneric(
        ini.get(),
        [](void *d, const char *) {
            int &n = *static_cast<int *>(d);
            return ++n == 3 ? -93 : 0;
        },
        &calls);
    EXPECT_EQ(status, -93);
    EXPECT_EQ(calls, 3);
}

TEST(IniText, ReadFailureKeepsWhatWasRead) {
    auto ini = MakeIni();
    // The first 8 bytes hold the section and a=1, and the blanks fill the rest of the first block
    // of at most 2048 bytes. The second block fails, so b=2 is never delivered.
    MemorySource memory{"[S]\na=1\n" + std::string(3000, ' ') + "\nb=2\n"};
    memory.chunk = 2048;
    memory.failAfter = 1;
    LineFile reader = LineFile_New(ReadMemory, &memory);
    int status = Ini_ReadGeneric(
        ini.get(),
        [](void *src, char *buf, int max, int *eof, int *line) {
            // The reader's status is passed on unchanged, which is how -5002 gets out through
            // Ini_ReadGeneric.
            int s = LineFile_Read(static_cast<LineFile>(src), buf, max, nullptr, eof);
            *line = LineFile_NumLinesRead(static_cast<LineFile>(src));
            return s;
        },
        reader);
    LineFile_Dispose(reader);
    EXPECT_EQ(status, -5002);
    EXPECT_EQ(Dump(ini.get()), "[S]a=1;");
}

} // namespace
