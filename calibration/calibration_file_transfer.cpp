// Module "Communication_Calibration": the calibration-file transfer. Every failure fails the
// step with a message that names the file and the cause; the archive reaches its place only
// whole (written under a temporary name and renamed), and the FTP password is never shown.
#include "calibration_file_transfer.h"

#include "communication_calibration.h"
#include "kora_calibration.h"
#include "kora_calibration_internal.h"
#include "result_tree.h"
#include "shell.h"

#include "ftp/inet_ftp.h"
#include "settings/settings.h"
#include "toolbox/toolbox.h"
#include "ui/userint.h"
#include "util/module_loader.h"
#include "util/run_program.h"
#include "util/utility.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

const char *const kCalFileNames[kCalFileCount] = {"rfgen_yig",    "rcvr_yig",      "tcxo",
                                                  "rfgen_alc",    "rfgen_freq_tr", "rfgen_freq_gen",
                                                  "bb_audio_lvl", "analyzer",      "ptcals"};

namespace {

constexpr const char *kFtpFailure = "FTP Failure";
constexpr const char *kNoSession =
    "Unable to establish FTP session with UUT.\nCalibration files cannot be saved.";
constexpr double kArchiverTimeout = 60.0; // seconds; nine small files take far less

// A folder setting as a path with a trailing separator; relative values lie under the station root.
std::string FolderSetting(const char *key, const char *fallback) {
    std::filesystem::path folder = settings::GetString(key, "");
    if (folder.empty())
        folder = settings::StationRoot() / fallback;
    else if (folder.is_relative())
        folder = settings::StationRoot() / folder;
    std::string text = folder.string();
    if (text.back() != '/')
        text += '/';
    return text;
}

// Ends the step: the popup and the same text as output, the result as given.
void Finish(TXTestData *data, int result, const char *title, const std::string &popup,
            const std::string &output) {
    if (title)
        MessagePopup(title, popup.c_str());
    SetOutputText(data, output.c_str(), std::max<size_t>(200, output.size() + 1));
    data->result = result;
}

void Fail(TXTestData *data, const char *title, const std::string &text) {
    Finish(data, TX_RESULT_FAIL, title, text, text);
}

// The library's text for an FTP failure and the server's own account of it.
std::string FtpCause(int ftp, int status) {
    std::string cause = InetGetErrorMessage(status);
    const std::string detail = InetFTPLastDetail(ftp);
    if (!detail.empty() && detail != cause)
        cause += " (" + detail + ")";
    return cause;
}

// Logs in on the instrument's FTP server; 0 and the handle, or a negative status.
int Login(int *ftp) {
    const long port = settings::GetInt(kCalFilesFtpPortKey, kCalFilesFtpPortDefault);
    const std::string server = std::string(serverName) + ":" + std::to_string(port);
    const std::string user = settings::GetString(kCalFilesFtpUserKey, "");
    const std::string password = settings::GetString(kCalFilesFtpPasswordKey, "");
    return InetFTPLogin(server.c_str(), user.c_str(), password.c_str(), ftp);
}

// The outermost folder of path that does not exist yet; empty when the whole path exists.
std::filesystem::path FirstMissingFolder(const std::filesystem::path &path) {
    std::error_code ec;
    std::filesystem::path missing;
    for (std::filesystem::path p = path.lexically_normal(); !p.empty() && !std::filesystem::exists(p, ec);
         p = p.parent_path()) {
        missing = p;
        if (p == p.parent_path())
            break;
    }
    return missing;
}

// Fetches the nine files into the local folder; an empty text, or the failure's message. The
// local folder is made once the instrument's folder is open; when this call made it and the
// files did not all come, it is removed again with what came.
std::string FetchFiles(int ftp, const std::string &localFolder, std::vector<std::string> *localFiles) {
    const std::string instrumentFolder =
        settings::GetString(kCalFilesInstrumentFolderKey, kCalFilesInstrumentFolderDefault);
    int status = InetFTPChangeDir(ftp, instrumentFolder.c_str());
    if (status != 0)
        return FtpCause(ftp, status) + "\nFolder: " + instrumentFolder;
    const std::filesystem::path made = FirstMissingFolder(localFolder);
    if (MakeDir(localFolder) != 0)
        return "Unable to create the folder " + localFolder + ".\nCalibration files cannot be saved.";
    std::string failure;
    for (const char *name : kCalFileNames) {
        const std::string local = localFolder + name;
        status = InetFTPRetrieveFile(ftp, name, local.c_str(), INET_FTP_FILE_TYPE_BINARY);
        if (status != 0) {
            failure = FtpCause(ftp, status) + "\nFile: " + instrumentFolder + name;
            break;
        }
        long size = 0;
        if (GetFileSize(local, &size) != 0 || size == 0) { // an empty file holds no calibration
            failure = std::string("The calibration file from the instrument is empty.\nFile: ") +
                      instrumentFolder + name;
            break;
        }
        localFiles->push_back(local);
    }
    if (!failure.empty() && !made.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    }
    return failure;
}

// Packs the files into archive (written under a temporary name, then renamed). 0, or the start
// status of the archiver (negative) with *message set, or 1 with *message set when it failed.
int MakeArchive(const std::vector<std::string> &files, const std::string &archive, std::string *message) {
    const std::string partial = archive + ".part";
    std::error_code ec;
    std::filesystem::remove(partial, ec);
    std::vector<std::string> args = {"-q", "-j", partial};
    args.insert(args.end(), files.begin(), files.end());

    int exitStatus = -1;
    std::string cause;
    int started = RunProgram(settings::GetString(kCalFilesArchiverKey, kCalFilesArchiverDefault), args,
                             kArchiverTimeout, &exitStatus, &cause);
    if (started != 0 && started != -ETIMEDOUT)
        started = RunProgram(settings::GetString(kCalFilesArchiverAltKey, kCalFilesArchiverAltDefault), args,
                             kArchiverTimeout, &exitStatus, &cause);
    if (started != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "WinZip did not execute.\nError Code: %i", started);
        *message = std::string(text) + "\n" + cause;
        std::filesystem::remove(partial, ec);
        return started;
    }
    if (exitStatus != 0) {
        *message = "Unable to write the archive " + archive + ".\nThe archiver ended with status " +
                   std::to_string(exitStatus) + (cause.empty() ? "." : ".\n" + cause);
        std::filesystem::remove(partial, ec);
        return 1;
    }
    std::filesystem::rename(partial, archive, ec);
    if (ec) {
        *message = "Unable to write the archive " + archive + ".\n" + ec.message();
        std::filesystem::remove(partial, ec);
        return 1;
    }
    return 0;
}

} // namespace

