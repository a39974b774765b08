/*
 * Runs the rectangle and line routines on small test surfaces and compares pixels with worked
 * results, both inside the target area and around it. Rectangles are given by two corners that
 * both belong to them. Filling, blending, brightening and line drawing follow the global pixel
 * format, so set_pixel_format comes before them; brightening also needs build_brightness_tables
 * for the same code. The copy, grab and move routines instead have one function per pixel size,
 * and their surfaces are made to match.
 */
#include "engine/device/pixel_rect.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "tests/engine/device/surface_fixture.h"

namespace {

// Format codes of each pixel size.
constexpr i32 kCodes[] = {3, 5, 7};

// Four bytes are a separate case because shifting a 32-bit value by 32 is undefined. For two bytes
// 0x01C3D2E1 becomes 0xD2E1, for three 0xC3D2E1.
u32 low_bits(u32 v, int bytes) { return bytes == 4 ? v : v & ((1u << (8 * bytes)) - 1); }

TEST(FillRect, WritesExactlyTheRectangleAtEveryPixelSize) {
    struct Rect {
        int x1, y1, x2, y2;
    };
    // The cursor clear, a one-pixel column, odd and even widths, width 5.
    const Rect rects[] = {{0, 0, 31, 31}, {7, 3, 7, 20}, {1, 1, 3, 2}, {2, 5, 5, 5}, {3, 0, 7, 4}, {31, 31, 31, 31}};
    for (i32 code : kCodes) {
        set_pixel_format(code);
        int bytes = pixel_format_state.bytes_per_pixel;
        for (const Rect& r : rects) {
            SCOPED_TRACE(::testing::Message()
                         << "code " << code << " rect " << r.x1 << "," << r.y1 << "-" << r.x2 << "," << r.y2);
            TestSurface s(32, 32, bytes);
            // The four bytes all differ, so a byte written in the wrong place gives a wrong pixel.
            const u32 value = 0x01C3D2E1u;
            fill_rect(s.base(), s.pitch, r.x1, r.y1, r.x2, r.y2, value);
            for (int y = 0; y < 32; y++)
                for (int x = 0; x < 32; x++) {
                    bool inside = x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
                    ASSERT_EQ(s.get(x, y), inside ? low_bits(value, bytes) : s.untouched()) << x << "," << y;
                }
            EXPECT_TRUE(s.guards_intact());
        }
    }
}

TEST(BlendRect, PullsEveryFieldTowardsTheColour) {
    struct Case {
        i32 code;
        int k;
        u32 pixel, colour, result;
    };
    // The results fit (p >> k) & mask plus c - ((c >> k) & mask), using the shade mask for k. At k
    // = 0 the two colour terms cancel within the fields; once the mask is 0, only c remains. Bits
    // outside the mask come from c alone, which explains bit 15 in code 2 and bits 24-31 in code
    // 7.
    const Case cases[] = {
        {3, 1, 0xFFFF, 0x0000, 0x7BEF},  // halves every field
        {3, 8, 0x1234, 0xBEEF, 0xBEEF},  // fills with the colour
        {3, 6, 0xFFFF, 0x0841, 0x0841},  // the first k whose mask is 0
        {3, 0, 0xABCD, 0x0000, 0xABCD},  // keeps every field
        {2, 0, 0xFFFF, 0x0000, 0x7FFF},  // bit 15 comes from the colour
        {2, 0, 0x0001, 0x8000, 0x8001},
        {2, 5, 0x7FFF, 0x1234, 0x1234},
        {5, 1, 0xFF8040, 0x000000, 0x7F4020},
        {5, 8, 0x123456, 0xABCDEF, 0xABCDEF},
        {7, 1, 0xFF102030, 0xAB000000, 0xAB081018},  // bits 24-31 from the colour term
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " k " << c.k);
        set_pixel_format(c.code);
        TestSurface s(3, 2, pixel_format_state.bytes_per_pixel);
        s.set(1, 0, c.pixel);
        s.set(1, 1, c.pixel);
        // Column 1 is blended over both rows, so a step to the second row with a wrong pitch would
        // miss (1, 1).
        blend_rect(s.base(), s.pitch, 1, 0, 1, 1, c.k, c.colour);
        EXPECT_EQ(s.get(1, 0), c.result);
        EXPECT_EQ(s.get(1, 1), c.result);
        EXPECT_EQ(s.get(0, 0), s.untouched());
        EXPECT_EQ(s.get(2, 1), s.untouched());
        EXPECT_TRUE(s.guards_intact());
    }
    // k = 1 is floor(p / 2) + ceil(c / 2) in every field of 5-6-5 pixels.
    set_pixel_format(3);
    // The fixed seed gives the same 200 pairs on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    TestSurface s(5, 1, 2);
    for (int round = 0; round < 200; round++) {
        u32 p = rng() & 0xFFFF, c = rng() & 0xFFFF;
        s.set(0, 0, p);
        blend_rect(s.base(), s.pitch, 0, 0, 0, 0, 1, c);
        u32 r = s.get(0, 0);
        const int shift[3] = {0, 5, 11}, bits[3] = {5, 6, 5};
        for (int f = 0; f < 3; f++) {
            u32 m = (1u << bits[f]) - 1;
            u32 pf = (p >> shift[f]) & m, cf = (c >> shift[f]) & m, rf = (r >> shift[f]) & m;
            // Rounding p down and c up keeps equal values unchanged, 31 and 31 giving 15 + 16 =
            // 31, and the sum never carries into the next field.
            ASSERT_EQ(rf, pf / 2 + (cf + 1) / 2) << std::hex << p << " " << c;
        }
    }
}

