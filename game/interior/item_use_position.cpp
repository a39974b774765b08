// Where a unit stands to use an item. Each item definition has four use
// points (a cell offset and a facing, at direction 0); the point is mirrored
// by the approach kind, turned with the item, and the unit's block (2 x 2
// for every caller) is shifted so that it lies next to the item rather than
// across its edge. The item class and the unit's order choose the point.
#include <cstring>

#include "game/business/people_hooks.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_use.h"
#include "game/res/item_res.h"

namespace {

// A stored use-point coordinate of this value stands for the middle of the
// item's side.
constexpr i32 kUseMiddle = 255;

// Both halves agree for an even size and differ for an odd one: 5 gives 2 here and 3 from half_up.
i32 half_down(i32 n) { return n / 2; }
i32 half_up(i32 n) { return (n + 1) / 2; }

// Kind 1 uses the item as defined, 2 mirrors it left to right, 3 front to back and 4 both ways, so
// 4 needs both flags. A kind outside 1 to 4 is refused, which makes get_use_position return 0.
bool kind_allowed(const ItemInfo& def, i32 kind) {
    switch (kind) {
    case 1: return true;
    case 2: return def.side2_use != 0;
    case 3: return def.side3_use != 0;
    case 4: return def.side2_use != 0 && def.side3_use != 0;
    default: return false;
    }
}

bool in_range(i32 order, i32 first, i32 last) { return order >= first && order <= last; }

}  // namespace

void ItemPlacement::clear() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

// Mirrors the stored point by kind, turns it by direction, then shifts the block's corner. Returns
// 1 with all three outputs written, or 0 with none touched, so callers must test the result before
// reading them. The order parameter has no name because the point is already chosen.
i32 ItemPlacement::get_use_position(i32 kind, i32 w, i32 h, i32* out_x, i32* out_y, i32* out_dir, i32,
                                    i32 point) const {
    const ItemType* t = item_res.get_type(type);
    ItemInfo* def = item_res.get_info(info);
    if (!t || !def || !(t->flags & ITEM_FLAG_USABLE)) return 0;
    if (!kind_allowed(*def, kind) || point < 0 || point >= ITEM_USE_POINTS) return 0;

    const i32 stored_x = def->use_x[point], stored_y = def->use_y[point];
    const i32 wi = def->width, di = def->depth;
    // The middle is the cell just before the centre line: a width of 4 gives 1, so a block of 2
    // covers cells 1 and 2.
    const i32 a = stored_x == kUseMiddle ? wi / 2 - 1 : stored_x;
    const i32 b = stored_y == kUseMiddle ? di / 2 - 1 : stored_y;
    const i32 c = def->use_dir[point];
    const i32 d = direction;

    // The offset from the corner cell for each kind and direction, and the facing.
    i32 x = 0, y = 0, facing = 0;
    // The same point counted from the opposite edges; with width 4, a = 1 becomes mx = 2.
    // Mirroring and turning both come down to picking a or mx, and b or my.
    const i32 mx = wi - a - 1, my = di - b - 1;
    switch (kind) {
    case 1:
        // Directions 2 and 6 are quarter turns, so the item's own x runs along the grid's y there
        // and the two offsets trade places.
        switch (d) {
        case 2: x = my, y = a; break;
        case 4: x = mx, y = my; break;
        case 6: x = b, y = mx; break;
        default: x = a, y = b; break;
        }
        facing = d + c;
        break;
    case 2:
        switch (d) {
        case 2: x = my, y = mx; break;
        case 4: x = a, y = my; break;
        case 6: x = b, y = a; break;
        default: x = mx, y = b; break;
        }
        // A left-right mirror negates the facing, and the 8 keeps the sum from going negative: at
        // d = 0, facing 2 becomes 6.
        facing = d + 8 - c;
        break;
    case 3:
        switch (d) {
        case 2: x = b, y = a; break;
        case 4: x = mx, y = b; break;
        case 6: x = my, y = mx; break;
        default: x = a, y = my; break;
        }
        // A front-back mirror swaps 0 and 4 but keeps 2 and 6: at d = 0, c = 2 gives 10, which is
        // 2 after the final modulo.
        facing = d + 12 - c;
        break;
    default:
        switch (d) {
        case 2: x = b, y = mx; break;
        case 4: x = a, y = b; break;
        case 6: x = my, y = a; break;
        default: x = mx, y = my; break;
        }
        // Both mirrors together equal a half turn, hence the 4.
        facing = d + c + 4;
        break;
    }

    // Shift the unit block off the item's edge, along the point's x ...
    const i32 tw = x2 - x1 + 1, td = y2 - y1 + 1;
    // Here w runs along the item's own x, so directions 2 and 6 shift y. For kind 1, width 4 and w
    // = 2, direction 4 starts from x = 2 and steps back to 1, covering the same cells 1 and 2 as
    // direction 0.
    if (stored_x == kUseMiddle) {
        switch (d) {
        case 0: x -= w / 2 - 1; break;
        case 2: y -= w / 2 - 1; break;
        case 4: x = x - (w - 1) + w / 2 - 1; break;
        case 6: y = y - (w - 1) + w / 2 - 1; break;
        default: break;
        }
    } else {
        switch (d) {
        case 0:
            // A point in the lower half has the block extend away from the item: x = -1 becomes
            // -2, covering -2 and -1, while x = 4 beside a width of 4 stays and covers 4 and 5.
            if (x < half_down(tw)) x -= w - 1;
            x -= w / 2 - 1;
            break;
        case 2:
            if (y < half_down(td)) y -= w - 1;
            y -= w / 2 - 1;
            break;
        case 4:
            // Rounding up sends the middle cell of an odd side the other way than direction 0
            // does. With tw = 3 and x = 1, direction 0 covers 1 and 2, and this covers 0 and 1,
            // its mirror image.
            if (x < half_up(tw)) x -= w - 1;
            x += w / 2 - 1;
            break;
        case 6:
            if (y < half_up(td)) y -= w - 1;
            y += w / 2 - 1;
            break;
        default: break;
        }
    }
    // ... and along its y.
    if (stored_y == kUseMiddle) {
        // Only these two directions count the depth from the far edge, so only they step back to
        // stay centred.
        if (d == 2) x -= h - 1;
        if (d == 4) y -= h - 1;
    } else {
        switch (d) {
        case 0:
            if (y < half_down(td)) y -= h - 1;
            break;
        case 2:
            if (x < half_up(tw)) x -= h - 1;
            break;
        case 4:
            if (y < half_up(td)) y -= h - 1;
            break;
        case 6:
            if (x < half_down(tw)) x -= h - 1;
            break;
        default: break;
        }
    }
    *out_x = x1 + x;
    *out_y = y1 + y;
    *out_dir = facing % 8;
    return 1;
}

