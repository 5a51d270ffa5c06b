// Menu lists: the engine's list of lists, adding and removing items, and the menu items that
// show them.
#include "menu_list_internal.h"
#include "ui/userint.h"

#include <cstdint>
#include <memory>
#include <new>

namespace {

using ListOfLists = std::vector<std::unique_ptr<TXMenuList>>;

// Made with the first list and released with the last.
std::unique_ptr<ListOfLists> gLists;
int gNextListId = 1;

void *ListIdAsData(int listId) {
    return reinterpret_cast<void *>(static_cast<intptr_t>(listId));
}

// Menu-item callback of every list item: the callback data is the list id.
void CVICALLBACK ItemChosen(int /*menuBar*/, int menuItem, void *callbackData, int /*panel*/) {
    int listId = static_cast<int>(reinterpret_cast<intptr_t>(callbackData));
    TXMenuList *list = menulist::FindList(listId);
    if (list == nullptr || list->callback == nullptr)
        return;
    for (size_t i = 0; i < list->items.size(); ++i) {
        if (list->items[i].menuItemId == menuItem) {
            list->callback(listId, static_cast<int>(i) + 1, TX_MLEVENT_SELECT, list->items[i].userData);
            return;
        }
    }
}

void DiscardItem(int menuBar, int *menuItemId) {
    if (*menuItemId != 0)
        DiscardMenuItem(menuBar, *menuItemId);
    *menuItemId = 0;
}

// Label shown for the item at a 1-based position: numbered lists give 1 to 9, then A to Z, as
// mnemonics.
std::string MenuLabel(const TXMenuList &list, int position, const std::string &label) {
    if (!list.numbered || position > 35)
        return label;
    char mnemonic =
        position <= 9 ? static_cast<char>('0' + position) : static_cast<char>('A' + position - 10);
    return std::string("__") + mnemonic + " " + label;
}

// Makes a separator before `before`; returns its id or 0 (and clears ok) when that failed.
int MakeSeparator(const TXMenuList &list, int before, bool *ok) {
    int id = InsertSeparator(list.menuBar, list.menuId, before);
    if (id > 0)
        return id;
    *ok = false;
    return 0;
}

} // namespace

namespace menulist {

TXMenuList *FindList(int listId) {
    if (!gLists)
        return nullptr;
    for (auto &list : *gLists)
        if (list->id == listId)
            return list.get();
    return nullptr;
}

std::string CutLabel(std::string_view label) {
    size_t n = label.size();
    if (n <= TX_MENU_LIST_LABEL_LEN)
        return std::string(label);
    // A UTF-8 character cut at the bound is left out whole; bytes that are not UTF-8 (a path in
    // another encoding) are cut at the bound, so a label never ends up empty.
    auto continuation = [&](size_t i) { return (static_cast<unsigned char>(label[i]) & 0xC0) == 0x80; };
    n = TX_MENU_LIST_LABEL_LEN;
    size_t start = n;
    while (start > 0 && n - start < 3 && continuation(start))
        --start;
    if (!continuation(start) && static_cast<unsigned char>(label[start]) >= 0xC0)
        n = start;
    return std::string(label.substr(0, n));
}

void RemoveItem(int listId, size_t index) {
    TXMenuList *list = FindList(listId);
    if (list == nullptr || index >= list->items.size())
        return;
    if (list->callback != nullptr)
        list->callback(listId, static_cast<int>(index) + 1, TX_MLEVENT_DELETE, list->items[index].userData);
    list = FindList(listId);
    if (list == nullptr || index >= list->items.size())
        return;
    DiscardItem(list->menuBar, &list->items[index].menuItemId);
    list->items.erase(list->items.begin() + static_cast<std::ptrdiff_t>(index));
}

int ItemChecked(const TXMenuList &list, const TXMenuListItem &item) {
    int checked = 0;
    if (item.menuItemId != 0 &&
        GetMenuBarAttribute(list.menuBar, item.menuItemId, ATTR_CHECKED, &checked) == 0)
        return checked;
    return item.pendingChecked >= 0 ? item.pendingChecked : list.newItemsChecked;
}

void SetItemChecked(const TXMenuList &list, TXMenuListItem &item, int checked) {
    if (item.menuItemId == 0) {
        item.pendingChecked = checked != 0;
        return;
    }
    // A menu item that never had a check mark stays a plain item when it is unchecked.
    if (checked || ItemChecked(list, item))
        SetMenuBarAttribute(list.menuBar, item.menuItemId, ATTR_CHECKED, checked != 0);
}

void UncheckOthers(TXMenuList &list, size_t keep) {
    for (size_t i = 0; i < list.items.size(); ++i)
        if (i != keep)
            SetItemChecked(list, list.items[i], 0);
}

int Rebuild(int listId) {
    TXMenuList *list = FindList(listId);
    while (list != nullptr && list->items.size() > static_cast<size_t>(list->maxItems)) {
        RemoveItem(listId, list->items.size() - 1);
        list = FindList(listId);
    }
    if (list == nullptr)
        return 0;
    if (list->items.empty()) {
        DiscardItem(list->menuBar, &list->leadingSeparatorItem);
        DiscardItem(list->menuBar, &list->trailingSeparatorItem);
        return 1;
    }
    bool ok = true;
    int next = list->beforeItem > 0 ? list->beforeItem : -1;
    DiscardItem(list->menuBar, &list->trailingSeparatorItem);
    if (list->trailingSeparator) {
        list->trailingSeparatorItem = MakeSeparator(*list, next, &ok);
        if (list->trailingSeparatorItem != 0)
            next = list->trailingSeparatorItem;
    }
    // From the last item to the first, each made before the one made previously: position 1 on top.
    for (size_t i = list->items.size(); i-- > 0;) {
        TXMenuListItem &item = list->items[i];
        int checked = ItemChecked(*list, item);
        DiscardItem(list->menuBar, &item.menuItemId);
        std::string label = MenuLabel(*list, static_cast<int>(i) + 1, item.label);
        int id = NewMenuItem(list->menuBar, list->menuId, label.c_str(), next, 0, ItemChosen,
                             ListIdAsData(listId));
        if (id <= 0) {
            ok = false;
            item.pendingChecked = checked;
            continue;
        }
        item.menuItemId = id;
        item.pendingChecked = -1;
        if (checked)
            SetMenuBarAttribute(list->menuBar, id, ATTR_CHECKED, 1);
        next = id;
    }
    DiscardItem(list->menuBar, &list->leadingSeparatorItem);
    if (list->leadingSeparator)
        list->leadingSeparatorItem = MakeSeparator(*list, next, &ok);
    return ok ? 1 : 0;
}

} // namespace menulist

