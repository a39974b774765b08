/*
 * Draws small hand-made images on in-memory surfaces of 2, 3 and 4 bytes per pixel and compares
 * what lands there with values worked out from the source pixels. Each test builds an image block,
 * draws it on a fresh TestSurface and reads positions back; the surface's untouched value shows
 * that a pixel was not written. Windows are inclusive and are counted from the picture's top left
 * corner as it appears on the destination, also when the picture is mirrored. The pixel format is
 * shared state set by set_pixel_format, so the fill and the levelled tests set it before they
 * draw.
 */
#include "engine/device/blit.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "engine/device/pixel_rect.h"
#include "tests/engine/device/surface_fixture.h"
#include "tests/engine/device/test_palettes.h"

namespace {

// Every 8-bit member by pixel size, whole and windowed.
using Blit8 = void (*)(u8*, i32, int, int, const PixelImage*, const Palettes&);
using Blit8Window = void (*)(u8*, i32, int, int, const PixelImage*, PixelWindow, const Palettes&);

// One drawing variant in its three pixel sizes. Both arrays are indexed by bytes per pixel minus
// 2, and keyed and mirrored tell the exhaustive test which pixels to expect, so they must agree
// with the functions listed.
struct Blit8Family {
    const char* name;
    bool keyed, mirrored;
    Blit8 whole[3];
    Blit8Window window[3];
};

// Token pasting adds _16, _24 and _32 to the given name, in the order the arrays are indexed. The
// lambdas capture nothing, so they convert to plain function pointers, and they hide that the
// 16-bit members take another palette table than the 24- and 32-bit ones, which share p32.
#define WHOLE(f)                                                                                                      \
    {                                                                                                                 \
        [](u8* b, i32 p, int x, int y, const PixelImage* i, const Palettes& pal) { f##_16(b, p, x, y, i, pal.p16); }, \
            [](u8* b, i32 p, int x, int y, const PixelImage* i, const Palettes& pal) {                                \
                f##_24(b, p, x, y, i, pal.p32);                                                                       \
            },                                                                                                        \
            [](u8* b, i32 p, int x, int y, const PixelImage* i, const Palettes& pal) {                                \
                f##_32(b, p, x, y, i, pal.p32);                                                                       \
            }                                                                                                         \
    }
// Same order and palette choice as WHOLE, with the window passed on just before the palette.
#define WINDOW(f)                                                                                       \
    {                                                                                                   \
        [](u8* b, i32 p, int x, int y, const PixelImage* i, PixelWindow win, const Palettes& pal) {     \
            f##_16(b, p, x, y, i, win, pal.p16);                                                        \
        },                                                                                              \
            [](u8* b, i32 p, int x, int y, const PixelImage* i, PixelWindow win, const Palettes& pal) { \
                f##_24(b, p, x, y, i, win, pal.p32);                                                    \
            },                                                                                          \
            [](u8* b, i32 p, int x, int y, const PixelImage* i, PixelWindow win, const Palettes& pal) { \
                f##_32(b, p, x, y, i, win, pal.p32);                                                    \
            }                                                                                           \
    }

// The cursor test picks the plain keyed family by its position, kFamilies[2], so a new row belongs
// at the end or that index must change too.
const Blit8Family kFamilies[] = {
    {"opaque", false, false, WHOLE(blit8), WINDOW(blit8_window)},
    {"opaque mirrored", false, true, WHOLE(blit8_mirror), WINDOW(blit8_window_mirror)},
    {"keyed", true, false, WHOLE(blit8_keyed), WINDOW(blit8_keyed_window)},
    {"keyed mirrored", true, true, WHOLE(blit8_keyed_mirror), WINDOW(blit8_keyed_window_mirror)},
};

// A keyed image that is almost wholly transparent is drawn on a surface filled with 0, so anything
// but two pixels must still read 0.
TEST(Blit8, CursorImageOnAClearedSurface) {
    Palettes pal;
    for (int b = 0; b < 3; b++) {
        // Index 0, 1, 2 stands for 2, 3, 4 bytes per pixel.
        int bytes = b + 2;
        TestSurface s(32, 32, bytes);
        // 255 is the index a keyed blit skips, so the image starts fully transparent and two
        // pixels are then made visible.
        std::vector<u8> pixels(32 * 32, 255);
        pixels[5 * 32 + 7] = 254;
        // Index 0 is an ordinary colour here and must be drawn; the last pixel of the image also
        // shows whether the final row and column are reached.
        pixels[31 * 32 + 31] = 0;
        auto block = image_block(32, 32, pixels);
        set_pixel_format(bytes == 2 ? 3 : bytes == 3 ? 5 : 7);
        // fill_rect is given no pixel size, so the format that goes with this surface is set
        // first. Its corners are inclusive: 0 to 31 covers all 32 columns and rows.
        fill_rect(s.base(), s.pitch, 0, 0, 31, 31, 0);
        kFamilies[2].whole[b](s.base(), s.pitch, 0, 0, as_image(block), pal);
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                // Expected are entry 254 at column 7 of row 5, entry 0 in the last corner and the
                // fill value elsewhere.
                u32 want = x == 7 && y == 5 ? pal.entry(bytes, 254) : x == 31 && y == 31 ? pal.entry(bytes, 0) : 0;
                ASSERT_EQ(s.get(x, y), want) << bytes << " bytes at " << x << "," << y;
            }
        EXPECT_TRUE(s.guards_intact());
    }
}

// Checks a few mirrored positions by hand, so that the rule used in the exhaustive test below
// rests on fixed numbers too.
TEST(Blit8, SpecifiedPlacementOfMirrorsAndWindows) {
    Palettes pal;
    // A 6 x 2 image, index = row * 10 + column.
    std::vector<u8> pixels;
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 6; c++) pixels.push_back(u8(r * 10 + c));
    auto block = image_block(6, 2, pixels);
    TestSurface s(10, 4, 2);
    blit8_mirror_16(s.base(), s.pitch, 2, 1, as_image(block), pal.p16);
    EXPECT_EQ(s.get(2 + 5, 1), pal.entry(2, 0));  // column 0 at x + width - 1
    EXPECT_EQ(s.get(2, 2), pal.entry(2, 15));

