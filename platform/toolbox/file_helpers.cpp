#include "toolbox/toolbox.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string &path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// fsync of a file or folder by name; 0 or a library code.
int SyncPath(const std::string &path, int flags) {
    int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return ToolboxErrorFromErrno(errno);
    int result = fsync(fd) == 0 ? 0 : ToolboxErrorFromErrno(errno);
    close(fd);
    return result;
}

} // namespace

int FileExists(const char *path, long *size) {
    struct stat info {};
    bool exists = path != nullptr && stat(path, &info) == 0 && S_ISREG(info.st_mode);
    if (size != nullptr)
        *size = exists ? static_cast<long>(info.st_size) : -1;
    return exists ? 1 : 0;
}

int GetFileWritability(const char *path, int *writable) {
    if (path == nullptr || writable == nullptr)
        return kToolboxNullPointer;
    *writable = 0;
    struct stat info {};
    if (stat(path, &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return 0;
        // A file without any write permission bit counts as read-only even for root.
        *writable = (info.st_mode & 0222) != 0 && access(path, W_OK) == 0;
        return 0;
    }
    if (errno != ENOENT)
        return ToolboxErrorFromErrno(errno);
    std::string folder = FolderOf(path);
    *writable = access(folder.c_str(), W_OK | X_OK) == 0;
    return 0;
}

int CreateAndOpenTemporaryFile(const char *folder, const char *prefix, const char *extension,
                               const char *fopenMode, std::string *path, FILE **stream) {
    if (folder == nullptr || prefix == nullptr || extension == nullptr || fopenMode == nullptr ||
        path == nullptr || stream == nullptr)
        return kToolboxNullPointer;
    *stream = nullptr;
    std::string base = *folder != '\0' ? std::string(folder) : std::string(".");
    if (base.back() != '/')
        base += '/';
    for (int number = 0; number <= 999; ++number) {
        std::string candidate = base + prefix + std::to_string(number) + "." + extension;
        int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return kToolboxCouldNotCreateTempFile;
        }
        FILE *file = fdopen(fd, fopenMode);
        if (file == nullptr) {
            close(fd);
            unlink(candidate.c_str());
            return kToolboxCouldNotCreateTempFile;
        }
        *path = candidate;
        *stream = file;
        return 0;
    }
    return kToolboxNoUnusedTempFileName;
}

int DeleteAndRename(const char *source, const char *target) {
    if (source == nullptr || target == nullptr)
        return kToolboxNullPointer;
    if (int status = SyncPath(source, O_RDONLY); status != 0)
        return status;
    if (rename(source, target) != 0)
        return ToolboxErrorFromErrno(errno);
    // Make the new directory entry durable too; a failure here loses nothing.
    SyncPath(FolderOf(target), O_RDONLY | O_DIRECTORY);
    return 0;
}

int WriteFileAtomically(const char *path, const std::string &bytes, const char *tempPrefix) {
    if (path == nullptr || tempPrefix == nullptr)
        return kToolboxNullPointer;
    std::string tempPath;
    FILE *stream = nullptr;
    int status =
        CreateAndOpenTemporaryFile(FolderOf(path).c_str(), tempPrefix, "TMP", "wb", &tempPath, &stream);
    if (status != 0)
        return status;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    int writeErrno = errno;
    if (std::fflush(stream) != 0 && written) {
        written = false;
        writeErrno = errno;
    }
    if (std::fclose(stream) != 0 && written) {
        written = false;
        writeErrno = errno;
    }
    status = written ? DeleteAndRename(tempPath.c_str(), path) : ToolboxErrorFromErrno(writeErrno);
    if (status != 0)
        unlink(tempPath.c_str());
    return status;
}
