#include "kora_reference.h"

#include "calibration_station_init2.h"
#include "communication_calibration.h"
#include "kora_calibration_internal.h"

#include "instr/hp5313xa.h"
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

// One counter measurement; a counter that does not answer leaves the earlier reading.
double ReadCounter(double previous) {
    double frequency = previous;
    hp5313xa_strStpMeas(Freq_Ctr_Handle, 0);
    hp5313xa_queryMeas(Freq_Ctr_Handle, 5, 2, &frequency);
    return frequency;
}

// Sets the DAC, waits for the oscillator and measures into *frequency; false, with a message
// in *error, when the command did not go out (the link is lost: the adjustment ends there).
bool SetAndMeasure(int dac, double *frequency, std::string *error) {
    if (!SendTcxo(dac, error))
        return false;
    SettleUut(1.0);
    *frequency = ReadCounter(*frequency);
    return true;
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

// Ends the step on a command that did not go out.
void FailUnsent(TXTestData *data, const std::string &error) {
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
    std::string unsent;
    if (!SetUpGenerator(&unsent))
        return FailUnsent(data, unsent);
    MessagePopup("Operator Action Required", "Connect Universal Counter (CH. 3) cable to UUT GEN port.");
    hp5313xa_freqPeriodRatio(Freq_Ctr_Handle, 3, 1, 11.0, 1, 3);

    int dac = kTcxoStartDac;
    double frequency = ReadCounter(0.0);
    double error = frequency - kTcxoTargetHz;
    bool up = !(error > 0);
    if (std::fabs(error) > kTcxoWindowHz) {
        int corrections = 0;
        int step = 0;
        while (std::fabs(error) > kTcxoWindowHz && corrections <= kTcxoMaxCorrections) {
            step = TcxoCoarseStep(error);
            dac += step;
            if (!SetAndMeasure(dac, &frequency, &unsent))
                return FailUnsent(data, unsent);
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
        if (!SetAndMeasure(dac, &frequency, &unsent))
            return FailUnsent(data, unsent);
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

    if (!SetAndMeasure(dac, &frequency, &unsent))
        return FailUnsent(data, unsent);
    data->measurement = frequency;
    char text[100];
    std::snprintf(text, sizeof text, "Hz\nTXCO value: %i", dac);
    SetOutput(data, text);
    std::string refused;
    if (!StoreCommand("::yigtcxo::write_yigtcxo_cals tcxo", 0.0, &refused))
        return FailStep(data, std::string(text) + "\n" + refused);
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
