/*
 * Picks a version word out of raw bytes by moving indexes over a view, so the input needs no
 * closing NUL.
 */
#include "fwdisk/readme_version.h"

#include <cctype>

namespace {
bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
} // namespace

std::string ReadmeVersion(std::string_view firstBytes) {
    std::string_view text = firstBytes.substr(0, firstBytes.find('\0'));
    // The V may stand inside a word: "FwV 2.31" gives "2.31", while "V2.31" with nothing after it
    // gives an empty string.
    size_t at = text.find('V');
    if (at == std::string_view::npos)
        return {};
    size_t firstEnd = at;
    while (firstEnd < text.size() && !IsBlank(text[firstEnd]))
        ++firstEnd;
    size_t second = firstEnd;
    while (second < text.size() && IsBlank(text[second]))
        ++second;
    size_t secondEnd = second;
    while (secondEnd < text.size() && !IsBlank(text[secondEnd]))
        ++secondEnd;
    if (secondEnd == second)
        return {};
    return std::string(text.substr(second, secondEnd - second));
}
