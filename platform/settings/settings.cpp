/*
 * Answers setting lookups from a parsed copy of one text file and writes changes back to it. A
 * lookup takes gMutex, compares the file on disk with the copy, parses again when they differ, and
 * then searches the entries. A change also takes the file lock, forces a fresh read, edits a copy
 * of the lines, replaces the file and drops the parsed copy, so the next use reads what was
 * written. Problems are collected with the copy and printed once per process.
 */
#include "settings/settings.h"

#include "toolbox/file_lock.h"
#include "toolbox/problem_lines.h"
#include "toolbox/toolbox.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <pwd.h>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace settings {
namespace {

// One item, with its own copies of the text. The section is empty for items before the first
// header.
struct Entry {
    std::string section;
    std::string name;
    std::string value;
    std::size_t line; // index into Snapshot::lines
};

// Both line numbers start at the header, so a section without items takes its first one directly
// below it.
struct Section {
    std::string name;
    std::size_t headerLine;
    std::size_t lastLine; // last line that belongs to the section's items
};

// The settings file as last read, with what identifies that version on disk.
struct Snapshot {
    std::filesystem::path path;
    bool loaded = false;
    bool exists = false;
    bool unreadable = false; // exists but could not be read: never written over
    // Holds meaningful data only while exists is true.
    struct stat identity {};
    std::vector<std::string> lines;
    std::vector<Entry> entries;
    std::vector<Section> sections;
    std::vector<std::string> problems;
    std::unordered_set<std::string> known; // the problems, to report each once
    std::size_t problemLines = 0;          // lines of the file that are no setting
};

// Guards gSnapshot and gPrinted. It is not recursive, so code that holds it must not call
// GetString, GetInt, GetDouble, StationRoot or LoadProblems, which take it themselves.
std::mutex gMutex;
Snapshot gSnapshot;
// Lives longer than any snapshot: a reload empties Snapshot::known, and without this set the same
// message would be printed again after each change of the file.
std::unordered_set<std::string> gPrinted; // problems already shown on standard error

constexpr std::string_view kWhite = " \t\r\n\f\v";

// The result is a view into text and lives only as long as it does.
std::string_view Trim(std::string_view text) {
    std::size_t first = text.find_first_not_of(kWhite);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kWhite) - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || strncasecmp(a.data(), b.data(), a.size()) == 0);
}

// Only the first point splits: "a.b.c" is item "b.c" of section "a". Without a point the section
// is empty, which matches items before the first header. Both results are views into key.
void SplitKey(std::string_view key, std::string_view &section, std::string_view &name) {
    std::size_t point = key.find('.');
    section = point == std::string_view::npos ? std::string_view{} : Trim(key.substr(0, point));
    name = Trim(point == std::string_view::npos ? key : key.substr(point + 1));
}

// Reports a problem by file, line number and what is wrong. The line itself is never
// shown: it may hold a password, and bytes that a terminal would take as commands.
void Report(Snapshot &snapshot, std::size_t line, std::string_view problem) {
    std::string message = snapshot.path.string();
    if (line > 0)
        message += ":" + std::to_string(line);
    message += ": ";
    message += problem;
    // The message includes the path and line number, so the same fault on another line counts as a
    // new problem.
    if (!snapshot.known.insert(message).second)
        return;
    snapshot.problems.push_back(message);
    if (gPrinted.insert(message).second)
        std::cerr << message << '\n';
}

// A line that is skipped: reported while few were, else only counted (see Load).
void ReportLine(Snapshot &snapshot, std::size_t index, std::string_view problem) {
    if (++snapshot.problemLines <= kProblemLinesShown)
        Report(snapshot, index + 1, problem);
}

void ParseLine(Snapshot &snapshot, std::size_t index, std::string &currentSection) {
    std::string_view line = Trim(snapshot.lines[index]);
    if (line.empty() || line.front() == ';' || line.front() == '#')
        return;
    if (line.front() == '[') {
        std::string_view name = line.size() >= 2 && line.back() == ']' ? Trim(line.substr(1, line.size() - 2))
                                                                       : std::string_view{};
        if (name.empty()) {
            ReportLine(snapshot, index, "bad section line");
            return;
        }
        currentSection = name;
        snapshot.sections.push_back({currentSection, index, index});
        return;
    }
    // The first equals sign splits the line, so a value may contain more: "a = b=c" gives "b=c".
    std::size_t equals = line.find('=');
    std::string_view name =
        equals == std::string_view::npos ? std::string_view{} : Trim(line.substr(0, equals));
    if (name.empty()) {
        ReportLine(snapshot, index,
                   equals == std::string_view::npos ? "not a setting (no \"name = value\")"
                                                    : "not a setting (no name before \"=\")");
        return;
    }
    std::string_view value = Trim(line.substr(equals + 1));
    // Takes off one outer pair and handles no escapes inside. The size test keeps a lone quote
    // from counting as both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    snapshot.entries.push_back({currentSection, std::string(name), std::string(value), index});
    // Moves the end of the section down to this item. Blank lines and comments after the last item
    // are not counted, so a new item goes in above them.
    if (!snapshot.sections.empty() && SameName(snapshot.sections.back().name, currentSection))
        snapshot.sections.back().lastLine = index;
}

