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

#include "engine/scene/view.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/editor/edit_menus.h"
#include "game/editor/editor_host.h"
#include "game/placeview/place_view.h"

// Fills three tables of captureless lambdas through which code below the views reaches them. A
// call goes from the table to city_view, place_view or a static function of their classes, and the
// answer comes back the same way; the tables hold no state, so what an entry reports is the view's
// state at that moment. Many entries only forward, while some add a guard for a missing view or
// camera, a mode test or a countdown. Where an entry makes several calls, their order matters to
// the caller.
const GameViewHooks game_views = {
    // The views' life.
    .create_world_actors = [] { BaseView::create_actor_list(); },
    .destroy_world_actors = [] { BaseView::destroy_actor_list(); },
    .init_city_view = [] { city_view.init(); },
    .init_place_view = [] { place_view.init(); },
    .deinit_city_view = [] { city_view.deinit(); },
    .deinit_place_view = [] { place_view.deinit(); },
    .leave_city = [](bool force, bool unload) { city_view.leave(force, unload); },
    .forget_city = [] { city_view.forget_city(); },
    .drop_place =
        [] {
            // The view is left while current_place still holds the place's number, and only then
            // is the number set to 0. The leave_place_mode entry makes the same leave call but
            // does not clear the number itself.
            place_view.leave();
            place_view.current_place = 0;
        },
    // The views' part of each tick.
    .render_city =
        [] {
            // The tests must stay in this order, as is_valid is called through the pointer the
            // first one checked. An answer of false tells the caller that no city frame was
            // rendered.
            if (!city_view.view || !city_view.view->is_valid() || !city_view.current_scene()) return false;
            city_view.render();
            return true;
        },
    .city_frame_unseen =
        [] {
            // The same guard as in render_city comes before both calls below, so a frame that
            // cannot be rendered does not end the frame's sounds either.
            if (!city_view.view || !city_view.view->is_valid() || !city_view.current_scene()) return false;
            city_view.render(false);
            // This entry closes the frame's sounds itself, after the render; render_city makes no
            // such call of its own.
            city_view.end_frame_sounds();
            return true;
        },
    .draw_city_panels = [] { city_view.draw_panels(); },
    .draw_place = [] { place_view.draw(); },
    .place_after_draw = [] { place_view.after_draw(); },
    .place_input =
        [] {
            // Input is processed before the countdown, so a tick that begins with settle_ticks at
            // 1 is still processed with 1 and ends at 0.
            place_view.process();
            // The test keeps the count from going below 0: a value of 3 lasts three calls and then
            // stays at 0.
            if (place_view.settle_ticks > 0) --place_view.settle_ticks;
        },
    .city_input = [] { city_view.process_input(); },
    .city_step = [] { city_view.step(); },
    .place_step = [] { place_view.place_step(); },
    .place_entry_step = [](u32 now) { city_view.place_entry_step(now); },
    .enter_city = [] { city_view.enter(); },
    .enter_place = [] { place_view.enter(); },
    .leave_place_mode = [] { place_view.leave(); },
    .leave_place = [] { place_view.leave_place(); },
    .place_is_cinematic = [] { return place_view.is_cinematic(); },
    .city_entry_pending = [] { return city_view.picking_blocked || city_view.contest_pending; },
    .build_edit_menus = [] { build_edit_menus(); },
    // The world actor list.
    .world_actor = [](i32 id) { return CityView::world_actor(id); },
    .has_world_actors = [] { return BaseView::actors != nullptr; },
    .delete_actor = [](Actor* actor) { BaseView::delete_actor(actor); },
    .delete_scene_actors = [](Scene* scene) { CityView::delete_scene_actors(scene); },
    .delete_group_actors = [](SceneGroup* group) { BaseView::delete_group_actors(group); },
    .place_item_actor = [](Item* item, Actor* actor) { BaseView::place_item_actor(item, actor); },
    .unit_bone = [](Unit& unit, Actor* body, i32 slot) { return BaseView::unit_bone(unit, body, slot); },
    .flush_canvas = [] { BaseView::flush_canvas(); },
    // The city view.
    .city_camera = [] { return city_view.view; },
    .shown_city = [] { return city_view.current_city(); },
    .shown_scene = [] { return city_view.current_scene(); },
    .shown_firm = [] { return city_view.current_firm(); },
    .shown_city_index = [] { return city_view.city_index; },
    .shown_floor_id = [] { return city_view.floor_id; },
    .refresh_city = [](u16 flags) { city_view.refresh_city(flags); },
    .add_city_decor = [](City* city) { city_view.add_city_decor(city); },
    .relight_floor = [](const Floor& floor, float level) { CityView::relight_floor(floor, level); },
    .set_last_selection = [](i16 occupier_id) { city_view.last_valid_selection = occupier_id; },
    .forget_followed_unit =
        [](i32 unit_id) {
            // Only the unit being followed is forgotten: a call for unit 7 while unit 9 is
            // followed changes nothing. Without the test, dropping one unit would stop the camera
            // following another.
            if (city_view.followed_unit == unit_id) city_view.followed_unit = 0;
        },
    .change_city = [](i16 index) { city_view.change_city(index); },
    .goto_city_by_name = [](const char* name) { city_view.goto_city_by_name(name); },
    .reset_camera = [](bool at_once) { city_view.reset_camera(at_once); },
    .focus_on_occupier = [](Occupier* occupier, bool at_once,
                            bool try_angles) { city_view.focus_on_occupier(occupier, at_once, try_angles); },
    .show_firm_floor = [](i16 occupier_id, i32 floor_number) { city_view.show_firm_floor(occupier_id, floor_number); },
    .close_city_panels = [](bool restaurant_list, bool full_map,
                            bool dialogues) { city_view.close_panels(restaurant_list, full_map, dialogues); },
    // The place view.
    .place_camera = [] { return place_view.view; },
    .shown_place = [] { return place_view.get_current_place(); },
    .shown_place_id = [] { return place_view.current_place; },
    .refresh_place_overlay = [] { place_view.refresh(PlaceView::kRefreshOverlay); },
    .place_is_ending = [] { return place_view.is_ending(); },
    .place_is_epilogue = [] { return place_view.is_epilogue(); },
    .enter_place_by_name = [](const char* name) { return place_view.enter_place_by_name(name); },
    .close_place_panels = [] { place_view.close_panels(); },
    // The editors.
    .open_file = [](const FileDialog& dialog,
                    char path[File::kMaxPath + 1]) { return editor_host().open_file(dialog, path); },
};

