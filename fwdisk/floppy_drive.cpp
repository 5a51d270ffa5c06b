/*
 * Turns a drive setting and a floppy number into a path, judges whether that path may be
 * overwritten, and formats or fills it by running mformat and mcopy as child processes. Paths
 * under /dev and block devices are used as they are; other paths are image files, which are
 * numbered, checked by size and created on demand. FormatDrive has to succeed on a new target
 * before CopyFileReplacing writes to it, because mcopy needs the file system that mformat lays
 * down. Nothing is remembered between calls, so the caller passes the same target to both.
 */
#include "fwdisk/floppy_drive.h"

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

// A missing or empty image file is a blank floppy: give it the size of an image.
bool PrepareImage(const std::string &image) {
    std::error_code ec;
    fs::path path(image);
    if (!fs::exists(path, ec)) {
        if (path.has_parent_path())
            fs::create_directories(path.parent_path(), ec);
        std::ofstream created(path, std::ios::binary);
        if (!created)
            return false;
    }
    // A failed size query returns the largest uintmax_t, not 0, so the resize is skipped and ec
    // stays set for the return below. An image that already has content keeps its bytes here.
    if (fs::file_size(path, ec) == 0)
        fs::resize_file(path, kFloppyImageSize, ec);
    return !ec && fs::file_size(path, ec) == static_cast<uintmax_t>(kFloppyImageSize);
}

// "A:\dir\name" -> "::/dir/name", the mtools name of the file on the drive.
std::string DriveTarget(const std::string &destination) {
    // Drops the drive letter, colon and separator. The caller has already passed IsFloppyPath, so
    // the string is longer than three characters; a shorter one could make substr throw.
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
    // A tool that asks a question reads end of file at once instead of waiting for an answer
    // nobody can give.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted()) {
        if (errorText)
            *errorText = process.errorString().toStdString();
        return false;
    }
    if (!process.waitForFinished(kDriveToolTimeoutMs)) {
        process.kill();
        // Waits again after the kill so that the child can end before the QProcess object is
        // destroyed.
        process.waitForFinished();
        if (errorText)
            *errorText = program + " did not finish";
        return false;
    }
    std::string errors = process.readAllStandardError().toStdString();
    if (errorText)
        *errorText = errors;
    // The exit code has a meaning only after a normal exit, so a crashed tool counts as failed
    // whatever its code.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool StartDetachedProgram(const std::string &program, const std::vector<std::string> &arguments,
                          const std::string &folder) {
    return QProcess::startDetached(QString::fromStdString(program), ToQt(arguments),
                                   QString::fromStdString(folder));
}

bool IsDeviceDrive(const std::string &drive) {
    std::error_code ec;
    // A /dev path counts as a device even when nothing exists there, so a mistyped name is
    // reported by WhyNotAFloppy and not created as an image file.
    return drive.rfind("/dev/", 0) == 0 || fs::is_block_file(drive, ec);
}

std::string FloppyTarget(const std::string &drive, int floppy) {
    if (IsDeviceDrive(drive))
        return drive;
    fs::path path(drive);
    // Only the last extension is split off, and += puts it back without a separator:
    // "/x/floppy-a.img" with floppy 2 gives "/x/floppy-a-2.img".
    fs::path numbered = path.parent_path() / (path.stem().string() + "-" + std::to_string(floppy));
    numbered += path.extension();
    return numbered.string();
}

std::string WhyNotAFloppy(const std::string &target) {
    if (target.empty())
        return "no drive is set";
    std::error_code ec;
    // Symbolic links are followed, so a link is judged by the device or file it points to.
    fs::file_status status = fs::status(target, ec);
    if (IsDeviceDrive(target)) {
        if (!fs::exists(status))
            return "the device does not exist";
        return fs::is_block_file(status) ? "" : "it is not a block device";
    }
    if (!fs::exists(status))
        return "";
    if (!fs::is_regular_file(status))
        return "it is neither a floppy image file nor a block device";
    uintmax_t size = fs::file_size(target, ec);
    if (ec)
        return ec.message();
    if (size != 0 && size != static_cast<uintmax_t>(kFloppyImageSize))
        return "it is a file of " + std::to_string(size) + " bytes, neither empty nor a " +
               std::to_string(kFloppyImageSize) + "-byte floppy image";
    return "";
}

int FormatDrive(const std::string &target) {
    // Checked again right before writing, since the file may have changed while the operator
    // prompt was open.
    if (!WhyNotAFloppy(target).empty())
        return SHFMT_NOFORMAT;
    if (!IsDeviceDrive(target) && !PrepareImage(target))
        return SHFMT_NOFORMAT;
    std::string errors;
    if (!RunProgram("mformat", {"-i", target, "-f", "1440", "::"}, &errors)) {
        std::fprintf(stderr, "mformat %s: %s\n", target.c_str(), errors.c_str());
        return SHFMT_ERROR;
    }
    return SHFMT_OK;
}

bool IsFloppyPath(const std::string &path) {
    // The size test demands at least one character after the separator, so "A:\" alone is not a
    // floppy path.
    return path.size() > 3 && (path[0] == 'A' || path[0] == 'a') && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

bool CopyFileReplacing(const std::string &source, const std::string &destination, const std::string &target) {
    if (!IsFloppyPath(destination)) {
        std::error_code ec;
        fs::copy_file(source, destination, fs::copy_options::overwrite_existing, ec);
        return !ec;
    }
    std::string errors;
    // -o overwrites without asking, which is needed because RunProgram gives the tool no input; --
    // keeps a source name that begins with a dash from being read as an option.
    if (!RunProgram("mcopy", {"-i", target, "-o", "--", source, DriveTarget(destination)}, &errors)) {
        std::fprintf(stderr, "mcopy %s to %s: %s\n", source.c_str(), target.c_str(), errors.c_str());
        return false;
    }
    return true;
}

bool ReadFileSize(const std::string &path, long long *size) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    // Asks the open descriptor, so the size belongs to the very file that could be opened. A
    // directory can be opened for reading too and is turned down by S_ISREG; *size is then left
    // alone.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (ok)
        *size = static_cast<long long>(info.st_size);
    return ok;
}

} // namespace fwdisk
