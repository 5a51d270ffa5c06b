/*
 * Keeps a set of pointers as one bit per aligned address, grouped into page records in an
 * open-addressed hash table. Insert, erase and contains first turn a pointer into page number,
 * word and mask, then probe for the page. Insert may rebuild the table before adding a page, so
 * slot indexes do not survive it. Erase drops a page once its last bit clears, which keeps every
 * stored page non-empty.
 */
#include "tx_pointer_set.h"

#include <new>

bool TXPointerSet::Page::empty() const {
    for (uint64_t word : bits)
        if (word != 0)
            return false;
    return true;
}

bool TXPointerSet::placeOf(const void *p, Place &at) {
    const uintptr_t k = reinterpret_cast<uintptr_t>(p);
    if (k == 0 || k % kGrain != 0)
        return false;
    const size_t bit = static_cast<size_t>((k % kPageBytes) / kGrain);
    // With 8-byte pointers, address 0x12348 gives page number 0x13, offset 840 and bit 105, so
    // word 1, bit 41. The added 1 keeps the lowest page from getting number 0, the mark of an
    // empty slot.
    at = {k / kPageBytes + 1, bit / 64, uint64_t{1} << (bit % 64)};
    return true;
}

size_t TXPointerSet::find(uintptr_t number) const {
    // Must come before home(): an empty table still has shift_ 64, and shifting a 64-bit value by
    // 64 is undefined.
    if (pages_.empty())
        return kNone;
    const size_t mask = pages_.size() - 1;
    // Ends because the table is at most half full, so an empty slot always exists.
    for (size_t i = home(number);; i = (i + 1) & mask) {
        if (pages_[i].number == number)
            return i;
        if (pages_[i].number == 0)
            return kNone;
    }
}

size_t TXPointerSet::put(const Page &page) {
    const size_t mask = pages_.size() - 1;
    size_t i = home(page.number);
    while (pages_[i].number != 0)
        i = (i + 1) & mask;
    pages_[i] = page;
    return i;
}

bool TXPointerSet::grow() {
    const size_t capacity = pages_.empty() ? kMinCapacity : pages_.size() * 2;
    std::vector<Page> old;
    try {
        old.resize(capacity);
    } catch (const std::bad_alloc &) {
        return false;
    }
    old.swap(pages_);
    int bits = 0;
    while ((size_t{1} << bits) < capacity)
        ++bits;
    // The top bits of the hash become the slot: 64 slots give shift 58. Every home changes with
    // the capacity, so each page is put again.
    shift_ = 64 - bits;
    for (const Page &page : old)
        if (page.number != 0)
            put(page);
    return true;
}

bool TXPointerSet::contains(const void *p) const {
    Place at{};
    if (!placeOf(p, at))
        return false;
    const size_t slot = find(at.number);
    return slot != kNone && (pages_[slot].bits[at.word] & at.mask) != 0;
}

bool TXPointerSet::insert(const void *p) {
    Place at{};
    if (!placeOf(p, at))
        return false;
    size_t slot = find(at.number);
    if (slot == kNone) {
        // At most half full, so probe runs stay short.
        if ((pageCount_ + 1) * 2 > pages_.size() && !grow())
            return false;
        Page page;
        page.number = at.number;
        slot = put(page);
        ++pageCount_;
    }
    uint64_t &word = pages_[slot].bits[at.word];
    if ((word & at.mask) == 0) {
        word |= at.mask;
        ++count_;
    }
    return true;
}

bool TXPointerSet::erase(const void *p) {
    Place at{};
    if (!placeOf(p, at))
        return false;
    const size_t slot = find(at.number);
    if (slot == kNone || (pages_[slot].bits[at.word] & at.mask) == 0)
        return false;
    pages_[slot].bits[at.word] &= ~at.mask;
    --count_;
    if (pages_[slot].empty())
        removePage(slot);
    return true;
}

// Backward-shift deletion: closes the gap so that every later page of the probe run stays
// reachable from its home slot.
void TXPointerSet::removePage(size_t i) {
    const size_t mask = pages_.size() - 1;
    pages_[i] = Page{};
    for (size_t j = (i + 1) & mask; pages_[j].number != 0; j = (j + 1) & mask) {
        const size_t h = home(pages_[j].number);
        // The page at j may move into the gap at i unless its home lies cyclically in (i, j].
        const bool homeBetween = i <= j ? (h > i && h <= j) : (h > i || h <= j);
        if (!homeBetween) {
            pages_[i] = pages_[j];
            pages_[j] = Page{};
            i = j;
        }
    }
    --pageCount_;
}
