// The link against the simulated instrument on loopback: bytes on the wire,
// replies through the data callback, popups, and a peer that goes away.
#include "communication_calibration.h"

#include "settings/settings.h"
#include "sim_process.h"
#include "tcp/tcpsupp.h"
#include "temp_dir.h"
#include "ui/ui_testing.h"
#include "ui/userint.h"
#include "util/utility.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::ReadFileBytes;
using testsupport::ScopedStationHome;
using testsupport::SimProcess;
using ui_testing::PopupKind;
using ui_testing::PopupResponder;

constexpr double kTestTimeScale = 0.01;
// A query's wait ends as soon as the reply is parsed; the long cap only matters
// on a loaded machine (sanitizer builds, many tests at once).
constexpr double kReplyWait = 5.0;
const std::string kSafeStateLines = "Generator RFOUT 0\nGenerator RFLEV -40\nGenerator FREQ 100 MHz\n"
                                    "Generator dcpower on\nGenerator ptt 1\n";

void ResetReplyState() {
    want_measurement = want_date = want_trace_data = want_anlz_cal = 0;
    Meas_index = -77;
    for (int i = 0; i < kUutTableRows; ++i) {
        Meas_DAC[i] = -77;
        Meas_cal_pow[i] = -77.0;
    }
    cal_freq = anlz_level = -77.0;
    for (double &value : SpecAmpData)
        value = -77.0;
    error_return = 0;
}

// Processes events until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()> &done, double seconds = 3.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        ProcessSystemEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

class UutLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings::Set("time.scale", kTestTimeScale);
        ResetReplyState();
        handle = 0;
    }
    void TearDown() override {
        if (handle != 0)
            drop_uut(handle);
        handle = 0;
    }

    // Starts the simulator with a wire log and connects the link to it.
    void Start(std::vector<std::string> extra = {}) {
        wireLog = home.path() / "wire.bin";
        extra.insert(extra.end(), {"--wire-log", wireLog.string()});
        sim = std::make_unique<SimProcess>("uut_sim.py", extra);
        ASSERT_TRUE(sim->running());
        ASSERT_EQ(ConnectToTCPServer(&handle, sim->port("shell"), "127.0.0.1", ClientCallback, nullptr, 5000),
                  0);
    }
    // Logs in and sets the safe state, as the connect step does.
    void LogIn() {
        init_comm(handle);
        init_uut(handle);
        PumpUntil([] { return false; }, 0.1); // the last prompts
    }
    // What the simulator has received, once it has `size` bytes (or after 3 s).
    std::string Wire(size_t size) {
        std::string bytes;
        PumpUntil([&] { return (bytes = ReadFileBytes(wireLog.string())).size() >= size; });
        return bytes;
    }

    ScopedStationHome home;
    std::filesystem::path wireLog;
    std::unique_ptr<SimProcess> sim;
};

