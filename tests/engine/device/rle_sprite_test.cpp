/*
 * Checks the run-length sprite decoder and the routines that draw such sprites in 8, 16, 24 and 32
 * bits, against hand-worked values and pictures drawn pixel by pixel. In a stream, a code below
 * 239 is a palette index, 239 to 247 tints what lies beneath, 0xF8 is a transparent run with its
 * length in the next byte, and 0xF9 to 0xFF is a run of 256 minus the code. A typical test wraps a
 * stream in a Sprite, selects the global pixel format that fits the surface, draws, then compares
 * pixels or the whole memory.
 */
#include "engine/device/rle_sprite.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/device/pixel_format.h"
#include "tests/engine/device/surface_fixture.h"
#include "tests/engine/device/test_palettes.h"
#include "tools/datagen/bitmap_writer.h"

namespace {

// A sprite in a block of exactly its own size, so reading past the stream
// shows under the address sanitizer.
struct Sprite {
    std::vector<u8> bytes;
    Sprite(int w, int h, const std::vector<u8>& stream) : bytes(image_block(w, h, stream)) {}
    Sprite(int w, int h, const std::string& stream) : Sprite(w, h, std::vector<u8>(stream.begin(), stream.end())) {}
    // The pointer looks into bytes, so it is good only while this Sprite lives and bytes is not
    // resized.
    const RleSprite* get() const { return reinterpret_cast<const RleSprite*>(bytes.data()); }
    u32 stream_bytes() const { return u32(bytes.size() - 4); }
};

// rle_skip passes n pixels from a position made of a code address and the pixels already passed in
// the run there. Ending exactly on a run's end gives the next code with carried 0; ending inside
// it gives the run's own first byte and the count passed so far.
TEST(RleSkip, RunLengthsAndCutRuns) {
    struct Case {
        std::vector<u8> stream;
        u32 carried, n;
        size_t at;  // resulting offset into the stream
        u32 result_carried;
    };
    const Case cases[] = {
        {{0xF8, 0x00, 0x05}, 0, 1, 3, 0},  // 0xF8 0x00 passes nothing
        {{0xF8, 0xFF, 0x05}, 0, 255, 2, 0}, {{0xF8, 0xFF, 0x05}, 0, 256, 3, 0},
        {{0xF9, 0x05}, 0, 7, 1, 0},         {{0xFF, 0x05}, 0, 1, 1, 0},
        {{0xF9, 0x05}, 0, 3, 0, 3},                                              // cut: back to the run with 3 passed
        {{0xF8, 0x20, 0x05}, 0, 10, 0, 10}, {{0xF8, 0x20, 0x05}, 10, 22, 2, 0},  // the carried count is honoured
        {{0xF8, 0x20, 0x05}, 10, 5, 0, 15}, {{0x01, 0x02, 0xFE, 0x03}, 0, 3, 2, 1},
        {{0x01, 0x02}, 0, 0, 0, 0},  // n = 0 changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "n " << c.n << " carried " << c.carried);
        const u8* s = c.stream.data();
        // The third argument is the stream's end. After 10 of the 32 pixels of 0xF8 0x20, skipping
        // 22 more finishes the run and moves to offset 2, while skipping 5 stays at offset 0 with
        // 15 carried.
        RleStreamPos pos = rle_skip({s, u8(c.carried)}, c.n, s + c.stream.size());
        EXPECT_EQ(size_t(pos.at - s), c.at);
        EXPECT_EQ(pos.carried, c.result_carried);
    }
    // A stream that ends first leaves the position at its end.
    const u8 short_run[] = {0x01, 0xF8};
    EXPECT_EQ(rle_skip({short_run, 0}, 5, short_run + 2).at, short_run + 2);
}

// The hand-made sprite: 4 x 2, pixel 1, run of 3, pixel 2, pixel 3, run of
// 2, and a final pixel 4 that lies beyond the 8 pixels.
const std::vector<u8> kHandStream = {0x01, 0xFD, 0x02, 0x03, 0xFE, 0x04};

TEST(RleDraw, HandMadeSpriteWholeAndWindowed) {
    Palettes pal;
    Sprite sprite(4, 2, kHandStream);
    set_pixel_format(3);
    TestSurface s(7, 4, 2);
    rle_draw_16(s.base(), s.pitch, 2, 1, sprite.get(), pal.p16, sprite.stream_bytes());
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 7; x++) {
            u32 want = s.untouched();
            if (x == 2 && y == 1) want = pal.entry(2, 1);
            if (x == 2 && y == 2) want = pal.entry(2, 2);
            if (x == 3 && y == 2) want = pal.entry(2, 3);
            ASSERT_EQ(s.get(x, y), want) << x << "," << y;
        }

