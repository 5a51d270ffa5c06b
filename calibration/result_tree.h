// The calibration result tree: the folder (a station setting) under which the calibration
// procedures keep their result and table files, one file per serial number.
#pragma once

#include <string>

inline constexpr const char *kResultTreeKey = "calibration.result_tree";
// Default under the station's home folder, in place of the drive root.
inline constexpr const char *kResultTreeDefault = "ENG/Projects/ATE_Test/ZUL LW Test Exec/KORA Calibration/";

// Sub-folders of the tree.
inline constexpr const char *kGenLevelerFolder = "GEN Leveler";
inline constexpr const char *kGenTrFolder = "GEN TR";
inline constexpr const char *kGenGenFolder = "GEN GEN";
inline constexpr const char *kAnalyzerCalFolder = "anz_cal";
inline constexpr const char *kTrCalFolder = "TR_cal";

// The tree's folder with a trailing separator.
std::string ResultTreeFolder();

// 1 when a serial number may name a file: not empty, and no folder separator, no control
// character and not "." or "..", so that it cannot lead out of the tree.
int SerialIsFileSafe(const std::string &serial);

// "<tree>/<subFolder>/<prefix><serial>.txt"; empty when the serial number may not name a file.
std::string ResultFilePath(const char *subFolder, const char *prefix, const std::string &serial);
