// The generator level table: the end points, the DAC search of each point against the bench
// meter on the simulated instrument's GEN port, the leveler table files and their reload.
#include "kora_fixture.h"

#include "calibration_station_init2.h"
#include "communication_calibration.h"
#include "kora_calibration.h"
#include "module_binding.h"
#include "result_tree.h"
#include "run_engine.h"
#include "shell.h"

#include "settings/settings.h"
#include "ui/ui_testing.h"

#include "instr/session.h"
#include "temp_dir.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace koratest {
namespace {

using ui_testing::PopupResponder;

const char *const kSearchSteps[] = {"T1304", "T1306", "T1308", "T1310", "T1312", "T1314", "T1316",
                                    "T1318", "T1320", "T1322", "T1324", "T1326", "T1328", "T1330"};

constexpr double kCoupledTimeScale = 0.05;

double WindowOf(int point) {
    return point <= 9 ? 0.02 : point <= 11 ? 0.05 : 0.1;
}

std::vector<std::string> FileLines(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The DAC values of point `point` that the search set, in order.
std::vector<int> DacsSet(const std::vector<std::string> &wire, int point) {
    std::vector<int> dacs;
    for (const std::string &line : Starting(wire, "rfgen_cal_lvl " + std::to_string(point) + " ")) {
        std::istringstream fields(line.substr(14));
        int p = 0, dac = 0;
        std::string level;
        if (fields >> p >> dac >> level)
            dacs.push_back(dac);
    }
    return dacs;
}

class LevelTable : public KoraTest {
  protected:
    void SetUp() override {
        KoraTest::SetUp();
        // The meter reads what the instrument's GEN port puts out: the 1 s waits between a
        // level command and a reading must leave the simulator time to act on the command.
        settings::Set("time.scale", kCoupledTimeScale);
        ConnectLink();
        OpenBench();
    }
    double GenPortLevel() const {
        std::ifstream in(dir_.file("gen_port.txt"));
        double level = 0.0;
        in >> level;
        return level;
    }
    std::string LevelerFile(const char *prefix, const std::string &serial) const {
        return ResultTree() + kGenLevelerFolder + "/" + prefix + serial + ".txt";
    }
    // Step "T1300" on the unit gUUTNum names, the warm-up done, the meter reading top at point 0
    // and bottom at point 15.
    void MeasureEndPoints(const std::string &top, const std::string &bottom) {
        settings::Set("time.scale", kTimeScale); // scripted readings do not follow the instrument
        warm_up_done = 1;
        MeterControl("SIM:READ " + top + "," + top + "," + bottom);
        EXPECT_EQ(RunProcedure("CAL_T1300_T1330", "T1300"), TX_RESULT_PASS);
    }
    // The step of point 1 to 14 ("T1330" for 14, which also stores the table) with the meter
    // reading the point's target at once: the search ends at its start value.
    int MeasurePoint(int point, std::string *output = nullptr) {
        settings::Set("time.scale", kTimeScale);
        std::string reply = InstrumentCommand(ShellPort(), "rfgen_cal_lvl " + std::to_string(point));
        MeterControl("SIM:READ " + reply.substr(reply.rfind(' ') + 1));
        return RunProcedure("CAL_T1300_T1330", kSearchSteps[point - 1], output);
    }
    // Every point but 14 measured on the unit gUUTNum names.
    void MeasureAllButTheLastPoint() {
        MeasureEndPoints("12.40", "-17.20");
        for (int point = 1; point <= 13; ++point)
            EXPECT_EQ(MeasurePoint(point), TX_RESULT_PASS) << point;
    }
};

// A whole calibration run: connect, warm-up, and the fifteen level-table steps as one sequence.
TEST_F(LevelTable, FullTableIsFoundWrittenAndStoredInTheInstrument) {
    drop_uut(handle);
    handle = 0;
    ui_testing::OperatorScript script;
    script.Then([] {
        int panel = ui_testing::FindPanelByResource(2);
        for (auto [control, text] : {std::pair{4, "127"}, {6, "0"}, {5, "0"}, {3, "1"}})
            EXPECT_EQ(ui_testing::OperatorSetValue(panel, control, text), 0);
        EXPECT_EQ(ui_testing::CommitControl(panel, 7), 0);
    });
    std::strcpy(gUUTNum, "1234567");
    std::vector<std::pair<std::string, std::string>> steps = {
        {"Network_Connect", ""}, {"CAL_Warm_Up", ""}, {"CAL_T1300_T1330", "T1300"}};
    for (const char *step : kSearchSteps)
        steps.push_back({"CAL_T1300_T1330", step});
    int seq = BuildSequence(steps);
    EXPECT_EQ(TX_SetSeqAttribute(seq, -1, TX_SEQ_ATTR_FILE_NAME, "C:\\ATE\\KORA_Cal_v13.squ"), 0);
    gTopLevelSeqId = seq;
    MeterControl("SIM:READ 12.0,12.3,12.35");

    PopupResponder popups;
    popups.Ok(); // the warm-up's sensor prompt; the level table asks nothing after it
    int result = -1;
    ASSERT_EQ(TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 0, 1, &result), 0);
    EXPECT_EQ(result, TX_RESULT_PASS);
    EXPECT_EQ(popups.Count(), 1u);

    std::vector<std::string> power = FileLines(LevelerFile("Power_", "1234567"));
    std::vector<std::string> dac = FileLines(LevelerFile("DAC_", "1234567"));
    ASSERT_EQ(power.size(), 16u);
    ASSERT_EQ(dac.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(power[i].size(), 10u) << power[i];
        EXPECT_EQ(dac[i].size(), 10u) << dac[i];
        EXPECT_NEAR(std::stod(power[i]), Level_cal_values[i], 1e-6);
        EXPECT_EQ(std::stoi(dac[i]), Level_cal_DAC[i]);
    }
    EXPECT_EQ(Level_cal_DAC[0], 4095);
    EXPECT_EQ(Level_cal_DAC[15], 0);
    EXPECT_NEAR(Level_cal_values[0] - Level_cal_values[15], 29.6, 0.1);

    // The table went out point by point and was saved; each point's DAC value now puts out
    // its level within the point's window.
    std::vector<std::string> wire = Wire();
    ASSERT_GE(wire.size(), 17u);
    EXPECT_EQ(wire.back(), "rfgen_cal_lvl save");
    for (int i = 0; i < 16; ++i) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "rfgen_cal_lvl %d %d %.2f", i, Level_cal_DAC[i],
                      Level_cal_values[i]);
        EXPECT_EQ(wire[wire.size() - 17 + i], expected);
    }
    for (int i = 1; i <= 14; ++i) {
        InstrumentCommand(ShellPort(), "gencal_send_vlevel " + std::to_string(i));
        EXPECT_NEAR(GenPortLevel(), Level_cal_values[i], WindowOf(i) + 0.006) << "point " << i;
    }
}

