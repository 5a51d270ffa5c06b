/*
 * Stores equally sized items as raw bytes in one contiguous vector and offers insertion, removal,
 * searching and sorting on them. Callers pass 1-based positions with two special values;
 * IndexOfItem turns them into a zero-based index for the functions that need an existing item,
 * while insertion translates on its own because it also accepts the place after the last item. The
 * searches and the sort compare through CompareItems, so a null compare means byte order in each
 * of them. Binary search and ordered insertion rely on a list already sorted by the same compare.
 */
#include "toolbox/toolbox.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

// Items are stored back to back in one byte vector.
struct ItemList {
    // ListCreate refuses 0, which keeps the division in count() valid.
    std::size_t itemSize;
    std::vector<unsigned char> bytes;

    std::size_t count() const { return bytes.size() / itemSize; }
    unsigned char *at(std::size_t index) { return bytes.data() + index * itemSize; }
};

namespace {

// Zero-based index of an existing item, or -1. -1 and 0 name the first and last item.
long IndexOfItem(ListType list, long position) {
    if (list == nullptr)
        return -1;
    long count = static_cast<long>(list->count());
    if (count == 0)
        return -1;
    if (position == kFrontOfList)
        return 0;
    if (position == kEndOfList)
        return count - 1;
    // With 3 items, position 3 gives index 2, while 4 and -2 give -1.
    if (position < 1 || position > count)
        return -1;
    return position - 1;
}

// The byte-wise fallback follows the bytes in memory, not numeric value: on a little-endian
// machine the int 256 sorts before 1.
int CompareItems(ListType list, CompareFunction compare, const void *a, const void *b) {
    return compare != nullptr ? compare(a, b) : std::memcmp(a, b, list->itemSize);
}

} // namespace

ListType ListCreate(std::size_t itemSize) {
    if (itemSize == 0)
        return nullptr;
    return new (std::nothrow) ItemList{itemSize, {}};
}

void ListDispose(ListType list) {
    delete list;
}

std::size_t ListNumItems(ListType list) {
    return list != nullptr ? list->count() : 0;
}

std::size_t ListGetItemSize(ListType list) {
    return list != nullptr ? list->itemSize : 0;
}

int ListInsertItem(ListType list, const void *item, long position) {
    if (list == nullptr || item == nullptr)
        return 0;
    long count = static_cast<long>(list->count());
    long index;
    // Position count + 1 appends, just as kEndOfList does: with 3 items, both 4 and 0 give index
    // 3.
    if (position == kFrontOfList)
        index = 0;
    else if (position == kEndOfList)
        index = count;
    else if (position >= 1 && position <= count + 1)
        index = position - 1;
    else
        return 0;
    const auto *source = static_cast<const unsigned char *>(item);
    try {
        // Copy first: item may point into this list's own storage.
        std::vector<unsigned char> copy(source, source + list->itemSize);
        list->bytes.insert(list->bytes.begin() + index * static_cast<long>(list->itemSize), copy.begin(),
                           copy.end());
    } catch (const std::bad_alloc &) {
        // Reached when either the copy or the growth of the list finds no memory; the list then
        // still holds its old items.
        return 0;
    }
    return 1;
}

int ListGetItem(ListType list, void *item, long position) {
    long index = IndexOfItem(list, position);
    if (index < 0 || item == nullptr)
        return 0;
    std::memcpy(item, list->at(index), list->itemSize);
    return 1;
}

int ListReplaceItem(ListType list, const void *item, long position) {
    long index = IndexOfItem(list, position);
    if (index < 0 || item == nullptr)
        return 0;
    // memmove, because item may point into this same list and overlap the target.
    std::memmove(list->at(index), item, list->itemSize);
    return 1;
}

int ListRemoveItem(ListType list, void *item, long position) {
    long index = IndexOfItem(list, position);
    if (index < 0)
        return 0;
    if (item != nullptr)
        std::memcpy(item, list->at(index), list->itemSize);
    // With 4-byte items, index 2 removes bytes 8 to 11, and later items move down by one position.
    auto first = list->bytes.begin() + index * static_cast<long>(list->itemSize);
    list->bytes.erase(first, first + static_cast<long>(list->itemSize));
    return 1;
}

void ListClear(ListType list) {
    if (list != nullptr)
        list->bytes.clear();
}

void *ListGetPtrToItem(ListType list, long position) {
    long index = IndexOfItem(list, position);
    return index < 0 ? nullptr : list->at(index);
}

long ListFindItem(ListType list, const void *item, long startPosition, CompareFunction compare) {
    if (list == nullptr || item == nullptr)
        return 0;
    long count = static_cast<long>(list->count());
    for (long index = std::max(startPosition, 1L) - 1; index < count; ++index)
        if (CompareItems(list, compare, item, list->at(index)) == 0)
            return index + 1;
    return 0;
}

long ListBinSearch(ListType list, const void *item, CompareFunction compare) {
    if (list == nullptr || item == nullptr)
        return 0;
    long low = 0;
    long high = static_cast<long>(list->count()) - 1;
    // A match can only lie within low..high. Among several equal items the one returned need not
    // be the first.
    while (low <= high) {
        long middle = low + (high - low) / 2;
        int order = CompareItems(list, compare, item, list->at(middle));
        if (order == 0)
            return middle + 1;
        if (order < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return 0;
}

long ListInsertInOrder(ListType list, const void *item, CompareFunction compare) {
    if (list == nullptr || item == nullptr)
        return 0;
    // First position whose item sorts after the new one (upper bound).
    long low = 0;
    // One past the last item, so that the new item can also land at the end. Inserting 5 into 3,
    // 5, 5, 8 narrows 0..4 to 3..4, then to 3, and returns position 4.
    long high = static_cast<long>(list->count());
    while (low < high) {
        long middle = low + (high - low) / 2;
        if (CompareItems(list, compare, item, list->at(middle)) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return ListInsertItem(list, item, low + 1) ? low + 1 : 0;
}

void ListQuickSort(ListType list, CompareFunction compare) {
    if (list == nullptr || list->count() < 2)
        return;
    // Sorts indexes instead of the items, whose size is known only at run time, then copies the
    // items out in that order. The list keeps its old order until the swap, so the comparisons
    // read unmoved data.
    std::vector<std::size_t> order(list->count());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return CompareItems(list, compare, list->at(a), list->at(b)) < 0;
    });
    std::vector<unsigned char> sorted;
    sorted.reserve(list->bytes.size());
    for (std::size_t index : order)
        sorted.insert(sorted.end(), list->at(index), list->at(index) + list->itemSize);
    list->bytes.swap(sorted);
}
