#pragma once
// CPU access to pixels: the display format (which pixel format the screen
// uses, selecting the matching pixel routines), the Surface wrapper that
// locks a Direct3D surface for direct access with a stack of nested lock
// states, per-pixel access, the 8-bit image drawers and a 24-bit BMP writer.
//
// Pixel format codes: 2 X1R5G5B5 (A1R5G5B5 too), 3 R5G6B5, 5 R8G8B8,
// 7 X8R8G8B8, 8 P8, 11 A8R8G8B8, -1 any other.
#include "engine/base/types.h"
#include "engine/device/pixel_window.h"
#include "platform/d3d9.h"

struct PixelImage;

class DisplayFormat {
public:
    DisplayFormat();

    i32 init(IDirect3DDevice9* device_);
    // Stores the 768 colour bytes after the file's 8-byte header.
    i32 load_palette(const char* file_name);
    void release();
    bool is_ready() const { return state > 2; }

    u8 state;
    u8 palette_loaded;
    u8 reserved;
    IDirect3DDevice9* device;
    u8 palette[256][4];  // red, green, blue, untouched
    i32 format;
};

using PixelStoreFn = u8* (*)(u8* address, u32 value);

u8* store_pixel8(u8* address, u32 value);
u8* store_pixel16(u8* address, u32 value);
u8* store_pixel24(u8* address, u32 value);
u8* store_pixel32(u8* address, u32 value);
u32 encode_rgb_channels(u8 red, u8 green, u8 blue);

class Surface {
public:
    Surface();
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // format_code -1: the display's. An offscreen scratch surface, owned.
    void create(i32 width_, i32 height_, i32 format_code);
    void attach(IDirect3DSurface9* s);
    // Keeps the lock state across the change (used after a device reset).
    void replace(IDirect3DSurface9* s);
    void release();
    void lock();
    void unlock();
    void suspend_lock();
    void resume_lock();
    void push_lock();
    void pop_lock();
    void describe();
    i32 size_in_bytes() const { return width * height * bytes_per_pixel; }
    void reset_pixel_pointer();

    // Inclusive rectangle of one pixel value; nothing on 1-byte surfaces.
    void fill_rect(i32 x1, i32 y1, i32 x2, i32 y2, u32 colour);

    // 8-bit images: maps not given are built from the palette colours. The
    // part members draw only the given window of the picture.
    void draw_image(i32 x, i32 y, const PixelImage* image, const u8* rgb, const u8* map8, const u16* map16,
                    const u32* map32);
    void draw_image_opaque(i32 x, i32 y, const PixelImage* image, const u8* rgb, const u8* map8, const u16* map16,
                           const u32* map32);
    void draw_image_mirrored(i32 x, i32 y, const PixelImage* image, const u8* rgb, const u8* map8, const u16* map16,
                             const u32* map32);
    void draw_image_opaque_mirrored(i32 x, i32 y, const PixelImage* image, const u8* rgb, const u8* map8,
                                    const u16* map16, const u32* map32);
    void draw_image_part(i32 x, i32 y, const PixelImage* image, PixelWindow part, const u8* rgb, const u8* map8,
                         const u16* map16, const u32* map32);
    void draw_image_part_opaque(i32 x, i32 y, const PixelImage* image, PixelWindow part, const u8* rgb, const u8* map8,
                                const u16* map16, const u32* map32);
    void draw_image_part_mirrored(i32 x, i32 y, const PixelImage* image, PixelWindow part, const u8* rgb,
                                  const u8* map8, const u16* map16, const u32* map32);
    void draw_image_part_opaque_mirrored(i32 x, i32 y, const PixelImage* image, PixelWindow part, const u8* rgb,
                                         const u8* map8, const u16* map16, const u32* map32);
    // Packed images: codes 0-238 indices, 239-247 shades, 248 n and 249-255 skips.
    void draw_packed_image(i32 x, i32 y, const PixelImage* image, const u8* rgb, const u8* map8, const u16* map16,
                           const u32* map32);
    void draw_packed_image_mirrored(i32 x, i32 y, const PixelImage* image, const u8* rgb, const u8* map8,
                                    const u16* map16, const u32* map32);
    void draw_packed_image_part(i32 x, i32 y, const PixelImage* image, PixelWindow part, const u8* rgb, const u8* map8,
                                const u16* map16, const u32* map32);
    void draw_packed_image_part_mirrored(i32 x, i32 y, const PixelImage* image, PixelWindow part, const u8* rgb,
                                         const u8* map8, const u16* map16, const u32* map32);

    // Per-pixel access on a locked surface; coordinates are not checked.
    u32 get_pixel(i32 x, i32 y) const;
    u32 read_pixel(const u8* address) const;
    void put_pixel(i32 x, i32 y, u32 value);
    PixelStoreFn pixel_store_routine() const;
    void decode_to_rgb(u32 value, u8* out_rgb) const;
    static void build_map8(const u8* colours, i32 count, u8* map);
    // Ramp entry / 256; -1 for a channel other than 0-2.
    static i32 gamma_channel(const D3DGAMMARAMP* ramp, i32 channel, i32 value);
    // Uncompressed 24-bit BMP through the device's gamma ramp, written
    // through a FileReplace; 1 when it is in place, 0 when putting it there
    // failed (the old file stays).
    i32 write_bmp(const char* path);

    IDirect3DSurface9* surface;
    i32 owned;
    i32 locked;
    u8* bits;
    i32 pitch;
    u8* lock_bits;
    i32 lock_pitch;
    i32 width;
    i32 height;
    i32 format;
    i32 bytes_per_pixel;
    u8 lock_depth;
    u16 lock_stack;

private:
    enum DrawKind : u8 { PLAIN = 1, OPAQUE = 2, MIRRORED = 4, PART = 8, PACKED = 16 };
    void draw(u8 kind, i32 x, i32 y, const PixelImage* image, PixelWindow part, const u8* rgb, const u16* map16,
              const u32* map32);
};

extern DisplayFormat display_format;
extern Surface screen_surface;
extern Surface depth_surface;
