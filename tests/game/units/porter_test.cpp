// The kitchen porter: the wash at a sink or dishwasher with the dishes it
// takes from the firm and gives back, the choice of the washing item, the
// assignment to one job, and dishes for another storey carried to a food
// lift as far as the lift has room (a firm of two storeys, kitchen below);
// in the same firm the server upstairs, its tray and its storey trips, and
// the captain's choice between the storeys.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/business/food_order.h"
#include "game/interior/item_doors.h"
#include "game/res/staff_tuning.h"
#include "tests/game/units/customer_fixture.h"

namespace {

constexpr i16 kSinkType = 21, kDishwasherType = 13;
constexpr i32 kPorterTicks = 600;

class PorterTest : public CustomerFixture {
protected:
    void SetUp() override {
        CustomerFixture::SetUp();
        load_staff_tuning();
        saved_max_order = food_lift_max_order;
        // Skill 50: 3 wash cycles and 8 dishes at a sink, 2 cycles and 4
        // dishes at a dishwasher; 3 dishes a trip to the lift.
        const float wash[12] = {0, 1, 1, 1, 0, 3, 0, 2, 2, 1, 0, 8};
        for (i32 i = 0; i < 12; ++i) staff_tuning.porter_wash[i] = wash[i];
        staff_tuning.porter_ddc[0] = 1, staff_tuning.porter_ddc[1] = 0, staff_tuning.porter_ddc[2] = 3;
    }

    void TearDown() override {
        food_lift_max_order = saved_max_order;
        CustomerFixture::TearDown();
    }

    // A porter standing at the cell of the floor, on the firm's staff list.
    UnitPorter* hire_porter(Firm* at, Floor* on, i16 x, i16 y) {
        const i16 id = unit_array.add_unit(UNIT_PORTER);
        Unit* unit = unit_array.get(id);
        UnitAppearance look{};
        unit->init(UNIT_PORTER, i16(on->id), x, y, look, 0, 0, 0);
        on->attach_unit(id, false);
        at->add_unit_id(id, true);
        unit->update_room();
        UnitPorter* p = unit->as_porter();
        p->skill = 50;
        return p;
    }

    // A washing item of the type: the sample's sink (21) or dishwasher (13).
    i32 add_washer(i16 type, i16 x, i16 y) {
        for (i32 i = 1; i <= item_res.info_count; ++i)
            if (item_res.get_info(i)->type == type) return floor()->add_item(i, 0, x, y, false, true);
        ADD_FAILURE() << "the sample has no item of type " << type;
        return 0;
    }

    // Process steps of the porter alone (its orders' guests stay put) until
    // `done` holds or the limit; whether it held.
    template <class Done>
    bool run_porter(UnitPorter& p, Done done) {
        for (i32 n = 0; n < kPorterTicks; ++n) {
            if (done()) return true;
            advance_tick_clocks(kTickMs);
            game_clock.minute += kMinutesPerTick;
            p.process();
        }
        return done();
    }

