// Units walking grid paths: arrival, the footprint they hold, blocked walks
// that wait, step aside and give up, and the cells a step may enter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/game/units/unit_fixture.h"

namespace {

std::vector<i16> advances;

const TaskHandlers kWalkTask[1] = {
    {nullptr, nullptr, [](Unit&, i16 a) { advances.push_back(a); }, nullptr, nullptr, nullptr}};

class WalkingUnit : public UnitPlayer {
public:
    TaskTable task_table() const override { return TaskTable{21, 1, kWalkTask}; }
};

class UnitWalkTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        advances.clear();
    }
    // Cells a unit footprint holds on the floor.
    static i32 unit_cells(const Floor* floor) { return count_cells(floor, Floor::BLOCKED_UNIT); }
};

TEST_F(UnitWalkTest, AWalkOfEightCellsArrivesExactly) {
    Floor* floor = plain_floor(20, 12);
    WalkingUnit* unit = place_as<WalkingUnit>(floor, 2, 3);
    unit->task.id = 21;
    EXPECT_EQ(unit_cells(floor), 4);
    ASSERT_EQ(unit->issue_order(UnitOrder::set(ORDER_MOVE, 0, 10, 3, 0)), ORDER_TAKEN);
    EXPECT_EQ(+unit->action.id, ACTION_WALK);
    run(unit, 100, [] { return !advances.empty(); });
    ASSERT_EQ(advances, std::vector<i16>{1});
    EXPECT_EQ(unit->pos_x, 160.0f);
    EXPECT_EQ(unit->pos_y, 48.0f);
    EXPECT_EQ(unit->footprint_x, 160);
    EXPECT_EQ(unit->footprint_y, 48);
    EXPECT_EQ(unit_cells(floor), 4) << "the footprint moved with the unit, leaving no cell behind";
    EXPECT_EQ(floor->cell(10, 3)->type, Floor::BLOCKED_UNIT);
    EXPECT_EQ(floor->cell(11, 4)->type, Floor::BLOCKED_UNIT);
    EXPECT_EQ(unit_array.path_searches, 1);
}

TEST_F(UnitWalkTest, ADiagonalWalkNeverSkipsACell) {
    Floor* floor = plain_floor(24, 24);
    WalkingUnit* unit = place_as<WalkingUnit>(floor, 2, 2);
    unit->task.id = 21;
    ASSERT_EQ(unit->issue_order(UnitOrder::set(ORDER_MOVE, 0, 18, 14, 0)), ORDER_TAKEN);
    i32 last_x = unit->footprint_x / 16, last_y = unit->footprint_y / 16;
    for (i32 i = 0; i < 200 && advances.empty(); ++i) {
        tick(unit);
        const i32 x = unit->footprint_x / 16, y = unit->footprint_y / 16;
        EXPECT_LE(std::abs(x - last_x), 1);
        EXPECT_LE(std::abs(y - last_y), 1);
        EXPECT_EQ(unit_cells(floor), 4);
        last_x = x, last_y = y;
    }
    EXPECT_EQ(advances, std::vector<i16>{1});
    EXPECT_EQ(unit->pos_x, 18 * 16.0f);
    EXPECT_EQ(unit->pos_y, 14 * 16.0f);
}

