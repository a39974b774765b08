// The city view in a city of the test set: its start from the game-play
// table, the clip distances of the mode families, entering and leaving, and
// the clamp that keeps the camera inside the city and its limits, with the
// mouse steps that pass through it.
#include "engine/base/mem.h"
#include "game/cityview/city_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/device/display_mode.h"
#include "engine/fx/particle_manager.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/fx/light_sys.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "game/city/city_map.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/view_control.h"
#include "platform/clock.h"
#include "platform/input_feed.h"
#include "tests/game/city/city_fixture.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegrees = kPi / 180.0f;

// The keys the cities read, and the city view's own.
constexpr char kGamePlay[] =
    "{CITY}\n[RENTINX]80\n"
    "{GAMEPLAY}\n[MCOUNTER]3\n"
    "{DEMAND}\n[AVEORAT]50\n[MULTIEF]10\n[MAXADDDE]20\n"
    "{BUILDING}\n[LACOCON1]0.5\n[LACOCON2]1\n[AVLACORG]1\n[ACLACOCO]2\n"
    "{LANDCOST}\n[perUnit]100\n"
    "{BUILCOST}\n[perUnit1]1000\n[perUnit2]400\n[VIEWMULT]10\n"
    "{MAINTAIN}\n[MAINCON1]3\n"
    "{MOUSELIM}\n[scoffset]100/200\n[min_vdir]20/15\n[max_vdir]80/85\n[minCamDs]400/800\n"
    "[maxCamDs]2400/6000\n[boundEye]T/F\n[perspfld]1.25\n"
    "{DEF_CAM}\n[def_x]1000\n[def_y]1500\n[def_z]30\n[def_hDir]0.5\n[def_vDir]0.7\n[cam_dist]2000\n"
    "[perspfld]1.25\n"
    "{CITYV_3D}\n[far_clip]9000\n[nearclip]12\n[ear_clip]30000\n[eearclip]40\n"
    "{MOUSEVAR}\n[moveTime]0\n[decelPer]0.5\n[sc-lr-mf]0.01/0.02\n[sc-ed-mf]0.05/0.1\n[sc-lr-mt]0/0\n"
    "[sc-ed-mt]0/0\n[sc-lr-ap]0/0\n[sc-ed-ap]0/0\n[sc-lr-dp]1/1\n[sc-ed-dp]1/1\n[zm-mw-mf]0.5/20\n"
    "[zm-sd-mf]3/4\n[rt-xh-mf]0.005/0.01\n[rt-yv-mf]0.002/0.003\n~";

int window_record;

class CityViewTest : public CityFixture {
protected:
    void SetUp() override {
        CityFixture::SetUp();
        game_play_res.free();
        game_play_res.parse_text(kGamePlay, i32(sizeof kGamePlay - 1));
        reset_city_camera_limits();
        reset_view_control_constants();
        plat::use_virtual_clock(true);
        plat::set_virtual_time(500000);
        saved_display = current_display_mode;
        current_display_mode = *get_display_mode(0);  // 640 x 480
        game_config.camera_speed = 5;
        BaseView::create_actor_list();
        city_view.init();
        city_id = add_test_city(40, 30);  // 10240 x 7680 units
        city_view.change_city(i16(city_id));
    }
    void TearDown() override {
        city_view.deinit();
        city_view.city_index = 0;
        city_view.mode = 0;
        BaseView::destroy_actor_list();
        current_display_mode = saved_display;
        plat::use_virtual_clock(false);
        CityFixture::TearDown();
    }
    CameraParams camera() const {
        CameraParams c;
        city_view.view->get_camera(&c);
        return c;
    }
    CameraParams clamped(CameraParams c) {
        city_view.clamp_camera(&c);
        return c;
    }

    i32 city_id = 0;
    DisplayMode saved_display{};
};

