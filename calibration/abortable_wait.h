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

struct TXTestData;

// True while the operator's abort of the run is pending (the shell's gAbortFlag).
bool RunAbortRequested();

// Ends a step whose wait was aborted: FAIL with the output text "Aborted by the operator."
void FailAborted(TXTestData *data);
