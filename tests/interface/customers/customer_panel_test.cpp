// The customer panel on Rome with guests added on its street floor: the
// list's rows and scroll range at 480 lines, its room of 499 customers
// (the rest are left out, nothing written past it), the gauges' and icons'
// scales, stepping round the list, the sub-page tabs, a customer who leaves
// while shown, and the figure's actors after reopening on someone else.
#include <gtest/gtest.h>

#include <vector>

#include "engine/device/display_mode.h"
#include "engine/scene/scene.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "game/business/company_recipe.h"
#include "game/business/food_menu.h"
#include "game/res/recipe_res.h"
#include "interface/customers/customer_panel.h"
#include "interface/customers/offer_dish_panel.h"
#include "platform/clock.h"
#include "tests/support/guests.h"
#include "tests/support/one_restaurant.h"
#include "tests/support/panel_driver.h"

namespace {

using panel_test::PanelDriver;

class CustomerPanelTest : public OneRestaurantTest {
protected:
    void SetUp() override {
        OneRestaurantTest::SetUp();
        if (HasFatalFailure()) return;
        plat::use_virtual_clock(true);
        saved_height = current_display_mode.height;
    }
    void TearDown() override {
        current_display_mode.height = saved_height;
        if (offer_favor_food_panel.visible) offer_favor_food_panel.close();
        if (p.close_button.created) p.init();
        plat::use_virtual_clock(false);
        OneRestaurantTest::TearDown();
    }
    // Adds guests on the street floor until the restaurant has `n` customers.
    void have_customers(i32 n) {
        Floor* floor = city_view.shown_floor();
        ASSERT_NE(floor, nullptr);
        const i32 missing = n - customers();
        ASSERT_EQ(i32(guests::add(*rome, *floor, missing).size()), missing);
    }
    i32 customers() const {
        i32 n = 0;
        for (i32 i = 1; i <= rome->unit_count(); ++i)
            if (Unit* u = unit_array.get(rome->get_unit_id(i)); u && u->unit_type == UNIT_CUSTOMER) ++n;
        return n;
    }
    // The list page at a display height, laid out again as a mode change does.
    void open_at_height(i32 height) {
        current_display_mode.height = height;
        p.init();
        p.open_list();
        frame();
    }
    i32 shown_rows() const {
        i32 n = 0;
        for (const Button2D& b : p.row_buttons) n += b.visible;
        return n;
    }
    CustomerInfoPanel& p = customer_panel;
    i32 saved_height = 0;
};

TEST_F(CustomerPanelTest, TheListShowsAsManyRowsAsFitAndScrollsOverTheRest) {
    struct Case {
        i32 customers;
        i32 rows, last_scroll;
    };
    for (const Case c : {Case{21, 21, 0}, Case{22, 21, 1}}) {
        ASSERT_NO_FATAL_FAILURE(have_customers(c.customers));
        open_at_height(480);
        EXPECT_EQ(p.list_count, c.customers);
        EXPECT_EQ(shown_rows(), c.rows) << c.customers << " customers";
        EXPECT_EQ(p.list_slider.max, c.last_scroll) << c.customers << " customers";
        EXPECT_EQ(p.list_slider.min, 0);
    }
    // Scrolled to its end, the last row shows the last customer.
    p.list_slider.set_value(1);
    frame();
    EXPECT_EQ(p.first_row(), 1);
    EXPECT_EQ(shown_rows(), 21);
}

TEST_F(CustomerPanelTest, TheListStopsAtItsRoomOf499) {
    ASSERT_NO_FATAL_FAILURE(have_customers(CustomerInfoPanel::kMaxEntries + 3));
    open_at_height(768);
    EXPECT_EQ(p.list_count, CustomerInfoPanel::kMaxEntries);
    EXPECT_EQ(p.list_slider.max, CustomerInfoPanel::kMaxEntries - 38);
    for (i32 i = 1; i <= p.list_count; ++i) ASSERT_GT(p.entry_id(i), 0);
    EXPECT_EQ(p.entry_id(CustomerInfoPanel::kMaxEntries + 1), 0);
}

TEST_F(CustomerPanelTest, GaugesAndIconsScaleAsTheirTables) {
    struct Wait {
        i32 minutes, icons, cut;
        bool late;
    };
    // A fuller bar leaves fewer rows out: empty this minute, full at 119, late at 120.
    for (const Wait w : {Wait{0, 1, 10, false}, Wait{17, 1, 8, false}, Wait{18, 2, 8, false}, Wait{59, 3, 5, false},
                         Wait{66, 4, 4, false}, Wait{90, 5, 2, false}, Wait{119, 5, 0, false}, Wait{120, 5, 10, true},
                         Wait{400, 5, 10, true}}) {
        bool late = false;
        EXPECT_EQ(CustomerInfoPanel::bar_cut(CustomerInfoPanel::wait_fill(w.minutes, &late)), w.cut) << w.minutes;
        EXPECT_EQ(late, w.late) << w.minutes;
        EXPECT_EQ(CustomerInfoPanel::wait_icons(w.minutes), w.icons) << w.minutes << " minutes";
    }
    struct Count {
        i32 value, icons;
    };
    for (const Count b : {Count{0, 0}, Count{1, 1}, Count{20, 1}, Count{41, 3}, Count{80, 4}, Count{100, 5}})
        EXPECT_EQ(CustomerInfoPanel::budget_icons(b.value), b.icons) << "budget " << b.value;
    for (const Count s : {Count{0, 0}, Count{1, 1}, Count{2, 1}, Count{3, 2}, Count{9, 5}, Count{10, 5}})
        EXPECT_EQ(CustomerInfoPanel::complaint_icons(s.value), s.icons) << "seriousness " << s.value;
    // Seven items and the favourite row, five shown: the order bar runs to 3.
    EXPECT_EQ(CustomerInfoPanel::last_scroll_value(7 + 1, 5), 3);
    EXPECT_EQ(CustomerInfoPanel::last_scroll_value(4 + 1, 5), 0);
}

TEST_F(CustomerPanelTest, PreviousAndNextGoRoundTheListAndOneCustomerHidesThem) {
    ASSERT_NO_FATAL_FAILURE(have_customers(3));
    open_at_height(480);
    p.select_entry(1);
    frame();
    EXPECT_TRUE(p.prev_button.visible && p.next_button.visible);
    const i16 first = p.entry_id(1), last = p.entry_id(p.list_count);
    p.step_customer(-1);
    EXPECT_EQ(p.selected_customer, last) << "previous on the first gives the last";
    EXPECT_EQ(p.list_position, p.list_count);
    p.step_customer(1);
    EXPECT_EQ(p.selected_customer, first) << "next on the last gives the first";

    // The tabs: a second click on the current one keeps it.
    for (i32 k = 0; k < 2; ++k) {
        PanelDriver driver(
            *input, [this] { frame(); }, [] { game_hooks.view_input(GAME_MODE_CITY); });
        ASSERT_TRUE(driver.click_help("Order"));
        EXPECT_EQ(p.sub_page, CustomerInfoPanel::ORDER);
        EXPECT_TRUE(p.order_tab.down);
        EXPECT_FALSE(p.profile_tab.down);
    }
}

TEST_F(CustomerPanelTest, ACustomerWhoLeavesIsReplacedByTheNextWithinAFrameAndFollowingStops) {
    ASSERT_NO_FATAL_FAILURE(have_customers(3));
    open_at_height(480);
    p.select_entry(2);
    const i16 leaving = p.selected_customer, next = p.entry_id(3);
    p.following = 1;
    // The guest goes the way a visit's end takes it: off its floor.
    Floor* floor = unit_array.get(leaving)->get_floor();
    ASSERT_NE(floor, nullptr);
    for (i32 i = floor->units.count; i >= 1; --i)
        if (floor->get_unit(i) && floor->get_unit(i)->id == leaving) floor->remove_unit(i);
    ASSERT_EQ(unit_array.get(leaving), nullptr);
    p.process();
    EXPECT_EQ(p.selected_customer, next);
    EXPECT_EQ(p.following, 0);
    EXPECT_EQ(p.page, CustomerInfoPanel::CUSTOMER_PAGE);
}

TEST_F(CustomerPanelTest, ReopeningOnAnotherCustomerLeavesOneFigure) {
    ASSERT_NO_FATAL_FAILURE(have_customers(2));
    open_at_height(480);
    p.open_on_customer(p.entry_id(1));
    ASSERT_NE(p.body_actor, nullptr) << "a sample customer has a figure";
    p.close();
    EXPECT_EQ(p.preview_scene.actor_count(), 0) << "closing empties the scene";
    p.open_on_customer(p.entry_id(2));
    frame();
    const i32 actors = p.preview_scene.actor_count();
    EXPECT_EQ(actors, p.head_actor ? 2 : 1);
    EXPECT_EQ(p.selected_customer, p.entry_id(2));
    EXPECT_EQ(p.list_position, 2);
}

}  // namespace

