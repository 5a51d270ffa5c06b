// How a reported engine error is shown, by the bits of gTXErrorReportOutput.
#pragma once

// Shows text as the bits say: popup "Engine Error", beep, a line on standard output, and a
// debugger break when a debugger is attached.
void TXShowEngineError(const char *text);
// True while a debugger (or any tracer) is attached to the process.
bool TXDebuggerAttached();
