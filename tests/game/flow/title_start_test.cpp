// The game's start on the whole sample data set, on the headless device:
// every resource loads in order, the title game is built (1 January 2002,
// 12 to 60 months, one win goal, the title city in the city view under its
// turning camera), loading twice does nothing, clearing the
// world twice clears it once, and a second start and release leave the
// tracked heap as the first did.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/app/config.h"
#include "engine/base/async_file.h"
#include "engine/base/date_info.h"
#include "game/business/group.h"
#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/model/bone_tree.h"
#include "engine/ui2d/actor_list.h"
#include "engine/ui2d/canvas.h"
#include "engine/app/sys.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/city/city_file.h"
#include "game/city/decor.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/flow/game_hooks.h"
#include "game/script/dialog_system.h"
#include "game/state/pop_rank.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/option_menu.h"
#include "tests/game/flow/sample_game_fixture.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/sample.h"

namespace {

using TitleStartTest = SampleGameTest;

TEST_F(TitleStartTest, TheTitleGameIsBuiltAndEverythingGoesAgain) {
    misc.set_random_seed(2024);
    game.init();
    game.load_resources();
    ASSERT_EQ(game.resources_loaded, 1);
    ASSERT_EQ(game.interface_loaded, 1);
    EXPECT_EQ(load_progress.count, 66 + 129);
    EXPECT_TRUE(main_menu.opened && main_menu.visible);

    // Loaded once per run: a second load takes no step.
    game.load_resources();
    EXPECT_EQ(load_progress.count, 66 + 129);

    game.new_game();
    // The title city's map file reports twelve sections of eleven steps.
    EXPECT_EQ(load_progress.count, 66 + 129 + 40 + 2 + 12 * CityFile::kProgressSteps);
    EXPECT_EQ(game.world_ready, 1);
    EXPECT_EQ(game_clock.day, date_info.julian_date(2002, 1, 1));
    EXPECT_EQ(game_clock.year, 2002);
    EXPECT_GE(game.months_allowed, 12);
    EXPECT_LE(game.months_allowed, 60);
    EXPECT_EQ(game.deadline_day, date_info.add_months(game_clock.day, game.months_allowed));
    ASSERT_EQ(game.win_goal_count, 1);
    EXPECT_EQ(game.win_goals[0].row, 1);
    EXPECT_FLOAT_EQ(float(game.win_goals[0].target), 2000.0f);  // 1997 with two significant digits
    EXPECT_EQ(game.bonus_goal_count, 0);
    // The player's company (orange) and one computer company (blue).
    ASSERT_EQ(group_array.count(), 2);
    ASSERT_NE(group_array.get(1)->as_group(), nullptr);
    ASSERT_NE(group_array.get(2)->as_group_ai(), nullptr);
    EXPECT_EQ(group_array.get(1)->colour[0], 255);
    EXPECT_EQ(group_array.get(2)->colour[2], 255);
    EXPECT_EQ(game_config.draw_distance, 16385);
    EXPECT_EQ(main_menu.saved_draw_distance, i16(saved_draw_distance));

    // The title city, built with its map, is the one the city view shows;
    // entering game mode 3 puts its scene in the view.
    ASSERT_EQ(city_array.count(), 1);
    City* city = city_view.current_city();
    ASSERT_NE(city, nullptr);
    EXPECT_STREQ(city->record()->name, "MainMenu1");
    EXPECT_TRUE(city->map_loaded());
    ASSERT_NE(city->get_scene(), nullptr);
    game_hooks.enter_mode(GAME_MODE_CITY);
    EXPECT_EQ(city_view.entered, 1);
    ASSERT_NE(city_view.view, nullptr);
    EXPECT_EQ(city_view.view->scene, city->get_scene());
    // With no light system yet, the scene takes a white ambient and a white
    // directional light, so the city is not drawn black.
    ASSERT_EQ(city->get_scene()->light_count(), 2);
    EXPECT_EQ(city->get_scene()->get_light(0)->kind, u32(SceneLight::KIND_AMBIENT));
    EXPECT_EQ(city->get_scene()->get_light(1)->kind, u32(SceneLight::KIND_DIRECTIONAL));

    // The title camera over MainMenu1 turns back 0.1 rad in a second at
    // speed 1 and not at all at speed 0.
    const u32 saved_elapsed = sys.elapsed_ms;
    const i16 saved_speed = sys.speed;
    sys.elapsed_ms = 1000;
    sys.speed = 1;
    const float before = city_view.view->camera.heading;
    main_menu.process();
    EXPECT_NEAR(city_view.view->camera.heading, before - 0.1f, 1e-4f);
    EXPECT_EQ(city_view.view->camera.target.x, 4300.0f);
    sys.speed = 0;
    const float turned = city_view.view->camera.heading;
    main_menu.process();
    EXPECT_EQ(city_view.view->camera.heading, turned);
    sys.elapsed_ms = saved_elapsed;
    sys.speed = saved_speed;

    load_progress.end();
    load_progress.begin(LOADING_TYPE_QUIT);
    pop_rank.add_recipe(1);  // a contest entry of the game being left
    // The options menu and a dialogue still up go as the views close their panels.
    option_menu.open();
    option_menu.show();
    ASSERT_TRUE(option_menu.visible);
    ASSERT_GT(dialog_system.add_entry(0, "Left behind", 10, 10, 200, 80), 0);
    game.clear_world();
    EXPECT_FALSE(option_menu.visible);
    EXPECT_EQ(dialog_system.count(), 0);
    const i16 after_one_clear = load_progress.count;
    EXPECT_EQ(pop_rank.recipe_count, 0);
    EXPECT_EQ(after_one_clear, 45);
    EXPECT_EQ(load_progress.clear_count, 1);
    EXPECT_EQ(game.world_ready, 0);
    EXPECT_EQ(game.win_goal_count, 0);
    EXPECT_EQ(game.deadline_day, 0);
    // The title city went with the world, and the view draws nothing of it.
    EXPECT_EQ(city_array.count(), 0);
    EXPECT_EQ(city_view.entered, 0);
    EXPECT_EQ(city_view.view->scene, nullptr);
    game.clear_world();
    EXPECT_EQ(load_progress.count, after_one_clear);

    game.release_resources();
    game.deinit();
    EXPECT_EQ(game.resources_loaded, 0);
    EXPECT_FALSE(main_menu.opened);

    // Emptied tables keep one grow step of their arrays until the program
    // ends, so the heap is compared with itself: a second start and release
    // must leave it exactly as the first did.
    texture_manager.purge(0);
    const i32 after_first = mem.block_count();
    game.init();
    game.load_resources();
    game.new_game();
    game_hooks.enter_mode(GAME_MODE_CITY);
    game.clear_world();
    game.release_resources();
    game.deinit();
    load_progress.type = 0;
    texture_manager.purge(0);
    EXPECT_EQ(mem.block_count(), after_first) << "blocks of the game's resources outlived their release";
}

TEST_F(TitleStartTest, TheTitleCityDecorStandsInTheMapsGroupsAsWorldActors) {
    misc.set_random_seed(2024);
    game.init();
    game.load_resources();
    game.new_game();
    game_hooks.enter_mode(GAME_MODE_CITY);
    City* city = city_view.current_city();
    ASSERT_NE(city, nullptr);
    Scene* scene = city->get_scene();
    ASSERT_NE(scene, nullptr);

    // Every decor of the title map has its actor, placed where the decor
    // stands, in one of the map's own groups and not on the scene's flat list.
    const i32 decors = city->list_count(City::DECORS);
    ASSERT_EQ(decors, 14);
    i32 trees = 0, unscaled = 0;
    for (i32 n = 1; n <= decors; ++n) {
        Decor* decor = decor_array.get(city->list_id(City::DECORS, n));
        ASSERT_NE(decor, nullptr);
        Actor* actor = CityView::world_actor(decor->actor_index);
        ASSERT_NE(actor, nullptr) << decor->info->name;
        EXPECT_EQ(actor->owner, decor);
        EXPECT_EQ(decor->kind, OWNER_DECOR);
        ASSERT_NE(actor->group, nullptr) << decor->info->name;
        EXPECT_EQ(actor->group->scene, scene);
        EXPECT_EQ(CityView::find_map_group(city, actor->get_position()), actor->group);
        // The mesh hangs under the actor's placement, building meshes too.
        ASSERT_GE(actor->mesh->node_count, 1) << decor->info->name;
        actor->mesh->nodes[0].update_world(1);
        EXPECT_FLOAT_EQ(actor->mesh->nodes[0].world._41, decor->x) << decor->info->name;
        EXPECT_FLOAT_EQ(actor->mesh->nodes[0].world._42, decor->y) << decor->info->name;
        // A map object without a scale is drawn at its model's size.
        EXPECT_FLOAT_EQ(actor->scale, decor->decor_scale != 0.0f ? decor->decor_scale : 1.0f);
        unscaled += decor->decor_scale == 0.0f;
        EXPECT_EQ(actor->shadow_level, 10);
        const bool tree = std::strcmp(decor->info->name, "TREE") == 0;
        trees += tree;
        EXPECT_EQ(actor->shadow_style, tree ? 0 : 10) << decor->info->name;
    }
    EXPECT_EQ(trees, 5);
    EXPECT_EQ(unscaled, 12);
    EXPECT_EQ(scene->actor_count(), 0);

    // A lost decor actor comes back with the per-frame pass only in the
    // decor editing modes; outside them decor actors are made with the scene.
    Decor* first = decor_array.get(city->list_id(City::DECORS, 1));
    CityView::delete_actor(CityView::world_actor(first->actor_index));
    EXPECT_EQ(first->actor_index, 0);
    city_view.prepare_scene();
    EXPECT_EQ(first->actor_index, 0);
    city_view.set_mode(CITY_MODE_DECOR);
    city_view.prepare_scene();
    Actor* again = CityView::world_actor(first->actor_index);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->owner, first);
    city_view.set_mode(CITY_MODE_SELECT);

    // Drawn at night the decor glows, by day it does not (for a model that
    // has the glow switches; the sample models have none).
    again->def->model->mesh->flags_b |= Plane::FLAG_B_GLOW | Plane::FLAG_B_LIGHT_MAP;
    const float saved_minute = game_clock.minute;
    game_clock.minute = 1260.0f;
    first->update_night_light();
    EXPECT_EQ(again->brightness_on, 1);
    EXPECT_EQ(again->brightness, 127);
    EXPECT_EQ(again->alpha, 127);
    game_clock.minute = 720.0f;
    first->update_night_light();
    EXPECT_EQ(again->brightness_on, 0);
    EXPECT_EQ(again->alpha_on, 0);
    game_clock.minute = saved_minute;

    // Clearing the world takes every decor's actor with it.
    load_progress.end();
    load_progress.begin(LOADING_TYPE_QUIT);
    game.clear_world();
    for (i32 k = 1; k <= BaseView::actors->count(); ++k) EXPECT_EQ(BaseView::actors->get(k), nullptr) << k;
    game.release_resources();
    game.deinit();
    load_progress.type = 0;
}

}  // namespace