i32 ItemPlacement::take_food_use_point(i32 order) { return order == ORDER_TAKE_FOOD ? 1 : 0; }

// Chairs use kind 1 whatever approach is passed. Points 0 and 1 are for sitting and standing up, 2
// and 3 for staff serving the guest.
i32 ItemPlacement::chair_use_position(i32, i32 w, i32 h, i32* x, i32* y, i32* dir, i32 order) const {
    switch (order) {
    case ORDER_SIT_FRONT:
    case ORDER_STAND_UP_FRONT: return get_use_position(1, w, h, x, y, dir, order, 0);
    case ORDER_SIT_BACK:
    case ORDER_SIT_BOOTH:
    case ORDER_STAND_UP_BACK:
    case ORDER_STAND_UP_BOOTH: return get_use_position(1, w, h, x, y, dir, order, 1);
    case ORDER_SERVE_FOOD:
    case ORDER_COLLECT_EMPTY_DISH:
    case ORDER_POUR_WATER:
    case ORDER_TAKE_ORDER:
    case ORDER_TAKE_BILL: {
        // The table side of the chair, or its other side when that is taken.
        const i32 got = get_use_position(1, w, h, x, y, dir, order, 2);
        const Floor* on = item ? floor_array.get(item->floor) : nullptr;
        // The area's corners are inclusive, so x = 5 with w = 2 tests 5 and 6. Without an item or
        // floor there is nothing to test and point 3 is taken. Point 3 itself is not tested, so
        // success does not mean its cells are open.
        if (got && on && on->is_area_open(*x, *y, *x + w - 1, *y + h - 1, true)) return got;
        return get_use_position(1, w, h, x, y, dir, order, 3);
    }
    default: return 0;
    }
}

