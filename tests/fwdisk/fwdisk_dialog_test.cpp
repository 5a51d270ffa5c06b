// The main dialog: what it shows when it opens, and whole runs of Start onto floppy
// images formatted and filled with mtools.
#include "fwdisk/firmware_disk_app.h"
#include "fwdisk/firmware_disk_dlg.h"
#include "fwdisk/floppy_drive.h"
#include "fwdisk/floppy_run.h"
#include "fwdisk/resource.h"
#include "fwdisk_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The literal sizes below go with a capacity of 1437696 bytes: 500000 bytes of reload.tgz leave
// 937696 for the first part of the update, and 2000000 - 937696 = 1062304 for the second. Offsets
// written with CAP follow a changed capacity by themselves, but these literals do not.
constexpr long long CAP = FLOPPY_CAPACITY;
// The three leading spaces belong to the prompt, and the texts are compared exactly.
const std::string kInsert = "   Insert a Floppy Disk";

std::string Label(int n) {
    return "Remove the disk and label it FLOPPY #" + std::to_string(n);
}

// dlg_ is only constructed here, because Create() looks at the update files and each test has to
// write its own set first. As a member of the derived class it is built after the fixture has set
// the working folder and the drive setting, and destroyed before the fixture goes away.
class DialogTest : public FloppyFixture {
  protected:
    // The two seeds give the archives different contents, so a piece of one copied in place of the
    // other shows up as a mismatch. The bytes stay in reload_ and update_ as the expected
    // contents, even when a test later resizes or removes the files.
    void WriteSet(long long reloadSize, long long updateSize,
                  const std::string &readme = "Firmware Version 2.31\n") {
        reload_ = WriteFile("reload.tgz", reloadSize, 11);
        update_ = WriteFile("update.tar.gz", updateSize, 22);
        testsupport::WriteFileBytes(Work("Readme.txt"), readme);
    }
    // The cast is unchecked, so the id has to belong to a button. click() returns only after the
    // handler has finished, so a whole run and its prompts are over before the next statement of
    // the test. On a disabled button it does nothing.
    void Click(int id) { static_cast<QAbstractButton *>(dlg_.GetDlgItem(id))->click(); }
    std::string Text(int id) { return dlg_.GetDlgItemText(id); }

    std::string reload_, update_;
    CFirmwareDiskDlg dlg_;
};

// The counts sit on the edge of a floppy: CAP bytes and an empty update need one, a single byte of
// update makes it two. A read-me from which no version can be taken shows N/A, and no case brings
// up a box.
TEST_F(DialogTest, OpeningShowsVersionAndFloppyCount) {
    struct Case {
        long long reload, update;
        std::string readme, version, count;
    } cases[] = {
        {500000, 2000000, "Firmware Version 2.31\nnotes", "2.31", "2"},
        {0, 0, "Version 1.0", "1.0", "1"},
        {CAP, 0, "V", "N/A", "1"},
        {CAP, 1, "nothing", "N/A", "2"},
        {2000000, 100000, "Version 3", "3", "3"}, // reload split in two, update on a third floppy
        {1, 1, std::string(256, ' ') + "Version 9", "N/A", "1"}, // only the first 256 bytes are read
    };
    for (const Case &c : cases) {
        WriteSet(c.reload, c.update, c.readme);
        CFirmwareDiskDlg dlg;
        dlg.Create();
        EXPECT_EQ(dlg.GetDlgItemText(IDC_VERSION), c.version) << c.readme;
        EXPECT_EQ(dlg.GetDlgItemText(IDC_NUM_FLOPPIES), c.count) << c.reload << " + " << c.update;
        EXPECT_EQ(dlg.GetDlgItemText(IDC_STATUS), " Ready to begin");
    }
    EXPECT_TRUE(operator_.Calls().empty());
}

