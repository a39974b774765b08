/*
 * Checks block storage by slot numbers, addresses and contents. The pool hands out slots counted
 * from 1 in blocks of a fixed size, and the array keeps positions apart from slots through its
 * index. Growing or removing must therefore leave the remaining elements where they are in memory,
 * even when their positions shift.
 */
#include "engine/nav/block_array.h"

#include <gtest/gtest.h>

namespace {

i32 value(const BlockArray& a, i32 position) { return *static_cast<const i32*>(a.get(position)); }

TEST(BlockPool, SlotsLiveInFixedBlocksAndAreReusedLastFreedFirst) {
    BlockPool pool;
    pool.init(4, 2);
    i32 v1 = 11, v2 = 22, v3 = 33;
    EXPECT_EQ(pool.alloc(&v1), 1);
    EXPECT_EQ(pool.block_capacity, 16);  // one needed block + 15
    void* first = pool.get(1);
    EXPECT_EQ(pool.alloc(&v2), 2);
    EXPECT_EQ(pool.block_count, 1);
    EXPECT_EQ(static_cast<u8*>(pool.get(2)) - static_cast<u8*>(first), 4);
    EXPECT_EQ(pool.alloc(&v3), 3);
    EXPECT_EQ(pool.block_count, 2);
    EXPECT_EQ(pool.get(1), first);  // growing moved nothing

    EXPECT_EQ(pool.release(2), 1);
    EXPECT_EQ(pool.release(1), 2);
    EXPECT_EQ(pool.alloc(nullptr), 1);  // the slot freed last
    // Slot 1 held 11 before its release, so the zero shows that a null source clears the slot
    // rather than leaving old bytes.
    EXPECT_EQ(*static_cast<i32*>(pool.get(1)), 0);
    EXPECT_EQ(pool.alloc(&v3), 2);
    EXPECT_EQ(*static_cast<i32*>(pool.get(2)), 33);
    EXPECT_EQ(pool.alloc(nullptr), 4);

    pool.clear();
    EXPECT_EQ(pool.alloc(&v1), 1);
    EXPECT_EQ(pool.get(1), first);  // the storage is kept for reuse
    EXPECT_EQ(pool.block_count, 2);
    pool.free();
    EXPECT_EQ(pool.blocks, nullptr);
}

TEST(BlockArray, RemovingShiftsPositionsButNotAddresses) {
    BlockArray a;
    a.init(4, 2);
    for (i32 v : {10, 20, 30}) a.add(&v);
    void* second = a.get(2);
    void* third = a.get(3);
    a.remove(1);
    EXPECT_EQ(a.count(), 2);
    EXPECT_EQ(a.get(1), second);
    EXPECT_EQ(a.get(2), third);
    EXPECT_EQ(value(a, 1), 20);
    i32 v = 40;
    EXPECT_EQ(a.add(&v), 3);
    // Positions count from 1 but the index array from 0, so index[2] is the slot behind position
    // 3.
    EXPECT_EQ(a.index[2], 1);  // the removed slot again
    EXPECT_EQ(value(a, 3), 40);

    for (i32 w : {50, 60}) a.add(&w);
    EXPECT_EQ(a.add_zeroed(3), 6);
    EXPECT_EQ(a.count(), 8);
    for (i32 p = 6; p <= 8; p++) EXPECT_EQ(value(a, p), 0);
    EXPECT_EQ(value(a, 5), 60);
    a.free();
}

}  // namespace
