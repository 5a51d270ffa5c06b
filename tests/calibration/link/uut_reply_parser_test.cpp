// The reply parser over tables of replies, one table per reply flag.
#include "uut_reply_parser.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A state whose values are all recognisable, so any change shows.
UutReplyState Sentinels() {
    UutReplyState s;
    s.Meas_index = -77;
    for (int i = 0; i < kUutTableRows; ++i) {
        s.Meas_DAC[i] = -1000 - i;
        s.Meas_cal_pow[i] = -500.0 - i;
    }
    s.cal_freq = -1.0;
    s.anlz_level = -2.0;
    for (double &v : s.SpecAmpData)
        v = -999.0;
    return s;
}

UutReplyOutcome Parse(const std::string &reply, UutReplyState &s) {
    return ParseUutReply(reply.data(), reply.size(), s);
}

struct MeasurementCase {
    std::string reply;
    UutReplyOutcome outcome;
    int index, dac0;
    double level0;
};

TEST(UutReplyParser, MeasurementSizeClasses) {
    constexpr UutReplyOutcome kIgnored = UutReplyOutcome::Ignored, kAccepted = UutReplyOutcome::Accepted,
                              kUnreadable = UutReplyOutcome::Unreadable;
    const MeasurementCase cases[] = {
        {"", kIgnored, -77, -1000, -500.0},
        {"1 2\n", kIgnored, -77, -1000, -500.0},                  // 4 bytes: too short
        {"1 2 3", kAccepted, 1, 2, 3.0},                          // 5 bytes
        {"12 12345 -10.25\r\n% ", kAccepted, 12, 12345, -10.25},  // 19 bytes
        {"12 12345 -10.25\r\n%  ", kIgnored, -77, -1000, -500.0}, // exactly 20: neither class
        {"1234567\r\n% ", kAccepted, 1234567, -1000, -500.0},     // serial number: one field
        {"% 3 2048 -20.00\r\n% ", kAccepted, 3, 2048, -20.0},     // a prompt in front is skipped
        {"3.0 2048 -2e1", kAccepted, 3, 2048, -20.0},             // integral numbers are integers
        {"x y z w", kUnreadable, -77, -1000, -500.0},             // fields without numbers
        {"99999999999 1 1", kUnreadable, -77, -1000, -500.0},     // beyond int
        {"3 2048.5 1", kUnreadable, -77, -1000, -500.0},          // a DAC value is an integer
        {"3 2048 7.00x", kUnreadable, -77, -1000, -500.0},        // a number is the whole field
    };
    for (const MeasurementCase &c : cases) {
        UutReplyState s = Sentinels();
        s.want_measurement = 1;
        EXPECT_EQ(Parse(c.reply, s), c.outcome) << c.reply;
        EXPECT_EQ(s.want_measurement, c.outcome == kIgnored ? 1 : 0) << c.reply;
        EXPECT_EQ(s.Meas_index, c.index) << c.reply;
        EXPECT_EQ(s.Meas_DAC[0], c.dac0) << c.reply;
        EXPECT_DOUBLE_EQ(s.Meas_cal_pow[0], c.level0) << c.reply;
        EXPECT_EQ(s.Meas_DAC[1], -1001) << c.reply;
    }
}

TEST(UutReplyParser, RefusedSizeKeepsTheFlagForTheNextReply) {
    UutReplyState s = Sentinels();
    s.want_measurement = 1;
    EXPECT_EQ(Parse("% ", s), UutReplyOutcome::Ignored);
    EXPECT_EQ(Parse("4 321 -5.5\r\n% ", s), UutReplyOutcome::Accepted);
    EXPECT_EQ(s.Meas_index, 4);
    EXPECT_EQ(s.Meas_DAC[0], 321);
    EXPECT_DOUBLE_EQ(s.Meas_cal_pow[0], -5.5);
    EXPECT_EQ(Parse("9 9 9", s), UutReplyOutcome::Ignored); // disarmed now
    EXPECT_EQ(s.Meas_index, 4);
}

