// The placement rules that depend on the restaurant: the cash of the
// player's company, food lifts through every storey, one kitchen and one
// counter room a restaurant, and the entrance kept clear.
#include <gtest/gtest.h>

#include <string>

#include "game/business/group_base.h"
#include "game/interior/item.h"
#include "game/interior/room.h"
#include "game/res/item_res.h"
#include "tests/game/business/firm_fixture.h"
#include "tests/support/inter_texts.h"
#include "tests/support/temp_dir.h"

namespace {

// Asks a restaurant's floors whether an item or a room may go somewhere and compares the recorded
// refusal text with the expected one. SetUp() builds an item table of kTypes entries in memory,
// loads the texts, turns the recording of refusals on and writes the floor files; define() fills
// one type and returns the id that can_place_item() takes. A test sets the view's mode or floor
// where the rule depends on it, makes the call and takes the text with verdict(). Mode, floor and
// recording live in the shared city_view, so TearDown() puts them back.
constexpr i32 kTypes = 120;

class FirmPlacementTest : public FirmFixture {
protected:
    void SetUp() override {
        FirmFixture::SetUp();
        item_res.types = static_cast<ItemType*>(MEM_ALLOC_ZERO(i32(sizeof(ItemType)) * kTypes));
        item_res.type_count = kTypes;
        for (i32 i = 0; i < kTypes; ++i) {
            item_res.types[i].index = i16(i + 1);
            for (i16& room : item_res.types[i].rooms) room = ITEM_ROOM_ANY;
        }
        item_array.init();
        load_inter_texts(texts);
        city_view.place_error_recording = 1;
        // A player's firm of one storey reads the O file; one of more storeys, and the computer
        // company's, read the plain one.
        write_flr("", {marked_storey(0, true), marked_storey(0, false)});
        write_flr("O", {marked_storey(0, true)});
        stool = define(ITEM_CLASS_CHAIR, 30, 150);
        lift_ground = define(ITEM_CLASS_FOOD_LIFT, ITEM_TYPE_FOOD_LIFT_GROUND, 0);
        lift_upper = define(ITEM_CLASS_FOOD_LIFT, ITEM_TYPE_FOOD_LIFT_UPPER, 0);
    }
    // The base teardown removes firms and floors first; the rooms, items and item definitions they
    // refer to go after it.
    void TearDown() override {
        city_view.place_error_recording = 0;
        city_view.clear_place_error();
        city_view.mode = CITY_MODE_SELECT;
        city_view.floor_id = 0;
        unload_inter_texts();
        FirmFixture::TearDown();
        room_array.deinit();
        item_array.clear();
        item_res.deinit();
    }

    // Fills entry type - 1 of the table, so type must lie in 1 to kTypes, and adds a definition of
    // 1 x 1 cell to it.
    static i16 define(i16 item_class, i16 type, float price) {
        ItemType& t = item_res.types[type - 1];
        t.item_class = item_class;
        t.placement = 'G';
        t.flags = ITEM_FLAG_PLACEABLE;
        const i16 info = item_res.add_info(item_class, type, "ITEM", 1, 1, nullptr);
        ItemInfo* def = item_res.get_info(info);
        def->layout_tried = 1;
        def->height_range_known = 1;
        def->price = price;
        return info;
    }
    // Copies the text before clearing the record; a second call does not see the same refusal
    // again.
    static std::string verdict() {
        const std::string text = city_view.place_error_text.c_str();
        city_view.clear_place_error();
        return text;
    }

