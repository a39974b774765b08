#pragma once
// Blitters: draw a PixelImage into the memory of a locked surface at (x, y).
// The caller picks the 16-, 24- or 32-bit member by the surface's pixel size;
// palettes hold 256 pixel values of the destination's format (16-bit entries
// for 16-bit members, 32-bit entries otherwise, of which a 24-bit member
// writes the low three bytes).
//
// Windows are inclusive and in the drawn picture's own coordinates: a window
// member draws exactly the pixels (x + sx, y + sy), sx from x1 to x2 and sy
// from y1 to y2, that the whole picture would draw there. Mirrored members
// flip the picture left to right inside its box, so image column c lands on
// x + width - 1 - c.
// A window reaching past the image is cut to the image. Nothing is clipped
// to the destination: the caller keeps the drawing inside.
#include "engine/base/types.h"
#include "engine/device/pixel_format.h"
#include "engine/device/pixel_window.h"

// The transparent pixel value of the keyed same-depth blitters; nothing
// changes it, so pixel value 0 is the transparent one.
extern u16 blit_colour_key;

// Index 255 is the transparent index of the keyed 8-bit members.
constexpr u8 BLIT_CLEAR_INDEX = 255;

// Same depth: the image's pixels are of the destination's size.
void put_image_16(u8* base, i32 pitch, int x, int y, const PixelImage* image);
void put_image_24(u8* base, i32 pitch, int x, int y, const PixelImage* image);
void put_image_32(u8* base, i32 pitch, int x, int y, const PixelImage* image);
void put_image_window_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window);
void put_image_window_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window);
void put_image_window_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window);
void put_image_keyed_16(u8* base, i32 pitch, int x, int y, const PixelImage* image);
void put_image_window_keyed_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window);

// 8-bit indexed images, opaque (every index drawn).
void blit8_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u16* palette);
void blit8_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette);
void blit8_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette);
void blit8_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u16* palette);
void blit8_mirror_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette);
void blit8_mirror_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette);
void blit8_window_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                     const u16* palette);
void blit8_window_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                     const u32* palette);
void blit8_window_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                     const u32* palette);
void blit8_window_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                            const u16* palette);
void blit8_window_mirror_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                            const u32* palette);
void blit8_window_mirror_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                            const u32* palette);

// 8-bit indexed images with index 255 left transparent.
void blit8_keyed_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u16* palette);
void blit8_keyed_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette);
void blit8_keyed_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette);
void blit8_keyed_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u16* palette);
void blit8_keyed_mirror_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette);
void blit8_keyed_mirror_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette);
void blit8_keyed_window_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                           const u16* palette);
void blit8_keyed_window_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                           const u32* palette);
void blit8_keyed_window_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                           const u32* palette);
void blit8_keyed_window_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                                  const u16* palette);
void blit8_keyed_window_mirror_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                                  const u32* palette);
void blit8_keyed_window_mirror_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow window,
                                  const u32* palette);

// Index 255 shows the background surface's pixel at the same coordinates.
void blit8_over_16(u8* base, i32 pitch, const u8* background, i32 background_pitch, int x, int y,
                   const PixelImage* image, const u16* palette);
void blit8_over_24(u8* base, i32 pitch, const u8* background, i32 background_pitch, int x, int y,
                   const PixelImage* image, const u32* palette);
void blit8_over_32(u8* base, i32 pitch, const u8* background, i32 background_pitch, int x, int y,
                   const PixelImage* image, const u32* palette);

// 1-bit masks: width x height bits, least significant bit of each byte
// first, running on from one row to the next without a gap.
void blit1_16(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 set_value, u32 clear_value);
void blit1_24(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 set_value, u32 clear_value);
void blit1_32(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 set_value, u32 clear_value);
void blit1_keyed_16(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 value);
void blit1_keyed_24(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 value);
void blit1_keyed_32(u8* base, i32 pitch, int x, int y, const PixelImage* mask, u32 value);

// Levelled 16-bit sprites: one 16-bit code per pixel, low byte the index and
// high byte the level k (0 to 8); the destination becomes
// table[code] + ((destination >> k) & shade mask k). The table holds 9 x 256
// pixel values. The half-levelled members halve the high byte first and use
// it both as k and as the table's level (high bytes 0 to 17).
void blit_levelled_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, const u16* table);
void blit_levelled_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, const u16* table);
void blit_levelled_window_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, PixelWindow window,
                             const u16* table);
void blit_levelled_window_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, PixelWindow window,
                                    const u16* table);
void blit_half_levelled_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, const u16* table);
void blit_half_levelled_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, const u16* table);
void blit_half_levelled_window_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite, PixelWindow window,
                                  const u16* table);
void blit_half_levelled_window_mirror_16(u8* base, i32 pitch, int x, int y, const PixelImage* sprite,
                                         PixelWindow window, const u16* table);

// Diamond floor tiles: image row r, column j goes to
// (x + ((h - 1) & ~1) - 2 * (r / 2) + j, y + (r + 1) / 2 + j / 2). The
// clipped members draw only inside the clip window, relative to (x, y).
void blit8_tile_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u16* palette);
void blit8_tile_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette);
void blit8_tile_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, const u32* palette);
void blit8_tile_clipped_16(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow clip,
                           const u16* palette);
void blit8_tile_clipped_24(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow clip,
                           const u32* palette);
void blit8_tile_clipped_32(u8* base, i32 pitch, int x, int y, const PixelImage* image, PixelWindow clip,
                           const u32* palette);
