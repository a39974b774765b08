#pragma once
// Writers of image blocks: a 16-bit width, a 16-bit height, then the pixels
// row by row without gaps. Also an encoder of run-length sprite streams, the
// form an 8-bit block's data takes when it is read as a sprite. Written from
// the format description alone, without the engine's classes.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// A block of `bytes_per_pixel` (1 to 4) bytes per pixel; `pixels` holds
// width x height pixels of that size, little-endian.
std::string bitmap_block(int bytes_per_pixel, int width, int height, const std::string& pixels);

// A 1-bit mask block: width x height bits packed most significant bit first,
// rounded up to whole bytes.
std::string mask_block(int width, int height, const std::vector<bool>& bits);

// The index that stands for a transparent pixel in the sprite encoder's input
// (255 cannot be a sprite pixel).
constexpr std::uint8_t kSpriteClear = 255;

// The code stream of a sprite of width x height `codes` (palette indices 0 to
// 238, tint codes 239 to 247, kSpriteClear for transparent). Transparent
// stretches run on across rows; runs of 1 to 7 take one byte (0xF9..0xFF),
// longer ones 0xF8 and a length of up to 255.
std::string rle_sprite_stream(int width, int height, const std::vector<std::uint8_t>& codes);

}  // namespace datagen