TEST_F(UutLinkTest, LogInAndSafeStatePutExactBytesOnTheWire) {
    // Waits long enough that the order of the log-in's waits shows in when its lines arrive.
    constexpr double kScale = 0.2;
    settings::Set("time.scale", kScale);
    Start();
    // The three log-in lines ("Master" and two empty ones, each sent with a newline of its
    // own) bring the simulator's log to 8, 10 and 12 bytes: a thread of its own notes when, in
    // unscaled seconds, while this one is inside the log-in's waits.
    const size_t sizes[] = {8, 10, 12};
    double arrived[] = {-1.0, -1.0, -1.0};
    std::atomic<bool> done{false};
    const auto start = std::chrono::steady_clock::now();
    auto seconds = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kScale;
    };
    std::thread watch([&] {
        for (size_t next = 0; !done && next < std::size(sizes);) {
            const size_t size = ReadFileBytes(wireLog.string()).size();
            for (; next < std::size(sizes) && size >= sizes[next]; ++next)
                arrived[next] = seconds();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    init_comm(handle);
    const double loginSeconds = seconds();
    done = true;
    watch.join();
    EXPECT_EQ(Wire(8), "Master\n\n\n\n\n\n");
    // 1 s after each line, then 10 s. A line arrives no earlier than it was sent, and on a
    // loaded machine up to some 8 s (1.6 s of real time) later; a 10 s wait between two lines
    // would put the later one past the bound.
    EXPECT_GE(arrived[0], 0.0);
    EXPECT_LT(arrived[0], 9.0);
    EXPECT_GE(arrived[1], 1.0);
    EXPECT_LT(arrived[1], 10.0);
    EXPECT_GE(arrived[2], 2.0);
    EXPECT_LT(arrived[2], 11.0);
    EXPECT_GE(loginSeconds, 13.0);
    EXPECT_LT(loginSeconds, 60.0);

    init_uut(handle);
    const std::string expected = "Master\n\n\n\n\n\n\xff\xfe\x01" + kSafeStateLines;
    EXPECT_EQ(Wire(expected.size()), expected);
}

TEST_F(UutLinkTest, QueriesFillTheReplyVariables) {
    Start({"--serial", "7654321"});
    LogIn();
    EXPECT_EQ(query_uut(handle, &want_measurement, "ZUL_options ser", kReplyWait), kUutReplyOk);
    EXPECT_EQ(Meas_index, 7654321);

    EXPECT_EQ(query_uut(handle, &want_measurement, "rfgen_cal_lvl 3", kReplyWait), kUutReplyOk);
    EXPECT_EQ(Meas_index, 3);
    EXPECT_EQ(Meas_DAC[0], 1986);
    EXPECT_DOUBLE_EQ(Meas_cal_pow[0], 7.0);

    ASSERT_EQ(transmit_uut(handle, "anlz_cal tr2rec 4 201.00 -1.25"), 0);
    EXPECT_EQ(query_uut(handle, &want_anlz_cal, "anlz_cal tr2rec 4", kReplyWait), kUutReplyOk);
    EXPECT_DOUBLE_EQ(cal_freq, 201.0);
    EXPECT_DOUBLE_EQ(anlz_level, -1.25);

    ASSERT_EQ(transmit_uut(handle, "Analyzer normalize 1"), 0);
    EXPECT_EQ(query_uut(handle, &want_date, "Analyzer norm", kReplyWait), kUutReplyOk);
    EXPECT_TRUE(Meas_index == 1 || Meas_index == 2) << Meas_index; // its first states

    EXPECT_EQ(query_uut(handle, &want_trace_data, "Analyzer trace", kReplyWait), kUutReplyOk);
    EXPECT_DOUBLE_EQ(SpecAmpData[0], 401.0);
    EXPECT_NEAR(SpecAmpData[401], -95.0, 0.6); // the noise floor at the last point
    EXPECT_EQ(error_return, 0);
}

// Every point of the instrument's tables answers in a shape its flag accepts.
TEST_F(UutLinkTest, EveryTablePointReplyFitsItsSizeClass) {
    Start();
    LogIn();
    for (int point = 0; point < kUutTableRows; ++point) {
        const std::string query = "rfgen_cal_lvl " + std::to_string(point);
        ASSERT_EQ(query_uut(handle, &want_measurement, query.c_str(), kReplyWait), kUutReplyOk) << query;
        EXPECT_EQ(Meas_index, point);
        EXPECT_DOUBLE_EQ(Meas_cal_pow[0], 13.0 - 2.0 * point);
    }
    const struct {
        const char *table;
        int index;
        double mhz;
    } kEntries[] = {{"ant2rec", 0, 1.0}, {"ant2rec", 59, 2800.0}, {"tr2rec", 0, 1.0}, {"tr2rec", 16, 2800.0}};
    for (const auto &entry : kEntries) {
        const std::string query = std::string("anlz_cal ") + entry.table + " " + std::to_string(entry.index);
        ASSERT_EQ(query_uut(handle, &want_anlz_cal, query.c_str(), kReplyWait), kUutReplyOk) << query;
        EXPECT_DOUBLE_EQ(cal_freq, entry.mhz);
    }
    EXPECT_EQ(query_uut(handle, &want_trace_data, "set ::Analyzer::State(stat_ifgain)", kReplyWait),
              kUutReplyOk);
    EXPECT_DOUBLE_EQ(SpecAmpData[0], 0.0);
}

TEST_F(UutLinkTest, ErrorReplyShowsFailureAndLeavesTheFlagArmed) {
    Start();
    LogIn();
    PopupResponder popups;
    popups.Ok();
    want_date = 1;
    ASSERT_EQ(transmit_uut(handle, "no_such_command"), 0);
    ASSERT_TRUE(PumpUntil([&] { return popups.Count() == 1; }));
    EXPECT_EQ(popups.Last().title, "Failure");
    EXPECT_EQ(popups.Last().text, "Error returned from UUT");
    EXPECT_EQ(error_return, 1);
    EXPECT_EQ(want_date, 1);
    EXPECT_EQ(Meas_index, -77);
    // The armed flag takes the next reply.
    ASSERT_EQ(transmit_uut(handle, "Analyzer norm"), 0);
    EXPECT_TRUE(PumpUntil([&] { return want_date == 0; }));
    EXPECT_EQ(Meas_index, 0);
}

// A store command's answer is read: the prompt confirms it, an error reply before the prompt
// refuses it (an error reply to a line sent before the step began is not taken for it), and no
// answer is reported. After a refused line of the running step, or while a line is unanswered,
// the store is not sent.
TEST_F(UutLinkTest, StoreCommandsReadTheInstrumentsAnswer) {
    Start();
    LogIn();
    PopupResponder popups;
    popups.Ok().Ok().Ok().Ok();
    ASSERT_EQ(transmit_uut(handle, "no_such_command"), 0);
    BeginUutStep();
    std::string answer = "none";
    EXPECT_EQ(store_uut(handle, "rfgen_cal_lvl save", 0.1, &answer), kUutReplyOk);
    EXPECT_EQ(popups.Count(), 1u);
    EXPECT_EQ(answer, "none");
    EXPECT_FALSE(UutStepRefusal(nullptr));

    testsupport::InstrumentShellCommand(sim->port("shell"), "sim::set reply refuse rfgen_cal_lvl save");
    EXPECT_EQ(store_uut(handle, "rfgen_cal_lvl save", 0.1, &answer), kUutRefused);
    EXPECT_EQ(answer, "Error: calibration memory is write-protected");
    EXPECT_EQ(popups.Count(), 2u);
    EXPECT_EQ(popups.Last().text, "Error returned from UUT");
    UutRefusal refusal;
    ASSERT_TRUE(UutStepRefusal(&refusal));
    EXPECT_EQ(refusal.command, "rfgen_cal_lvl save");
    EXPECT_EQ(refusal.reply, "Error: calibration memory is write-protected");

    // A set-up line of the step refused: the store is refused with its answer and not sent.
    testsupport::InstrumentShellCommand(sim->port("shell"), "sim::set reply normal rfgen_cal_lvl save");
    auto saves = [&] {
        const std::vector<std::string> wire = testsupport::WireLogLines(wireLog.string());
        return std::count(wire.begin(), wire.end(), "rfgen_cal_lvl save");
    };
    const auto savesBefore = saves();
    BeginUutStep();
    ASSERT_EQ(transmit_uut(handle, "gencal_freq"), 0);
    EXPECT_EQ(store_uut(handle, "rfgen_cal_lvl save", 0.1, &answer), kUutRefused);
    EXPECT_EQ(answer.rfind("Error: wrong # args", 0), 0u) << answer;
    ASSERT_TRUE(UutStepRefusal(&refusal));
    EXPECT_EQ(refusal.command, "gencal_freq");
    PumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(saves(), savesBefore);

    BeginUutStep();
    EXPECT_EQ(store_uut(0, "rfgen_cal_lvl save", 0.1, &answer), kUutSendFailed);
    EXPECT_EQ(popups.Last().text, "TCP write error!");
    testsupport::InstrumentShellCommand(sim->port("shell"), "sim::set reply silent rfgen_cal_lvl save");
    EXPECT_EQ(store_uut(handle, "rfgen_cal_lvl save", 0.1, &answer), kUutNoReply);
    EXPECT_EQ(OldestUnansweredLine(), "rfgen_cal_lvl save");
}

// An answer is matched to the line that caused it, by counting the prompts that end them. A
// line whose answer comes after the store's wait for earlier answers is still awaited: the
// store is not sent (its answer could not be told from that line's) and reports no reply; the
// late answer, when it comes, is that line's. "% " inside a reply's text is no prompt.
TEST_F(UutLinkTest, ALateAnswerIsNotCreditedToTheNextStore) {
    Start();
    LogIn();
    auto control = [&](const std::string &line) {
        testsupport::InstrumentShellCommand(sim->port("shell"), line);
    };
    PopupResponder popups;
    popups.Ok().Ok();
    control("sim::set reply late no_such_command");
    control("sim::set late_delay 5.5"); // past the store's 5 s wait
    ASSERT_EQ(transmit_uut(handle, "no_such_command"), 0);
    BeginUutStep();
    std::string answer = "none";
    EXPECT_EQ(store_uut(handle, "rfgen_cal_lvl save", 0.1, &answer), kUutNoReply);
    EXPECT_EQ(OldestUnansweredLine(), "no_such_command");
    ASSERT_TRUE(PumpUntil([&] { return popups.Count() == 1; }, 5.0));
    PumpUntil([] { return false; }, 0.2);
    const std::vector<std::string> wire = testsupport::WireLogLines(wireLog.string());
    EXPECT_EQ(std::count(wire.begin(), wire.end(), "rfgen_cal_lvl save"), 0); // not sent
    EXPECT_FALSE(UutStepRefusal(nullptr)); // the error answered a line sent before the step
    EXPECT_EQ(OldestUnansweredLine(), "");

    // A reply holding "50% " counts one prompt, not two: the refused line after it is still
    // awaited when the store would go out, and its error is not taken for the store's.
    control("sim::set late_delay 0.3");
    control("sim::set trace 50% done");
    ASSERT_EQ(transmit_uut(handle, "Analyzer trace"), 0);
    ASSERT_EQ(transmit_uut(handle, "no_such_command"), 0);
    BeginUutStep();
    EXPECT_EQ(store_uut(handle, "rfgen_cal_lvl save", 0.1, &answer), kUutReplyOk);
    EXPECT_EQ(answer, "none");
    EXPECT_EQ(popups.Count(), 2u);
}

// A reply longer than any the instrument gives is not read: the armed flag's query reports it
// unreadable at once and stores nothing; the link reads the next reply as usual.
TEST_F(UutLinkTest, AnOverlongReplyIsUnreadable) {
    Start();
    LogIn();
    std::string trace = "sim::set trace 3000";
    for (int i = 0; i < 3000; ++i)
        trace += " -12.345678";
    testsupport::InstrumentShellCommand(sim->port("shell"), trace);
    EXPECT_EQ(query_uut(handle, &want_trace_data, "Analyzer trace", kReplyWait), kUutUnreadable);
    EXPECT_EQ(want_trace_data, 0);
    EXPECT_EQ(LastUutReply().rfind("3000 -12.345678 ", 0), 0u) << LastUutReply();
    EXPECT_TRUE(LastUutFields().empty());
    for (double value : SpecAmpData)
        ASSERT_EQ(value, -77.0);
    EXPECT_EQ(query_uut(handle, &want_measurement, "rfgen_cal_lvl 3", kReplyWait), kUutReplyOk);
    EXPECT_EQ(Meas_index, 3);
}

TEST_F(UutLinkTest, LateReplyEndsTheShortenedWaitAndMissingReplyIsReported) {
    Start({"--reply-delay", "0.3"});
    LogIn();
    // The wait is scaled to 5 ms, but it ends no earlier than the reply.
    EXPECT_EQ(query_uut(handle, &want_measurement, "ZUL_options ser", 1.0), kUutReplyOk);
    EXPECT_EQ(Meas_index, 1234567);

    // A reply later than the whole wait: "no reply", and the flag is disarmed.
    Meas_index = -77;
    EXPECT_EQ(query_uut(handle, &want_measurement, "rfgen_cal_lvl 2", 0.05), kUutNoReply);
    EXPECT_EQ(want_measurement, 0);
    // When it does come, no flag takes it.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    PumpUntil([] { return false; }, 0.1);
    EXPECT_EQ(Meas_index, -77);
    EXPECT_EQ(Meas_DAC[0], -77);
    // The next query gets its own answer.
    EXPECT_EQ(query_uut(handle, &want_date, "Analyzer norm", 1.0), kUutReplyOk);
    EXPECT_EQ(Meas_index, 0);
}

// A reply that reaches the station in two pieces is parsed once, when its line end has come:
// within the wait the whole reply is taken; a line end that comes after the wait takes none of
// it, and its rest answers no later query.
TEST_F(UutLinkTest, AReplyInPiecesIsTakenWholeOrNotAtAll) {
    Start();
    LogIn();
    auto control = [&](const std::string &line) {
        testsupport::InstrumentShellCommand(sim->port("shell"), line);
    };
    control("sim::set split_gap 0.05");
    control("sim::set reply split Analyzer trace");
    control("sim::set reply split rfgen_cal_lvl 3");
    EXPECT_EQ(query_uut(handle, &want_trace_data, "Analyzer trace", 0.5), kUutReplyOk);
    EXPECT_DOUBLE_EQ(SpecAmpData[0], 401.0);
    EXPECT_NEAR(SpecAmpData[401], -95.0, 0.6); // the last point came with the second piece
    EXPECT_EQ(LastUutFields().size(), 402u);
    EXPECT_EQ(query_uut(handle, &want_measurement, "rfgen_cal_lvl 3", 0.5), kUutReplyOk);
    EXPECT_EQ(Meas_index, 3);
    EXPECT_DOUBLE_EQ(Meas_cal_pow[0], 7.0);

    // The second piece comes after the whole wait: the query is cut short and stores nothing.
    ResetReplyState();
    control("sim::set split_gap 1.0");
    EXPECT_EQ(query_uut(handle, &want_trace_data, "Analyzer trace", 0.2), kUutCutShort);
    EXPECT_EQ(want_trace_data, 0);
    EXPECT_EQ(LastUutReply().rfind("401 ", 0), 0u) << LastUutReply();
    EXPECT_TRUE(LastUutFields().empty());
    for (double value : SpecAmpData)
        ASSERT_EQ(value, -77.0);
    // The next query (answered after the rest of the trace) gets its own reply.
    EXPECT_EQ(query_uut(handle, &want_anlz_cal, "anlz_cal ant2rec 5", kReplyWait), kUutReplyOk);
    EXPECT_DOUBLE_EQ(cal_freq, 100.0);
    EXPECT_DOUBLE_EQ(anlz_level, 0.0);
    EXPECT_EQ(SpecAmpData[1], -77.0);
}

// The values a query stores are those of its reply's one parse, whichever blanks, tabs or line
// ends separate the fields; a field that is not a finite number stores nothing.
TEST_F(UutLinkTest, RepliesAreReadOnceAndOnlyAsFiniteNumbers) {
    Start();
    LogIn();
    auto control = [&](const std::string &line) {
        testsupport::InstrumentShellCommand(sim->port("shell"), line);
    };
    ASSERT_EQ(transmit_uut(handle, "anlz_cal tr2rec 4 201.00 -1.25"), 0);
    control("sim::set separator tab anlz_cal tr2rec 4");
    EXPECT_EQ(query_uut(handle, &want_anlz_cal, "anlz_cal tr2rec 4", kReplyWait), kUutReplyOk);
    EXPECT_DOUBLE_EQ(cal_freq, 201.0);
    EXPECT_DOUBLE_EQ(anlz_level, -1.25);
    EXPECT_EQ(LastUutFields(), (std::vector<double>{4, 201, -1.25}));

    control("sim::set separator tab Analyzer trace");
    EXPECT_EQ(query_uut(handle, &want_trace_data, "Analyzer trace", kReplyWait), kUutReplyOk);
    EXPECT_DOUBLE_EQ(SpecAmpData[0], 401.0);
    EXPECT_NEAR(SpecAmpData[401], -95.0, 0.6);

    const struct {
        const char *control;
        int *flag;
        const char *query;
        const char *reply;
    } unreadable[] = {
        {"sim::set field 2 nan anlz_cal tr2rec 4", &want_anlz_cal, "anlz_cal tr2rec 4", "4\t201.00\tnan\r\n"},
        {"sim::set field 5 inf Analyzer trace", &want_trace_data, "Analyzer trace", nullptr},
        {"sim::set field 2 -inf rfgen_cal_lvl 3", &want_measurement, "rfgen_cal_lvl 3", "3 1986 -inf\r\n"},
        {"sim::set ifgain nan", &want_trace_data, "set ::Analyzer::State(stat_ifgain)", "nan\r\n"},
    };
    for (const auto &c : unreadable) {
        SCOPED_TRACE(c.control);
        ResetReplyState();
        control(c.control);
        EXPECT_EQ(query_uut(handle, c.flag, c.query, kReplyWait), kUutUnreadable);
        EXPECT_EQ(*c.flag, 0);
        if (c.reply) {
            EXPECT_EQ(LastUutReply(), c.reply);
        }
        EXPECT_TRUE(LastUutFields().empty());
        EXPECT_EQ(Meas_index, -77);
        EXPECT_EQ(Meas_cal_pow[0], -77.0);
        EXPECT_EQ(anlz_level, -77.0);
        EXPECT_EQ(SpecAmpData[0], -77.0);
    }
}

// One popup tells the operator the link is lost; the commands sent over it afterwards fail
// without one each, so that the steps after a lost link end quietly at their first command.
TEST_F(UutLinkTest, InstrumentClosingShowsOnePopupAndLaterWritesFailWithoutOne) {
    Start();
    PopupResponder popups;
    popups.Ok();
    sim->stop();
    ASSERT_TRUE(PumpUntil([&] { return popups.Count() == 1; }));
    PumpUntil([] { return false; }, 0.1); // no second disconnect popup
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Last().title, "TCP Client");
    EXPECT_EQ(popups.Last().text, "Server has closed connection!");

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(transmit_uut(handle, "Generator ptt 1"), -1);
        EXPECT_EQ(noecho2(handle), -1);
    }
    EXPECT_EQ(query_uut(handle, &want_date, "Analyzer norm", 0.5), kUutSendFailed);
    EXPECT_EQ(popups.Count(), 1u);
    handle = 0; // already closed by the callback
}

