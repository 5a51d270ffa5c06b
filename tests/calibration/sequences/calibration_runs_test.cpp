// The station's calibrations end to end: picked from the calibration submenu, run with the run
// button by a logged-in operator, against the simulated instrument and bench.
#include "calibration_run_fixture.h"

#include "calibration_station_init2.h"
#include "kora_calibration.h"
#include "shell_globals.h"
#include "test_menu.h"

#include "settings/settings.h"
#include "util/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace seqtest {
namespace {

namespace fs = std::filesystem;

// The numbers of a text, one per line after `skip` header lines.
std::vector<double> Column(const std::string &text, int skip = 0) {
    std::istringstream in(text);
    std::string line;
    for (int i = 0; i < skip; ++i)
        std::getline(in, line);
    std::vector<double> values;
    for (double value; in >> value;)
        values.push_back(value);
    return values;
}

// The report rows whose verdict is not PASS, each with the text below it.
std::vector<std::string> NotPassed(const std::string &report, const std::vector<std::string> &rows) {
    std::vector<std::string> out;
    for (const std::string &row : rows)
        if (row.compare(row.size() - 4, 4, "PASS") != 0)
            out.push_back(report.substr(report.find(row), 300));
    return out;
}

// One point of the level table as the instrument's shell and its calibration file write it.
std::string LevelPoint(int point, double dac, double level) {
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %.2f", point, static_cast<int>(dac), level);
    return text;
}

using GeneratorCalibration = CalibrationSequenceRun;

TEST_F(GeneratorCalibration, PassesAndLeavesTheTablesInTheInstrumentAndTheArchiveOnTheNetwork) {
    const bool passed = Run(BurnIn1);
    EXPECT_TRUE(errorPopups.empty()) << errorPopups.front();
    const std::vector<std::string> rows = ReportRows();
    EXPECT_EQ(rows.size(), 375u);
    EXPECT_EQ(NotPassed(Report(), rows), std::vector<std::string>{});
    ASSERT_TRUE(passed);
    EXPECT_NE(Report().find("TEST SEQUENCE PASSED"), std::string::npos);

    // The level table the station found is the one stored in the instrument and archived.
    const std::vector<double> dacs = Column(ResultFile("GEN Leveler/DAC_1234567.txt"));
    const std::vector<double> levels = Column(ResultFile("GEN Leveler/Power_1234567.txt"));
    ASSERT_EQ(dacs.size(), 16u);
    ASSERT_EQ(levels.size(), 16u);
    std::string alc = "# rfgen_alc of serial 1234567\n";
    for (int i = 0; i < 16; ++i)
        alc += LevelPoint(i, dacs[i], levels[i]) + "\n";
    EXPECT_EQ(Unpacked("rfgen_alc"), alc);
    EXPECT_EQ(InstrumentCommand("rfgen_cal_lvl 7"), LevelPoint(7, dacs[7], levels[7]));

    // Six flatness tables of 59 readings; the instrument took each one as its table.
    for (const char *file : {"GEN TR/TR_0_", "GEN TR/TR_10_", "GEN TR/TR_20_", "GEN GEN/GEN_0_",
                             "GEN GEN/GEN_10_", "GEN GEN/GEN_20_"})
        EXPECT_EQ(Column(ResultFile(std::string(file) + "1234567.txt"), 2).size(), 59u) << file;
    const std::vector<double> tr0 = Column(ResultFile("GEN TR/TR_0_1234567.txt"), 2);
    char line[64];
    std::snprintf(line, sizeof line, "dB0 7 100.00 %.2f\n", tr0[6]);
    EXPECT_NE(Unpacked("rfgen_freq_tr").find(line), std::string::npos) << line;
    // The oscillator's new value was stored in the instrument.
    EXPECT_NE(Unpacked("tcxo"), "# tcxo of serial 1234567\n2175\n");
    // The report went into the report folder under the serial number.
    EXPECT_EQ(testsupport::ReadFileBytes(ReportCopy()), Report());
}

// The report row of a step and the text below it, up to the next row or an empty line.
std::string RowAndText(const std::string &report, const std::string &step) {
    const size_t at = report.find("\r\n" + step + " - ");
    if (at == std::string::npos)
        return "";
    const size_t end = std::min(report.find("\r\nT", at + 2), report.find("\r\n\r\n", at + 2));
    return report.substr(at + 2, end - at - 2);
}

// Abort pressed while "Level table point 4" waits for the instrument is asked at once; No lets
// the step go on: it passes, and so does the run.
TEST_F(GeneratorCalibration, AbortAnsweredNoDuringALevelTablePointLeavesTheRunPassing) {
    abortDuringStep = "T1310";
    abortAnswer = false;
    const bool passed = Run(BurnIn1);
    EXPECT_TRUE(abortPressed);
    EXPECT_EQ(std::count_if(popups.begin(), popups.end(),
                            [](const ui_testing::PopupRecord &p) { return p.title == "Confirmation"; }),
              1);
    EXPECT_EQ(NotPassed(Report(), ReportRows()), std::vector<std::string>{});
    EXPECT_TRUE(passed);
    EXPECT_NE(Report().find("TEST SEQUENCE PASSED"), std::string::npos);
}

// Yes during the last level-table step, while its point 14 is searched, ends the search at
// once: the step stores no table in the instrument and writes no leveler file, its row says it
// was aborted (not FAIL) and where it stopped; the run ends after it.
TEST_F(GeneratorCalibration, AbortAnsweredYesDuringTheLastLevelTableStepStoresNoTable) {
    abortDuringStep = "T1330";
    abortAnswer = true;
    EXPECT_FALSE(Run(BurnIn1));
    EXPECT_TRUE(abortPressed);
    const std::vector<std::string> rows = ReportRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().rfind("T1330 - ", 0), 0u) << rows.back();
    const std::string row = RowAndText(Report(), "T1330");
    EXPECT_NE(row.find("ABORTED\r\n    Point 14: Aborted by the operator before \"rfgen_cal_lvl 14 "),
              std::string::npos)
        << row;
    EXPECT_FALSE(fs::exists(outside.file("tree/GEN Leveler/DAC_1234567.txt")));
    EXPECT_FALSE(fs::exists(outside.file("tree/GEN Leveler/Power_1234567.txt")));
    EXPECT_EQ(NotPassed(Report(), {rows.begin(), rows.end() - 1}), std::vector<std::string>{});
    EXPECT_EQ(Report().find("TEST SEQUENCE"), std::string::npos);
    EXPECT_NE(Report().find("**** Sequence Aborted by test error or operator ****"), std::string::npos);
}