    i16 saved_max_order = 0;
};

TEST_F(PorterTest, AWashTakesWhatTheFirmHasAndAnInterruptedOneGivesItBack) {
    const i32 sink = add_washer(kSinkType, 6, 18);
    ASSERT_NE(sink, 0);
    UnitPorter* porter = hire_porter(firm, floor(), 4, 16);
    ASSERT_EQ(porter->room_id, kitchen_id);
    firm->dirty_items = 5;
    porter->start_task(UnitPorter::TASK_WASH_DISH, 0);
    porter->task_process();
    ASSERT_EQ(i32(porter->task.state), i32(UnitPorter::WASH_AT_ITEM));
    porter->task_process();
    EXPECT_EQ(firm->dirty_items, 0) << "8 may be taken, the firm has 5";
    EXPECT_EQ(porter->dishes_in_hand, 5);
    EXPECT_EQ(i32(porter->order.id), ORDER_WASH_DISH);
    EXPECT_EQ(i32(porter->order.param), 3) << "the sink's wash cycles";
    EXPECT_EQ(porter->washing_item, sink);
    EXPECT_TRUE(item_array.get(sink)->is_in_use(-1));

    porter->end_all_tasks();
    EXPECT_EQ(firm->dirty_items, 5) << "the dishes in hand go back";
    EXPECT_EQ(porter->dishes_in_hand, 0);
    EXPECT_FALSE(item_array.get(sink)->is_in_use(-1));

    // Left to itself the porter decides to wash and finishes.
    ASSERT_TRUE(run_porter(*porter, [&] { return firm->dirty_items == 0 && porter->task.id == 0; }));
    EXPECT_EQ(porter->dishes_in_hand, 0) << "washed dishes are not given back";
    porter->end_all_tasks();
    EXPECT_EQ(firm->dirty_items, 0);

    // With nothing dirty the wash ends at once.
    porter->start_task(UnitPorter::TASK_WASH_DISH, 0);
    porter->task_process();
    porter->task_process();
    EXPECT_EQ(i32(porter->task.id), 0);
}

TEST_F(PorterTest, ADishwasherWinsUntilThePorterRemembersAnItemNearAtHand) {
    const i32 sink = add_washer(kSinkType, 6, 18);
    const i32 dishwasher = add_washer(kDishwasherType, 9, 18);
    ASSERT_NE(sink, 0);
    ASSERT_NE(dishwasher, 0);
    UnitPorter* porter = hire_porter(firm, floor(), 4, 16);
    firm->dirty_items = 10;
    struct Case {
        i32 remembered;
        i32 chosen;
        i32 order;
        i16 cycles;
        i16 dishes;
    };
    const Case cases[] = {
        {0, dishwasher, ORDER_DISHWASHER, 2, 4},
        {sink, sink, ORDER_WASH_DISH, 3, 8},
        {dishwasher, dishwasher, ORDER_DISHWASHER, 2, 4},
    };
    for (const Case& c : cases) {
        porter->washing_item = c.remembered;
        porter->start_task(UnitPorter::TASK_WASH_DISH, 0);
        porter->task_process();
        porter->task_process();
        EXPECT_EQ(porter->washing_item, c.chosen) << "remembered " << c.remembered;
        EXPECT_EQ(i32(porter->order.id), c.order);
        EXPECT_EQ(i32(porter->order.param), c.cycles);
        EXPECT_EQ(porter->dishes_in_hand, c.dishes);
        porter->stop(false);
        EXPECT_EQ(firm->dirty_items, 10);
    }
    // Both in use by another porter: no washing item is free.
    const i32 other = hire_porter(firm, floor(), 5, 16)->id;
    item_array.get(sink)->assign_user(other, -1);
    item_array.get(dishwasher)->assign_user(other, -1);
    porter->start_task(UnitPorter::TASK_WASH_DISH, 0);
    porter->task_process();
    porter->task_process();
    EXPECT_EQ(i32(porter->task.state), i32(UnitPorter::WASH_STEP_ASIDE));
    EXPECT_EQ(porter->washing_item, 0);
    EXPECT_EQ(firm->dirty_items, 10);
}

TEST_F(PorterTest, WashNumbersFollowTheSkill) {
    UnitPorter* porter = hire_porter(firm, floor(), 4, 16);
    // P 0.5, F 2, T 1 for the sink's cycles; P 0 with skill 0 is F + T.
    staff_tuning.porter_wash[3] = 0.5f, staff_tuning.porter_wash[4] = 2, staff_tuning.porter_wash[5] = 1;
    staff_tuning.porter_wash[0] = 0, staff_tuning.porter_wash[1] = 2, staff_tuning.porter_wash[2] = 1;
    struct Case {
        float skill;
        bool dishwasher;
        float expected;
    };
    const Case cases[] = {{0, false, 1}, {49, false, 15}, {100, false, 21}, {0, true, 3}, {64, true, 3}};
    for (const Case& c : cases) {
        porter->skill = c.skill;
        EXPECT_FLOAT_EQ(porter->wash_cycles(c.dishwasher), c.expected) << c.skill << " " << c.dishwasher;
    }
    staff_tuning.porter_ddc[0] = 1, staff_tuning.porter_ddc[1] = 0.02f, staff_tuning.porter_ddc[2] = 0.5f;
    EXPECT_EQ(UnitPorter::lift_capacity(0), 0) << "no floor of 1 as servers have";
    EXPECT_EQ(UnitPorter::lift_capacity(100), 2);
}

// The firm of two storeys: the kitchen with a work table and the lift's
// bottom on storey 1, the dining room with a table for four and the lift's
// top on storey 2, a guest waiting at each chair of the table.
class PorterLiftTest : public PorterTest {
protected:
    static constexpr i16 kUpperKitchen[4] = {2, 2, 12, 12};
    static constexpr i16 kUpperDining[4] = {2, 2, 17, 20};
    static constexpr i16 kLiftBottom[2] = {5, 3};
    static constexpr i16 kCounterAt[2] = {8, 3};
    static constexpr i32 kBackToTopWall = 4;

