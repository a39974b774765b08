/*
 * Fills, blends, brightens, copies and moves rectangles and draws lines in surface memory, mostly
 * through templates on the bytes per pixel. The general calls take that size from
 * pixel_format_state, while the calls with a size in their name fix it themselves. Blending also
 * reads the shade masks there, so set_pixel_format has to come first. Brightening reads
 * brightness_tables instead, which build_brightness_tables must have filled for the format of the
 * pixels being drawn.
 */
#include "engine/device/pixel_rect.h"

#include <cstring>

#include "engine/device/pixel_access.h"

BrightnessTables brightness_tables;

namespace {

// A size that is not 3 or 4, such as the 0 before a format is set, counts as 2.
int pixel_size() {
    int b = pixel_format_state.bytes_per_pixel;
    return b == 3 || b == 4 ? b : 2;
}

// Levels and shade steps beyond their tables are held to the last entry, so
// a wrong argument cannot read outside the tables.
int level_row(int level) {
    // Level -32 becomes row 0 and level 32 row 64; a level of 40 is first held to 32.
    if (level < -32) level = -32;
    if (level > 32) level = 32;
    return level + 32;
}

// The array picked by `bytes` holds useful masks only if the current format has that pixel size,
// because set_pixel_format fills one of the two.
u32 shade_mask(int bytes, int k) {
    if (k < 0) k = 0;
    if (k > 8) k = 8;
    return bytes == 2 ? pixel_format_state.shade_mask16[k] : pixel_format_state.shade_mask32[k];
}

template <int B>
void fill(u8* base, i32 pitch, int x1, int y1, int x2, int y2, u32 pixel) {
    for (int y = y1; y <= y2; y++) {
        u8* p = pixel_at(base, pitch, x1, y, B);
        for (int x = x1; x <= x2; x++, p += B) store_px<B>(p, pixel);
    }
}

template <int B>
void blend(u8* base, i32 pitch, int x1, int y1, int x2, int y2, int k, u32 c) {
    // Clamped here as well as in shade_mask, because k is also the shift count and must stay in
    // step with the mask chosen.
    if (k < 0) k = 0;
    if (k > 8) k = 8;
    u32 mask = shade_mask(B, k);
    if constexpr (B == 2)
        c &= 0xFFFF;
    else if constexpr (B == 3)
        c &= 0xFFFFFF;
    // This part does not depend on the surface, so it is worked out once. For an 8-bit field with
    // k = 2, c = 200 and p = 100, the term is 200 - 50 = 150 and the pixel becomes 25 + 150 = 175.
    // The sum cannot exceed the field's maximum, so nothing carries into the next field. With k =
    // 8 the mask is 0 and the colour replaces the pixel.
    u32 term = c - ((c >> k) & mask);
    for (int y = y1; y <= y2; y++) {
        u8* p = pixel_at(base, pitch, x1, y, B);
        for (int x = x1; x <= x2; x++, p += B) store_px<B>(p, ((load_px<B>(p) >> k) & mask) + term);
    }
}

// Up to level 0 the value shrinks towards 0, above it the value moves towards 31. For v = 20,
// level -16 gives 320 >> 5 = 10 and level 16 gives (320 + 496) >> 5 = 25.
int scale5(int level, int v) {
    int s = level <= 0 ? (v * (32 + level)) >> 5 : (v * (32 - level) + 31 * level) >> 5;
    return s < 0 ? 0 : s > 31 ? 31 : s;
}

// No clamp is needed: for v in 0-255 and levels -32 to 32 the result stays within 0-255 and fits
// the byte it is stored in.
int scale8(int level, int v) { return level <= 0 ? (v * (32 + level)) >> 5 : (v * (32 - level) + 255 * level) >> 5; }

// Field positions of a 16-bit code: the middle field's top five bits and the
// top field, after the field at bits 0-4.
bool is_555(i32 code) { return code == 0 || code == 2; }

// Field positions come from the format the tables were built for, not from pixel_format_state.
// With a 6-bit middle field the shift by 6 skips its lowest bit, so bit 5 of the result is 0.
u32 brighten16(u32 p, int row) {
    const BrightnessTables& t = brightness_tables;
    int mid = is_555(t.format) ? 5 : 6;
    int top = is_555(t.format) ? 10 : 11;
    return t.field16[0][row][p & 31] | t.field16[1][row][(p >> mid) & 31] | t.field16[2][row][(p >> top) & 31];
}

// One table serves the three bytes, so the order of red and blue does not matter.
u32 brighten24(u32 p, int row) {
    const u8* t = brightness_tables.level8[row];
    return u32(t[p & 0xFF]) | u32(t[(p >> 8) & 0xFF]) << 8 | u32(t[(p >> 16) & 0xFF]) << 16;
}

u32 brighten32(u32 p, int row) { return brighten24(p, row) | (p & 0xFF000000u); }

template <int B>
u32 brighten(u32 p, int row) {
    if constexpr (B == 2)
        return brighten16(p, row);
    else if constexpr (B == 3)
        return brighten24(p, row);
    else
        return brighten32(p, row);
}

// Both surfaces use the same coordinates. A pixel is read before its own address is written, which
// is what lets brighten_rect pass one surface as source and destination.
template <int B>
void copy_brightness(u8* dst, i32 dst_pitch, const u8* src, i32 src_pitch, int x1, int y1, int x2, int y2, int level) {
    int row = level_row(level);
    for (int y = y1; y <= y2; y++) {
        u8* d = pixel_at(dst, dst_pitch, x1, y, B);
        const u8* s = pixel_at(src, src_pitch, x1, y, B);
        for (int x = x1; x <= x2; x++, d += B, s += B) store_px<B>(d, brighten<B>(load_px<B>(s), row));
    }
}

template <int B>
void grab(const u8* base, i32 pitch, int x1, int y1, int x2, int y2, PixelImage* out) {
    out->width = u16(x2 - x1 + 1);
    out->height = u16(y2 - y1 + 1);
    // Rows are packed without the surface's pitch: ten 24-bit pixels take 30 bytes in the image.
    // The destination must not overlap the surface, as memcpy is used.
    size_t row_bytes = size_t(x2 - x1 + 1) * B;
    u8* d = out->pixels();
    for (int y = y1; y <= y2; y++, d += row_bytes) std::memcpy(d, pixel_at(base, pitch, x1, y, B), row_bytes);
}

template <int B>
void move(u8* base, i32 pitch, int x1, int y1, int x2, int y2, int dest_x, int dest_y) {
    const u8* from = pixel_at(base, pitch, x1, y1, B);
    const u8* to = pixel_at(base, pitch, dest_x, dest_y, B);
    if (from == to) return;
    int w = x2 - x1 + 1, h = y2 - y1 + 1;
    // The copy direction follows the addresses so that overlapping pixels are read before they are
    // overwritten. A destination earlier in memory is filled from the first pixel on, a later one
    // from the last pixel back. This relies on a positive pitch, where lower rows lie at higher
    // addresses.
    if (from > to) {
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++)
                store_px<B>(pixel_at(base, pitch, dest_x + i, dest_y + j, B),
                            load_px<B>(pixel_at(base, pitch, x1 + i, y1 + j, B)));
    } else {
        for (int j = h - 1; j >= 0; j--)
            for (int i = w - 1; i >= 0; i--)
                store_px<B>(pixel_at(base, pitch, dest_x + i, dest_y + j, B),
                            load_px<B>(pixel_at(base, pitch, x1 + i, y1 + j, B)));
    }
}

