// The calibration procedures find their panel files and sequences beside the program, whatever
// the working folder is, unless a setting names another folder.
#include "calibration_modules.h"
#include "kora_calibration.h"
#include "kora_sensor_offsets.h"
#include "station_files.h"
#include "temp_dir.h"

#include "settings/settings.h"
#include "ui/userint.h"
#include "util/utility.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Tests where the calibration code looks for its panel and sequence files. Each test runs with the
// working folder moved to a temporary one, so a path built from the working folder would not match
// the program's folder. One test loads real panels through the default path, the other compares
// path text before and after a setting is made.
class ProgramFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        startDir_ = fs::current_path();
        RegisterCalibrationModules();        // the panels' callbacks
        fs::current_path(elsewhere_.path()); // started from another folder
    }
    // Runs before the members are destroyed, so the process has already left elsewhere_ when its
    // destructor runs.
    void TearDown() override { fs::current_path(startDir_); }

    testsupport::ScopedStationHome home_;
    testsupport::TempDir elsewhere_;
    fs::path startDir_;
};

TEST_F(ProgramFolder, PanelFilesAreLoadedFromBesideTheProgram) {
    const struct {
        const char *file;
        int panel;
    } panels[] = {{kAddressPanelFile, 2}, {kSensorPanelFile, kSensorPanel}};
    for (const auto &p : panels) {
        SCOPED_TRACE(p.file);
        const std::string path = CalPanelFile(p.file);
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(GetProjectDir()));
        const int handle = LoadPanel(0, path.c_str(), p.panel);
        EXPECT_GT(handle, 0) << UILLastErrorDetail();
        // A failed load does not end the test, so the next panel is still tried.
        if (handle > 0)
            DiscardPanel(handle);
    }
}

TEST_F(ProgramFolder, ASettingNamesAnotherFolder) {
    const struct {
        const char *key;
        std::string (*file)(const char *);
    } folders[] = {{kCalPanelFolderKey, CalPanelFile}, {kCalSequenceFolderKey, CalSequenceFile}};
    for (const auto &f : folders) {
        SCOPED_TRACE(f.key);
        // On the second pass the panel key is already set, so this also shows that it does not
        // move the sequence folder.
        EXPECT_EQ(f.file("x.squ"), GetProjectDir() + "/x.squ");
        settings::Set(f.key, "/srv/station");
        EXPECT_EQ(f.file("x.squ"), "/srv/station/x.squ");
    }
}

} // namespace