    void SetUp() override {
        PorterTest::SetUp();
        const datagen::FloorLayout street = datagen::sample_floor_layout(kHallW, kHallH, true);
        const datagen::FloorLayout upper = datagen::sample_floor_layout(kHallW, kHallH, false);
        dir.write("FLX/Dining hall.FLR", datagen::floor_flr_file(kHallW, kHallH, {street, upper}));
        FirmSettings s;
        s.storeys = s.storeys_above = 2;
        s.group_id = kPlayer;
        s.name = "Up and Down";
        const i32 id = occupier_array.add_firm(city_id, 3072, 3072, 0, 0, kHallRecord, s);
        Occupier* o = occupier_array.get_occupier(id);
        tall = o ? o->as_firm() : nullptr;
        ASSERT_NE(tall, nullptr);
        ASSERT_EQ(tall->floor_count(), 2);
        tall->open_state = FIRM_OPEN;
        below = tall->get_floor(1);
        above = tall->get_floor(2);
        kitchen = below->add_room(kKitchenType, kUpperKitchen[0], kUpperKitchen[1], kUpperKitchen[2], kUpperKitchen[3]);
        dining = above->add_room(kDiningType, kUpperDining[0], kUpperDining[1], kUpperDining[2], kUpperDining[3]);
        ASSERT_NE(kitchen, 0);
        ASSERT_NE(dining, 0);
        // The work table and the lift stand against the kitchen's top wall,
        // where the floor's own checks let a player place them; the lift's
        // top end, at the same cell upstairs, stands against the dining
        // room's top wall.
        const i32 table = item_res.find_info_by_name("WorkTable");
        ASSERT_TRUE(below->can_place_item(table, kBackToTopWall, kCounterAt[0], kCounterAt[1]));
        counter = below->add_item(table, kBackToTopWall, kCounterAt[0], kCounterAt[1], false, true);
        ASSERT_NE(counter, 0);
        const i32 bottom = item_res.find_info_by_name("FoodLift");
        ASSERT_TRUE(below->can_place_item(bottom, kBackToTopWall, kLiftBottom[0], kLiftBottom[1]));
        ASSERT_NE(below->add_item(bottom, kBackToTopWall, kLiftBottom[0], kLiftBottom[1], false, true), 0);
        ASSERT_EQ(tall->food_lifts.count, 1);
        lift = tall->get_food_lift(1);
        tables = above->add_item_set(kTableForFour, 0, 8, 10, false, true);
        ASSERT_NE(tables, 0);
        tall->get_food_menu()->set_dish(dish_recipes[0], recipe_array.get(dish_recipes[0])->price,
                                        FoodMenuDish::ORIGIN_PANEL, "", 0);
        porter = hire_porter(tall, below, 6, 7);
        ASSERT_EQ(porter->room_id, kitchen);
    }

    // A cooked dish for a guest waiting at chair c of the upper table.
    FoodOrder* cooked(i32 c) {
        const ItemSet* set = item_set_array.get(tables);
        Item* seat = item_array.get(set->get_member(2 + c));
        const i16 guest = above->add_unit(UNIT_CUSTOMER, 15, 18, nullptr, 0, 0, 0);
        unit_array.get(guest)->as_customer()->phase = PHASE_WAITING;
        FoodOrderSpec spec;
        spec.customer = guest;
        spec.table = seat->id;
        spec.firm = tall->id;
        spec.dish = tall->get_food_menu()->get_dish(tall->get_food_menu()->find_dish(dish_recipes[0]));
        FoodOrder order{};
        order.init(spec);
        FoodOrder* o = food_order_array.get(tall->add_customer_order(order));
        o->state = ORDER_COOKED;
        o->pick_up_room = kitchen;
        o->time_cooked = game_clock.minute;
        return o;
    }

