// Drawing, resizing, moving and removing rooms: the reasons the checks
// give, the doors and wall items that move with the walls, and the
// revalidation that takes away what no longer fits.
#include <gtest/gtest.h>

#include <string>

#include "game/res/id_list.h"
#include "tests/game/interior/placement_fixture.h"

namespace {

constexpr u8 kPlaceable = ITEM_FLAG_PLACEABLE;
// The tests here shift rooms without turning them, so the move gets a matrix that leaves
// coordinates as they are.
constexpr D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// Gives each test three placeable definitions: a door, a shelf to hang on walls and a bench that
// stands against one. Tests keep the ids of placed items and look them up again after each edit,
// since an edit may delete the item and leave a held pointer dangling.
class RoomEditTest : public PlacementTest {
protected:
    void SetUp() override {
        PlacementTest::SetUp();
        door = define_sized({ITEM_CLASS_DOOR, ITEM_TYPE_DOOR_FRAME, 'G', kPlaceable | ITEM_FLAG_SETS_CELLS, 2, 1});
        shelf = define_sized({13, 38, 'W', kPlaceable, 1, 1});
        bench = define_sized({13, 33, 'G', kPlaceable, 2, 1});
        // Type numbers start at 1 and the table at 0, hence the - 1. The flag ties the bench to a
        // wall, which is what makes it go when a room moves away from it.
        item_res.types[33 - 1].against_wall = 1;
    }
    // Looking up the id of a deleted item gives null, which is how the tests see that revalidation
    // took it away.
    bool exists(i32 id) const { return item_array.get(id) != nullptr; }
    i16 door = 0, shelf = 0, bench = 0;
};

TEST_F(RoomEditTest, ANewRoomMustFitWhereItIsDrawn) {
    Floor* floor = drawn_floor({
        "########################",
        "#......................#",
        "#......................#",
        "#......................#",
        "#......................#",
        "#......................#",
        "#......................#",
        "#......................#",
        "#......................#",
        "#......................#",
        "#......................#",
        "#......................#",
        "#......................#",
        "#.........=............#",
        "########################",
    });
    floor->add_room(1, 1, 1, 9, 9);
    // The grid spans columns 0 to 23 and rows 0 to 14. Sizes include the walls: columns 12 to 20
    // make nine cells and pass, 12 to 19 make eight and fail. The wall that may not be shared is
    // the cell (10, 13), the lower left corner of the last two rooms.
    struct Case {
        const char* what;
        i32 x1, y1, x2, y2, type;
        std::string text;
    } cases[] = {
        {"eight cells wall to wall", 12, 1, 19, 9, 2, "ROOM 16 ()"},
        {"nine cells wall to wall", 12, 1, 20, 9, 2, ""},
        {"eight cells deep", 12, 1, 20, 8, 2, "ROOM 16 ()"},
        {"past the grid", 16, 1, 24, 9, 2, "ROOM 15 ()"},
        {"starting inside the kitchen", 1, 1, 10, 10, 2, "ROOM 22 ()"},
        {"its wall across the kitchen", 8, 0, 17, 9, 2, "ROOM 2 ()"},
        {"a second kitchen", 12, 1, 20, 9, 1, "ROOM 1 ()"},
        {"its wall over a wall it may not share", 10, 5, 19, 13, 2, "ROOM 2 ()"},
        {"without walls, over that wall", 10, 5, 19, 13, 4, ""},
    };
    for (const Case& c : cases) {
        // The cases only ask and add no room, so they don't affect each other. An empty text
        // stands for success, and reading the verdict clears it for the next case.
        const bool ok = floor->can_place_room(c.x1, c.y1, c.x2, c.y2, c.type, Floor::ROOM_EDIT_NEW, 0);
        EXPECT_EQ(ok, c.text.empty()) << c.what;
        EXPECT_EQ(verdict(), c.text) << c.what;
    }
}

TEST_F(RoomEditTest, RoomsKeepClearOfOtherRoomsDoorsButNotTheirOwn) {
    Floor* floor = plain_floor(30, 24);
    const i16 room = floor->add_room(2, 1, 1, 10, 9);
    // The door sits in the bottom wall, row 9. A new top wall in row 11 is too near, while one in
    // row 13 leaves enough room.
    ASSERT_NE(floor->add_item(door, 0, 4, 9, false, true), 0);
    // A new room whose wall runs in the band below the door.
    EXPECT_FALSE(floor->can_place_room(1, 11, 12, 20, 2, Floor::ROOM_EDIT_NEW, 0));
    EXPECT_EQ(verdict(), "ROOM 13 ()");
    EXPECT_TRUE(floor->can_place_room(1, 13, 12, 22, 2, Floor::ROOM_EDIT_NEW, 0));
    // Growing the room to the right keeps its door; its own door is not in
    // its way.
    EXPECT_TRUE(floor->can_resize_room(1, 1, 12, 9, 1, 1, 10, 9, room));
    EXPECT_TRUE(floor->can_resize_room(1, 1, 10, 9, 1, 1, 10, 9, room));  // unchanged
    // Narrowing it leaves the door outside its walls.
    EXPECT_FALSE(floor->can_resize_room(5, 1, 14, 9, 1, 1, 10, 9, room));
    EXPECT_EQ(verdict(), "ROOM 9 ()");
}

TEST_F(RoomEditTest, AWallItemOnASharedWallHoldsBothRooms) {
    Floor* floor = plain_floor(30, 16);
    const i16 left = floor->add_room(2, 1, 1, 10, 10);
    const i16 right = floor->add_room(2, 10, 1, 20, 10);
    // Hung on the shared wall, outside both rooms' insides: the loose list.
    Item tmpl;
    // The item is built by hand and bypasses add_item and its checks. The floor finds it only
    // through its lists, so its cells, its floor id and both lists have to be filled in here.
    tmpl.setup(shelf, 4, 10, 12);
    const i32 id = item_array.add(tmpl);
    Item* item = item_array.get(id);
    item->x1 = item->x2 = 10;
    item->y1 = item->y2 = 5;
    item->floor = i16(floor->id);
    id_list_append(floor->loose_items, id);
    id_list_append(floor->all_items, id);
    // Column 10 is the right wall of one room and the left wall of the other, so the item counts
    // for each, and neither room may be removed or moved.
    for (i16 r : {left, right}) {
        const Room* room = room_array.get(r);
        EXPECT_EQ(room->wall_item_sides(item), 2);
        EXPECT_FALSE(floor->can_remove_room(room));
        EXPECT_EQ(verdict(), "ROOM 8 ()");
        EXPECT_FALSE(floor->can_move_room(r, 0, 3, kIdentity, 0));
        EXPECT_EQ(verdict(), "ROOM 10 ()");
    }
}

TEST_F(RoomEditTest, GrowingARoomTakesItsWallItemsAlongAndShrinkingDropsThem) {
    Floor* floor = plain_floor(30, 20);
    const i16 room = floor->add_room(2, 6, 2, 16, 12);
    // Hung outside on the room's left wall, facing left.
    const i32 left_shelf = floor->add_item(shelf, 6, 6, 5, false, true);
    ASSERT_NE(left_shelf, 0);
    ASSERT_EQ(item_array.get(left_shelf)->room, 0);
    EXPECT_TRUE(floor->can_resize_room(4, 2, 16, 12, 6, 2, 16, 12, room));
    // The left wall goes from column 6 to 4, and the shelf's x1 follows it.
    floor->resize_room(room, 4, 2, 16, 12);
    ASSERT_TRUE(exists(left_shelf));
    EXPECT_EQ(item_array.get(left_shelf)->x1, 4);
    EXPECT_EQ(floor->cell(4, 5)->type, Floor::WALL_CAN_SHARE);

    // Shrinking moves nothing: the shelf no longer hangs on a wall and goes.
    floor->resize_room(room, 7, 2, 16, 12);
    EXPECT_FALSE(exists(left_shelf));
    EXPECT_EQ(floor->loose_items.count, 0);
    EXPECT_EQ(floor->cell(4, 5)->type, Floor::OPEN);
}

TEST_F(RoomEditTest, MovingARoomAwayDropsWhatStoodAgainstItsWallsUnlessInUse) {
    Floor* floor = plain_floor(40, 20);
    const i16 room = floor->add_room(2, 6, 2, 16, 12);
    // Two benches outside, their backs against the room's bottom wall.
    item_res.get_info(bench)->user_capacity = 1;
    const i32 free_bench = floor->add_item(bench, 4, 8, 13, false, true);
    const i32 busy_bench = floor->add_item(bench, 4, 12, 13, false, true);
    ASSERT_NE(free_bench, 0);
    ASSERT_NE(busy_bench, 0);
    item_array.get(busy_bench)->assign_user(5, 0);
    EXPECT_TRUE(floor->can_move_room(room, 20, 0, kIdentity, 0));
    // Takes the new corners as well as the shift, and the two must agree: 6 + 20 = 26 and 16 + 20
    // = 36.
    floor->move_room(room, 26, 2, 36, 12, 20, 0, kIdentity, 0);
    EXPECT_FALSE(exists(free_bench));
    EXPECT_TRUE(exists(busy_bench));
    // Why the busy bench stayed is no verdict on the move.
    EXPECT_EQ(verdict(), "");
    // The first cell was in the old bottom wall, the second is the lower left corner at the new
    // place.
    EXPECT_EQ(floor->cell(10, 12)->type, Floor::OPEN);
    EXPECT_EQ(floor->cell(26, 12)->type, Floor::WALL_CAN_SHARE);
}

TEST_F(RoomEditTest, ADoorStaysOnlyWhereItJoinsARoomToOpenFloorOrTheKitchenToItsCounter) {
    struct Case {
        i16 lower_type;
        bool stays;
    } cases[] = {{Room::kKitchen, false}, {Room::kWithoutWalls, true}};
    // The lower room's top wall is the kitchen's bottom wall, row 8, and the door sits in it. The
    // door goes in the same way in both cases, so revalidation alone decides whether it stays.
    for (const Case& c : cases) {
        Floor* floor = plain_floor(24, 24);
        const i16 kitchen = floor->add_room(Room::kKitchen, 1, 1, 10, 8);
        floor->add_room(c.lower_type, 1, 8, 10, 16);
        const i32 id = floor->add_room_item(kitchen, door, 0, 4, 8);
        ASSERT_NE(id, 0);
        floor->revalidate_items(false, true);
        EXPECT_EQ(exists(id), c.stays) << c.lower_type;
        // Floors, rooms and items are emptied so the next case starts from nothing. The items need
        // init again after clear before they can be used.
        room_array.deinit();
        floor_array.deinit();
        item_array.clear();
        item_array.init();
    }
}

}  // namespace
