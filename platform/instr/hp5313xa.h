#pragma once

// Driver of the 53131A and 53132A universal counters.
// Every function returns 0 or a negative status of instr/status.h; handles are sessions
// opened by hp5313xa_init, anything else gives kInstrErrSession.

// Opens the counter. idQuery: check that it is a 53131A or 53132A; reset: preset it (*RST);
// errQuery 1: ask the counter's error queue after every set-up command (0: do not).
// On failure *vi is 0.
int hp5313xa_init(const char *resource, int idQuery, int reset, int errQuery, int *vi);
int hp5313xa_close(int vi);
// Text of a status, into a buffer of 256 characters (for a command the instrument refused,
// with the command and the instrument's answer). vi may be 0.
int hp5313xa_errorMessage(int vi, int status, char message[256]);

// Measurement set-up.
//   function: 1 period, 2 ratio (channel 1 over channel 2), 3 frequency
//   armMode:  0 automatic, 1 by resolution (armValue digits, 3 to 15), 2 gate time (armValue s)
//   autoLevel: 1 automatic trigger level on channels 1 and 2 (channel 3 has none)
//   channel:  1, 2 or 3 (ratio always measures 1 over 2)
enum { hp5313xa_FUNC_PERIOD = 1, hp5313xa_FUNC_RATIO = 2, hp5313xa_FUNC_FREQUENCY = 3 };
int hp5313xa_freqPeriodRatio(int vi, int function, int armMode, double armValue, int autoLevel, int channel);

// 0 starts one measurement, 1 aborts the one in progress.
int hp5313xa_strStpMeas(int vi, int action);

// Reads a result. maxTime: seconds the counter may take (1 to 1000);
// query: 1 takes a new reading ("READ?"), 2 fetches the one started with hp5313xa_strStpMeas.
int hp5313xa_queryMeas(int vi, int maxTime, int query, double *value);