    TestSurface w(10, 4, 2);
    // The window selects destination columns 2 to 3 of row 0, not source columns. Offset 2 shows
    // source column 6 - 1 - 2 = 3 and offset 3 shows column 2, and neither is shifted to the
    // window's edge.
    blit8_window_mirror_16(w.base(), w.pitch, 1, 0, as_image(block), {2, 0, 3, 0}, pal.p16);
    EXPECT_EQ(w.get(1 + 2, 0), pal.entry(2, 3));
    EXPECT_EQ(w.get(1 + 3, 0), pal.entry(2, 2));
    EXPECT_EQ(w.get(1 + 1, 0), w.untouched());
    EXPECT_EQ(w.get(1 + 4, 0), w.untouched());
    EXPECT_EQ(w.get(1 + 2, 1), w.untouched());

    // A window larger than the image draws the image and reads nothing past it.
    TestSurface whole(10, 4, 2), wide(10, 4, 2);
    blit8_mirror_16(whole.base(), whole.pitch, 2, 1, as_image(block), pal.p16);
    // The window runs from -2,-1 to 8,3 while the image ends at 5,1, so it has to be cut on all
    // four sides.
    blit8_window_mirror_16(wide.base(), wide.pitch, 2, 1, as_image(block), {-2, -1, 8, 3}, pal.p16);
    // Comparing the whole memory also catches stray writes outside the image, which single
    // positions would miss.
    EXPECT_EQ(wide.mem, whole.mem);
}

