/*
 * Shows the firmware version and floppy count, and drives the copying of two archives to floppies.
 * BuildControls registers the widgets that OnInitDialog then fills from the archive sizes and the
 * readme. OnStart reads the sizes afresh, checks the drive, copies the reload archive before the
 * update archive and labels the last floppy, stopping at the first step that fails. The working
 * folder and the cancel flag are kept in the shared gFloppyRun, which OnInitDialog must set before
 * a run starts.
 */
#include "fwdisk/firmware_disk_dlg.h"

#include "fwdisk/floppy_drive.h"
#include "fwdisk/floppy_run.h"
#include "fwdisk/fw_settings.h"
#include "fwdisk/modal.h"
#include "fwdisk/readme_version.h"
#include "fwdisk/resource.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <fcntl.h>
#include <filesystem>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

constexpr const char *kNotAvailable = "N/A";

QLabel *ValueField(QWidget *parent) {
    auto *field = new QLabel(parent);
    field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    field->setAlignment(Qt::AlignCenter);
    field->setMinimumWidth(DialogUnitsX(60));
    return field;
}

// Reads up to count bytes of a file: 1 read, 0 cannot be opened, -1 cannot be read.
int ReadFirstBytes(const std::string &path, size_t count, std::string *bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // The string needs its full length before read() can write into it; the later resize cuts it
    // to what arrived. A 10-byte file read with a count of 100 leaves 10 bytes, and an empty file
    // leaves an empty string but still returns 1.
    bytes->assign(count, '\0');
    ssize_t got = ::read(fd, bytes->data(), count);
    ::close(fd);
    // On this path bytes still holds count zero characters, so callers may use it only after a
    // result of 1.
    if (got < 0)
        return -1;
    bytes->resize(static_cast<size_t>(got));
    return 1;
}

} // namespace

std::string LoadResourceString(int id) {
    // Other ids give an empty string, which OnInitDialog takes as having no menu item to add.
    return id == IDS_ABOUTBOX ? "&About FirmwareDisk..." : "";
}

// QPixmap needs the GUI application to exist, so no dialog may be constructed before CWinApp::Run
// has set it up. The shapes are painted in order, each over the earlier ones.
QIcon AppIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 60, 120));
    painter.drawRoundedRect(2, 2, 28, 28, 3, 3);
    painter.setBrush(QColor(190, 195, 205));
    painter.drawRect(9, 2, 14, 10);
    painter.setBrush(QColor(30, 60, 120));
    painter.drawRect(18, 4, 3, 6);
    painter.setBrush(Qt::white);
    painter.drawRect(6, 16, 20, 14);
    // Painting has to finish before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX, "About FirmwareDisk", 235, 55) {}

void CAboutDlg::BuildControls() {
    auto *layout = new QHBoxLayout(this);
    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(32, 32));
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(new QLabel("FirmwareDisk Version 1.0", this), 1, Qt::AlignTop);
    auto *ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    layout->addWidget(ok, 0, Qt::AlignTop);
    AddControl(IDOK_BUTTON, ok);
}

CFirmwareDiskDlg::CFirmwareDiskDlg(QWidget *parent)
    : CDialog(IDD_FIRMWAREDISK_DIALOG, "FirmwareDisk", 278, 82, parent), m_hIcon(AppIcon()) {}