template <int B>
void copy(u8* dst, i32 dst_pitch, const u8* src, i32 src_pitch, int x1, int y1, int x2, int y2) {
    // The width turns unsigned here, so x2 must not lie left of x1. memmove allows the two rows to
    // overlap.
    size_t row_bytes = size_t(x2 - x1 + 1) * B;
    for (int y = y1; y <= y2; y++)
        std::memmove(pixel_at(dst, dst_pitch, x1, y, B), pixel_at(src, src_pitch, x1, y, B), row_bytes);
}

}  // namespace

void fill_rect(u8* base, i32 pitch, int x1, int y1, int x2, int y2, u32 pixel) {
    switch (pixel_size()) {
    case 3: fill<3>(base, pitch, x1, y1, x2, y2, pixel); break;
    case 4: fill<4>(base, pitch, x1, y1, x2, y2, pixel); break;
    default: fill<2>(base, pitch, x1, y1, x2, y2, pixel); break;
    }
}

void blend_rect(u8* base, i32 pitch, int x1, int y1, int x2, int y2, int k, u32 pixel) {
    switch (pixel_size()) {
    case 3: blend<3>(base, pitch, x1, y1, x2, y2, k, pixel); break;
    case 4: blend<4>(base, pitch, x1, y1, x2, y2, k, pixel); break;
    default: blend<2>(base, pitch, x1, y1, x2, y2, k, pixel); break;
    }
}

// Codes 0-3 fill the 16-bit field tables and other codes the byte table; the set not chosen keeps
// its old contents. The stored format later tells brighten16 where the fields are.
void build_brightness_tables(i32 code) {
    BrightnessTables& t = brightness_tables;
    t.format = code;
    if (code >= 0 && code <= 3) {
        int mid = is_555(code) ? 5 : 6;
        int top = is_555(code) ? 10 : 11;
        for (int level = -32; level <= 32; level++) {
            for (int v = 0; v < 32; v++) {
                u16 s = u16(scale5(level, v));
                t.field16[0][level + 32][v] = s;
                // Entries are stored already shifted into place, so brighten16 can join three
                // lookups with OR.
                t.field16[1][level + 32][v] = u16(s << mid);
                t.field16[2][level + 32][v] = u16(s << top);
            }
        }
        return;
    }
    for (int level = -32; level <= 32; level++)
        for (int v = 0; v < 256; v++) t.level8[level + 32][v] = u8(scale8(level, v));
}

