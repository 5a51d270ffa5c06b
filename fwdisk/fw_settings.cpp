/*
 * Looks up single settings in an ini-style text file that is read and parsed anew at each
 * GetSetting call, so an edit takes effect at the next lookup. ConfigFolder picks the folder,
 * SettingsFile adds the file name, and ParseSettings turns the text into a flat map that
 * GetSetting searches with a lower-cased key. FloppyDrive and TextViewer are such lookups with
 * their own defaults.
 */
#include "fwdisk/fw_settings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fwdisk {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view text) {
    const char *blanks = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace

std::filesystem::path ConfigFolder() {
    if (const char *home = std::getenv("CALSTATION_HOME"); home != nullptr && *home != '\0')
        return home;
    const char *user = std::getenv("HOME");
    return std::filesystem::path(user != nullptr ? user : ".") / ".config" / "calstation";
}

std::filesystem::path SettingsFile() {
    return ConfigFolder() / "firmwaredisk.ini";
}

std::map<std::string, std::string> ParseSettings(std::string_view text) {
    std::map<std::string, std::string> values;
    std::string section;
    while (!text.empty()) {
        size_t end = text.find('\n');
        // On a last line without a newline, end is npos and substr takes the rest. Trim also
        // removes the carriage return of a CRLF line.
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // A header without its closing bracket is skipped and leaves the preceding section in
            // force.
            if (line.back() == ']')
                section = Lower(Trim(line.substr(1, line.size() - 2)));
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string name = Lower(Trim(line.substr(0, equals)));
        std::string_view value = Trim(line.substr(equals + 1));
        // The length test keeps a lone quote from counting as both ends, which would make size() -
        // 2 wrap around.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (name.empty())
            continue;
        // A repeated key overwrites the earlier value. Items ahead of the first section keep their
        // bare name.
        values[section.empty() ? name : section + "." + name] = std::string(value);
    }
    return values;
}

std::string GetSetting(std::string_view key, std::string_view fallback) {
    std::ifstream in(SettingsFile(), std::ios::binary);
    if (!in)
        return std::string(fallback);
    std::ostringstream text;
    text << in.rdbuf();
    auto values = ParseSettings(text.str());
    auto found = values.find(Lower(key));
    // A key that is present with no value gives an empty string, not the fallback.
    return found == values.end() ? std::string(fallback) : found->second;
}

std::string FloppyDrive() {
    return GetSetting(kFloppyDriveKey, (ConfigFolder() / kDefaultFloppyImage).string());
}

std::string TextViewer() {
    return GetSetting(kTextViewerKey, kDefaultTextViewer);
}

} // namespace fwdisk
