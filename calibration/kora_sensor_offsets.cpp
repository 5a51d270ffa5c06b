/*
 * Finds how far an ECP-18A working sensor reads from an 8482A reference sensor at 1, 2 and 5 MHz,
 * and keeps the differences in PowerCal_temp and in a data file. CAL_Sensor_Offset either takes
 * over the stored differences or runs Measure. Measure asks for the reference sensor's data on a
 * panel, loads its factors into the power meter, reads both sensors in turn on the same generator
 * output and subtracts. The operator moves the sensors at the prompts, so the order of popups,
 * zeroing and generator switching must stay as it is. Helpers that talk to the instruments return
 * false with a message, which Measure turns into the step's failure.
 */
#include "kora_sensor_offsets.h"

#include "abortable_wait.h"

#include "bench_calls.h"
#include "calibration_station_init2.h"
#include "kora_calibration.h"
#include "kora_calibration_internal.h"
#include "station_files.h"

#include "toolbox/toolbox.h"
#include "ui/userint.h"
#include "util/utility.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

// Offsets in the order of kPointHz, reference reading minus working reading. Only the first
// kPoints slots are written here, so kPoints must not exceed kSensorOffsetSlots.
double PowerCal_temp[kSensorOffsetSlots] = {};

namespace {

constexpr int kPoints = 3;
constexpr double kPointHz[kPoints] = {1e6, 2e6, 5e6};
// Both sensors are read at this same level, so the difference between their readings comes from
// the sensors and not from the setting.
constexpr double kLevelDbm = 0.0;
const char *const kAskTitle = "ECP-18A Offset Calibration";
const char *const kTitle = "ECP-18 Offset Calibration";
// The quotes are part of the text sent to the meter, which takes the table name as a quoted
// string.
const char *const kTableName = "\"HP8482A\"";

// What the operator enters for the 8482A. The factors stay zero until AskReferenceSensor returns
// Entered; the other fields are refreshed while the panel is still up.
struct ReferenceSensor {
    std::string serial;
    int month = 0, day = 0, year = 0;
    double factors[kSensorFactorCount] = {};
};

// The size passed covers the whole text and its terminator, so a long driver message is not
// limited to a fixed length.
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

// Stores month, day and year in that order as whole numbers, so 3/14/2024 is written as the values
// 3, 14 and 2024.
bool WriteDate(const char *file, int month, int day, int year) {
    const double values[3] = {double(month), double(day), double(year)};
    return WriteNumbersLine(DataFile(file), values, 3, "%.0f");
}

// ---- the reference sensor's panel ------------------------------------------------------
// Puts the stored data of the reference sensor on the panel; a missing file leaves the
// panel's own values.
void FillPanel(int panel) {
    // The serial number is stored as one number per character. The first value outside 1 to 255
    // ends it, so 65, 49, 50, 0 gives "A12" and the zero padding is dropped.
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
    // The factor controls have descending ids: factor 0 is at kSensorFactorFirst, factor 1 at the
    // id one below, and so on. AskReferenceSensor reads them back by the same rule.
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
    // A serial number of blanks alone does not count either. With serial "123" and the date
    // 1/1/2002, OK leaves the panel open; changing any part of the date lets it through.
    bool defaultDate = sensor.month == 1 && sensor.day == 1 && sensor.year == 2002;
    return HasNonWhiteSpace(sensor.serial.c_str()) && !defaultDate;
}

// Measure gives each outcome other than Entered its own failure. NotShown covers both a panel that
// did not load and an event wait that failed.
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
        // Tested before the event's own result, so an abort is reported as an abort even when the
        // wait returned an error at the same moment.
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
        // Read on each event ahead of the OK test, so Entered judges what is on the panel now and
        // not an earlier state.
        ReadPanelHeader(panel, sensor);
        if (eventPanel == panel && control == kSensorOk && Entered(*sensor))
            break;
    }
    // The factors have to be fetched before DiscardPanel, because the controls go away with the
    // panel. They are not needed for the other outcomes.
    if (outcome == PanelOutcome::Entered)
        for (int k = 0; k < kSensorFactorCount; ++k)
            GetCtrlVal(panel, kSensorFactorFirst - k, &sensor->factors[k]);
    DiscardPanel(panel);
    return outcome;
}

