/*
 * Wraps the clock, sleep and file calls of the system for the station program. Waits end in one
 * sleep routine, with the scale applied before it, and the date and time texts share one
 * formatter. File routines turn errno values and error_code objects into toolbox codes, and base
 * names are cut with the same path splitter that callers use.
 */
#include "util/utility.h"

#include "settings/settings.h"
#include "toolbox/toolbox.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Set when the statics of this unit are initialised, and unaffected by later changes of the wall
// clock.
const auto kProgramStart = std::chrono::steady_clock::now();

std::string FormatNow(const char *format) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

// Only values of the generic and system categories are treated as errno numbers; a value of
// another category would be misread, so it becomes a plain I/O error.
int CodeOf(const std::error_code &error) {
    return error.category() == std::generic_category() || error.category() == std::system_category()
               ? ToolboxErrorFromErrno(error.value())
               : kToolboxIOError;
}

} // namespace

double TimeScale() {
    double scale = settings::GetDouble(kTimeScaleKey, kDefaultTimeScale);
    return std::isfinite(scale) && scale >= 0.0 ? scale : kDefaultTimeScale;
}

void DelayUnscaled(double seconds) {
    // Written as a negated comparison so that NaN, which fails every ordering test, also returns
    // here.
    if (!(seconds > 0.0))
        return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void Delay(double seconds) {
    if (!(seconds > 0.0))
        return;
    DelayUnscaled(seconds * TimeScale());
}

double Timer() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - kProgramStart).count();
}

std::string DateStr() {
    return FormatNow("%m-%d-%Y");
}

std::string TimeStr() {
    return FormatNow("%H:%M:%S");
}

std::string GetProjectDir() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Falls back to the working directory when the link cannot be read; should that fail too, the
    // result is empty.
    if (error)
        return std::filesystem::current_path(error).string();
    return program.parent_path().string();
}

int InStandaloneExecutable() {
    return 1;
}

void SplitPath(const std::string &path, std::string *folder, std::string *fileName, std::string *extension) {
    std::size_t slash = path.find_last_of("/\\");
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t point = path.find_last_of('.');
    // A point before the file name belongs to a folder: in "a.b/c" the name starts at 4 and the
    // point is at 1, so the extension is empty.
    std::size_t extStart = point == std::string::npos || point < nameStart ? path.size() : point;
    if (folder != nullptr)
        *folder = path.substr(0, nameStart);
    if (fileName != nullptr)
        *fileName = path.substr(nameStart);
    if (extension != nullptr)
        *extension = path.substr(extStart);
}

std::string MakePathname(const std::string &folder, const std::string &fileName) {
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\')
        return folder + fileName;
    return folder + "/" + fileName;
}

std::string BaseFileName(const std::string &path) {
    std::string fileName, extension;
    SplitPath(path, nullptr, &fileName, &extension);
    // The extension is a suffix of the file name, so the subtraction cannot wrap; "a.tar.gz" gives
    // "a.tar" and ".obj" gives an empty name.
    return fileName.substr(0, fileName.size() - extension.size());
}

int CopyFile(const std::string &source, const std::string &target) {
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return FileExists(source.c_str(), nullptr) ? kToolboxAccessDenied : kToolboxFileNotFound;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty source sets the fail bit of bytes, not the bad bit of in, so it is copied as an
    // empty file.
    if (in.bad())
        return kToolboxIOError;
    return WriteFileAtomically(target.c_str(), bytes.str(), "copy$$");
}

int DeleteFile(const std::string &path) {
    return unlink(path.c_str()) == 0 ? 0 : ToolboxErrorFromErrno(errno);
}

int RenameFile(const std::string &source, const std::string &target) {
    return std::rename(source.c_str(), target.c_str()) == 0 ? 0 : ToolboxErrorFromErrno(errno);
}

int MakeDir(const std::string &path) {
    std::error_code error;
    // exists() is also true for ordinary files; those are refused before any folder is created.
    if (std::filesystem::exists(path, error) && !DirExists(path))
        return kToolboxFileExists;
    std::filesystem::create_directories(path, error);
    if (error)
        return CodeOf(error);
    return DirExists(path) ? 0 : kToolboxFileExists;
}

int DirExists(const std::string &path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0;
}

int GetFileSize(const std::string &path, long *size) {
    if (size == nullptr)
        return kToolboxNullPointer;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return ToolboxErrorFromErrno(errno);
    *size = static_cast<long>(info.st_size);
    return 0;
}
