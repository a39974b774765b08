#pragma once
// Rectangle and line operations on the memory of a locked surface, under the
// current pixel format. A surface is its base address (pixel (0, 0)) and its
// row pitch in bytes; rectangles are inclusive corners (x1, y1)-(x2, y2).
// Colour arguments are pixel values of the current format. Only plot_line
// clips; the others draw where they are told.
#include "engine/base/types.h"
#include "engine/device/pixel_format.h"

// Levels run from -32 (black) through 0 (unchanged) to 32 (full scale).
constexpr int BRIGHTNESS_LEVELS = 65;

struct BrightnessTables {
    i32 format;
    // Per field of a 16-bit pixel (bits 0-4, middle, top): level x 5-bit
    // value -> the scaled value already at the field's position.
    u16 field16[3][BRIGHTNESS_LEVELS][32];
    u8 level8[BRIGHTNESS_LEVELS][256];
};

// All zero until built: every level then maps to 0.
extern BrightnessTables brightness_tables;

// By the current pixel size: 3 the 24-bit form, 4 the 32-bit form, else 16.
void fill_rect(u8* base, i32 pitch, int x1, int y1, int x2, int y2, u32 pixel);
// Pulls every pixel towards `pixel`: floor(p / 2^k) + c - floor(c / 2^k) per
// field, k = 0..8.
void blend_rect(u8* base, i32 pitch, int x1, int y1, int x2, int y2, int k, u32 pixel);

void build_brightness_tables(i32 code);
void brighten_rect(u8* base, i32 pitch, int x1, int y1, int x2, int y2, int level);
void copy_rect_brightness_16(u8* dst, i32 dst_pitch, const u8* src, i32 src_pitch, int x1, int y1, int x2, int y2,
                             int level);
void copy_rect_brightness_24(u8* dst, i32 dst_pitch, const u8* src, i32 src_pitch, int x1, int y1, int x2, int y2,
                             int level);
void copy_rect_brightness_32(u8* dst, i32 dst_pitch, const u8* src, i32 src_pitch, int x1, int y1, int x2, int y2,
                             int level);

// Draws only the points inside width x height, so a line may leave the
// surface and come back.
void plot_line(u8* base, i32 pitch, int width, int height, int x1, int y1, int x2, int y2, u32 pixel);

// `out` receives the size header and the packed pixels; it must hold
// 4 + width x height x pixel size bytes.
void grab_rect_16(const u8* base, i32 pitch, int x1, int y1, int x2, int y2, PixelImage* out);
void grab_rect_24(const u8* base, i32 pitch, int x1, int y1, int x2, int y2, PixelImage* out);
void grab_rect_32(const u8* base, i32 pitch, int x1, int y1, int x2, int y2, PixelImage* out);

// Overlapping source and destination are copied correctly.
void move_rect_16(u8* base, i32 pitch, int x1, int y1, int x2, int y2, int dest_x, int dest_y);
void move_rect_32(u8* base, i32 pitch, int x1, int y1, int x2, int y2, int dest_x, int dest_y);

void copy_rect_16(u8* dst, i32 dst_pitch, const u8* src, i32 src_pitch, int x1, int y1, int x2, int y2);
void copy_rect_24(u8* dst, i32 dst_pitch, const u8* src, i32 src_pitch, int x1, int y1, int x2, int y2);
void copy_rect_32(u8* dst, i32 dst_pitch, const u8* src, i32 src_pitch, int x1, int y1, int x2, int y2);
