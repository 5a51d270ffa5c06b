// Receiver path tables and the closing level checks against the instrument simulator, whose
// receiver reads the bench generator through the power splitter with a path error of its
// own that the tables correct.
#include "kora_fixture.h"

#include "calibration_station_init2.h"
#include "communication_calibration.h"
#include "kora_calibration.h"
#include "result_tree.h"
#include "run_engine.h"
#include "shell.h"

#include "instr/session.h"
#include "settings/settings.h"
#include "ui/ui_testing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace koratest {
namespace {

using ui_testing::PopupResponder;

class Receiver : public KoraTest {
  protected:
    void SetUp() override {
        KoraTest::SetUp();
        settings::Set("time.scale", 0.01);
        ConnectLink();
        OpenBench();
        CharacteriseBench();
        FeedReceiver(1e6);
        // The analyzer's own calibrations done, as the analyzer sequence does first.
        Sim("set selfcal_step 0.005");
        for (const char *kind : {"2", "1"}) {
            InstrumentCommand(ShellPort(), std::string("Analyzer normalize ") + kind);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            InstrumentCommand(ShellPort(), "Analyzer norm");
        }
    }
    double InputLevel() { return FileValues(rfInput_).at(0); }
    static std::vector<std::string> AntSteps() {
        std::vector<std::string> steps{"T2175", "T2177", "T2179", "T2181", "T2183", "T2185"};
        for (int n = 2186; n <= 2239; ++n)
            steps.push_back("T" + std::to_string(n));
        return steps;
    }
    static std::vector<std::string> TrSteps() {
        std::vector<std::string> steps;
        for (int n = 2250; n <= 2282; n += 2)
            steps.push_back("T" + std::to_string(n));
        return steps;
    }
    static std::vector<std::pair<std::string, std::string>> Steps(const std::string &function,
                                                                  const std::vector<std::string> &steps) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const std::string &step : steps)
            out.push_back({function, step});
        return out;
    }
    // The point's table value the instrument holds.
    double TableValue(const char *input, int index) {
        return SimValues(ShellPort(), std::string("receiver_table ") + input + " " + std::to_string(index))
            .at(1);
    }
    // The value the model needs at the present input and settings for the receiver to read target.
    double NeededValue(double target) {
        return target - InputLevel() - SimValues(ShellPort(), "receiver_error").at(0);
    }
};

