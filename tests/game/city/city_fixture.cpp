/*
 * Builds a small game set on disk for city tests and empties the shared global arrays and
 * resources afterwards. SetUp writes the tables and opens them, loads the city and building
 * resources, parses the game-play keys, then writes the map folders and the light files. A test
 * then calls add_test_city, which rewrites one map at the wanted size before the city is made from
 * it. TearDown undoes this, with the cities going before the resources.
 */
#include "tests/game/city/city_fixture.h"

#include "game/city/curve.h"

#include "tools/datagen/light_writer.h"
#include "tools/datagen/map_text_writer.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/table_schemas.h"

const char kCityGamePlayKeys[] =
    "{CITY}\n[RENTINX]80\n"
    "{GAMEPLAY}\n[MCOUNTER]3\n"
    "{DEMAND}\n[AVEORAT]50\n[MULTIEF]10\n[MAXADDDE]20\n"
    "{MOUSELIM}\n[scoffset]128/256\n"
    "{BUILDING}\n[LACOCON1]0.5\n[LACOCON2]1\n[AVLACORG]1\n[ACLACOCO]2\n"
    "{LANDCOST}\n[perUnit]100\n"
    "{BUILCOST}\n[perUnit1]1000\n[perUnit2]400\n[VIEWMULT]10\n"
    "{MAINTAIN}\n[MAINCON1]3\n";

namespace {

// parse_text gets the keys with the closing "~" that kCityGamePlayKeys leaves out.
const std::string kGamePlay = std::string(kCityGamePlayKeys) + "~";

}  // namespace

// Values go in by position, so their order must follow kCityColumns: 4 + 13 + 6 + 45 + 1 gives 69
// values a row.
datagen::DbfRow city_row(const char* name, const char* population, const char* land_price, const char* map) {
    datagen::DbfRow row = {name, "Title", "", "FR"};
    // V1..V13: the tenth to twelfth are pool shares, the thirteenth the base share.
    for (const char* v : {"10", "10", "10", "10", "10", "10", "10", "10", "10", "40", "30", "20", "25"})
        row.push_back(v);
    for (const char* v : {population, "500", "50", land_price, "20", "30"}) row.push_back(v);
    for (i32 i = 0; i < 45; ++i) row.push_back("7");
    row.push_back(map);
    return row;
}

// SetUp calls this virtually, so an override takes effect before any resource loads. The nameless
// third city points at NOWHERE, a map SetUp writes no folder for.
std::vector<TableRows> CityFixture::set_tables() {
    return {
        {"CITY",
         datagen::kCityColumns,
         {city_row("Testville", "100000", "1.5", "TESTV"), city_row("Paris", "2000", "1.0", "PARIS"),
          city_row("", "0", "1.0", "NOWHERE")}},
        {"BUILDING",
         datagen::kBuildingColumns,
         {{"BISTRO", "Small house", "1", "12", "16", "2", "3"}, {"BISTRO", "Corner shop", "2", "8", "8", "1", "1"}}},
    };
}

void CityFixture::SetUp() {
    open_set(set_tables());
    city_res.init();
    building_res.init();
    game_play_res.free();
    game_play_res.parse_text(kGamePlay.c_str(), i32(kGamePlay.size()));
    for (const char* map : {"TESTV", "PARIS"}) write_map(map, 2, 2);
    // The light sets every map shares: a day of an ambient light and a sun.
    const std::vector<datagen::LightSetText> sets = {
        {"Day", {{true, 0, {100, 100, 100, 255}, 0, 0}, {true, 1, {200, 190, 180, 255}, 30, 45}}}};
    for (const char* name : {"common", "special"}) {
        dir.write(std::string("MAP/") + name + ".lgt", datagen::light_file(sets, false));
        dir.write(std::string("MAP/") + name + ".sca", datagen::scatter_file(sets));
    }
}

void CityFixture::write_map(const std::string& map, i16 width, i16 height) {
    // Cells of 256 units: the world file's size in units of 32 cells gives
    // back the width and height in cells.
    const std::string folder = "MAP/" + map + "/" + map;
    dir.write(folder + "_11.res",
              datagen::res_lx_image({{"11.STG", datagen::stage_text({1, 1, 256, {}, {}, {}, {}})}}));
    // The day record refers to the light set "Day" by name, so it must match the set SetUp writes.
    // Dividing by 32.0 keeps the fraction: 2 cells become 0.0625, where integer division would
    // give 0.
    dir.write(folder + "_" + map + ".res",
              datagen::res_lx_image({{map + ".DAY", datagen::day_record("none", {{"Day", 0, 0}})},
                                     {map + ".WOR", datagen::world_text(width / 32.0, height / 32.0, {})}}));
}

void CityFixture::TearDown() {
    city_array.deinit();
    occupier_array.deinit();
    road_occupier_array.deinit();
    city_box_array.deinit();
    walker_emitter_array.deinit();
    curve_array.clear();
    game_play_res.free();
    building_res.deinit();
    city_res.deinit();
    SetFixture::TearDown();
}

i32 CityFixture::add_test_city(i16 width, i16 height) {
    // Replaces the 2 x 2 map from SetUp, so the world file agrees with the size passed to
    // add_city.
    write_map("TESTV", width, height);
    return city_array.add_city(width, height, 1, nullptr);
}