// A lost archive ends the opening before any field is filled, so version, count and status stay
// empty. A read-me that cannot be read costs only the version: the two 1000-byte archives are
// still counted as one floppy and the dialog is ready.
TEST_F(DialogTest, OpeningReportsMissingFiles) {
    struct Case {
        std::string broken; // file removed, or made a folder when it ends in '/'
        std::string message, version, count, status;
    } cases[] = {
        {"reload.tgz", "File: " + Work("reload.tgz") + ", not found", "", "", ""},
        {"update.tar.gz", "File: " + Work("update.tar.gz") + ", not found", "", "", ""},
        {"Readme.txt", "File: " + Work("Readme.txt") + ", not found", "N/A", "1", " Ready to begin"},
        {"Readme.txt/", "Error reading from file: " + Work("Readme.txt"), "N/A", "1", " Ready to begin"},
    };
    for (const Case &c : cases) {
        WriteSet(1000, 1000);
        // "Readme.txt/" becomes "Readme.txt". Without a slash find() returns npos and substr()
        // keeps the whole name.
        std::string name = c.broken.substr(0, c.broken.find('/'));
        fs::remove(Work(name));
        if (c.broken.back() == '/')
            fs::create_directory(Work(name));
        // The answer has to be queued before Create(), which brings up the box while it runs.
        operator_.Answer(fwdisk::IDOK);
        CFirmwareDiskDlg dlg;
        dlg.Create();
        ASSERT_FALSE(operator_.Calls().empty());
        EXPECT_EQ(operator_.Calls().back().text, c.message);
        EXPECT_EQ(operator_.Calls().back().title, "FirmwareDisk");
        EXPECT_EQ(dlg.GetDlgItemText(IDC_VERSION), c.version) << c.broken;
        EXPECT_EQ(dlg.GetDlgItemText(IDC_NUM_FLOPPIES), c.count) << c.broken;
        EXPECT_EQ(dlg.GetDlgItemText(IDC_STATUS), c.status) << c.broken;
        // remove_all() also clears a folder and accepts a path that is already gone, so a
        // following WriteSet can create a plain file under this name.
        fs::remove_all(Work(name));
    }
}

// One entry of the expected floppies: a file on floppy n holding a piece of an archive.
struct OnFloppy {
    int floppy;
    std::string name;
    int archive; // 0 reload.tgz, 1 update.tar.gz
    // Both count bytes of the whole archive, not of the floppy: the second part of a 2000000-byte
    // update starts at offset 937696 and is 1062304 bytes long.
    long long offset, length;
};

// Each floppy of the run needs at least one entry in files, because the number of different
// floppies named there is also the number of images expected. A run that fits on one floppy lists
// a lone "I", as it asks for no label.
struct RunCase {
    const char *what;
    long long reload, update;
    std::vector<std::string> prompts; // "I" insert, "L" label, in order
    std::vector<OnFloppy> files;
};

// googletest finds this function through the namespace of RunCase and prints the case by its
// description. Without it a failure would show the raw bytes of the struct.
void PrintTo(const RunCase &c, std::ostream *os) {
    *os << c.what;
}

class RunTest : public DialogTest, public testing::WithParamInterface<RunCase> {};

TEST_P(RunTest, PutsTheSetOntoFloppies) {
    const RunCase &c = GetParam();
    WriteSet(c.reload, c.update);
    dlg_.Create();
    std::vector<std::string> expected;
    int labels = 0;
    // The answers are queued in the order of the prompts before Start is clicked, since the click
    // does not return until the run is over. Labels are numbered from 1, so "I", "L", "I", "L"
    // expects the texts for FLOPPY #1 and FLOPPY #2.
    for (const std::string &prompt : c.prompts) {
        if (prompt == "I") {
            InsertBlankFloppy();
            expected.push_back(kInsert);
        } else {
            LabelFloppy();
            expected.push_back(Label(++labels));
        }
    }
    Click(IDC_START);
    EXPECT_EQ(Texts(), expected);
    EXPECT_EQ(Text(IDC_STATUS), " Done");
    EXPECT_TRUE(dlg_.IsDlgItemEnabled(IDC_START));
    // The count shown is the number of floppies the run asked for.
    EXPECT_EQ(Text(IDC_NUM_FLOPPIES), std::to_string(std::count(c.prompts.begin(), c.prompts.end(), "I")));

    std::map<int, std::map<std::string, std::string>> want;
    for (const OnFloppy &f : c.files) {
        const std::string &archive = f.archive == 0 ? reload_ : update_;
        want[f.floppy][f.name] = archive.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.length));
    }
    // A wrong number of images ends the test here, before mdir is run on an image that may not
    // exist.
    ASSERT_EQ(KeptFloppies(), static_cast<int>(want.size()));
    for (auto &[floppy, files] : want) {
        auto got = FloppyFiles(floppy);
        EXPECT_EQ(got.size(), files.size()) << "floppy " << floppy;
        for (auto &[name, bytes] : files) {
            // A file that is not on the floppy reads as an empty string through got[name] and
            // fails on its size. The contents are compared inside EXPECT_TRUE so that a mismatch
            // does not print over a megabyte of binary data.
            EXPECT_EQ(got[name].size(), bytes.size()) << "floppy " << floppy << " " << name;
            EXPECT_TRUE(got[name] == bytes) << "floppy " << floppy << " " << name;
        }
    }
}

