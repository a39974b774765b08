#pragma once
// The unit orders that choose an item's use point, by their numbers in the
// order tables, and the door's rule, which needs the unit's room.
#include "engine/base/types.h"

class Item;
struct ItemPlacement;

enum ItemUseOrder : i32 {
    ORDER_MOVE = 3,
    ORDER_SIT_FRONT = 4,
    ORDER_SIT_BACK = 5,
    ORDER_SIT_BOOTH = 6,
    ORDER_STAND_UP_FRONT = 7,
    ORDER_STAND_UP_BACK = 8,
    ORDER_STAND_UP_BOOTH = 9,
    ORDER_USE_STAIR_UP = 10,
    ORDER_USE_STAIR_UP_SPECIAL = 11,
    ORDER_USE_STAIR_DOWN = 12,
    ORDER_USE_STAIR_DOWN_SPECIAL = 13,
    ORDER_COOK_CHOP = 25,
    ORDER_COOK_FRY = 26,
    ORDER_COOK_BOIL = 27,
    ORDER_COOK_29 = 29,
    ORDER_COOK_30 = 30,
    ORDER_COOK_38 = 38,
    ORDER_COOK_39 = 39,
    ORDER_TAKE_FOOD = 41,
    ORDER_SERVE_FOOD = 42,
    ORDER_COLLECT_EMPTY_DISH = 43,
    ORDER_POUR_WATER = 44,
    ORDER_TAKE_ORDER = 50,
    ORDER_TAKE_BILL = 52,
    // The made-to-order dishes (ice cream, blends, iced tea, coffee,
    // sandwiches ...) at the cook counter's first point.
    ORDER_COOK_FIRST_MADE = 99,
    ORDER_COOK_LAST_MADE = 110,
    ORDER_COOK_FIRST_LATE = 111,
    ORDER_COOK_LAST_LATE = 114,
};

// A unit stands on 2 x 2 cells.
constexpr i32 kUnitBlock = 2;

// A door's use point on the unit's side: points 2 and 3 for a unit in a
// room, 0 and 1 outside rooms; the first whose cell lies in the unit's room.
// It reads the unit, so it is defined with the units (item_units.cpp); the
// items call it through people_hooks.
i32 door_use_position(const ItemPlacement& door, i32* x, i32* y, i32* dir, i32 order, i32 unit);

// A 2 x 2 use spot of the usable item (any side whose use point is given,
// any approach) overlaps the rectangle: units waiting there would stand in
// the way of the item's users.
bool use_spot_overlaps(Item& item, i32 x1, i32 y1, i32 x2, i32 y2);
