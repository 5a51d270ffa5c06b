// The instrument's answers over one step of module "KORA Calibration": a command the
// instrument refuses fails the step that sent it, and nothing the step measured is kept for
// storing.
#include "communication_calibration.h"
#include "kora_calibration.h"
#include "kora_calibration_internal.h"

#include "shell.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string *> gMarkedThisStep; // values the running step marked measured
int gWarmUpBefore = 0;                      // warm_up_done when the step began

} // namespace

std::string RefusedMessage(const UutRefusal &refusal) {
    const std::string command = refusal.command.empty() ? "a command" : "\"" + refusal.command + "\"";
    return "The instrument refused " + command + ": \"" + refusal.reply + "\".";
}

void MarkMeasured(std::string &measuredFor) {
    measuredFor = gUUTNum;
    gMarkedThisStep.push_back(&measuredFor);
}

void BeginStepAnswers() {
    BeginUutStep();
    gMarkedThisStep.clear();
    gWarmUpBefore = warm_up_done;
}

bool EndStepAnswers(TXTestData *data) {
    // A passing step rests on the instrument having taken every line it sent.
    if (data && data->result == TX_RESULT_PASS)
        AwaitUutStepAnswers(kUutStoreAnswerLimit);
    UutRefusal refusal;
    const bool refused = UutStepRefusal(&refusal);
    if (refused) {
        for (std::string *measuredFor : gMarkedThisStep)
            measuredFor->clear();
        warm_up_done = gWarmUpBefore;
    }
    gMarkedThisStep.clear();
    if (!refused || !data)
        return !refused;
    const std::string own = data->outputBuffer ? data->outputBuffer : "";
    if (data->result != TX_RESULT_FAIL || own.find(refusal.reply) == std::string::npos)
        FailStep(data, RefusedMessage(refusal) + (own.empty() ? "" : "\n" + own));
    return false;
}
