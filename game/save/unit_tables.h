#pragma once
// The field tables of the people as a saved game keeps them: the unit's own
// 1,027-byte block with the records inside it (appearance, tasks, props,
// orders, actions, used items), the staff member's 39 bytes, each unit
// class's own block (the player's 312 bytes among them), the 160-byte staff
// record, the city's 355-byte visitor with its 27-byte group and the
// 177-byte walker. Each table is checked at compile time to cover its
// record's saved size exactly; unit_sections.cpp (and, for the player's
// block, UnitPlayer) saves and loads through them and nothing else. A class
// that gains fields gets them added to its own table here.
//
// The unit classes carry virtual operations, so `offsetof` on them is only
// conditionally supported by the language; the compiler lays out single,
// non-virtual inheritance like a plain record and gives the right offsets.
#include "game/city/visitor.h"
#include "game/city/walker.h"
#include "game/res/staff_res.h"
#include "game/units/unit_classes.h"
#include "game/save/save_fields.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace unit_tables {

constexpr i32 kAppearanceBytes = 19;
inline constexpr SaveField kAppearance[] = {
    SAVE_FIELD(0, UnitAppearance, flag),
    SAVE_FIELD(1, UnitAppearance, model_class),
    SAVE_FIELD(3, UnitAppearance, unique_model),
    SAVE_FIELD(5, UnitAppearance, head_model),
    SAVE_FIELD(7, UnitAppearance, head_texture),
    SAVE_FIELD(9, UnitAppearance, body_model),
    SAVE_FIELD(11, UnitAppearance, body_texture_b),
    SAVE_FIELD(13, UnitAppearance, body_texture_c),
    SAVE_FIELD(15, UnitAppearance, extra),
    SAVE_FIELD(17, UnitAppearance, body_texture_a),
};
static_assert(fields_fit(kAppearance, kAppearanceBytes));

constexpr i32 kTaskBytes = 19;
inline constexpr SaveField kTask[] = {
    SAVE_PACKED(UnitTask, id),    SAVE_PACKED(UnitTask, param),      SAVE_PACKED_GAME_CLOCK(UnitTask, start_time),
    SAVE_PACKED(UnitTask, state), SAVE_PACKED(UnitTask, prev_state), SAVE_PACKED(UnitTask, retries),
};
static_assert(fields_fit(kTask, kTaskBytes));

constexpr i32 kPropBytes = 34;
inline constexpr SaveField kProp[] = {
    SAVE_PACKED(UnitProp, item), SAVE_PACKED(UnitProp, fade),   SAVE_PACKED(UnitProp, point),
    SAVE_PACKED(UnitProp, keep), SAVE_PACKED(UnitProp, offset), SAVE_PACKED(UnitProp, values),
};
static_assert(fields_fit(kProp, kPropBytes));

constexpr i32 kOrderBytes = 14;
inline constexpr SaveField kOrder[] = {
    SAVE_PACKED(UnitOrder, id), SAVE_PACKED(UnitOrder, target), SAVE_PACKED(UnitOrder, param),
    SAVE_PACKED(UnitOrder, x),  SAVE_PACKED(UnitOrder, y),
};
static_assert(fields_fit(kOrder, kOrderBytes));

constexpr i32 kActionBytes = 10;
inline constexpr SaveField kAction[] = {
    SAVE_PACKED(UnitAction, id),
    SAVE_PACKED(UnitAction, param),
    SAVE_PACKED(UnitAction, x),
    SAVE_PACKED(UnitAction, y),
};
static_assert(fields_fit(kAction, kActionBytes));

constexpr i32 kUsedItemBytes = 10;
inline constexpr SaveField kUsedItem[] = {
    SAVE_PACKED(UsedItem, item),
    SAVE_PACKED(UsedItem, animation),
    SAVE_PACKED_GAME_CLOCK(UsedItem, start),
};
static_assert(fields_fit(kUsedItem, kUsedItemBytes));

