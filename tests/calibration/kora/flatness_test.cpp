// Generator flatness against the instrument simulator, whose ports put out a level error
// that varies with frequency, port and attenuation and that its flatness tables correct; and
// the bench levelling through the power splitter.
#include "kora_fixture.h"

#include "calibration_station_init2.h"
#include "communication_calibration.h"
#include "kora_calibration.h"
#include "kora_sensor_offsets.h"
#include "result_tree.h"
#include "run_engine.h"
#include "shell.h"

#include "instr/hpe4418.h"
#include "instr/hpesg.h"
#include "instr/session.h"
#include "settings/settings.h"
#include "ui/ui_testing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace koratest {
namespace {

using ui_testing::PopupResponder;

constexpr double kCoupledTimeScale = 0.05; // the meter reads what the instrument's port puts out

std::vector<std::pair<std::string, std::string>> MemberSteps(const std::string &function, int first) {
    std::vector<std::pair<std::string, std::string>> steps;
    for (int k = 0; k < kFlatnessPoints; ++k)
        steps.push_back({function, "T" + std::to_string(first + 2 * k)});
    return steps;
}

// Frequency (MHz) and level of a flatness table line as sent.
std::pair<double, double> LineValues(const std::string &line) {
    std::istringstream fields(line);
    std::string word, port, att;
    int number = 0;
    double mhz = 0.0, level = 0.0;
    fields >> word >> port >> att >> number >> mhz >> level;
    return {mhz, level};
}

class Flatness : public KoraTest {
  protected:
    void SetUp() override {
        KoraTest::SetUp();
        settings::Set("time.scale", kCoupledTimeScale);
        ConnectLink();
        OpenBench();
        CharacteriseBench();
    }
    std::string SensorOn(const std::string &portFile) { return "SIM:INP \"" + portFile + "\""; }
    double MeterReading() {
        double value = 0.0;
        EXPECT_EQ(hpe4418_measure_Q(PMeter2_handle, 0, 0, 2, &value), 0);
        return value;
    }
};

// The GEN 10 dB member run whole: the table it loads is the port's own error at each point,
// and with it the port puts out the level asked for.
TEST_F(Flatness, TableWrittenIsThePortsErrorAndCorrectsItsOutput) {
    int seq = BuildSequence(MemberSteps("CAL_T1820_T1938", 1820));
    int result = -1;
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 0, 1, &result), 0);
    EXPECT_EQ(result, TX_RESULT_PASS);

    std::vector<std::string> wire = WireEndingWith("rfgen_cal GEN dB10 60 ");
    EXPECT_EQ(Starting(wire, "build_rfgencal_screen"),
              std::vector<std::string>{"build_rfgencal_screen gen10 0"});
    EXPECT_EQ(std::count(wire.begin(), wire.end(), "gencal_freq 2"), 2); // step "T1822" sends it twice
    std::vector<std::string> table = Starting(wire, "rfgen_cal GEN dB10 ");
    ASSERT_EQ(table.size(), 61u);
    EXPECT_EQ(table[0].rfind("rfgen_cal GEN dB10 0 0.001 ", 0), 0u) << table[0];
    EXPECT_EQ(table[7].rfind("rfgen_cal GEN dB10 7 100.00 ", 0), 0u) << table[7];
    EXPECT_EQ(table[60].rfind("rfgen_cal GEN dB10 60 2800.00 ", 0), 0u) << table[60];
    EXPECT_EQ(LineValues(table[0]).second, LineValues(table[1]).second);
    EXPECT_EQ(LineValues(table[60]).second, LineValues(table[59]).second);
    for (int line = 1; line <= kFlatnessPoints; ++line) {
        auto [mhz, level] = LineValues(table[line]);
        EXPECT_DOUBLE_EQ(mhz, FlatnessPointMHz(line - 1));
        std::ostringstream what;
        what << "level_error GEN 10 " << mhz;
        EXPECT_NEAR(level, SimValues(ShellPort(), what.str()).at(0), 0.011) << table[line];
    }

    // The flatness result file: the header, then the 59 levels.
    std::vector<std::string> file = ReadLines(ResultTree() + "GEN GEN/GEN_10_1234567.txt");
    ASSERT_EQ(file.size(), 61u);
    EXPECT_TRUE(std::regex_match(file[0], std::regex(R"(Calibration date > \d{1,2}/\d{1,2}/\d{4} )")))
        << file[0];
    EXPECT_TRUE(std::regex_match(file[1], std::regex(R"(Calibration Time > \d{1,2}:\d{1,2} )"))) << file[1];
    for (int k = 0; k < kFlatnessPoints; ++k) {
        EXPECT_EQ(file[2 + k].size(), 10u) << file[2 + k];
        EXPECT_NEAR(std::stod(file[2 + k]), LineValues(table[k + 1]).second, 0.005);
    }

    // In use the port now puts out what is asked for, where it was about 1 dB off.
    EXPECT_GT(std::fabs(SimValues(ShellPort(), "level_error GEN 10 1234").at(0)), 0.5);
    for (const char *command : {"Generator FREQ 1234 MHz", "Generator RFLEV 0", "Generator RFOUT 1"})
        InstrumentCommand(ShellPort(), command);
    hpe4418_senseFrequency(PMeter2_handle, 1234e6);
    EXPECT_NEAR(MeterReading(), 0.0, 0.03);

    // A result file that cannot be written fails the last step with the file's name.
    std::ofstream(dir_.file("blocker")) << "a file where the tree's folder should be";
    settings::Set(kResultTreeKey, dir_.file("blocker") + "/tree/");
    std::string output;
    EXPECT_EQ(RunStep(seq, kFlatnessPoints, &output), TX_RESULT_FAIL);
    EXPECT_NE(output.find("Cannot write the result file"), std::string::npos) << output;
    EXPECT_NE(output.find("GEN_10_1234567.txt"), std::string::npos) << output;

    // Table lines the instrument refuses fail the last step at the first one, naming it and the
    // instrument's answer (its popup comes within the step); no result file is written.
    settings::Set(kResultTreeKey, ResultTree());
    std::filesystem::remove(ResultTree() + "GEN GEN/GEN_10_1234567.txt");
    for (const char *refused : {"rfgen_cal GEN dB10", "rfgen_cal GEN dB10 7"}) {
        SCOPED_TRACE(refused);
        size_t before = Wire().size();
        WhileRefusing(refused, [&] { EXPECT_EQ(RunStep(seq, kFlatnessPoints, &output), TX_RESULT_FAIL); });
        std::vector<std::string> lines = Starting(WireSince(before), "rfgen_cal GEN dB10 ");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind(std::string(refused) + " ", 0), 0u) << lines.back();
        EXPECT_EQ(output.rfind("Hi Limit:          + 6.00 dBm\n", 0), 0u) << output;
        EXPECT_NE(output.find("\nThe instrument refused \"" + lines.back() +
                              "\": \"Error: calibration memory is write-protected\"."),
                  std::string::npos)
            << output;
        EXPECT_FALSE(std::filesystem::exists(ResultTree() + "GEN GEN/GEN_10_1234567.txt"));
    }

    // Yes to Abort while the table goes out (confirmed once line 5 is taken, at the latest while
    // line 6 is answered, late) stops it before line 6 or 7: no later line, no result file, and
    // the step's text names the first line not sent.
    Sim("set reply late rfgen_cal GEN dB10 6");
    size_t before = Wire().size();
    {
        AbortOnLine abort(wireLog_, "rfgen_cal GEN dB10 5 ", before);
        EXPECT_EQ(RunStep(seq, kFlatnessPoints, &output), TX_RESULT_FAIL);
        EXPECT_TRUE(abort.fired());
    }
    Sim("set reply normal rfgen_cal GEN dB10 6");
    std::vector<std::string> lines = Starting(WireSince(before), "rfgen_cal GEN dB10 ");
    ASSERT_TRUE(lines.size() == 6 || lines.size() == 7) << lines.size();
    EXPECT_NE(output.find("\nAborted by the operator before \"rfgen_cal GEN dB10 " +
                          std::to_string(lines.size()) + " "),
              std::string::npos)
        << output;
    EXPECT_FALSE(std::filesystem::exists(ResultTree() + "GEN GEN/GEN_10_1234567.txt"));

    // A frequency the instrument refuses to set fails its point's step, naming the command and
    // the instrument's answer, though the level read at the earlier frequency lay in the
    // window; that point is then not measured on this unit, so the last step loads nothing.
    WhileRefusing("gencal_freq 2650", [&] { EXPECT_EQ(RunStep(seq, 58, &output), TX_RESULT_FAIL); });
    EXPECT_EQ(output.rfind("The instrument refused \"gencal_freq 2650\": "
                           "\"Error: calibration memory is write-protected\".\n",
                           0),
              0u)
        << output;
    before = Wire().size();
    EXPECT_EQ(RunStep(seq, kFlatnessPoints, &output), TX_RESULT_FAIL);
    EXPECT_NE(output.find("The flatness table was not loaded: points not measured on serial number "
                          "1234567: 2650 MHz."),
              std::string::npos)
        << output;
    EXPECT_TRUE(Starting(WireSince(before), "rfgen_cal ").empty());
    EXPECT_FALSE(std::filesystem::exists(ResultTree() + "GEN GEN/GEN_10_1234567.txt"));
}

