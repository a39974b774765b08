// The floors' free-spot searches on drawn floors: spots are 2 x 2 cells
// named by their top-left cell.
#include <gtest/gtest.h>

#include "engine/base/misc.h"
#include "tests/game/interior/interior_fixture.h"

namespace {

class FloorSearchTest : public InteriorTest {
protected:
    void SetUp() override { misc.set_random_seed(1234); }
    i32 x = -1, y = -1;
};

TEST_F(FloorSearchTest, AFreeStartIsTheAnswerAndOtherwiseTheFirstSpotOfTheNearestRingWins) {
    Floor* floor = plain_floor(20, 20);
    EXPECT_TRUE(floor->find_free_cell(8, 8, &x, &y, -1, 10, false));
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, 8);

    // An item on the start's cell: ring 1 starts at (7, 7) and goes right
    // along its top edge; (7, 7) and (8, 7) still overlap the item.
    floor->set_cells(8, 8, 8, 8, Floor::BLOCKED_ITEM);
    ASSERT_TRUE(floor->find_free_cell(8, 8, &x, &y, -1, 10, false));
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 7);
    // With that spot taken too, the ring goes on down its right side.
    floor->set_cells(10, 7, 10, 7, Floor::BLOCKED_ITEM);
    ASSERT_TRUE(floor->find_free_cell(8, 8, &x, &y, -1, 10, false));
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 8);
    // No spot of ring 1 clears a 2 x 2 item on the start: ring 2 answers,
    // from its corner (6, 6) rightwards.
    floor->set_cells(0, 0, 19, 19, Floor::OPEN);
    floor->set_cells(8, 8, 9, 9, Floor::BLOCKED_ITEM);
    floor->set_cells(6, 6, 6, 6, Floor::BLOCKED_ITEM);
    ASSERT_TRUE(floor->find_free_cell(8, 8, &x, &y, -1, 10, false));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 6);
    EXPECT_FALSE(floor->find_free_cell(8, 8, &x, &y, -1, 1, false));
}

TEST_F(FloorSearchTest, SpotsTouchingTheLastRowOrColumnAreLeftToTheFullScan) {
    // Only the spot in the grid's bottom-right corner is open; the rings
    // may not take it.
    Floor* floor = drawn_floor({
        "XXXXXX",
        "XXXXXX",
        "XXXXXX",
        "XXXX..",
        "XXXX..",
    });
    EXPECT_FALSE(floor->find_free_cell(1, 1, &x, &y, -1, 10, false));
    EXPECT_EQ(x, -1);  // nothing written on failure
    ASSERT_TRUE(floor->find_free_cell(1, 1, &x, &y, -1, 10, true));
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 3);
}

TEST_F(FloorSearchTest, RoomFiltersKeepSpotsInOrOutOfRooms) {
    Floor* floor = plain_floor(20, 20);
    Room* room = add_room(floor, 2, 2, 2, 9, 9);
    // Outside every room, from a taken spot inside the room (a free start
    // is the answer whatever the filter).
    floor->set_cells(4, 4, 5, 5, Floor::BLOCKED_ITEM);
    ASSERT_TRUE(floor->find_free_cell(4, 4, &x, &y, 0, 0, true));
    EXPECT_EQ(floor->get_room_at(x, y), 0);
    EXPECT_EQ(floor->get_room_at(x + 1, y + 1), 0);
    // In the room, from a point outside it.
    floor->set_cells(12, 12, 13, 13, Floor::BLOCKED_ITEM);
    ASSERT_TRUE(floor->find_free_cell(12, 12, &x, &y, room->id, 20, false));
    EXPECT_EQ(floor->get_room_at(x, y), room->id);
    EXPECT_EQ(floor->get_room_at(x + 1, y + 1), room->id);
    for (i32 i = 0; i < 50; ++i) {
        ASSERT_TRUE(floor->find_random_free_cell(&x, &y, 0));
        EXPECT_EQ(floor->get_room_at(x, y), 0);
        EXPECT_TRUE(floor->is_area_open(x, y, x + 1, y + 1, false));
        ASSERT_TRUE(floor->find_random_free_cell(&x, &y, room->id));
        EXPECT_EQ(floor->get_room_at(x + 1, y + 1), room->id);
    }
}

