// Dining tables and chairs in the furnished restaurant: what a placed set
// links, the place settings the chairs lay from the firm's tableware, the
// covered-dish rule and the seat geometry the customers and staff ask
// about. The tables for four stand as the sample SET row places them:
// chairs above (facing +y), below (facing -y), left and right of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/misc.h"
#include "game/interior/item_use.h"
#include "tests/game/business/restaurant_fixture.h"
#include "tests/support/heap_allocations.h"

namespace {

class SeatingTest : public RestaurantFixture {
protected:
    // Chairs of a table for four, in the set's order.
    enum Seat { ABOVE = 0, BELOW = 1, LEFT = 2, RIGHT = 3 };

    i16 info_of(const char* name) const { return item_res.find_info_by_name(name); }
    i32 floor_items() const { return floor()->all_items.count; }
};

TEST_F(SeatingTest, TheRestaurantStandsWithItsRoomsTablesAndMenu) {
    ASSERT_NE(firm, nullptr);
    Room* dining = room_array.get(dining_id);
    Room* kitchen = room_array.get(kitchen_id);
    ASSERT_NE(dining, nullptr);
    ASSERT_NE(kitchen, nullptr);
    EXPECT_EQ(i32(dining->room_type), kDiningType);
    EXPECT_EQ(i32(kitchen->room_type), kKitchenType);
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->dish_count(), kDishes);
    for (i32 t = 0; t < kTables; ++t) {
        const ItemSet* set = item_set_array.get(table_sets[t]);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(i32(set->room), dining_id);
        ItemDiningTable* tbl = table(t);
        ASSERT_NE(tbl, nullptr) << "table " << t;
        EXPECT_EQ(tbl->max_chairs(), kChairsPerTable);
        EXPECT_EQ(tbl->count_chairs(), kChairsPerTable) << "the set linked its chairs when placed";
        for (i32 c = 0; c < kChairsPerTable; ++c) {
            ItemDiningChair* seat = chair(t, c);
            ASSERT_NE(seat, nullptr);
            EXPECT_EQ(seat->get_table_id(), tbl->id);
            EXPECT_EQ(seat->table_id, tbl->id);
            // Laid for a French meal: plate, fork and knife on the table
            // cell in front of the chair; the glass comes with the drink.
            for (i16 type : {SEAT_TYPE_PLATE, SEAT_TYPE_FORK, SEAT_TYPE_KNIFE}) {
                Item* laid = seat->get_table_item(type);
                ASSERT_NE(laid, nullptr) << "table " << t << " chair " << c << " type " << type;
                i16 x = 0, y = 0;
                i32 dir = 0;
                ASSERT_TRUE(seat->get_table_spot(type, &x, &y, &dir));
                EXPECT_EQ(std::vector<i32>({laid->x1, laid->y1}), std::vector<i32>({x, y}));
                EXPECT_TRUE(x >= tbl->x1 && x <= tbl->x2 && y >= tbl->y1 && y <= tbl->y2)
                    << "the spot lies on the table";
                EXPECT_EQ(laid->as_seat_item()->chair_id, seat->id);
            }
            EXPECT_EQ(seat->get_table_item(SEAT_TYPE_GLASS), nullptr);
        }
    }
}

TEST_F(SeatingTest, ATableOutsideAnySetHasNoChairsAndASetTableHoldsNoMoreThanItsOwn) {
    const i32 lone_id = floor()->add_item(info_of("DiningTable"), 0, 4, 11, false, true);
    ItemDiningTable* lone = item_array.get(lone_id) ? item_array.get(lone_id)->as_dining_table() : nullptr;
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->max_chairs(), 0);
    EXPECT_EQ(lone->count_chairs(), 0);
    EXPECT_EQ(lone->attach_chair(chair(0, ABOVE)->id), 0);

    ItemDiningTable* first = table(0);
    const i32 before[ItemDiningTable::kChairSlots] = {first->chairs[0], first->chairs[1], first->chairs[2],
                                                      first->chairs[3]};
    EXPECT_EQ(first->attach_chair(chair(0, LEFT)->id), LEFT + 1) << "an attached chair answers its slot";
    EXPECT_TRUE(std::equal(before, before + ItemDiningTable::kChairSlots, first->chairs));
    const i32 extra = floor()->add_item(info_of("DiningChair"), 0, 12, 11, false, true);
    ASSERT_NE(extra, 0);
    EXPECT_EQ(first->attach_chair(extra), 0) << "every slot is taken";
}

