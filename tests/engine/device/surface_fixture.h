#pragma once
// A surface in plain memory for the pixel routine tests: rows of
// width x bytes pixels followed by guard bytes, so a write past a row's end
// or into the wrong row shows.
#include <vector>

#include "engine/base/types.h"
#include "engine/device/pixel_access.h"
#include "engine/device/pixel_format.h"

struct TestSurface {
    static constexpr int kGuard = 6;
    static constexpr u8 kFill = 0xA5;

    int width, height, bytes, pitch;
    std::vector<u8> mem;

    TestSurface(int w, int h, int b)
        : width(w), height(h), bytes(b), pitch(w * b + kGuard), mem(size_t(pitch) * h, kFill) {}

    u8* base() { return mem.data(); }
    u8* at(int x, int y) { return pixel_at(mem.data(), pitch, x, y, bytes); }
    u32 get(int x, int y) {
        const u8* p = at(x, y);
        return bytes == 2 ? load16(p) : bytes == 3 ? load24(p) : load32(p);
    }
    void set(int x, int y, u32 v) {
        u8* p = at(x, y);
        if (bytes == 2)
            store16(p, v);
        else if (bytes == 3)
            store24(p, v);
        else
            store32(p, v);
    }
    // The value of an untouched pixel.
    u32 untouched() const {
        u32 v = 0;
        for (int i = 0; i < bytes; i++) v |= u32(kFill) << (8 * i);
        return v;
    }
    bool guards_intact() const {
        for (int y = 0; y < height; y++)
            for (int i = width * bytes; i < pitch; i++)
                if (mem[size_t(y) * pitch + i] != kFill) return false;
        return true;
    }
};

// An image block: the 16-bit size header, then the given pixel bytes.
inline std::vector<u8> image_block(int w, int h, const std::vector<u8>& pixels) {
    std::vector<u8> b = {u8(w), u8(w >> 8), u8(h), u8(h >> 8)};
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// A block of image bytes (header and codes, as the image writers lay them
// out) seen as the image the blitters read.
inline const PixelImage* as_image(const std::vector<u8>& block) {
    return reinterpret_cast<const PixelImage*>(block.data());
}