TEST(Brightness, LevelsOnEveryDepth) {
    struct Case {
        i32 code;
        int level;
        u32 before, after;
    };
    // Levels run from -32, black, to 32, full scale. Up to 0 a value v becomes v * (32 + level) >>
    // 5; above 0 it is (v * (32 - level) + max * level) >> 5. At -16 the byte 0xC8 = 200 therefore
    // becomes 100 = 0x64.
    const Case cases[] = {
        {3, 0, 0xFFFF, 0xFFDF},  // five-six-five loses bit 5
        {3, 0, 0x8410, 0x8410},           {3, -32, 0xFFFF, 0x0000},        {3, 32, 0x0000, 0xFFDF},
        {3, 16, 0x0000, 0x7BCF},  // half way to full scale: 15 in each field
        {2, 0, 0x7FFF, 0x7FFF},           {2, 32, 0x0000, 0x7FFF},         {2, -16, 0x7FFF, 0x3DEF},
        {7, 0, 0xEE123456, 0xEE123456},  // byte 3 keeps its value
        {7, -32, 0xEE123456, 0xEE000000}, {7, 32, 0x11000000, 0x11FFFFFF}, {7, -16, 0x00C86432, 0x00643219},
        {5, 32, 0x000000, 0xFFFFFF},      {5, -16, 0xC86432, 0x643219},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " level " << c.level);
        set_pixel_format(c.code);
        // Table entries already hold their field's position, so tables built for one code give
        // wrong pixels under a code with another layout.
        build_brightness_tables(c.code);
        EXPECT_EQ(brightness_tables.format, c.code);
        TestSurface s(2, 2, pixel_format_state.bytes_per_pixel);
        s.set(1, 1, c.before);
        brighten_rect(s.base(), s.pitch, 1, 1, 1, 1, c.level);
        EXPECT_EQ(s.get(1, 1), c.after);
        EXPECT_EQ(s.get(0, 1), s.untouched());
        EXPECT_TRUE(s.guards_intact());
    }
}

TEST(Brightness, TableEntries) {
    // The middle index is level + 32, which turns -32..32 into 0..64 with level 0 at row 32.
    build_brightness_tables(1);
    // scale5(16, 10) = (10 * 16 + 31 * 16) >> 5 = 20, at the three field positions.
    EXPECT_EQ(brightness_tables.field16[0][16 + 32][10], 20);
    // Green is scaled as a 5-bit value even in 5-6-5, so its entries start at bit 6 and bit 5
    // stays clear. Code 0 below has a 5-bit green and starts at bit 5.
    EXPECT_EQ(brightness_tables.field16[1][16 + 32][10], 20 << 6);
    EXPECT_EQ(brightness_tables.field16[2][16 + 32][10], 20 << 11);
    build_brightness_tables(0);
    EXPECT_EQ(brightness_tables.field16[1][-8 + 32][31], ((31 * 24) >> 5) << 5);
    EXPECT_EQ(brightness_tables.field16[2][-8 + 32][31], ((31 * 24) >> 5) << 10);
    build_brightness_tables(10);
    // Codes with 3- or 4-byte pixels use one table for all colour bytes: (200 * 16) >> 5 = 100.
    EXPECT_EQ(brightness_tables.level8[-16 + 32][200], 100);
    EXPECT_EQ(brightness_tables.level8[1 + 32][0], 7);  // (255 * 1) >> 5
}