TEST_F(SeatingTest, ACoveredDishWaitsUnderItsCoverAndComesWhenTheCoverGoes) {
    ItemDiningChair* seat = chair(0, BELOW);
    const i16 soup = item_res.find_info_by_name("ONIONSP");
    const i16 cover = info_of("DishCover");
    ASSERT_NE(soup, 0);
    ASSERT_NE(cover, 0);
    const i32 items = floor_items();

    ASSERT_NE(seat->add_table_item(cover, false, true), 0);
    EXPECT_EQ(seat->add_table_item(soup, false, true), 0) << "the dish waits";
    EXPECT_EQ(i32(seat->pending_info), soup);
    EXPECT_EQ(seat->get_table_item(SEAT_TYPE_DISH), nullptr);
    // The plate made way for the dish that is to come.
    EXPECT_EQ(seat->get_table_item(SEAT_TYPE_PLATE), nullptr);

    EXPECT_EQ(seat->remove_table_item(SEAT_TYPE_COVER, true), 1);
    Item* dish = seat->get_table_item(SEAT_TYPE_DISH);
    ASSERT_NE(dish, nullptr) << "taking the cover off serves the dish";
    EXPECT_EQ(i32(dish->info), soup);
    ASSERT_NE(dish->as_food(), nullptr);
    EXPECT_EQ(dish->as_food()->chair_id, seat->id);
    EXPECT_EQ(i32(seat->pending_info), 0);
    EXPECT_EQ(floor_items(), items) << "the dish stands where the plate stood";

    // A cover put over a served dish takes it off and keeps it waiting.
    ASSERT_NE(seat->add_table_item(cover, false, true), 0);
    EXPECT_EQ(seat->get_table_item(SEAT_TYPE_DISH), nullptr);
    EXPECT_EQ(i32(seat->pending_info), soup);
}

// On the floor the player watches, what the service takes off a place is
// marked and fades out in the view, which removes it. An item the view made
// no actor for (a game run without drawing, a model that does not load) has
// nothing to fade: the floor's step removes it, so meal after meal served and
// cleared leaves the floor's items as they were. One with an actor still
// waits for the view.
TEST_F(SeatingTest, AServedAndClearedPlaceOnTheShownFloorLeavesTheFloorsItemsAsTheyWere) {
    Floor* shown = floor();
    city_view.floor_id = i16(shown->id);
    ItemDiningChair* seat = chair(0, ABOVE);
    const i16 soup = item_res.find_info_by_name("ONIONSP");
    ASSERT_NE(soup, 0);
    const i32 items = floor_items();
    auto step_floor = [&] {
        for (i32 i = 0; i < items; ++i) shown->step();
    };
    for (i32 meal = 0; meal < 3; ++meal) {
        ASSERT_NE(seat->add_table_item(soup, false, false), 0) << "served, in place of the plate";
        EXPECT_EQ(seat->reset_table(false), 1) << "cleared: the dish";
        step_floor();
        EXPECT_EQ(floor_items(), items) << "meal " << meal;
        EXPECT_EQ(shown->pending_removals, 0);
    }
    EXPECT_NE(seat->get_table_item(SEAT_TYPE_PLATE), nullptr) << "the place is laid again";

    // Drawn, the dish fades out in the view; the step leaves it to it.
    const i32 dish_id = seat->add_table_item(soup, false, false);
    Item* dish = item_array.get(dish_id);
    ASSERT_NE(dish, nullptr);
    dish->actor = 1;
    seat->reset_table(false);
    step_floor();
    ASSERT_EQ(item_array.get(dish_id), dish);
    EXPECT_TRUE(dish->is_removing());
    dish->alpha = 0;
    shown->remove_item_by_id(dish_id, false, false);
    EXPECT_EQ(item_array.get(dish_id), nullptr) << "faded out, the view's removal takes it";
    step_floor();
    EXPECT_EQ(floor_items(), items);
}

