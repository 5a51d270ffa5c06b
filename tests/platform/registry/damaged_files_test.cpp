// The registry and the station settings read from a large damaged file: the reader lists the
// first problem lines, then one line that counts the rest, and reads the good lines around them.
#include "registry/registry.h"
#include "settings/settings.h"
#include "toolbox/problem_lines.h"

#include "temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using testsupport::ScopedStationHome;
using testsupport::WriteFileBytes;

namespace {

constexpr std::size_t kBadLines = 5000;

std::string Garbage() {
    std::string lines;
    for (std::size_t i = 0; i < kBadLines; ++i)
        lines += "garbage line " + std::to_string(i) + "\n";
    return lines;
}

// The problems as listed and as shown on standard error: the first lines, each once, then the
// count of the rest.
void ExpectBoundedReport(const std::vector<std::string> &problems, const std::string &shown,
                         const std::string &file, const std::string &first, std::size_t badLines) {
    ASSERT_EQ(problems.size(), kProblemLinesShown + 1);
    EXPECT_EQ(problems.front(), first);
    EXPECT_EQ(problems.back(),
              file + ": " + std::to_string(badLines - kProblemLinesShown) + " more problem lines skipped");
    std::string lines;
    for (const std::string &problem : problems)
        lines += problem + "\n";
    EXPECT_EQ(shown, lines);
}

TEST(DamagedFile, SettingsListTheFirstProblemLinesAndCountTheRest) {
    ScopedStationHome home;
    const std::string file = settings::SettingsFile().string();
    WriteFileBytes(file, "[uut]\nport = 7000\n" + Garbage() + "[time]\nscale = 0.5\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(settings::GetInt("uut.port", 1), 7000);
    EXPECT_EQ(settings::GetDouble("time.scale", 1.0), 0.5);
    const std::string shown = testing::internal::GetCapturedStderr();
    ExpectBoundedReport(settings::LoadProblems(), shown, file,
                        file + ":3: not a setting (no \"name = value\")", kBadLines);
}

TEST(DamagedFile, RegistryListsTheFirstProblemLinesCutAndCountsTheRest) {
    ScopedStationHome home;
    const std::string file = registry::RegistryFile().string();
    const std::string longLine(1000, 'x');
    WriteFileBytes(file, "[Software\\Maker]\n\"Good\"=\"1\"\n" + longLine + "\n" + Garbage() +
                             "[Software\\Maker\\Station]\n\"After\"=\"2\"\n");
    testing::internal::CaptureStderr();
    const std::vector<std::string> problems = registry::LoadProblems();
    const std::string shown = testing::internal::GetCapturedStderr();
    ExpectBoundedReport(problems, shown, file, file + ":3: bad value line: " + longLine.substr(0, 80) + "...",
                        kBadLines + 1);
    EXPECT_EQ(problems[1], file + ":4: bad value line: garbage line 0");
    std::string data;
    EXPECT_EQ(registry::GetStringValue("Software\\Maker", "Good", &data), 0);
    EXPECT_EQ(data, "1");
    EXPECT_EQ(registry::GetStringValue("Software\\Maker\\Station", "After", &data), 0);
    EXPECT_EQ(data, "2");
}

} // namespace
