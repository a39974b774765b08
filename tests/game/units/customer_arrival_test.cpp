// Walker groups arriving at the lobby door of the customer fixture's
// restaurant: at the firm's path node the group heads for the door only when
// the firm is its target and takes walkers; at the door every member becomes
// a customer unit on the firm's first floor, named in its visitor record,
// and the group's walkers leave the street; a floor without a free spot
// takes no one.
#include <vector>

#include "engine/nav/path_nodes.h"
#include "game/city/walker.h"
#include "game/city/walker_array.h"
#include "game/res/id_list.h"
#include "game/interior/item_doors.h"
#include "tests/game/units/customer_fixture.h"

namespace {

constexpr i32 kDoorNode = 77;

class CustomerArrivalTest : public CustomerFixture {
protected:
    void SetUp() override {
        CustomerFixture::SetUp();
        firm->place_lobby_door();
        ASSERT_NE(i32{firm->lobby_door_id}, 0);
        firm->door_path_node = kDoorNode;
        node.id = kDoorNode;
    }

    void TearDown() override {
        walker_array.deinit();
        CustomerFixture::TearDown();
    }

    // The walkers of a group of n heading for `target`, leader first, all
    // standing where the street meets the building.
    std::vector<Walker*> group_for(i32 n, i16 target) {
        VisitorGroup* group = nullptr;
        if (n > 1) group = static_cast<VisitorGroup*>(MEM_ALLOC_ZERO(i32(sizeof(VisitorGroup))));
        std::vector<Walker*> walkers;
        for (i32 k = 0; k < n; ++k) {
            Visitor* v = visitor_array.get(visitor_array.add(city_id));
            v->gender = GENDER_FEMALE;
            v->customer_kind = CUSTOMER_LOCAL;
            v->customer_class = 4;
            v->price_expectation = 50;
            v->target_firm_id = target;
            v->will_go = 1;
            if (group) {
                v->group = group;
                v->in_group = 1;
                v->is_follower = k > 0;
                group->members[group->member_count++] = {u8(k ? ROLE_FRIEND : ROLE_LEADER), i32(v->id)};
                group->group_flags = UnitCustomer::GROUP_TABLE;
            }
            const i32 id = walker_array.add(city_id);
            Walker* w = walker_array.get(id);
            w->visitor_id = i32(v->id);
            w->walker_role = u8(n == 1 ? WALKER_SINGLE : k == 0 ? WALKER_LEADER : WALKER_FOLLOWER);
            w->followers.init(i32(sizeof(i32)), Walker::kFollowerGrow, 0);
            w->position = {firm->matrix._41, firm->matrix._42 + 200, firm->matrix._43};
            v->walker_id = id;
            if (k > 0) walkers[0]->followers.append(&id);
            walkers.push_back(w);
        }
        return walkers;
    }

    // Customers standing on the restaurant's floor.
    i32 customers_on_floor() const {
        i32 n = 0;
        for (i32 i = 1; i <= floor()->units.count; ++i)
            if (Unit* u = floor()->get_unit(i); u && u->as_customer()) ++n;
        return n;
    }

    ItemLobbyDoor* door() const { return item_array.get(firm->lobby_door_id)->as_lobby_door(); }

    PathNode node;
};

TEST_F(CustomerArrivalTest, AGroupAtTheDoorOfItsOpenTargetBecomesItsCustomers) {
    std::vector<Walker*> walkers = group_for(3, firm->id);
    Walker* leader = walkers[0];
    ASSERT_EQ(leader->choose_restaurant_at_node(&node), firm->id);
    for (Walker* w : walkers) EXPECT_EQ(w->restaurant_firm_id, firm->id);
    EXPECT_NE(id_list_find(door()->walkers, leader->walker_id), 0);
    EXPECT_EQ(leader->door_item_id, i32{firm->lobby_door_id});

    // The leader walks the whole way to the door and the group goes in.
    float distance = 1e6f, turn = 10;
    leader->process_move_to_restaurant(distance, turn);
    EXPECT_EQ(customers_on_floor(), 3);
    EXPECT_EQ(door()->walkers.count, 0);
    for (Walker* w : walkers) {
        EXPECT_TRUE(w->finished());
        Visitor* v = w->visitor();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(i32{v->walker_id}, 0);
        Unit* u = unit_array.get(i32{v->unit_id});
        ASSERT_NE(u, nullptr);
        ASSERT_NE(u->as_customer(), nullptr);
        EXPECT_EQ(u->as_customer()->get_visitor(), v);
        EXPECT_EQ(u->get_floor(), floor());
        // Its first step starts the meal, the firm being open, which begins
        // by walking in.
        u->process();
        EXPECT_EQ(i32{u->task.id}, UNIT_CUSTOMER_TASK_ENTER);
    }
    EXPECT_EQ(i32{walkers[1]->visitor()->group->group_flags}, 0);

    // The finished walkers leave the street with the next step.
    const i32 ids[3] = {walkers[0]->walker_id, walkers[1]->walker_id, walkers[2]->walker_id};
    walker_array.process();
    for (i32 id : ids) EXPECT_EQ(walker_array.get(id), nullptr);
}

TEST_F(CustomerArrivalTest, AGroupThatGoesInDuringTheStreetsStepLeavesItWithThatStep) {
    std::vector<Walker*> walkers = group_for(3, firm->id);
    Walker* leader = walkers[0];
    ASSERT_EQ(leader->choose_restaurant_at_node(&node), firm->id);
    // The step walks the array from its end: it passes the followers, still
    // walking, before their leader reaches the door and finishes them all.
    const i32 ids[3] = {walkers[0]->walker_id, walkers[1]->walker_id, walkers[2]->walker_id};
    ASSERT_LT(ids[0], ids[1]);
    ASSERT_LT(ids[0], ids[2]);
    leader->speed = 1e6f;
    leader->last_update = sys.game_time_ms - 1000;
    walker_array.process();
    EXPECT_EQ(customers_on_floor(), 3);
    for (i32 id : ids) EXPECT_EQ(walker_array.get(id), nullptr);
}

TEST_F(CustomerArrivalTest, AClosedOrFullFirmOrAnotherFirmsGroupGetsNoCustomers) {
    Walker* stranger = group_for(2, i16(firm->id + 1))[0];
    EXPECT_EQ(stranger->choose_restaurant_at_node(&node), 0);

    Walker* guest = group_for(1, firm->id)[0];
    firm->open_state = FIRM_CLOSED;
    EXPECT_EQ(guest->choose_restaurant_at_node(&node), 0);
    firm->open_state = FIRM_OPEN;
    PathNode elsewhere;
    elsewhere.id = kDoorNode + 1;
    EXPECT_EQ(guest->choose_restaurant_at_node(&elsewhere), 0);

    // A floor without a free spot takes no one: the group goes in and is gone.
    ASSERT_EQ(guest->choose_restaurant_at_node(&node), firm->id);
    floor()->block_area(0, 0, floor()->width - 1, floor()->height - 1);
    guest->enter_restaurant();
    EXPECT_TRUE(guest->finished());
    EXPECT_EQ(i32{guest->visitor()->unit_id}, 0);

    EXPECT_EQ(stranger->restaurant_firm_id, 0);
    EXPECT_EQ(guest->restaurant_firm_id, 0);
    EXPECT_EQ(door()->walkers.count, 0);
    EXPECT_EQ(customers_on_floor(), 0);
}

}  // namespace