constexpr i32 kPairBytes = 4;
inline constexpr SaveField kBoneSlot[] = {SAVE_FIELD(0, Unit::BoneSlot, slot), SAVE_FIELD(2, Unit::BoneSlot, bone)};
static_assert(fields_fit(kBoneSlot, kPairBytes));
inline constexpr SaveField kCellPoint[] = {SAVE_FIELD(0, CellPoint, x), SAVE_FIELD(2, CellPoint, y)};
static_assert(fields_fit(kCellPoint, kPairBytes));

// The unit's lists behind its block: the walking path's waypoints and the
// clip counters.
constexpr i32 kWaypointBytes = 4, kClipCounterBytes = 4;
inline constexpr SaveField kWaypoint[] = {SAVE_FIELD(0, Waypoint, x), SAVE_FIELD(2, Waypoint, y)};
static_assert(fields_fit(kWaypoint, kWaypointBytes));
inline constexpr SaveField kClipCounter[] = {SAVE_FIELD(0, ClipCounter, block), SAVE_FIELD(2, ClipCounter, repeats)};
static_assert(fields_fit(kClipCounter, kClipCounterBytes));

// The unit's block. Bytes 515-829 are the animation script's state: our
// units keep there the animation shown and the one held back for a frame;
// the key-frame table's slot (816) and count (820) are read from the image
// by the load, which takes such a table's bytes and plays nothing of it.
constexpr i32 kUnitBytes = 1027;
constexpr i32 kMorphTableAt = 816, kMorphCountAt = 820;
constexpr i32 kMorphEntryBytes = 714;
inline constexpr SaveField kUnit[] = {
    SAVE_FIELD(0, Unit, id),
    SAVE_FIELD(2, Unit, unit_type),
    SAVE_FIELD(4, Unit, story_character),
    SAVE_FIELD(6, Unit, floor_id),
    SAVE_FIELD(8, Unit, room_id),
    SAVE_FIELD(10, Unit, init_state),
    SAVE_FIELD(11, Unit, flags),
    SAVE_RECORDS(12, Unit, look, kAppearance, kAppearanceBytes),
    SAVE_POINTER(31, Unit, anim_set),
    // The actor and its extra value belong to the view that shows the unit.
    SAVE_ZERO(35, 8),
    SAVE_RECORDS(43, Unit, bone_slots, kBoneSlot, kPairBytes),
    SAVE_FIELD(87, Unit, bones_built),
    SAVE_FIELD(88, Unit, extra_step),
    SAVE_RECORDS(89, Unit, task, kTask, kTaskBytes),
    SAVE_RECORDS(108, Unit, last_task, kTask, kTaskBytes),
    SAVE_RECORDS(127, Unit, saved_tasks, kTask, kTaskBytes),
    SAVE_FIELD(184, Unit, saved_task_count),
    SAVE_FIELD(185, Unit, push_reason),
    SAVE_FIELD(186, Unit, spare),
    SAVE_FIELD(187, Unit, target_items),
    SAVE_RECORDS(207, Unit, props, kProp, kPropBytes),
    SAVE_FIELD(479, Unit, order_items),
    SAVE_FIELD(487, Unit, partner),
    SAVE_RECORDS(489, Unit, saved_order, kOrder, kOrderBytes),
    SAVE_FIELD(503, Unit, pos_x),
    SAVE_FIELD(507, Unit, pos_y),
    SAVE_FIELD(511, Unit, pos_z),
    SAVE_FIELD(515, Unit, anim_id),
    SAVE_FIELD(517, Unit, anim_index),
    SAVE_FIELD(519, Unit, anim_kind),
    SAVE_FIELD(520, Unit, held_anim_id),
    SAVE_FIELD(522, Unit, held_anim_index),
    SAVE_FIELD(524, Unit, held_anim_kind),
    SAVE_ZERO(525, kMorphTableAt - 525),
    SAVE_SLOT(kMorphTableAt),
    SAVE_ZERO(kMorphCountAt, 6),
    SAVE_SLOT(826),
    SAVE_FIELD(830, Unit, footprint_x),
    SAVE_FIELD(832, Unit, footprint_y),
    SAVE_FIELD(834, Unit, facing),
    SAVE_FIELD(835, Unit, lean),
    SAVE_FIELD(847, Unit, lean_target),
    SAVE_RECORDS(859, Unit, action, kAction, kActionBytes),
    SAVE_RECORDS(869, Unit, prev_action, kAction, kActionBytes),
    SAVE_GAME_CLOCK(879, Unit, action_start),
    SAVE_RECORDS(883, Unit, order, kOrder, kOrderBytes),
    SAVE_RECORDS(897, Unit, pending_order, kOrder, kOrderBytes),
    SAVE_FIELD(911, Unit, skip_advance),
    SAVE_FIELD(912, Unit, order_facing),
    SAVE_FIELD(913, Unit, loiter_count),
    SAVE_RECORDS(914, Unit, used_items, kUsedItem, kUsedItemBytes),
    SAVE_FIELD(954, Unit, wait_stamp),
    SAVE_GAME_CLOCK(958, Unit, idle_stamp),
    SAVE_POINTER(962, Unit, clip_counters),
    SAVE_FIELD(966, Unit, clip_counter_count),
    SAVE_FIELD(968, Unit, clip_sequence),
    SAVE_FIELD(970, Unit, clip_block),
    SAVE_FIELD(972, Unit, clip_element),
    SAVE_FIELD(974, Unit, seat_kind),
    SAVE_FIELD(975, Unit, speed_class),
    SAVE_FIELD(976, Unit, pose_variant),
    SAVE_FIELD(977, Unit, played_anim),
    SAVE_FIELD(979, Unit, prev_played_anim),
    SAVE_FIELD(981, Unit, replay_element),
    SAVE_FIELD(983, Unit, blocked_retries),
    SAVE_FIELD(984, Unit, loiter_wait),
    SAVE_FIELD(988, Unit, cook_pass),
    SAVE_FIELD(989, Unit, walk_again),
    SAVE_FIELD(990, Unit, walk_style),
    SAVE_ZERO(991, 1),
    SAVE_FIELD(992, Unit, door_item),
    SAVE_POINTER(996, Unit, path),
    SAVE_FIELD(1000, Unit, path_capacity),
    SAVE_FIELD(1002, Unit, path_step),
    SAVE_FIELD(1006, Unit, path_length),
    SAVE_FIELD(1010, Unit, jump_distance),
    SAVE_RECORDS(1014, Unit, destinations, kCellPoint, kPairBytes),
    SAVE_FIELD(1026, Unit, destination_count),
};
static_assert(fields_fit(kUnit, kUnitBytes));