    TestSurface w(7, 4, 2);
    // The window is left, top, right, bottom in sprite coordinates, both ends included, and it
    // does not move the sprite: columns 1 to 2 of rows 0 to 1 keep only pixel 3, at picture (1,
    // 1), which still lands on (3, 2).
    rle_draw_window_16(w.base(), w.pitch, 2, 1, sprite.get(), {1, 0, 2, 1}, pal.p16, sprite.stream_bytes());
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 7; x++)
            ASSERT_EQ(w.get(x, y), x == 3 && y == 2 ? pal.entry(2, 3) : w.untouched()) << x << "," << y;

    // sy2 < sy1 draws nothing.
    TestSurface none(7, 4, 2);
    rle_draw_window_16(none.base(), none.pitch, 0, 0, sprite.get(), {0, 1, 3, 0}, pal.p16, sprite.stream_bytes());
    EXPECT_EQ(none.mem, TestSurface(7, 4, 2).mem);

    // The final code was never needed: without it the drawing is the same.
    Sprite cut(4, 2, std::vector<u8>(kHandStream.begin(), kHandStream.end() - 1));
    TestSurface c(7, 4, 2);
    // The run 0xFE already completes the eighth pixel, so a drawer that fetched one more code
    // would read past this shorter block.
    rle_draw_16(c.base(), c.pitch, 2, 1, cut.get(), pal.p16, cut.stream_bytes());
    EXPECT_EQ(c.mem, s.mem);
}

// A run does not stop at a row's end. Pixel 1 and the run of 9 take ten places, and 10 = 3 x 3 +
// 1, so pixel 2 belongs in column 1 of row 3.
TEST(RleDraw, RunOverSeveralRowsResumesInTheRightColumn) {
    Palettes pal;
    // 3 x 4: [1 . .] [. . .] [. . .] [. 2 3]: one run of 9 from row 0 to row 3.
    Sprite sprite(3, 4, std::vector<u8>{0x01, 0xF8, 0x09, 0x02, 0x03});
    for (bool mirrored : {false, true}) {
        TestSurface s(3, 4, 4);
        set_pixel_format(7);
        if (mirrored)
            rle_draw_mirror_32(s.base(), s.pitch, 0, 0, sprite.get(), pal.p32, sprite.stream_bytes());
        else
            rle_draw_32(s.base(), s.pitch, 0, 0, sprite.get(), pal.p32, sprite.stream_bytes());
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 3; x++) {
                int col = mirrored ? 2 - x : x;
                u32 want = s.untouched();
                if (col == 0 && y == 0) want = pal.entry(4, 1);
                if (col == 1 && y == 3) want = pal.entry(4, 2);
                if (col == 2 && y == 3) want = pal.entry(4, 3);
                ASSERT_EQ(s.get(x, y), want) << mirrored << " " << x << "," << y;
            }
    }
}