TEST_F(SeatingTest, ResettingAPlaceTakesOffWhatIsNotLaidAndLaysWhatIsMissing) {
    ItemDiningChair* seat = chair(1, RIGHT);
    ASSERT_NE(seat->add_table_item(info_of("WineGlass"), false, true), 0);
    EXPECT_EQ(seat->remove_table_item(SEAT_TYPE_FORK, true), 1);
    EXPECT_EQ(seat->remove_table_item(SEAT_TYPE_FORK, true), 0) << "nothing left to take";
    EXPECT_EQ(seat->reset_table(true), 1) << "the glass";
    EXPECT_EQ(seat->get_table_item(SEAT_TYPE_GLASS), nullptr);
    EXPECT_NE(seat->get_table_item(SEAT_TYPE_FORK), nullptr);

    // Closing resets every place and counts what it took off.
    ASSERT_NE(chair(0, ABOVE)->add_table_item(info_of("WineGlass"), false, true), 0);
    ASSERT_NE(chair(1, LEFT)->add_table_item(info_of("WineGlass"), false, true), 0);
    const i16 dirty = firm->dirty_items;
    firm->close();
    EXPECT_EQ(firm->dirty_items, dirty + 2);
    EXPECT_EQ(chair(0, ABOVE)->get_table_item(SEAT_TYPE_GLASS), nullptr);
}

// Every closing lays again what the guests took off every table; once the
// floor's item records have been made, laying a place takes nothing from
// the heap (each item is drawn among those of its type in the firm's
// theme).
TEST_F(SeatingTest, LayingThePlacesAgainAtClosingTakesNothingFromTheHeap) {
    const i16 laid[] = {SEAT_TYPE_PLATE, SEAT_TYPE_FORK, SEAT_TYPE_KNIFE};
    auto clear_every_place = [&] {
        for (i32 t = 0; t < kTables; ++t)
            for (i32 c = 0; c < kChairsPerTable; ++c)
                for (i16 type : laid) chair(t, c)->remove_table_item(type, true);
    };
    clear_every_place();
    firm->close();
    clear_every_place();
    HeapAllocations heap;
    firm->close();
    EXPECT_EQ(heap.made(), 0u);
    for (i32 t = 0; t < kTables; ++t)
        for (i32 c = 0; c < kChairsPerTable; ++c)
            for (i16 type : laid) EXPECT_NE(chair(t, c)->get_table_item(type), nullptr) << t << ' ' << c << ' ' << type;
}

TEST_F(SeatingTest, SeatGeometryOfATableForFour) {
    // Rows: this chair; columns: the other. O opposite, N corner next, P
    // corner previous, . none.
    const char* expected[kChairsPerTable] = {
        ".ONP",  // above, facing +y: the left chair is its next corner
        "O.PN",  // below
        "PN.O",  // left
        "NPO.",  // right
    };
    for (i32 a = 0; a < kChairsPerTable; ++a)
        for (i32 b = 0; b < kChairsPerTable; ++b) {
            const ItemDiningChair* me = chair(0, a);
            const ItemDiningChair* other = chair(0, b);
            char got = '.';
            if (me->is_opposite(*other)) got = 'O';
            if (me->is_corner_next(*other)) got = 'N';
            if (me->is_corner_prev(*other)) got = 'P';
            EXPECT_EQ(got, expected[a][b]) << "chair " << a << " and chair " << b;
        }
}