// A station whose instrument does not answer: Abort while the address panel is open, answered
// No, then the address typed. The failed connect says why; its Stop action ends the run, and no
// later step runs against the missing link.
TEST_F(GeneratorCalibration, AFailedConnectStopsTheRunAfterAnAbortAnsweredNo) {
    noInstrument = true;
    abortAtAddress = true;
    abortAnswer = false;
    EXPECT_FALSE(Run(BurnIn1));
    EXPECT_TRUE(abortPressed);
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[0].title, "Confirmation");
    EXPECT_EQ(errorPopups,
              std::vector<std::string>{"error Message: Failed to connect to UUT\n\nAddress 127.0.0.1, port " +
                                       std::to_string(settings::GetInt("uut.port", 0)) +
                                       ": the connection was refused or the address cannot be reached."});
    EXPECT_EQ(ReportRows(),
              std::vector<std::string>{"T1000 - Connect to UUT                            FAIL"});
    EXPECT_NE(Report().find("TEST SEQUENCE FAILED"), std::string::npos);
}

// Yes while the address panel is open closes the panel; nothing is connected and the step's row
// says it was aborted.
TEST_F(GeneratorCalibration, AbortAnsweredYesAtTheAddressPanelEndsTheRunWithoutConnecting) {
    noInstrument = true;
    abortAtAddress = true;
    abortAnswer = true;
    EXPECT_FALSE(Run(BurnIn1));
    EXPECT_TRUE(errorPopups.empty()) << errorPopups.front();
    EXPECT_EQ(RowAndText(Report(), "T1000"),
              "T1000 - Connect to UUT                            ABORTED\r\n    Aborted by the operator.");
    EXPECT_EQ(Report().find("TEST SEQUENCE"), std::string::npos);
}

