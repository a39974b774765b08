#pragma once
// Where a restaurant's fixed items go, read from the marks of its floor
// grids: the lobby door on the first LOBBY_DOOR cell, the stairs at the
// corner of the STAIR cells, a window on every run of two or more window
// cells along a wall; and which item definitions they are. The direction of
// each faces into the building, told by the cells beside the mark that are
// not AIR.
#include "game/interior/floor.h"

struct FixedItemSpot {
    i32 x, y;
    i32 direction;  // 0, 2, 4 or 6
};

// Direction codes of items: 0 looks towards decreasing y, 2 increasing x,
// 4 increasing y, 6 decreasing x.
constexpr i32 FIXED_FACING_UP = 0, FIXED_FACING_RIGHT = 2, FIXED_FACING_DOWN = 4, FIXED_FACING_LEFT = 6;

// The first LOBBY_DOOR cell, scanning x then y.
bool find_lobby_door_spot(const Floor& floor, FixedItemSpot* out);
// The smallest x and the smallest y of the STAIR cells, each on its own.
bool find_stair_corner(const Floor& floor, i32* x, i32* y);

// Calls `place` with every window spot of the floor: rows first, then
// columns. A run that gets no window does not carry its length into the
// next run.
template <class Place>
void for_each_window_spot(const Floor& floor, Place&& place) {
    auto is_window = [&](i32 x, i32 y) {
        const u8 t = floor.cell_type(x, y);
        return t == Floor::WINDOW_ARCH || t == Floor::WINDOW_RECT;
    };
    auto solid = [&](i32 x, i32 y) { return floor.cell_type(x, y) != Floor::AIR; };
    for (i32 y = 0; y < floor.height; ++y) {
        i32 run = 0;
        for (i32 x = 0; x < floor.width; ++x) {
            if (is_window(x, y)) {
                ++run;
                continue;
            }
            if (run >= 2) {
                if (y > 1 && solid(x, y - 1))
                    place(FixedItemSpot{x - run, y, FIXED_FACING_UP});
                else if (y + 1 < floor.height && solid(x, y + 1))
                    place(FixedItemSpot{x - run, y, FIXED_FACING_DOWN});
            }
            run = 0;
        }
    }
    for (i32 x = 0; x < floor.width; ++x) {
        i32 run = 0;
        for (i32 y = 0; y < floor.height; ++y) {
            if (is_window(x, y)) {
                ++run;
                continue;
            }
            if (run >= 2) {
                if (x > 1 && solid(x - 1, y))
                    place(FixedItemSpot{x, y - run, FIXED_FACING_LEFT});
                else if (x + 1 < floor.width && solid(x + 1, y))
                    place(FixedItemSpot{x, y - run, FIXED_FACING_RIGHT});
            }
            run = 0;
        }
    }
}

// Item definitions: the firm type's own lobby door and window (FIRM's two
// furnishing items), else the first definition of the type; the stairs
// from the end of the item table, type 122 on the top storey and 121 below.
// 0 when the table has none.
i32 lobby_door_info(i32 firm_type);
i32 window_info(i32 firm_type);
i32 stair_info(bool top_storey);

// The cells in front of a lobby door (inclusive rectangle x1..x2, y1..y2,
// direction) where leaving customers wait; callers take cells from each
// lower bound up to the upper bound less 1. False for a direction other
// than 0, 2, 4 or 6.
bool door_waiting_area(i32 x1, i32 y1, i32 x2, i32 y2, i32 direction, i32* ax1, i32* ay1, i32* ax2, i32* ay2);