// Every ANT point in order: each corrects the path error at its frequency, and the last writes
// the result file with the 60 values.
TEST_F(Receiver, AntPointsCorrectThePathErrorAndTheLastWritesTheFile) {
    const std::vector<std::string> steps = AntSteps();
    int seq = BuildSequence(Steps("CAL_T2175_T2239", steps));
    for (int n = 1; n <= kReceiverTablePoints; ++n) {
        const std::string &step = steps[static_cast<size_t>(n - 1)];
        SCOPED_TRACE(step);
        std::string output;
        EXPECT_EQ(RunStep(seq, n, &output), TX_RESULT_PASS) << output;
        if (step != "T2175" && step != "T2193" && step != "T2239")
            continue;
        const int index = n - 1;
        EXPECT_TRUE(std::regex_match(
            output, std::regex("Hi Limit:            -29\\.[89]0 dBm\nMeasurement:         "
                               "-[23][09]\\.\\d\\d dBm\nLo Limit:            -30\\.[12]0 dBm")))
            << output;
        EXPECT_NEAR(TableValue("ANT", index), NeededValue(-30.0), 0.12);
        EXPECT_NEAR(Anlyzer_cal_ant[index], TableValue("ANT", index), 0.005);
        EXPECT_GT(std::fabs(Anlyzer_cal_ant[index]), 0.5); // a real error was corrected
    }
    std::vector<std::string> file = ReadLines(ResultTree() + "anz_cal/ant_cal1234567.txt");
    ASSERT_EQ(file.size(), 62u);
    EXPECT_EQ(file[0].rfind("Calibration date > ", 0), 0u);
    for (int i = 0; i < kReceiverTablePoints; ++i)
        EXPECT_NEAR(std::stod(file[2 + i]), Anlyzer_cal_ant[i], 1e-6);
    EXPECT_TRUE(GeneratorOn());

    std::ofstream(dir_.file("blocker")) << "a file where the tree's folder should be";
    settings::Set(kResultTreeKey, dir_.file("blocker") + "/tree/");
    std::string output;
    EXPECT_EQ(RunStep(seq, kReceiverTablePoints, &output), TX_RESULT_FAIL);
    EXPECT_NE(output.find("Cannot write the result file"), std::string::npos) << output;

    // Yes to Abort during the last point: no result file is written.
    settings::Set(kResultTreeKey, ResultTree());
    std::filesystem::remove(ResultTree() + "anz_cal/ant_cal1234567.txt");
    {
        AbortOnLine abort(wireLog_, "Receiver freq ", Wire().size());
        EXPECT_EQ(RunStep(seq, kReceiverTablePoints, &output), TX_RESULT_FAIL);
        EXPECT_TRUE(abort.fired());
    }
    EXPECT_NE(output.find("Aborted by the operator"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(ResultTree() + "anz_cal/ant_cal1234567.txt"));
}

// Yes to Abort while a point is measured, before its correction: no value goes to the
// instrument, and the station's copy keeps its value.
TEST_F(Receiver, AnAbortStopsThePointBeforeItsCorrection) {
    Sim("set rx_offset 3");
    Anlyzer_cal_ant[13] = 7.25;
    size_t before = Wire().size();
    std::string output;
    {
        AbortOnLine abort(wireLog_, "Receiver freq ", before);
        EXPECT_EQ(RunProcedure("CAL_T2175_T2239", "T2193", &output), TX_RESULT_FAIL); // 500 MHz
        EXPECT_TRUE(abort.fired());
    }
    EXPECT_EQ(output.rfind("Aborted by the operator before \"anlz_cal ant2rec 13 500.00 ", 0), 0u) << output;
    EXPECT_EQ(Starting(WireSince(before), "anlz_cal ant2rec 13 500.00"), std::vector<std::string>{});
    EXPECT_EQ(Anlyzer_cal_ant[13], 7.25);
}

// The TR file holds this unit's values only: a point measured on another unit fails the last
// step, which then writes nothing; past its 17 points the file holds this unit's ANT values,
// never another unit's.
TEST_F(Receiver, TrPointsAndTheirFileUnderTheSerialNumber) {
    std::strcpy(gUUTNum, "1111111");
    EXPECT_EQ(RunProcedure("CAL_T2250_T2282", "T2266"), TX_RESULT_PASS); // 1500 MHz, index 8
    EXPECT_EQ(RunProcedure("CAL_T2175_T2239", "T2197"), TX_RESULT_PASS); // ANT index 17
    const double otherUnits = Anlyzer_cal_ant[17];
    EXPECT_NE(otherUnits, 0.0);

    std::strcpy(gUUTNum, "1234567");
    std::strcpy(UUT, "0000003");
    const std::vector<std::string> steps = TrSteps();
    int seq = BuildSequence(Steps("CAL_T2250_T2282", steps));
    PopupResponder popups;
    popups.Ok();
    std::string output;
    for (int n = 1; n < 17; ++n) {
        if (steps[static_cast<size_t>(n - 1)] == "T2266")
            continue; // measured on the other unit only
        EXPECT_EQ(RunStep(seq, n, &output), TX_RESULT_PASS) << steps[static_cast<size_t>(n - 1)] << output;
        if (n == 1) {
            EXPECT_NEAR(TableValue("TR", 0), NeededValue(-10.0), 0.12);
        }
    }
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Last().text, "Connect the Splitter output to the TR port");
    EXPECT_EQ(RunStep(seq, 17, &output), TX_RESULT_FAIL);
    EXPECT_NE(output.find("\nThe receiver table was not saved: points not measured on serial number 1234567: "
                          "1500 MHz."),
              std::string::npos)
        << output;
    EXPECT_FALSE(std::filesystem::exists(ResultTree() + "TR_cal/TR_cal1234567.txt"));

    EXPECT_EQ(RunStep(seq, 9, &output), TX_RESULT_PASS) << output;  // "T2266"
    EXPECT_EQ(RunStep(seq, 17, &output), TX_RESULT_PASS) << output; // the RF goes off
    EXPECT_EQ(output.substr(0, output.find('\n')).substr(0, 18), "Hi Limit:         ");
    EXPECT_STREQ(UUT, "1234567");
    EXPECT_FALSE(GeneratorOn());
    std::vector<std::string> file = ReadLines(ResultTree() + "TR_cal/TR_cal1234567.txt");
    ASSERT_EQ(file.size(), 62u); // all 60 entries, not only the 17 TR points
    EXPECT_NEAR(std::stod(file[2]), TableValue("TR", 0), 0.005);
    EXPECT_NEAR(std::stod(file[2 + 8]), TableValue("TR", 8), 0.005);
    EXPECT_NEAR(std::stod(file[2 + 16]), TableValue("TR", 16), 0.005);
    EXPECT_EQ(std::stod(file[2 + 17]), 0.0); // not the other unit's ANT value

    // This unit's own ANT value fills the entry.
    EXPECT_EQ(RunProcedure("CAL_T2175_T2239", "T2197"), TX_RESULT_PASS);
    EXPECT_EQ(RunStep(seq, 17, &output), TX_RESULT_PASS) << output;
    file = ReadLines(ResultTree() + "TR_cal/TR_cal1234567.txt");
    ASSERT_EQ(file.size(), 62u);
    EXPECT_NEAR(std::stod(file[2 + 17]), Anlyzer_cal_ant[17], 1e-6);

    std::ofstream(dir_.file("blocker")) << "a file where the tree's folder should be";
    settings::Set(kResultTreeKey, dir_.file("blocker") + "/tree/");
    EXPECT_EQ(RunStep(seq, 17, &output), TX_RESULT_FAIL);
    EXPECT_NE(output.find("Cannot write the result file"), std::string::npos) << output;
    EXPECT_NE(output.find("TR_cal1234567.txt"), std::string::npos) << output;
}

