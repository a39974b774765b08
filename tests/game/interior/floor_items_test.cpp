// Adding and removing the items of a floor: which list an item joins, the
// cells it marks, removal deferred on the floor the player watches, and a
// surface that takes what stands on it with it.
#include <gtest/gtest.h>

#include "game/interior/floor_queries.h"
#include "game/res/id_list.h"
#include "game/interior/item_doors.h"
#include "tests/game/interior/item_fixture.h"

namespace {

// Puts items on one small floor and takes them off again, then checks that the records which must
// agree still do: the floor's and the rooms' item lists, the grid cells, each item's alpha and the
// count of pending removals. Definitions are made first, items are added from them, and the ids
// that come back are looked up in item_array, where null means the item is gone. Items are named
// by id but lists are addressed by position, counted from 1 with 0 for not found, so the two must
// not be mixed up.
class FloorItemsTest : public ItemTablesTest {
protected:
    void SetUp() override {
        ItemTablesTest::SetUp();
        floor = plain_floor(12, 10);
        // The table blocks a 2 x 2 square and can carry things, while the vase covers one cell and
        // blocks none. Their prices, 100 and 10, differ so that a sale total shows which of them
        // were counted.
        table = define({13, 40, 'G', ITEM_FLAG_SURFACE | ITEM_FLAG_SETS_CELLS | ITEM_FLAG_USABLE, 2, 2, 100});
        vase = define({13, 41, 'O', 0, 1, 1, 10});
    }

    // A removed id looks up to null, so each comparison adds 1 for a living item and 0 for a
    // removed one.
    i32 count_alive(std::initializer_list<i32> ids) {
        i32 n = 0;
        for (i32 id : ids) n += item_array.get(id) != nullptr;
        return n;
    }

