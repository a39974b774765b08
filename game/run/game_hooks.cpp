#include "game/flow/game_hooks.h"

#include <initializer_list>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/app/sys_frame_regulator.h"
#include "engine/app/view_hooks.h"
#include "engine/audio/sound_man.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/ui2d/frame.h"
#include "game/city/cinematics_panel.h"
#include "game/script/dialog_system.h"
#include "engine/device/sys3d.h"
#include "engine/fx/light_sys.h"
#include "engine/fx/water.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "platform/dinput.h"
#include "game/city/city.h"
#include "game/city/game_view_hooks.h"
#include "game/interior/performance_stage.h"
#include "game/interior/place.h"
#include "game/state/economy_index.h"
#include "game/state/event_registry.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/state/messages.h"
#include "game/state/panel_hooks.h"
#include "game/res/firm_upgrade_res.h"
#include "game/res/ingred_res.h"
#include "game/res/item_res.h"
#include "game/res/recipe_res.h"
#include "game/roads/car2.h"
#include "game/roads/car_array.h"
#include "game/save/save_flow.h"
#include "game/tutorial/tile_game.h"
#include "game/tutorial/tips.h"
#include "game/tutorial/tutorial.h"
#include "platform/video.h"

namespace {

constexpr u32 kBlack = 0xFF000000u;

// The city view's scene, when it has one to draw; false leaves the frame to
// be cleared.
bool draw_city_scene() { return game_views.render_city(); }

}  // namespace

void draw_front_end_frame() {
    if (!sys3d.device || sys3d.device_state < DEVICE_STATE_READY) return;
    if (!draw_city_scene()) {
        DWORD what = D3DCLEAR_TARGET | (sys3d.depth_surface ? D3DCLEAR_ZBUFFER : 0);
        sys3d.device->Clear(0, nullptr, what, kBlack, 1.0f, 0);
    }
    panels().draw_fade();
    game_views.draw_city_panels();
}

void GameHooks::draw_view(i32 mode) {
    if (mode == GAME_MODE_CITY) draw_front_end_frame();
    if (mode == GAME_MODE_PLACE) game_views.draw_place();
}

void GameHooks::draw_stage() { performance_stage.draw(); }

bool GameHooks::unseen_frame(i32 mode) { return mode == GAME_MODE_CITY && game_views.city_frame_unseen(); }

void GameHooks::render_scene_step(i32 mode) {
    if (mode == GAME_MODE_PLACE) game_views.place_after_draw();
}

void GameHooks::views_take_back_buffer() {
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    for (View* v : {game_views.place_camera(), game_views.city_camera()})
        if (v) v->set_viewport(&screen_surface, &depth_surface, 0, 0, w - 1, h - 1);
    // The panels that cover the display take its new size.
    panels().recreate();
}

bool GameHooks::place_keeps_own_music() {
    const Place* place = game_views.shown_place();
    return game_views.place_is_cinematic() || (place && place->has_contest());
}

bool GameHooks::camera_position(float out[3]) {
    View* view = game_views.city_camera();
    TransformNode* camera = view ? view->get_camera_node() : nullptr;
    if (!camera) return false;
    camera->update_world(1);
    out[0] = camera->world._41;
    out[1] = camera->world._42;
    out[2] = camera->world._43;
    return true;
}

void GameHooks::view_input(i32 mode) {
    if (mode == GAME_MODE_PLACE) {
        game_views.place_input();
        return;
    }
    if (mode != GAME_MODE_CITY) return;
    // The front end's screens come first; while one is up, it has the input.
    if (panels().front_end_input()) return;
    game_views.city_input();
}

void GameHooks::game_keys(i32) {
    if (input_device.event_type != InputDevice::KEY_DOWN || input_device.event_is_mouse ||
        input_device.event_is_controller)
        return;
    const bool ctrl = (input_device.event_modifiers & InputDevice::CTRL) != 0;
    const bool alt = (input_device.event_modifiers & InputDevice::ALT) != 0;
    const bool shift = (input_device.event_modifiers & InputDevice::SHIFT) != 0;
    // F11 flips the developer switch.
    if (input_device.event_key == DIK_F11 && !shift && !GameHooks::lesson_running()) {
        sys.developer_mode = u8(!sys.developer_mode);
        if (sys.developer_mode) game_views.build_edit_menus();
        return;
    }
    if (!ctrl || alt) return;
    if (input_device.event_key == DIK_L)
        quick_load();
    else if (input_device.event_key == DIK_S)
        quick_save();
}

