/*
 * Gives tests a throwaway folder, a redirected CALSTATION_HOME and byte-exact file access.
 * ScopedStationHome owns a TempDir, so the folder exists before the variable is set and is deleted
 * only after the destructor body has restored the variable. The environment is process-wide, so
 * nested scopes must end in reverse order.
 */
#include "temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "calstation-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Make read-only leftovers of a test removable again.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    // The error_code overload reports a failed removal through ec instead of throwing out of the
    // destructor.
    std::filesystem::remove_all(path_, ec);
}

ScopedStationHome::ScopedStationHome() {
    if (const char *old = std::getenv("CALSTATION_HOME")) {
        // Copied because the setenv below may invalidate the pointer from getenv.
        previous_ = old;
        // Tells a variable set to empty from one not set at all.
        hadPrevious_ = true;
    }
    setenv("CALSTATION_HOME", dir_.path().c_str(), 1);
}

ScopedStationHome::~ScopedStationHome() {
    if (hadPrevious_)
        setenv("CALSTATION_HOME", previous_.c_str(), 1);
    else
        unsetenv("CALSTATION_HOME");
}

std::string ReadFileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The environment wins; the folders this build was configured with are the fallback
// (CTest passes only the first variable of a test's ENVIRONMENT list through gtest discovery).
std::string SourceDir() {
    const char *dir = std::getenv("CALSTATION_SOURCE_DIR");
    return dir ? dir : CALSTATION_DEFAULT_SOURCE_DIR;
}

std::string BuildDir() {
    const char *dir = std::getenv("CALSTATION_BUILD_DIR");
    return dir ? dir : CALSTATION_DEFAULT_BUILD_DIR;
}

std::string ScreenshotPath(const std::string &name) {
    std::filesystem::path folder = std::filesystem::path(BuildDir()) / "screenshots";
    std::error_code ignored;
    // An existing folder is no error, and the path is returned even if creation fails.
    std::filesystem::create_directories(folder, ignored);
    return (folder / name).string();
}

} // namespace testsupport
