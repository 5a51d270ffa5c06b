#pragma once
// The per-user key store that stands in for the registry: one text file
// "registry.dat" in the station's config folder (settings::HomeDir()).
//
// Key paths name keys below the user's root, their parts separated by '\'
// ("Software\Maker\Station\FILE MenuList"); the empty path is the root itself. Key
// and value names compare without regard to letter case and keep the case they were
// created with. Subkeys enumerate in name order (letter case ignored), values in the
// order they were first set: the same order every time. Values are strings (any
// bytes). Every change rewrites the file atomically (temporary file created
// exclusively, flushed to disk, renamed over the old file).
//
// The programs of the station share the file: each change holds the file lock of the
// store (toolbox/file_lock.h) while it reads the file as it is on disk, applies the
// change and writes the file back, so that a change that returned 0 is never lost to
// another program's write.
//
// Functions return 0 or a negative toolbox code: -94 key or value not found, -100 a
// bad key name (empty part, control character), -65 a null output, -5001 a store file
// that exists but cannot be read (nothing is written over it), -98 when another program
// held the lock for kFileLockWaitMilliseconds (nothing is written), or the code of a
// failed write. A missing file is an empty store. A line of the file that cannot be
// read is reported with the file name and line number (on standard error and by
// LoadProblems(); after kProblemLinesShown such lines one message counts the rest) and
// skipped; the damaged file is kept as "registry.dat.bad" before it is first rewritten.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace registry {

struct Value {
    std::string name;
    std::string data;
    bool operator==(const Value &) const = default;
};

// settings::HomeDir() / "registry.dat".
std::filesystem::path RegistryFile();

// Creates the key and any missing key on its path; an existing key is fine.
int CreateKey(std::string_view keyPath);
// 1 when the key exists, else 0 (the root always exists).
int KeyExists(std::string_view keyPath);
// Deletes subkey of keyPath with everything below it.
int DeleteSubkey(std::string_view keyPath, std::string_view subkey);
// Sets a string value of an existing key (a new value goes after the others).
int SetStringValue(std::string_view keyPath, std::string_view name, std::string_view data);
int GetStringValue(std::string_view keyPath, std::string_view name, std::string *data);
int DeleteValue(std::string_view keyPath, std::string_view name);
// Names of the key's direct subkeys, in name order.
int EnumerateSubkeys(std::string_view keyPath, std::vector<std::string> *names);
// The key's values in the order they were first set.
int EnumerateValues(std::string_view keyPath, std::vector<Value> *values);
// Deletes the key with everything below it, creates it again and gives it exactly
// these values, in one write.
int ReplaceKey(std::string_view keyPath, const std::vector<Value> &values);

// Problems found in the store file when it was last read: "<file>:<line>: <problem>: <text>",
// the line's bytes outside printable ASCII written as \xHH.
std::vector<std::string> LoadProblems();

} // namespace registry