TEST_F(LevelTable, EndPointsAskForTheScreenAndSensorUnlessTheWarmUpDidIt) {
    for (int warm : {0, 1}) {
        SCOPED_TRACE(warm);
        warm_up_done = warm;
        if (warm)
            InstrumentCommand(ShellPort(), "gencal_send_vlevel 0"); // the warm-up left point 0 on
        size_t before = Wire().size();
        PopupResponder popups;
        if (!warm)
            popups.Ok().Ok();
        EXPECT_EQ(RunProcedure("CAL_T1300_T1330", "T1300"), TX_RESULT_PASS);
        std::vector<std::string> sent = WireSince(before);
        std::vector<std::string> expected = {"rfgen_cal_lvl 0 4095 12.40", "gencal_send_vlevel 15",
                                             "rfgen_cal_lvl 15 0 -17.21", "rfgencal_figure_level .rfgencal"};
        if (!warm) {
            expected.insert(expected.begin(),
                            {"rfgencal::start_rfgencal .rfgencal", "DoNextScreen intro rfgencal",
                             "rfgencal::set_rfgencal_reference .rfgencal", "gencal_send_vlevel 0"});
            ASSERT_EQ(popups.Count(), 2u);
            EXPECT_EQ(popups.Records()[0].text,
                      "Enter the calibration screen password on the 7351\n and press ENTER!");
            EXPECT_EQ(popups.Records()[1].text, "Connect the Power Meter Sensor Head to the 7351 GEN port");
        }
        EXPECT_EQ(sent, expected);
    }
}

// The search's moves with scripted meter readings. Point 12 (step "T1326", start 200): steps
// 20, 5, 1, window 0.1 dB; point 1 ("T1304", start 2500): 300, 150, 12, window 0.02 dB.
struct SearchCase {
    const char *name;
    const char *step;
    int point;
    const char *target;   // the instrument's target level of the point
    const char *readings; // scripted meter readings
    std::vector<int> dacs;
};

