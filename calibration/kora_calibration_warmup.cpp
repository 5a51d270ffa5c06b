// The generator warm-up: watches the output level of the instrument's generator until two
// readings 120 s apart agree within 0.1 dB, for at most 15 minutes.
#include "abortable_wait.h"
#include "communication_calibration.h"
#include "kora_calibration.h"
#include "kora_calibration_internal.h"
#include "shell.h"

#include "ui/userint.h"
#include "util/utility.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace {

constexpr double kReadingInterval = 120.0;
constexpr double kStableChange = 0.1;
constexpr double kTimeLimit = 900.0;
constexpr const char *kNotStable =
    "UUT generator output level has not stablized\nwithin the allowed the 15 minutes.";
constexpr const char *kWarmUpQuestion = "The UUT requires a 15 minute warm-up prior to calibration.\n"
                                        "Click OK when UUT has been powered on for at least 15 minutes.";

// The station's clock in whole seconds: the program's clock divided by the time scale, so
// that scaled waits and the time limit keep their proportions in tests.
long StationSecond() {
    double scale = std::max(TimeScale(), 1e-6);
    return static_cast<long>(std::floor(Timer() / scale));
}

// File name (with extension) of the top-level sequence; empty when it has none.
std::string TopLevelSequenceFileName() {
    char *path = nullptr;
    if (TX_GetSeqAttribute(gTopLevelSeqId, -1, TX_SEQ_ATTR_FILE_NAME, &path) != 0 || path == nullptr)
        return {};
    std::string fileName;
    SplitPath(path, nullptr, &fileName, nullptr);
    TX_Free(path);
    return fileName;
}

// Opens the instrument's generator calibration at point 0 with the sensor on the GEN port;
// false, with a message in *error, at the first command that does not go out.
bool OpenGeneratorCalibration(std::string *error) {
    if (!SendCommands({"::Screens::Show . RFGenCal_Screen", "rfgencal::start_rfgencal .rfgencal"}, error))
        return false;
    Delay(1.0);
    if (!SendCommand("rfgencal::set_rfgencal_reference .rfgencal", error))
        return false;
    Delay(0.5);
    MessagePopup("Operator Action", "Connect the ECP-18A Sensor Head to the 7351 GEN port");
    if (!SendCommand("gencal_send_vlevel 0", error))
        return false;
    Delay(1.0);
    return true;
}

} // namespace

void TimeDelay(double seconds) {
    long start = StationSecond();
    for (;;) {
        long elapsed = StationSecond() - start;
        ProcessSystemEvents();
        // The operator's abort ends the wait at once; the caller looks at the flag.
        if (elapsed >= seconds || RunAbortRequested())
            return;
        // A short pause keeps the wait from taking a whole processor core.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CAL_Warm_Up(TXTestData *data, TXTestError *) {
    std::string error;
    if (!SendCommand("::Ndbefiruuue_Updorv::qupvb_gzp_hkkhyjpy", &error))
        return FailStep(data, error);
    if (TopLevelSequenceFileName() == kAnalyzerOnlySequence) {
        MessagePopup("UUT Warm-Up", kWarmUpQuestion);
        data->result = TX_RESULT_PASS;
        return;
    }
    if (!OpenGeneratorCalibration(&error))
        return FailStep(data, error);

    // A level that cannot be read is never stable: a meter without a reading ends the step.
    long start = StationSecond();
    double previous = 0.0;
    if (!MeasureMeter(2, &previous, &error))
        return FailStep(data, error);
    bool stable = false;
    while (!stable) {
        if (StationSecond() - start > kTimeLimit) {
            data->result = TX_RESULT_FAIL;
            SetOutputText(data, kNotStable);
            return;
        }
        TimeDelay(kReadingInterval);
        if (RunAbortRequested()) {
            FailAborted(data);
            return;
        }
        double reading = 0.0;
        if (!MeasureMeter(1, &reading, &error))
            return FailStep(data, error);
        double change = std::fabs(previous - reading);
        previous = reading;
        ProcessSystemEvents();
        stable = change < kStableChange - kReadingEpsilon;
        warm_up_done = 1;
    }
    data->result = TX_RESULT_PASS;
}
