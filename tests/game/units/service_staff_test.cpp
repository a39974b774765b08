// The staff who serve, in the furnished restaurant of the customer tests:
// the captain's choice of a customer and the chairs it claims, the server's
// tray, the storey task without stairs, and whole visits served by a real
// captain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game/business/food_order.h"
#include "game/interior/floor.h"
#include "game/interior/item_use.h"
#include "game/res/beverage_res.h"
#include "game/res/game_play.h"
#include "game/res/staff_tuning.h"
#include "game/units/unit_storey.h"
#include "tests/game/units/customer_fixture.h"

namespace {

constexpr i32 kLongVisit = 4000;
// With this seed the parties of these tests stay at the door (without a
// receptionist half the parties turn back).
constexpr i32 kStayingSeed = 1;

class ServiceStaffTest : public CustomerFixture {
protected:
    void SetUp() override {
        CustomerFixture::SetUp();
        load_staff_tuning();
    }
    // An order of the menu's first dish for the guest at the first chair.
    FoodOrderSpec first_dish_for(const UnitCustomer* guest) {
        FoodOrderSpec spec;
        spec.customer = i16(guest->id);
        spec.table = chair(0, 0)->id;
        spec.firm = firm->id;
        spec.dish = menu()->get_dish(menu()->find_dish(dish_recipes[0]));
        return spec;
    }

    // The customer sits on chair c of table t, ready for a captain (orders
    // for a guest still starting its visit do not validate: make it wait).
    UnitCustomer* seat(i32 t, i32 c, u8 phase = PHASE_STARTING) {
        UnitCustomer* guest = add_party(1)[0];
        ItemDiningChair* ch = chair(t, c);
        guest->flags = u8(guest->flags | Unit::FLAG_SEATED);
        guest->target_items[UnitCustomer::kSeatItem] = ch->id;
        guest->pos_x = float(ch->x1) * Unit::kCell, guest->pos_y = float(ch->y1) * Unit::kCell;
        ch->customer = i16(guest->id);
        guest->phase = phase;
        return guest;
    }

