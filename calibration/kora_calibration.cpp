// Module "KORA Calibration": its program-wide state and its table of functions bound by name.
#include "kora_calibration.h"
#include "kora_calibration_internal.h"
#include "kora_reference.h"
#include "kora_sensor_offsets.h"
#include "station_files.h"

#include "settings/settings.h"
#include "shell.h"
#include "ui/userint.h"
#include "util/module_loader.h"

// Registration gives the module loader a table that pairs each name with a wrapper built around
// one calibration function. A call by name enters the wrapper, which opens the account of the
// instrument's answers, runs the function and closes the account, so a command the instrument
// refused becomes a failed step. The variables here carry values between steps, such as the serial
// number that the connect step puts into UUT.
char UUT[kUUTLen] = "0000003";
int Start_UP_Panel = 0;
int warm_up_done = 0;
double Level_cal_values[kLevelPoints] = {};
int Level_cal_DAC[kLevelPoints] = {};

std::string CalPanelFile(const char *fileName) {
    return FileInFolderSetting(kCalPanelFolderKey, fileName);
}

bool IsSpecialOperator() {
    std::string badge = settings::GetString(kSpecialBadgeKey, kSpecialBadgeDefault);
    // Without the test for an empty badge, an empty setting would match an empty gCurrOperator,
    // and the connect step would skip the serial-number check.
    return !badge.empty() && badge == gCurrOperator;
}

namespace {

// Each function bound by name runs inside the account of the instrument's answers to the
// lines it sends: a command the instrument refuses fails it.
template <void (*Step)(TXTestData *, TXTestError *)> void AnsweredStep(TXTestData *data, TXTestError *error) {
    BeginStepAnswers();
    Step(data, error);
    // Reached after an early failure in Step too. A passing result first waits, at most
    // kUutStoreAnswerLimit seconds, for the outstanding answers, and a refusal then turns it into
    // a failure.
    EndStepAnswers(data);
}

template <int (*Function)(char *, TXTestData *, TXTestError *)>
int AnsweredPrePost(char *parameters, TXTestData *data, TXTestError *error) {
    BeginStepAnswers();
    const int ok = Function(parameters, data, error);
    // A function that returned 0 hands over no data: the marks of a refused step are still undone,
    // but its output stays untouched. With ok 1 and a refused command the result is 0.
    return EndStepAnswers(ok ? data : nullptr) ? ok : 0;
}

} // namespace

void RegisterKoraCalibrationModule() {
    auto test = [](void (*function)(TXTestData *, TXTestError *)) {
        // The table holds one pointer type for two signatures, so the form constant beside each
        // entry must match the helper used; a call through the wrong signature is undefined.
        return reinterpret_cast<void (*)()>(function);
    };
    auto prePost = [](int (*function)(char *, TXTestData *, TXTestError *)) {
        return reinterpret_cast<void (*)()>(function);
    };
    const BuiltinFunction functions[] = {
        {"Network_Connect", kModuleFormTest, test(&AnsweredStep<&Network_Connect>)},
        {"CAL_Warm_Up", kModuleFormTest, test(&AnsweredStep<&CAL_Warm_Up>)},
        {"CAL_T1300_T1330", kModuleFormTest, test(&AnsweredStep<&CAL_T1300_T1330>)},
        {"reload_cals", kModuleFormPrePost, prePost(&AnsweredPrePost<&reload_cals>)},
        {"CAL_Sensor_Offset", kModuleFormTest, test(&AnsweredStep<&CAL_Sensor_Offset>)},
        {"CAL_T2400", kModuleFormTest, test(&AnsweredStep<&CAL_T2400>)},
        {"CAL_T1299", kModuleFormTest, test(&AnsweredStep<&CAL_T1299>)},
        {"CAL_T1335_T1451", kModuleFormTest, test(&AnsweredStep<&CAL_T1335_T1451>)},
        {"CAL_T1460_T1576", kModuleFormTest, test(&AnsweredStep<&CAL_T1460_T1576>)},
        {"CAL_T1580_T1698", kModuleFormTest, test(&AnsweredStep<&CAL_T1580_T1698>)},
        {"CAL_T1700_T1818", kModuleFormTest, test(&AnsweredStep<&CAL_T1700_T1818>)},
        {"CAL_T1820_T1938", kModuleFormTest, test(&AnsweredStep<&CAL_T1820_T1938>)},
        {"CAL_T2000_T2116", kModuleFormTest, test(&AnsweredStep<&CAL_T2000_T2116>)},
        {"IF_Gain_Cal", kModuleFormTest, test(&AnsweredStep<&IF_Gain_Cal>)},
        {"SA_Normalize", kModuleFormTest, test(&AnsweredStep<&SA_Normalize>)},
        {"CAL_T2120_T2145", kModuleFormTest, test(&AnsweredStep<&CAL_T2120_T2145>)},
        {"CAL_T2175_T2239", kModuleFormTest, test(&AnsweredStep<&CAL_T2175_T2239>)},
        {"CAL_T2250_T2282", kModuleFormTest, test(&AnsweredStep<&CAL_T2250_T2282>)},
        {"CAL_T2300", kModuleFormTest, test(&AnsweredStep<&CAL_T2300>)},
    };
    RegisterBuiltinModule("KORA Calibration", functions, static_cast<int>(std::size(functions)));

    static const CallbackEntry callbacks[] = {
        {"Start_Return", &Start_Return},
        {"Start_Abort_Watch", &Start_Abort_Watch},
    };
    RegisterCallbacks(callbacks, static_cast<int>(std::size(callbacks)));
}