// A point the bench could not put where it belongs, or whose correction did not bring the
// reading into the window, is not measured on this unit: its step fails, and the last step,
// which would save it, fails as it does for a missing point and writes no file.
TEST_F(Receiver, APointThatWasNotMeasuredIsNotSaved) {
    const std::vector<std::string> steps = TrSteps();
    int seq = BuildSequence(Steps("CAL_T2250_T2282", steps));
    PopupResponder popups;
    popups.Ok(); // the TR prompt
    std::string output;
    for (int n = 1; n < 17; ++n) {
        if (n == 6) // "T2260", 500 MHz, comes below
            continue;
        EXPECT_EQ(RunStep(seq, n, &output), TX_RESULT_PASS) << steps[static_cast<size_t>(n - 1)] << output;
    }
    const std::string file = ResultTree() + "TR_cal/TR_cal1234567.txt";
    const std::string notSaved =
        "\nThe receiver table was not saved: points not measured on serial number 1234567: 500 MHz.";

    // The generator refuses the point's frequency (it stays at the one before).
    GeneratorControl("SIM:REF \":FREQ:CW 500000000\"");
    EXPECT_EQ(RunStep(seq, 6, &output), TX_RESULT_FAIL);
    GeneratorControl("SIM:REF \"\"");
    EXPECT_EQ(output, "The bench generator did not take the frequency 500 MHz:\nThe instrument reported an "
                      "error.\n\":FREQ:CW 500000000.000 HZ\": -221,\"Settings conflict\"");
    EXPECT_EQ(RunStep(seq, 17, &output), TX_RESULT_FAIL);
    EXPECT_NE(output.find(notSaved), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(file));

    // A point measured before whose correction now does not converge: the receiver reads no
    // carrier whatever the value, 2 traces to measure, then 2 after each of the 55 corrections.
    EXPECT_EQ(RunStep(seq, 6, &output), TX_RESULT_PASS) << output;
    for (int i = 0; i < 2 + 2 * 55; ++i)
        Sim("set trace 5 -50 -50 -50 -50 -50");
    popups.Ok(); // the alert on the value the correction ran away to
    EXPECT_EQ(RunStep(seq, 6, &output), TX_RESULT_FAIL);
    EXPECT_EQ(popups.Last().title, "Calibration Alert!");
    EXPECT_NE(output.find("Measurement:       -50.00 dBm"), std::string::npos) << output;
    EXPECT_EQ(RunStep(seq, 17, &output), TX_RESULT_FAIL);
    EXPECT_NE(output.find(notSaved), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(file));

    EXPECT_EQ(RunStep(seq, 6, &output), TX_RESULT_PASS) << output;
    EXPECT_EQ(RunStep(seq, 17, &output), TX_RESULT_PASS) << output;
    EXPECT_TRUE(std::filesystem::exists(file));
}

