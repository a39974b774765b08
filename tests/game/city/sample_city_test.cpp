// The sample data set's city tables and game-play keys carry a city with
// buildings on every path the city code reads them.
#include <gtest/gtest.h>

#include "engine/base/game_set.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/flow/game.h"
#include "game/res/game_play.h"
#include "game/res/name_tables.h"
#include "tests/support/sample_set.h"
#include "tests/support/temp_dir.h"

namespace {

class SampleCityTest : public testing::Test {
protected:
    void SetUp() override {
        write_sample_set(dir.path());
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
        game.load_game_play_res();
        country_res.init();
        city_res.init();
        building_res.init();
    }
    void TearDown() override {
        city_array.deinit();
        occupier_array.deinit();
        building_res.deinit();
        city_res.deinit();
        country_res.deinit();
        game.release_game_play_res();
        game_set.deinit();
    }

    TempDir dir;
    ScopedCwd cwd{dir.path()};
};

TEST_F(SampleCityTest, TitleCityTakesABuildingOfTheMapItems) {
    const i32 record = city_res.find("MainMenu1");
    ASSERT_EQ(record, 1);
    const CityRecord* r = city_res.get(record);
    EXPECT_STREQ(r->map_name, "MainMenu");
    EXPECT_STREQ(r->title, "Welcome");
    EXPECT_EQ(r->country, country_res.find("FR"));
    EXPECT_FLOAT_EQ(r->land_price_factor, 1.0f);
    // The building the sample bistro's map item names.
    const i32 corner = building_res.find_by_name("CORNERHOUSE");
    ASSERT_NE(corner, 0);

    // The sample set carries the title map, so the city builds its real scene.
    const i32 id = city_array.add_city(25, 25, i16(record), nullptr);
    City* c = city_array.get_city(id);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->population, 4000);
    EXPECT_EQ(c->list_count(City::CAMERA_PLANES), 4);
    const i32 b = occupier_array.add_building(i16(id), 1024, 1024, 0, 0, i16(corner), 2, 0);
    Building* building = occupier_array.get_occupier(b)->as_building();
    EXPECT_GT(building->land_price(), 0);
    EXPECT_GT(building->construction_cost(2, 2, 2, 0), 0);
    EXPECT_GE(building->area_land_cost_rating(), 0);
}

}  // namespace
