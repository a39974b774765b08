// The floor's verdict on one piece of furniture: placed on the floor, hung
// on a wall, set into a wall as a door, or picked up to be moved. The order
// of the tests decides which reason the player reads; inside a room the
// room's own checks take over once the cells have been looked at.
#include "engine/base/string.h"
#include "game/business/firm.h"
#include "game/interior/floor.h"
#include "game/interior/floor_queries.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/place_check_util.h"
#include "game/interior/placement_hooks.h"
#include "game/interior/room.h"
#include "game/interior/seating.h"
#include "game/res/item_res.h"
#include "game/res/room_res.h"
#include "generated/texts/t_inter.h"

namespace {

// Each check runs a fixed series of tests and stops at the first that fails, so the order of tests
// is the order in which reasons win. Most refusals go through place_refuse, which sets the
// player's text and yields false or 0; a few return false with no text set here. Grid and cell
// tests come first, then a room at the spot takes over, and what follows judges the open floor.
// Lifts loop through can_place_item once per storey under a shared flag. Directions are 0, 2, 4
// and 6, quarter turns, and footprints include both corner cells.
constexpr i16 kCoveringType = 25;

// Only one food lift check runs at a time: the per-floor checks it starts
// skip the lift step.
bool food_lift_check_running = false;

const char* room_name(i32 type) { return room_type_name(type); }

// A wall item's footprint moved one cell away from its wall.
CellBox front_of_wall_item(i32 direction, const CellBox& r) {
    // Direction 0 faces lower y, 2 higher x, 4 higher y and 6 lower x. A footprint (5,8)-(6,8) in
    // direction 0 gives (5,7)-(6,7). Adding an item looks for its room one cell away by the same
    // steps, so both must change together or an item could be checked against one room and added
    // to another.
    switch (direction) {
    case 0: return {r.x1, r.y1 - 1, r.x2, r.y2 - 1};
    case 2: return {r.x1 + 1, r.y1, r.x2 + 1, r.y2};
    case 4: return {r.x1, r.y1 + 1, r.x2, r.y2 + 1};
    case 6: return {r.x1 - 1, r.y1, r.x2 - 1, r.y2};
    default: return r;
    }
}

}  // namespace

// An item standing on a dining table that a chair of the table keeps as
// its tableware for the item's type.
bool holds_as_tableware(const Floor& floor, const Item& item) {
    // The support is looked for among the items of the same owner: the room's list for an item in
    // a room, the loose items otherwise.
    const Room* room = room_array.get(item.room);
    const DynArray& ids = room ? room->items : floor.loose_items;
    Item* below =
        item_array.get(find_overlapping_in(ids, item.info, item.direction, item.x1, item.y1, OVERLAP_SUPPORTS));
    const ItemDiningTable* table = below ? below->as_dining_table() : nullptr;
    for (i32 c = 1; table && c <= ItemDiningTable::kChairSlots; ++c) {
        const ItemDiningChair* chair = table->get_chair(c);
        // The comparison is by identity, so a second item of the same type on the same table does
        // not count as held.
        if (chair && chair->get_table_item(item.type) == &item) return true;
    }
    return false;
}

// Scans from the highest number down, so when several infos share a type the last one wins. 0
// means that no info has the type.
i32 find_info_of_type(i16 type) {
    for (i32 n = item_res.info_count; n >= 1; --n)
        if (item_res.get_info(n)->type == type) return n;
    return 0;
}

// With k = 1 this turns the upper storeys' position into the ground storey's, and k = -1 undoes
// it. In direction 0, (10,10) becomes (13,11) and back. Direction 4 needs no shift.
void shift_food_lift(i32 direction, i32 k, i32* x, i32* y) {
    switch (direction) {
    case 0:
        *x += 3 * k;
        *y += k;
        break;
    case 2: *y += 3 * k; break;
    case 6: *x += k; break;
    default: break;
    }
}