constexpr i32 kStaffBytes = 39;
inline constexpr SaveField kStaff[] = {
    SAVE_FIELD(0, UnitStaff, staff_id),          SAVE_FIELD(2, UnitStaff, hire_date),
    SAVE_FIELD(6, UnitStaff, base_age),          SAVE_FIELD(7, UnitStaff, salary),
    SAVE_FIELD(11, UnitStaff, morale_factor),    SAVE_FIELD(15, UnitStaff, skill),
    SAVE_FIELD(19, UnitStaff, record_attribute), SAVE_FIELD(21, UnitStaff, spare_byte),
    SAVE_FIELD(22, UnitStaff, upkeep_stamp),     SAVE_FIELD(26, UnitStaff, morale),
    SAVE_FIELD(30, UnitStaff, target_morale),    SAVE_FIELD(34, UnitStaff, reputation),
    SAVE_FIELD(35, UnitStaff, owed_wage),
};
static_assert(fields_fit(kStaff, kStaffBytes));

constexpr i32 kDishEntryBytes = 14;
inline constexpr SaveField kDishEntry[] = {
    SAVE_FIELD(0, DishEntry, item),       SAVE_FIELD(2, DishEntry, kind),   SAVE_FIELD(3, DishEntry, price),
    SAVE_FIELD(7, DishEntry, food_order), SAVE_FIELD(9, DishEntry, status), SAVE_FIELD(13, DishEntry, score),
};
static_assert(fields_fit(kDishEntry, kDishEntryBytes));

