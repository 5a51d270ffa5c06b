/*
 * Spreads archives over a row of floppies, keeping the current floppy, its remaining room and the
 * formatted marks in the global gFloppyRun. CopyFileToFloppies with index 1 resets these and later
 * calls carry on from them, so the archives of a set have to be copied in order, after the working
 * folder is set. An archive that fits the remaining room is copied whole; a larger one is split
 * into part files, one to a floppy, with a label prompt after each part. FloppiesNeeded works out
 * the same placement without copying, so a change to the one must be made in the other.
 */
#include "fwdisk/floppy_run.h"

#include "fwdisk/dialog_framework.h"
#include "fwdisk/floppy_drive.h"
#include "fwdisk/fw_settings.h"
#include "fwdisk/modal.h"
#include "fwdisk/resource.h"

#include <cstdio>

FloppyRun gFloppyRun;

namespace {

constexpr const char *kOperatorPrompt = "Operator Prompt";

void SetStatus(CDialog *dialog, const std::string &text) {
    if (dialog != nullptr)
        dialog->SetDlgItemText(IDC_STATUS, text);
}

// Asks for and formats the current floppy unless this run formatted it already.
int EnsureFormatted(CDialog *dialog) {
    // Must come before the marks are indexed: after a part on floppy 9 the current floppy is 10,
    // and formatted[9] lies past the end of the array.
    if (gFloppyRun.floppy < 1 || gFloppyRun.floppy > kMaxFloppies) {
        fwdisk::MessageBox(dialog, "The update set needs more than 9 floppy disks.", "ERROR", fwdisk::MB_OK);
        return 0;
    }
    if (gFloppyRun.formatted[gFloppyRun.floppy - 1])
        return 1;
    return InsertAndFormatFloppy(dialog);
}

void LabelPrompt(CDialog *dialog) {
    fwdisk::MessageBox(dialog, "Remove the disk and label it FLOPPY #" + std::to_string(gFloppyRun.floppy),
                       kOperatorPrompt, fwdisk::MB_OK);
}

// Copies one file to the floppy with the status line and the message pump around it.
// On an image drive the status line names the floppy's image file.
int CopyToFloppy(CDialog *dialog, const std::string &name, const std::string &source,
                 const std::string &destination) {
    std::string target = CurrentFloppyTarget();
    SetStatus(dialog, fwdisk::IsDeviceDrive(gFloppyRun.drive)
                          ? " Copying file '" + name + "' to the 'A' drive..."
                          : " Copying file '" + name + "' to floppy image '" + target + "'...");
    // Lets the status text be painted before the copy blocks this thread.
    fwdisk::PumpMessages();
    bool copied = fwdisk::CopyFileReplacing(source, destination, target);
    SetStatus(dialog, "");
    if (!copied) {
        fwdisk::MessageBox(dialog, "Error copying '" + source + "' \n\n to '" + destination + "'", "ERROR",
                           fwdisk::MB_OK);
        return 0;
    }
    return 1;
}

} // namespace

std::string WorkingPath(const std::string &name) {
    return gFloppyRun.workingFolder + "/" + name;
}

std::string PartFileName(int part, int partCount) {
    // Part 3 of 12 becomes "part03of.012", which fits the 8.3 form of DOS file names.
    char name[32];
    std::snprintf(name, sizeof name, "part%02dof.%03d", part, partCount);
    return name;
}

int PartCount(long long size, long long room) {
    // One part fills the room left and the rest is divided by the capacity, rounded up. With size
    // 3000000 and room 1000000 this is 1 + 3437695 / 1437696 = 3 parts, of 1000000, 1437696 and
    // 562304 bytes. The size must be greater than the room.
    return static_cast<int>(1 + (size - room + FLOPPY_CAPACITY - 1) / FLOPPY_CAPACITY);
}

int FloppiesNeeded(const std::vector<long long> &sizes) {
    long long room = FLOPPY_CAPACITY;
    int floppy = 1;
    int last = 1;
    for (long long size : sizes) {
        if (size <= room) {
            room -= size;
            last = floppy;
            continue;
        }
        int parts = PartCount(size, room);
        // After a split, floppy already points at one that may stay unused, so the last floppy
        // written is kept apart. A single archive of 3000000 bytes on a new set has 3 parts: last
        // is 3 and floppy 4, and 4 is returned only if another archive follows.
        last = floppy + parts - 1;
        floppy += parts;
        room = FLOPPY_CAPACITY;
    }
    return last;
}

std::string CurrentFloppyTarget() {
    return fwdisk::FloppyTarget(gFloppyRun.drive, gFloppyRun.floppy);
}

