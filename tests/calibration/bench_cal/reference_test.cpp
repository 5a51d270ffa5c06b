// Reference oscillator and clock against the instrument simulator, whose GEN port feeds the
// bench counter: the whole adjustment, and the search's rules with scripted counter readings.
#include "bench_cal_fixture.h"

#include "calibration_station_init2.h"
#include "kora_reference.h"

#include "instr/session.h"
#include "settings/settings.h"
#include "ui/ui_testing.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace benchcal {
namespace {

using ui_testing::PopupResponder;

const char *const kConnectCounter = "Connect Universal Counter (CH. 3) cable to UUT GEN port.";

class Reference : public BenchCalTest {
  protected:
    // DAC values sent with "HW_control TCXO", in order.
    std::vector<int> DacsSent() const {
        std::vector<int> dacs;
        const std::string prefix = "HW_control TCXO ";
        for (const std::string &line : WireLines())
            if (line.rfind(prefix, 0) == 0)
                dacs.push_back(std::atoi(line.c_str() + prefix.size()));
        return dacs;
    }
    // How many times the oscillator value was stored.
    size_t StoresSent() const {
        size_t stores = 0;
        for (const std::string &line : WireLines())
            stores += line == "::yigtcxo::write_yigtcxo_cals tcxo";
        return stores;
    }
    int ScriptedReadingsLeft() {
        std::string answer;
        EXPECT_EQ(InstrQuery(Freq_Ctr_Handle, "SIM:READ?", &answer), 0);
        return std::atoi(answer.c_str());
    }
};

TEST_F(Reference, TheOscillatorIsTunedToTheCounterAndStored) {
    // The oscillator needs its 1 s to settle: here long enough for the simulator to take the
    // new value before the counter reads the GEN port.
    settings::Set("time.scale", 0.05);
    StartInstrument(180.0);
    PopupResponder popups;
    popups.Ok();
    StepRun run = RunStep("CAL_T2400");
    SyncWithInstrument();

    EXPECT_EQ(popups.Last().title, "Operator Action Required");
    EXPECT_EQ(popups.Last().text, kConnectCounter);
    // 180 Hz high at 2175, 3.05 Hz per unit: -30, -14, -14 bring it to +3.1 Hz; the fine phase
    // goes down by 1 (better), then by 2 (worse) and takes one unit back.
    EXPECT_EQ(DacsSent(), (std::vector<int>{2175, 2145, 2131, 2117, 2116, 2114, 2115}));
    EXPECT_EQ(run.result, TX_RESULT_PASS);
    EXPECT_NEAR(run.measurement, 2000e6 - 3.0, 0.01);
    EXPECT_EQ(run.output, "Hz\nTXCO value: 2115");

    std::vector<std::string> lines = WireLines();
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines.back(), "::yigtcxo::write_yigtcxo_cals tcxo");
    std::vector<std::string> setUp;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "::Screens::Show . Gen_Screen")
            setUp.assign(lines.begin() + static_cast<long>(i), lines.begin() + static_cast<long>(i) + 9);
    EXPECT_EQ(setUp, (std::vector<std::string>{
                         "::Screens::Show . Gen_Screen", "HW_control ref_10mhz 1", "Generator FREQ 2000 MHz",
                         "Generator RFOUTput 1", "Generator DCPOWer 1", "Generator ptt 1",
                         "Generator RFLEVel 0", "Generator MODulation 0", "HW_control TCXO 2175"}));
    std::vector<std::string> counter = bench_->Commands("counter");
    EXPECT_NE(std::find(counter.begin(), counter.end(), ":FUNC \"FREQ 3\""), counter.end());
    EXPECT_NE(std::find(counter.begin(), counter.end(), ":FREQ:ARM:STOP:DIG 11"), counter.end());
}

// A store of the oscillator value that the instrument refuses fails the step, naming the
// command and the instrument's answer after the value found.
TEST_F(Reference, ARefusedStoreFailsTheStep) {
    settings::Set("time.scale", 0.05);
    StartInstrument(180.0);
    testsupport::InstrumentShellCommand(uut_->port("shell"),
                                        "sim::set reply refuse ::yigtcxo::write_yigtcxo_cals");
    PopupResponder popups;
    popups.Ok().Ok();
    StepRun run = RunStep("CAL_T2400");
    EXPECT_EQ(run.result, TX_RESULT_FAIL);
    EXPECT_EQ(run.output,
              "Hz\nTXCO value: 2115\nThe instrument refused \"::yigtcxo::write_yigtcxo_cals tcxo\": "
              "\"Error: calibration memory is write-protected\".");
    ASSERT_EQ(popups.Count(), 2u);
    EXPECT_EQ(popups.Last().text, "Error returned from UUT");
}

