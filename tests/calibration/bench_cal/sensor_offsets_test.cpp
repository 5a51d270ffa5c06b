// Power-sensor offsets against the bench simulator: the reference sensor's panel, the
// meter's sensor table, the two sensors' readings and the five station files.
#include "bench_cal_fixture.h"

#include "calibration_station_init2.h"
#include "kora_sensor_offsets.h"
#include "shell.h"
#include "station_files.h"

#include "instr/hpe4418.h"
#include "ui/ui_testing.h"
#include "ui/userint.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace benchcal {
namespace {

using ui_testing::OperatorScript;
using ui_testing::PopupAnswer;
using ui_testing::PopupRecord;
using ui_testing::PopupResponder;

// Opening of the popup shown once the 8482A readings are done. Its third instruction depends on
// ECPCal: the meter's reference port while the working sensor still needs calibration, the
// generator's RF output when it does not.
const char *const kRemove8482 = "1. Remove the 8482A sensor from the ESG-3000 RF output.\n"
                                "2. Replace the 8482A sensor with an ECP-18A sensor.\n";

// Today in the form of the date files: month, day, year without padding, so 7 March 2026 gives
// "3,7,2026" and a newline.
std::string TodayLine() {
    CalDate today = CalToday();
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d\n", today.month, today.day, today.year);
    return text;
}

// Looked up afresh at each use, because the panel exists only while the step runs; tests expect 0
// once it has been discarded.
int SensorPanel() {
    return ui_testing::FindPanelByResource(kSensorPanel);
}

class SensorOffsets : public BenchCalTest {
  protected:
    // The base setup goes first, as the simulator control needs the meter handle. Filling
    // PowerCal_temp with -1.0 marks entries the step has not written, so a test can tell an
    // untouched entry from a stored offset.
    void SetUp() override {
        BenchCalTest::SetUp();
        std::fill(std::begin(PowerCal_temp), std::end(PowerCal_temp), -1.0);
        // The working sensor reads low at 1, 2 and 5 MHz; the reference sensor reads true.
        MeterControl("SIM:LFER 0.42,0.21,0.08");
    }
    std::string File(const char *name) const { return testsupport::ReadFileBytes(DataFile(name)); }
    // The prefix match is case-sensitive, which matters here: "SENSe1", "SENSE1" and "SENS1"
    // select three different groups of commands.
    std::vector<std::string> MeterCommands(const std::string &prefix) const {
        std::vector<std::string> out;
        for (const std::string &command : bench_->Commands("meter"))
            if (command.rfind(prefix, 0) == 0)
                out.push_back(command);
        return out;
    }
    // Answers a popup as an operator who really moves the sensor: the simulated path is switched
    // to the generator before OK returns, so the readings that follow the popup are taken there.
    PopupResponder::Script SensorOnGenerator() {
        return [this](const PopupRecord &) {
            MeterControl("SIM:PATH DIRECT");
            return PopupAnswer::Ok();
        };
    }
};

// First measurement: no stored data, the operator's OK counts only with a serial number and
// a date other than 1/1/2002; the working sensor is calibrated on the reference port first.
TEST_F(SensorOffsets, WithoutStoredOffsetsBothSensorsAreMeasured) {
    PopupResponder popups;
    // Answers are used in popup order. Only the third and fifth ask for a sensor on the RF output,
    // so only these switch the path; the fourth puts the working sensor on the reference port.
    popups.Ok().Ok().Then(SensorOnGenerator()).Ok().Then(SensorOnGenerator());
    OperatorScript operatorActions;
    // The first OK comes without a serial number and the second with the date still unset, so the
    // panel stays open after both. The third action supplies the date and factors, and its OK is
    // accepted.
    operatorActions.Then([] { EXPECT_EQ(ui_testing::CommitControl(SensorPanel(), kSensorOk), 0); })
        .Then([] {
            SetCtrlVal(SensorPanel(), kSensorSerial, "MY41090207");
            EXPECT_EQ(ui_testing::CommitControl(SensorPanel(), kSensorOk), 0);
        })
        .Then([] {
            int panel = SensorPanel();
            EXPECT_TRUE(ui_testing::PanelVisible(panel));
            SetCtrlVal(panel, kSensorMonth, 11);
            SetCtrlVal(panel, kSensorDay, 23);
            SetCtrlVal(panel, kSensorYear, 2026);
            for (int k = 0; k < kSensorFactorCount; ++k)
                SetCtrlVal(panel, kSensorFactorFirst - k, 99.0 - 0.5 * k);
            EXPECT_EQ(ui_testing::CommitControl(panel, kSensorOk), 0);
        });
    StepRun run = RunStep("CAL_Sensor_Offset");
    EXPECT_EQ(run.result, TX_RESULT_PASS) << run.output;
    EXPECT_EQ(SensorPanel(), 0); // discarded

    ASSERT_EQ(popups.Count(), 5u);
    EXPECT_EQ(popups.Records()[0].text, "Locate an 8482A power sensor.");
    EXPECT_EQ(popups.Records()[2].text, "Connect the 8482A sensor to RF Output port of the ESG-3000.\n");
    EXPECT_EQ(popups.Records()[3].text,
              std::string(kRemove8482) + "3. Connect the ECP-18A sensor to the power meter reference port.");
    EXPECT_EQ(popups.Records()[4].text, "Connect the ECP-18A sensor to the RF Output port of the ESG-3000.");

    // The offset is what must be added to the working sensor: it reads 0.42 low at 1 MHz, so the
    // stored value is +0.42.
    EXPECT_NEAR(PowerCal_temp[0], 0.42, 1e-9);
    EXPECT_NEAR(PowerCal_temp[1], 0.21, 1e-9);
    EXPECT_NEAR(PowerCal_temp[2], 0.08, 1e-9);
    EXPECT_EQ(File(kOffsetFile), "0.420000,0.210000,0.080000\n");
    EXPECT_EQ(File(kOffsetDateFile), TodayLine());
    // The serial number is stored as 15 character codes: M is 77, Y is 89, and the ten characters
    // are followed by five zeros.
    EXPECT_EQ(File(kSensorSerialFile), "77,89,52,49,48,57,48,50,48,55,0,0,0,0,0\n");
    EXPECT_EQ(File(kSensorDateFile), "11,23,2026\n");
    EXPECT_EQ(File(kSensorFactorsFile),
              "99.000000,98.500000,98.000000,97.500000,97.000000,96.500000,96.000000,"
              "95.500000,95.000000,94.500000,94.000000,93.500000,93.000000\n");

    // The reference sensor's table: 12 frequencies, then 13 factors, selected and switched on;
    // off again after the reference readings. Both sensors are zeroed and calibrated.
    std::vector<std::string> table = MeterCommands("MEM");
    std::vector<std::string> correction = MeterCommands("SENS");
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0], "MEMory:TABle:SELect \"HP8482A\"");
    EXPECT_EQ(table[1], "MEMory:TABle:FREQuency 0.1e6, 0.3e6, 1e6, 3e6, 10e6, 30e6, 100e6, 300e6, 1000e6, "
                        "2000e6, 3000e6, 4200e6");
    EXPECT_EQ(table[2], "MEMory:TABle:GAIN 99.000000, 98.500000, 98.000000, 97.500000, 97.000000, 96.500000, "
                        "96.000000, 95.500000, 95.000000, 94.500000, 94.000000, 93.500000, 93.000000");
    EXPECT_EQ(MeterCommands("SENSe1:CORR"),
              (std::vector<std::string>{"SENSe1:CORRection:CSET1:SELect \"HP8482A\""}));
    EXPECT_EQ(MeterCommands("SENSE1:CORR"), (std::vector<std::string>{"SENSE1:CORRection:CSET1:STATE ON",
                                                                      "SENSE1:CORRection:CSET1:STATE OFF"}));
    // One zeroing for each sensor, since ECPCal was 0 when the step began.
    EXPECT_EQ(MeterCommands("CAL1:ZERO").size(), 2u);
    EXPECT_EQ(
        MeterCommands("SENS1:FREQ"),
        (std::vector<std::string>{"SENS1:FREQ 1000000HZ", "SENS1:FREQ 2000000HZ", "SENS1:FREQ 5000000HZ",
                                  "SENS1:FREQ 1000000HZ", "SENS1:FREQ 2000000HZ", "SENS1:FREQ 5000000HZ"}));
}

