/*
 * Checks how one global, pixel_format_state, drives the colour conversions and the tints. Calling
 * set_pixel_format with a code fills in the pixel size, shade masks and tint routines, and the
 * conversion and tint calls then work from that state, so the code has to be set before them. Most
 * cases run from tables of hand-worked values. The state outlives a test: only the first test puts
 * it back, while the later ones choose their own code before using it.
 */
#include "engine/device/pixel_format.h"

#include <gtest/gtest.h>

namespace {

TEST(PixelFormat, BeforeAnyFormatIsSetNothingRuns) {
    // Other tests of this binary set formats; put back the zeroed start.
    PixelFormatState saved = pixel_format_state;
    pixel_format_state = PixelFormatState{};
    EXPECT_EQ(get_pixel_format(), 0);
    EXPECT_EQ(colour_to_pixel(0xFFFFFF), 0u);
    EXPECT_EQ(pixel_to_colour(0xFFFF), 0u);
    u8 px[2] = {0x34, 0x12};
    // 244 has a routine once a format is set, so this reaches an empty slot rather than a code out
    // of range.
    apply_tint_16(244, px);
    EXPECT_EQ(px[0], 0x34);
    EXPECT_EQ(px[1], 0x12);
    // The checks above are EXPECT, not ASSERT, because a failed ASSERT would return before this
    // restore and leave the state zeroed for later tests.
    pixel_format_state = saved;
}

TEST(PixelFormat, BytesPerPixelAndSetPerCode) {
    struct Case {
        i32 code;
        i32 bytes;
        u32 red_pixel;  // colour_to_pixel(0x0000FF)
    };
    const Case cases[] = {
        {0, 2, 0x001F},   {1, 2, 0x001F},   {2, 2, 0x7C00},   {3, 2, 0xF800},    {4, 3, 0x0000FF},  {5, 3, 0xFF0000},
        {6, 4, 0x0000FF}, {7, 4, 0xFF0000}, {8, 4, 0xFF0000}, {10, 4, 0x0000FF}, {11, 4, 0xFF0000}, {-1, 4, 0xFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        set_pixel_format(c.code);
        EXPECT_EQ(get_pixel_format(), c.code);
        EXPECT_EQ(pixel_format_state.bytes_per_pixel, c.bytes);
        u32 p = colour_to_pixel(0x0000FF);
        // Only the low 16 bits are stored for a 2-byte pixel, so the upper half of the returned
        // value is left out of the comparison.
        if (c.bytes == 2) p &= 0xFFFF;
        EXPECT_EQ(p, c.red_pixel);
    }
}

TEST(PixelFormat, ColourToPixelTable) {
    struct Case {
        i32 code;
        u32 colour;
        u32 pixel;
    };
    // Each colour byte loses its low bits and moves to its field. For code 3, 0x808080 gives 16 <<
    // 11, 32 << 5 and 16, which is 0x8410; code 2 has a 5-bit green, so it gives 16 << 10, 16 << 5
    // and 16, which is 0x4210.
    const Case cases[] = {
        {3, 0xFFFFFF, 0xFFFF},
        {1, 0xFFFFFF, 0xFFFF},
        {0, 0xFFFFFF, 0x7FFF},
        {2, 0xFFFFFF, 0x7FFF},
        {3, 0x808080, 0x8410},
        {2, 0x808080, 0x4210},
        // Truncation: 0x07 is lost in a 5-bit field, 0xF8 fills it.
        {3, 0x070707, 0x0020},
        {2, 0x070707, 0x0000},
        {3, 0xF8F8F8, 0xFFDF},
        // Each field alone, green and blue.
        {0, 0x00FF00, 0x03E0},
        {0, 0xFF0000, 0x7C00},
        {1, 0x00FF00, 0x07E0},
        {1, 0xFF0000, 0xF800},
        {2, 0x00FF00, 0x03E0},
        {2, 0xFF0000, 0x001F},
        {3, 0x00FF00, 0x07E0},
        {3, 0xFF0000, 0x001F},
        {7, 0x123456, 0x563412},
        {6, 0x123456, 0x123456},
        {5, 0x0A0B0C, 0x0C0B0A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " colour " << std::hex << c.colour);
        set_pixel_format(c.code);
        u32 p = colour_to_pixel(c.colour);
        if (pixel_format_state.bytes_per_pixel == 2) p &= 0xFFFF;
        EXPECT_EQ(p, c.pixel);
    }
}

TEST(PixelFormat, PixelToColourPutsFieldsAtTheTopOfTheirBytes) {
    struct Case {
        i32 code;
        u32 pixel;
        u32 colour;
    };
    // The low bits of a widened field stay zero instead of repeating the high ones: a full 5-bit
    // field 31 becomes 0xF8 and a full 6-bit field 63 becomes 0xFC, never 0xFF.
    const Case cases[] = {
        {0, 0x001F, 0x0000F8}, {0, 0x03E0, 0x00F800},   {0, 0x7C00, 0xF80000},   {1, 0x001F, 0x0000F8},
        {1, 0x07E0, 0x00FC00}, {1, 0xF800, 0xF80000},   {2, 0x7C00, 0x0000F8},   {2, 0x03E0, 0x00F800},
        {2, 0x001F, 0xF80000}, {3, 0xF800, 0x0000F8},   {3, 0x07E0, 0x00FC00},   {3, 0x001F, 0xF80000},
        {3, 0x8410, 0x808080}, {6, 0x123456, 0x123456}, {7, 0x563412, 0x123456}, {4, 0xABCDEF, 0xABCDEF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " pixel " << std::hex << c.pixel);
        set_pixel_format(c.code);
        EXPECT_EQ(pixel_to_colour(c.pixel), c.colour);
    }
    // Both ways: every 5-6-5 pixel survives a trip through a colour value.
    for (i32 code : {0, 1, 2, 3}) {
        set_pixel_format(code);
        // Odd codes have a 6-bit green and use all 16 bits; codes 0 and 2 use 15, and bit 15 would
        // not survive the trip.
        u32 limit = code & 1 ? 0x10000 : 0x8000;
        for (u32 p = 0; p < limit; p += 7) ASSERT_EQ(colour_to_pixel(pixel_to_colour(p)) & 0xFFFF, p) << code;
    }
}

TEST(PixelFormat, ShadeMasksOfTheCodesDepthOnly) {
    set_pixel_format(7);
    // Entry k keeps the bits a field still owns after a right shift by k: 0xFF >> 1 is 0x7F, and
    // 0xFF >> 7 is 1.
    EXPECT_EQ(pixel_format_state.shade_mask32[1], 0x7F7F7Fu);
    EXPECT_EQ(pixel_format_state.shade_mask32[7], 0x010101u);
    set_pixel_format(3);
    EXPECT_EQ(pixel_format_state.shade_mask16[1], 0x7BEF);
    // After five shifts only the 6-bit green has a bit left, at bit 5. With three 5-bit fields, as
    // in code 2 below, entry 5 is already 0.
    EXPECT_EQ(pixel_format_state.shade_mask16[5], 0x0020);
    set_pixel_format(2);
    EXPECT_EQ(pixel_format_state.shade_mask16[4], 0x0421);
    EXPECT_EQ(pixel_format_state.shade_mask16[5], 0);
    // The 32-bit set keeps what the last deep code wrote.
    EXPECT_EQ(pixel_format_state.shade_mask32[1], 0x7F7F7Fu);
    // Each mask divides every field by 2^k.
    for (i32 code : {0, 1, 2, 3}) {
        set_pixel_format(code);
        for (int k = 0; k <= 8; k++) {
            u32 p = code & 1 ? 0xFFFF : 0x7FFF;
            // The shift moves low bits of one field into the top of the field below it, and the
            // mask removes them.
            u32 halved = (p >> k) & pixel_format_state.shade_mask16[k];
            u32 c = pixel_to_colour(p), h = pixel_to_colour(halved);
            for (int byte = 0; byte < 3; byte++) {
                u32 full = (c >> (8 * byte)) & 0xFF, part = (h >> (8 * byte)) & 0xFF;
                u32 bits = (code & 1) && byte == 1 ? 6 : 5;
                // Shifting by 8 - bits undoes the placement at the top of the byte, so plain field
                // values are compared. For 6-bit green with k = 2, 63 must become 15.
                ASSERT_EQ(part >> (8 - bits), (full >> (8 - bits)) >> k) << code << " k " << k;
            }
        }
    }
}

TEST(PixelFormat, TintSlotsTable) {
    struct Case {
        i32 code;
        int sprite_code;
        u32 before;
        u32 after;
    };
    // The results are the halved pixel plus a half-strength tint: with code 3 and 247, 0xFFFF
    // becomes 0x7BEF, and adding 0x8410 gives 0xFFFF again. 239 and 240 only halve. The tint
    // follows the field order, so 244 sets 0x8000 under code 3 but 0x0010 under code 0.
    const Case cases[] = {
        {3, 239, 0xFFFF, 0x7BEF},
        {3, 240, 0xFFFF, 0x7BEF},
        {3, 244, 0x0000, 0x8000},
        {3, 241, 0x0000, 0x0010},
        {3, 242, 0x0000, 0x0400},
        {3, 243, 0x0000, 0x0410},
        {3, 245, 0x0000, 0x8010},
        {3, 246, 0x0000, 0x8400},
        {3, 247, 0x0000, 0x8410},
        {3, 247, 0xFFFF, 0xFFFF},
        {2, 244, 0x0000, 0x4000},
        {2, 242, 0x0000, 0x0200},
        {2, 241, 0x0000, 0x0010},
        {2, 239, 0x7FFF, 0x3DEF},
        {0, 244, 0x0000, 0x0010},
        {0, 241, 0x0000, 0x4000},
        {1, 241, 0x0000, 0x8000},
        {1, 242, 0x0000, 0x0400},
        {7, 247, 0x000000, 0x808080},
        {7, 244, 0x000000, 0x800000},
        {6, 244, 0x000000, 0x000080},
        {10, 241, 0x000000, 0x800000},
        {11, 241, 0x000000, 0x000080},
        // Bits 24-31 carry no colour and are cleared.
        {7, 239, 0xFF204060, 0x00102030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " sprite code " << c.sprite_code);
        set_pixel_format(c.code);
        // Sprite code 239 is slot 2 and 247 is slot 10. Calling the slot directly checks the
        // arithmetic apart from the byte access in the apply functions.
        EXPECT_EQ(pixel_format_state.routines[c.sprite_code - 237](c.before), c.after);
    }
}

TEST(PixelFormat, ApplyTintWritesExactlyThePixelsBytes) {
    set_pixel_format(3);
    u8 b16[4] = {0xFF, 0xFF, 0xAA, 0xAA};
    apply_tint_16(239, b16);
    // The low byte comes first in memory, so 0x7BEF is stored as EF 7B.
    EXPECT_EQ(b16[0], 0xEF);
    EXPECT_EQ(b16[1], 0x7B);
    EXPECT_EQ(b16[2], 0xAA);

    set_pixel_format(5);
    // The fourth byte would change if a 3-byte pixel were written back as four bytes.
    u8 b24[4] = {0x00, 0x00, 0x00, 0xAA};
    apply_tint_24(247, b24);
    EXPECT_EQ(b24[0], 0x80);
    EXPECT_EQ(b24[1], 0x80);
    EXPECT_EQ(b24[2], 0x80);
    EXPECT_EQ(b24[3], 0xAA);

    set_pixel_format(7);
    u8 b32[5] = {0x40, 0x40, 0x40, 0xFF, 0xAA};
    apply_tint_32(244, b32);
    EXPECT_EQ(b32[0], 0x20);
    EXPECT_EQ(b32[1], 0x20);
    // Byte 2 is red under code 7: 0x40 halves to 0x20, and the tint adds 0x80. Byte 3 goes from
    // 0xFF to 0 because the mask drops it.
    EXPECT_EQ(b32[2], 0xA0);
    EXPECT_EQ(b32[3], 0x00);
    EXPECT_EQ(b32[4], 0xAA);

    // A code outside 239-247 has no slot and changes nothing.
    u8 keep[4] = {1, 2, 3, 4};
    apply_tint_32(238, keep);
    apply_tint_32(248, keep);
    EXPECT_EQ(keep[0], 1);
    EXPECT_EQ(keep[3], 4);
}

TEST(PixelFormat, StoredPair) {
    // Two different values, one of them negative, show up a swapped order or a lost sign.
    set_stored_pair(-5, 77);
    i32 out[2] = {0, 0};
    get_stored_pair(out);
    EXPECT_EQ(out[0], -5);
    EXPECT_EQ(out[1], 77);
}

}  // namespace