// The caller may hold either the ground or the upper lift, and each storey needs its own kind. If
// the info already fits the storey, the position stays; otherwise both info and position are
// converted. An upper lift at (10,10) in direction 2 becomes a ground lift at (10,13) on level 1.
// Adding a lift uses this function too, so the cells checked are the cells filled.
StoreyLift food_lift_on_storey(const Floor& storey, i32 info, i32 direction, i32 x, i32 y) {
    const i16 wanted = storey.level == 1 ? ITEM_TYPE_FOOD_LIFT_GROUND : ITEM_TYPE_FOOD_LIFT_UPPER;
    StoreyLift lift{info, x, y};
    if (item_res.get_info(info)->type != wanted) {
        lift.info = find_info_of_type(wanted);
        shift_food_lift(direction, wanted == ITEM_TYPE_FOOD_LIFT_GROUND ? 1 : -1, &lift.x, &lift.y);
    }
    return lift;
}

// Asks every storey of the firm, from the top down, until one refuses. The caller has already made
// sure that there is a firm. The flag sends the nested can_place_item calls past the lift branch;
// without it they would come back here without end. There must be no return between setting and
// clearing it, or later lift checks would look at a single floor.
bool Floor::can_place_food_lift(i32 info, i32 direction, i32 x, i32 y) {
    const Firm* firm = get_firm();
    if (firm->floor_count() <= 1) return place_refuse(t_inter_item_23());
    food_lift_check_running = true;
    bool ok = true;
    for (i32 i = firm->floor_count(); i >= 1 && ok; --i) {
        Floor* storey = firm->get_floor(i);
        if (!storey) continue;
        const StoreyLift lift = food_lift_on_storey(*storey, info, direction, x, y);
        ok = storey->can_place_item(lift.info, direction, lift.x, lift.y);
        // The storey's own check has just set its reason, but the player is looking at another
        // floor. The reason is read back before place_refuse replaces it, and is wrapped in a text
        // for a storey out of view.
        if (!ok && !floor_is_shown(*storey)) {
            String why;
            why.assign(placement_hooks.place_error_text());
            place_refuse(t_inter_item_1(why.c_str()));
        }
    }
    food_lift_check_running = false;
    return ok;
}

