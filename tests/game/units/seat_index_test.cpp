// A floor's index of its dining tables and chairs against a scan of every
// item: through furnishing, laying tables, moving and removing items and
// rooms, and an id of the floor's list that comes back as a new chair, the
// index lists the same seats in the same order; and the seat count and the
// party's table search, which read it, give what a scan of every item gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/units/customer_fixture.h"

namespace {

class SeatIndexTest : public CustomerFixture {
protected:
    static std::vector<i32> ids_of(const DynArray& list) {
        std::vector<i32> ids;
        for (i32 i = 1; i <= list.count; ++i) ids.push_back(id_list_at(list, i));
        return ids;
    }

    // The seats as a scan of every item finds them.
    std::vector<i32> scanned_seats() const {
        std::vector<i32> ids;
        for (i32 i = 1; i <= floor()->all_items.count; ++i)
            if (const Item* item = floor()->get_item(i); item && is_dining_seat(*item))
                ids.push_back(id_list_at(floor()->all_items, i));
        return ids;
    }

    // The occupancy with shared tables, each seat taken on its own, counted
    // over every item.
    float scanned_occupancy() const {
        i32 chairs = 0, taken = 0;
        for (i32 i = 1; i <= floor()->all_items.count; ++i) {
            const Item* item = floor()->get_item(i);
            if (!item || item->item_class != ITEM_CLASS_CHAIR || item->type == ITEM_TYPE_PLAIN_CHAIR) continue;
            ++chairs;
            if (item->user_slot_count > 0 && item->user_slots[0] != 0) ++taken;
        }
        return chairs ? float(taken) / float(chairs) : 0.0f;
    }

    // The occupancy without table sharing counted over every item: a chair
    // is taken when any dining chair of its existing set is, one without a
    // set when it is itself.
    float scanned_table_occupancy() const {
        auto taken_alone = [](const Item& c) { return c.user_slot_count > 0 && c.user_slots[0] != 0; };
        i32 chairs = 0, taken = 0;
        for (i32 i = 1; i <= floor()->all_items.count; ++i) {
            const Item* item = floor()->get_item(i);
            if (!item || !is_dining_chair(*item)) continue;
            ++chairs;
            const ItemSet* set = item_set_array.get(item->set_id);
            bool any = !set && taken_alone(*item);
            for (i32 n = 1; set && n <= set->member_count; ++n)
                if (const Item* other = item_array.get(set->get_member(n)))
                    any = any || (is_dining_chair(*other) && taken_alone(*other));
            taken += any ? 1 : 0;
        }
        return chairs ? float(taken) / float(chairs) : 0.0f;
    }

    // The free tables of `chairs` chairs in the floor's item order: the
    // candidates of a party's search when every seat is free.
    std::vector<i32> scanned_tables(i32 chairs) const {
        std::vector<i32> ids;
        for (i32 i = 1; i <= floor()->all_items.count; ++i)
            if (Item* item = floor()->get_item(i))
                if (ItemDiningTable* t = item->as_dining_table(); t && t->count_chairs() == chairs)
                    ids.push_back(item->id);
        return ids;
    }

    // The seats a reader takes from the index: it checks each item, so an
    // id whose item went since the index was built yields nothing.
    std::vector<i32> indexed_seats() const {
        std::vector<i32> ids;
        for (i32 id : ids_of(floor()->seat_items()))
            if (const Item* item = item_array.get(id); item && is_dining_seat(*item)) ids.push_back(id);
        return ids;
    }

    void expect_index_as_scanned(const char* after) const {
        EXPECT_EQ(indexed_seats(), scanned_seats()) << after;
        EXPECT_FLOAT_EQ(firm->get_seat_occupancy(), scanned_occupancy()) << after;
    }

