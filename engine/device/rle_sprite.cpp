/*
 * Decodes run-length sprites of 8-bit codes straight into a pixel buffer. One template, rle_walk,
 * reads the stream and hands each drawn position and its code to a callback; plain drawing,
 * blending and remapping differ only in that callback. The exported functions just fix the pixel
 * size, the window and the mirror flag. A window must lie inside the sprite, because the distances
 * to skip are computed from it as unsigned numbers.
 */
#include "engine/device/rle_sprite.h"

#include <type_traits>

#include "engine/device/pixel_access.h"
#include "engine/device/pixel_format.h"

namespace {

// Decodes the window of the sprite drawn at (x, y) and
// calls put(destination x, destination y, code) for every pixel or tint code
// inside it. The stream is read front to back once: skipped parts are only
// counted, and a run cut by the window's right edge is passed again, from
// its first byte with the carried count, by the skip to the next row.
template <class Put>
void rle_walk(const RleSprite* sprite, u32 stream_bytes, int x, int y, PixelWindow window, bool mirrored, Put put) {
    const int sx1 = window.x1, sy1 = window.y1, sx2 = window.x2, sy2 = window.y2;
    int w = sprite->width, h = sprite->height;
    // Both edges are inclusive, so a window from 4 to 7 is 4 pixels wide.
    int cw = sx2 - sx1 + 1;
    // Empty sprites and windows must leave here, before the sizes below are turned into unsigned
    // counts.
    if (w == 0 || h == 0 || sy2 < sy1 || cw <= 0) return;
    const u8* end = sprite->codes() + stream_bytes;
    // Codes are stored left to right, so a mirrored sprite's right window column is the first one
    // read. With w = 10 and columns 2 to 5, first is 4: stored columns 4 to 7 land on 5, 4, 3 and
    // 2.
    u32 first = mirrored ? u32(w - 1 - sx2) : u32(sx1);
    // Skips the whole rows above the window and the stored pixels before it: with sy1 = 2, w = 10
    // and first = 4, that is 24 pixels.
    RleStreamPos pos = rle_skip({sprite->codes(), 0}, u32(sy1) * u32(w) + first, end);
    // Mirrored rows are drawn leftwards from the window's right column.
    int step = mirrored ? -1 : 1;
    for (int row = sy1; row <= sy2; row++) {
        bool last = row == sy2;
        int dx = mirrored ? x + sx2 : x + sx1, dy = y + row;
        // Pixels of this window row still to be passed, whether drawn or transparent.
        u32 m = u32(cw);
        const u8* at = pos.at;
        // Pixels of the run at this position that an earlier skip has already used up.
        u32 carried = pos.carried;
        for (;;) {
            if (at >= end) return;
            const u8* run_start = at;
            u8 code = *at++;
            // A single pixel or tint code covers one position. No carried count can apply past it,
            // so it is cleared.
            if (code < RLE_RUN) {
                put(dx, dy, code);
                dx += step;
                carried = 0;
                // The row is full. The next one starts w - cw stored pixels further on: those
                // after the window here plus those before it in the next row, 6 for w = 10 and cw
                // = 4. The last row needs no skip.
                if (--m == 0) {
                    if (!last) pos = rle_skip({at, 0}, u32(w - cw), end);
                    break;
                }
                continue;
            }
            u32 length;
            // The long form of a run keeps its length in a second byte, which may itself lie past
            // the end of a short stream.
            if (code == RLE_RUN) {
                if (at >= end) return;
                length = *at++;
            } else {
                // Higher codes hold the length themselves: 255 is a run of one.
                length = 256u - code;
            }
            // Guards the unsigned subtraction. A run of 12 with 5 carried has 7 left.
            u32 left = length > carried ? length - carried : 0;
            // The run ends inside the row, so the position moves on without a callback and the
            // destination shows through.
            if (m > left) {
                dx += step * int(left);
                m -= left;
                carried = 0;
                continue;
            }
            // The run reaches the row's end. The skip starts again at the run's first byte, so it
            // counts the m unpassed pixels of this row too: w - cw = 6 and m = 3 make 9.
            if (!last) pos = rle_skip({run_start, u8(carried)}, u32(w - cw) + m, end);
            break;
        }
    }
}

// 24-bit pixels take their colours from 32-bit entries, as 32-bit pixels do.
template <int B>
using Palette = std::conditional_t<B == 2, u16, u32>;

// B is the destination's bytes per pixel; it selects the palette type, the store and the tint
// routine at compile time.
template <int B>
void draw(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, PixelWindow window, const Palette<B>* palette,
          bool mirrored, u32 stream_bytes) {
    rle_walk(sprite, stream_bytes, x, y, window, mirrored, [&](int dx, int dy, u8 code) {
        u8* d = pixel_at(base, pitch, dx, dy, B);
        // Codes below TINT_CODE_FIRST index the palette. The others carry no colour of their own
        // and change the pixel already at d.
        if (code < TINT_CODE_FIRST)
            store_px<B>(d, palette[code]);
        else if constexpr (B == 2)
            apply_tint_16(code, d);
        else if constexpr (B == 3)
            apply_tint_24(code, d);
        else
            apply_tint_32(code, d);
    });
}

// A sprite of width or height 0 gives a window ending at -1, which rle_walk rejects.
template <int B>
void draw_whole(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const Palette<B>* palette, bool mirrored,
                u32 stream_bytes) {
    draw<B>(base, pitch, x, y, sprite, PixelWindow{0, 0, sprite->width - 1, sprite->height - 1}, palette, mirrored,
            stream_bytes);
}

void blend(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, PixelWindow window, const u16* palette,
           bool mirrored, u32 stream_bytes) {
    // Halving a packed pixel pushes each field's low bit into the field below; the mask removes
    // those bits. For a 5-6-5 layout 0x7BEF does this.
    u32 mask = pixel_format_state.shade_mask16[1];
    rle_walk(sprite, stream_bytes, x, y, window, mirrored, [&](int dx, int dy, u8 code) {
        if (code >= TINT_CODE_FIRST) return;
        u8* d = pixel_at(base, pitch, dx, dy, 2);
        // Both halves are rounded down before adding, so no field can overflow into its neighbour:
        // 31 and 31 give 15 + 15 = 30.
        store16(d, ((u32(palette[code]) >> 1) & mask) + ((load16(d) >> 1) & mask));
    });
}

void blend_whole(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u16* palette, bool mirrored,
                 u32 stream_bytes) {
    blend(base, pitch, x, y, sprite, PixelWindow{0, 0, sprite->width - 1, sprite->height - 1}, palette, mirrored,
          stream_bytes);
}

}  // namespace

