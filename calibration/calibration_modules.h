// The calibration subsystem's built-in modules, bound by name from sequence files.
#pragma once

// Registers every module of the calibration subsystem with the module loader; called once
// by the station's start-up and by tests.
void RegisterCalibrationModules();