// The connect step fails (no instrument answers), and the operator's Abort comes in as it
// finishes, before its Stop action ends the steps. Yes ends the run as an abort, and the
// sequence's clean-up closes the bench sessions; no other popup than the failure and the
// question shows.
TEST_F(GeneratorCalibration, AbortAnsweredYesAsTheConnectFailsEndsTheRunWithTheCleanUp) {
    noInstrument = true;
    abortAsStepFails = "T1000";
    abortAnswer = true;
    EXPECT_FALSE(Run(BurnIn1));
    EXPECT_TRUE(abortPressed);
    std::vector<std::string> titles;
    for (const ui_testing::PopupRecord &popup : popups)
        titles.push_back(popup.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"error Message", "Confirmation"}));
    EXPECT_EQ(ReportRows(),
              std::vector<std::string>{"T1000 - Connect to UUT                            FAIL"});
    EXPECT_EQ(Report().find("TEST SEQUENCE"), std::string::npos);
    EXPECT_NE(Report().find("**** Sequence failed due to run time error or test failure ****"),
              std::string::npos);
    EXPECT_EQ(gen_handle2, 0); // SystemClose closed the generator and the meter
    EXPECT_EQ(PMeter2_handle, 0);
    EXPECT_EQ(gAbortFlag, 0);
}

// The instrument goes away in the middle of the run: one popup says so, and each later step that
// needs it fails at its first command, naming it, without a popup of its own.
TEST_F(GeneratorCalibration, ALinkLostMidRunIsToldOnceAndTheLaterStepsFailQuietly) {
    dropLinkAtStep = "T1320";
    EXPECT_FALSE(Run(BurnIn1));
    EXPECT_EQ(errorPopups, std::vector<std::string>{"TCP Client: Server has closed connection!"});
    const std::string row = RowAndText(Report(), "T1322");
    EXPECT_NE(row.find("FAIL"), std::string::npos) << row;
    EXPECT_NE(row.find("could not be sent to the instrument"), std::string::npos) << row;
    EXPECT_NE(Report().find("TEST SEQUENCE FAILED"), std::string::npos);
}

TEST_F(GeneratorCalibration, AnInstrumentWhoseOscillatorCannotBeAdjustedFailsTheRun) {
    StartInstrument({"--tcxo-error", "200000"});
    EXPECT_FALSE(Run(BurnIn1));
    const std::vector<std::string> failed = NotPassed(Report(), ReportRows());
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].rfind("T2400 - Reference oscillator", 0), 0u) << failed[0];
    EXPECT_NE(failed[0].find("Unable to adjust TCXO value within 10 Hz in 25 attempts"), std::string::npos)
        << failed[0];
    EXPECT_NE(Report().find("TEST SEQUENCE FAILED"), std::string::npos);
    EXPECT_EQ(Unpacked("tcxo"), "# tcxo of serial 1234567\n2175\n"); // nothing stored
}

TEST_F(GeneratorCalibration, AnFtpServerThatIsDownFailsTheFileTransferWithItsMessage) {
    StartInstrument({"--no-ftp"});
    EXPECT_FALSE(Run(BurnIn1));
    const std::vector<std::string> failed = NotPassed(Report(), ReportRows());
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].rfind("T2500 - Save calibration files", 0), 0u) << failed[0];
    EXPECT_NE(failed[0].find("Unable to establish FTP session with UUT."), std::string::npos) << failed[0];
    EXPECT_EQ(popups.back().title, "FTP Failure");
    EXPECT_FALSE(fs::exists(outside.file("Prod_Rel/1234567.zip")));
}

// The numbers of the archive's lines that start with prefix (after it), one line each.
std::vector<std::vector<double>> ArchiveLines(const std::string &file, const std::string &prefix) {
    std::vector<std::vector<double>> lines;
    std::istringstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(Column(line.substr(prefix.size())));
    return lines;
}

