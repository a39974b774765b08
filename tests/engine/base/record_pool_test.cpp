#include "engine/base/record_pool.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "engine/base/mem.h"

namespace {

constexpr i32 kRecordBytes = 52;  // not a multiple of the alignment

bool all_zero(const void* p) {
    const auto* b = static_cast<const u8*>(p);
    for (i32 i = 0; i < kRecordBytes; ++i)
        if (b[i]) return false;
    return true;
}

// A pool reserved a guest's share at every arrival, as a restaurant's day
// fills it: a few allocations for a thousand records, each block aligned,
// zeroed when taken and apart from every other (each keeps its pattern).
TEST(RecordPool, GrowsInFewSlabsOfDistinctAlignedBlocks) {
    const u64 made_before = mem.blocks_made();
    const i32 live_before = mem.block_count();
    {
        RecordPool pool(kRecordBytes);
        std::vector<u8*> taken;
        constexpr i32 kShare = 3;
        for (i32 guest = 1; guest <= 340; ++guest) {
            pool.reserve(kShare * guest);
            for (i32 i = 0; i < kShare; ++i) {
                auto* p = static_cast<u8*>(pool.take());
                ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
                ASSERT_TRUE(all_zero(p));
                std::memset(p, int(taken.size() & 0xFF), kRecordBytes);
                taken.push_back(p);
            }
        }
        for (size_t n = 0; n < taken.size(); ++n)
            for (i32 i = 0; i < kRecordBytes; ++i) ASSERT_EQ(taken[n][i], u8(n & 0xFF)) << n;
        EXPECT_EQ(std::set<u8*>(taken.begin(), taken.end()).size(), taken.size());
        // Once per block before: over a thousand.
        EXPECT_LT(mem.blocks_made() - made_before, 40u);

        // Blocks given back are taken again, zeroed, without allocating.
        for (u8* p : taken) pool.give_back(p);
        const u64 made_full = mem.blocks_made();
        for (size_t n = 0; n < taken.size(); ++n) ASSERT_TRUE(all_zero(pool.take())) << n;
        EXPECT_EQ(mem.blocks_made(), made_full);
        for (u8* p : taken) pool.give_back(p);
    }
    EXPECT_EQ(mem.block_count(), live_before);
}

// A release while records are out keeps their blocks valid; they come back
// to the pool, and the next release frees everything. A block the pool did
// not make is freed once the spares have no place for it.
TEST(RecordPool, ReleaseKeepsBlocksStillOutAndFreesForeignOnes) {
    const i32 live_before = mem.block_count();
    {
        RecordPool pool(kRecordBytes);
        pool.reserve(8);
        void* kept = pool.take();
        std::memset(kept, 0x5A, kRecordBytes);
        pool.release();
        EXPECT_EQ(pool.spare_count(), 0);
        // Still writable and readable (the sanitizers would see a freed one).
        EXPECT_EQ(static_cast<u8*>(kept)[kRecordBytes - 1], 0x5A);
        pool.give_back(kept);
        EXPECT_EQ(pool.spare_count(), 1);
        EXPECT_TRUE(all_zero(pool.take()));
        pool.give_back(kept);
        pool.release();
        EXPECT_EQ(mem.block_count(), live_before);

        pool.reserve(1);
        void* own = pool.take();
        void* foreign = MEM_ALLOC_ZERO(kRecordBytes);
        pool.give_back(own);
        pool.give_back(foreign);
        pool.release();
        EXPECT_EQ(mem.block_count(), live_before);
    }
    EXPECT_EQ(mem.block_count(), live_before);
}

// Kept blocks, the pool's own or any tracked block of the size (one a
// loader made), are taken again zeroed without allocating; what is still
// kept goes with the keeper.
TEST(KeptBlocks, TakesKeptBlocksZeroedAndFreesTheRest) {
    const i32 live_before = mem.block_count();
    {
        KeptBlocks kept(kRecordBytes);
        void* made = kept.take();
        ASSERT_TRUE(all_zero(made));
        void* loaded = MEM_ALLOC_ZERO(kRecordBytes);
        std::memset(made, 0xAB, kRecordBytes);
        std::memset(loaded, 0xCD, kRecordBytes);
        kept.keep(made);
        kept.keep(loaded);
        kept.keep(nullptr);
        ASSERT_EQ(kept.kept_count(), 2);

        const u64 blocks_made = mem.blocks_made();
        void* first = kept.take();
        void* second = kept.take();
        EXPECT_EQ(mem.blocks_made(), blocks_made);
        EXPECT_EQ(std::set<void*>({first, second}), std::set<void*>({made, loaded}));
        EXPECT_TRUE(all_zero(first));
        EXPECT_TRUE(all_zero(second));
        EXPECT_EQ(kept.kept_count(), 0);
        kept.keep(first);
        MEM_DEL(second);
    }
    EXPECT_EQ(mem.block_count(), live_before);
}

}  // namespace