TEST(UutReplyParser, MultiRowTripletsWrapAfterRow15) {
    std::string reply;
    for (int t = 1; t <= 16; ++t)
        reply += std::to_string(t) + " " + std::to_string(100 * t) + " -" + std::to_string(t) + ".5\n";
    UutReplyState s = Sentinels();
    s.want_measurement = 1;
    EXPECT_EQ(Parse(reply, s), UutReplyOutcome::Accepted);
    EXPECT_EQ(s.want_measurement, 0);
    EXPECT_EQ(s.Meas_DAC[1], 1600); // the 16th triplet overwrote row 1
    EXPECT_DOUBLE_EQ(s.Meas_cal_pow[1], -16.5);
    for (int row = 2; row <= 15; ++row) {
        EXPECT_EQ(s.Meas_DAC[row], 100 * row);
        EXPECT_DOUBLE_EQ(s.Meas_cal_pow[row], -row - 0.5);
    }
    EXPECT_EQ(s.Meas_index, -77); // row 0 and the index are untouched
    EXPECT_EQ(s.Meas_DAC[0], -1000);
}

TEST(UutReplyParser, MultiRowStopsAtTheLastField) {
    UutReplyState s = Sentinels();
    s.want_measurement = 1;
    // 7 fields, 21 bytes: rows 1 and 2, then the lone index of a third triplet.
    const std::string reply = "1 11 -1\n2 22 -2\n3\n%  ";
    ASSERT_EQ(reply.size(), 21u);
    EXPECT_EQ(Parse(reply, s), UutReplyOutcome::Accepted);
    EXPECT_EQ(s.Meas_DAC[1], 11);
    EXPECT_DOUBLE_EQ(s.Meas_cal_pow[2], -2.0);
    EXPECT_EQ(s.Meas_DAC[3], -1003);
    // An incomplete triplet keeps what it has: DAC without level.
    s.want_measurement = 1;
    EXPECT_EQ(Parse("7 70 -7.0\n8 80 -8.0\n9 90", s), UutReplyOutcome::Accepted);
    EXPECT_EQ(s.Meas_DAC[3], 90);
    EXPECT_DOUBLE_EQ(s.Meas_cal_pow[3], -503.0);
}

TEST(UutReplyParser, DateReplies) {
    struct Case {
        std::string reply;
        bool accepted;
        int index;
    } cases[] = {
        {"8\r\n% ", true, 8},
        {"", true, -77},                          // empty: cleared, value kept
        {"% ", true, -77},                        // prompt only: no field
        {"2147483647 and mor", true, 2147483647}, // 18 bytes
        {"27 and some more text", false, -77},    // 21 bytes: refused
        {"12345678901234567890", false, -77},     // 20 bytes: refused
    };
    for (const Case &c : cases) {
        UutReplyState s = Sentinels();
        s.want_date = 1;
        Parse(c.reply, s);
        EXPECT_EQ(s.want_date, c.accepted ? 0 : 1) << c.reply;
        EXPECT_EQ(s.Meas_index, c.index) << c.reply;
    }
}

TEST(UutReplyParser, ErrorReplyChangesNoFlag) {
    const std::string errors[] = {"Error: invalid command name \"x\"\r\n% ", "Error:,17", "  Error:%"};
    for (const std::string &reply : errors) {
        UutReplyState s = Sentinels();
        s.want_date = 1;
        EXPECT_EQ(Parse(reply, s), UutReplyOutcome::ErrorReply) << reply;
        EXPECT_EQ(s.error_return, 1);
        EXPECT_EQ(s.want_date, 1);
        EXPECT_EQ(s.Meas_index, -77);
        EXPECT_EQ(Parse("8\r\n% ", s), UutReplyOutcome::Accepted); // the armed flag takes the next reply
        EXPECT_EQ(s.Meas_index, 8);
        EXPECT_EQ(s.error_return, 1); // nothing resets it
    }
    for (const std::string reply : {"error: lower case", "Error:x", "Error\n", "Error"}) {
        UutReplyState s = Sentinels();
        s.want_date = 1;
        EXPECT_NE(Parse(reply, s), UutReplyOutcome::ErrorReply) << reply;
        EXPECT_EQ(s.error_return, 0);
    }
}