// A table value that the instrument refuses fails the point naming the command and the
// instrument's answer; the station's copy keeps its earlier value.
TEST_F(Receiver, ARefusedTableValueFailsThePoint) {
    const struct {
        const char *function, *step, *refused;
        int index;
    } cases[] = {
        {"CAL_T2250_T2282", "T2256", "anlz_cal tr2rec 3 50.00", 3},
        {"CAL_T2175_T2239", "T2177", "anlz_cal ant2rec 1 5.00", 1}, // the IF-gain rule's value
    };
    Sim("set ifgain -2");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        Anlyzer_cal_ant[c.index] = 7.25;
        std::string output;
        WhileRefusing(c.refused,
                      [&] { EXPECT_EQ(RunProcedure(c.function, c.step, &output), TX_RESULT_FAIL); });
        EXPECT_TRUE(std::regex_match(output, std::regex(std::string("The instrument refused \"") + c.refused +
                                                        " -?\\d+\\.\\d\\d\": \"Error: calibration memory "
                                                        "is write-protected\"\\.")))
            << output;
        EXPECT_EQ(Anlyzer_cal_ant[c.index], 7.25);
    }
}

// A set-up command the instrument refuses fails the step that sent it, naming the command and
// the instrument's answer, though the step measured within its limits at the earlier setting;
// a point so measured is not sent to the instrument.
TEST_F(Receiver, ARefusedSetUpCommandFailsItsStep) {
    EXPECT_EQ(RunProcedure("CAL_T2175_T2239", "T2193"), TX_RESULT_PASS); // the ANT point at 500 MHz
    const size_t before = Wire().size();
    std::string output;
    WhileRefusing("Receiver freq",
                  [&] { EXPECT_EQ(RunProcedure("CAL_T2175_T2239", "T2193", &output), TX_RESULT_FAIL); });
    EXPECT_EQ(output.rfind("The instrument refused \"Receiver freq 500.00\": "
                           "\"Error: calibration memory is write-protected\".",
                           0),
              0u)
        << output;
    for (const std::string &line : Starting(WireSince(before), "anlz_cal ant2rec "))
        EXPECT_LT(std::count(line.begin(), line.end(), ' '), 3) << line; // queries only

    ECPCal = 1;
    WhileRefusing("Analyzer resolutionbandwidth 300000 ",
                  [&] { EXPECT_EQ(RunProcedure("CAL_T2300", "T2310", &output), TX_RESULT_FAIL); });
    EXPECT_EQ(output.rfind("The instrument refused \"Analyzer resolutionbandwidth 300000 Hz \": "
                           "\"Error: calibration memory is write-protected\".\nHi Limit:",
                           0),
              0u)
        << output;
}

