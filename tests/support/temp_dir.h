#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with its contents
// when the object goes out of scope.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return path_; }
    std::string file(const std::string &name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// Points CALSTATION_HOME at a fresh temporary folder for the lifetime of the object,
// so settings and registry files never touch the user's real configuration.
class ScopedStationHome {
  public:
    ScopedStationHome();
    ~ScopedStationHome();
    const std::filesystem::path &path() const { return dir_.path(); }

  private:
    TempDir dir_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// Whole contents of a file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string &path);
void WriteFileBytes(const std::string &path, const std::string &bytes);

// Folder of the source tree and of the build tree, as set by CTest.
std::string SourceDir();
std::string BuildDir();
// Where a test saves a picture for a person to look at: <build>/screenshots/<name>, the folder made.
std::string ScreenshotPath(const std::string &name);

} // namespace testsupport
