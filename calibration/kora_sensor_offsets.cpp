#include "kora_sensor_offsets.h"

#include "abortable_wait.h"

#include "calibration_station_init2.h"
#include "kora_calibration.h"
#include "kora_calibration_internal.h"
#include "station_files.h"

#include "instr/hpe4418.h"
#include "instr/hpesg.h"
#include "toolbox/toolbox.h"
#include "ui/userint.h"
#include "util/utility.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

double PowerCal_temp[kSensorOffsetSlots] = {};

namespace {

constexpr int kPoints = 3;
constexpr double kPointHz[kPoints] = {1e6, 2e6, 5e6};
constexpr double kLevelDbm = 0.0;
const char *const kAskTitle = "ECP-18A Offset Calibration";
const char *const kTitle = "ECP-18 Offset Calibration";
const char *const kTableName = "\"HP8482A\"";

struct ReferenceSensor {
    std::string serial;
    int month = 0, day = 0, year = 0;
    double factors[kSensorFactorCount] = {};
};

void Fail(TXTestData *data, const std::string &text) {
    data->result = TX_RESULT_FAIL;
    SetOutputText(data, text.c_str(), text.size() + 1);
}

std::string DataFile(const char *name) {
    return CalDataFile(name);
}

std::string PanelFile() {
    return CalPanelFile(kSensorPanelFile);
}

bool ReadDate(const char *file, CalDate *date) {
    return ReadDateLine(DataFile(file), date);
}

bool WriteDate(const char *file, int month, int day, int year) {
    const double values[3] = {double(month), double(day), double(year)};
    return WriteNumbersLine(DataFile(file), values, 3, "%.0f");
}

// ---- the reference sensor's panel ------------------------------------------------------
// Puts the stored data of the reference sensor on the panel; a missing file leaves the
// panel's own values.
void FillPanel(int panel) {
    double bytes[kSensorSerialBytes];
    if (ReadNumbersLine(DataFile(kSensorSerialFile), bytes, kSensorSerialBytes)) {
        std::string serial;
        for (double byte : bytes) {
            if (byte < 1 || byte > 255)
                break;
            serial += static_cast<char>(static_cast<unsigned char>(byte));
        }
        SetCtrlVal(panel, kSensorSerial, serial.c_str());
    }
    double factors[kSensorFactorCount];
    if (ReadNumbersLine(DataFile(kSensorFactorsFile), factors, kSensorFactorCount))
        for (int k = 0; k < kSensorFactorCount; ++k)
            SetCtrlVal(panel, kSensorFactorFirst - k, factors[k]);
    CalDate date;
    if (ReadDate(kSensorDateFile, &date)) {
        SetCtrlVal(panel, kSensorMonth, date.month);
        SetCtrlVal(panel, kSensorDay, date.day);
        SetCtrlVal(panel, kSensorYear, date.year);
    }
}

void ReadPanelHeader(int panel, ReferenceSensor *sensor) {
    GetCtrlVal(panel, kSensorSerial, &sensor->serial);
    GetCtrlVal(panel, kSensorMonth, &sensor->month);
    GetCtrlVal(panel, kSensorDay, &sensor->day);
    GetCtrlVal(panel, kSensorYear, &sensor->year);
}

// The panel's data counts once a serial number and a date other than 1/1/2002 are entered.
bool Entered(const ReferenceSensor &sensor) {
    bool defaultDate = sensor.month == 1 && sensor.day == 1 && sensor.year == 2002;
    return HasNonWhiteSpace(sensor.serial.c_str()) && !defaultDate;
}

enum class PanelOutcome { Entered, NotShown, Aborted, Cancelled };

// Shows the panel until the operator confirms complete data with OK or gives up with Cancel;
// the operator's abort of the run also ends it.
PanelOutcome AskReferenceSensor(ReferenceSensor *sensor) {
    int panel = LoadPanel(0, PanelFile().c_str(), kSensorPanel);
    if (panel < 0)
        return PanelOutcome::NotShown;
    FillPanel(panel);
    DisplayPanel(panel);
    PanelOutcome outcome = PanelOutcome::Entered;
    for (;;) {
        int eventPanel = 0, control = 0;
        const int got = GetUserEvent(1, &eventPanel, &control);
        if (RunAbortRequested()) {
            outcome = PanelOutcome::Aborted;
            break;
        }
        if (got < 0) {
            outcome = PanelOutcome::NotShown;
            break;
        }
        if (eventPanel == panel && control == kSensorCancel) {
            outcome = PanelOutcome::Cancelled;
            break;
        }
        ReadPanelHeader(panel, sensor);
        if (eventPanel == panel && control == kSensorOk && Entered(*sensor))
            break;
    }
    if (outcome == PanelOutcome::Entered)
        for (int k = 0; k < kSensorFactorCount; ++k)
            GetCtrlVal(panel, kSensorFactorFirst - k, &sensor->factors[k]);
    DiscardPanel(panel);
    return outcome;
}

bool SaveReferenceSensor(const ReferenceSensor &sensor) {
    double bytes[kSensorSerialBytes] = {};
    for (size_t i = 0; i < sensor.serial.size() && i < kSensorSerialBytes; ++i)
        bytes[i] = static_cast<unsigned char>(sensor.serial[i]);
    bool saved = WriteNumbersLine(DataFile(kSensorSerialFile), bytes, kSensorSerialBytes, "%.0f");
    saved =
        WriteNumbersLine(DataFile(kSensorFactorsFile), sensor.factors, kSensorFactorCount, "%.6f") && saved;
    return WriteDate(kSensorDateFile, sensor.month, sensor.day, sensor.year) && saved;
}

// ---- the meter ----------------------------------------------------------------------
// The reference sensor's factors as the meter's sensor table "HP8482A", selected and on.
void LoadSensorTable(const ReferenceSensor &sensor) {
    hpe4418_cmd(PMeter2_handle, (std::string("MEMory:TABle:SELect ") + kTableName).c_str());
    hpe4418_cmd(PMeter2_handle, "MEMory:TABle:FREQuency 0.1e6, 0.3e6, 1e6, 3e6, 10e6, 30e6, 100e6, 300e6, "
                                "1000e6, 2000e6, 3000e6, 4200e6");
    std::string gain = "MEMory:TABle:GAIN ";
    char number[64];
    for (int k = 0; k < kSensorFactorCount; ++k) {
        std::snprintf(number, sizeof number, k == 0 ? "%f" : ", %f", sensor.factors[k]);
        gain += number;
    }
    hpe4418_cmd(PMeter2_handle, gain.c_str());
    hpe4418_cmd(PMeter2_handle, (std::string("SENSe1:CORRection:CSET1:SELect ") + kTableName).c_str());
    hpe4418_cmd(PMeter2_handle, "SENSE1:CORRection:CSET1:STATE ON");
}

void ZeroAndCalibrate() {
    hpe4418_calibration(PMeter2_handle, 0);
    Delay(15.0);
    hpe4418_calibration(PMeter2_handle, 1);
    Delay(10.0);
}

// Reads the sensor on the generator's output at the three points (two readings, the second
// kept); the generator's RF output is on. Returns the failing point's frequency or 0.
double ReadPoints(double (&readings)[kPoints]) {
    for (int k = 0; k < kPoints; ++k) {
        hpESG_SetFrequencyCW(gen_handle2, kPointHz[k]);
        hpe4418_senseFrequency(PMeter2_handle, kPointHz[k]);
        if (hpe4418_measure_Q(PMeter2_handle, 0, 0, 2, &readings[k]) != 0 ||
            hpe4418_measure_Q(PMeter2_handle, 0, 0, 2, &readings[k]) != 0)
            return kPointHz[k];
    }
    return 0.0;
}

std::string NoReading(double frequencyHz) {
    char text[128];
    std::snprintf(text, sizeof text, "The power meter gave no reading at %g MHz", frequencyHz / 1e6);
    return text;
}

// ---- the procedure ---------------------------------------------------------------------
void Measure(TXTestData *data) {
    MessagePopup(kTitle, "Locate an 8482A power sensor.");
    ReferenceSensor sensor;
    switch (AskReferenceSensor(&sensor)) {
    case PanelOutcome::Entered:
        break;
    case PanelOutcome::Aborted:
        return FailAborted(data);
    case PanelOutcome::Cancelled:
        return Fail(data, "The offset calibration was cancelled by the operator.");
    case PanelOutcome::NotShown:
        return Fail(data, std::string("Cannot show panel 1 of ") + kSensorPanelFile);
    }
    LoadSensorTable(sensor);
    bool sensorSaved = SaveReferenceSensor(sensor);

    MessagePopup(kTitle, "1. Connect the 8482A sensor to the Power Meter sensor cable.\n"
                         "2. Connect the 8482A sensor to the Power Meter reference port.");
    ZeroAndCalibrate();
    hpESG_SetPowerOn(gen_handle2, 0);
    MessagePopup(kTitle, "Connect the 8482A sensor to RF Output port of the ESG-3000.\n");
    hpESG_SetPower(gen_handle2, kLevelDbm, hpESG_UNIT_DBM);
    hpESG_SetPowerOn(gen_handle2, 1);
    double reference[kPoints] = {};
    double failedAt = ReadPoints(reference);
    hpESG_SetPowerOn(gen_handle2, 0);
    hpe4418_cmd(PMeter2_handle, "SENSE1:CORRection:CSET1:STATE OFF");
    if (failedAt != 0.0) {
        Fail(data, NoReading(failedAt));
        return;
    }

    const char *replace = "1. Remove the 8482A sensor from the ESG-3000 RF output.\n"
                          "2. Replace the 8482A sensor with an ECP-18A sensor.\n";
    if (ECPCal == 0) {
        MessagePopup(kTitle,
                     (std::string(replace) + "3. Connect the ECP-18A sensor to the power meter reference "
                                             "port.")
                         .c_str());
        ZeroAndCalibrate();
        MessagePopup(kTitle, "Connect the ECP-18A sensor to the RF Output port of the ESG-3000.");
    } else {
        MessagePopup(kTitle, (std::string(replace) +
                              "3. Connect the ECP-18A sensor to the RF Output port of the ESG-3000.")
                                 .c_str());
    }
    hpESG_SetPower(gen_handle2, kLevelDbm, hpESG_UNIT_DBM);
    hpESG_SetFrequencyCW(gen_handle2, kPointHz[0]);
    hpESG_SetPowerOn(gen_handle2, 1);
    double working[kPoints] = {};
    failedAt = ReadPoints(working);
    if (failedAt != 0.0) {
        Fail(data, NoReading(failedAt));
        return;
    }

    for (int k = 0; k < kPoints; ++k)
        PowerCal_temp[k] = reference[k] - working[k];
    CalDate today = CalToday();
    bool saved = WriteNumbersLine(DataFile(kOffsetFile), PowerCal_temp, kPoints, "%.6f") &&
                 WriteDate(kOffsetDateFile, today.month, today.day, today.year);
    if (!saved || !sensorSaved)
        Fail(data, "Cannot write the sensor files in " + DataFile(""));
}

} // namespace

