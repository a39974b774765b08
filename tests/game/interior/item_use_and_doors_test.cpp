// Where units stand to use items, and the doors, lifts and desks: the lobby
// door's cycle, the restroom door's count, the desk's one guest slot.
#include <gtest/gtest.h>

#include "engine/app/sys.h"
#include "engine/base/file.h"
#include "game/city/walker_array.h"
#include "game/interior/item_doors.h"
#include "game/interior/item_use.h"
#include "tests/game/interior/item_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class ItemUseTest : public ItemTablesTest {
protected:
    // A usable 1 x 1 item whose four points lie in front (+y), behind,
    // right and left of it at direction 0, each facing `facing`.
    static i16 define_usable(i16 item_class, i16 type, u8 facing = 0) {
        const i16 info = define({item_class, type, 'G', ITEM_FLAG_USABLE, 1, 1});
        ItemInfo* def = item_res.get_info(info);
        const i16 xs[4] = {0, 0, 1, -1}, ys[4] = {1, -1, 0, 0};
        for (i32 p = 0; p < 4; ++p) {
            def->use_x[p] = xs[p];
            def->use_y[p] = ys[p];
            def->use_dir[p] = facing;
        }
        return info;
    }

    static ItemPlacement placed(i32 item_id) {
        ItemPlacement p;
        item_array.get(item_id)->get_placement(&p);
        return p;
    }
};

TEST_F(ItemUseTest, TheUnitStandsBesideTheSideTheItemFaces) {
    // One cell in front of a 1 x 1 item at (10, 10): the 2 x 2 unit block
    // touches the item on the side its direction turns the front to.
    Floor* floor = plain_floor(20, 20);
    const i16 info = define_usable(13, 50, 2);
    struct Case {
        i32 direction, x, y, facing;
    } cases[] = {{0, 10, 11, 2}, {2, 8, 10, 4}, {4, 9, 8, 6}, {6, 11, 9, 0}};
    for (const Case& c : cases) {
        const ItemPlacement p = placed(floor->add_item(info, c.direction, 10, 10, false, true));
        i32 x = 0, y = 0, facing = 0;
        ASSERT_EQ(p.get_use_position(1, 2, 2, &x, &y, &facing, 0, 0), 1);
        EXPECT_EQ(x, c.x) << c.direction;
        EXPECT_EQ(y, c.y) << c.direction;
        EXPECT_EQ(facing, c.facing) << c.direction;
    }
}

TEST_F(ItemUseTest, MirroredApproachesNeedTheirSideFlags) {
    Floor* floor = plain_floor(20, 20);
    const i16 info = define_usable(13, 50, 2);
    ItemInfo* def = item_res.get_info(info);
    const ItemPlacement p = placed(floor->add_item(info, 0, 10, 10, false, true));
    i32 x, y, facing;
    struct Case {
        u8 side2, side3;
        i32 kind, result;
    } cases[] = {
        {0, 0, 1, 1}, {0, 0, 2, 0}, {1, 0, 2, 1}, {0, 0, 3, 0}, {0, 1, 3, 1},
        {1, 0, 4, 0}, {0, 1, 4, 0}, {1, 1, 4, 1}, {1, 1, 5, 0},
    };
    for (const Case& c : cases) {
        def->side2_use = c.side2;
        def->side3_use = c.side3;
        EXPECT_EQ(p.get_use_position(c.kind, 2, 2, &x, &y, &facing, 0, 0), c.result)
            << "kind " << c.kind << " flags " << int(c.side2) << int(c.side3);
    }
    // Mirrored left to right, a use direction of 2 faces the other way.
    def->side2_use = 1;
    ASSERT_EQ(p.get_use_position(2, 2, 2, &x, &y, &facing, 0, 0), 1);
    EXPECT_EQ(facing, 6);

    // Without the usable flag there is no use position at all.
    item_res.get_type(50)->flags = 0;
    for (i32 kind = 1; kind <= 4; ++kind)
        for (i32 point = 0; point < 4; ++point) EXPECT_EQ(p.get_use_position(kind, 2, 2, &x, &y, &facing, 0, point), 0);
}

