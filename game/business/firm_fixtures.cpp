/*
 * Turns marks in a floor grid into positions and directions for a restaurant's fixed items, and
 * picks the item definitions to place there. The searches read the grid and write through the out
 * pointers, keeping no state. The definition lookups fall back from the firm type's own item to a
 * scan of the item table, and 0 means nothing was found.
 */
#include "game/business/firm_fixtures.h"

#include <climits>

#include "game/res/firm_res.h"
#include "game/res/item_res.h"

namespace {

// Item types of the fixed items.
constexpr i32 kLobbyDoorType = 72, kStairType = 121, kTopStairType = 122, kWindowType = 141;

i32 first_info_of_type(i32 type) {
    for (i32 n = 1; n <= item_res.info_count; ++n)
        if (item_res.get_info(n)->type == type) return n;
    return 0;
}

i32 last_info_of_type(i32 type) {
    for (i32 n = item_res.info_count; n >= 1; --n)
        if (item_res.get_info(n)->type == type) return n;
    return 0;
}

// FIRM's furnishing item `slot` (0 the lobby door, 1 the window) of a type.
i32 firm_item(i32 firm_type, i32 slot) {
    // An unknown firm type, or a slot naming no existing item, gives 0, which sends the callers to
    // their fallback scan.
    const FirmInfo* info = firm_res.get_info(firm_type);
    const i32 n = info ? info->items[slot] : 0;
    return item_res.get_info(n) ? n : 0;
}

}  // namespace

bool find_lobby_door_spot(const Floor& floor, FixedItemSpot* out) {
    for (i32 x = 0; x < floor.width; ++x)
        for (i32 y = 0; y < floor.height; ++y) {
            if (floor.cell_type(x, y) != Floor::LOBBY_DOOR) continue;
            i32 direction;
            // A door cell to the right means the door runs along x, so the cell below decides
            // between up and down; otherwise the cell to the right decides between left and right.
            if (floor.cell_type(x + 1, y) == Floor::LOBBY_DOOR)
                direction = floor.cell_type(x, y + 1) == Floor::AIR ? FIXED_FACING_DOWN : FIXED_FACING_UP;
            else
                direction = floor.cell_type(x + 1, y) != Floor::AIR ? FIXED_FACING_LEFT : FIXED_FACING_RIGHT;
            *out = {x, y, direction};
            return true;
        }
    return false;
}

bool find_stair_corner(const Floor& floor, i32* x, i32* y) {
    // INT_MAX marks that no STAIR cell was seen. Cells (5,2) and (3,4) give the corner (3,2),
    // which need not be a STAIR cell itself.
    i32 min_x = INT_MAX, min_y = INT_MAX;
    for (i32 cy = 0; cy < floor.height; ++cy)
        for (i32 cx = 0; cx < floor.width; ++cx)
            if (floor.cell_type(cx, cy) == Floor::STAIR) {
                if (cx < min_x) min_x = cx;
                if (cy < min_y) min_y = cy;
            }
    if (min_x == INT_MAX) return false;
    *x = min_x;
    *y = min_y;
    return true;
}

i32 lobby_door_info(i32 firm_type) {
    const i32 own = firm_item(firm_type, 0);
    return own ? own : first_info_of_type(kLobbyDoorType);
}

i32 window_info(i32 firm_type) {
    const i32 own = firm_item(firm_type, 1);
    return own ? own : first_info_of_type(kWindowType);
}

i32 stair_info(bool top_storey) { return last_info_of_type(top_storey ? kTopStairType : kStairType); }

bool door_waiting_area(i32 x1, i32 y1, i32 x2, i32 y2, i32 direction, i32* ax1, i32* ay1, i32* ax2, i32* ay2) {
    // The area lies behind the direction code: a door facing up gets cells at larger y. With x
    // 10..13, y 0..1 and direction 0, cx is 12, giving x 9..14 and y 4..7.
    const i32 cx = (x1 + x2 + 1) / 2, cy = (y1 + y2 + 1) / 2;
    switch (direction) {
    case FIXED_FACING_UP: *ax1 = cx - 3, *ax2 = cx + 2, *ay1 = y2 + 3, *ay2 = y2 + 6; return true;
    case FIXED_FACING_RIGHT: *ax1 = x1 - 6, *ax2 = x1 - 3, *ay1 = cy - 3, *ay2 = cy + 2; return true;
    case FIXED_FACING_DOWN: *ax1 = cx - 3, *ax2 = cx + 2, *ay1 = y1 - 6, *ay2 = y1 - 3; return true;
    case FIXED_FACING_LEFT: *ax1 = x2 + 3, *ax2 = x2 + 6, *ay1 = cy - 3, *ay2 = cy + 2; return true;
    default: return false;
    }
}
