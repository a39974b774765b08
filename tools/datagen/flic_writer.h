#pragma once
// Writers of FLIC animations with 8-bit pixels: the 128-byte file header,
// frames and every chunk kind the engine's decoder understands. They are
// written from the format description alone and share no code with the
// decoder. Images are width x height bytes, row by row; palettes are 768
// bytes, three components per colour.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

using FlicImage = std::vector<std::uint8_t>;

enum FlicChunkType : std::uint16_t {
    kFlicPalette256 = 4,
    kFlicWordDelta = 7,
    kFlicPalette64 = 11,
    kFlicByteDelta = 12,
    kFlicBlack = 13,
    kFlicByteRun = 15,
    kFlicCopy = 16,
};

// A chunk: u32 size (header included), u16 type, then `data`.
std::string flic_chunk(std::uint16_t type, const std::string& data);

// Palette chunks (type kFlicPalette256 with components 0..255, which a reader
// divides by 4, or kFlicPalette64 with components 0..63). With `previous`,
// only the colours that differ are written (one packet per changed stretch);
// without it one packet of change count 0 holds all 256 colours.
std::string flic_palette_chunk(std::uint16_t type, const std::vector<std::uint8_t>& palette,
                               const std::vector<std::uint8_t>* previous = nullptr);
std::string flic_black_chunk();
std::string flic_copy_chunk(const FlicImage& pixels);
// Every row as runs (repeats of up to 127 bytes, literal stretches of up to 128).
std::string flic_byte_run_chunk(int width, int height, const FlicImage& pixels);
// The rows from the first to the last changed one, each as skips and
// changed stretches against `previous`.
std::string flic_byte_delta_chunk(int width, int height, const FlicImage& previous, const FlicImage& pixels);
// Changed rows as 16-bit pairs against `previous`; unchanged rows as skip
// words. For an odd width the last pixel of a changed row goes in a
// last-byte word.
std::string flic_word_delta_chunk(int width, int height, const FlicImage& previous, const FlicImage& pixels);

// A frame: u32 size, u16 magic 0xF1FA, u16 chunk count, 8 zero bytes, chunks.
std::string flic_frame(const std::vector<std::string>& chunks);
// A block that is not a frame (the prefix block some writers put first):
// u32 size, u16 magic 0xF100, u16 0, then `body`.
std::string flic_prefix_block(const std::string& body = std::string(10, '\0'));

// The whole file: header (u32 file size, u16 magic 0xAF12, u16 frame count,
// u16 width, u16 height, u16 depth, the rest zero) and the blocks behind it.
// The frame count is the number of blocks unless given.
std::string flic_file(int width, int height, const std::vector<std::string>& blocks, int depth = 8,
                      int frame_count = -1);

// Writes bytes to a file, creating its folders; throws std::runtime_error.
void write_flic(const std::string& path, const std::string& bytes);

}  // namespace datagen