TEST(UutReplyParser, TraceStoresAtMost501Values) {
    std::string reply;
    for (int i = 0; i < 600; ++i)
        reply += std::to_string(i) + (i % 2 ? ".5 " : "%");
    UutReplyState s = Sentinels();
    s.want_trace_data = 1;
    EXPECT_EQ(Parse(reply, s), UutReplyOutcome::Accepted);
    EXPECT_EQ(s.want_trace_data, 0);
    EXPECT_DOUBLE_EQ(s.SpecAmpData[0], 0.0);
    EXPECT_DOUBLE_EQ(s.SpecAmpData[499], 499.5);
    EXPECT_DOUBLE_EQ(s.SpecAmpData[500], 500.0);
    EXPECT_DOUBLE_EQ(s.SpecAmpData[501], -999.0);

    s.want_trace_data = 1; // a shorter trace leaves the higher entries
    Parse("2 -40.25 -41\r\n% ", s);
    EXPECT_DOUBLE_EQ(s.SpecAmpData[0], 2.0);
    EXPECT_DOUBLE_EQ(s.SpecAmpData[2], -41.0);
    EXPECT_DOUBLE_EQ(s.SpecAmpData[3], 3.5);

    s.want_trace_data = 1; // empty reply: cleared, nothing stored
    EXPECT_EQ(Parse("", s), UutReplyOutcome::Accepted);
    EXPECT_DOUBLE_EQ(s.SpecAmpData[0], 2.0);
}

TEST(UutReplyParser, ReceiverTableEntry) {
    struct Case {
        std::string reply;
        double freq, level;
    } cases[] = {
        {"12 1500.00 -0.75\r\n% ", 1500.0, -0.75},
        {"12 1500.00 0.25 extra fields", 1500.0, 0.25},
        {"12 1500.00", 1500.0, -2.0}, // missing fields keep their values
        {"12", -1.0, -2.0},
        {"", -1.0, -2.0},
        {"12 1.5e3 1e1", 1500.0, 10.0},
    };
    for (const Case &c : cases) {
        UutReplyState s = Sentinels();
        s.want_anlz_cal = 1;
        EXPECT_EQ(Parse(c.reply, s), UutReplyOutcome::Accepted) << c.reply;
        EXPECT_EQ(s.want_anlz_cal, 0);
        EXPECT_DOUBLE_EQ(s.cal_freq, c.freq) << c.reply;
        EXPECT_DOUBLE_EQ(s.anlz_level, c.level) << c.reply;
    }
}

// Arms the flag named by its reply kind: 'm' measurement, 'd' date, 't' trace, 'a' receiver entry.
void Arm(char kind, UutReplyState &s) {
    (kind == 'm'   ? s.want_measurement
     : kind == 'd' ? s.want_date
     : kind == 't' ? s.want_trace_data
                   : s.want_anlz_cal) = 1;
}

bool SameValues(const UutReplyState &a, const UutReplyState &b) {
    return a.Meas_index == b.Meas_index && std::equal(a.Meas_DAC, a.Meas_DAC + kUutTableRows, b.Meas_DAC) &&
           std::equal(a.Meas_cal_pow, a.Meas_cal_pow + kUutTableRows, b.Meas_cal_pow) &&
           a.cal_freq == b.cal_freq && a.anlz_level == b.anlz_level &&
           std::equal(a.SpecAmpData, a.SpecAmpData + kUutTraceSize, b.SpecAmpData);
}