bool SaveReferenceSensor(const ReferenceSensor &sensor) {
    // Zero-filled, so a short serial number ends at the first zero when FillPanel reads it back.
    // Characters beyond kSensorSerialBytes are not stored.
    double bytes[kSensorSerialBytes] = {};
    for (size_t i = 0; i < sensor.serial.size() && i < kSensorSerialBytes; ++i)
        bytes[i] = static_cast<unsigned char>(sensor.serial[i]);
    bool saved = WriteNumbersLine(DataFile(kSensorSerialFile), bytes, kSensorSerialBytes, "%.0f");
    // The write stands to the left of the && so that it runs even when the previous file failed;
    // the date below is handled the same way. True means that all three files were written.
    saved =
        WriteNumbersLine(DataFile(kSensorFactorsFile), sensor.factors, kSensorFactorCount, "%.6f") && saved;
    return WriteDate(kSensorDateFile, sensor.month, sensor.day, sensor.year) && saved;
}

// ---- the meter ----------------------------------------------------------------------
// The reference sensor's factors as the meter's sensor table "HP8482A", selected and on;
// false, with a message in *error, at the first command that did not reach the meter.
bool LoadSensorTable(const ReferenceSensor &sensor, std::string *error) {
    // Builds one comma-separated list, for example "98.500000, 98.200000". Gains and frequencies
    // pair up by position, so the factor order must match the frequency list below.
    std::string gain = "MEMory:TABle:GAIN ";
    for (int k = 0; k < kSensorFactorCount; ++k)
        gain += FormatText(k == 0 ? "%f" : ", %f", sensor.factors[k]);
    // The order matters: the table is selected for editing before its frequencies and gains are
    // sent, and it is put to use on channel 1 only once it is filled.
    for (const std::string &command :
         {std::string("MEMory:TABle:SELect ") + kTableName,
          std::string(
              "MEMory:TABle:FREQuency 0.1e6, 0.3e6, 1e6, 3e6, 10e6, 30e6, 100e6, 300e6, 1000e6, 2000e6, "
              "3000e6, 4200e6"),
          gain, std::string("SENSe1:CORRection:CSET1:SELect ") + kTableName,
          std::string("SENSE1:CORRection:CSET1:STATE ON")})
        if (!SendMeterCommand(command, error))
            return false;
    return true;
}

// Needs the sensor already connected to the meter's reference port. The delays hold the procedure
// until each of the two steps has had time to run, before the next command or the operator's next
// prompt.
bool ZeroAndCalibrate(std::string *error) {
    if (!CalibrateMeterSensor(0, error))
        return false;
    Delay(15.0);
    if (!CalibrateMeterSensor(1, error))
        return false;
    Delay(10.0);
    return true;
}

