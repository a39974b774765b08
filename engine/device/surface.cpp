/*
 * Wraps Direct3D 9 surfaces for drawing by the processor: 8-bit images through a palette, filled
 * rectangles, single pixels and a BMP export. Pixel work goes between lock() and unlock(), since
 * lock() sets the address and pitch that the other methods use. The draw_image and
 * draw_packed_image families reduce to flags for one draw(), which picks a routine by flags and
 * pixel size. Colour conversion depends on a pixel format shared by the whole device layer;
 * DisplayFormat sets it for the screen, and surface methods switch it when their own format
 * differs.
 */
#include "engine/device/surface.h"

#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/file_replace.h"
#include "engine/base/mem.h"
#include "engine/device/blit.h"
#include "engine/device/palette.h"
#include "engine/device/pixel_format.h"
#include "engine/device/pixel_rect.h"
#include "engine/device/rle_sprite.h"
#include "engine/device/sys3d.h"

namespace {

// Bytes of a packed image's stream covering its width x height pixels.
u32 packed_stream_bytes(const PixelImage* image) {
    // The image gives only its dimensions, so the stream's length is found by walking it until
    // width x height pixels are covered. An 8-pixel image made of RLE_RUN, 5 and three single
    // codes takes 5 bytes. The stream must really cover the picture, as nothing else ends the
    // walk.
    const u8* start = image->pixels();
    const u8* p = start;
    // Widened to 64 bits before multiplying, so large dimensions cannot wrap the count.
    u64 need = u64(image->width) * image->height, covered = 0;
    while (covered < need) {
        u8 code = *p++;
        if (code == RLE_RUN)
            covered += *p++;
        else if (code > RLE_RUN)
            covered += 256u - code;
        else
            covered++;
    }
    return u32(p - start);
}

// Writes the low byte first, one byte at a time, so p needs no alignment and the result does not
// depend on the processor's byte order.
void put_u16(u8* p, u32 v) {
    p[0] = u8(v);
    p[1] = u8(v >> 8);
}

void put_u32(u8* p, u32 v) {
    put_u16(p, v);
    put_u16(p + 2, v >> 16);
}

}  // namespace

// ---------------------------------------------------------------- display format

DisplayFormat::DisplayFormat() : state(0), palette_loaded(0), reserved(0), device(nullptr), format(-1) {
    std::memset(palette, 0, sizeof(palette));
}

i32 DisplayFormat::init(IDirect3DDevice9* device_) {
    // The new device gets its reference before the old one loses it, so passing the device already
    // held cannot destroy it.
    if (device_) device_->AddRef();
    if (device) device->Release();
    device = device_;
    reserved = 0;
    state = 3;
    palette_loaded = 0;
    format = -1;
    D3DDISPLAYMODE mode;
    // Without a device, or when the mode cannot be read, format keeps the -1 set above.
    if (device && device->GetDisplayMode(0, &mode) == D3D_OK) format = d3d_format_to_texture_kind(mode.Format);
    // An unknown mode is reported but not treated as a failure: a fixed kind takes its place and
    // init still returns 1.
    if (format == -1) {
        error.message("Cannot determine the pixel format of this display mode.");
        format = 3;
    }
    // Sets the shared format. Surface code compares its own format with this one to decide whether
    // to switch.
    set_pixel_format(format);
    build_brightness_tables(format);
    return 1;
}

i32 DisplayFormat::load_palette(const char* file_name) {
    // Zeroed first, so colours that the read does not fill come out black.
    u8 colours[768] = {};
    File f;
    f.open(file_name, true, false);
    // The 256 colours start 8 bytes into the file, three bytes each, so colour 10 is at byte 8 +
    // 30.
    f.seek(8);
    f.read(colours, 768);
    f.close();
    for (int i = 0; i < 256; i++) std::memcpy(palette[i], colours + i * 3, 3);
    palette_loaded = 1;
    return 1;
}

// The colours stay in memory, but palette_loaded no longer vouches for them.
void DisplayFormat::release() {
    palette_loaded = 0;
    if (device) device->Release();
    device = nullptr;
    state = 0;
}

