// Outside programs started with an argument list and waited for.
#include "util/run_program.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

namespace {

TEST(RunProgram, PassesArgumentsUntouchedAndGivesTheExitStatus) {
    testsupport::TempDir dir;
    // The name holds a space, a semicolon, a command substitution and both kinds of quotes. A
    // shell reading it would split it or create the file "x".
    const std::string odd = dir.file("a b;$(touch x)'\"");
    int status = -5;
    // After the script text, "sh" becomes $0 and the odd name becomes $1, which serves as both the
    // file name and its content.
    ASSERT_EQ(
        RunProgram("sh", {"-c", "printf %s \"$1\" > \"$1\"; exit 3", "sh", odd}, 10.0, &status, nullptr), 0);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(testsupport::ReadFileBytes(odd), odd); // one argument, no shell of our own in between
    EXPECT_FALSE(std::filesystem::exists(dir.file("x")));
    ASSERT_EQ(RunProgram("true", {}, 10.0, &status, nullptr), 0);
    EXPECT_EQ(status, 0);
}

TEST(RunProgram, AProgramThatCannotStartOrDoesNotEndIsReported) {
    std::string cause;
    int status = 0;
    EXPECT_EQ(RunProgram("/no/such/program", {}, 10.0, &status, &cause), -ENOENT);
    EXPECT_NE(cause.find("/no/such/program"), std::string::npos);
    const auto start = std::chrono::steady_clock::now();
    // The program would run for 30 s but may take only 0.3 s. The 5 s bound below shows that the
    // call does not wait for its natural end.
    EXPECT_EQ(RunProgram("sleep", {"30"}, 0.3, &status, &cause), -ETIMEDOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(cause.find("stopped"), std::string::npos);
}

} // namespace
