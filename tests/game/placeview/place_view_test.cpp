// The place view on places made in the test: its view modes and depth
// range, entering and leaving game mode 4 (the scene's lights, the place
// cleared for its script), the skip keys of the intro, and the operations
// place scripts call (cells by name, compass letters, lights by kind, areas,
// sub-places and script names).
#include "game/placeview/place_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/app/sys.h"
#include "engine/app/tick_hooks.h"
#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "game/flow/game_hooks.h"
#include "game/city/curve.h"
#include "game/cityview/cam_man.h"
#include "game/res/place_names.h"
#include "game/interior/place.h"
#include "game/interior/rect_list.h"
#include "engine/base/game_set.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/scene/plane.h"
#include "game/units/unit_array.h"
#include "game/units/unit_order.h"
#include "game/units/unit_player.h"
#include "interface/frontend/option_menu.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

class PlaceViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_max_area = Place::max_area;
        Place::max_area = 4;
        saved_display = current_display_mode;
        current_display_mode = *get_display_mode(0);
        BaseView::create_actor_list();
        place_view.init();
        place = new_place();
        place_view.enter_floor(i16(place->id));
    }
    void TearDown() override {
        place_view.current_place = 0;
        place_view.view_mode = place_view.previous_view_mode = PlaceView::MODE_PLAY;
        place_view.deinit();
        floor_array.deinit();
        unit_array.clear();
        BaseView::destroy_actor_list();
        current_display_mode = saved_display;
        Place::max_area = saved_max_area;
    }

    static Place* new_place() {
        Place* p = mem_new<Place>();
        floor_array.add(p);
        EXPECT_TRUE(p->init(1, 20, 20));
        return p;
    }

    Place* place = nullptr;
    DisplayMode saved_display{};
    i8 saved_max_area = 0;
};

TEST_F(PlaceViewTest, ModeChangesBetweenPlayAndEditResetTheDepthRange) {
    const struct {
        i8 from, to;
        bool resets;
    } cases[] = {{0, 2, false}, {4, 17, false}, {2, 3, true}, {24, 1, true}};
    for (const auto& c : cases) {
        place_view.view_mode = c.from;
        place_view.view->set_depth_params(PlaceView::kNear, PlaceView::kFar, PlaceView::kFar);
        place_view.set_mode(c.to);
        EXPECT_EQ(place_view.view_mode, c.to);
        EXPECT_EQ(place_view.previous_view_mode, c.from);
        EXPECT_FLOAT_EQ(place_view.view->far_perspective, c.resets ? PlaceView::kModeChangeFar : PlaceView::kFar)
            << int(c.from) << " to " << int(c.to);
    }
    // The same mode again changes nothing, the previous mode included.
    place_view.set_mode(1);
    EXPECT_EQ(place_view.previous_view_mode, 24);
}

TEST_F(PlaceViewTest, TheQueriesFollowTheShownPlace) {
    EXPECT_EQ(place_view.get_current_place(), place);
    EXPECT_EQ(place_view.scene(), place->scene);
    EXPECT_EQ(place_view.view->scene, place->scene);
    EXPECT_EQ(place_view.room_group(0), place->scene->get_group(1));
    CameraParams camera{};
    camera.heading = 4.0f;
    camera.pitch = -3.5f;
    camera.roll = 1.0f;
    place_view.clamp_camera(&camera);
    EXPECT_NEAR(camera.heading, 4.0f - 6.2831853f, 1e-5);
    EXPECT_NEAR(camera.pitch, -3.5f + 6.2831853f, 1e-5);
    EXPECT_EQ(camera.roll, 0.0f);
    EXPECT_FLOAT_EQ(camera.zoom, 0.8f);
    place_view.current_place = 0;
    EXPECT_EQ(place_view.get_current_place(), nullptr);
    EXPECT_EQ(place_view.scene(), nullptr);
    EXPECT_EQ(place_view.floor(), nullptr);
    EXPECT_EQ(place_view.room_group(0), nullptr);
    EXPECT_EQ(place_view.enter_place_by_name("Nowhere"), 0);
}