// ---------------------------------------------------------------- stores

u8* store_pixel8(u8* a, u32 v) {
    a[0] = u8(v);
    return a;
}

u8* store_pixel16(u8* a, u32 v) {
    put_u16(a, v);
    return a;
}

// Writes exactly three bytes; a 32-bit store would spoil the first byte of the next pixel.
u8* store_pixel24(u8* a, u32 v) {
    put_u16(a, v);
    a[2] = u8(v >> 16);
    return a;
}

u8* store_pixel32(u8* a, u32 v) {
    put_u32(a, v);
    return a;
}

// Packs red into the lowest byte, the order decode_to_rgb() unpacks. The result suits the shared
// pixel format in force at the time of the call.
u32 encode_rgb_channels(u8 red, u8 green, u8 blue) {
    return colour_to_pixel(u32(red) | u32(green) << 8 | u32(blue) << 16);
}

// ---------------------------------------------------------------- surface

Surface::Surface()
    : surface(nullptr),
      owned(0),
      locked(0),
      bits(nullptr),
      pitch(0),
      lock_bits(nullptr),
      lock_pitch(0),
      width(0),
      height(0),
      format(-1),
      bytes_per_pixel(0),
      lock_depth(0),
      lock_stack(0) {}

Surface::~Surface() { release(); }

// A format code of -1 means the display's own. The scratch pool keeps the surface in system
// memory, where it can be locked but not used by the device for rendering. On failure the object
// holds no surface.
void Surface::create(i32 width_, i32 height_, i32 format_code) {
    release();
    if (format_code == -1) format_code = display_format.format;
    IDirect3DSurface9* s = nullptr;
    if (!sys3d.device ||
        sys3d.device->CreateOffscreenPlainSurface(UINT(width_), UINT(height_), texture_kind_to_d3d_format(format_code),
                                                  D3DPOOL_SCRATCH, &s, nullptr) != D3D_OK)
        return;
    surface = s;
    owned = 1;
    locked = 0;
    lock_depth = 0;
    lock_stack = 0;
    describe();
}

void Surface::attach(IDirect3DSurface9* s) {
    release();
    if (s) s->AddRef();
    surface = s;
    // owned records that the surface was not created here. A reference is held all the same, so
    // release() drops one in both cases.
    owned = 0;
    locked = 0;
    lock_depth = 0;
    lock_stack = 0;
    if (surface) describe();
}

// Swaps the surface and carries the lock state over. The old one must be unlocked while it is
// still held, and the new one is locked only if the old one was. The saved lock states are left
// alone, so a pair of push_lock() and pop_lock() may span the swap.
void Surface::replace(IDirect3DSurface9* s) {
    bool was_locked = locked;
    unlock();
    // Referenced before the old surface is released, so replacing a surface with itself works.
    if (s) s->AddRef();
    if (surface) surface->Release();
    surface = s;
    if (!surface) return;
    // lock() calls describe() itself, so only the unlocked path has to do it here.
    if (was_locked)
        lock();
    else
        describe();
}

void Surface::release() {
    // Has to come first, since unlocking needs the surface pointer that is cleared below.
    unlock();
    if (surface) surface->Release();
    surface = nullptr;
}

void Surface::lock() {
    // Locks do not nest: a second call does nothing, and one unlock() ends them all. Code that may
    // be called with the surface already locked uses push_lock() and pop_lock().
    if (locked || !surface) return;
    D3DLOCKED_RECT lr;
    // NOSYSLOCK keeps Windows from holding its system-wide lock while the surface is locked.
    HRESULT r = surface->LockRect(&lr, nullptr, D3DLOCK_NOSYSLOCK);
    if (r != D3D_OK) {
        error.fatal("Cannot lock surface %x", unsigned(r));
        return;
    }
    // bits and pitch are the working copies; lock_bits and lock_pitch keep the originals for
    // reset_pixel_pointer().
    bits = lock_bits = static_cast<u8*>(lr.pBits);
    pitch = lock_pitch = lr.Pitch;
    locked = 1;
    describe();
}

