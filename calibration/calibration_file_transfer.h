// The calibration-file transfer of module "Communication_Calibration": the instrument's nine
// calibration files fetched by FTP, packed into one zip archive named after the serial number
// and copied to the network folder.
#pragma once

#include "testexec.h"

// ---- settings (keys and defaults; folders default under the station root) ----------
inline constexpr const char *kCalFilesInstrumentFolderKey = "calfiles.instrument_folder";
inline constexpr const char *kCalFilesInstrumentFolderDefault = "/system/calibration/";
inline constexpr const char *kCalFilesLocalFolderKey = "calfiles.local_folder";
inline constexpr const char *kCalFilesLocalFolderDefault = "7351_Cals/";
inline constexpr const char *kCalFilesNetworkFolderKey = "calfiles.network_folder";
inline constexpr const char *kCalFilesNetworkFolderDefault = "CS/7351_CALS/Prod_Rel/";
// The archiver; the second is tried when the first cannot be started.
inline constexpr const char *kCalFilesArchiverKey = "calfiles.archiver";
inline constexpr const char *kCalFilesArchiverDefault = "/usr/bin/zip";
inline constexpr const char *kCalFilesArchiverAltKey = "calfiles.archiver_second";
inline constexpr const char *kCalFilesArchiverAltDefault = "zip";
// FTP login on the instrument: an empty user logs in anonymously.
inline constexpr const char *kCalFilesFtpUserKey = "calfiles.ftp_user";
inline constexpr const char *kCalFilesFtpPasswordKey = "calfiles.ftp_password";
inline constexpr const char *kCalFilesFtpPortKey = "calfiles.ftp_port";
inline constexpr long kCalFilesFtpPortDefault = 21;

// The instrument's calibration files, in transfer order.
inline constexpr int kCalFileCount = 9;
extern const char *const kCalFileNames[kCalFileCount];

// Test function: fetches, archives and copies the calibration files when the operator agrees.
void FTP_Calibration_Files(TXTestData *data, TXTestError *err);

// Registers module "Communication_Calibration" (the current station build only).
void RegisterCommunicationCalibrationModule();