// The update shares a floppy with reload.tgz only when reload.tgz was not split. At 2000000 bytes
// reload.tgz leaves 562304 on floppy 2, and an update of 100000 would fit after it, yet it goes
// whole onto floppy 3. After an unsplit reload.tgz of 500000 bytes the update starts on the same
// floppy and is split at 937696.
INSTANTIATE_TEST_SUITE_P(
    Sets, RunTest,
    testing::Values(RunCase{"both fit",
                            300000,
                            400000,
                            {"I"},
                            {{1, "reload.tgz", 0, 0, 300000}, {1, "update.tar.gz", 1, 0, 400000}}},
                    RunCase{"both exactly fill one floppy",
                            1000000,
                            CAP - 1000000,
                            {"I"},
                            {{1, "reload.tgz", 0, 0, 1000000}, {1, "update.tar.gz", 1, 0, CAP - 1000000}}},
                    RunCase{"update split in two",
                            500000,
                            2000000,
                            {"I", "L", "I", "L"},
                            {{1, "reload.tgz", 0, 0, 500000},
                             {1, "part01of.002", 1, 0, 937696},
                             {2, "part02of.002", 1, 937696, 1062304}}},
                    RunCase{"second part exactly fills a floppy",
                            500000,
                            937696 + CAP,
                            {"I", "L", "I", "L"},
                            {{1, "reload.tgz", 0, 0, 500000},
                             {1, "part01of.002", 1, 0, 937696},
                             {2, "part02of.002", 1, 937696, CAP}}},
                    RunCase{"reload split in two, update whole on a third floppy",
                            2000000,
                            100000,
                            {"I", "L", "I", "L", "I", "L"},
                            {{1, "part01of.002", 0, 0, CAP},
                             {2, "part02of.002", 0, CAP, 2000000 - CAP},
                             {3, "update.tar.gz", 1, 0, 100000}}},
                    RunCase{"reload over three floppies, update on the fourth",
                            3500000,
                            1000000,
                            {"I", "L", "I", "L", "I", "L", "I", "L"},
                            {{1, "part01of.003", 0, 0, CAP},
                             {2, "part02of.003", 0, CAP, CAP},
                             {3, "part03of.003", 0, 2 * CAP, 3500000 - 2 * CAP},
                             {4, "update.tar.gz", 1, 0, 1000000}}},
                    RunCase{"nine floppies, the most one run writes",
                            8 * CAP,
                            1000,
                            {"I", "L", "I", "L", "I", "L", "I", "L", "I", "L", "I", "L", "I", "L", "I", "L",
                             "I", "L"},
                            {{1, "part01of.008", 0, 0, CAP},
                             {2, "part02of.008", 0, CAP, CAP},
                             {3, "part03of.008", 0, 2 * CAP, CAP},
                             {4, "part04of.008", 0, 3 * CAP, CAP},
                             {5, "part05of.008", 0, 4 * CAP, CAP},
                             {6, "part06of.008", 0, 5 * CAP, CAP},
                             {7, "part07of.008", 0, 6 * CAP, CAP},
                             {8, "part08of.008", 0, 7 * CAP, CAP},
                             {9, "update.tar.gz", 1, 0, 1000}}}),
    [](const testing::TestParamInfo<RunCase> &info) {
        // googletest accepts only letters, digits and underscores in a test name, so "both fit"
        // becomes "both_fit". Descriptions have to stay different after this replacement.
        std::string name = info.param.what;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Runs that end before the drive is touched: too many floppies (refused up front), and
// Cancel at the first insert prompt (no message).
TEST_F(DialogTest, RunsThatEndBeforeTheDriveIsTouched) {
    struct Case {
        long long reload;
        int answer;
        std::string title, text;
    } cases[] = {
        {9 * CAP, fwdisk::IDOK, "ERROR", "The update set needs more than 9 floppy disks."},
        {1000, fwdisk::IDCANCEL, "Operator Prompt", kInsert},
    };
    for (const Case &c : cases) {
        WriteSet(0, 1000);
        fs::resize_file(Work("reload.tgz"), c.reload); // sparse: only its size is looked at first
        CFirmwareDiskDlg dlg;
        dlg.Create();
        // operator_ keeps the calls of the earlier cases, so the check is for exactly one more
        // box, not for a total of one.
        size_t before = operator_.Calls().size();
        operator_.Answer(c.answer);
        static_cast<QAbstractButton *>(dlg.GetDlgItem(IDC_START))->click();
        ASSERT_EQ(operator_.Calls().size(), before + 1) << c.text;
        EXPECT_EQ(operator_.Calls().back().title, c.title);
        EXPECT_EQ(operator_.Calls().back().text, c.text);
        EXPECT_FALSE(fs::exists(Image(1))) << c.text;
        EXPECT_TRUE(dlg.IsDlgItemEnabled(IDC_START));
        EXPECT_EQ(dlg.GetDlgItemText(IDC_STATUS), " Ready to begin");
    }
    // The last case ended at the insert prompt, which has to offer Cancel for the operator to be
    // able to stop there.
    EXPECT_EQ(operator_.Calls().back().type, fwdisk::MB_OKCANCEL);
}

// A drive that is not a floppy is refused before anything is written, and left as it was.
TEST_F(DialogTest, ADriveThatIsNoFloppyIsRefusedUntouched) {
    struct Case {
        std::string what, refused, why;
        long long size; // a file of this size at `refused`; -1 a folder
    } cases[] = {
        {"drive is an ordinary file", drive_,
         "it is a file of 3000000 bytes, neither empty nor a 1474560-byte floppy image", 3000000},
        {"image of floppy 2 is an ordinary file", Image(2),
         "it is a file of 1474561 bytes, neither empty nor a 1474560-byte floppy image", 1474561},
        {"drive is a folder", drive_, "it is neither a floppy image file nor a block device", -1},
    };
    WriteSet(2000000, 100000); // three floppies
    dlg_.Create();
    for (const Case &c : cases) {
        size_t calls = operator_.Calls().size();
        std::string before;
        if (c.size < 0)
            fs::create_directory(c.refused);
        else
            before = WriteFile(c.refused, c.size, 5);
        operator_.Answer(fwdisk::IDOK);
        Click(IDC_START);
        EXPECT_EQ(operator_.Calls().back().title, "ERROR") << c.what;
        EXPECT_EQ(operator_.Calls().back().text,
                  "Cannot use '" + c.refused + "' as floppy drive A: " + c.why + ".")
            << c.what;
        EXPECT_EQ(operator_.Calls().size(), calls + 1) << c.what << ": no floppy was asked for";
        // The refused file must still hold the very bytes written above, so the check of the drive
        // may not truncate or format it.
        if (c.size >= 0) {
            EXPECT_TRUE(testsupport::ReadFileBytes(c.refused) == before) << c.what;
        }
        // KeptFloppies() counts up from image 1, so the refused file at image 2 does not count and
        // the result is still 0.
        EXPECT_EQ(KeptFloppies(), 0) << c.what;
        EXPECT_TRUE(dlg_.IsDlgItemEnabled(IDC_START));
        // Clears the obstacle so that the next case is refused for its own reason.
        fs::remove_all(c.refused);
    }
    // Devices: only a block device is used.
    for (std::string device : {"/dev/null", "/dev/no-such-floppy"}) {
        // The dialog is not created again: the new message for each device shows that Start reads
        // the drive setting anew.
        SetSetting("floppy", "drive", device);
        operator_.Answer(fwdisk::IDOK);
        Click(IDC_START);
        EXPECT_EQ(operator_.Calls().back().text,
                  "Cannot use '" + device + "' as floppy drive A: " +
                      (device == "/dev/null" ? "it is not a block device." : "the device does not exist."));
    }
}

// Each floppy goes onto its own image, and the status line names the image being written.
TEST_F(DialogTest, StatusLineNamesTheFloppyImage) {
    WriteSet(500000, 2000000);
    dlg_.Create();
    std::vector<std::string> statuses;
    // The answer to the prompt is given before the copy starts, when the status line does not yet
    // name a file. The zero timer puts off the reading until the run next handles events, which is
    // during the first copy onto that floppy. That is why part01of.002, the second file on floppy
    // 1, is not among the statuses.
    auto watchStatus = [this, &statuses] {
        QTimer::singleShot(0, [this, &statuses] { statuses.push_back(Text(IDC_STATUS)); });
    };
    InsertBlankFloppy(watchStatus);
    LabelFloppy();
    InsertBlankFloppy(watchStatus);
    LabelFloppy();
    Click(IDC_START);
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], " Copying file 'reload.tgz' to floppy image '" + Image(1) + "'...");
    EXPECT_EQ(statuses[1], " Copying file 'part02of.002' to floppy image '" + Image(2) + "'...");
    EXPECT_EQ(KeptFloppies(), 2);
}

