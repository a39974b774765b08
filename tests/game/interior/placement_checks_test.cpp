// The floor's and the rooms' placement checks: which reason the player
// reads for furniture on the floor, on a wall, as a door, or picked up; the
// space kept before doors; what hangs in a box of cells.
#include <gtest/gtest.h>

#include <string>

#include "game/interior/floor_queries.h"
#include "game/res/id_list.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "tests/game/interior/placement_fixture.h"

namespace {

constexpr u8 kPlace = ITEM_FLAG_PLACEABLE;

// Defines one item for each kind of rule. A definition gives class, type, mount letter, flags,
// width and height; G stands on the floor, O on a surface, W hangs on a wall and C on the ceiling.
// A test calls a check and then compares verdict(), the message group and number that check left.
// ITEM 6, IDOOR 7 and IWALL 7 are the answers for a fit, and the other numbers tell why not, apart
// from ITEM 7 for a stage and ITEM 17 for a set.
class ItemPlacementTest : public PlacementTest {
protected:
    void SetUp() override {
        PlacementTest::SetUp();
        stool = define_sized({ITEM_CLASS_CHAIR, 30, 'G', kPlace, 1, 1});
        table = define_sized({13, 31, 'G', kPlace | ITEM_FLAG_SURFACE | ITEM_FLAG_SETS_CELLS, 2, 2});
        vase = define_sized({13, 32, 'O', kPlace, 1, 1});
        bench = define_sized({13, 33, 'G', kPlace, 2, 1});
        // Item types count from 1 while the array starts at 0, so type 33 is entry 32.
        item_res.types[33 - 1].against_wall = 1;
        fixed = define_sized({13, 34, 'G', 0, 1, 1});
        rug = define_sized({13, 25, 'G', kPlace, 3, 3});
        stage = define_sized({ITEM_CLASS_STAGE, 35, 'G', kPlace | ITEM_FLAG_SURFACE, 2, 2});
        door = define_sized({ITEM_CLASS_DOOR, ITEM_TYPE_DOOR_FRAME, 'G', kPlace | ITEM_FLAG_SETS_CELLS, 2, 1});
    }
    i16 stool = 0, table = 0, vase = 0, bench = 0, fixed = 0, rug = 0, stage = 0, door = 0;
};

TEST_F(ItemPlacementTest, ItemsKeepThreeRowsBeforeAndBehindADoorClear) {
    Floor* floor = plain_floor(20, 20);
    // The room's bottom wall is row 8, and the two-cell door takes 4, 8 and 5, 8 in it. Rows 9 to
    // 11 below and 5 to 7 above those two columns are kept clear, so rows 12 and 4 are the nearest
    // that fit.
    const i16 room = floor->add_room(2, 1, 1, 10, 8);
    ASSERT_NE(floor->add_item(door, 0, 4, 8, false, true), 0);
    EXPECT_EQ(verdict(), "IDOOR 7");
    struct Case {
        i32 x, y;
        bool fits;
    } cases[] = {
        {4, 9, false}, {5, 10, false}, {4, 11, false},  // the three rows below
        {4, 12, true}, {6, 9, true},   {3, 10, true},   // the fourth row, beside the opening
        {4, 7, false}, {5, 5, false},  {4, 4, true},    // inside the room, above the opening
    };
    for (const Case& c : cases) {
        EXPECT_EQ(floor->can_place_item(stool, 0, c.x, c.y), c.fits) << c.x << ',' << c.y;
        EXPECT_EQ(verdict(), c.fits ? "ITEM 6" : "ITEM 18") << c.x << ',' << c.y;
    }
    EXPECT_NE(room, 0);
}

TEST_F(ItemPlacementTest, EachRuleOfTheFloorGivesItsOwnReason) {
    // A space is air, a dot open floor, # a wall and X a cell taken by an item. The floor starts
    // at column 3, so the X cells are 6, 3 and 7, 3.
    Floor* floor = drawn_floor({
        "   ########",
        "   #......#",
        "   #......#",
        "   #..XX..#",
        "   #......#",
        "   ########",
    });
    allow_rooms(34, {});
    struct Case {
        const char* what;
        i16 info;
        i32 direction, x, y;
        std::string text;
    } cases[] = {
        {"not placeable, even over air", fixed, 0, 1, 1, "ITEM 4"},
        {"over air", stool, 0, 2, 2, "ITEM 3"},
        {"over an item's cells", stool, 0, 6, 3, "ITEM 24"},
        {"against a wall with open floor behind it", bench, 0, 5, 2, "ITEM 10"},
        {"against the wall below", bench, 0, 5, 4, "ITEM 6"},
        {"against the wall to the left, turned", bench, 2, 4, 1, "ITEM 6"},
        {"a vase without a table", vase, 0, 5, 2, "ITEM 25"},
        {"a covering over a wall", rug, 0, 3, 1, "ITEM 8"},
        {"a covering on open floor", rug, 0, 4, 1, "ITEM 6"},
    };
    // The order of the rules shows in the first case: the fixed item is over air too, yet the
    // answer is that it is not placeable. At direction 0 the bench needs the wall below it; at
    // direction 2 it covers 4, 1 and 4, 2 and needs the wall at column 3. The covering at 4, 1
    // reaches the item cell 6, 3 and still fits, while the stool does not.
    for (const Case& c : cases) {
        floor->can_place_item(c.info, c.direction, c.x, c.y);
        EXPECT_EQ(verdict(), c.text) << c.what;
    }
    // A type that stands only in rooms of type 2 is refused on open floor.
    item_res.types[34 - 1].flags = kPlace;
    allow_rooms(34, {2});
    EXPECT_FALSE(floor->can_place_item(fixed, 0, 5, 2));
    EXPECT_EQ(verdict(), "ITEM 5");
}

TEST_F(ItemPlacementTest, ThingsStandOnSurfacesOnly) {
    Floor* floor = plain_floor(12, 10);
    const i32 under = floor->add_item(table, 0, 3, 3, false, true);
    ASSERT_NE(under, 0);
    ASSERT_NE(floor->add_item(stage, 0, 7, 3, false, true), 0);
    // Two cells wide, so from 4, 3 it has one cell on the table (columns 3 and 4) and one on bare
    // floor. Every cell needs a surface under it.
    const i16 tray = define_sized({13, 36, 'O', kPlace, 2, 1});
    struct Case {
        const char* what;
        i16 info;
        i32 x, y;
        std::string text;
    } cases[] = {
        {"on the table", vase, 4, 4, "ITEM 6"},
        {"half on the table", tray, 4, 3, "ITEM 25"},
        {"on a stage", vase, 7, 3, "ITEM 7"},
        {"beside everything", vase, 1, 8, "ITEM 25"},
    };
    for (const Case& c : cases) {
        floor->can_place_item(c.info, 0, c.x, c.y);
        EXPECT_EQ(verdict(), c.text) << c.what;
    }
    ASSERT_NE(floor->add_item(vase, 0, 4, 4, false, true), 0);
    // The cell still has the table beneath it, but the first vase now takes that surface.
    EXPECT_FALSE(floor->can_place_item(vase, 0, 4, 4));
    EXPECT_EQ(verdict(), "ITEM 11");
    // A surface whose arrows point another way takes an item turned to
    // match only.
    ItemInfo* top = item_res.get_info(table);
    // The layout holds one letter for each of the table's 2 x 2 cells. The arrow A agrees with
    // direction 0, so the vase turned to 2 is refused and the unturned one fits.
    top->layout = static_cast<u8*>(MEM_ALLOC(4));
    for (i32 k = 0; k < 4; ++k) top->layout[k] = 'A';
    const i32 other = floor->add_item(table, 0, 3, 6, false, true);
    ASSERT_NE(other, 0);
    floor->can_place_item(vase, 2, 3, 6);
    EXPECT_EQ(verdict(), "ITEM 27");
    floor->can_place_item(vase, 0, 3, 6);
    EXPECT_EQ(verdict(), "ITEM 6");
}

TEST_F(ItemPlacementTest, CoveringsDoNotOverlapEachOther) {
    Floor* floor = plain_floor(12, 10);
    ASSERT_NE(floor->add_item(rug, 0, 2, 2, false, true), 0);
    // The first rug covers 2 to 4 both ways, so the two share just the corner cell 4, 4. One
    // shared cell is enough to refuse.
    EXPECT_FALSE(floor->can_place_item(rug, 0, 4, 4));
    EXPECT_EQ(verdict(), "ITEM 11");
    // Other furniture may stand on a covering.
    EXPECT_TRUE(floor->can_place_item(stool, 0, 3, 3));
}

TEST_F(ItemPlacementTest, InsideARoomTheRoomDecides) {
    Floor* floor = plain_floor(16, 12);
    // Walls stand on the rectangle's edge, columns 1 and 8 and rows 1 and 7, which leaves 2 to 7
    // by 2 to 6 for furniture. The bench at 7, 3 has its second cell on the east wall, and at 3, 6
    // it has the bottom wall right behind it.
    const i16 room_id = floor->add_room(3, 1, 1, 8, 7);
    struct Case {
        const char* what;
        i16 info;
        i32 direction, x, y;
        std::string text;
    } cases[] = {
        {"inside", stool, 0, 3, 3, "ITEM 6"},
        {"across the wall", bench, 0, 7, 3, "ITEM 26"},
        {"against the room's bottom wall", bench, 0, 3, 6, "ITEM 6"},
        {"against nothing", bench, 0, 3, 3, "ITEM 10"},
    };
    for (const Case& c : cases) {
        floor->can_place_item(c.info, c.direction, c.x, c.y);
        EXPECT_EQ(verdict(), c.text) << c.what;
    }
    // The room is of type 3, so allowing the stool's type in rooms of type 2 alone turns the place
    // that fitted above into a refusal.
    allow_rooms(30, {2});
    EXPECT_FALSE(floor->can_place_item(stool, 0, 3, 3));
    EXPECT_EQ(verdict(), "ITEM 20 ()");  // the ROOM table is not loaded: no name
    EXPECT_EQ(room_array.get(room_id)->room_type, 3);
}

TEST_F(ItemPlacementTest, UseSpotsMustBeOpenInsideRooms) {
    // A counter used from the cell below it: in a room that cell must be
    // open and in the room.
    Floor* floor = plain_floor(16, 12);
    floor->add_room(2, 1, 1, 8, 7);
    const i16 counter = define_sized({13, 37, 'G', kPlace | ITEM_FLAG_USABLE, 1, 1});
    ItemInfo* def = item_res.get_info(counter);
    def->use_x[0] = 0;
    // The use spot is an offset from the item, here one cell down, and the user covers 2 x 2 cells
    // from there. With the counter at 3, 5 the user would take rows 6 and 7, and row 7 is the
    // room's wall. With it at 3, 3 the rows are 4 and 5, both open.
    def->use_y[0] = 1;
    EXPECT_TRUE(floor->can_place_item(counter, 0, 3, 3));
    EXPECT_FALSE(floor->can_place_item(counter, 0, 3, 5));  // its user would stand on the wall
    EXPECT_EQ(verdict(), "ITEM 13");
    // Placed, its users' spot stays free of other furniture.
    ASSERT_NE(floor->add_item(counter, 0, 3, 3, false, true), 0);
    // The spot now covers columns 3 and 4 in rows 4 and 5. The stool at 3, 4 is in it, and the one
    // at 5, 4 is just beside it.
    EXPECT_FALSE(floor->can_place_item(stool, 0, 3, 4));
    EXPECT_EQ(verdict(), "ITEM 13");
    EXPECT_TRUE(floor->can_place_item(stool, 0, 5, 4));
}

TEST_F(ItemPlacementTest, WallItemsHangOnWallsFacingOpenFloor) {
    Floor* floor = drawn_floor({
        "##########",
        "#........#",
        "#........#",
        "#........#",
        "####WW####",
    });
    floor->cell(4, 4)->type = Floor::WINDOW_RECT;
    floor->cell(5, 4)->type = Floor::WINDOW_RECT;
    const i16 shelf = define_sized({13, 38, 'W', kPlace, 1, 1}, 100, 120);
    // With a mount height of 0 the shelf's heights stay at 100 to 120 above the floor, which the
    // cabinet further down depends on.
    item_res.get_info(shelf)->mount_height = 0;
    struct Case {
        const char* what;
        i32 direction, x, y;
        std::string text;
    } cases[] = {
        {"on the top wall facing down", 4, 2, 0, "IWALL 7"},
        {"on the bottom wall facing up", 0, 2, 4, "IWALL 7"},
        {"in the open", 0, 2, 2, "IWALL 4"},
        {"facing into the wall", 0, 2, 0, "IWALL 1"},
        {"on a window", 0, 4, 4, "IWALL 4"},
        {"facing a window", 6, 4, 3, "IWALL 4"},
    };
    // A wall item needs a wall cell under it and open floor in the direction it faces: 4 is down
    // and 0 is up. On row 0 facing up there is no floor ahead, as row -1 is off the grid.
    for (const Case& c : cases) {
        floor->can_place_wall_item(shelf, c.direction, c.x, c.y);
        EXPECT_EQ(verdict(), c.text) << c.what;
    }
    ASSERT_NE(floor->add_item(shelf, 4, 2, 0, false, true), 0);
    EXPECT_FALSE(floor->can_place_wall_item(shelf, 4, 2, 0));
    EXPECT_EQ(verdict(), "IWALL 2");
    // Something standing tall in front of it is in the way.
    const i16 cabinet = define_sized({13, 39, 'G', kPlace, 1, 1}, 0, 150);
    ASSERT_NE(floor->add_item(cabinet, 0, 3, 1, false, true), 0);
    EXPECT_FALSE(floor->can_place_wall_item(shelf, 4, 3, 0));
    EXPECT_EQ(verdict(), "IWALL 9");
}

TEST_F(ItemPlacementTest, AWallItemFrontingAWindowIsRefused) {
    Floor* floor = drawn_floor({
        "######",
        "#....#",
        "#....#",
        "######",
    });
    // The window is at 2, 1, the cell the shelf would face from 2, 0. The wall cell itself is
    // fine, so the reason is another one than for hanging on a window.
    floor->cell(2, 1)->type = Floor::WINDOW_ARCH;
    const i16 shelf = define_sized({13, 38, 'W', kPlace, 1, 1});
    EXPECT_FALSE(floor->can_place_wall_item(shelf, 4, 2, 0));
    EXPECT_EQ(verdict(), "IWALL 5");
}

TEST_F(ItemPlacementTest, ItemsInBoxesAreFoundByCellsAndHeights) {
    Floor* floor = plain_floor(10, 10);
    const i16 shelf = define_sized({13, 38, 'W', kPlace, 2, 1}, 10, 20);
    // Heights count from the mount height, so the top is at 100 + 20 = 120. A search from 115 up
    // meets the shelf and one from 121 up misses it.
    item_res.get_info(shelf)->mount_height = 100;
    const i32 id = floor->add_item(shelf, 4, 3, 0, false, true);
    ASSERT_NE(id, 0);
    // Facing down from the top wall, its box is one cell into the wall.
    struct Case {
        i32 x1, y1, x2, y2;
        float low, high;
        i32 flags;
        bool found;
    } cases[] = {
        {3, 1, 3, 1, 0, 200, Floor::kBoxWallItems, true},     // the box moved into the wall's row
        {3, 0, 4, 0, 0, 200, Floor::kBoxWallItems, false},    // its own cells
        {4, 1, 6, 3, 115, 300, Floor::kBoxWallItems, true},   // the low end within its span
        {4, 1, 6, 3, 90, 110, Floor::kBoxWallItems, true},    // its span starts within the asked one
        {4, 1, 6, 3, 121, 300, Floor::kBoxWallItems, false},  // above it
        {3, 1, 3, 1, 0, 200, Floor::kBoxNoWallItems, false},  // wall items skipped
    };
    // For an item facing down, the asked cells are moved one row up before they are compared.
    // Asking at 3, 1 therefore finds the shelf in row 0, while asking for row 0 looks at row -1
    // and finds nothing.
    for (const Case& c : cases)
        EXPECT_EQ(floor->find_item_in_box(c.x1, c.y1, c.x2, c.y2, c.low, c.high, c.flags), c.found ? id : 0)
            << c.x1 << ',' << c.y1 << ' ' << c.low;
}

TEST_F(ItemPlacementTest, DoorsJoinARoomToTheRestOfTheFloor) {
    Floor* floor = plain_floor(24, 18);
    const i16 kitchen = floor->add_room(1, 1, 1, 10, 6);
    // The second room of the same type starts at column 10, where the first one ends, so they
    // share that wall. A door there has a room on both sides and no open floor to lead to.
    floor->add_room(1, 10, 1, 20, 6);
    struct Case {
        const char* what;
        i32 direction, x, y;
        std::string text;
    } cases[] = {
        {"into the first kitchen", 0, 4, 6, "IDOOR 7"},
        {"between two kitchens", 2, 10, 3, "IDOOR 2"},
        {"in open floor", 0, 4, 10, "IDOOR 1"},
    };
    for (const Case& c : cases) {
        floor->can_place_door(door, c.direction, c.x, c.y);
        EXPECT_EQ(verdict(), c.text) << c.what;
    }
    // The check returns the id of the room the door would belong to, and 0 when it is refused.
    EXPECT_EQ(floor->can_place_door(door, 0, 4, 6), kitchen);

    // A restroom (type 3) takes one door only.
    const i16 restroom = floor->add_room(3, 12, 10, 20, 16);
    ASSERT_NE(floor->add_item(door, 0, 14, 10, false, true), 0);
    // The list counts from 1, so the entry at its count is the item added last, the restroom's
    // first door.
    EXPECT_EQ(item_array.get(id_list_at(floor->all_items, floor->all_items.count))->room, restroom);
    EXPECT_EQ(floor->can_place_door(door, 0, 17, 10), 0);
    EXPECT_EQ(verdict(), "IDOOR 5");
}

TEST_F(ItemPlacementTest, ADoorStaysWhileAUnitStandsInIt) {
    Floor* floor = plain_floor(24, 18);
    floor->add_room(1, 1, 1, 10, 6);
    ASSERT_NE(floor->add_item(door, 0, 4, 6, false, true), 0);
    // The door is fetched from the end of the floor's item list, as add_item's result was used up
    // in the check above.
    Item* placed = item_array.get(id_list_at(floor->all_items, floor->all_items.count));
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(placed->room, 0);
    const i16 id = unit_array.add_unit(UNIT_CUSTOMER);
    Unit* unit = unit_array.get(id);
    ASSERT_NE(unit, nullptr);
    UnitAppearance look{};
    // The unit starts at 12, 12, well clear of the door, so the first check shows that the door
    // can be moved when nobody is in it.
    unit->init(UNIT_CUSTOMER, i16(floor->id), 12, 12, look, 0, 0, 0);
    floor->attach_unit(id, false);
    EXPECT_TRUE(floor->can_move_item(placed));
    // The unit's top-left cell and whether the door (cells 4..5, 6) may go.
    struct Case {
        i16 x, y;
        bool movable;
    } cases[] = {{3, 5, false}, {5, 6, false}, {6, 6, true}, {4, 7, true}, {2, 4, true}};
    // A unit covers 2 x 2 cells from its top-left one. From 3, 5 it reaches 4, 6 and so stands in
    // the door; from 2, 4 it ends at 3, 5 and does not. At 6, 6 and at 4, 7 it is right beside or
    // below the opening.
    for (const Case& c : cases) {
        unit->set_cell(i16(floor->id), c.x, c.y);
        EXPECT_EQ(floor->can_move_item(placed), c.movable) << c.x << "," << c.y;
        EXPECT_EQ(verdict(), c.movable ? "" : "ITEM 16") << c.x << "," << c.y;
    }
    // The unit goes while the floor it stands on is still there, before the fixture's own cleanup.
    unit_array.clear();
}

TEST_F(ItemPlacementTest, AnItemInUseOrFixedCannotBeMoved) {
    Floor* floor = plain_floor(10, 10);
    const i16 seat = define_sized({13, 40, 'G', kPlace, 1, 1});
    // A capacity of 1 gives the seat a place for the user assigned below.
    item_res.get_info(seat)->user_capacity = 1;
    Item* loose = item_array.get(floor->add_item(seat, 0, 3, 3, false, true));
    ASSERT_NE(loose, nullptr);
    EXPECT_TRUE(floor->can_move_item(loose));
    loose->assign_user(7, 0);
    EXPECT_FALSE(floor->can_move_item(loose));
    EXPECT_EQ(verdict(), "ITEM 16");
    // The user is still assigned here, so the changed answer shows that being fixed is tested
    // before being in use.
    item_res.types[40 - 1].flags = 0;
    EXPECT_FALSE(floor->can_move_item(loose));
    EXPECT_EQ(verdict(), "ITEM 22");
}

TEST_F(ItemPlacementTest, ASetOutsideRoomsNeedsOpenFloorAndRoomBeforeItsChairs) {
    Floor* floor = plain_floor(12, 10);
    // Set type 1 (class 2, seating) stands anywhere; type 2 only in rooms.
    item_set_res.types = static_cast<SetTypeInfo*>(MEM_ALLOC_ZERO(i32(sizeof(SetTypeInfo)) * 2));
    item_set_res.type_count = 2;
    item_set_res.types[0].set_class = 2;
    item_set_res.types[0].rooms[0] = ITEM_ROOM_ANY;
    item_set_res.types[1].rooms[0] = 2;
    const i16 chair = define_sized({ITEM_CLASS_CHAIR, 41, 'G', kPlace | ITEM_FLAG_USABLE, 1, 1});
    item_res.get_info(chair)->use_y[0] = 1;  // sat on from the cell below
    // The set is a single chair at its origin. Its user takes two rows starting below it: from 4,
    // 3 these are rows 4 and 5, from 4, 7 they are rows 8 and 9, and row 9 is the outer wall.
    const i32 seat = define_set(1, 1, 1, {{chair, 0, 0, 0}});
    item_set_res.sets[0].type = 1;
    struct Case {
        i16 set_type;
        i32 x, y;
        std::string text;
    } cases[] = {
        {1, 4, 3, "ITEM 17"},
        {1, 4, 7, "ITEM 12"},  // the cells below it reach the outer wall
        {2, 4, 3, "ITEM 5"},
    };
    for (const Case& c : cases) {
        // The same set changes type between cases, so the third one differs from the first in the
        // room rule alone.
        item_set_res.sets[0].type = c.set_type;
        EXPECT_EQ(floor->can_place_item_set(seat, 0, c.x, c.y), c.text == "ITEM 17") << c.x << ',' << c.y;
        EXPECT_EQ(verdict(), c.text) << c.x << ',' << c.y;
    }
}

TEST_F(ItemPlacementTest, NewFurnitureKeepsOutOfTheSpotsWhereOthersAreUsed) {
    Floor* floor = plain_floor(12, 10);
    const i16 counter = define_sized({13, 42, 'G', kPlace | ITEM_FLAG_USABLE, 1, 1});
    item_res.get_info(counter)->use_y[0] = 1;  // used from the cells below
    ASSERT_NE(floor->add_item(counter, 0, 7, 3, false, true), 0);
    // A chair by the top wall: sat on from below, got up from above.
    const i16 chair = define_sized({ITEM_CLASS_CHAIR, 43, 'G', kPlace | ITEM_FLAG_USABLE, 1, 1});
    // The chair can be left on two sides, below at 3, 2 and above at 3, 0. The second is the outer
    // wall, so a stool at 3, 2 would block the last way out and is refused with a reason of its
    // own.
    item_res.get_info(chair)->use_y[0] = 1;
    item_res.get_info(chair)->use_y[1] = -1;
    ASSERT_NE(floor->add_item(chair, 0, 3, 1, false, true), 0);
    struct Case {
        const char* what;
        i32 x, y;
        std::string text;
    } cases[] = {
        {"in the counter's spot", 7, 4, "ITEM 15"},
        {"beside it", 9, 3, "ITEM 6"},
        {"before the chair, whose other side is the wall", 3, 2, "ITEM 14"},
        {"clear of both", 5, 6, "ITEM 6"},
    };
    // The counter's spot covers columns 7 and 8 in rows 4 and 5. Outside rooms a stool in it gets
    // ITEM 15, where the same offence inside a room gets ITEM 13.
    for (const Case& c : cases) {
        floor->can_place_item(stool, 0, c.x, c.y);
        EXPECT_EQ(verdict(), c.text) << c.what;
    }
}

TEST_F(ItemPlacementTest, ACeilingItemKeepsClearOfTheUpperFoodLiftsShafts) {
    Floor* floor = plain_floor(12, 10);
    const i16 lamp = define_sized({13, 44, 'C', kPlace, 2, 2});
    const i16 lift = define_sized({ITEM_CLASS_FOOD_LIFT, ITEM_TYPE_FOOD_LIFT_UPPER, 'G', kPlace, 2, 2});
    // The lift covers 5 to 6 both ways. A 2 x 2 lamp at 4, 4 or 6, 6 shares one corner cell with
    // it and is refused, while one at 3, 5 or 7, 5 touches its side without overlapping and fits.
    ASSERT_NE(floor->add_item(lift, 0, 5, 5, false, true), 0);
    struct Case {
        i32 x, y;
        bool fits;
    } cases[] = {{4, 4, false}, {6, 6, false}, {3, 5, true}, {7, 5, true}, {5, 2, true}};
    for (const Case& c : cases) EXPECT_EQ(floor->can_place_c_item(lamp, 0, c.x, c.y), c.fits) << c.x << ',' << c.y;
    EXPECT_EQ(verdict(), "");  // this check gives no reasons
}

}  // namespace