TEST_F(ItemUseTest, ChairsServeFromTheTableSideOrTheOtherWhenItIsTaken) {
    Floor* floor = plain_floor(12, 10);
    const ItemPlacement chair = placed(floor->add_item(define_usable(ITEM_CLASS_CHAIR, 9), 0, 5, 5, false, true));
    i32 x, y, facing;
    ASSERT_EQ(chair.find_use_position(1, &x, &y, &facing, ORDER_SIT_FRONT, 0, 3), 1);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    ASSERT_EQ(chair.find_use_position(1, &x, &y, &facing, ORDER_TAKE_ORDER, 0, 0), 1);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 5);
    floor->cell(7, 6)->type = Floor::BLOCKED_ITEM;
    ASSERT_EQ(chair.find_use_position(1, &x, &y, &facing, ORDER_TAKE_ORDER, 0, 0), 1);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 5);
    // A unit standing there still counts as open.
    floor->cell(7, 6)->type = Floor::BLOCKED_UNIT;
    ASSERT_EQ(chair.find_use_position(1, &x, &y, &facing, ORDER_SERVE_FOOD, 0, 0), 1);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(chair.find_use_position(1, &x, &y, &facing, ORDER_MOVE, 0, 0), 0);
}

TEST_F(ItemUseTest, StairsTakeTheirPointFromTheDirectionOfTheOrder) {
    Floor* floor = plain_floor(12, 10);
    const ItemPlacement stair = placed(floor->add_item(define_usable(ITEM_CLASS_STAIR, 120), 0, 5, 5, false, true));
    i32 x, y, facing;
    ASSERT_EQ(stair.find_use_position(3, &x, &y, &facing, ORDER_USE_STAIR_UP, 0, 0), 1);
    EXPECT_EQ(x, 6);  // point 2
    ASSERT_EQ(stair.find_use_position(3, &x, &y, &facing, ORDER_USE_STAIR_DOWN_SPECIAL, 0, 3), 1);
    EXPECT_EQ(y, 6);  // point 0
    EXPECT_EQ(stair.find_use_position(1, &x, &y, &facing, ORDER_SIT_FRONT, 0, 0), 0);
}

TEST_F(ItemUseTest, ADoorIsPassedFromTheSideOfTheUnitsRoom) {
    Floor* floor = plain_floor(12, 14);
    const i16 room = floor->add_room(2, 1, 1, 8, 6);
    const i16 door = define_usable(ITEM_CLASS_DOOR, ITEM_TYPE_DOOR_FRAME);
    // Set into the room's wall as the room's own, without the player's
    // placement rules (its use points lie in the wall).
    const i32 id = floor->add_room_item(room, door, 0, 4, 6);
    ASSERT_NE(id, 0);
    const ItemPlacement p = placed(id);
    // A unit outside every room is sent to point 0, outside the room.
    i32 x, y, facing;
    ASSERT_EQ(p.find_use_position(1, &x, &y, &facing, 0, 0, 0), 1);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 7);
    // With a room behind the door too, neither outer point is outside rooms.
    floor->add_room(2, 1, 6, 8, 12);
    EXPECT_EQ(p.find_use_position(1, &x, &y, &facing, 0, 0, 0), 0);
}

TEST_F(ItemUseTest, WaitingSpotsKeepClearOfWhereUsersStand) {
    // A usable counter at (5, 3) is used from (5, 4)-(6, 5) in front of it.
    Floor* floor = plain_floor(14, 10);
    const i16 counter = define_usable(13, 50);
    ItemInfo* def = item_res.get_info(counter);
    for (i32 p = 1; p < 4; ++p) def->use_x[p] = def->use_y[p] = 0;  // only the front point
    floor->add_item(counter, 0, 5, 3, false, true);
    EXPECT_FALSE(floor->spot_is_free(6, 5, 7, 6));
    EXPECT_FALSE(floor->spot_is_free(4, 4, 5, 5));
    EXPECT_TRUE(floor->spot_is_free(8, 5, 9, 6));
    // A stair is passed through, not waited at: its points keep nothing clear.
    floor->add_item(define_usable(ITEM_CLASS_STAIR, 120), 0, 10, 3, false, true);
    EXPECT_TRUE(floor->spot_is_free(10, 4, 11, 5));
    // Inside a room the room's items count, whatever their class.
    const i16 room = floor->add_room(2, 1, 1, 12, 8);
    EXPECT_TRUE(room_array.get(room)->spot_is_free(8, 5, 9, 6));
    floor->add_item(define_usable(ITEM_CLASS_STAIR, 121), 0, 8, 3, false, true);
    EXPECT_FALSE(room_array.get(room)->spot_is_free(8, 5, 9, 6));
}

