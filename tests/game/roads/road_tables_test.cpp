/*
 * Loads the road-name and street-light tables from rows given in the test and checks how their
 * cells are parsed and their entries found. Rows are numbered from 1, and a find that matches
 * nothing answers 0. The lamp models are written to disk before the street-light table is
 * initialised, because that step loads them. A separate test covers cutting the extension from a
 * model name.
 */
#include <gtest/gtest.h>

#include "engine/base/mem.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/plane.h"
#include "game/res/item_model.h"
#include "game/res/road_name_res.h"
#include "game/res/street_light_res.h"
#include "tests/game/res/set_fixture.h"
#include "tests/support/static_model.h"
#include "tools/datagen/table_schemas.h"

namespace {

class RoadTablesTest : public SetFixture {
protected:
    // The tables are released before the base fixture tears down the set they were read from.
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
                {"LampOld.smo", "", "Y", "", "", "", "", "", "none"}}}});
    road_name_res.init();
    EXPECT_EQ(road_name_res.find("MAIN"), 1);  // the lower of two
    EXPECT_EQ(road_name_res.find(""), 2);
    // Road-name keys match by exact case, unlike the street-light names below, where "lampshort"
    // finds LampShort.
    EXPECT_EQ(road_name_res.find("main"), 0);
    // The table's text is UTF-8; the two bytes C3 A0 are held as the single byte E0 once loaded.
    EXPECT_STREQ(road_name_res.get(4)->name, "Quai \xE0 l'Eau");

    const char* lamps[] = {"LAMPTALL", "LampShort", "LampOld"};
    for (i32 i = 0; i < 3; ++i)
        write_one_triangle_model(dir, std::string("MODEL/EXTERIOR/SLIGHT/") + lamps[i] + ".SMO", float(i + 1));
    // Counted after the road names are loaded, so the comparison at the end covers the street
    // lights alone.
    const i32 blocks = mem.block_count();
    street_light_res.init();
    ASSERT_EQ(street_light_res.count, 3);
    for (i32 n = 1; n <= 3; ++n) {
        const ActorDef* model = street_light_res.get(n)->model;
        ASSERT_NE(model, nullptr) << n;
        ASSERT_NE(model->model->mesh, nullptr) << n;
        // Each lamp file was written with its own number, 1 to 3, which comes back as the first
        // vertex's x and so tells which file was read.
        EXPECT_EQ(static_cast<const float*>(model->model->mesh->vertices[0])[0], float(n))
            << "type " << n << " reads its own lamp file, the name's extension not doubled";
    }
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
    // A prefix of a name is no match.
    EXPECT_EQ(street_light_res.find("Lamp"), 0);
    street_light_res.deinit();
    EXPECT_EQ(mem.block_count(), blocks) << "the lamp models go with the table";
}

TEST(ItemModelNames, TheStaticExtensionIsCutOnce) {
    struct Case {
        const char* name;
        const char* base;
    } cases[] = {{"ROAD_CROSS", "ROAD_CROSS"},
                 {"ROAD_CROSS.SMO", "ROAD_CROSS"},
                 {"lamp.smo", "lamp"},
                 {"LAMP.SMO.SMO", "LAMP.SMO"},
                 {"SIGN.SPR", "SIGN.SPR"},
                 {".SMO", ""},
                 {"SMO", "SMO"}};
    // One trailing extension goes, in either case, and only with its dot: "LAMP.SMO.SMO" keeps its
    // first, and "SMO" stays whole.
    for (const Case& c : cases) {
        char out[32];
        item_model_base_name(out, sizeof out, c.name);
        EXPECT_STREQ(out, c.base) << c.name;
    }
}

}  // namespace