bool Floor::can_place_item(i32 info, i32 direction, i32 x, i32 y) {
    ItemInfo* def = item_res.get_info(info);
    const ItemType* type = def ? item_res.get_type(def->type) : nullptr;
    if (!type) return false;
    if (!can_afford(info, false)) return false;
    // The first call for a lift goes to the check of all storeys. Calls made by that check, and
    // floors without a firm, go on below as a check of this floor alone.
    if (def->item_class == ITEM_CLASS_FOOD_LIFT && get_firm() && !food_lift_check_running)
        return can_place_food_lift(info, direction, x, y);
    if (def->item_class == ITEM_CLASS_FOOD_LIFT) {
        // A lift stands in the kitchen when the floor has one.
        bool has_kitchen = false;
        for (i32 i = 1; i <= rooms.count; ++i)
            if (const Room* room = get_room(i)) has_kitchen |= room->room_type == Room::kKitchen;
        // The room is taken at the item's anchor cell. On a floor without a kitchen this test lets
        // the lift through.
        const Room* at = room_array.get(get_room_at(x, y));
        if (has_kitchen && (!at || at->room_type != Room::kKitchen)) return place_refuse(t_inter_item_2());
    }
    if (!(type->flags & ITEM_FLAG_PLACEABLE)) return place_refuse(t_inter_item_4());

    const CellBox r = footprint_at(*def, direction, x, y);
    const i16 anchor_room = get_room_at(x, y);
    for (i32 cx = r.x1; cx <= r.x2; ++cx)
        for (i32 cy = r.y1; cy <= r.y2; ++cy) {
            // Cells of the rectangle that the item's shape leaves empty are skipped, so an
            // L-shaped item may have its free corner over a wall or another room. The shape is
            // asked with offsets from the rectangle's corner.
            if (!def->is_cell_occupied(direction, cx - r.x1, cy - r.y1)) continue;
            if (cell_type(cx, cy) == AIR) return place_refuse(t_inter_item_3());
            const u8 sub = cell(cx, cy)->room_value;
            if (!sub && !type->allows_room(ITEM_ROOM_FLOOR)) return place_refuse(t_inter_item_5());
            if (sub && !type->allows_room(sub)) return place_refuse(t_inter_item_20(room_name(sub)));
            // Every occupied cell must have the anchor's room id, 0 standing for no room, so an
            // item cannot straddle a room's edge. This is what lets the anchor alone choose the
            // room below.
            if (get_room_at(cx, cy) != anchor_room) return place_refuse(t_inter_item_26());
        }
    // From here on the item lies outside any room, so the tests below deal with the floor's loose
    // items and open cells.
    if (anchor_room) return room_array.get(anchor_room)->can_place_item(info, direction, x, y);
    if (!type->allows_room(ITEM_ROOM_FLOOR)) return place_refuse(t_inter_item_5());

    const u8 code = type->placement;
    if (code == 'O') {
        // An 'O' item needs another item under it. A stage or a spot taken by tableware is refused
        // before the shapes are compared, so that reason is the one shown.
        Item* below = item_array.get(find_overlapping_loose_item(info, direction, x, y, OVERLAP_SUPPORTS));
        ItemInfo* below_def = below ? below->get_info() : nullptr;
        if (!below_def) return place_refuse(t_inter_item_25());
        if (below->item_class == ITEM_CLASS_STAGE || !is_clear_of_tableware(below->id, x, y))
            return place_refuse(t_inter_item_7());
        // A result of 0 means no fit and 2 has a refusal text of its own; other values pass.
        const i32 fit = def->fits_on(direction, r.x1, r.y1, r.x2, r.y2, *below_def, below->direction, below->x1,
                                     below->y1, below->x2, below->y2);
        if (!(below->type_flags() & ITEM_FLAG_SURFACE) || fit == 0) return place_refuse(t_inter_item_25());
        if (fit == 2) return place_refuse(t_inter_item_27());
        if (find_overlapping_loose_item(info, direction, x, y, OVERLAP_UPPER)) return place_refuse(t_inter_item_11());
    }
    if (type->against_wall) {
        // Cells behind the item that fall outside the grid are passed over, so the grid's edge
        // does not count as a missing wall.
        const CellBox behind = line_behind(direction, r);
        for (i32 cx = behind.x1; cx <= behind.x2; ++cx)
            for (i32 cy = behind.y1; cy <= behind.y2; ++cy)
                if (in_grid(cx, cy) && !is_wall_cell(cell(cx, cy)->type)) return place_refuse(t_inter_item_10());
    }
    // A covering may lie under furniture, so it skips the tests for open cells, doors and
    // neighbours' use spots. Instead it is held against the cell types between BLOCKED_ITEM and
    // STAGE, both ends excluded, and against other coverings on the floor.
    const bool covering = def->type == kCoveringType;
    if (covering) {
        for (i32 cx = r.x1; cx <= r.x2; ++cx)
            for (i32 cy = r.y1; cy <= r.y2; ++cy) {
                const u8 t = cell_type(cx, cy);
                if (t > BLOCKED_ITEM && t < STAGE) return place_refuse(t_inter_item_8());
            }
        for (i32 i = all_items.count; i >= 1; --i) {
            Item* other = get_item(i);
            ItemInfo* other_def = other ? other->get_info() : nullptr;
            if (!other_def || other->type != kCoveringType) continue;
            if (def->overlaps(direction, r.x1, r.y1, r.x2, r.y2, *other_def, other->direction, other->x1, other->y1,
                              other->x2, other->y2))
                return place_refuse(t_inter_item_11());
        }
    } else if (code != 'W' && code != 'O' && !fits_on_open_cells(info, direction, r.x1, r.y1, r.x2, r.y2)) {
        // An 'O' item is exempt because its cells are already taken by the item that carries it.
        return place_refuse(t_inter_item_24());
    }
    if (!covering) {
        if (!door_clearance_ok(false, r.x1, r.y1, r.x2, r.y2, 0, -1, 0)) return false;
        if (!lobby_door_clearance_ok(false, r.x1, r.y1, r.x2, r.y2)) return false;
    }

    const ItemPlacement planned = planned_placement(info, direction, x, y);
    if (type->flags & ITEM_FLAG_USABLE) {
        if (def->item_class == ITEM_CLASS_CHAIR) {
            // A chair needs its seat side; either of the other two may be
            // blocked, not both.
            u8 marks[ITEM_USE_POINTS] = {};
            // Returning false keeps the walk going, so that every spot gets its mark before the
            // chair is judged. A spot inside a room counts as lost, since the chair itself stands
            // outside.
            for_each_use_spot(planned, true, [&](i32 point, const CellBox& spot) {
                if (!use_spot_open(*this, spot))
                    marks[point] = 1;
                else if (use_spot_in_room(*this, spot))
                    marks[point] = 3;
                return false;
            });
            // Spots 2 and 3 marked 1 and 0 pass; marked 1 and 3 they are refused.
            if (marks[1] || (marks[2] && marks[3])) return place_refuse(t_inter_item_12());
        } else if (for_each_use_spot(planned, false, [&](i32, const CellBox& spot) {
                       return !use_spot_open(*this, spot) || use_spot_in_room(*this, spot);
                   })) {
            return place_refuse(t_inter_item_13());
        }
    }
    if (!covering) {
        // The reverse question: would the new item cut off a loose item that already stands here?
        // Doors, stairs and items without use spots are left out.
        for (i32 i = loose_items.count; i >= 1; --i) {
            Item* other = get_loose_item(i);
            if (!other || other->item_class == ITEM_CLASS_LOBBY_DOOR || other->item_class == ITEM_CLASS_DOOR ||
                other->item_class == ITEM_CLASS_STAIR || other->id == stair_item_id ||
                !(other->type_flags() & ITEM_FLAG_USABLE))
                continue;
            ItemPlacement around;
            other->get_placement(&around);
            auto covers = [&](const CellBox& spot) {
                return def->covers_area(direction, r.x1, r.y1, r.x2, r.y2, spot.x1, spot.y1, spot.x2, spot.y2);
            };
            if (other->item_class == ITEM_CLASS_CHAIR) {
                u8 marks[ITEM_USE_POINTS] = {};
                // Spots that were closed before also get a mark, so covering the last open spot of
                // a pair is refused even though the new item covers just one of them.
                for_each_use_spot(around, true, [&](i32 point, const CellBox& spot) {
                    if (covers(spot))
                        marks[point] = 1;
                    else if (!use_spot_open(*this, spot))
                        marks[point] = 2;
                    return false;
                });
                if ((marks[0] && marks[1]) || (marks[2] && marks[3])) return place_refuse(t_inter_item_14());
            } else if (for_each_use_spot(around, false, [&](i32, const CellBox& spot) { return covers(spot); })) {
                return place_refuse(t_inter_item_15());
            }
        }
        CellBox stairs;
        if (stair_space(*this, &stairs) &&
            def->covers_area(direction, r.x1, r.y1, r.x2, r.y2, stairs.x1, stairs.y1, stairs.x2, stairs.y2))
            return place_refuse(t_inter_iwall_6());
    }
    float low = 0, high = 0;
    def->get_height_range(low, high);
    float lift = 0;
    if (code == 'C' || code == 'G' || code == 'W') {
        // The item's height range is relative to its own base, so it is raised by the mounting
        // height, or by the top of the item below for 'O'. A range of 0 to 20 on a surface 75 high
        // is tested as 75 to 95, which lets items share cells at different heights.
        lift = def->mount_height;
    } else if (code == 'O') {
        const Item* below = item_array.get(find_overlapping_item(info, direction, x, y, OVERLAP_SUPPORTS));
        const ItemInfo* below_def = below ? below->get_info() : nullptr;
        lift = below_def ? below_def->top_height : 0;
    }
    if (find_item_in_box(r.x1, r.y1, r.x2, r.y2, low + lift, high + lift, kBoxWallItems))
        return place_refuse(t_inter_item_8());
    if (!pending_set_spots_open(direction, x, y, false)) return place_refuse(t_inter_item_13());
    return place_accept(t_inter_item_6());
}