    static std::vector<FoodOrder*> all_orders() {
        std::vector<FoodOrder*> out;
        for (i32 id = 1; id <= food_order_array.size(); ++id)
            if (FoodOrder* o = food_order_array.get(id)) out.push_back(o);
        return out;
    }
};

TEST_F(ServiceStaffTest, TheCaptainServesTheNearerCustomerAndTwoCaptainsNeverShareAChair) {
    UnitCustomer* far_guest = seat(0, 0);
    UnitCustomer* near_guest = seat(1, 0);
    UnitCaptain* first = hire<UnitCaptain>(UNIT_CAPTAIN, 15, 5);
    UnitCaptain* second = hire<UnitCaptain>(UNIT_CAPTAIN, 15, 6);
    ASSERT_EQ(first->find_customer_to_serve(), near_guest);

    UnitCaptain::set_chair_captain(near_guest->target_items[UnitCustomer::kSeatItem], i16(first->id));
    EXPECT_EQ(second->find_customer_to_serve(), far_guest) << "a claimed chair is skipped";
    UnitCaptain::set_chair_captain(far_guest->target_items[UnitCustomer::kSeatItem], i16(second->id));
    EXPECT_EQ(first->find_customer_to_serve(), nullptr);

    // A customer eating waits for no captain; one who has eaten does.
    UnitCaptain::set_chair_captain(far_guest->target_items[UnitCustomer::kSeatItem], 0);
    far_guest->phase = PHASE_EATING;
    EXPECT_EQ(second->find_customer_to_serve(), nullptr);
    far_guest->phase = PHASE_EATEN;
    EXPECT_EQ(second->find_customer_to_serve(), far_guest);

    // A captain tied to a storey the firm does not have works on all of them.
    first->assigned_floor = 2;
    EXPECT_EQ(first->find_customer_to_serve(), nullptr) << "only storey 2 is searched";
    first->start_task(UnitCaptain::TASK_TAKE_ORDER, 0);
    first->task_process();
    EXPECT_EQ(first->assigned_floor, 0);
    EXPECT_EQ(i32(first->task.state), i32(UnitCaptain::TAKE_LOOK));
}

TEST_F(ServiceStaffTest, GoingToAStoreyWithoutStairsGivesUpOnTheFourthTry) {
    UnitCaptain* captain = hire<UnitCaptain>(UNIT_CAPTAIN, 15, 5);
    struct Case {
        i16 level;
        i32 tries;  // process calls until the task ends
        i32 result_state;
    };
    // The interrupted TAKE_ORDER resumes: with success it looks for a
    // customer, with failure it steps aside.
    const Case cases[] = {
        {1, 2, UnitCaptain::TAKE_LOOK}, {2, 5, UnitCaptain::TAKE_STEP_ASIDE}, {0, 5, UnitCaptain::TAKE_STEP_ASIDE}};
    for (const Case& c : cases) {
        captain->end_all_tasks();
        captain->start_task(UnitCaptain::TASK_TAKE_ORDER, 0);
        captain->task.state = UnitCaptain::TAKE_TO_FLOOR;
        captain->push_task(0);
        captain->start_task(UnitCaptain::TASK_GO_FLOOR, c.level);
        i32 n = 0;
        while (captain->task.id == UnitCaptain::TASK_GO_FLOOR && n < 10) {
            captain->task_process();
            ++n;
        }
        EXPECT_EQ(n, c.tries) << "level " << c.level;
        EXPECT_EQ(i32(captain->task.id), UnitCaptain::TASK_TAKE_ORDER);
        EXPECT_EQ(i32(captain->task.state), c.result_state) << "level " << c.level;
    }
    // A seated unit without a seat it can rise from fails at once.
    captain->end_all_tasks();
    captain->start_task(UnitCaptain::TASK_TAKE_ORDER, 0);
    captain->push_task(0);
    captain->start_task(UnitCaptain::TASK_GO_FLOOR, 1);
    captain->flags = u8(captain->flags | Unit::FLAG_SEATED);
    captain->seat_kind = Unit::SEAT_FRONT;
    captain->task_process();
    EXPECT_EQ(i32(captain->task.id), UnitCaptain::TASK_TAKE_ORDER);
    captain->flags = u8(captain->flags & ~Unit::FLAG_SEATED);
}

TEST_F(ServiceStaffTest, TheTrayHoldsWhatTheSkillGivesAndAtLeastOne) {
    staff_tuning.server_ddc[0] = 1.0f, staff_tuning.server_ddc[1] = 0.02f, staff_tuning.server_ddc[2] = 1.0f;
    EXPECT_EQ(UnitServer::tray_capacity(0), 1);
    EXPECT_EQ(UnitServer::tray_capacity(50), 2);
    EXPECT_EQ(UnitServer::tray_capacity(100), 3);
    staff_tuning.server_ddc[0] = 0.5f, staff_tuning.server_ddc[1] = 2.0f, staff_tuning.server_ddc[2] = -1.0f;
    EXPECT_EQ(UnitServer::tray_capacity(0), 1) << "-1 gives 1";
    EXPECT_EQ(UnitServer::tray_capacity(49), 13) << "7 x 2 - 1";
}

// A guest seated at the next chair holds the table side of this one for a
// whole meal: a server sent there could never arrive.
TEST_F(ServiceStaffTest, TableServiceGoesToTheChairsOtherSideWhenASeatedGuestHoldsItsTableSide) {
    UnitServer* server = hire<UnitServer>(UNIT_SERVER, 15, 5);
    const Floor* floor = server->get_floor();
    ASSERT_NE(floor, nullptr);
    auto open = [&](i32 x, i32 y) { return floor->is_area_open(x, y, x + kUnitBlock - 1, y + kUnitBlock - 1, true); };
    // A chair whose table side and other side are both free of items.
    ItemPlacement p;
    i32 side_x = 0, side_y = 0, other_x = 0, other_y = 0, dir = 0;
    bool found_chair = false;
    for (i32 t = 0; t < kTables && !found_chair; ++t)
        for (i32 c = 0; c < kChairsPerTable && !found_chair; ++c) {
            p.clear();
            floor->get_item_placement(chair(t, c)->id, &p);
            found_chair =
                p.get_use_position(1, kUnitBlock, kUnitBlock, &side_x, &side_y, &dir, ORDER_SERVE_FOOD, 2) &&
                p.get_use_position(1, kUnitBlock, kUnitBlock, &other_x, &other_y, &dir, ORDER_SERVE_FOOD, 3) &&
                open(side_x, side_y) && open(other_x, other_y) && (side_x != other_x || side_y != other_y);
        }
    ASSERT_TRUE(found_chair) << "the fixture has a chair free on both sides";

    UnitCustomer* neighbour = add_party(1)[0];
    struct Case {
        const char* name;
        bool seated;
        i32 order;
        bool other_side;
    };
    const Case cases[] = {
        {"nobody there", false, 0, false},
        {"a guest passing by", false, ORDER_SERVE_FOOD, false},
        {"a seated guest, serving", true, ORDER_SERVE_FOOD, true},
        {"a seated guest, taking the order", true, ORDER_TAKE_ORDER, true},
        {"a seated guest, clearing", true, ORDER_COLLECT_EMPTY_DISH, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const i32 order = k.order ? k.order : ORDER_SERVE_FOOD;
        // The neighbour's footprint covers the table side's block, or lies
        // far off when nobody is there.
        const i32 at_x = k.order ? side_x + 1 : 1, at_y = k.order ? side_y : 1;
        neighbour->pos_x = float(at_x) * Unit::kCell, neighbour->pos_y = float(at_y) * Unit::kCell;
        neighbour->footprint_x = i16(at_x * i32(Unit::kCell)), neighbour->footprint_y = i16(at_y * i32(Unit::kCell));
        neighbour->flags = u8(neighbour->flags | Unit::FLAG_FOOTPRINT);
        neighbour->flags = u8(k.seated ? neighbour->flags | Unit::FLAG_SEATED : neighbour->flags & ~Unit::FLAG_SEATED);
        ItemPlacement found;
        found.clear();
        i32 px = -1, py = -1;
        server->find_use_place(p.x1, p.y1, found, &px, &py, order);
        EXPECT_EQ(px, k.other_side ? other_x : side_x);
        EXPECT_EQ(py, k.other_side ? other_y : side_y);
    }
}

TEST_F(ServiceStaffTest, ARestartedServeDropsTheTrayAndGivesTheOrdersBack) {
    UnitServer* server = hire<UnitServer>(UNIT_SERVER, 15, 5);
    UnitCustomer* guest = seat(0, 0, PHASE_WAITING);
    server->set_capacity(3);
    const FoodOrderSpec spec = first_dish_for(guest);
    i32 ids[3];
    for (i32& id : ids) {
        FoodOrder order{};
        order.init(spec);
        id = firm->add_customer_order(order);
        FoodOrder* o = food_order_array.get(id);
        o->state = ORDER_COOKED;
        server->add_delivery(o->id, o->stamp);
    }
    ASSERT_EQ(server->delivery_count, 3);
    EXPECT_EQ(food_order_array.get(ids[0])->server, server->id);

    // A reused id with another stamp is not the order that was claimed.
    server->deliveries[1].stamp += 1;
    EXPECT_EQ(server->get_delivery(2, false), nullptr);
    EXPECT_EQ(server->deliveries[1].food_order, 0) << "the stale entry forgets the id";
    server->purge_deliveries(true);
    EXPECT_EQ(server->delivery_count, 2);

    server->start_task(UnitServer::TASK_SERVE, 0);
    server->task_reinit();
    EXPECT_EQ(i32(server->task.id), 0);
    EXPECT_EQ(server->delivery_count, 0) << "the tray is dropped before SERVE starts afresh";
    for (i32 id : {ids[0], ids[2]}) EXPECT_EQ(food_order_array.get(id)->server, 0) << "free for another server";
}

// A guest who gives up waiting cancels its order in its own step; the
// firm deletes cancelled orders at the start of its next tick. A server
// whose pick-up or serving ends in between must not bring the order back:
// it is neither carried nor served, no dish goes on the table and the tray
// lets it go.
TEST_F(ServiceStaffTest, AnOrderCancelledOnTheTrayIsNeitherCarriedNorServed) {
    struct Case {
        const char* name;
        i32 state, param, delivery;
    };
    const Case cases[] = {
        {"picked up", UnitServer::SERVE_PICK_UP, UnitServer::PARAM_LIFT, DeliveryEntry::PICKING_UP},
        {"served", UnitServer::SERVE_SERVING, UnitServer::PARAM_SERVED, DeliveryEntry::SERVING},
    };
    UnitServer* server = hire<UnitServer>(UNIT_SERVER, 15, 5);
    UnitCustomer* guest = seat(0, 0, PHASE_WAITING);
    server->set_capacity(1);
    const FoodOrderSpec spec = first_dish_for(guest);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FoodOrder order{};
        order.init(spec);
        FoodOrder* o = food_order_array.get(firm->add_customer_order(order));
        o->state = ORDER_ON_ITS_WAY;
        server->add_delivery(o->id, o->stamp);
        server->deliveries[0].status = k.delivery;
        server->start_task(UnitServer::TASK_SERVE, 0);
        server->task.state = k.state;
        server->task.param = i16(k.param);

        o->state = ORDER_CANCELLED;  // the guest gave up in this tick
        if (k.delivery == DeliveryEntry::SERVING) {
            server->issue_order(UnitOrder::set(ORDER_SERVE_FOOD, chair(0, 0)->id, 0, 0, 0));
            server->set_action(UnitAction::set(182, 0, 0, 0), 0);
            server->order_serve_food_process();  // the dish would be set down here
            EXPECT_EQ(chair(0, 0)->get_table_item(65), nullptr) << "no dish on the table";
        }
        server->task_advance(1);
        EXPECT_EQ(o->state, ORDER_CANCELLED);
        EXPECT_EQ(server->delivery_count, 0) << "the tray lets it go";
        EXPECT_EQ(o->server, 0);
        server->end_all_tasks();
        firm->sweep_orders();
    }
}

TEST_F(ServiceStaffTest, OneReadyDishWaitsForTheDelayAndAFullTrayGoesAtOnce) {
    staff_tuning.server_ddc[0] = 1.0f, staff_tuning.server_ddc[1] = 0.0f, staff_tuning.server_ddc[2] = 3.0f;
    UnitServer* server = hire<UnitServer>(UNIT_SERVER, 15, 5);
    UnitCustomer* guest = seat(0, 0, PHASE_WAITING);
    const FoodOrderSpec spec = first_dish_for(guest);
    auto cooked_order = [&] {
        FoodOrder order{};
        order.init(spec);
        FoodOrder* o = food_order_array.get(firm->add_customer_order(order));
        o->state = ORDER_COOKED;
        o->pick_up_room = kitchen_id;
        o->time_cooked = game_clock.minute;
        return o;
    };
    const float delay = float(std::atof(game_play_text_or_fatal("USERVER", "DelivDel")));
    ASSERT_GT(delay, 1.0f);
    cooked_order();
    server->start_task(UnitServer::TASK_SERVE, 0);
    server->task_process();  // the trip begins
    ASSERT_EQ(i32(server->task.state), i32(UnitServer::SERVE_CHOOSE));
    ASSERT_EQ(server->capacity, 3);
    server->task_process();
    EXPECT_EQ(server->delivery_count, 0) << "one dish of three waits";
    game_clock.minute += delay;
    server->wait_stamp = game_clock.minute;
    server->task_process();
    EXPECT_EQ(server->delivery_count, 1) << "after DelivDel minutes it goes alone";

    server->end_all_tasks();
    cooked_order();
    cooked_order();
    cooked_order();
    server->start_task(UnitServer::TASK_SERVE, 0);
    server->task_process();
    server->task_process();
    EXPECT_EQ(server->delivery_count, 3) << "a full tray goes at once";
}

TEST_F(ServiceStaffTest, ARealCaptainTakesTheOrdersAndTheBills) {
    misc.set_random_seed(kStayingSeed);
    hire<UnitCaptain>(UNIT_CAPTAIN, 15, 5);
    const float income = firm->get_month_figure(0);
    add_party(2);
    run(kLongVisit, false, true);
    ASSERT_EQ(customers_inside(), 0) << "both left";
    float prices = 0;
    const std::vector<FoodOrder*> orders = all_orders();
    ASSERT_GE(orders.size(), 2u);
    for (const FoodOrder* o : orders) {
        EXPECT_EQ(o->state, ORDER_PAID);
        prices += o->price;
    }
    EXPECT_NEAR(firm->get_month_figure(0) - income, prices, 0.01f);
}

// The whole staff, no stand-ins: the captain takes the orders, two chefs
// cook them side by side, the server carries both dishes on one tray from
// the work table through the kitchen door, and the captain takes the bills;
// the porter on the staff keeps no dish from the server (the firm has no
// food lift). The clock keeps the game's own pace.
TEST_F(ServiceStaffTest, AWholeStaffServesTwoGuestsFromTheDoorToTheBill) {
    constexpr float kBoundMinutes = 240;
    misc.set_random_seed(kStayingSeed);
    keep_game_pace();
    ASSERT_TRUE(open_kitchen());
    ASSERT_TRUE(add_counter());
    // Two rows of the stations the menu's dishes need.
    for (KitchenWall wall : kStationWalls) ASSERT_TRUE(equip_kitchen(wall));
    for (i16 x : {3, 6}) {
        UnitChef* chef = hire<UnitChef>(UNIT_CHEF, x, 19);
        for (i32 d = 0; d < kDishes; ++d) chef->add_recipe(recipe_array.get(dish_recipes[d])->definition, 60);
    }
    hire<UnitCaptain>(UNIT_CAPTAIN, 15, 5);
    // A tray of three, so that both dishes go on one trip.
    hire<UnitServer>(UNIT_SERVER, 9, 14)->skill = 100;
    hire<UnitPorter>(UNIT_PORTER, 8, 19);
    const float income = firm->get_month_figure(0);
    const float start = game_clock.minute;

    add_party(2);
    run(kLongVisit, false, false);
    ASSERT_EQ(customers_inside(), 0) << "both left";
    EXPECT_LT(game_clock.minute - start, kBoundMinutes);
    float prices = 0;
    const std::vector<FoodOrder*> orders = all_orders();
    ASSERT_GE(orders.size(), 2u);
    for (const FoodOrder* o : orders) {
        EXPECT_EQ(i32(o->state), ORDER_PAID);
        EXPECT_EQ(i32(o->server), 0) << "no order stays claimed";
        prices += o->price;
    }
    EXPECT_NEAR(firm->get_month_figure(0) - income, prices, 0.01f);
}

// A whole staff at the game's speed 12, as the firm's tick drives them (its
// unit step and the catch-up slices of a fast tick, at the game's own 40
// frames a second): the receptionist greets the party at the desk, the
// guests seat themselves at a table for two, the captain takes their
// orders, the chefs cook, the server brings the dishes from the counter,
// the captain takes the bills and the guests leave, every order paid.
TEST_F(ServiceStaffTest, AtSpeedTwelveTheFirmsTickTakesTwoGuestsFromTheDeskToTheBill) {
    constexpr i32 kFastSpeed = 12;
    // The game's own frame: 40 a second.
    constexpr u32 kFrameMs = 25;
    constexpr float kFrameRate = 40;
    constexpr i32 kTickLimit = 20000;
    constexpr float kBoundMinutes = 240;
    ASSERT_NE(add_reception(), nullptr);
    only_tables_for_two();
    ASSERT_TRUE(staff_the_restaurant());
    hire<UnitRecept>(UNIT_RECEPT, kDesk[0] - 1, kDesk[1] + 1);
    firm->set_interior_shown(true);
    sys.speed = kFastSpeed;
    sys.elapsed_ms = kFrameMs;
    sys.frame_rate = kFrameRate;
    // From the lunch opening.
    game_clock.minute = firm->open_time;
    misc.set_random_seed(kStayingSeed);
    const float income = firm->get_month_figure(0);
    const float start = game_clock.minute;

    // The guests keep the sample's patience of their class: the clips play
    // on the game's clock, so a visit costs the game minutes it costs at
    // speed 1.
    std::vector<UnitCustomer*> party = add_party(2);
    const i16 ids[2] = {i16(party[0]->id), i16(party[1]->id)};
    bool greeted[2] = {}, seated[2] = {};
    i32 ticks = 0;
    for (; ticks < kTickLimit && customers_inside(); ++ticks) {
        firm_tick();
        for (i32 k = 0; k < 2; ++k) {
            Unit* u = unit_array.get(ids[k]);
            UnitCustomer* c = u ? u->as_customer() : nullptr;
            if (!c) continue;
            greeted[k] |= c->order.id == ORDER_GREETED;
            seated[k] |= c->task.id == UNIT_CUSTOMER_TASK_HAVE_MEAL && c->task.state == MEAL_WAIT_ORDER;
        }
    }
    ASSERT_EQ(customers_inside(), 0) << "both left";
    EXPECT_LT(game_clock.minute - start, kBoundMinutes);
    // The desk has one guests' place: the member who takes it for the
    // party is greeted, the other follows the party to its table.
    EXPECT_EQ(i32(greeted[0]) + i32(greeted[1]), 1) << "the party was greeted at the desk";
    for (i32 k = 0; k < 2; ++k) EXPECT_TRUE(seated[k]) << "guest " << k << " sat down";
    float prices = 0;
    const std::vector<FoodOrder*> orders = all_orders();
    ASSERT_GE(orders.size(), 2u);
    for (const FoodOrder* o : orders) {
        EXPECT_EQ(i32(o->state), ORDER_PAID);
        EXPECT_EQ(i32(o->server), 0) << "no order stays claimed";
        prices += o->price;
    }
    EXPECT_NEAR(firm->get_month_figure(0) - income, prices, 0.01f);
}

// At the reception step a party without a receptionist turns back on the
// toss of a coin (a single guest by its task parameter, a party by its
// group's flag); with a receptionist and a free desk place it goes to the
// desk.
TEST_F(ServiceStaffTest, WithoutAReceptionistHalfThePartiesTurnBackAtTheDoor) {
    constexpr i32 kParties = 40;
    constexpr i32 kFewest = 12, kMost = 28;
    ASSERT_NE(add_reception(), nullptr);
    // Where a party goes from the reception step.
    auto after_reception = [](UnitCustomer& c) {
        c.start_task(UNIT_CUSTOMER_TASK_HAVE_MEAL, 0);
        c.task.state = c.task.prev_state = MEAL_RECEPTION;
        customer_task::have_meal_process(c);
        return c.task.state;
    };
    for (i32 size : {1, 2}) {
        i32 left = 0;
        for (i32 n = 0; n < kParties; ++n) {
            const i32 state = after_reception(*add_party(size)[0]);
            EXPECT_TRUE(state == MEAL_LEAVE || state == MEAL_FIND_TABLE) << state;
            left += state == MEAL_LEAVE;
            unit_array.clear();
        }
        EXPECT_GE(left, kFewest) << "parties of " << size;
        EXPECT_LE(left, kMost) << "parties of " << size;
    }
    hire<UnitRecept>(UNIT_RECEPT, kDesk[0] - 1, kDesk[1] + 1);
    for (i32 n = 0; n < kParties / 4; ++n) {
        UnitCustomer* c = add_party(2)[0];
        EXPECT_EQ(after_reception(*c), MEAL_TO_DESK);
        // The party's place at the desk is given up again for the next one.
        if (Item* desk = item_array.get(c->target_items[UnitCustomer::kDeskItem])) desk->release_user(c->id);
        c->end_all_tasks();
    }
}

// A lone receptionist who went back to the desk's other place (it takes one
// of the two at random) still greets the guest waiting at the first: it
// crosses over to the place facing the guest, and with nobody waiting it
// stays where it stands.
TEST_F(ServiceStaffTest, ALoneReceptionistCrossesToTheDesksPlaceWhereAGuestWaits) {
    constexpr i32 kGuestPlace = 0, kFacingPlace = 1, kOtherPlace = 3;
    ItemRecept* desk = add_reception();
    ASSERT_NE(desk, nullptr);
    UnitRecept* recept = hire<UnitRecept>(UNIT_RECEPT, kDesk[0] - 1, kDesk[1] + 1);
    ItemPlacement p;
    p.clear();
    floor()->get_item_placement(desk->id, &p);
    i32 x = 0, y = 0, dir = 0;
    ASSERT_NE(p.find_use_position(1, &x, &y, &dir, ORDER_MOVE, recept->id, kOtherPlace), 0);
    recept->set_cell(i16(floor()->id), x, y);

    i32 slot = 0;
    EXPECT_EQ(recept->find_desk(&slot), nullptr) << "nobody waits: it stays";
    EXPECT_EQ(slot, UnitRecept::kStayHere);

    UnitCustomer* guest = add_party(1)[0];
    ASSERT_GE(desk->assign_user(guest->id, kGuestPlace), 0);
    EXPECT_EQ(recept->find_desk(&slot), desk);
    EXPECT_EQ(slot, kFacingPlace);
}

}  // namespace
