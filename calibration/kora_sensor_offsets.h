// Offsets of the bench's working power sensor at 1, 2 and 5 MHz, measured against a
// reference sensor whose data the operator enters on a panel. Part of module
// "KORA Calibration".
#pragma once

#include "testexec.h"

inline constexpr int kSensorOffsetSlots = 10;
// Offsets in dB (reference-sensor reading minus working-sensor reading); entries 0, 1 and 2
// belong to 1, 2 and 5 MHz.
extern double PowerCal_temp[kSensorOffsetSlots];

// The reference sensor's data panel: panel 1 of "8482A.uir".
inline constexpr const char *kSensorPanelFile = "8482A.uir";
enum SensorPanelIds {
    kSensorPanel = 1,
    kSensorSerial = 2,       // serial number, at most 15 characters
    kSensorFactorLast = 3,   // factor 13; factor k sits on control 16 - k
    kSensorFactorFirst = 15, // factor 1
    kSensorOk = 16,
    kSensorMonth = 17,
    kSensorDay = 18,
    kSensorYear = 19,
    kSensorCancel = 21, // ends the offset calibration: the step fails
};
inline constexpr int kSensorFactorCount = 13;
inline constexpr int kSensorSerialBytes = 15;

// Station files of the offsets and of the reference sensor (in the data folder).
inline constexpr const char *kOffsetFile = "offset.dat";
inline constexpr const char *kOffsetDateFile = "offdate.dat";
inline constexpr const char *kSensorFactorsFile = "calfacts.dat";
inline constexpr const char *kSensorSerialFile = "senser.dat";
inline constexpr const char *kSensorDateFile = "caldate.dat";

// Loads the stored offsets or, when there are none or the operator asks, measures them.
// Passes unless the meter gave no reading or the results could not be kept.
void CAL_Sensor_Offset(TXTestData *data, TXTestError *err);