TEST_F(PlaceViewTest, EnteringAgainClearsThePlaceAndLightsItOnce) {
    place->set_cells(5, 5, 6, 6, Floor::STAGE);
    option_menu.save_enabled = 0;
    place_view.leave();  // as the world's clearing does, without an enter
    EXPECT_EQ(option_menu.save_enabled, 0);
    option_menu.save_enabled = 1;
    place_view.enter();
    EXPECT_EQ(option_menu.save_enabled, 0) << "no game is saved from a place";
    place_view.leave();
    EXPECT_EQ(option_menu.save_enabled, 1);
    place_view.enter();
    // Leaving cleared the place (and every light of its scene); entering
    // added the one directional light.
    EXPECT_EQ(place->cell_type(5, 5), Floor::OPEN);
    EXPECT_EQ(place->reset, 1);
    ASSERT_EQ(place->scene->light_count(), 1);
    EXPECT_EQ(place->scene->get_light(0)->kind, u32(SceneLight::KIND_DIRECTIONAL));
    EXPECT_FLOAT_EQ(place->scene->get_light(0)->pitch, 1.0f);
    EXPECT_EQ(place_view.settle_ticks, PlaceView::kSettleTicks);
    // Leaving from an edit mode keeps the edit group; from walk, play.
    for (const auto& [from, to] : {std::pair<i8, i8>{17, 3}, {1, 0}, {2, 2}}) {
        place_view.view_mode = from;
        place_view.leave();
        EXPECT_EQ(place_view.view_mode, to) << int(from);
    }
    place_view.leave();
}

TEST_F(PlaceViewTest, ScriptsSetCellsByTypeName) {
    EXPECT_TRUE(place_view.set_floor_loc(3, 3, 3, 3, "stage"));
    EXPECT_TRUE(place_view.set_floor_loc(5, 5, 7, 6, "Wall_Not_Share"));
    EXPECT_FALSE(place_view.set_floor_loc(1, 1, 1, 1, "LAVA"));
    EXPECT_EQ(place->cell_type(3, 3), Floor::STAGE);
    EXPECT_EQ(place->cell_type(7, 6), Floor::WALL_NOT_SHARE);
    EXPECT_EQ(place->cell_type(8, 6), Floor::OPEN);
    EXPECT_EQ(place->cell_type(1, 1), Floor::OPEN);
}

TEST_F(PlaceViewTest, CompassLettersGiveDirectionsAndOthersNothing) {
    const struct {
        const char* compass;
        i32 direction;
    } cases[] = {{"N", 0}, {"East", 2}, {"S", 4}, {"West", 6}, {"north", -1}, {"", -1}, {nullptr, -1}};
    for (const auto& c : cases) EXPECT_EQ(PlaceView::compass_direction(c.compass), c.direction) << c.compass;
    EXPECT_EQ(place_view.add_item("Sofa", "north", 3, 3), 0);
    EXPECT_EQ(place_view.add_set("Table set", "x", 3, 3), 0);
}

TEST_F(PlaceViewTest, LightsTakeTheirKindByName) {
    const D3DVECTOR at{100, 200, 50}, colour{255, 128, 0};
    SceneLight* spot = place_view.add_light("spot", at, 0.5f, 0.25f, 300, 0.75f, colour);
    SceneLight* sun = place_view.add_light("Sun", at, 0, 0, 0, 1, colour);
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->kind, u32(SceneLight::KIND_SPOT));
    EXPECT_EQ(sun->kind, 0u);
    EXPECT_FLOAT_EQ(spot->range, 300);
    EXPECT_EQ(spot->color.r, 255);
    EXPECT_EQ(spot->color.g, 128);
    EXPECT_EQ(spot->color.b, 0);
    place_view.del_light(spot);
    place_view.del_light(sun);
    EXPECT_EQ(place_view.room_group(0)->get_light(0), nullptr);
}

TEST_F(PlaceViewTest, AUnitIsInAnAreaWhenItsTwoByTwoCellsAre) {
    place_view.add_area(2, 10, 10, 10, 10);
    const float x = 10 * 16 + 3, y = 10 * 16 + 15;  // in cell (10, 10)
    EXPECT_EQ(place_view.point_is_in_area(x, y, 2), 0);
    place_view.add_area(2, 10, 10, 11, 11);
    EXPECT_EQ(place_view.point_is_in_area(x, y, 2), 1);
    place_view.del_area(2, 11, 11, 11, 11);
    EXPECT_EQ(place_view.point_is_in_area(x, y, 2), 0);
    EXPECT_EQ(place_view.point_is_in_area(x, y, 3), 0);
    EXPECT_EQ(place_view.point_is_in_area(x, y, 9), 0);
}