// Addresses obtained from LockRect are no longer valid afterwards, so nothing may draw through
// bits until the next lock().
void Surface::unlock() {
    if (!locked) return;
    if (surface) surface->UnlockRect();
    locked = 0;
}

void Surface::suspend_lock() {
    // Earlier states form a stack of single bits with the newest in bit 0: with 1 stored and the
    // surface locked now, the stack becomes binary 11. It holds 16 states; deeper nesting shifts
    // out the oldest.
    lock_stack = u16(lock_stack << 1 | (locked ? 1 : 0));
    lock_depth++;
    unlock();
}

void Surface::resume_lock() {
    // A pop without a push leaves the state alone rather than inventing one.
    if (lock_depth == 0) return;
    bool was_locked = lock_stack & 1;
    lock_stack = u16(lock_stack >> 1);
    lock_depth--;
    // suspend_lock() left the surface unlocked, so only a locked state needs restoring.
    if (was_locked) lock();
}

// The opposite of suspend_lock(): makes sure the surface is locked, whatever its state was. Each
// call needs its own pop_lock(), because both pairs share the one stack.
void Surface::push_lock() {
    lock_stack = u16(lock_stack << 1 | (locked ? 1 : 0));
    lock_depth++;
    lock();
}

void Surface::pop_lock() {
    if (lock_depth == 0) return;
    bool was_locked = lock_stack & 1;
    lock_stack = u16(lock_stack >> 1);
    lock_depth--;
    // Unlocks only if push_lock() did the locking, so an outer lock survives an inner pair.
    if (!was_locked) unlock();
}

void Surface::describe() {
    D3DSURFACE_DESC d;
    // With no surface, or when the query fails, the fields keep their earlier values.
    if (!surface || surface->GetDesc(&d) != D3D_OK) return;
    format = d3d_format_to_texture_kind(d.Format);
    width = i32(d.Width);
    height = i32(d.Height);
    bytes_per_pixel = i32(format_bytes_per_pixel(d.Format));
}

// Undoes changes made to bits or pitch, for instance to draw with a shifted origin, without
// locking again.
void Surface::reset_pixel_pointer() {
    bits = lock_bits;
    pitch = lock_pitch;
}

void Surface::fill_rect(i32 x1, i32 y1, i32 x2, i32 y2, u32 colour) {
    // Needs pixels of 2 to 4 bytes and an address from lock(); otherwise nothing is drawn.
    if (bytes_per_pixel < 2 || bytes_per_pixel > 4 || !bits) return;
    // The fill works in the shared pixel format, so a surface of another kind switches it for the
    // call and puts the display's kind back afterwards.
    bool switched = format != display_format.format;
    if (switched) set_pixel_format(format);
    ::fill_rect(bits, pitch, x1, y1, x2, y2, colour);
    if (switched) set_pixel_format(display_format.format);
}