// Every member against the definition: the window's pixels land where the
// whole (mirrored) picture would put them; index 255 is skipped when keyed.
TEST(Blit8, EveryMemberDrawsExactlyItsWindow) {
    Palettes pal;
    // The fixed seed gives the same pixels in each run, so a failure can be repeated.
    std::mt19937 rng(11);
    const int w = 7, h = 5, x = 3, y = 2;
    std::vector<u8> pixels(w * h);
    // About one pixel in four is forced to 255, as random bytes alone would seldom produce the key
    // in an image of 35 pixels.
    for (u8& p : pixels) p = rng() % 4 == 0 ? 255 : u8(rng());
    auto block = image_block(w, h, pixels);
    // The full image, an inner part, the last row, the last column and a single pixel. The edges
    // are inclusive, so equal corners still mean one pixel.
    const PixelWindow windows[] = {{0, 0, w - 1, h - 1}, {2, 1, 4, 3}, {0, 4, 6, 4}, {6, 0, 6, 4}, {3, 2, 3, 2}};
    for (const Blit8Family& f : kFamilies) {
        for (int b = 0; b < 3; b++) {
            int bytes = b + 2;
            for (const PixelWindow& win : windows) {
                SCOPED_TRACE(::testing::Message() << f.name << ", " << bytes << " bytes, window " << win.x1 << ","
                                                  << win.y1 << "-" << win.x2 << "," << win.y2);
                // The surface is 6 wider and 4 higher than the image, which leaves 3 columns on
                // each side and 2 lines above and below where stray pixels would show.
                TestSurface s(w + 6, h + 4, bytes);
                // The full window goes to the member without a window argument; the other four
                // windows exercise the windowed one.
                bool whole = win.x1 == 0 && win.y1 == 0 && win.x2 == w - 1 && win.y2 == h - 1;
                if (whole)
                    f.whole[b](s.base(), s.pitch, x, y, as_image(block), pal);
                else
                    f.window[b](s.base(), s.pitch, x, y, as_image(block), win, pal);
                for (int py = 0; py < s.height; py++)
                    for (int px = 0; px < s.width; px++) {
                        int sx = px - x, sy = py - y;
                        u32 want = s.untouched();
                        // The window is tested against destination offsets, before any mirroring.
                        if (sx >= win.x1 && sx <= win.x2 && sy >= win.y1 && sy <= win.y2) {
                            // Mirroring changes just the source column: with width 7, offset 2
                            // reads column 7 - 1 - 2 = 4. The row stays the same.
                            u8 index = pixels[sy * w + (f.mirrored ? w - 1 - sx : sx)];
                            // A skipped key leaves the untouched value as the expectation, while
                            // the opaque families draw 255 as a normal palette entry.
                            if (!(f.keyed && index == 255)) want = pal.entry(bytes, index);
                        }
                        ASSERT_EQ(s.get(px, py), want) << px << "," << py;
                    }
                EXPECT_TRUE(s.guards_intact());
            }
        }
    }
}

// Where the image has the key, the blit copies the background's pixel from the same position
// instead of leaving the destination alone.
TEST(Blit8, OverABackground) {
    Palettes pal;
    // The key fills the top right and bottom left pixels, so both rows mix image and background.
    auto block = image_block(2, 2, {1, 255, 255, 4});
    for (int bytes : {2, 3, 4}) {
        TestSurface s(4, 3, bytes), bg(4, 3, bytes);
        for (int yy = 0; yy < 3; yy++)
            for (int xx = 0; xx < 4; xx++) bg.set(xx, yy, u32(0x40 + yy * 4 + xx));
        if (bytes == 2) blit8_over_16(s.base(), s.pitch, bg.base(), bg.pitch, 1, 1, as_image(block), pal.p16);
        if (bytes == 3) blit8_over_24(s.base(), s.pitch, bg.base(), bg.pitch, 1, 1, as_image(block), pal.p32);
        if (bytes == 4) blit8_over_32(s.base(), s.pitch, bg.base(), bg.pitch, 1, 1, as_image(block), pal.p32);
        EXPECT_EQ(s.get(1, 1), pal.entry(bytes, 1));
        EXPECT_EQ(s.get(2, 1), 0x40u + 4 + 2);
        EXPECT_EQ(s.get(1, 2), 0x40u + 8 + 1);
        EXPECT_EQ(s.get(2, 2), pal.entry(bytes, 4));
        // Outside the image's box nothing is copied, not even the background.
        EXPECT_EQ(s.get(0, 1), s.untouched());
        EXPECT_EQ(s.get(3, 2), s.untouched());
        EXPECT_TRUE(s.guards_intact());
    }
}