    Firm* tall = nullptr;
    Floor *below = nullptr, *above = nullptr;
    i16 kitchen = 0, dining = 0;
    i32 counter = 0, tables = 0;
    FoodLift* lift = nullptr;
    UnitPorter* porter = nullptr;
};

TEST_F(PorterLiftTest, TheAssignmentKeepsThePorterToOneJob) {
    cooked(0), cooked(1), cooked(2);
    struct Case {
        u8 assignment;
        i16 dirty;
        i32 state;
    };
    const Case cases[] = {
        {UnitPorter::BOTH_JOBS, 0, UnitPorter::MAIN_DELIVER},
        {UnitPorter::WASHING_ONLY, 0, UnitPorter::MAIN_FINISH},
        {UnitPorter::WASHING_ONLY, 4, UnitPorter::MAIN_WASH},
        {UnitPorter::LIFT_ONLY, 4, UnitPorter::MAIN_DELIVER},
        {UnitPorter::BOTH_JOBS, 4, -1},
    };
    for (const Case& c : cases) {
        porter->set_assignment(c.assignment);
        tall->dirty_items = c.dirty;
        porter->start_task(UnitPorter::TASK_MAIN, 0);
        porter->task_process();
        if (c.state >= 0)
            EXPECT_EQ(i32(porter->task.state), c.state) << i32(c.assignment) << " " << c.dirty;
        else
            EXPECT_TRUE(porter->task.state == UnitPorter::MAIN_DELIVER || porter->task.state == UnitPorter::MAIN_WASH);
        EXPECT_EQ(porter->delivery_count, porter->task.state == UnitPorter::MAIN_DELIVER ? 3 : 0);
        porter->end_all_tasks();
        porter->purge_deliveries(false);
    }
    staff_tuning.porter_ddc[2] = 0;
    porter->set_assignment(UnitPorter::LIFT_ONLY);
    porter->start_task(UnitPorter::TASK_MAIN, 0);
    porter->task_process();
    EXPECT_EQ(i32(porter->task.state), i32(UnitPorter::MAIN_FINISH)) << "capacity 0 collects nothing";
}

TEST_F(PorterLiftTest, DishesForTheUpperStoreyGoIntoTheLiftAsFarAsItHasRoom) {
    food_lift_max_order = 2;
    FoodOrder* orders[3] = {cooked(0), cooked(1), cooked(2)};
    porter->set_assignment(UnitPorter::LIFT_ONLY);
    std::vector<i32> seen;
    ASSERT_TRUE(run_porter(*porter, [&] {
        if (seen.empty() || seen.back() != porter->order.id) seen.push_back(i32(porter->order.id));
        return porter->task.id == 0 && orders[0]->lift;
    }));
    EXPECT_NE(std::find(seen.begin(), seen.end(), ORDER_TAKE_FOOD), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), ORDER_LIFT_PUT_IN), seen.end());
    i32 in_lift = 0;
    for (FoodOrder* o : orders) {
        EXPECT_EQ(i32(o->state), ORDER_ON_ITS_WAY);
        EXPECT_EQ(i32(o->porter), 0) << "no order stays claimed";
        if (o->lift == lift->id) ++in_lift;
    }
    EXPECT_EQ(in_lift, 2) << "maxOrder 2";
    EXPECT_EQ(porter->delivery_count, 0);
    EXPECT_EQ(lift->count_open_orders(), 2);

    // The full lift takes nothing more: the third dish is claimed, carried
    // and given back again.
    ASSERT_TRUE(run_porter(*porter, [&] { return porter->task.id == UnitPorter::TASK_DELIVER_FOOD; }));
    ASSERT_TRUE(run_porter(*porter, [&] { return porter->task.id != UnitPorter::TASK_DELIVER_FOOD; }));
    for (FoodOrder* o : orders) EXPECT_EQ(i32(o->porter), 0);
    EXPECT_EQ(lift->count_open_orders(), 2);
}

// The other staff in the same firm of two storeys: a server upstairs takes
// out of the lift what the porter put into it; a tray keeps
// lift and kitchen orders apart; a server who cannot get down to the
// kitchen gives its tray up; a captain prefers any guest on its own storey.
class TwoStoreyStaffTest : public PorterLiftTest {
protected:
    // A member of staff of the type at the cell of the floor.
    template <class T>
    T* hire_on(Floor* on, i16 type, i16 x, i16 y) {
        const i16 id = unit_array.add_unit(type);
        Unit* unit = unit_array.get(id);
        UnitAppearance look{};
        unit->init(type, i16(on->id), x, y, look, 0, 0, 0);
        on->attach_unit(id, false);
        tall->add_unit_id(id, true);
        unit->update_room();
        return static_cast<T*>(unit);
    }
    // The guest of the order, seated on its chair.
    static void seat_guest(const FoodOrder& o) {
        Unit* guest = unit_array.get(o.customer);
        Item* chair = item_array.get(o.table);
        guest->flags = u8(guest->flags | Unit::FLAG_SEATED);
        guest->target_items[UnitCustomer::kSeatItem] = chair->id;
        guest->pos_x = float(chair->x1) * Unit::kCell, guest->pos_y = float(chair->y1) * Unit::kCell;
        chair->as_dining_chair()->customer = i16(guest->id);
    }
};

