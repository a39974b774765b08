/*
 * Draws pictures onto a surface given as a base pointer and a pitch, for pixels of two, three or
 * four bytes. The templates in the unnamed namespace hold the loops, B being the bytes per pixel;
 * the public functions only choose B, a window and the keyed, mirrored or half switches. Plain,
 * palette, one-bit and levelled pictures go through walk(), which cuts the window to the picture
 * and passes each pixel to a lambda, while blit8_over() and blit8_tile() loop on their own.
 * Nothing here clips against the surface, so the caller must keep the drawing inside it.
 */
#include "engine/device/blit.h"

#include <type_traits>

#include "engine/device/pixel_access.h"

// Must be set before a colour-keyed draw: put_image() compares each raw pixel with it and skips
// those that match. It starts as 0, so until then pixels of value 0 are the ones left out.
u16 blit_colour_key;

namespace {

template <int B>
using Palette = std::conditional_t<B == 2, u16, u32>;

// Window corners are inclusive, hence the - 1. An image of width 0 gives x2 = -1, below x1, and
// nothing is drawn.
PixelWindow whole_window(const PixelImage* image) { return {0, 0, image->width - 1, image->height - 1}; }

// Visits the window of a picture `w` pixels wide drawn at (x, y):
// put(destination pixel, index of the image pixel it shows).
// A window reaching outside the image is cut to the image, so no pixel
// beyond the image's own rows is read.
template <int B, class Put>
void walk(u8* base, i32 pitch, int x, int y, int w, int h, PixelWindow window, bool mirrored, Put put) {
    // (x, y) is where the picture's own corner (0, 0) falls, not the window's: with x = 100 and a
    // window starting at column 5, drawing starts at 105. Cutting the window therefore shifts
    // nothing.
    int sx1 = window.x1, sy1 = window.y1, sx2 = window.x2, sy2 = window.y2;
    if (sx1 < 0) sx1 = 0;
    if (sy1 < 0) sy1 = 0;
    if (sx2 > w - 1) sx2 = w - 1;
    if (sy2 > h - 1) sy2 = h - 1;
    for (int sy = sy1; sy <= sy2; sy++) {
        u8* d = pixel_at(base, pitch, x + sx1, y + sy, B);
        // Picture rows lie back to back without padding, w pixels each; size_t keeps the product
        // from overflowing an int.
        size_t row = size_t(sy) * size_t(w);
        // The window is counted after mirroring. With w = 10 and window columns 0 to 3, a mirrored
        // draw shows picture columns 9, 8, 7, 6 from left to right.
        for (int sx = sx1; sx <= sx2; sx++, d += B) put(d, row + size_t(mirrored ? w - 1 - sx : sx));
    }
}

template <int B>
void put_image(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window, bool keyed) {
    // The picture must already hold pixels of B bytes in the surface's own form, as they are
    // copied unconverted.
    const u8* src = image->pixels();
    walk<B>(base, pitch, x, y, image->width, image->height, window, false, [&](u8* d, size_t i) {
        u32 v = load_px<B>(src + i * B);
        if (keyed && v == blit_colour_key) return;
        store_px<B>(d, v);
    });
}

template <int B>
void blit8(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window, const Palette<B>* palette,
           bool keyed, bool mirrored) {
    const u8* src = image->pixels();
    walk<B>(base, pitch, x, y, image->width, image->height, window, mirrored, [&](u8* d, size_t i) {
        u8 index = src[i];
        // Tested before the palette is read, so the clear index needs no meaningful palette entry
        // in a keyed draw; unkeyed, it is drawn like any other colour.
        if (keyed && index == BLIT_CLEAR_INDEX) return;
        store_px<B>(d, palette[index]);
    });
}

template <int B>
void blit8_whole(u8* base, i32 pitch, int x, int y, const PixelImage* image, const Palette<B>* palette, bool keyed,
                 bool mirrored) {
    blit8<B>(base, pitch, x, y, image, whole_window(image), palette, keyed, mirrored);
}

template <int B>
void blit8_over(u8* base, i32 pitch, const u8* background, i32 background_pitch, int x, int y, const PixelImage* image,
                const Palette<B>* palette) {
    // Every pixel of the picture's rectangle is written, clear ones from the same position in the
    // background, so old contents vanish without a separate erase. Background and surface share
    // coordinates and pixel size, but each has its own pitch.
    const u8* src = image->pixels();
    for (int j = 0; j < image->height; j++) {
        for (int i = 0; i < image->width; i++) {
            u8 index = *src++;
            u8* d = pixel_at(base, pitch, x + i, y + j, B);
            if (index == BLIT_CLEAR_INDEX)
                store_px<B>(d, load_px<B>(pixel_at(background, background_pitch, x + i, y + j, B)));
            else
                store_px<B>(d, palette[index]);
        }
    }
}

// The bit cursor runs on from one row into the next.
template <int B>
void blit1(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 set_value, u32 clear_value, bool keyed) {
    const u8* bits = mask->pixels();
    walk<B>(base, pitch, x, y, mask->width, mask->height, whole_window(mask), false, [&](u8* d, size_t i) {
        // Pixels run from the lowest bit of a byte upwards. In a mask 10 wide, the first pixel of
        // the second row has index 10, which is byte 1, bit 2.
        bool set = (bits[i >> 3] >> (i & 7)) & 1;
        if (set)
            store_px<B>(d, set_value);
        else if (!keyed)
            store_px<B>(d, clear_value);
    });
}

// Each sprite pixel is a 16-bit code with a level in its high byte. The table, indexed by the
// whole code, gives the sprite's share, and the surface pixel shifted down by the level adds its
// own. The surface is read as well as written, so what lies beneath must be drawn first, and
// drawing twice can blend twice.
void blit_levelled(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, PixelWindow window, const u16* table,
                   bool half, bool mirrored) {
    const u8* src = sprite->pixels();
    walk<2>(base, pitch, x, y, sprite->width, sprite->height, window, mirrored, [&](u8* d, size_t i) {
        u32 code = load16(src + i * 2);
        int level = code >> 8;
        if (half) {
            // The level is halved as a signed number and put back into the code, so the table
            // lookup follows it: 0x0634 becomes 0x0334 with level 3. 0xFE34, level -2, becomes
            // 0xFF34 with level -1, which keeps nothing of the surface.
            level = i8(code >> 8) >> 1;
            code = u32(u8(level)) << 8 | (code & 0xFF);
        }
        // Levels past the last shade mask keep nothing of the destination.
        u32 mask = level >= 0 && level <= 8 ? pixel_format_state.shade_mask16[level] : 0;
        // The range is tested here too because shifting by a negative or oversized level is
        // undefined. The shift moves the packed pixel as a whole, and the mask decides which of
        // its bits remain.
        u32 keep = level >= 0 && level <= 8 ? (load16(d) >> level) & mask : 0;
        store16(d, table[code] + keep);
    });
}

void blit_levelled_whole(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, const u16* table, bool half,
                         bool mirrored) {
    blit_levelled(base, pitch, x, y, sprite, whole_window(sprite), table, half, mirrored);
}

// Unclipped tiles take the clip rectangle of their whole bounding box.
template <int B>
void blit8_tile(u8* base, i32 pitch, int x, int y, const PixelImage* image, bool clipped, PixelWindow clip,
                const Palette<B>* palette) {
    // Lays the picture out on a slant: along a row the position drops one for every two steps
    // right, and each pair of rows starts two further left and one lower. With w = 4 and h = 4 the
    // rows start at (2,0), (2,1), (0,1) and (0,2), and the first covers (2,0), (3,0), (4,1),
    // (5,1).
    int w = image->width, h = image->height;
    // Rounded down to even so that the last row starts at column 0 and tx is never negative: h = 5
    // gives 4, and row 4 starts at 4 - 4 = 0.
    int left = (h - 1) & ~1;
    const u8* src = image->pixels();
    for (int r = 0; r < h; r++) {
        int row_x = left - 2 * (r / 2), row_y = (r + 1) / 2;
        for (int j = 0; j < w; j++) {
            int tx = row_x + j, ty = row_y + j / 2;
            // The clip counts from (x, y), includes its edges and is tested after the slant, so it
            // cuts the shape as seen, not the stored rows.
            if (clipped && (tx < clip.x1 || tx > clip.x2 || ty < clip.y1 || ty > clip.y2)) continue;
            store_px<B>(pixel_at(base, pitch, x + tx, y + ty, B), palette[src[size_t(r) * w + j]]);
        }
    }
}

}  // namespace

