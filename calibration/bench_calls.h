// The bench instruments' settings and readings as the calibration procedures make them: the
// driver's status of each call is looked at, and a setting the instrument did not take (or a
// reading it did not give) is a failure with the driver's text, so that nothing is measured
// or stored on a bench that is not where the procedure put it.
#pragma once

#include <string>

// Each returns true when the instrument took the setting (gave the reading); otherwise false
// with a message in *error naming the instrument, what was asked and the driver's text.

// The generator on gen_handle2.
bool SetGeneratorFrequency(double frequencyHz, std::string *error);
bool SetGeneratorLevel(double levelDbm, std::string *error);
bool SetGeneratorOutput(bool on, std::string *error);

// The power meter on PMeter2_handle.
// Window 1, absolute power in dBm, resolution 3.
bool ConfigureMeter(std::string *error);
bool SetMeterFrequency(double frequencyHz, std::string *error);
// A command text sent unchanged (hpe4418_cmd).
bool SendMeterCommand(const std::string &command, std::string *error);
// 0 zeroes the sensor, 1 calibrates it on the meter's reference port.
bool CalibrateMeterSensor(int type, std::string *error);

// The counter on Freq_Ctr_Handle.
// Frequency on channel 3 with 11 digits.
bool SetUpCounter(std::string *error);
// Starts one measurement and fetches its frequency in Hz; *frequencyHz is left unchanged
// when the counter gives no reading.
bool ReadCounter(double *frequencyHz, std::string *error);
