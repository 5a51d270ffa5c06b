#include "fwdisk/floppy_drive.h"

#include "fwdisk/fw_settings.h"

#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fwdisk {

namespace {

QStringList ToQt(const std::vector<std::string> &arguments) {
    QStringList list;
    for (const std::string &argument : arguments)
        list << QString::fromStdString(argument);
    return list;
}

// A floppy image that is missing is a blank floppy: create it. A device that is missing
// (a path under /dev) is a drive that is not there.
bool PrepareImage(const std::string &drive) {
    std::error_code ec;
    fs::path path(drive);
    fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) {
        if (drive.rfind("/dev/", 0) == 0)
            return false;
        if (path.has_parent_path())
            fs::create_directories(path.parent_path(), ec);
        std::ofstream created(path, std::ios::binary);
        if (!created)
            return false;
        created.close();
        status = fs::status(path, ec);
    }
    if (fs::is_regular_file(status) && fs::file_size(path, ec) != static_cast<uintmax_t>(kFloppyImageSize)) {
        fs::resize_file(path, kFloppyImageSize, ec);
        if (ec)
            return false;
    }
    return !fs::is_directory(status);
}

// "A:\dir\name" -> "::/dir/name", the mtools name of the file on the drive.
std::string DriveTarget(const std::string &destination) {
    std::string rest = destination.substr(3);
    for (char &c : rest)
        if (c == '\\')
            c = '/';
    return "::/" + rest;
}

} // namespace

bool RunProgram(const std::string &program, const std::vector<std::string> &arguments,
                std::string *errorText) {
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setArguments(ToQt(arguments));
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted()) {
        if (errorText)
            *errorText = process.errorString().toStdString();
        return false;
    }
    if (!process.waitForFinished(kDriveToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        if (errorText)
            *errorText = program + " did not finish";
        return false;
    }
    std::string errors = process.readAllStandardError().toStdString();
    if (errorText)
        *errorText = errors;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool StartDetachedProgram(const std::string &program, const std::vector<std::string> &arguments,
                          const std::string &folder) {
    return QProcess::startDetached(QString::fromStdString(program), ToQt(arguments),
                                   QString::fromStdString(folder));
}

int FormatDrive(const std::string &drive) {
    if (drive.empty() || !PrepareImage(drive))
        return SHFMT_NOFORMAT;
    std::string errors;
    if (!RunProgram("mformat", {"-i", drive, "-f", "1440", "::"}, &errors)) {
        std::fprintf(stderr, "mformat %s: %s\n", drive.c_str(), errors.c_str());
        return SHFMT_ERROR;
    }
    return SHFMT_OK;
}

bool IsFloppyPath(const std::string &path) {
    return path.size() > 3 && (path[0] == 'A' || path[0] == 'a') && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

bool CopyFileReplacing(const std::string &source, const std::string &destination) {
    if (!IsFloppyPath(destination)) {
        std::error_code ec;
        fs::copy_file(source, destination, fs::copy_options::overwrite_existing, ec);
        return !ec;
    }
    std::string drive = FloppyDrive();
    std::string errors;
    if (!RunProgram("mcopy", {"-i", drive, "-o", "--", source, DriveTarget(destination)}, &errors)) {
        std::fprintf(stderr, "mcopy %s to %s: %s\n", source.c_str(), drive.c_str(), errors.c_str());
        return false;
    }
    return true;
}

bool ReadFileSize(const std::string &path, long long *size) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (ok)
        *size = static_cast<long long>(info.st_size);
    return ok;
}

} // namespace fwdisk
