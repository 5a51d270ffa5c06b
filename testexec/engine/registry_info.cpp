// INI objects to and from the current user's registry key: one subkey per section, one string
// value per item. Unlike Ini_WriteToRegistry, writing keeps the subkeys that are no section of
// the object, so that settings of other parts of the program survive.
#include "menu_list.h"
#include "registry/registry.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string>
#include <vector>

namespace {

bool SameName(const std::string &a, const std::string &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The items of a section as registry values (the stored raw values).
std::vector<registry::Value> SectionValues(IniText object, const char *section) {
    std::vector<registry::Value> values;
    int count = Ini_NumberOfItems(object, section);
    for (int i = 1; i <= count; ++i) {
        char *tag = nullptr;
        char *raw = nullptr;
        if (Ini_NthItemName(object, section, i, &tag) == 1 &&
            Ini_GetPointerToRawString(object, section, tag, &raw) == 1)
            values.push_back({tag, raw});
    }
    return values;
}

int WriteSections(IniText object, const std::string &key) {
    if (registry::CreateKey(key) != 0)
        return 0;
    std::vector<std::string> written;
    int sections = Ini_NumberOfSections(object);
    for (int n = 1; n <= sections; ++n) {
        char *name = nullptr;
        if (Ini_NthSectionName(object, n, &name) != 1)
            return 0;
        std::string section = name;
        bool seen = false;
        for (const std::string &w : written)
            seen = seen || SameName(w, section);
        if (seen) // a second section of one name: lookups, and so the values, give the first
            continue;
        if (registry::ReplaceKey(key + "\\" + section, SectionValues(object, name)) != 0)
            return 0;
        written.push_back(section);
    }
    return 1;
}

int ReadSections(IniText object, const std::string &key) {
    if (!registry::KeyExists(key))
        return 0;
    std::vector<std::string> subkeys;
    if (registry::EnumerateSubkeys(key, &subkeys) != 0)
        return 0;
    for (const std::string &subkey : subkeys) {
        std::vector<registry::Value> values;
        if (registry::EnumerateValues(key + "\\" + subkey, &values) != 0)
            return 0;
        for (const registry::Value &value : values)
            if (Ini_PutRawString(object, subkey.c_str(), value.name.c_str(), value.data.c_str()) < 0)
                return 0;
    }
    return 1;
}

} // namespace

extern "C" {

int TX_WriteRegistryInfo(IniText object, const char *keyPath) {
    if (object == nullptr || keyPath == nullptr || *keyPath == '\0')
        return 0;
    try {
        return WriteSections(object, keyPath);
    } catch (const std::bad_alloc &) {
        return 0;
    }
}

int TX_ReadRegistryInfo(IniText object, const char *keyPath) {
    if (object == nullptr || keyPath == nullptr || *keyPath == '\0')
        return 0;
    try {
        return ReadSections(object, keyPath);
    } catch (const std::bad_alloc &) {
        return 0;
    }
}

} // extern "C"
