// Orders in the furnished restaurant: what validation finds wrong and in
// which order, the firm's sweep of its order list, what closing does with
// the orders, the lifts' order limit ("FOODLIFT" maxOrder 2 in the sample
// table), and food lifts placed on every storey of a firm.
#include <gtest/gtest.h>

#include "game/city/city.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "tests/game/business/restaurant_fixture.h"

namespace {

// The tests build orders for one waiting guest, hand them to the firm and then change the world
// around them: a table is sold, a dish leaves the menu, the guest leaves, the firm closes. What
// validate(), process() and the closing calls make of each order is then read back by id through
// order(). An order is put together as a local value, and add_customer_order() returns the id by
// which it is known from then on. The lift tests write an order's lift and state fields, which
// decide how busy the lift is.
class FoodOrderTest : public RestaurantFixture {
protected:
    // The guest the orders are for, waiting for its food. It came in while
    // the firm was open (a closed firm's people wait on its layout floor).
    void SetUp() override {
        RestaurantFixture::SetUp();
        const i32 state = firm->open_state;
        firm->open_state = FIRM_OPEN;
        guest = floor()->add_unit(UNIT_CUSTOMER, 8, 16, nullptr, 0, 0, 0);
        // The fixture's open state is put back, so a test that needs an open firm has to open it
        // itself, as the closing test does.
        firm->open_state = state;
        ASSERT_NE(guest, 0);
        // An order counts as valid only while its guest still wants it; the validation test shows
        // a guest in PHASE_LEAVING making the same order invalid.
        unit_array.get(guest)->as_customer()->phase = PHASE_WAITING;
    }
    void TearDown() override {
        // The guest is cleared away before the fixture takes down what it stands on, the reverse
        // of the order in SetUp().
        unit_array.clear();
        RestaurantFixture::TearDown();
    }

    FoodOrder dish_order(i32 d, i32 t = 0) {
        FoodMenu* m = menu();
        FoodOrderSpec spec;
        spec.customer = guest;
        spec.table = table(t)->id;
        spec.firm = firm->id;
        // The dish must still be on the menu: the next line reads its price through this pointer,
        // which would be null after a removal. Tests therefore create their orders first and
        // remove dishes later.
        spec.dish = m->get_dish(m->find_dish(dish_recipes[d]));
        spec.price = spec.dish->price;
        FoodOrder order;
        order.clear();
        order.init(spec);
        return order;
    }
    FoodOrder beverage_order() {
        FoodMenu* m = menu();
        const i16 wine = i16(beverage_res.find("REDWINE"));
        // The wine is added on the first call and reused afterwards. As the fixture's menu starts
        // without beverages, it becomes beverage 1, the number the validation test uses for it.
        if (!m->find_beverage(wine)) m->set_beverage(wine, 9.0f);
        FoodOrderSpec spec;
        spec.customer = guest;
        spec.table = table(0)->id;
        spec.firm = firm->id;
        spec.beverage = m->get_beverage(m->find_beverage(wine));
        FoodOrder order;
        order.clear();
        order.init(spec);
        return order;
    }
    FoodOrder* order(i32 id) const { return food_order_array.get(id); }

