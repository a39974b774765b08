#include "engine/device/blit.h"

#include <type_traits>

#include "engine/device/pixel_access.h"

u16 blit_colour_key;

namespace {

template <int B>
using Palette = std::conditional_t<B == 2, u16, u32>;

// Visits the window (sx1, sy1)-(sx2, sy2) of a picture `w` pixels wide drawn
// at (x, y): put(destination pixel, index of the image pixel it shows).
// A window reaching outside the image is cut to the image, so no pixel
// beyond the image's own rows is read.
template <int B, class Put>
void walk(u8* base, i32 pitch, int x, int y, int w, int h, int sx1, int sy1, int sx2, int sy2, bool mirrored, Put put) {
    if (sx1 < 0) sx1 = 0;
    if (sy1 < 0) sy1 = 0;
    if (sx2 > w - 1) sx2 = w - 1;
    if (sy2 > h - 1) sy2 = h - 1;
    for (int sy = sy1; sy <= sy2; sy++) {
        u8* d = pixel_at(base, pitch, x + sx1, y + sy, B);
        size_t row = size_t(sy) * size_t(w);
        for (int sx = sx1; sx <= sx2; sx++, d += B) put(d, row + size_t(mirrored ? w - 1 - sx : sx));
    }
}

template <int B>
void put_image(u8* base, i32 pitch, int x, int y, const PixelImage* image, int sx1, int sy1, int sx2, int sy2,
               bool keyed) {
    const u8* src = image->pixels();
    walk<B>(base, pitch, x, y, image->width, image->height, sx1, sy1, sx2, sy2, false, [&](u8* d, size_t i) {
        u32 v = load_px<B>(src + i * B);
        if (keyed && v == blit_colour_key) return;
        store_px<B>(d, v);
    });
}

template <int B>
void blit8(u8* base, i32 pitch, int x, int y, const PixelImage* image, int sx1, int sy1, int sx2, int sy2,
           const Palette<B>* palette, bool keyed, bool mirrored) {
    const u8* src = image->pixels();
    walk<B>(base, pitch, x, y, image->width, image->height, sx1, sy1, sx2, sy2, mirrored, [&](u8* d, size_t i) {
        u8 index = src[i];
        if (keyed && index == BLIT_CLEAR_INDEX) return;
        store_px<B>(d, palette[index]);
    });
}

template <int B>
void blit8_whole(u8* base, i32 pitch, int x, int y, const PixelImage* image, const Palette<B>* palette, bool keyed,
                 bool mirrored) {
    blit8<B>(base, pitch, x, y, image, 0, 0, image->width - 1, image->height - 1, palette, keyed, mirrored);
}

template <int B>
void blit8_over(u8* base, i32 pitch, const u8* background, i32 background_pitch, int x, int y, const PixelImage* image,
                const Palette<B>* palette) {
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
    walk<B>(base, pitch, x, y, mask->width, mask->height, 0, 0, mask->width - 1, mask->height - 1, false,
            [&](u8* d, size_t i) {
                bool set = (bits[i >> 3] >> (i & 7)) & 1;
                if (set)
                    store_px<B>(d, set_value);
                else if (!keyed)
                    store_px<B>(d, clear_value);
            });
}

void blit_levelled(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, int sx1, int sy1, int sx2, int sy2,
                   const u16* table, bool half, bool mirrored) {
    const u8* src = sprite->pixels();
    walk<2>(base, pitch, x, y, sprite->width, sprite->height, sx1, sy1, sx2, sy2, mirrored, [&](u8* d, size_t i) {
        u32 code = load16(src + i * 2);
        int level = code >> 8;
        if (half) {
            level = i8(code >> 8) >> 1;
            code = u32(u8(level)) << 8 | (code & 0xFF);
        }
        // Levels past the last shade mask keep nothing of the destination.
        u32 mask = level >= 0 && level <= 8 ? pixel_format_state.shade_mask16[level] : 0;
        u32 keep = level >= 0 && level <= 8 ? (load16(d) >> level) & mask : 0;
        store16(d, table[code] + keep);
    });
}

void blit_levelled_whole(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, const u16* table, bool half,
                         bool mirrored) {
    blit_levelled(base, pitch, x, y, sprite, 0, 0, sprite->width - 1, sprite->height - 1, table, half, mirrored);
}

// Unclipped tiles take the clip rectangle of their whole bounding box.
template <int B>
void blit8_tile(u8* base, i32 pitch, int x, int y, const PixelImage* image, bool clipped, int cx1, int cy1, int cx2,
                int cy2, const Palette<B>* palette) {
    int w = image->width, h = image->height;
    int left = (h - 1) & ~1;
    const u8* src = image->pixels();
    for (int r = 0; r < h; r++) {
        int row_x = left - 2 * (r / 2), row_y = (r + 1) / 2;
        for (int j = 0; j < w; j++) {
            int tx = row_x + j, ty = row_y + j / 2;
            if (clipped && (tx < cx1 || tx > cx2 || ty < cy1 || ty > cy2)) continue;
            store_px<B>(pixel_at(base, pitch, x + tx, y + ty, B), palette[src[size_t(r) * w + j]]);
        }
    }
}

}  // namespace