TEST(Brightness, CopiesKeepTheSourceAndWriteExactlyThePixelBytes) {
    set_pixel_format(3);
    build_brightness_tables(3);
    TestSurface src16(3, 3, 2), dst16(3, 3, 2);
    src16.set(1, 1, 0xF81F);
    copy_rect_brightness_16(dst16.base(), dst16.pitch, src16.base(), src16.pitch, 1, 1, 1, 1, -16);
    // Red and blue go from 31 to (31 * 16) >> 5 = 15, which gives 15 << 11 | 15 = 0x780F.
    EXPECT_EQ(dst16.get(1, 1), 0x780F);
    EXPECT_EQ(src16.get(1, 1), 0xF81Fu);
    EXPECT_EQ(dst16.get(0, 0), dst16.untouched());

    // Only the tables change here; the pixel format is still code 3, so the 24- and 32-bit copies
    // below cannot take their pixel size from it.
    build_brightness_tables(7);
    TestSurface src24(2, 1, 3), dst24(2, 1, 3);
    src24.set(0, 0, 0x804020);
    copy_rect_brightness_24(dst24.base(), dst24.pitch, src24.base(), src24.pitch, 0, 0, 0, 0, -16);
    EXPECT_EQ(dst24.get(0, 0), 0x402010u);
    EXPECT_EQ(dst24.get(1, 0), dst24.untouched());
    EXPECT_TRUE(dst24.guards_intact());

    TestSurface src32(2, 1, 4), dst32(2, 1, 4);
    src32.set(1, 0, 0x7F804020);
    copy_rect_brightness_32(dst32.base(), dst32.pitch, src32.base(), src32.pitch, 1, 0, 1, 0, -16);
    // The three colour bytes are halved, while the top byte 0x7F comes over from the source
    // unscaled.
    EXPECT_EQ(dst32.get(1, 0), 0x7F402010u);
}

using Points = std::set<std::pair<int, int>>;

// A point counts as drawn when it differs from the untouched value, so the line colour must differ
// from that value at each pixel size. The set drops the drawing order.
Points plotted(TestSurface& s) {
    Points p;
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++)
            if (s.get(x, y) != s.untouched()) p.insert({x, y});
    return p;
}