class AnalyzerRun : public CalibrationSequenceRun {
  protected:
    void ExpectAnalyzerCalibrated();
};

// The analyzer's part of a run: the six filters centred and their offsets archived; each
// receiver table corrects its input's path error (the table value takes the error off the
// level read at the input's target), the station's result files hold what the instrument
// stored, and the TR file's entries past its 17 points are the ANT table's.
void AnalyzerRun::ExpectAnalyzerCalibrated() {
    const std::string archivedAnalyzer = Unpacked("analyzer");
    const std::string archivedTables = Unpacked("ptcals");
    const std::vector<std::vector<double>> filters = ArchiveLines(archivedAnalyzer, "bw_sw ");
    ASSERT_EQ(filters.size(), 6u);
    const double windows[] = {4, 60, 2000, 400, 6000, 80000};
    for (int f = 1; f <= 6; ++f) {
        SCOPED_TRACE(f);
        EXPECT_LE(std::fabs(std::stod(InstrumentCommand("sim::get filter_centre " + std::to_string(f)))),
                  windows[f - 1]);
        EXPECT_NEAR(filters[f - 1][1], Fin_freq_adj[f - 1], 5e-4);
        EXPECT_NE(filters[f - 1][1], 0.0);
    }

    const std::vector<double> ant = Column(ResultFile("anz_cal/ant_cal1234567.txt"), 2);
    const std::vector<double> tr = Column(ResultFile("TR_cal/TR_cal1234567.txt"), 2);
    const std::vector<std::vector<double>> antStored = ArchiveLines(archivedTables, "ant2rec ");
    const std::vector<std::vector<double>> trStored = ArchiveLines(archivedTables, "tr2rec ");
    ASSERT_EQ(ant.size(), 60u);
    ASSERT_EQ(tr.size(), 60u);
    ASSERT_EQ(antStored.size(), 60u);
    ASSERT_EQ(trStored.size(), 60u);
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        const double mhz = antStored[i][1];
        EXPECT_NEAR(antStored[i][2], ant[i], 0.006);
        const double pathError = std::stod(InstrumentCommand("sim::get rx_error ANT " + std::to_string(mhz)));
        // Off by no more than the window (0.1 dB), the bench levelling's end window (-30.02 to
        // -29.98 dBm on ANT, -10.02 to -9.80 dBm on TR) and the gain left on filter 2.
        EXPECT_NEAR(ant[i], -pathError, 0.2);
        if (i < 17) {
            const double trError =
                std::stod(InstrumentCommand("sim::get rx_error TR " + std::to_string(trStored[i][1])));
            EXPECT_NEAR(trStored[i][2], tr[i], 0.006);
            EXPECT_NEAR(tr[i], -trError, 0.4);
        } else {
            EXPECT_NEAR(tr[i], ant[i], 1e-6);
        }
    }
}

using AnalyzerCalibration = AnalyzerRun;

TEST_F(AnalyzerCalibration, PassesAndLeavesTheFilterOffsetsAndReceiverTablesInTheInstrument) {
    const bool passed = Run(BurnIn2);
    EXPECT_TRUE(errorPopups.empty()) << errorPopups.front();
    const std::vector<std::string> rows = ReportRows();
    EXPECT_EQ(rows.size(), 92u);
    EXPECT_EQ(NotPassed(Report(), rows), std::vector<std::string>{});
    ASSERT_TRUE(passed);
    EXPECT_NE(Report().find("TEST SEQUENCE PASSED"), std::string::npos);
    EXPECT_EQ(InstrumentCommand("sim::get normalized"), "1");
    EXPECT_EQ(InstrumentCommand("sim::get ifgain_done"), "1");
    ExpectAnalyzerCalibrated();
    EXPECT_EQ(testsupport::ReadFileBytes(ReportCopy()), Report());
}

using CompleteCalibration = AnalyzerRun;

