#pragma once
// 256-colour palettes and their per-format value maps for drawing 8-bit
// images into surfaces. Maps are encoded in the pixel format current at the
// call (which need not be the surface's).
#include "engine/base/types.h"

class Surface;

class Palette {
public:
    Palette() = default;
    // With rgb given: copies it and each map that is given; otherwise empty.
    Palette(const u8* rgb_, const u8* map8_, const u16* map16_, const u32* map32_);
    Palette(const Palette& other);
    // With colours: copies them and builds only the map of the surface's pixel size.
    Palette(const u8* colours, const Surface* surface);
    Palette& operator=(const Palette&) = delete;
    ~Palette();

    // map32 entry i = 0xFF000000 | r << 16 | g << 8 | b; with clear_last,
    // entry 255 without alpha.
    void build_argb(bool clear_last);
    // New colours, maps dropped and, with a surface, the map of its size rebuilt.
    void replace(const u8* colours, const Surface* surface);
    // Builds the map of the surface's pixel size only when it is missing.
    void build_map(const Surface* surface);
    void free();

    u8* rgb = nullptr;     // 768 bytes
    u8* map8 = nullptr;    // 256 bytes, never filled
    u16* map16 = nullptr;  // 256
    u32* map32 = nullptr;  // 256
};

void palette_to_map16(const u8* colours, u16* map);
void palette_to_map32(const u8* colours, u32* map);

// A 256-entry table of red, green, blue and a zero byte.
class PaletteBuffer {
public:
    explicit PaletteBuffer(const char* path = nullptr);
    ~PaletteBuffer();
    PaletteBuffer(const PaletteBuffer&) = delete;
    PaletteBuffer& operator=(const PaletteBuffer&) = delete;

    i32 allocate();
    i32 can_release() { return 1; }

    u8* table = nullptr;
};

// Reads the 768 colour bytes after the file's 8-byte header into the table.
i32 load_palette_entries(const char* path, u8* table);