// With the working sensor already calibrated this run, only the reference sensor is zeroed,
// and the panel offers the reference sensor's stored data.
TEST_F(SensorOffsets, StoredSensorDataFillThePanelAndACalibratedSensorGoesStraightOn) {
    // Must follow SetUp, which clears the flag.
    ECPCal = 1;
    testsupport::WriteFileBytes(DataFile(kSensorSerialFile), "65,66,67,0,0,0,0,0,0,0,0,0,0,0,0\n");
    testsupport::WriteFileBytes(DataFile(kSensorDateFile), "2,14,2026\n");
    testsupport::WriteFileBytes(DataFile(kSensorFactorsFile), "100,99,98,97,96,95,94,93,92,91,90,89,88\n");
    PopupResponder popups;
    // One popup fewer than in the full run: removing the 8482A and connecting the working sensor
    // to the generator are asked for together, with no stop at the reference port.
    popups.Ok().Ok().Then(SensorOnGenerator()).Then(SensorOnGenerator());
    OperatorScript operatorActions;
    operatorActions.Then([] {
        int panel = SensorPanel();
        EXPECT_EQ(ui_testing::CtrlText(panel, kSensorSerial), "ABC");
        double factor13 = 0;
        GetCtrlVal(panel, kSensorFactorLast, &factor13);
        EXPECT_DOUBLE_EQ(factor13, 88.0);
        // The first OK is enough, because the stored serial number and date already meet the
        // panel's conditions.
        EXPECT_EQ(ui_testing::CommitControl(panel, kSensorOk), 0);
    });
    StepRun run = RunStep("CAL_Sensor_Offset");
    EXPECT_EQ(run.result, TX_RESULT_PASS) << run.output;
    ASSERT_EQ(popups.Count(), 4u);
    EXPECT_EQ(popups.Last().text, std::string(kRemove8482) +
                                      "3. Connect the ECP-18A sensor to the RF Output port of the ESG-3000.");
    EXPECT_EQ(MeterCommands("CAL1:ZERO").size(), 1u);
    EXPECT_NEAR(PowerCal_temp[0], 0.42, 1e-9);
    EXPECT_EQ(File(kSensorDateFile), "2,14,2026\n");
}

