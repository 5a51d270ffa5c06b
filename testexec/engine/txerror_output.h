// How a reported engine error is shown, by the bits of gTXErrorReportOutput.
#pragma once

// Shows text as the bits say: popup "Engine Error", beep, a line on standard output, and a
// debugger break when a debugger is attached.
void TXShowEngineError(const char *text);
// The same for a library error: only the popup and standard-output bits apply.
void TXShowToolboxError(const char *text);
// True while a debugger (or any tracer) is attached to the process.
bool TXDebuggerAttached();