TEST_F(PlaceViewTest, SubPlacesAreEnteredAndLeftForTheirParent) {
    const i32 sub_id = place_view.create_subplace();
    ASSERT_NE(sub_id, 0);
    place->player_unit = 33;
    EXPECT_TRUE(place_view.append_script_name("Kitchen", sub_id));
    EXPECT_STREQ(place_of(sub_id)->script_name, "Kitchen.TXT");
    place_view.goto_subplace(sub_id);
    EXPECT_EQ(place_view.current_place, sub_id);
    // The parent still has its avatar, so going back returns it.
    EXPECT_EQ(place_view.goto_subplace(-1), 33);
    EXPECT_EQ(place_view.get_current_place(), place);
    EXPECT_EQ(place_view.goto_subplace(999), 0);
    EXPECT_EQ(place_view.get_current_place(), place);

    // A name that would pass 260 characters is refused.
    const std::string long_name(Place::kScriptNameMax - 4, 'a');
    EXPECT_TRUE(place_view.append_script_name(long_name.c_str(), 0));
    EXPECT_FALSE(place_view.append_script_name("b", 0));
    EXPECT_EQ(std::string(place->script_name), long_name + ".TXT");
}

TEST_F(PlaceViewTest, StoryCharactersStandAndTheAvatarFollowsThePlayerIntoASubPlace) {
    // A character of one unique model, and one of a head on a body.
    const i16 cook = place_view.add_unit_by_models(3, 7, 0, 4, 4, 2, "", "Cook");
    const i16 waiter = place_view.add_unit_by_models(3, 5, 6, 8, 4, 6, nullptr, "Waiter");
    Unit* c = unit_array.get(cook);
    Unit* w = unit_array.get(waiter);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(c->unit_type, UNIT_PLAYER_UNIQUE);
    EXPECT_EQ(i32{c->look.unique_model}, 7);
    EXPECT_EQ(w->unit_type, UNIT_PLAYER);
    EXPECT_EQ(i32{w->look.head_model}, 5);
    EXPECT_EQ(i32{w->look.body_model}, 6);
    EXPECT_EQ(c->facing.get_direction(), 2);
    EXPECT_EQ(i32{c->order.id}, ORDER_STOP);
    EXPECT_STREQ(c->as_player()->display_name, "Cook");
    EXPECT_EQ(place->units.count, 2);

    // The avatar is a copy that remembers its source; a second one replaces it.
    const i16 first = place_view.create_player_unit(cook, 6, 10, 4, "Hero");
    ASSERT_NE(first, 0);
    const i16 avatar = place_view.create_player_unit(waiter, 6, 10, 4, "Hero");
    ASSERT_NE(avatar, 0);
    EXPECT_EQ(place->player_unit, avatar);
    EXPECT_EQ(place->units.count, 3) << "the first avatar went";
    UnitPlayer* hero = unit_array.get(avatar)->as_player();
    EXPECT_EQ(hero->represented_unit, waiter);
    EXPECT_EQ(i32{hero->look.head_model}, 5) << "a head on a body passes on both";
    EXPECT_EQ(i32{hero->look.body_model}, 6);
    EXPECT_EQ(hero->cell_x(), 6);
    EXPECT_STREQ(hero->display_name, "Hero");
    EXPECT_EQ(place_view.copy_unit(999, 1, 1, 0, "Nobody"), 0);

    // Area tests by the unit's cells.
    place_view.add_area(1, 6, 10, 7, 11);
    EXPECT_EQ(place_view.unit_is_in_area(avatar, 1), 1);
    EXPECT_EQ(place_view.unit_is_in_area(cook, 1), 0);
    EXPECT_EQ(place_view.unit_is_in_area(999, 1), 0);

    // Into a sub-place: a new avatar like the one left behind, at the start
    // cell and facing of the sub-place's name record.
    TempDir dir;
    ScopedCwd cwd{dir.path()};
    datagen::write_set(dir.file("RESOURCE/STD.SET"), "STD", "Standard game",
                       {{"PLACNAME",
                         datagen::parse_dbf_columns(datagen::kPlaceNameColumns),
                         {{"Cellar", "The cellar", "", "12", "9", "6"}}}});
    game_set.init();
    game_set.open_set(game_set.find_set("STD"));
    place_name_res.init();
    const i32 sub_id = place_view.create_subplace();
    place_of(sub_id)->place_name = 1;
    const i32 below = place_view.goto_subplace(sub_id);
    ASSERT_NE(below, 0);
    EXPECT_NE(below, avatar);
    const UnitPlayer* there = unit_array.get(below)->as_player();
    EXPECT_EQ(there->get_floor(), place_of(sub_id));
    EXPECT_EQ(there->cell_x(), 12);
    EXPECT_EQ(there->cell_y(), 9);
    EXPECT_EQ(there->facing.get_direction(), 6);
    EXPECT_EQ(i32{there->look.body_model}, 6);
    EXPECT_STREQ(there->display_name, "Hero");
    EXPECT_EQ(place_view.goto_subplace(-1), avatar) << "the parent keeps its avatar";
    place_name_res.free();
    game_set.deinit();
}

