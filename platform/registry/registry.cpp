/*
 * Implements the key store by reading the whole file into a tree of keys for every call, with no
 * copy kept between calls. Queries go through Read, which loads the tree and looks up one key.
 * Changes go through Modify, which takes the file lock, loads, applies a callback and saves only
 * if the callback reports a change. A mutex serialises the threads of this process and also guards
 * the list of problems that each load rebuilds.
 */
#include "registry/registry.h"

#include "registry/store_format.h"
#include "settings/settings.h"
#include "toolbox/file_lock.h"
#include "toolbox/toolbox.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <unordered_set>

namespace registry {
namespace {

using detail::Key;

// Held by every caller of Load, because Load rewrites gProblems and adds to gPrinted.
std::mutex gMutex;
std::vector<std::string> gProblems;       // of the last read
// Grows over the life of the process, so a damaged line is printed once although each call reads
// the file again.
std::unordered_set<std::string> gPrinted; // problems already shown on standard error

// The store as on disk now. Returns 0, or -5001 when the file exists but cannot be read.
// damaged is set when lines had to be skipped.
int Load(Key &root, bool &damaged) {
    // The outputs are reset first, so a missing file gives an empty tree, no damage and no
    // problems left from an earlier read.
    root = Key{};
    damaged = false;
    gProblems.clear();
    std::filesystem::path path = RegistryFile();
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return 0;
    std::ifstream in(path, std::ios::binary);
    // The type is checked as well as the stream, because opening a directory for reading can
    // succeed on some systems.
    if (!std::filesystem::is_regular_file(path, error) || !in) {
        gProblems.push_back(path.string() + ": cannot be read");
        if (gPrinted.insert(gProblems.back()).second)
            std::cerr << gProblems.back() << '\n';
        // Returning an error here makes Modify stop before Save, so a file that could not be
        // opened is not replaced by an empty store.
        return kToolboxCouldNotOpenFileForReading;
    }
    std::ostringstream text;
    text << in.rdbuf();
    detail::ParseStore(text.str(), path.string(), root, gProblems);
    // Any problem counts as damage: the tree then lacks the skipped lines, and writing it back
    // would drop them from the file.
    damaged = !gProblems.empty();
    for (const std::string &problem : gProblems)
        if (gPrinted.insert(problem).second)
            std::cerr << problem << '\n';
    return in.bad() ? kToolboxErrorReadingFile : 0;
}

int Save(const Key &root, bool damaged) {
    std::filesystem::path path = RegistryFile();
    if (damaged) {
        // Keep the damaged file once, so that the skipped lines are not lost.
        std::string backup = path.string() + ".bad";
        // Reads the old bytes before the store is replaced. If the backup cannot be written, Save
        // returns that error and leaves the store file alone.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // An existing backup is kept, so later damage does not overwrite the first copy.
        if (!FileExists(backup.c_str(), nullptr))
            if (int status = WriteFileAtomically(backup.c_str(), bytes.str(), "registry$$"); status != 0)
                return status;
    }
    return WriteFileAtomically(path.c_str(), detail::FormatStore(root), "registry$$");
}

// The key at keyPath, or null; status tells why not.
Key *Find(Key &root, std::string_view keyPath, int &status) {
    // An empty path gives no parts, so the loop below does not run and the result is the root. The
    // pointer refers into root and is valid only while that tree lives unchanged.
    std::vector<std::string> parts;
    if (!detail::SplitKeyPath(keyPath, parts)) {
        status = kToolboxBadPathName;
        return nullptr;
    }
    Key *key = &root;
    for (const std::string &part : parts)
        if ((key = detail::FindChild(*key, part)) == nullptr) {
            status = kToolboxFileNotFound;
            return nullptr;
        }
    status = 0;
    return key;
}

// Runs change on the store as it is on disk now and writes the store when change returns
// 0 and says that it changed something, all under the store's file lock.
template <typename Change> int Modify(Change change) {
    // The mutex is taken before the file lock, and being declared first it is released last.
    std::lock_guard lock(gMutex);
    // Every program writing the store holds its lock from reading the store to writing it back,
    // so that no program's change is lost.
    FileLock fileLock;
    if (int status = LockForChange(fileLock, RegistryFile().string()); status != 0)
        return status;
    // The tree is local, so when change fails after altering part of it, nothing of that reaches
    // the disk.
    Key root;
    bool damaged = false;
    if (int status = Load(root, damaged); status != 0)
        return status;
    bool changed = false;
    // An unchanged store returns 0 here without being rewritten, which also leaves a damaged file
    // as it is.
    if (int status = change(root, changed); status != 0 || !changed)
        return status;
    return Save(root, damaged);
}

// Modify for one existing key: change sees the key at keyPath.
template <typename Change> int ModifyKey(std::string_view keyPath, Change change) {
    return Modify([&](Key &root, bool &changed) {
        int status = 0;
        Key *key = Find(root, keyPath, status);
        // A key that is not found passes its status out through Modify, which then skips the save.
        return key != nullptr ? change(*key, changed) : status;
    });
}

// Takes no file lock: writers rename a finished file over the old one, so a reader gets the whole
// old store or the whole new one. What query needs to keep must be copied out, since the tree is
// gone on return.
template <typename Query> int Read(std::string_view keyPath, Query query) {
    std::lock_guard lock(gMutex);
    Key root;
    bool damaged = false;
    if (int status = Load(root, damaged); status != 0)
        return status;
    int status = 0;
    Key *key = Find(root, keyPath, status);
    return key != nullptr ? query(*key) : status;
}

std::vector<Value>::iterator FindValue(Key &key, std::string_view name) {
    return std::find_if(key.values.begin(), key.values.end(),
                        [&](const Value &value) { return detail::SameName(value.name, name); });
}

} // namespace

std::filesystem::path RegistryFile() {
    return settings::HomeDir() / "registry.dat";
}

int CreateKey(std::string_view keyPath) {
    std::vector<std::string> parts;
    // The root cannot be created, so an empty path is refused. The check comes before any lock is
    // taken.
    if (!detail::SplitKeyPath(keyPath, parts) || parts.empty())
        return kToolboxBadPathName;
    return Modify([&](Key &root, bool &changed) {
        Key *key = &root;
        for (const std::string &part : parts) {
            Key *child = detail::FindChild(*key, part);
            if (child == nullptr) {
                // Set only when a part is missing, so creating an existing key writes nothing.
                changed = true;
                child = &detail::AddChild(*key, part);
            }
            key = child;
        }
        return 0;
    });
}

int KeyExists(std::string_view keyPath) {
    // The query's 1 differs from 0 and from the negative codes, so a bad path or an unreadable
    // store also answers 0.
    return Read(keyPath, [](Key &) { return 1; }) == 1 ? 1 : 0;
}

int DeleteSubkey(std::string_view keyPath, std::string_view subkey) {
    std::vector<std::string> parts;
    // Exactly one part is required, so neither an empty name nor a path such as "A\B" can be
    // deleted through its parent.
    if (!detail::SplitKeyPath(subkey, parts) || parts.size() != 1)
        return kToolboxBadPathName;
    return ModifyKey(keyPath, [&](Key &parent, bool &changed) {
        auto found = std::find_if(parent.children.begin(), parent.children.end(),
                                  [&](const Key &child) { return detail::SameName(child.name, subkey); });
        if (found == parent.children.end())
            return static_cast<int>(kToolboxFileNotFound);
        // Each child holds its own subtree, so erasing it removes everything below as well.
        parent.children.erase(found);
        changed = true;
        return 0;
    });
}

int SetStringValue(std::string_view keyPath, std::string_view name, std::string_view data) {
    return ModifyKey(keyPath, [&](Key &key, bool &changed) {
        // An existing value keeps its position and the letter case of its name; only the data is
        // replaced. Setting the same data again returns before changed is set and costs no write.
        auto value = FindValue(key, name);
        if (value == key.values.end())
            key.values.push_back({std::string(name), std::string(data)});
        else if (value->data != data)
            value->data = data;
        else
            return 0;
        changed = true;
        return 0;
    });
}

int GetStringValue(std::string_view keyPath, std::string_view name, std::string *data) {
    if (data == nullptr)
        return kToolboxNullPointer;
    return Read(keyPath, [&](Key &key) {
        auto value = FindValue(key, name);
        // The caller's string is untouched when the value is missing. The cast keeps both returns
        // of the lambda at type int, as its deduced return type requires.
        if (value == key.values.end())
            return static_cast<int>(kToolboxFileNotFound);
        *data = value->data;
        return 0;
    });
}

int DeleteValue(std::string_view keyPath, std::string_view name) {
    return ModifyKey(keyPath, [&](Key &key, bool &changed) {
        auto value = FindValue(key, name);
        if (value == key.values.end())
            return static_cast<int>(kToolboxFileNotFound);
        key.values.erase(value);
        changed = true;
        return 0;
    });
}

int EnumerateSubkeys(std::string_view keyPath, std::vector<std::string> *names) {
    if (names == nullptr)
        return kToolboxNullPointer;
    return Read(keyPath, [&](Key &key) {
        // Cleared only once the key is found, so a failed call leaves the caller's list as it was.
        names->clear();
        for (const Key &child : key.children)
            names->push_back(child.name);
        return 0;
    });
}

int EnumerateValues(std::string_view keyPath, std::vector<Value> *values) {
    if (values == nullptr)
        return kToolboxNullPointer;
    return Read(keyPath, [&](Key &key) {
        *values = key.values;
        return 0;
    });
}

int ReplaceKey(std::string_view keyPath, const std::vector<Value> &values) {
    std::vector<std::string> parts;
    // The root is refused, since replacing it would wipe the whole store.
    if (!detail::SplitKeyPath(keyPath, parts) || parts.empty())
        return kToolboxBadPathName;
    return Modify([&](Key &root, bool &changed) {
        Key *key = &root;
        for (const std::string &part : parts)
            key = &detail::AddChild(*key, part);
        // Emptying and refilling happen in one tree before one save, so other programs never see
        // the key empty or half filled.
        key->children.clear();
        key->values.clear();
        for (const Value &value : values) {
            // Names that differ only in case are merged: A=1, b=2, a=3 gives A=3, b=2, with the
            // first spelling and position and the last data.
            auto existing = FindValue(*key, value.name);
            if (existing != key->values.end())
                existing->data = value.data;
            else
                key->values.push_back(value);
        }
        // Set without comparing old and new contents, so this call rewrites the file even when the
        // values are the same.
        changed = true;
        return 0;
    });
}

std::vector<std::string> LoadProblems() {
    std::lock_guard lock(gMutex);
    Key root;
    bool damaged = false;
    // The status is not needed, because a file that cannot be opened also adds its own problem
    // line. The list is copied out while the mutex is still held.
    Load(root, damaged);
    return gProblems;
}

} // namespace registry