TEST_F(UnitWalkTest, BlockedInACorridorFiveTriesWaitAndTheSixthGivesUp) {
    // A corridor one footprint wide, with room behind the walker to step
    // aside into and a unit standing for good in the way.
    Floor* floor = drawn_floor({
        "==============================",
        "=............................=",
        "=............................=",
        "==============================",
    });
    WalkingUnit* unit = place_as<WalkingUnit>(floor, 14, 1);
    place(UNIT_CUSTOMER, floor, 20, 1);
    unit->task.id = 21;
    unit->facing.set_direction(2);
    ASSERT_EQ(unit->issue_order(UnitOrder::set(ORDER_MOVE, 0, 26, 1, 0)), ORDER_TAKEN);
    i32 waits = 0, last = unit->action.id;
    for (i32 i = 0; i < 3000 && advances.empty(); ++i) {
        tick(unit);
        if (unit->action.id == ACTION_STOP && last != ACTION_STOP) ++waits;
        last = unit->action.id;
    }
    EXPECT_EQ(advances, std::vector<i16>{0}) << "the order fails";
    EXPECT_EQ(waits, 5) << "five blocked tries wait, the sixth gives up";
    EXPECT_EQ(unit->loiter_count, 5);
    EXPECT_EQ(+unit->action.id, ACTION_IDLE);
    EXPECT_EQ(unit->destination_count, 0);
    EXPECT_EQ(unit->blocked_retries, 0);
    EXPECT_LE(unit->footprint_x, 18 * 16) << "it never passed the unit in the way";
    EXPECT_EQ(unit_cells(floor), 8) << "both units still hold their footprints";
}

