/*
 * Turns a profiler id into its display text. Ids 91 to 180 index a fixed table, 181 to 191 get a
 * generated name, and any other id gives an empty string. The text is written into one buffer
 * shared by all calls, so a caller must use or copy it before the next call, and two threads must
 * not ask at once.
 */
#include "engine/app/world_object.h"

#include <cstdio>
#include <cstring>

namespace {

// Ids 91 to 180, in order.
const char* const kAppLabels[] = {
    "Sys::main_loop",
    "Sys::disp_ordered",
    "CityView::render_ordered",
    "CityView::render",
    "CityView::pre_render",
    "pre_render_item",
    "pre_render_decor",
    "update_building_effect",
    "update_building_group_color",
    "update_walker",
    "update_car",
    "pre_render_slight",
    "pre_render_tlight",
    "pre_render_building",
    "pre_render_place_building",
    "pre_render_unit",
    "pre_render_car",
    "pre_render_walker",
    "CityView interface draw",
    "CityView interface render",
    "PlaceView::render",
    "PlaceView::pre_render",
    "detect city view",
    "detect place_view",
    "BaseView::camera_follow_unit",
    "process Game::process_script",
    "process city view",
    "process firm",
    "firm process floors",
    "firm process units",
    "process chef",
    "process assistant_chef",
    "process manager",
    "process captain",
    "process musician",
    "process server",
    "server check what to do",
    "process busboy",
    "process kitchen_porter",
    "process cashier",
    "process receptionist",
    "process customer",
    "process UnitPlayer",
    "process perform",
    "Unit::process_move",
    "Unit::process_wait",
    "Unit::can_move_back",
    "Unit Path searching",
    "firm process demands",
    "firm process lighting",
    "firm process operation hours",
    "Floor::get_best_passable_floor_location",
    "process cars",
    "Car::process",
    "Car::process_move",
    "Car::process_speed",
    "Car::process_check_obstacles",
    "Car::process_find_next_paths",
    "Car::process_car_signal",
    "process walkers",
    "Walker::process_move_to_restaurant",
    "Walker::process_move_from_restaurant_to_waiting_area",
    "Walker::process_move_from_waiting_area_to_road",
    "Walker::process_move",
    "Walker::update_members",
    "process traffic light",
    "process visitors",
    "process_visitors_random_generate_walker",
    "process_visitors_generate_walker",
    "process_visitors_leave_walker_emitter",
    "process cities",
    "process light system",
    "process water system",
    "process message system",
    "process place_view",
    "process Place::process_script",
    "process resources",
    "process ItemRes",
    "process RecipeRes",
    "process IngreRes",
    "process AnimationRes",
    "process DecorRes",
    "process PlaceRes",
    "process ModelRes",
    "process FUpgrRes",
    "process SoundRes",
    "Place::get_unit_walk_z",
    "SoundMan::update_sound_cityview",
    "SoundMan::update_sound_placeview",
    "SoundMan::try_play_sound",
};

// The table holds one label for each id up to kLastFixedLabel, 180 - 91 + 1 = 90 entries, and the
// lookup checks nothing but the id. Adding or removing a label means moving these bounds and the
// dummy range with it, or ids would read the wrong entry or run past the table.
constexpr i32 kFirstAppLabel = 91;
constexpr i32 kLastFixedLabel = 180;
constexpr i32 kFirstDummyLabel = 181;
constexpr i32 kLastAppLabel = 191;
// Room for 50 characters and the terminating zero; snprintf cuts longer text to fit.
constexpr size_t kLabelCapacity = 51;

}  // namespace

const char* register_profile_labels(i32 id) {
    static char buffer[kLabelCapacity];
    // Emptied first, so that an id outside both ranges does not return the label left by the
    // previous call.
    buffer[0] = 0;
    if (id >= kFirstAppLabel && id <= kLastFixedLabel) {
        std::snprintf(buffer, sizeof(buffer), "%s", kAppLabels[id - kFirstAppLabel]);
    } else if (id >= kFirstDummyLabel && id <= kLastAppLabel) {
        // The number counts from zero: id 181 gives CPU_DUMMY_0 and id 191 gives CPU_DUMMY_10.
        std::snprintf(buffer, sizeof(buffer), "CPU_DUMMY_%d", id - kFirstDummyLabel);
    }
    return buffer;
}