void Surface::draw(u8 kind, i32 x, i32 y, const PixelImage* image, PixelWindow part, const u8* rgb, const u16* map16,
                   const u32* map32) {
    if (bytes_per_pixel < 2 || bytes_per_pixel > 4 || !bits || !image) return;
    // Unlike fill_rect(), the switch stays in force after the call, so later code that relies on
    // the shared format must set it itself.
    if (get_pixel_format() != format) set_pixel_format(format);
    u16 own16[256];
    u32 own32[256];
    // A ready map wins over rgb. Without one, a map is built on the stack for this call alone, so
    // callers that draw often with one palette save work by passing theirs. With neither, nothing
    // is drawn.
    if (bytes_per_pixel == 2 && !map16) {
        if (!rgb) return;
        palette_to_map16(rgb, own16);
        map16 = own16;
    }
    // 3-byte surfaces use the 32-bit map too, so the test is for anything but 2 bytes.
    if (bytes_per_pixel != 2 && !map32) {
        if (!rgb) return;
        palette_to_map32(rgb, own32);
        map32 = own32;
    }
    const bool mirrored = kind & MIRRORED, windowed = kind & PART;
    // OPAQUE is not looked at for packed images, since their transparent parts are runs that hold
    // no pixels to draw.
    if (kind & PACKED) {
        // The same pointer is read as a sprite, so both types must agree on where width, height
        // and the codes lie.
        const RleSprite* s = reinterpret_cast<const RleSprite*>(image);
        // Measured again for each draw, so a packed image's stream is walked once here before it
        // is decoded.
        u32 n = packed_stream_bytes(image);
        if (windowed) {
            if (mirrored) {
                if (bytes_per_pixel == 2)
                    rle_draw_window_mirror_16(bits, pitch, x, y, s, part, map16, n);
                else if (bytes_per_pixel == 3)
                    rle_draw_window_mirror_24(bits, pitch, x, y, s, part, map32, n);
                else
                    rle_draw_window_mirror_32(bits, pitch, x, y, s, part, map32, n);
            } else {
                if (bytes_per_pixel == 2)
                    rle_draw_window_16(bits, pitch, x, y, s, part, map16, n);
                else if (bytes_per_pixel == 3)
                    rle_draw_window_24(bits, pitch, x, y, s, part, map32, n);
                else
                    rle_draw_window_32(bits, pitch, x, y, s, part, map32, n);
            }
        } else if (mirrored) {
            if (bytes_per_pixel == 2)
                rle_draw_mirror_16(bits, pitch, x, y, s, map16, n);
            else if (bytes_per_pixel == 3)
                rle_draw_mirror_24(bits, pitch, x, y, s, map32, n);
            else
                rle_draw_mirror_32(bits, pitch, x, y, s, map32, n);
        } else {
            if (bytes_per_pixel == 2)
                rle_draw_16(bits, pitch, x, y, s, map16, n);
            else if (bytes_per_pixel == 3)
                rle_draw_24(bits, pitch, x, y, s, map32, n);
            else
                rle_draw_32(bits, pitch, x, y, s, map32, n);
        }
        return;
    }
    const bool opaque = kind & OPAQUE;
// Picks the variant of a blit by pixel size. The extra arguments stand before the map, so a caller
// ends them with a comma: SURFACE_BLIT(blit8_window, part, ) becomes blit8_window_16(bits, pitch,
// x, y, image, part, map16) for 2-byte pixels. The do-while makes it one statement, which the
// if-else chains below need.
#define SURFACE_BLIT(stem, ...)                                     \
    do {                                                            \
        if (bytes_per_pixel == 2)                                   \
            stem##_16(bits, pitch, x, y, image, __VA_ARGS__ map16); \
        else if (bytes_per_pixel == 3)                              \
            stem##_24(bits, pitch, x, y, image, __VA_ARGS__ map32); \
        else                                                        \
            stem##_32(bits, pitch, x, y, image, __VA_ARGS__ map32); \
    } while (0)
    if (windowed) {
        // Both flags are tested together first, because either single test would also match the
        // combined case.
        if (opaque && mirrored)
            SURFACE_BLIT(blit8_window_mirror, part, );
        else if (opaque)
            SURFACE_BLIT(blit8_window, part, );
        else if (mirrored)
            SURFACE_BLIT(blit8_keyed_window_mirror, part, );
        else
            SURFACE_BLIT(blit8_keyed_window, part, );
    } else {
        if (opaque && mirrored)
            SURFACE_BLIT(blit8_mirror, );
        else if (opaque)
            SURFACE_BLIT(blit8, );
        else if (mirrored)
            SURFACE_BLIT(blit8_keyed_mirror, );
        else
            SURFACE_BLIT(blit8_keyed, );
    }
#undef SURFACE_BLIT
}