    Floor* floor = nullptr;
    i16 table = 0, vase = 0;
};

TEST_F(FloorItemsTest, ItemsJoinTheRoomTheyStandInOrTheLooseList) {
    const i16 room = floor->add_room(2, 1, 1, 6, 6);
    // The room spans 1 to 6 both ways, so the table at (2, 2) covers cells 2 to 3 inside it, and
    // the one at x = 8 lies clear of it.
    const i32 inside = floor->add_item(table, 0, 2, 2, false, true);
    const i32 outside = floor->add_item(table, 0, 8, 2, false, true);
    EXPECT_EQ(item_array.get(inside)->room, room);
    EXPECT_EQ(item_array.get(inside)->floor, floor->id);
    EXPECT_EQ(id_list_find(room_array.get(room)->items, inside), 1);
    EXPECT_EQ(id_list_find(floor->loose_items, inside), 0);
    EXPECT_EQ(item_array.get(outside)->room, 0);
    EXPECT_EQ(id_list_find(floor->loose_items, outside), 1);
    EXPECT_EQ(floor->all_items.count, 2);

    // A wall item stands in the room whose inside its front cell is on,
    // even when its own cell is the room's wall.
    const i16 shelf = define({13, 42, 'W', 0, 1, 1});
    // Row 6 is the room's bottom wall. Facing direction 0 the shelf looks into the room, and
    // direction 4 is the opposite way.
    const i32 on_wall = floor->add_item(shelf, 0, 3, 6, false, true);
    EXPECT_EQ(item_array.get(on_wall)->room, room);
    // Turned away from the room, the front cell is outside it.
    const i32 outer = floor->add_item(shelf, 4, 3, 6, false, true);
    EXPECT_EQ(item_array.get(outer)->room, 0);
}

TEST_F(FloorItemsTest, OnlyItemsThatSetCellsChangeTheGrid) {
    const std::string before = picture(floor);
    const i16 rug = define({13, 43, 'G', 0, 3, 2});
    const i32 rug_id = floor->add_item(rug, 0, 2, 2, false, true);
    EXPECT_EQ(picture(floor), before);
    const i32 table_id = floor->add_item(table, 2, 6, 3, false, true);
    // The 2 x 2 table at (6, 3) covers (6, 3) to (7, 4), so these two checks are its opposite
    // corners.
    EXPECT_EQ(floor->cell(6, 3)->type, Floor::BLOCKED_ITEM);
    EXPECT_EQ(floor->cell(7, 4)->type, Floor::BLOCKED_ITEM);
    floor->remove_item_by_id(table_id, false, true);
    floor->remove_item_by_id(rug_id, false, true);
    EXPECT_EQ(picture(floor), before);
    EXPECT_EQ(floor->all_items.count, 0);
    EXPECT_EQ(floor->loose_items.count, 0);
    EXPECT_EQ(floor->remove_item_by_id(rug_id, true, true), 0.0f);  // no longer on the floor
}

TEST_F(FloorItemsTest, NewItemsFadeInWhereThePlayerSeesThem) {
    const i16 lobby = define({ITEM_CLASS_LOBBY_DOOR, 90, 'G', 0, 2, 1});
    struct Case {
        bool shown, no_fade;
        i16 info;
        u8 alpha;
    } cases[] = {
        {false, false, table, 255}, {true, false, table, 1},   {true, true, table, 255},
        {false, false, lobby, 1},   {false, true, lobby, 255},
    };
    for (const Case& c : cases) {
        // A floor id of 0 stands for the player watching no floor.
        city_view.floor_id = c.shown ? i16(floor->id) : 0;
        // A fading item starts at alpha 1 and one without a fade at 255. The lobby door fades in
        // even on a floor nobody watches, but the no-fade argument wins over both reasons.
        const i32 id = floor->add_item(c.info, 0, 4, 4, false, c.no_fade);
        EXPECT_EQ(item_array.get(id)->alpha, c.alpha) << c.shown << c.no_fade << c.info;
        floor->remove_item_by_id(id, false, true);
    }
}

TEST_F(FloorItemsTest, ADoorNeedsARoomBesideIt) {
    const i16 door =
        define({ITEM_CLASS_DOOR, ITEM_TYPE_DOOR_FRAME, 'G', ITEM_FLAG_SETS_CELLS | ITEM_FLAG_PLACEABLE, 2, 1});
    // With no room yet there is no wall to take the door, so the add is refused and gives id 0
    // instead of an item.
    EXPECT_EQ(floor->add_item(door, 0, 3, 5, false, true), 0);
    const i16 room = floor->add_room(2, 1, 1, 6, 5);
    const i32 id = floor->add_item(door, 0, 3, 5, false, true);
    ASSERT_NE(id, 0);
    EXPECT_EQ(item_array.get(id)->room, room);
    EXPECT_EQ(floor->cell(3, 5)->type, Floor::DOOR_FRAME);
    EXPECT_EQ(floor->cell(4, 5)->type, Floor::DOOR_FRAME);
    floor->remove_item_by_id(id, false, true);
    // The cell must turn back into wall, not open floor, or taking out a door would leave a hole
    // in the room.
    EXPECT_EQ(floor->cell(3, 5)->type, Floor::WALL_CAN_SHARE);
}

TEST_F(FloorItemsTest, RemovalOnTheShownFloorMarksTheSurfaceAndWhatStandsOnIt) {
    city_view.floor_id = i16(floor->id);
    const i32 table_id = floor->add_item(table, 0, 3, 3, false, true);
    const i32 vase_id = floor->add_item(vase, 0, 4, 4, false, true);
    const i32 other_id = floor->add_item(vase, 0, 8, 8, false, true);
    // The last argument false lets the removal be deferred. As the floor is being watched, the
    // table and the vase at (4, 4) on it are only marked, while the vase at (8, 8) is off the
    // table and stays unmarked.
    floor->remove_item_by_id(table_id, true, false);
    EXPECT_TRUE(item_array.get(table_id)->is_removing());
    EXPECT_TRUE(item_array.get(vase_id)->is_removing());
    EXPECT_FALSE(item_array.get(other_id)->is_removing());
    EXPECT_EQ(item_array.get(table_id)->alpha, Item::kAlphaRemoving);
    EXPECT_EQ(floor->pending_removals, 2);
    // Marked items stay in the floor's lists until they are really removed, so all three still
    // count.
    EXPECT_EQ(floor->all_items.count, 3);
    // Marking a marked item again counts nothing.
    floor->mark_item_removal(item_array.get(vase_id));
    floor->remove_item_by_id(table_id, true, false);
    EXPECT_EQ(floor->pending_removals, 2);

    // Faded out, the view removes the table: the vase goes with it.
    item_array.get(table_id)->alpha = 0;
    // The same deferring call now removes for real, because the alpha has reached 0. Both pending
    // removals are settled with it, which brings the count from 2 back to 0.
    floor->remove_item_by_id(table_id, false, false);
    EXPECT_EQ(count_alive({table_id, vase_id, other_id}), 1);
    EXPECT_EQ(floor->all_items.count, 1);
    EXPECT_EQ(floor->loose_items.count, 1);
    EXPECT_EQ(floor->pending_removals, 0);
}

// The table covers (3, 3) to (4, 4), so the vases at (4, 4) and (3, 3) stand on it and the one at
// (6, 6) does not.
TEST_F(FloorItemsTest, ASurfaceRemovedAtOnceTakesWhatStandsOnItWithIt) {
    // Through each of the floor's removals, in a room and outside: nothing
    // is left standing on nothing.
    struct Case {
        bool in_room, by_list;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "in room " << c.in_room << " by list " << c.by_list);
        const i16 room = c.in_room ? floor->add_room(2, 1, 1, 8, 8) : 0;
        const i32 table_id = floor->add_item(table, 0, 3, 3, false, true);
        const i32 vase_id = floor->add_item(vase, 0, 4, 4, false, true);
        const i32 marked_id = floor->add_item(vase, 0, 3, 3, false, true);
        const i32 beside_id = floor->add_item(vase, 0, 6, 6, false, true);
        // This leaves one removal pending before the table goes. Taking the marked vase along must
        // also lower that count, which is why it is checked for 0 below.
        floor->mark_item_removal(item_array.get(marked_id));
        // Sold together, the vase still standing counts; the one already
        // marked was sold when it was marked.
        EXPECT_EQ(item_sale_value(*floor, *item_array.get(table_id)), 110.0f);
        if (c.by_list) {
            // The removal takes a position, so it has to be looked up in the same list the call
            // will use: the room's own when a room is given, the loose one when it is 0.
            const DynArray& list = room ? room_array.get(room)->items : floor->loose_items;
            floor->remove_loose_item(id_list_find(list, table_id), room, true, true);
        } else {
            floor->remove_item_by_id(table_id, true, true);
        }
        EXPECT_EQ(count_alive({table_id, vase_id, marked_id}), 0);
        EXPECT_NE(item_array.get(beside_id), nullptr);
        EXPECT_EQ(floor->all_items.count, 1);
        EXPECT_EQ(floor->pending_removals, 0);
        EXPECT_EQ(floor->cell(3, 3)->type, Floor::OPEN);
        if (room) {
            EXPECT_EQ(room_array.get(room)->items.count, 1);
        }
        // Clears the floor for the next case, which puts its items on the same cells and expects
        // the same counts.
        floor->remove_item_by_id(beside_id, false, true);
        if (room) floor->remove_room(1);
    }
}