TEST_F(LevelTable, SearchMovesByDistanceAndTurnsWithFineSteps) {
    const SearchCase cases[] = {
        {"first reading on T + W ends at once", "T1326", 12, "-5.00", "-4.90", {200}},
        {"first reading on T - W ends at once", "T1326", 12, "-5.00", "-5.10", {200}},
        {"coarse, medium, then fine up after a move down",
         "T1326",
         12,
         "-5.00",
         "-3.50,-4.60,-5.50,-5.05",
         {200, 180, 175, 176}},
        {"the first turn from rising to falling is fine",
         "T1326",
         12,
         "-5.00",
         "-6.50,-4.50,-4.95",
         {200, 220, 219}},
        {"point 1 steps and window", "T1304", 1, "10.00", "8.50,9.50,10.10,10.02", {2500, 2800, 2950, 2938}},
    };
    settings::Set("time.scale", kTimeScale); // scripted readings do not follow the instrument
    for (const SearchCase &c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentCommand(ShellPort(), "rfgen_cal_lvl " + std::to_string(c.point) + " 1 " + c.target);
        MeterControl(std::string("SIM:READ ") + c.readings);
        size_t before = Wire().size();
        EXPECT_EQ(RunProcedure("CAL_T1300_T1330", c.step), TX_RESULT_PASS);
        std::vector<std::string> sent = WireSince(before);
        EXPECT_EQ(DacsSet(sent, c.point), c.dacs);
        EXPECT_EQ(ScriptedReadingsLeft(), 0);
        EXPECT_EQ(Level_cal_DAC[c.point], c.dacs.back());
        EXPECT_DOUBLE_EQ(Level_cal_values[c.point], std::stod(c.target));
    }
}

// A search that needs more than 201 moves fails its step and keeps the point's earlier values.
TEST_F(LevelTable, SearchGivesUpAfter201Moves) {
    settings::Set("time.scale", kTimeScale); // the meter's source does not follow the instrument
    std::ofstream(dir_.file("stuck.txt")) << "30.0\n";
    MeterControl("SIM:INP \"" + dir_.file("stuck.txt") + "\"");
    Level_cal_DAC[12] = 77;
    Level_cal_values[12] = -1.5;
    size_t before = Wire().size();
    EXPECT_EQ(RunProcedure("CAL_T1300_T1330", "T1326"), TX_RESULT_FAIL);
    // The simulator may still be working through the burst of commands on a loaded machine.
    std::vector<std::string> sent = WireSince(before);
    for (int i = 0; i < 50 && DacsSet(sent, 12).size() < 202u; ++i)
        sent = WireSince(before);
    EXPECT_EQ(DacsSet(sent, 12).size(), 202u);
    EXPECT_EQ(Level_cal_DAC[12], 77);
    EXPECT_DOUBLE_EQ(Level_cal_values[12], -1.5);
}

// The instrument closes the connection in the middle of a point's search: the search ends at
// the first command that cannot be sent, with no popup beyond the closing one, and the step
// fails naming that command; the point keeps its values.
TEST_F(LevelTable, LinkLostDuringTheSearchEndsTheStepAtTheFirstFailedWrite) {
    settings::Set("time.scale", kTimeScale); // the meter's source does not follow the instrument
    std::ofstream(dir_.file("low.txt")) << "-50.0\n";
    MeterControl("SIM:INP \"" + dir_.file("low.txt") + "\"");
    InstrumentCommand(ShellPort(), "rfgen_cal_lvl 1 2500 11.00");
    Level_cal_DAC[1] = 77;
    Sim("set reply drop gencal_send_vlevel 1");
    PopupResponder popups;
    popups.Ok();
    std::string output;
    EXPECT_EQ(RunProcedure("CAL_T1300_T1330", "T1304", &output), TX_RESULT_FAIL);
    // Far below the target, the first move is a coarse step up from 2500.
    EXPECT_EQ(output,
              "Point 1: The command \"rfgen_cal_lvl 1 2800 11.00\" could not be sent to the instrument.");
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Records()[0].text, "Server has closed connection!");
    EXPECT_EQ(Level_cal_DAC[1], 77);
}

