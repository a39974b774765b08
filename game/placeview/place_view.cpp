// The place view's frame: its View and camera manager, the queries the
// shared view code asks, the view modes, drawing a frame (the place's scene,
// the dialogues, the place panels) and the input pass with its camera rules.
#include "game/placeview/place_view.h"

#include <algorithm>

#include <cmath>
#include <new>

#include "engine/app/config.h"
#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/device/texture_manager.h"
#include "engine/fx/hdr_render.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/view.h"
#include "engine/ui2d/popup_window.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/text_box.h"
#include "game/city/cinematics_panel.h"
#include "game/city/decor.h"
#include "game/cityview/cam_man.h"
#include "game/contest/cook_contest.h"
#include "game/cityview/city_actor_rules.h"
#include "game/cityview/city_view.h"
#include "game/cityview/decor_tools.h"
#include "game/cityview/view_callbacks.h"
#include "game/cityview/view_control.h"
#include "game/editor/edit_menu.h"
#include "game/editor/editor_host.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/place.h"
#include "game/units/unit_array.h"
#include "game/script/dialog_system.h"
#include "game/units/unit.h"
#include "game/state/panel_hooks.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kClampScale = 0.8f;
constexpr i32 kPasses[] = {1, 2, 4};
constexpr const char* kPictureTexture = "PLACEV";
// The skip hint of set PLACEV and where it stands.
constexpr const char* kSkipHint = "SKIP";
constexpr i32 kHintWidth = 200, kHintHeight = 24, kHintMargin = 16;
// The picture texture's kind, as the interface pictures load theirs.
constexpr i32 kInterfaceTextureKind = 1;
// A decor's fake shadow: white (the texture darkens), a unit above its foot.
constexpr u32 kDecorShadowColour = 0xFFFFFFFFu;
constexpr float kDecorShadowRise = 1.0f;

float wrap_angle(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a <= -kPi) a += 2 * kPi;
    return a;
}

}  // namespace

Scene* PlaceView::scene() {
    Place* place = get_current_place();
    return place ? place->scene : nullptr;
}

void* PlaceView::floor() { return static_cast<Floor*>(get_current_place()); }

void PlaceView::clamp_camera(CameraParams* camera) {
    camera->projection = 0;
    camera->zoom = kClampScale;
    camera->ortho_scale = kClampScale;
    camera->roll = 0.0f;
    camera->heading = wrap_angle(camera->heading);
    camera->pitch = wrap_angle(camera->pitch);
}

SceneGroup* PlaceView::room_group(i16) {
    Scene* s = scene();
    return s && s->group_count() > 0 ? s->get_group(1) : nullptr;
}

Place* PlaceView::get_current_place() const { return place_of(current_place); }

void PlaceView::init() {
    deinit();
    view = static_cast<View*>(MEM_ALLOC(sizeof(View)));
    view->reset();
    view->init();
    view->set_pre_render_callback(view_frame_start_callback);
    view->set_background_callback(sky_colour_callback);
    CameraParams camera;
    camera.init();
    view->set_camera(&camera);
    view->set_viewport(&screen_surface, &depth_surface, 0, 0, current_display_mode.width - 1,
                       current_display_mode.height - 1);
    view->set_depth_params(kNear, kFar, kFar);
    cam_man = new (MEM_ALLOC(sizeof(CamMan))) CamMan();
    cam_man->init();
    picture_set = &place_view_bmp_res;
    area_x1 = area_y1 = area_x2 = area_y2 = 0;
    area_dragging = 0;
    area_kind = 1;
    unit_x = unit_y = 0;
    unique_model = head_model = body_model = 0;
    selected_unit = 0;
    paint_value = 0;
    tool_switch_5 = 0;
    item_x = item_y = 0;
    item_to_place = 1;
    item_direction = 0;
    set_x = set_y = 0;
    set_to_place = 1;
    light_kind = 1;
    selected_light = -1;
    curve_point_count = 0;
    curve_kind = 0;
    first_point_marker = 1;
    picked_curve = 0;
    picked_point = 0;
    curve_dragging = 0;
    drag_constraint = DRAG_XY;
    decor_grid = 0.0f;
    decor_on_surface = 0;
    highlighted_decor = 0;
    camera_eye = camera_target = D3DVECTOR{0, 0, 0};
    camera_selection = 0;
}

void PlaceView::deinit() {
    if (picture_texture) texture_manager.release(picture_texture);
    picture_texture = nullptr;
    delete_item_previews();
    // Given back while the type array still holds it, else forgotten.
    release_decor_preview(&decor_preview, &decor_to_place, &decor_to_place_generation);
    free_view_and_camera();
}