void CAL_Sensor_Offset(TXTestData *data, TXTestError *) {
    CalDate last;
    bool stored = std::filesystem::exists(DataFile(kOffsetFile)) && ReadDate(kOffsetDateFile, &last);
    if (stored) {
        char text[320];
        std::snprintf(
            text, sizeof text,
            "ECP-18A offset calibration was last performed on %i-%i-%i.\n\nIt is suggested that you "
            "perform this calibration monthly.\nWould you like to perform the ECP-18A offset "
            "calibration?",
            last.month, last.day, last.year);
        if (ConfirmPopup(kAskTitle, text) != 1) {
            double offsets[kPoints];
            if (ReadNumbersLine(DataFile(kOffsetFile), offsets, kPoints)) {
                std::snprintf(text, sizeof text, "Using ECP-18A offset calibration data from %i-%i-%i.\n",
                              last.month, last.day, last.year);
                MessagePopup(kAskTitle, text);
                std::copy(offsets, offsets + kPoints, PowerCal_temp);
                data->result = TX_RESULT_PASS;
                return;
            }
            MessagePopup(kAskTitle, "The stored ECP-18A offsets cannot be read.\nThe offset calibration will "
                                    "be performed now.");
        }
    }
    data->result = TX_RESULT_PASS;
    Measure(data);
}