// Point 2 starts from the stored DAC value of point 1, which is 0 when "T1304" never ran; a step
// text that names no step passes without a command.
TEST_F(LevelTable, StartValuesComeFromThePointBefore) {
    InstrumentCommand(ShellPort(), "rfgen_cal_lvl 2 1 9.00");
    MeterControl("SIM:READ 9.00");
    size_t before = Wire().size();
    EXPECT_EQ(RunProcedure("CAL_T1300_T1330", "T1306"), TX_RESULT_PASS);
    std::vector<std::string> sent = WireSince(before);
    EXPECT_EQ(DacsSet(sent, 2), std::vector<int>{0});

    before = Wire().size();
    EXPECT_EQ(RunProcedure("CAL_T1300_T1330", "t1306"), TX_RESULT_PASS);
    EXPECT_EQ(Wire().size(), before);
}

std::vector<std::string> Containing(const std::vector<std::string> &lines, const std::string &part) {
    std::vector<std::string> out;
    for (const std::string &line : lines)
        if (line.find(part) != std::string::npos)
            out.push_back(line);
    return out;
}

class LevelTableFiles : public LevelTable {
  protected:
    void SetUp() override {
        LevelTable::SetUp();
        settings::Set("time.scale", kTimeScale); // scripted readings do not follow the instrument
    }
    // Step "T1330" with point 14 found at its first (scripted) reading; the lines the
    // instrument received in *sent.
    int RunLastStep(std::string *output, std::vector<std::string> *sent) {
        InstrumentCommand(ShellPort(), "rfgen_cal_lvl 14 1 -10.00");
        MeterControl("SIM:READ -10.00");
        size_t before = Wire().size();
        int result = RunProcedure("CAL_T1300_T1330", "T1330", output);
        *sent = WireSince(before);
        return result;
    }
    std::string Folder() const { return ResultTree() + kGenLevelerFolder; }
    // The names of the files in the leveler folder, sorted.
    std::vector<std::string> FilesInFolder() const {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(Folder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    PopupResponder popups_; // none is expected: any popup fails the test
};

// A meter without a reading fails the step with a message: no level goes to the instrument,
// the last step neither writes the leveler files nor stores the table, and the end points are
// not set.
TEST_F(LevelTableFiles, MeterWithoutReadingSendsNoLevel) {
    warm_up_done = 1;
    Level_cal_values[0] = 11.0;
    for (const char *step : {"T1300", "T1326", "T1330"}) {
        SCOPED_TRACE(step);
        MeterControl("SIM:ANS \"#!garbled\""); // the next reading is no number
        size_t before = Wire().size();
        std::string output;
        EXPECT_EQ(RunProcedure("CAL_T1300_T1330", step, &output), TX_RESULT_FAIL);
        EXPECT_NE(output.find("The power meter gave no reading"), std::string::npos) << output;
        std::vector<std::string> sent = WireSince(before);
        EXPECT_EQ(Containing(sent, "-999"), std::vector<std::string>{});
        EXPECT_EQ(Starting(sent, "rfgen_cal_lvl save"), std::vector<std::string>{});
        EXPECT_EQ(Starting(sent, "rfgen_cal_lvl 0 "), std::vector<std::string>{});
        EXPECT_EQ(Starting(sent, "rfgencal_figure_level"), std::vector<std::string>{});
        EXPECT_FALSE(std::filesystem::exists(Folder()));
    }
    EXPECT_EQ(Level_cal_values[0], 11.0);
}

// The meter's overrange and not-a-number answers are no reading: the end points fail with the
// cause and no level goes out. A large reading that is one goes out whole, never cut short.
TEST_F(LevelTableFiles, OverrangeIsNoReadingAndALevelIsSentWhole) {
    warm_up_done = 1;
    for (const char *answer : {"+9.90000000E+37", "9.91E37"}) {
        SCOPED_TRACE(answer);
        MeterControl(std::string("SIM:ANS \"") + answer + "\"");
        size_t before = Wire().size();
        std::string output;
        EXPECT_EQ(RunProcedure("CAL_T1300_T1330", "T1300", &output), TX_RESULT_FAIL);
        EXPECT_EQ(output.rfind("The power meter gave no reading:\nThe instrument answered ", 0), 0u)
            << output;
        std::vector<std::string> sent = WireSince(before);
        EXPECT_EQ(Starting(sent, "rfgen_cal_lvl 0 "), std::vector<std::string>{});
    }
    MeterControl("SIM:READ 1e36,1e36,-40");
    size_t before = Wire().size();
    std::string output;
    EXPECT_EQ(RunProcedure("CAL_T1300_T1330", "T1300", &output), TX_RESULT_PASS) << output;
    char level[128];
    std::snprintf(level, sizeof level, "%.2f", 1e36);
    EXPECT_EQ(Starting(WireSince(before), "rfgen_cal_lvl 0 "),
              std::vector<std::string>{std::string("rfgen_cal_lvl 0 4095 ") + level});
}

// A point query without a usable reply fails the step naming the command: the search does not
// run toward an older target, and the point keeps its values.
TEST_F(LevelTableFiles, PointQueryWithoutUsableReplyFailsTheStep) {
    const struct {
        const char *mode;
        const char *output;
    } cases[] = {
        {"silent", "Point 12: No reply from the instrument to \"rfgen_cal_lvl 12\"."},
        {"garbled",
         "Point 12: The instrument's reply to \"rfgen_cal_lvl 12\" cannot be read: \"12 ### ###\"."},
        {"split", "Point 12: The instrument's reply to \"rfgen_cal_lvl 12\" was cut short: "},
    };
    InstrumentCommand(ShellPort(), "rfgen_cal_lvl 12 1 -5.00");
    Meas_cal_pow[0] = 3.0; // the target of the point before
    Level_cal_DAC[12] = 77;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        Sim(std::string("set reply ") + c.mode + " rfgen_cal_lvl 12");
        size_t before = Wire().size();
        std::string output;
        EXPECT_EQ(RunProcedure("CAL_T1300_T1330", "T1326", &output), TX_RESULT_FAIL);
        EXPECT_EQ(output.rfind(c.output, 0), 0u) << output;
        EXPECT_EQ(DacsSet(WireSince(before), 12), std::vector<int>{});
        EXPECT_EQ(Level_cal_DAC[12], 77);
    }
}

// The two leveler files are written together or not at all: when one cannot be written the
// other keeps its earlier contents, no temporary file is left, the step fails naming the file
// and the instrument does not store the table.
TEST_F(LevelTableFiles, AFileThatCannotBeWrittenKeepsThePairAndStoresNoTable) {
    const std::string power = LevelerFile("Power_", "0000003");
    const std::string dac = LevelerFile("DAC_", "0000003");
    struct Case {
        const char *name;
        std::function<void()> block;
    } cases[] = {
        {"read-only DAC file",
         [&] {
             testsupport::WriteFileBytes(dac, "old dac\n");
             std::filesystem::permissions(dac, std::filesystem::perms::owner_read);
         }},
        {"a folder in the DAC file's place", [&] { std::filesystem::create_directories(dac); }},
    };
    MeasureAllButTheLastPoint();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(Folder());
        testsupport::WriteFileBytes(power, "old power\n");
        c.block();
        std::string output;
        std::vector<std::string> sent;
        EXPECT_EQ(RunLastStep(&output, &sent), TX_RESULT_FAIL);
        EXPECT_NE(output.find("Cannot write the result file " + dac), std::string::npos) << output;
        EXPECT_EQ(testsupport::ReadFileBytes(power), "old power\n");
        EXPECT_EQ(Starting(sent, "rfgen_cal_lvl save"), std::vector<std::string>{});
        EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"DAC_0000003.txt", "Power_0000003.txt"}));
    }
}