    i16 guest = 0;
};

TEST_F(FoodOrderTest, ValidationNamesTheFirstThingThatWentWrong) {
    // All the orders are made while table 1 and the starter still exist, because dish_order()
    // reads both. Some are wrong from the start, others go wrong later.
    const i32 valid = firm->add_customer_order(dish_order(0));
    const i32 tableless = firm->add_customer_order(dish_order(1, 1));
    // This order has the starter and table 1, so it loses both and shows which loss is reported.
    const i32 both_gone = firm->add_customer_order(dish_order(2, 1));
    const i32 drink = firm->add_customer_order(beverage_order());
    FoodOrder doubled = dish_order(0);
    // Beverage 1 exists because beverage_order() has just put the wine on the menu.
    doubled.beverage = menu()->get_beverage(1);
    const i32 both_kinds = firm->add_customer_order(doubled);
    FoodOrder elsewhere = dish_order(0);
    elsewhere.firm = 0;
    const i32 no_firm = firm->add_customer_order(elsewhere);
    FoodOrder strangers = dish_order(0);
    strangers.customer = 0;
    const i32 nobody = firm->add_customer_order(strangers);
    FoodOrder at_chair = dish_order(0);
    at_chair.table = chair(0, 0)->id;
    const i32 chair_order = firm->add_customer_order(at_chair);
    EXPECT_EQ(order(valid)->validate(), ORDER_VALID);
    EXPECT_EQ(order(valid)->food_rating, -1);
    EXPECT_EQ(order(valid)->in_use, 1);
    EXPECT_EQ(order(valid)->recipe_id, dish_recipes[0]);

    // Table 1 is sold; the starter leaves the menu.
    floor()->remove_item_set(id_list_find(floor()->all_item_sets, table_sets[1]), false, true);
    menu()->remove_dish(menu()->find_dish(dish_recipes[2]), true);
    struct Case {
        i32 id;
        i32 fault;
        const char* what;
    };
    // A badly formed order has no code of its own: a dish together with a drink is reported as
    // ORDER_FIRM_GONE, the same as an order without a firm.
    const Case cases[] = {
        {valid, ORDER_VALID, "dish and table still there"},
        {tableless, ORDER_TABLE_GONE, "its table was sold"},
        {both_gone, ORDER_DISH_GONE, "the dish is checked before the table"},
        {drink, ORDER_VALID, "a dish leaving does not touch a drink"},
        {both_kinds, ORDER_FIRM_GONE, "a dish and a drink in one order"},
        {no_firm, ORDER_FIRM_GONE, "no firm"},
        {nobody, ORDER_CUSTOMER_GONE, "no customer"},
        {chair_order, ORDER_VALID, "a dining chair is a place too"},
    };
    for (const Case& c : cases) EXPECT_EQ(order(c.id)->validate(), c.fault) << c.what;
    // A guest that leaves has no use for its orders any more.
    unit_array.get(guest)->as_customer()->phase = PHASE_LEAVING;
    EXPECT_EQ(order(valid)->validate(), ORDER_CUSTOMER_GONE);
    // The guest waits again, or the order could not come out as valid further down.
    unit_array.get(guest)->as_customer()->phase = PHASE_WAITING;
    menu()->remove_beverage(1, true);
    EXPECT_EQ(order(drink)->validate(), ORDER_BEVERAGE_GONE);
    EXPECT_EQ(order(valid)->validate(), ORDER_VALID) << "a drink leaving does not touch a dish";
    // A deleted company recipe takes its dish with it.
    recipe_array.del(dish_recipes[0]);
    // Nothing was taken off the menu here. The loss of the company recipe alone is enough, so
    // validation has to look beyond the menu entry.
    EXPECT_EQ(order(valid)->validate(), ORDER_DISH_GONE);
}

TEST_F(FoodOrderTest, TheSweepKeepsLiveOrdersAndSettlesPaidOnesInTheKitchenList) {
    const i32 live = firm->add_customer_order(dish_order(0));
    const i32 paid = firm->add_customer_order(dish_order(1));
    const i32 cancelled = firm->add_customer_order(dish_order(2));
    // This is the one order at table 1. Selling that table breaks it and leaves the three at table
    // 0 alone.
    const i32 broken = firm->add_customer_order(dish_order(2, 1));
    // The states are written directly, which takes the orders past cooking and serving without
    // running them.
    order(paid)->state = ORDER_PAID;
    order(cancelled)->state = ORDER_CANCELLED;
    floor()->remove_item_set(id_list_find(floor()->all_item_sets, table_sets[1]), false, true);
    ASSERT_NE(order(broken)->validate(), ORDER_VALID);
    // The sweep has four outcomes to sort out: the live order stays, the paid one moves to the
    // kitchen list as a copy, and the cancelled and the broken one are dropped.
    firm->process();
    ASSERT_EQ(firm->customer_orders.count, 1);
    EXPECT_EQ(firm->get_order(1)->id, live);
    // The paid order's copy may take a freed id: count what is still held.
    i32 held = 0;
    for (i32 id = 1; id <= food_order_array.size(); ++id) held += order(id) != nullptr;
    EXPECT_EQ(held, 2) << "the live order and the kitchen's copy";
    (void)paid;
    (void)cancelled;
    ASSERT_EQ(firm->kitchen_orders.count, 1);
    const FoodOrder* settled = firm->get_kitchen_order(1);
    ASSERT_NE(settled, nullptr);
    EXPECT_EQ(settled->state, ORDER_PAID);
    // The copy is recognised by its recipe, since its id need not be the one the paid order had.
    EXPECT_EQ(settled->recipe_id, dish_recipes[1]);
    EXPECT_EQ(settled->firm, firm->id);
    // Positions in both lists count from 1, so 2 is past the single order left and 0 is never
    // valid.
    EXPECT_EQ(firm->get_order(2), nullptr);
    EXPECT_EQ(firm->get_kitchen_order(0), nullptr);
}

TEST_F(FoodOrderTest, ClosingCancelsWhatWasNotCookedAndTheCloseDropsEveryOrder) {
    const i32 waiting = firm->add_customer_order(dish_order(0));
    const i32 cooking = firm->add_customer_order(dish_order(1));
    order(cooking)->state = ORDER_COOKING;
    firm->open_state = FIRM_OPEN;
    // The guest is inside: closing cancels only what no chef has started and
    // waits for the last customers.
    ASSERT_GT(firm->customer_count, 0);
    // The answer is false as long as a customer is inside: the firm goes to FIRM_LAST_CUSTOMERS
    // and is not closed yet.
    EXPECT_FALSE(firm->begin_closing());
    EXPECT_EQ(i32(firm->open_state), FIRM_LAST_CUSTOMERS);
    EXPECT_EQ(order(waiting)->state, ORDER_CANCELLED);
    EXPECT_EQ(order(cooking)->state, ORDER_COOKING);
    // Once the guest has gone, the firm closes and takes every order.
    floor()->remove_unit(1);
    ASSERT_EQ(firm->customer_count, 0);
    EXPECT_TRUE(firm->close_when_empty());
    EXPECT_EQ(firm->customer_orders.count, 0);
    EXPECT_EQ(order(waiting), nullptr);
    // Even the order a chef had started, which begin_closing() spared, is freed by the final
    // close.
    EXPECT_EQ(order(cooking), nullptr);
    EXPECT_EQ(i32(firm->open_state), FIRM_CLOSED);
}

TEST_F(FoodOrderTest, ALiftTakesNoMoreThanMaxOrderOpenOrders) {
    // The counts below rest on a limit of two orders, so a changed table stops the test here and
    // not at a puzzling number later.
    ASSERT_EQ(food_lift_max_order, 2);
    const i32 lift_id = food_lift_array.add(firm->id);
    FoodLift* lift = food_lift_array.get(lift_id);
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(firm->get_food_lift(1), lift);
    EXPECT_EQ(lift->free_capacity(), 2);
    EXPECT_FALSE(lift->is_busy());
    i32 ids[3];
    const i32 states[3] = {ORDER_COOKED, ORDER_ON_ITS_WAY, ORDER_SERVED};
    for (i32 i = 0; i < 3; ++i) {
        ids[i] = firm->add_customer_order(dish_order(i));
        // Nothing is reported to the lift itself. Writing the order's lift and state is enough for
        // its counts to follow, so they must come from the orders. Cooked and on its way count as
        // open and served does not: 2 - 2 = 0 places are free.
        order(ids[i])->lift = lift_id;
        order(ids[i])->state = states[i];
    }
    EXPECT_EQ(lift->count_open_orders(), 2) << "a served order no longer waits";
    EXPECT_EQ(lift->free_capacity(), 0);
    EXPECT_TRUE(lift->is_busy());
    // With one of the two open orders served, 2 - 1 = 1 place is free again.
    order(ids[0])->state = ORDER_SERVED;
    EXPECT_EQ(lift->free_capacity(), 1);
    food_lift_array.del(lift_id);
    // Deleting the lift also takes it off the firm's list, so no id of a deleted record stays
    // behind.
    EXPECT_EQ(firm->food_lifts.count, 0);
    EXPECT_EQ(food_lift_array.get(lift_id), nullptr);
}

TEST_F(FoodOrderTest, OrdersCountTheirCookingSteps) {
    FoodOrder o = dish_order(0);
    EXPECT_EQ(o.step_count(), 0);
    // add_step() answers with the slot it filled, counted from 1. The steps are numbered the same
    // way, so value and slot agree until the order is full and the answer becomes 0.
    for (i16 step = 1; step <= FoodOrder::kStepSlots; ++step) EXPECT_EQ(o.add_step(step), step);
    EXPECT_EQ(o.add_step(9), 0) << "every slot is used";
    EXPECT_EQ(o.step_count(), FoodOrder::kStepSlots);
    EXPECT_EQ(o.get_step(2), 2);
    o.clear_steps();
    EXPECT_EQ(o.step_count(), 0);
}

// A firm of three storeys for the lifts: the "Dining hall" with a frame
// per storey.
class FoodLiftStoreysTest : public FoodOrderTest {
protected:
    Firm* add_tall_firm() {
        const datagen::FloorLayout street = datagen::sample_floor_layout(kHallW, kHallH, true);
        const datagen::FloorLayout upper = datagen::sample_floor_layout(kHallW, kHallH, false);
        // The layout file gets one frame per storey, the street frame first, and is written before
        // the firm that uses it is added.
        dir.write("FLX/Dining hall.FLR", datagen::floor_flr_file(kHallW, kHallH, {street, upper, upper}));
        FirmSettings s;
        s.storeys = s.storeys_above = 3;
        s.group_id = kPlayer;
        s.name = "Up and Down";
        const i32 id = occupier_array.add_firm(city_id, 3072, 3072, 0, 0, kHallRecord, s);
        Occupier* o = occupier_array.get_occupier(id);
        // A null answer covers both a failed placement and an occupier that is not a firm, and the
        // caller asserts on it.
        return o ? o->as_firm() : nullptr;
    }
};

TEST_F(FoodLiftStoreysTest, ALiftStandsOnEveryStoreyAndGoesFromAllAtOnce) {
    Firm* tall = add_tall_firm();
    ASSERT_NE(tall, nullptr);
    ASSERT_EQ(tall->floor_count(), 3);
    Floor* middle = tall->get_floor(2);
    // The item is placed on the middle storey under the name of the upper part. The lift still has
    // to put the ground part on storey 1.
    const i32 placed = middle->add_item(item_res.find_info_by_name("FoodLiftTop"), 0, 6, 6, false, true);
    ASSERT_NE(placed, 0);
    ASSERT_EQ(tall->food_lifts.count, 1);
    FoodLift* lift = tall->get_food_lift(1);
    ASSERT_EQ(lift->item_count(), 3);
    i32 types[3] = {};
    for (i32 i = 1; i <= 3; ++i) {
        ItemFoodLift* item = lift->get_lift_item(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->food_lift_id, lift->id);
        const Floor* on = floor_array.get(item->floor);
        // The types are stored by storey and not by the item's place in the lift's list, so the
        // comparison below does not depend on that list's order.
        types[on->level - 1] = item->type;
        if (on == middle) {
            EXPECT_EQ(item->id, placed) << "the answer is the calling storey's item";
        }
    }
    EXPECT_EQ(std::vector<i32>(types, types + 3),
              std::vector<i32>({ITEM_TYPE_FOOD_LIFT_GROUND, ITEM_TYPE_FOOD_LIFT_UPPER, ITEM_TYPE_FOOD_LIFT_UPPER}));
    // An order waiting at the lift makes every lift item busy.
    const i32 waiting = tall->add_customer_order(dish_order(0));
    order(waiting)->lift = lift->id;
    order(waiting)->state = ORDER_COOKED;
    EXPECT_TRUE(item_array.get(placed)->is_in_use(-1));
    order(waiting)->state = ORDER_SERVED;
    EXPECT_FALSE(item_array.get(placed)->is_in_use(-1));

    // The id is kept because the record behind the pointer goes away with the removal.
    const i32 lift_id = lift->id;
    // Removing the item of one storey removes those of the other two as well, so no part of a lift
    // is left standing alone.
    middle->remove_item_by_id(placed, false, true);
    EXPECT_EQ(food_lift_array.get(lift_id), nullptr) << "the record went with its last item";
    EXPECT_EQ(tall->food_lifts.count, 0);
    for (i32 i = 1; i <= 3; ++i) EXPECT_EQ(tall->get_floor(i)->count_items(ITEM_CLASS_FOOD_LIFT, 0), 0) << i;
}

}  // namespace