TEST_F(PlaceViewTest, OutsideACinematicAClickLeavesNothing) {
    place_name_res.count = 0;  // no PLACNAME table: no place is the intro
    EXPECT_FALSE(place_view.is_intro());
    place_view.enter();
    // Outside a cinematic only Escape counts, and it opens the option menu
    // (not drawn here); a click does nothing.
    place_view.settle_ticks = 0;
    place_view.skip_or_menu(0, true);
    EXPECT_EQ(place_view.get_current_place(), place);
    place_view.leave();
}

// A camera along a straight curve in "reverse" starts at the curve's end
// point and ends at its start, looking back along it; its timing is the
// camera manager's eased move of the given length.
TEST_F(PlaceViewTest, TheReverseCurveCameraRunsFromTheEndToTheStart) {
    const D3DVECTOR a{0, 0, 100}, b{1000, 0, 100};
    const i32 curve = place_view.add_curve_straight(a, b);
    ASSERT_NE(curve, 0);
    EXPECT_EQ(place->curves.count, 1);
    place_view.follow_curve(curve, 2000, 0.2f, 0.2f, "REVERSE", 1);
    EXPECT_EQ(place_view.curve_mode, PlaceView::CURVE_REVERSE);
    EXPECT_EQ(place_view.cam_man->duration, 2000);
    EXPECT_EQ(place_view.cam_man->profile, CamMan::PROFILE_EASED);
    const struct {
        float progress;
        float eye_x;
    } cases[] = {{0.0f, 1000.0f}, {0.5f, 500.0f}, {1.0f, 0.0f}};
    for (const auto& c : cases) {
        CameraParams camera{};
        camera.zoom = 0.8f;
        PlaceView::curve_camera(&camera, place_view.cam_man, &camera, c.progress, &place_view.curve_move);
        // The eye stands one unit behind the target, which looks down -x.
        EXPECT_NEAR(camera.target.x, c.eye_x - 1.0f, 1e-3) << c.progress;
        EXPECT_NEAR(camera.distance, 1.0f, 1e-4);
        EXPECT_NEAR(std::fabs(camera.heading), 3.1415927f, 1e-4);
        EXPECT_FLOAT_EQ(camera.zoom, 0.8f);
    }
    place_view.follow_curve(curve, 100, 0, 0, "sideways", 1);
    EXPECT_EQ(place_view.curve_mode, PlaceView::CURVE_REVERSE) << "an unknown mode keeps the last one";

    // In the unit mode the eye runs along the curve looking at the unit's
    // body; a unit without one leaves the camera alone.
    const i16 unit_id = place_view.add_unit_by_models(3, 7, 0, 4, 4, 0, "", "Watched");
    ASSERT_NE(unit_id, 0);
    ActorDef* model = new ActorDef;
    model->reset();
    Plane* mesh = mem_new<Plane>(1, 0);
    mesh->alloc(3, 1, 1, 1);
    mesh->set_triangle(0, 0, 0, 1, 2);
    const float sphere[4] = {0, 0, 0, 10};
    model->attach_model(mesh, sphere);
    Actor* body = place_view.add_actor(model, 0, nullptr);
    body->set_position_xyz(300, 40, 20);
    place_view.follow_curve(curve, 1000, 0, 0, "unit", unit_id);
    EXPECT_EQ(place_view.curve_mode, PlaceView::CURVE_UNIT);
    CameraParams untouched{};
    PlaceView::curve_camera(&untouched, place_view.cam_man, &untouched, 0.5f, &place_view.curve_move);
    EXPECT_EQ(untouched.distance, 0.0f) << "no body yet";
    unit_array.get(unit_id)->actor_id = body->list_index;
    CameraParams camera{};
    PlaceView::curve_camera(&camera, place_view.cam_man, &camera, 0.5f, &place_view.curve_move);
    float point[4];
    body->get_world_point(point, true);
    EXPECT_NEAR(camera.target.x, point[0], 1e-3);
    EXPECT_NEAR(camera.target.y, point[1], 1e-3);
    EXPECT_NEAR(camera.target.z, point[2], 1e-3);
    EXPECT_NEAR(camera.distance, std::hypot(500.0f - point[0], point[1], 100.0f - point[2]), 1e-2)
        << "seen from the curve's middle";
    unit_array.get(unit_id)->actor_id = 0;
    place_view.delete_actor(body);
    model->destroy();
    delete model;
    place_view.del_curve(curve);
    EXPECT_EQ(place->curves.count, 0);
    place_view.curve_mode = PlaceView::CURVE_NORMAL;
}

}  // namespace