// The unnamed pointer is ignored in this method and in the variants below; colours come from rgb
// or from a ready map.
void Surface::draw_image(i32 x, i32 y, const PixelImage* image, const u8* rgb, const u8*, const u16* map16,
                         const u32* map32) {
    draw(PLAIN, x, y, image, PixelWindow{}, rgb, map16, map32);
}
void Surface::draw_image_opaque(i32 x, i32 y, const PixelImage* image, const u8* rgb, const u8*, const u16* map16,
                                const u32* map32) {
    draw(OPAQUE, x, y, image, PixelWindow{}, rgb, map16, map32);
}
void Surface::draw_image_mirrored(i32 x, i32 y, const PixelImage* image, const u8* rgb, const u8*, const u16* map16,
                                  const u32* map32) {
    draw(MIRRORED, x, y, image, PixelWindow{}, rgb, map16, map32);
}
void Surface::draw_image_opaque_mirrored(i32 x, i32 y, const PixelImage* image, const u8* rgb, const u8*,
                                         const u16* map16, const u32* map32) {
    draw(OPAQUE | MIRRORED, x, y, image, PixelWindow{}, rgb, map16, map32);
}
void Surface::draw_image_part(i32 x, i32 y, const PixelImage* image, PixelWindow part, const u8* rgb, const u8*,
                              const u16* map16, const u32* map32) {
    draw(PART, x, y, image, part, rgb, map16, map32);
}
void Surface::draw_image_part_opaque(i32 x, i32 y, const PixelImage* image, PixelWindow part, const u8* rgb, const u8*,
                                     const u16* map16, const u32* map32) {
    draw(PART | OPAQUE, x, y, image, part, rgb, map16, map32);
}
void Surface::draw_image_part_mirrored(i32 x, i32 y, const PixelImage* image, PixelWindow part, const u8* rgb,
                                       const u8*, const u16* map16, const u32* map32) {
    draw(PART | MIRRORED, x, y, image, part, rgb, map16, map32);
}
void Surface::draw_image_part_opaque_mirrored(i32 x, i32 y, const PixelImage* image, PixelWindow part, const u8* rgb,
                                              const u8*, const u16* map16, const u32* map32) {
    draw(PART | OPAQUE | MIRRORED, x, y, image, part, rgb, map16, map32);
}
// With no PART flag the empty window passed here is never read.
void Surface::draw_packed_image(i32 x, i32 y, const PixelImage* image, const u8* rgb, const u8*, const u16* map16,
                                const u32* map32) {
    draw(PACKED, x, y, image, PixelWindow{}, rgb, map16, map32);
}
void Surface::draw_packed_image_mirrored(i32 x, i32 y, const PixelImage* image, const u8* rgb, const u8*,
                                         const u16* map16, const u32* map32) {
    draw(PACKED | MIRRORED, x, y, image, PixelWindow{}, rgb, map16, map32);
}
void Surface::draw_packed_image_part(i32 x, i32 y, const PixelImage* image, PixelWindow part, const u8* rgb, const u8*,
                                     const u16* map16, const u32* map32) {
    draw(PACKED | PART, x, y, image, part, rgb, map16, map32);
}
void Surface::draw_packed_image_part_mirrored(i32 x, i32 y, const PixelImage* image, PixelWindow part, const u8* rgb,
                                              const u8*, const u16* map16, const u32* map32) {
    draw(PACKED | PART | MIRRORED, x, y, image, part, rgb, map16, map32);
}

u32 Surface::get_pixel(i32 x, i32 y) const {
    // The surface must be locked and (x, y) must lie inside it; the address is used as computed.
    const u8* p = bits + y * pitch + x * bytes_per_pixel;
    switch (bytes_per_pixel) {
    case 2: return get16(p);
    case 3: return u32(get16(p)) | u32(p[2]) << 16;  // three bytes: no read past the pixel
    case 4: return get32(p);
    default: return 0;
    }
}

u32 Surface::read_pixel(const u8* p) const {
    switch (bytes_per_pixel) {
    // Sign-extends 16-bit pixels, so 0x8000 comes back as 0xFFFF8000 where get_pixel() gives
    // 0x8000. Compare only the low 16 bits of the two.
    case 2: return u32(i32(i16(get16(p))));
    case 3: return u32(get16(p)) | u32(p[2]) << 16;
    case 4: return get32(p);
    default: return 0;
    }
}

void Surface::put_pixel(i32 x, i32 y, u32 value) {
    u8* p = bits + y * pitch + x * bytes_per_pixel;
    switch (bytes_per_pixel) {
    case 2: store_pixel16(p, value); break;
    case 3: store_pixel24(p, value); break;
    case 4: store_pixel32(p, value); break;
    default:
        // Writes the low bytes first, as many as a pixel has: one for 8-bit surfaces and none
        // while bytes_per_pixel is 0.
        for (i32 i = 0; i < bytes_per_pixel && i < 4; i++) p[i] = u8(value >> (8 * i));
        break;
    }
}