// The error text, the recording flag and the pending set live in city_view alone; placement code
// reads and writes them through these entries, so there is no second copy to keep in step.
const PlacementHooks placement_hooks = {
    .set_place_error = [](const char* text, i8 code) { city_view.set_place_error(text, code); },
    .place_error_text = [] { return city_view.place_error_text.c_str(); },
    .place_error_recording = [] { return city_view.place_error_recording; },
    .set_place_error_recording = [](u8 recording) { city_view.place_error_recording = recording; },
    .room_type_shown = [] { return city_view.room_type_shown; },
    .placement_charged =
        [] {
            // Both conditions must hold: one of the two adding modes, and no tutorial running.
            // Adding an item set during a tutorial answers false, and so does any other mode,
            // without the tutorial being asked about.
            return (city_view.mode == CITY_MODE_ADD_ITEM || city_view.mode == CITY_MODE_ADD_ITEM_SET) &&
                   !CityView::tutorial_running();
        },
    .pending_set =
        [] {
            // Any non-zero pending_set_active counts as active. The answer is put together on each
            // call, so ask again after the fields change.
            return PendingSet{city_view.pending_set_active != 0, city_view.pending_set_count, city_view.pending_set};
        },
};

// These entries act on the place view alone. The three glide entries work through its cam_man,
// which may be null, and each has its own answer to that: glide returns false, glide_arrived
// returns true and end_glide does nothing.
const ContestViewHooks contest_view_hooks = {
    .set_mode = [](i8 mode) { place_view.set_mode(mode); },
    .leave_place = [] { place_view.leave_place(); },
    .follow_unit = [](i32 unit_id, float distance,
                      float pitch) { place_view.camera_follow_unit(unit_id, distance, pitch); },
    .stop_following =
        [] { place_view.camera_follow_unit(0, BaseView::kStopFollowDistance, BaseView::kStopFollowPitch); },
    .followed_unit = [] { return place_view.followed_unit; },
    .copy_unit = [](i16 source_unit, i32 x, i32 y, i32 direction,
                    const char* name) { return place_view.copy_unit(source_unit, x, y, direction, name); },
    .add_unit_by_models =
        [](i16 model_class, i16 model, i16 body, i32 x, i32 y, i32 direction, const char* script,
           const char* unit_name) {
            return place_view.add_unit_by_models(model_class, model, body, x, y, direction, script, unit_name);
        },
    .glide =
        [](const CameraParams& from, const CameraParams& to, i32 duration) {
            // False means no glide was started. As glide_arrived answers true without a cam_man, a
            // caller that waits on it regardless is not held up.
            if (!place_view.cam_man) return false;
            // A duration of 0 keeps the one cam_man already has, which may come from an earlier
            // glide. It is written before set_target so that the new duration is in place when the
            // target is set.
            if (duration) place_view.cam_man->duration = duration;
            place_view.cam_man->set_target(from, to);
            return true;
        },
    .glide_arrived = [] { return !place_view.cam_man || place_view.cam_man->progress >= 1.0f; },
    .end_glide =
        [] {
            // Progress runs up to 1, the value glide_arrived tests for, so the next such query
            // answers true whatever part of the glide was left.
            if (place_view.cam_man) place_view.cam_man->progress = 1.0f;
        },
};