// Bytes 0-7 are the compiled script and its texts, made again by whoever
// gives the customer a script; 579-582 a 16-byte buffer a load replaces by
// zeros, with the value at 583 cleared.
constexpr i32 kCustomerBytes = 621;
constexpr i32 kCustomerBufferAt = 579;
inline constexpr SaveField kCustomer[] = {
    SAVE_SLOT(0),
    SAVE_SLOT(4),
    SAVE_FIELD(8, UnitCustomer, first_name),
    SAVE_FIELD(10, UnitCustomer, last_name),
    SAVE_FIELD(12, UnitCustomer, phase),
    SAVE_FIELD(13, UnitCustomer, arrival_stamp),
    SAVE_FIELD(17, UnitCustomer, desk_stamp),
    SAVE_FIELD(21, UnitCustomer, seated_stamp),
    SAVE_FIELD(25, UnitCustomer, order_taken_stamp),
    SAVE_FIELD(29, UnitCustomer, order_placed_stamp),
    SAVE_FIELD(33, UnitCustomer, served_stamp),
    SAVE_FIELD(37, UnitCustomer, spare_stamp),
    SAVE_FIELD(41, UnitCustomer, food_ready_stamp),
    SAVE_FIELD(45, UnitCustomer, eaten_stamp),
    SAVE_FIELD(49, UnitCustomer, paid_stamp),
    SAVE_FIELD(53, UnitCustomer, phase5_stamp),
    SAVE_FIELD(57, UnitCustomer, ready_stamp),
    SAVE_FIELD(61, UnitCustomer, stood_up_stamp),
    SAVE_FIELD(65, UnitCustomer, budgets),
    SAVE_FIELD(89, UnitCustomer, resume_state),
    SAVE_RECORDS(93, UnitCustomer, dishes, kDishEntry, kDishEntryBytes),
    SAVE_RECORDS(331, UnitCustomer, trials, kDishEntry, kDishEntryBytes),
    SAVE_FIELD(569, UnitCustomer, dish_count),
    SAVE_FIELD(571, UnitCustomer, trial_count),
    SAVE_FIELD(573, UnitCustomer, repeat_dish),
    SAVE_FIELD(575, UnitCustomer, repeat_price),
    SAVE_SLOT(kCustomerBufferAt),
    SAVE_ZERO(583, 2),
    SAVE_FIELD(585, UnitCustomer, party),
    SAVE_FIELD(593, UnitCustomer, party_count),
    SAVE_FIELD(595, UnitCustomer, message_flags),
    SAVE_FIELD(596, UnitCustomer, visit_flags),
    SAVE_FIELD(597, UnitCustomer, visit_start),
    SAVE_FIELD(601, UnitCustomer, visitor_index),
    SAVE_FIELD(605, UnitCustomer, bill_amount),
    SAVE_FIELD(609, UnitCustomer, current_food_order),
    SAVE_ZERO(611, 10),
};
static_assert(fields_fit(kCustomer, kCustomerBytes));

