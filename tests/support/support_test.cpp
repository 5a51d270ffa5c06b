/*
 * Checks that the redirected station home lives exactly as long as its scope, and that file bytes
 * round-trip unchanged.
 */
#include "temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

TEST(TestSupport, StationHomeIsTemporaryAndRemoved) {
    std::filesystem::path home;
    {
        testsupport::ScopedStationHome scoped;
        home = scoped.path();
        ASSERT_STREQ(std::getenv("CALSTATION_HOME"), home.c_str());
        // The CRLF would expose newline translation.
        testsupport::WriteFileBytes((home / "x").string(), "a\r\nb");
        EXPECT_EQ(testsupport::ReadFileBytes((home / "x").string()), "a\r\nb");
    }
    EXPECT_FALSE(std::filesystem::exists(home));
}
