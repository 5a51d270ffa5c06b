// Attributes of menu lists and of their items.
#include "menu_list_internal.h"

#include <cstdarg>
#include <cstring>

using namespace menulist;

namespace {

// The range test relies on TX_MLATTR_ITEM_MENU_ID to TX_MLATTR_ITEM_CHECKED being consecutive and
// holding item attributes only. An item attribute outside that range would reach the switches
// below with a null item.
bool IsItemAttribute(int attr) {
    return attr >= TX_MLATTR_ITEM_MENU_ID && attr <= TX_MLATTR_ITEM_CHECKED;
}

// The list and, for item attributes, the item at a 1-based position; false when either names
// nothing.
bool Resolve(int listId, int itemPosition, int attr, TXMenuList **list, TXMenuListItem **item) {
    *list = FindList(listId);
    *item = nullptr;
    if (*list == nullptr)
        return false;
    if (!IsItemAttribute(attr))
        return true;
    // Positions run from 1 to the item count: with 3 items, 1 and 3 pass, 0 and 4 fail. Zero has
    // to be caught here because subtracting 1 from it as a size_t would wrap to a huge index.
    if (itemPosition < 1 || static_cast<size_t>(itemPosition) > (*list)->items.size())
        return false;
    *item = &(*list)->items[static_cast<size_t>(itemPosition) - 1];
    return true;
}

// Removes each later item whose label equals an earlier one's.
void RemoveDuplicates(int listId) {
    for (size_t i = 0;; ++i) {
        // RemoveItem runs the owner's callback, which may change or drop the list, so the list is
        // looked up again on each pass and no pointer is kept across a removal.
        TXMenuList *list = FindList(listId);
        if (list == nullptr || i >= list->items.size())
            return;
        // A copy, because a removal shifts the items and would leave a reference on another label
        // or on freed memory.
        std::string label = list->items[i].label;
        // j advances only when nothing was removed, since a removal moves the next item into place
        // j. With labels A, B, A, A and i = 0, index 2 is removed twice and A, B remain.
        for (size_t j = i + 1;;) {
            list = FindList(listId);
            if (list == nullptr || j >= list->items.size())
                break;
            if (list->items[j].label == label)
                RemoveItem(listId, j);
            else
                ++j;
        }
    }
}

// Sets an int attribute that rebuilds the menu when its value changes.
int SetAndRebuild(int listId, int *field, int value) {
    // Compared before the store, which in turn comes before Rebuild so that the menu is made from
    // the new value. The field pointer is not touched after Rebuild.
    bool changed = *field != value;
    *field = value;
    if (changed)
        Rebuild(listId);
    return 0;
}

int SetIntAttribute(int listId, TXMenuList *list, TXMenuListItem *item, int attr, int value) {
    switch (attr) {
    case TX_MLATTR_MAX_ITEMS: {
        if (value < 0)
            return -1;
        // Only a lowered limit rebuilds the menu; a raised or equal one is just stored.
        bool smaller = value < list->maxItems;
        list->maxItems = value;
        if (smaller)
            Rebuild(listId);
        return 0;
    }
    case TX_MLATTR_SEPARATOR_BEFORE:
        // On/off values are reduced to 0 or 1 first, so setting 5 where 1 is stored counts as no
        // change and causes no rebuild.
        return SetAndRebuild(listId, &list->leadingSeparator, value != 0);
    case TX_MLATTR_SEPARATOR_AFTER:
        return SetAndRebuild(listId, &list->trailingSeparator, value != 0);
    case TX_MLATTR_CHECK_MODE: {
        // Read before the store below; setting the mode again while it is already on leaves the
        // check marks alone.
        bool turnedOn = value && !list->checkMode;
        list->checkMode = value != 0;
        if (turnedOn) {
            // Check mode allows one checked item, so the first checked one is kept: with items 2
            // and 4 checked, item 2 stays. When none is checked, keep remains npos and
            // UncheckOthers clears them all.
            size_t keep = std::string::npos;
            for (size_t i = 0; i < list->items.size() && keep == std::string::npos; ++i)
                if (ItemChecked(*list, list->items[i]))
                    keep = i;
            UncheckOthers(*list, keep);
            Rebuild(listId);
        }
        return 0;
    }
    case TX_MLATTR_NEW_ITEMS_CHECKED:
        list->newItemsChecked = value != 0;
        return 0;
    case TX_MLATTR_ALLOW_DUPLICATES: {
        bool turnedOff = !value && list->allowDuplicates;
        list->allowDuplicates = value != 0;
        if (turnedOff) {
            // This can run the owner's callback, so from here on the list is reached through its
            // id and not through the list pointer.
            RemoveDuplicates(listId);
            Rebuild(listId);
        }
        return 0;
    }
    case TX_MLATTR_MENU_ID:
        return SetAndRebuild(listId, &list->menuId, value);
    case TX_MLATTR_BEFORE_ITEM:
        return SetAndRebuild(listId, &list->beforeItem, value);
    case TX_MLATTR_NUMBERED:
        return SetAndRebuild(listId, &list->numbered, value != 0);
    case TX_MLATTR_ITEM_CHECKED:
        // The other marks are cleared before this one is set. The item's index is its distance
        // from the start of the vector. Unchecking an item selects no other in its place.
        if (value && list->checkMode)
            UncheckOthers(*list, static_cast<size_t>(item - list->items.data()));
        SetItemChecked(*list, *item, value);
        return 0;
    default:
        return -1;
    }
}

// valuePtr points to a value of the attribute's own type: a callback, a void pointer, a const char
// pointer or, for the rest, an int. Both public setters end here, so the checks on list, position
// and null pointer are made once for both.
int SetAttribute(int listId, int itemPosition, int attr, const void *valuePtr) {
    TXMenuList *list = nullptr;
    TXMenuListItem *item = nullptr;
    if (valuePtr == nullptr || !Resolve(listId, itemPosition, attr, &list, &item))
        return -1;
    switch (attr) {
    // These can be read but not set.
    case TX_MLATTR_MENU_BAR:
    case TX_MLATTR_ITEM_MENU_ID:
    case TX_MLATTR_ITEM_LABEL_LEN:
        return -1;
    case TX_MLATTR_CALLBACK:
        list->callback = *static_cast<const TXMenuListCallback *>(valuePtr);
        return 0;
    case TX_MLATTR_ITEM_DATA:
        // Only the pointer is stored; the data it replaces is not freed here.
        item->userData = *static_cast<void *const *>(valuePtr);
        return 0;
    case TX_MLATTR_ITEM_LABEL: {
        const char *label = *static_cast<const char *const *>(valuePtr);
        if (label == nullptr)
            return -1;
        // The stored label may be shorter than the one passed in, and a later read returns the cut
        // text.
        item->label = CutLabel(label);
        Rebuild(listId);
        return 0;
    }
    default:
        return SetIntAttribute(listId, list, item, attr, *static_cast<const int *>(valuePtr));
    }
}

// item may be null for list attributes; Resolve has made sure that it is set for the item cases.
int GetIntAttribute(const TXMenuList &list, const TXMenuListItem *item, int attr, int *value) {
    switch (attr) {
    case TX_MLATTR_MAX_ITEMS:
        *value = list.maxItems;
        return 0;
    case TX_MLATTR_SEPARATOR_BEFORE:
        *value = list.leadingSeparator;
        return 0;
    case TX_MLATTR_SEPARATOR_AFTER:
        *value = list.trailingSeparator;
        return 0;
    case TX_MLATTR_CHECK_MODE:
        *value = list.checkMode;
        return 0;
    case TX_MLATTR_NEW_ITEMS_CHECKED:
        *value = list.newItemsChecked;
        return 0;
    case TX_MLATTR_ALLOW_DUPLICATES:
        *value = list.allowDuplicates;
        return 0;
    case TX_MLATTR_MENU_BAR:
        *value = list.menuBar;
        return 0;
    case TX_MLATTR_MENU_ID:
        *value = list.menuId;
        return 0;
    case TX_MLATTR_BEFORE_ITEM:
        *value = list.beforeItem;
        return 0;
    case TX_MLATTR_NUMBERED:
        *value = list.numbered;
        return 0;
    case TX_MLATTR_ITEM_MENU_ID:
        *value = item->menuItemId;
        return 0;
    // Counts bytes, not characters, and leaves out the terminator.
    case TX_MLATTR_ITEM_LABEL_LEN:
        *value = static_cast<int>(item->label.size());
        return 0;
    case TX_MLATTR_ITEM_CHECKED:
        *value = ItemChecked(list, *item);
        return 0;
    default:
        return -1;
    }
}

} // namespace

