// Bench levelling: the bench generator feeds the instrument's receiver through one output of
// the power splitter while the power meter reads the other; the reading corrected by the
// splitter characterisation (and the sensor offsets at the lowest points) is the level at
// the instrument, brought into a narrow band at -30, -20 or -10 dBm in steps of 0.02 dB.
#include "bench_calls.h"
#include "calibration_station_init2.h"
#include "kora_calibration.h"
#include "kora_calibration_internal.h"
#include "kora_sensor_offsets.h"

#include <cstdio>
#include <string>

namespace {

constexpr double kLevelStep = 0.02;

struct LevelBand {
    double target;
    double endLow, endHigh; // the loop ends when endLow <= R <= endHigh
    double moveDown;        // lower the level while R is above this
    double moveUp;          // raise the level while R is below this
};

const LevelBand &BandOf(double reading) {
    static const LevelBand kBands[] = {
        {-30.0, -30.02, -29.98, -29.98, -30.02},
        {-20.0, -20.02, -19.98, -19.98, -20.02},
        {-10.0, -10.02, -9.80, -9.90, -10.02},
    };
    if (reading < -23.0 - kReadingEpsilon)
        return kBands[0];
    if (reading < -13.0 - kReadingEpsilon)
        return kBands[1];
    return kBands[2];
}

bool InEndWindow(const LevelBand &band, double reading) {
    return reading >= band.endLow - kReadingEpsilon && reading <= band.endHigh + kReadingEpsilon;
}

std::string Describe(double frequencyHz, const std::string &what) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "The bench generator could not be levelled at %g MHz: ", frequencyHz / 1e6);
    return text + what;
}

} // namespace

int Gen_power_adjust(double frequencyHz, double level, int index, std::string *error) {
    std::string problem;
    if (index < 0 || index >= kSplitterPoints) {
        if (error)
            *error = Describe(frequencyHz, "no splitter correction for point " + std::to_string(index) + ".");
        return -1;
    }
    double reading = 0.0;
    if (!SetGeneratorLevel(level, &problem) || !SetMeterFrequency(frequencyHz, &problem) ||
        !MeasureMeter(2, &reading, &problem)) {
        if (error)
            *error = Describe(frequencyHz, problem);
        return -1;
    }
    // The first reading takes no sensor offset, whatever the index; the band is chosen from it.
    double corrected = reading + splitter_cal[index];
    const LevelBand &band = BandOf(corrected);
    const double offset = index <= 2 ? PowerCal_temp[index] : 0.0;

    for (int moves = 0; !InEndWindow(band, corrected); ++moves) {
        if (moves >= kLevellingMoves) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "%.2f dBm not reached within %d steps of 0.02 dB (last %.2f dBm).", band.target,
                          kLevellingMoves, corrected);
            if (error)
                *error = Describe(frequencyHz, text);
            return -1;
        }
        if (corrected > band.moveDown + kReadingEpsilon)
            level -= kLevelStep;
        else if (corrected < band.moveUp - kReadingEpsilon)
            level += kLevelStep;
        if (!SetGeneratorLevel(level, &problem) || !MeasureMeter(1, &reading, &problem)) {
            if (error)
                *error = Describe(frequencyHz, problem);
            return -1;
        }
        corrected = reading + splitter_cal[index] + offset;
    }
    return 0;
}