TEST_F(CompleteCalibration, PassesWithEveryTableInTheInstrumentAndItsNineFilesArchived) {
    const bool passed = Run(BurnIn);
    EXPECT_TRUE(errorPopups.empty()) << errorPopups.front();
    const std::vector<std::string> rows = ReportRows();
    EXPECT_EQ(rows.size(), 462u);
    EXPECT_EQ(NotPassed(Report(), rows), std::vector<std::string>{});
    ASSERT_TRUE(passed);
    EXPECT_NE(Report().find("TEST SEQUENCE PASSED"), std::string::npos);

    // The archive holds the nine files, each as the instrument serves it now.
    Unpacked("tcxo");
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(outside.file("unpacked")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"analyzer", "bb_audio_lvl", "ptcals", "rcvr_yig", "rfgen_alc",
                                               "rfgen_freq_gen", "rfgen_freq_tr", "rfgen_yig", "tcxo"}));
    for (const std::string &name : names) {
        const std::string served = outside.file("served_" + name);
        int status = -1;
        ASSERT_EQ(RunProgram(
                      "curl",
                      {"-s", "-o", served,
                       "ftp://127.0.0.1:" + std::to_string(uut->port("ftp")) + "/system/calibration/" + name},
                      20.0, &status, nullptr),
                  0);
        EXPECT_EQ(status, 0) << name;
        EXPECT_EQ(Unpacked(name), testsupport::ReadFileBytes(served)) << name;
    }

    // The generator's tables: the level table found, and the six flatness tables, each the
    // instrument's table of its port and attenuation, holding the level the port put out: its
    // nominal level with the model's error at that frequency.
    const std::vector<double> dacs = Column(ResultFile("GEN Leveler/DAC_1234567.txt"));
    const std::vector<double> levels = Column(ResultFile("GEN Leveler/Power_1234567.txt"));
    ASSERT_EQ(dacs.size(), 16u);
    ASSERT_EQ(levels.size(), 16u);
    EXPECT_EQ(InstrumentCommand("rfgen_cal_lvl 7"), LevelPoint(7, dacs[7], levels[7]));
    const struct {
        const char *file, *archive, *att, *port;
        double nominal;
    } flatness[] = {{"GEN TR/TR_0_", "rfgen_freq_tr", "dB0", "TR 0", -31.0},
                    {"GEN TR/TR_10_", "rfgen_freq_tr", "dB10", "TR 10", -41.0},
                    {"GEN TR/TR_20_", "rfgen_freq_tr", "dB20", "TR 20", -51.0},
                    {"GEN GEN/GEN_0_", "rfgen_freq_gen", "dB0", "GEN 0", 10.0},
                    {"GEN GEN/GEN_10_", "rfgen_freq_gen", "dB10", "GEN 10", 0.0},
                    {"GEN GEN/GEN_20_", "rfgen_freq_gen", "dB20", "GEN 20", -10.0}};
    for (const auto &f : flatness) {
        SCOPED_TRACE(f.file);
        const std::vector<double> measured = Column(ResultFile(std::string(f.file) + "1234567.txt"), 2);
        const std::vector<std::vector<double>> table =
            ArchiveLines(Unpacked(f.archive), std::string(f.att) + " ");
        ASSERT_EQ(measured.size(), 59u);
        ASSERT_EQ(table.size(), 61u);
        for (int k = 0; k < 59; ++k) {
            EXPECT_NEAR(table[k + 1][2], measured[k], 0.006) << k;
            std::ostringstream error;
            error << "sim::get level_error " << f.port << " " << table[k + 1][1];
            EXPECT_NEAR(measured[k], f.nominal + std::stod(InstrumentCommand(error.str())), 0.015) << k;
        }
    }
    EXPECT_NE(Unpacked("tcxo"), "# tcxo of serial 1234567\n2175\n");

    ExpectAnalyzerCalibrated();
    EXPECT_TRUE(fs::exists(outside.file("7351_Cals/1234567.zip")));
    EXPECT_EQ(testsupport::ReadFileBytes(ReportCopy()), Report());
}

} // namespace
} // namespace seqtest
