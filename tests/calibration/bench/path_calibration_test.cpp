/*
 * Runs Path_Calibration from the operator's answers to the file it writes, with the rack opened
 * beforehand in SetUp. The answers are queued first: Yes or No to the question whether to measure,
 * then an Ok for each instruction. A full run sets up the converter and steps generator and meter
 * through five frequencies, giving one loss value a line. The tests then read the popups, the file
 * and the command lists, and where nothing was measured they check that no file appeared.
 */
#include "bench_fixture.h"
#include "dwncnvrt.h"
#include "instr/hpe4418.h"
#include "simulated_converter.h"
#include "temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using ui_testing::PopupResponder;

// The popup texts are compared whole, with the line break in kConnectPad and the closing space in
// kRemovePad.
const char *const kConfirm = "Would you like to measure the Downconverter to UUT Path loss?";
const char *const kConnectCable =
    "Connect one end of Cable xxxx to the RF port of the Down Converter (DX-402C).";
const char *const kConnectPad =
    "Connect a 20dB pad to the other end of Cable XXX and connect\n that end to the QT-580 ANT port.";
const char *const kSensorPlace =
    "Connect the Power Meter Sensor Head to the output port of the Down Converter (DX-402C).";
const char *const kRemovePad = "Remove 20db pad from Cable XXX and connect that end to the UUT's Gen port ";

// Opens the rack for each test and points Cal_Path at a folder of its own. The base TearDown
// empties Cal_Path before the members are destroyed, so the global does not outlive the folder
// object.
class PathCalibration : public BenchFunctions {
  protected:
    void SetUp() override {
        BenchFunctions::SetUp();
        ASSERT_NE(Call("Rack_INIT"), 0);
        std::snprintf(Cal_Path, sizeof Cal_Path, "%s/", folder.path().c_str());
    }
    std::string ResultFile() const { return folder.file("DWNCVTR_cal.txt"); }

    testsupport::TempDir folder;
    ScopedConverter port{0x378};
};

TEST_F(PathCalibration, MeasuresFivePointsThroughTheConverterAndWritesTheFile) {
    // The sensor behind the bench splitter, whose loss grows with frequency: 6.02 dB + 0.3 dB/GHz.
    ASSERT_EQ(hpe4418_cmd(PMeter2_handle, "SIM:PATH SPLIT"), 0);
    PopupResponder popups;
    popups.Yes().Ok().Ok().Ok().Ok();
    EXPECT_NE(Call("Path_Calibration"), 0);

    // The operator is told where the meter's sensor goes before anything is measured.
    ASSERT_EQ(popups.Count(), 5u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Test Operation", kConfirm},     {"Operator Action", kConnectCable},
        {"Operator Action", kConnectPad}, {"Operator Action", kSensorPlace},
        {"Operator Action", kRemovePad},
    };
    // The count was asserted first, so Records()[i] stays in range.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(popups.Records()[i].title, expected[i].first);
        EXPECT_EQ(popups.Records()[i].text, expected[i].second);
    }
    // One line a frequency, in the order measured: 1801, 1901, 2201, 2501 and 2699 MHz.
    EXPECT_EQ(testsupport::ReadFileBytes(ResultFile()),
              "      6.56\n      6.59\n      6.68\n      6.77\n      6.83\n");
    EXPECT_EQ(port->received, (std::vector<int>{8, 8, 8})); // link check, initialisation, configuration

    // Only frequency and output commands are kept, so other generator traffic does not matter. The
    // first frequency is expected twice, once before the output goes on and once as the first
    // point.
    std::vector<std::string> frequencies;
    for (const auto &command : sim.Commands("generator"))
        if (command.rfind(":FREQ:CW", 0) == 0 || command.rfind(":OUTP:STAT", 0) == 0)
            frequencies.push_back(command);
    EXPECT_EQ(frequencies,
              (std::vector<std::string>{":FREQ:CW 1801000000.000 HZ", ":OUTP:STAT ON",
                                        ":FREQ:CW 1801000000.000 HZ", ":FREQ:CW 1901000000.000 HZ",
                                        ":FREQ:CW 2201000000.000 HZ", ":FREQ:CW 2501000000.000 HZ",
                                        ":FREQ:CW 2699000000.000 HZ", ":OUTP:STAT OFF"}));
    // The meter must get the same five frequencies, each once, so that sensor and generator stay
    // in step.
    std::vector<std::string> sensorFrequencies;
    for (const auto &command : sim.Commands("meter"))
        if (command.rfind("SENS1:FREQ", 0) == 0)
            sensorFrequencies.push_back(command);
    EXPECT_EQ(sensorFrequencies,
              (std::vector<std::string>{"SENS1:FREQ 1801000000HZ", "SENS1:FREQ 1901000000HZ",
                                        "SENS1:FREQ 2201000000HZ", "SENS1:FREQ 2501000000HZ",
                                        "SENS1:FREQ 2699000000HZ"}));
}

