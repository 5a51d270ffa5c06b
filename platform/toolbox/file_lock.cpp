#include "toolbox/file_lock.h"

#include "toolbox/toolbox.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Two bytes of the lock file, each locked on its own (locks of the open file, not of the
// process, so that two threads or two opens exclude each other too). Whoever holds the
// turnstile is next for the writer's byte; the holder of the writer's byte owns the data file.
constexpr off_t kTurnstileByte = 0;
constexpr off_t kWriterByte = 1;

bool SetByteLock(int fd, off_t byte, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &range) == 0;
}

// Locks one byte, trying again after short, growing pauses until the deadline.
int LockByteBefore(int fd, off_t byte, Clock::time_point deadline) {
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (SetByteLock(fd, byte, F_WRLCK))
            return 0;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            return ToolboxErrorFromErrno(errno);
        Clock::time_point now = Clock::now();
        if (now >= deadline)
            return kToolboxFileLocked;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::microseconds(1000));
    }
}

} // namespace

int FileLock::Acquire(const std::string &dataPath, int waitMilliseconds) {
    Release();
    const std::string lockPath = dataPath + ".lock";
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return ToolboxErrorFromErrno(errno);
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(std::max(waitMilliseconds, 0));
    // Through the turnstile: a program that just released the writer's byte finds the
    // turnstile held by the one waiting and queues behind it instead of taking the lock again.
    int status = LockByteBefore(fd, kTurnstileByte, deadline);
    if (status == 0) {
        status = LockByteBefore(fd, kWriterByte, deadline);
        SetByteLock(fd, kTurnstileByte, F_UNLCK);
    }
    if (status != 0) {
        close(fd);
        return status;
    }
    fd_ = fd;
    return 0;
}

int LockForChange(FileLock &lock, const std::string &dataPath) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(dataPath).parent_path(), error);
    const int status = lock.Acquire(dataPath);
    if (status != 0)
        std::cerr << dataPath << ": cannot be written: " << GetGeneralErrorString(status) << '\n';
    return status;
}

void FileLock::Release() {
    if (fd_ < 0)
        return;
    close(fd_); // drops the lock with the open file
    fd_ = -1;
}
