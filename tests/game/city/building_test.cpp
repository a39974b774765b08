/*
 * Places buildings in a small test city and checks their table data, starting state, prices,
 * ratings, upgrade list and floor position. Tests add a building through occupier_array, keep the
 * id it returns and fetch the Building by that id. Prices also depend on the shared game_play_res
 * table, which one test changes while running. The night glow curve is tested apart, with no city
 * at all.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/base/misc.h"
#include "game/res/game_play.h"
#include "tests/game/city/city_fixture.h"

namespace {

constexpr i16 kSmallHouse = 1;  // BISTRO, 2 x 3
constexpr i16 kCornerShop = 2;  // BISTRO, 1 x 1

class BuildingTest : public CityFixture {
protected:
    void SetUp() override {
        CityFixture::SetUp();
        city_id = i16(add_test_city(8, 8));
    }
    Building* building(i32 id) const { return occupier_array.get_occupier(id)->as_building(); }

    i16 city_id = 0;
};

TEST_F(BuildingTest, TableRecordsAndLookups) {
    const BuildingRecord* r = building_res.get(kSmallHouse);
    EXPECT_STREQ(r->name, "Small house");
    EXPECT_EQ(r->level, 1);
    EXPECT_EQ(r->floor_width, 12);
    EXPECT_EQ(r->floor_depth, 16);
    EXPECT_EQ(r->footprint_width, 2);
    EXPECT_EQ(r->footprint_height, 3);
    EXPECT_EQ(r->firm_type, -1);  // no firm type table yet
    EXPECT_EQ(building_res.find_by_name("CORNER SHOP"), kCornerShop);
    EXPECT_EQ(building_res.find_by_name("Castle"), 0);
    EXPECT_EQ(building_res.find(-1, 1, 1), kCornerShop);
    // Width and height are not interchangeable: the house is 2 by 3, so asking for 3 by 2 finds
    // nothing and gives 0.
    EXPECT_EQ(building_res.find(-1, 3, 2), 0);
    EXPECT_EQ(building_name_res.find("Small house"), 0);
}

TEST_F(BuildingTest, InitialisationSetsStateAndStoreyLooks) {
    // A fixed seed makes the randomly drawn looks the same on each run.
    misc.set_random_seed(11);
    const i32 id = occupier_array.add_building(city_id, 512, 384, 0, 0, kSmallHouse, 3, 0);
    Building* b = building(id);
    EXPECT_EQ(b->view_rating, Building::kDefaultViewRating);
    EXPECT_EQ(b->sale_state, Building::NOT_FOR_SALE);
    EXPECT_EQ(b->footprint_width(), 2);
    EXPECT_FLOAT_EQ(b->land_value_, 1.0f);
    // Three storeys give four looks, all equal to the first. Only the range of that value is
    // checked, not the value itself.
    ASSERT_EQ(b->storey_look_count, 4);
    for (i32 i = 1; i < 4; ++i) EXPECT_EQ(b->storey_looks[i], b->storey_looks[0]);
    EXPECT_GE(b->storey_looks[0], 0);
    EXPECT_LT(b->storey_looks[0], Building::kStoreyLookCount);
    // A last argument of 0 selects the default view rating, as for the house above; 35 is taken as
    // it is.
    EXPECT_EQ(building(occupier_array.add_building(city_id, 1536, 1536, 0, 0, kCornerShop, 1, 35))->view_rating, 35);
}

TEST_F(BuildingTest, MoneyRules) {
    const i32 id = occupier_array.add_building(city_id, 512, 384, 0, 0, kSmallHouse, 2, 0);
    Building* b = building(id);
    b->land_value_ = 1.25f;
    // (2 x 1.25 x 3 x 100 + 50 x 10) x 1.5
    EXPECT_FLOAT_EQ(b->land_price(), 1875.0f);
    // Three storeys give (2 x 400 + 1000) x 6 + 500 = 11300. With 0 storeys the bare formula would
    // drop to 4100, but the cost stays at that of one storey, 1000 x 6 + 500 = 6500.
    struct Case {
        i32 storeys;
        float cost;
    };
    // ((s - 1) x 400 + 1000) x 2 x 3 + 50 x 10; 0 and 1 storeys use perUnit1 only.
    for (const Case& k : {Case{0, 6500}, Case{1, 6500}, Case{3, 11300}})
        EXPECT_FLOAT_EQ(b->construction_cost(k.storeys, 2, 3, 0), k.cost) << k.storeys;
    EXPECT_FLOAT_EQ(b->maintenance_cost(2, 2, 3, 0), 36.0f);  // 2 x 3 x 2 x 3

    // The keys were read at the first use and are kept: a value changed in
    // place is not looked up again, a table read anew is.
    GamePlayKey* per_unit = game_play_res.find_key(game_play_res.find_section("LANDCOST"), "perUnit");
    ASSERT_NE(per_unit, nullptr);
    std::snprintf(per_unit->value, sizeof per_unit->value, "200");
    EXPECT_FLOAT_EQ(b->land_price(), 1875.0f);
    // The second argument is the text's length: 11 characters for the section line and 13 for the
    // key line.
    game_play_res.parse_text("{LANDCOST}\n[perUnit]200\n", 24);
    // The new text names only perUnit, yet 50, 10 and 1.5 still count: 2250 + 750 = 3000.
    EXPECT_FLOAT_EQ(b->land_price(), 2 * 1.25f * 3 * 200 * 1.5f + 50 * 10 * 1.5f);
}

TEST_F(BuildingTest, LandCostRatingsOverTheArea) {
    const i32 a = occupier_array.add_building(city_id, 512, 384, 0, 0, kSmallHouse, 1, 0);
    const i32 shop = occupier_array.add_building(city_id, 896, 128, 0, 0, kCornerShop, 1, 0);
    // The cost belongs to the whole building and is spread over its cells: 10 for each of the
    // house's six, 20 for the shop's one.
    building(a)->land_cost = 60;
    building(shop)->land_cost = 20;
    // 60 / 6 x 0.5 + 200 / 6 x 1 = 38.33; 20 x 0.5 + 200 = 210, capped.
    EXPECT_EQ(building(a)->land_cost_rating(), 38);
    EXPECT_EQ(building(shop)->land_cost_rating(), 100);
    // Within one cell of the house: its own 6 cells and the shop's one.
    EXPECT_EQ(building(a)->area_land_cost_rating(), (6 * 38 + 100) / 7);
    // The rent factor is 0 until something sets it.
    EXPECT_FLOAT_EQ(building(a)->rent_value(), 0.0f);
    city(city_id)->rent_factor = 0.5f;
    EXPECT_FLOAT_EQ(building(a)->rent_value(), 46.0f);  // 46 x 2 x 0.5
    EXPECT_FLOAT_EQ(building(a)->rent_value_with_index(), 46.0f * 80 / 100);
}

// Items are numbered from 1, while upgrade_actors is indexed from 0.
TEST_F(BuildingTest, UpgradeListKeepsOneActorSlotPerRecord) {
    Building* b = building(occupier_array.add_building(city_id, 512, 384, 0, 0, kSmallHouse, 2, 0));
    b->add_upgrade_item(4);
    b->add_upgrade_item(9);
    ASSERT_NE(b->upgrade_actors, nullptr);
    b->upgrade_actors[1] = 77;
    // Record 9 moves up to position 1 and position 2 reads as empty. The actor does not follow it:
    // 77 stood at index 1, and index 0 reads 0 afterwards.
    b->remove_upgrade_item(1);
    EXPECT_EQ(b->get_upgrade_item(1), 9);
    EXPECT_EQ(b->get_upgrade_item(2), 0);
    EXPECT_EQ(b->upgrade_actors[0], 0);
    b->remove_upgrade_item(1);
    // Removing the last item also drops the actor array, so the pointer has to be tested before
    // use.
    EXPECT_EQ(b->upgrade_actors, nullptr);
}

TEST_F(BuildingTest, FloorsStandAtTheirHeight) {
    Building* b = building(occupier_array.add_building(city_id, 512, 384, 5, 0, kSmallHouse, 2, 0));
    D3DMATRIX m;
    b->floor_matrix(&m, 300);
    EXPECT_FLOAT_EQ(m._41, 256);
    // The height is the building's own z of 5 plus the 300 passed in.
    EXPECT_FLOAT_EQ(m._43, 305);
}

TEST(NightGlow, DarkByDayRampingAtNight) {
    struct Case {
        i32 minute;
        u8 glow;
    };
    // Glow climbs from 0 at minute 1080 to 255 at midnight, then falls back to 0 at 360. Halfway,
    // at 1260, 127.5 is cut to 127. Minutes 1440 and 0 are the same moment and must agree.
    for (const Case& k : {Case{361, 0}, Case{720, 0}, Case{1079, 0}, Case{1080, 0}, Case{1260, 127}, Case{1440, 255},
                          Case{0, 255}, Case{180, 127}, Case{360, 0}})
        EXPECT_EQ(night_glow(k.minute), k.glow) << k.minute;
    EXPECT_FALSE(is_night_lit_texture("WINDOW_N"));
}

}  // namespace
