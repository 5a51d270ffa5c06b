#pragma once
// Station settings: one INI-like file "station.ini" in the station's config folder.
//
//   ; comment (also #)
//   [uut]
//   address = 127.0.0.1
//   port = 5025
//
// A key "group.name" is item "name" of section "[group]"; a key without a point is an
// item before the first section. Names compare without regard to letter case. A value
// may be written in double quotes to keep blanks at its ends. Numbers are read and
// written in the C locale whatever the user's locale is.
//
// A missing or unreadable file gives the callers' defaults. A line that is neither a
// comment, a section nor "name = value" is reported with the file name, its line number
// and what is wrong (once, on standard error, and through LoadProblems()) and otherwise
// ignored; no text of the file is ever shown, as a line may hold a password. After
// kProblemLinesShown such lines (toolbox/problem_lines.h) one last message counts the rest.
//
// The programs of the station share the file: Set holds the file lock of the settings
// (toolbox/file_lock.h) while it reads the file as it is on disk, changes it and writes it
// back, so that a setting another program wrote meanwhile is kept.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// CALSTATION_HOME when set and not empty, else ~/.config/calstation.
std::filesystem::path HomeDir();
// HomeDir() / "station.ini".
std::filesystem::path SettingsFile();
// Root under which the station keeps the files the original drive paths named ("C:\ATE\Load.seq"
// becomes StationRoot() / "ATE/Load.seq"): the setting "paths.station_root", else HomeDir().
std::filesystem::path StationRoot();

std::string GetString(std::string_view key, std::string_view fallback);
// The value when it is a whole decimal integer in range, else fallback (a value that
// is present but not a number is reported).
long GetInt(std::string_view key, long fallback);
// The value when it is a whole decimal floating-point number, else fallback.
double GetDouble(std::string_view key, double fallback);

// Stores a value, keeping every other line of the file as it is; the file is replaced
// atomically and the folder is created when missing. Returns false when the key is
// empty, the value holds a line break, another program held the file's lock for
// kFileLockWaitMilliseconds, or the file cannot be written (both reported).
bool Set(std::string_view key, std::string_view value);
bool Set(std::string_view key, const char *value);
bool Set(std::string_view key, long value);
bool Set(std::string_view key, int value);
bool Set(std::string_view key, double value);

// Messages about the settings file as last read: "<file>:<line>: <problem>".
std::vector<std::string> LoadProblems();

} // namespace settings