// Source and destination have the same pixel size here, so pixels are copied as they are and no
// palette is involved.
TEST(SameDepth, WholeWindowAndKeyed) {
    // 3 x 2 image of 16-bit pixels; 0 is the colour key.
    auto block16 = image_block(3, 2, {0x01, 0x11, 0x00, 0x00, 0x03, 0x33, 0x04, 0x44, 0x05, 0x55, 0x00, 0x00});
    TestSurface s(5, 4, 2);
    put_image_16(s.base(), s.pitch, 1, 1, as_image(block16));
    EXPECT_EQ(s.get(1, 1), 0x1101u);
    // The unkeyed member copies a 0 pixel like any other, so this reads 0 and not the untouched
    // value.
    EXPECT_EQ(s.get(2, 1), 0u);
    EXPECT_EQ(s.get(3, 2), 0u);
    EXPECT_EQ(s.get(4, 1), s.untouched());

    TestSurface k(5, 4, 2);
    put_image_keyed_16(k.base(), k.pitch, 1, 1, as_image(block16));
    // Bytes are stored low first: 0x01, 0x11 reads back as 0x1101.
    EXPECT_EQ(k.get(1, 1), 0x1101u);
    EXPECT_EQ(k.get(2, 1), k.untouched());
    EXPECT_EQ(k.get(3, 1), 0x3303u);
    EXPECT_EQ(k.get(2, 2), 0x5505u);
    EXPECT_EQ(k.get(3, 2), k.untouched());

    TestSurface kw(5, 4, 2);
    // Columns 1 to 2 of both rows. The key at the window's top left must still be skipped, so two
    // pixels remain to be drawn.
    put_image_window_keyed_16(kw.base(), kw.pitch, 1, 1, as_image(block16), {1, 0, 2, 1});
    EXPECT_EQ(kw.get(1, 1), kw.untouched());  // outside the window
    EXPECT_EQ(kw.get(2, 1), kw.untouched());  // the key
    EXPECT_EQ(kw.get(3, 1), 0x3303u);
    EXPECT_EQ(kw.get(2, 2), 0x5505u);
    EXPECT_EQ(kw.get(1, 2), kw.untouched());

    // 24 and 32 bits: exactly the window's bytes.
    auto block24 = image_block(2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    TestSurface s24(3, 3, 3);
    put_image_window_24(s24.base(), s24.pitch, 1, 0, as_image(block24), {1, 1, 1, 1});
    // Row 1, column 1 begins at byte (1 * 2 + 1) * 3 = 9, which holds 10, 11, 12, and lands at 1 +
    // 1, 0 + 1. Rows follow each other without padding.
    EXPECT_EQ(s24.get(2, 1), 0x0C0B0Au);
    EXPECT_EQ(s24.get(1, 1), s24.untouched());
    EXPECT_EQ(s24.get(2, 0), s24.untouched());
    EXPECT_TRUE(s24.guards_intact());
    TestSurface w24(3, 3, 3);
    put_image_24(w24.base(), w24.pitch, 0, 1, as_image(block24));
    EXPECT_EQ(w24.get(1, 1), 0x060504u);
    EXPECT_EQ(w24.get(0, 2), 0x090807u);
    EXPECT_TRUE(w24.guards_intact());

    auto block32 = image_block(1, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    TestSurface s32(2, 2, 4);
    put_image_32(s32.base(), s32.pitch, 1, 0, as_image(block32));
    EXPECT_EQ(s32.get(1, 1), 0x08070605u);
    TestSurface w32(2, 2, 4);
    put_image_window_32(w32.base(), w32.pitch, 1, 0, as_image(block32), {0, 1, 0, 1});
    EXPECT_EQ(w32.get(1, 0), w32.untouched());
    EXPECT_EQ(w32.get(1, 1), 0x08070605u);
    TestSurface w16(2, 2, 2);
    put_image_window_16(w16.base(), w16.pitch, 0, 0, as_image(block16), {2, 1, 2, 1});
    EXPECT_EQ(w16.get(0, 0), w16.untouched());
}

// One-bit images take colours as finished pixel values, without a palette. Bits are read from the
// lowest of each byte upwards, and a row does not start on a new byte.
TEST(Blit1, BitCursorRunsOnAcrossRows) {
    // 3 x 3: bits 3 (row 1 start), 6 (row 2 start) and 8 (second byte, bit 0).
    auto mask = image_block(3, 3, {0x48, 0x01});
    // Pairs are column, row. With width 3, bit n is column n % 3 of row n / 3, so bit 8 is column
    // 2 of row 2.
    const std::set<std::pair<int, int>> set_pixels = {{0, 1}, {0, 2}, {2, 2}};
    for (int bytes : {2, 3, 4}) {
        TestSurface two(5, 5, bytes), keyed(5, 5, bytes);
        if (bytes == 2) {
            blit1_16(two.base(), two.pitch, 1, 1, as_image(mask), 0x1111, 0x2222);
            blit1_keyed_16(keyed.base(), keyed.pitch, 1, 1, as_image(mask), 0x1111);
        } else if (bytes == 3) {
            blit1_24(two.base(), two.pitch, 1, 1, as_image(mask), 0x1111, 0x2222);
            blit1_keyed_24(keyed.base(), keyed.pitch, 1, 1, as_image(mask), 0x1111);
        } else {
            blit1_32(two.base(), two.pitch, 1, 1, as_image(mask), 0x1111, 0x2222);
            blit1_keyed_32(keyed.base(), keyed.pitch, 1, 1, as_image(mask), 0x1111);
        }
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++) {
                // Clear bits get the second colour in the two-colour member and are left alone in
                // the keyed one.
                bool set = set_pixels.count({c, r}) > 0;
                EXPECT_EQ(two.get(1 + c, 1 + r), set ? 0x1111u : 0x2222u) << bytes << ": " << c << "," << r;
                EXPECT_EQ(keyed.get(1 + c, 1 + r), set ? 0x1111u : keyed.untouched()) << bytes;
            }
        EXPECT_EQ(two.get(4, 1), two.untouched());
        EXPECT_TRUE(two.guards_intact());
    }
}

// A levelled pixel holds a table column in its low byte and a level in its high byte. The result
// adds the table value to a share of the destination that shrinks as the level grows.
TEST(Levelled, LevelsMixTableAndDestination) {
    set_pixel_format(3);
    std::vector<u16> table(9 * 256);
    // Steps of 0x0841 between rows are larger than 255, so no two entries are equal and a lookup
    // in a wrong row or column gives a different result.
    for (int level = 0; level < 9; level++)
        for (int i = 0; i < 256; i++) table[level * 256 + i] = u16(level == 0 && i == 0 ? 0 : 0x0841 * level + i);
    struct Case {
        u16 code;
        u32 dest, result;
    };
    // In the second case 0xFFFF with each 5-6-5 channel halved is 0x7BEF, so the sum is 0x0841 + 3
    // + 0x7BEF = 0x8433.
    const Case cases[] = {
        {0x0000, 0xABCD, 0xABCD},                   // level 0, table 0: unchanged
        {0x0100 | 3, 0xFFFF, 0x0841 + 3 + 0x7BEF},  // halved destination plus the table
        {0x0800 | 7, 0xFFFF, 0x0841 * 8 + 7},       // level 8: the table value
        {0x0600 | 1, 0xFFFF, 0x0841 * 6 + 1},       // 5-6-5 keeps nothing from level 6 on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The code is split low byte first, as the sprite stores it.
        auto sprite = image_block(1, 1, {u8(c.code), u8(c.code >> 8)});
        TestSurface s(3, 1, 2);
        s.set(1, 0, c.dest);
        blit_levelled_16(s.base(), s.pitch, 1, 0, as_image(sprite), table.data());
        EXPECT_EQ(s.get(1, 0), c.result & 0xFFFF);
        EXPECT_EQ(s.get(0, 0), s.untouched());
    }
    // Codes 0 and 2 drop bit 15 of the destination at level 0.
    set_pixel_format(2);
    auto zero = image_block(1, 1, {0, 0});
    TestSurface s(1, 1, 2);
    s.set(0, 0, 0xFFFF);
    blit_levelled_16(s.base(), s.pitch, 0, 0, as_image(zero), table.data());
    // The first case above kept 0xABCD whole, bit 15 included, under format 3; the same zero code
    // under format 2 clears that bit.
    EXPECT_EQ(s.get(0, 0), 0x7FFFu);

    // Half-levelled: high byte 16 draws as level 8 with table row 8; 3 as 1.
    set_pixel_format(3);
    // Two pixels with table column 5 and high bytes 16 and 3. The high byte is halved and rounded
    // down, so 3 gives level 1.
    auto halves = image_block(2, 1, {5, 16, 5, 3});
    TestSurface h(2, 1, 2);
    h.set(0, 0, 0xFFFF);
    h.set(1, 0, 0xFFFF);
    blit_half_levelled_16(h.base(), h.pitch, 0, 0, as_image(halves), table.data());
    EXPECT_EQ(h.get(0, 0), u32(0x0841 * 8 + 5));
    EXPECT_EQ(h.get(1, 0), u32(0x0841 + 5 + 0x7BEF));
}

// Checks placement alone. At level 8 the result is the table value without any of the destination,
// so the expected pixels don't depend on what was there before.
TEST(Levelled, MirrorsAndWindows) {
    set_pixel_format(3);
    std::vector<u16> table(9 * 256);
    // Just the row for level 8 is filled; a lookup in any other row would give 0.
    for (int i = 0; i < 256; i++) table[8 * 256 + i] = u16(0x1000 + i);
    // 3 x 2 sprite at level 8, index = row * 10 + column.
    std::vector<u8> px;
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 3; c++) {
            px.push_back(u8(r * 10 + c));
            px.push_back(8);
        }
    auto sprite = image_block(3, 2, px);
    std::vector<u8> half_px = px;
    // Every second byte is a level, and 16 in the half-levelled form means the same as 8 here.
    // Both sprites must therefore draw alike, and one set of expectations serves both.
    for (size_t i = 1; i < half_px.size(); i += 2) half_px[i] = 16;
    auto half = image_block(3, 2, half_px);

    TestSurface m(4, 2, 2);
    blit_levelled_mirror_16(m.base(), m.pitch, 1, 0, as_image(sprite), table.data());
    EXPECT_EQ(m.get(3, 0), 0x1000u);
    EXPECT_EQ(m.get(1, 1), 0x1000u + 12);

    for (bool halved : {false, true}) {
        const PixelImage* img = as_image(halved ? half : sprite);
        TestSurface w(4, 2, 2), wm(4, 2, 2);
        if (halved) {
            blit_half_levelled_window_16(w.base(), w.pitch, 1, 0, img, {1, 1, 2, 1}, table.data());
            blit_half_levelled_window_mirror_16(wm.base(), wm.pitch, 1, 0, img, {1, 1, 2, 1}, table.data());
        } else {
            blit_levelled_window_16(w.base(), w.pitch, 1, 0, img, {1, 1, 2, 1}, table.data());
            blit_levelled_window_mirror_16(wm.base(), wm.pitch, 1, 0, img, {1, 1, 2, 1}, table.data());
        }
        EXPECT_EQ(w.get(2, 1), 0x1000u + 11);
        EXPECT_EQ(w.get(3, 1), 0x1000u + 12);
        EXPECT_EQ(w.get(1, 1), w.untouched());
        EXPECT_EQ(w.get(2, 0), w.untouched());
        // Column 1 is the middle of three and stays in place when mirrored; it is the next
        // position, 10 instead of 12, that shows the mirroring.
        EXPECT_EQ(wm.get(2, 1), 0x1000u + 11);
        EXPECT_EQ(wm.get(3, 1), 0x1000u + 10);
        EXPECT_EQ(wm.get(1, 1), wm.untouched());
    }
    TestSurface hm(4, 2, 2);
    blit_half_levelled_mirror_16(hm.base(), hm.pitch, 0, 0, as_image(half), table.data());
    EXPECT_EQ(hm.get(0, 1), 0x1000u + 12);
}