// On a fresh station the result tree's folders are made by the first write; a folder that
// cannot be made fails the step, and the table is not stored.
TEST_F(LevelTableFiles, MissingFoldersAreCreatedAndAFolderThatCannotBeFailsTheStep) {
    const std::string fresh = ResultTree() + "fresh/tree/";
    settings::Set(kResultTreeKey, fresh);
    MeasureAllButTheLastPoint();
    std::string output;
    std::vector<std::string> sent;
    EXPECT_EQ(RunLastStep(&output, &sent), TX_RESULT_PASS) << output;
    EXPECT_EQ(FileLines(fresh + kGenLevelerFolder + "/DAC_0000003.txt").size(), 16u);
    EXPECT_EQ(FileLines(fresh + kGenLevelerFolder + "/Power_0000003.txt").size(), 16u);
    EXPECT_EQ(Starting(sent, "rfgen_cal_lvl save").size(), 1u);

    const std::string blocked = ResultTree() + "blocked/";
    std::filesystem::create_directories(blocked);
    testsupport::WriteFileBytes(blocked + kGenLevelerFolder, "a file, not a folder\n");
    settings::Set(kResultTreeKey, blocked);
    EXPECT_EQ(RunLastStep(&output, &sent), TX_RESULT_FAIL);
    EXPECT_NE(
        output.find("Cannot write the result file " + blocked + kGenLevelerFolder + "/Power_0000003.txt"),
        std::string::npos)
        << output;
    EXPECT_EQ(Starting(sent, "rfgen_cal_lvl save"), std::vector<std::string>{});
}

