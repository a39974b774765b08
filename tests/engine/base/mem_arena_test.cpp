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

// A reset arena makes the same pieces again in the blocks it kept: none
// from the heap, each aligned, zeroed again and apart from the others, the
// pieces of a block of their own included; the kept blocks go with a
// release.
TEST(MemArena, AResetArenaMakesTheSamePiecesInTheBlocksItKept) {
    const i32 blocks_before = mem.block_count();
    MemArena arena;
    // Small pieces with a few too large for the newest block's room.
    const auto make_pieces = [&arena] {
        std::vector<std::pair<u8*, i32>> pieces;
        for (i32 n = 0; n < 1500; ++n) {
            const i32 size = n % 250 == 7 ? MemArena::kFirstBlock * 3 : 1 + (n * 37) % 300;
            pieces.push_back({static_cast<u8*>(arena.alloc(size)), size});
        }
        return pieces;
    };
    const auto fill = [](const std::vector<std::pair<u8*, i32>>& pieces) {
        for (size_t n = 0; n < pieces.size(); ++n)
            std::memset(pieces[n].first, int(n & 0xFF) | 1, size_t(pieces[n].second));
    };
    fill(make_pieces());
    const i32 blocks = arena.block_count();
    const i64 bytes = arena.bytes_used();
    EXPECT_EQ(mem.block_count(), blocks_before + blocks);

    for (int round = 0; round < 2; ++round) {
        arena.reset();
        EXPECT_EQ(arena.bytes_used(), 0);
        EXPECT_EQ(arena.block_count(), blocks) << "kept";
        const u64 made = mem.blocks_made();
        const std::vector<std::pair<u8*, i32>> pieces = make_pieces();
        EXPECT_EQ(mem.blocks_made(), made) << "round " << round << ": no block from the heap";
        EXPECT_EQ(arena.block_count(), blocks);
        EXPECT_EQ(arena.bytes_used(), bytes);
        for (const auto& [p, size] : pieces) {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % MemArena::kAlign, 0u);
            ASSERT_TRUE(all_zero(p, size_t(size))) << "round " << round;
        }
        fill(pieces);
        for (size_t n = 0; n < pieces.size(); ++n)
            for (i32 i = 0; i < pieces[n].second; ++i) ASSERT_EQ(pieces[n].first[i], u8(int(n & 0xFF) | 1)) << n;
    }

    // More than before takes new blocks only beyond the kept ones.
    arena.reset();
    make_pieces();
    make_pieces();
    EXPECT_GT(arena.block_count(), blocks);
    arena.release();
    EXPECT_EQ(arena.block_count(), 0);
    EXPECT_EQ(mem.block_count(), blocks_before);
}

// The first block taken ahead serves the first pieces as a new arena's
// first block would (zeroed, in order), without a block from the heap;
// asking again, or after pieces were made, takes no other; it goes with a
// release.
TEST(MemArena, AFirstBlockTakenAheadServesTheFirstPieces) {
    const i32 blocks_before = mem.block_count();
    MemArena arena;
    arena.keep_first_block();
    arena.keep_first_block();
    EXPECT_EQ(arena.block_count(), 1);
    EXPECT_EQ(arena.bytes_used(), 0);
    const u64 made = mem.blocks_made();
    auto* first = static_cast<u8*>(arena.alloc(MemArena::kFirstBlock / 2));
    auto* second = static_cast<u8*>(arena.alloc(MemArena::kFirstBlock / 4));
    EXPECT_EQ(mem.blocks_made(), made);
    EXPECT_EQ(second, first + MemArena::kFirstBlock / 2);
    EXPECT_TRUE(all_zero(first, size_t(MemArena::kFirstBlock) * 3 / 4));
    arena.keep_first_block();
    EXPECT_EQ(arena.block_count(), 1);
    arena.release();
    EXPECT_EQ(mem.block_count(), blocks_before);
}

}  // namespace