// The caller's kind and point count only where a branch passes them on; elsewhere the order or
// item type fixes them. Chairs, cook counters and stairs return 0 for an order they don't list.
i32 ItemPlacement::find_use_position(i32 kind, i32* x, i32* y, i32* dir, i32 order, i32 unit, i32 point) const {
    const i32 b = kUnitBlock;
    switch (item_class) {
    case ITEM_CLASS_CHAIR: return chair_use_position(1, b, b, x, y, dir, order);
    case ITEM_CLASS_COUNTER:
        if (type == ITEM_TYPE_COOK_COUNTER) {
            if (order == ORDER_COOK_CHOP || order == ORDER_COOK_29 || order == ORDER_COOK_30 ||
                in_range(order, ORDER_COOK_FIRST_MADE, ORDER_COOK_LAST_MADE))
                return get_use_position(1, b, b, x, y, dir, order, 0);
            if (order == ORDER_COOK_FRY || order == ORDER_COOK_BOIL)
                return get_use_position(1, b, b, x, y, dir, order, 1);
            if (order == ORDER_COOK_38 || order == ORDER_COOK_39 ||
                in_range(order, ORDER_COOK_FIRST_LATE, ORDER_COOK_LAST_LATE))
                return get_use_position(1, b, b, x, y, dir, order, 2);
            return 0;
        }
        if (type == ITEM_TYPE_TAKE_FOOD_COUNTER)
            return get_use_position(kind, b, b, x, y, dir, order, take_food_use_point(order));
        return get_use_position(kind, b, b, x, y, dir, order, point);
    // The only branch that needs the unit, since a door's side depends on the unit's room.
    case ITEM_CLASS_DOOR: return people_hooks.door_use_position(*this, x, y, dir, order, unit);
    case ITEM_CLASS_FOOD_LIFT:
        if (type == ITEM_TYPE_FOOD_LIFT_GROUND) return get_use_position(1, b, b, x, y, dir, order, 0);
        return get_use_position(kind, b, b, x, y, dir, order, point);
    case ITEM_CLASS_STAIR:
        if (order == ORDER_USE_STAIR_UP || order == ORDER_USE_STAIR_UP_SPECIAL)
            return get_use_position(1, b, b, x, y, dir, order, 2);
        if (order == ORDER_USE_STAIR_DOWN || order == ORDER_USE_STAIR_DOWN_SPECIAL)
            return get_use_position(1, b, b, x, y, dir, order, 0);
        return 0;
    default: return get_use_position(kind, b, b, x, y, dir, order, point);
    }
}

bool use_spot_overlaps(Item& item, i32 x1, i32 y1, i32 x2, i32 y2) {
    const ItemInfo* def = item.get_info();
    if (!def || !(item.type_flags() & ITEM_FLAG_USABLE)) return false;
    ItemPlacement p;
    item.get_placement(&p);
    for (i32 side = 0; side < ITEM_USE_POINTS; ++side) {
        // Two zero offsets mean the point is not given, so a point can't be placed at cell (0, 0)
        // and still be counted here.
        if (!def->use_x[side] && !def->use_y[side]) continue;
        for (i32 kind = 1; kind <= 4; ++kind) {
            i32 ux, uy, facing;
            // A kind the item doesn't allow leaves ux and uy unset, so it must be skipped before
            // they are read.
            if (!p.get_use_position(kind, kUnitBlock, kUnitBlock, &ux, &uy, &facing, 0, side)) continue;
            // Two ranges overlap when either one's start lies in the other. A spot at uy = 4
            // covers 4 and 5, so it meets rows 5 to 8 through the second half. The + 1 is
            // kUnitBlock - 1 and must change with it.
            const bool rows = (uy >= y1 && uy <= y2) || (y1 >= uy && y1 <= uy + 1);
            const bool columns = (ux >= x1 && ux <= x2) || (x1 >= ux && x1 <= ux + 1);
            if (rows && columns) return true;
        }
    }
    return false;
}