// A null identity means the file was not found, and the snapshot stays empty so that lookups give
// their fallbacks. The identity was taken before reading, so a change made in between shows as a
// difference at the next check.
void Load(Snapshot &snapshot, const std::filesystem::path &path, const struct stat *identity) {
    snapshot = Snapshot{};
    snapshot.path = path;
    snapshot.loaded = true;
    if (identity == nullptr)
        return;
    snapshot.exists = true;
    snapshot.identity = *identity;
    std::ifstream in(path, std::ios::binary);
    // Opening a directory as a stream can succeed, so the file type is tested too.
    if (!S_ISREG(identity->st_mode) || !in) {
        snapshot.unreadable = true;
        Report(snapshot, 0, "cannot be read, using defaults");
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        snapshot.lines.push_back(line);
    }
    // Starts empty, so items above the first header belong to no section.
    std::string currentSection;
    for (std::size_t index = 0; index < snapshot.lines.size(); ++index)
        ParseLine(snapshot, index, currentSection);
    if (snapshot.problemLines > kProblemLinesShown)
        Report(snapshot, 0, SkippedProblemLines(snapshot.problemLines - kProblemLinesShown));
}

// Replacing the file by a rename gives another inode, while an edit in place shows in the size or
// in the modification time, compared down to nanoseconds.
bool SameVersion(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The current file, read again when it changed on disk. Caller holds gMutex.
Snapshot &Current() {
    std::filesystem::path path = SettingsFile();
    struct stat identity {};
    bool exists = stat(path.c_str(), &identity) == 0;
    // A file that appears, vanishes or gets another path, as when the environment changes, also
    // causes a new read. A reload invalidates every Entry pointer taken before.
    if (!gSnapshot.loaded || gSnapshot.path != path || gSnapshot.exists != exists ||
        (exists && !SameVersion(identity, gSnapshot.identity)))
        Load(gSnapshot, path, exists ? &identity : nullptr);
    return gSnapshot;
}

// The first match wins when an item is repeated, and sections that share a name are searched as
// one. The pointer is good until the snapshot is loaded again.
const Entry *Find(const Snapshot &snapshot, std::string_view key) {
    std::string_view section, name;
    SplitKey(key, section, name);
    for (const Entry &entry : snapshot.entries)
        if (SameName(entry.section, section) && SameName(entry.name, name))
            return &entry;
    return nullptr;
}

// from_chars ignores the locale but accepts no leading plus sign, so that is removed first. The
// end must be reached: "12abc" reads as 12 but stops early and is refused, as is a number out of
// range.
template <typename Number> bool ParseNumber(std::string_view text, Number &number) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc{} && end == text.data() + text.size();
}

template <typename Number> Number GetNumber(std::string_view key, Number fallback) {
    std::lock_guard lock(gMutex);
    Snapshot &snapshot = Current();
    const Entry *entry = Find(snapshot, key);
    if (entry == nullptr)
        return fallback;
    Number number{};
    if (ParseNumber(entry->value, number))
        return number;
    // Names the key but not the value, in line with the rule that no text of the file is shown.
    Report(snapshot, entry->line + 1, "not a number for " + std::string(key));
    return fallback;
}

// Quotes a value that ParseLine would otherwise change by trimming blanks or removing its own
// outer quotes. A value "a" that includes its quotes is written as ""a"", and reading takes off
// only the outer pair. An empty value is quoted too.
std::string FormatValue(std::string_view value) {
    bool quote = value.empty() || Trim(value).size() != value.size() ||
                 (value.size() >= 2 && value.front() == '"' && value.back() == '"');
    return quote ? "\"" + std::string(value) + "\"" : std::string(value);
}

// Where a new item line of section goes, or npos when the section is absent.
std::size_t InsertionLine(const Snapshot &snapshot, std::string_view section) {
    // An item without a section must stand above the first header, or it would be read as part of
    // that section.
    if (section.empty())
        return snapshot.sections.empty() ? snapshot.lines.size() : snapshot.sections.front().headerLine;
    for (const Section &candidate : snapshot.sections)
        if (SameName(candidate.name, section))
            return candidate.lastLine + 1;
    return std::string::npos;
}