// One sprite goes through four kinds of drawing to show how codes 244 and 247 fare: the plain
// drawers mix them with the surface, the blend skips them, and the 8-bit remap takes them as
// ordinary indices.
TEST(RleDraw, TintBlendAndRemapRules) {
    Palettes pal;
    // 4 x 1: index 7, red tint, white tint, transparent.
    Sprite sprite(4, 1, std::vector<u8>{0x07, 244, 247, 0xFF});
    set_pixel_format(3);
    TestSurface s(4, 1, 2);
    for (int x = 0; x < 4; x++) s.set(x, 0, 0xFFFF);
    rle_draw_16(s.base(), s.pitch, 0, 0, sprite.get(), pal.p16, sprite.stream_bytes());
    EXPECT_EQ(s.get(0, 0), pal.entry(2, 7));
    // Halving the fields of 0xFFFF gives 0x7BEF, and the red tint adds 0x8000, the top bit of red,
    // for 0xFBEF.
    EXPECT_EQ(s.get(1, 0), 0x7BEFu + 0x8000);
    EXPECT_EQ(s.get(2, 0), 0xFFFFu);
    EXPECT_EQ(s.get(3, 0), 0xFFFFu);

    set_pixel_format(5);
    TestSurface s24(4, 1, 3);
    s24.set(1, 0, 0x000000);
    rle_draw_24(s24.base(), s24.pitch, 0, 0, sprite.get(), pal.p32, sprite.stream_bytes());
    EXPECT_EQ(s24.get(0, 0), pal.entry(3, 7));
    EXPECT_EQ(s24.get(1, 0), 0x800000u);
    EXPECT_EQ(s24.get(3, 0), s24.untouched());
    EXPECT_TRUE(s24.guards_intact());

    // Half-transparent: field-wise half sum; tints and runs leave it alone.
    set_pixel_format(3);
    u16 white[256];
    for (u16& e : white) e = 0xFFFF;
    TestSurface b(4, 1, 2);
    for (int x = 0; x < 4; x++) b.set(x, 0, 0x0000);
    rle_blend_16(b.base(), b.pitch, 0, 0, sprite.get(), white, sprite.stream_bytes());
    EXPECT_EQ(b.get(0, 0), 0x7BEFu);
    EXPECT_EQ(b.get(1, 0), 0u);
    EXPECT_EQ(b.get(2, 0), 0u);

    // Into 8 bits: tint codes are remapped like pixels.
    u8 remap[256];
    for (int i = 0; i < 256; i++) remap[i] = u8(255 - i);
    std::vector<u8> buf(3 * 6, 0xA5);
    rle_remap_8(buf.data() + 6, 6, 1, 0, sprite.get(), remap, sprite.stream_bytes());
    // x = 1 shifts the picture by one byte, so index 7 becomes 248 at offset 1 of the row. Code
    // 0xFF is still a run here: offset 4 keeps its fill instead of taking remap[255], which is 0.
    EXPECT_EQ(buf[6 + 1], 255 - 7);
    EXPECT_EQ(buf[6 + 2], 255 - 244);
    EXPECT_EQ(buf[6 + 3], 255 - 247);
    EXPECT_EQ(buf[6 + 4], 0xA5);
    EXPECT_EQ(buf[6 + 0], 0xA5);
    EXPECT_EQ(buf[0 + 1], 0xA5);
}

