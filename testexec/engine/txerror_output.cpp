// Showing reported engine errors.
#include "txerror_output.h"
#include "txerrors.h"
#include "ui/userint.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

// Reads the kernel's process status, where a non-zero TracerPid names the tracing process. If the
// file cannot be opened or lacks that line, the answer is false.
bool TXDebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0)
            return std::stol(line.substr(10)) != 0;
    }
    return false;
}

namespace {

void show(const char *message, int bits) {
    if (bits == 0)
        return;
    // A copy: the popup processes events, and a callback may report the same code again.
    const std::string text = message ? message : "";
    if (bits & TX_ERROUT_POPUP)
        MessagePopup("Engine Error", text.c_str());
    if (bits & TX_ERROUT_BEEP)
        Beep();
    if (bits & TX_ERROUT_STDOUT) {
        std::fputs("Engine Error: ", stdout);
        std::fputs(text.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    // Comes last so that the text is already out when execution stops. Without a tracer, SIGTRAP's
    // default action would end the process, hence the check.
    if ((bits & TX_ERROUT_DEBUG_BREAK) && TXDebuggerAttached())
        std::raise(SIGTRAP);
}

} // namespace

void TXShowEngineError(const char *text) {
    show(text, gTXErrorReportOutput);
}

void TXShowToolboxError(const char *text) {
    // Masking drops the beep and break bits, so with 15 set only 5 takes effect.
    show(text, gTXErrorReportOutput & (TX_ERROUT_POPUP | TX_ERROUT_STDOUT));
}
