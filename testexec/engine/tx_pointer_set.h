// The set of blocks the engine's allocator has handed out: pointers in one flat table with open
// addressing and linear probing, so that a lookup costs one short probe run and no node per entry,
// whatever the number of live blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TXPointerSet {
  public:
    // False when the table could not grow (out of memory); the set is then unchanged.
    bool insert(const void *p);
    // False when p is not in the set.
    bool erase(const void *p);
    bool contains(const void *p) const { return find(key(p)) != kNone; }
    size_t size() const { return count_; }

  private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    static constexpr size_t kMinCapacity = 1024;

    static uintptr_t key(const void *p) { return reinterpret_cast<uintptr_t>(p); }
    size_t home(uintptr_t k) const {
        return static_cast<size_t>((static_cast<uint64_t>(k) * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    size_t find(uintptr_t k) const;
    bool grow();
    void place(uintptr_t k);

    std::vector<uintptr_t> slots_; // 0 marks an empty slot (malloc never hands out null)
    size_t count_ = 0;
    int shift_ = 64;
};
