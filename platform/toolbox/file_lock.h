#pragma once
// A lock that programs sharing a data file take around each change of it: read the file,
// change it, write it, release. The lock is an advisory lock on a lock file beside the
// data file ("<data file>.lock", created when missing and never removed); the system
// releases it when its holder ends, also when the holder dies.
//
// Waiters queue fairly enough: a program that has just released the lock cannot take it
// again at once while another program is already waiting for it.

#include <string>

// How long Acquire waits by default before it gives up.
inline constexpr int kFileLockWaitMilliseconds = 5000;

class FileLock {
  public:
    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Takes the lock of dataPath, waiting at most waitMilliseconds. Returns 0,
    // kToolboxFileLocked when another holder kept it all that time, or the code of the
    // lock file that could not be opened (a symbolic link is refused).
    int Acquire(const std::string &dataPath, int waitMilliseconds = kFileLockWaitMilliseconds);
    void Release();

  private:
    int fd_ = -1;
};

// Before a change of a data file: creates the file's folder when missing and takes the file's
// lock. On failure says on standard error that the file cannot be written, and why; 0 or the
// code of Acquire.
int LockForChange(FileLock &lock, const std::string &dataPath);
