// The set of blocks the engine's allocator has handed out. Blocks are grouped by the 4 KB page they
// start in: one flat table with open addressing and linear probing holds a page's number and one
// bit per possible block start in it (malloc aligns every block). Blocks made one after another lie
// in the same few pages, so a long run that makes and frees a block per step keeps touching the
// same few table entries, however many blocks are live.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TXPointerSet {
  public:
    // False when the table could not grow (out of memory) or p is no aligned block start; the set
    // is then unchanged.
    bool insert(const void *p);
    // False when p is not in the set.
    bool erase(const void *p);
    bool contains(const void *p) const;
    size_t size() const { return count_; }

  private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    static constexpr size_t kMinCapacity = 64;
    static constexpr uintptr_t kPageBytes = 4096;
    // The least alignment any malloc gives a block on the platforms built for (some give small
    // blocks less than the alignment of every type).
    static constexpr uintptr_t kGrain = alignof(void *);
    static constexpr size_t kWords = kPageBytes / kGrain / 64;

    struct Page {
        uintptr_t number = 0; // the page's address / kPageBytes + 1; 0 marks an empty slot
        uint64_t bits[kWords] = {};
        bool empty() const;
    };
    // Where p's bit lies: its page number, word and mask. False for a p that is no aligned block start.
    struct Place {
        uintptr_t number;
        size_t word;
        uint64_t mask;
    };
    static bool placeOf(const void *p, Place &at);

    size_t home(uintptr_t number) const {
        return static_cast<size_t>((static_cast<uint64_t>(number) * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    size_t find(uintptr_t number) const;
    bool grow();
    size_t put(const Page &page);
    void removePage(size_t slot);

    std::vector<Page> pages_;
    size_t pageCount_ = 0;
    size_t count_ = 0;
    int shift_ = 64;
};
