// Drawing, resizing, moving and removing the rooms of a floor: the checks
// that come before each edit (each stops at its first failing test and
// leaves its text for the status line), the resize and the move, which take
// the doors and the wall items of the moving walls along, and the
// revalidation after them that sells whatever no longer fits where it
// stands.
#include "game/business/firm.h"
#include "game/business/food_order.h"
#include "game/business/people_hooks.h"
#include "game/city/game_view_hooks.h"
#include "game/interior/floor.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/interior/place_check_util.h"
#include "game/interior/placement_hooks.h"
#include "game/interior/room.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/res/room_res.h"
#include "generated/texts/t_inter.h"

namespace {

// can_place_room tests a loose item of this type by its own footprint, not by the use spots around
// it.
constexpr i16 kCoveringType = 25;
// Items of this type may stand on a room's border, like doors.
constexpr i16 kBorderItemType = 71;
// How many cells deep front_area reaches beyond the item's edge.
constexpr i32 kFront = 3;
constexpr u16 kRefreshFloorsAndRooms = 0x0F;

const char* room_name(i32 type) { return room_type_name(type); }

// Both corners of a box are cells that belong to it, so loops over one run with <=.
CellBox rect_of(const Item& item) { return {item.x1, item.y1, item.x2, item.y2}; }
CellBox rect_of(const Room& room) { return {room.x1, room.y1, room.x2, room.y2}; }

// The three cells in front of a wall item over its extent; a door's come
// one cell closer, over its own row or column.
CellBox front_area(i32 direction, const CellBox& r, bool door) {
    // A wall item facing 2 with x2 = 10 gets columns 11..13, a door there gets 10..13.
    const i32 near = door ? 0 : 1;
    // Directions are even numbers: 2 faces higher x, 4 higher y, 6 lower x, and 0 lower y through
    // the default.
    switch (direction) {
    case 2: return {r.x2 + near, r.y1, r.x2 + kFront, r.y2};
    case 4: return {r.x1, r.y2 + near, r.x2, r.y2 + kFront};
    case 6: return {r.x1 - kFront, r.y1, r.x1 - near, r.y2};
    default: return {r.x1, r.y1 - kFront, r.x2, r.y1 - near};
    }
}

// The comparison is exact. A matrix off by a rounding error counts as a move, which costs only the
// extra work, as transform_point rounds back to the same cells.
bool is_identity(const D3DMATRIX& m) {
    for (i32 r = 0; r < 4; ++r)
        for (i32 c = 0; c < 4; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

// A cell corner offset and then turned with the room.
void transform_point(const D3DMATRIX& m, i32 dx, i32 dy, i32* x, i32* y) {
    // Both inputs are copied first because *x is overwritten before *y is worked out. The cast to
    // i32 cuts towards zero, so half a cell is added away from zero to round to the nearest one:
    // 4.9 becomes 5.4 and then 5, -2.6 becomes -3.1 and then -3.
    const float px = float(*x + dx), py = float(*y + dy);
    *x = i32(px * m._11 + py * m._21 + m._41 + (px * m._11 + py * m._21 + m._41 < 0 ? -0.5f : 0.5f));
    *y = i32(px * m._12 + py * m._22 + m._42 + (px * m._12 + py * m._22 + m._42 < 0 ? -0.5f : 0.5f));
}

// What the player reads for a usable item: its set's name when it came in
// one, else its own description.
const char* item_description(const Item& item) {
    // The set's definition is a one-based number into item_set_res. Outside 1..set_count the item
    // is described by its own ItemInfo, and by an empty text when it has none.
    const ItemSet* set = item_set_array.get(item.set_id);
    if (set && set->definition >= 1 && set->definition <= item_set_res.set_count)
        return item_set_res.get_set(set->definition)->name;
    const ItemInfo* def = item.get_info();
    return def ? def->description : "";
}

// How an item goes with the room's walls: 3 for the room's own doors, the
// wall sides (Room::wall_item_sides) of a wall item, 0 for anything else.
i32 wall_bound_sides(const Room& room, const Item& item, bool* door) {
    *door = item.item_class == ITEM_CLASS_DOOR && item.room == room.id;
    // A door gets the same value as a wall item that goes along with the wall, so the resize and
    // move checks handle both in one path.
    if (*door) return 3;
    return item.placement_code() == 'W' ? room.wall_item_sides(&item) : 0;
}

// Some item of the room is in use.
bool room_in_use(const Room& room) {
    for (i32 i = room.items.count; i >= 1; --i) {
        Item* item = room.get_item(i);
        if (item && item->is_in_use(-1)) return true;
    }
    return false;
}

// Cells outside the grid are skipped, so they never satisfy the test, not even a negated one such
// as "is not a wall". A box wholly outside the grid gives false.
bool any_cell(const Floor& floor, const CellBox& r, bool (*test)(u8)) {
    for (i32 x = r.x1; x <= r.x2; ++x)
        for (i32 y = r.y1; y <= r.y2; ++y)
            if (floor.in_grid(x, y) && test(floor.cell(x, y)->type)) return true;
    return false;
}

}  // namespace

CellBox moved_rect(const CellBox& r, i32 dx, i32 dy, const D3DMATRIX& m) {
    // Each corner is turned by itself and the results are sorted again, since a turn can swap
    // them. With x' = -y and y' = x, the box (2,3)-(4,5) gives the corners (-3,2) and (-5,4),
    // which become (-5,2)-(-3,4).
    i32 ax = r.x1, ay = r.y1, bx = r.x2, by = r.y2;
    transform_point(m, dx, dy, &ax, &ay);
    transform_point(m, dx, dy, &bx, &by);
    return {ax < bx ? ax : bx, ay < by ? ay : by, ax < bx ? bx : ax, ay < by ? by : ay};
}

// Serves new rooms and, as the last step of can_resize_room, resized ones. The mode decides
// whether the one-per-restaurant rules apply and whether the room's present cells are exempt.
bool Floor::can_place_room(i32 x1, i32 y1, i32 x2, i32 y2, i32 room_type, i32 mode, i32 room_id) {
    const char* name = room_name(room_type);
    // Null for a new room, and then no cell or wall item below is exempted as the room's own.
    const Room* edited = mode == ROOM_EDIT_NEW ? nullptr : room_array.get(room_id);
    if (mode == ROOM_EDIT_NEW) {
        // One kitchen and one room without walls a restaurant, on one storey.
        const bool kitchen = room_type == Room::kKitchen, open_room = room_type == Room::kWithoutWalls;
        // The rooms of every storey of the restaurant, the last first; a
        // floor without a restaurant has only its own.
        const Firm* firm = get_firm();
        // The search covers every storey because a second room of the same type is refused
        // wherever it stands, while the partner type is refused only on a different storey:
        // kitchen and open room must share one.
        const i32 storeys = firm ? firm->floor_count() : 1;
        for (i32 f = storeys; (kitchen || open_room) && f >= 1; --f) {
            const Floor* storey = firm ? firm->get_floor(f) : this;
            for (i32 i = storey ? storey->rooms.count : 0; i >= 1; --i) {
                const Room* other = storey->get_room(i);
                if (!other) continue;
                if (other->room_type == room_type) return place_refuse(t_inter_room_1(name));
                const i16 partner = kitchen ? Room::kWithoutWalls : Room::kKitchen;
                if (other->room_type == partner && other->floor_id != id) return place_refuse(t_inter_room_24());
            }
        }
        // Probes the first cell inside the walls, so a room drawn over another gets its own text
        // before the general cell test below can answer.
        if (get_room_at(x1 + 1, y1 + 1)) return place_refuse(t_inter_room_22(name));
    }
    // The loop below reads cell(x, y) with no in_grid test of its own, so the rectangle must lie
    // within the grid by the time it is reached.
    if (!room_size_ok(x1, y1, x2, y2)) return false;
    for (i32 x = x1; x <= x2; ++x)
        for (i32 y = y1; y <= y2; ++y) {
            // In a resize the room's present walls and contents fill these cells and must not
            // count against it. A room without walls owns only its interior.
            if (edited &&
                (edited->room_type == Room::kWithoutWalls ? edited->interior_holds(x, y) : edited->rect_holds(x, y)))
                continue;
            const bool border = x == x1 || x == x2 || y == y1 || y == y2;
            if (border && room_type == Room::kWithoutWalls) continue;
            const u8 t = cell(x, y)->type;
            // The border may run along a wall that can be shared, so neighbouring rooms can have a
            // wall in common; the interior needs open cells throughout.
            const bool fits = border ? t == OPEN || t == WALL_CAN_SHARE : t == OPEN;
            const i16 in = get_room_at(x, y);
            if (!fits || (in && in != room_id)) return place_refuse(t_inter_room_2(name));
        }
    CellBox test{x1, y1, x2, y2};
    // Without walls the border ring claims nothing: a room drawn as (5,5)-(12,10) is tested as
    // (6,6)-(11,9).
    if (room_type == Room::kWithoutWalls) test = {x1 + 1, y1 + 1, x2 - 1, y2 - 1};
    CellBox stairs;
    if (stair_space(*this, &stairs) && stairs.overlaps(test)) return place_refuse(t_inter_room_3(name));
    if (!door_clearance_ok(true, x1, y1, x2, y2, room_type, mode, room_id)) return false;
    // Only items outside rooms matter here. The items within a resized room have already been
    // tested by can_resize_room.
    for (i32 i = loose_items.count; i >= 1; --i) {
        Item* item = get_loose_item(i);
        if (!item) continue;
        if (item->placement_code() == 'W') {
            // This item travels with the room's own wall, and can_resize_room has already looked
            // at the cells before its shifted position.
            if (edited && edited->wall_item_sides(item) == 3) continue;
            if (front_area(item->direction, rect_of(*item), false).overlaps(test))
                return place_refuse(t_inter_room_4(name));
        } else if (item->type == kCoveringType) {
            if (rect_of(*item).overlaps(test)) return place_refuse(t_inter_room_5(name));
        } else if (item->type_flags() & ITEM_FLAG_USABLE) {
            // For other usable items it is the places from which they are used that the room must
            // leave free. A covering item never gets here, as the branch above takes it first.
            ItemPlacement p;
            item->get_placement(&p);
            if (for_each_use_spot(p, false, [&](i32, const CellBox& spot) { return spot.overlaps(test); }))
                return place_refuse(t_inter_room_6(name, item_description(*item)));
        }
    }
    return lobby_door_clearance_ok(true, x1, y1, x2, y2);
}

// A null room gives false without a text. The other refusals protect whoever or whatever still
// depends on the room: people, items in use, certain wall items, waiting orders.
bool Floor::can_remove_room(const Room* room) {
    if (!room) return false;
    const char* name = room_name(room->room_type);
    // The box includes the walls, so a unit standing on a border cell holds the room too.
    if (any_cell(*this, rect_of(*room), [](u8 t) { return t == BLOCKED_UNIT || t == UNIT_ON_FRAME; }))
        return place_refuse(t_inter_room_7(name));
    if (people_hooks.unit_uses_room(*this, *room)) return place_refuse(t_inter_room_7(name));
    if (room_in_use(*room)) return place_refuse(t_inter_room_7(name));
    for (i32 i = loose_items.count; i >= 1; --i) {
        // Items with the value 2 block a removal and a move outright, and a resize only when their
        // wall shifts.
        const Item* item = get_loose_item(i);
        if (item && room->wall_item_sides(item) == 2) return place_refuse(t_inter_room_8(name));
    }
    // A kitchen keeps the valid orders that wait in it.
    if (const Firm* firm = room->room_type == Room::kKitchen ? get_firm() : nullptr)
        for (i32 i = 1; i <= firm->customer_orders.count; ++i) {
            const FoodOrder* order = firm->get_order(i);
            if (order && order->pick_up_room == room->id && order->validate() == ORDER_VALID)
                return place_refuse(t_inter_room_7(name));
        }
    return true;
}

bool Floor::can_resize_room(float fx1, float fy1, float fx2, float fy2, i32 old_x1, i32 old_y1, i32 old_x2, i32 old_y2,
                            i32 room_id) {
    Room* room = room_array.get(room_id);
    if (!room) return false;
    // The corners arrive as floats and are cut to whole cells, so 12.9 means cell 12.
    const CellBox n{i32(fx1), i32(fy1), i32(fx2), i32(fy2)};
    // An unchanged rectangle is accepted before any other test, even while the room is in use.
    if (n.x1 == old_x1 && n.y1 == old_y1 && n.x2 == old_x2 && n.y2 == old_y2) return true;
    const char* name = room_name(room->room_type);
    if (!room_size_ok(n.x1, n.y1, n.x2, n.y2)) return false;
    const CellBox inside{n.x1 + 1, n.y1 + 1, n.x2 - 1, n.y2 - 1};
    // True for a spot that touches the new rectangle without lying wholly inside its walls. For a
    // rectangle (0,0)-(10,8) the interior is (1,1)-(9,7): the spot (9,3)-(10,3) is caught, while
    // (2,2)-(3,3) and the wholly outside (11,3)-(12,3) pass.
    auto on_border = [&](const CellBox& spot) {
        return spot.overlaps(n) &&
               !(spot.x1 >= inside.x1 && spot.x2 <= inside.x2 && spot.y1 >= inside.y1 && spot.y2 <= inside.y2);
    };
    for (i32 i = room->items.count; i >= 1; --i) {
        Item* item = room->get_item(i);
        // Doors are left out because the border is where they belong.
        if (!item || item->item_class == ITEM_CLASS_DOOR || !(item->type_flags() & ITEM_FLAG_USABLE)) continue;
        ItemPlacement p;
        item->get_placement(&p);
        if (for_each_use_spot(p, false, [&](i32, const CellBox& spot) { return on_border(spot); }))
            return place_refuse(t_inter_room_21(name));
    }
    if (!people_hooks.units_fit(*this, *room, n)) return place_refuse(t_inter_room_2(name));
    for (i32 i = room->items.count; i >= 1; --i) {
        Item* item = room->get_item(i);
        ItemInfo* def = item ? item->get_info() : nullptr;
        if (!def) continue;
        // Doors and border items may reach onto the walls, so they are held to the full rectangle
        // and everything else to the interior.
        const bool on_edge = item->item_class == ITEM_CLASS_DOOR || item->type == kBorderItemType;
        const CellBox area = on_edge ? n : inside;
        if (!def->lies_within(item->direction, item->x1, item->y1, item->x2, item->y2, area.x1, area.y1, area.x2,
                              area.y2))
            return place_refuse(t_inter_room_9(name));
    }
    // Signed movement of each wall, indexed by the direction the wall faces outwards; the odd
    // slots stay 0. A right wall going from 12 to 15 gives shift[2] = 3, one going to 9 gives -3.
    const i32 shift[8] = {n.y1 - old_y1, 0, n.x2 - old_x2, 0, n.y2 - old_y2, 0, n.x1 - old_x1, 0};
    // Runs over all items of the floor, since wall items on the outer side are kept among the
    // loose ones and not in the room's list.
    for (i32 i = all_items.count; i >= 1; --i) {
        Item* item = get_item(i);
        bool door = false;
        const i32 sides = item ? wall_bound_sides(*room, *item, &door) : 0;
        // Neither value restricts a resize: 0 is not bound to the room's walls, and 1 is let
        // through here.
        if (sides == 0 || sides == 1) continue;
        const i32 d = item->direction & 7;
        if (sides == 2) {
            if (shift[d]) return place_refuse(t_inter_room_10(name));
            continue;
        }
        if (!shift[d]) continue;
        // Tests the cells before the item where the moved wall would carry it. The door flag is
        // passed as false, so a door's own row or column, which lies in the wall, is not searched.
        CellBox r = rect_of(*item);
        if (d == 0 || d == 4)
            r.y1 += shift[d], r.y2 += shift[d];
        else
            r.x1 += shift[d], r.x2 += shift[d];
        if (any_cell(*this, front_area(d, r, false), is_wall_cell))
            return place_refuse(door ? t_inter_room_12(name) : t_inter_room_11(name));
    }
    if (people_hooks.unit_uses_room(*this, *room) || room_in_use(*room)) return place_refuse(t_inter_room_7(name));
    // The floor outside is tested last, with the room's present cells exempted through its id.
    return can_place_room(n.x1, n.y1, n.x2, n.y2, room->room_type, ROOM_EDIT_RESIZE, room_id);
}

// Checks the room's wall items, its doors and the doors of others against the new position. It
// does not test whether the cells of the new rectangle are free.
bool Floor::can_move_room(i32 room_id, i32 dx, i32 dy, const D3DMATRIX& matrix, i32 turn) {
    Room* room = room_array.get(room_id);
    if (!room) return false;
    const char* name = room_name(room->room_type);
    // With no offset and an identity matrix everything is checked where it stands, and turn is
    // ignored.
    const bool moving = dx || dy || !is_identity(matrix);
    const CellBox present = rect_of(*room);
    for (i32 i = all_items.count; i >= 1; --i) {
        Item* item = get_item(i);
        bool door = false;
        const i32 sides = item ? wall_bound_sides(*room, *item, &door) : 0;
        if (sides == 2) return place_refuse(t_inter_room_10(name));
        if (sides != 3) continue;
        // Where the item will hang: its corners moved with the room, its
        // facing turned with it.
        const CellBox r = moving ? moved_rect(rect_of(*item), dx, dy, matrix) : rect_of(*item);
        // Facings wrap within 0..7: an item facing 6 turned by 4 gives 10 & 7 = 2.
        const i32 facing = moving ? (item->direction + turn) & 7 : item->direction;
        const CellBox front = front_area(facing, r, door);
        for (i32 x = front.x1; x <= front.x2; ++x)
            for (i32 y = front.y1; y <= front.y2; ++y) {
                // Walls inside the room's present rectangle leave with it, so they cannot obstruct
                // an item at its new place; cells outside the grid are passed over as well.
                if (!in_grid(x, y) || present.holds(x, y) || get_room_at(x, y) == room_id) continue;
                if (is_wall_cell(cell(x, y)->type))
                    return place_refuse(door ? t_inter_room_12(name) : t_inter_room_11(name));
            }
    }
    // The room's items must not land in the clear bands of a door that stays behind. The room's
    // own doors are skipped because they move along.
    for (i32 i = all_items.count; i >= 1; --i) {
        const Item* door = get_item(i);
        if (!door || door->item_class != ITEM_CLASS_DOOR || door->room == room_id) continue;
        CellBox bands[2];
        if (!door_bands(door->direction == 0 || door->direction == 4 ? 0 : 2, rect_of(*door), bands)) continue;
        for (i32 k = room->items.count; k >= 1; --k) {
            const Item* item = room->get_item(k);
            if (!item) continue;
            const CellBox r = moving ? moved_rect(rect_of(*item), dx, dy, matrix) : rect_of(*item);
            if (r.overlaps(bands[0]) || r.overlaps(bands[1])) return place_refuse(t_inter_room_13(name));
        }
    }
    return true;
}

// Unlike the boxes above, x2 and y2 are exclusive here: (4,4,6,6) tests only the cells 4 and 5 on
// each axis. Walls that can be shared and doors count as free.
bool Floor::is_area_free_for_room(i32 x1, i32 y1, i32 x2, i32 y2) const {
    for (i32 x = x1; x < x2; ++x)
        for (i32 y = y1; y < y2; ++y) {
            const u8 t = cell_type(x, y);
            if (t != OPEN && t != WALL_CAN_SHARE && t != DOOR)
                return place_refuse(t_inter_room_2(room_name(placement_hooks.room_type_shown())));
        }
    return true;
}

// ---- the edits -----------------------------------------------------------------

void Floor::shift_item(Item* item, i32 dx, i32 dy) {
    const bool marks = (item->type_flags() & ITEM_FLAG_SETS_CELLS) != 0;
    // The cells are unmarked with the old corners and marked with the new ones, so these two calls
    // must stay on either side of the change; otherwise the old footprint would stay marked.
    if (marks) unmark_item_cells(item->info, item->direction, item->x1, item->y1, item->x2, item->y2);
    item->x1 = i16(item->x1 + dx), item->x2 = i16(item->x2 + dx);
    item->y1 = i16(item->y1 + dy), item->y2 = i16(item->y2 + dy);
    if (marks) mark_item_cells(item->info, item->direction, item->x1, item->y1, item->x2, item->y2);
    if (Actor* actor = item->get_actor()) game_views.place_item_actor(item, actor);
}

// Carries out the resize without asking again whether it is allowed, so can_resize_room has to
// come first. The old corners are kept in locals because the wall items are matched against them
// after the room has changed.
void Floor::resize_room(i32 room_id, i32 nx1, i32 ny1, i32 nx2, i32 ny2) {
    Room* room = room_array.get(room_id);
    if (!room) return;
    const i32 x1 = room->x1, y1 = room->y1, x2 = room->x2, y2 = room->y2;
    // Has to run while the room still holds its old corners.
    unmark_room(room);
    room->x1 = i16(nx1), room->y1 = i16(ny1), room->x2 = i16(nx2), room->y2 = i16(ny2);
    rebuild_outer_walls();
    mark_all_rooms();
    // How far each wall moved outwards: its direction's edge grew.
    const i32 grew[8] = {ny1 < y1 ? ny1 - y1 : 0, 0, nx2 > x2 ? nx2 - x2 : 0, 0,
                         ny2 > y2 ? ny2 - y2 : 0, 0, nx1 < x1 ? nx1 - x1 : 0, 0};
    // Only walls that moved outwards take items along: a right wall going from 12 to 15 shifts
    // them by 3, one going from 12 to 9 by 0. Items at a wall that moved inwards stay put and are
    // judged by the revalidation.
    auto follow = [&](Item* item, i32 edge_direction) {
        const i32 by = grew[edge_direction & 7];
        if (!by) return;
        if (edge_direction == 0 || edge_direction == 4)
            shift_item(item, 0, by);
        else
            shift_item(item, by, 0);
    };
    for (i32 i = loose_items.count; i >= 1; --i) {
        Item* item = get_loose_item(i);
        if (!item || item->placement_code() != 'W') continue;
        // Starts from the middle of the item; the switch then steps one cell back, against its
        // facing. For an item facing 2 on the right wall at x = 12, rows 7..8, the probe is
        // (11,7), inside the room it hangs on.
        i32 px = (item->x1 + item->x2) / 2, py = (item->y1 + item->y2) / 2;
        // Its old corners of the wall the item hangs on.
        i32 c1x = x1, c1y = y1, c2x = x2, c2y = y1;
        switch (item->direction) {
        case 2: px = item->x1 - 1, c1x = x2, c1y = y1, c2x = x2, c2y = y2; break;
        case 4: py = item->y1 - 1, c1x = x1, c1y = y2, c2x = x2, c2y = y2; break;
        case 6: px = item->x1 + 1, c1x = x1, c1y = y1, c2x = x1, c2y = y2; break;
        default: py = item->y1 + 1; break;
        }
        // At an old corner the step back lands in the row or column of the adjoining wall instead
        // of the interior, so these items are recognised by position.
        const bool corner = (item->x1 == c1x && item->y1 == c1y) || (item->x1 == c2x && item->y1 == c2y);
        if (get_room_at(px, py) == room_id || corner) follow(item, item->direction);
    }
    for (i32 i = room->items.count; i >= 1; --i) {
        Item* item = room->get_item(i);
        if (!item) continue;
        // Furniture that needs a wall has it at its back, so it follows the opposite edge: an item
        // facing 2 goes with the left wall, (2 + 4) % 8 = 6. Free-standing furniture stays where
        // it is.
        const ItemType* type = item_res.get_type(item->type);
        if (item->item_class == ITEM_CLASS_DOOR)
            follow(item, item->direction);
        else if (type && type->against_wall)
            follow(item, (item->direction + 4) % 8);
    }
    finish_room_edit();
}

// Lifts the room off the grid, carries its items, sets the new corners and then draws everything
// again. The steps up to the new corners depend on the old rectangle, so their order matters.
void Floor::move_room(i32 room_id, i32 nx1, i32 ny1, i32 nx2, i32 ny2, i32 dx, i32 dy, const D3DMATRIX& matrix,
                      i32 turn) {
    Room* room = room_array.get(room_id);
    if (!room) return;
    const bool moving = dx || dy || !is_identity(matrix);
    // The room's cells are cleared while its old corners are still known. A room with walls opens
    // its border too, so neighbours sharing that border rely on the redrawing of all rooms below.
    set_cell_values(room->x1 + 1, room->y1 + 1, room->x2 - 1, room->y2 - 1, 0);
    if (room->room_type == Room::kWithoutWalls)
        set_cells(room->x1 + 1, room->y1 + 1, room->x2 - 1, room->y2 - 1, OPEN);
    else
        set_cells(room->x1, room->y1, room->x2, room->y2, OPEN);
    if (moving) {
        // Food lifts do not move with a room: each is sold, with its storeys.
        for (i32 lift = room->find_item_of_class(ITEM_CLASS_FOOD_LIFT); lift;
             lift = room->find_item_of_class(ITEM_CLASS_FOOD_LIFT))
            remove_item_by_id(lift, true, true);
        // Unlike shift_item this leaves the cell marks alone: the old interior is already open,
        // and the new marks are set once the rooms have been drawn.
        auto carry = [&](Item* item) {
            const CellBox r = moved_rect(rect_of(*item), dx, dy, matrix);
            item->x1 = i16(r.x1), item->y1 = i16(r.y1), item->x2 = i16(r.x2), item->y2 = i16(r.y2);
            item->direction = u8((item->direction + turn) & 7);
            if (Actor* actor = item->get_actor()) game_views.place_item_actor(item, actor);
        };
        for (i32 i = room->items.count; i >= 1; --i)
            if (Item* item = room->get_item(i)) carry(item);
        // Wall items hanging outside are picked by asking the room about its walls, which must
        // happen before its corners change.
        for (i32 i = loose_items.count; i >= 1; --i) {
            Item* item = get_loose_item(i);
            if (item && room->wall_item_sides(item) == 3) carry(item);
        }
    }
    room->x1 = i16(nx1), room->y1 = i16(ny1), room->x2 = i16(nx2), room->y2 = i16(ny2);
    rebuild_outer_walls();
    mark_all_rooms();
    // The marks of the furniture were wiped with the old interior, so they are put back at the
    // carried positions. Doors are left out of this step.
    for (i32 i = room->items.count; i >= 1; --i) {
        const Item* item = room->get_item(i);
        if (item && item->item_class != ITEM_CLASS_DOOR && (item->type_flags() & ITEM_FLAG_SETS_CELLS))
            mark_item_cells(item->info, item->direction, item->x1, item->y1, item->x2, item->y2);
    }
    finish_room_edit();
}

void Floor::finish_room_edit() {
    // Comes before the refresh and the rating, so both see the floor after the misfits are gone.
    // Both edits sell with a refund and at once.
    revalidate_items(true, true);
    game_views.refresh_city(kRefreshFloorsAndRooms);
    if (Firm* firm = get_firm()) firm->update_environment_rating();
}

// ---- revalidation ------------------------------------------------------------------

i32 Floor::find_misplaced_item() {
    // Against a wall, or hung on one: the wall must still be there.
    for (i32 i = all_items.count; i >= 1; --i) {
        Item* item = get_item(i);
        // Items already being removed must be skipped, or revalidate_items would find the same one
        // on every pass and never finish.
        if (!item || item->is_removing() || !can_move_item(item)) continue;
        const ItemType* type = item_res.get_type(item->type);
        const CellBox r = rect_of(*item);
        auto not_wall = [](u8 t) { return !is_wall_cell(t); };
        // The result is a position in all_items, not an item id. Positions start at 1, which
        // leaves 0 free to mean that nothing is misplaced.
        if (type && type->against_wall && any_cell(*this, line_behind(item->direction, r), not_wall)) return i;
        if (item->placement_code() == 'W' && any_cell(*this, r, not_wall)) return i;
    }
    // A wall item needs open floor before it, in a room its type allows.
    for (i32 i = all_items.count; i >= 1; --i) {
        Item* item = get_item(i);
        if (!item || item->is_removing() || item->placement_code() != 'W' || !can_move_item(item)) continue;
        const ItemType* type = item_res.get_type(item->type);
        const CellBox front = line_in_front(item->direction, rect_of(*item));
        for (i32 x = front.x1; x <= front.x2; ++x)
            for (i32 y = front.y1; y <= front.y2; ++y) {
                if (!in_grid(x, y)) continue;
                const u8 t = cell(x, y)->type;
                // People or items standing before the wall item do not make it misplaced; a wall
                // or another kind of cell does.
                const bool standing =
                    t == OPEN || t == BLOCKED_UNIT || t == BLOCKED_ITEM || t == UNIT_ON_FRAME || t == UNIT_ON_STAGE;
                // A room value of 0 means the cell is in no room, and the item's type must then
                // allow the plain floor.
                const u8 sub = cell(x, y)->room_value;
                if (!standing || !type || !type->allows_room(sub ? sub : ITEM_ROOM_FLOOR)) return i;
            }
    }
    return 0;
}

i32 Floor::find_blocked_item() {
    for (i32 i = loose_items.count; i >= 1; --i) {
        Item* item = get_loose_item(i);
        if (!item || item->is_removing() || item->placement_code() != 'W' || !can_move_item(item)) continue;
        // The item's height range goes into the search, so what stands before it is judged by
        // height as well as by cell.
        float low = 0, high = 0;
        item->get_height_range(&low, &high);
        const CellBox front = line_in_front(item->direction, rect_of(*item));
        // Gives the item's id, where find_misplaced_item gives a position; the caller must pick
        // the matching removal.
        if (find_item_in_box(front.x1, front.y1, front.x2, front.y2, low, high, kBoxNoWallItems)) return item->id;
    }
    for (i32 i = all_items.count; i >= 1; --i) {
        Item* door = get_item(i);
        if (!door || door->is_removing() || door->item_class != ITEM_CLASS_DOOR || !can_move_item(door)) continue;
        const CellBox r = rect_of(*door);
        const bool along_x = door->direction == 0 || door->direction == 4;
        CellBox bands[2];
        door_bands(along_x ? 0 : 2, r, bands);
        // One cell that is outside the grid or not open in either band is enough to condemn the
        // door.
        bool open = true;
        for (const CellBox& band : bands)
            for (i32 x = band.x1; x <= band.x2; ++x)
                for (i32 y = band.y1; y <= band.y2; ++y) open &= in_grid(x, y) && cell(x, y)->type == OPEN;
        // One probe cell on each side of the wall, a step in from the ends of the footprint. A
        // door facing 0 with the footprint (4,7)-(5,11) is probed at (4,8) and (5,10).
        const i32 ax = along_x ? r.x1 : r.x1 + 1, ay = along_x ? r.y1 + 1 : r.y1;
        const i32 bx = along_x ? r.x2 : r.x2 - 1, by = along_x ? r.y2 - 1 : r.y2;
        const bool a = get_room_at(ax, ay) != 0, b = get_room_at(bx, by) != 0;
        // The type is asked first so that cell() is not read where there is only AIR.
        const u8 sa = cell_type(ax, ay) != AIR ? cell(ax, ay)->room_value : 0;
        const u8 sb = cell_type(bx, by) != AIR ? cell(bx, by)->room_value : 0;
        const bool joins_open_kitchen = a && b &&
                                        ((sa == Room::kWithoutWalls && sb == Room::kKitchen) ||
                                         (sa == Room::kKitchen && sb == Room::kWithoutWalls));
        // A door must lead from a room to the floor outside, so exactly one side is a room. The
        // one pair of rooms it may join is the kitchen and the room without walls.
        if (!open || !((a != b) || joins_open_kitchen)) return door->id;
    }
    return 0;
}

float Floor::revalidate_items(bool refund, bool immediate) {
    // The move checks asked here say why an item stays; that is no verdict
    // on the edit the player sees, so nothing reaches the status line.
    const u8 recording = placement_hooks.place_error_recording();
    // The previous setting is put back at the only return, so any new way out of the loop must
    // restore it too.
    placement_hooks.set_place_error_recording(0);
    float total = 0;
    // One removal a pass: a removal may change what fits for the others.
    for (;;) {
        // Wall and floor conditions go first, and blocked items are looked for only when no item
        // is misplaced. After each removal both searches start afresh, so positions from an
        // earlier pass are never reused.
        if (const i32 index = find_misplaced_item()) {
            total += remove_item(index, refund, immediate);
            continue;
        }
        if (const i32 item_id = find_blocked_item()) {
            total += remove_item_by_id(item_id, refund, immediate);
            continue;
        }
        placement_hooks.set_place_error_recording(recording);
        // The sum of what the removals returned, 0 when everything still fits.
        return total;
    }
}