void put_image_16(u8* base, i32 pitch, int x, int y, const PixelImage* image) {
    put_image<2>(base, pitch, x, y, image, whole_window(image), false);
}
void put_image_24(u8* base, i32 pitch, int x, int y, const PixelImage* image) {
    put_image<3>(base, pitch, x, y, image, whole_window(image), false);
}
void put_image_32(u8* base, i32 pitch, int x, int y, const PixelImage* image) {
    put_image<4>(base, pitch, x, y, image, whole_window(image), false);
}
// The window selects without moving, so a caller can redraw part of a picture by passing the same
// x and y as for the whole.
void put_image_window_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window) {
    put_image<2>(base, pitch, x, y, image, window, false);
}
void put_image_window_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window) {
    put_image<3>(base, pitch, x, y, image, window, false);
}
void put_image_window_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window) {
    put_image<4>(base, pitch, x, y, image, window, false);
}
// Colour-keyed copies exist for two-byte pixels only, matching the 16-bit width of
// blit_colour_key.
void put_image_keyed_16(u8* base, i32 pitch, int x, int y, const PixelImage* image) {
    put_image<2>(base, pitch, x, y, image, whole_window(image), true);
}
void put_image_window_keyed_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window) {
    put_image<2>(base, pitch, x, y, image, window, true);
}