void GameHooks::clock_step() { game_clock.process(u32(sys.tick_game_time_ms), sys.game_mode == GAME_MODE_CITY); }

void GameHooks::script_and_view_step(i32 mode) {
    game.script_step();
    if (mode == GAME_MODE_CITY) game_views.city_step();
    if (mode == GAME_MODE_PLACE) game_views.place_step();
}

void GameHooks::panels_and_tickers(i32 mode) {
    // The lights blend by the game minutes that passed, so a paused game
    // keeps its lighting; the water fades near the camera after them.
    if (mode == GAME_MODE_CITY) {
        light_sys.update(game_clock.minute);
        water_list.update_all();
    }
    // The tile game's board steps before its panel; every panel's step, then
    // the performance stage's, the last of them.
    tile_game.process();
    panels().process();
    performance_stage.process();
    game.update_animated_models();
    // The tables' model tickers; item models are looked at only while the
    // city view shows no restaurant.
    if (mode == GAME_MODE_CITY && !game_views.shown_firm()) item_res.trim_models();
    recipe_res.trim_models();
    ingred_res.trim_models();
    firm_upgrade_item_res.process();
}

void GameHooks::cues_and_transitions(i32) {
    game_views.place_entry_step(frame_regulator.last);
    tips_array.process();
    car_array.process();
}

bool GameHooks::find_ambient_car(u32 now) {
    City* city = game_views.shown_city();
    for (i32 k = city ? city->list_count(City::CARS) : 0; k >= 1; --k) {
        const Car2* car = car_array.get(city->list_id(City::CARS, k));
        if (car && car->speed > kAmbientCarSpeed && now - car->drawn_time <= kAmbientCarRecentMs &&
            game_views.world_actor(car->actor_id))
            return true;
    }
    return false;
}

void GameHooks::leave_mode(i32 mode) {
    if (mode == GAME_MODE_PLACE) game_views.leave_place_mode();
    if (mode != GAME_MODE_CITY) return;
    game_views.leave_city(false, false);
    message_tick.active = 0;
    economy_index.deinit();
    event_registry.deinit();
}

void GameHooks::enter_mode(i32 mode) {
    if (mode == GAME_MODE_PLACE) game_views.enter_place();
    if (mode != GAME_MODE_CITY) return;
    game_views.enter_city();
    message_tick.active = 1;
    economy_index.enter_city();
    event_registry.init();
}

void GameHooks::end_loading_screen() { panels().end_loading_screen(); }

void GameHooks::release_game() {
    game.clear_world();
    game.release_resources();
    game.deinit();
}

View* GameHooks::config_view() { return game_views.city_camera(); }

bool GameHooks::showing_firm() { return game_views.shown_firm() != nullptr; }

bool GameHooks::lesson_running() { return tutorial.lesson != 0; }

void GameHooks::refresh_city(u16 flags) { game_views.refresh_city(flags); }

bool GameHooks::front_end_screen_open(bool with_main_menu) { return front_end_screen_up(with_main_menu); }

bool GameHooks::busy_cursor_may_end() {
    // A place entry or a contest keeps the hourglass until the camera has
    // closed in.
    return !game.busy && !game_views.city_entry_pending();
}

// The screen fade is the front end's: the engine's fade directions are the
// panels' own.
static_assert(i32(TickHooks::FADE_IN) == i32(PanelHooks::FADE_IN) &&
              i32(TickHooks::FADE_OUT) == i32(PanelHooks::FADE_OUT));

i32 GameHooks::update_fade(u32 now) { return panels().update_fade(now); }

bool GameHooks::fading(Fade direction) { return panels().fading(PanelHooks::Fade(direction)); }

void GameHooks::start_fade(Fade direction, u32 seconds, u32 now) {
    panels().start_fade(PanelHooks::Fade(direction), seconds, now);
}

void GameHooks::draw_movie_overlays(i32 mode) {
    // The dialogue frame and the cinematics panel go over a movie in the place view.
    if (mode != GAME_MODE_PLACE) return;
    dialog_system.disp(u8(ViewHooks::kAllPasses));
    for (i32 pass : {1, 2, 4}) Frame2D::disp(&cinematics_panel, pass);
}

void GameHooks::movie_closed(i32 mode) {
    if (mode == GAME_MODE_PLACE) game_views.leave_place();
}

bool GameHooks::run_game() {
    // Runs without a window say how far loading got.
    panels().echo_loading_steps(plat::video_backend() != plat::VideoBackend::gl);
    game.start_up();
    return true;
}