// A negative IF-gain state at 5 MHz: the value less the gain is sent, the window becomes
// -32 to -28 dBm and the station's copy keeps the value read.
TEST_F(Receiver, IfGainRuleSendsTheValueLessTheGain) {
    Sim("set ifgain -2");
    std::string output;
    EXPECT_EQ(RunProcedure("CAL_T2175_T2239", "T2177", &output), TX_RESULT_PASS) << output;
    EXPECT_EQ(output.substr(0, output.find('\n')), "Hi Limit:            -28.00 dBm");
    EXPECT_NE(output.find("Lo Limit:            -32.00 dBm"), std::string::npos) << output;
    EXPECT_EQ(Starting(WireEndingWith("anlz_cal ant2rec 1 5.00"), "anlz_cal ant2rec 1 5.00"),
              std::vector<std::string>{"anlz_cal ant2rec 1 5.00 2.00"});
    EXPECT_DOUBLE_EQ(Anlyzer_cal_ant[1], 0.0);
}

TEST_F(Receiver, AlertOnAnUnreasonableValueAndFailuresNameTheirCause) {
    Sim("set rx_offset -15");
    PopupResponder popups;
    popups.Ok();
    std::string output;
    EXPECT_EQ(RunProcedure("CAL_T2250_T2282", "T2260", &output), TX_RESULT_PASS) << output;
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Last().title, "Calibration Alert!");
    EXPECT_GT(TableValue("TR", 5), 14.0);
    Sim("set rx_offset 0");

    EXPECT_EQ(RunProcedure("CAL_T2175_T2239", "T2176", &output), TX_RESULT_FAIL);
    EXPECT_EQ(output, "\"T2176\" is none of the steps of this procedure.");

    Sim("set reply silent anlz_cal ant2rec 2");
    EXPECT_EQ(RunProcedure("CAL_T2175_T2239", "T2179", &output), TX_RESULT_FAIL);
    EXPECT_EQ(output, "No reply from the instrument to \"anlz_cal ant2rec 2\".");

    MeterControl("SIM:ANS \"#!garbled\""); // the next reading is no number
    EXPECT_EQ(RunProcedure("CAL_T2175_T2239", "T2181", &output), TX_RESULT_FAIL);
    EXPECT_EQ(output.rfind(
                  "The bench generator could not be levelled at 25 MHz: The power meter gave no reading", 0),
              0u)
        << output;
}

// The TR input's own query, file and levelling fail its steps as the ANT input's do.
TEST_F(Receiver, TrFailuresNameTheirCause) {
    PopupResponder popups; // none expected: the TR prompt belongs to "T2250" only
    Sim("set reply silent anlz_cal tr2rec 3");
    std::string output;
    EXPECT_EQ(RunProcedure("CAL_T2250_T2282", "T2256", &output), TX_RESULT_FAIL);
    EXPECT_EQ(output, "No reply from the instrument to \"anlz_cal tr2rec 3\".");
    Sim("set reply garbled anlz_cal tr2rec 3");
    EXPECT_EQ(RunProcedure("CAL_T2250_T2282", "T2256", &output), TX_RESULT_FAIL);
    EXPECT_EQ(output.rfind("The instrument's reply to \"anlz_cal tr2rec 3\" cannot be read", 0), 0u)
        << output;

    MeterControl("SIM:ANS \"#!garbled\""); // the next reading is no number
    EXPECT_EQ(RunProcedure("CAL_T2250_T2282", "T2264", &output), TX_RESULT_FAIL);
    EXPECT_EQ(
        output.rfind("The bench generator could not be levelled at 1000 MHz: The power meter gave no reading",
                     0),
        0u)
        << output;
    EXPECT_EQ(popups.Count(), 0u);
}

