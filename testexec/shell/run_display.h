/* The run display: the sequence display's rows and status words, and the shell state the run
 * callbacks and the run controls share. */
#ifndef SHELL_RUN_DISPLAY_H
#define SHELL_RUN_DISPLAY_H

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes of a display row (UpdateTestListing). */
enum RowStatus {
    ROW_NONE = 0,    /* reset, run-mode change */
    ROW_RUNNING = 1, /* before a step */
    ROW_PASS = 2,
    ROW_FAIL = 3,
    ROW_SKIP = 4,
    ROW_LOOPING = 5, /* before a repeated step: "Looping(n)" */
    ROW_PAUSED = 6,  /* breakpoint */
    ROW_ERROR = 7,
    ROW_ABORTED = 8
};

/* Runs still to come in a run of selected steps; the before-step event counts it down. */
extern int TotalNumberOfTests;

#ifdef __cplusplus
}

#include <string>

namespace shell {
// Text of the display row of step index+1 (0-based index) with the status word of `status`.
std::string SeqRowText(int seqId, int index, int status);
// Shows or hides the main window's verdict light (control 12).
void ShowVerdict(bool visible);
} // namespace shell
#endif

#endif
