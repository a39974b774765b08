#pragma once
// The field tables of the insides a saved game keeps: the floor's 114-byte
// record, the room's 22-byte fixed part, the item's 77-byte block (every
// item class writes it first) and each item class's own block after it, the
// 55-byte item set, the place's 291-byte block behind its floor part and the
// place building's 15-byte block. Each table is checked at compile time to
// cover its record's saved size exactly; the saves and loads of these
// records, and the item sets section, go through them and nothing else.
//
// Items and places carry virtual operations, so `offsetof` on them is only
// conditionally supported by the language; the compiler lays out single,
// non-virtual inheritance like a plain record and gives the right offsets.
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_doors.h"
#include "game/interior/item_lights.h"
#include "game/interior/item_set.h"
#include "game/interior/item_stage.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/interior/room.h"
#include "game/interior/seating.h"
#include "game/save/save_fields.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace interior_tables {

// The floor's cell grid is a pointer slot (set when the cells follow); the
// last 12 bytes are three run-time references, written 0 and not read.
constexpr i32 kFloorBytes = 114;
constexpr i32 kFloorCellsBit = 1 << 0;
inline constexpr SaveField kFloor[] = {
    SAVE_FIELD(0, Floor, id),
    SAVE_FIELD(2, Floor, level),
    SAVE_FIELD(4, Floor, building_id),
    SAVE_FIELD(6, Floor, kind),
    SAVE_POINTER(7, Floor, cells),
    SAVE_FIELD(11, Floor, width),
    SAVE_FIELD(13, Floor, height),
    SAVE_FIELD(15, Floor, floor_cell_count),
    SAVE_FIELD(19, Floor, bound_x1),
    SAVE_FIELD(21, Floor, bound_y1),
    SAVE_FIELD(23, Floor, bound_x2),
    SAVE_FIELD(25, Floor, bound_y2),
    SAVE_FIELD(27, Floor, floor_texture),
    SAVE_FIELD(29, Floor, wall_texture),
    SAVE_FIELD(31, Floor, stair_item_id),
    SAVE_FIELD(35, Floor, item_cursor),
    SAVE_FIELD(37, Floor, pending_removals),
    SAVE_FIELD(38, Floor, transform.m),
    SAVE_ZERO(102, 12),
};
static_assert(fields_fit(kFloor, kFloorBytes));
static_assert(kFloorBytes == Floor::kSavedRecordBytes);

// Bytes 10-13 are the view's reference to the room, written 0 and not read.
constexpr i32 kRoomBytes = 22;
inline constexpr SaveField kRoom[] = {
    SAVE_FIELD(0, Room, id),           SAVE_FIELD(2, Room, floor_id),
    SAVE_FIELD(4, Room, room_type),    SAVE_FIELD(6, Room, floor_texture),
    SAVE_FIELD(8, Room, wall_texture), SAVE_SLOT(10),
    SAVE_FIELD(14, Room, x1),          SAVE_FIELD(16, Room, x2),
    SAVE_FIELD(18, Room, y1),          SAVE_FIELD(20, Room, y2),
};
static_assert(fields_fit(kRoom, kRoomBytes));
static_assert(kRoomBytes == Room::kSavedRecordBytes);

// Bytes 33-36 hold the item's actor, which belongs to the view that shows
// it: written 0, since the handle means nothing to the next run (and a
// loaded item's actor is made anew, under another handle), and not read. The user slots' pointer slot
// says whether they follow; the load goes by their count.
constexpr i32 kItemBytes = 77;
inline constexpr SaveField kItem[] = {
    SAVE_FIELD(0, Item, set_id),
    SAVE_FIELD(4, Item, id),
    SAVE_FIELD(8, Item, floor),
    SAVE_FIELD(10, Item, room),
    SAVE_FIELD(12, Item, item_class),
    SAVE_FIELD(14, Item, type),
    SAVE_FIELD(16, Item, info),
    SAVE_FIELD(18, Item, direction),
    SAVE_FIELD(19, Item, x1),
    SAVE_FIELD(21, Item, y1),
    SAVE_FIELD(23, Item, x2),
    SAVE_FIELD(25, Item, y2),
    SAVE_FIELD(27, Item, reserved_word),
    SAVE_FIELD(29, Item, ground_height),
    SAVE_SLOT(33),
    SAVE_FIELD(37, Item, mark),
    SAVE_FIELD(41, Item, reserved_value),
    SAVE_FIELD(45, Item, alpha),
    SAVE_FIELD(46, Item, carrier_id),
    SAVE_FIELD(50, Item, flags),
    SAVE_POINTER(51, Item, user_slots),
    SAVE_FIELD(55, Item, user_slot_count),
    SAVE_FIELD(57, Item, anim_name),
};
static_assert(fields_fit(kItem, kItemBytes));
static_assert(kItemBytes == Item::kSaveBlockSize);