// The closing checks: a meter without a reading fails both (and "T2310" still clears the
// sensor's calibration), a trace that does not come fails the level check.
TEST_F(Receiver, ChecksFailOnAMissingReadingOrTrace) {
    Sim("set reply silent Analyzer trace");
    PopupResponder popups;
    popups.Ok();
    std::string output;
    EXPECT_EQ(RunProcedure("CAL_T2300", "T2300", &output), TX_RESULT_FAIL);
    EXPECT_EQ(output, "No reply from the instrument to \"Analyzer trace\".");
    EXPECT_EQ(RunProcedure("CAL_T2300", "T2310", &output), TX_RESULT_FAIL);
    EXPECT_EQ(output, "No reply from the instrument to \"Analyzer trace\".");
    Sim("set reply normal Analyzer trace");

    MeterControl("SIM:ANS \"#!garbled|#!garbled\""); // one reading that is no number a step
    for (const char *step : {"T2300", "T2310"}) {
        SCOPED_TRACE(step);
        ECPCal = 1;
        EXPECT_EQ(RunProcedure("CAL_T2300", step, &output), TX_RESULT_FAIL);
        EXPECT_EQ(
            output.rfind("The bench generator could not be levelled at 500 MHz: The power meter gave no "
                         "reading",
                         0),
            0u)
            << output;
        EXPECT_EQ(ECPCal, std::string(step) == "T2300" ? 1 : 0);
    }
    EXPECT_EQ(popups.Count(), 1u); // the level check's prompt, before its trace
}

// After the ANT table's 500 MHz point, the normalised analyzer reads the levelled carrier
// at -20 dBm, and its six filters agree once the IF gain calibration has run.
TEST_F(Receiver, LevelAndSwitchingChecks) {
    EXPECT_EQ(RunProcedure("CAL_T2175_T2239", "T2193"), TX_RESULT_PASS);
    ECPCal = 1;
    PopupResponder popups;
    popups.Ok();
    std::string output;
    EXPECT_EQ(RunProcedure("CAL_T2300", "T2300", &output), TX_RESULT_PASS) << output;
    EXPECT_EQ(popups.Last().text, "Connect splitter back to the ANT port");
    EXPECT_TRUE(
        std::regex_match(output, std::regex("Hi Limit:          -19\\.00 dBm\nMeasurement:         "
                                            "-(19|20)\\.\\d\\d dBm\nLo Limit:          -21\\.00 dBm")))
        << output;
    EXPECT_EQ(RunProcedure("CAL_T2300", "T2310", &output), TX_RESULT_PASS) << output;
    EXPECT_TRUE(std::regex_match(
        output, std::regex("Hi Limit:           1\\.00 dB\nMeasurement:        0\\.\\d\\d dB\n")))
        << output;
    EXPECT_EQ(ECPCal, 0);
    std::vector<std::string> wire = WireEndingWith("Analyzer trace");
    EXPECT_EQ(Starting(wire, "Analyzer resolutionbandwidth 30000 ").back(),
              "Analyzer resolutionbandwidth 30000 Hz ");

    ECPCal = 1;
    Sim("set filter_gain 4 1.5");
    EXPECT_EQ(RunProcedure("CAL_T2300", "T2310", &output), TX_RESULT_FAIL) << output;
    EXPECT_EQ(ECPCal, 0);
}