void put_image_16(u8* base, i32 pitch, int x, int y, const PixelImage* image) {
    put_image<2>(base, pitch, x, y, image, 0, 0, image->width - 1, image->height - 1, false);
}
void put_image_24(u8* base, i32 pitch, int x, int y, const PixelImage* image) {
    put_image<3>(base, pitch, x, y, image, 0, 0, image->width - 1, image->height - 1, false);
}
void put_image_32(u8* base, i32 pitch, int x, int y, const PixelImage* image) {
    put_image<4>(base, pitch, x, y, image, 0, 0, image->width - 1, image->height - 1, false);
}
void put_image_window_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, int sx1, int sy1, int sx2,
                         int sy2) {
    put_image<2>(base, pitch, x, y, image, sx1, sy1, sx2, sy2, false);
}
void put_image_window_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, int sx1, int sy1, int sx2,
                         int sy2) {
    put_image<3>(base, pitch, x, y, image, sx1, sy1, sx2, sy2, false);
}
void put_image_window_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, int sx1, int sy1, int sx2,
                         int sy2) {
    put_image<4>(base, pitch, x, y, image, sx1, sy1, sx2, sy2, false);
}
void put_image_keyed_16(u8* base, i32 pitch, int x, int y, const PixelImage* image) {
    put_image<2>(base, pitch, x, y, image, 0, 0, image->width - 1, image->height - 1, true);
}
void put_image_window_keyed_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, int sx1, int sy1, int sx2,
                               int sy2) {
    put_image<2>(base, pitch, x, y, image, sx1, sy1, sx2, sy2, true);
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
void blit8_window_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, int sx1, int sy1, int sx2, int sy2,
                     const u16* palette) {
    blit8<2>(base, pitch, x, y, image, sx1, sy1, sx2, sy2, palette, false, false);
}
void blit8_window_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, int sx1, int sy1, int sx2, int sy2,
                     const u32* palette) {
    blit8<3>(base, pitch, x, y, image, sx1, sy1, sx2, sy2, palette, false, false);
}
void blit8_window_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, int sx1, int sy1, int sx2, int sy2,
                     const u32* palette) {
    blit8<4>(base, pitch, x, y, image, sx1, sy1, sx2, sy2, palette, false, false);
}
void blit8_window_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, int sx1, int sy1, int sx2,
                            int sy2, const u16* palette) {
    blit8<2>(base, pitch, x, y, image, sx1, sy1, sx2, sy2, palette, false, true);
}
void blit8_window_mirror_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, int sx1, int sy1, int sx2,
                            int sy2, const u32* palette) {
    blit8<3>(base, pitch, x, y, image, sx1, sy1, sx2, sy2, palette, false, true);
}
void blit8_window_mirror_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, int sx1, int sy1, int sx2,
                            int sy2, const u32* palette) {
    blit8<4>(base, pitch, x, y, image, sx1, sy1, sx2, sy2, palette, false, true);
}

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
void blit8_keyed_window_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, int sx1, int sy1, int sx2,
                           int sy2, const u16* palette) {
    blit8<2>(base, pitch, x, y, image, sx1, sy1, sx2, sy2, palette, true, false);
}
void blit8_keyed_window_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, int sx1, int sy1, int sx2,
                           int sy2, const u32* palette) {
    blit8<3>(base, pitch, x, y, image, sx1, sy1, sx2, sy2, palette, true, false);
}
void blit8_keyed_window_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, int sx1, int sy1, int sx2,
                           int sy2, const u32* palette) {
    blit8<4>(base, pitch, x, y, image, sx1, sy1, sx2, sy2, palette, true, false);
}
void blit8_keyed_window_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, int sx1, int sy1, int sx2,
                                  int sy2, const u16* palette) {
    blit8<2>(base, pitch, x, y, image, sx1, sy1, sx2, sy2, palette, true, true);
}
void blit8_keyed_window_mirror_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, int sx1, int sy1, int sx2,
                                  int sy2, const u32* palette) {
    blit8<3>(base, pitch, x, y, image, sx1, sy1, sx2, sy2, palette, true, true);
}
void blit8_keyed_window_mirror_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, int sx1, int sy1, int sx2,
                                  int sy2, const u32* palette) {
    blit8<4>(base, pitch, x, y, image, sx1, sy1, sx2, sy2, palette, true, true);
}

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

