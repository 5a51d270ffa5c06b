#pragma once

// Driver of the ESG-series RF signal generator (E4432B on the bench).
// Every function returns 0 or a negative status of instr/status.h; handles are sessions
// opened by hpESG_init, and anything else (0, a closed handle) gives kInstrErrSession.

// Opens the generator. idQuery: check that it is an ESG-series model (E44xx);
// reset: preset it (*RST). On failure *vi is 0.
int hpESG_init(const char *resource, int idQuery, int reset, int *vi);
int hpESG_reset(int vi);
int hpESG_close(int vi);
// Text of a status, into a buffer of 256 characters (for a command the instrument refused,
// with the command and the instrument's answer). vi may be 0.
int hpESG_error_message(int vi, int status, char message[256]);

// CW frequency in Hz (250 kHz to 4 GHz).
int hpESG_SetFrequencyCW(int vi, double frequencyHz);

// Output level in the unit: 0 dBm (-136 to +20), 1 dBuV, 2 mV.
enum { hpESG_UNIT_DBM = 0, hpESG_UNIT_DBUV = 1, hpESG_UNIT_MV = 2 };
int hpESG_SetPower(int vi, double level, int unit);

// RF output on (1) or off (0).
int hpESG_SetPowerOn(int vi, int on);
// Modulation of the RF output on (1) or off (0).
int hpESG_ModulationSetOn(int vi, int on);