// Writes the shortest text that reads back as the same double, so 0.1 stays "0.1". to_chars adds
// no terminator, so the length comes from result.ptr.
std::string FormatDouble(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

// An empty variable counts as unset. Without HOME the password database is asked, and the current
// folder is the last resort. The result can change between calls, as the environment is read each
// time.
std::filesystem::path HomeDir() {
    if (const char *home = std::getenv("CALSTATION_HOME"); home != nullptr && *home != '\0')
        return home;
    const char *userHome = std::getenv("HOME");
    if (userHome == nullptr || *userHome == '\0') {
        const passwd *entry = getpwuid(getuid());
        userHome = entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : ".";
    }
    return std::filesystem::path(userHome) / ".config" / "calstation";
}

std::filesystem::path SettingsFile() {
    return HomeDir() / "station.ini";
}

std::filesystem::path StationRoot() {
    const std::string root = GetString("paths.station_root", "");
    return root.empty() ? HomeDir() : std::filesystem::path(root);
}

// Returns a copy made under the lock, since another thread may reload the entries afterwards. An
// item that is present but empty gives an empty string, not the fallback.
std::string GetString(std::string_view key, std::string_view fallback) {
    std::lock_guard lock(gMutex);
    const Entry *entry = Find(Current(), key);
    return entry != nullptr ? entry->value : std::string(fallback);
}

long GetInt(std::string_view key, long fallback) {
    return GetNumber<long>(key, fallback);
}

double GetDouble(std::string_view key, double fallback) {
    return GetNumber<double>(key, fallback);
}

bool Set(std::string_view key, std::string_view value) {
    std::string_view section, name;
    SplitKey(key, section, name);
    // A line break would split the item into two lines on the next read. The explicit length 3 is
    // needed because the NUL would otherwise end the set of characters.
    if (name.empty() || value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return false;
    std::lock_guard lock(gMutex);
    // Read, change and write under the file's lock, which every program writing the settings
    // takes: a setting another program wrote meanwhile is kept.
    FileLock fileLock;
    if (LockForChange(fileLock, SettingsFile().string()) != 0)
        return false;
    // Must follow the file lock, or another program could still write after the read. Forcing the
    // read also covers a change that SameVersion cannot see, of equal size and time.
    gSnapshot.loaded = false; // the file as it is on disk now
    Snapshot &snapshot = Current();
    // Its lines are unknown here, so writing would replace the whole content with the one new
    // item.
    if (snapshot.unreadable) {
        std::cerr << snapshot.path.string() << ": cannot be read, so it is not changed\n";
        return false;
    }
    std::vector<std::string> lines = snapshot.lines;
    std::string itemLine = std::string(name) + " = " + FormatValue(value);
    // Finds the same entry that lookups use, so with duplicates the first is rewritten and the new
    // value takes effect.
    if (const Entry *entry = Find(snapshot, key)) {
        lines[entry->line] = itemLine;
    } else if (std::size_t at = InsertionLine(snapshot, section); at != std::string::npos) {
        lines.insert(lines.begin() + static_cast<long>(at), itemLine);
    } else {
        // Sets the new section off with a blank line, unless the file is empty or already ends in
        // one.
        if (!lines.empty() && !Trim(lines.back()).empty())
            lines.emplace_back();
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(itemLine);
    }
    std::string bytes;
    for (const std::string &line : lines)
        bytes += line + "\n";
    // The file holds the database connection and its password: only its owner reads a new
    // one, and a mode the administrator set stays.
    int status = WriteFileAtomically(snapshot.path.c_str(), bytes, "station$$", 0600);
    snapshot.loaded = false; // read back on next use
    if (status != 0) {
        std::cerr << snapshot.path.string() << ": cannot be written: " << GetGeneralErrorString(status)
                  << '\n';
        return false;
    }
    return true;
}

// A string_view must not be built from a null pointer, so null is stored as an empty value.
bool Set(std::string_view key, const char *value) {
    return Set(key, std::string_view(value ? value : ""));
}

bool Set(std::string_view key, long value) {
    return Set(key, std::string_view(std::to_string(value)));
}

// Without this overload an int would convert equally well to long and to double, and the call
// would be ambiguous.
bool Set(std::string_view key, int value) {
    return Set(key, static_cast<long>(value));
}

bool Set(std::string_view key, double value) {
    return Set(key, std::string_view(FormatDouble(value)));
}

// Besides skipped lines, the list holds failed number lookups since the last load.
std::vector<std::string> LoadProblems() {
    std::lock_guard lock(gMutex);
    return Current().problems;
}

} // namespace settings
