// Land-value pictures CITY\<name>_LV.BMP: the mean factor of a cell
// rectangle. Bytes 0 to 4: the city's width in cells, then the rectangle's
// x, y, width and height (signed); the rest is the picture file.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/city/occupier.h"
#include "tools/datagen/texture_writer.h"

namespace {

std::string header(u8 city_width, i8 x, i8 y, i8 wide, i8 high) {
    return std::string{char(city_width), char(x), char(y), char(wide), char(high)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    datagen::Image image;
    image.width = 8;
    image.height = 6;
    for (int i = 0; i < 48; ++i) image.pixels.push_back(i % 3 ? 0xFF003300u : 0xFFCCFFCCu);
    std::vector<std::string> seeds = {
        header(8, 0, 0, 2, 3) + datagen::bmp_file(image, 24),
        header(8, 6, 4, 4, 4) + datagen::bmp_file(image, 32),
        header(20, -2, 1, 3, 9) + datagen::bmp_file(image, 24).substr(0, 70),
    };
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        fuzz::Bytes in{data, size};
        const i32 city_width = in.take();
        CellRect cells;
        cells.x = i8(in.take());
        cells.y = i8(in.take());
        cells.wide = i8(in.take());
        cells.high = i8(in.take());
        bool damaged = false;
        picture_land_value(in.data, u32(in.size), city_width, cells, &damaged);
    });
    return 0;
}
