// Splitting, part names, floppy counts, read-me versions and the settings file.
#include "fwdisk/floppy_run.h"
#include "fwdisk/fw_settings.h"
#include "fwdisk/readme_version.h"
#include "fwdisk_fixture.h"

#include <filesystem>

namespace {

constexpr long long CAP = FLOPPY_CAPACITY;

TEST(FloppyPlan, PartNamesAndCounts) {
    EXPECT_EQ(PartFileName(1, 3), "part01of.003");
    EXPECT_EQ(PartFileName(12, 12), "part12of.012");
    EXPECT_EQ(PartCount(2000000, CAP - 500000), 2);
    EXPECT_EQ(PartCount(CAP - 500000 + CAP, CAP - 500000), 2);
    EXPECT_EQ(PartCount(CAP - 500000 + CAP + 1, CAP - 500000), 3);
    EXPECT_EQ(PartCount(1, 0), 2); // a full floppy still takes an empty first part
}

TEST(FloppyPlan, FloppiesNeeded) {
    struct Case {
        long long reload, update;
        int floppies;
    } cases[] = {
        {0, 0, 1},
        {500000, 2000000, 2},
        {1000000, CAP - 1000000, 1},     // both exactly fill floppy 1
        {1000000, CAP - 1000000 + 1, 2}, // one byte more splits update
        {3500000, 1000000, 4},           // reload over three floppies, update whole on the fourth
        {CAP, 1, 2},                     // reload fills floppy 1, update starts with an empty part
        {8 * CAP, 0, 9},                 // after a split the next archive starts on a new floppy
        {9 * CAP, 0, 10},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FloppiesNeeded({c.reload, c.update}), c.floppies) << c.reload << " + " << c.update;
}

TEST(ReadmeVersion, SecondWordFromTheFirstCapitalV) {
    struct Case {
        std::string text, version;
    } cases[] = {
        {"Firmware Version 2.31 for the instrument", "2.31"},
        {"Version\t\n 4.0a\r\n", "4.0a"},
        {"release notes: version 2, Build V 7", "7"},
        {"Firmware V2", ""}, // one word only
        {"no capital letter v here", ""},
        {std::string("abc\0Version 1", 13), ""}, // the text ends at a NUL byte
        {"Version ", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadmeVersion(c.text), c.version) << c.text;
}

TEST(FwSettings, ParsesSectionsCommentsAndQuotes) {
    auto values = fwdisk::ParseSettings("; comment\n# other\ntop = 1\n[Floppy]\n Drive = /dev/fd0 \r\n"
                                        "[viewer]\nprogram = \" my viewer \"\nbroken line\n=x\n[open\n");
    EXPECT_EQ(values["top"], "1");
    EXPECT_EQ(values["floppy.drive"], "/dev/fd0");
    EXPECT_EQ(values["viewer.program"], " my viewer ");
    EXPECT_EQ(values.size(), 3u);
}

TEST(FwSettings, DefaultsWithoutAFile) {
    testsupport::ScopedStationHome home;
    EXPECT_EQ(fwdisk::FloppyDrive(), (home.path() / "floppy-a.img").string());
    EXPECT_EQ(fwdisk::TextViewer(), "xdg-open");
}

class SplitFileTest : public FloppyFixture {};

TEST_F(SplitFileTest, PartsHoldTheRoomThenWholeFloppiesThenTheRest) {
    struct Case {
        long long size, room;
        std::vector<long long> parts;
    } cases[] = {
        {2000000, 937696, {937696, 1062304}},
        {937696 + CAP, 937696, {937696, CAP}}, // the second part exactly fills a floppy
        {1000, 0, {0, 1000}},
        {2 * CAP + 1, CAP, {CAP, CAP, 1}},
    };
    gFloppyRun.workingFolder = work_.path().string();
    unsigned seed = 1;
    for (const Case &c : cases) {
        std::string bytes = WriteFile("archive.bin", c.size, seed++);
        int parts = 0;
        ASSERT_EQ(SplitFile(Work("archive.bin").c_str(), c.size, c.room, &parts), 1);
        ASSERT_EQ(parts, static_cast<int>(c.parts.size()));
        long long offset = 0;
        for (int i = 1; i <= parts; ++i) {
            std::string part = testsupport::ReadFileBytes(Work(PartFileName(i, parts)));
            EXPECT_EQ(static_cast<long long>(part.size()), c.parts[i - 1]) << c.size << " part " << i;
            EXPECT_TRUE(part == bytes.substr(offset, part.size())) << c.size << " part " << i;
            offset += static_cast<long long>(part.size());
        }
        EXPECT_FALSE(std::filesystem::exists(Work(PartFileName(parts + 1, parts))));
    }
    EXPECT_TRUE(operator_.Calls().empty());
}

TEST_F(SplitFileTest, FailuresAreShown) {
    gFloppyRun.workingFolder = work_.path().string();
    int parts = 0;
    operator_.Answer(fwdisk::IDOK);
    EXPECT_EQ(SplitFile(Work("missing.bin").c_str(), 3000000, CAP, &parts), 0);

    // A part that cannot be written.
    WriteFile("archive.bin", 3000000, 7);
    std::filesystem::create_directory(Work("part02of.003"));
    operator_.Answer(fwdisk::IDOK);
    EXPECT_EQ(SplitFile(Work("archive.bin").c_str(), 3000000, CAP, &parts), 0);

    // An archive that is not the size it was when it was measured.
    operator_.Answer(fwdisk::IDOK);
    EXPECT_EQ(SplitFile(Work("archive.bin").c_str(), 2000000, CAP, &parts), 0);
    std::filesystem::remove(Work("part02of.003"));
    operator_.Answer(fwdisk::IDOK);
    EXPECT_EQ(SplitFile(Work("archive.bin").c_str(), 4000000, CAP, &parts), 0);

    EXPECT_EQ(Titles(), (std::vector<std::string>{"ERROR", "ERROR", "ERROR", "ERROR"}));
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Error opening '" + Work("missing.bin") + "'",
                           "Error opening '" + Work("part02of.003") + "'",
                           "Error reading '" + Work("archive.bin") + "'",
                           "Error reading '" + Work("archive.bin") + "'",
                       }));
}

} // namespace
