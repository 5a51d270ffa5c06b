#pragma once

// Driver of the E4418-series and EPM-441A power meters (one sensor channel).
// Every function returns 0 or a negative status of instr/status.h; handles are sessions
// opened by hpe4418_init, anything else gives kInstrErrSession.

// Opens the meter. idQuery: check that it identifies as an E4418 or EPM-441 meter;
// reset: preset it (*RST). On failure *vi is 0.
int hpe4418_init(const char *resource, int idQuery, int reset, int *vi);
int hpe4418_reset(int vi);
int hpe4418_close(int vi);
// Text of a status, into a buffer of 256 characters (for a command the instrument refused,
// with the command and the instrument's answer). vi may be 0.
int hpe4418_error_message(int vi, int status, char message[256]);

// Averaging: mode 0 automatic (length ignored), 1 a fixed number of readings (1 to 1024).
int hpe4418_filterLength(int vi, int mode, int length);

// Measurement set-up of window/measurement 1 (window 0) or 2 (window 1): mode 0 absolute
// power in dBm, 1 relative in dB; resolution 0 to 3 means the meter's resolution 1 to 4.
int hpe4418_configure(int vi, int window, int mode, int resolution);

// Sensor frequency in Hz, so that the sensor's calibration factor for it is applied.
int hpe4418_senseFrequency(int vi, double frequencyHz);

// One reading of measurement 1 (0) or 2 (1), absolute (0, dBm) or relative (1, dB), with
// resolution 0 to 3 (meter resolution 1 to 4).
int hpe4418_measure_Q(int vi, int measurement, int mode, int resolution, double *reading);

// 0 zeroes the sensor, 1 calibrates it against the meter's reference output.
int hpe4418_calibration(int vi, int type);

// Sends an SCPI command text to the meter unchanged (one line; the line end is added).
int hpe4418_cmd(int vi, const char *command);
