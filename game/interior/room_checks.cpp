// A room's verdict on furniture placed in it, hung on its walls or picked
// up: the floor's checks hand over here once the item's cells are known to
// lie in this room. Texts go to the status line as the floor's do.
#include "game/business/people_hooks.h"
#include "game/interior/floor.h"
#include "game/interior/floor_queries.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/interior/place_check_util.h"
#include "game/interior/room.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/res/room_res.h"
#include "generated/texts/t_inter.h"

namespace {

constexpr i16 kFloorCoveringType = 25;

// A unit of the door's floor stands with its 2 x 2 cells over the door.
bool unit_in_door(const Item& door) {
    const Floor* on = floor_array.get(door.floor);
    return on && people_hooks.unit_over(*on, CellBox{door.x1, door.y1, door.x2, door.y2});
}

}  // namespace

// The checks run from cheap to local and the first that fails ends the call, so the player sees
// one reason at a time. A missing floor, definition or type ends it with no text set here, and so
// does a floor that says the item can't be afforded.
bool Room::can_place_item(i32 info, i32 direction, i32 x, i32 y) {
    Floor* on = floor_array.get(floor_id);
    ItemInfo* def = item_res.get_info(info);
    const ItemType* type = def ? item_res.get_type(def->type) : nullptr;
    if (!on || !type) return false;
    if (!(type->flags & ITEM_FLAG_PLACEABLE)) return place_refuse(t_inter_item_4());
    if (!type->allows_room(room_type)) return place_refuse(t_inter_item_20(room_type_name(room_type)));
    if (!on->can_afford(info, false)) return false;
    const CellBox r = footprint_at(*def, direction, x, y);
    if (!on->door_clearance_ok(false, r.x1, r.y1, r.x2, r.y2, 0, -1, 0)) return false;
    const u8 code = type->placement;
    // An 'O' item stands on another item, so it needs a support under it. The search with
    // OVERLAP_SUPPORTS passes over other 'O' items, which means that one such item can't carry
    // another.
    if (code == 'O') {
        Item* below = item_array.get(find_overlapping_item(info, direction, x, y, OVERLAP_SUPPORTS));
        ItemInfo* below_def = below ? below->get_info() : nullptr;
        if (!below_def) return place_refuse(t_inter_item_25());
        if (below->item_class == ITEM_CLASS_STAGE) return place_refuse(t_inter_item_7());
        // The result has three outcomes here: 0 refuses as if there were no support, 2 refuses
        // with a text of its own, and anything else passes.
        const i32 fit = def->fits_on(direction, r.x1, r.y1, r.x2, r.y2, *below_def, below->direction, below->x1,
                                     below->y1, below->x2, below->y2);
        if (!(below->type_flags() & ITEM_FLAG_SURFACE) || fit == 0) return place_refuse(t_inter_item_25());
        if (fit == 2) return place_refuse(t_inter_item_27());
        // A second search, now among 'O' items alone, keeps two of them from overlapping on the
        // same support.
        if (find_overlapping_item(info, direction, x, y, OVERLAP_UPPER)) return place_refuse(t_inter_item_11());
    }
    const ItemPlacement planned = planned_placement(info, direction, x, y);
    // The callback answers true for a bad spot, and a true from the walk refuses the placement.
    // The callback in can_place_item_set works the other way round and answers true for a good
    // member.
    auto unusable = [on](i32, const CellBox& spot) {
        return !use_spot_open(*on, spot) || !use_spot_all_in_rooms(*on, spot);
    };
    if ((type->flags & ITEM_FLAG_USABLE) && for_each_use_spot(planned, false, unusable))
        return place_refuse(t_inter_item_13());
    // The same rule seen from the other side: the new item must not cover a spot from which an
    // item already in this room is used.
    for (i32 i = items.count; i >= 1; --i) {
        Item* other = get_item(i);
        if (!other || !(other->type_flags() & ITEM_FLAG_USABLE)) continue;
        ItemPlacement around;
        other->get_placement(&around);
        if (for_each_use_spot(around, false, [&](i32, const CellBox& spot) {
                return def->covers_area(direction, r.x1, r.y1, r.x2, r.y2, spot.x1, spot.y1, spot.x2, spot.y2);
            }))
            return place_refuse(t_inter_item_13());
    }
    if (!on->pending_set_spots_open(direction, x, y, true)) return place_refuse(t_inter_item_13());
    // 'O' items are left out because they share their cells with the support, so those cells can't
    // be open.
    if (code != 'O' && !on->fits_on_open_cells(info, direction, r.x1, r.y1, r.x2, r.y2))
        return place_refuse(t_inter_item_24());
    // One cell just behind the footprint is tested, and the direction picks which. For a footprint
    // from (4, 5) to (6, 7), direction 0 tests (6, 8), direction 2 tests (3, 5), direction 4 tests
    // (4, 4) and direction 6 tests (7, 7).
    if (type->against_wall) {
        i32 bx = r.x2, by = r.y2 + 1;
        switch (direction) {
        case 2: bx = r.x1 - 1, by = r.y1; break;
        case 4: bx = r.x1, by = r.y1 - 1; break;
        case 6: bx = r.x2 + 1, by = r.y2; break;
        default: break;
        }
        if (!is_wall_cell(on->cell_type(bx, by))) return place_refuse(t_inter_item_10());
    }
    return place_accept(t_inter_item_6());
}