// Random pictures encoded by the datagen writer, drawn by every member and
// window, against drawing the picture itself pixel by pixel.
TEST(RleDraw, EveryMemberMatchesThePictureItDraws) {
    Palettes pal;
    // The fixed seed repeats the same pictures and windows from run to run, so a failing round can
    // be reproduced.
    std::mt19937 rng(5);
    // The surface is 4 wider and 2 higher than the sprite, which leaves a border on all four sides
    // where a stray pixel shows.
    const int x = 2, y = 1;
    for (int round = 0; round < 12; round++) {
        int w = 1 + int(rng() % 23), h = 1 + int(rng() % 7);
        std::vector<u8> codes(size_t(w) * h);
        for (u8& c : codes) {
            u32 r = rng() % 10;
            // Out of ten draws about five are clear, two are tints 239 to 247 and three are
            // palette indices 0 to 238. Run codes are not drawn at random, as they cannot stand
            // for a pixel.
            c = r < 5 ? datagen::kSpriteClear : r < 7 ? u8(239 + rng() % 9) : u8(rng() % 239);
        }
        // Some long transparent stretches, across rows.
        size_t start = rng() % codes.size();
        // The stretch is two rows plus three, cut at the picture's end. At width 10 that is 23
        // places, more than the 7 a one-byte run can pass.
        for (size_t i = start; i < codes.size() && i < start + 2 * size_t(w) + 3; i++) codes[i] = datagen::kSpriteClear;
        Sprite sprite(w, h, datagen::rle_sprite_stream(w, h, codes));

        for (int window = 0; window < 6; window++) {
            int sx1 = 0, sy1 = 0, sx2 = w - 1, sy2 = h - 1;
            if (window > 0) {
                sx1 = int(rng() % w);
                // Drawn from what remains right of sx1, so sx1 <= sx2 <= w - 1 and the window is
                // never empty; the rows work the same way.
                sx2 = sx1 + int(rng() % (w - sx1));
                sy1 = int(rng() % h);
                sy2 = sy1 + int(rng() % (h - sy1));
            }
            bool whole = window == 0;
            for (int bytes : {2, 3, 4}) {
                for (bool mirrored : {false, true}) {
                    for (bool blend : {false, true}) {
                        // Blending is tested for 2-byte pixels only. That leaves 8 combinations,
                        // each with a whole-sprite and a window routine, so 16 routines in all.
                        if (blend && bytes != 2) continue;
                        SCOPED_TRACE(::testing::Message() << "round " << round << " " << w << "x" << h << " window "
                                                          << sx1 << "," << sy1 << "-" << sx2 << "," << sy2 << " bytes "
                                                          << bytes << " mirrored " << mirrored << " blend " << blend);
                        set_pixel_format(bytes == 2 ? 3 : bytes == 3 ? 5 : 7);
                        TestSurface s(w + 4, h + 2, bytes);
                        const RleSprite* sp = sprite.get();
                        u32 n = sprite.stream_bytes();
                        if (blend) {
                            if (whole && mirrored)
                                rle_blend_mirror_16(s.base(), s.pitch, x, y, sp, pal.p16, n);
                            else if (whole)
                                rle_blend_16(s.base(), s.pitch, x, y, sp, pal.p16, n);
                            else if (mirrored)
                                rle_blend_window_mirror_16(s.base(), s.pitch, x, y, sp, {sx1, sy1, sx2, sy2}, pal.p16,
                                                           n);
                            else
                                rle_blend_window_16(s.base(), s.pitch, x, y, sp, {sx1, sy1, sx2, sy2}, pal.p16, n);
                        } else if (bytes == 2) {
                            if (whole && mirrored)
                                rle_draw_mirror_16(s.base(), s.pitch, x, y, sp, pal.p16, n);
                            else if (whole)
                                rle_draw_16(s.base(), s.pitch, x, y, sp, pal.p16, n);
                            else if (mirrored)
                                rle_draw_window_mirror_16(s.base(), s.pitch, x, y, sp, {sx1, sy1, sx2, sy2}, pal.p16,
                                                          n);
                            else
                                rle_draw_window_16(s.base(), s.pitch, x, y, sp, {sx1, sy1, sx2, sy2}, pal.p16, n);
                        } else if (bytes == 3) {
                            if (whole && mirrored)
                                rle_draw_mirror_24(s.base(), s.pitch, x, y, sp, pal.p32, n);
                            else if (whole)
                                rle_draw_24(s.base(), s.pitch, x, y, sp, pal.p32, n);
                            else if (mirrored)
                                rle_draw_window_mirror_24(s.base(), s.pitch, x, y, sp, {sx1, sy1, sx2, sy2}, pal.p32,
                                                          n);
                            else
                                rle_draw_window_24(s.base(), s.pitch, x, y, sp, {sx1, sy1, sx2, sy2}, pal.p32, n);
                        } else {
                            if (whole && mirrored)
                                rle_draw_mirror_32(s.base(), s.pitch, x, y, sp, pal.p32, n);
                            else if (whole)
                                rle_draw_32(s.base(), s.pitch, x, y, sp, pal.p32, n);
                            else if (mirrored)
                                rle_draw_window_mirror_32(s.base(), s.pitch, x, y, sp, {sx1, sy1, sx2, sy2}, pal.p32,
                                                          n);
                            else
                                rle_draw_window_32(s.base(), s.pitch, x, y, sp, {sx1, sy1, sx2, sy2}, pal.p32, n);
                        }
                        TestSurface want(w + 4, h + 2, bytes);
                        for (int sy = sy1; sy <= sy2; sy++)
                            for (int sx = sx1; sx <= sx2; sx++) {
                                // Window columns count from the left edge as drawn, not in the
                                // picture. With w = 5 and mirroring, sx = 0 reads picture column
                                // 4.
                                u8 code = codes[size_t(sy) * w + (mirrored ? w - 1 - sx : sx)];
                                if (code == datagen::kSpriteClear) continue;
                                u8* d = want.at(x + sx, y + sy);
                                if (blend) {
                                    // The shift moves each field's lowest bit into the field
                                    // below; the mask 0x7BEF removes it, so the two halves add
                                    // without carrying between fields. Tint codes leave the
                                    // surface as it is.
                                    if (code < 239)
                                        want.set(x + sx, y + sy,
                                                 ((pal.p16[code] >> 1) & 0x7BEF) +
                                                     ((want.get(x + sx, y + sy) >> 1) & 0x7BEF));
                                } else if (code < 239) {
                                    want.set(x + sx, y + sy, pal.entry(bytes, code));
                                } else if (bytes == 2) {
                                    apply_tint_16(code, d);
                                } else if (bytes == 3) {
                                    apply_tint_24(code, d);
                                } else {
                                    apply_tint_32(code, d);
                                }
                            }
                        // Comparing the whole memory covers the border and the guard bytes as well
                        // as the window.
                        ASSERT_EQ(s.mem, want.mem);
                    }
                }
            }
        }
        // The code at every point.
        for (int py = 0; py < h; py++)
            for (int px = 0; px < w; px++) {
                u8 code = codes[size_t(py) * w + px];
                ASSERT_EQ(rle_code_at(sprite.get(), px, py, sprite.stream_bytes()), code) << px << "," << py;
            }
    }
}