void CFirmwareDiskDlg::BuildControls() {
    auto *grid = new QGridLayout(this);
    m_start = new QPushButton("Start", this);
    m_start->setDefault(true);
    m_readme = new QPushButton("Readme.txt", this);
    m_cancel = new QPushButton("Close", this);
    auto *version = ValueField(this);
    auto *floppies = ValueField(this);
    m_status = new QLabel(this);
    m_status->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    grid->addWidget(new QLabel("Firmware Version", this), 0, 0);
    grid->addWidget(version, 0, 1);
    grid->addWidget(m_start, 0, 3);
    grid->addWidget(new QLabel("Number of Floppy Disks required", this), 1, 0);
    grid->addWidget(floppies, 1, 1);
    grid->addWidget(m_readme, 1, 3);
    grid->addWidget(m_cancel, 2, 3);
    grid->addWidget(new QLabel("Status", this), 3, 0);
    grid->addWidget(m_status, 4, 0, 1, 4);
    // Column 2 holds no widget of its own; it takes the spare width and keeps the buttons at the
    // right edge.
    grid->setColumnStretch(2, 1);

    AddControl(IDC_STATUS, m_status);
    AddControl(IDC_START, m_start);
    AddControl(IDCANCEL_BUTTON, m_cancel);
    AddControl(IDC_README, m_readme);
    AddControl(IDC_VERSION, version);
    AddControl(IDC_NUM_FLOPPIES, floppies);

    connect(m_start, &QPushButton::clicked, this, [this] { OnStart(); });
    connect(m_readme, &QPushButton::clicked, this, [this] { OnReadme(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CFirmwareDiskDlg::DoDataExchange(bool saveAndValidate) {
    if (saveAndValidate) {
        m_version = GetDlgItemText(IDC_VERSION);
        m_numFloppies = GetDlgItemText(IDC_NUM_FLOPPIES);
    } else {
        // Strings go to the labels here and come back in the other branch. The status text is not
        // exchanged; it is set directly through its id.
        SetDlgItemText(IDC_VERSION, m_version);
        SetDlgItemText(IDC_NUM_FLOPPIES, m_numFloppies);
    }
}

bool CFirmwareDiskDlg::ReadArchiveSize(const char *name, long long *size) {
    if (fwdisk::ReadFileSize(WorkingPath(name), size))
        return true;
    MessageBox("File: " + WorkingPath(name) + ", not found");
    return false;
}

bool CFirmwareDiskDlg::OnInitDialog() {
    std::string about = LoadResourceString(IDS_ABOUTBOX);
    if (!about.empty()) {
        // The window's own menu: a context menu of the dialog.
        auto *separator = new QAction(this);
        separator->setSeparator(true);
        auto *item = new QAction(QString::fromStdString(about), this);
        connect(item, &QAction::triggered, this, [this] { OnSysCommand(IDM_ABOUTBOX, 0); });
        addAction(separator);
        addAction(item);
        setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    setWindowIcon(m_hIcon);

    // Stays on display when the readme cannot be read or yields no version.
    m_version = kNotAvailable;
    gFloppyRun.cancel = 0;

    struct utsname system {};
    if (::uname(&system) != 0) {
        MessageBox("Operating System Version undetermined");
        return true;
    }
    std::error_code ec;
    // With an error_code, a failure gives an empty path instead of an exception, so ec is tested
    // before the folder is relied on.
    gFloppyRun.workingFolder = std::filesystem::current_path(ec).string();
    if (ec) {
        MessageBox("Working folder undetermined");
        return true;
    }

    long long reloadSize = 0;
    long long updateSize = 0;
    // The || stops at the first archive that fails, so the operator gets one message even when
    // both are absent.
    if (!ReadArchiveSize(kReloadArchive, &reloadSize) || !ReadArchiveSize(kUpdateArchive, &updateSize))
        return true;
    // The count the run will use: a split archive leaves the rest of its last floppy empty.
    m_numFloppies = std::to_string(FloppiesNeeded({reloadSize, updateSize}));

    std::string readmePath = WorkingPath(kReadmeFile);
    std::string bytes;
    // A readme problem is reported but does not end the set-up: the floppy count and the ready
    // status still appear.
    int read = ReadFirstBytes(readmePath, kReadmeBytes, &bytes);
    if (read == 0) {
        MessageBox("File: " + readmePath + ", not found");
    } else if (read < 0) {
        MessageBox("Error reading from file: " + readmePath);
    } else if (std::string version = ReadmeVersion(bytes); !version.empty()) {
        m_version = version;
    }

    // Has to follow the last change to m_version and m_numFloppies, as the labels receive copies
    // of the strings.
    UpdateData(false);
    SetDlgItemText(IDC_STATUS, " Ready to begin");
    return true;
}

void CFirmwareDiskDlg::OnSysCommand(unsigned nID, long /*lParam*/) {
    // The mask ignores the low four bits, so 0x0123 compares as 0x0120. IDM_ABOUTBOX must itself
    // have those bits clear and fit in 16 bits, or the test can never succeed.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    }
}

void CFirmwareDiskDlg::OnReadme() {
    std::error_code ec;
    std::string folder = std::filesystem::current_path(ec).string();
    // A viewer that cannot be started is not reported.
    fwdisk::StartDetachedProgram(fwdisk::TextViewer(), {kReadmeFile}, folder);
}

void CFirmwareDiskDlg::OnStart() {
    // Keeps a second click from starting another run while this one is under way.
    EnableDlgItem(IDC_START, false);
    long long reloadSize = 0;
    long long updateSize = 0;
    bool ok = ReadArchiveSize(kReloadArchive, &reloadSize) && ReadArchiveSize(kUpdateArchive, &updateSize);
    // FloppiesNeeded gets the sizes only when both were read; otherwise the count is 0 and ok
    // already blocks the later steps.
    int floppies = ok ? FloppiesNeeded({reloadSize, updateSize}) : 0;
    if (ok && floppies > kMaxFloppies) {
        // The message spells out the limit, so it has to change together with kMaxFloppies.
        MessageBox("The update set needs more than 9 floppy disks.", "ERROR");
        ok = false;
    }
    // The drive and every floppy image are checked before anything is written.
    ok = ok && CheckFloppyDrive(this, floppies) &&
         CopyFileToFloppies(this, kReloadArchive, "A:\\reload.tgz", 1) &&
         CopyFileToFloppies(this, kUpdateArchive, "A:\\update.tar.gz", 2);
    // Reached with ok still true only after the drive check and both copies succeeded, so an
    // incomplete set gets no label.
    if (ok)
        LabelLastFloppy(this);
    // Enabled again after failure as well as success, so the operator can retry. After a failure
    // the status keeps its last text.
    EnableDlgItem(IDC_START, true);
    if (ok)
        SetDlgItemText(IDC_STATUS, " Done");
}

void CFirmwareDiskDlg::OnCancel() {
    // Close and Escape both arrive here, the latter through reject(). The flag is raised before
    // the dialog ends, and only OnInitDialog clears it in this class.
    gFloppyRun.cancel = 1;
    CDialog::OnCancel();
}