void PlaceView::set_mode(i8 new_mode) {
    if (new_mode == view_mode) return;
    const i8 old_mode = view_mode;
    previous_view_mode = old_mode;
    view_mode = new_mode;
    if (view) {
        if (is_play_mode(old_mode) != is_play_mode(new_mode))
            view->set_depth_params(kNear, kModeChangeFar, kModeChangeFar);
        view->mark_changed();
    }
    // Leaving mode 2 closes the contest registration, the cooking stage, the score board, the result panel and
    // a bonus game that is up.
    if (old_mode == MODE_CONTEST) {
        panels().close_contest_registration();
        panels().close_contest_panels();
    }
    leave_edit_mode(old_mode);
}

// ---- drawing ----------------------------------------------------------------------------

void PlaceView::draw() {
    pre_render();
    update_grid_overlay();
    Scene* shown = scene();
    if (view && shown && view->is_valid()) {
        if (game_config.hdr) {
            hdr_render_configured(view);
        } else {
            const i32 quality = game_config.quality_level;
            game_config.quality_level = 0;
            view->draw(1);
            game_config.quality_level = quality;
        }
    }
    // The overlay mesh stays for the next frame's shapes: emptied, not freed,
    // so a steady frame reuses its arrays instead of allocating new ones.
    if (shown && shown->extra_mesh) shown->extra_mesh->clear();
    draw_brightness_veil(i8(game_config.place_brightness));
    // The editor's own pictures lie over the veil.
    if (view_mode == MODE_AREAS) draw_area_swatches();
    if (view_mode == MODE_CAMERA) draw_camera_preview();
    for (i32 pass = 1; pass <= 8; pass <<= 1) dialog_system.disp(u8(pass));
    if (!picture_texture) picture_texture = texture_manager.load(kPictureTexture, kInterfaceTextureKind, false, false);
    // The cut-scenes' panel, then the place panels (ingredients, contest, bonus games, tile game, in-game menus,
    // recipe and chef assignment, PanelHooks::PLACE_PANELS).
    for (i32 pass : kPasses) Frame2D::disp(&cinematics_panel, pass);
    for (i32 pass : kPasses) panels().draw(PanelHooks::PLACE_PANELS, pass);
    if (sys.developer_mode)
        for (i32 pass : kPasses) {
            place_edit_menu.disp(pass);
            editor_status_disp(pass);
        }
    // A cut-scene that a click would skip says so in the bottom right corner.
    if (is_cinematic() && settle_ticks == 0 && can_skip_cinematic() && picture_set)
        canvas.put_bitmap(i16(current_display_mode.width - kHintWidth - kHintMargin),
                          i16(current_display_mode.height - kHintHeight - kHintMargin), kSkipHint, picture_set, {});
    flush_canvas();
    // The cooking stage's dish turns over its box, under the pop-ups.
    panels().draw(PanelHooks::PLACE_PREVIEWS, 0);
    for (i32 pass : kPasses) panels().draw(PanelHooks::PLACE_POPUPS, pass);
    flush_canvas();
    for (i32 pass : kPasses) panels().draw(PanelHooks::PLACE_TOP, pass);
    help_system.disp(0x0F);
    flush_canvas();
    // The listener to the camera, and the crowd of a place that holds a
    // contest: no read of a map gives a place its arena names, so a place
    // with a contest is taken as one with arenas, as entering it is.
    const Place* place = get_current_place();
    const bool arenas = place && (place->has_arenas() || place->has_contest());
    sound_man.update_sound_placeview(view, place != nullptr, arenas);
}

void PlaceView::after_draw() {
    if (view && scene() && view->is_valid()) view->render_scene();
}

void PlaceView::pre_render() {
    Place* place = get_current_place();
    if (!place) return;
    begin_fake_shadows();
    for (i32 i = place->all_items.count; i >= 1; --i) {
        Item* item = item_array.get(id_list_at(place->all_items, i));
        if (item && item->type != ITEM_TYPE_HIDDEN_3) update_item_actor(item);
    }
    for (i32 i = place->units.count; i >= 1; --i) {
        Unit* unit = place->get_unit(i);
        if (!unit) continue;
        // The ground under the footprint's centre is asked for only when
        // the unit has moved; the actor stands on it, the unit keeps its own
        // height.
        const float x = unit->pos_x + kCellSize, y = unit->pos_y + kCellSize;
        if (x != unit->walk_z_point[0] || y != unit->walk_z_point[1]) {
            unit->walk_z = place->get_unit_walk_z(x, y);
            unit->walk_z_point[0] = x;
            unit->walk_z_point[1] = y;
        }
        const float own_z = unit->pos_z;
        unit->pos_z = unit->walk_z;
        update_unit_actor(unit);
        unit->pos_z = own_z;
    }
    for (i32 i = place->decors.count; i >= 1; --i) {
        Decor* decor = place->get_decor(i);
        if (!decor) continue;
        if (!CityView::world_actor(decor->actor_index)) add_decor_actor(decor);
        add_decor_fake_shadow(*decor);
    }
    end_fake_shadows();
    update_item_sounds();
}

