#include "abortable_wait.h"

#include "kora_calibration_internal.h"
#include "shell.h"

bool RunAbortRequested() {
    return gAbortFlag != 0;
}

void FailAborted(TXTestData *data) {
    FailStep(data, "Aborted by the operator.");
}