// A stream may end before the picture does: what was read is drawn, and the remaining places count
// as transparent.
TEST(RleDraw, ShortStreamStopsAtItsEnd) {
    Palettes pal;
    // 4 x 2 claimed, but the stream covers only pixel 1 and a run of 0xF8
    // without its length byte.
    Sprite sprite(4, 2, std::vector<u8>{0x01, 0xF8});
    set_pixel_format(3);
    TestSurface s(4, 2, 2);
    rle_draw_16(s.base(), s.pitch, 0, 0, sprite.get(), pal.p16, sprite.stream_bytes());
    // This window and the next lie in row 1, so the routines meet the stream's end while still
    // skipping row 0. Neither touches pixel 1 in row 0, so the three draws can share one surface.
    rle_draw_window_mirror_16(s.base(), s.pitch, 0, 0, sprite.get(), {1, 1, 3, 1}, pal.p16, sprite.stream_bytes());
    rle_blend_window_16(s.base(), s.pitch, 0, 0, sprite.get(), {0, 1, 2, 1}, pal.p16, sprite.stream_bytes());
    EXPECT_EQ(s.get(0, 0), pal.entry(2, 1));
    EXPECT_EQ(s.get(1, 0), s.untouched());
    EXPECT_EQ(s.get(3, 1), s.untouched());
    EXPECT_EQ(rle_code_at(sprite.get(), 3, 1, sprite.stream_bytes()), RLE_TRANSPARENT);
}

// Empty runs (0xF8 0) pass no pixel: the point query sees the code behind
// them, as drawing does.
TEST(RleDraw, EmptyRunsPassNoPixel) {
    // Empty runs stand before the first pixel, twice in succession in the middle, and after the
    // last place, where handling just one of them or counting it as a pixel would shift the codes.
    Sprite sprite(4, 1, std::vector<u8>{0xF8, 0x00, 0x05, 0x06, 0xF8, 0x00, 0xF8, 0x00, 0x07, 0xFF, 0xF8, 0x00});
    const u8 expected[4] = {0x05, 0x06, 0x07, RLE_TRANSPARENT};
    u8 drawn[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    u8 identity[256];
    // With an identity map the bytes drawn are the codes themselves, so drawing and point query
    // can be held against one table.
    for (int i = 0; i < 256; i++) identity[i] = u8(i);
    rle_remap_8(drawn, 4, 0, 0, sprite.get(), identity, sprite.stream_bytes());
    for (int x = 0; x < 4; x++) {
        EXPECT_EQ(rle_code_at(sprite.get(), x, 0, sprite.stream_bytes()), expected[x]) << x;
        // The fourth place is transparent and never written, so its old value 0xEE is checked
        // after the loop instead.
        if (x < 3) {
            EXPECT_EQ(drawn[x], expected[x]) << x;
        }
    }
    EXPECT_EQ(drawn[3], 0xEE);
}

}  // namespace