TEST_F(PathCalibration, ALevelChangeOnTheBenchShowsInTheFile) {
    ASSERT_EQ(hpe4418_cmd(PMeter2_handle, "SIM:LOSS 12.5"), 0);
    // The old text has to vanish, which shows that the file is replaced and not appended to.
    testsupport::WriteFileBytes(ResultFile(), "old contents that must go\n");
    PopupResponder popups;
    popups.Yes().Ok().Ok().Ok().Ok();
    EXPECT_NE(Call("Path_Calibration"), 0);
    EXPECT_EQ(testsupport::ReadFileBytes(ResultFile()),
              "     12.50\n     12.50\n     12.50\n     12.50\n     12.50\n");
}

// Declining is not a failure: the function still returns nonzero, but no file appears and no byte
// reaches the converter.
TEST_F(PathCalibration, DecliningMeasuresNothing) {
    PopupResponder popups;
    popups.No();
    EXPECT_NE(Call("Path_Calibration"), 0);
    EXPECT_FALSE(std::filesystem::exists(ResultFile()));
    EXPECT_TRUE(port->received.empty());
}

TEST_F(PathCalibration, AMissingConverterStopsBeforeTheGeneratorIsTouched) {
    // The link check cannot get its 8 back, so the converter's init fails.
    port->answer = [](int) { return 0xFF; };
    // Rack_INIT in SetUp may already have sent the generator commands, so the count is compared
    // instead of expecting an empty list.
    size_t before = sim.Commands("generator").size();
    PopupResponder popups;
    popups.Yes().Ok().Ok().Ok().Ok();
    EXPECT_EQ(Call("Path_Calibration"), 0);
    EXPECT_EQ(popups.Last().title, "Initialization Error");
    EXPECT_EQ(popups.Last().text,
              "Error initializing the RF Down Converter. Error:\nInvalid instrument handle.\n");
    EXPECT_EQ(sim.Commands("generator").size(), before);
    EXPECT_FALSE(std::filesystem::exists(ResultFile()));
}

TEST_F(PathCalibration, AMeterWithoutReadingsWritesNoFile) {
    ASSERT_EQ(hpe4418_cmd(PMeter2_handle, "SIM:ANS \"#!garbled\""), 0);
    PopupResponder popups;
    popups.Yes().Ok().Ok().Ok().Ok();
    EXPECT_EQ(Call("Path_Calibration"), 0);
    EXPECT_EQ(popups.Last().title, "Path Calibration Error");
    EXPECT_EQ(popups.Last().text, "The power meter gave no reading at 1801 MHz:\nThe instrument returned a "
                                  "malformed answer.\nDWNCVTR_cal.txt was not written.");
    EXPECT_FALSE(std::filesystem::exists(ResultFile()));
    // A failure at the first point must not leave the generator's output on.
    EXPECT_EQ(sim.Commands("generator").back(), ":OUTP:STAT OFF");
}

// The older build writes into the station folder of its setting, with or without a trailing
// separator.
TEST_F(PathCalibration, TheOlderBuildWritesIntoTheStationFolder) {
    testsupport::TempDir station;
    const std::string folderPath = station.path().string() + "/TS-003";
    std::filesystem::create_directories(folderPath);
    SetBenchLegacyBuild(1);
    for (const std::string &setting : {folderPath + "/", folderPath}) {
        SCOPED_TRACE(setting);
        // Removed so that the second round cannot pass on the file of the first.
        std::filesystem::remove(folderPath + "/DWNCVTR_cal.txt");
        settings::Set(kLegacyCalFolderKey, setting);
        PopupResponder popups;
        popups.Yes().Ok().Ok().Ok().Ok();
        EXPECT_NE(Call("Path_Calibration"), 0);
        EXPECT_EQ(CalFile, folderPath + "/DWNCVTR_cal.txt");
        EXPECT_TRUE(std::filesystem::exists(folderPath + "/DWNCVTR_cal.txt"));
        // A separator left out would give the name TS-003DWNCVTR_cal.txt beside the folder.
        EXPECT_FALSE(std::filesystem::exists(folderPath + "DWNCVTR_cal.txt"));
    }
    // Cal_Path still names the fixture's folder, and the older build must not write there.
    EXPECT_FALSE(std::filesystem::exists(ResultFile()));
}

} // namespace