// A table line or the save that the instrument refuses fails the last step naming the command
// and the instrument's answer (the "Failure" popup comes within the step); the table is not
// stored and the leveler files keep their earlier contents.
TEST_F(LevelTableFiles, ARefusedTableLineOrSaveFailsTheStepAndWritesNoFile) {
    const std::string power = LevelerFile("Power_", "0000003");
    const std::string dac = LevelerFile("DAC_", "0000003");
    const struct {
        const char *refused;     // words the instrument refuses
        const char *command;     // the start of the refused line
        const char *lastCommand; // the start of the last line sent
    } cases[] = {
        {"rfgen_cal_lvl save", "rfgen_cal_lvl save", "rfgen_cal_lvl save"},
        {"rfgen_cal_lvl 3", "rfgen_cal_lvl 3 ", "rfgen_cal_lvl 3 "},
    };
    MeasureAllButTheLastPoint();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refused);
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(Folder());
        testsupport::WriteFileBytes(power, "old power\n");
        testsupport::WriteFileBytes(dac, "old dac\n");
        std::string output;
        std::vector<std::string> sent;
        WhileRefusing(c.refused, [&] { EXPECT_EQ(RunLastStep(&output, &sent), TX_RESULT_FAIL); });
        EXPECT_TRUE(std::regex_match(output, std::regex(std::string("The instrument refused \"") + c.command +
                                                        ".*\": \"Error: calibration memory is "
                                                        "write-protected\"\\.")))
            << output;
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().rfind(c.lastCommand, 0), 0u) << sent.back();
        EXPECT_EQ(testsupport::ReadFileBytes(power), "old power\n");
        EXPECT_EQ(testsupport::ReadFileBytes(dac), "old dac\n");
        EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"DAC_0000003.txt", "Power_0000003.txt"}));
    }
}

// Yes to Abort stops the last step between the lines it sends: during the table load no later
// line and no "rfgen_cal_lvl save" goes out, during point 14's search no further move. No
// leveler file is written, and the step's text names the first line not sent. The operator
// confirms once the instrument has taken the trigger line; the line after it answers late, so
// the abort comes at the latest while the station waits for that answer.
TEST_F(LevelTableFiles, AnAbortStopsTheTableLoadAndTheSearchBetweenLines) {
    const struct {
        const char *trigger, *late;
        const char *lastSent, *text; // patterns of the last line sent and of the step's text
    } cases[] = {
        {"rfgen_cal_lvl 3 ", "rfgen_cal_lvl 4", "rfgen_cal_lvl [34] .*",
         "Aborted by the operator before \"(rfgen_cal_lvl [45] [^\"]*)\": nothing more was sent or "
         "written\\."},
        {"rfgen_cal_lvl 14 ", "gencal_send_vlevel 14", "gencal_send_vlevel 14",
         "Point 14: Aborted by the operator before \"(rfgen_cal_lvl 14 195 -10\\.00)\": nothing more was "
         "sent or "
         "written\\."},
    };
    MeasureAllButTheLastPoint();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.late);
        InstrumentCommand(ShellPort(), "rfgen_cal_lvl 14 1 -10.00");
        MeterControl("SIM:READ -9.00,-9.50,-10.00"); // the search moves down twice from 200
        Sim(std::string("set reply late ") + c.late);
        size_t before = Wire().size();
        std::string output;
        {
            AbortOnLine abort(wireLog_, c.trigger, before);
            EXPECT_EQ(RunProcedure("CAL_T1300_T1330", "T1330", &output), TX_RESULT_FAIL);
            EXPECT_TRUE(abort.fired());
        }
        std::vector<std::string> sent = WireSince(before);
        Sim(std::string("set reply normal ") + c.late);
        ASSERT_FALSE(sent.empty());
        EXPECT_TRUE(std::regex_match(sent.back(), std::regex(c.lastSent))) << testing::PrintToString(sent);
        std::smatch named;
        ASSERT_TRUE(std::regex_match(output, named, std::regex(c.text))) << output;
        if (c.late == std::string("rfgen_cal_lvl 4")) { // the line named follows the last one sent
            EXPECT_EQ(named[1].str()[14] - sent.back()[14], 1) << named[1] << " after " << sent.back();
        }
        EXPECT_EQ(Starting(sent, "rfgen_cal_lvl save"), std::vector<std::string>{});
        EXPECT_FALSE(std::filesystem::exists(LevelerFile("Power_", "0000003")));
        EXPECT_FALSE(std::filesystem::exists(LevelerFile("DAC_", "0000003")));
    }
}