// Bytes 30-69 are the ten title texts' slots; the texts follow the recipes.
constexpr i32 kChefBytes = 462;
constexpr i32 kChefRecipeBytes = 6;
inline constexpr SaveField kChef[] = {
    SAVE_FIELD(0, UnitChef, current_order_stamp),
    SAVE_FIELD(4, UnitChef, current_order),
    SAVE_FIELD(6, UnitChef, master),
    SAVE_ZERO(7, 4),
    SAVE_FIELD(11, UnitChef, title_count),
    SAVE_FIELD(13, UnitChef, apprentice),
    SAVE_FIELD(14, UnitChef, apprentices),
    SAVE_FIELD(26, UnitChef, apprentice_count),
    SAVE_POINTER(30, UnitChef, titles),
    SAVE_FIELD(70, UnitChef, fame),
    SAVE_FIELD(74, UnitChef, remembered_items),
    SAVE_FIELD(94, UnitChef, cuisine_skills),
    SAVE_ZERO(454, 8),
};
static_assert(fields_fit(kChef, kChefBytes));
inline constexpr SaveField kChefRecipe[] = {SAVE_PACKED(ChefRecipe, recipe), SAVE_FIELD(2, ChefRecipe, skill)};
static_assert(fields_fit(kChefRecipe, kChefRecipeBytes));

// The server's and the porter's block begin with a work list's head: the
// list's slot, the number of entries and the room for them.
constexpr i32 kWorkEntryBytes = 10;
constexpr i32 kServerBytes = 10;
inline constexpr SaveField kServer[] = {
    SAVE_POINTER(0, UnitServer, deliveries),
    SAVE_FIELD(4, UnitServer, delivery_count),
    SAVE_FIELD(6, UnitServer, capacity),
    SAVE_FIELD(8, UnitServer, assigned_level),
};
static_assert(fields_fit(kServer, kServerBytes));
inline constexpr SaveField kDelivery[] = {
    SAVE_PACKED(DeliveryEntry, stamp),
    SAVE_PACKED(DeliveryEntry, food_order),
    SAVE_PACKED(DeliveryEntry, status),
};
static_assert(fields_fit(kDelivery, kWorkEntryBytes));

// The porter's block: its work list's head, then its own fields.
constexpr i32 kPorterBytes = 27;
inline constexpr SaveField kPorter[] = {
    SAVE_POINTER(0, UnitPorter, deliveries),
    SAVE_FIELD(4, UnitPorter, delivery_count),
    SAVE_FIELD(6, UnitPorter, capacity),
    SAVE_FIELD(8, UnitPorter, dishes_in_hand),
    SAVE_FIELD(10, UnitPorter, washing_item),
    SAVE_FIELD(14, UnitPorter, pick_up_item),
    SAVE_FIELD(18, UnitPorter, lift_item),
    SAVE_FIELD(22, UnitPorter, assignment),
    SAVE_GAME_CLOCK(23, UnitPorter, assignment_time),
};
static_assert(fields_fit(kPorter, kPorterBytes));

constexpr i32 kCaptainBytes = 2;
inline constexpr SaveField kCaptain[] = {SAVE_FIELD(0, UnitCaptain, assigned_floor)};
static_assert(fields_fit(kCaptain, kCaptainBytes));

constexpr i32 kPerformBytes = 4;
inline constexpr SaveField kPerform[] = {
    SAVE_FIELD(0, UnitPerform, performer_id),
    SAVE_FIELD(2, UnitPerform, member_record),
};
static_assert(fields_fit(kPerform, kPerformBytes));

// The player's block: its script's name, the slots of the compiled script
// and its dialogue texts (written 0: a load compiles the script again), the
// name shown, and its place in a contest. UnitPlayer::save_block and
// load_block go through it.
constexpr i32 kPlayerBytes = 312;
inline constexpr SaveField kPlayer[] = {
    SAVE_FIELD(0, UnitPlayer, script_name),
    SAVE_SLOT(261),
    SAVE_SLOT(265),
    SAVE_FIELD(269, UnitPlayer, display_name),
    SAVE_FIELD(302, UnitPlayer, represented_unit),
    SAVE_FIELD(304, UnitPlayer, team),
    SAVE_FIELD(306, UnitPlayer, slot),
    SAVE_FIELD(308, UnitPlayer, next_state),
};
static_assert(fields_fit(kPlayer, kPlayerBytes));
static_assert(UnitPlayer::kSavedBlockBytes == kPlayerBytes, "the player's block is 312 bytes");