// Checks the use spots of the other members of a set being placed with its lead at (x, y). Entry 0
// is the lead and the rest keep their positions relative to it. Without an active set, or without
// a known lead, there is nothing to object to. Footprints of the members are not tested here.
bool Floor::pending_set_spots_open(i32 direction, i32 x, i32 y, bool in_rooms) const {
    const PendingSet v = placement_hooks.pending_set();
    if (!v.active || v.count < 1) return true;
    const PendingSetEntry& origin = v.entries[0];
    const ItemInfo* lead = item_res.get_info(origin.info);
    if (!lead) return true;
    const i32 w = lead->get_width(direction), h = lead->get_depth(direction);
    // The count leaves out the lead, so members run from 1 to count, held to the last index of the
    // array.
    const i32 last = v.count < kPendingSetEntries - 1 ? v.count : kPendingSetEntries - 1;
    for (i32 m = 1; m <= last; ++m) {
        const PendingSetEntry& e = v.entries[m];
        const ItemInfo* member = item_res.get_info(e.info);
        if (!member) continue;
        const i32 dx = e.x - origin.x, dy = e.y - origin.y;
        // Adding 8 keeps the remainder from going negative: from direction 6 to 0 gives (0 - 6 +
        // 8) % 8 = 2, one quarter turn.
        const i32 turn = (direction - origin.direction + 8) % 8;
        const i32 md = (direction + e.direction - origin.direction + 8) % 8;
        const i32 mw = member->get_width(md), mh = member->get_depth(md);
        i32 mx = x, my = y;
        // Turns the member's offset about the lead's rectangle. Positions name the lowest corner,
        // so the member's turned size is subtracted where an axis flips. For turn 2, a lead now 2
        // wide and a member now 1 wide at offset (3,0) give x + 2 - 1 - 0 = x + 1 and y + 3.
        switch (turn) {
        case 0: mx = x + dx, my = y + dy; break;
        case 2: mx = x + w - mw - dy, my = y + dx; break;
        case 4: mx = x + w - mw - dx, my = y + h - mh - dy; break;
        case 6: mx = x + dy, my = y + h - mh - dx; break;
        default: break;
        }
        if (for_each_use_spot(planned_placement(e.info, md, mx, my), false, [&](i32, const CellBox& spot) {
                return !use_spot_open(*this, spot) || (in_rooms && !use_spot_all_in_rooms(*this, spot));
            }))
            return false;
    }
    return true;
}

