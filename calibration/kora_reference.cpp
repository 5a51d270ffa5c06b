#include "kora_reference.h"

#include "bench_calls.h"
#include "communication_calibration.h"
#include "kora_calibration_internal.h"

#include "ui/userint.h"
#include "util/utility.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

bool SendTcxo(int dac, std::string *error) {
    char command[64];
    std::snprintf(command, sizeof command, "HW_control TCXO %i", dac);
    return SendCommand(command, error);
}

// Sets the DAC, waits for the oscillator and measures into *frequency; false, with a message
// in *error, when the command did not go out (the link is lost) or the counter gave no reading:
// the adjustment ends there, since every decision rests on a fresh reading.
bool SetAndMeasure(int dac, double *frequency, std::string *error) {
    if (!SendTcxo(dac, error))
        return false;
    SettleUut(1.0);
    return ReadCounter(frequency, error);
}

// Whether the step's limits, as the engine will judge them, pass a final frequency; outside an
// engine's call, the adjustment's own window around 2000 MHz.
bool PassesStepLimits(double frequency) {
    int failed = 0;
    if (TX_CheckRunningTestLimits(frequency, &failed) == 0)
        return failed == 0;
    return std::fabs(frequency - kTcxoTargetHz) <= kTcxoWindowHz;
}

// The step's output text takes 100 bytes.
void SetOutput(TXTestData *data, const char *text) {
    SetOutputText(data, text, 100);
}

// Puts the instrument's generator at 2000 MHz on the reference; false, with a message in
// *error, at the first command that does not go out.
bool SetUpGenerator(std::string *error) {
    if (!SendCommand("::Screens::Show . Gen_Screen", error))
        return false;
    Delay(5.0);
    const char *const commands[] = {
        "HW_control ref_10mhz 1", "Generator FREQ 2000 MHz", "Generator RFOUTput 1",  "Generator DCPOWer 1",
        "Generator ptt 1",        "Generator RFLEVel 0",     "Generator MODulation 0"};
    for (const char *command : commands) {
        if (!SendCommand(command, error))
            return false;
        Delay(1.0);
    }
    if (!SendTcxo(kTcxoStartDac, error))
        return false;
    SettleUut(1.0);
    return true;
}

// Ends the step on a command that did not go out or a reading the counter did not give.
void FailWith(TXTestData *data, const std::string &error) {
    FailStep(data, "Hz\n" + error);
}

} // namespace

int TcxoCoarseStep(double e) {
    struct Band {
        double above;
        int step;
    };
    static constexpr Band kBands[] = {{400, 133}, {200, 59}, {100, 30}, {40, 14}, {20, 7}, {10, 3}};
    double magnitude = std::fabs(e);
    for (const Band &band : kBands)
        if (magnitude > band.above)
            return e > 0 ? -band.step : band.step;
    return 0;
}

void CAL_T2400(TXTestData *data, TXTestError *) {
    std::string problem;
    if (!SetUpGenerator(&problem))
        return FailWith(data, problem);
    MessagePopup("Operator Action Required", "Connect Universal Counter (CH. 3) cable to UUT GEN port.");
    if (!SetUpCounter(&problem))
        return FailWith(data, problem);

    int dac = kTcxoStartDac;
    double frequency = 0.0;
    if (!ReadCounter(&frequency, &problem))
        return FailWith(data, problem);
    double error = frequency - kTcxoTargetHz;
    bool up = !(error > 0);
    if (std::fabs(error) > kTcxoWindowHz) {
        int corrections = 0;
        int step = 0;
        while (std::fabs(error) > kTcxoWindowHz && corrections <= kTcxoMaxCorrections) {
            step = TcxoCoarseStep(error);
            dac += step;
            if (!SetAndMeasure(dac, &frequency, &problem))
                return FailWith(data, problem);
            error = frequency - kTcxoTargetHz;
            ++corrections;
        }
        if (corrections > kTcxoMaxCorrections) {
            data->measurement = frequency;
            data->result = TX_RESULT_FAIL;
            SetOutput(data, "Hz\nUnable to adjust TCXO value within 10 Hz in 25 attempts");
            return;
        }
        up = step > 0;
    }

    // Fine phase: the DAC moves by 1, 2, 3 ... units while the frequency moves the expected
    // way and gets no worse; a worse reading takes the DAC one unit back.
    double best = std::fabs(error);
    double accepted = frequency;
    for (int k = 1; k <= kTcxoFineSteps; ++k) {
        dac += up ? k : -k;
        if (!SetAndMeasure(dac, &frequency, &problem))
            return FailWith(data, problem);
        error = frequency - kTcxoTargetHz;
        bool moved = up ? frequency > accepted : frequency < accepted;
        if (!moved)
            continue;
        if (std::fabs(error) > best) {
            dac += up ? -1 : 1;
            break;
        }
        best = std::fabs(error);
        accepted = frequency;
    }

    // The value stored is the one a fresh final reading shows within the step's limits.
    if (!SetAndMeasure(dac, &frequency, &problem))
        return FailWith(data, problem);
    data->measurement = frequency;
    char text[100];
    std::snprintf(text, sizeof text, "Hz\nTXCO value: %i", dac);
    if (!PassesStepLimits(frequency))
        return FailStep(data,
                        std::string(text) +
                            "\nThe value was not stored: the final reading is outside the step's limits.");
    SetOutput(data, text);
    if (!StoreCommand("::yigtcxo::write_yigtcxo_cals tcxo", 0.0, &problem))
        return FailStep(data, std::string(text) + "\n" + problem);
}

std::string SetClockCommand(int hour, int minute, int month, int day, int year) {
    char command[96];
    std::snprintf(command, sizeof command, "HW_control::Set_clock \"%02d:%02d %02d/%02d/%d\"", hour, minute,
                  month, day, year);
    return command;
}

void CAL_T1299(TXTestData *data, TXTestError *) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string error;
    if (!SendCommand(SetClockCommand(local.tm_hour, local.tm_min, local.tm_mon + 1, local.tm_mday,
                                     local.tm_year + 1900),
                     &error))
        return FailStep(data, error);
    data->result = TX_RESULT_PASS;
}