TEST_F(FloorItemsTest, RemovingARoomRemovesItsItems) {
    const i16 room = floor->add_room(2, 1, 1, 8, 8);
    const i32 table_id = floor->add_item(table, 0, 3, 3, false, true);
    // The vase stands on the table, so the room loses an item that another of its items would take
    // along anyway. Both must go exactly once, leaving a floor count of 1 for the loose table.
    const i32 vase_id = floor->add_item(vase, 0, 3, 3, false, true);
    const i32 loose_id = floor->add_item(table, 0, 9, 2, false, true);
    floor->remove_room(id_list_find(floor->rooms, room));
    EXPECT_EQ(count_alive({table_id, vase_id}), 0);
    EXPECT_NE(item_array.get(loose_id), nullptr);
    EXPECT_EQ(floor->all_items.count, 1);
    EXPECT_EQ(floor->cell(3, 3)->type, Floor::OPEN);
}

// An item's range is its model's lowest and highest point raised by a base height. That base is
// its mount height, or the top height of the surface under it: the table gives 0 + 2 to 20 + 2,
// and the vase on it 30 to 50, without the table's mount height added.
TEST_F(FloorItemsTest, ItemsStandOnTheirMountOrOnTheItemUnderThem) {
    const i16 shelf = define({13, 42, 'W', 0, 1, 1});
    for (i16 info : {table, vase, shelf}) {
        ItemInfo* def = item_res.get_info(info);
        def->height_range_known = 1;
        def->lowest = 0;
        def->highest = 20;
    }
    item_res.get_info(table)->top_height = 30;
    item_res.get_info(table)->mount_height = 2;
    item_res.get_info(shelf)->mount_height = 50;
    const i32 table_id = floor->add_item(table, 0, 3, 3, false, true);
    const i32 on_table = floor->add_item(vase, 0, 4, 4, false, true);
    const i32 on_floor = floor->add_item(vase, 0, 8, 8, false, true);
    const i32 shelf_id = floor->add_item(shelf, 0, 9, 1, false, true);
    struct Case {
        i32 id;
        float low, high;
    } cases[] = {{table_id, 2, 22}, {on_table, 30, 50}, {on_floor, 0, 20}, {shelf_id, 50, 70}};
    for (const Case& c : cases) {
        // Starting at -1, which no case expects, shows up a call that leaves the outputs
        // unwritten.
        float low = -1, high = -1;
        item_array.get(c.id)->get_height_range(&low, &high);
        EXPECT_EQ(low, c.low) << c.id;
        EXPECT_EQ(high, c.high) << c.id;
    }
}