TEST_F(CityViewTest, StartsWithTheDefaultCameraAndClipDistances) {
    const CameraParams c = camera();
    EXPECT_EQ(c.target.x, 1000.0f);
    EXPECT_EQ(c.target.y, 1500.0f);
    EXPECT_EQ(c.target.z, 30.0f);
    EXPECT_FLOAT_EQ(c.heading, 0.5f);
    EXPECT_FLOAT_EQ(c.pitch, 0.7f);
    EXPECT_EQ(c.distance, 2000.0f);
    EXPECT_FLOAT_EQ(c.zoom, 1.25f);
    EXPECT_EQ(c.ortho_scale, 1.0f);
    EXPECT_EQ(city_view.view->near_clip, 12.0f);
    EXPECT_EQ(city_view.view->far_perspective, 9000.0f);
    EXPECT_EQ(city_view.input_enabled, 1);
    EXPECT_EQ(city_view.wall_display, 2);
    EXPECT_EQ(city_view.current_city(), city(city_id));

    // The editing modes see further and start nearer; the others come back.
    city_view.set_mode(12);
    EXPECT_EQ(city_view.view->near_clip, 40.0f);
    EXPECT_EQ(city_view.view->far_perspective, 30000.0f);
    city_view.set_mode(15);
    EXPECT_EQ(city_view.previous_mode, 12);
    city_view.set_mode(3);
    EXPECT_EQ(city_view.view->near_clip, 12.0f);
    EXPECT_EQ(city_view.view->far_perspective, 9000.0f);
}

TEST_F(CityViewTest, EnteringOnceAndLeavingToTheModesFamilyBase) {
    city_view.enter();
    const u32 first_entry = city_view.entry_time;
    plat::set_virtual_time(600000);
    city_view.enter();
    EXPECT_EQ(city_view.entry_time, first_entry) << "a second entry does nothing";

    struct Case {
        i8 from, to;
    } cases[] = {{14, 10}, {5, 1}, {0, 0}, {9, 1}, {25, 10}};
    for (const Case& c : cases) {
        city_view.enter();
        city_view.set_mode(c.from);
        city_view.leave(false, false);
        EXPECT_EQ(city_view.mode, c.to) << int(c.from);
        EXPECT_EQ(city_view.entered, 0);
    }
    // Entering lights the city's scene from its map's day table; leaving
    // takes the lights away again.
    city_view.enter();
    Scene* scene = city_view.current_scene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->light_count(), 2);
    EXPECT_EQ(light_sys.scene_light(1), scene->get_light(1));
    EXPECT_EQ(scene->get_light(1)->kind, u32(SceneLight::KIND_DIRECTIONAL));
    EXPECT_EQ(scene->get_light(1)->color.r, 200);
    EXPECT_STREQ(light_sys.sky_model(), "none");
    EXPECT_EQ(scene->sky_mesh, nullptr);
    city_view.leave(false, false);
    EXPECT_EQ(scene->light_count(), 0);
    EXPECT_EQ(light_sys.common_set_count(), 0);

    // Without an entry, leaving does nothing unless forced.
    city_view.set_mode(14);
    city_view.leave(false, false);
    EXPECT_EQ(city_view.mode, 14);
    city_view.leave(true, false);
    EXPECT_EQ(city_view.mode, 10);
}

TEST_F(CityViewTest, AStepRunsTheParticleEffectsThroughItsView) {
    ParticleEmitter smoke;
    smoke.init();
    ASSERT_TRUE(smoke.compile(
        "ParticleSystem \"s\" 1.00 { EventSequence \"xax\" { LIFETIME = 5 EMITRATE = 100 NUMPARTICLES = 10 } }"));
    sys.game_time_ms = 1000;
    sys.tick_game_time_ms = 50;
    const i32 h =
        particle_manager.spawn(nullptr, &smoke, D3DVECTOR{0, 0, 0}, D3DVECTOR{1000, 1500, 30}, 1, 0.0f, 0, 0, nullptr);
    city_view.step();
    const ParticleInstance* fx = particle_manager.instance(h);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->last_run, 1000u);
    EXPECT_GT(fx->emitter.live_count(), 0);
    particle_manager.delete_all();
    sys.game_time_ms = 0;
    sys.tick_game_time_ms = 0;
}