TEST(PlotLine, PointsAndClipping) {
    struct Case {
        int width, height, x1, y1, x2, y2;
        Points points;
    };
    // The short axis moves only after a whole step has built up: from 0,0 to 1,3, row 2 has
    // reached 2/3 and still has x = 0. The fraction is dropped towards the start point, so the
    // same line drawn from its other end covers different pixels, as the first two cases show.
    const Case cases[] = {
        {8, 6, 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {8, 6, 4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
        {8, 6, 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {8, 6, 0, 0, 1, 3, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
        {8, 6, 5, 5, 5, 5, {{5, 5}}},
        // Only the points inside the clip bounds are drawn.
        {3, 2, -5, 0, 5, 0, {{0, 0}, {1, 0}, {2, 0}}},
        {3, 3, 1, -4, 1, 7, {{1, 0}, {1, 1}, {1, 2}}},
        {4, 4, -2, -2, 5, 5, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {4, 4, 4, 0, 7, 3, {}},
    };
    for (i32 code : kCodes) {
        set_pixel_format(code);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << "code " << code << " line " << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
            TestSurface s(c.width, c.height, pixel_format_state.bytes_per_pixel);
            plot_line(s.base(), s.pitch, c.width, c.height, c.x1, c.y1, c.x2, c.y2, 0x00123456);
            EXPECT_EQ(plotted(s), c.points);
            for (auto [x, y] : c.points) EXPECT_EQ(s.get(x, y), low_bits(0x00123456, s.bytes));
            EXPECT_TRUE(s.guards_intact());
        }
    }
    // With no format set yet the line is drawn with 4-byte pixels.
    PixelFormatState saved = pixel_format_state;
    // With bytes_per_pixel zero there is no size to go by, and the four different colour bytes
    // show that all four are written.
    pixel_format_state = PixelFormatState{};
    TestSurface s(3, 1, 4);
    plot_line(s.base(), s.pitch, 3, 1, 0, 0, 2, 0, 0x11223344);
    EXPECT_EQ(s.get(2, 0), 0x11223344u);
    EXPECT_TRUE(s.guards_intact());
    pixel_format_state = saved;
}

TEST(RectCopies, GrabCopyAndMove) {
    // grab_rect_24 of 2 x 2: 4 header bytes, 12 pixel bytes.
    TestSurface s24(4, 3, 3);
    s24.set(1, 1, 0x030201);
    s24.set(2, 1, 0x060504);
    s24.set(1, 2, 0x090807);
    s24.set(2, 2, 0x0C0B0A);
    // Two spare bytes at the end show whether the grab writes past its 16 bytes.
    std::vector<u8> out(4 + 12 + 2, 0xEE);
    grab_rect_24(s24.base(), s24.pitch, 1, 1, 2, 2, reinterpret_cast<PixelImage*>(out.data()));
    // The header is the width and then the height, two bytes each with the low byte first. Pixels
    // follow row by row without the surface's pitch padding, so 0x030201 is stored as 1, 2, 3.
    const std::vector<u8> want = {2, 0, 2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE};
    EXPECT_EQ(out, want);

    TestSurface s16(5, 2, 2);
    for (int x = 0; x < 5; x++) s16.set(x, 1, 0x100 + x);
    std::vector<u8> g16(4 + 3 * 2);
    grab_rect_16(s16.base(), s16.pitch, 1, 1, 3, 1, reinterpret_cast<PixelImage*>(g16.data()));
    EXPECT_EQ(g16, (std::vector<u8>{3, 0, 1, 0, 1, 1, 2, 1, 3, 1}));

    TestSurface s32(2, 2, 4);
    s32.set(1, 0, 0xAABBCCDD);
    std::vector<u8> g32(4 + 4);
    grab_rect_32(s32.base(), s32.pitch, 1, 0, 1, 0, reinterpret_cast<PixelImage*>(g32.data()));
    EXPECT_EQ(g32, (std::vector<u8>{1, 0, 1, 0, 0xDD, 0xCC, 0xBB, 0xAA}));

    // Same rectangle from one surface into another, every depth.
    for (int bytes : {2, 3, 4}) {
        TestSurface from(5, 4, bytes), to(5, 4, bytes);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 5; x++) from.set(x, y, u32(y * 16 + x + 1));
        // Each pixel in the source has its own value, y * 16 + x + 1, so a copy from a wrong row
        // or column is noticed.
        if (bytes == 2) copy_rect_16(to.base(), to.pitch, from.base(), from.pitch, 1, 1, 3, 2);
        if (bytes == 3) copy_rect_24(to.base(), to.pitch, from.base(), from.pitch, 1, 1, 3, 2);
        if (bytes == 4) copy_rect_32(to.base(), to.pitch, from.base(), from.pitch, 1, 1, 3, 2);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 5; x++) {
                bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
                ASSERT_EQ(to.get(x, y), inside ? u32(y * 16 + x + 1) : to.untouched()) << bytes;
            }
        EXPECT_TRUE(to.guards_intact());
    }
}

TEST(RectCopies, MoveHandlesOverlapInEveryDirection) {
    struct Case {
        // dx, dy is the top left corner of the destination, not a distance to move.
        int x1, y1, x2, y2, dx, dy;
    };
    const Case cases[] = {
        {1, 1, 3, 1, 2, 1},  // one pixel right, overlapping
        {2, 1, 4, 1, 1, 1},  // one pixel left
        {1, 1, 3, 3, 2, 2},  // down and right
        {2, 2, 4, 4, 1, 0},  // up and left
        {0, 0, 2, 2, 0, 0},  // onto itself
    };
    for (int bytes : {2, 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << bytes << " bytes, move to " << c.dx << "," << c.dy);
            TestSurface s(6, 6, bytes);
            for (int y = 0; y < 6; y++)
                for (int x = 0; x < 6; x++) s.set(x, y, u32(y * 16 + x));
            // The expected pixels come from this copy because the move may overwrite part of its
            // own source.
            TestSurface before = s;
            if (bytes == 2)
                move_rect_16(s.base(), s.pitch, c.x1, c.y1, c.x2, c.y2, c.dx, c.dy);
            else
                move_rect_32(s.base(), s.pitch, c.x1, c.y1, c.x2, c.y2, c.dx, c.dy);
            int w = c.x2 - c.x1 + 1, h = c.y2 - c.y1 + 1;
            for (int y = 0; y < 6; y++)
                for (int x = 0; x < 6; x++) {
                    bool inside = x >= c.dx && x < c.dx + w && y >= c.dy && y < c.dy + h;
                    // In the first case the pixel at x = 3 must hold the old value from x = 2,
                    // which is 18. A plain left-to-right copy would already have put 17 there and
                    // would pass it on.
                    u32 want = inside ? before.get(c.x1 + x - c.dx, c.y1 + y - c.dy) : before.get(x, y);
                    ASSERT_EQ(s.get(x, y), want) << x << "," << y;
                }
        }
    }
}

}  // namespace