// The instrument closes the connection during the adjustment: the step ends at the first DAC
// value that cannot be sent, with no popup beyond the closing one, and stores nothing.
TEST_F(Reference, LinkLostDuringTheAdjustmentEndsTheStepAtTheFirstFailedWrite) {
    settings::Set("time.scale", 0.05);
    StartInstrument(180.0);
    testsupport::InstrumentShellCommand(uut_->port("shell"), "sim::set reply drop HW_control TCXO 2145");
    PopupResponder popups;
    popups.Ok().Ok();
    StepRun run = RunStep("CAL_T2400");
    EXPECT_EQ(run.result, TX_RESULT_FAIL);
    // The dropped value never took effect: the counter still reads 180 Hz high.
    EXPECT_EQ(run.output, "Hz\nThe command \"HW_control TCXO 2115\" could not be sent to the instrument.");
    ASSERT_EQ(popups.Count(), 2u);
    EXPECT_EQ(popups.Records()[1].text, "Server has closed connection!");
}

// The search's rules, with the counter's readings scripted as errors from 2000 MHz (Hz).
TEST_F(Reference, CoarseAndFinePhasesFollowTheReadings) {
    struct Case {
        const char *name;
        std::vector<double> errors;
        std::vector<int> dacs; // after the first 2175
        int result;
        const char *output;
    };
    std::vector<double> noMovement(16, 4.0);
    noMovement.push_back(4.0);
    std::vector<int> noMovementDacs;
    for (int k = 1, dac = 2175; k <= 15; ++k)
        noMovementDacs.push_back(dac -= k);
    noMovementDacs.push_back(2055);
    std::vector<double> never(27, 500.0);
    std::vector<int> neverDacs;
    for (int k = 1; k <= 26; ++k)
        neverDacs.push_back(2175 - 133 * k);

    const std::vector<Case> cases = {
        {"4 Hz high: no coarse step, fine phase down from best 4",
         {4, 1, -5, -2},
         {2174, 2172, 2173},
         TX_RESULT_PASS,
         "Hz\nTXCO value: 2173"},
        {"exactly 10 Hz high counts as inside",
         {10, 7, 1, -8, 2},
         {2174, 2172, 2169, 2170},
         TX_RESULT_PASS,
         "Hz\nTXCO value: 2170"},
        {"500 Hz then 150 Hz high",
         {500, 150, 5, 2, -9, 3},
         {2042, 2012, 2011, 2009, 2010},
         TX_RESULT_PASS,
         "Hz\nTXCO value: 2010"},
        {"overshoot keeps the last step's direction",
         {15, -2, -5, -2},
         {2172, 2171, 2172},
         TX_RESULT_PASS,
         "Hz\nTXCO value: 2172"},
        {"no movement: 15 fine steps, 120 units down", noMovement, noMovementDacs, TX_RESULT_PASS,
         "Hz\nTXCO value: 2055"},
        {"26 corrections fail", never, neverDacs, TX_RESULT_FAIL,
         "Hz\nUnable to adjust TCXO value within 10 Hz in 25 attempts"},
    };
    StartInstrument();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = DacsSent().size();
        size_t stores = StoresSent();
        std::string script = "SIM:READ ";
        for (size_t i = 0; i < c.errors.size(); ++i)
            script += (i ? "," : "") + std::to_string(2000e6 + c.errors[i]);
        CounterControl(script);

        PopupResponder popups;
        popups.Ok();
        StepRun run = RunStep("CAL_T2400");
        SyncWithInstrument();
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.output, c.output);
        EXPECT_NEAR(run.measurement, 2000e6 + c.errors.back(), 1e-3);
        std::vector<int> dacs = DacsSent();
        std::vector<int> expected = {2175};
        expected.insert(expected.end(), c.dacs.begin(), c.dacs.end());
        EXPECT_EQ(std::vector<int>(dacs.begin() + static_cast<long>(before), dacs.end()), expected);
        EXPECT_EQ(ScriptedReadingsLeft(), 0);
        size_t storesAfter = StoresSent();
        EXPECT_EQ(storesAfter - stores, c.result == TX_RESULT_PASS ? 1u : 0u);
    }
}

