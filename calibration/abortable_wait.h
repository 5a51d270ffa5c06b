#pragma once
// Waits of the calibration procedures that serve the station's events and end early when
// the operator aborts the run. The abort button sets the shell's abort flag while events
// are processed; a wait that processes events looks at the flag on every round, so an abort
// ends it within a fraction of a second instead of after the whole wait. Every wait of more
// than a second that processes events checks RunAbortRequested on every round of its loop.
//
// A procedure whose wait ended by an abort returns at once, normally through
// FailAborted(data): the run sees the abort flag after the step and asks the operator.

struct TXTestData;

// True while the operator's abort of the run is pending (the shell's gAbortFlag).
bool RunAbortRequested();

// Ends a step whose wait was aborted: FAIL with the output text "Aborted by the operator."
void FailAborted(TXTestData *data);
