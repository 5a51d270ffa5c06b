// Writing an object to a file: the text goes to a temporary file beside the target, which then
// takes the target's place in one step, so a failure leaves the old file as it was.
#include "ini_internal.h"
#include "toolbox/toolbox.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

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
    int writable = 0;
    int status = GetFileWritability(path, &writable);
    if (status < 0)
        return status;
    if (!writable)
        return INI_ERR_PERMISSION_DENIED;

    std::string folder = std::filesystem::path(path).parent_path().string();
    std::string tempPath;
    FILE *file = nullptr;
    status = CreateAndOpenTemporaryFile(folder.empty() ? "." : folder.c_str(), "ini$$", "TMP", "wb",
                                        &tempPath, &file);
    if (status < 0)
        return status;
    StreamDestination out{file};
    status = Ini_WriteGeneric(object, StreamPutter, &out);
    if (status >= 0)
        status = FlushStream(file);
    // The new file keeps the permission bits of the file it replaces.
    struct stat target {};
    if (status >= 0 && ::stat(path, &target) == 0 && ::fchmod(fileno(file), target.st_mode & 07777) != 0)
        status = ErrnoCode(errno);
    if (std::fclose(file) != 0 && status >= 0)
        status = ErrnoCode(errno);
    if (status >= 0)
        status = DeleteAndRename(tempPath.c_str(), path);
    if (status < 0)
        std::remove(tempPath.c_str());
    return status;
}