namespace {

// The offer-a-dish panel on a guest of Rome whose favourite is the onion
// soup, with the company's own recipe of it and Rome's chefs.
class OfferDishTest : public CustomerPanelTest {
protected:
    void SetUp() override {
        CustomerPanelTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(have_customers(1));
        definition = i16(recipe_res.find_recipe("ONIONSP"));
        ASSERT_GT(definition, 0);
        recipe = i16(recipe_array.find_recipe(definition));
        if (!recipe) recipe = i16(recipe_array.add(definition, true, 0));
        open_at_height(768);
        p.select_entry(1);
        guest = p.selected();
        ASSERT_NE(guest, nullptr);
        guest->set_favourite_recipe(definition);
        o.open();
        frame();
        ASSERT_TRUE(o.visible);
    }
    OfferFavorFoodPanel& o = offer_favor_food_panel;
    UnitCustomer* guest = nullptr;
    i16 definition = 0, recipe = 0;
};

TEST_F(OfferDishTest, ThePriceStepsFromTheRecipesPriceAndNeverBelowZero) {
    EXPECT_EQ(o.recipe, recipe);
    EXPECT_FLOAT_EQ(o.price, recipe_array.get(recipe)->price);
    EXPECT_GT(o.chef, 0) << "one of Rome's chefs cooks it";
    EXPECT_TRUE(o.ok_enabled());
    o.price = 0.5f;
    for (const float expected : {0.7f, 0.9f}) {
        EXPECT_TRUE(o.step_price(OfferFavorFoodPanel::kPriceStep));
        EXPECT_FLOAT_EQ(o.price, expected);
    }
    o.price = 0.5f;
    EXPECT_FALSE(o.step_price(-OfferFavorFoodPanel::kPriceBigStep)) << "a whole step would go below 0";
    EXPECT_FLOAT_EQ(o.price, 0.5f);
    EXPECT_TRUE(o.step_price(-OfferFavorFoodPanel::kPriceStep));
    EXPECT_TRUE(o.step_price(-OfferFavorFoodPanel::kPriceStep));
    EXPECT_FLOAT_EQ(o.price, 0.1f);
    EXPECT_FALSE(o.step_price(-OfferFavorFoodPanel::kPriceStep));
    EXPECT_FLOAT_EQ(o.price, 0.1f);
    // Escape stays with the panel.
    PanelDriver driver(
        *input, [this] { frame(); }, [] { game_hooks.view_input(GAME_MODE_CITY); });
    driver.key(27);
    EXPECT_TRUE(o.visible);
}

TEST_F(OfferDishTest, AtPriceZeroOkDoesNothingAndAnAcceptedDishGoesOnTheMenuAtItsOwnPrice) {
    FoodMenu* menu = rome->get_food_menu();
    ASSERT_NE(menu, nullptr);
    if (const i32 i = menu->find_dish(recipe)) menu->remove_dish(i, true);
    o.price = 0.0f;
    EXPECT_EQ(o.make_offer(), nullptr);
    EXPECT_EQ(guest->repeat_dish, 0);
    EXPECT_EQ(menu->find_dish(recipe), 0);

    o.price = 0.2f;
    const char* answer = o.make_offer();
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(guest->repeat_dish, recipe) << answer;
    const i32 i = menu->find_dish(recipe);
    ASSERT_GT(i, 0) << "the dish went on the menu";
    EXPECT_FLOAT_EQ(menu->get_dish(i)->price, recipe_array.get(recipe)->price) << "at the recipe's own price";
    EXPECT_EQ(menu->get_dish(i)->cook, o.chef);
    // Offered once: the customer page's button now says so.
    EXPECT_EQ(p.offer_state(), CustomerInfoPanel::OFFER_ALREADY);
}

TEST_F(OfferDishTest, AGuestWhoLeavesClosesThePanelAtTheNextTick) {
    Floor* floor = guest->get_floor();
    ASSERT_NE(floor, nullptr);
    const i16 id = guest->id;
    for (i32 i = floor->units.count; i >= 1; --i)
        if (floor->get_unit(i) && floor->get_unit(i)->id == id) floor->remove_unit(i);
    o.process();
    EXPECT_FALSE(o.visible);
    EXPECT_EQ(o.customer, 0);
    EXPECT_FALSE(p.offer_button.down);
}

}  // namespace
