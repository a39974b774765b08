/*
 * Keeps a palette's 768 colour bytes together with lookup tables that turn an 8-bit index into a
 * pixel value. The colours are copied in first; build_map then derives the one table that fits a
 * surface's pixel size, and only if it is missing. New colours must therefore go through replace,
 * which drops the old tables. Each object owns its blocks and releases them in its destructor. A
 * separate buffer type holds four-byte entries loaded from a palette file.
 */
#include "engine/device/palette.h"

#include <cstring>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/device/pixel_format.h"
#include "engine/device/surface.h"

namespace {

template <class T>
T* copy_block(const T* src, i32 bytes) {
    T* p = static_cast<T*>(MEM_ALLOC(bytes));
    std::memcpy(p, src, size_t(bytes));
    return p;
}

// Takes the pointer by reference and clears it, so freeing twice does no harm and build_map sees
// the table as missing.
template <class T>
void free_block(T*& p) {
    if (p) MEM_DEL(p);
    p = nullptr;
}

}  // namespace

void palette_to_map16(const u8* colours, u16* map) {
    for (int i = 0; i < 256; i++) {
        const u8* c = colours + i * 3;
        // Red goes in the lowest byte: the colour (255, 128, 0) is passed on as 0x0080FF.
        map[i] = u16(colour_to_pixel(u32(c[0]) | u32(c[1]) << 8 | u32(c[2]) << 16));
    }
}

void palette_to_map32(const u8* colours, u32* map) {
    for (int i = 0; i < 256; i++) {
        const u8* c = colours + i * 3;
        map[i] = colour_to_pixel(u32(c[0]) | u32(c[1]) << 8 | u32(c[2]) << 16);
    }
}

Palette::Palette(const u8* rgb_, const u8* map8_, const u16* map16_, const u32* map32_) {
    // Maps without colours are ignored, so copying an empty palette gives an empty one.
    if (!rgb_) return;
    rgb = copy_block(rgb_, 768);
    if (map8_) map8 = copy_block(map8_, 256);
    if (map16_) map16 = copy_block(map16_, 512);
    if (map32_) map32 = copy_block(map32_, 1024);
}

Palette::Palette(const Palette& other) : Palette(other.rgb, other.map8, other.map16, other.map32) {}

Palette::Palette(const u8* colours, const Surface* surface) {
    if (!colours) return;
    rgb = copy_block(colours, 768);
    build_map(surface);
}

Palette::~Palette() { free(); }

// Fills map32 in a fixed layout, whatever the pixel format, and overwrites an existing map.
// build_map will not replace it until the map is dropped. Without colours all entries are black.
void Palette::build_argb(bool clear_last) {
    if (!map32) map32 = static_cast<u32*>(MEM_ALLOC(1024));
    for (int i = 0; i < 256; i++) {
        const u8* c = rgb ? rgb + i * 3 : nullptr;
        u32 r = c ? c[0] : 0, g = c ? c[1] : 0, b = c ? c[2] : 0;
        map32[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
    if (clear_last) map32[255] &= 0x00FFFFFFu;
}

void Palette::replace(const u8* colours, const Surface* surface) {
    if (!rgb) rgb = static_cast<u8*>(MEM_ALLOC(768));
    std::memcpy(rgb, colours, 768);
    free_block(map8);
    free_block(map16);
    free_block(map32);
    if (surface) build_map(surface);
}

void Palette::build_map(const Surface* surface) {
    if (!rgb || !surface) return;
    switch (surface->bytes_per_pixel) {
    case 1:
        if (!map8) {
            map8 = static_cast<u8*>(MEM_ALLOC_ZERO(256));
            Surface::build_map8(rgb, 256, map8);
        }
        break;
    case 2:
        if (!map16) {
            map16 = static_cast<u16*>(MEM_ALLOC(512));
            palette_to_map16(rgb, map16);
        }
        break;
    // Three-byte surfaces share the 32-bit table.
    case 3:
    case 4:
        if (!map32) {
            map32 = static_cast<u32*>(MEM_ALLOC(1024));
            palette_to_map32(rgb, map32);
        }
        break;
    default: break;
    }
}

void Palette::free() {
    free_block(rgb);
    free_block(map8);
    free_block(map16);
    free_block(map32);
}

PaletteBuffer::PaletteBuffer(const char* path) {
    allocate();
    if (path) load_palette_entries(path, table);
}

PaletteBuffer::~PaletteBuffer() {
    can_release();
    free_block(table);
}

i32 PaletteBuffer::allocate() {
    // An existing table is kept with its contents; a new one starts as zeros.
    if (!table) table = static_cast<u8*>(MEM_ALLOC_ZERO(1024));
    return 1;
}

// The table must have room for 1024 bytes, because each three-byte colour is widened to four:
// entry 2 moves from bytes 6-8 to bytes 8-10, with a zero in byte 11.
i32 load_palette_entries(const char* path, u8* table) {
    u8 colours[768] = {};
    File f;
    f.open(path, true, false);
    f.seek(8);
    f.read(colours, 768);
    f.close();
    for (int i = 0; i < 256; i++) {
        table[i * 4 + 0] = colours[i * 3 + 0];
        table[i * 4 + 1] = colours[i * 3 + 1];
        table[i * 4 + 2] = colours[i * 3 + 2];
        table[i * 4 + 3] = 0;
    }
    return 0;
}