    i32 add_loose(const char* name, i32 x, i32 y) {
        return floor()->add_item(item_res.find_info_by_name(name), 0, x, y, false, true);
    }
};

TEST_F(SeatIndexTest, ListsTheSeatsOfEveryItemInOrderThroughEveryChangeOfTheFloor) {
    firm->table_sharing = 1;
    expect_index_as_scanned("the furnished restaurant");
    ASSERT_EQ(floor()->seat_items().count, kTables * (1 + kChairsPerTable));

    // Seats taken and tables laid: the dishes and plates that come and go
    // are no seats, and the taken seats count.
    chair(0, 0)->user_slots[0] = 1;
    chair(1, 2)->user_slots[0] = 2;
    ASSERT_EQ(chair(0, 1)->remove_table_item(SEAT_TYPE_PLATE, true), 1);
    expect_index_as_scanned("a plate taken off");
    EXPECT_FLOAT_EQ(firm->get_seat_occupancy(), 2.0f / 8.0f);
    ASSERT_NE(chair(0, 1)->place_tableware(SEAT_TYPE_PLATE, false, true), 0);
    expect_index_as_scanned("the plate laid again");

    // Loose items outside the rooms: a bar stool is a dining chair to the
    // seat count, a staff chair and a work table are not seats.
    const i32 stool = add_loose("BarStool", 14, 15);
    const i32 staff_chair = add_loose("StaffChair", 16, 15);
    const i32 work_table = add_loose("WorkTable", 14, 18);
    ASSERT_TRUE(stool && staff_chair && work_table);
    expect_index_as_scanned("loose items added");
    EXPECT_EQ(indexed_seats().back(), stool);

    // A set outside the rooms, then moved: taken off and placed again.
    constexpr i32 kTableForTwo = 2;
    i32 loose_set = floor()->add_item_set(kTableForTwo, 0, 15, 19, false, true);
    ASSERT_NE(loose_set, 0);
    expect_index_as_scanned("a set placed outside the rooms");
    floor()->remove_item_set(id_list_find(floor()->all_item_sets, loose_set), false, true);
    expect_index_as_scanned("the set taken off");
    loose_set = floor()->add_item_set(kTableForTwo, 0, 12, 19, false, true);
    expect_index_as_scanned("the set placed again");

    // A chair of a table removed alone, a table set of the dining room
    // removed, the stool removed through the loose list.
    floor()->remove_item_by_id(chair(1, 3)->id, false, true);
    expect_index_as_scanned("one chair removed");
    floor()->remove_item_set(id_list_find(floor()->all_item_sets, table_sets[0]), false, true);
    expect_index_as_scanned("a table set of the dining room removed");
    floor()->remove_loose_item(id_list_find(floor()->loose_items, stool), 0, false, true);
    expect_index_as_scanned("the stool removed");

    // An id the floor still lists after its item went comes back as a new
    // chair made elsewhere: the index sees the chair there, as a scan does.
    item_array.del(staff_chair);
    Item chair_tmpl;
    chair_tmpl.setup(item_res.find_info_by_name("DiningChair"), 0, 1, 1);
    // Ids come back in the order they went: chairs are made until one
    // takes the staff chair's, and the others, listed nowhere, go.
    std::vector<i32> made;
    while (made.size() < 100 && (made.empty() || made.back() != staff_chair))
        made.push_back(item_array.add(chair_tmpl));
    ASSERT_EQ(made.back(), staff_chair);
    for (size_t i = 0; i + 1 < made.size(); ++i) item_array.del(made[i]);
    expect_index_as_scanned("a listed id made a chair again");
    const std::vector<i32> now = indexed_seats();
    EXPECT_EQ(std::count(now.begin(), now.end(), staff_chair), 1);
    item_array.del(staff_chair);
    expect_index_as_scanned("that chair gone again");

    // The dining room goes with everything in it.
    floor()->remove_room(id_list_find(floor()->rooms, dining_id));
    expect_index_as_scanned("the dining room removed");
    const std::vector<i32> left = scanned_seats();
    EXPECT_EQ(left.size(), 3u) << "the loose table for two and its two chairs";
}

// The count keeps a set's answer for the chairs that follow it in the index:
// chairs without a set, or naming a set that went, are each counted alone.
TEST_F(SeatIndexTest, WithoutTableSharingEveryChairOfATakenTableCountsAndChairsWithoutASetAlone) {
    firm->table_sharing = 0;
    const i32 stools[] = {floor()->add_item(item_res.find_info_by_name("BarStool"), 0, 14, 15, false, true),
                          floor()->add_item(item_res.find_info_by_name("BarStool"), 0, 16, 15, false, true),
                          floor()->add_item(item_res.find_info_by_name("BarStool"), 0, 14, 18, false, true),
                          floor()->add_item(item_res.find_info_by_name("BarStool"), 0, 16, 18, false, true)};
    for (i32 id : stools) ASSERT_NE(id, 0);
    Item* stool[4];
    for (i32 k = 0; k < 4; ++k) stool[k] = item_array.get(stools[k]);
    // The last two name a set id that no set holds.
    const i32 gone_set = 30000;
    ASSERT_EQ(item_set_array.get(gone_set), nullptr);
    stool[2]->set_id = stool[3]->set_id = gone_set;
    const i32 chairs = kTables * kChairsPerTable + 4;

    struct Case {
        const char* what;
        std::vector<Item*> taken;
        i32 counted;
    };
    const Case cases[] = {
        {"nobody seated", {}, 0},
        {"one chair of the first table", {chair(0, 2)}, kChairsPerTable},
        {"a chair of each table", {chair(0, 0), chair(1, 3)}, 2 * kChairsPerTable},
        {"the first of two stools without a set", {stool[0]}, 1},
        {"the second of two stools without a set", {stool[1]}, 1},
        {"the first of two stools of a set that went", {stool[2]}, 1},
        {"the second of them and a table", {stool[3], chair(1, 0)}, 1 + kChairsPerTable},
    };
    for (const Case& c : cases) {
        for (i32 t = 0; t < kTables; ++t)
            for (i32 k = 0; k < kChairsPerTable; ++k) chair(t, k)->user_slots[0] = 0;
        for (Item* s : stool) s->user_slots[0] = 0;
        for (Item* seated : c.taken) seated->user_slots[0] = 1;
        EXPECT_FLOAT_EQ(firm->get_seat_occupancy(), float(c.counted) / float(chairs)) << c.what;
        EXPECT_FLOAT_EQ(firm->get_seat_occupancy(), scanned_table_occupancy()) << c.what;
    }
}

TEST_F(SeatIndexTest, APartyDrawsTheTableAScanOfEveryItemWouldOffer) {
    // Four tables for four, and dishes between them in the floor's list.
    firm->table_sharing = 0;
    for (i32 t = 0; t < kTables; ++t) {
        ASSERT_EQ(chair(t, 0)->remove_table_item(SEAT_TYPE_PLATE, true), 1);
        ASSERT_NE(chair(t, 0)->place_tableware(SEAT_TYPE_PLATE, false, true), 0);
    }
    floor()->add_item_set(kTableForFour, 0, 12, 14, false, true);
    ASSERT_EQ(chair(1, 1)->remove_table_item(SEAT_TYPE_PLATE, true), 1);
    ASSERT_NE(chair(1, 1)->place_tableware(SEAT_TYPE_PLATE, false, true), 0);
    floor()->add_item_set(kTableForFour, 0, 15, 18, false, true);
    const std::vector<i32> candidates = scanned_tables(ItemDiningTable::kChairSlots);
    ASSERT_EQ(candidates.size(), 4u);

    UnitCustomer* three = add_party(3)[0];
    for (i32 seed : {3, 17, 40, 91}) {
        misc.set_random_seed(seed);
        const i32 expected = candidates[size_t(misc.random(i32(candidates.size())))];
        misc.set_random_seed(seed);
        ItemPlacement p;
        i16 chairs[UnitCustomer::kMaxParty] = {};
        EXPECT_EQ(three->find_party_table(&p, chairs), expected) << "seed " << seed;
    }
}

}  // namespace