TEST_F(SeatingTest, StaffServeEveryChairOfAFullTableFromASpotNoSitterTakes) {
    // The captain's, and the server's, spot beside a chair is a 2 x 2 block;
    // a unit sitting there stays open to the search, so a spot on another
    // chair's sitter is chosen and never reached while that guest eats: the
    // order and the bill of that chair are not taken. One table for four
    // alone in the middle of the dining room, clear of the walls, so that
    // every chair's spot is its first choice.
    for (i32 t = kTables - 1; t >= 0; --t)
        floor()->remove_item_set(id_list_find(floor()->all_item_sets, table_sets[t]), false, true);
    constexpr i32 kMiddleX = 7, kMiddleY = 7;
    const i32 middle = floor()->add_item_set(kTableForFour, 0, kMiddleX, kMiddleY, false, true);
    const ItemSet* set = item_set_array.get(middle);
    ASSERT_NE(set, nullptr);
    struct Block {
        i32 x, y;
        bool overlaps(const Block& o) const { return std::abs(x - o.x) <= 1 && std::abs(y - o.y) <= 1; }
    };
    const auto block = [this, set](i32 c, i32 order) {
        ItemPlacement p;
        p.clear();
        floor()->get_item_placement(set->get_member(2 + c), &p);
        Block b{};
        i32 facing = 0;
        EXPECT_EQ(p.find_use_position(1, &b.x, &b.y, &facing, order, 0, 0), 1) << "chair " << c << " order " << order;
        return b;
    };
    for (i32 order : {ORDER_TAKE_ORDER, ORDER_TAKE_BILL, ORDER_SERVE_FOOD, ORDER_POUR_WATER}) {
        for (i32 a = 0; a < kChairsPerTable; ++a) {
            const Block spot = block(a, order);
            for (i32 b = 0; b < kChairsPerTable; ++b) {
                if (b == a) continue;
                const Block sitter = block(b, ORDER_SIT_FRONT);
                EXPECT_FALSE(spot.overlaps(sitter))
                    << "order " << order << ": chair " << a << "'s spot (" << spot.x << ", " << spot.y
                    << ") lies on chair " << b << "'s sitter (" << sitter.x << ", " << sitter.y << ")";
            }
        }
    }
}

TEST_F(SeatingTest, AnItemForTheWholeTableKeepsClearOfNeighbours) {
    // The wine glass made an item of the whole table (not every seat's).
    TablewareItem* glass = tableware_res.find_item(SEAT_TYPE_GLASS, firm->cuisine_class);
    ASSERT_NE(glass, nullptr);
    glass->second_flag = 0;
    EXPECT_FALSE(chair(0, ABOVE)->can_place_table_item(SEAT_TYPE_GLASS)) << "corner neighbours";

    // A table for two: the chairs face each other, no corners.
    const i32 two = floor()->add_item_set(item_set_res.find_set("TABLE2"), 0, 15, 9, false, true);
    const ItemSet* set = item_set_array.get(two);
    ASSERT_NE(set, nullptr);
    ItemDiningChair* a = item_array.get(set->get_member(2))->as_dining_chair();
    ItemDiningChair* b = item_array.get(set->get_member(3))->as_dining_chair();
    ASSERT_TRUE(a->is_opposite(*b));
    EXPECT_TRUE(a->can_place_table_item(SEAT_TYPE_GLASS));
    ASSERT_NE(a->add_table_item(info_of("WineGlass"), false, true), 0);
    EXPECT_FALSE(b->can_place_table_item(SEAT_TYPE_GLASS)) << "the chair opposite holds one";
    glass->second_flag = 1;
    EXPECT_TRUE(b->can_place_table_item(SEAT_TYPE_GLASS)) << "every seat may hold its own";
    EXPECT_FALSE(b->can_place_table_item(SEAT_TYPE_CUP)) << "French tables lay no cups";
}