void PlaceView::add_decor_fake_shadow(const Decor& decor) {
    const Actor* actor = CityView::world_actor(decor.actor_index);
    if (!fake_shadows_on() || !decor.info || !actor || !actor->drawn) return;
    const float half_w = decor.info->shadow_width / 2, half_d = decor.info->shadow_depth / 2;
    const float z = decor.z + kDecorShadowRise;
    add_fake_shadow(decor.info->shadow_index, nullptr, D3DVECTOR{decor.x - half_w, decor.y - half_d, z},
                    D3DVECTOR{decor.x + half_w, decor.y + half_d, z}, kDecorShadowColour);
}

void PlaceView::add_decor_actor(Decor* decor) {
    if (!decor->info || !actors) return;
    ActorDef* model = decor->info->get_model();
    if (!model) return;
    Actor* actor = add_actor(model, OWNER_DECOR, decor);
    actor->set_position_xyz(decor->x, decor->y, decor->z);
    actor->set_yaw(decor->heading);
    // A decor the editor marked is drawn translucent red.
    if (decor->marker) CityView::tint_decor_mesh(actor->mesh);
    put_in_group(actor, room_group(0));
    decor->actor_index = actor->list_index;
}

void PlaceView::update_grid_overlay() {
    // The place's cells in the overlay of this frame while the grid overlay is on.
    Place* place = grid_overlay ? get_current_place() : nullptr;
    if (!place || !place->cells) return;
    const OverlayCells cells{place->width, place->height, place, [](const void* source, i32 x, i32 y, bool sub_value) {
                                 const Floor::Cell* c = static_cast<const Floor*>(source)->cell(x, y);
                                 return sub_value ? c->room_value : c->type;
                             }};
    build_cell_grid(cells, 0, nullptr);
}

void PlaceView::refresh(u8 flags) {
    SceneGroup* group = room_group(0);
    if (!group) return;
    if (flags & kRefreshActors) delete_group_actors(group);
}

void PlaceView::clear_place() {
    Place* place = get_current_place();
    if (!place) return;
    place->clear_contents();
    if (view) refresh(kRefreshOverlay);
}

bool PlaceView::screen_to_cell(i32 sx, i32 sy, i32* cell_x, i32* cell_y) {
    float x = 0, y = 0;
    if (!screen_to_ground(sx, sy, &x, &y, 0.0f)) return false;
    *cell_x = i32(x / BaseView::kCellSize);
    *cell_y = i32(y / BaseView::kCellSize);
    return true;
}

// ---- input ------------------------------------------------------------------------------

i32 PlaceView::tick_key() {
    if (input_device.event_type != InputDevice::KEY_DOWN || input_device.event_is_mouse) return 0;
    return input_device.event_char == kEscape || input_device.event_key == 1 ? kEscape : 0;
}

void PlaceView::contest_camera() {
    const bool follows = followed_unit && unit_array.get(followed_unit);
    CameraParams camera{};
    if (view) view->get_camera(&camera);
    if (follows) camera_follow_unit(followed_unit, follow_distance, camera.pitch);
    const Place* place = get_current_place();
    const CookContest* contest = place && place->has_contest() ? place->contest : nullptr;
    const bool limited =
        contest && ((contest->run_step == 14 && follows) || contest->phase == CookContest::PHASE_COOKING);
    if (!limited || !view) return;
    view_rotate(this);
    if (cam_man) cam_man->to.pitch = std::clamp(cam_man->to.pitch, 0.2f, 0.65f);
    view->get_camera(&camera);
    const bool side_on =
        (camera.heading > 0.0f && camera.heading < 1.51f) || (camera.heading < 0.0f && camera.heading > -1.51f);
    if (!follows && side_on && camera.pitch < 0.605f) camera.pitch = 0.605f;
    camera.pitch = std::clamp(camera.pitch, 0.2f, 0.65f);
    camera.distance = std::clamp(camera.distance, 200.0f, 750.0f);
    view->set_camera(&camera);
}

void PlaceView::process() {
    if (cam_man && view && cam_man->update()) view->set_camera(&cam_man->current);
    if (view_mode == MODE_CONTEST) contest_camera();
    // With the developer switch on, the editor's menu takes the input before
    // the panels and the edit modes' mouse camera.
    if (sys.developer_mode && place_edit_menu.detect()) return;
    if (!is_play_mode(view_mode)) {
        view_rotate(this);
        view_zoom(this);
        view_scroll(this, text_box_focus != nullptr || text_box_multi_focus != nullptr);
    }
    // A message pop-up that is up takes the input before the panels.
    bool taken = rt_popup_window.is_shown();
    if (taken) rt_popup_window.detect();
    if (!taken) taken = panels().place_input();
    // The ingredient panel, the contest's panels and the tile game were offered it with the place panels.
    if (!taken && dialog_system.count() > 0) taken = dialog_system.detect(0) != 0;
    if (taken) return;
    if (!text_box_focus && !text_box_multi_focus) skip_or_menu(tick_key(), input_device.press_count(0) > 0);
    if (view_mode == MODE_WALK || !is_play_mode(view_mode)) edit_input();
}
