// Rooms on the grid and the room array: marking walls and sub-values,
// which room holds a cell, ids and the array's save.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/file.h"
#include "game/res/texture_res.h"
#include "tests/game/interior/interior_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using RoomTest = InteriorTest;

TEST_F(RoomTest, AMarkedRoomHasWallsOnItsBorderAndItsTypeInsideUnlessItHasNoWalls) {
    struct Case {
        i16 type;
        bool walls;
    };
    // Columns 2 to 7 and rows 2 to 6 are inclusive, giving 6 x 5 = 30 cells, walls counted.
    for (const Case& c : {Case{2, true}, Case{Room::kKitchen, true}, Case{Room::kWithoutWalls, false}}) {
        Floor* floor = plain_floor(12, 10);
        Room* room = add_room(floor, c.type, 2, 2, 7, 6);
        EXPECT_EQ(room->width(), 6);
        EXPECT_EQ(room->height(), 5);
        EXPECT_EQ(room->area(), 30);
        for (i32 y = 0; y < 10; ++y) {
            for (i32 x = 0; x < 12; ++x) {
                // The border is what the full rectangle holds and the interior doesn't. The cell
                // (2, 4) is border: a wall for the first two types, open floor for the third.
                const bool border = room->rect_holds(x, y) && !room->interior_holds(x, y);
                const bool grid_edge = x == 0 || y == 0 || x == 11 || y == 9;
                const u8 type = (border && c.walls) || grid_edge ? Floor::WALL_CAN_SHARE : Floor::OPEN;
                EXPECT_EQ(floor->cell(x, y)->type, type) << "type " << c.type << " at " << x << "," << y;
                // Border cells carry no room value, even in a room without walls, so there too
                // only interior cells name the type.
                EXPECT_EQ(floor->cell(x, y)->room_value, room->interior_holds(x, y) ? c.type : 0);
            }
        }
        floor->unmark_room(room);
        // Unmarking opens the room's walls again but leaves the grid's outer wall, so the 10 x 8
        // cells within it are open.
        EXPECT_EQ(count_cells(floor, Floor::OPEN), 10 * 8);
        // Both arrays are emptied for the next case, after which floor and room must not be used.
        floor_array.deinit();
        room_array.deinit();
    }
}

TEST_F(RoomTest, RoomMarksOffTheGridAreClipped) {
    Floor* floor = plain_floor(8, 6);
    // Only the right wall, column 4, falls on this 8 x 6 grid. The other three lie outside, where
    // marking and unmarking must not touch any cell.
    Room* room = add_room(floor, 2, -3, -2, 4, 40);
    EXPECT_EQ(floor->cell(4, 3)->type, Floor::WALL_CAN_SHARE);
    EXPECT_EQ(floor->cell(2, 3)->room_value, 2);
    floor->unmark_room(room);
    EXPECT_EQ(floor->cell(4, 3)->type, Floor::OPEN);
}

