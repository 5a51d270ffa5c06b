#include "toolbox/toolbox.h"

#include <cctype>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// True when name is prefix + 1 to 3 digits + "." + extension.
bool IsTemporaryName(const std::string &name, const std::string &prefix, const std::string &extension) {
    if (name.size() <= prefix.size() + extension.size() + 1 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    size_t digitsEnd = name.size() - extension.size() - 1;
    if (name[digitsEnd] != '.' || name.compare(digitsEnd + 1, std::string::npos, extension) != 0)
        return false;
    size_t digits = digitsEnd - prefix.size();
    if (digits > 3)
        return false;
    for (size_t i = prefix.size(); i < digitsEnd; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// Removes a temporary file whose writer is gone: nobody holds its lock and it has not
// changed for a while (a live writer holds the lock from creation until its stream closes,
// and DeleteAndRename takes it again before the rename).
void RemoveIfStale(const std::string &path) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat info {};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        std::difftime(std::time(nullptr), info.st_mtime) >= kStaleTemporarySeconds)
        unlink(path.c_str());
    close(fd);
}

void RemoveStaleTemporaries(const std::string &folder, const std::string &prefix,
                            const std::string &extension) {
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> stale;
    while (const dirent *entry = readdir(dir))
        if (IsTemporaryName(entry->d_name, prefix, extension))
            stale.push_back(entry->d_name);
    closedir(dir);
    for (const std::string &name : stale)
        RemoveIfStale(folder + name);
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
    RemoveStaleTemporaries(base, prefix, extension);
    for (int number = 0; number <= 999; ++number) {
        std::string candidate = base + prefix + std::to_string(number) + "." + extension;
        int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return kToolboxCouldNotCreateTempFile;
        }
        flock(fd, LOCK_EX | LOCK_NB); // marks the file as being written (see RemoveIfStale)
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
    // The source is held (locked) from here until it has its new name, and its bytes
    // reach the disk before the rename, so a crash leaves the old target or the new one.
    int fd = open(source, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ToolboxErrorFromErrno(errno);
    flock(fd, LOCK_EX | LOCK_NB); // never waits: a stale-file check holds it only for a moment
    int status = 0;
    if (fsync(fd) != 0 || rename(source, target) != 0)
        status = ToolboxErrorFromErrno(errno);
    close(fd);
    if (status != 0)
        return status;
    // Make the new directory entry durable too; a failure here loses nothing.
    SyncPath(FolderOf(target), O_RDONLY | O_DIRECTORY);
    return 0;
}

int WriteFileAtomically(const char *path, const std::string &bytes, const char *tempPrefix, int newFileMode) {
    if (path == nullptr || tempPrefix == nullptr)
        return kToolboxNullPointer;
    std::string tempPath;
    FILE *stream = nullptr;
    int status =
        CreateAndOpenTemporaryFile(FolderOf(path).c_str(), tempPrefix, "TMP", "wb", &tempPath, &stream);
    if (status != 0)
        return status;
    // The new file keeps the permission bits of the file it replaces.
    struct stat target {};
    int mode = ::stat(path, &target) == 0 ? static_cast<int>(target.st_mode & 07777) : newFileMode;
    bool written = mode < 0 || fchmod(fileno(stream), static_cast<mode_t>(mode)) == 0;
    int writeErrno = errno;
    if (written && std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
        written = false;
        writeErrno = errno;
    }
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
