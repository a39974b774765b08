// The city view in a city of the test set: its start from the game-play
// table, the clip distances of the mode families, entering and leaving, and
// the clamp that keeps the camera inside the city and its limits, with the
// mouse steps that pass through it.
#include "engine/base/mem.h"
#include "game/cityview/city_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/app/tick_hooks.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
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
#include "engine/ui2d/popup_window.h"
#include "engine/ui2d/text_box.h"
#include "game/city/city_map.h"
#include "game/city/walker.h"
#include "game/city/walker_array.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/overlay_mesh.h"
#include "game/cityview/view_control.h"
#include "game/cityview/city_actor_rules.h"
#include "game/flow/game_hooks.h"
#include "game/interior/floor.h"
#include "game/interior/path_finder.h"
#include "game/interior/room.h"
#include "game/roads/car2.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/top_menu_bar.h"
#include "platform/clock.h"
#include "platform/d3dx9math.h"
#include "platform/input_feed.h"
#include "tests/game/cityview/city_view_fixture.h"
#include "tests/game/interior/path_finder_ready.h"
#include "tests/support/heap_allocations.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegrees = kPi / 180.0f;

int window_record;

class CityViewTest : public CityViewFixture {
protected:
    void SetUp() override {
        game_config.camera_speed = 5;
        CityViewFixture::SetUp();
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

TEST_F(CityViewTest, OverlayShapesShareMaterialsAndNeedACurrentCity) {
    Scene* scene = city_view.current_scene();
    ASSERT_NE(scene, nullptr);
    constexpr ColorRGBA kGreen{0, 200, 0, 100};
    // One cell of a floor at its origin.
    city_view.draw_cell_rect(2, 3, 2, 3, kGreen, nullptr, 5.0f);
    Plane* mesh = scene->extra_mesh;
    ASSERT_NE(mesh, nullptr);
    const auto* v = static_cast<const overlay::Vertex*>(mesh->get_vertices(nullptr));
    EXPECT_EQ(v[0].position.x, 32.0f);
    EXPECT_EQ(v[0].position.y, 48.0f);
    EXPECT_EQ(v[3].position.x - v[0].position.x, 16.0f);
    EXPECT_EQ(v[3].position.y - v[0].position.y, 16.0f);
    EXPECT_EQ(v[3].position.z, 5.0f);
    EXPECT_EQ(v[0].colour.g, 200);

    // Through the floor's world matrix.
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 1000.0f, 0.0f, 160.0f);
    city_view.draw_cell_rect(0, 0, 1, 0, kGreen, &moved, 0.0f);
    EXPECT_EQ(v[4].position.x, 1000.0f);
    EXPECT_EQ(v[7].position.x, 1032.0f);
    EXPECT_EQ(v[7].position.z, 160.0f);
    EXPECT_EQ(mesh->material_count, 1);

    const ColorRGBA faces[6] = {{1, 0, 0, 255}, {2, 0, 0, 255}, {3, 0, 0, 255},
                                {4, 0, 0, 255}, {5, 0, 0, 255}, {6, 0, 0, 255}};
    city_view.draw_box(Box3{{0, 0, 0}, {10, 20, 30}}, faces);
    EXPECT_EQ(mesh->material_count, 2);
    EXPECT_EQ(mesh->materials[1].stage_mode, 0x20011);
    EXPECT_EQ(mesh->materials[1].shade_mode, 15);
    EXPECT_EQ(mesh->materials[1].flags, 0x100u);
    EXPECT_EQ(mesh->materials[0].flags, 0x20u);
    // Faces in the order minimum y, maximum x, maximum y, minimum x, top, bottom.
    v = static_cast<const overlay::Vertex*>(mesh->get_vertices(nullptr));
    for (i32 f = 0; f < 6; f++) {
        EXPECT_EQ(v[8 + 4 * f].colour.r, f + 1) << f;
        EXPECT_EQ(v[8 + 4 * f + 3].u, 1.0f) << f;
    }
    EXPECT_EQ(v[8].position.y, 0.0f);
    EXPECT_EQ(v[12].position.x, 10.0f);
    EXPECT_EQ(v[24].position.z, 30.0f);
    EXPECT_EQ(v[28].position.z, 0.0f);

    city_view.draw_flat_rect(0, 0, 100, 50, kGreen, 1.0f);
    EXPECT_EQ(mesh->material_count, 3) << "a rectangle after the box takes a third";
    const D3DVECTOR triangle[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    city_view.draw_triangle(triangle, kGreen);
    EXPECT_EQ(mesh->material_count, 3);
    EXPECT_EQ(mesh->triangle_count, 2 + 2 + 12 + 2 + 1);

    // A turned rectangle keeps its centre and size.
    mesh->clear();
    city_view.draw_rotated_rect(100, 100, 0, 40, 20, 3.14159265f / 2, kGreen);
    v = static_cast<const overlay::Vertex*>(mesh->get_vertices(nullptr));
    EXPECT_NEAR(v[0].position.x, 110.0f, 1e-3f);
    EXPECT_NEAR(v[0].position.y, 80.0f, 1e-3f);
    EXPECT_NEAR(v[3].position.x, 90.0f, 1e-3f);
    EXPECT_NEAR(v[3].position.y, 120.0f, 1e-3f);

    // While the view colours its cells, its quads blend additively.
    for (u8 cells : {0, 1}) {
        city_view.cell_display_mode = cells;
        mesh->clear();
        city_view.add_overlay_quad(0, 0, 16, 16, kGreen, 0.0f, nullptr, 0, 0, 0, 0, nullptr);
        EXPECT_EQ(mesh->materials[0].shade_mode, cells ? 17 : 16);
    }
    city_view.cell_display_mode = 0;

    // The frame empties the overlay after drawing it, keeping its storage.
    city_view.render();
    ASSERT_EQ(scene->extra_mesh, mesh);
    EXPECT_EQ(mesh->triangle_count, 0);

    city_view.forget_city();
    city_view.draw_flat_rect(0, 0, 10, 10, kGreen, 0.0f);
    city_view.draw_box(Box3{{0, 0, 0}, {1, 1, 1}}, faces);
    EXPECT_EQ(mesh->triangle_count, 0);
    EXPECT_EQ(mesh->vertex_count, 0);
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

// The placement cursor's bars: the top bar's strip and the control bar's,
// each only while shown; closing the panels closes the top bar's pop-ups.
TEST_F(CityViewTest, TheBarsCoverTheirStripsAndClosingThePanelsClosesTheTopBarsPopUps) {
    const i32 saved_y = input_device.y;
    const u8 saved_top = top_menu_bar.shown, saved_bottom = bot_menu_bar.shown;
    const i32 h = current_display_mode.height;
    struct Case {
        u8 top_shown, bottom_shown;
        i32 y;
        bool over;
    };
    const Case cases[] = {
        {1, 1, 0, true},
        {1, 1, TopMenuBar::kHeight - 1, true},
        {1, 1, TopMenuBar::kHeight, false},
        {0, 1, 5, false},
        {1, 1, h - 1, true},
        {1, 0, h - 1, false},
        {1, 1, h / 2, false},
    };
    for (const Case& c : cases) {
        top_menu_bar.shown = c.top_shown;
        bot_menu_bar.shown = c.bottom_shown;
        input_device.y = c.y;
        EXPECT_EQ(CityView::mouse_over_bars(), c.over) << "y " << c.y << " top " << int(c.top_shown);
    }
    top_menu_bar.shown = saved_top;
    bot_menu_bar.shown = saved_bottom;
    input_device.y = saved_y;

    top_menu_bar.popup_open = top_menu_bar.city_list_open = top_menu_bar.restaurant_list_open = 1;
    city_view.close_panels(true, true, false);
    EXPECT_EQ(top_menu_bar.popup_open, 0);
    EXPECT_EQ(top_menu_bar.city_list_open, 0);
    EXPECT_EQ(top_menu_bar.restaurant_list_open, 0);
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

// The frame's input pass on the headless device with scripted input: what a
// panel's click lets through to the mode handlers, the keys a text box
// keeps, and a paused game.
class CityFrameTest : public CityViewTest {
protected:
    void SetUp() override {
        CityViewTest::SetUp();
        plat::reset_input();
        input_device.display_mode = &current_display_mode;
        input_device.init(nullptr, reinterpret_cast<HWND>(&window_record));
        input_device.reset_modifiers();
        input_device.left = input_device.right = 0;
        saved_shown = bot_menu_bar.shown;
        bot_menu_bar.shown = 1;
        saved = {sys.game_mode, sys.speed, sys.running};
        std::memcpy(saved_handlers, CityView::mode_handlers, sizeof saved_handlers);
        for (CityView::ModeHandler& h : CityView::mode_handlers)
            h = [](CityView& v) {
                ran_mode = v.mode;
                dispatched = v.in_dispatch;
                panel_took = v.panel_took_input;
            };
        ran_mode = -1;
    }
    void TearDown() override {
        std::memcpy(CityView::mode_handlers, saved_handlers, sizeof saved_handlers);
        bot_menu_bar.shown = saved_shown;
        sys.game_mode = saved.game_mode;
        sys.speed = saved.speed;
        sys.running = saved.running;
        tick_hooks = nullptr;
        text_box_focus = nullptr;
        input_device.deinit();
        input_device.display_mode = nullptr;
        plat::reset_input();
        CityViewTest::TearDown();
    }
    // One tick's event read in as the main loop reads it.
    void next_event() {
        input_device.poll();
        input_device.next_event();
    }
    void click_at(i32 x, i32 y) {
        input_device.x = x;
        input_device.y = y;
        plat::feed_mouse_button(0, true, now);
        next_event();
    }
    void release() {
        plat::feed_mouse_button(0, false, now);
        next_event();
        input_device.end_tick_deltas();
    }

    static inline i8 ran_mode = -1;
    static inline u8 dispatched = 0;
    static inline u8 panel_took = 0;
    CityView::ModeHandler saved_handlers[CITY_MODE_LAST + 1] = {};
    u8 saved_shown = 0;
    struct {
        i8 game_mode;
        i16 speed;
        u8 running;
    } saved{};
    u32 now = 500000;
};

TEST_F(CityFrameTest, APanelsClickReachesOnlyTheRoomDrawingAndAdjustingHandlers) {
    for (i8 m = 0; m <= 9; m++) {
        // A click on the control bar: the bar takes it.
        city_view.mode = m;
        ran_mode = -1;
        click_at(320, 470);
        city_view.process_input();
        const bool reached = m == CITY_MODE_ADD_ROOM || m == CITY_MODE_ADJUST_ROOM;
        EXPECT_EQ(ran_mode, reached ? m : -1) << "mode " << int(m) << " under the bar";
        // The handlers that run there know the bar took the click.
        if (reached) {
            EXPECT_EQ(panel_took, 1) << "mode " << int(m);
        }
        EXPECT_EQ(city_view.panel_took_input, 0);
        release();

        // A click in the scene reaches every mode's handler.
        ran_mode = -1;
        dispatched = 0;
        click_at(320, 200);
        city_view.process_input();
        EXPECT_EQ(ran_mode, m) << "mode " << int(m) << " in the scene";
        EXPECT_EQ(dispatched, 1) << "in dispatch while the handler runs";
        EXPECT_EQ(panel_took, 0) << "mode " << int(m);
        EXPECT_EQ(city_view.in_dispatch, 0);
        release();
    }
    // A message pop-up that is up keeps the click from every panel and mode.
    city_view.mode = CITY_MODE_ADD_ROOM;
    rt_popup_window.open(100, 100, 200, 100, 0, nullptr, 1, 40);
    rt_popup_window.show();
    ran_mode = -1;
    click_at(320, 200);
    city_view.process_input();
    EXPECT_EQ(ran_mode, -1);
    rt_popup_window.close();
    rt_popup_window.hide();
    release();

    // Input switched off ends the pass before the handler.
    city_view.mode = CITY_MODE_ADD_ROOM;
    city_view.input_enabled = 0;
    ran_mode = -1;
    click_at(320, 200);
    city_view.process_input();
    EXPECT_EQ(ran_mode, -1);
    city_view.input_enabled = 1;
    release();
}

TEST_F(CityFrameTest, ATextBoxWithTheFocusKeepsTheShortcutsAway) {
    constexpr int kScancode0 = 39;  // the '0' key: pause
    TextBox2D box;
    for (bool focused : {true, false}) {
        sys.running = 1;
        text_box_focus = focused ? &box : nullptr;
        plat::feed_key(kScancode0, true, now);
        next_event();
        ASSERT_EQ(input_device.event_char, '0');
        city_view.process_input();
        EXPECT_EQ(sys.running, focused ? 1 : 0) << (focused ? "focused" : "free");
        plat::feed_key(kScancode0, false, now);
        next_event();
    }
}

TEST_F(CityFrameTest, APausedGameRunsNoCityStepButTakesInputAndDraws) {
    ParticleEmitter smoke;
    smoke.init();
    ASSERT_TRUE(smoke.compile(
        "ParticleSystem \"s\" 1.00 { EventSequence \"xax\" { LIFETIME = 5 EMITRATE = 100 NUMPARTICLES = 10 } }"));
    const i32 h =
        particle_manager.spawn(nullptr, &smoke, D3DVECTOR{0, 0, 0}, D3DVECTOR{1000, 1500, 30}, 1, 0.0f, 0, 0, nullptr);
    struct CountingHooks : GameHooks {
        void draw_view(i32) override { draws++; }
        i32 draws = 0;
    } hooks;
    tick_hooks = &hooks;
    sys.game_mode = GAME_MODE_CITY;
    city_view.mode = CITY_MODE_SELECT;
    for (i16 speed : {i16(0), i16(1)}) {
        sys.speed = speed;
        sys.game_time_ms = 1000 + u32(speed) * 500;
        sys.tick_game_time_ms = 50;
        ran_mode = -1;
        hooks.draws = 0;
        click_at(320, 200);
        sys.draw_frame();
        hooks.view_input(GAME_MODE_CITY);
        sys.process_frame();
        const ParticleInstance* fx = particle_manager.instance(h);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->last_run != 0u, speed != 0) << "the city step at speed " << speed;
        EXPECT_EQ(ran_mode, CITY_MODE_SELECT) << speed;
        EXPECT_EQ(hooks.draws, 1) << speed;
        release();
    }
    particle_manager.delete_all();
    sys.game_time_ms = 0;
    sys.tick_game_time_ms = 0;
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
    Actor* actor_at(float x, float y, float z, float r, i32 owner_kind = OWNER_NONE, Object* owner = nullptr) {
        ActorDef* def = new ActorDef;
        def->reset();
        Plane* mesh = mem_new<Plane>(1, 0);
        mesh->alloc(3, 1, 1, 1);
        mesh->set_triangle(0, 0, 0, 1, 2);
        const float sphere[4] = {x, y, z, r};
        def->attach_model(mesh, sphere);
        defs.push_back(def);
        return city_view.add_actor(def, owner_kind, owner);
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

// A car or walker brought up to date where it stood, turned as it was, is
// left as it is (its node not marked moved) and given the group the map
// answered; a moved node, another place or turn, or a changed map sets it
// and searches again.
TEST_F(CityGroupsTest, AMovingActorThatStandsAsItWasPlacedKeepsItsNodeAndTheMapsGroup) {
    City* c = city(city_id);
    CityMap* map = c->city_map;
    ASSERT_TRUE(c->has_new_terrain());
    CityMapSector* sector = map->sector(map->add_sectors(1));
    sector->box = {{0, 0, -1000}, {4096, 4096, 1000}};
    const i32 w = sector->add_group(), e = sector->add_group();
    ASSERT_NE(w, 0);
    ASSERT_NE(e, 0);
    SceneGroup* west = sector->group(w);
    SceneGroup* east = sector->group(e);
    west->region = {{0, 0, -100}, {1000, 4096, 100}};
    east->region = {{1001, 0, -100}, {4096, 4096, 100}};
    Actor* actor = actor_at(0, 0, 0, 10);
    const D3DVECTOR at{500, 500, 0};
    auto place = [&](const D3DVECTOR& p, float yaw) {
        actor->pose_due = 0;
        return city_view.place_moving_actor(c, actor, p, yaw);
    };
    auto set_again = [&]() { return actor->pose_due != 0; };

    EXPECT_EQ(place(at, 0.5f), west);
    EXPECT_TRUE(set_again());
    EXPECT_EQ(actor->get_position().x, 500.0f);
    EXPECT_EQ(actor->heading, 0.5f);
    EXPECT_EQ(place(at, 0.5f), west);
    EXPECT_FALSE(set_again()) << "standing as it was placed";

    actor->set_pitch(0.25f);
    const D3DMATRIX tilted = actor->get_node()->local;
    EXPECT_EQ(place(at, 0.5f), west);
    EXPECT_TRUE(set_again()) << "its node was turned since";
    EXPECT_EQ(std::memcmp(&actor->get_node()->local, &tilted, sizeof tilted), 0) << "set as it stood";
    actor->set_pitch(0.0f);
    EXPECT_EQ(place(at, 0.5f), west);
    EXPECT_TRUE(set_again());
    EXPECT_EQ(place(at, 0.5f), west);
    EXPECT_FALSE(set_again());

    EXPECT_EQ(place(D3DVECTOR{2000, 500, 0}, 0.5f), east);
    EXPECT_TRUE(set_again()) << "another place";
    EXPECT_EQ(place(D3DVECTOR{2000, 500, 0}, 1.5f), east);
    EXPECT_TRUE(set_again()) << "another turn";
    EXPECT_EQ(actor->heading, 1.5f);

    // The map changes under a standing actor: the search answers anew.
    EXPECT_EQ(place(at, 1.5f), west);
    EXPECT_TRUE(set_again());
    const i32 inner = sector->add_group();
    ASSERT_NE(inner, 0);
    sector->group(inner)->region = {{400, 400, -100}, {600, 600, 100}};
    sector->remove_group(w);
    EXPECT_EQ(place(at, 1.5f), sector->group(inner - 1));
    EXPECT_TRUE(set_again()) << "the map changed";
    EXPECT_EQ(place(at, 1.5f), sector->group(inner - 1));
    EXPECT_FALSE(set_again());
    map->remove_sector(map->sector_count);
}

// A walker's draw hook follows its walker, but leaves an actor the frame's
// update placed where the walker stands, turned as it is turned (its node not
// marked moved): a walker that moved or turned since, or a node written since,
// is set again.
TEST_F(CityGroupsTest, AWalkersDrawHookLeavesItWhereTheFramesUpdatePlacedIt) {
    City* c = city(city_id);
    Actor* actor = actor_at(0, 0, 0, 10);
    Walker walker;
    walker.position = ObjectPoint{500, 500, 0};
    walker.angle_x = 0.5f;
    auto at = [&] { return D3DVECTOR{walker.position.x, walker.position.y, walker.position.z}; };
    auto hook_sets = [&] {
        actor->pose_due = 0;
        city_view.place_walker_actor(actor, &walker);
        return actor->pose_due != 0;
    };

    EXPECT_TRUE(hook_sets()) << "never placed";
    city_view.place_moving_actor(c, actor, at(), walker.angle_x);
    EXPECT_FALSE(hook_sets()) << "placed where it stands this frame";

    walker.position.x = 510;
    EXPECT_TRUE(hook_sets()) << "moved since";
    EXPECT_EQ(actor->get_position().x, 510.0f);
    city_view.place_moving_actor(c, actor, at(), walker.angle_x);
    EXPECT_FALSE(hook_sets());

    walker.angle_x = 0.75f;
    EXPECT_TRUE(hook_sets()) << "turned since";
    EXPECT_EQ(actor->heading, 0.75f);
    city_view.place_moving_actor(c, actor, at(), walker.angle_x);
    EXPECT_FALSE(hook_sets());

    actor->set_pitch(0.25f);
    EXPECT_TRUE(hook_sets()) << "its node was turned since";
    actor->get_node()->local._41 = 0;
    city_view.place_moving_actor(c, actor, at(), walker.angle_x);
    actor->get_node()->local._41 = 0;
    EXPECT_TRUE(hook_sets()) << "its node was moved since";
    EXPECT_EQ(actor->get_position().x, 510.0f);
}

// While every listed walker keeps the body it owns, the same walkers stand
// listed in the same places and no actor left a list, the walkers' pass visits
// only the due ones (each once over the spread, as the whole pass would);
// a walker added or without a body, the list reordered, a body deleted or a
// body another owns makes the next pass visit all of them again.
TEST_F(CityGroupsTest, TheWalkersPassVisitsOnlyTheDueWhileEveryListedWalkerKeepsItsBody) {
    City* c = city(city_id);
    constexpr i32 kWalkers = 45;  // brought up to date over two frames
    const i32 saved_frames = sys.frames_drawn;
    std::vector<Walker*> walkers;
    for (i32 i = 0; i < kWalkers; ++i) {
        Walker* w = walker_array.get(walker_array.add(city_id));
        ASSERT_NE(w, nullptr);
        w->position = ObjectPoint{float(100 + 10 * i), 500, 0};
        w->anim_index = i16(w->moving);
        w->body_actor_id = actor_at(0, 0, 0, 10, OWNER_WALKER, w)->list_index;
        walkers.push_back(w);
    }
    ASSERT_EQ(c->list_count(City::WALKERS), kWalkers);
    auto body = [&](const Walker* w) { return city_view.world_actor(w->body_actor_id); };
    auto placed = [&](const Walker* w) { return body(w)->get_position().x == w->position.x; };
    // Each frame the walkers step on, then the pass runs.
    auto frame = [&] {
        ++sys.frames_drawn;
        for (Walker* w : walkers) w->position.x += 1.0f;
        city_view.update_walkers(c);
    };

    sys.frames_drawn = 100;
    EXPECT_FALSE(city_view.walkers_all_bodied(c)) << "never seen";
    frame();
    ASSERT_TRUE(city_view.walkers_all_bodied(c));
    for (i32 f = 0; f < 3; ++f) {
        frame();
        ASSERT_TRUE(city_view.walkers_all_bodied(c));
        for (i32 k = 1; k <= kWalkers; ++k) {
            const Walker* w = walker_array.get(c->list_id(City::WALKERS, k));
            EXPECT_EQ(placed(w), moving_actor_due(k, kWalkers, u32(sys.frames_drawn), false)) << k << " at " << f;
        }
    }

    // The list reordered: the same count and bodies, other places.
    DynArray& list = c->lists[City::WALKERS];
    u8* first = static_cast<u8*>(list.get(1));
    std::swap_ranges(first, first + list.elem_size, static_cast<u8*>(list.get(2)));
    EXPECT_FALSE(city_view.walkers_all_bodied(c)) << "reordered";
    frame();
    EXPECT_TRUE(city_view.walkers_all_bodied(c));

    // A body gone while its walker is not due.
    Walker* bodiless = walkers[5];
    city_view.delete_actor(body(bodiless));
    EXPECT_EQ(bodiless->body_actor_id, 0);
    EXPECT_FALSE(city_view.walkers_all_bodied(c)) << "a body deleted";
    frame();
    EXPECT_FALSE(city_view.walkers_all_bodied(c)) << "a walker without a body (and no model to make one)";
    bodiless->body_actor_id = actor_at(0, 0, 0, 10, OWNER_WALKER, bodiless)->list_index;
    frame();
    EXPECT_TRUE(city_view.walkers_all_bodied(c));

    // A body another owns.
    Actor* borrowed = actor_at(0, 0, 0, 10);
    const i32 own = walkers[7]->body_actor_id;
    walkers[7]->body_actor_id = borrowed->list_index;
    frame();
    frame();
    EXPECT_FALSE(city_view.walkers_all_bodied(c)) << "a body its walker does not own";
    walkers[7]->body_actor_id = own;
    frame();
    EXPECT_TRUE(city_view.walkers_all_bodied(c));

    // A walker added.
    Walker* late = walker_array.get(walker_array.add(city_id));
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(city_view.walkers_all_bodied(c)) << "a walker added";
    walker_array.remove(late->walker_id);

    for (Walker* w : walkers) walker_array.remove(w->walker_id);
    city_view.delete_actor(borrowed);
    sys.frames_drawn = saved_frames;
}

// A car's draw hook keeps the plane, tilt and turn it worked out while the
// car stands on one triangle of ground with one heading and its actor holds
// what the hook set; a corner of that triangle raised, another triangle,
// another heading or a node turned since tilts it again, as a fresh plane has it.
TEST_F(CityGroupsTest, ACarsDrawHookTiltsItAgainWhenItsGroundHeadingOrNodeChanged) {
    City* c = city(city_id);
    Actor* actor = actor_at(0, 0, 0, 10);
    Car2 car;
    car.city_id = city_id;
    car.actor_id = actor->list_index;
    car.position = ObjectPoint{100, 50, 0};  // the lower triangle of cell (0, 0)
    car.angle_x = 0.5f;
    auto hook_sets = [&] {
        actor->pose_due = 0;
        city_view.tilt_car_actor(&car);
        return actor->pose_due != 0;
    };
    auto expect_tilt = [&](const char* what) {
        D3DXPLANE plane;
        c->get_ground_plane(&plane, car.position.x, car.position.y);
        const float heading = car.angle_x + 1.5707964f;
        float first = 0, second = 0;
        ground_tilt(plane, heading, &first, &second);
        EXPECT_EQ(actor->heading, heading) << what;
        EXPECT_EQ(actor->pitch, first) << what;
        EXPECT_EQ(actor->roll, second) << what;
    };

    EXPECT_TRUE(hook_sets()) << "never tilted";
    expect_tilt("flat");
    EXPECT_FALSE(hook_sets()) << "standing as it was tilted";

    c->cell(1, 0)->height = 64;
    EXPECT_TRUE(hook_sets()) << "a corner of its triangle raised";
    expect_tilt("raised");
    EXPECT_NE(actor->pitch, 0.0f);
    EXPECT_FALSE(hook_sets());

    car.position.x = 120;
    EXPECT_FALSE(hook_sets()) << "moved within its triangle";
    car.position = ObjectPoint{200, 200, 0};
    EXPECT_TRUE(hook_sets()) << "the upper triangle";
    expect_tilt("upper triangle");

    car.angle_x = 1.0f;
    EXPECT_TRUE(hook_sets()) << "another heading";
    expect_tilt("turned");

    actor->set_yaw(0.0f);
    EXPECT_TRUE(hook_sets()) << "its node was turned since";
    expect_tilt("node turned");
    EXPECT_FALSE(hook_sets());
}

TEST_F(CityGroupsTest, AGrowthTieKeepsTheEarlierGroup) {
    SceneGroup* left = join(actor_at(1000, 1000, 100, 100));
    SceneGroup* right = join(actor_at(5000, 1000, 100, 100));
    ASSERT_NE(left, right);
    // Equal boxes on both sides of a point between them: equal growth.
    EXPECT_EQ(join(actor_at(3000, 1000, 100, 100)), left);
}

// Damaged data: an actor whose bounds are not numbers or lie far outside the
// city, and a city without cells, never read terrain outside the grid.
TEST_F(CityGroupsTest, ActorsOutsideTheCityOrACityWithoutCellsReadNoTerrainOutsideTheGrid) {
    City* c = city(city_id);
    const i16 width = c->width, height = c->height;
    c->width = c->height = 0;
    // Without cells the group keeps the bottom of its actor.
    SceneGroup* group = join(actor_at(300, 300, 100, 50));
    c->width = width;
    c->height = height;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->bounds.min.z, 50.0f);
    const float nan = std::nanf("");
    EXPECT_NE(join(actor_at(nan, 300, 100, 50)), nullptr);
    EXPECT_NE(join(actor_at(3e12f, -3e12f, 100, 50)), nullptr);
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

namespace {

// A restaurant floor shown by the view, made straight on the floor grid: a
// plain walled rectangle whose cells the tests write, with an identity
// matrix, so that floor and world coordinates agree.
class FloorViewTest : public CityGroupsTest {
protected:
    void SetUp() override {
        CityGroupsTest::SetUp();
        saved_reflection = game_config.reflection_option;
        game_config.reflection_option = 0;
        city_view.wall_display = CityView::kDefaultWallDisplay;
    }
    void TearDown() override {
        city_view.refresh_city(CityView::kRefreshAll);
        city_view.floor_id = 0;
        room_array.deinit();
        floor_array.deinit();
        game_config.reflection_option = saved_reflection;
        CityGroupsTest::TearDown();
    }
    Floor* add_floor(i32 w, i32 h) {
        Floor* f = mem_new<Floor>();
        const char* failure = nullptr;
        EXPECT_TRUE(f->init_plain(w, h, nullptr, 0, Floor::LAYOUT_FRAME, &failure));
        f->id = floor_array.add(f);
        return f;
    }
    Room* add_room(Floor* f, i16 type, i16 x1, i16 y1, i16 x2, i16 y2) {
        const i16 id = room_array.add(type, x1, y1, x2, y2, nullptr);
        Room* room = room_array.get(id);
        room->floor_id = i16(f->id);
        f->rooms.append(&room->id);
        return room;
    }
    void show(Floor* f) {
        city_view.floor_id = i16(f->id);
        city_view.build_floor_groups();
    }
    u8 saved_reflection = 0;
};

TEST_F(FloorViewTest, TheShownFloorGetsAFloorGroupARoomGroupPerWalledRoomAndAUnitGroup) {
    EXPECT_EQ(city_view.get_room_group(0), nullptr) << "no floor shown";
    Floor* f = add_floor(20, 10);
    Room* walled = add_room(f, Room::kKitchen, 2, 2, 8, 6);
    Room* open = add_room(f, Room::kWithoutWalls, 10, 2, 16, 6);
    show(f);
    SceneGroup* floor_group = f->floor_group;
    ASSERT_NE(floor_group, nullptr);
    // 8 w + 20 either side of the floor's centre (its cells start at the
    // transform's origin), from below to above a storey.
    EXPECT_EQ(floor_group->bounds.min.x, 160.0f - 180.0f);
    EXPECT_EQ(floor_group->bounds.max.y, 80.0f + 100.0f);
    EXPECT_EQ(floor_group->bounds.max.z, 180.0f);
    EXPECT_EQ(floor_group->draw_priority, -1);
    EXPECT_EQ(floor_group->light_set, 1) << "its own lights only";
    EXPECT_EQ(floor_group->num_lights, 4);
    ASSERT_NE(walled->group, nullptr);
    EXPECT_NE(walled->group, floor_group);
    EXPECT_EQ(walled->group->draw_priority, -2);
    EXPECT_EQ(walled->group->bounds.min.x, 16.0f * 1 + 20);
    EXPECT_EQ(walled->group->bounds.max.x, 16.0f * 8 + 20);
    EXPECT_EQ(open->group, floor_group) << "a room without walls shares the floor's group";
    ASSERT_NE(f->unit_group, nullptr);
    EXPECT_EQ(f->unit_group->light_set, 0);
    EXPECT_EQ(f->unit_group->num_lights, 4);
    // The room's group, else the floor's, for ids outside the room array.
    EXPECT_EQ(city_view.get_room_group(walled->id), walled->group);
    for (i32 id : {0, -3, 999}) EXPECT_EQ(city_view.get_room_group(id), floor_group) << id;
    EXPECT_EQ(city_view.room_group(walled->id), walled->group);

    // The empty bit changes nothing; bit 8 deletes every group once, the
    // shared one included.
    const i32 groups = scene.group_count();
    city_view.refresh_city(CityView::kRefreshEmptyHook);
    EXPECT_EQ(scene.group_count(), groups);
    EXPECT_EQ(f->floor_group, floor_group);
    city_view.refresh_city(CityView::kRefreshFloorGroups);
    EXPECT_EQ(scene.group_count(), groups - 3);
    EXPECT_EQ(f->floor_group, nullptr);
    EXPECT_EQ(f->unit_group, nullptr);
    EXPECT_EQ(walled->group, nullptr);
    EXPECT_EQ(open->group, nullptr);
}

TEST_F(FloorViewTest, ARestaurantsLightLevelReachesTheAmbientAndDirectionalLightsOfTheFloorAndItsRooms) {
    Floor* f = add_floor(20, 10);
    Room* walled = add_room(f, Room::kKitchen, 2, 2, 8, 6);
    add_room(f, Room::kWithoutWalls, 10, 2, 16, 6);
    show(f);
    SceneLight* lamp = f->floor_group->add_light();
    lamp->set_kind(SceneLight::KIND_POINT);
    lamp->intensity = 1.5f;
    for (SceneGroup* g : {f->floor_group, walled->group})
        for (i32 n = 0; n < g->num_lights; ++n) g->get_light(n)->changed = 0;
    CityView::relight_floor(*f, 0.25f);
    for (SceneGroup* g : {f->floor_group, walled->group})
        for (i32 n = 0; n < g->num_lights; ++n) {
            const SceneLight* light = g->get_light(n);
            if (light == lamp) continue;
            EXPECT_EQ(light->intensity, 0.25f) << n;
            EXPECT_EQ(light->changed, 1) << n;
        }
    EXPECT_EQ(lamp->intensity, 1.5f) << "a point light keeps its own";
    EXPECT_EQ(lamp->changed, 0);
}

TEST_F(FloorViewTest, FloorMeshesAreBuiltOnceAndARefreshDropsThemButKeepsTheActors) {
    Floor* f = add_floor(12, 10);
    show(f);
    city_view.build_floor_meshes();
    Plane* mesh = f->floor_group->mesh;
    ASSERT_NE(mesh, nullptr);
    EXPECT_GE(mesh->vertex_capacity, 2 * CityView::kFloorMeshQuads) << "reserved up front";
    EXPECT_GT(mesh->triangle_count, 0);
    EXPECT_EQ(f->reflection_target, nullptr) << "reflection detail 0";
    city_view.build_floor_meshes();
    EXPECT_EQ(f->floor_group->mesh, mesh) << "a group with a mesh keeps it";

    Actor* a = actor_at(0, 0, 50, 10);
    put_in_group(a, f->unit_group);
    city_view.refresh_city(CityView::kRefreshFloorMeshes);
    EXPECT_EQ(f->floor_group->mesh, nullptr);
    EXPECT_EQ(f->unit_group->oldest_actor, a);
    city_view.build_floor_meshes();
    EXPECT_NE(f->floor_group->mesh, nullptr);
}

// The vertices of a mesh as bytes: position, normal, baked colour, texture
// coordinates.
std::vector<u8> vertex_bytes(Plane* mesh) {
    i32 size = 0;
    const u8* v = static_cast<const u8*>(mesh->get_vertices(&size));
    return std::vector<u8>(v, v + size_t(size) * size_t(mesh->vertex_count));
}

// A lamp's point light in the group, standing over (x, y) in the world.
SceneLight* add_lamp(SceneGroup* group, float x, float y) {
    SceneLight* light = group->add_light();
    light->set_kind(SceneLight::KIND_POINT);
    light->on = light->override_set = light->override_value = 1;
    light->range = 120.0f;
    light->intensity = 1.0f;
    light->color = ColorRGBA{0x64, 0x80, 0x80, 0xFF};
    light->position = D3DVECTOR{x, y, 40.0f};
    light->mark_changed();
    return light;
}

// When only the lights change, the kept meshes are lit again over their own
// vertices: the same meshes, arrays and reflection target, nothing allocated,
// and every vertex as the rebuild under the same lights bakes it.
TEST_F(FloorViewTest, NewLightsRelightTheKeptMeshesAsARebuildUnderThemWould) {
    enum Change { kLevel, kLampAdded, kLampRemoved };
    struct Case {
        u8 wall_display;
        Change change;
        const char* what;
    };
    const Case cases[] = {
        {CityView::kDefaultWallDisplay, kLevel, "the restaurant's light level"},
        {CityView::kDefaultWallDisplay, kLampAdded, "a lamp added"},
        {CityView::kDefaultWallDisplay, kLampRemoved, "a lamp removed"},
        {1, kLampAdded, "faded walls, a lamp added"},
        {0, kLevel, "no walls, the light level"},
    };
    game_config.reflection_option = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Floor* f = add_floor(20, 12);
        Room* walled = add_room(f, Room::kKitchen, 2, 2, 8, 6);
        add_room(f, Room::kWithoutWalls, 10, 2, 16, 6);
        city_view.wall_display = c.wall_display;
        show(f);
        const Box3& box = walled->group->bounds;
        const float x = (box.min.x + box.max.x) / 2, y = (box.min.y + box.max.y) / 2;
        SceneLight* lamp = c.change == kLampRemoved ? add_lamp(f->floor_group, x, y) : nullptr;
        SceneLight* room_lamp = c.change == kLampRemoved ? add_lamp(walled->group, x, y) : nullptr;
        CityView::relight_floor(*f, 0.5f);
        // The floor's reflection target, which this device could not make.
        const auto* target = f->reflection_target = texture_manager.create_render_target();
        city_view.build_floor_meshes();
        Plane* meshes[] = {f->floor_group->mesh, walled->group->mesh};
        ASSERT_NE(meshes[0], nullptr);
        ASSERT_NE(meshes[1], nullptr);
        std::vector<u8> before[2];
        const void* arrays[2][4];
        for (i32 k = 0; k < 2; ++k) {
            before[k] = vertex_bytes(meshes[k]);
            arrays[k][0] = meshes[k]->get_vertices(nullptr);
            arrays[k][1] = meshes[k]->indices;
            arrays[k][2] = meshes[k]->material_ends;
            arrays[k][3] = meshes[k]->material_vertex_ranges;
        }

        switch (c.change) {
        case kLevel: CityView::relight_floor(*f, 0.9f); break;
        case kLampAdded:
            add_lamp(f->floor_group, x, y);
            add_lamp(walled->group, x, y);
            break;
        case kLampRemoved:
            f->floor_group->remove_light(lamp);
            walled->group->remove_light(room_lamp);
            break;
        }
        city_view.refresh_city(CityView::kRefreshFloorLights);
        HeapAllocations allocations;
        city_view.build_floor_meshes();
        EXPECT_EQ(allocations.made(), 0u);
        EXPECT_EQ(f->reflection_target, target);
        std::vector<u8> relit[2];
        for (i32 k = 0; k < 2; ++k) {
            SCOPED_TRACE(k == 0 ? "the floor's mesh" : "the room's mesh");
            ASSERT_EQ(k == 0 ? f->floor_group->mesh : walled->group->mesh, meshes[k]);
            EXPECT_EQ(meshes[k]->get_vertices(nullptr), arrays[k][0]);
            EXPECT_EQ(meshes[k]->indices, arrays[k][1]);
            EXPECT_EQ(meshes[k]->material_ends, arrays[k][2]);
            EXPECT_EQ(meshes[k]->material_vertex_ranges, arrays[k][3]);
            relit[k] = vertex_bytes(meshes[k]);
            EXPECT_NE(relit[k], before[k]) << "the new lights show";
        }

        city_view.refresh_city(CityView::kRefreshFloorMeshes);
        EXPECT_EQ(f->reflection_target, nullptr) << "a rebuild lets the target go";
        f->reflection_target = texture_manager.create_render_target();
        city_view.build_floor_meshes();
        Plane* rebuilt[] = {f->floor_group->mesh, walled->group->mesh};
        for (i32 k = 0; k < 2; ++k) {
            ASSERT_NE(rebuilt[k], nullptr);
            EXPECT_TRUE(vertex_bytes(rebuilt[k]) == relit[k]) << (k == 0 ? "the floor's mesh" : "the room's mesh");
        }
        city_view.refresh_city(CityView::kRefreshAll);
        floor_array.del(f->id);
    }
}

// A path search marks its walker away and back and opens its target for the
// search: nothing of that shows on the floor, so the shown floor keeps its
// meshes (their rebuild bakes every light); a real change of the floor's
// cells still drops them.
TEST_F(FloorViewTest, APathSearchOnTheShownFloorKeepsItsMeshesAndACellChangeDropsThem) {
    Floor* f = add_floor(12, 10);
    show(f);
    const i16 saved_mode = sys.game_mode;
    sys.game_mode = GAME_MODE_CITY;
    city_view.build_floor_meshes();
    Plane* mesh = f->floor_group->mesh;
    ASSERT_NE(mesh, nullptr);
    f->set_cells(9, 4, 10, 5, Floor::BLOCKED_ITEM);
    EXPECT_EQ(f->floor_group->mesh, nullptr) << "a cell change drops the meshes";
    city_view.build_floor_meshes();
    mesh = f->floor_group->mesh;
    ASSERT_NE(mesh, nullptr);

    PathFinderReady ready;
    path_finder.set_params(2, 2, 0, PathFinder::MODE_STAFF, 0);
    EXPECT_TRUE(path_finder.find_path(f, 2, 2, 9, 4, 9, 4, 10, 5, true, true, 0, 0));
    EXPECT_EQ(f->floor_group->mesh, mesh);
    // The target's cells are back as they were, and the walker stands marked.
    EXPECT_EQ(f->cell_type(9, 4), Floor::BLOCKED_ITEM);
    EXPECT_EQ(f->cell_type(10, 5), Floor::BLOCKED_ITEM);
    EXPECT_EQ(f->cell_type(2, 2), Floor::BLOCKED_UNIT);
    sys.game_mode = saved_mode;
}

TEST_F(FloorViewTest, WallFacesTowardsOpenGroundAlternateTexturesOnTheOpenFloorAndNotInRooms) {
    Floor* f = add_floor(12, 10);
    Room* room = add_room(f, Room::kKitchen, 6, 3, 10, 8);
    f->mark_room(room);
    struct Case {
        i32 x, y, direction, code;
        const char* what;
    };
    const Case cases[] = {
        {4, 0, 4, 2, "top wall facing down at x mod 4 = 0"},
        {3, 0, 4, 1, "x mod 4 = 3"},
        {2, 0, 4, 1, "x mod 4 = 2"},
        {1, 0, 4, 2, "x mod 4 = 1"},
        {4, 0, 0, 0, "facing out of the grid"},
        {0, 4, 2, 2, "left wall facing right at y mod 4 = 0"},
        {0, 6, 2, 1, "y mod 4 = 2"},
        {3, 3, 4, 0, "an open cell has no face"},
        {6, 5, 2, 1, "a room's wall facing its own interior"},
        {6, 5, 6, 2, "the same wall facing the open floor"},
    };
    for (const Case& c : cases) EXPECT_EQ(CityView::wall_face_code(*f, c.x, c.y, c.direction), c.code) << c.what;
}

TEST_F(FloorViewTest, CellsShowTheRoomsTextureTheFloorsOrNone) {
    Floor* f = add_floor(12, 10);
    f->floor_texture = 3;
    Room* room = add_room(f, Room::kKitchen, 6, 3, 10, 8);
    room->floor_texture = 2;
    f->mark_room(room);
    f->cell(2, 2)->type = Floor::STAIR;
    f->cell(3, 2)->type = Floor::LOBBY_DOOR;
    EXPECT_EQ(CityView::cell_floor_texture(*f, 2, 4), 3);
    EXPECT_EQ(CityView::cell_floor_texture(*f, 8, 5), 2);
    EXPECT_EQ(CityView::cell_floor_texture(*f, 3, 2), 0);
    EXPECT_EQ(CityView::cell_floor_texture(*f, 2, 2), 3) << "a stair shows its floor on the first storey";
    f->level = 2;
    EXPECT_EQ(CityView::cell_floor_texture(*f, 2, 2), 0) << "and is open above it";
}

// One wall row over open floor, three cells wide: the faces towards the
// floor below are built by cell type, so their vertex counts tell them apart.
TEST_F(FloorViewTest, DoorsGetOnlyALintelAndWindowsWithoutAnItemAFullFace) {
    struct Case {
        u8 type;
        i32 vertices;
        const char* what;
    };
    const Case cases[] = {
        {Floor::WALL_CAN_SHARE, 12, "a plain wall: 5 segments"},
        {Floor::DOOR, 4, "a door: the lintel alone"},
        {Floor::DOOR_FRAME, 4, "a door frame: the lintel alone"},
        {Floor::WINDOW_RECT, 12, "a window cell without a window item: a full face"},
    };
    for (const Case& c : cases) {
        Floor* f = add_floor(3, 3);
        for (i32 y = 0; y < 3; ++y)
            for (i32 x = 0; x < 3; ++x) f->cell(x, y)->type = y == 0 ? c.type : u8(Floor::OPEN);
        // One run only: the cell whose texture alternates is left out.
        f->cell(2, 0)->type = Floor::AIR;
        show(f);
        city_view.wall_display = 0;
        city_view.build_floor_meshes();
        const i32 floor_only = f->floor_group->mesh->vertex_count;
        city_view.refresh_city(CityView::kRefreshFloorMeshes);
        city_view.wall_display = CityView::kDefaultWallDisplay;
        city_view.build_floor_meshes();
        // The walls' faces, then one cap quad over the two wall cells.
        EXPECT_EQ(f->floor_group->mesh->vertex_count - floor_only, c.vertices + 4) << c.what;
        city_view.refresh_city(CityView::kRefreshAll);
        floor_array.del(f->id);
    }
}

}  // namespace

namespace {

// A walled 12 x 10 floor with an inner wall at x = 6: segments in the
// floor's frame find the wall face they meet first.
TEST_F(FloorViewTest, ASegmentFindsTheFirstWallFaceItMeetsWithinAStorey) {
    Floor* f = add_floor(12, 10);
    for (i32 y = 1; y < 9; ++y) f->cell(6, y)->type = Floor::WALL_NOT_SHARE;
    struct Case {
        D3DVECTOR a, b;
        i32 item_kind, hit, x, y, facing;
        const char* what;
    };
    const Case cases[] = {
        {{50, 20, 100}, {50, -10, 100}, 0, 1, 3, 0, 4, "towards -y into the front wall"},
        {{50, 140, 100}, {50, 170, 100}, 0, 1, 3, 9, 0, "towards +y into the back wall"},
        {{170, 50, 100}, {200, 50, 100}, 0, 1, 11, 3, 6, "towards +x into the side wall"},
        {{20, 50, 100}, {-10, 50, 100}, 0, 1, 0, 3, 2, "towards -x"},
        {{50, 20, 200}, {50, -10, 200}, 0, 0, 0, 0, 0, "above the storey"},
        {{50, 100, 200}, {50, -10, 60}, 0, 1, 3, 0, 4, "down across the room's open cells to the far face"},
        {{100, 50, 100}, {200, 50, 100}, 0, 0, 0, 0, 0, "leaving a wall ends the walk"},
        {{90, 50, 100}, {120, 50, 100}, 0, 1, 6, 3, 6, "the inner wall"},
        {{90, 50, 100}, {120, 50, 100}, 6, 1, 6, 3, 2, "a door turns to the open floor behind"},
        {{50, 20, 100}, {50, -10, 100}, 6, 1, 3, 0, 4, "a door on the outer wall keeps its facing"},
    };
    for (const Case& c : cases) {
        i32 x = 0, y = 0, facing = 0;
        EXPECT_EQ(CityView::wall_under_segment(*f, c.a, c.b, c.item_kind, &x, &y, &facing), c.hit) << c.what;
        if (!c.hit) continue;
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
        EXPECT_EQ(facing, c.facing) << c.what;
    }
}

}  // namespace
