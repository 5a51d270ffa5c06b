// The station's calibrations end to end: picked from the calibration submenu, run with the run
// button by a logged-in operator, against the simulated instrument and bench.
#include "calibration_run_fixture.h"

#include "test_menu.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace seqtest