// One dialog goes through four failing runs, so each failure also has to leave it able to start
// again. The calls add up over the runs, and the checks therefore look at the last ones.
TEST_F(DialogTest, FailuresEndTheRunWithTheirMessage) {
    WriteSet(1000, 2000000);
    dlg_.Create();

    // The floppy cannot be formatted (its image became a folder after the drive was checked).
    InsertBlankFloppy([this] { fs::create_directory(Image(1)); });
    operator_.Answer(fwdisk::IDOK);
    Click(IDC_START);
    EXPECT_EQ(operator_.Calls().back().title, "Error");
    EXPECT_EQ(operator_.Calls().back().text, "Formatting cancelled");
    // Removes the folder so that the drive check of the next run passes.
    fs::remove(Image(1));

    // The floppy goes away between the format and the copy.
    InsertBlankFloppy([this] { QTimer::singleShot(0, [this] { fs::remove(Image(1)); }); });
    operator_.Answer(fwdisk::IDOK);
    Click(IDC_START);
    EXPECT_EQ(operator_.Calls().back().title, "ERROR");
    EXPECT_EQ(operator_.Calls().back().text,
              "Error copying '" + Work("reload.tgz") + "' \n\n to 'A:\\reload.tgz'");

    // A part file cannot be written.
    fs::create_directory(Work("part01of.003"));
    // With 1000 bytes of reload.tgz on floppy 1 the parts are 1436696, 1437696 and 125608 bytes,
    // hence the name part01of.003. The dialog opened with an update of 2000000 bytes, which makes
    // two parts, so this also shows that Start measures the archives again.
    fs::resize_file(Work("update.tar.gz"), 3000000);
    InsertBlankFloppy();
    // Two answers, because the failed split shows its own box and the run then reports the archive
    // it could not split.
    operator_.Answer(fwdisk::IDOK).Answer(fwdisk::IDOK);
    Click(IDC_START);
    ASSERT_GE(operator_.Calls().size(), 2u);
    EXPECT_EQ(operator_.Calls()[operator_.Calls().size() - 2].text,
              "Error opening '" + Work("part01of.003") + "'");
    EXPECT_EQ(operator_.Calls().back().text, "Error parsing '" + Work("update.tar.gz") + "'");

    // An archive removed after the dialog opened: nothing is asked for.
    fs::remove(Work("reload.tgz"));
    size_t before = operator_.Calls().size();
    operator_.Answer(fwdisk::IDOK);
    Click(IDC_START);
    EXPECT_EQ(operator_.Calls().size(), before + 1);
    EXPECT_EQ(operator_.Calls().back().text, "File: " + Work("reload.tgz") + ", not found");

    EXPECT_TRUE(dlg_.IsDlgItemEnabled(IDC_START));
    EXPECT_NE(Text(IDC_STATUS), " Done");
}

