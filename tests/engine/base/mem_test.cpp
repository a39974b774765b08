/*
 * Exercises the tracked allocator through its macros and the shared `mem` object: fill bytes,
 * resizing, the block list and the damage checks made on release. A block's 32-byte header lies
 * directly before the data pointer, which is how the tests reach it. Because `mem` outlives a
 * single test, counts are compared with a value taken beforehand. Fatal cases run under
 * EXPECT_EXIT in a child process, so the parent's block list stays undamaged.
 */
#include "engine/base/mem.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

const u8* bytes(const void* p) { return static_cast<const u8*>(p); }

TEST(Crc8, CheckValueAndEmptyInput) {
    EXPECT_EQ(crc8("123456789", 9), 0x91);
    EXPECT_EQ(crc8("", 0), 0);
}

TEST(Mem, FillPatterns) {
    void* a = MEM_ALLOC(17);
    void* z = MEM_ALLOC_ZERO(17);
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(bytes(a)[i], 0xEE);
        EXPECT_EQ(bytes(z)[i], 0x00);
    }
    EXPECT_EQ(mem.get_mem_size(a), 17);
    MEM_DEL(a);
    MEM_DEL(z);
}

TEST(Mem, ResizeSpecialCases) {
    EXPECT_EQ(MEM_RESIZE(nullptr, 0), nullptr);
    i32 before = mem.block_count();
    void* p = MEM_RESIZE(nullptr, 8);
    ASSERT_NE(p, nullptr);
    // The 0xEE fill shows that resizing null takes the path of a plain, unzeroed allocation.
    EXPECT_EQ(bytes(p)[0], 0xEE);
    EXPECT_EQ(mem.block_count(), before + 1);
    EXPECT_EQ(MEM_RESIZE(p, 8), p);
    // Size 0 releases the block and returns null, so the count falls back to `before`.
    EXPECT_EQ(MEM_RESIZE(p, 0), nullptr);
    EXPECT_EQ(mem.block_count(), before);
}

TEST(Mem, ResizeKeepsBytesAndListPlace) {
    void* a = MEM_ALLOC(4);
    void* b = MEM_ALLOC(10);
    void* c = MEM_ALLOC(4);
    for (int i = 0; i < 10; ++i) static_cast<u8*>(b)[i] = u8(i + 1);

    void* grown = MEM_RESIZE(b, 1000);
    // The block has to move here; otherwise the releases below would not test that its neighbours
    // were linked to the new address.
    ASSERT_NE(grown, b);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(bytes(grown)[i], i + 1);
    void* shrunk = MEM_RESIZE(grown, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bytes(shrunk)[i], i + 1);

    // The list still runs a -> resized -> c in both directions: releasing the
    // neighbours checks their links to the moved block.
    MEM_DEL(a);
    MEM_DEL(c);
    MEM_DEL(shrunk);
}

TEST(Mem, ReleasingFirstMiddleLastKeepsListConsistent) {
    i32 before = mem.block_count();
    // Remembering the newest block lets the test pass whatever blocks were already live.
    MemHeader* old_last = mem.last_block();
    void* p[4];
    for (auto& q : p) q = MEM_ALLOC(5);
    MEM_DEL(p[1]);  // middle
    MEM_DEL(p[3]);  // newest
    MEM_DEL(p[0]);
    EXPECT_EQ(mem.block_count(), before + 1);
    MEM_DEL(p[2]);
    EXPECT_EQ(mem.block_count(), before);
    EXPECT_EQ(mem.last_block(), old_last);
}

TEST(Mem, CopiedHeaderFailsAddressCheck) {
    void* p = MEM_ALLOC(8);
    const MemHeader* h = reinterpret_cast<const MemHeader*>(bytes(p) - 32);
    ASSERT_TRUE(h->is_valid());
    alignas(16) u8 elsewhere[64];
    // Shift by one byte so the low address byte surely differs.
    std::memcpy(elsewhere + 1, h, 32);
    EXPECT_FALSE(reinterpret_cast<const MemHeader*>(elsewhere + 1)->is_valid());
    MEM_DEL(p);
}

// With 12 data bytes, offset 12 is the first byte after them and -1 the last header byte. Offset
// -20 is header byte 32 - 20 = 12, inside the size field.
struct GuardCase {
    const char* name;
    int offset;  // byte written relative to the data start (size 12)
    const char* message;
};

class MemGuard : public ::testing::TestWithParam<GuardCase> {};

// XOR with a nonzero value changes the byte whatever it held, so the damage can't go unnoticed by
// chance.
TEST_P(MemGuard, DamageIsFatalOnRelease) {
    const GuardCase& c = GetParam();
    EXPECT_EXIT(
        {
            u8* p = static_cast<u8*>(MEM_ALLOC(12));
            p[c.offset] ^= 0x5A;
            MEM_DEL(p);
        },
        ::testing::ExitedWithCode(254), c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, MemGuard,
                         ::testing::Values(GuardCase{"past_end", 12,
                                                     "Mem::del - Memory Overwritten, File name:.*mem_test.cpp"},
                                           GuardCase{"before_start", -1, "Mem::del - Memory Underwritten"},
                                           GuardCase{"size_field", -20, "Mem::del - Memory Underwritten"}),
                         [](const auto& info) { return std::string(info.param.name); });

// For p + 40 the supposed header is data bytes 8 to 39, which hold only the fill pattern.
TEST(MemDeath, PointerInsideDataIsUnderwritten) {
    EXPECT_EXIT(
        {
            u8* p = static_cast<u8*>(MEM_ALLOC(100));
            MEM_DEL(p + 40);
        },
        ::testing::ExitedWithCode(254), "Mem::del - Memory Underwritten");
}

TEST(MemDeath, NullReleaseAndDamagedNeighbour) {
    EXPECT_EXIT(MEM_DEL(nullptr), ::testing::ExitedWithCode(254), "Mem::del - Free value not found");
    // Block b itself is intact: releasing it fails because the neighbour it is linked to no longer
    // passes its check.
    EXPECT_EXIT(
        {
            u8* a = static_cast<u8*>(MEM_ALLOC(8));
            u8* b = static_cast<u8*>(MEM_ALLOC(8));
            (a - 32)[12] ^= 1;  // damage a's size field
            MEM_DEL(b);
        },
        ::testing::ExitedWithCode(254), "Mem::del - Free value not found");
    // Resizing checks the guard too; p[8] is the first byte after the data.
    EXPECT_EXIT(
        {
            u8* p = static_cast<u8*>(MEM_ALLOC(8));
            p[8] = 0;
            MEM_RESIZE(p, 20);
        },
        ::testing::ExitedWithCode(254), "Mem::resize - Memory Overwritten");
}

}  // namespace
