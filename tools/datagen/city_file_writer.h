#pragma once
// City map files CITY\<name>.MAP: the header with the size in cells, then
// the sections that the file's version holds, each in the form that version
// wrote. The game writes only version 33; the older versions are made here
// as fixtures for the readers of every version. The sample cities take
// their buildings and ground from their scene files; their map files carry
// the terrain, the land-texture palette, the decor types, a city box, the
// walker emitters and the camera bound planes.
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

struct CityMapPaletteEntry {
    std::string name;             // a LAND_T texture name
    std::array<int, 4> values{};  // its third to sixth values
};

struct CityMapDecor {
    std::string folder;  // absent before version 4
    std::string name;
    std::string shadow;  // from version 31 on, with the two extents
    float shadow_width = 100, shadow_depth = 100;
    float x = 0, y = 0, z = 0, heading = 0, scale = 1;
    std::vector<std::pair<std::string, std::string>> overrides;  // material, texture; from version 6 on
};

struct CityMapStreetLight {
    float x = 0, y = 0, z = 0;
    float heading = 0;  // version 33 on, with the type's name
    std::string type;
};

struct CityMapEmitter {
    float x = 0, y = 0;
    int weight = 100;
    char letter = 'r';  // from version 22 on
};

// A place building record; the optional texts follow its flags in the
// versions that have them.
struct CityMapPlaceBuilding {
    bool has_place = false, has_name = false, has_arenas = false;
};

// Everything a city map file holds, each list in file order. Records whose
// meaning no reader uses (roads, water, dummy buildings and firms, empty
// spaces) are written zero-filled at their version's size.
struct CityMapData {
    int kind = 1;
    int width = 0, height = 0;
    // Grid point (x, y) at [x + y * (width + 1)]; missing entries are 0.
    std::vector<float> heights;
    std::vector<CityMapPaletteEntry> palette;
    std::vector<std::array<unsigned char, 3>> point_textures;  // as heights
    std::vector<bool> roads;  // per road record: whether its flag word is set (16 more bytes)
    std::vector<CityMapDecor> decors;
    int water = 0;
    std::vector<CityMapStreetLight> street_lights;
    std::vector<std::array<float, 6>> boxes;  // min x, y, z, max x, y, z
    int dummy_buildings = 0, dummy_firms = 0, empty_spaces = 0;
    std::vector<CityMapEmitter> emitters;
    std::vector<CityMapPlaceBuilding> place_buildings;
    std::vector<std::array<float, 4>> planes;  // a, b, c, d
};

constexpr int kCityMapNewestVersion = 33;

// The file of `data` in the layout of `version` (1..33): the sections that
// version holds, in their form of that version.
std::string city_map_image(const CityMapData& data, int version = kCityMapNewestVersion);

// kind 1, version 33, width and height, flat terrain, every list empty.
std::string city_map_file(int width, int height);

// Writes CITY/<name>.MAP for each city of data/src/maps/CITYFILES.lst
// (its line format is described in that file).
void sample_city_files(const std::string& src_dir, const std::string& out_dir);

}  // namespace datagen
