// Which runs of the shell are active, and the refusal of the commands that must wait for them.
#include "shell.h"
#include "shell_internal.h"

#include "ui/userint.h"

namespace {

int sActiveRuns = 0;      // runs of the shell in progress, nested ones included
int sCalibrationRuns = 0; // of those, calibration runs

} // namespace

namespace shell {

ActiveRun::ActiveRun(bool calibration) : calibration_(calibration) {
    ++sActiveRuns;
    if (calibration_)
        ++sCalibrationRuns;
}

ActiveRun::~ActiveRun() {
    --sActiveRuns;
    if (calibration_)
        --sCalibrationRuns;
}

bool RunActive() {
    return sActiveRuns > 0 || gTxState == TX_STATE_RUNNING || BreakpointDepth() > 0;
}

bool CalibrationRunActive() {
    return sCalibrationRuns > 0;
}

bool RefuseWhileRunActive(const char *title) {
    if (!RunActive())
        return false;
    MessagePopup(title, "A test sequence is running.");
    return true;
}

bool LoggedIn() {
    return LoggedInOp[0] != '\0';
}

bool MayStartStepRun() {
    if (!RunActive())
        return true;
    return BreakpointDepth() > 0 && !CalibrationRunActive();
}

} // namespace shell