// Declining loads the three stored offsets into PowerCal_temp and sends nothing to the meter or
// the generator.
TEST_F(SensorOffsets, StoredOffsetsAreUsedWhenTheOperatorDeclines) {
    testsupport::WriteFileBytes(DataFile(kOffsetFile), "0.5,0.25,0.125\n");
    testsupport::WriteFileBytes(DataFile(kOffsetDateFile), "3,7,2026\n");
    // Counted after SetUp, so that only commands sent by the step itself could change the totals.
    size_t meterCommands = bench_->Commands("meter").size();
    size_t generatorCommands = bench_->Commands("generator").size();
    PopupResponder popups;
    popups.No().Ok();
    StepRun run = RunStep("CAL_Sensor_Offset");
    EXPECT_EQ(run.result, TX_RESULT_PASS);

    ASSERT_EQ(popups.Count(), 2u);
    EXPECT_EQ(popups.Records()[0].title, "ECP-18A Offset Calibration");
    EXPECT_EQ(
        popups.Records()[0].text,
        "ECP-18A offset calibration was last performed on 3-7-2026.\n\nIt is suggested that you perform "
        "this calibration monthly.\nWould you like to perform the ECP-18A offset calibration?");
    EXPECT_EQ(popups.Records()[1].text, "Using ECP-18A offset calibration data from 3-7-2026.\n");
    EXPECT_DOUBLE_EQ(PowerCal_temp[0], 0.5);
    EXPECT_DOUBLE_EQ(PowerCal_temp[1], 0.25);
    EXPECT_DOUBLE_EQ(PowerCal_temp[2], 0.125);
    // The file holds three values; the fourth entry keeps the marker from SetUp.
    EXPECT_DOUBLE_EQ(PowerCal_temp[3], -1.0);
    EXPECT_EQ(bench_->Commands("meter").size(), meterCommands);
    EXPECT_EQ(bench_->Commands("generator").size(), generatorCommands);
}