constexpr i32 kItemSetBytes = 55;
inline constexpr SaveField kItemSet[] = {
    SAVE_FIELD(0, ItemSet, id),       SAVE_FIELD(4, ItemSet, room),        SAVE_FIELD(6, ItemSet, set_class),
    SAVE_FIELD(8, ItemSet, set_type), SAVE_FIELD(10, ItemSet, definition), SAVE_FIELD(12, ItemSet, direction),
    SAVE_FIELD(13, ItemSet, x1),      SAVE_FIELD(15, ItemSet, y1),         SAVE_FIELD(17, ItemSet, x2),
    SAVE_FIELD(19, ItemSet, y2),      SAVE_FIELD(21, ItemSet, members),    SAVE_FIELD(53, ItemSet, member_count),
};
static_assert(fields_fit(kItemSet, kItemSetBytes));

// The place's scene and area lists are pointer slots, read back as whether
// to make them anew. The script's compiled form and its dialogue texts
// (265-272) are the running script's and the contest state's slot (277) is
// written 0: the state itself always follows the place's lists.
constexpr i32 kPlaceBytes = 291;
constexpr i32 kPlaceSceneBit = 1 << 0, kPlaceAreasBit = 1 << 1;
inline constexpr SaveField kPlace[] = {
    SAVE_POINTER(0, Place, scene),
    SAVE_FIELD(4, Place, script_name),
    SAVE_SLOT(265),
    SAVE_SLOT(269),
    SAVE_POINTER(273, Place, areas),
    SAVE_SLOT(277),
    SAVE_FIELD(281, Place, place_name),
    SAVE_FIELD(283, Place, owner),
    SAVE_FIELD(285, Place, parent),
    SAVE_FIELD(287, Place, player_unit),
    SAVE_FIELD(289, Place, access),
    SAVE_FIELD(290, Place, reset),
};
static_assert(fields_fit(kPlace, kPlaceBytes));
static_assert(kPlaceBytes == Place::kSavedBlockBytes);

// ---- the item classes' own blocks, each written after the base part (a
// dining chair's and a drink's after the class they extend).

// The three seat offsets: forward, sideways, turn in degrees.
constexpr i32 kChairBytes = 12;
inline constexpr SaveField kChair[] = {
    SAVE_FIELD(0, ItemChair, seat_forward),
    SAVE_FIELD(4, ItemChair, seat_side),
    SAVE_FIELD(8, ItemChair, seat_turn),
};
static_assert(fields_fit(kChair, kChairBytes));
static_assert(kChairBytes == ItemChair::kOffsetsSize);

// A dining chair's table, the people at it and its place setting; its
// other table items follow as a list of their own.
constexpr i32 kDiningChairBytes = 46;
inline constexpr SaveField kDiningChair[] = {
    SAVE_FIELD(0, ItemDiningChair, table_id),     SAVE_FIELD(4, ItemDiningChair, customer),
    SAVE_FIELD(6, ItemDiningChair, order_taker),  SAVE_FIELD(8, ItemDiningChair, server),
    SAVE_FIELD(10, ItemDiningChair, table_slots), SAVE_FIELD(42, ItemDiningChair, pending_info),
    SAVE_FIELD(44, ItemDiningChair, beverage),
};
static_assert(fields_fit(kDiningChair, kDiningChairBytes));
static_assert(kDiningChairBytes == ItemDiningChair::kPlaceBlockSize);

constexpr i32 kDiningTableBytes = 16;
inline constexpr SaveField kDiningTable[] = {SAVE_FIELD(0, ItemDiningTable, chairs)};
static_assert(fields_fit(kDiningTable, kDiningTableBytes));

// The chair a dish or a drink stands in front of.
constexpr i32 kSeatItemBytes = 4;
inline constexpr SaveField kSeatItem[] = {SAVE_FIELD(0, ItemSeatItem, chair_id)};
static_assert(fields_fit(kSeatItem, kSeatItemBytes));

