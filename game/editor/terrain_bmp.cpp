// Reading the terrain picture: the file header, the information header, and
// the rows at the pixel offset, each padded to a multiple of four bytes.
#include "game/editor/terrain_bmp.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns the bytes of an uncompressed bitmap into a grid of one byte per pixel. The two helpers
// build little-endian numbers byte by byte, so neither alignment nor the machine's byte order
// matters. read checks the headers and the extent of the pixels before it sets width, height and
// values, so a refused picture stays empty, with the reason in error.
u32 u32_at(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
u16 u16_at(const u8* p) { return u16(p[0] | p[1] << 8); }

}  // namespace

bool TerrainPicture::read(const u8* data, i32 size, char* error, i32 error_size) {
    auto fail = [&](const char* why) {
        std::snprintf(error, size_t(error_size), "%s", why);
        return false;
    };
    width = height = 0;
    values.clear();
    if (!data || size < kFileHeaderBytes + kInfoHeaderBytes) return fail("The picture is shorter than its headers.");
    if (data[0] != 'B' || data[1] != 'M') return fail("The file is not a bitmap.");
    const u32 pixel_offset = u32_at(data + 10);
    const u8* info = data + kFileHeaderBytes;
    const u32 info_size = u32_at(info);
    const i32 w = i32(u32_at(info + 4));
    const i32 h = i32(u32_at(info + 8));
    const u16 planes = u16_at(info + 12);
    const u16 bits = u16_at(info + 14);
    const u32 compression = u32_at(info + 16);
    if (info_size < u32(kInfoHeaderBytes) || planes != 1) return fail("The bitmap's information header is damaged.");
    if (bits != 8 && bits != 24 && bits != 32) return fail("The bitmap must have 8, 24 or 32 bits per pixel.");
    if (compression != 0) return fail("The bitmap must not be compressed.");
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return fail("The bitmap's size is out of range.");
    // Rounds up to a multiple of four: 5 pixels of 24 bits take 15 bytes, and (15 + 3) / 4 * 4
    // gives 16.
    const u64 row_bytes = (u64(w) * (bits / 8) + 3) / 4 * 4;
    if (pixel_offset < u32(kFileHeaderBytes) + info_size) return fail("The bitmap's pixels overlap its headers.");
    if (u64(pixel_offset) + row_bytes * u64(h) > u64(size)) return fail("The bitmap's pixels run past the file's end.");
    width = w;
    height = h;
    values.resize(size_t(w) * size_t(h));
    const i32 step = bits / 8;
    for (i32 y = 0; y < h; ++y) {
        const u8* row = data + pixel_offset + row_bytes * u64(y);
        // Keeps the first byte of each pixel: the palette index at 8 bits, blue at 24 or 32. Rows
        // keep their stored order, which in a bitmap of positive height starts at the bottom.
        for (i32 x = 0; x < w; ++x) values[size_t(y) * size_t(w) + size_t(x)] = row[x * step];
    }
    return true;
}