bool Room::can_place_wall_item(i32 info, i32 direction, i32 x, i32 y) {
    Floor* on = floor_array.get(floor_id);
    const ItemInfo* def = item_res.get_info(info);
    const ItemType* type = def ? item_res.get_type(def->type) : nullptr;
    if (!on || !type) return false;
    if (!(type->flags & ITEM_FLAG_PLACEABLE)) return place_refuse(t_inter_item_4());
    if (!on->can_afford(info, false)) return false;
    if (!type->allows_room(room_type)) return place_refuse(t_inter_iwall_8(room_type_name(room_type)));
    const CellBox r = footprint_at(*def, direction, x, y);
    for (i32 i = items.count; i >= 1; --i) {
        const Item* other = get_item(i);
        // Only wall items facing the same way compete for cells. Two with different directions may
        // share them.
        if (other && other->placement_code() == 'W' && other->direction == direction &&
            r.overlaps(CellBox{other->x1, other->y1, other->x2, other->y2}))
            return place_refuse(t_inter_iwall_2());
    }
    return place_accept(t_inter_iwall_7());
}

bool Room::can_place_item_set(i32 set_type, i32 direction, i32 x, i32 y) {
    Floor* on = floor_array.get(floor_id);
    if (!on || set_type < 1 || set_type > item_set_res.set_count) return false;
    // The price of the set is asked once here, and can_place_item then asks again for each member
    // it tests on its own.
    if (!on->can_afford(set_type, true)) return false;
    return for_each_set_member(set_type, direction, x, y,
                               [this](i32 info, i32 md, i32 mx, i32 my) { return can_place_item(info, md, mx, my); });
}

bool Room::can_move_item(const Item* item) {
    if (!item) return false;
    if (!(item->type_flags() & ITEM_FLAG_PLACEABLE)) return place_refuse(t_inter_item_22());
    if (item->item_class == ITEM_CLASS_DOOR && unit_in_door(*item)) return place_refuse(t_inter_item_16());
    // Looked up again by id because the caller's pointer is const. An item that is not in the
    // array skips the test for use.
    Item* in_use = item_array.get(item->id);
    if (in_use && in_use->is_in_use(-1)) return place_refuse(t_inter_item_16());
    // Items of kFloorCoveringType are exempt: an item in use above one does not hold it in place.
    if (item->placement_code() == 'G' && item->type != kFloorCoveringType) {
        // Something standing on it that someone is using keeps it there.
        for (i32 i = items.count; i >= 1; --i) {
            Item* upper = get_item(i);
            if (!upper || upper == item || upper->placement_code() != 'O') continue;
            if (upper->rect_within(item->x1, item->y1, item->x2, item->y2) && upper->is_in_use(-1))
                return place_refuse(t_inter_item_16());
        }
    }
    return true;
}

bool Room::can_move_item_set(const ItemSet* set) {
    if (!set) return false;
    for (i32 m = set->member_count; m >= 1; --m) {
        const Item* item = item_array.get(set->get_member(m));
        // A member that no longer exists does not block the move, so a set with no members left
        // may be moved.
        if (item && !can_move_item(item)) return false;
    }
    return true;
}
