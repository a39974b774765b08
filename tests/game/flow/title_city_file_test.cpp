// The title city of the sample data takes its map file: its walker emitters
// stand beside pavement nodes of its roads, its city box and the decor types
// the file names are there, and no decor of the file is placed.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/misc.h"
#include "game/city/city.h"
#include "game/city/city_box.h"
#include "game/city/decor.h"
#include "game/city/walker_emitter.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "interface/frontend/loading_progress.h"
#include "tests/game/flow/sample_game_fixture.h"

namespace {

using TitleCityFileTest = SampleGameTest;

TEST_F(TitleCityFileTest, TheTitleCityTakesItsEmittersBoxAndDecorTypesFromItsMapFile) {
    misc.set_random_seed(2024);
    game.init();
    game.load_resources();
    testing::internal::CaptureStderr();
    game.new_game();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("city map file"), std::string::npos) << said;
    City* city = city_view.current_city();
    ASSERT_NE(city, nullptr);

    // Three residential emitters and a tourist one, each beside a pavement.
    ASSERT_EQ(city->list_count(City::WALKER_EMITTERS), 4);
    i32 residential = 0, tourist = 0, weights = 0;
    for (i32 n = 1; n <= 4; ++n) {
        const WalkerEmitter* e = walker_emitter_array.get(city->list_id(City::WALKER_EMITTERS, n));
        ASSERT_NE(e, nullptr);
        residential += e->emitter_type == WalkerEmitter::RESIDENTIAL;
        tourist += e->emitter_type == WalkerEmitter::TOURIST;
        weights += e->capacity_weight;
        EXPECT_NE(e->path_node(), nullptr) << "emitter at " << e->x << ", " << e->y;
    }
    EXPECT_EQ(residential, 3);
    EXPECT_EQ(tourist, 1);
    EXPECT_EQ(weights, 700);
    EXPECT_EQ(city->list_count(City::CITY_BOXES), 1);
    // The title city's scene has its own terrain: the file's camera planes
    // are not taken.
    EXPECT_EQ(city->list_count(City::CAMERA_PLANES), 4);
    for (const char* model : {"TREE", "BENCH", "LAMPPOST"})
        EXPECT_NE(decor_info_array.find(model, "MODEL\\EXTERIOR\\DECOR\\"), nullptr) << model;

    load_progress.end();
    load_progress.begin(LOADING_TYPE_QUIT);
    game.clear_world();
    EXPECT_EQ(walker_emitter_array.count(), 0);
    game.release_resources();
    game.deinit();
}

}  // namespace