void rle_draw_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u16* palette, u32 stream_bytes) {
    draw_whole<2>(base, pitch, x, y, sprite, palette, false, stream_bytes);
}
void rle_draw_24(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u32* palette, u32 stream_bytes) {
    draw_whole<3>(base, pitch, x, y, sprite, palette, false, stream_bytes);
}
void rle_draw_32(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u32* palette, u32 stream_bytes) {
    draw_whole<4>(base, pitch, x, y, sprite, palette, false, stream_bytes);
}
void rle_draw_mirror_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u16* palette,
                        u32 stream_bytes) {
    draw_whole<2>(base, pitch, x, y, sprite, palette, true, stream_bytes);
}
void rle_draw_mirror_24(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u32* palette,
                        u32 stream_bytes) {
    draw_whole<3>(base, pitch, x, y, sprite, palette, true, stream_bytes);
}
void rle_draw_mirror_32(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u32* palette,
                        u32 stream_bytes) {
    draw_whole<4>(base, pitch, x, y, sprite, palette, true, stream_bytes);
}
void rle_draw_window_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, PixelWindow window,
                        const u16* palette, u32 stream_bytes) {
    draw<2>(base, pitch, x, y, sprite, window, palette, false, stream_bytes);
}
void rle_draw_window_24(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, PixelWindow window,
                        const u32* palette, u32 stream_bytes) {
    draw<3>(base, pitch, x, y, sprite, window, palette, false, stream_bytes);
}
void rle_draw_window_32(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, PixelWindow window,
                        const u32* palette, u32 stream_bytes) {
    draw<4>(base, pitch, x, y, sprite, window, palette, false, stream_bytes);
}
void rle_draw_window_mirror_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, PixelWindow window,
                               const u16* palette, u32 stream_bytes) {
    draw<2>(base, pitch, x, y, sprite, window, palette, true, stream_bytes);
}
void rle_draw_window_mirror_24(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, PixelWindow window,
                               const u32* palette, u32 stream_bytes) {
    draw<3>(base, pitch, x, y, sprite, window, palette, true, stream_bytes);
}
void rle_draw_window_mirror_32(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, PixelWindow window,
                               const u32* palette, u32 stream_bytes) {
    draw<4>(base, pitch, x, y, sprite, window, palette, true, stream_bytes);
}

void rle_blend_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u16* palette, u32 stream_bytes) {
    blend_whole(base, pitch, x, y, sprite, palette, false, stream_bytes);
}
void rle_blend_mirror_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u16* palette,
                         u32 stream_bytes) {
    blend_whole(base, pitch, x, y, sprite, palette, true, stream_bytes);
}
void rle_blend_window_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, PixelWindow window,
                         const u16* palette, u32 stream_bytes) {
    blend(base, pitch, x, y, sprite, window, palette, false, stream_bytes);
}
void rle_blend_window_mirror_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, PixelWindow window,
                                const u16* palette, u32 stream_bytes) {
    blend(base, pitch, x, y, sprite, window, palette, true, stream_bytes);
}

// The table needs an entry for every code below RLE_RUN, tint codes included. Transparent runs
// never reach the callback and leave the destination as it was.
void rle_remap_8(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u8* remap, u32 stream_bytes) {
    rle_walk(sprite, stream_bytes, x, y, PixelWindow{0, 0, sprite->width - 1, sprite->height - 1}, false,
             [&](int dx, int dy, u8 code) { *pixel_at(base, pitch, dx, dy, 1) = remap[code]; });
}