TEST_F(TwoStoreyStaffTest, TheDishGoesUpInTheLiftAndTheServerUpstairsTakesItOutAndServesIt) {
    FoodOrder* order = cooked(0);
    seat_guest(*order);
    porter->set_assignment(UnitPorter::LIFT_ONLY);
    UnitServer* server = hire_on<UnitServer>(above, UNIT_SERVER, 4, 4);
    std::vector<i32> porter_orders, server_orders;
    auto note = [](std::vector<i32>& seen, const Unit& u) {
        if (u.order.id != ORDER_STOP && (seen.empty() || seen.back() != u.order.id)) seen.push_back(i32(u.order.id));
    };
    bool stairs = false;
    for (i32 n = 0; n < kPorterTicks * 2 && order->state != ORDER_SERVED; ++n) {
        advance_tick_clocks(kTickMs);
        game_clock.minute += kMinutesPerTick;
        porter->process();
        server->process();
        note(porter_orders, *porter);
        note(server_orders, *server);
        stairs |= server->floor_id != above->id;
    }
    EXPECT_EQ(i32(order->lift), i32(lift->id)) << "it went by the lift";
    EXPECT_NE(std::find(porter_orders.begin(), porter_orders.end(), ORDER_LIFT_PUT_IN), porter_orders.end())
        << "the porter put it in below";
    EXPECT_NE(std::find(server_orders.begin(), server_orders.end(), ORDER_LIFT_TAKE_OUT), server_orders.end())
        << "the server took it out above";
    EXPECT_EQ(i32(order->state), ORDER_SERVED);
    EXPECT_EQ(i32(order->server), 0) << "no order stays claimed";
    EXPECT_EQ(server->delivery_count, 0);
    EXPECT_FALSE(stairs) << "no stairs taken: the kitchen stays below";
}

// Without a porter at the lift the server fetches the dish from the
// kitchen's counter and carries it up the stairs (the firm shown, so that
// the stairs are walked step by step).
TEST_F(TwoStoreyStaffTest, AServerFromTheKitchenCarriesTheDishUpTheStairs) {
    tall->remove_unit_id(porter->id, true);
    FoodOrder* order = cooked(0);
    seat_guest(*order);
    UnitServer* server = hire_on<UnitServer>(below, UNIT_SERVER, 9, 6);
    tall->set_interior_shown(true);
    std::vector<i32> server_orders;
    for (i32 n = 0; n < kPorterTicks * 2 && order->state != ORDER_SERVED; ++n) {
        advance_tick_clocks(kTickMs);
        game_clock.minute += kMinutesPerTick;
        server->process();
        if (server->order.id != ORDER_STOP && (server_orders.empty() || server_orders.back() != server->order.id))
            server_orders.push_back(i32(server->order.id));
    }
    EXPECT_EQ(i32(order->state), ORDER_SERVED);
    EXPECT_EQ(i32(order->lift), 0);
    EXPECT_NE(std::find(server_orders.begin(), server_orders.end(), ORDER_TAKE_FOOD), server_orders.end());
    EXPECT_NE(std::find(server_orders.begin(), server_orders.end(), ORDER_USE_STAIR_UP), server_orders.end());
    EXPECT_EQ(server->floor_id, above->id);
}

