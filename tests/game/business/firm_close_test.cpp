// A restaurant's day and month close: the costs booked once whatever the
// days passed, the skipped days' repeat, the counters cleared, the month
// roll of the books and statistics, and the morale, resignation and
// mentoring rules.
#include <gtest/gtest.h>

#include "game/business/firm_close.h"
#include "tests/game/business/firm_fixture.h"

namespace {

// Runs a restaurant through next_day and next_month and compares its figures, histories and group
// cash with values worked out by hand. Firm tests get a restaurant from firm(), set bookings and
// fields on it, close once and then read the results. Closes of the player's firm and of a
// computer firm are both tried, because the computer's firm skips bookings and keeps its tables.
// The rule tests at the end need no firm and feed boundary values straight to the free functions.
class FirmCloseTest : public FirmFixture {
protected:
    Firm* firm(i16 group = kPlayer) {
        write_flr("O", {marked_storey(0, true)});
        return add_firm(group);
    }
};

TEST_F(FirmCloseTest, ADayCloseOfThreeDaysBooksItsCostsOnce) {
    Firm* f = firm();
    ASSERT_NE(f, nullptr);
    GroupBase* company = group_array.get(kPlayer);
    // Cash is read before the close, so the fall can be checked as 20 of advertising plus the
    // upkeep. The training budget of 15 must not appear in it.
    const float cash = company->get_cash();
    f->set_advert_budget(20);
    f->set_training_budget(15);
    const float upkeep = f->get_upkeep();
    // With an upkeep of zero the check of figure 9 would pass even if nothing were booked.
    ASSERT_GT(upkeep, 0.0f);
    f->complaint_level = 30;
    f->groups_today = 4;
    const i16 order = 7;
    f->kitchen_orders.append(&order);

    f->next_day(3);
    EXPECT_FLOAT_EQ(f->get_month_figure(7), 20);
    EXPECT_FLOAT_EQ(f->get_month_figure(9), upkeep);
    EXPECT_FLOAT_EQ(f->get_month_figure(4), 0) << "no staff to train: nothing spent";
    EXPECT_FLOAT_EQ(company->get_month_figure(7), 20);
    EXPECT_FLOAT_EQ(company->get_cash(), cash - 20 - upkeep);
    EXPECT_FLOAT_EQ(val(f->complaint_level), 0);
    EXPECT_EQ(val(f->groups_today), 0);
    EXPECT_EQ(f->kitchen_orders.count, 0);
    EXPECT_GT(val(f->awareness), 0.0f) << "the advertising raised the awareness";
}

TEST_F(FirmCloseTest, SkippedDaysRepeatTheDaysFlaggedBookings) {
    Firm* f = firm();
    // The last argument flags a booking for repeat. Closing three days adds it for the two skipped
    // ones, so 10 becomes 30, 4 becomes 12 and 1 becomes 3.
    f->add_income(FINANCE_SALES, 10, true);
    f->add_expense(3, 4, true);
    f->add_to_category(FINANCE_OTHER_INCOME, 1, true);
    f->next_day(3);
    EXPECT_FLOAT_EQ(f->get_month_figure(FINANCE_SALES), 30);
    EXPECT_FLOAT_EQ(val(f->income_history[FINANCE_CURRENT]), 30);
    EXPECT_FLOAT_EQ(f->get_month_figure(3), 12);
    EXPECT_FLOAT_EQ(f->get_month_figure(FINANCE_OTHER_INCOME), 3);
    EXPECT_FLOAT_EQ(val(f->today_bookings[FINANCE_SALES]), 0) << "the repeat table is cleared";
}

TEST_F(FirmCloseTest, AComputerFirmBooksNothingAndKeepsItsRepeatTables) {
    Firm* f = firm(kComputer);
    ASSERT_NE(f, nullptr);
    f->set_advert_budget(20);
    // Written straight into the repeat table: a close that cleared the table would leave 0 here
    // instead of 5.
    f->today_bookings[3] = 5;
    f->next_day(2);
    EXPECT_FLOAT_EQ(f->get_month_figure(7), 0);
    EXPECT_FLOAT_EQ(f->get_month_figure(9), 0);
    EXPECT_FLOAT_EQ(val(f->today_bookings[3]), 5);
}

TEST_F(FirmCloseTest, TheMonthCloseRollsTheBooksAndResetsTheFlows) {
    Firm* f = firm();
    f->add_income(FINANCE_SALES, 500, false);
    // Rating and seats are levels and carry into the new month, while customers served is a flow
    // and starts again at 0.
    f->history.overall_rating[FINANCE_CURRENT] = 64;
    f->history.dining_seats[FINANCE_CURRENT] = 8;
    f->history.customers_served[FINANCE_CURRENT] = 31;
    f->month_bill_total = 400;
    f->month_courses = 12;
    f->next_open_time = 480;
    f->next_month();
    EXPECT_FLOAT_EQ(f->get_last_month_figure(FINANCE_SALES), 500);
    EXPECT_FLOAT_EQ(f->get_month_figure(FINANCE_SALES), 0);
    EXPECT_FLOAT_EQ(val(f->income_history[FINANCE_CURRENT]), 0);
    // The history shifts one slot down, so the closed month's 500 lands just below the current
    // slot.
    EXPECT_FLOAT_EQ(val(f->income_history[FINANCE_CURRENT - 1]), 500);
    EXPECT_EQ(val(f->history.customers_served[FINANCE_CURRENT]), 0);
    EXPECT_EQ(val(f->history.overall_rating[FINANCE_CURRENT]), 64);
    EXPECT_EQ(val(f->history.dining_seats[FINANCE_CURRENT]), 8);
    EXPECT_FLOAT_EQ(val(f->month_bill_total), 0);
    EXPECT_EQ(val(f->month_courses), 0);
    EXPECT_FLOAT_EQ(val(f->open_time), 480);
    EXPECT_FLOAT_EQ(f->get_last_month_profit(), 500);

    Firm* ai = add_firm(kComputer, 1, 1, 2048);
    ai->add_income(FINANCE_SALES, 70, false);
    ai->history.customers_served[FINANCE_CURRENT] = 9;
    ai->next_month();
    EXPECT_FLOAT_EQ(val(ai->income_history[FINANCE_CURRENT]), 70) << "a computer firm carries its flows";
    EXPECT_EQ(val(ai->history.customers_served[FINANCE_CURRENT]), 9);
}

// Below the level of 40 the draw decides against the whole part of the rating: 39.5 resigns on 39
// and stays on 38. A rating of exactly 40 is only warned.
TEST(FirmCloseRules, MoraleVerdictsAgainstTheResignationLevel) {
    struct Case {
        float rating;
        i32 draw;
        StaffMoraleVerdict verdict;
    } cases[] = {
        {39.5f, 39, StaffMoraleVerdict::RESIGNS}, {39.5f, 38, StaffMoraleVerdict::STAYS},
        {10.0f, 10, StaffMoraleVerdict::RESIGNS}, {60.0f, 0, StaffMoraleVerdict::WARNED},
        {40.0f, 0, StaffMoraleVerdict::WARNED},   {80.0f, 0, StaffMoraleVerdict::STAYS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(staff_morale_verdict(c.rating, 40.0f, c.draw), c.verdict) << c.rating << " draw " << c.draw;
}

// The gain goes by bands of the lead: under one point gives 0, 45.9 still gives 3, 70 gives 4 and
// 71 gives 5. A mentor behind the chef gives 0.
TEST(FirmCloseRules, AMentorTeachesByHowFarTheChefLags) {
    struct Case {
        float mentor, chef;
        i32 gain;
    } cases[] = {{80, 50, 3}, {50.9f, 50, 0}, {51, 50, 1}, {100, 0, 5}, {71, 0, 5},
                 {70, 0, 4},  {45.9f, 0, 3},  {11, 0, 2},  {40, 60, 0}};
    for (const Case& c : cases) EXPECT_EQ(mentor_skill_gain(c.mentor, c.chef), c.gain) << c.mentor << "/" << c.chef;
}

TEST(FirmCloseRules, APaidKitchenOrderIsNotSettledAgain) {
    for (i32 state = 0; state <= 6; ++state)
        EXPECT_EQ(kitchen_order_to_settle(state), state != KITCHEN_ORDER_PAID) << "state " << state;
}

}  // namespace
