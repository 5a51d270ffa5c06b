// INI objects to and from the per-user registry store: one subkey per section, one string
// value per item (the stored raw value).
#include "ini_internal.h"
#include "registry/registry.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace ini;

namespace {

// The store is per user: the current user's keys lie at its root, the other roots under
// top-level keys of their own. Empty when rootKey names no root.
std::string RootedPath(int rootKey, const char *subkeyPath) {
    static const char *const kRoots[] = {"HKEY_CLASSES_ROOT", "", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
    std::string root = kRoots[rootKey];
    if (root.empty())
        return subkeyPath;
    return *subkeyPath ? root + "\\" + subkeyPath : root;
}

int CheckArguments(IniText object, int rootKey, const char *subkeyPath) {
    if (Ini_LegacyProfile())
        return INI_ERR_NOT_AVAILABLE;
    if (!object || !subkeyPath)
        return INI_ERR_NULL_ARGUMENT;
    if (rootKey < INI_ROOT_CLASSES_ROOT || rootKey > INI_ROOT_USERS)
        return INI_ERR_NOT_FOUND;
    return 0;
}

int WriteError(int code) {
    return code == INI_ERR_PERMISSION_DENIED || code == INI_ERR_OUT_OF_MEMORY ? code : INI_ERR_REGISTRY_WRITE;
}

struct SectionValues {
    std::string name;
    std::vector<registry::Value> values;
};

// Sections of one name (letter case ignored) share one subkey; a later item of a name already
// set replaces its data in place, as setting a value again would.
std::vector<SectionValues> CollectSections(const IniTextStruct *object) {
    std::vector<SectionValues> sections;
    for (const auto &section : object->sections) {
        auto target = std::find_if(sections.begin(), sections.end(), [&](const SectionValues &s) {
            return CompareNames(s.name, section->name) == 0;
        });
        if (target == sections.end())
            target = sections.insert(sections.end(), SectionValues{section->name, {}});
        for (const auto &item : section->items) {
            auto value =
                std::find_if(target->values.begin(), target->values.end(),
                             [&](const registry::Value &v) { return CompareNames(v.name, item->tag) == 0; });
            if (value == target->values.end())
                target->values.push_back({std::string(item->tag), item->value});
            else
                value->data = item->value;
        }
    }
    return sections;
}

} // namespace

extern "C" {

// The new content is written before anything old is removed: each section's subkey is replaced
// in one step, then the subkeys that are no section of the object are deleted. Values held
// directly by the key stay.
int Ini_WriteToRegistry(IniText object, int rootKey, const char *subkeyPath) {
    if (int status = CheckArguments(object, rootKey, subkeyPath); status != 0)
        return status;
    return Guarded([&]() -> int {
        std::string key = RootedPath(rootKey, subkeyPath);
        if (int status = registry::CreateKey(key); status != 0)
            return WriteError(status);
        std::vector<SectionValues> sections = CollectSections(object);
        for (const SectionValues &section : sections) {
            if (int status = registry::ReplaceKey(key + "\\" + section.name, section.values); status != 0)
                return WriteError(status);
        }
        std::vector<std::string> existing;
        if (int status = registry::EnumerateSubkeys(key, &existing); status != 0)
            return WriteError(status);
        for (const std::string &name : existing) {
            bool keep = std::any_of(sections.begin(), sections.end(),
                                    [&](const SectionValues &s) { return CompareNames(s.name, name) == 0; });
            if (!keep) {
                if (int status = registry::DeleteSubkey(key, name); status != 0)
                    return WriteError(status);
            }
        }
        return 0;
    });
}

// Every value of every subkey is put as a raw string; what was read before a failure stays.
int Ini_ReadFromRegistry(IniText object, int rootKey, const char *subkeyPath) {
    if (int status = CheckArguments(object, rootKey, subkeyPath); status != 0)
        return status;
    return Guarded([&]() -> int {
        std::string key = RootedPath(rootKey, subkeyPath);
        if (!registry::KeyExists(key))
            return INI_ERR_NOT_FOUND;
        std::vector<std::string> subkeys;
        int status = registry::EnumerateSubkeys(key, &subkeys);
        if (status != 0)
            return status == INI_ERR_OPEN_FOR_READING ? status : INI_ERR_READING_FILE;
        for (const std::string &subkey : subkeys) {
            std::vector<registry::Value> values;
            if (registry::EnumerateValues(key + "\\" + subkey, &values) != 0)
                return INI_ERR_READING_FILE;
            for (registry::Value &value : values) {
                status = PutValue(object, subkey.c_str(), value.name.c_str(), std::move(value.data), 1);
                if (status < 0)
                    return status;
            }
        }
        return 0;
    });
}

} // extern "C"
