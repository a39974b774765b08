// City map files (CITY\*.MAP) of every version: byte 0 picks the load flags
// (bit 0 terrain, 1 street lights, 2 city boxes, 3 walker emitters, 4 camera
// planes); the rest is the file, read into a bare city through the version
// dispatch and every section reader. The city takes the file's own size
// (up to 64 cells a side), so the terrain heights are reached.
#include <new>
#include <string>
#include <vector>

#include "engine/base/mem.h"
#include "fuzz/fuzz_support.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_box.h"
#include "game/city/city_file.h"
#include "game/city/decor.h"
#include "game/city/walker_emitter.h"
#include "game/roads/street_light.h"
#include "tools/datagen/city_file_writer.h"

namespace {

constexpr i32 kLargestSide = 64;
constexpr u32 kFlagOfBit[] = {CityFile::LOAD_TERRAIN, CityFile::LOAD_STREET_LIGHTS, CityFile::LOAD_CITY_BOXES,
                              CityFile::LOAD_WALKER_EMITTERS, CityFile::LOAD_BOUND_PLANES};

std::string seed(int version) {
    datagen::CityMapData d;
    d.width = 3;
    d.height = 2;
    d.heights.assign(12, 5.0f);
    d.point_textures.assign(12, {1, 0, 0});
    d.palette = {{"GRASS", {1, 1, 1, 1}}};
    d.roads = {false, true};
    datagen::CityMapDecor decor;
    decor.folder = "MODEL\\EXTERIOR\\DECOR\\";
    decor.name = "TREE";
    decor.overrides = {{"Leaves", "AUTUMN"}};
    d.decors = {decor};
    d.water = 1;
    d.street_lights = {{1, 2, 3, 0, "LAMPTALL"}};
    d.boxes = {{0, 0, 0, 10, 10, 10}};
    d.dummy_buildings = d.dummy_firms = d.empty_spaces = 1;
    d.emitters = {{1, 1, 100, 't'}, {2, 2, -1, 'q'}};
    d.place_buildings = {{true, true, true}, {false, false, false}};
    d.planes = {{0, 1, 0, -10}};
    return std::string(1, char(0x1F)) + datagen::city_map_image(d, version);
}

i16 side(const uint8_t* file, size_t size, size_t at) {
    if (size < at + 2) return 0;
    const i32 v = i16(u16(file[at] | file[at + 1] << 8));
    return i16(v < 0 ? 0 : v > kLargestSide ? kLargestSide : v);
}

// A city of that size with a flat grid, in the city array.
City* bare_city(i16 width, i16 height) {
    City* city = new (MEM_ALLOC(i32(sizeof(City)))) City();
    city->init();
    city->width = width;
    city->height = height;
    const i32 points = (i32(width) + 1) * (i32(height) + 1);
    city->terrain_grid = static_cast<TerrainPoint*>(MEM_ALLOC_ZERO(points * i32(sizeof(TerrainPoint))));
    city->id = i16(city_array.cities.add(&city));
    return city;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    std::vector<std::string> seeds;
    for (int version : {1, 2, 3, 9, 11, 14, 15, 20, 23, 24, 26, 31, 32, 33}) seeds.push_back(seed(version));
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    u32 flags = 0;
    for (u32 bit = 0; bit < 5; ++bit)
        if (data[0] & (1u << bit)) flags |= kFlagOfBit[bit];
    const uint8_t* file = data + 1;
    const size_t length = size - 1;
    fuzz::attempt([&] {
        struct World {
            ~World() {
                walker_emitter_array.deinit();
                city_box_array.deinit();
                street_light_array.clear();
                decor_info_array.deinit();
                city_array.deinit();
            }
        } world;
        const bool sized = length >= 2 && (file[0] | file[1] << 8) == CityFile::kKindWithSize;
        City* city = bare_city(sized ? side(file, length, 4) : 0, sized ? side(file, length, 6) : 0);
        CityFile entry{};
        std::snprintf(entry.path, sizeof entry.path, "CITY\\FUZZ.MAP");
        entry.read_image(file, i32(length), *city, flags);
    });
    return 0;
}
