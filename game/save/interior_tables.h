#pragma once
// The field tables of the insides a saved game keeps: the floor's 114-byte
// record, the room's 22-byte fixed part, the item's 77-byte block (every
// item class writes it first), the 55-byte item set and the place's 291-byte
// block behind its floor part. Each table is checked at
// compile time to cover its record's saved size exactly; the item's and the
// place's own save and load, and the item sets section, go through them and
// nothing else.
//
// Items and places carry virtual operations, so `offsetof` on them is only
// conditionally supported by the language; the compiler lays out single,
// non-virtual inheritance like a plain record and gives the right offsets.
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/interior/place.h"
#include "game/interior/room.h"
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
// it: written as it is and cleared by the load. The user slots' pointer slot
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
    SAVE_FIELD(33, Item, actor),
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

}  // namespace interior_tables

#pragma GCC diagnostic pop