PixelStoreFn Surface::pixel_store_routine() const {
    switch (bytes_per_pixel) {
    case 1: return store_pixel8;
    case 2: return store_pixel16;
    case 3: return store_pixel24;
    case 4: return store_pixel32;
    // Null for a surface that has not been described yet, so the result needs a test before it is
    // called.
    default: return nullptr;
    }
}

// Converts by the shared pixel format, not by this surface's own, so the caller must have switched
// it first, as write_bmp() does. out receives red, green, blue.
void Surface::decode_to_rgb(u32 value, u8* out) const {
    u32 c = pixel_to_colour(value);
    out[0] = u8(c);
    out[1] = u8(c >> 8);
    out[2] = u8(c >> 16);
}

void Surface::build_map8(const u8*, i32, u8*) {}

i32 Surface::gamma_channel(const D3DGAMMARAMP* ramp, i32 channel, i32 value) {
    if (value < 0 || value > 255) return -1;
    switch (channel) {
    // Ramp entries are 16 bits wide; dividing by 256 keeps the high byte, so 0x8000 gives 128.
    case 0: return ramp->red[value] / 256;
    case 1: return ramp->green[value] / 256;
    case 2: return ramp->blue[value] / 256;
    default: return -1;
    }
}

i32 Surface::write_bmp(const char* path) {
    // Locks only if needed; the matching pop_lock() below gives the caller's lock state back.
    push_lock();
    if (get_pixel_format() != format) set_pixel_format(format);
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const u32 row_size = (u32(width) * 3 + 3) & ~3u;
    const u32 image_size = row_size * u32(height);
    // 14 bytes of file header and 40 of picture header. Fields not written below stay 0, which for
    // compression means none.
    u8 header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    put_u32(header + 2, 54 + image_size);
    put_u32(header + 10, 54);
    put_u32(header + 14, 40);
    put_u32(header + 18, u32(width));
    put_u32(header + 22, u32(height));
    put_u16(header + 26, 1);
    put_u16(header + 28, 24);
    put_u32(header + 34, image_size);
    FileReplace shot;
    shot.begin(path);
    File& f = shot.file;
    f.write(header, 54);

    D3DGAMMARAMP ramp;
    // Starts with a ramp that changes nothing, since (i << 8) / 256 is i, so the colours pass
    // through as they are when there is no device.
    for (int i = 0; i < 256; i++) ramp.red[i] = ramp.green[i] = ramp.blue[i] = WORD(i << 8);
    if (sys3d.device) sys3d.device->GetGammaRamp(0, &ramp);

    // The row buffer follows the surface's width (no 1024-pixel limit).
    u8* row = static_cast<u8*>(MEM_ALLOC_ZERO(i32(row_size ? row_size : 4)));
    // A positive height in the header means the bottom row comes first in the file.
    for (i32 y = height - 1; y >= 0; y--) {
        // Clears the padding bytes as well, which the pixel loop never writes.
        std::memset(row, 0, row_size);
        for (i32 x = 0; x < width; x++) {
            u8 rgb[3] = {0, 0, 0};
            // Pixels stay black when the lock gave no address or the surface has 8-bit pixels.
            if (bits && bytes_per_pixel > 1) decode_to_rgb(read_pixel(bits + y * pitch + x * bytes_per_pixel), rgb);
            // BMP stores blue, green, red, the reverse of rgb. Each value is a byte, so the -1 for
            // a bad argument cannot occur here.
            row[x * 3 + 0] = u8(gamma_channel(&ramp, 2, rgb[2]));
            row[x * 3 + 1] = u8(gamma_channel(&ramp, 1, rgb[1]));
            row[x * 3 + 2] = u8(gamma_channel(&ramp, 0, rgb[0]));
        }
        f.write(row, i32(row_size));
    }
    MEM_DEL(row);
    // Success is judged by the commit alone, whose result becomes the return value.
    const bool written = shot.commit();
    pop_lock();
    return written ? 1 : 0;
}
