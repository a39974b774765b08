// Free spots on a floor: units stand on 2 x 2 cells named by their top-left
// cell. The searches look nearest-first in square rings round a point, at
// random, in the band before the lobby door or in the kitchen, and keep
// clear of the places where users of usable items stand.
#include <algorithm>
#include <iterator>

#include "engine/base/angle.h"
#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_use.h"
#include "game/interior/room.h"

namespace {

constexpr i32 kSpot = 1;  // a spot reaches this far past its top-left cell
constexpr i32 kRandomTries = 100;
constexpr i32 kDoorTries = 99;
constexpr i32 kDoorBand = 3;  // rows or columns of spots before a door
// Unit types: the kitchen staff look in the kitchen, the others who work
// the front of the house start before the lobby door.
constexpr i32 kKitchenUnits[] = {2, 3, 9};
constexpr i32 kDoorUnits[] = {4, 5, 6, 7, 8, 10, 11};

bool is_one_of(i32 value, const i32* first, const i32* last) { return std::find(first, last, value) != last; }

}  // namespace

bool Floor::meets_room_filter(i32 x, i32 y, i32 room_filter) const {
    if (room_filter == -1) return true;
    return get_room_at(x, y) == room_filter && get_room_at(x + kSpot, y + kSpot) == room_filter;
}

bool Floor::spot_is_free(i32 x1, i32 y1, i32 x2, i32 y2) const {
    if (Room* room = room_array.get(get_room_at(x1, y1))) return room->spot_is_free(x1, y1, x2, y2);
    if (!is_area_open(x1, y1, x2, y2, false)) return false;
    // Doors and stairs are passed through, not waited at.
    for (i32 i = loose_items.count; i >= 1; --i) {
        Item* item = get_loose_item(i);
        if (!item || item->item_class == ITEM_CLASS_LOBBY_DOOR || item->item_class == ITEM_CLASS_DOOR ||
            item->item_class == ITEM_CLASS_STAIR)
            continue;
        if (use_spot_overlaps(*item, x1, y1, x2, y2)) return false;
    }
    return true;
}

bool Room::spot_is_free(i32 sx1, i32 sy1, i32 sx2, i32 sy2) const {
    const Floor* floor = floor_array.get(floor_id);
    if (!floor || !floor->is_area_open(sx1, sy1, sx2, sy2, false)) return false;
    for (i32 i = items.count; i >= 1; --i) {
        Item* item = get_item(i);
        if (item && use_spot_overlaps(*item, sx1, sy1, sx2, sy2)) return false;
    }
    return true;
}

bool Floor::search_rings(i32 x, i32 y, i32* out_x, i32* out_y, i32 room_filter, u8 rings, bool full_scan,
                         bool use_spot_test) const {
    auto free_here = [&](i32 cx, i32 cy) {
        return use_spot_test ? spot_is_free(cx, cy, cx + kSpot, cy + kSpot)
                             : is_area_open(cx, cy, cx + kSpot, cy + kSpot, false);
    };
    for (i32 r = 1; r <= rings; ++r) {
        i32 cx = x - r, cy = y - r;
        for (i32 step = 0; step < 8 * r; ++step) {
            // Spots touching the last row or column are left to the scan.
            if (cx >= 0 && cy >= 0 && cx + kSpot < width - 1 && cy + kSpot < height - 1 &&
                meets_room_filter(cx, cy, room_filter) && free_here(cx, cy)) {
                *out_x = cx;
                *out_y = cy;
                return true;
            }
            switch (step / (2 * r)) {
            case 0: ++cx; break;
            case 1: ++cy; break;
            case 2: --cx; break;
            default: --cy; break;
            }
        }
    }
    if (!full_scan) return false;
    for (i32 cx = 0; cx <= width - 2; ++cx) {
        for (i32 cy = 0; cy <= height - 2; ++cy) {
            if (meets_room_filter(cx, cy, room_filter) && free_here(cx, cy)) {
                *out_x = cx;
                *out_y = cy;
                return true;
            }
        }
    }
    return false;
}

bool Floor::find_free_cell(i32 x, i32 y, i32* out_x, i32* out_y, i32 room_filter, u8 rings, bool full_scan) const {
    if (spot_is_free(x, y, x + kSpot, y + kSpot)) {
        *out_x = x;
        *out_y = y;
        return true;
    }
    if (search_rings(x, y, out_x, out_y, room_filter, rings, full_scan, true)) return true;
    // Only use spots of items are left: the start itself when it is open,
    // else the nearest open spot.
    if (is_area_open(x, y, x + kSpot, y + kSpot, false)) {
        *out_x = x;
        *out_y = y;
        return true;
    }
    return search_rings(x, y, out_x, out_y, room_filter, rings, full_scan, false);
}