// A failed reading must leave both copies of the offsets alone: the file keeps its old values, and
// PowerCal_temp is neither partly filled nor loaded from the file.
TEST_F(SensorOffsets, AMeterThatGivesNoReadingFailsTheStepAndKeepsTheStoredOffsets) {
    testsupport::WriteFileBytes(DataFile(kOffsetFile), "0.5,0.25,0.125\n");
    testsupport::WriteFileBytes(DataFile(kOffsetDateFile), "3,7,2026\n");
    PopupResponder popups;
    // This is the popup that asks for the 8482A on the generator. Spoiling the answer only now
    // lets the earlier meter work succeed, so the failure falls on the first reading, at 1 MHz.
    popups.Yes().Ok().Ok().Then([](const PopupRecord &) {
        hpe4418_cmd(PMeter2_handle, "SIM:ANS \"#!garbled\""); // on the station's session, in order
        return PopupAnswer::Ok();
    });
    OperatorScript operatorActions;
    operatorActions.Then([] {
        int panel = SensorPanel();
        SetCtrlVal(panel, kSensorSerial, "X1");
        // Changing the year alone is enough to make the date differ from 1/1/2002.
        SetCtrlVal(panel, kSensorYear, 2025);
        EXPECT_EQ(ui_testing::CommitControl(panel, kSensorOk), 0);
    });
    StepRun run = RunStep("CAL_Sensor_Offset");
    EXPECT_EQ(run.result, TX_RESULT_FAIL);
    EXPECT_EQ(run.output,
              "The power meter gave no reading at 1 MHz:\nThe instrument returned a malformed answer.");
    EXPECT_EQ(File(kOffsetFile), "0.5,0.25,0.125\n");
    EXPECT_DOUBLE_EQ(PowerCal_temp[0], -1.0);
}

// The operator aborts the run while the sensor panel waits: the step ends at once, failed,
// with the panel gone and nothing stored.
TEST_F(SensorOffsets, AbortWhileThePanelWaitsEndsTheStep) {
    PopupResponder popups;
    popups.Ok();
    OperatorScript operatorActions;
    operatorActions.Then([] {
        gAbortFlag = 1; // as the main window's abort button sets it
        // No serial number has been entered, so this OK would not close the panel by itself; it is
        // the abort flag that ends the step.
        EXPECT_EQ(ui_testing::CommitControl(SensorPanel(), kSensorOk), 0);
    });
    StepRun run = RunStep("CAL_Sensor_Offset");
    // The flag is global and would abort the steps of later tests if left set.
    gAbortFlag = 0;
    EXPECT_EQ(run.result, TX_RESULT_FAIL);
    EXPECT_EQ(run.output, "Aborted by the operator.");
    EXPECT_EQ(SensorPanel(), 0);
    EXPECT_EQ(File(kOffsetFile), "");
}

// The panel's Cancel is the way out of a panel that waits for data the operator does not
// have: the step fails, and neither the meter nor a file is touched.
TEST_F(SensorOffsets, CancelOnThePanelEndsTheStepAsFail) {
    size_t meterCommands = bench_->Commands("meter").size();
    PopupResponder popups;
    popups.Ok();
    OperatorScript operatorActions;
    // The first OK is refused for want of data, which shows that the panel is still waiting when
    // Cancel is pressed.
    operatorActions.Then([] { EXPECT_EQ(ui_testing::CommitControl(SensorPanel(), kSensorOk), 0); }).Then([] {
        EXPECT_TRUE(
            ui_testing::SavePanelImage(SensorPanel(), testsupport::ScreenshotPath("sensor_8482A_panel.png")));
        EXPECT_EQ(ui_testing::CommitControl(SensorPanel(), kSensorCancel), 0);
    });
    StepRun run = RunStep("CAL_Sensor_Offset");
    EXPECT_EQ(run.result, TX_RESULT_FAIL);
    EXPECT_EQ(run.output, "The offset calibration was cancelled by the operator.");
    EXPECT_EQ(SensorPanel(), 0);
    EXPECT_EQ(bench_->Commands("meter").size(), meterCommands);
    EXPECT_EQ(File(kOffsetFile), "");
    // The serial number file is checked too, as the panel's data must not be saved on Cancel.
    EXPECT_EQ(File(kSensorSerialFile), "");
}

} // namespace
} // namespace benchcal