// A field the flag reads that is not a finite decimal number makes the whole reply unreadable:
// the flag is cleared (the reply came) and no value changes, none of the fields either.
TEST(UutReplyParser, NonFiniteOrNonNumericFieldsMakeTheReplyUnreadable) {
    const struct {
        char kind;
        std::string reply;
    } cases[] = {
        {'t', "5 -20.1 -20.3 nan -20.9 -20.5\r\n% "},
        {'t', "3 -40 inf -41"},
        {'t', "3 -40 -INFINITY -41"},
        {'t', "nan"},
        {'t', "2 -40 1e999"},
        {'t', "2 -40 0x1p3"},
        {'a', "3 201.00 nan\r\n% "},
        {'a', "3 NaN -1.25"},
        {'a', "3 201.00 -1.25dB"},
        {'d', "nan\r\n% "},
        {'d', "8.5"},
        {'d', "+"},
        {'m', "3 1986 nan\r\n% "},
        {'m', "3 1986 -inf"},
        {'m', "1 11 -1\n2 22 nan\n3 33 -3\n"},
        {'m', "1 11.5 -1\n2 22 -2\n3 33 -3\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + " " + c.reply);
        UutReplyState s = Sentinels();
        Arm(c.kind, s);
        std::vector<double> fields = {-5.0};
        EXPECT_EQ(ParseUutReply(c.reply.data(), c.reply.size(), s, &fields), UutReplyOutcome::Unreadable);
        EXPECT_EQ(s.want_measurement + s.want_date + s.want_trace_data + s.want_anlz_cal, 0);
        EXPECT_TRUE(SameValues(s, Sentinels()));
        EXPECT_EQ(fields, std::vector<double>{-5.0});
    }
}

// Blanks, tabs and line ends all separate fields, in one parse: the values stored and the
// numbers handed out are the same whichever separates them.
TEST(UutReplyParser, TabsAndLineEndsSeparateEveryField) {
    const struct {
        char kind;
        std::string blanks, other;
        std::vector<double> fields;
    } cases[] = {
        {'a', "3 201.00 -1.25\r\n% ", "3\t201.00\t-1.25\r\n% ", {3, 201, -1.25}},
        {'a', "3 201.00 -1.25", "3\r\n201.00\r\n-1.25", {3, 201, -1.25}},
        {'t', "4 -40 -30.5 -41 -42\r\n% ", "4\t-40\t-30.5\t-41\t-42\r\n% ", {4, -40, -30.5, -41, -42}},
        {'t', "4 -40 -30.5 -41 -42", "4\n-40\n-30.5 \t-41\r\n-42", {4, -40, -30.5, -41, -42}},
        {'m', "3 1986 7.00\r\n% ", "3\t1986\t7.00\r\n% ", {3, 1986, 7}},
        {'d', "8\r\n% ", "\t8\t\r\n% ", {8}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + " " + c.other);
        UutReplyState blanks = Sentinels(), other = Sentinels();
        Arm(c.kind, blanks);
        Arm(c.kind, other);
        std::vector<double> blankFields, otherFields;
        ASSERT_EQ(ParseUutReply(c.blanks.data(), c.blanks.size(), blanks, &blankFields),
                  UutReplyOutcome::Accepted);
        EXPECT_EQ(ParseUutReply(c.other.data(), c.other.size(), other, &otherFields),
                  UutReplyOutcome::Accepted);
        EXPECT_EQ(blankFields, c.fields);
        EXPECT_EQ(otherFields, c.fields);
        EXPECT_TRUE(SameValues(blanks, other));
        EXPECT_FALSE(SameValues(other, Sentinels()));
    }
}

TEST(UutReplyParser, UnarmedRepliesAndEmbeddedNulChangeNothing) {
    UutReplyState s = Sentinels();
    EXPECT_EQ(Parse("5 6 7\r\n% ", s), UutReplyOutcome::Ignored);
    EXPECT_EQ(s.Meas_index, -77);
    EXPECT_EQ(ParseUutReply(nullptr, 0, s), UutReplyOutcome::Ignored);

    s.want_measurement = 1; // the text ends at a NUL; the size class counts every byte read
    const std::string withNul("42 7\0 9 9 9 9", 13);
    EXPECT_EQ(Parse(withNul, s), UutReplyOutcome::Accepted);
    EXPECT_EQ(s.Meas_index, 42);
    EXPECT_EQ(s.Meas_DAC[0], 7);
    EXPECT_DOUBLE_EQ(s.Meas_cal_pow[0], -500.0);
}

} // namespace