// A unit calibrated, then the next unit with point 5 not found (its search gives up) or not run:
// the last step fails naming the point, sends none of the table, stores nothing and writes no
// file; no value of the first unit reaches the second.
TEST_F(LevelTableFiles, ValuesOfThePreviousUnitAreNeverStored) {
    std::strcpy(gUUTNum, "1111111");
    std::strcpy(UUT, "1111111");
    MeasureAllButTheLastPoint();
    ASSERT_EQ(MeasurePoint(14), TX_RESULT_PASS);
    ASSERT_TRUE(std::filesystem::exists(LevelerFile("DAC_", "1111111")));
    char firstUnits[64]; // point 5 of the first unit as the table carries it
    std::snprintf(firstUnits, sizeof firstUnits, "rfgen_cal_lvl 5 %d %.2f", Level_cal_DAC[5],
                  Level_cal_values[5]);
    std::ofstream(dir_.file("stuck.txt")) << "30.0\n";

    const struct {
        const char *serial;
        bool run; // point 5's step runs, and its search gives up
    } cases[] = {{"2222222", true}, {"3333333", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.serial);
        std::strcpy(gUUTNum, c.serial);
        std::strcpy(UUT, c.serial);
        size_t unitStart = Wire().size();
        MeasureEndPoints("11.80", "-17.90"); // other end levels: other targets
        for (int point = 1; point <= 13; ++point) {
            if (point != 5) {
                EXPECT_EQ(MeasurePoint(point), TX_RESULT_PASS) << point;
            } else if (c.run) {
                MeterControl("SIM:INP \"" + dir_.file("stuck.txt") + "\"");
                EXPECT_EQ(RunProcedure("CAL_T1300_T1330", "T1312"), TX_RESULT_FAIL);
                MeterControl("SIM:INP \"" + dir_.file("gen_port.txt") + "\"");
            }
        }
        std::string output;
        std::vector<std::string> sent;
        EXPECT_EQ(RunLastStep(&output, &sent), TX_RESULT_FAIL);
        EXPECT_EQ(output,
                  std::string("The level table was not saved: points not measured on serial number ") +
                      c.serial + ": 5.");
        for (const std::string &line : sent) // point 14's search only
            EXPECT_TRUE(line.rfind("rfgen_cal_lvl 14", 0) == 0 || line == "gencal_send_vlevel 14") << line;
        std::vector<std::string> unit = WireSince(unitStart);
        EXPECT_EQ(std::count(unit.begin(), unit.end(), std::string(firstUnits)), 0) << firstUnits;
        EXPECT_EQ(Starting(unit, "rfgen_cal_lvl save"), std::vector<std::string>{});
        EXPECT_FALSE(std::filesystem::exists(LevelerFile("DAC_", c.serial)));
        EXPECT_FALSE(std::filesystem::exists(LevelerFile("Power_", c.serial)));
    }
}

class ReloadCals : public LevelTable {
  protected:
    // Runs reload_cals as the load set-up of a sequence, bound by name; 0 when it succeeded,
    // else the engine's code for a failed load set-up.
    int RunReload() {
        int seq = TX_NewSequence();
        sequences_.push_back(seq);
        EXPECT_EQ(TX_AddPrePostTest(seq, "Reload", "", kModuleFile, "reload_cals", 1, 1), 0);
        EXPECT_EQ(TX_LoadSeqPrePostTest(seq, 1, 1), 0);
        TXTestData data;
        TXTestError err;
        TX_InitTestData(&data);
        TX_InitTestError(&err);
        int status = TX_RunPrePostTest(seq, &data, &err, 1, 1);
        TX_FreeTestDataTexts(&data);
        TX_FreeTestErrorTexts(&err);
        TX_ReleaseSeqPrePostTest(seq, 1, 1);
        return status;
    }
    void WriteTable(const std::string &serial, int dacCount) {
        std::filesystem::create_directories(ResultTree() + kGenLevelerFolder); // a table saved earlier
        std::ofstream power(LevelerFile("Power_", serial));
        std::ofstream dac(LevelerFile("DAC_", serial));
        for (int i = 0; i < 16; ++i) {
            power << "  " << 12.0 - 2.0 * i << "\n";
            if (i < dacCount)
                dac << 4000 - 250 * i << "\n";
        }
    }
};

