// What a floor does with what stands on it: room walls coming and going,
// door footprints in walls, item sets turned with their direction, and the
// random choice of a free item.
#include <gtest/gtest.h>

#include <map>

#include "game/res/id_list.h"
#include "tests/game/interior/item_fixture.h"

namespace {

using FloorContentsTest = ItemTablesTest;

TEST_F(FloorContentsTest, RemovingOneOfTwoRoomsKeepsTheirSharedWall) {
    Floor* floor = plain_floor(12, 6);
    const i16 left = floor->add_room(2, 2, 1, 5, 4);
    const i16 right = floor->add_room(2, 5, 1, 9, 4);
    // The right room's door in the shared wall, set in directly (two rooms
    // of one type may not share a door by the player's rules). With the
    // left room gone it leads from the right room to open floor, its three
    // cells either side open, so it stays.
    const i16 door = define({ITEM_CLASS_DOOR, ITEM_TYPE_DOOR_FRAME, 'G', ITEM_FLAG_SETS_CELLS, 1, 1});
    const i32 door_id = floor->add_room_item(right, door, 2, 5, 2);
    ASSERT_NE(item_array.get(door_id), nullptr);
    ASSERT_EQ(item_array.get(door_id)->room, right);
    EXPECT_EQ(picture(floor), rows({
                                  "############",
                                  "#.########.#",
                                  "#.#..F...#.#",
                                  "#.#..#...#.#",
                                  "#.########.#",
                                  "############",
                              }));
    EXPECT_EQ(floor->cell(3, 2)->room_value, 2);
    floor->remove_room(id_list_find(floor->rooms, left));
    EXPECT_EQ(picture(floor), rows({
                                  "############",
                                  "#....#####.#",
                                  "#....F...#.#",
                                  "#....#...#.#",
                                  "#....#####.#",
                                  "############",
                              }));
    EXPECT_EQ(floor->cell(3, 2)->room_value, 0);
    EXPECT_EQ(floor->rooms.count, 1);
    EXPECT_EQ(room_array.get(left), nullptr);
}

TEST_F(FloorContentsTest, ARoomWithoutWallsMarksOnlyItsInterior) {
    Floor* floor = plain_floor(8, 6);
    const std::string before = picture(floor);
    const i16 id = floor->add_room(Room::kWithoutWalls, 1, 1, 5, 4);
    EXPECT_EQ(picture(floor), before);
    EXPECT_EQ(floor->cell(2, 2)->room_value, Room::kWithoutWalls);
    EXPECT_EQ(floor->get_room_at(2, 2), id);
    floor->remove_room(1);
    EXPECT_EQ(picture(floor), before);
    EXPECT_EQ(floor->cell(2, 2)->room_value, 0);
}

TEST_F(FloorContentsTest, RemovingARoomWallsTheFloorsEdgesAgain) {
    // Open cells on the grid's edge and next to air become wall again
    // once the room over them is gone; cells next to air that a window
    // or door holds stay as they are.
    Floor* floor = plain_floor(7, 5);
    for (i32 y = 0; y < 5; ++y)
        for (i32 x = 0; x < 7; ++x) floor->cell(x, y)->type = Floor::OPEN;
    floor->cell(6, 2)->type = Floor::AIR;
    floor->cell(6, 3)->type = Floor::AIR;
    floor->cell(5, 4)->type = Floor::DOOR_FRAME;
    floor->add_room(2, 0, 0, 3, 3);
    floor->remove_room(1);
    EXPECT_EQ(picture(floor), rows({
                                  "#######",
                                  "#....##",
                                  "#....# ",
                                  "#....# ",
                                  "#####F#",
                              }));
}

TEST_F(FloorContentsTest, DoorFootprintsSitInWallsAndComeOutAgain) {
    // A 2 x 2 door across the bottom wall of a room: two cells in the wall,
    // two on the open floor inside.
    struct Case {
        i16 type;
        const char* wall_row;
        const char* inside_row;
    } cases[] = {
        {ITEM_TYPE_DOOR_FRAME, "#FF###", "#XX..#"},
        {ITEM_TYPE_RESTROOM_DOOR_1, "#DD###", "#XX..#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Floor* floor = plain_floor(6, 5);
        const std::string before = picture(floor);
        const i16 door = define({ITEM_CLASS_DOOR, c.type, 'G', ITEM_FLAG_SETS_CELLS, 2, 2});
        floor->mark_item_cells(door, 0, 1, 3, 2, 4);
        EXPECT_EQ(picture(floor), rows({"######", "#....#", "#....#", c.inside_row, c.wall_row}));
        floor->unmark_item_cells(door, 0, 1, 3, 2, 4);
        EXPECT_EQ(picture(floor), before);
        floor_array.deinit();
    }
}

TEST_F(FloorContentsTest, ItemFootprintsMarkTheirClassesCells) {
    Floor* floor = plain_floor(6, 4);
    const i16 stage = define({ITEM_CLASS_STAGE, 110, 'G', ITEM_FLAG_SETS_CELLS, 2, 1});
    const i16 box = define({13, 30, 'G', ITEM_FLAG_SETS_CELLS, 2, 1});
    floor->mark_item_cells(stage, 0, 1, 1, 2, 1);
    floor->mark_item_cells(box, 2, 4, 1, 4, 2);
    EXPECT_EQ(floor->cell(1, 1)->type, Floor::STAGE);
    EXPECT_EQ(floor->cell(2, 1)->type, Floor::STAGE);
    EXPECT_EQ(floor->cell(4, 2)->type, Floor::BLOCKED_ITEM);
    // A footprint over the grid's edge writes only inside the grid.
    floor->mark_item_cells(box, 0, 5, 3, 6, 3);
    EXPECT_EQ(floor->cell(5, 3)->type, Floor::BLOCKED_ITEM);
}

TEST_F(FloorContentsTest, AnItemSetTurnsItsMembersWithIt) {
    Floor* floor = plain_floor(12, 12);
    const i16 stool = define({13, 31, 'G', 0, 1, 1});
    const i16 bench = define({13, 32, 'G', 0, 2, 1});
    const i32 set_def = define_set(1, 2, 2, {{stool, 0, 0, 0}, {stool, 1, 0, 0}, {bench, 0, 1, 0}});
    const i32 set_id = floor->add_item_set(set_def, 2, 6, 6, false, true);
    const ItemSet* set = item_set_array.get(set_id);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->member_count, 3);
    EXPECT_EQ(set->room, 0);
    const Item* first = item_array.get(set->get_member(1));
    const Item* second = item_array.get(set->get_member(2));
    const Item* third = item_array.get(set->get_member(3));
    EXPECT_EQ(first->x1, 6);
    EXPECT_EQ(first->y1, 6);
    // Offset (1, 0) at direction 2, one cell wide: one cell further in y.
    EXPECT_EQ(second->x1, 6);
    EXPECT_EQ(second->y1, 7);
    // The bench turns with the set: one wide and two deep, one cell to the left.
    EXPECT_EQ(third->direction, 2);
    EXPECT_EQ(third->x1, 5);
    EXPECT_EQ(third->y1, 6);
    EXPECT_EQ(third->y2, 7);
    EXPECT_EQ(third->set_id, set_id);
    const i32 second_id = second->id;
    EXPECT_EQ(floor->loose_items.count, 3);
    EXPECT_EQ(floor->loose_item_sets.count, 1);
    EXPECT_EQ(floor->all_item_sets.count, 1);

    EXPECT_EQ(floor->remove_item_set(1, true, true), 0.0f);
    EXPECT_EQ(floor->all_items.count, 0);
    EXPECT_EQ(floor->loose_items.count, 0);
    EXPECT_EQ(floor->loose_item_sets.count, 0);
    EXPECT_EQ(floor->all_item_sets.count, 0);
    EXPECT_EQ(item_set_array.get(set_id), nullptr);
    EXPECT_EQ(item_array.get(second_id), nullptr);
}

TEST_F(FloorContentsTest, ASetInARoomBelongsToTheRoom) {
    Floor* floor = plain_floor(12, 12);
    const i16 room = floor->add_room(2, 1, 1, 10, 10);
    const i16 box = define({13, 30, 'G', ITEM_FLAG_SETS_CELLS, 1, 1});
    const i32 set_def = define_set(1, 2, 1, {{box, 0, 0, 0}, {box, 1, 0, 0}});
    const i32 set_id = floor->add_item_set(set_def, 0, 4, 4, false, true);
    EXPECT_EQ(item_set_array.get(set_id)->room, room);
    EXPECT_EQ(room_array.get(room)->items.count, 2);
    EXPECT_EQ(floor->loose_items.count, 0);
    EXPECT_EQ(floor->all_items.count, 2);
    EXPECT_EQ(floor->cell(5, 4)->type, Floor::BLOCKED_ITEM);
    EXPECT_EQ(item_array.get(floor->get_item(2)->id)->room, room);

    floor->remove_item_set(1, false, true);
    EXPECT_EQ(room_array.get(room)->items.count, 0);
    EXPECT_EQ(room_array.get(room)->item_sets.count, 0);
    EXPECT_EQ(floor->all_items.count, 0);
    EXPECT_EQ(floor->cell(5, 4)->type, Floor::OPEN);
    EXPECT_EQ(item_set_array.get(set_id), nullptr);
}

TEST_F(FloorContentsTest, RandomFreeItemIsAnyFreeOneOfTheClassNeverABusyOne) {
    Floor* floor = plain_floor(12, 4);
    const i16 lamp = define({13, 30, 'G', 0, 1, 1, 0, 1});
    const i16 other = define({14, 31, 'G', 0, 1, 1, 0, 1});
    for (i32 x = 1; x <= 4; ++x) floor->add_item(lamp, 0, x, 1, false, true);
    floor->add_item(other, 0, 6, 1, false, true);
    item_array.get(floor->get_item(2)->id)->assign_user(9, 0);
    std::map<i32, i32> picks;
    for (i32 i = 0; i < 300; ++i) {
        ItemPlacement where;
        const i32 id = floor->pick_random_free_item(13, 0, 0, &where);
        ASSERT_NE(id, 0);
        EXPECT_EQ(where.item, item_array.get(id));
        ++picks[id];
    }
    EXPECT_EQ(picks.size(), 3u);
    EXPECT_EQ(picks.count(floor->get_item(2)->id), 0u);
    for (const auto& [id, n] : picks) EXPECT_GT(n, 60) << id;

    EXPECT_EQ(floor->pick_random_free_item(13, 31, 0, nullptr), 0);  // no lamp of that type
    EXPECT_EQ(floor->pick_random_free_item(15, 0, 0, nullptr), 0);
}

TEST_F(FloorContentsTest, CountsItemsByClassAndType) {
    Floor* floor = plain_floor(12, 4);
    const i16 a = define({13, 30});
    const i16 b = define({13, 31});
    const i16 c = define({14, 32});
    floor->add_item(a, 0, 1, 1, false, true);
    floor->add_item(a, 0, 2, 1, false, true);
    floor->add_item(b, 0, 3, 1, false, true);
    floor->add_item(c, 0, 4, 1, false, true);
    struct Case {
        i32 item_class, type, expected;
    } cases[] = {{0, 0, 4}, {13, 0, 3}, {13, 30, 2}, {0, 32, 1}, {14, 30, 0}};
    for (const Case& k : cases)
        EXPECT_EQ(floor->count_items(k.item_class, k.type), k.expected) << k.item_class << " " << k.type;
}

}  // namespace