// The door's state and the time it entered it; its walkers follow as a list.
constexpr i32 kLobbyDoorBytes = 5;
inline constexpr SaveField kLobbyDoor[] = {
    SAVE_FIELD(0, ItemLobbyDoor, state),
    SAVE_TICKS(1, ItemLobbyDoor, state_time),
};
static_assert(fields_fit(kLobbyDoor, kLobbyDoorBytes));

constexpr i32 kRestroomDoorBytes = 2;
inline constexpr SaveField kRestroomDoor[] = {SAVE_FIELD(0, ItemRestroomDoor, occupants)};
static_assert(fields_fit(kRestroomDoor, kRestroomDoorBytes));

constexpr i32 kFoodLiftBytes = 2;
inline constexpr SaveField kFoodLift[] = {SAVE_FIELD(0, ItemFoodLift, food_lift_id)};
static_assert(fields_fit(kFoodLift, kFoodLiftBytes));

// A lamp's radius and intensity, then the view's two lights of it, which
// live only while the lamp's actor does: written 0 and not read.
constexpr i32 kLightBytes = 16;
inline constexpr SaveField kLight[] = {
    SAVE_FIELD(0, ItemLight, radius),
    SAVE_FIELD(4, ItemLight, intensity),
    SAVE_SLOT(8),
    SAVE_SLOT(12),
};
static_assert(fields_fit(kLight, kLightBytes));

constexpr i32 kIconArrowBytes = 4;
inline constexpr SaveField kIconArrow[] = {SAVE_FIELD(0, ItemIconArrow, colour)};
static_assert(fields_fit(kIconArrow, kIconArrowBytes));

// A screen's picture and state word; its movie player (5) and its 24-byte
// registration with the device (9) are made anew by the load's screen
// set-up, so they are written 0 and not read.
constexpr i32 kTVBytes = 33;
inline constexpr SaveField kTV[] = {
    SAVE_FIELD(0, ItemTV, picture),
    SAVE_FIELD(1, ItemTV, state),
    SAVE_SLOT(5),
    SAVE_ZERO(9, 24),
};
static_assert(fields_fit(kTV, kTVBytes));

// A window light's effect actor (the view's, cleared by the load), its
// colour, its four minute marks and the minute of its last update; bytes 4
// and 25 are spare.
constexpr i32 kWindowLightBytes = 30;
inline constexpr SaveField kWindowLight[] = {
    SAVE_FIELD(0, ItemWindowLight, effect_actor), SAVE_ZERO(4, 1),  SAVE_FIELD(5, ItemWindowLight, colour),
    SAVE_FIELD(9, ItemWindowLight, marks),        SAVE_ZERO(25, 1), SAVE_FIELD(26, ItemWindowLight, last_update),
};
static_assert(fields_fit(kWindowLight, kWindowLightBytes));

// A stage's performance group; the props it placed follow as a list.
constexpr i32 kStageBytes = 4;
inline constexpr SaveField kStage[] = {SAVE_FIELD(0, ItemStage, group)};
static_assert(fields_fit(kStage, kStageBytes));

// The stage that placed a prop and the row of the group's props it came from.
constexpr i32 kPerformBytes = 8;
inline constexpr SaveField kPerform[] = {
    SAVE_FIELD(0, ItemPerform, stage_id),
    SAVE_FIELD(4, ItemPerform, row),
};
static_assert(fields_fit(kPerform, kPerformBytes));

// The place building's block after its directional occupier part: the
// building's row of the place table, its place's floor id, its actor (the
// view's, written 0), the game mode the map gives it and its night-light
// phases, a pointer slot that says whether they follow, and their count.
constexpr i32 kPlaceBuildingBytes = 15;
constexpr i32 kPlaceBuildingPhasesBit = 1 << 0;
inline constexpr SaveField kPlaceBuilding[] = {
    SAVE_FIELD(0, PlaceBuilding, place_type),
    SAVE_FIELD(2, PlaceBuilding, place),
    SAVE_SLOT(4),
    SAVE_FIELD(8, PlaceBuilding, mode),
    SAVE_POINTER(9, PlaceBuilding, light_phases),
    SAVE_FIELD(13, PlaceBuilding, light_material_count),
};
static_assert(fields_fit(kPlaceBuilding, kPlaceBuildingBytes));
static_assert(kPlaceBuildingBytes == PlaceBuilding::kSavedBlockBytes);

}  // namespace interior_tables

#pragma GCC diagnostic pop
