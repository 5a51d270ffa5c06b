// Path loss between the RF down-converter and the instrument under calibration.
#include "bench_calls.h"
#include "calibration_station_init2.h"
#include "station_files.h"

#include "dwncnvrt.h"
#include "instr/hpe4418.h"
#include "settings/settings.h"
#include "toolbox/toolbox.h"
#include "ui/userint.h"
#include "util/utility.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int DWNCVT_handle = -1;
char Cal_Path[260] = "";
char CalFile[260] = "";

namespace {

constexpr double kPathFrequenciesMHz[] = {1801.0, 1901.0, 2201.0, 2501.0, 2699.0};
constexpr int kPathPoints = 5;
constexpr double kGeneratorLevelDbm = 0.0;
constexpr const char *kSensorPlace =
    "Connect the Power Meter Sensor Head to the output port of the Down Converter (DX-402C).";

// Opens the down-converter on the port the settings name, unless it is open already.
bool OpenConverter() {
    int address = 0;
    if (DwnCnvrt_GetAddress(DWNCVT_handle, &address) == DWNCNVRT_SUCCESS)
        return true;
    int status = DwnCnvrt_init(
        static_cast<int>(settings::GetInt(kConverterPortKey, kConverterPortDefault)),
        static_cast<int>(settings::GetInt(kConverterAddressKey, kConverterAddressDefault)), &DWNCVT_handle);
    if (status == DWNCNVRT_SUCCESS)
        return true;
    const char *text = DwnCnvrt_StatusText(status);
    ReportInitFailure("RF Down Converter", text ? text : "");
    return false;
}

// Loss in dB from the generator's output to the meter's sensor at one frequency: the meter
// applies the sensor's factor for the frequency; of two readings the second is kept. False,
// with a message in *error, when the meter did not take the frequency or gave no reading.
bool MeasureLoss(double frequencyHz, double *loss, std::string *error) {
    if (!SetMeterFrequency(frequencyHz, error))
        return false;
    double reading = 0;
    int status = hpe4418_measure_Q(PMeter2_handle, 0, 0, 2, &reading);
    if (status == 0)
        status = hpe4418_measure_Q(PMeter2_handle, 0, 0, 2, &reading);
    if (status != 0) {
        char text[256];
        hpe4418_error_message(PMeter2_handle, status, text);
        *error = FormatText("The power meter gave no reading at %.0f MHz:\n", frequencyHz / 1e6) + text;
        return false;
    }
    *loss = kGeneratorLevelDbm - reading;
    return true;
}

std::string ResultPath() {
    if (BenchLegacyBuild()) {
        std::string fallback = (settings::HomeDir() / kLegacyCalFolderDefault).string();
        return MakePathname(settings::GetString(kLegacyCalFolderKey, fallback), kPathLossFileName);
    }
    return MakePathname(Cal_Path, kPathLossFileName);
}

// Writes the values, one per line in a field of 10 characters, replacing the file.
bool WriteResult(const std::string &path, const double (&values)[kPathPoints]) {
    std::string text;
    for (double value : values)
        text += FormatText("%10.2f\n", value);
    return ReplaceFileContents(path, text);
}

void ReportFailure(const std::string &what) {
    MessagePopup("Path Calibration Error", (what + "\n" + kPathLossFileName + " was not written.").c_str());
}

} // namespace

int Path_Calibration(char *, TXTestData *, TXTestError *) {
    if (ConfirmPopup("Test Operation", "Would you like to measure the Downconverter to UUT Path loss?") != 1)
        return 1;
    MessagePopup("Operator Action",
                 "Connect one end of Cable xxxx to the RF port of the Down Converter (DX-402C).");
    MessagePopup("Operator Action", "Connect a 20dB pad to the other end of Cable XXX and connect\n"
                                    " that end to the QT-580 ANT port.");
    // The loss is the generator's level less the bench meter's reading at the converter's end.
    MessagePopup("Operator Action", kSensorPlace);
    if (!OpenConverter())
        return 0;
    std::string error;
    if (!SetGeneratorLevel(kGeneratorLevelDbm, &error) ||
        !SetGeneratorFrequency(kPathFrequenciesMHz[0] * 1e6, &error)) {
        ReportFailure(error);
        return 0;
    }
    DwnCnvrt_Configure(DWNCVT_handle, 0, 0, 8, 0, 0);
    if (!ConfigureMeter(&error)) {
        ReportFailure(error);
        return 0;
    }

    bool measured = SetGeneratorOutput(true, &error);
    double loss[kPathPoints] = {};
    for (int i = 0; i < kPathPoints && measured; ++i) {
        double frequencyHz = kPathFrequenciesMHz[i] * 1e6;
        measured = SetGeneratorFrequency(frequencyHz, &error);
        if (measured) {
            Delay(0.5);
            measured = MeasureLoss(frequencyHz, &loss[i], &error);
        }
    }
    // The output goes off whatever the measurement did; the first failure is reported.
    std::string off;
    const bool quiet = SetGeneratorOutput(false, &off);
    if (!measured || !quiet) {
        ReportFailure(measured ? off : error);
        return 0;
    }

    std::string path = ResultPath();
    std::snprintf(CalFile, sizeof CalFile, "%s", path.c_str());
    if (!WriteResult(path, loss)) {
        ReportFailure("Cannot write " + path + ".");
        return 0;
    }
    MessagePopup("Operator Action",
                 "Remove 20db pad from Cable XXX and connect that end to the UUT's Gen port ");
    return 1;
}
