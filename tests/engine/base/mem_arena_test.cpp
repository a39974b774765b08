#include "engine/base/mem_arena.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "engine/base/mem.h"

namespace {

bool all_zero(const void* p, size_t n) {
    const auto* b = static_cast<const u8*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

// Pieces of mixed sizes: each aligned, zeroed and apart from every other
// (each keeps the pattern written into it), from a few tracked blocks that
// all go with the arena.
TEST(MemArena, PiecesAreAlignedZeroedApartAndGoTogether) {
    const i32 blocks_before = mem.block_count();
    std::vector<std::pair<u8*, i32>> pieces;
    {
        MemArena arena;
        EXPECT_EQ(arena.alloc(0), nullptr);
        EXPECT_EQ(arena.alloc(-4), nullptr);
        for (i32 n = 0; n < 3000; ++n) {
            const i32 size = 1 + (n * 37) % 300;
            auto* p = static_cast<u8*>(arena.alloc(size));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % MemArena::kAlign, 0u);
            ASSERT_TRUE(all_zero(p, size_t(size))) << n;
            std::memset(p, n & 0xFF, size_t(size));
            pieces.push_back({p, size});
        }
        for (size_t n = 0; n < pieces.size(); ++n)
            for (i32 i = 0; i < pieces[n].second; ++i) ASSERT_EQ(pieces[n].first[i], u8(n & 0xFF)) << n;
        // About 470 KB of pieces: blocks double from 4 KB, so a handful.
        EXPECT_GE(arena.bytes_used(), 3000 * 150);
        EXPECT_LE(arena.block_count(), 9);
        EXPECT_EQ(mem.block_count(), blocks_before + arena.block_count());
    }
    EXPECT_EQ(mem.block_count(), blocks_before);
}

// A piece too large for the newest block's room gets a block of its own,
// and the small pieces after it still fill the newest block in order.
TEST(MemArena, ALargePieceTakesItsOwnBlock) {
    MemArena arena;
    auto* small = static_cast<u8*>(arena.alloc(16));
    EXPECT_EQ(arena.block_count(), 1);
    auto* large = static_cast<u8*>(arena.alloc(MemArena::kFirstBlock * 4));
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(all_zero(large, size_t(MemArena::kFirstBlock) * 4));
    EXPECT_EQ(arena.block_count(), 2);
    auto* next = static_cast<u8*>(arena.alloc(16));
    EXPECT_EQ(next, small + 16);

    // Released, the arena starts again from a small block.
    const i32 blocks_before = mem.block_count();
    arena.release();
    EXPECT_EQ(arena.block_count(), 0);
    EXPECT_EQ(arena.bytes_used(), 0);
    EXPECT_EQ(mem.block_count(), blocks_before - 2);
    EXPECT_NE(arena.alloc(8), nullptr);
    EXPECT_EQ(arena.block_count(), 1);
}

}  // namespace
