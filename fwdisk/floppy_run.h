#pragma once
// Putting the firmware update set onto floppies: the run state of one press of Start,
// copying an archive whole or split into part files, and asking for and formatting each
// floppy.

#include <array>
#include <string>
#include <vector>

class CDialog;

// Room assumed on a newly formatted floppy, and the size of every part file after the first.
inline constexpr long long FLOPPY_CAPACITY = 1437696;
// Floppies one run can write (one formatted mark each).
inline constexpr int kMaxFloppies = 9;

inline constexpr const char *kReloadArchive = "reload.tgz";
inline constexpr const char *kUpdateArchive = "update.tar.gz";
inline constexpr const char *kReadmeFile = "Readme.txt";

// State of one run; the working folder is taken when the dialog opens.
struct FloppyRun {
    std::string workingFolder;
    std::string drive;                         // the drive setting, read when a set starts
    long long room = FLOPPY_CAPACITY;          // room left on the current floppy
    int floppy = 1;                            // current floppy, from 1
    std::array<int, kMaxFloppies> formatted{}; // 1 once floppy n+1 was formatted in this run
    int cancel = 0;                            // set by the dialog's Close, seen after each labelled floppy
};
extern FloppyRun gFloppyRun;

// Working folder, a separator and the file name.
std::string WorkingPath(const std::string &name);
// "part%02dof.%03d": part number from 1 and the number of parts (part01of.003).
std::string PartFileName(int part, int partCount);
// Number of parts for an archive of size bytes that does not fit into room.
int PartCount(long long size, long long room);
// Floppies a run needs for archives of these sizes, copied in order onto a new set.
int FloppiesNeeded(const std::vector<long long> &sizes);

// Where the current floppy is written: the device, or the image file of this floppy.
std::string CurrentFloppyTarget();

// Reads the drive setting for a new set and checks the drive and every floppy image the
// set will use; 1 when all may be written, 0 after a message naming the refused path.
int CheckFloppyDrive(CDialog *dialog, int floppies);

// At the end of a set of more than one floppy, asks for the label of the last floppy
// when it holds only whole archives (floppies that got a part were labelled already).
void LabelLastFloppy(CDialog *dialog);

// Asks for the current floppy and formats it; 1 when it is formatted, 0 after Cancel or a
// failed format (shown as "Formatting cancelled").
int InsertAndFormatFloppy(CDialog *dialog);

// Puts one archive of the working folder onto the floppies; index 1 starts a new set, 2
// continues it. 1 on success, 0 after a failure (shown) or a cancellation.
int CopyFileToFloppies(CDialog *dialog, const char *name, const char *destination, int index);

// Writes the part files of an archive of size bytes into the working folder: the first
// holds room bytes, the others FLOPPY_CAPACITY bytes each, the last the rest. 1 on
// success, 0 after a message.
int SplitFile(const char *sourcePath, long long size, long long room, int *partCount);