TEST_F(CityViewTest, TheClampKeepsTheCameraInsideTheCityAndItsLimits) {
    CameraParams c = camera();
    c.target = D3DVECTOR{-1000.0f, 20000.0f, 500.0f};
    c.pitch = 3.5f;  // wraps to about -2.78, below the lowest pitch
    c.heading = 7.0f;
    c.distance = 100000.0f;
    c.roll = 0.3f;
    const CameraParams k = clamped(c);
    // Outdoors: the second values and the bound planes 200 units outside the grid.
    EXPECT_NEAR(k.target.x, -200.0f, 0.01f);
    EXPECT_NEAR(k.target.y, 30 * 256 + 200.0f, 0.01f);
    EXPECT_EQ(k.target.z, 0.0f);
    EXPECT_NEAR(k.pitch, 15 * kDegrees, 1e-5f);
    EXPECT_NEAR(k.heading, 7.0f - 2 * kPi, 1e-5f);
    EXPECT_EQ(k.distance, 6000.0f);
    EXPECT_EQ(k.roll, 0.0f);
    EXPECT_FLOAT_EQ(k.zoom, 1.25f);
    EXPECT_FLOAT_EQ(k.ortho_scale, 1.25f);
    c.distance = 10.0f;
    EXPECT_EQ(clamped(c).distance, 800.0f);

    // In an editing mode only the angles are brought into range; back in
    // mode 0 the next clamp pulls the camera in again.
    city_view.set_mode(12);
    const CameraParams free = clamped(c);
    EXPECT_EQ(free.target.x, -1000.0f);
    EXPECT_EQ(free.distance, 10.0f);
    city_view.set_mode(0);
    EXPECT_NEAR(clamped(free).target.x, -200.0f, 0.01f);

    // Without a city nothing is clamped.
    city_view.city_index = 0;
    EXPECT_EQ(clamped(c).target.x, -1000.0f);
}

TEST_F(CityViewTest, TheWheelZoomsWithinTheLimitsAndTheResetCameraIsClamped) {
    plat::reset_input();
    input_device.display_mode = &current_display_mode;
    input_device.init(nullptr, reinterpret_cast<HWND>(&window_record));
    input_device.reset_modifiers();
    input_device.left = input_device.right = 0;
    input_device.x = 320;
    input_device.y = 240;
    // Two quiet ticks: a wheel turn of an earlier test must not count as the
    // previous tick's, which would make this turn a reversal.
    input_device.end_tick_deltas();
    input_device.end_tick_deltas();
    city_view.reset_camera(true);
    EXPECT_EQ(camera().target.z, 0.0f) << "the default camera passes the clamp";
    plat::feed_mouse_wheel(-5, 500000);  // towards the player: 5 x 120 x 20 further
    input_device.poll();
    view_zoom(&city_view);
    EXPECT_EQ(city_view.cam_man->to.distance, 6000.0f);
    input_device.end_tick_deltas();
    input_device.end_tick_deltas();  // a quiet tick: the next turn may reverse
    plat::feed_mouse_wheel(10, 500000);
    input_device.poll();
    view_zoom(&city_view);
    EXPECT_EQ(city_view.cam_man->to.distance, 800.0f);
    input_device.deinit();
    input_device.display_mode = nullptr;
    plat::reset_input();
}

TEST_F(CityViewTest, AStepIntoACityBoxFromOutsideIsRefused) {
    CameraParams c = camera();
    c.target = D3DVECTOR{3000.0f, 3000.0f, 0.0f};
    c.heading = 0.0f;
    c.pitch = 0.5f;
    c.distance = 2000.0f;
    city_view.view->set_camera(&c);
    city_view.cam_man->to = CameraParams{};
    CameraEyeTarget eye;
    eye.from_params(c);
    // A box just ahead of the eye (+x), which a scroll to the right along
    // +x would put the eye into.
    const Box3 box{{eye.eye.x + 50.0f, eye.eye.y - 500.0f, 0.0f}, {eye.eye.x + 1000.0f, eye.eye.y + 500.0f, 5000.0f}};
    city_box_array.add(city_id, box);

    plat::reset_input();
    input_device.display_mode = &current_display_mode;
    input_device.init(nullptr, reinterpret_cast<HWND>(&window_record));
    input_device.reset_modifiers();
    input_device.left = input_device.right = 0;
    input_device.x = 320;
    input_device.y = 0;  // the top edge: forward, along the heading (+x)
    scroll_start_time = 0;
    view_scroll(&city_view, true);
    EXPECT_EQ(city_view.cam_man->progress, 1.0f) << "the eye would enter the box";

    // Once the eye is inside a box, any step is taken.
    c.target.x += 300.0f;
    city_view.view->set_camera(&c);
    view_scroll(&city_view, true);
    EXPECT_LT(city_view.cam_man->progress, 1.0f);
    input_device.deinit();
    input_device.display_mode = nullptr;
    plat::reset_input();
}

}  // namespace