TEST_F(ReloadCals, SavedTableGoesBackIntoTheInstrument) {
    WriteTable("1234567", 16);
    PopupResponder popups;
    popups.Ok();
    size_t before = Wire().size();
    EXPECT_EQ(RunReload(), 0);
    EXPECT_EQ(popups.Last().text, "Enter the calibration screen password!");
    std::vector<std::string> sent = WireSince(before);
    ASSERT_EQ(sent.size(), 18u);
    EXPECT_EQ(sent[0], "rfgencal::start_rfgencal .rfgencal");
    EXPECT_EQ(sent[1], "rfgen_cal_lvl 0 4000 12.00");
    EXPECT_EQ(sent[16], "rfgen_cal_lvl 15 250 -18.00");
    EXPECT_EQ(sent[17], "rfgen_cal_lvl save");
    EXPECT_EQ(Level_cal_DAC[15], 250);
    EXPECT_EQ(InstrumentCommand(ShellPort(), "rfgen_cal_lvl 15"), "15 250 -18.00");
}

// A reloaded table counts as its own unit's: the unit measured before may not store it, while its
// own unit's last step stores it again with point 14 measured anew.
TEST_F(ReloadCals, AReloadedTableBelongsToItsOwnUnit) {
    std::strcpy(gUUTNum, "1111111");
    MeasureAllButTheLastPoint();
    WriteTable("4444444", 16);
    std::strcpy(gUUTNum, "4444444");
    PopupResponder popups;
    popups.Ok();
    ASSERT_EQ(RunReload(), 0);

    std::strcpy(gUUTNum, "1111111");
    size_t before = Wire().size();
    std::string output;
    EXPECT_EQ(MeasurePoint(14, &output), TX_RESULT_FAIL);
    EXPECT_EQ(output, "The level table was not saved: points not measured on serial number 1111111: "
                      "0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15.");
    EXPECT_EQ(Starting(WireSince(before), "rfgen_cal_lvl save"), std::vector<std::string>{});

    std::strcpy(gUUTNum, "4444444");
    EXPECT_EQ(MeasurePoint(14, &output), TX_RESULT_PASS) << output;
    std::vector<std::string> sent = WireSince(before);
    EXPECT_EQ(Starting(sent, "rfgen_cal_lvl 3 "), std::vector<std::string>{"rfgen_cal_lvl 3 3250 6.00"});
    EXPECT_EQ(sent.back(), "rfgen_cal_lvl save");
}

// A short or missing file, a serial number that cannot name a file, or a save of the table
// that did not end between the renames of its two files (its mark is left: the files may be of
// different calibrations) loads nothing.
TEST_F(ReloadCals, UnreadableTableLoadsNothing) {
    struct Case {
        const char *serial;
        int dacCount;
        bool unfinished;
        const char *textEnd;
    } cases[] = {
        {"1234567", 15, false, "\nThe file holds fewer than 16 values."},
        {"7777777", -1, false, "Power_7777777.txt"},
        {"../1234567", 16, false, "\"../1234567\""},
        {"1234567", 16, true,
         "Power_1234567.txt\nIts levels file and its DAC file may come from different calibrations: a save "
         "of "
         "the table did not finish. Calibrate the level table again."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.textEnd);
        if (c.dacCount >= 0)
            WriteTable("1234567", c.dacCount);
        const std::string mark = LevelerFile("Power_", "1234567") + kUnfinishedWriteSuffix;
        if (c.unfinished)
            testsupport::WriteFileBytes(mark, "");
        else
            std::filesystem::remove(mark);
        std::strcpy(gUUTNum, c.serial);
        Level_cal_DAC[3] = 99;
        PopupResponder popups;
        popups.Ok().Ok();
        size_t before = Wire().size();
        EXPECT_EQ(RunReload(), TX_ERR_LOAD_SETUP_FAILED);
        EXPECT_EQ(popups.Last().title, "Calibration File Error");
        const std::string text = popups.Last().text;
        EXPECT_EQ(text.rfind(c.textEnd), text.size() - std::strlen(c.textEnd)) << text;
        std::vector<std::string> sent = WireSince(before);
        EXPECT_EQ(sent, std::vector<std::string>{"rfgencal::start_rfgencal .rfgencal"});
        EXPECT_EQ(Level_cal_DAC[3], 99);
    }
}

} // namespace
} // namespace koratest
