#pragma once
// Floors drawn as text for the interior tests: one character per cell,
// rows top to bottom. Each test starts and ends with empty floor and room
// arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "engine/base/mem.h"
#include "game/interior/floor.h"
#include "game/interior/room.h"

// '.' open, '#' wall a room may share, '=' wall it may not, ' ' air,
// 'X' under an item, 'U' a unit, 'F' a door frame, 'f' a unit in one,
// 'S' a stage, 's' a unit on one.
inline u8 interior_cell_type(char c) {
    switch (c) {
    case '.': return Floor::OPEN;
    case '#': return Floor::WALL_CAN_SHARE;
    case '=': return Floor::WALL_NOT_SHARE;
    case 'X': return Floor::BLOCKED_ITEM;
    case 'U': return Floor::BLOCKED_UNIT;
    case 'F': return Floor::DOOR_FRAME;
    case 'f': return Floor::UNIT_ON_FRAME;
    case 'S': return Floor::STAGE;
    case 's': return Floor::UNIT_ON_STAGE;
    default: return Floor::AIR;
    }
}

class InteriorTest : public ::testing::Test {
protected:
    void TearDown() override {
        room_array.deinit();
        floor_array.deinit();
    }

    // A plain floor (walls on the border) added to the floor array.
    Floor* plain_floor(i32 width, i32 height) {
        Floor* floor = mem_new<Floor>();
        const char* why = nullptr;
        EXPECT_TRUE(floor->init_plain(width, height, nullptr, 0, Floor::LAYOUT_FRAME, &why)) << why;
        floor->kind = Floor::KIND_FLOOR;
        floor_array.add(floor);
        return floor;
    }

    Floor* drawn_floor(std::initializer_list<const char*> rows) {
        const i32 width = i32(std::strlen(*rows.begin()));
        Floor* floor = plain_floor(width, i32(rows.size()));
        i32 y = 0;
        for (const char* row : rows) {
            for (i32 x = 0; x < width; ++x) floor->cell(x, y)->type = interior_cell_type(row[x]);
            ++y;
        }
        return floor;
    }

    // A room on the floor, marked on its grid.
    Room* add_room(Floor* floor, i16 type, i16 x1, i16 y1, i16 x2, i16 y2) {
        Room* room = room_array.get(room_array.add(type, x1, y1, x2, y2, nullptr));
        room->floor_id = i16(floor->id);
        floor->rooms.append(&room->id);
        floor->mark_room(room);
        return room;
    }

    static i32 count_cells(const Floor* floor, u8 type) {
        i32 n = 0;
        for (i32 y = 0; y < floor->height; ++y)
            for (i32 x = 0; x < floor->width; ++x) n += floor->cell(x, y)->type == type;
        return n;
    }
};