void blit1_16(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 set_value, u32 clear_value) {
    blit1<2>(base, pitch, x, y, mask, set_value, clear_value, false);
}
void blit1_24(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 set_value, u32 clear_value) {
    blit1<3>(base, pitch, x, y, mask, set_value, clear_value, false);
}
void blit1_32(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 set_value, u32 clear_value) {
    blit1<4>(base, pitch, x, y, mask, set_value, clear_value, false);
}
void blit1_keyed_16(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 value) {
    blit1<2>(base, pitch, x, y, mask, value, 0, true);
}
void blit1_keyed_24(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 value) {
    blit1<3>(base, pitch, x, y, mask, value, 0, true);
}
void blit1_keyed_32(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 value) {
    blit1<4>(base, pitch, x, y, mask, value, 0, true);
}

void blit_levelled_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, const u16* table) {
    blit_levelled_whole(base, pitch, x, y, sprite, table, false, false);
}
void blit_levelled_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, const u16* table) {
    blit_levelled_whole(base, pitch, x, y, sprite, table, false, true);
}
void blit_levelled_window_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, int sx1, int sy1, int sx2,
                             int sy2, const u16* table) {
    blit_levelled(base, pitch, x, y, sprite, sx1, sy1, sx2, sy2, table, false, false);
}
void blit_levelled_window_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, int sx1, int sy1,
                                    int sx2, int sy2, const u16* table) {
    blit_levelled(base, pitch, x, y, sprite, sx1, sy1, sx2, sy2, table, false, true);
}
void blit_half_levelled_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, const u16* table) {
    blit_levelled_whole(base, pitch, x, y, sprite, table, true, false);
}
void blit_half_levelled_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, const u16* table) {
    blit_levelled_whole(base, pitch, x, y, sprite, table, true, true);
}
void blit_half_levelled_window_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, int sx1, int sy1,
                                  int sx2, int sy2, const u16* table) {
    blit_levelled(base, pitch, x, y, sprite, sx1, sy1, sx2, sy2, table, true, false);
}
void blit_half_levelled_window_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, int sx1, int sy1,
                                         int sx2, int sy2, const u16* table) {
    blit_levelled(base, pitch, x, y, sprite, sx1, sy1, sx2, sy2, table, true, true);
}

void blit8_tile_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u16* palette) {
    blit8_tile<2>(base, pitch, x, y, image, false, 0, 0, 0, 0, palette);
}
void blit8_tile_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette) {
    blit8_tile<3>(base, pitch, x, y, image, false, 0, 0, 0, 0, palette);
}
void blit8_tile_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette) {
    blit8_tile<4>(base, pitch, x, y, image, false, 0, 0, 0, 0, palette);
}
void blit8_tile_clipped_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, int cx1, int cy1, int cx2,
                           int cy2, const u16* palette) {
    blit8_tile<2>(base, pitch, x, y, image, true, cx1, cy1, cx2, cy2, palette);
}
void blit8_tile_clipped_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, int cx1, int cy1, int cx2,
                           int cy2, const u32* palette) {
    blit8_tile<3>(base, pitch, x, y, image, true, cx1, cy1, cx2, cy2, palette);
}
void blit8_tile_clipped_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, int cx1, int cy1, int cx2,
                           int cy2, const u32* palette) {
    blit8_tile<4>(base, pitch, x, y, image, true, cx1, cy1, cx2, cy2, palette);
}
