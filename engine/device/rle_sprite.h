#pragma once
// Drawing run-length sprites (their stream and point query are in
// base/rle.h) into a locked surface: base address of pixel (0, 0) and row
// pitch in bytes. Windowed drawing rests on `rle_skip`.
#include "engine/base/rle.h"
#include "engine/device/pixel_window.h"

// Drawing. Every routine is told the length of the code stream and stops at
// its end: pixels a short stream does not cover are left alone. Palettes
// hold 256 pixel values of the destination's format (16-bit entries for the
// 16-bit members, 32-bit entries otherwise; 24-bit members write the low
// three bytes). Tint codes tint the destination pixel under the current
// pixel format. Nothing is clipped to the destination.
//
// Windows are inclusive, relative to the draw position, and select the
// destination pixels (x + sx, y + sy), sx from x1 to x2 and sy from y1 to y2,
// that the whole picture (mirrored, for a mirrored member) would draw;
// y2 < y1 draws nothing.
void rle_draw_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u16* palette, u32 stream_bytes);
void rle_draw_24(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u32* palette, u32 stream_bytes);
void rle_draw_32(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u32* palette, u32 stream_bytes);
void rle_draw_mirror_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u16* palette,
                        u32 stream_bytes);
void rle_draw_mirror_24(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u32* palette,
                        u32 stream_bytes);
void rle_draw_mirror_32(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u32* palette,
                        u32 stream_bytes);
void rle_draw_window_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, PixelWindow window,
                        const u16* palette, u32 stream_bytes);
void rle_draw_window_24(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, PixelWindow window,
                        const u32* palette, u32 stream_bytes);
void rle_draw_window_32(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, PixelWindow window,
                        const u32* palette, u32 stream_bytes);
void rle_draw_window_mirror_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, PixelWindow window,
                               const u16* palette, u32 stream_bytes);
void rle_draw_window_mirror_24(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, PixelWindow window,
                               const u32* palette, u32 stream_bytes);
void rle_draw_window_mirror_32(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, PixelWindow window,
                               const u32* palette, u32 stream_bytes);

// Half-transparent: each palette pixel is averaged field by field with the
// destination; tint codes and runs leave the destination alone.
void rle_blend_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u16* palette, u32 stream_bytes);
void rle_blend_mirror_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u16* palette,
                         u32 stream_bytes);
void rle_blend_window_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, PixelWindow window,
                         const u16* palette, u32 stream_bytes);
void rle_blend_window_mirror_16(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, PixelWindow window,
                                const u16* palette, u32 stream_bytes);

// Into 8-bit pixels: every pixel or tint code stores remap[code].
void rle_remap_8(u8* base, i32 pitch, int x, int y, const RleSprite* sprite, const u8* remap, u32 stream_bytes);