void blit8_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u16* palette) {
    blit8_whole<2>(base, pitch, x, y, image, palette, false, false);
}
void blit8_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette) {
    blit8_whole<3>(base, pitch, x, y, image, palette, false, false);
}
void blit8_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette) {
    blit8_whole<4>(base, pitch, x, y, image, palette, false, false);
}
void blit8_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u16* palette) {
    blit8_whole<2>(base, pitch, x, y, image, palette, false, true);
}
void blit8_mirror_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette) {
    blit8_whole<3>(base, pitch, x, y, image, palette, false, true);
}
void blit8_mirror_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette) {
    blit8_whole<4>(base, pitch, x, y, image, palette, false, true);
}
void blit8_window_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                     const u16* palette) {
    blit8<2>(base, pitch, x, y, image, window, palette, false, false);
}
void blit8_window_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                     const u32* palette) {
    blit8<3>(base, pitch, x, y, image, window, palette, false, false);
}
void blit8_window_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                     const u32* palette) {
    blit8<4>(base, pitch, x, y, image, window, palette, false, false);
}
// As the window applies after mirroring, the same window covers the same surface area in plain and
// mirrored draws.
void blit8_window_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                            const u16* palette) {
    blit8<2>(base, pitch, x, y, image, window, palette, false, true);
}
void blit8_window_mirror_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                            const u32* palette) {
    blit8<3>(base, pitch, x, y, image, window, palette, false, true);
}
void blit8_window_mirror_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                            const u32* palette) {
    blit8<4>(base, pitch, x, y, image, window, palette, false, true);
}

// Clear pixels leave the surface untouched, so whatever should show through them has to be drawn
// before.
void blit8_keyed_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u16* palette) {
    blit8_whole<2>(base, pitch, x, y, image, palette, true, false);
}
void blit8_keyed_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette) {
    blit8_whole<3>(base, pitch, x, y, image, palette, true, false);
}
void blit8_keyed_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette) {
    blit8_whole<4>(base, pitch, x, y, image, palette, true, false);
}
void blit8_keyed_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u16* palette) {
    blit8_whole<2>(base, pitch, x, y, image, palette, true, true);
}
void blit8_keyed_mirror_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette) {
    blit8_whole<3>(base, pitch, x, y, image, palette, true, true);
}
void blit8_keyed_mirror_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette) {
    blit8_whole<4>(base, pitch, x, y, image, palette, true, true);
}
void blit8_keyed_window_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                           const u16* palette) {
    blit8<2>(base, pitch, x, y, image, window, palette, true, false);
}
void blit8_keyed_window_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                           const u32* palette) {
    blit8<3>(base, pitch, x, y, image, window, palette, true, false);
}
void blit8_keyed_window_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                           const u32* palette) {
    blit8<4>(base, pitch, x, y, image, window, palette, true, false);
}
void blit8_keyed_window_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                                  const u16* palette) {
    blit8<2>(base, pitch, x, y, image, window, palette, true, true);
}
void blit8_keyed_window_mirror_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                                  const u32* palette) {
    blit8<3>(base, pitch, x, y, image, window, palette, true, true);
}
void blit8_keyed_window_mirror_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                                  const u32* palette) {
    blit8<4>(base, pitch, x, y, image, window, palette, true, true);
}

