#pragma once
// Run-length sprites: an 8-bit indexed picture whose transparent pixels are
// stored as runs. Only the stream walk and the point query live here; the
// drawing routines build on the same `rle_skip`.
//
// Codes of the stream, one byte each, in raster order:
//   0x00-0xEE  one pixel of that palette index
//   0xEF-0xF7  one tint pixel
//   0xF8 n     a run of n transparent pixels (0 to 255)
//   0xF9-0xFF  a run of 256 - code transparent pixels (7 down to 1)
// A run may continue from one row into the next.
#include "engine/base/types.h"

constexpr u8 RLE_RUN = 0xF8;
// `rle_code_at`'s answer for a transparent point.
constexpr u8 RLE_TRANSPARENT = 0xFF;

struct RleSprite {
    u16 width;
    u16 height;
    // The code stream follows the header.
    const u8* codes() const { return reinterpret_cast<const u8*>(this) + sizeof(RleSprite); }
};
static_assert(sizeof(RleSprite) == 4, "the sprite header is two 16-bit sizes");

// A place in the stream: the next code byte, and how many pixels of the run
// that starts there have already been passed (0 unless a skip cut that run).
struct RleStreamPos {
    const u8* at;
    u8 carried;
};

// Passes n pixels of the stream. The stream ends at `end`: a stream that
// ends before n pixels are passed leaves the position at `end`.
RleStreamPos rle_skip(RleStreamPos pos, u32 n, const u8* end);

// The code at (x, y) of a sprite whose stream is `stream_bytes` long: the
// palette index or tint code, or RLE_TRANSPARENT inside a run. A point outside
// the sprite or beyond the end of its stream is transparent too.
u8 rle_code_at(const RleSprite* sprite, int x, int y, u32 stream_bytes);
