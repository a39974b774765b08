#include <gtest/gtest.h>

#include "game/roads/road_name_res.h"
#include "game/roads/street_light_res.h"
#include "tests/game/res/set_fixture.h"
#include "tools/datagen/table_schemas.h"

namespace {

class RoadTablesTest : public SetFixture {
protected:
    void TearDown() override {
        road_name_res.deinit();
        street_light_res.deinit();
        SetFixture::TearDown();
    }
};

TEST_F(RoadTablesTest, RoadNamesAndStreetLightTypes) {
    open_set({{"ROADNAME",
               datagen::kRoadNameColumns,
               {{"MAIN", "Main Street"}, {"", "Nameless Lane"}, {"MAIN", "Other"}, {"QUAI", "Quai \xC3\xA0 l'Eau"}}},
              {"SLIGHT",
               datagen::kStreetLightColumns,
               {{"LampTall", "GlowWarm", "y", "0.5", "-1.25", "4", "2", "2.5", "xyOnZ"},
                {"LampShort", "GlowCold", "N", "", "", "", "", "", "YZONZ"},
                {"LampOld", "", "Y", "", "", "", "", "", "none"}}}});
    road_name_res.init();
    EXPECT_EQ(road_name_res.find("MAIN"), 1);  // the lower of two
    EXPECT_EQ(road_name_res.find(""), 2);
    EXPECT_EQ(road_name_res.find("main"), 0);
    EXPECT_STREQ(road_name_res.get(4)->name, "Quai \xE0 l'Eau");

    street_light_res.init();
    ASSERT_EQ(street_light_res.count, 3);
    const StreetLightType* tall = street_light_res.get(1);
    EXPECT_STREQ(tall->glow_texture, "GlowWarm");
    EXPECT_EQ(tall->flicker, 1);
    EXPECT_FLOAT_EQ(tall->glow_across, -1.25f);
    EXPECT_FLOAT_EQ(tall->glow_height, 2.5f);
    EXPECT_EQ(tall->glow_axis, GLOW_XY_ON_Z);
    EXPECT_EQ(street_light_res.get(2)->glow_axis, GLOW_YZ_ON_Z);
    EXPECT_EQ(street_light_res.get(2)->flicker, 0);
    EXPECT_EQ(street_light_res.get(3)->glow_axis, GLOW_FREE);
    EXPECT_EQ(street_light_res.find("lampshort"), 2);
    EXPECT_EQ(street_light_res.find("Lamp"), 0);
}

}  // namespace
