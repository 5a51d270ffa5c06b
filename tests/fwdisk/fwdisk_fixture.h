#pragma once
// A firmware update set in a temporary working folder, a floppy drive that is an image
// file (each floppy of a run is its own numbered image), and a scripted operator that
// answers every box (an unanswered box fails the test).

#include "fwdisk/scripted_responder.h"
#include "temp_dir.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

class FloppyFixture : public testing::Test {
  protected:
    FloppyFixture();
    ~FloppyFixture() override;

    // Deterministic bytes of the given size, different for each seed.
    static std::string Bytes(long long size, unsigned seed);
    // Writes an archive (or any file) of the working folder and returns its bytes.
    std::string WriteFile(const std::string &name, long long size, unsigned seed);
    std::string Work(const std::string &name) const { return work_.file(name); }
    void SetSetting(const std::string &section, const std::string &name, const std::string &value);

    // Operator answers: OK to "Insert a Floppy Disk"; OK to "Remove the disk and label it
    // FLOPPY #n", checking that the floppies are labelled 1, 2, 3 ... in turn.
    void InsertBlankFloppy(std::function<void()> then = {});
    void LabelFloppy();
    // The image file of floppy n, names and contents of the files on it, and how many
    // images (1, 2, ... without a gap) the runs wrote.
    std::string Image(int n) const;
    std::map<std::string, std::string> FloppyFiles(int n);
    int KeptFloppies() const;

    std::vector<std::string> Titles() const;
    std::vector<std::string> Texts() const;

    testsupport::ScopedStationHome home_;
    testsupport::TempDir work_;
    std::string drive_;
    fwdisk::ScriptedResponder operator_;

  private:
    std::string oldCwd_;
    int labels_ = 0;
    std::vector<std::string> settings_;
};
