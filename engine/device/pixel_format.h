#pragma once
// The shared state of the software pixel routines that draw straight into
// the memory of a locked surface: the current pixel format, its size, the
// shade masks and the per-format colour routines. The rectangle operations,
// blitters and run-length sprites all draw under this state.
//
// Colour value: red in bits 0-7, green 8-15, blue 16-23, bits 24-31 zero.
// Pixel value: the low 16, 24 or 32 bits are one pixel of the current format.
// Format codes: 0-3 are 16-bit, 4 and 5 24-bit, 6, 7 and 10 32-bit; every
// other value is taken as code 7.
#include "engine/base/types.h"

// An image: a 16-bit width, a 16-bit height, then the pixels row by row
// without gaps.
struct PixelImage {
    u16 width;
    u16 height;
    u8* pixels() { return reinterpret_cast<u8*>(this) + sizeof(PixelImage); }
    const u8* pixels() const { return reinterpret_cast<const u8*>(this) + sizeof(PixelImage); }
};
static_assert(sizeof(PixelImage) == 4, "the image header is two 16-bit sizes");

using PixelRoutine = u32 (*)(u32);

// Routine table slots: 0 colour to pixel, 1 pixel to colour, 2-10 the tints
// (slot = sprite code - 237). From slot 3 on, slot - 3 has bit 0 for blue,
// bit 1 for green and bit 2 for red; slot 2 is a second black.
constexpr int PIXEL_SLOT_TO_PIXEL = 0;
constexpr int PIXEL_SLOT_TO_COLOUR = 1;
constexpr int PIXEL_SLOT_COUNT = 11;
constexpr int TINT_CODE_FIRST = 239;
constexpr int TINT_CODE_LAST = 247;

struct PixelFormatState {
    i32 format;
    i32 stored_pair[2];
    i32 bytes_per_pixel;
    // (pixel >> k) & mask[k] divides every field by 2^k.
    u16 shade_mask16[9];
    u32 shade_mask32[9];
    PixelRoutine routines[PIXEL_SLOT_COUNT];
};

// Zeroed at start: code 0, no size, no routines.
extern PixelFormatState pixel_format_state;

void set_pixel_format(i32 code);
i32 get_pixel_format();

// Before any set_pixel_format both answer 0.
u32 colour_to_pixel(u32 colour);
u32 pixel_to_colour(u32 pixel);

// Tint the pixel at `pixel` in place with sprite code 239-247; any other code
// (or no format yet) leaves the pixel alone.
void apply_tint_16(int code, u8* pixel);
void apply_tint_24(int code, u8* pixel);
void apply_tint_32(int code, u8* pixel);

void set_stored_pair(i32 a, i32 b);
void get_stored_pair(i32 out[2]);