TEST_F(FloorItemsTest, WallItemsTellWhichRoomsTheirWallBelongsTo) {
    // Two rooms side by side sharing column 5, and a room without walls
    // over the far right, which no wall belongs to.
    const i16 left = floor->add_room(2, 1, 1, 5, 5);
    const i16 right = floor->add_room(3, 5, 1, 9, 5);
    floor->add_room(Room::kWithoutWalls, 9, 1, 11, 8);
    const i16 shelf = define({13, 42, 'W', 0, 1, 2});
    const i16 door = define({ITEM_CLASS_DOOR, ITEM_TYPE_DOOR_FRAME, 'G', ITEM_FLAG_SETS_CELLS, 1, 1});
    // The expected values read: 0 for no room's wall, 1 for a wall of another room only, 2 for one
    // shared with another room, 3 for one belonging to this room alone.
    struct Case {
        i16 room;
        i32 direction, x, y;
        i32 sides;
    } cases[] = {
        {left, 0, 5, 2, 2},   // on the shared wall
        {left, 0, 1, 2, 3},   // on its own outer wall
        {right, 0, 1, 2, 1},  // another room's wall
        {right, 0, 9, 2, 3},  // the room without walls does not count
        {left, 0, 2, 5, 0},   // reaching below every room
    };
    for (const Case& c : cases) {
        Item tmpl;
        // The template is set up but never added to the floor, so the answer comes from its
        // definition and rectangle. The shelf is two cells deep: at (2, 5) it reaches row 6, past
        // the rooms' last row 5, and so gets 0.
        tmpl.setup(shelf, c.direction, c.x, c.y);
        EXPECT_EQ(room_array.get(c.room)->wall_item_sides(&tmpl), c.sides) << c.x << "," << c.y;
    }
    Item plain;
    plain.setup(table, 0, 5, 2);
    // A 'G' item is no wall item and gets 0, even though it starts on the shared column.
    EXPECT_EQ(room_array.get(left)->wall_item_sides(&plain), 0);

    // The room's doors, the last first (set into its walls directly: the
    // player's door rules are not what this is about).
    const i32 first = floor->add_room_item(left, door, 0, 3, 5);
    const i32 second = floor->add_room_item(left, door, 2, 1, 3);
    DynArray doors;
    doors.init(i32(sizeof(i32)), 4, 0);
    EXPECT_EQ(room_array.get(left)->collect_doors(doors), 2);
    EXPECT_EQ(id_list_at(doors, 1), second);
    EXPECT_EQ(id_list_at(doors, 2), first);
    // The class search agrees with the door list in finding the door added last, and gives 0 for a
    // room that has none.
    EXPECT_EQ(room_array.get(left)->find_item_of_class(ITEM_CLASS_DOOR), second);
    EXPECT_EQ(room_array.get(right)->find_item_of_class(ITEM_CLASS_DOOR), 0);
}

TEST_F(FloorItemsTest, UsableItemsAreFoundWhereTheirRectangleStarts) {
    floor->add_room(2, 1, 1, 6, 6);
    const i32 inside = floor->add_item(table, 0, 2, 2, false, true);
    const i32 outside = floor->add_item(table, 0, 8, 2, false, true);
    floor->add_item(vase, 0, 8, 6, false, true);  // not usable
    ItemPlacement where;
    // A definition of 0 accepts any usable item, while a given one must match: asking for the vase
    // at (8, 2) fails although a usable table starts there. Both items in a room and loose ones
    // are found.
    ASSERT_TRUE(floor->find_usable_item(2, 2, 0, &where));
    EXPECT_EQ(where.item->id, inside);
    ASSERT_TRUE(floor->find_usable_item(8, 2, table, &where));
    EXPECT_EQ(where.item->id, outside);
    EXPECT_FALSE(floor->find_usable_item(3, 3, 0, &where));  // covered, but not its first cell
    EXPECT_FALSE(floor->find_usable_item(8, 2, vase, &where));
    EXPECT_FALSE(floor->find_usable_item(8, 6, 0, &where));
}

}  // namespace