int CheckFloppyDrive(CDialog *dialog, int floppies) {
    gFloppyRun.drive = fwdisk::FloppyDrive();
    // The setting itself is checked ahead of the numbered images. An empty setting is caught here;
    // once numbered it would turn into the file name "-1".
    std::vector<std::string> paths{gFloppyRun.drive};
    if (!fwdisk::IsDeviceDrive(gFloppyRun.drive))
        for (int floppy = 1; floppy <= floppies; ++floppy)
            paths.push_back(fwdisk::FloppyTarget(gFloppyRun.drive, floppy));
    for (const std::string &path : paths) {
        std::string why = fwdisk::WhyNotAFloppy(path);
        if (!why.empty()) {
            fwdisk::MessageBox(dialog, "Cannot use '" + path + "' as floppy drive A: " + why + ".", "ERROR",
                               fwdisk::MB_OK);
            return 0;
        }
    }
    return 1;
}

void LabelLastFloppy(CDialog *dialog) {
    int floppy = gFloppyRun.floppy;
    // After a split the current floppy is the next, still unformatted one, so the mark prevents a
    // second prompt. The upper bound guards the index when nine floppies were used up.
    if (floppy > 1 && floppy <= kMaxFloppies && gFloppyRun.formatted[floppy - 1])
        LabelPrompt(dialog);
}

int InsertAndFormatFloppy(CDialog *dialog) {
    if (fwdisk::MessageBox(nullptr, "   Insert a Floppy Disk", kOperatorPrompt, fwdisk::MB_OKCANCEL) !=
        fwdisk::IDOK)
        return 0;
    if (fwdisk::FormatDrive(CurrentFloppyTarget()) < 0) {
        fwdisk::MessageBox(dialog, "Formatting cancelled", "Error", fwdisk::MB_OK);
        return 0;
    }
    // Relies on the callers for the range: EnsureFormatted tests it, and CopyFileToFloppies has
    // just set the floppy to 1.
    gFloppyRun.formatted[gFloppyRun.floppy - 1] = 1;
    return 1;
}

int CopyFileToFloppies(CDialog *dialog, const char *name, const char *destination, int index) {
    std::string source = WorkingPath(name);
    if (index == 1) {
        gFloppyRun.drive = fwdisk::FloppyDrive();
        gFloppyRun.room = FLOPPY_CAPACITY;
        gFloppyRun.floppy = 1;
        gFloppyRun.formatted.fill(0);
    }
    // The archive is looked at before the drive is touched: a missing one formats nothing.
    long long size = 0;
    if (!fwdisk::ReadFileSize(source, &size)) {
        fwdisk::MessageBox(dialog, "File: " + source + ", not found", kAppName, fwdisk::MB_OK);
        return 0;
    }
    // The first floppy is formatted here, so EnsureFormatted finds its mark below and does not ask
    // twice.
    if (index == 1 && !InsertAndFormatFloppy(dialog))
        return 0;

    // Compared with the room left, not with a whole floppy: 1000000 bytes with 437696 left are
    // split into parts of 437696 and 562304 bytes. An exact fit is copied whole.
    if (size <= gFloppyRun.room) {
        if (!EnsureFormatted(dialog) || !CopyToFloppy(dialog, name, source, destination))
            return 0;
        gFloppyRun.room -= size;
        return 1;
    }

    SetStatus(dialog, std::string(" Parsing file '") + name + "' ...");
    int parts = 0;
    int split = SplitFile(source.c_str(), size, gFloppyRun.room, &parts);
    SetStatus(dialog, "");
    if (!split) {
        fwdisk::MessageBox(dialog, "Error parsing '" + source + "'", "ERROR", fwdisk::MB_OK);
        return 0;
    }
    for (int part = 1; part <= parts; ++part) {
        std::string partName = PartFileName(part, parts);
        // Parts go to the root of the floppy under their own names; the destination argument
        // applies to whole archives.
        if (!EnsureFormatted(dialog) ||
            !CopyToFloppy(dialog, partName, WorkingPath(partName), "A:\\" + partName))
            return 0;
        LabelPrompt(dialog);
        gFloppyRun.floppy += 1;
        // Looked at between floppies, so a part being copied is finished and labelled first. The
        // flag is cleared so that it does not stop a later run.
        if (gFloppyRun.cancel) {
            gFloppyRun.cancel = 0;
            return 0;
        }
    }
    // The next archive starts on the next, newly formatted floppy.
    gFloppyRun.room = FLOPPY_CAPACITY;
    return 1;
}