TEST_F(FloorSearchTest, RandomSearchesFallBackToTheScanAndFailOnAFullFloor) {
    Floor* floor = plain_floor(30, 30);
    floor->set_cells(0, 0, 29, 29, Floor::BLOCKED_ITEM);
    EXPECT_FALSE(floor->find_random_free_cell(&x, &y, -1));
    EXPECT_FALSE(floor->find_random_spot_near(10, 10, &x, &y, -1));
    // One spot: a hundred random tries rarely meet it, the scan does.
    floor->set_cells(20, 3, 21, 4, Floor::OPEN);
    ASSERT_TRUE(floor->find_random_free_cell(&x, &y, -1));
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 3);
}

TEST_F(FloorSearchTest, TheBandBeforeADoorLiesOnTheSideItFaces) {
    struct Case {
        i32 direction;
        i32 x1, y1, x2, y2;  // where the spots' top-left cells may be
    };
    // A door of 2 x 2 cells at (9, 9)-(10, 10).
    const Case cases[] = {
        {0, 9, 11, 9, 13},
        {4, 9, 6, 9, 8},
        {2, 6, 9, 8, 9},
        {6, 11, 9, 13, 9},
    };
    Floor* floor = plain_floor(20, 20);
    for (const Case& c : cases) {
        for (i32 i = 0; i < 20; ++i) {
            ASSERT_TRUE(floor->find_spot_before_door(9, 9, 10, 10, c.direction, &x, &y)) << c.direction;
            EXPECT_TRUE(x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2)
                << "direction " << c.direction << ": " << x << "," << y;
        }
    }
    EXPECT_FALSE(floor->find_spot_before_door(9, 9, 10, 10, 1, &x, &y));
    // A band that is all taken: the scan's last try is left in the out values.
    floor->set_cells(9, 11, 10, 14, Floor::BLOCKED_ITEM);
    EXPECT_FALSE(floor->find_spot_before_door(9, 9, 10, 10, 0, &x, &y));
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 13);
}

TEST_F(FloorSearchTest, KitchenStaffStartInTheKitchenAndOthersOutsideEveryRoom) {
    Floor* floor = plain_floor(24, 16);
    add_room(floor, 2, 1, 1, 8, 8);
    Room* kitchen = add_room(floor, Room::kKitchen, 12, 2, 20, 12);
    i16 room = -1;
    for (i32 unit_type : {2, 3, 9}) {
        ASSERT_TRUE(floor->find_spot_for_unit(unit_type, &x, &y, &room));
        EXPECT_EQ(room, kitchen->id);
        EXPECT_EQ(floor->get_room_at(x, y), kitchen->id);
        EXPECT_EQ(floor->get_room_at(x + 1, y + 1), kitchen->id);
    }
    for (i32 unit_type : {1, 4, 12}) {
        ASSERT_TRUE(floor->find_spot_for_unit(unit_type, &x, &y, &room));
        EXPECT_EQ(room, 0);
        EXPECT_EQ(floor->get_room_at(x, y), 0);
    }
    // A full kitchen sends its staff out too.
    floor->set_cells(13, 3, 19, 11, Floor::BLOCKED_ITEM);
    ASSERT_TRUE(floor->find_spot_for_unit(2, &x, &y, &room));
    EXPECT_EQ(room, 0);
    EXPECT_EQ(floor->get_room_at(x, y), 0);
}

TEST_F(FloorSearchTest, ARandomSpotNearAPointIsOpenAndFiltered) {
    Floor* floor = plain_floor(30, 30);
    Room* room = add_room(floor, 3, 10, 10, 20, 20);
    for (i32 i = 0; i < 30; ++i) {
        if (!floor->find_random_spot_near(15, 15, &x, &y, room->id)) continue;
        EXPECT_TRUE(floor->is_area_open(x, y, x + 1, y + 1, false));
        EXPECT_EQ(floor->get_room_at(x, y), room->id);
    }
}

}  // namespace
