// Short forms of paths for menu labels: "C:\...\folder\file.seq" or "C:\...\first part of na...".
#include "menu_list.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr size_t kMaxPathChars = 259; // longer paths are taken up to this length

// Both separators count: the station's paths are Windows-style or, on this platform, POSIX ones.
constexpr const char *kSeparators = "\\/";

std::string Shorten(std::string path, size_t maxLen) {
    if (path.empty())
        return path;
    // A drive letter is shown upper case; a file name keeps its own case ("demo.squ").
    if (path[0] >= 'a' && path[0] <= 'z' && path.size() > 1 && path[1] == ':')
        path[0] = static_cast<char>(path[0] - 'a' + 'A');
    if (path.size() <= maxLen)
        return path;
    size_t lastSeparator = path.find_last_of(kSeparators);
    std::string_view fileName(path);
    char separator = '\\';
    if (lastSeparator != std::string::npos) {
        fileName.remove_prefix(lastSeparator + 1);
        separator = path[lastSeparator];
    }
    std::string head = path.substr(0, 3) + "...";
    if (fileName.size() > maxLen - 7)
        return head + separator + std::string(fileName.substr(0, maxLen - 10)) + "...";
    size_t from = path.size() - maxLen + 6;
    size_t tail = path.find_first_of(kSeparators, from);
    if (tail == std::string::npos)
        tail = from;
    return (head + path.substr(tail)).substr(0, maxLen);
}

} // namespace

extern "C" char *TX_MakeShortFileName(char *dest, const char *path, int maxLen) {
    static char buffer[kMaxPathChars + 1];
    if (path == nullptr || maxLen <= 10)
        return nullptr;
    std::string shortened =
        Shorten(std::string(path, strnlen(path, kMaxPathChars)), static_cast<size_t>(maxLen));
    char *out = dest ? dest : buffer;
    std::memcpy(out, shortened.c_str(), shortened.size() + 1);
    return out;
}