struct MemberCase {
    const char *function;
    int first;
    const char *screen;
    bool trPort;
    const char *hiLine;
};

// Each member opens its own screen and port, and the TR 0 dB member asks for the sensor there.
TEST_F(Flatness, EachMemberOpensItsScreenAndMeasuresItsPort) {
    const MemberCase cases[] = {
        {"CAL_T1335_T1451", 1335, "tr0", true, "Hi Limit:          -24.00 dBm"},
        {"CAL_T1460_T1576", 1460, "tr10", true, "Hi Limit:          -34.00 dBm"},
        {"CAL_T1580_T1698", 1580, "tr20", true, "Hi Limit:          -44.00 dBm"},
        {"CAL_T1700_T1818", 1700, "gen0", false, "Hi Limit:          +16.00 dBm"},
        {"CAL_T1820_T1938", 1820, "gen10", false, "Hi Limit:          + 6.00 dBm"},
        {"CAL_T2000_T2116", 2000, "gen20", false, "Hi Limit:          - 4.00 dBm"},
    };
    for (const MemberCase &c : cases) {
        SCOPED_TRACE(c.function);
        PopupResponder popups;
        if (std::string(c.screen) == "tr0")
            popups.Then([&](const ui_testing::PopupRecord &record) {
                EXPECT_EQ(record.text, "Connect Power Meter Sensor Head to the 7351 TR port");
                MeterControl(SensorOn(trOutput_));
                return ui_testing::PopupAnswer::Ok();
            });
        else
            MeterControl(SensorOn(c.trPort ? trOutput_ : genOutput_));
        size_t before = Wire().size();
        std::string output;
        EXPECT_EQ(RunProcedure(c.function, "T" + std::to_string(c.first), &output), TX_RESULT_PASS);
        std::vector<std::string> wire = WireEndingWith("gencal_freq 1");
        EXPECT_EQ(std::vector<std::string>(wire.begin() + static_cast<long>(before), wire.end()),
                  (std::vector<std::string>{std::string("build_rfgencal_screen ") + c.screen + " 0",
                                            "gencal_freq 1"}));
        EXPECT_EQ(output.substr(0, output.find('\n')), c.hiLine);
        // 1 MHz through the working sensor, corrected by its offset: the port's own level.
        std::string att = std::string(c.screen).substr(c.trPort ? 2 : 3);
        double nominal = (c.trPort ? -31.0 : 10.0) - std::stod(att);
        double error =
            SimValues(ShellPort(), std::string("level_error ") + (c.trPort ? "TR " : "GEN ") + att + " 1")
                .at(0);
        std::smatch measured;
        ASSERT_TRUE(std::regex_search(output, measured, std::regex(R"(Measurement: +(-?[0-9.]+) dBm)")))
            << output;
        EXPECT_NEAR(std::stod(measured[1]), nominal + error, 0.011);
    }
}

