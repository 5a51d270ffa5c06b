#include "tx_pointer_set.h"

#include <new>

size_t TXPointerSet::find(uintptr_t k) const {
    if (slots_.empty() || k == 0)
        return kNone;
    const size_t mask = slots_.size() - 1;
    for (size_t i = home(k);; i = (i + 1) & mask) {
        if (slots_[i] == k)
            return i;
        if (slots_[i] == 0)
            return kNone;
    }
}

void TXPointerSet::place(uintptr_t k) {
    const size_t mask = slots_.size() - 1;
    size_t i = home(k);
    while (slots_[i] != 0)
        i = (i + 1) & mask;
    slots_[i] = k;
}

bool TXPointerSet::grow() {
    const size_t capacity = slots_.empty() ? kMinCapacity : slots_.size() * 2;
    std::vector<uintptr_t> old;
    try {
        old.assign(capacity, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    old.swap(slots_);
    int bits = 0;
    while ((size_t{1} << bits) < capacity)
        ++bits;
    shift_ = 64 - bits;
    for (uintptr_t k : old)
        if (k != 0)
            place(k);
    return true;
}

bool TXPointerSet::insert(const void *p) {
    const uintptr_t k = key(p);
    if (k == 0 || find(k) != kNone)
        return k != 0;
    // At most half full, so probe runs stay short.
    if ((count_ + 1) * 2 > slots_.size() && !grow())
        return false;
    place(k);
    ++count_;
    return true;
}

bool TXPointerSet::erase(const void *p) {
    size_t i = find(key(p));
    if (i == kNone)
        return false;
    // Backward-shift deletion: close the gap so that every later entry of the probe run stays
    // reachable from its home slot.
    const size_t mask = slots_.size() - 1;
    slots_[i] = 0;
    for (size_t j = (i + 1) & mask; slots_[j] != 0; j = (j + 1) & mask) {
        const size_t h = home(slots_[j]);
        // The entry at j may move into the gap at i unless its home lies cyclically in (i, j].
        const bool homeBetween = i <= j ? (h > i && h <= j) : (h > i || h <= j);
        if (!homeBetween) {
            slots_[i] = slots_[j];
            slots_[j] = 0;
            i = j;
        }
    }
    --count_;
    return true;
}