using DoorTest = ItemTablesTest;

TEST_F(DoorTest, ALobbyDoorCyclesWithItsWalkers) {
    Item tmpl;
    tmpl.setup(define({ITEM_CLASS_LOBBY_DOOR, 90, 'G', 0, 2, 1}), 0, 4, 4);
    ItemLobbyDoor* door = item_array.get(item_array.add(tmpl))->as_lobby_door();
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->state, ItemLobbyDoor::CLOSED);
    EXPECT_EQ(door->close(), 0);
    door->process();
    EXPECT_EQ(door->state, ItemLobbyDoor::CLOSED);

    // Without an actor its animations last nothing: each step moves on.
    const i32 walker = 12;
    door->walkers.append(&walker);
    sys.last_tick_time = 5000;
    door->process();
    EXPECT_EQ(door->state, ItemLobbyDoor::OPENING);
    EXPECT_EQ(door->state_time, 5000u);  // the tick's time stamp
    EXPECT_EQ(door->open(), 0);
    // The walker passing before it is open does not stop the opening.
    door->walkers.clear(false);
    door->process();
    EXPECT_EQ(door->state, ItemLobbyDoor::OPEN);
    door->process();
    EXPECT_EQ(door->state, ItemLobbyDoor::CLOSING);
    door->process();
    EXPECT_EQ(door->state, ItemLobbyDoor::CLOSED);

    // Open with a walker in it, it stays open.
    door->walkers.append(&walker);
    door->process();
    door->process();
    door->process();
    EXPECT_EQ(door->state, ItemLobbyDoor::OPEN);
    EXPECT_EQ(door->get_walker(2), nullptr);
    // An entry names its walker in the walker array; one gone names none.
    EXPECT_EQ(door->get_walker(1), nullptr);
    const i32 real = walker_array.add(0);
    door->walkers.append(&real);
    ASSERT_NE(walker_array.get(real), nullptr);
    EXPECT_EQ(door->get_walker(2), walker_array.get(real));
    walker_array.remove(real);
    EXPECT_EQ(door->get_walker(2), nullptr);
    sys.last_tick_time = 0;
}

TEST_F(DoorTest, ALobbyDoorKeepsItsStateAndWalkersInASave) {
    TempDir dir;
    const std::string path = dir.file("DOOR.SAV");
    Item tmpl;
    tmpl.setup(define({ITEM_CLASS_LOBBY_DOOR, 90, 'G', 0, 2, 1}), 0, 4, 4);
    ItemLobbyDoor* door = item_array.get(item_array.add(tmpl))->as_lobby_door();
    const i32 walkers[] = {5, 9};
    for (i32 w : walkers) door->walkers.append(&w);
    door->state = ItemLobbyDoor::OPEN;
    // Open for 5000 ms of the tick clock at the save.
    sys.last_tick_time = 200000;
    door->state_time = 195000;
    {
        File file;
        file.create(path.c_str(), true, false);
        ASSERT_EQ(door->save(file), 1);
        file.close();
    }
    // Loaded into a run whose tick clock stands elsewhere, it has been open
    // as long.
    sys.last_tick_time = 9000;
    ItemLobbyDoor copy;
    File file;
    file.open(path.c_str(), true, false);
    ASSERT_EQ(copy.load(file), 1);
    file.close();
    sys.last_tick_time = 0;
    EXPECT_EQ(copy.state, ItemLobbyDoor::OPEN);
    EXPECT_EQ(copy.state_time, 4000u);
    ASSERT_EQ(copy.walkers.count, 2);
    EXPECT_EQ(*static_cast<i32*>(copy.walkers.get(2)), 9);

    // Deleting the door empties its walker list first.
    const i32 id = door->id;
    door->on_delete();
    EXPECT_EQ(door->walkers.count, 0);
    item_array.del(id);
}