TEST_F(SeatingTest, RemovingASetLetsItsChairsGoAndClearsTheirPlaces) {
    const i32 before = floor_items();
    ItemDiningTable* tbl = table(1);
    const i32 chair_id = chair(1, ABOVE)->id;
    ASSERT_EQ(tbl->count_chairs(), kChairsPerTable);
    const i32 laid = 3 * kChairsPerTable;
    floor()->remove_item_set(id_list_find(floor()->all_item_sets, table_sets[1]), false, true);
    EXPECT_EQ(item_array.get(chair_id), nullptr);
    EXPECT_EQ(floor_items(), before - (1 + kChairsPerTable) - laid) << "the tableware went with the chairs";
}

// The tables for four stand in the dining room: their chairs are the
// restaurant's seats as they come and go, alone or with their set.
TEST_F(SeatingTest, TheDiningChairsOfARoomsSetsAreTheRestaurantsSeats) {
    const auto seats = [this] { return i32(firm->history.dining_seats[FINANCE_CURRENT]); };
    EXPECT_EQ(seats(), kTables * kChairsPerTable);
    floor()->remove_item_by_id(chair(0, ABOVE)->id, false, true);
    EXPECT_EQ(seats(), kTables * kChairsPerTable - 1) << "a chair alone";
    floor()->remove_item_set(id_list_find(floor()->all_item_sets, table_sets[1]), false, true);
    EXPECT_EQ(seats(), kChairsPerTable - 1) << "a set with its chairs";
    ASSERT_NE(floor()->add_item_set(kTableForFour, 0, kTableAt[1][0], kTableAt[1][1], false, true), 0);
    EXPECT_EQ(seats(), 2 * kChairsPerTable - 1) << "a set put back";
}

TEST_F(SeatingTest, AChairRemovedAloneTakesItsPlaceSettingAndLeavesNoIdInItsTable) {
    const i32 before = floor_items();
    ItemDiningTable* tbl = table(0);
    ItemDiningChair* seat = chair(0, ABOVE);
    const i32 chair_id = seat->id;
    std::vector<i32> laid;
    for (i16 type : {SEAT_TYPE_PLATE, SEAT_TYPE_FORK, SEAT_TYPE_KNIFE}) laid.push_back(seat->get_table_item(type)->id);
    floor()->remove_item_by_id(chair_id, false, true);
    EXPECT_EQ(item_array.get(chair_id), nullptr);
    for (i32 id : laid) EXPECT_EQ(item_array.get(id), nullptr) << "item " << id << " went with its chair";
    EXPECT_EQ(floor_items(), before - 1 - i32(laid.size()));
    for (i32 slot : tbl->chairs) EXPECT_NE(slot, chair_id);
    EXPECT_EQ(tbl->count_chairs(), kChairsPerTable - 1);
}

TEST_F(SeatingTest, TheSeatingOrderTakesTheChairsWithTheMostNeighboursFirst) {
    // Three chairs of table 0 set out in memory: A and B side by side facing
    // -y (no neighbours of each other), C facing A across the table; the
    // fourth chair goes.
    ItemDiningTable* tbl = table(0);
    ItemDiningChair* a = chair(0, BELOW);
    ItemDiningChair* b = chair(0, LEFT);
    ItemDiningChair* c = chair(0, ABOVE);
    floor()->remove_item_by_id(chair(0, RIGHT)->id, false, true);
    auto put = [](ItemDiningChair* seat, i16 x, i16 y, u8 dir) {
        seat->x1 = seat->x2 = x;
        seat->y1 = seat->y2 = y;
        seat->direction = dir;
    };
    put(a, 5, 9, 0);
    put(b, 6, 9, 0);
    put(c, 5, 6, 4);
    ASSERT_TRUE(a->is_opposite(*c));
    ASSERT_FALSE(a->is_neighbour(*b) || b->is_neighbour(*a) || b->is_neighbour(*c));
    ASSERT_EQ(tbl->count_chairs(), 3);
    for (u32 seed = 1; seed <= 6; ++seed) {
        misc.set_random_seed(seed);
        tbl->order_chairs();
        const std::vector<i32> first_two = {tbl->chairs[0], tbl->chairs[1]};
        EXPECT_TRUE(first_two == std::vector<i32>({a->id, c->id}) || first_two == std::vector<i32>({c->id, a->id}))
            << "seed " << seed;
        EXPECT_EQ(tbl->chairs[2], b->id) << "the chair next to nobody comes last";
        EXPECT_EQ(tbl->chairs[3], 0);
    }
}