TEST_F(UutLinkTest, NeverOpenedLinkFailsWithOnePopupAndNoCrash) {
    PopupResponder popups;
    popups.Ok();
    EXPECT_EQ(transmit_uut(0, "Generator RFOUT 0"), -1);
    EXPECT_EQ(noecho2(0), -1);
    EXPECT_EQ(query_uut(0, &want_date, "Analyzer norm", 0.5), kUutSendFailed);
    EXPECT_EQ(want_date, 0);
    drop_uut(0);
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Last().title, "TCP Server");
    EXPECT_EQ(popups.Last().text, "TCP write error!");
}

TEST_F(UutLinkTest, OverlongCommandIsRefusedNotTruncated) {
    Start();
    PopupResponder popups;
    popups.Ok();
    const std::string longest(kUutCommandMax, 'a');
    EXPECT_EQ(transmit_uut(handle, (longest + "b").c_str()), -1);
    EXPECT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Last().title, "TCP Server");
    EXPECT_EQ(transmit_uut(handle, longest.c_str()), 0);
    EXPECT_EQ(Wire(longest.size() + 1), longest + "\n");
}

TEST_F(UutLinkTest, AddressAndPortComeFromTheSettings) {
    LoadUutLinkSettings();
    EXPECT_STREQ(serverName, "");
    EXPECT_EQ(UutPort(), 23u);
    settings::Set("uut.address", "192.168.10.7");
    settings::Set("uut.port", 2323L);
    LoadUutLinkSettings();
    EXPECT_STREQ(serverName, "192.168.10.7");
    EXPECT_EQ(UutPort(), 2323u);
    settings::Set("uut.address", std::string(400, '1'));
    LoadUutLinkSettings();
    EXPECT_EQ(std::string(serverName).size(), sizeof serverName - 1);
}

} // namespace