using namespace menulist;

extern "C" {

int TX_CreateMenuList(int menuBar, int menuId, int beforeItemId, int maxItems, TXMenuListCallback callback) {
    if (maxItems < 0)
        return 0;
    try {
        if (!gLists)
            gLists = std::make_unique<ListOfLists>();
    } catch (const std::bad_alloc &) {
        return -1;
    }
    for (const auto &list : *gLists)
        if (list->menuBar == menuBar && list->menuId == menuId && list->beforeItem == beforeItemId)
            return list->id;
    try {
        auto list = std::make_unique<TXMenuList>();
        list->id = gNextListId;
        list->menuBar = menuBar;
        list->menuId = menuId;
        list->beforeItem = beforeItemId;
        list->maxItems = maxItems;
        list->callback = callback;
        gLists->push_back(std::move(list));
    } catch (const std::bad_alloc &) {
        if (gLists->empty())
            gLists.reset();
        return 0;
    }
    return gNextListId++;
}

// The separators go with the list whether or not other lists remain: they belong to this list's
// place in the menu.
int TX_DeleteMenuList(int listId) {
    TXMenuList *list = FindList(listId);
    if (list == nullptr)
        return 0;
    while (list != nullptr && !list->items.empty()) {
        RemoveItem(listId, list->items.size() - 1);
        list = FindList(listId);
    }
    if (list == nullptr)
        return 0;
    DiscardItem(list->menuBar, &list->leadingSeparatorItem);
    DiscardItem(list->menuBar, &list->trailingSeparatorItem);
    std::erase_if(*gLists, [listId](const std::unique_ptr<TXMenuList> &l) { return l->id == listId; });
    if (gLists->empty())
        gLists.reset();
    return 1;
}

int TX_GetNumMenuListItems(int listId) {
    TXMenuList *list = FindList(listId);
    return list ? static_cast<int>(list->items.size()) : 0;
}

int TX_AddItemToMenuList(int listId, int position, const char *label, void *userData) {
    TXMenuList *list = FindList(listId);
    if (list == nullptr || label == nullptr || *label == '\0')
        return 0;
    if (position < -1 || position > static_cast<int>(list->items.size()) + 1)
        return 0;
    std::string cut;
    try {
        cut = CutLabel(label);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    if (!list->allowDuplicates) {
        for (size_t i = 0; i < list->items.size(); ++i) {
            if (list->items[i].label != cut)
                continue;
            RemoveItem(listId, i);
            if (position > static_cast<int>(i) + 1)
                --position;
            break;
        }
        list = FindList(listId);
        if (list == nullptr)
            return 0;
    }
    size_t count = list->items.size();
    size_t index = position == -1 ? 0 : position == 0 ? count : static_cast<size_t>(position) - 1;
    if (index > count)
        index = count;
    try {
        list->items.insert(list->items.begin() + static_cast<std::ptrdiff_t>(index),
                           TXMenuListItem{std::move(cut), 0, userData, -1});
    } catch (const std::bad_alloc &) {
        return 0;
    }
    // The new item, which has no menu item yet, takes the new-items flag: it is the checked one.
    if (list->checkMode && list->newItemsChecked)
        UncheckOthers(*list, index);
    return Rebuild(listId);
}

int TX_DeleteMenuListItem(int listId, int itemPosition) {
    if (itemPosition >= 1)
        RemoveItem(listId, static_cast<size_t>(itemPosition) - 1);
    return 0;
}

} // extern "C"