// A counter that stops giving readings: the step fails at the first reading refused, with the
// driver's cause, and stores nothing; a first reading refused is no 0 Hz to adjust from.
TEST_F(Reference, ARefusedCounterReadingFailsTheStepWithItsCause) {
    struct Case {
        const char *name;
        const char *answers; // after `readings` good ones
        int readings;
        std::vector<int> dacs; // sent after the first 2175
        const char *cause;
    };
    const char *const kMalformed = "The instrument returned a malformed answer.";
    const std::vector<Case> cases = {
        {"nan after the first reading", "nan", 1, {2174}, kMalformed},
        {"garbage", "#!junk", 1, {2174}, kMalformed},
        {"an empty line", "", 1, {2174}, kMalformed},
        {"overrange", "+9.9E37", 1, {2174}, "The instrument answered overrange (9.9E37): no valid reading."},
        {"not a number",
         "9.91E37",
         2,
         {2174, 2172},
         "The instrument answered not a number (9.91E37): the measurement is invalid."},
        {"a first reading refused", "nan", 0, {}, kMalformed},
        // Last: the counter's connection stays closed.
        {"the connection dropped", "<drop>", 1, {2174}, "The connection to the instrument was lost."},
    };
    StartInstrument();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = DacsSent().size();
        size_t stores = StoresSent();
        // 4 Hz high, then better: the fine phase goes on reading.
        const char *const good[] = {"+2.00000000400E+09", "+2.00000000100E+09"};
        std::string script;
        for (int i = 0; i < c.readings; ++i)
            script += std::string(good[i]) + "|";
        CounterControl("SIM:ANS \"" + script + c.answers + "\"");

        PopupResponder popups;
        popups.Ok();
        StepRun run = RunStep("CAL_T2400");
        SyncWithInstrument();
        EXPECT_EQ(run.result, TX_RESULT_FAIL);
        EXPECT_EQ(run.output, std::string("Hz\nThe counter gave no reading:\n") + c.cause);
        std::vector<int> dacs = DacsSent();
        std::vector<int> expected = {2175};
        expected.insert(expected.end(), c.dacs.begin(), c.dacs.end());
        EXPECT_EQ(std::vector<int>(dacs.begin() + static_cast<long>(before), dacs.end()), expected);
        size_t storesAfter = StoresSent();
        EXPECT_EQ(storesAfter, stores);
    }
}

// The value is stored only when a fresh final reading at it lies within the step's limits as
// the engine judges them; a final reading outside them stores nothing.
TEST_F(Reference, TheValueIsStoredOnlyWhenTheFinalReadingPassesTheStepsLimits) {
    struct Case {
        const char *name;
        double finalError;
        int result;
        const char *output;
        size_t stored;
    };
    const Case cases[] = {
        {"final reading inside", 3.0, TX_RESULT_PASS, "Hz\nTXCO value: 2173", 1},
        {"final reading outside", 30.0, TX_RESULT_FAIL,
         "Hz\nTXCO value: 2173\nThe value was not stored: the final reading is outside the step's limits.",
         0},
    };
    StartInstrument();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        size_t stores = StoresSent();
        // 4 Hz high; down 1 is better, down 2 worse: one unit back to 2173 for the final reading.
        std::string script = "SIM:READ ";
        for (double e : {4.0, 1.0, -5.0, c.finalError})
            script += std::to_string(2000e6 + e) + (e == c.finalError ? "" : ",");
        CounterControl(script);
        PopupResponder popups;
        popups.Ok();
        StepRun run = RunStep("CAL_T2400", TX_COMP_GELE, 2000e6 - 10.0, 2000e6 + 10.0);
        SyncWithInstrument();
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.output, c.output);
        EXPECT_NEAR(run.measurement, 2000e6 + c.finalError, 1e-3);
        size_t storesAfter = StoresSent();
        EXPECT_EQ(storesAfter - stores, c.stored);
    }
}

// Sets TZ for the scope of a test.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char *zone) {
        if (const char *old = std::getenv("TZ")) {
            previous_ = old;
            hadPrevious_ = true;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadPrevious_)
            setenv("TZ", previous_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::string previous_;
    bool hadPrevious_ = false;
};

TEST_F(Reference, TheClockIsSetToThePcsLocalTime) {
    EXPECT_EQ(SetClockCommand(9, 5, 7, 3, 2026), "HW_control::Set_clock \"09:05 07/03/2026\"");
    StartInstrument();
    // A zone 5 h 30 min east of UTC, so that the PC's local time differs from UTC in hours,
    // minutes and, for a part of each day, the date.
    ScopedTimeZone zone("IST-5:30");
    auto now = [] {
        std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        char text[64];
        std::strftime(text, sizeof text, "HW_control::Set_clock \"%H:%M %m/%d/%Y\"", &local);
        return std::string(text);
    };
    std::string before = now();
    StepRun run = RunStep("CAL_T1299");
    std::string after = now();
    EXPECT_EQ(run.result, TX_RESULT_PASS);
    SyncWithInstrument();
    std::string sent;
    for (const std::string &line : WireLines())
        if (line.rfind("HW_control::Set_clock", 0) == 0)
            sent = line;
    EXPECT_TRUE(sent == before || sent == after) << sent;

    // A clock the instrument refuses to set fails the step with the command and its answer.
    testsupport::InstrumentShellCommand(uut_->port("shell"), "sim::set reply refuse HW_control::Set_clock");
    PopupResponder popups;
    popups.Ok();
    run = RunStep("CAL_T1299");
    EXPECT_EQ(run.result, TX_RESULT_FAIL);
    EXPECT_TRUE(
        std::regex_match(run.output, std::regex(R"(The instrument refused "HW_control::Set_clock )"
                                                R"("\d\d:\d\d \d\d/\d\d/\d{4}"": )"
                                                R"("Error: calibration memory is write-protected"\.)")))
        << run.output;
    EXPECT_EQ(popups.Last().text, "Error returned from UUT");
}

} // namespace
} // namespace benchcal