// A closed door without an actor (a computer company's restaurant's, or one
// of a city not on show) is saved as just closed: a game saved, loaded and
// saved again later on the tick clock holds the same bytes. An open one
// keeps its age.
TEST_F(DoorTest, AClosedDoorWithoutAnActorSavesTheSameBytesAfterALoad) {
    TempDir dir;
    Item tmpl;
    tmpl.setup(define({ITEM_CLASS_LOBBY_DOOR, 90, 'G', 0, 2, 1}), 0, 4, 4);
    ItemLobbyDoor* door = item_array.get(item_array.add(tmpl))->as_lobby_door();
    ASSERT_EQ(door->get_actor(), nullptr);
    auto save = [&](ItemLobbyDoor& d, const char* name) {
        File file;
        file.create(dir.file(name).c_str(), true, false);
        EXPECT_EQ(d.save(file), 1);
        file.close();
        return TempDir::read(dir.file(name));
    };
    for (const u8 state : {u8(ItemLobbyDoor::CLOSED), u8(ItemLobbyDoor::OPEN)}) {
        SCOPED_TRACE(i32(state));
        door->state = state;
        sys.last_tick_time = 200000;
        door->state_time = 195000;
        const std::string first = save(*door, "FIRST.SAV");
        // Loaded into another run's tick clock, saved again 190 ms on.
        sys.last_tick_time = 9000;
        ItemLobbyDoor copy;
        File file;
        file.open(dir.file("FIRST.SAV").c_str(), true, false);
        ASSERT_EQ(copy.load(file), 1);
        file.close();
        EXPECT_EQ(copy.state_time, state == ItemLobbyDoor::CLOSED ? 9000u : 4000u);
        sys.last_tick_time += 190;
        EXPECT_EQ(save(copy, "AGAIN.SAV") == first, state == ItemLobbyDoor::CLOSED);
    }
    sys.last_tick_time = 0;
    item_array.del(door->id);
}

TEST_F(DoorTest, TheStripInFrontOfALobbyDoorFollowsItsDirection) {
    Item tmpl;
    const i16 info = define({ITEM_CLASS_LOBBY_DOOR, 90, 'G', 0, 2, 1});
    for (i32 d : {0, 2, 4, 6}) {
        tmpl.setup(info, d, 20, 20);
        ItemLobbyDoor* door = item_array.get(item_array.add(tmpl))->as_lobby_door();
        for (i32 i = 0; i < 50; ++i) {
            i32 x = 0, y = 0;
            door->random_outside_cell(&x, &y);
            const bool beside_x = x >= door->x1 && x <= door->x2;
            const bool beside_y = y >= door->y1 && y <= door->y2;
            switch (d) {
            case 0: EXPECT_TRUE(beside_x && y < door->y1 && y >= door->y1 - 8); break;
            case 2: EXPECT_TRUE(beside_y && x > door->x2 && x <= door->x2 + 8); break;
            case 4: EXPECT_TRUE(beside_x && y > door->y2 && y <= door->y2 + 8); break;
            default: EXPECT_TRUE(beside_y && x < door->x1 && x >= door->x1 - 8); break;
            }
        }
    }
}

TEST_F(DoorTest, RestroomDoorsAreBusyWhileSomeoneIsBehindThem) {
    Item tmpl;
    tmpl.setup(define({ITEM_CLASS_DOOR, ITEM_TYPE_RESTROOM_DOOR_2, 'G', 0, 2, 1}), 0, 4, 4);
    ItemRestroomDoor* door = item_array.get(item_array.add(tmpl))->as_restroom_door();
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(door->is_in_use(-1));
    EXPECT_EQ(door->enter(), 1);
    EXPECT_EQ(door->enter(), 2);
    door->leave();
    EXPECT_TRUE(door->is_in_use(-1));
    door->clear_stale_users();
    EXPECT_EQ(door->occupants, 0);
    EXPECT_FALSE(door->is_in_use(0));
}

TEST_F(DoorTest, AReceptionDeskOffersItsFirstSlotOnly) {
    Item tmpl;
    tmpl.setup(define({ITEM_CLASS_RECEPT, 100, 'G', 0, 2, 1, 0, 3}), 0, 4, 4);
    ItemRecept* desk = item_array.get(item_array.add(tmpl))->as_recept();
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->pick_free_slot(), 0);
    desk->assign_user(31, 0);
    EXPECT_EQ(desk->get_user(0), 31);
    EXPECT_EQ(desk->pick_free_slot(), -1);  // the other slots are not the guests'
    desk->release_user(31);
    desk->flags |= Item::FLAG_REMOVING;
    EXPECT_EQ(desk->pick_free_slot(), -1);
    EXPECT_EQ(desk->get_user(5), 0);
}

}  // namespace