bool Floor::find_random_free_cell(i32* out_x, i32* out_y, i32 room_filter) const {
    if (width < 2 || height < 2) return false;
    for (i32 i = 0; i < kRandomTries; ++i) {
        const i32 x = misc.random(width - 1), y = misc.random(height - 1);
        if (meets_room_filter(x, y, room_filter) && is_area_open(x, y, x + kSpot, y + kSpot, false)) {
            *out_x = x;
            *out_y = y;
            return true;
        }
    }
    for (i32 x = 0; x <= width - 2; ++x) {
        for (i32 y = 0; y <= height - 2; ++y) {
            if (meets_room_filter(x, y, room_filter) && is_area_open(x, y, x + kSpot, y + kSpot, false)) {
                *out_x = x;
                *out_y = y;
                return true;
            }
        }
    }
    return false;
}

bool Floor::find_spot_before_door(i32 x1, i32 y1, i32 x2, i32 y2, i32 direction, i32* out_x, i32* out_y) const {
    i32 bx1, bx2, by1, by2;
    switch (direction) {
    case 0: bx1 = x1, bx2 = x2 - 1, by1 = y2 + 1, by2 = y2 + kDoorBand; break;
    case 6: bx1 = x2 + 1, bx2 = x2 + kDoorBand, by1 = y1, by2 = y2 - 1; break;
    case 4: bx1 = x1, bx2 = x2 - 1, by1 = y1 - kDoorBand, by2 = y1 - 1; break;
    case 2: bx1 = x1 - kDoorBand, bx2 = x1 - 1, by1 = y1, by2 = y2 - 1; break;
    default: return false;
    }
    auto try_spot = [&](i32 x, i32 y) {
        *out_x = x;
        *out_y = y;
        return is_area_open(x, y, x + kSpot, y + kSpot, false);
    };
    for (i32 i = 0; i < kDoorTries; ++i)
        if (try_spot(misc.random_range(bx1, bx2), misc.random_range(by1, by2))) return true;
    for (i32 x = bx1; x <= bx2; ++x)
        for (i32 y = by1; y <= by2; ++y)
            if (try_spot(x, y)) return true;
    return false;
}

bool Floor::find_spot_for_unit(i32 unit_type, i32* out_x, i32* out_y, i16* out_room) const {
    if (is_one_of(unit_type, std::begin(kKitchenUnits), std::end(kKitchenUnits))) {
        for (i32 i = 1; i <= rooms.count; ++i) {
            const Room* room = get_room(i);
            if (!room || room->room_type != Room::kKitchen) continue;
            *out_room = room->id;
            const i32 rings = std::min(std::max(room->width(), room->height()), 255);
            if (find_free_cell((room->x1 + room->x2) / 2, (room->y1 + room->y2) / 2, out_x, out_y, room->id, u8(rings),
                               true))
                return true;
            break;
        }
    }
    *out_room = 0;
    if (is_one_of(unit_type, std::begin(kDoorUnits), std::end(kDoorUnits))) {
        const Firm* firm = get_firm();
        // A full band sends them out among the rooms, as a full kitchen does
        // its staff: a unit with no spot would stay on the layout floor.
        const Item* door = firm ? item_array.get(firm->lobby_door_id) : nullptr;
        if (door && find_spot_before_door(door->x1, door->y1, door->x2, door->y2, door->direction, out_x, out_y))
            return true;
    }
    return find_random_free_cell(out_x, out_y, 0);
}

bool Floor::find_random_spot_near(i32 x, i32 y, i32* out_x, i32* out_y, i32 room_filter) const {
    const i32 reach = width + height;
    if (reach < 1) return false;
    for (i32 i = 0; i < kRandomTries; ++i) {
        const float distance = float(reach) / misc.random_float(1.0f, float(reach));
        ByteAngle angle;
        angle.set(u8(misc.random(256)));
        *out_x = i32(float(x) + angle.cos() * distance);
        *out_y = i32(float(y) + angle.sin() * distance);
        if (meets_room_filter(*out_x, *out_y, room_filter) &&
            is_area_open(*out_x, *out_y, *out_x + kSpot, *out_y + kSpot, false))
            return true;
    }
    return false;
}
