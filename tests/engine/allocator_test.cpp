// The allocator's record of live blocks: a flat pointer set, and TX_Free refusing what is not live.
#include "testexec.h"
#include "tx_pointer_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

TEST(PointerSet, KeepsEveryLiveEntryReachableThroughGrowthAndDeletions) {
    // Addresses as blocks from malloc, only compared, never touched: many to a page (16 bytes
    // apart) and one to a page (a page and 16 bytes apart), so that both the bits of a page and the
    // table of pages grow and shrink.
    for (const uintptr_t spacing : {uintptr_t{16}, uintptr_t{4096 + 16}}) {
        SCOPED_TRACE(spacing);
        std::vector<const void *> keys;
        for (uintptr_t i = 1; i <= 20000; ++i)
            keys.push_back(reinterpret_cast<const void *>(i * spacing));
        TXPointerSet set;
        for (const void *k : keys)
            ASSERT_TRUE(set.insert(k));
        EXPECT_TRUE(set.insert(keys[0])); // already there
        EXPECT_EQ(set.size(), keys.size());
        EXPECT_FALSE(set.contains(reinterpret_cast<const void *>(spacing + 8))); // inside a block

        std::mt19937 random(7);
        std::shuffle(keys.begin(), keys.end(), random);
        for (size_t n = 0; n < keys.size(); ++n) {
            ASSERT_TRUE(set.erase(keys[n])) << n;
            ASSERT_FALSE(set.erase(keys[n])) << n;
            // Every entry still in the set stays findable after the gap was closed.
            if (n % 997 == 0) {
                for (size_t m = n + 1; m < keys.size(); ++m)
                    ASSERT_TRUE(set.contains(keys[m])) << n << " " << m;
            }
        }
        EXPECT_EQ(set.size(), 0u);
    }
    TXPointerSet set;
    EXPECT_FALSE(set.contains(nullptr));
    EXPECT_FALSE(set.erase(nullptr));
    EXPECT_FALSE(set.insert(reinterpret_cast<const void *>(4100))); // no block start of malloc's
    EXPECT_EQ(set.size(), 0u);
}

TEST(Allocator, BlocksFreedInAnyOrderAndNeverTwice) {
    std::vector<void *> blocks;
    for (int i = 0; i < 5000; ++i)
        blocks.push_back(TX_Malloc(static_cast<size_t>(i % 64)));
    std::mt19937 random(11);
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (void *p : blocks) {
        TX_Free(p);
        TX_Free(p); // refused: no longer the engine's (a double free would show under the sanitizers)
        EXPECT_EQ(TX_Realloc(p, 8), nullptr);
    }
}

} // namespace