// A unit standing for good on the place a walk heads for: the path ends
// short of it, and each of the five blocked tries that wait steps aside
// behind the walker and comes back; the sixth gives up and the order fails.
// Cells walked count every cell the footprint moved.
TEST_F(UnitWalkTest, AUnitStayingOnThePlaceMakesTheWalkFailOnItsSixthTry) {
    Floor* floor = plain_floor(24, 12);
    WalkingUnit* walker = place_as<WalkingUnit>(floor, 3, 5);
    walker->task.id = 21;
    place(UNIT_CUSTOMER, floor, 12, 5);
    ASSERT_EQ(walker->issue_order(UnitOrder::set(ORDER_MOVE, 0, 12, 5, 0)), ORDER_TAKEN);
    // The frame rate that gives stepping aside its twenty tries.
    sys.frame_rate = 60;
    i32 cells = 0, ticks = 0, waits = 0, last = walker->action.id;
    i32 x = walker->footprint_x / 16, y = walker->footprint_y / 16, nearest = 99;
    for (; ticks < 4000 && advances.empty(); ++ticks) {
        tick(walker);
        const i32 nx = walker->footprint_x / 16, ny = walker->footprint_y / 16;
        cells += std::max(std::abs(nx - x), std::abs(ny - y));
        x = nx, y = ny;
        nearest = std::min(nearest, std::max(std::abs(x - 12), std::abs(y - 5)));
        if (walker->action.id == ACTION_STOP && last != ACTION_STOP) ++waits;
        last = walker->action.id;
    }
    sys.frame_rate = 0;
    EXPECT_EQ(advances, std::vector<i16>{0}) << "the order fails";
    EXPECT_EQ(waits, 5);
    EXPECT_EQ(nearest, 2) << "the walk came up beside the unit, never onto it";
    // Seven cells up to the unit, then five steps aside of at most ten cells
    // each way; each try waits at most 2.5 s, and four cells take a second.
    EXPECT_GE(cells, 7 + 5 * 2 * 3);
    EXPECT_LE(cells, 7 + 5 * 2 * 10);
    EXPECT_LT(ticks * i32(kTickMs), 60'000);
    EXPECT_EQ(+walker->action.id, ACTION_IDLE);
    EXPECT_EQ(walker->blocked_retries, 0);
}

// Stepping aside takes the first open cell behind the walker, however far
// round it must walk: here the cell lies beyond a wall that is open only at
// the far end, so stepping aside walks the length of the room and back,
// and the walk still ends in failure.
TEST_F(UnitWalkTest, SteppingAsideBeyondAWallWalksRoundTheRoomAndStillEnds) {
    Floor* floor = drawn_floor({
        "==============================",
        "=............................=",
        "=............................=",
        "=............................=",
        "=========================....=",
        "=............................=",
        "=............................=",
        "=............................=",
        "=............................=",
        "=............................=",
        "=............................=",
        "==============================",
    });
    WalkingUnit* walker = place_as<WalkingUnit>(floor, 4, 5);
    walker->task.id = 21;
    place(UNIT_CUSTOMER, floor, 4, 9);
    ASSERT_EQ(walker->issue_order(UnitOrder::set(ORDER_MOVE, 0, 4, 9, 0)), ORDER_TAKEN);
    sys.frame_rate = 60;
    i32 cells = 0, ticks = 0, highest = 99;
    i32 x = walker->footprint_x / 16, y = walker->footprint_y / 16;
    for (; ticks < 8000 && advances.empty(); ++ticks) {
        tick(walker);
        const i32 nx = walker->footprint_x / 16, ny = walker->footprint_y / 16;
        cells += std::max(std::abs(nx - x), std::abs(ny - y));
        x = nx, y = ny;
        highest = std::min(highest, y);
    }
    sys.frame_rate = 0;
    EXPECT_EQ(advances, std::vector<i16>{0}) << "the order fails";
    EXPECT_LE(highest, 2) << "it stepped aside beyond the wall";
    // Round the wall is over twenty cells each way; at most five such
    // steps aside come before the sixth try.
    EXPECT_GT(cells, 2 * 20) << "stepping aside went round the wall";
    EXPECT_LT(cells, 5 * 2 * 40);
    EXPECT_EQ(+walker->action.id, ACTION_IDLE);
}

TEST_F(UnitWalkTest, NoPathGivesUpAtOnce) {
    Floor* floor = drawn_floor({
        "============",
        "=....=.....=",
        "=....=.....=",
        "=....=.....=",
        "============",
    });
    WalkingUnit* unit = place_as<WalkingUnit>(floor, 1, 1);
    unit->task.id = 21;
    // A place off the grid has no path at all.
    ASSERT_EQ(unit->issue_order(UnitOrder::set(ORDER_MOVE, 0, 50, 1, 0)), ORDER_TAKEN);
    run(unit, 20, [] { return !advances.empty(); });
    EXPECT_EQ(advances, std::vector<i16>{0});
    EXPECT_EQ(unit->pos_x, 16.0f) << "the unit stays where it stood";
}

TEST_F(UnitWalkTest, TheOwnFootprintNeverBlocksAStep) {
    Floor* floor = drawn_floor({
        "======",
        "=....=",
        "=....=",
        "=..X.=",
        "======",
    });
    Unit* unit = place(UNIT_CUSTOMER, floor, 1, 1);
    EXPECT_TRUE(unit->can_enter_cell(1, 1, -128)) << "its own cells";
    EXPECT_TRUE(unit->can_enter_cell(2, 1, -128)) << "half of them its own";
    EXPECT_FALSE(unit->can_enter_cell(2, 2, -128)) << "the item at (3, 3)";
    EXPECT_FALSE(unit->can_enter_cell(4, 1, -128)) << "the wall";
    Unit* other = place(UNIT_CUSTOMER, floor, 3, 1);
    (void)other;
    EXPECT_FALSE(unit->can_enter_cell(2, 1, -128)) << "another unit's cells";
    unit_array.del_unit(i16(unit->id));
    EXPECT_EQ(floor->cell(1, 1)->type, Floor::OPEN) << "a deleted unit gives its cells back";
    EXPECT_EQ(floor->cell(3, 3)->type, Floor::BLOCKED_ITEM);
}

TEST_F(UnitWalkTest, TheLoiterCellLiesBehindTheUnit) {
    Floor* floor = plain_floor(40, 40);
    Unit* unit = place(UNIT_CUSTOMER, floor, 20, 20);
    for (i32 dir = 0; dir < 8; dir += 2) {
        unit->facing.set_direction(dir);
        i32 x = 0, y = 0;
        ASSERT_TRUE(unit->pick_loiter_cell(&x, &y));
        // Facing 0 is toward -y: behind is +y; facing 2 (+x): behind is -x.
        const i32 dx = x - 20, dy = y - 20;
        switch (dir) {
        case 0: EXPECT_TRUE(dx == 0 && dy >= 3 && dy <= 10) << dx << "," << dy; break;
        case 2: EXPECT_TRUE(dy == 0 && dx <= -3 && dx >= -10) << dx << "," << dy; break;
        case 4: EXPECT_TRUE(dx == 0 && dy <= -3 && dy >= -10) << dx << "," << dy; break;
        default: EXPECT_TRUE(dy == 0 && dx >= 3 && dx <= 10) << dx << "," << dy; break;
        }
    }
}

// Two pairs of rooms side by side, each pair sharing the wall at y = 6: the
// west pair joined by a restroom door, the east pair by an ordinary door
// frame two cells wide. A door is used from in front (+y) or behind; a unit
// outside every room asks its first two use points, one inside a room the
// last two.
class UnitDoorWalkTest : public UnitWalkTest {
protected:
    static i16 define_door(i16 type, i16 width) {
        const i16 info = define({ITEM_CLASS_DOOR, type, 'G', ITEM_FLAG_USABLE | ITEM_FLAG_SETS_CELLS, width, 1});
        ItemInfo* def = item_res.get_info(info);
        const i16 ys[4] = {1, -1, 1, -1};
        for (i32 p = 0; p < 4; ++p) def->use_y[p] = ys[p];
        def->use_side_count = 4;
        return info;
    }

    void SetUp() override {
        UnitWalkTest::SetUp();
        floor = plain_floor(22, 14);
        const i16 west = floor->add_room(2, 1, 1, 9, 6);
        floor->add_room(2, 1, 6, 9, 12);
        const i16 east = floor->add_room(2, 11, 1, 19, 6);
        floor->add_room(2, 11, 6, 19, 12);
        restroom_door = floor->add_room_item(west, define_door(ITEM_TYPE_RESTROOM_DOOR_1, 1), 0, 5, 6);
        floor->add_room_item(east, define_door(ITEM_TYPE_DOOR_FRAME, 2), 0, 15, 6);
        ASSERT_NE(restroom_door, 0);
    }

    Floor* floor = nullptr;
    i32 restroom_door = 0;
};

TEST_F(UnitDoorWalkTest, OnlyARestroomDoorIsPassedBeforeTheWalk) {
    WalkingUnit* through_restroom = place_as<WalkingUnit>(floor, 3, 2);
    through_restroom->task.id = 21;
    ASSERT_EQ(through_restroom->issue_order(UnitOrder::set(ORDER_MOVE, 0, 3, 9, 0)), ORDER_TAKEN);
    EXPECT_EQ(+through_restroom->order.id, ORDER_PASS_DOOR);
    EXPECT_EQ(+through_restroom->order.target, restroom_door);
    EXPECT_EQ(+through_restroom->pending_order.id, ORDER_MOVE) << "the walk waits behind the door";

    WalkingUnit* through_frame = place_as<WalkingUnit>(floor, 14, 2);
    through_frame->task.id = 21;
    ASSERT_EQ(through_frame->issue_order(UnitOrder::set(ORDER_MOVE, 0, 15, 9, 0)), ORDER_TAKEN);
    EXPECT_EQ(+through_frame->order.id, ORDER_MOVE);
    EXPECT_EQ(+through_frame->action.id, ACTION_WALK);
    run(through_frame, 200, [] { return !advances.empty(); });
    EXPECT_EQ(advances, std::vector<i16>{1}) << "walked through the frame";
    EXPECT_EQ(through_frame->cell_x(), 15);
    EXPECT_EQ(through_frame->cell_y(), 9);
    // Through the restroom door the unit comes out on the other side and
    // walks on to the place it was sent to.
    advances.clear();
    run(through_restroom, 400, [] { return !advances.empty(); });
    EXPECT_EQ(advances, std::vector<i16>{1});
    EXPECT_EQ(through_restroom->cell_x(), 3);
    EXPECT_EQ(through_restroom->cell_y(), 9);
}

}  // namespace
