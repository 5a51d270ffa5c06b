// A File menu with "Open" and "Exit" on a free menu bar, and menu lists in it whose callback
// records every event.
#pragma once

#include "testexec.h"
#include "ui/ui_testing.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace enginetest {

struct MenuListEvent {
    int listId;
    int position;
    int event;
    void *data;
    bool operator==(const MenuListEvent &) const = default;
};

inline std::vector<MenuListEvent> gMenuListEvents;
// When set, the delete event releases the item's data with TX_Free, as the shell does.
inline bool gMenuListFreesData = false;

inline int RecordMenuListEvent(int listId, int position, int event, void *data) {
    gMenuListEvents.push_back({listId, position, event, data});
    if (event == TX_MLEVENT_DELETE && gMenuListFreesData)
        TX_Free(data);
    return 0;
}

class MenuListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gMenuListEvents.clear();
        gMenuListFreesData = false;
        bar = NewMenuBar(0);
        ASSERT_GT(bar, 0);
        menu = NewMenu(bar, "File", -1);
        open = NewMenuItem(bar, menu, "Open", -1, 0, nullptr, nullptr);
        exit = NewMenuItem(bar, menu, "Exit", -1, 0, nullptr, nullptr);
    }
    void TearDown() override {
        for (int id : lists)
            TX_DeleteMenuList(id);
        DiscardMenuBar(bar);
    }

    // A list in the File menu before "Exit".
    int Create(int maxItems) {
        int id = TX_CreateMenuList(bar, menu, exit, maxItems, RecordMenuListEvent);
        lists.push_back(id);
        return id;
    }
    // A list holding the labels, added at the end, each with its own label text as data.
    int CreateWith(int maxItems, const std::vector<const char *> &labels) {
        int id = Create(maxItems);
        for (const char *label : labels)
            EXPECT_EQ(TX_AddItemToMenuList(id, 0, label, const_cast<char *>(label)), 1) << label;
        return id;
    }
    // Labels of the File menu in display order; a separator shows as "-".
    std::vector<std::string> MenuLabels() const {
        std::vector<std::string> labels;
        for (int item : ui_testing::MenuItems(bar, menu)) {
            std::string label = ui_testing::MenuItemLabel(bar, item);
            labels.push_back(label.empty() ? "-" : label);
        }
        return labels;
    }
    int ItemMenuId(int listId, int position) const {
        int id = 0;
        EXPECT_EQ(TX_GetMenuListAttribute(listId, position, TX_MLATTR_ITEM_MENU_ID, &id), 0);
        return id;
    }

    int bar = 0;
    int menu = 0;
    int open = 0;
    int exit = 0;
    std::vector<int> lists;
};

} // namespace enginetest