namespace {

// The city's scene is one the test owns, put in place of its city map's
// scene: the sectors' groups are not needed to choose groups.
class CityGroupsTest : public CityViewTest {
protected:
    void SetUp() override {
        CityViewTest::SetUp();
        scene.reset();
        scene.init();
        map_scene = city(city_id)->city_map->scene;
        city(city_id)->city_map->scene = &scene;
        city_view.view->set_scene(&scene);
    }
    void TearDown() override {
        city_view.free_city_groups(city(city_id));
        city_view.view->set_scene(nullptr);
        city(city_id)->city_map->scene = map_scene;
        for (ActorDef* def : defs) {
            def->destroy();
            delete def;
        }
        scene.free();
        CityViewTest::TearDown();
    }
    // A world actor whose bounding sphere stands at (x, y, z) with radius r.
    Actor* actor_at(float x, float y, float z, float r) {
        ActorDef* def = new ActorDef;
        def->reset();
        Plane* mesh = mem_new<Plane>(1, 0);
        mesh->alloc(3, 1, 1, 1);
        mesh->set_triangle(0, 0, 0, 1, 2);
        const float sphere[4] = {x, y, z, r};
        def->attach_model(mesh, sphere);
        defs.push_back(def);
        return city_view.add_actor(def, OWNER_NONE, nullptr);
    }
    SceneGroup* join(Actor* actor) {
        SceneGroup* group = city_view.find_actor_group(city(city_id), actor, false);
        if (group) group->add_actor(actor);
        return group;
    }

    Scene scene;
    Scene* map_scene = nullptr;
    std::vector<ActorDef*> defs;
};

TEST_F(CityGroupsTest, ActorsShareAGroupThatHoldsThemOrGrowsLeast) {
    // Terrain under the first cells: the lowest corner sets the group's bottom.
    city(city_id)->cell(1, 1)->height = -40.0f;
    SceneGroup* first = join(actor_at(300, 300, 100, 50));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(city(city_id)->terrain_piece_count, 1);
    EXPECT_EQ(first->bounds.min.x, 250.0f);
    EXPECT_EQ(first->bounds.max.z, 150.0f);
    EXPECT_EQ(first->bounds.min.z, -40.0f);
    // A smaller actor at the same place lies strictly inside: the group holds it.
    EXPECT_EQ(join(actor_at(300, 300, 100, 20)), first);
    EXPECT_EQ(city(city_id)->terrain_piece_count, 1);
    // Within the side limit the group grows to take a neighbour.
    EXPECT_EQ(join(actor_at(2000, 300, 100, 50)), first);
    EXPECT_EQ(first->bounds.max.x, 2050.0f);
    // Past 3635.2 units of side a new group starts.
    SceneGroup* second = join(actor_at(6000, 300, 100, 50));
    EXPECT_NE(second, first);
    EXPECT_EQ(city(city_id)->terrain_piece_count, 2);
    EXPECT_EQ(scene.group_count(), 2);
    // Within reach of both, the group that grows least by its own volume
    // takes it: the long first one, not the small second one.
    EXPECT_EQ(join(actor_at(3500, 300, 100, 10)), first);
    EXPECT_EQ(city(city_id)->terrain_piece_count, 2);
}

TEST_F(CityGroupsTest, AGrowthTieKeepsTheEarlierGroup) {
    SceneGroup* left = join(actor_at(1000, 1000, 100, 100));
    SceneGroup* right = join(actor_at(5000, 1000, 100, 100));
    ASSERT_NE(left, right);
    // Equal boxes on both sides of a point between them: equal growth.
    EXPECT_EQ(join(actor_at(3000, 1000, 100, 100)), left);
}

TEST_F(CityGroupsTest, RefreshingCityGroupsDeletesTheirActorsAndKeepsTheGroups) {
    Actor* a = actor_at(300, 300, 100, 50);
    SceneGroup* group = join(a);
    const i32 slot = a->list_index;
    city_view.refresh_city(0x20);
    EXPECT_EQ(group->oldest_actor, a) << "bit 0x20 has no step";
    city_view.refresh_city(CityView::kRefreshCityGroups);
    EXPECT_EQ(BaseView::actors->get(slot), nullptr);
    EXPECT_EQ(city(city_id)->terrain_piece_count, 0);
    EXPECT_EQ(scene.group_count(), 1) << "a city with the new terrain keeps its emptied groups";
    EXPECT_EQ(group->oldest_actor, nullptr);
}

TEST_F(CityGroupsTest, ACityWithoutTheNewTerrainEndsTheProgram) {
    City* c = city(city_id);
    c->new_terrain_present = 0;
    EXPECT_EXIT(CityView::check_terrain(c), ::testing::ExitedWithCode(254), "Old terrain not supported");
    EXPECT_EXIT(CityView::check_terrain_groups(c), ::testing::ExitedWithCode(254), "OLD TERRAIN FIND");
    c->new_terrain_present = 1;
    CityView::check_terrain(c);
}

}  // namespace