extern "C" {

int TX_GetMenuListAttribute(int listId, int itemPosition, int attr, void *value) {
    TXMenuList *list = nullptr;
    TXMenuListItem *item = nullptr;
    if (value == nullptr || !Resolve(listId, itemPosition, attr, &list, &item))
        return -1;
    switch (attr) {
    case TX_MLATTR_CALLBACK:
        *static_cast<TXMenuListCallback *>(value) = list->callback;
        return 0;
    case TX_MLATTR_ITEM_DATA:
        *static_cast<void **>(value) = item->userData;
        return 0;
    case TX_MLATTR_ITEM_LABEL:
        // The caller's buffer must hold the label and its terminator; TX_MLATTR_ITEM_LABEL_LEN
        // plus 1 gives the size needed.
        std::memcpy(value, item->label.c_str(), item->label.size() + 1);
        return 0;
    default:
        return GetIntAttribute(*list, item, attr, static_cast<int *>(value));
    }
}

int TX_SetMenuListAttributeFromParmInfo(int listId, int itemPosition, int attr, void *valuePtr) {
    return SetAttribute(listId, itemPosition, attr, valuePtr);
}

// The type of the variable argument depends on attr, and va_arg must name exactly that type, so
// each case reads its own kind and passes its address to SetAttribute.
int TX_SetMenuListAttribute(int listId, int itemPosition, int attr, ...) {
    va_list args;
    va_start(args, attr);
    int status = -1;
    switch (attr) {
    case TX_MLATTR_CALLBACK: {
        TXMenuListCallback callback = va_arg(args, TXMenuListCallback);
        status = SetAttribute(listId, itemPosition, attr, &callback);
        break;
    }
    case TX_MLATTR_ITEM_LABEL: {
        const char *label = va_arg(args, const char *);
        status = SetAttribute(listId, itemPosition, attr, &label);
        break;
    }
    case TX_MLATTR_ITEM_DATA: {
        void *data = va_arg(args, void *);
        status = SetAttribute(listId, itemPosition, attr, &data);
        break;
    }
    default:
        // For an attribute outside the known range the argument's type is unknown, so it is not
        // read and the status stays -1.
        if (attr >= TX_MLATTR_MAX_ITEMS && attr <= TX_MLATTR_ITEM_CHECKED) {
            int value = va_arg(args, int);
            status = SetAttribute(listId, itemPosition, attr, &value);
        }
        break;
    }
    // The cases break instead of returning so that va_end runs on every path.
    va_end(args);
    return status;
}

} // extern "C"
