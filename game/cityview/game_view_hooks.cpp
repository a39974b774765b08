// The answers of the views and editors to what the game below them asks:
// the world actor list, what the city and place views show, their rebuild
// requests and the editors' questions (game/city/game_view_hooks.h); the
// placement state of the city view's furniture and room modes
// (game/interior/placement_hooks.h); the place view's part in a cooking
// contest (game/contest/contest_view_hooks.h). Constant-initialised, so they
// hold before any view exists.
#include "game/city/game_view_hooks.h"
#include "game/contest/contest_view_hooks.h"
#include "game/interior/placement_hooks.h"

#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/editor/editor_host.h"
#include "game/placeview/place_view.h"

const GameViewHooks game_views = {
    // The world actor list.
    [](i32 id) { return CityView::world_actor(id); },
    [] { return BaseView::actors != nullptr; },
    [](Actor* actor) { BaseView::delete_actor(actor); },
    [](Scene* scene) { CityView::delete_scene_actors(scene); },
    [](SceneGroup* group) { BaseView::delete_group_actors(group); },
    [](Item* item, Actor* actor) { BaseView::place_item_actor(item, actor); },
    [](Unit& unit, Actor* body, i32 slot) { return BaseView::unit_bone(unit, body, slot); },
    [] { BaseView::flush_canvas(); },
    // The city view.
    [] { return city_view.view; },
    [] { return city_view.current_city(); },
    [] { return city_view.current_scene(); },
    [] { return city_view.current_firm(); },
    [] { return city_view.city_index; },
    [] { return city_view.floor_id; },
    [](u16 flags) { city_view.refresh_city(flags); },
    [](City* city) { city_view.add_city_decor(city); },
    [](const Floor& floor, float level) { CityView::relight_floor(floor, level); },
    [](i16 occupier_id) { city_view.last_valid_selection = occupier_id; },
    [](i32 unit_id) {
        if (city_view.followed_unit == unit_id) city_view.followed_unit = 0;
    },
    [](i16 index) { city_view.change_city(index); },
    [](const char* name) { city_view.goto_city_by_name(name); },
    [](bool at_once) { city_view.reset_camera(at_once); },
    [](Occupier* occupier, bool at_once, bool try_angles) {
        city_view.focus_on_occupier(occupier, at_once, try_angles);
    },
    [](i16 occupier_id, i32 floor_number) { city_view.show_firm_floor(occupier_id, floor_number); },
    [](bool restaurant_list, bool full_map, bool dialogues) {
        city_view.close_panels(restaurant_list, full_map, dialogues);
    },
    // The place view.
    [] { return place_view.view; },
    [] { return place_view.get_current_place(); },
    [] { return place_view.current_place; },
    [] { place_view.refresh(PlaceView::kRefreshOverlay); },
    [] { return place_view.is_ending(); },
    [] { return place_view.is_epilogue(); },
    [](const char* name) { return place_view.enter_place_by_name(name); },
    // The editors.
    [](const FileDialog& dialog, char path[File::kMaxPath + 1]) { return editor_host().open_file(dialog, path); },
};

const PlacementHooks placement_hooks = {
    [](const char* text, i8 code) { city_view.set_place_error(text, code); },
    [] { return city_view.place_error_text.c_str(); },
    [] { return city_view.place_error_recording; },
    [](u8 recording) { city_view.place_error_recording = recording; },
    [] { return city_view.room_type_shown; },
    [] {
        return (city_view.mode == CITY_MODE_ADD_ITEM || city_view.mode == CITY_MODE_ADD_ITEM_SET) &&
               !CityView::tutorial_running();
    },
    [] {
        return PendingSet{city_view.pending_set_active != 0, city_view.pending_set_count, city_view.pending_set};
    },
};

const ContestViewHooks contest_view_hooks = {
    [](i8 mode) { place_view.set_mode(mode); },
    [] { place_view.leave_place(); },
    [](i32 unit_id, float distance, float pitch) { place_view.camera_follow_unit(unit_id, distance, pitch); },
    [] { place_view.camera_follow_unit(0, BaseView::kStopFollowDistance, BaseView::kStopFollowPitch); },
    [] { return place_view.followed_unit; },
    [](i16 source_unit, i32 x, i32 y, i32 direction, const char* name) {
        return place_view.copy_unit(source_unit, x, y, direction, name);
    },
    [](i16 model_class, i16 model, i16 body, i32 x, i32 y, i32 direction, const char* script, const char* unit_name) {
        return place_view.add_unit_by_models(model_class, model, body, x, y, direction, script, unit_name);
    },
    [](const CameraParams& from, const CameraParams& to, i32 duration) {
        if (!place_view.cam_man) return false;
        if (duration) place_view.cam_man->duration = duration;
        place_view.cam_man->set_target(from, to);
        return true;
    },
    [] { return !place_view.cam_man || place_view.cam_man->progress >= 1.0f; },
    [] {
        if (place_view.cam_man) place_view.cam_man->progress = 1.0f;
    },
};
