// Writing an object to a file: the text goes to a temporary file beside the target, which then
// takes the target's place in one step, so a failure leaves the old file as it was.
#include "ini_internal.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace ini;

namespace {

struct StreamDestination {
    FILE *file;
};

int ErrnoCode(int error) {
    switch (error) {
    case ENOMEM:
        return INI_ERR_OUT_OF_MEMORY;
    case EPERM:
    case EACCES:
        return INI_ERR_PERMISSION_DENIED;
    case ENOSPC:
        return INI_ERR_DISK_FULL;
    default:
        return INI_ERR_IO;
    }
}

int StreamPutter(void *destination, const char *line) {
    FILE *file = static_cast<StreamDestination *>(destination)->file;
    errno = 0;
    if (std::fputs(line, file) == EOF || std::fputs(kLineBreak, file) == EOF)
        return ErrnoCode(errno);
    return 0;
}

int FlushStream(FILE *file) {
    errno = 0;
    if (std::fflush(file) != 0)
        return ErrnoCode(errno);
    return 0;
}

} // namespace

extern "C" int Ini_WriteToFile(IniText object, const char *path) {
    if (!object)
        return INI_ERR_NULL_ARGUMENT;
    if (!path) {
        StreamDestination out{stdout};
        int status = Ini_WriteGeneric(object, StreamPutter, &out);
        int flushed = FlushStream(stdout);
        return status < 0 ? status : flushed;
    }
    // TEMPORARY until the toolbox lands: writability, temporary file and replacement.
    struct stat target {};
    bool exists = ::stat(path, &target) == 0;
    if (exists && (target.st_mode & 0222) == 0)
        return INI_ERR_PERMISSION_DENIED;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::string tempPath;
    int fd = -1;
    for (int n = 0; n <= 999 && fd < 0; ++n) {
        tempPath = (folder / ("ini$$" + std::to_string(n) + ".TMP")).string();
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return INI_ERR_CREATE_TEMP_FILE;
    }
    if (fd < 0)
        return INI_ERR_NO_TEMP_FILE_NAME;
    FILE *file = fdopen(fd, "wb");
    StreamDestination out{file};
    int status = Ini_WriteGeneric(object, StreamPutter, &out);
    if (status >= 0)
        status = FlushStream(file);
    if (status >= 0 && ::fsync(fd) != 0)
        status = ErrnoCode(errno);
    if (status >= 0 && exists)
        ::fchmod(fd, target.st_mode & 07777);
    if (std::fclose(file) != 0 && status >= 0)
        status = ErrnoCode(errno);
    if (status >= 0 && std::rename(tempPath.c_str(), path) != 0)
        status = ErrnoCode(errno);
    if (status < 0)
        std::remove(tempPath.c_str());
    return status;
}