TEST_F(RoomTest, TheRoomAtACellIsTheLastWhoseInteriorHoldsIt) {
    Floor* floor = plain_floor(20, 12);
    // Walls don't count as part of a room, so column 8 belongs to neither neighbour. The inner
    // room holds only columns and rows 4 to 5: (4, 4) lies in two interiors and goes to the room
    // added later, while (3, 4) is its wall and falls back to the left room.
    Room* left = add_room(floor, 2, 1, 1, 8, 8);
    Room* right = add_room(floor, 3, 8, 1, 15, 8);  // shares column 8
    Room* inner = add_room(floor, 4, 3, 3, 6, 6);   // inside the left room
    struct Case {
        i32 x, y;
        i16 room;
    };
    const Case cases[] = {
        {2, 2, left->id},  {8, 4, 0},                                        // the shared wall
        {9, 4, right->id}, {1, 4, 0},  {4, 4, inner->id}, {3, 4, left->id},  // the inner room's border
        {17, 4, 0},        {-1, 4, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(floor->get_room_at(c.x, c.y), c.room) << c.x << "," << c.y;
    // get_room takes a position in the floor's list, from 1 to the three rooms here. Positions 0
    // and 4 are outside it and give null.
    EXPECT_EQ(floor->get_room(2), right);
    EXPECT_EQ(floor->get_room(0), nullptr);
    EXPECT_EQ(floor->get_room(4), nullptr);
}

TEST_F(RoomTest, RoomIdsAreSlotsReusedAfterDeletion) {
    const i16 a = room_array.add(2, 0, 0, 4, 4, nullptr);
    const i16 b = room_array.add(3, 5, 0, 9, 4, nullptr);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(room_array.get(b)->room_type, 3);
    EXPECT_EQ(room_array.get(b)->wall_texture, 0);  // no firm: only the type
    room_array.del(a);
    EXPECT_EQ(room_array.get(a), nullptr);
    // The freed slot 1 is taken again although slot 2 is still in use, so an id kept after a
    // deletion may later name a different room.
    EXPECT_EQ(room_array.add(1, 0, 0, 3, 3, nullptr), 1);
    EXPECT_EQ(room_array.get(-1), nullptr);
    EXPECT_EQ(room_array.get(9), nullptr);
}

TEST_F(RoomTest, SavedRoomsLoadBackAndDamagedOnesLeaveNone) {
    TempDir dir;
    Room* first = room_array.get(room_array.add(2, 1, 2, 7, 9, nullptr));
    Room* second = room_array.get(room_array.add(1, 3, 4, 5, 6, nullptr));
    first->floor_id = 3;
    first->floor_texture = 2;
    i32 item = 41;
    first->items.append(&item);
    second->wall_texture = 9;
    // Deleted before saving, so the file has to record an empty slot after a used one.
    room_array.del(second->id);
    const std::string path = dir.file("rooms.sav");
    {
        File file;
        ASSERT_TRUE(file.create(path.c_str(), false, true));
        ASSERT_TRUE(room_array.save(file));
        file.close();
    }
    // Emptied so that what is checked below can only have come from the file.
    room_array.deinit();
    // Opens with the same flags the save used and closes the file whether or not loading succeeds.
    auto load = [](const std::string& p) {
        File file;
        if (!file.open(p.c_str(), false, true)) return false;
        const bool ok = room_array.load(file);
        file.close();
        return ok;
    };
    ASSERT_TRUE(load(path));
    Room* back = room_array.get(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(room_array.get(2), nullptr);
    EXPECT_EQ(back->floor_id, 3);
    EXPECT_EQ(back->room_type, 2);
    EXPECT_EQ(back->x1, 1);
    EXPECT_EQ(back->y1, 2);
    EXPECT_EQ(back->x2, 7);
    EXPECT_EQ(back->y2, 9);
    EXPECT_EQ(back->floor_texture, 1);  // no texture table is loaded here
    ASSERT_EQ(back->items.count, 1);
    // The list counts from 1 and hands out untyped pointers, so the reader has to know that its
    // elements are i32 item ids.
    EXPECT_EQ(*static_cast<i32*>(back->items.get(1)), 41);
    // The empty slot survived the round trip, so the next room gets id 2.
    EXPECT_EQ(room_array.add(3, 0, 0, 2, 2, nullptr), 2);

    const std::string whole = TempDir::read(path);
    // Losing the last 12 bytes makes the load fail near its end. A count of 0 shows that neither
    // the rooms read so far nor those held before the call are left.
    dir.write("cut.sav", whole.substr(0, whole.size() - 12));
    EXPECT_FALSE(load(dir.file("cut.sav")));
    EXPECT_EQ(room_array.count(), 0);
}

}  // namespace

namespace {

// Floors and rooms take the texture their firm type prefers when it allows
// the room, else the first that does, else 1.
TEST(RoomTextureTest, ThePreferredTextureWhenItAllowsTheRoomElseTheFirstThatDoes) {
    // Each texture allows one room type, and its number is its index plus 1: texture 3 is the one
    // for the room floor.
    TextureInfo textures[3] = {};
    const i16 allowed[3] = {1, 2, Floor::kTextureRoomFloor};
    for (i32 i = 0; i < 3; ++i) textures[i].rooms[0] = allowed[i];
    TextureRes table;
    table.textures = textures;
    table.count = 3;
    struct Case {
        i32 preferred, room;
        i16 texture;
    };
    // In the second case texture 1 allows only room 1, so the search goes on and finds 2. In the
    // last, nothing allows room 7, and the result is 1 although texture 1 doesn't allow it either.
    const Case cases[] = {
        {3, Floor::kTextureRoomFloor, 3},
        {1, 2, 2},  // preferred but not for this room
        {0, 2, 2},  // no preference
        {9, 1, 1},  // beyond the table
        {2, 7, 1},  // no texture allows the room
    };
    for (const Case& c : cases)
        EXPECT_EQ(Floor::pick_texture(table, c.preferred, c.room, -1), c.texture)
            << "preferred " << c.preferred << ", room " << c.room;
    table.textures = nullptr;  // the array is the test's
    table.count = 0;
}

}  // namespace
