// The chef page's status view: the gauge, clock and star figures it draws
// from a dish, and which of the restaurant's orders make up the queue.
#include <gtest/gtest.h>

#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_order.h"
#include "game/res/recipe_res.h"
#include "interface/staff/staff_panel.h"
#include "platform/clock.h"
#include "tests/support/one_restaurant.h"

namespace {

TEST(StaffStatusFigures, GaugeClocksAndStars) {
    struct Gauge {
        i32 skill, width;
    };
    // The width is the skill's share of 72, so 50 gives 36. Skills above 100 stay at the full 72.
    for (const Gauge& g : {Gauge{0, 0}, Gauge{50, 36}, Gauge{100, 72}, Gauge{101, 72}, Gauge{250, 72}})
        EXPECT_EQ(ChefInfoPanel::gauge_width(g.skill), g.width) << "skill " << g.skill;

    constexpr i32 kPerClock = 15;
    struct Clocks {
        i32 minutes, clocks;
    };
    // A started clock counts as a whole one, so 16 minutes at 15 per clock give 2. The count stops
    // at five: 61 minutes and 1500 minutes both give 5.
    for (const Clocks& c : {Clocks{0, 0}, Clocks{1, 1}, Clocks{kPerClock, 1}, Clocks{kPerClock + 1, 2},
                            Clocks{4 * kPerClock, 4}, Clocks{4 * kPerClock + 1, 5}, Clocks{100 * kPerClock, 5}})
        EXPECT_EQ(ChefInfoPanel::clock_count(c.minutes, kPerClock), c.clocks) << c.minutes << " minutes";

    struct Stars {
        float stars;
        i32 full;
        bool half;
    };
    for (const Stars& s : {Stars{3.5f, 3, true}, Stars{5.0f, 5, false}, Stars{0.0f, 0, false}, Stars{0.5f, 0, true}}) {
        // Starting from the opposite of the expected value makes the check fail if full_stars
        // leaves the flag unwritten, for true and false alike.
        bool half = !s.half;
        EXPECT_EQ(ChefInfoPanel::full_stars(s.stars, &half), s.full) << s.stars;
        EXPECT_EQ(half, s.half) << s.stars;
    }
}

class StaffStatusViewTest : public OneRestaurantTest {};

TEST_F(StaffStatusViewTest, OnlyDishOrdersWaitingForACookQueue) {
    ChefInfoPanel& p = chef_panel;
    p.current_firm = rome;
    // Orders already queued in the loaded game are counted first, so the checks below measure only
    // what this test adds.
    const i32 before = p.queue_count();
    const i16 recipe = i16(recipe_array.add(recipe_res.find_recipe("ONIONSP"), true, 0));
    ASSERT_GT(recipe, 0);
    struct Order {
        i16 recipe;
        i32 state;
        bool queues;
    };
    const Order orders[] = {
        {recipe, ORDER_ORDERED, true},  {0, ORDER_ORDERED, false},      // a beverage
        {recipe, ORDER_COOKING, false}, {recipe, ORDER_SERVED, false},  // taken, served
        {recipe, ORDER_ORDERED, true},
    };
    i32 expected = before;
    for (const Order& o : orders) {
        // A recipe_id of 0 marks the beverage order, which gets a beverage_id instead.
        FoodOrder order{};
        order.clear();
        order.recipe_id = o.recipe;
        order.beverage_id = o.recipe ? 0 : 1;
        order.state = o.state;
        order.firm = rome->id;
        ASSERT_GT(rome->add_customer_order(order), 0);
        // The flag adds 1 or 0, so the count is checked after each order and a wrongly queued one
        // shows at once.
        expected += o.queues;
        EXPECT_EQ(p.queue_count(), expected);
    }
    // Shorter than the visible lines: nothing to scroll.
    p.queue_rows = 13;
    p.update_queue_range();
    // The range is the count less the visible rows plus one: 15 orders in 13 rows would give 3.
    EXPECT_EQ(p.queue_slider.max, expected > 13 ? expected - 12 : 0);
    p.queue_rows = 1;
    p.update_queue_range();
    // With one row the same formula gives the count itself, as the two queued dishes exceed one
    // row.
    EXPECT_EQ(p.queue_slider.max, expected);
    // Without a firm the queue is empty, although rome still holds its orders.
    p.current_firm = nullptr;
    EXPECT_EQ(p.queue_count(), 0);
}

}  // namespace
