// Run-length sprites on hostile code streams: every draw member into a
// destination of exactly the sprite's size, windows against the whole
// picture, and the point query against a full draw. Bytes 0-1: width and
// height (0 to 47), byte 2: flags, bytes 3-6: the window; then the stream.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/bitmap.h"
#include "engine/device/pixel_format.h"
#include "engine/device/rle_sprite.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/bitmap_writer.h"

namespace {

struct Palettes {
    u16 p16[256];
    u32 p32[256];
    u8 identity[256];
    Palettes() {
        for (int i = 0; i < 256; i++) {
            p16[i] = u16(0x1000 + i * 3);
            p32[i] = 0x5A000000u + u32(i) * 0x010305u;
            identity[i] = u8(i);
        }
    }
};
const Palettes palettes;

// A destination of exactly w x h pixels of `bytes` each, with a background
// that differs from every palette entry in its top byte.
struct Canvas {
    int bytes, w, h;
    std::vector<u8> pixels;
    Canvas(int b, int width, int height)
        : bytes(b), w(width), h(height), pixels(size_t(width) * size_t(height) * size_t(b), 0xC3) {}
    u8* base() { return pixels.empty() ? nullptr : pixels.data(); }
    i32 pitch() const { return w * bytes; }
    const u8* at(int x, int y) const { return pixels.data() + (size_t(y) * size_t(w) + size_t(x)) * size_t(bytes); }
};

void draw_window(Canvas& c, const RleSprite* s, PixelWindow win, bool mirrored, u32 n) {
    if (c.bytes == 2)
        (mirrored ? rle_draw_window_mirror_16 : rle_draw_window_16)(c.base(), c.pitch(), 0, 0, s, win, palettes.p16, n);
    else
        (c.bytes == 3 ? (mirrored ? rle_draw_window_mirror_24 : rle_draw_window_24)
                      : (mirrored ? rle_draw_window_mirror_32 : rle_draw_window_32))(c.base(), c.pitch(), 0, 0, s, win,
                                                                                     palettes.p32, n);
}

void draw_whole(Canvas& c, const RleSprite* s, bool mirrored, u32 n) {
    if (c.bytes == 2)
        (mirrored ? rle_draw_mirror_16 : rle_draw_16)(c.base(), c.pitch(), 0, 0, s, palettes.p16, n);
    else
        (c.bytes == 3 ? (mirrored ? rle_draw_mirror_24 : rle_draw_24) : (mirrored ? rle_draw_mirror_32 : rle_draw_32))(
            c.base(), c.pitch(), 0, 0, s, palettes.p32, n);
}

void blend_window(Canvas& c, const RleSprite* s, PixelWindow win, bool mirrored, u32 n) {
    (mirrored ? rle_blend_window_mirror_16 : rle_blend_window_16)(c.base(), c.pitch(), 0, 0, s, win, palettes.p16, n);
}

void blend_whole(Canvas& c, const RleSprite* s, bool mirrored, u32 n) {
    (mirrored ? rle_blend_mirror_16 : rle_blend_16)(c.base(), c.pitch(), 0, 0, s, palettes.p16, n);
}

// A window draws exactly the whole picture's pixels inside it, and nothing else.
void check_window(int bytes, const RleSprite* s, PixelWindow win, bool mirrored, u32 n, bool blend) {
    Canvas whole(bytes, s->width, s->height), part(bytes, s->width, s->height);
    const Canvas untouched(bytes, s->width, s->height);
    if (blend) {
        blend_whole(whole, s, mirrored, n);
        blend_window(part, s, win, mirrored, n);
    } else {
        draw_whole(whole, s, mirrored, n);
        draw_window(part, s, win, mirrored, n);
    }
    for (int y = 0; y < s->height; y++)
        for (int x = 0; x < s->width; x++) {
            const bool inside = x >= win.x1 && x <= win.x2 && y >= win.y1 && y <= win.y2;
            const Canvas& expected = inside ? whole : untouched;
            if (std::memcmp(part.at(x, y), expected.at(x, y), size_t(bytes)) != 0) __builtin_trap();
        }
}

std::string seed(int w, int h, u8 flags, const std::string& window, const std::vector<u8>& codes) {
    return std::string{char(w), char(h), char(flags)} + window + datagen::rle_sprite_stream(w, h, codes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    set_pixel_format(3);
    std::vector<u8> codes(12 * 7);
    for (size_t i = 0; i < codes.size(); i++)
        codes[i] = i % 11 < 4 ? datagen::kSpriteClear : i % 13 == 0 ? u8(239 + i % 9) : u8(i * 3 % 239);
    std::vector<u8> sparse(30 * 20, datagen::kSpriteClear);
    sparse[5] = 7;
    sparse[599] = 240;
    std::vector<std::string> seeds = {
        seed(12, 7, 0, std::string{2, 1, 9, 5}, codes),
        seed(12, 7, 5, std::string{0, 0, 11, 6}, codes),
        seed(30, 20, 2, std::string{3, 3, 20, 19}, sparse),
    };
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    set_pixel_format(3);
    fuzz::Bytes in{data, size};
    const int w = in.take() % 48, h = in.take() % 48;
    const u8 flags = in.take();
    const u8 wx = in.take(), wy = in.take(), wx2 = in.take(), wy2 = in.take();
    // The sprite in a block of exactly its own size.
    std::vector<u8> block(4 + in.size);
    block[0] = u8(w), block[1] = 0, block[2] = u8(h), block[3] = 0;
    if (in.size) std::memcpy(block.data() + 4, in.data, in.size);
    const auto* sprite = reinterpret_cast<const RleSprite*>(block.data());
    const u32 n = u32(in.size);

    if (w > 0 && h > 0) {
        const int x1 = wx % w, y1 = wy % h;
        const int x2 = x1 + wx2 % (w - x1), y2 = y1 + wy2 % (h - y1);
        const bool mirrored = flags & 1;
        check_window(2 + (flags >> 1) % 3, sprite, {x1, y1, x2, y2}, mirrored, n, false);
        check_window(2, sprite, {x1, y1, x2, y2}, mirrored, n, true);
    }

    // The point query agrees with a full draw through the identity remap.
    std::vector<u8> codes(size_t(w) * size_t(h), RLE_TRANSPARENT);
    if (!codes.empty()) rle_remap_8(codes.data(), w, 0, 0, sprite, palettes.identity, n);
    for (int y = -1; y <= h; y++)
        for (int x = -1; x <= w; x++) {
            const bool inside = x >= 0 && y >= 0 && x < w && y < h;
            const u8 expected = inside ? codes[size_t(y) * size_t(w) + size_t(x)] : RLE_TRANSPARENT;
            if (rle_code_at(sprite, x, y, n) != expected) __builtin_trap();
        }

    // An 8-bit block read as a sprite: its stream is its w x h pixel bytes.
    std::vector<u8> image(4 + size_t(w) * size_t(h), 0);
    std::memcpy(image.data(), block.data(), 4);
    std::memcpy(image.data() + 4, block.data() + 4, std::min(size_t(n), size_t(w) * size_t(h)));
    const auto* bitmap = reinterpret_cast<const Bitmap8*>(image.data());
    if (w > 0 && h > 0) {
        volatile u8 sink = bitmap->rle_code_at(w - 1, h - 1) ^ bitmap->rle_code_at(w / 2, 0);
        (void)sink;
    }
    return 0;
}
