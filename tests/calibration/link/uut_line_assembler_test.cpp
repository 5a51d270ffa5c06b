// The link's framing of the instrument's output: lines, prompts and a line that never ends.
#include "uut_line_assembler.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Framed {
    std::vector<UutLine> lines;
    long prompts = 0;
};

// Feeds the reads in order and collects the lines handed over.
Framed Frame(const std::vector<std::string> &reads) {
    UutLineAssembler assembler;
    Framed out;
    for (const std::string &read : reads) {
        assembler.Add(read.data(), read.size());
        for (UutLine line; assembler.NextLine(&line);)
            out.lines.push_back(line);
    }
    out.prompts = assembler.Prompts();
    return out;
}

// A prompt is "% " where a line starts (after a line end, or after another prompt); "% " inside
// a reply's text is text. Each line knows how many prompts came before it, so an error reply is
// matched to the line after the last prompt before it, however the reads cut the output.
TEST(UutLineAssembler, PromptsAreCountedOnlyWhereALineStarts) {
    const struct {
        const char *name;
        std::vector<std::string> reads;
        long prompts;
        std::vector<std::string> lines;
        std::vector<long> promptsBefore;
    } cases[] = {
        {"reply then prompt", {"3 1986 7.00\r\n% "}, 1, {"3 1986 7.00\r\n"}, {0}},
        {"percent inside a reply", {"% 50% done\r\n% "}, 2, {"50% done\r\n"}, {1}},
        {"percent ending a read inside a reply",
         {"% load 50%", " done\r\n% "},
         2,
         {"load 50% done\r\n"},
         {1}},
        {"prompt cut between reads",
         {"ok\r\n%", " Error: no\r\n%", " "},
         2,
         {"ok\r\n", "Error: no\r\n"},
         {0, 1}},
        {"prompts of empty lines", {"% % % Error: bad\r\n% "}, 4, {"Error: bad\r\n"}, {3}},
        {"percent without blank starts a line", {"%x\r\n%%\r\n% "}, 1, {"%x\r\n", "%%\r\n"}, {0, 0}},
        {"Telnet command between prompt's bytes", {"%\xff\xfc\x01 ok\r\n% "}, 2, {"ok\r\n"}, {1}},
        {"one read, several answers",
         {"Error: a\r\n% \r\n% Error: b\r\n% "},
         3,
         {"Error: a\r\n", "\r\n", "Error: b\r\n"},
         {0, 1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Framed framed = Frame(c.reads);
        EXPECT_EQ(framed.prompts, c.prompts);
        ASSERT_EQ(framed.lines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(framed.lines[i].text, c.lines[i]);
            EXPECT_EQ(framed.lines[i].promptsBefore, c.promptsBefore[i]);
            EXPECT_FALSE(framed.lines[i].tooLong);
        }
    }
}

// A trace of 401 levels, however they are written, is one line; a peer that never sends a line
// end is cut at the bound: the line is handed over at once as too long (its start kept for the
// message), its rest is dropped up to its line end, and the next line is read as usual. What is
// held, and the time a read takes, do not grow with what came before.
TEST(UutLineAssembler, ALineThatNeverEndsIsCutAtTheBound) {
    std::string trace = "401";
    for (int i = 0; i < 401; ++i)
        trace += " -123.456789012345";
    Framed framed = Frame({trace + "\r\n% "});
    ASSERT_EQ(framed.lines.size(), 1u);
    EXPECT_FALSE(framed.lines[0].tooLong);

    UutLineAssembler assembler;
    const std::string read(6499, 'x');
    const auto start = std::chrono::steady_clock::now();
    int tooLong = 0;
    for (int i = 0; i < 6000; ++i) { // 39 MB without a line end
        assembler.Add(read.data(), read.size());
        for (UutLine line; assembler.NextLine(&line);) {
            ASSERT_TRUE(line.tooLong);
            EXPECT_EQ(line.text, std::string(kUutLineQuoted, 'x'));
            ++tooLong;
        }
        ASSERT_LT(assembler.Partial().size(), kUutLineMax);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(tooLong, 1);
    EXPECT_LT(seconds, 5.0);
    EXPECT_FALSE(assembler.HasPartial());

    const std::string end = "xxx\r\n% 3 1986 7.00\r\n% ";
    assembler.Add(end.data(), end.size());
    UutLine line;
    ASSERT_TRUE(assembler.NextLine(&line));
    EXPECT_EQ(line.text, "3 1986 7.00\r\n");
    EXPECT_EQ(line.promptsBefore, 1);
    EXPECT_FALSE(assembler.NextLine(&line));
    EXPECT_EQ(assembler.Prompts(), 2);
}

} // namespace