void FTP_Calibration_Files(TXTestData *data, TXTestError *) {
    SetOutputText(data, "");
    if (IsSpecialOperator()) {
        data->result = TX_RESULT_PASS;
        return;
    }
    if (ConfirmPopup("Calibration File Save",
                     "Would you like to save the calibration files to the network?") != 1) {
        Finish(data, TX_RESULT_PASS, nullptr, "", "Calibration files not saved to network.");
        return;
    }
    const std::string serial = gUUTNum;
    if (!SerialIsFileSafe(serial)) {
        Fail(data, kFtpFailure,
             "The serial number \"" + serial +
                 "\" cannot name the archive.\nCalibration files cannot be saved.");
        return;
    }
    const std::string localFolder = FolderSetting(kCalFilesLocalFolderKey, kCalFilesLocalFolderDefault);
    // A share on the network: the station never makes it, a missing one fails the copy.
    const std::string networkFolder = FolderSetting(kCalFilesNetworkFolderKey, kCalFilesNetworkFolderDefault);

    int ftp = 0;
    const int login = Login(&ftp);
    if (login != 0) {
        Fail(data, kFtpFailure, std::string(kNoSession) + "\n" + FtpCause(0, login));
        return;
    }
    std::vector<std::string> files;
    std::string message = FetchFiles(ftp, localFolder, &files);
    InetFTPClose(ftp);
    if (!message.empty()) {
        Fail(data, kFtpFailure, message);
        return;
    }

    const std::string archive = localFolder + serial + ".zip";
    const int archived = MakeArchive(files, archive, &message);
    if (archived != 0) {
        Fail(data, archived < 0 ? "WinZip Not Run" : "Archive Failure", message);
        return;
    }

    const std::string target = networkFolder + serial + ".zip";
    const int copied = CopyFile(archive, target);
    if (copied != 0) {
        char code[64];
        std::snprintf(code, sizeof code, "Unable to copy file to network.\nError Code: %i.", copied);
        const std::string cause = DirExists(networkFolder) ? std::string(GetGeneralErrorString(copied))
                                                           : "The folder " + networkFolder +
                                                                 " is not there (is the share mounted?)";
        Finish(data, TX_RESULT_FAIL, "Copy Failure", "Unable to copy file to network.",
               std::string(code) + "\n" + archive + " to " + target + ": " + cause);
        return;
    }
    SetOutputText(data, " ");
    data->result = TX_RESULT_PASS;
}

void RegisterCommunicationCalibrationModule() {
    const BuiltinFunction functions[] = {
        {"FTP_Calibration_Files", kModuleFormTest, reinterpret_cast<void (*)()>(&FTP_Calibration_Files)},
    };
    RegisterBuiltinModule("Communication_Calibration", functions, static_cast<int>(std::size(functions)));
}
