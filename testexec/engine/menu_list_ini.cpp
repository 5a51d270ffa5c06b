// Menu lists to and from a section of an INI object: entries prefix1, prefix2, ... newest first.
#include "menu_list_internal.h"
#include "testexec.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string>
#include <vector>

using namespace menulist;

namespace {

std::string EntryTag(const char *prefix, size_t number) {
    return prefix + std::to_string(number);
}

// The number of a tag that is prefix followed by a number written without leading zeros
// (letter case ignored, as the store compares tags), else 0.
size_t EntryNumber(std::string_view tag, std::string_view prefix) {
    if (tag.size() <= prefix.size() || tag.size() - prefix.size() > 9)
        return 0;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tag[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return 0;
    std::string_view digits = tag.substr(prefix.size());
    if (digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoul(std::string(digits));
}

// Removes the entries numbered above n.
int RemoveEntriesAbove(IniText object, const char *section, const char *prefix, size_t n) {
    std::vector<std::string> stale;
    int count = Ini_NumberOfItems(object, section);
    for (int i = 1; i <= count; ++i) {
        char *tag = nullptr;
        if (Ini_NthItemName(object, section, i, &tag) == 1 && EntryNumber(tag, prefix) > n)
            stale.emplace_back(tag);
    }
    for (const std::string &tag : stale)
        if (Ini_RemoveItem(object, section, tag.c_str()) < 0)
            return 0;
    return 1;
}

// The list's stored values in order, each once: the user data as text when useData is set and
// the item has data, else the label.
std::vector<std::string> ListValues(const TXMenuList &list, int useData) {
    std::vector<std::string> values;
    size_t count = std::min(list.items.size(), static_cast<size_t>(list.maxItems));
    for (size_t i = 0; i < count; ++i) {
        const TXMenuListItem &item = list.items[i];
        std::string value = useData && item.userData ? static_cast<const char *>(item.userData) : item.label;
        if (std::find(values.begin(), values.end(), value) == values.end())
            values.push_back(std::move(value));
    }
    return values;
}

bool ListHoldsData(int listId, const void *data) {
    TXMenuList *list = FindList(listId);
    return list && std::any_of(list->items.begin(), list->items.end(),
                               [data](const TXMenuListItem &item) { return item.userData == data; });
}

// Adds one stored value at the front; 1 done, 0 failed.
int AddValue(int listId, const char *value, int useData) {
    if (!useData)
        return TX_AddItemToMenuList(listId, -1, value, nullptr);
    char label[TX_MENU_LIST_LABEL_LEN + 1];
    TX_MakeShortFileName(label, value, TX_MENU_LIST_LABEL_LEN);
    char *data = TX_StrDup(value);
    if (data == nullptr)
        return 0;
    if (TX_AddItemToMenuList(listId, -1, label, data))
        return 1;
    if (!ListHoldsData(listId, data)) // not taken by the list
        TX_Free(data);
    return 0;
}

} // namespace

extern "C" {

int TX_PutFileListInIniFile(int listId, IniText object, const char *section, const char *prefix,
                            int useData) {
    TXMenuList *list = FindList(listId);
    if (list == nullptr || object == nullptr || section == nullptr || prefix == nullptr)
        return 0;
    try {
        std::vector<std::string> values = ListValues(*list, useData);
        for (size_t k = 1; k <= values.size(); ++k)
            if (Ini_PutRawString(object, section, EntryTag(prefix, k).c_str(), values[k - 1].c_str()) < 0)
                return 0;
        return RemoveEntriesAbove(object, section, prefix, values.size());
    } catch (const std::bad_alloc &) {
        return 0;
    }
}

int TX_GetFileListFromIniFile(int listId, IniText object, const char *section, const char *prefix,
                              int useData) {
    if (FindList(listId) == nullptr || object == nullptr || section == nullptr || prefix == nullptr)
        return 0;
    if (!Ini_SectionExists(object, section))
        return 1;
    try {
        for (int k = Ini_NumberOfItems(object, section); k >= 1; --k) {
            char *value = nullptr;
            if (Ini_GetPointerToRawString(object, section, EntryTag(prefix, static_cast<size_t>(k)).c_str(),
                                          &value) != 1 ||
                *value == '\0')
                continue;
            if (!AddValue(listId, value, useData))
                return 0;
        }
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return 1;
}

} // extern "C"