// A square image is laid out as a slanted tile: 4 x 4 source pixels fill part of a box 6 wide and
// 4 high, and the rest of the box is not drawn.
TEST(DiamondTile, LayoutAndClipping) {
    Palettes pal;
    // 4 x 4 tile, index = row * 10 + column.
    std::vector<u8> px;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) px.push_back(u8(r * 10 + c));
    auto tile = image_block(4, 4, px);
    const int x = 2, y = 1;
    for (int bytes : {2, 3, 4}) {
        SCOPED_TRACE(bytes);
        TestSurface s(10, 7, bytes);
        if (bytes == 2) blit8_tile_16(s.base(), s.pitch, x, y, as_image(tile), pal.p16);
        if (bytes == 3) blit8_tile_24(s.base(), s.pitch, x, y, as_image(tile), pal.p32);
        if (bytes == 4) blit8_tile_32(s.base(), s.pitch, x, y, as_image(tile), pal.p32);
        EXPECT_EQ(s.get(x + 2, y), pal.entry(bytes, 0));
        EXPECT_EQ(s.get(x + 5, y + 1), pal.entry(bytes, 3));
        EXPECT_EQ(s.get(x + 2, y + 1), pal.entry(bytes, 10));
        EXPECT_EQ(s.get(x, y + 2), pal.entry(bytes, 30));
        EXPECT_EQ(s.get(x + 3, y + 3), pal.entry(bytes, 33));
        EXPECT_TRUE(s.guards_intact());

        // Clipped to its whole box: the same pixels. Clipped smaller: the
        // same pixels inside the rectangle and nothing outside it.
        for (PixelWindow c : {PixelWindow{0, 0, 5, 3}, PixelWindow{1, 1, 3, 2}, PixelWindow{3, 0, 9, 0}}) {
            TestSurface k(10, 7, bytes);
            if (bytes == 2) blit8_tile_clipped_16(k.base(), k.pitch, x, y, as_image(tile), c, pal.p16);
            if (bytes == 3) blit8_tile_clipped_24(k.base(), k.pitch, x, y, as_image(tile), c, pal.p32);
            if (bytes == 4) blit8_tile_clipped_32(k.base(), k.pitch, x, y, as_image(tile), c, pal.p32);
            // Counts changed pixels, to prove that the box holds each of the 16 source pixels once
            // and that none was lost or overwritten.
            int drawn = 0;
            for (int py = 0; py < 7; py++)
                for (int pxx = 0; pxx < 10; pxx++) {
                    // The clip rectangle is relative to the tile's box, not to the surface, and
                    // its edges are inclusive. The last one reaches to column 9, past the box's 6
                    // columns.
                    bool inside = pxx - x >= c.x1 && pxx - x <= c.x2 && py - y >= c.y1 && py - y <= c.y2;
                    // The unclipped drawing is the reference, so the empty corners of the box are
                    // expected to stay untouched inside the rectangle as well.
                    u32 want = inside ? s.get(pxx, py) : k.untouched();
                    ASSERT_EQ(k.get(pxx, py), want) << pxx << "," << py;
                    drawn += k.get(pxx, py) != k.untouched();
                }
            // Of the three rectangles this holds for the full box alone, the one that shows the
            // whole tile.
            if (c.x1 == 0 && c.y1 == 0) {
                EXPECT_EQ(drawn, 16);
            }
        }
    }
    // Odd sizes are drawn by the clipped members: 3 x 3 in a box of 5 x 3.
    auto odd = image_block(3, 3, {0, 1, 2, 10, 11, 12, 20, 21, 22});
    TestSurface o(6, 4, 2);
    blit8_tile_clipped_16(o.base(), o.pitch, 0, 0, as_image(odd), {0, 0, 5, 3}, pal.p16);
    EXPECT_EQ(o.get(2, 0), pal.entry(2, 0));
    EXPECT_EQ(o.get(2, 1), pal.entry(2, 10));
    EXPECT_EQ(o.get(0, 1), pal.entry(2, 20));
    EXPECT_EQ(o.get(2, 2), pal.entry(2, 22));
}

}  // namespace