// Close does not break off the floppy in hand: both of its files are completed and its label is
// asked for, but floppy 2 is not.
TEST_F(DialogTest, CloseDuringARunStopsAfterTheNextLabelledFloppy) {
    WriteSet(500000, 2000000);
    dlg_.Create();
    // Close is pressed while the first copy is under way.
    InsertBlankFloppy([this] { QTimer::singleShot(0, [this] { Click(IDCANCEL_BUTTON); }); });
    LabelFloppy();
    Click(IDC_START);
    EXPECT_EQ(Texts(), (std::vector<std::string>{kInsert, Label(1)}));
    EXPECT_EQ(dlg_.result(), IDCANCEL_BUTTON);
    // gFloppyRun is global, so a cancel flag left set would carry over into later runs in this
    // process.
    EXPECT_EQ(gFloppyRun.cancel, 0);
    auto files = FloppyFiles(1);
    EXPECT_EQ(files["reload.tgz"], reload_);
    EXPECT_EQ(files["part01of.002"], update_.substr(0, 937696));
}

TEST_F(DialogTest, EveryRunFormatsItsFloppiesAgain) {
    WriteSet(1000, 1000);
    dlg_.Create();
    InsertBlankFloppy();
    Click(IDC_START);
    EXPECT_EQ(Text(IDC_STATUS), " Done");
    // The floppy of the first run, with an extra file on it, goes in again.
    operator_.Answer(fwdisk::IDOK, [this](const fwdisk::ModalCall &) {
        std::string errors;
        EXPECT_TRUE(fwdisk::RunProgram("mcopy", {"-i", Image(1), Work("Readme.txt"), "::/old.txt"}, &errors))
            << errors;
    });
    Click(IDC_START);
    EXPECT_EQ(Text(IDC_STATUS), " Done");
    EXPECT_EQ(Texts(), (std::vector<std::string>{kInsert, kInsert}));
    EXPECT_EQ(KeptFloppies(), 1);
    auto files = FloppyFiles(1);
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(files["reload.tgz"], reload_);
    EXPECT_EQ(files["update.tar.gz"], update_);
}

