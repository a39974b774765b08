// The terrain picture the city editor reads: any file is either refused
// with a reason or gives exactly width x height first bytes, every one of
// them inside the file.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/editor/terrain_bmp.h"
#include "tools/datagen/texture_writer.h"

namespace {

std::string grey(int w, int h, int bits) {
    datagen::Image image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i) image.pixels.push_back(0xFF000000u | std::uint32_t(i * 37 & 0xFF) * 0x010101u);
    return datagen::bmp_file(image, bits);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    std::vector<std::string> seeds = {grey(5, 5, 24), grey(29, 29, 32), grey(3, 7, 24), grey(1, 1, 32)};
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact copy, so a read past the file shows.
    std::vector<u8> file(data, data + size);
    TerrainPicture picture;
    char why[128];
    if (!picture.read(file.data(), i32(file.size()), why, sizeof why)) {
        if (!why[0]) __builtin_trap();
        return 0;
    }
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.values.size() != size_t(picture.width) * size_t(picture.height))
        __builtin_trap();
    volatile u8 sink = picture.at(picture.width - 1, picture.height - 1);
    (void)sink;
    return 0;
}
