// Floor map files as place scripts load them: the input is the file. A map
// that is read whole must leave a grid of its size, every cell one of the
// fifteen types; one that is refused must leave the place as it was.
#include <cstring>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "fuzz/fuzz_support.h"
#include "game/interior/place.h"
#include "tools/datagen/floor_map_writer.h"

namespace {

constexpr const char* kPath = "SCRIPT\\RPG\\FUZZ.flm";
constexpr i32 kPlaceSize = 12;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setup(argc, argv,
                {datagen::floor_map_image({"SSSS", "SOdS", "SGgS", "SSLS"}), datagen::floor_map_image({"O"}),
                 datagen::floor_map_image({std::string(256, 'S'), std::string(256, 'O')})});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(kPath, data, size);
    fuzz::attempt([&] {
        Place place;
        if (!place.init_plain(kPlaceSize, kPlaceSize, nullptr, 0, Floor::LAYOUT_FRAME, nullptr)) __builtin_trap();
        File file;
        file.open(kPath, false, false);
        if (!place.read_floor_map(file)) {
            if (place.width != kPlaceSize || place.height != kPlaceSize) __builtin_trap();
            return;
        }
        if (Floor::check_size(place.width, place.height)) __builtin_trap();
        for (i32 y = 0; y < place.height; ++y)
            for (i32 x = 0; x < place.width; ++x)
                if (place.cell_type(x, y) >= Floor::kCellTypeCount) __builtin_trap();
    });
    return 0;
}
