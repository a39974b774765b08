/*
 * Builds image blocks and sprite code streams in memory. The two block writers share a four-byte
 * size header and check their data against that size; the sprite stream carries no size, so its
 * reader must know it.
 */
#include "tools/datagen/bitmap_writer.h"

#include <stdexcept>

namespace datagen {
namespace {

// Rejects negative sizes before the callers convert them to size_t. A width of 300 is stored as 2C
// 01.
std::string header(int width, int height) {
    if (width < 0 || height < 0 || width > 32767 || height > 32767)
        throw std::invalid_argument("bitmap block: size out of range");
    std::string out;
    out.push_back(char(width & 0xFF));
    out.push_back(char(width >> 8));
    out.push_back(char(height & 0xFF));
    out.push_back(char(height >> 8));
    return out;
}

}  // namespace

std::string bitmap_block(int bytes_per_pixel, int width, int height, const std::string& pixels) {
    if (bytes_per_pixel < 1 || bytes_per_pixel > 4) throw std::invalid_argument("bitmap_block: 1 to 4 bytes per pixel");
    std::string out = header(width, height);
    if (pixels.size() != size_t(width) * size_t(height) * size_t(bytes_per_pixel))
        throw std::invalid_argument("bitmap_block: pixel bytes do not match the size");
    return out + pixels;
}

std::string mask_block(int width, int height, const std::vector<bool>& bits) {
    std::string out = header(width, height);
    size_t n = size_t(width) * size_t(height);
    if (bits.size() != n) throw std::invalid_argument("mask_block: bit count does not match the size");
    // Rounds up once for the whole image, not per row: 5 x 2 bits take 2 bytes, and the second row
    // starts inside the first byte.
    std::string data((n + 7) / 8, '\0');
    for (size_t i = 0; i < n; i++)
        if (bits[i]) data[i / 8] = char(data[i / 8] | (0x80 >> (i % 8)));
    return out + data;
}

std::string rle_sprite_stream(int width, int height, const std::vector<std::uint8_t>& codes) {
    if (width < 0 || height < 0 || codes.size() != size_t(width) * size_t(height))
        throw std::invalid_argument("rle_sprite_stream: code count does not match the size");
    std::string out;
    size_t i = 0;
    while (i < codes.size()) {
        std::uint8_t c = codes[i];
        if (c != kSpriteClear) {
            // These values would be read as the codes for transparent runs.
            if (c > 247) throw std::invalid_argument("rle_sprite_stream: codes 248 to 254 are not pixels");
            out.push_back(char(c));
            i++;
            continue;
        }
        // A run stops at 255, the most its length byte holds, and the loop starts another: 300
        // clear pixels give F8 FF F8 2D.
        size_t run = 0;
        while (i + run < codes.size() && codes[i + run] == kSpriteClear && run < 255) run++;
        if (run <= 7) {
            // A run of 1 gives 0xFF and a run of 7 gives 0xF9, just above the long-run code 0xF8.
            out.push_back(char(256 - run));
        } else {
            out.push_back(char(0xF8));
            out.push_back(char(run));
        }
        i += run;
    }
    return out;
}

}  // namespace datagen