    TempDir texts;
    i16 stool = 0, lift_ground = 0, lift_upper = 0;
};

TEST_F(FirmPlacementTest, ThePlayerPaysWhatHisCompanyCanAfford) {
    Firm* mine = add_firm(kPlayer, 1, 1);
    Firm* rival = add_firm(kComputer, 1, 1, 2048, 1024);
    ASSERT_TRUE(mine && rival);
    GroupBase* company = mine->get_group();
    // add_cash() takes a difference: 100 less the present cash leaves exactly 100, below the
    // stool's 150.
    company->add_cash(100 - company->get_cash());
    rival->get_group()->add_cash(-rival->get_group()->get_cash());
    struct Case {
        const char* what;
        Firm* firm;
        i8 mode;
        std::string text;
    } cases[] = {
        {"furnishing, 100 for 150", mine, CITY_MODE_ADD_ITEM, "COMMON 1"},
        {"placing a set, 100 for 150", mine, CITY_MODE_ADD_ITEM_SET, "COMMON 1"},
        {"moving costs nothing", mine, CITY_MODE_MOVE_ITEM, "ITEM 6"},
        {"a computer company is never refused", rival, CITY_MODE_ADD_ITEM, "ITEM 6"},
    };
    for (const Case& c : cases) {
        city_view.mode = c.mode;
        // The result is ignored because the text tells more: COMMON 1 is the cash refusal, ITEM 6
        // what is read once the cash rule lets the item pass.
        c.firm->get_floor(1)->can_place_item(stool, 0, 4, 6);
        EXPECT_EQ(verdict(), c.text) << c.what;
    }
    company->add_cash(50);
    city_view.mode = CITY_MODE_ADD_ITEM;
    EXPECT_TRUE(mine->get_floor(1)->can_place_item(stool, 0, 4, 6)) << "cash equal to the price";
}

TEST_F(FirmPlacementTest, AFoodLiftMustFitOnEveryStorey) {
    Firm* one = add_firm(kPlayer, 1, 1);
    ASSERT_EQ(one->floor_count(), 1);
    // Refused before any cell is looked at: the anchor is outside the grid.
    EXPECT_FALSE(one->get_floor(1)->can_place_item(lift_ground, 0, -5, -5));
    EXPECT_EQ(verdict(), "ITEM 23");

    Firm* two = add_firm(kPlayer, 2, 2, 2048, 1024);
    ASSERT_EQ(two->floor_count(), 2);
    Floor* street = two->get_floor(1);
    Floor* upper = two->get_floor(2);
    // The storey on view decides the wording: a refusal that comes from another storey is wrapped
    // as ITEM 1 with the cause in brackets.
    city_view.floor_id = i16(street->id);
    EXPECT_TRUE(street->can_place_item(lift_ground, 0, 6, 6)) << verdict();
    // The upper lift stands 3 left and 1 up of the lower one: block it there.
    upper->cell(3, 5)->type = Floor::BLOCKED_ITEM;
    EXPECT_FALSE(street->can_place_item(lift_ground, 0, 6, 6));
    EXPECT_EQ(verdict(), "ITEM 1 (ITEM 24)");
    // Placed from the upper storey, the lower one is found the other way.
    upper->cell(3, 5)->type = Floor::OPEN;
    EXPECT_TRUE(upper->can_place_item(lift_upper, 0, 3, 5));
    // The way back from (3, 5) is 3 right and 1 down, which gives (6, 6).
    street->cell(6, 6)->type = Floor::BLOCKED_ITEM;
    city_view.floor_id = i16(upper->id);
    EXPECT_FALSE(upper->can_place_item(lift_upper, 0, 3, 5));
    EXPECT_EQ(verdict(), "ITEM 1 (ITEM 24)");
    // A refusal on the storey the player looks at reads as it is.
    city_view.floor_id = i16(street->id);
    EXPECT_FALSE(upper->can_place_item(lift_upper, 0, 3, 5));
    EXPECT_EQ(verdict(), "ITEM 24");
}

TEST_F(FirmPlacementTest, ARestaurantHasOneKitchenAndOneCounterRoomOnOneStorey) {
    Firm* firm = add_firm(kPlayer, 2, 2);
    ASSERT_EQ(firm->floor_count(), 2);
    Floor* street = firm->get_floor(1);
    Floor* upper = firm->get_floor(2);
    upper->add_room(Room::kKitchen, 1, 2, 10, 13);
    street->can_place_room(1, 2, 10, 13, Room::kKitchen, Floor::ROOM_EDIT_NEW, 0);
    EXPECT_EQ(verdict(), "ROOM 1 ()");
    // Another kind of room this time: with the kitchen upstairs, a room without walls on the
    // street storey is refused too, with a text of its own.
    street->can_place_room(1, 2, 10, 13, Room::kWithoutWalls, Floor::ROOM_EDIT_NEW, 0);
    EXPECT_EQ(verdict(), "ROOM 24");
}

TEST_F(FirmPlacementTest, TheEntranceIsKeptClearOnTheStreetStorey) {
    Firm* firm = add_firm(kPlayer, 2, 2);
    Floor* street = firm->get_floor(1);
    const i16 lobby = define(ITEM_CLASS_LOBBY_DOOR, 90, 0);
    // define() makes items one cell wide; at two the door covers (5, 1) and (6, 1).
    item_res.get_info(lobby)->width = 2;
    const i32 door = street->add_item(lobby, 0, 5, 1, false, true);
    ASSERT_NE(door, 0);
    firm->lobby_door_id = door;
    struct Case {
        i32 x, y;
        std::string text;
    } cases[] = {{4, 3, "ITEM 19"}, {8, 5, "ITEM 19"}, {2, 3, "ITEM 6"}, {6, 6, "ITEM 6"}, {9, 3, "ITEM 6"}};
    // The last three spots show where the kept area has ended: columns 2 and 9 at its sides, row 6
    // beyond its depth.
    for (const Case& c : cases) {
        street->can_place_item(stool, 0, c.x, c.y);
        EXPECT_EQ(verdict(), c.text) << c.x << ',' << c.y;
    }
    // The storey above has no entrance to keep clear.
    EXPECT_TRUE(firm->get_floor(2)->can_place_item(stool, 0, 4, 3));

    // A door in the west wall, facing 6, keeps the four columns east of it
    // clear over six rows round its middle.
    Item* entrance = item_array.get(door);
    entrance->direction = 6;
    entrance->x1 = entrance->x2 = 1;
    // Door rows 6 and 7 give kept rows 4 to 9, and column 1 gives kept columns 2 to 5: (2, 4) and
    // (5, 9) are opposite corners, the other three spots lie one cell outside.
    entrance->y1 = 6, entrance->y2 = 7;
    struct Side {
        i32 x, y;
        std::string text;
    } sides[] = {{2, 4, "ITEM 19"}, {5, 9, "ITEM 19"}, {6, 6, "ITEM 6"}, {3, 10, "ITEM 6"}, {3, 3, "ITEM 6"}};
    for (const Side& c : sides) {
        street->can_place_item(stool, 0, c.x, c.y);
        EXPECT_EQ(verdict(), c.text) << c.x << ',' << c.y;
    }
}

}  // namespace
