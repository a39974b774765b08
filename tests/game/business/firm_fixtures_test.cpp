// Where a restaurant's lobby door, stairs and windows go, read from small
// grids drawn as text: '.' open floor, '#' wall, ' ' outside the building,
// 'D' lobby door, 'w' window, 'S' stairs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/business/firm_fixtures.h"

namespace {

// The floor-file codes of the drawing's characters.
u8 frame_code(char c) {
    switch (c) {
    case '.': return 0;
    case '#': return 1;
    case 'D': return 3;
    case 'w': return 5;
    case 'S': return 7;
    default: return 2;
    }
}

struct DrawnFloor {
    explicit DrawnFloor(const std::vector<std::string>& rows) {
        std::vector<u8> data;
        for (const std::string& row : rows)
            for (char c : row) data.push_back(frame_code(c));
        const char* failure = nullptr;
        ok = floor.init_plain(i32(rows[0].size()), i32(rows.size()), data.data(), i32(data.size()), Floor::LAYOUT_FRAME,
                              &failure);
    }
    Floor floor;
    bool ok = false;
};

TEST(FirmFixtures, TheLobbyDoorFacesAwayFromTheBuilding) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        FixedItemSpot want;
    };
    const Case cases[] = {
        {"a run along x with outside below", {"#####", "#...#", "#DD##", "     "}, {1, 2, FIXED_FACING_DOWN}},
        {"a run along x with floor below", {"     ", "#DD##", "#...#", "#####"}, {1, 1, FIXED_FACING_UP}},
        {"a run along y with floor to the right", {" ####", " D..#", " D..#", " ####"}, {1, 1, FIXED_FACING_LEFT}},
        {"a run along y with outside to the right", {"#### ", "#..D ", "#..D ", "#### "}, {3, 1, FIXED_FACING_RIGHT}},
    };
    for (const Case& c : cases) {
        DrawnFloor f(c.rows);
        ASSERT_TRUE(f.ok) << c.what;
        FixedItemSpot spot{};
        ASSERT_TRUE(find_lobby_door_spot(f.floor, &spot)) << c.what;
        EXPECT_EQ(spot.x, c.want.x) << c.what;
        EXPECT_EQ(spot.y, c.want.y) << c.what;
        EXPECT_EQ(spot.direction, c.want.direction) << c.what;
    }
    DrawnFloor none({"###", "#.#", "###"});
    FixedItemSpot spot{};
    EXPECT_FALSE(find_lobby_door_spot(none.floor, &spot));
}

TEST(FirmFixtures, TheStairCornerTakesTheSmallestXAndYApart) {
    DrawnFloor f({"#######", "#...S.#", "#..SS.#", "#.....#", "#######"});
    i32 x = -1, y = -1;
    ASSERT_TRUE(find_stair_corner(f.floor, &x, &y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 1);
    DrawnFloor none({"###", "#.#", "###"});
    EXPECT_FALSE(find_stair_corner(none.floor, &x, &y));
}

TEST(FirmFixtures, WindowsGoOnRunsOfTwoOrMoreFacingIn) {
    // Row 0: a run of 3 with the floor below faces down; row 4 (bottom
    // wall, y > 1): a run of 2 with the floor above faces up; a one-cell
    // window in row 4 gets none. Column 6: a run of 2 with the floor to its
    // left faces left.
    DrawnFloor f({" www   ", "#.....#", "#.....w", "#.....w", "#ww#w##"});
    ASSERT_TRUE(f.ok);
    std::vector<std::vector<i32>> got;
    for_each_window_spot(f.floor, [&](const FixedItemSpot& s) { got.push_back({s.x, s.y, s.direction}); });
    const std::vector<std::vector<i32>> want = {
        {1, 0, FIXED_FACING_DOWN}, {1, 4, FIXED_FACING_UP}, {6, 2, FIXED_FACING_LEFT}};
    EXPECT_EQ(got, want);
}

TEST(FirmFixtures, ARunWithOutsideOnBothSidesGetsNoneAndDoesNotLengthenTheNext) {
    // Row 2 holds a 2-run with outside above and below, then a single
    // window with a wall below the cell after it: counted from 0 again, the
    // single one places nothing (carried on, it would make a run of 3).
    DrawnFloor f({"      ", "      ", " ww w ", "     #"});
    i32 spots = 0;
    for_each_window_spot(f.floor, [&](const FixedItemSpot&) { ++spots; });
    EXPECT_EQ(spots, 0);
}

TEST(FirmFixtures, TheDoorWaitingAreaLiesOutsideTheDoorByDirection) {
    struct Case {
        i32 direction;
        i32 x1, y1, x2, y2;
    };
    // A door on cells (10, 20)-(11, 20): cx 11, cy 20.
    const Case cases[] = {
        {FIXED_FACING_UP, 8, 23, 13, 26},
        {FIXED_FACING_RIGHT, 4, 17, 7, 22},
        {FIXED_FACING_DOWN, 8, 14, 13, 17},
        {FIXED_FACING_LEFT, 14, 17, 17, 22},
    };
    for (const Case& c : cases) {
        i32 x1, y1, x2, y2;
        ASSERT_TRUE(door_waiting_area(10, 20, 11, 20, c.direction, &x1, &y1, &x2, &y2));
        EXPECT_EQ(std::vector<i32>({x1, y1, x2, y2}), std::vector<i32>({c.x1, c.y1, c.x2, c.y2}))
            << "direction " << c.direction;
    }
    i32 x1, y1, x2, y2;
    EXPECT_FALSE(door_waiting_area(10, 20, 11, 20, 1, &x1, &y1, &x2, &y2));
}

}  // namespace
