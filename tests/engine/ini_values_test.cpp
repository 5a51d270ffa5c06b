// Putting and getting values: conversions, lookups, structure and copies.
#include "ini_test_util.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

using namespace initest;

namespace {

// An object holding one raw value under [S] v.
IniPtr WithValue(const char *value) {
    // The raw put accepts malformed numbers as they are, so the tables can test what the getters
    // do with them. Called inside an expression, the returned object lives until that whole
    // expression ends, long enough for the getter.
    auto ini = MakeIni();
    Ini_PutRawString(ini.get(), "S", "v", value);
    return ini;
}

// A value that no case yields, so finding it afterwards proves the getter did not write to its
// output.
constexpr int kUnchanged = 4242;

struct IntCase {
    const char *value;
    int status;
    int result;
};

TEST(IniValues, GetIntTable) {
    // Status 1 means found and converted, 0 missing or blank, and -5021 not a number in range.
    // Both int limits pass, and one step beyond each fails without storing a clamped value.
    const IntCase cases[] = {
        {" -7 ", 1, -7},
        {"+5", 1, 5},
        {"2147483647", 1, INT_MAX},
        {"-2147483648", 1, INT_MIN},
        {"2147483648", -5021, kUnchanged},
        {"-2147483649", -5021, kUnchanged},
        {"12ab", -5021, kUnchanged},
        {"+-5", -5021, kUnchanged},
        {"1 2", -5021, kUnchanged},
        {"-", -5021, kUnchanged},
        {"1.5", -5021, kUnchanged},
        {"   ", 0, kUnchanged},
        {"", 0, kUnchanged},
    };
    for (const auto &c : cases) {
        int out = kUnchanged;
        EXPECT_EQ(Ini_GetInt(WithValue(c.value).get(), "S", "v", &out), c.status) << c.value;
        EXPECT_EQ(out, c.result) << c.value;
    }
    int out = kUnchanged;
    // A missing item and a missing section give the same 0 as a blank value, so callers cannot
    // tell these apart by status.
    EXPECT_EQ(Ini_GetInt(WithValue("1").get(), "S", "missing", &out), 0);
    EXPECT_EQ(Ini_GetInt(WithValue("1").get(), "Missing", "v", &out), 0);
    EXPECT_EQ(out, kUnchanged);
}

TEST(IniValues, GetUIntTable) {
    const struct {
        const char *value;
        int status;
        unsigned result;
    } cases[] = {
        {"4294967295", 1, 4294967295u},
        {" +3 ", 1, 3u},
        {"4294967296", -5022, 7u},
        {"-1", -5022, 7u},
        {"x", -5022, 7u},
    };
    // "-1" must be refused and not wrap round to 4294967295, as a plain C conversion would let it.
    // The 7 shows that failures leave the output alone.
    for (const auto &c : cases) {
        unsigned out = 7;
        EXPECT_EQ(Ini_GetUInt(WithValue(c.value).get(), "S", "v", &out), c.status) << c.value;
        EXPECT_EQ(out, c.result) << c.value;
    }
}

TEST(IniValues, Get64BitTables) {
    long long s = 0;
    EXPECT_EQ(Ini_GetInt64(WithValue("-9223372036854775808").get(), "S", "v", &s), 1);
    EXPECT_EQ(s, LLONG_MIN);
    // Unlike the 32-bit getters, this one writes its output even on failure: the limit LLONG_MAX
    // on overflow, and 12 for "12x", where the conversion stopped at the x.
    EXPECT_EQ(Ini_GetInt64(WithValue("9223372036854775808").get(), "S", "v", &s), -5021);
    EXPECT_EQ(s, LLONG_MAX); // what the conversion produced
    EXPECT_EQ(Ini_GetInt64(WithValue("12x").get(), "S", "v", &s), -5021);
    EXPECT_EQ(s, 12);
    unsigned long long u = 0;
    EXPECT_EQ(Ini_GetUInt64(WithValue("18446744073709551615").get(), "S", "v", &u), 1);
    EXPECT_EQ(u, ULLONG_MAX);
    EXPECT_EQ(Ini_GetUInt64(WithValue("-1").get(), "S", "v", &u), -5022);
    // The variable held ULLONG_MAX before the call, so the 0 was written by the failing getter.
    EXPECT_EQ(u, 0u);
}

TEST(IniValues, GetDoubleTable) {
    const struct {
        const char *value;
        int status;
        double result;
    } cases[] = {
        {"inf", 1, HUGE_VAL},  {"+Inf", 1, HUGE_VAL}, {"-INF", 1, -HUGE_VAL},     {"1.5", 1, 1.5},
        {" 2.5e3", 1, 2500.0}, {"-0.125", 1, -0.125}, {"1e999", -5023, HUGE_VAL}, {"12abc", -5023, 12.0},
        {"0x10", -5023, 0.0},  {"1,5", -5023, 1.0},
    };
    for (const auto &c : cases) {
        // No case expects 99, so a getter that left the output alone would fail on every row. On
        // error it stores the part it could read: 12 for "12abc", 0 for "0x10" because hex is not
        // accepted, and 1 for "1,5". "1e999" overflows to infinity.
        double out = 99.0;
        EXPECT_EQ(Ini_GetDouble(WithValue(c.value).get(), "S", "v", &out), c.status) << c.value;
        EXPECT_EQ(out, c.result) << c.value;
    }
}

TEST(IniValues, GetBooleanTable) {
    const struct {
        const char *value;
        int status;
        int result;
    } cases[] = {{"True", 1, 1}, {"FALSE", 1, 0}, {"true", 1, 1}, {"yes", -5024, 9}, {"1", -5024, 9}};
    // Case does not matter, but only the two words count: "yes" and "1" are errors and leave the 9
    // in place.
    for (const auto &c : cases) {
        int out = 9;
        EXPECT_EQ(Ini_GetBoolean(WithValue(c.value).get(), "S", "v", &out), c.status) << c.value;
        EXPECT_EQ(out, c.result) << c.value;
    }
}

// A locale with a decimal comma: an installed one, or one built into a temporary folder.
bool UseCommaLocale(const testsupport::TempDir &dir) {
    // setlocale returns null and changes nothing when the locale is not installed.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        return true;
    std::string target = dir.file("de_DE.UTF-8");
    const char *argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns an error number directly, so anything but 0 means localedef did not
    // start.
    if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char **>(argv), environ) != 0)
        return false;
    int status = 0;
    // The wait is needed so that the locale is complete before it is loaded. The exit status is
    // not examined; whether setlocale succeeds below decides.
    waitpid(pid, &status, 0);
    // LOCPATH makes setlocale look in the temporary folder. It is needed for this one call only
    // and is removed right after.
    setenv("LOCPATH", dir.path().c_str(), 1);
    bool ok = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    return ok;
}