constexpr i32 kStaffInfoBytes = 160;
// The field a table record takes from the save: its employer.
constexpr i32 kStaffEmployerAt = 4;
inline constexpr SaveField kStaffRecipe[] = {SAVE_PACKED(StaffRecipe, recipe), SAVE_PACKED(StaffRecipe, skill)};
static_assert(fields_fit(kStaffRecipe, kChefRecipeBytes));
inline constexpr SaveField kStaffInfo[] = {
    SAVE_PACKED(StaffInfo, id),
    SAVE_PACKED(StaffInfo, job),
    SAVE_PACKED(StaffInfo, employer),
    SAVE_PACKED(StaffInfo, head_model),
    SAVE_PACKED(StaffInfo, body_model),
    SAVE_PACKED(StaffInfo, first_name),
    SAVE_PACKED(StaffInfo, last_name),
    SAVE_PACKED(StaffInfo, full_name),
    SAVE_PACKED(StaffInfo, listed),
    SAVE_PACKED(StaffInfo, age),
    SAVE_PACKED(StaffInfo, gender),
    SAVE_PACKED(StaffInfo, salary),
    SAVE_PACKED(StaffInfo, skill),
    SAVE_PACKED(StaffInfo, special),
    SAVE_PACKED(StaffInfo, reputation),
    SAVE_PACKED(StaffInfo, instinct),
    SAVE_RECORDS(i32(offsetof(StaffInfo, recipes)), StaffInfo, recipes, kStaffRecipe, kChefRecipeBytes),
    SAVE_PACKED(StaffInfo, generated_at),
    SAVE_PACKED(StaffInfo, active),
    SAVE_PACKED(StaffInfo, city),
    SAVE_PACKED(StaffInfo, cuisine_class),
};
static_assert(fields_fit(kStaffInfo, kStaffInfoBytes));
static_assert(offsetof(StaffInfo, employer) == kStaffEmployerAt);

// The visitor's record; its group slot says whether its own copy of the
// 27-byte group record follows.
constexpr i32 kVisitorBytes = 355;
constexpr i32 kVisitorGroupBytes = 27;
constexpr i32 kGroupMemberBytes = 5;
inline constexpr SaveField kGroupMember[] = {
    SAVE_PACKED(VisitorGroupMember, role),
    SAVE_PACKED(VisitorGroupMember, visitor_id),
};
static_assert(fields_fit(kGroupMember, kGroupMemberBytes));
inline constexpr SaveField kVisitorGroup[] = {
    SAVE_PACKED(VisitorGroup, member_count),
    SAVE_RECORDS(4, VisitorGroup, members, kGroupMember, kGroupMemberBytes),
    SAVE_PACKED(VisitorGroup, group_kind),
    SAVE_PACKED(VisitorGroup, group_flags),
};
static_assert(fields_fit(kVisitorGroup, kVisitorGroupBytes));
inline constexpr SaveField kVisitor[] = {
    SAVE_PACKED(Visitor, id),
    SAVE_PACKED(Visitor, unit_id),
    SAVE_PACKED(Visitor, walker_id),
    SAVE_PACKED(Visitor, city_id),
    SAVE_PACKED(Visitor, home_emitter_id),
    SAVE_PACKED(Visitor, reserved_a),
    SAVE_PACKED(Visitor, emitter_id),
    SAVE_PACKED(Visitor, customer_class),
    SAVE_PACKED(Visitor, customer_kind),
    SAVE_PACKED(Visitor, age),
    SAVE_PACKED(Visitor, gender),
    SAVE_PACKED(Visitor, name),
    SAVE_PACKED(Visitor, script_file),
    SAVE_PACKED(Visitor, script_set),
    SAVE_PACKED(Visitor, encounter_id),
    SAVE_PACKED(Visitor, will_go),
    SAVE_PACKED(Visitor, target_firm_id),
    SAVE_PACKED(Visitor, scripted),
    SAVE_POINTER(i32(offsetof(VisitorRecord, group_slot)), Visitor, group),
    SAVE_PACKED(Visitor, is_follower),
    SAVE_PACKED(Visitor, in_group),
    SAVE_PACKED(Visitor, reserved_b),
    SAVE_PACKED(Visitor, food_expectation),
    SAVE_PACKED(Visitor, price_expectation),
    SAVE_PACKED(Visitor, favourite_recipe_id),
    SAVE_RECORDS(i32(offsetof(VisitorRecord, appearance)), Visitor, appearance, kAppearance, kAppearanceBytes),
};
static_assert(fields_fit(kVisitor, kVisitorBytes));
static_assert(offsetof(VisitorRecord, group_slot) == 324 && offsetof(VisitorRecord, is_follower) == 328 &&
              offsetof(VisitorRecord, appearance) == 336);

