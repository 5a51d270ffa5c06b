#pragma once
// The floppy drive "A:" and the programs the floppy builder starts. The drive is the
// setting "floppy.drive": a block device (/dev/fd0) or a 1.44 MB image file. A device
// takes every floppy of a run in turn; an image drive gives each floppy its own image file,
// numbered after the floppy. Floppies are formatted with mformat and filled with mcopy;
// every program is started with an argument list.

#include <string>
#include <vector>

namespace fwdisk {

// Size of a 1.44 MB floppy image (80 tracks, 2 sides, 18 sectors of 512 bytes).
inline constexpr long long kFloppyImageSize = 1474560;
// How long one mformat or mcopy may take on a real drive before it is given up.
inline constexpr int kDriveToolTimeoutMs = 10 * 60 * 1000;

// Results of FormatDrive, in the manner of the shell's format call: 0 formatted,
// negative when the drive could not be formatted.
inline constexpr int SHFMT_OK = 0;
inline constexpr int SHFMT_ERROR = -1;
inline constexpr int SHFMT_NOFORMAT = -3;

// Runs a program with arguments and no input and waits for it; true when it ran and
// ended with status 0. Its error output goes to *errorText when given.
bool RunProgram(const std::string &program, const std::vector<std::string> &arguments,
                std::string *errorText = nullptr);

// Starts a program detached from this one, in the given folder; false when it cannot start.
bool StartDetachedProgram(const std::string &program, const std::vector<std::string> &arguments,
                          const std::string &folder);

// True when the drive is a device: a path under /dev or an existing block device.
bool IsDeviceDrive(const std::string &drive);
// Where floppy n of a run goes: the device itself, or the drive's image file numbered
// after the floppy ("floppy-a.img" -> "floppy-a-2.img").
std::string FloppyTarget(const std::string &drive, int floppy);
// Empty when the path may be written as a floppy, else why not. A device must be a block
// device; an image must be missing, empty, or a file of exactly one 1.44 MB image, so that
// no other file is ever resized or formatted.
std::string WhyNotAFloppy(const std::string &target);

// Formats the floppy at the given target (see FloppyTarget) as a 1.44 MB floppy. A missing
// or empty image file is created at the size of an image. Returns SHFMT_OK or a negative
// result; a target that WhyNotAFloppy refuses is not touched (SHFMT_NOFORMAT).
int FormatDrive(const std::string &target);

// True when the path names floppy drive A: ("A:\name", also "a:/name").
bool IsFloppyPath(const std::string &path);

// Copies a file, replacing an existing destination. A destination on A: is written with
// mcopy onto the floppy at target; any other destination is a plain file copy.
bool CopyFileReplacing(const std::string &source, const std::string &destination, const std::string &target);

// Size of an existing regular file opened for reading; false when it cannot be opened.
bool ReadFileSize(const std::string &path, long long *size);

} // namespace fwdisk