void brighten_rect(u8* base, i32 pitch, int x1, int y1, int x2, int y2, int level) {
    switch (pixel_size()) {
    case 3: copy_rect_brightness_24(base, pitch, base, pitch, x1, y1, x2, y2, level); break;
    case 4: copy_rect_brightness_32(base, pitch, base, pitch, x1, y1, x2, y2, level); break;
    default: copy_rect_brightness_16(base, pitch, base, pitch, x1, y1, x2, y2, level); break;
    }
}

void copy_rect_brightness_16(u8* dst, i32 dst_pitch, const u8* src, i32 src_pitch, int x1, int y1, int x2, int y2,
                             int level) {
    copy_brightness<2>(dst, dst_pitch, src, src_pitch, x1, y1, x2, y2, level);
}

void copy_rect_brightness_24(u8* dst, i32 dst_pitch, const u8* src, i32 src_pitch, int x1, int y1, int x2, int y2,
                             int level) {
    copy_brightness<3>(dst, dst_pitch, src, src_pitch, x1, y1, x2, y2, level);
}

void copy_rect_brightness_32(u8* dst, i32 dst_pitch, const u8* src, i32 src_pitch, int x1, int y1, int x2, int y2,
                             int level) {
    copy_brightness<4>(dst, dst_pitch, src, src_pitch, x1, y1, x2, y2, level);
}

void plot_line(u8* base, i32 pitch, int width, int height, int x1, int y1, int x2, int y2, u32 pixel) {
    int bytes = pixel_format_state.bytes_per_pixel;
    // A size other than 2 or 3 is drawn as four bytes here, unlike pixel_size, which falls back to
    // two.
    if (bytes != 2 && bytes != 3) bytes = 4;
    auto plot = [&](int x, int y) {
        // Clipping is per point, so the error term runs on outside the surface and the visible
        // part keeps its exact course.
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        u8* p = pixel_at(base, pitch, x, y, bytes);
        if (bytes == 2)
            store16(p, pixel);
        else if (bytes == 3)
            store24(p, pixel);
        else
            store32(p, pixel);
    };
    int dx = x2 >= x1 ? x2 - x1 : x1 - x2, sx = x2 >= x1 ? 1 : -1;
    int dy = y2 >= y1 ? y2 - y1 : y1 - y2, sy = y2 >= y1 ? 1 : -1;
    int x = x1, y = y1, err = 0;
    plot(x, y);
    // The error starts at 0, not at half the major length: the minor
    // coordinate steps only once the full major length has accumulated.
    if (dy < dx) {
        // From (0,0) to (4,2) the error reaches 4 at every second step, giving (1,0), (2,1),
        // (3,1), (4,2). After dx steps dy has been added dx times, so y has moved exactly dy and
        // the line ends on its end point.
        for (int i = 0; i < dx; i++) {
            x += sx;
            err += dy;
            if (err >= dx) {
                err -= dx;
                y += sy;
            }
            plot(x, y);
        }
    } else {
        // Lines with equal lengths come here and step both ways each time. When both lengths are 0
        // the loop does not run and the first plot is the whole line.
        for (int i = 0; i < dy; i++) {
            y += sy;
            err += dx;
            if (err >= dy) {
                err -= dy;
                x += sx;
            }
            plot(x, y);
        }
    }
}

void grab_rect_16(const u8* base, i32 pitch, int x1, int y1, int x2, int y2, PixelImage* out) {
    grab<2>(base, pitch, x1, y1, x2, y2, out);
}

void grab_rect_24(const u8* base, i32 pitch, int x1, int y1, int x2, int y2, PixelImage* out) {
    grab<3>(base, pitch, x1, y1, x2, y2, out);
}

void grab_rect_32(const u8* base, i32 pitch, int x1, int y1, int x2, int y2, PixelImage* out) {
    grab<4>(base, pitch, x1, y1, x2, y2, out);
}

void move_rect_16(u8* base, i32 pitch, int x1, int y1, int x2, int y2, int dest_x, int dest_y) {
    move<2>(base, pitch, x1, y1, x2, y2, dest_x, dest_y);
}

void move_rect_32(u8* base, i32 pitch, int x1, int y1, int x2, int y2, int dest_x, int dest_y) {
    move<4>(base, pitch, x1, y1, x2, y2, dest_x, dest_y);
}

void copy_rect_16(u8* dst, i32 dst_pitch, const u8* src, i32 src_pitch, int x1, int y1, int x2, int y2) {
    copy<2>(dst, dst_pitch, src, src_pitch, x1, y1, x2, y2);
}

void copy_rect_24(u8* dst, i32 dst_pitch, const u8* src, i32 src_pitch, int x1, int y1, int x2, int y2) {
    copy<3>(dst, dst_pitch, src, src_pitch, x1, y1, x2, y2);
}

void copy_rect_32(u8* dst, i32 dst_pitch, const u8* src, i32 src_pitch, int x1, int y1, int x2, int y2) {
    copy<4>(dst, dst_pitch, src, src_pitch, x1, y1, x2, y2);
}