bool Floor::can_place_wall_item(i32 info, i32 direction, i32 x, i32 y) {
    ItemInfo* def = item_res.get_info(info);
    const ItemType* type = def ? item_res.get_type(def->type) : nullptr;
    if (!type) return false;
    if (!(type->flags & ITEM_FLAG_PLACEABLE)) return place_refuse(t_inter_item_4());
    if (!can_afford(info, false)) return false;
    const CellBox r = footprint_at(*def, direction, x, y);
    // The footprint lies in the wall itself, so the room and the furniture concerned are found in
    // the cells before it. These are tested first, and their reasons win over a bad wall cell.
    const CellBox front = front_of_wall_item(direction, r);
    for (i32 cx = front.x1; cx <= front.x2; ++cx)
        for (i32 cy = front.y1; cy <= front.y2; ++cy) {
            if (!in_grid(cx, cy)) return place_refuse(t_inter_iwall_1());
            switch (cell(cx, cy)->type) {
            case AIR: return place_refuse(t_inter_iwall_3());
            case WALL_CAN_SHARE:
            case WALL_NOT_SHARE: return place_refuse(t_inter_iwall_4());
            case WINDOW_ARCH:
            case WINDOW_RECT: return place_refuse(t_inter_iwall_5());
            case LOBBY_DOOR:
            case DOOR:
            case DOOR_FRAME: return place_refuse(t_inter_iwall_10());
            case STAIR: return place_refuse(t_inter_iwall_6());
            default: break;
            }
        }
    for (i32 cx = r.x1; cx <= r.x2; ++cx)
        for (i32 cy = r.y1; cy <= r.y2; ++cy) {
            if (!in_grid(cx, cy)) return place_refuse(t_inter_iwall_1());
            if (!is_wall_cell(cell(cx, cy)->type)) return place_refuse(t_inter_iwall_4());
        }
    // A wall cell does not tell which side the item hangs on; the first cell in front does.
    if (const i16 room_id = get_room_at(front.x1, front.y1))
        return room_array.get(room_id)->can_place_wall_item(info, direction, x, y);
    if (!type->allows_room(ITEM_ROOM_FLOOR)) return place_refuse(t_inter_item_5());
    for (i32 i = loose_items.count; i >= 1; --i) {
        const Item* other = get_loose_item(i);
        // Items facing other ways are ignored, so both faces of one wall can carry an item on the
        // same cells.
        if (other && other->placement_code() == 'W' && other->direction == direction &&
            r.overlaps(CellBox{other->x1, other->y1, other->x2, other->y2}))
            return place_refuse(t_inter_iwall_2());
    }
    float low = 0, high = 0;
    def->get_height_range(low, high);
    const float lift = def->mount_height;
    // The box covers the front cells at the mounted height. An item ranging from 0 to 40 and
    // mounted at 150 is tested from 150 to 190, so a low table below it is no obstacle.
    if (find_item_in_box(front.x1, front.y1, front.x2, front.y2, low + lift, high + lift, kBoxNoWallItems))
        return place_refuse(t_inter_iwall_9());
    return place_accept(t_inter_iwall_7());
}