TEST(IniValues, NumbersIgnoreTheProgramsLocale) {
    testsupport::TempDir dir;
    if (!UseCommaLocale(dir))
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    auto ini = MakeIni();
    // Both the put and the gets run while the decimal comma is active, so a conversion that
    // followed the locale would write 2,5 or stop reading at the point.
    Ini_PutDouble(ini.get(), "S", "d", 2.5);
    Ini_PutRawString(ini.get(), "S", "e", "0.25");
    double d = 0, e = 0;
    int statusD = Ini_GetDouble(ini.get(), "S", "d", &d);
    int statusE = Ini_GetDouble(ini.get(), "S", "e", &e);
    // The locale belongs to the whole process, so it is set back before the checks and before
    // other tests run.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(WriteToString(ini.get()), "[S]\r\nd = 2.5\r\ne = \"0.25\"\r\n\r\n");
    EXPECT_EQ(statusD, 1);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(statusE, 1);
    EXPECT_EQ(e, 0.25);
}

TEST(IniValues, StringGetters) {
    // The stored text is the eight characters a\tb\x41, with real backslashes. Unescaped it is
    // four: a, a tab, b and A.
    auto ini = WithValue("a\\tb\\x41");
    char *p = nullptr;
    ASSERT_EQ(Ini_GetPointerToRawString(ini.get(), "S", "v", &p), 1);
    EXPECT_STREQ(p, "a\\tb\\x41");
    char *copy = nullptr;
    ASSERT_EQ(Ini_GetStringCopy(ini.get(), "S", "v", &copy), 1);
    EXPECT_STREQ(copy, "a\tbA");
    // The copies belong to the caller and are released with std::free, not delete.
    std::free(copy);
    ASSERT_EQ(Ini_GetRawStringCopy(ini.get(), "S", "v", &copy), 1);
    EXPECT_STREQ(copy, "a\\tb\\x41");
    std::free(copy);
    char buffer[4];
    // Four bytes leave room for three characters and the terminator. Unescaping comes before
    // cutting, so this gives a, tab, b, while the raw getter gives a, backslash, t. A shortened
    // result still returns 1.
    ASSERT_EQ(Ini_GetStringIntoBuffer(ini.get(), "S", "v", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "a\tb");
    ASSERT_EQ(Ini_GetRawStringIntoBuffer(ini.get(), "S", "v", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "a\\t");
    // Missing: none, or an empty buffer.
    EXPECT_EQ(Ini_GetPointerToString(ini.get(), "S", "w", &p), 0);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(Ini_GetStringIntoBuffer(ini.get(), "S", "w", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(IniValues, BufferGetterNeverSplitsAMultiByteCharacter) {
    auto ini = WithValue("abc\xC3\xA9");
    // Four bytes fit beside the terminator, but the fourth would be only the first half of é, so
    // the text ends after abc. Six bytes hold all five and the terminator.
    char buffer[5];
    ASSERT_EQ(Ini_GetRawStringIntoBuffer(ini.get(), "S", "v", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "abc");
    char big[6];
    ASSERT_EQ(Ini_GetStringIntoBuffer(ini.get(), "S", "v", big, sizeof big), 1);
    EXPECT_STREQ(big, "abc\xC3\xA9");
}

TEST(IniValues, PointerGetterBufferHoldsLongValues) {
    // The pointer getter takes no size from the caller, so its own buffer must grow with the value
    // and must not cut it.
    std::string longText(5000, 'z');
    auto ini = WithValue(longText.c_str());
    char *p = nullptr;
    ASSERT_EQ(Ini_GetPointerToString(ini.get(), "S", "v", &p), 1);
    EXPECT_EQ(std::string(p), longText);
}

TEST(IniValues, RawValuesWithLineBreaksAreRefused) {
    auto ini = MakeIni();
    EXPECT_EQ(Ini_PutRawString(ini.get(), "S", "v", "a\r\nb"), -5027);
    EXPECT_EQ(Ini_PutRawString(ini.get(), "S", "v", "a\nb"), -5027);
    EXPECT_EQ(Ini_PutInt(ini.get(), "S\n", "v", 1), -5027);
    EXPECT_EQ(Ini_PutInt(ini.get(), "S", "v\r", 1), -5027);
    // The first two puts named a valid section, so a count of 0 shows that a refused put does not
    // leave an empty section behind.
    EXPECT_EQ(Ini_NumberOfSections(ini.get()), 0);
    EXPECT_EQ(Ini_PutString(ini.get(), "S", "v", "a\r\nb"), 0); // escaped, so one line
}

TEST(IniValues, PutKeepsThePlaceOfAReplacedItem) {
    auto ini = MakeIni();
    Ini_PutInt(ini.get(), "S", "a", 1);
    Ini_PutInt(ini.get(), "S", "b", 2);
    // The tag matches a once blanks and case are ignored. The item keeps its first place but takes
    // the new spelling, trimmed to A.
    Ini_PutInt(ini.get(), "S", " A ", 3);
    EXPECT_EQ(Dump(ini.get()), "[S]A=3;b=2;");
}

TEST(IniValues, DuplicateCheckingOffKeepsEveryCopy) {
    auto ini = MakeIni();
    EXPECT_EQ(Ini_SetDuplicateChecking(ini.get(), 0), 1);
    Ini_PutInt(ini.get(), "S", "a", 1);
    // Without the check this adds a second a instead of replacing the first. Lookups still return
    // the earlier copy.
    Ini_PutInt(ini.get(), "S", "a", 2);
    EXPECT_EQ(Ini_NumberOfItems(ini.get(), "S"), 2);
    int a = 0;
    Ini_GetInt(ini.get(), "S", "a", &a);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(Ini_RemoveItem(ini.get(), "S", "A"), 1); // every copy goes
    EXPECT_EQ(Ini_NumberOfItems(ini.get(), "S"), 0);
    EXPECT_EQ(Ini_RemoveItem(ini.get(), "S", "A"), 0);
}

TEST(IniValues, SortedObjectsInsertInNameOrder) {
    auto ini = MakeIni(1);
    // The comma joins both puts into one loop body. Each pass adds a section called name and an
    // item called name in section b. Case is ignored in the order, so C comes last, where plain
    // byte order would put it first.
    for (const char *name : {"b", "C", "a"})
        Ini_PutInt(ini.get(), name, "z", 1), Ini_PutInt(ini.get(), "b", name, 2);
    EXPECT_EQ(Dump(ini.get()), "[a]z=1;[b]a=2;b=2;C=2;z=1;[C]z=1;");
    // From here on new names go to the end, and what was sorted before stays where it is. Ini_Sort
    // then puts everything in order once, digits before letters.
    Ini_DisableSorting(ini.get());
    Ini_PutInt(ini.get(), "0", "x", 1);
    Ini_PutInt(ini.get(), "b", "0", 1);
    EXPECT_EQ(Dump(ini.get()), "[a]z=1;[b]a=2;b=2;C=2;z=1;0=1;[C]z=1;[0]x=1;");
    Ini_Sort(ini.get());
    EXPECT_EQ(Dump(ini.get()), "[0]x=1;[a]z=1;[b]0=1;a=2;b=2;C=2;z=1;[C]z=1;");
}

TEST(IniValues, RemovingASectionClearsIndexAndCache) {
    auto ini = MakeIni();
    Ini_PutInt(ini.get(), "S", "a", 1);
    Ini_PutInt(ini.get(), "T", "b", 1);
    ASSERT_EQ(Ini_SortInternally(ini.get()), 0);
    EXPECT_EQ(Ini_SectionExists(ini.get(), "S"), 1); // now the cached section
    EXPECT_EQ(Ini_RemoveSection(ini.get(), "s"), 1);
    // A cached section or index entry that outlived the removal would make this return 1 or reach
    // freed memory.
    EXPECT_EQ(Ini_SectionExists(ini.get(), "S"), 0);
    EXPECT_EQ(Ini_RemoveSection(ini.get(), "S"), 0);
    Ini_PutInt(ini.get(), "S", "c", 1);
    // The count of 1 shows that the new S starts empty and the old item a did not come back.
    EXPECT_EQ(Ini_NumberOfItems(ini.get(), "S"), 1);
    EXPECT_EQ(Ini_RemoveItem(ini.get(), "T", "b"), 1);
    EXPECT_EQ(Ini_ItemExists(ini.get(), "T", "b"), 0);
    // The same check for the item index: b is removed, put again, and must be found with its new
    // value.
    Ini_PutInt(ini.get(), "T", "b", 5);
    int b = 0;
    EXPECT_EQ(Ini_GetInt(ini.get(), "T", "B", &b), 1);
    EXPECT_EQ(b, 5);
    Ini_DisableInternalSorting(ini.get());
    // The internal index never changed the visible order. S comes after T because it was removed
    // and added again.
    EXPECT_EQ(Dump(ini.get()), "[T]b=5;[S]c=1;");
}

TEST(IniValues, NamesAndCounts) {
    auto ini = MakeIni();
    Ini_PutInt(ini.get(), "  S  ", "  a  ", 1);
    char *name = nullptr;
    EXPECT_EQ(Ini_NthSectionName(ini.get(), 1, &name), 1);
    EXPECT_STREQ(name, "S");
    EXPECT_EQ(Ini_NthSectionName(ini.get(), 2, &name), 0);
    EXPECT_EQ(Ini_NthItemName(ini.get(), "S", 1, &name), 1);
    EXPECT_STREQ(name, "a");
    // Positions count from 1, so 0 and a position past the end both return 0. A null output
    // pointer is an error instead.
    EXPECT_EQ(Ini_NthItemName(ini.get(), "S", 0, &name), 0);
    EXPECT_EQ(Ini_NthItemName(ini.get(), "S", 1, nullptr), -65);
    EXPECT_EQ(Ini_ItemOrMultiLineItemExists(ini.get(), "s", "A"), 1);
    EXPECT_EQ(Ini_LineOfLastAccess(ini.get()), 0); // made in memory
}

TEST(IniValues, NoObject) {
    char *p = nullptr;
    int i = 0;
    // Without an object, these first five calls answer 0, as if nothing were found.
    EXPECT_EQ(Ini_SectionExists(nullptr, "S"), 0);
    EXPECT_EQ(Ini_NumberOfItems(nullptr, "S"), 0);
    EXPECT_EQ(Ini_NthItemName(nullptr, "S", 1, &p), 0);
    EXPECT_EQ(Ini_RemoveSection(nullptr, "S"), 0);
    EXPECT_EQ(Ini_RemoveItem(nullptr, "S", "a"), 0);
    // These calls report the missing object as -65, so the two groups must not be mixed up when
    // checking results.
    EXPECT_EQ(Ini_NumberOfSections(nullptr), -65);
    EXPECT_EQ(Ini_ItemExists(nullptr, "S", "a"), -65);
    EXPECT_EQ(Ini_PutInt(nullptr, "S", "a", 1), -65);
    EXPECT_EQ(Ini_GetInt(nullptr, "S", "a", &i), -65);
    EXPECT_EQ(Ini_GetPointerToRawString(nullptr, "S", "a", &p), -65);
    EXPECT_EQ(Ini_WriteToFile(nullptr, "x"), -65);
    EXPECT_EQ(Ini_ReadFromFile(nullptr, "x"), -65);
    EXPECT_EQ(Ini_SetTokens(nullptr, '[', ']', "=", ";"), -65);
    // These calls return no status; they only have to come back without touching the null object.
    Ini_Dispose(nullptr);
    Ini_Sort(nullptr);
    Ini_DisableSorting(nullptr);
    Ini_DisableInternalSorting(nullptr);
}

TEST(IniValues, TokensChangeReadingAndWriting) {
    auto ini = MakeIni();
    // The separator passed has ten characters, but only the first seven, :=:=:=:, are used, both
    // in reading and in writing. The line b = 2 has no such separator and is skipped.
    ASSERT_EQ(Ini_SetTokens(ini.get(), '<', '>', ":=:=:=:=:=", "#"), 0);
    ReadFromString(ini.get(), "# note\n<S>\na :=:=:=: 1\nb = 2\n");
    EXPECT_EQ(Dump(ini.get()), "[S]a=1;");
    EXPECT_EQ(WriteToString(ini.get()), "# note\r\n<S>\r\na :=:=:=: 1\r\n\r\n");
    // A zero character, an empty string and a null pointer each leave the token as it was.
    Ini_SetTokens(ini.get(), 0, 0, "", nullptr); // keeps every token
    EXPECT_EQ(WriteToString(ini.get()), "# note\r\n<S>\r\na :=:=:=: 1\r\n\r\n");
}

TEST(IniValues, CopySectionAsRawStrings) {
    auto from = MakeIni();
    Ini_PutInt(from.get(), "S", "n", 5);
    Ini_PutString(from.get(), "S", "s", "a\tb");
    Ini_PutInt(from.get(), "T", "m", 1);
    auto to = MakeIni();
    Ini_PutInt(to.get(), "S", "old", 1);
    // With 0 as the last argument the items are added to the existing section, so old stays in
    // front.
    ASSERT_EQ(Ini_CopySection(from.get(), "S", to.get(), 0), 0);
    EXPECT_EQ(Dump(to.get()), "[S]old=1;n=5;s=a\\tb;");
    // With 1 the target section is replaced, so old is gone. Values arrive as raw strings, which
    // is why the number 5 is now written in quotes.
    ASSERT_EQ(Ini_CopySection(from.get(), "S", to.get(), 1), 0);
    EXPECT_EQ(WriteToString(to.get()), "[S]\r\nn = \"5\"\r\ns = \"a\\tb\"\r\n\r\n");
    // A null section name copies every section of the source.
    ASSERT_EQ(Ini_CopySection(from.get(), nullptr, to.get(), 1), 0);
    EXPECT_EQ(Dump(to.get()), "[S]n=5;s=a\\tb;[T]m=1;");
    // Source and target are the same object here. Replacing a section before reading it would lose
    // the items, so the content must come out unchanged.
    EXPECT_EQ(Ini_CopySection(to.get(), nullptr, to.get(), 1), 0);
    EXPECT_EQ(Dump(to.get()), "[S]n=5;s=a\\tb;[T]m=1;");

    ASSERT_EQ(Ini_CopySectionEx(from.get(), "T", to.get(), "U", 0), 0);
    EXPECT_EQ(Dump(to.get()), "[S]n=5;s=a\\tb;[T]m=1;[U]m=1;");
    // An absent source section is no error and creates nothing in the target. A null source name
    // is refused here, though Ini_CopySection accepts it.
    EXPECT_EQ(Ini_CopySectionEx(from.get(), "Absent", to.get(), "V", 0), 0);
    EXPECT_EQ(Ini_CopySectionEx(from.get(), nullptr, to.get(), "V", 0), -65);
    EXPECT_EQ(Ini_SectionExists(to.get(), "V"), 0);
}

} // namespace