// Reads the sensor on the generator's output at the three points (two readings, the second
// kept); the generator's RF output is on. False, with a message in *error, when the
// generator or meter did not take a frequency or the meter gave no reading.
bool ReadPoints(double (&readings)[kPoints], std::string *error) {
    for (int k = 0; k < kPoints; ++k) {
        std::string problem;
        // Generator and meter are set to the same frequency before each reading.
        if (!SetGeneratorFrequency(kPointHz[k], error) || !SetMeterFrequency(kPointHz[k], error))
            return false;
        // The meter's own message goes into a separate string; its part from the colon on is
        // appended to a text naming the point, such as "The power meter gave no reading at 2 MHz".
        if (!MeasureMeter(2, &readings[k], &problem)) {
            *error = FormatText("The power meter gave no reading at %g MHz", kPointHz[k] / 1e6) +
                     problem.substr(problem.find(':'));
            return false;
        }
    }
    return true;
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
    std::string error;
    if (!LoadSensorTable(sensor, &error))
        return Fail(data, error);
    // A failed save does not stop the measurement, since the meter already has the factors; it is
    // reported at the end.
    bool sensorSaved = SaveReferenceSensor(sensor);

    MessagePopup(kTitle, "1. Connect the 8482A sensor to the Power Meter sensor cable.\n"
                         "2. Connect the 8482A sensor to the Power Meter reference port.");
    // The generator output is switched off before the operator is asked to connect the sensor to
    // it.
    if (!ZeroAndCalibrate(&error) || !SetGeneratorOutput(false, &error))
        return Fail(data, error);
    MessagePopup(kTitle, "Connect the 8482A sensor to RF Output port of the ESG-3000.\n");
    double reference[kPoints] = {};
    // The chain stops at the first failure and keeps its message in error. The level is set before
    // the output goes on.
    bool read = SetGeneratorLevel(kLevelDbm, &error) && SetGeneratorOutput(true, &error) &&
                ReadPoints(reference, &error);
    // The generator goes off and the reference table out of use whatever the readings did;
    // the first failure is the one reported.
    std::string after;
    bool quiet =
        SetGeneratorOutput(false, &after) && SendMeterCommand("SENSE1:CORRection:CSET1:STATE OFF", &after);
    if (!read)
        return Fail(data, error);
    if (!quiet)
        return Fail(data, after);

    const char *replace = "1. Remove the 8482A sensor from the ESG-3000 RF output.\n"
                          "2. Replace the 8482A sensor with an ECP-18A sensor.\n";
    // With ECPCal at 0 the ECP-18A first goes to the reference port to be zeroed and calibrated;
    // otherwise it goes straight to the generator.
    if (ECPCal == 0) {
        MessagePopup(kTitle,
                     (std::string(replace) + "3. Connect the ECP-18A sensor to the power meter reference "
                                             "port.")
                         .c_str());
        if (!ZeroAndCalibrate(&error))
            return Fail(data, error);
        MessagePopup(kTitle, "Connect the ECP-18A sensor to the RF Output port of the ESG-3000.");
    } else {
        MessagePopup(kTitle, (std::string(replace) +
                              "3. Connect the ECP-18A sensor to the RF Output port of the ESG-3000.")
                                 .c_str());
    }
    // The 8482A table was switched off above, so its factors do not enter the ECP-18A readings.
    double working[kPoints] = {};
    if (!SetGeneratorLevel(kLevelDbm, &error) || !SetGeneratorFrequency(kPointHz[0], &error) ||
        !SetGeneratorOutput(true, &error) || !ReadPoints(working, &error))
        return Fail(data, error);

    // Adding the offset to an ECP-18A reading gives what the reference sensor showed: 0.02 against
    // -0.15 gives 0.17, and -0.15 + 0.17 is 0.02.
    for (int k = 0; k < kPoints; ++k)
        PowerCal_temp[k] = reference[k] - working[k];
    CalDate today = CalToday();
    bool saved = WriteNumbersLine(DataFile(kOffsetFile), PowerCal_temp, kPoints, "%.6f") &&
                 WriteDate(kOffsetDateFile, today.month, today.day, today.year);
    // The new offsets are already in PowerCal_temp at this point, even though the step fails.
    if (!saved || !sensorSaved)
        Fail(data, "Cannot write the sensor files in " + DataFile(""));
}

} // namespace

void CAL_Sensor_Offset(TXTestData *data, TXTestError *) {
    CalDate last;
    // Both the offsets file and a readable date are needed; without either, the measurement starts
    // without asking.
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
            // Read into a local array first, so an unreadable file leaves PowerCal_temp untouched
            // and falls through to a new measurement.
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
    // Set beforehand because Measure writes the result only when it fails.
    data->result = TX_RESULT_PASS;
    Measure(data);
}