// Readings on the window's edges pass, a hundredth beyond fails; a text that names none of the
// member's steps measures point 0 without the sensor offset.
TEST_F(Flatness, WindowEdgesAndForeignStepNames) {
    settings::Set("time.scale", kTimeScale); // scripted readings
    const struct {
        const char *readings;
        int result;
        const char *measured;
    } cases[] = {
        {"0,-38.00", TX_RESULT_PASS, "-38.00"},
        {"0,-24.00", TX_RESULT_PASS, "-24.00"},
        {"0,-38.01", TX_RESULT_FAIL, "-38.01"},
        {"0,-23.99", TX_RESULT_FAIL, "-23.99"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.readings);
        MeterControl(std::string("SIM:READ ") + c.readings);
        std::string output;
        EXPECT_EQ(RunProcedure("CAL_T1335_T1451", "T9999", &output), c.result);
        EXPECT_EQ(output, std::string("Hi Limit:          -24.00 dBm\nMeasurement:       ") + c.measured +
                              " dBm\nLo Limit:          -38.00 dBm");
    }
    EXPECT_TRUE(Starting(Wire(), "build_rfgencal_screen").empty());
}

// A meter without a reading, or one that did not take the sensor frequency, fails the step
// and names the meter and the driver's cause; a last step whose table holds points not
// measured on this instrument loads nothing and writes nothing.
TEST_F(Flatness, NoReadingAndUnmeasuredPointsLoadNothing) {
    settings::Set("time.scale", kTimeScale);
    const struct {
        const char *control;
        const char *output;
    } cases[] = {
        {"SIM:ANS \"#!garbled\"",
         "At 2700 MHz: The power meter gave no reading:\nThe instrument returned a malformed answer."},
        {"SIM:ANS \"9.91E37\"",
         "At 2700 MHz: The power meter gave no reading:\nThe instrument answered not a "
         "number (9.91E37): the measurement is invalid."},
        {"SIM:REF \"SENS1:FREQ\"",
         "The power meter did not take the sensor frequency 2700 MHz:\nThe instrument "
         "reported an error.\n\"SENS1:FREQ 2700000000HZ\": -221,\"Settings conflict\""},
    };
    std::string output;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        MeterControl(c.control);
        EXPECT_EQ(RunProcedure("CAL_T1820_T1938", "T1936", &output), TX_RESULT_FAIL);
        MeterControl("SIM:REF \"\"");
        EXPECT_EQ(output, c.output);
    }

    std::strcpy(gUUTNum, "7654321");
    MeterControl("SIM:READ 0,1.5");
    EXPECT_EQ(RunProcedure("CAL_T1820_T1938", "T1936", &output), TX_RESULT_FAIL);
    EXPECT_NE(output.find("Measurement:       1.50 dBm"), std::string::npos) << output;
    EXPECT_NE(output.find("points not measured on serial number 7654321: 1 MHz, 2 MHz"), std::string::npos)
        << output;
    EXPECT_TRUE(Starting(Wire(), "rfgen_cal ").empty());
    EXPECT_FALSE(std::filesystem::exists(ResultTree() + "GEN GEN/GEN_10_7654321.txt"));
}

