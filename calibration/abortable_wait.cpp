/*
 * Turns the shell's abort flag into a failed step or a message, and looks at it between stored
 * lines. Lines sent before an abort or an error are not taken back.
 */
#include "abortable_wait.h"

#include "kora_calibration_internal.h"
#include "shell.h"

bool RunAbortRequested() {
    return gAbortFlag != 0;
}

void FailAborted(TXTestData *data) {
    FailStep(data, "Aborted by the operator.");
}

std::string AbortedBeforeMessage(const std::string &line) {
    return "Aborted by the operator before \"" + line + "\": nothing more was sent or written.";
}

std::string StoreLines(const std::vector<std::string> &lines, double seconds) {
    std::string error;
    for (const std::string &line : lines) {
        if (RunAbortRequested())
            return AbortedBeforeMessage(line);
        if (!StoreCommand(line, seconds, &error))
            return error;
    }
    // An empty list also ends here, without a look at the abort flag.
    return {};
}