// Returns the id of the room that is to own the door, or 0 when refused, since place_refuse's
// false turns into 0. Adding a door calls this again and uses the id directly.
i16 Floor::can_place_door(i32 info, i32 direction, i32 x, i32 y) {
    ItemInfo* def = item_res.get_info(info);
    const ItemType* type = def ? item_res.get_type(def->type) : nullptr;
    if (!type) return 0;
    if (!(type->flags & ITEM_FLAG_PLACEABLE)) return place_refuse(t_inter_item_4());
    if (!can_afford(info, false)) return 0;
    const CellBox r = footprint_at(*def, direction, x, y);
    const bool along_x = direction == 0 || direction == 4;
    // The cells at either end of the opening, inside the wall.
    const i32 sx1 = along_x ? r.x1 : r.x1 + 1, sy1 = along_x ? r.y1 + 1 : r.y1;
    // For direction 0 and a footprint (4,6)-(5,9), the two cells are (4,7) and (5,8), one towards
    // each side of the wall.
    const i32 sx2 = along_x ? r.x2 : r.x2 - 1, sy2 = along_x ? r.y2 - 1 : r.y2;
    if (!in_grid(sx1, sy1) || !in_grid(sx2, sy2)) return place_refuse(t_inter_item_3());
    const Room* a = room_array.get(get_room_at(sx1, sy1));
    const Room* b = room_array.get(get_room_at(sx2, sy2));
    const u8 sa = cell(sx1, sy1)->room_value, sb = cell(sx2, sy2)->room_value;
    const bool open_kitchen =
        (sa == Room::kWithoutWalls && sb == Room::kKitchen) || (sa == Room::kKitchen && sb == Room::kWithoutWalls);
    // A door joins a room to the open floor, so exactly one side may be a room. The exception is a
    // kitchen next to a room without walls, where both are. Past these two tests at least one of a
    // and b is set, which the refusal naming a room relies on.
    if (a && b && !open_kitchen) return place_refuse(a == b ? t_inter_idoor_1() : t_inter_idoor_2());
    if (!a && !b) return place_refuse(t_inter_idoor_1());
    // The cells the door opens onto must lie in the same room, or both
    // outside rooms.
    i32 fx1 = r.x1, fy1 = r.y1, fx2 = r.x2, fy2 = r.y2;
    switch (direction) {
    case 0: ++fy1, ++fy2; break;
    case 2: --fx1, --fx2; break;
    case 4: --fy1, --fy2; break;
    case 6: ++fx1, ++fx2; break;
    default: break;
    }
    const i16 fa = get_room_at(fx1, fy1), fb = get_room_at(fx2, fy2);
    if (fa != fb) return place_refuse(fa && fb ? t_inter_idoor_3() : t_inter_idoor_1());
    // When both sides are rooms, a is preferred, and b is taken if the door's type does not allow
    // a.
    const Room* joined = a && type->allows_room(a->room_type) ? a : b && type->allows_room(b->room_type) ? b : nullptr;
    if (!joined) {
        const Room* named = a ? a : b;
        return place_refuse(t_inter_idoor_4(room_name(named->room_type)));
    }
    // A restroom has one door.
    if ((joined->room_type == Room::kMensRestroom || joined->room_type == Room::kLadiesRestroom) &&
        joined->find_item_of_class(ITEM_CLASS_DOOR))
        return place_refuse(t_inter_idoor_5());
    // The opening is widened by one cell at each end along the wall: x 4 to 5 is tested as 3 to 6.
    // Plain shareable wall must therefore remain on both sides, which keeps doors and windows from
    // touching.
    const CellBox under = along_x ? CellBox{r.x1 - 1, r.y1, r.x2 + 1, r.y2} : CellBox{r.x1, r.y1 - 1, r.x2, r.y2 + 1};
    for (i32 cx = under.x1; cx <= under.x2; ++cx)
        for (i32 cy = under.y1; cy <= under.y2; ++cy)
            if (cell_type(cx, cy) != WALL_CAN_SHARE) return place_refuse(t_inter_idoor_1());
    CellBox bands[2];
    // Opposite directions share the same bands, so the direction is reduced to the axis of the
    // wall.
    door_bands(along_x ? 0 : 2, r, bands);
    for (const CellBox& band : bands)
        for (i32 cx = band.x1; cx <= band.x2; ++cx)
            for (i32 cy = band.y1; cy <= band.y2; ++cy) {
                if (!in_grid(cx, cy)) continue;
                const u8 t = cell(cx, cy)->type;
                if (t != OPEN && t != BLOCKED_UNIT) return place_refuse(t_inter_idoor_8());
            }
    for (i32 i = loose_items.count; i >= 1; --i) {
        const Item* other = get_loose_item(i);
        if (other && other->placement_code() == 'W' && r.overlaps(CellBox{other->x1, other->y1, other->x2, other->y2}))
            return place_refuse(t_inter_idoor_6());
    }
    if ((type->flags & ITEM_FLAG_USABLE) &&
        for_each_use_spot(planned_placement(info, direction, x, y), false,
                          [this](i32, const CellBox& spot) { return !use_spot_open(*this, spot); }))
        return place_refuse(t_inter_item_13());
    place_accept(t_inter_idoor_7());
    return joined->id;
}