TEST_F(TwoStoreyStaffTest, ATrayNeverMixesLiftAndKitchenOrders) {
    UnitServer* server = hire_on<UnitServer>(above, UNIT_SERVER, 4, 4);
    server->set_capacity(3);
    // No porter works the lift here: the server collects kitchen orders of
    // the other storey too.
    tall->remove_unit_id(porter->id, true);
    FoodOrder* by_lift[2] = {cooked(0), cooked(1)};
    for (FoodOrder* o : by_lift) o->lift = lift->id;
    FoodOrder* from_kitchen[2] = {cooked(2), cooked(3)};
    DynArray list;
    list.init(i32(sizeof(i32)), 4, 0);
    auto collected = [&] {
        std::vector<i32> ids;
        server->collect_ready_orders(list);
        for (i32 i = 1; i <= list.count; ++i) ids.push_back(*static_cast<i32*>(list.get(i)));
        return ids;
    };
    EXPECT_EQ(collected(), (std::vector<i32>{i32(by_lift[0]->id), i32(by_lift[1]->id)})) << "the first is a lift order";
    by_lift[0]->state = by_lift[1]->state = ORDER_PAID;
    EXPECT_EQ(collected(), (std::vector<i32>{i32(from_kitchen[0]->id), i32(from_kitchen[1]->id)}));
    FoodOrder* late = cooked(0);
    late->lift = lift->id;
    EXPECT_EQ(collected(), (std::vector<i32>{i32(from_kitchen[0]->id), i32(from_kitchen[1]->id)}))
        << "a lift order after them stays for another trip";
    list.release();
}

TEST_F(TwoStoreyStaffTest, AServerWhoCannotReachTheKitchenDropsTheTrayOnTheThirdFailedTrip) {
    // No stairs: the storeys' stair items go.
    for (i32 f = 1; f <= tall->floor_count(); ++f) {
        Floor* on = tall->get_floor(f);
        for (i32 i = on->all_items.count; i >= 1; --i) {
            const i32 id = *static_cast<const i32*>(on->all_items.get(i));
            if (const Item* item = item_array.get(id); item && item->item_class == ITEM_CLASS_STAIR)
                on->remove_item_by_id(id, false, true);
        }
    }
    tall->remove_unit_id(porter->id, true);
    UnitServer* server = hire_on<UnitServer>(above, UNIT_SERVER, 4, 4);
    FoodOrder* orders[2] = {cooked(0), cooked(1)};
    server->start_task(UnitServer::TASK_SERVE, 0);
    std::vector<FoodOrder*> claimed;
    for (i32 n = 0; n < 40 && server->task.state != UnitServer::SERVE_STEP_ASIDE; ++n) {
        server->task_process();
        if (claimed.empty())
            for (FoodOrder* o : orders)
                if (o->server == server->id) claimed.push_back(o);
    }
    ASSERT_FALSE(claimed.empty()) << "the trip began";
    EXPECT_EQ(i32(server->task.state), i32(UnitServer::SERVE_STEP_ASIDE));
    EXPECT_EQ(server->delivery_count, 0) << "the tray is dropped";
    for (FoodOrder* o : claimed) EXPECT_EQ(i32(o->server), 0) << "free for another server";
    EXPECT_EQ(server->floor_id, above->id);
}

TEST_F(TwoStoreyStaffTest, ACaptainServesAnyGuestOnItsOwnStoreyBeforeOneUpstairs) {
    // A table on the kitchen's storey too, far from the captain.
    const i32 low_tables = below->add_item_set(kTableForFour, 0, 13, 16, false, true);
    ASSERT_NE(low_tables, 0);
    auto seated = [&](Floor* on, i32 set_id, i32 c) {
        UnitCustomer* guest = unit_array.get(on->add_unit(UNIT_CUSTOMER, 15, 18, nullptr, 0, 0, 0))->as_customer();
        Item* chair = item_array.get(item_set_array.get(set_id)->get_member(2 + c));
        guest->flags = u8(guest->flags | Unit::FLAG_SEATED);
        guest->target_items[UnitCustomer::kSeatItem] = chair->id;
        guest->pos_x = float(chair->x1) * Unit::kCell, guest->pos_y = float(chair->y1) * Unit::kCell;
        chair->as_dining_chair()->customer = i16(guest->id);
        guest->phase = PHASE_STARTING;
        return guest;
    };
    UnitCaptain* captain = hire_on<UnitCaptain>(below, UNIT_CAPTAIN, 3, 14);
    UnitCustomer* upstairs = seated(above, tables, 0);
    EXPECT_EQ(captain->find_customer_to_serve(), upstairs) << "the only one";
    UnitCustomer* far_below = seated(below, low_tables, 3);
    EXPECT_EQ(captain->find_customer_to_serve(), far_below) << "a storey costs 256 cells";
    captain->assigned_floor = 2;
    EXPECT_EQ(captain->find_customer_to_serve(), upstairs) << "tied to storey 2";
}

}  // namespace