class BenchLevelling : public KoraTest {
  protected:
    void SetUp() override {
        KoraTest::SetUp();
        OpenBench();
        CharacteriseBench();
    }
    double PadLevel() { return FileValues(rfInput_).at(0); }
    double GeneratorLevel() {
        std::string answer;
        EXPECT_EQ(InstrQuery(gen_handle2, "POW?", &answer), 0);
        return std::stod(answer);
    }
};

// The level at the splitter's padded output ends in the band's window, whichever band the
// first reading chose; at 1 MHz the sensor's offset is part of the loop's readings.
TEST_F(BenchLevelling, SplitterOutputEndsInTheBandsWindow) {
    const struct {
        double hz, start;
        int index;
        double low, high;
    } cases[] = {
        {500e6, -4.0, 13, -20.02, -19.98},
        {1000e6, -14.0, 20, -30.02, -29.98},
        {2800e6, 7.0, 60, -10.02, -9.80},
        {1e6, 7.0, 0, -10.02, -9.80},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hz);
        FeedReceiver(c.hz);
        std::string error;
        EXPECT_EQ(Gen_power_adjust(c.hz, c.start, c.index, &error), 0) << error;
        // The callers' indices are their own points: a splitter point a little off their
        // frequency adds a few thousandths of a dB.
        EXPECT_GE(PadLevel(), c.low - 0.006);
        EXPECT_LE(PadLevel(), c.high + 0.006);
    }
}

