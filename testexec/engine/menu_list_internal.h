// Inner records of the menu lists, shared by their source files only.
#pragma once

#include "menu_list.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct TXMenuListItem {
    std::string label;        // at most TX_MENU_LIST_LABEL_LEN characters
    int menuItemId = 0;       // 0 until its menu item is made
    void *userData = nullptr; // owned by the list's owner
    int pendingChecked = -1;  // check mark set while the item has no menu item; -1 none
};

struct TXMenuList {
    int id = 0;
    int menuBar = 0;
    int menuId = 0;
    int beforeItem = 0;
    int maxItems = 0;
    TXMenuListCallback callback = nullptr;
    int leadingSeparator = 0;
    int trailingSeparator = 0;
    int leadingSeparatorItem = 0;
    int trailingSeparatorItem = 0;
    int checkMode = 0;
    int newItemsChecked = 0;
    int allowDuplicates = 1;
    int numbered = 0;
    std::vector<TXMenuListItem> items; // position 1 first
};

namespace menulist {

// The list of an id, or null.
TXMenuList *FindList(int listId);
// The label cut to TX_MENU_LIST_LABEL_LEN characters without splitting a multi-byte character.
std::string CutLabel(std::string_view label);
// Sends the delete event for the item at index, then discards its menu item and removes it. The
// owner's callback may change the list; the list is looked up again after it.
void RemoveItem(int listId, size_t index);
// Makes the list's menu items again; 1 done, 0 when a menu call failed.
int Rebuild(int listId);
// Check mark of an item: its menu item's, else the one set while it had none, else the flag
// that a new menu item takes.
int ItemChecked(const TXMenuList &list, const TXMenuListItem &item);
void SetItemChecked(const TXMenuList &list, TXMenuListItem &item, int checked);
// Unchecks every item but the one at keep (npos: all).
void UncheckOthers(TXMenuList &list, size_t keep);

} // namespace menulist