// The walker's block. Its map sector, its path window, the link it left
// and its route are pointers in memory and numbers in the block (the
// sector's number in its city, the nodes' and links' numbers in the
// sector's path graph, 0 for none); they travel through the walker's saved
// copies, and the load finds them again and fails on a number that names
// nothing.
constexpr i32 kWalkerBytes = 177;
inline constexpr SaveField kWalker[] = {
    SAVE_FIELD(0, Walker, walker_id),
    SAVE_FIELD(4, Walker, visitor_id),
    SAVE_FIELD(8, Walker, city_id),
    SAVE_FIELD(10, Walker, walker_flags),
    SAVE_FIELD(11, Walker, road_id),
    SAVE_FIELD(15, Walker, speed),
    SAVE_FIELD(19, Walker, restaurant_firm_id),
    SAVE_FIELD(21, Walker, sign_x),
    SAVE_FIELD(22, Walker, sign_y),
    SAVE_FIELD(23, Walker, wait_start),
    SAVE_FIELD(27, Walker, last_update),
    SAVE_FIELD(31, Walker, update_interval),
    SAVE_FIELD(35, Walker, origin_firm_id),
    SAVE_FIELD(37, Walker, door_item_id),
    SAVE_FIELD(41, Walker, link_shift),
    SAVE_FIELD(45, Walker, on_link),
    SAVE_FIELD(46, Walker, may_turn_back),
    SAVE_ZERO(47, 7),
    SAVE_FIELD(54, Walker, saved_sector),
    SAVE_ZERO(56, 4),
    SAVE_POINTER(60, Walker, anim_set),
    SAVE_RECORDS(64, Walker, appearance, kAppearance, kAppearanceBytes),
    SAVE_POINTER(83, Walker, sector),
    SAVE_SLOT(87),
    SAVE_FIELD(91, Walker, saved_window_nodes),
    SAVE_FIELD(107, Walker, saved_window_links),
    SAVE_FIELD(119, Walker, saved_walked_link),
    SAVE_RECORDS(123, Walker, formation_centre, kVector, kVectorBytes),
    SAVE_RECORDS(135, Walker, destination, kVector, kVectorBytes),
    SAVE_FIELD(147, Walker, crossing_wait_start),
    SAVE_FIELD(151, Walker, anim_index),
    SAVE_FIELD(153, Walker, anim_start),
    SAVE_POINTER(157, Walker, saved_route),
    SAVE_FIELD(161, Walker, route_position),
    // The body's and the head's actors belong to the view.
    SAVE_ZERO(163, 8),
    SAVE_FIELD(171, Walker, walker_role),
    SAVE_FIELD(172, Walker, moving),
    SAVE_FIELD(173, Walker, anim_moving),
    SAVE_FIELD(175, Walker, step_used),
    SAVE_ZERO(176, 1),
};
static_assert(fields_fit(kWalker, kWalkerBytes));
constexpr u32 kWalkerHasRoute = 1u << 2;

}  // namespace unit_tables

#pragma GCC diagnostic pop