// Bands from the first corrected reading, with scripted readings and a splitter correction of
// exactly -10 dB: each case makes one move (or none) whose direction shows the band.
TEST_F(BenchLevelling, FirstReadingChoosesTheBand) {
    splitter_cal[10] = -10.0;
    const struct {
        const char *readings; // two first readings, then the one after a move
        double move;
    } cases[] = {
        {"0,-13.0,-10.0", +0.02}, // -23.0: the -20 dBm band, below its window
        {"0,-3.0,0.15", +0.02},   // -13.0: the -10 dBm band, below its window
        {"0,0.21,0.15", -0.02},   // -9.79: above the -10 dBm band's window
        {"0,0.15", 0.0},          // -9.85: inside it
    };
    FeedReceiver(100e6);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.readings);
        MeterControl(std::string("SIM:READ ") + c.readings);
        EXPECT_EQ(Gen_power_adjust(100e6, -5.0, 10), 0);
        EXPECT_NEAR(GeneratorLevel(), -5.0 + c.move, 1e-9);
        EXPECT_EQ(ScriptedReadingsLeft(), 0);
    }
}

TEST_F(BenchLevelling, AMeterWithoutReadingOrABenchThatCannotBeLevelledFails) {
    FeedReceiver(500e6);
    MeterControl("SIM:INP \"" + dir_.file("stuck_level.txt") + "\"");
    std::ofstream(dir_.file("stuck_level.txt")) << "-45.0\n"; // the sensor reads a level that never moves
    std::string error;
    EXPECT_EQ(Gen_power_adjust(500e6, -4.0, 13, &error), -1);
    EXPECT_EQ(error,
              "The bench generator could not be levelled at 500 MHz: -30.00 dBm not reached within 500 "
              "steps of 0.02 dB (last -54.98 dBm).");

    MeterControl("SIM:ANS \"#!garbled\""); // the next reading is no number
    EXPECT_EQ(Gen_power_adjust(500e6, -4.0, 13, &error), -1);
    EXPECT_NE(error.find("The power meter gave no reading"), std::string::npos) << error;
    GeneratorControl("SIM:REF \":POW\"");
    EXPECT_EQ(Gen_power_adjust(500e6, -4.0, 13, &error), -1);
    EXPECT_EQ(error, "The bench generator could not be levelled at 500 MHz: The bench generator did not take "
                     "the level -4.00 dBm:\nThe instrument reported an error.\n\":POW:AMPL -4 DBM\": -221,"
                     "\"Settings conflict\"");
    GeneratorControl("SIM:REF \"\"");
}

} // namespace
} // namespace koratest