TEST_F(SeatingTest, SeatsKeepTheirPlacesInASave) {
    ItemDiningChair* seat = chair(0, BELOW);
    ASSERT_NE(seat->add_table_item(info_of("WineGlass"), false, true), 0);
    seat->customer = 7;
    seat->order_taker = 8;
    seat->server = 9;
    seat->pending_info = 11;
    seat->beverage = 2;
    seat->seat_turn = 90.0f;
    const i32 extra = 4321;
    seat->extra_items.append(&extra);
    const std::string path = dir.file("SEATS.SAV");
    i64 item_only = 0, chair_size = 0;
    {
        File file;
        file.create(path.c_str(), true, false);
        Item plain;
        ASSERT_EQ(plain.save(file), 1);
        item_only = file.tell();
        ASSERT_EQ(seat->save(file), 1);
        chair_size = file.tell() - item_only;
        ASSERT_EQ(table(0)->save(file), 1);
        ASSERT_EQ(seat->get_table_item(SEAT_TYPE_GLASS)->save(file), 1);
        file.close();
    }
    // The item's part, the three offsets, the 46-byte place block, then the
    // extra items as a saved list.
    EXPECT_GT(chair_size, item_only + ItemChair::kOffsetsSize + ItemDiningChair::kPlaceBlockSize);
    File file;
    file.open(path.c_str(), true, false);
    Item plain;
    ASSERT_EQ(plain.load(file), 1);
    ItemDiningChair chair_copy;
    ItemDiningTable table_copy;
    ItemSeatItem glass_copy;
    ASSERT_EQ(chair_copy.load(file), 1);
    ASSERT_EQ(table_copy.load(file), 1);
    ASSERT_EQ(glass_copy.load(file), 1);
    file.close();
    EXPECT_EQ(chair_copy.table_id, seat->table_id);
    EXPECT_EQ(std::vector<i32>({chair_copy.customer, chair_copy.order_taker, chair_copy.server, chair_copy.pending_info,
                                chair_copy.beverage}),
              std::vector<i32>({7, 8, 9, 11, 2}));
    EXPECT_TRUE(
        std::equal(seat->table_slots, seat->table_slots + ItemDiningChair::kTableSlots, chair_copy.table_slots));
    EXPECT_FLOAT_EQ(chair_copy.seat_turn, 90.0f);
    ASSERT_EQ(chair_copy.extra_items.count, seat->extra_items.count);
    EXPECT_EQ(*static_cast<const i32*>(chair_copy.extra_items.get(chair_copy.extra_items.count)), extra);
    EXPECT_TRUE(std::equal(table(0)->chairs, table(0)->chairs + ItemDiningTable::kChairSlots, table_copy.chairs));
    EXPECT_EQ(glass_copy.chair_id, seat->id);
    // The clean-up clears the people and the offsets and lays the place again.
    seat->clear_stale_users();
    EXPECT_EQ(std::vector<i32>({seat->customer, seat->order_taker, seat->server, seat->pending_info, seat->beverage}),
              std::vector<i32>({0, 0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(seat->seat_turn, 0.0f);
    EXPECT_EQ(seat->get_table_item(SEAT_TYPE_GLASS), nullptr);
}

}  // namespace
