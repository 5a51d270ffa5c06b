/*
 * Exercises the ItemList container through its C-style calls, with int items that are inserted,
 * read, replaced, removed, searched and sorted by position. Positions count from 1, and 0 is the
 * answer for a refused insert or a search without a hit. MakeList builds a list that its handle
 * owns, the test changes it through the raw pointer, and Contents reads it back as a vector, so
 * one comparison covers both the values and their order.
 */
#include "toolbox/toolbox.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Ends the list with ListDispose when the handle goes out of scope, also when a failed ASSERT
// leaves the test early.
struct ListDeleter {
    void operator()(ItemList *list) const { ListDispose(list); }
};
using List = std::unique_ptr<ItemList, ListDeleter>;

int CompareInts(const void *a, const void *b) {
    int left = *static_cast<const int *>(a), right = *static_cast<const int *>(b);
    // Compares without subtracting, because left - right can overflow for large values of opposite
    // sign; 3 against 5 gives 0 - 1 = -1.
    return (left > right) - (left < right);
}

std::vector<int> Contents(ListType list) {
    std::vector<int> values;
    // Positions start at 1 and the last one equals the count, hence the <=; an empty list skips
    // the loop.
    for (long position = 1; position <= static_cast<long>(ListNumItems(list)); ++position)
        values.push_back(*static_cast<int *>(ListGetPtrToItem(list, position)));
    return values;
}

List MakeList(std::initializer_list<int> values) {
    List list(ListCreate(sizeof(int)));
    for (int value : values)
        ListInsertItem(list.get(), &value, kEndOfList);
    return list;
}

TEST(ItemList, InsertPositions) {
    List list = MakeList({});
    int v = 1;
    EXPECT_EQ(ListInsertItem(list.get(), &v, 2), 0); // beyond count + 1
    EXPECT_EQ(ListInsertItem(list.get(), &v, 1), 1); // count + 1 appends
    v = 3;
    EXPECT_EQ(ListInsertItem(list.get(), &v, kEndOfList), 1);
    v = 0;
    EXPECT_EQ(ListInsertItem(list.get(), &v, kFrontOfList), 1);
    v = 2;
    // The list is {0, 1, 3} here, so the 2 takes position 3 and the 3 moves on to position 4.
    EXPECT_EQ(ListInsertItem(list.get(), &v, 3), 1); // before the item at 3
    v = 4;
    EXPECT_EQ(ListInsertItem(list.get(), &v, 5), 1);
    EXPECT_EQ(ListInsertItem(list.get(), &v, 7), 0);
    EXPECT_EQ(ListInsertItem(list.get(), &v, -2), 0);
    EXPECT_EQ(Contents(list.get()), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(ItemList, ItemsAreCopiesAndPointersFollowPositions) {
    List list = MakeList({10, 20, 30});
    int *second = static_cast<int *>(ListGetPtrToItem(list.get(), 2));
    *second = 21; // the address is inside the list
    int out = 0;
    EXPECT_EQ(ListGetItem(list.get(), &out, 2), 1);
    EXPECT_EQ(out, 21);
    out = 99; // a copy: the list does not change
    EXPECT_EQ(Contents(list.get()), (std::vector<int>{10, 21, 30}));
    EXPECT_EQ(*static_cast<int *>(ListGetPtrToItem(list.get(), kFrontOfList)), 10);
    EXPECT_EQ(*static_cast<int *>(ListGetPtrToItem(list.get(), kEndOfList)), 30);
    // With three items, position 4 is where an insert would append, but there is no item to point
    // to yet.
    for (long outside : {4L, -2L, 100L})
        EXPECT_EQ(ListGetPtrToItem(list.get(), outside), nullptr) << outside;
    List empty = MakeList({});
    EXPECT_EQ(ListGetPtrToItem(empty.get(), kEndOfList), nullptr);
    EXPECT_EQ(ListGetPtrToItem(empty.get(), 1), nullptr);
    // Inserting an item of the list itself copies it safely even when storage moves.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(ListInsertItem(list.get(), ListGetPtrToItem(list.get(), 1), kEndOfList), 1);
    EXPECT_EQ(*static_cast<int *>(ListGetPtrToItem(list.get(), kEndOfList)), 10);
}

TEST(ItemList, RemoveReplaceAndClear) {
    List list = MakeList({1, 2, 3, 4});
    int out = 0;
    EXPECT_EQ(ListRemoveItem(list.get(), &out, 2), 1);
    EXPECT_EQ(out, 2);
    // A null output drops the item without copying it out. The list goes from {1, 3, 4} to {3, 4}.
    EXPECT_EQ(ListRemoveItem(list.get(), nullptr, kFrontOfList), 1);
    EXPECT_EQ(ListRemoveItem(list.get(), &out, kEndOfList), 1);
    EXPECT_EQ(out, 4);
    EXPECT_EQ(ListRemoveItem(list.get(), &out, 2), 0);
    int nine = 9;
    EXPECT_EQ(ListReplaceItem(list.get(), &nine, 1), 1);
    EXPECT_EQ(ListReplaceItem(list.get(), &nine, 2), 0);
    EXPECT_EQ(Contents(list.get()), (std::vector<int>{9}));
    ListClear(list.get());
    EXPECT_EQ(ListNumItems(list.get()), 0u);
    EXPECT_EQ(ListNumItems(nullptr), 0u);
    EXPECT_EQ(ListCreate(0), nullptr);
}

TEST(ItemList, FindFromStartPosition) {
    List list = MakeList({5, 7, 5, 8});
    int five = 5, six = 6;
    EXPECT_EQ(ListFindItem(list.get(), &five, kFrontOfList, nullptr), 1);
    // The search starts at position 2 and passes over the 5 at position 1. The result counts from
    // the front of the list, not from the start position.
    EXPECT_EQ(ListFindItem(list.get(), &five, 2, CompareInts), 3);
    EXPECT_EQ(ListFindItem(list.get(), &five, 4, CompareInts), 0);
    EXPECT_EQ(ListFindItem(list.get(), &six, 1, CompareInts), 0);
}

TEST(ItemList, SortedListsInsertInOrderAndBinarySearch) {
    List list = MakeList({});
    for (int value : {5, 1, 9, 5, 3, 7})
        EXPECT_GT(ListInsertInOrder(list.get(), &value, CompareInts), 0);
    EXPECT_EQ(Contents(list.get()), (std::vector<int>{1, 3, 5, 5, 7, 9}));
    // The values that are not found lie below, between and above the items, so the search has to
    // end properly on either side.
    struct Case {
        int value;
        bool found;
    } cases[] = {{1, true}, {9, true}, {5, true}, {7, true}, {0, false}, {4, false}, {10, false}};
    for (const Case &c : cases) {
        long position = ListBinSearch(list.get(), &c.value, CompareInts);
        if (c.found) {
            ASSERT_GT(position, 0) << c.value;
            // Compares the item instead of its position, since 5 stands at both 3 and 4 and either
            // one is a correct hit.
            EXPECT_EQ(*static_cast<int *>(ListGetPtrToItem(list.get(), position)), c.value);
        } else {
            EXPECT_EQ(position, 0) << c.value;
        }
    }
    List unsorted = MakeList({4, 2, 8, 1});
    ListQuickSort(unsorted.get(), CompareInts);
    EXPECT_EQ(Contents(unsorted.get()), (std::vector<int>{1, 2, 4, 8}));
}

} // namespace
