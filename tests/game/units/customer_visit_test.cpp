// Whole visits in the furnished restaurant: a party that eats, pays into
// the books and leaves, served by a real staff; parties that find no table
// or nothing they can pay for; a customer whose food never comes; and the
// wait complaints and phase budgets of a party that waits for its captain.
#include <gtest/gtest.h>

#include "game/business/finance_books.h"
#include "game/business/food_order.h"
#include "game/business/group_base.h"
#include "tests/game/units/customer_fixture.h"

namespace {

class CustomerVisitTest : public CustomerFixture {
protected:
    static constexpr i32 kLongVisit = 4000;
    // Seeds with which the parties of these tests stay at the door (without
    // a receptionist half the parties turn back).
    static constexpr i32 kStayingSeed = 1;

    // Every food order of the game.
    static std::vector<FoodOrder*> all_orders() {
        std::vector<FoodOrder*> out;
        for (i32 id = 1; id <= food_order_array.size(); ++id)
            if (FoodOrder* o = food_order_array.get(id)) out.push_back(o);
        return out;
    }
};

TEST_F(CustomerVisitTest, APartyOfTwoEatsPaysIntoTheBooksAndLeaves) {
    ASSERT_TRUE(staff_the_restaurant());
    // The staff's clips take real time: on the doubled clock of the other
    // tests both guests gave up waiting for their food.
    keep_game_pace();
    // Without a receptionist half the parties turn back at the door; this
    // seed keeps the party.
    misc.set_random_seed(kStayingSeed);
    const float income = firm->get_month_figure(0), food = firm->get_month_figure(1),
                drinks = firm->get_month_figure(2);
    std::vector<UnitCustomer*> party = add_party(2);
    ASSERT_EQ(party.size(), 2u);
    run(kLongVisit, false, false);
    ASSERT_EQ(customers_inside(), 0) << "both left";
    EXPECT_EQ(firm->visit_counts.customers, 2);
    float prices = 0, cost = 0;
    const std::vector<FoodOrder*> orders = all_orders();
    ASSERT_GE(orders.size(), 2u) << "each ordered at least one dish";
    for (const FoodOrder* o : orders) {
        EXPECT_EQ(o->state, ORDER_PAID);
        prices += o->price;
        if (const Recipe* r = recipe_array.get(o->recipe_id)) cost += r->ingredient_cost();
    }
    EXPECT_NEAR(firm->get_month_figure(0) - income, prices, 0.01f);
    EXPECT_NEAR(firm->get_month_figure(1) - food, cost, 0.01f);
    EXPECT_NEAR(firm->get_month_figure(2) - drinks, 0.0f, 0.01f) << "the menu has no beverages";
    EXPECT_EQ(firm->visit_counts.served, i32(orders.size())) << "every dish was served";
    EXPECT_EQ(val(firm->satisfaction_samples), 2) << "each left its satisfaction";

    // The month's figures: two customers served, a course begun for every
    // dish ordered, and the takings per customer.
    const i32 now = FINANCE_CURRENT;
    EXPECT_EQ(val(firm->history.customers_served[now]), 2);
    EXPECT_EQ(val(firm->month_courses), i32(orders.size()));
    EXPECT_EQ(val(firm->history.dishes_ordered[now]), i32(orders.size()));
    EXPECT_FLOAT_EQ(val(firm->history.fulfilment[now]), 1.0f);
    EXPECT_NEAR(val(firm->history.average_bill[now]), prices / 2, 0.01f);
    GroupBase* company = firm->get_player_company();
    ASSERT_NE(company, nullptr);
    EXPECT_NEAR(val(company->history.average_bill[now]), prices / 2, 0.01f);
    EXPECT_EQ(val(company->history.dishes_ordered[now]), i32(orders.size()));
}

TEST_F(CustomerVisitTest, PartiesWithoutATableOrAnythingToPayForLeaveWithOneMessage) {
    only_tables_for_two();
    misc.set_random_seed(kStayingSeed);
    add_party(3);
    run(kLongVisit);
    EXPECT_EQ(customers_inside(), 0);
    EXPECT_EQ(messages(21), 1) << "the first member posts it, the group remembers";
    EXPECT_EQ(food_order_array.size(), 0) << "no order was made";

    add_party(1, 0);
    run(kLongVisit);
    EXPECT_EQ(customers_inside(), 0);
    EXPECT_EQ(messages(19), 1) << "nothing it could pay for, posted on leaving";
    EXPECT_EQ(food_order_array.size(), 0);

    // A customer whose visitor record is gone acts alone and leaves too.
    const u8 samples = firm->satisfaction_samples;
    add_customer(999);
    run(kLongVisit);
    EXPECT_EQ(customers_inside(), 0);
    EXPECT_GE(i32(firm->satisfaction_samples), i32(samples));
}

TEST_F(CustomerVisitTest, FoodThatNeverComesIsAbandonedAndReportedOnLeaving) {
    // A captain takes the order; no one cooks it.
    hire<UnitCaptain>(UNIT_CAPTAIN, 15, 5);
    std::vector<UnitCustomer*> party = add_party(1);
    UnitCustomer* c = party[0];
    // Phase 3 (the wait for food) may take 5 minutes: past 10 it gives up.
    c->budgets[3] = 5;
    i32 abandoned = 0;
    for (i32 i = 0; i < kLongVisit && customers_inside(); ++i) {
        tick(false, false);
        for (FoodOrder* o : all_orders()) abandoned += o->state == ORDER_CANCELLED;
        if (abandoned) break;
    }
    ASSERT_GT(abandoned, 0);
    EXPECT_NE(c->message_flags & UnitCustomer::MSG_FOOD_TOO_LATE, 0);
    const u8 samples = firm->satisfaction_samples;
    run(kLongVisit, false, false);
    EXPECT_EQ(customers_inside(), 0);
    EXPECT_EQ(messages(18), 1);
    EXPECT_EQ(i32(firm->satisfaction_samples), samples + 1);
}

TEST_F(CustomerVisitTest, WaitComplaintsComeOncePerPartyAndOverrunsShortenLaterPhases) {
    unit_constants.wait_order_limit_1 = 10;
    unit_constants.wait_order_limit_2 = 20;
    struct Case {
        float seated_ago;
        i16 param;
        bool first, second;
    };
    const Case cases[] = {{25, MEAL_PARAM_COMPLAINT_2, false, true}, {15, MEAL_PARAM_COMPLAINT_1, true, false}};
    for (const Case& k : cases) {
        std::vector<UnitCustomer*> party = add_party(2);
        for (UnitCustomer* c : party) {
            c->start_task(UNIT_CUSTOMER_TASK_HAVE_MEAL, 0);
            c->task.state = MEAL_WAIT_ORDER;
            c->seated_stamp = game_clock.minute - k.seated_ago;
            c->budgets[2] = 100;
        }
        customer_task::have_meal_process(*party[0]);
        EXPECT_EQ(val(party[0]->task.param), k.param) << k.seated_ago;
        const u16 flags = party[0]->get_group()->group_flags;
        EXPECT_EQ((flags & UnitCustomer::GROUP_ORDER_WAIT_1) != 0, k.first) << k.seated_ago;
        EXPECT_EQ((flags & UnitCustomer::GROUP_ORDER_WAIT_2) != 0, k.second) << k.seated_ago;
        // The other member finds the level made.
        party[1]->task.param = 0;
        customer_task::have_meal_process(*party[1]);
        EXPECT_NE(val(party[1]->task.param), k.param) << k.seated_ago;
        unit_array.clear();
    }

    // A 10-minute over-run of phase 2 is taken from phases 3 to 5, none below 5.
    UnitCustomer* c = add_party(1)[0];
    c->budgets[2] = 20;
    c->budgets[3] = 30;
    c->budgets[4] = 6;
    c->budgets[5] = 10;
    c->seated_stamp = game_clock.minute - 30;
    EXPECT_EQ(c->phase_overrun(2), 1);
    c->close_phase(2);
    EXPECT_NEAR(c->budgets[3], 30 - 10.0f / 3, 1e-4f);
    EXPECT_FLOAT_EQ(c->budgets[4], 5);
    EXPECT_NEAR(c->budgets[5], 10 - 10.0f / 3, 1e-4f);
    c->eaten_stamp = game_clock.minute - 100;
    c->close_phase(5);
    EXPECT_NEAR(c->budgets[5], 10 - 10.0f / 3, 1e-4f) << "closing phase 5 changes nothing";
}

}  // namespace
