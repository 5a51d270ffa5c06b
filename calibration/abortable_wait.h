#pragma once
// Waits of the calibration procedures that serve the station's events and end early when
// the operator aborts the run. The abort button, once the operator has confirmed the abort,
// sets the shell's abort flag while events are processed; a wait that processes events looks
// at the flag on every round, so an abort ends it within a fraction of a second instead of
// after the whole wait. Every wait of more than a second that processes events checks
// RunAbortRequested on every round of its loop. An abort the operator declines never sets
// the flag, so the wait goes on.
//
// A procedure whose wait ended by an abort returns at once, normally through
// FailAborted(data); the run then ends after the step.

#include <string>
#include <vector>

struct TXTestData;

// True while the operator's abort of the run is pending (the shell's gAbortFlag).
bool RunAbortRequested();

// Ends a step whose wait was aborted: FAIL with the output text "Aborted by the operator."
void FailAborted(TXTestData *data);

// The message of a store that the operator's abort stopped before `line` went out.
std::string AbortedBeforeMessage(const std::string &line);

// Sends lines that store calibration data in the instrument, in order, each through
// StoreCommand with a wait of `seconds`. The abort is looked at before each line: once the
// operator has confirmed it, no further line goes out. "" when every line was taken; else
// the message of the abort, or of the first line that did not go out, was refused or was not
// answered (nothing after it is sent).
std::string StoreLines(const std::vector<std::string> &lines, double seconds);