bool Floor::can_place_c_item(i32 info, i32 direction, i32 x, i32 y) {
    // Beyond the cash, a ceiling item must keep clear of the upper food
    // lifts' shafts: neither span may reach into the other's.
    if (!can_afford(info, false)) return false;
    const ItemInfo* def = item_res.get_info(info);
    if (!def) return false;
    const CellBox r = footprint_at(*def, direction, x, y);
    // Goes through the items in rooms as well as the loose ones, since a lift may belong to a
    // kitchen.
    for (i32 i = all_items.count; i >= 1; --i) {
        const Item* other = get_item(i);
        if (!other || other->type != ITEM_TYPE_FOOD_LIFT_UPPER) continue;
        if (r.overlaps(CellBox{other->x1, other->y1, other->x2, other->y2})) return false;
    }
    return true;
}

// Decides whether the item may be picked up; its new place is judged later by the placement
// checks. A room can add its own refusal once the general ones have passed. Success sets no text
// here.
bool Floor::can_move_item(Item* item) {
    if (!item) return false;
    if (!(item->type_flags() & ITEM_FLAG_PLACEABLE)) return place_refuse(t_inter_item_22());
    if (item->placement_code() == 'O' && holds_as_tableware(*this, *item)) return place_refuse(t_inter_item_22());
    if (item->is_in_use(-1)) return place_refuse(t_inter_item_16());
    if (Room* room = room_array.get(item->room)) return room->can_move_item(item);
    return true;
}