TEST_F(DialogTest, ReadmeOpensInTheTextViewer) {
    WriteSet(1, 1);
    std::string viewer = Work("viewer.sh");
    // The script writes to a temporary name and then renames it, so the loop below cannot see
    // viewer.out before its line is complete.
    testsupport::WriteFileBytes(viewer, "#!/bin/sh\necho \"$(pwd) $*\" > \"" + Work("viewer.out") +
                                            ".tmp\"\n"
                                            "mv \"" +
                                            Work("viewer.out") + ".tmp\" \"" + Work("viewer.out") + "\"\n");
    fs::permissions(viewer, fs::perms::owner_all);
    SetSetting("viewer", "program", viewer);
    dlg_.Create();
    Click(IDC_README);
    QElapsedTimer waited;
    waited.start();
    // The viewer runs as a separate process and its output can come after the click returns, so
    // the test waits for it, ten seconds at most.
    while (!fs::exists(Work("viewer.out")) && waited.elapsed() < 10000)
        QThread::msleep(20);
    // The viewer gets the bare file name and is started in the folder of the update set.
    // canonical() resolves symbolic links in the temporary path, so that it matches the folder the
    // shell reports.
    EXPECT_EQ(testsupport::ReadFileBytes(Work("viewer.out")),
              fs::canonical(work_.path()).string() + " Readme.txt\n");

    // A viewer that cannot be started is not reported.
    SetSetting("viewer", "program", Work("no-such-viewer"));
    Click(IDC_README);
    EXPECT_TRUE(operator_.Calls().empty());
}

// The set is written for the application too: InitInstance() opens the main dialog, which would
// otherwise report a lost archive in a box of its own.
TEST_F(DialogTest, AboutBoxAndApplication) {
    WriteSet(1, 1);
    dlg_.Create();
    auto actions = dlg_.actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.back()->text().toStdString(), "&About FirmwareDisk...");
    operator_.Answer(fwdisk::IDOK);
    // The About box is modal, so its answer is queued before the action is triggered.
    actions.back()->trigger();
    EXPECT_EQ(operator_.Calls().back().kind, fwdisk::ModalCall::Kind::Dialog);
    EXPECT_EQ(operator_.Calls().back().title, "About FirmwareDisk");

    CFirmwareDiskApp app;
    operator_.Answer(fwdisk::IDCANCEL);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(operator_.Calls().back().title, "FirmwareDisk");
}

} // namespace