// The background is read at the same (x, y) as the surface is written, so it must cover the
// picture's whole rectangle.
void blit8_over_16(u8* base, i32 pitch, const u8* background, i32 background_pitch, int x, int y,
                   const PixelImage* image, const u16* palette) {
    blit8_over<2>(base, pitch, background, background_pitch, x, y, image, palette);
}
void blit8_over_24(u8* base, i32 pitch, const u8* background, i32 background_pitch, int x, int y,
                   const PixelImage* image, const u32* palette) {
    blit8_over<3>(base, pitch, background, background_pitch, x, y, image, palette);
}
void blit8_over_32(u8* base, i32 pitch, const u8* background, i32 background_pitch, int x, int y,
                   const PixelImage* image, const u32* palette) {
    blit8_over<4>(base, pitch, background, background_pitch, x, y, image, palette);
}

// Both values are stored as given, so they must be in the surface's pixel form, not palette
// indices.
void blit1_16(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 set_value, u32 clear_value) {
    blit1<2>(base, pitch, x, y, mask, set_value, clear_value, false);
}
void blit1_24(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 set_value, u32 clear_value) {
    blit1<3>(base, pitch, x, y, mask, set_value, clear_value, false);
}
void blit1_32(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 set_value, u32 clear_value) {
    blit1<4>(base, pitch, x, y, mask, set_value, clear_value, false);
}
// Clear bits leave the surface alone; the 0 passed as clear_value is never stored.
void blit1_keyed_16(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 value) {
    blit1<2>(base, pitch, x, y, mask, value, 0, true);
}
void blit1_keyed_24(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 value) {
    blit1<3>(base, pitch, x, y, mask, value, 0, true);
}
void blit1_keyed_32(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 value) {
    blit1<4>(base, pitch, x, y, mask, value, 0, true);
}

// Levelled draws exist for two-byte pixels only: the codes, the table and the surface accesses are
// all 16 bits wide.
void blit_levelled_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, const u16* table) {
    blit_levelled_whole(base, pitch, x, y, sprite, table, false, false);
}
void blit_levelled_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, const u16* table) {
    blit_levelled_whole(base, pitch, x, y, sprite, table, false, true);
}
void blit_levelled_window_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, PixelWindow window,
                             const u16* table) {
    blit_levelled(base, pitch, x, y, sprite, window, table, false, false);
}
void blit_levelled_window_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, PixelWindow window,
                                    const u16* table) {
    blit_levelled(base, pitch, x, y, sprite, window, table, false, true);
}
// Draws as if each level were half as large, odd ones rounding down: level 5 acts as 2, both in
// the table lookup and in the surface shift.
void blit_half_levelled_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, const u16* table) {
    blit_levelled_whole(base, pitch, x, y, sprite, table, true, false);
}
void blit_half_levelled_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, const u16* table) {
    blit_levelled_whole(base, pitch, x, y, sprite, table, true, true);
}
void blit_half_levelled_window_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, PixelWindow window,
                                  const u16* table) {
    blit_levelled(base, pitch, x, y, sprite, window, table, true, false);
}
void blit_half_levelled_window_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite,
                                         PixelWindow window, const u16* table) {
    blit_levelled(base, pitch, x, y, sprite, window, table, true, true);
}

// The empty window is a filler that is not looked at while clipped is false. The slant needs more
// room than the picture's width: a 4 by 4 picture spreads over 6 columns and 4 rows.
void blit8_tile_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u16* palette) {
    blit8_tile<2>(base, pitch, x, y, image, false, PixelWindow{}, palette);
}
void blit8_tile_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette) {
    blit8_tile<3>(base, pitch, x, y, image, false, PixelWindow{}, palette);
}
void blit8_tile_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette) {
    blit8_tile<4>(base, pitch, x, y, image, false, PixelWindow{}, palette);
}
// Here the clip needs no cutting to the picture: the loops visit only picture pixels and the clip
// drops some of them, so a rectangle reaching outside does no harm and one with x2 below x1 draws
// nothing.
void blit8_tile_clipped_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow clip,
                           const u16* palette) {
    blit8_tile<2>(base, pitch, x, y, image, true, clip, palette);
}
void blit8_tile_clipped_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow clip,
                           const u32* palette) {
    blit8_tile<3>(base, pitch, x, y, image, true, clip, palette);
}
void blit8_tile_clipped_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow clip,
                           const u32* palette) {
    blit8_tile<4>(base, pitch, x, y, image, true, clip, palette);
}
