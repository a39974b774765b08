// Image blocks as they arrive from a file: the input is the block itself
// (16-bit width and height, then the pixels), read through each family.
// A size out of range or a pixel outside the image is a fatal report; a
// block whose sizes claim more than its bytes is not read.
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/bitmap.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/bitmap_writer.h"

namespace {

template <class Family>
void read_block(std::vector<u8>& block, int bytes_per_pixel) {
    auto* image = reinterpret_cast<Family*>(block.data());
    fuzz::attempt([&] {
        const u32 need = image->byte_size();
        if (need > block.size()) return;
        if (image->w > 0 && image->h > 0) {
            const u8* last = image->pixel_address(image->w - 1, image->h - 1);
            if (last + bytes_per_pixel != block.data() + need) __builtin_trap();
            volatile u8 sink = last[bytes_per_pixel - 1] ^ *image->pixel_address(0, 0);
            (void)sink;
        }
    });
    // Points just outside the image are refused, never read.
    const int outside[4][2] = {{-1, 0}, {0, -1}, {image->w, 0}, {0, image->h}};
    for (const auto& p : outside) {
        if (fuzz::attempt([&] { image->pixel_address(p[0], p[1]); })) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    std::vector<std::string> seeds = {
        datagen::bitmap_block(1, 5, 3, std::string(15, 'a')),   datagen::bitmap_block(2, 4, 2, std::string(16, 'b')),
        datagen::bitmap_block(3, 3, 3, std::string(27, 'c')),   datagen::bitmap_block(4, 2, 7, std::string(56, 'd')),
        datagen::mask_block(9, 3, std::vector<bool>(27, true)), datagen::bitmap_block(1, 0, 9, ""),
    };
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    // An exact copy, so a read past the block shows.
    std::vector<u8> block(data, data + size);
    read_block<Bitmap8>(block, 1);
    read_block<Bitmap16>(block, 2);
    read_block<Bitmap24>(block, 3);
    read_block<Bitmap32>(block, 4);
    auto* mask = reinterpret_cast<BitmapMask*>(block.data());
    fuzz::attempt([&] {
        volatile u32 sink = mask->byte_size();
        (void)sink;
    });
    auto* sprite = reinterpret_cast<Bitmap8*>(block.data());
    if (sprite->w > 0 && sprite->h > 0 && 4 + size_t(sprite->w) * size_t(sprite->h) <= size) {
        volatile u8 sink = sprite->rle_code_at(sprite->w - 1, sprite->h - 1);
        (void)sink;
    }
    return 0;
}
