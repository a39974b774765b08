#pragma once
// Run-length sprites: an 8-bit indexed picture whose transparent pixels are
// stored as runs and whose shadow pixels are tint codes, with the routines
// that draw one into a locked surface (base address of pixel (0, 0) and row
// pitch in bytes) and the point query. Windowed drawing rests on `rle_skip`.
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

// Drawing. Every routine is told the length of the code stream and stops at
// its end: pixels a short stream does not cover are left alone. Palettes
// hold 256 pixel values of the destination's format (16-bit entries for the
// 16-bit members, 32-bit entries otherwise; 24-bit members write the low
// three bytes). Tint codes tint the destination pixel under the current
// pixel format. Nothing is clipped to the destination.
//
// Windows (sx1, sy1)-(sx2, sy2) are inclusive, relative to the draw position,
// and select the destination pixels (x + sx, y + sy) that the whole picture
// (mirrored, for a mirrored member) would draw; sy2 < sy1 draws nothing.
void rle_draw_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u16* palette, u32 stream_bytes);
void rle_draw_24(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u32* palette, u32 stream_bytes);
void rle_draw_32(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u32* palette, u32 stream_bytes);
void rle_draw_mirror_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u16* palette,
                        u32 stream_bytes);
void rle_draw_mirror_24(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u32* palette,
                        u32 stream_bytes);
void rle_draw_mirror_32(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u32* palette,
                        u32 stream_bytes);
void rle_draw_window_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, int sx1, int sy1, int sx2, int sy2,
                        const u16* palette, u32 stream_bytes);
void rle_draw_window_24(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, int sx1, int sy1, int sx2, int sy2,
                        const u32* palette, u32 stream_bytes);
void rle_draw_window_32(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, int sx1, int sy1, int sx2, int sy2,
                        const u32* palette, u32 stream_bytes);
void rle_draw_window_mirror_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, int sx1, int sy1, int sx2,
                               int sy2, const u16* palette, u32 stream_bytes);
void rle_draw_window_mirror_24(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, int sx1, int sy1, int sx2,
                               int sy2, const u32* palette, u32 stream_bytes);
void rle_draw_window_mirror_32(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, int sx1, int sy1, int sx2,
                               int sy2, const u32* palette, u32 stream_bytes);

// Half-transparent: each palette pixel is averaged field by field with the
// destination; tint codes and runs leave the destination alone.
void rle_blend_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u16* palette, u32 stream_bytes);
void rle_blend_mirror_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u16* palette,
                         u32 stream_bytes);
void rle_blend_window_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, int sx1, int sy1, int sx2, int sy2,
                         const u16* palette, u32 stream_bytes);
void rle_blend_window_mirror_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, int sx1, int sy1, int sx2,
                                int sy2, const u16* palette, u32 stream_bytes);

// Into 8-bit pixels: every pixel or tint code stores remap[code].
void rle_remap_8(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u8* remap, u32 stream_bytes);