// A reply field that is not a finite number fails the step naming the query and quoting the
// reply; nothing derived from it reaches the instrument or the station's table.
TEST_F(Receiver, RepliesThatAreNotFiniteNumbersFailTheStep) {
    const struct {
        const char *function, *step;
        std::vector<std::string> controls;
        const char *output; // its start
    } cases[] = {
        {"CAL_T2175_T2239",
         "T2175",
         {"set ifgain nan"},
         "The instrument's reply to \"set ::Analyzer::State(stat_ifgain)\" cannot be read: \"nan\"."},
        {"CAL_T2175_T2239",
         "T2193",
         {"set field 2 nan anlz_cal ant2rec 13"},
         "The instrument's reply to \"anlz_cal ant2rec 13\" cannot be read: \"13 500.00 nan\"."},
        {"CAL_T2175_T2239",
         "T2193",
         {"set field 200 inf Analyzer trace"},
         "The instrument's reply to \"Analyzer trace\" cannot be read: \"401 "},
        // The switching check's fourth filter: a peak that is no number does not drop out.
        {"CAL_T2300",
         "T2310",
         {"set trace 3 -90 -20.1 -90", "set trace 3 -90 -20.3 -90", "set trace 3 -90 -20.0 -90",
          "set trace 3 nan -90 -90", "set trace 3 -90 -20.5 -90", "set trace 3 -90 -20.2 -90"},
         "The instrument's reply to \"Analyzer trace\" cannot be read: \"3 nan -90 -90\"."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + c.controls[0]);
        Sim("set ifgain -0.5");
        for (const std::string &control : c.controls)
            Sim(control);
        const size_t before = Wire().size();
        Anlyzer_cal_ant[0] = Anlyzer_cal_ant[13] = 0.125;
        ECPCal = 1;
        std::string output;
        EXPECT_EQ(RunProcedure(c.function, c.step, &output), TX_RESULT_FAIL);
        EXPECT_EQ(output.rfind(c.output, 0), 0u) << output;
        for (const std::string &line : WireSince(before))
            if (line.rfind("sim::", 0) != 0) {
                EXPECT_EQ(line.find("nan"), std::string::npos) << line;
                EXPECT_EQ(line.find("inf"), std::string::npos) << line;
            }
        EXPECT_EQ(Anlyzer_cal_ant[0], 0.125);
        EXPECT_EQ(Anlyzer_cal_ant[13], 0.125);
        EXPECT_EQ(ECPCal, std::string(c.step) == "T2310" ? 0 : 1);
    }
}

// The stored-value reply is read once: separated by tabs it gives its own value (not the one
// an earlier reply left), separated by line ends its first line is no whole entry.
TEST_F(Receiver, StoredValueIsTheValueOfItsOwnReply) {
    EXPECT_EQ(RunProcedure("CAL_T2175_T2239", "T2193"), TX_RESULT_PASS); // the instrument's value set
    const double value = TableValue("ANT", 13);
    Sim("set separator tab anlz_cal ant2rec 13");
    anlz_level = 7.77;
    Anlyzer_cal_ant[13] = 0.0;
    std::string output;
    EXPECT_EQ(RunProcedure("CAL_T2175_T2239", "T2193", &output), TX_RESULT_PASS) << output;
    EXPECT_NEAR(Anlyzer_cal_ant[13], value, 0.005);
    EXPECT_NEAR(TableValue("ANT", 13), value, 0.005);

    Sim("set separator lf anlz_cal ant2rec 13");
    EXPECT_EQ(RunProcedure("CAL_T2175_T2239", "T2193", &output), TX_RESULT_FAIL);
    EXPECT_EQ(output, "The instrument's reply to \"anlz_cal ant2rec 13\" cannot be read: \"13\".");
}

// The checks' limits, on scripted traces whose peak is the second of three points.
TEST_F(Receiver, CheckLimitsIncludeTheirBounds) {
    const struct {
        const char *step;
        std::vector<const char *> peaks;
        int result;
        const char *measurement;
    } cases[] = {
        {"T2300", {"-19.00"}, TX_RESULT_PASS, "Measurement:         -19.00 dBm"},
        {"T2300", {"-18.99"}, TX_RESULT_FAIL, "Measurement:         -18.99 dBm"},
        {"T2300", {"-21.00"}, TX_RESULT_PASS, "Measurement:         -21.00 dBm"},
        {"T2310",
         {"-20.1", "-20.3", "-20.0", "-20.9", "-20.5", "-20.2"},
         TX_RESULT_PASS,
         "Measurement:        0.90 dB"},
        {"T2310",
         {"-20.1", "-20.3", "-20.0", "-21.1", "-20.5", "-20.2"},
         TX_RESULT_FAIL,
         "Measurement:        1.10 dB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.measurement);
        for (const char *peak : c.peaks)
            Sim(std::string("set trace 3 -90 ") + peak + " -90");
        PopupResponder popups;
        if (std::string(c.step) == "T2300")
            popups.Ok();
        std::string output;
        EXPECT_EQ(RunProcedure("CAL_T2300", c.step, &output), c.result);
        EXPECT_NE(output.find(c.measurement), std::string::npos) << output;
    }
}

} // namespace
} // namespace koratest
