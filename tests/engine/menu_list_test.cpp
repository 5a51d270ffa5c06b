// Menu lists: items and their menu items, numbering, duplicates, the maximum, separators,
// choosing an item, removing, attributes and check marks; the path shortener.
#include "menu_list_fixture.h"

#include <cstring>

using namespace enginetest;

namespace {

using Labels = std::vector<std::string>;

TEST_F(MenuListTest, NumberedListKeepsTheNewestFirstUpToItsMaximum) {
    int id = Create(5);
    ASSERT_GT(id, 0);
    // Position 0 addresses the list as a whole; items start at 1.
    ASSERT_EQ(TX_SetMenuListAttribute(id, 0, TX_MLATTR_NUMBERED, 1), 0);
    static const char *files[] = {"f1", "f2", "f3", "f4", "f5", "f6"};
    // Position -1 inserts at the top, so the sixth add pushes f1 from position 5 to 6, past the
    // maximum of five.
    for (const char *f : files)
        ASSERT_EQ(TX_AddItemToMenuList(id, -1, f, const_cast<char *>(f)), 1);

    EXPECT_EQ(MenuLabels(), (Labels{"Open", "__1 f6", "__2 f5", "__3 f4", "__4 f3", "__5 f2", "Exit"}));
    EXPECT_EQ(TX_GetNumMenuListItems(id), 5);
    // The oldest dropped off the end, with its data, while it still stood at position 6.
    EXPECT_EQ(gMenuListEvents,
              (std::vector<MenuListEvent>{{id, 6, TX_MLEVENT_DELETE, const_cast<char *>("f1")}}));
}

TEST_F(MenuListTest, NumberingRunsThroughDigitsThenLettersThenStops) {
    // The maximum is above 37, so no item is dropped and the numbering can run past its last
    // letter.
    int id = Create(40);
    TX_SetMenuListAttribute(id, 0, TX_MLATTR_NUMBERED, 1);
    std::vector<std::string> names;
    for (int i = 1; i <= 37; ++i)
        names.push_back("i" + std::to_string(i));
    for (const std::string &name : names)
        ASSERT_EQ(TX_AddItemToMenuList(id, 0, name.c_str(), nullptr), 1);
    // "Open" takes index 0, so index i holds the item at position i. The name hides the fixture's
    // menu id within this test.
    Labels menu = MenuLabels(); // "Open" first
    EXPECT_EQ(menu[9], "__9 i9");
    // Nine digits and 26 letters make 35 numbered items: the tenth gets A, the 35th gets Z, and
    // from the 36th on labels carry no prefix.
    EXPECT_EQ(menu[10], "__A i10");
    EXPECT_EQ(menu[35], "__Z i35");
    EXPECT_EQ(menu[36], "i36");
    EXPECT_EQ(menu[37], "i37");

    // Switching numbering off relabels the items already in the menu at once, without an add in
    // between.
    TX_SetMenuListAttribute(id, 0, TX_MLATTR_NUMBERED, 0);
    EXPECT_EQ(MenuLabels()[1], "i1");
}

TEST_F(MenuListTest, AddingALabelAgainMovesItWhenDuplicatesAreRefused) {
    // The position is the one asked for in the add. The expected labels leave out "Open" and
    // "Exit", and deletedPositions holds where an item stood when its delete event came.
    struct Case {
        int allowDuplicates;
        const char *label;
        int position;
        Labels expected;
        std::vector<int> deletedPositions;
    };
    // In the second case "a" leaves position 1, so the requested 3 becomes 2 and "a" lands between
    // "b" and "c". In the third, "c" leaves position 3, which is behind the requested 1, so
    // nothing shifts. Position 0 adds at the end.
    const Case cases[] = {
        {0, "b", -1, {"b", "a", "c"}, {2}},
        {0, "a", 3, {"b", "a", "c"}, {1}}, // the position after the removed item moves down by one
        {0, "c", 1, {"c", "a", "b"}, {3}},
        {0, "a", 0, {"b", "c", "a"}, {1}},
        {0, "B", -1, {"B", "a", "b", "c"}, {}}, // labels compare exactly
        {1, "b", -1, {"b", "a", "b", "c"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.label) + " at " + std::to_string(c.position));
        int id = CreateWith(5, {"a", "b", "c"});
        TX_SetMenuListAttribute(id, 0, TX_MLATTR_ALLOW_DUPLICATES, c.allowDuplicates);
        // Only the delete events of the add under test may be counted.
        gMenuListEvents.clear();
        ASSERT_EQ(TX_AddItemToMenuList(id, c.position, c.label, nullptr), 1);
        Labels expected{"Open"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        expected.push_back("Exit");
        EXPECT_EQ(MenuLabels(), expected);
        std::vector<int> deleted;
        for (const MenuListEvent &e : gMenuListEvents)
            deleted.push_back(e.position);
        EXPECT_EQ(deleted, c.deletedPositions);
        // Without this the next round would get this same list back, since creating at an occupied
        // place returns the list already there. TearDown deletes the id once more, which only
        // returns 0.
        TX_DeleteMenuList(id);
    }
}

TEST_F(MenuListTest, RefusingDuplicatesLaterRemovesLaterCopies) {
    // Duplicates are allowed until the attribute is changed, so all five items go in.
    int id = CreateWith(9, {"a", "b", "a", "c", "b"});
    gMenuListEvents.clear();
    ASSERT_EQ(TX_SetMenuListAttribute(id, 0, TX_MLATTR_ALLOW_DUPLICATES, 0), 0);
    EXPECT_EQ(MenuLabels(), (Labels{"Open", "a", "b", "c", "Exit"}));
    ASSERT_EQ(gMenuListEvents.size(), 2u);
    // The second "a" goes from position 3, which leaves a, b, c, b. The second "b", added as the
    // fifth item, therefore stands at 4 when its own event comes.
    EXPECT_EQ(gMenuListEvents[0].position, 3);
    EXPECT_EQ(gMenuListEvents[1].position, 4);
}

TEST_F(MenuListTest, AddRefusesWhatNamesNothingAndCutsLongLabels) {
    int id = CreateWith(5, {"a"});
    EXPECT_EQ(TX_AddItemToMenuList(id, 0, "", nullptr), 0);
    EXPECT_EQ(TX_AddItemToMenuList(id, 0, nullptr, nullptr), 0);
    EXPECT_EQ(TX_AddItemToMenuList(id + 100, 0, "x", nullptr), 0);
    // With one item, position 2 still means the place right after it, as the add below shows; 3
    // would leave a gap.
    EXPECT_EQ(TX_AddItemToMenuList(id, 3, "x", nullptr), 0); // beyond the end
    EXPECT_EQ(TX_AddItemToMenuList(id, -2, "x", nullptr), 0);
    EXPECT_EQ(TX_GetNumMenuListItems(id), 1);

    std::string longLabel(40, 'L');
    ASSERT_EQ(TX_AddItemToMenuList(id, 2, longLabel.c_str(), nullptr), 1);
    int length = 0;
    ASSERT_EQ(TX_GetMenuListAttribute(id, 2, TX_MLATTR_ITEM_LABEL_LEN, &length), 0);
    EXPECT_EQ(length, 32);
    // Room for the 32 characters of a full label and the terminating null, which the length
    // attribute does not count.
    char label[33];
    ASSERT_EQ(TX_GetMenuListAttribute(id, 2, TX_MLATTR_ITEM_LABEL, label), 0);
    EXPECT_EQ(std::string(label), std::string(32, 'L'));
    // Refused duplicates compare the cut label.
    TX_SetMenuListAttribute(id, 0, TX_MLATTR_ALLOW_DUPLICATES, 0);
    // Both texts start with the same 32 letters, so after the cut the new label equals the old
    // one. The old item is replaced and the count stays at 2.
    ASSERT_EQ(TX_AddItemToMenuList(id, -1, (longLabel + "more").c_str(), nullptr), 1);
    EXPECT_EQ(TX_GetNumMenuListItems(id), 2);
}

TEST_F(MenuListTest, ALabelCutAtItsBoundNeverEndsEmptyOrInsideACharacter) {
    const std::string ae = "\xc3\xa4"; // one two-byte character
    struct Case {
        std::string label, shown;
    } cases[] = {
        {std::string(31, 'a') + ae + "b", std::string(31, 'a')},       // the character is left out whole
        {std::string(30, 'a') + ae + "bc", std::string(30, 'a') + ae}, // it ends at the bound
        // Bytes of another encoding (not UTF-8) are cut at the bound, never to nothing.
        {std::string(40, '\x80'), std::string(32, '\x80')},
        {std::string(31, 'a') + std::string(9, '\xb0'), std::string(31, 'a') + '\xb0'},
    };
    // In the first case the two-byte character would take bytes 32 and 33, so it is dropped and 31
    // bytes remain; in the second it takes bytes 31 and 32 and fits. In the last two the bytes
    // form no UTF-8 character that could be split, so the full 32 bytes stay.
    for (const Case &c : cases) {
        int id = CreateWith(5, {});
        ASSERT_EQ(TX_AddItemToMenuList(id, 0, c.label.c_str(), nullptr), 1);
        // The zeroed buffer is sized by the label limit plus the terminating null.
        char label[TX_MENU_LIST_LABEL_LEN + 1] = {};
        ASSERT_EQ(TX_GetMenuListAttribute(id, 1, TX_MLATTR_ITEM_LABEL, label), 0);
        EXPECT_EQ(std::string(label), c.shown) << c.label;
        TX_DeleteMenuList(id);
    }
}

TEST_F(MenuListTest, CreatingTwiceForOnePlaceGivesTheSameListAndIdsAreNeverReused) {
    int first = Create(5);
    ASSERT_GT(first, 0);
    // The place is the menu bar, the menu and the item that follows. A different maximum or
    // callback does not make a new list.
    EXPECT_EQ(TX_CreateMenuList(bar, menu, exit, 3, nullptr), first);
    int other = Create(5);
    EXPECT_EQ(other, first);
    // The same menu but another following item is a place of its own.
    int elsewhere = TX_CreateMenuList(bar, menu, open, 5, nullptr);
    EXPECT_GT(elsewhere, first);
    ASSERT_EQ(TX_DeleteMenuList(elsewhere), 1);
    ASSERT_EQ(TX_DeleteMenuList(first), 1);
    int again = Create(5);
    // Both places are free again, yet the new id lies above both deleted ones, so an old id kept
    // by a caller cannot reach the new list.
    EXPECT_GT(again, elsewhere);
    // No list stands before "Open" any more, so the 0 comes from the negative maximum and not from
    // the place.
    EXPECT_EQ(TX_CreateMenuList(bar, menu, open, -1, nullptr), 0);
}

// The shell's own use: choosing an entry opens the file again, which puts it on top, so the chosen
// menu item is discarded while its choice is being handled.
int gReopenCalls = 0;
// Handles the select event by adding the chosen label again while the list is still inside the
// callback. With duplicates refused, that add removes the chosen item and raises a nested delete
// event, which comes back to this function and is only recorded.
int ReopenOnSelect(int listId, int position, int event, void *data) {
    RecordMenuListEvent(listId, position, event, data);
    if (event == TX_MLEVENT_SELECT) {
        ++gReopenCalls;
        char label[33];
        // The label has to be copied out before the add, because the add removes the item it
        // belongs to.
        TX_GetMenuListAttribute(listId, position, TX_MLATTR_ITEM_LABEL, label);
        // The new item takes over the old item's data pointer. That works because
        // gMenuListFreesData is false here; with it set, the delete event would free the data that
        // the new item then holds.
        TX_AddItemToMenuList(listId, -1, label, data);
    }
    return 0;
}

TEST_F(MenuListTest, ChoosingAnItemCallsTheOwnerWithItsPositionAndData) {
    int id = CreateWith(5, {"a", "b", "c"});
    gMenuListEvents.clear();
    // The choice goes through the menu item's own id, which the list reports for position 2, as a
    // user's click would.
    ASSERT_EQ(ui_testing::ChooseMenuItem(bar, ItemMenuId(id, 2)), 0);
    EXPECT_EQ(gMenuListEvents,
              (std::vector<MenuListEvent>{{id, 2, TX_MLEVENT_SELECT, const_cast<char *>("b")}}));

    TX_SetMenuListAttribute(id, 0, TX_MLATTR_ALLOW_DUPLICATES, 0);
    TX_SetMenuListAttribute(id, 0, TX_MLATTR_CALLBACK, ReopenOnSelect);
    ASSERT_EQ(ui_testing::ChooseMenuItem(bar, ItemMenuId(id, 3)), 0);
    // Pending events are processed before counting, so a choice delivered a second time would show
    // up in gReopenCalls.
    ProcessSystemEvents();
    EXPECT_EQ(gReopenCalls, 1);
    EXPECT_EQ(MenuLabels(), (Labels{"Open", "c", "a", "b", "Exit"}));
    // The menu item id is asked for again because "c" now has a new menu item. Choosing it shows
    // that the item created inside the callback works too.
    ASSERT_EQ(ui_testing::ChooseMenuItem(bar, ItemMenuId(id, 1)), 0);
    EXPECT_EQ(gReopenCalls, 2);
}

TEST_F(MenuListTest, SeparatorsStandAroundTheItemsWhileThereAreAny) {
    int id = Create(5);
    TX_SetMenuListAttribute(id, 0, TX_MLATTR_SEPARATOR_BEFORE, 1);
    TX_SetMenuListAttribute(id, 0, TX_MLATTR_SEPARATOR_AFTER, 1);
    EXPECT_EQ(MenuLabels(), (Labels{"Open", "Exit"})); // no items, no separators
    TX_AddItemToMenuList(id, 0, "a", nullptr);
    TX_AddItemToMenuList(id, 0, "b", nullptr);
    EXPECT_EQ(MenuLabels(), (Labels{"Open", "-", "a", "b", "-", "Exit"}));
    TX_SetMenuListAttribute(id, 0, TX_MLATTR_SEPARATOR_BEFORE, 0);
    EXPECT_EQ(MenuLabels(), (Labels{"Open", "a", "b", "-", "Exit"}));

    // A maximum of 0 removes the items, and the separator goes with them, but the list itself
    // stays and is filled again below.
    ASSERT_EQ(TX_SetMenuListAttribute(id, 0, TX_MLATTR_MAX_ITEMS, 0), 0);
    EXPECT_EQ(MenuLabels(), (Labels{"Open", "Exit"}));
    EXPECT_EQ(TX_GetNumMenuListItems(id), 0);

    // Deleting a list takes its separators with it, even while other lists remain.
    int other = TX_CreateMenuList(bar, menu, open, 5, nullptr);
    // The maximum has to be raised before the adds, as a list limited to 0 keeps nothing. The
    // separator after the items is still switched on from above; only the one before has to be set
    // again.
    TX_SetMenuListAttribute(id, 0, TX_MLATTR_MAX_ITEMS, 5);
    TX_SetMenuListAttribute(id, 0, TX_MLATTR_SEPARATOR_BEFORE, 1);
    TX_AddItemToMenuList(id, 0, "a", nullptr);
    TX_AddItemToMenuList(other, 0, "o", nullptr);
    EXPECT_EQ(MenuLabels(), (Labels{"o", "Open", "-", "a", "-", "Exit"}));
    ASSERT_EQ(TX_DeleteMenuList(id), 1);
    EXPECT_EQ(MenuLabels(), (Labels{"o", "Open", "Exit"}));
    // This list was not made through Create, so TearDown does not know it.
    TX_DeleteMenuList(other);
}

TEST_F(MenuListTest, RemovingOneItemKeepsTheOtherLabelsUntilTheNextChange) {
    int id = Create(5);
    TX_SetMenuListAttribute(id, 0, TX_MLATTR_NUMBERED, 1);
    for (const char *label : {"a", "b", "c"})
        TX_AddItemToMenuList(id, 0, label, const_cast<char *>(label));
    gMenuListEvents.clear();
    // The first item is removed so that both remaining ones change position.
    EXPECT_EQ(TX_DeleteMenuListItem(id, 1), 0);
    EXPECT_EQ(gMenuListEvents,
              (std::vector<MenuListEvent>{{id, 1, TX_MLEVENT_DELETE, const_cast<char *>("a")}}));
    // The prefixes are now one ahead: "b" stands at position 1 but still shows 2. Code must go by
    // positions and not by the number in the label.
    EXPECT_EQ(MenuLabels(), (Labels{"Open", "__2 b", "__3 c", "Exit"}));
    // Two items remain, so position 3 is empty. The result is 0 as for a real removal; only the
    // count below tells the two apart.
    EXPECT_EQ(TX_DeleteMenuListItem(id, 3), 0); // names nothing
    EXPECT_EQ(TX_DeleteMenuListItem(id + 100, 1), 0);
    EXPECT_EQ(TX_GetNumMenuListItems(id), 2);
    TX_AddItemToMenuList(id, 0, "d", nullptr);
    // The add numbers the whole list anew, not just the item it brings in.
    EXPECT_EQ(MenuLabels(), (Labels{"Open", "__1 b", "__2 c", "__3 d", "Exit"}));
}

TEST_F(MenuListTest, DeletingTheListRemovesItemsLastFirst) {
    int id = CreateWith(5, {"a", "b", "c"});
    gMenuListEvents.clear();
    ASSERT_EQ(TX_DeleteMenuList(id), 1);
    ASSERT_EQ(gMenuListEvents.size(), 3u);
    // Removing from the end gives the events the positions 3, 2 and 1, so no item shifts before
    // its own event.
    EXPECT_EQ(gMenuListEvents[0].position, 3);
    EXPECT_EQ(gMenuListEvents[2].data, const_cast<char *>("a"));
    EXPECT_EQ(MenuLabels(), (Labels{"Open", "Exit"}));
    EXPECT_EQ(TX_DeleteMenuList(id), 0);
    // A list id that names nothing counts 0 items, the same answer as for an empty list.
    EXPECT_EQ(TX_GetNumMenuListItems(id), 0);
}

TEST_F(MenuListTest, AttributesReadAndRefuseWhatNamesNothing) {
    int id = CreateWith(5, {"a", "b"});
    int value = 0;
    ASSERT_EQ(TX_GetMenuListAttribute(id, 0, TX_MLATTR_MENU_BAR, &value), 0);
    EXPECT_EQ(value, bar);
    ASSERT_EQ(TX_GetMenuListAttribute(id, 0, TX_MLATTR_ALLOW_DUPLICATES, &value), 0);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(TX_GetMenuListAttribute(id, 0, TX_MLATTR_BEFORE_ITEM, &value), 0);
    EXPECT_EQ(value, exit);
    // A callback is read through a pointer to the callback type, unlike the int attributes above.
    TXMenuListCallback callback = nullptr;
    ASSERT_EQ(TX_GetMenuListAttribute(id, 0, TX_MLATTR_CALLBACK, &callback), 0);
    EXPECT_EQ(callback, &RecordMenuListEvent);

    // Static, because the list keeps the pointer beyond the end of this function: TearDown still
    // hands it to the delete event.
    static char other[] = "other";
    ASSERT_EQ(TX_SetMenuListAttribute(id, 2, TX_MLATTR_ITEM_DATA, static_cast<void *>(other)), 0);
    void *data = nullptr;
    ASSERT_EQ(TX_GetMenuListAttribute(id, 2, TX_MLATTR_ITEM_DATA, &data), 0);
    EXPECT_EQ(data, other);
    const char *renamed = "renamed";
    // This variant takes the address of the value and not the value itself, hence the pointer to a
    // label pointer.
    ASSERT_EQ(TX_SetMenuListAttributeFromParmInfo(id, 1, TX_MLATTR_ITEM_LABEL, &renamed), 0);
    EXPECT_EQ(MenuLabels(), (Labels{"Open", "renamed", "b", "Exit"}));

    struct Refused {
        int listId, position, attr;
    };
    // In order: an unknown list, two unknown attributes, an item attribute asked of the list
    // itself at position 0, and a position behind the two items.
    const Refused refused[] = {
        {id + 100, 0, TX_MLATTR_MAX_ITEMS}, {id, 0, 99}, {id, 0, 0}, {id, 0, TX_MLATTR_ITEM_LABEL_LEN},
        {id, 3, TX_MLATTR_ITEM_DATA},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.attr);
        EXPECT_EQ(TX_GetMenuListAttribute(r.listId, r.position, r.attr, &value), -1);
        EXPECT_EQ(TX_SetMenuListAttribute(r.listId, r.position, r.attr, 1), -1);
    }
    // Position 1 exists, so the refusal comes from the attributes themselves, which can be read
    // but not set.
    for (int readOnly : {TX_MLATTR_MENU_BAR, TX_MLATTR_ITEM_MENU_ID, TX_MLATTR_ITEM_LABEL_LEN})
        EXPECT_EQ(TX_SetMenuListAttribute(id, 1, readOnly, 7), -1) << readOnly;
    // 0 is a valid maximum that empties the list; only below that is it refused.
    EXPECT_EQ(TX_SetMenuListAttribute(id, 0, TX_MLATTR_MAX_ITEMS, -1), -1);
    EXPECT_EQ(TX_SetMenuListAttribute(id, 1, TX_MLATTR_ITEM_LABEL, static_cast<const char *>(nullptr)), -1);
    EXPECT_EQ(TX_GetMenuListAttribute(id, 1, TX_MLATTR_ITEM_LABEL, nullptr), -1);
}

TEST_F(MenuListTest, MovingTheListMovesItsMenuItems) {
    int id = CreateWith(5, {"a"});
    TX_SetMenuListAttribute(id, 0, TX_MLATTR_SEPARATOR_AFTER, 1);
    // Changing the following item moves the items that already exist, and the separator goes along
    // with them.
    ASSERT_EQ(TX_SetMenuListAttribute(id, 0, TX_MLATTR_BEFORE_ITEM, open), 0);
    EXPECT_EQ(MenuLabels(), (Labels{"a", "-", "Open", "Exit"}));
    int edit = NewMenu(bar, "Edit", -1);
    ASSERT_EQ(TX_SetMenuListAttribute(id, 0, TX_MLATTR_MENU_ID, edit), 0);
    // "Open" belongs to the File menu and cannot mark a place in Edit, so the list is given no
    // following item at all.
    ASSERT_EQ(TX_SetMenuListAttribute(id, 0, TX_MLATTR_BEFORE_ITEM, 0), 0);
    EXPECT_EQ(MenuLabels(), (Labels{"Open", "Exit"}));
    std::vector<int> inEdit = ui_testing::MenuItems(bar, edit);
    // The item and the separator after it both arrived. The size is asserted first because the
    // next line indexes the vector.
    ASSERT_EQ(inEdit.size(), 2u);
    EXPECT_EQ(ui_testing::MenuItemLabel(bar, inEdit[0]), "a");
}

TEST_F(MenuListTest, CheckModeKeepsOneItemChecked) {
    int id = CreateWith(5, {"a", "b", "c"});
    // Reads the marks through the list and checks each against the menu item itself, so the two
    // cannot drift apart unnoticed. Starting from -1 makes a failed read differ from both valid
    // answers.
    auto checked = [&] {
        std::vector<int> marks;
        for (int p = 1; p <= TX_GetNumMenuListItems(id); ++p) {
            int mark = -1;
            TX_GetMenuListAttribute(id, p, TX_MLATTR_ITEM_CHECKED, &mark);
            EXPECT_EQ(mark, ui_testing::MenuItemChecked(bar, ItemMenuId(id, p)) ? 1 : 0) << p;
            marks.push_back(mark);
        }
        return marks;
    };
    TX_SetMenuListAttribute(id, 2, TX_MLATTR_ITEM_CHECKED, 1);
    TX_SetMenuListAttribute(id, 3, TX_MLATTR_ITEM_CHECKED, 1);
    EXPECT_EQ(checked(), (std::vector<int>{0, 1, 1})); // free marks without check mode
    TX_SetMenuListAttribute(id, 0, TX_MLATTR_CHECK_MODE, 1);
    // Items 2 and 3 were both checked; switching the mode on keeps the first of them and clears
    // the other.
    EXPECT_EQ(checked(), (std::vector<int>{0, 1, 0}));
    TX_SetMenuListAttribute(id, 1, TX_MLATTR_ITEM_CHECKED, 1);
    // In check mode, checking one item takes the mark from the one that had it.
    EXPECT_EQ(checked(), (std::vector<int>{1, 0, 0}));
    TX_SetMenuListAttribute(id, 0, TX_MLATTR_NUMBERED, 1); // rebuilt: marks stay
    EXPECT_EQ(checked(), (std::vector<int>{1, 0, 0}));

    TX_SetMenuListAttribute(id, 0, TX_MLATTR_NEW_ITEMS_CHECKED, 1);
    TX_AddItemToMenuList(id, 2, "d", nullptr);
    // The list is now a, d, b, c. The new item arrives checked, so "a" loses its mark.
    EXPECT_EQ(checked(), (std::vector<int>{0, 1, 0, 0}));
}

TEST(MakeShortFileName, ShortensLongPathsToTheirEnd) {
    struct Case {
        const char *path;
        int maxLen;
        const char *expected; // null: no result
    };
    // The shortened head takes 7 characters, such as "C:\...\" or "seq.../", and leaves N-7 for
    // the end. With 20 that is 13: "G\H\I\J\K.seq" fits exactly, and "F\" in front would need 15.
    // With 11 only 4 remain, so "a.seq" becomes "a...". A limit of 10 gives no result and 11 does.
    const Case cases[] = {
        {"C:\\ATE\\a.seq", 10, nullptr},
        {nullptr, 32, nullptr},
        {"", 32, ""},
        {"c:\\ate\\a.seq", 12, "C:\\ate\\a.seq"}, // exactly N: unchanged but the drive
        {"c:\\ate\\a.seq", 11, "C:\\...\\a..."},  // file name longer than N-7
        {"demo.squ", 32, "demo.squ"},             // only a drive letter is raised
        {"d", 32, "d"},
        {"sequences/demo.squ", 12, "seq.../de..."},
        {"C:\\ATE\\Sequences\\Calibration\\Complete.seq", 32, "C:\\...\\Calibration\\Complete.seq"},
        {"C:\\ATE\\Sequences\\AVeryLongSequenceFileName.seq", 32, "C:\\...\\AVeryLongSequenceFileN..."},
        {"C:\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J\\K.seq", 20, "C:\\...\\G\\H\\I\\J\\K.seq"},
        {"/home/op/sequences/calibration/complete.seq", 32, "/ho.../calibration/complete.seq"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        // Larger than the 259 characters that a path may count, so no result can overrun it.
        char out[300];
        char *result = TX_MakeShortFileName(out, c.path, c.maxLen);
        if (c.expected == nullptr) {
            EXPECT_EQ(result, nullptr);
            continue;
        }
        // On success the function returns the buffer it was given, so the result can be used
        // directly as an argument.
        ASSERT_EQ(result, out);
        EXPECT_STREQ(out, c.expected);
    }
    // Without a buffer the engine's own is used; paths count up to 259 characters.
    std::string longPath = "C:\\" + std::string(300, 'x');
    // The limit of 400 is above the path's 303 characters, so nothing is shortened with dots, and
    // the cut to 259 comes from the path bound alone.
    char *shared = TX_MakeShortFileName(nullptr, longPath.c_str(), 400);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(std::strlen(shared), 259u);
}

} // namespace
