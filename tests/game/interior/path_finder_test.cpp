// The grid path finder on small drawn floors: routes and their corners,
// goals out of reach, the walker's own cells and the opened target, who may
// walk where, and the limits of its pools.
#include <gtest/gtest.h>

#include "engine/base/misc.h"
#include "game/interior/path_finder.h"
#include "tests/game/interior/interior_fixture.h"

namespace {

class PathFinderTest : public InteriorTest {
protected:
    void SetUp() override {
        path_finder.init();
        path_finder.set_params(1, 1, 0, PathFinder::MODE_STAFF, 0);
    }
    void TearDown() override {
        if (buffer) MEM_DEL(buffer);
        path_finder.deinit();
        InteriorTest::TearDown();
    }
    // A plain search: no walker hiding, no target opened.
    bool find(Floor* floor, i32 x0, i32 y0, i32 x1, i32 y1) {
        return path_finder.find_path(floor, x0, y0, x1, y1, x1, y1, x1, y1, false, false, 0, 0);
    }
    Waypoint* route() { return path_finder.path_waypoints(&count, &length, &buffer, &capacity); }

    i32 count = -1, length = -1;
    Waypoint* buffer = nullptr;
    i16 capacity = 0;
};

TEST_F(PathFinderTest, AStraightRouteKeepsOnlyItsEndsAndAStartOnTheGoalHasNoRoute) {
    Floor* floor = plain_floor(14, 5);
    ASSERT_TRUE(find(floor, 1, 2, 11, 2));
    Waypoint* w = route();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(length, 11);
    EXPECT_EQ(w[0].x, 11);
    EXPECT_EQ(w[1].x, 1);
    EXPECT_EQ(w[1].y, 2);
    EXPECT_EQ(path_finder.path_steps(nullptr), 10);

    ASSERT_TRUE(find(floor, 3, 3, 3, 3));
    EXPECT_EQ(route(), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(length, 0);
}

TEST_F(PathFinderTest, ARouteRoundAWallTurnsAtItsCornersAndRepeatsWithoutRandomness) {
    Floor* floor = drawn_floor({
        "##########",
        "#........#",
        "#..####..#",
        "#.....#..#",
        "#.....#..#",
        "##########",
    });
    ASSERT_TRUE(find(floor, 4, 4, 8, 4));
    std::vector<Waypoint> first(route(), route() + count + 1);
    ASSERT_GE(count, 2);
    // Each corner is reachable from the next in a straight or diagonal line
    // over open cells, and the lengths add up.
    i32 sum = 0;
    for (i32 i = 0; i < count; ++i) {
        const i32 dx = first[size_t(i)].x - first[size_t(i + 1)].x, dy = first[size_t(i)].y - first[size_t(i + 1)].y;
        EXPECT_TRUE(dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy));
        const i32 steps = std::max(std::abs(dx), std::abs(dy));
        for (i32 s = 0; s <= steps; ++s) {
            const i32 x = first[size_t(i + 1)].x + (steps ? dx * s / steps : 0);
            const i32 y = first[size_t(i + 1)].y + (steps ? dy * s / steps : 0);
            EXPECT_EQ(floor->cell(x, y)->type, Floor::OPEN) << x << "," << y;
        }
        sum += steps;
    }
    EXPECT_EQ(length, sum + 1);
    ASSERT_TRUE(find(floor, 4, 4, 8, 4));
    route();
    ASSERT_EQ(count + 1, i32(first.size()));
    for (i32 i = 0; i <= count; ++i) {
        EXPECT_EQ(buffer[i].x, first[size_t(i)].x);
        EXPECT_EQ(buffer[i].y, first[size_t(i)].y);
    }
}

TEST_F(PathFinderTest, AGoalOutOfReachLeadsToTheNearestReachableCell) {
    Floor* floor = drawn_floor({
        "##########",
        "#....#...#",
        "##########",
    });
    EXPECT_FALSE(find(floor, 1, 1, 8, 1));
    i32 remaining = -1;
    EXPECT_EQ(path_finder.path_steps(&remaining), 3);
    EXPECT_EQ(remaining, 4);
    EXPECT_FALSE(path_finder.has_path());
    Waypoint* w = route();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w[0].x, 4);
    EXPECT_EQ(w[0].y, 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(length, 4);
    // The nearest node now counts as the goal.
    EXPECT_TRUE(path_finder.has_path());
    EXPECT_EQ(path_finder.path_steps(&remaining), 3);
    EXPECT_EQ(remaining, 0);
}

TEST_F(PathFinderTest, ATargetUnderAnItemIsReachedAndTheGridRestored) {
    Floor* floor = drawn_floor({
        "########",
        "#......#",
        "#....XX#",
        "#....XX#",
        "########",
    });
    path_finder.set_params(2, 2, 0, PathFinder::MODE_STAFF, 0);
    floor->set_cells(1, 1, 2, 2, Floor::BLOCKED_UNIT);  // the walker itself
    EXPECT_FALSE(path_finder.find_path(floor, 1, 1, 5, 2, 5, 2, 6, 3, true, false, 0, 0));
    ASSERT_TRUE(path_finder.find_path(floor, 1, 1, 5, 2, 5, 2, 6, 3, true, true, 0, 0));
    route();
    EXPECT_EQ(buffer[0].x, 5);
    EXPECT_EQ(buffer[0].y, 2);
    EXPECT_EQ(count_cells(floor, Floor::BLOCKED_ITEM), 4);
    EXPECT_EQ(count_cells(floor, Floor::BLOCKED_UNIT), 4);
    EXPECT_EQ(floor->cell(5, 2)->type, Floor::BLOCKED_ITEM);
}

TEST_F(PathFinderTest, AWalkerInADoorFrameOrOnAStageKeepsItsCellKind) {
    Floor* floor = drawn_floor({
        "#####",
        "#fs.#",
        "#####",
    });
    path_finder.set_params(1, 1, 0, PathFinder::MODE_STAFF, 0);
    // Hidden while searching, the frame reads as a free frame; back as one with a unit in it.
    EXPECT_TRUE(path_finder.find_path(floor, 1, 1, 3, 1, 3, 1, 3, 1, true, false, 0, 0) == false);
    EXPECT_EQ(floor->cell(1, 1)->type, Floor::UNIT_ON_FRAME);
    path_finder.find_path(floor, 2, 1, 3, 1, 3, 1, 3, 1, true, false, 0, 0);
    EXPECT_EQ(floor->cell(2, 1)->type, Floor::UNIT_ON_STAGE);
}

TEST_F(PathFinderTest, WhoMayWalkWhichCells) {
    struct Case {
        const char* what;
        u8 type;
        u8 room_value;
        i32 mode;
        bool passes;
    };
    const Case cases[] = {
        {"open floor", Floor::OPEN, 0, PathFinder::MODE_CUSTOMER, true},
        {"a door frame", Floor::DOOR_FRAME, 0, PathFinder::MODE_CUSTOMER, true},
        {"a unit in a door frame", Floor::UNIT_ON_FRAME, 0, PathFinder::MODE_CUSTOMER, true},
        {"a unit", Floor::BLOCKED_UNIT, 0, PathFinder::MODE_STAFF, false},
        {"a unit on a stage", Floor::UNIT_ON_STAGE, 0, PathFinder::MODE_STAFF, false},
        {"a restroom door", Floor::DOOR, 0, PathFinder::MODE_STAFF, false},
        {"the kitchen, for a customer", Floor::OPEN, 1, PathFinder::MODE_CUSTOMER, false},
        {"the room without walls, for a customer", Floor::OPEN, 4, PathFinder::MODE_CUSTOMER, false},
        {"another room, for a customer", Floor::OPEN, 2, PathFinder::MODE_CUSTOMER, true},
        {"the kitchen, for staff", Floor::OPEN, 1, PathFinder::MODE_STAFF, true},
        {"the room without walls, for staff", Floor::OPEN, 4, PathFinder::MODE_STAFF, true},
    };
    // A corridor one cell wide whose middle cell is the case's.
    Floor* floor = drawn_floor({
        "#####",
        "#...#",
        "#####",
    });
    for (const Case& c : cases) {
        floor->cell(2, 1)->type = c.type;
        floor->cell(2, 1)->room_value = c.room_value;
        path_finder.set_params(1, 1, 0, c.mode, 0);
        EXPECT_EQ(find(floor, 1, 1, 3, 1), c.passes) << c.what;
    }
    // A mode other than 0 or 1 keeps the test chosen before.
    floor->cell(2, 1)->type = Floor::OPEN;
    floor->cell(2, 1)->room_value = 1;
    path_finder.set_params(1, 1, 0, PathFinder::MODE_CUSTOMER, 0);
    path_finder.set_params(1, 1, 0, 7, 0);
    EXPECT_FALSE(find(floor, 1, 1, 3, 1));
}

TEST_F(PathFinderTest, ACustomerGoesRoundTheKitchenWhereStaffCutThrough) {
    Floor* floor = plain_floor(12, 10);
    // A kitchen across the middle, with gaps in its walls on the way.
    floor->set_cells(3, 1, 8, 8, Floor::OPEN);
    floor->set_cell_values(3, 1, 8, 7, 1);
    path_finder.set_params(1, 1, 0, PathFinder::MODE_STAFF, 0);
    ASSERT_TRUE(find(floor, 1, 4, 10, 4));
    EXPECT_EQ(path_finder.path_steps(nullptr), 9);
    path_finder.set_params(1, 1, 0, PathFinder::MODE_CUSTOMER, 0);
    ASSERT_TRUE(find(floor, 1, 4, 10, 4));
    EXPECT_GT(path_finder.path_steps(nullptr), 9);
    route();
    // Follow the corners: no cell between them lies in the kitchen.
    for (i32 i = 0; i < count; ++i) {
        const Waypoint a = buffer[i + 1], b = buffer[i];
        const i32 steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        for (i32 s = 0; s <= steps; ++s) {
            const i32 x = a.x + (b.x - a.x) * s / std::max(steps, 1);
            const i32 y = a.y + (b.y - a.y) * s / std::max(steps, 1);
            EXPECT_NE(floor->cell(x, y)->room_value, 1) << x << "," << y;
        }
    }
}

TEST_F(PathFinderTest, AStampBaseNearItsLimitClearsTheGridAndLeavesResultsAlone) {
    Floor* floor = plain_floor(14, 5);
    ASSERT_TRUE(find(floor, 1, 2, 11, 2));
    const i32 nodes = path_finder.nodes_used();
    path_finder.set_stamp_base(PathFinder::kStampBaseLimit - 1);
    ASSERT_TRUE(find(floor, 1, 2, 11, 2));
    EXPECT_EQ(path_finder.stamp_base_value(), 0);
    route();
    EXPECT_EQ(count, 1);
    EXPECT_EQ(length, 11);
    EXPECT_EQ(path_finder.nodes_used(), nodes);
}

// The pools are fixed: searches that would outgrow them fail, with the grid
// as it was.
TEST_F(PathFinderTest, SearchesBeyondThePoolsFailInsteadOfOverrunningThem) {
    // 255 x 199 open cells with the goal walled in: more cells than nodes.
    Floor* big = plain_floor(256, 200);
    big->set_cells(250, 190, 254, 190, Floor::WALL_CAN_SHARE);
    big->set_cells(250, 190, 250, 198, Floor::WALL_CAN_SHARE);
    EXPECT_FALSE(path_finder.find_path(big, 1, 1, 252, 195, 252, 195, 252, 195, false, false, 100000, 0));
    EXPECT_EQ(path_finder.nodes_used(), PathFinder::kNodePoolSize);
    // The nearest reachable cell is still there to go to.
    route();
    EXPECT_GT(count, 0);

    Floor* floor = plain_floor(40, 40);
    floor->set_cells(1, 1, 38, 38, Floor::BLOCKED_ITEM);
    floor->set_cells(1, 1, 1, 1, Floor::OPEN);
    // 31 x 30 cells are more than the 900 a target may open.
    EXPECT_FALSE(path_finder.find_path(floor, 1, 1, 5, 5, 5, 5, 35, 34, false, true, 0, 0));
    EXPECT_EQ(count_cells(floor, Floor::BLOCKED_ITEM), 38 * 38 - 1);
    // 30 x 30 may.
    EXPECT_TRUE(path_finder.find_path(floor, 1, 1, 5, 5, 2, 2, 31, 31, false, true, 0, 0));
    EXPECT_EQ(count_cells(floor, Floor::BLOCKED_ITEM), 38 * 38 - 1);
    // A walker standing off the grid finds nothing and touches nothing.
    EXPECT_FALSE(path_finder.find_path(floor, 39, 39, 5, 5, 5, 5, 5, 5, true, false, 0, 0));
    EXPECT_FALSE(path_finder.find_path(floor, -1, 3, 5, 5, 5, 5, 5, 5, true, false, 0, 0));
}

}  // namespace
