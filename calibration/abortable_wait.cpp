#include "abortable_wait.h"

#include "kora_calibration_internal.h"
#include "shell.h"

#include "ui/userint.h"
#include "util/utility.h"

#include <algorithm>
#include <chrono>
#include <thread>

bool RunAbortRequested() {
    return gAbortFlag != 0;
}

bool WaitServingEvents(double seconds) {
    double end = Timer() + std::max(seconds, 0.0) * TimeScale();
    for (;;) {
        ProcessSystemEvents();
        if (RunAbortRequested())
            return false;
        if (Timer() >= end)
            return true;
        // A short pause keeps the wait from taking a whole processor core.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void FailAborted(TXTestData *data) {
    FailStep(data, "Aborted by the operator.");
}
