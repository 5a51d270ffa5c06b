/*
 * Gives each test its own folders, settings file and queue of operator answers, and reads finished
 * floppy images back through mtools. A test first writes files and queues answers, then runs the
 * dialog, and last compares the recorded calls and the files taken from the images. The current
 * folder of the process is changed for the length of a test, so tests cannot share a process in
 * parallel.
 */
#include "fwdisk_fixture.h"

#include "fwdisk/floppy_drive.h"

#include <QProcess>
#include <filesystem>
#include <random>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

// drive_ is built from home_, which therefore has to be declared before it.
FloppyFixture::FloppyFixture()
    : drive_((home_.path() / "a.img").string()), operator_([](const fwdisk::ModalCall &call) {
          ADD_FAILURE() << "unanswered box \"" << call.title << "\": " << call.text;
      }) {
    oldCwd_ = fs::current_path().string();
    fs::current_path(work_.path());
    SetSetting("floppy", "drive", drive_);
}

FloppyFixture::~FloppyFixture() {
    std::error_code ec;
    // The old folder is restored before the members, work_ among them, are destroyed. The error
    // code keeps a failure from throwing out of the destructor.
    fs::current_path(oldCwd_, ec);
}

std::string FloppyFixture::Bytes(long long size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(static_cast<size_t>(size), '\0');
    for (char &c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

std::string FloppyFixture::WriteFile(const std::string &name, long long size, unsigned seed) {
    std::string bytes = Bytes(size, seed);
    testsupport::WriteFileBytes(work_.file(name), bytes);
    return bytes;
}

void FloppyFixture::SetSetting(const std::string &section, const std::string &name,
                               const std::string &value) {
    // Settings pile up and the whole file is rewritten, so a repeated name appears again further
    // down, after its earlier value.
    settings_.push_back("[" + section + "]\n" + name + " = " + value + "\n");
    std::string text;
    for (const std::string &line : settings_)
        text += line;
    testsupport::WriteFileBytes((home_.path() / "firmwaredisk.ini").string(), text);
}

std::string FloppyFixture::Image(int n) const {
    return fwdisk::FloppyTarget(drive_, n);
}

int FloppyFixture::KeptFloppies() const {
    int n = 0;
    // Stops at the first gap: images 1 and 3 without 2 count as one.
    while (fs::exists(Image(n + 1)))
        ++n;
    return n;
}

void FloppyFixture::InsertBlankFloppy(std::function<void()> then) {
    operator_.Answer(fwdisk::IDOK, [then](const fwdisk::ModalCall &) {
        if (then)
            then();
    });
}

void FloppyFixture::LabelFloppy() {
    operator_.Answer(fwdisk::IDOK, [this](const fwdisk::ModalCall &call) {
        // Counts over the whole test, not per run.
        ++labels_;
        EXPECT_EQ(call.text, "Remove the disk and label it FLOPPY #" + std::to_string(labels_));
    });
}

std::map<std::string, std::string> FloppyFixture::FloppyFiles(int n) {
    std::string image = Image(n);
    std::map<std::string, std::string> files;
    QProcess mdir;
    mdir.start("mdir", {"-b", "-i", QString::fromStdString(image), "::/"});
    EXPECT_TRUE(mdir.waitForFinished()) << "mdir " << image;
    std::istringstream in(mdir.readAllStandardOutput().toStdString());
    std::string errors;
    for (std::string line; std::getline(in, line);) {
        // mdir -b prints paths such as "::/reload.tgz", of which the part after the last slash is
        // kept.
        std::string name = line.substr(line.rfind('/') + 1);
        std::string copy = (home_.path() / "extracted").string();
        // Every file is extracted to the same path, and -o lets mcopy overwrite it without asking.
        EXPECT_TRUE(fwdisk::RunProgram("mcopy", {"-i", image, "-o", "::/" + name, copy}, &errors)) << errors;
        files[name] = testsupport::ReadFileBytes(copy);
    }
    return files;
}

std::vector<std::string> FloppyFixture::Titles() const {
    std::vector<std::string> titles;
    for (const auto &call : operator_.Calls())
        titles.push_back(call.title);
    return titles;
}

std::vector<std::string> FloppyFixture::Texts() const {
    std::vector<std::string> texts;
    for (const auto &call : operator_.Calls())
        texts.push_back(call.text);
    return texts;
}
