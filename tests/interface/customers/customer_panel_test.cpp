// The customer panel on Rome with guests added on its street floor: the
// list's rows and scroll range at 480 lines, its room of 499 customers
// (the rest are left out, nothing written past it), the gauges' and icons'
// scales, stepping round the list, the sub-page tabs, a customer who leaves
// while shown, and the figure's actors after reopening on someone else.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "engine/scene/scene.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "game/business/company_recipe.h"
#include "game/business/food_menu.h"
#include "game/res/beverage_res.h"
#include "game/res/recipe_res.h"
#include "game/units/customer_tuning.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/font.h"
#include "tests/support/panel_draw_log.h"
#include "engine/model/actor.h"
#include "game/res/model_res.h"
#include "game/units/unit_chef.h"
#include "interface/staff/staff_figure.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/customers/chef_choice_panel.h"
#include "interface/customers/customer_dialog_panel.h"
#include "interface/customers/customer_panel.h"
#include "interface/customers/offer_dish_panel.h"
#include "interface/menus/recipe_menu.h"
#include "interface/reports/report_list.h"
#include "game/res/story_characters.h"
#include "game/res/supplier_res.h"
#include "game/res/unit_constants.h"
#include "game/flow/game.h"
#include "game/tutorial/tutorial.h"
#include "platform/clock.h"
#include "game/business/group.h"
#include "game/city/visitor.h"
#include "game/state/random_customer.h"
#include "game/script/func_call.h"
#include "game/script/script_statement.h"
#include "tests/game/script/script_test_support.h"
#include "tests/support/guests.h"
#include "tests/support/heap_allocations.h"
#include "tests/support/sample_source.h"
#include "tests/support/one_restaurant.h"
#include "tests/support/staffed_bistro.h"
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
        saved_width = current_display_mode.width;
    }
    void TearDown() override {
        current_display_mode.height = saved_height;
        current_display_mode.width = saved_width;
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
    // One guest in Rome, the panel's list laid out for 768 lines.
    void show_one_guest() {
        ASSERT_NO_FATAL_FAILURE(have_customers(1));
        open_at_height(768);
    }
    i32 shown_rows() const {
        i32 n = 0;
        for (const Button2D& b : p.row_buttons) n += b.visible;
        return n;
    }
    CustomerInfoPanel& p = customer_panel;
    i32 saved_height = 0, saved_width = 0;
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

// Laying the panel out again, as a display mode change does, gives back the
// figure scene of the last layout: its lights and queues stay allocated
// no more (before, each layout left them behind).
TEST_F(CustomerPanelTest, LayingOutAgainKeepsNoFigureSceneBehind) {
    p.init();
    p.reset_preview_scene();
    const i32 blocks = mem.block_count();
    for (i32 k = 0; k < 3; ++k) {
        p.init();
        p.reset_preview_scene();
    }
    EXPECT_EQ(mem.block_count(), blocks);
    EXPECT_EQ(p.preview_scene.num_lights, 1);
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

// What a guest's profile and order page draw: the dishes' and drinks'
// pictures, the meal the guest came for, a set meal's header and price, an
// offered dish still pending, and the recipe's own stars for a dish eaten
// without a rating.
class CustomerOrderTest : public CustomerPanelTest {
protected:
    void SetUp() override {
        CustomerPanelTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(show_one_guest());
        p.select_entry(1);
        guest = p.selected();
        ASSERT_NE(guest, nullptr);
        steak = company_recipe("STEAK");
        soup = company_recipe("ONIONSP");
        beer = i16(beverage_res.find("BEER"));
        ASSERT_GT(beer, 0);
        ASSERT_STREQ(beverage_res.get(beer)->code, "BEER");
    }
    static i16 company_recipe(const char* code) {
        const i16 definition = i16(recipe_res.find_recipe(code));
        const i16 id = i16(recipe_array.find_recipe(definition));
        return id ? id : i16(recipe_array.add(definition, true, 0));
    }
    void order(std::initializer_list<DishEntry> items) {
        guest->dish_count = 0;
        for (const DishEntry& d : items) guest->dishes[guest->dish_count++] = d;
    }
    // One frame of a sub-page, recorded.
    void draw(i16 sub_page) {
        p.sub_page = sub_page;
        log.clear();
        frame();
    }
    const PanelDrawLog::Entry* text_at(const char* part, i32 x, i32 y) const {
        for (const PanelDrawLog::Entry& e : log.entries)
            if (e.kind == PanelDrawLog::TEXT && e.name.find(part) != std::string::npos && e.left == x && e.top == y)
                return &e;
        return nullptr;
    }
    PanelDrawLog log;
    UnitCustomer* guest = nullptr;
    i16 steak = 0, soup = 0, beer = 0;
};

TEST_F(CustomerOrderTest, TheOrderPageShowsEachItemsPictureAndPriceUnderItsHeader) {
    order({DishEntry{steak, 4, 12.5f, 0, DishEntry::ORDERED, -1},
           DishEntry{beer, DishEntry::kColdBeverage, 3.0f, 0, DishEntry::ORDERED, -1}});
    draw(CustomerInfoPanel::ORDER);
    EXPECT_TRUE(log.drew_picture(&recipe_preview_res, "STEAK", 21, 199)) << log.describe(&recipe_preview_res);
    EXPECT_TRUE(log.drew_picture(&beverage_preview_res, "BEER", 21, 199 + 47)) << log.describe(&beverage_preview_res);
    EXPECT_EQ(log.misses(&recipe_preview_res) + log.misses(&beverage_preview_res), 0);
    EXPECT_TRUE(text_at("Orders", 24, 182));
    EXPECT_TRUE(text_at("12.50", 80, 222)) << log.describe(&font_verdana_10);
    EXPECT_TRUE(log.drew_picture(&customer_panel_res, "dSignS", 64, 223));
    EXPECT_FALSE(log.drew_picture(&customer_panel_res, "STARW")) << "nothing eaten, nothing rated";
}

TEST_F(CustomerOrderTest, ASetMealShowsItsPriceInTheHeaderAndNoneOnItsItems) {
    order({DishEntry{steak, 4, 12.5f, 0, DishEntry::ORDERED, -1}, DishEntry{soup, 3, 6.0f, 0, DishEntry::ORDERED, -1}});
    guest->message_flags = u8(guest->message_flags | 1);
    guest->bill_amount = 15.0f;
    draw(CustomerInfoPanel::ORDER);
    EXPECT_TRUE(text_at("Set meal", 24, 182)) << log.describe(&font_verdana_10_bold);
    EXPECT_TRUE(text_at("15.00", 99, 182));
    EXPECT_TRUE(log.drew_picture(&customer_panel_res, "dSignS", 84, 184));
    EXPECT_FALSE(log.drew_picture(&customer_panel_res, "dSignS", 64, 223)) << "no sign on the rows";
    EXPECT_FALSE(text_at("12.50", 80, 222)) << "no price on the rows";
    EXPECT_FLOAT_EQ(CustomerInfoPanel::bill_amount(*guest), 15.0f) << "the bill is the set meal's price";
}

// A dish eaten (or left as the guest goes) without a rating shows the
// recipe's own stars; a dish given up shows none.
TEST_F(CustomerOrderTest, ADishWithoutARatingShowsTheRecipesOwnStars) {
    u8 half = 0;
    ASSERT_GE(recipe_array.get(steak)->get_star_rating(0, false, false, &half), 1.0f);
    struct Case {
        i32 status;
        u8 phase;
        bool stars;
    } const kCases[] = {{DishEntry::EATEN, PHASE_EATING, true},
                        {DishEntry::ORDERED, PHASE_LEAVING, true},
                        {DishEntry::ORDERED, PHASE_EATING, false},
                        {DishEntry::DROPPED, PHASE_LEAVING, false}};
    for (const Case& c : kCases) {
        order({DishEntry{steak, 4, 12.5f, 0, c.status, -1}});
        guest->phase = c.phase;
        draw(CustomerInfoPanel::ORDER);
        EXPECT_EQ(log.drew_picture(&customer_panel_res, "STARW", 114, 219) != nullptr, c.stars)
            << "status " << c.status << ", phase " << i32(c.phase);
    }
}

TEST_F(CustomerOrderTest, AnOfferedDishPendingShowsAloneWithTheFavouriteUnderIt) {
    FoodMenu* menu = rome->get_food_menu();
    ASSERT_NE(menu, nullptr);
    if (!menu->find_dish(soup)) menu->set_dish(soup, 6.0f, FoodMenuDish::ORIGIN_PANEL, "", 0);
    guest->set_favourite_recipe(recipe_array.get(soup)->definition);
    order({});
    guest->phase = PHASE_STARTING;
    guest->repeat_dish = soup;
    guest->repeat_price = 4.5f;
    draw(CustomerInfoPanel::ORDER);
    EXPECT_TRUE(log.drew_picture(&recipe_preview_res, "ONIONSP", 21, 199)) << log.describe(&recipe_preview_res);
    EXPECT_TRUE(log.drew_picture(&customer_panel_res, "satisW", 124, 241));
    EXPECT_TRUE(text_at(recipe_array.get(soup)->name, 68, 196)) << log.describe(&font_verdana_10);
    EXPECT_TRUE(text_at("4.50", 80, 222));
    EXPECT_TRUE(text_at("Favourite dish", 24, 241));
    EXPECT_FALSE(text_at("Orders", 24, 182)) << "no order list";
    // The profile marks it as the guest's favourite.
    draw(CustomerInfoPanel::PROFILE);
    EXPECT_TRUE(text_at("Loves this dish", 52, 400)) << log.describe(&font_verdana_10);
}

TEST_F(CustomerOrderTest, TheProfileSaysWhichMealTheGuestCameFor) {
    const CustomerTuning& t = customer_tuning();
    const struct {
        float minute;
        const char* period;
    } kCases[] = {{t.bf_begin, "Breakfast"},
                  {t.lu_begin + 30, "Lunch"},
                  {t.at_begin, "Afternoon tea"},
                  {t.di_begin + 60, "Dinner"},
                  {t.bf_begin - 1, nullptr}};
    for (const auto& c : kCases) {
        guest->arrival_stamp = c.minute;
        draw(CustomerInfoPanel::PROFILE);
        const PanelDrawLog::Entry* label = text_at("Came for", 24, 209);
        ASSERT_TRUE(label) << log.describe(&font_verdana_10);
        if (!c.period) continue;
        const PanelDrawLog::Entry* period = log.drew_text(c.period);
        ASSERT_TRUE(period) << c.minute;
        EXPECT_EQ(period->top, 209);
        EXPECT_EQ(period->left, label->right - label->left + 28) << "4 pixels after the label";
    }
    EXPECT_EQ(CustomerInfoPanel::meal_period_text(t.bf_begin - 1), nullptr) << "nothing before breakfast";
}

// The profile's expectation: a guest an event script brought without one
// expects by the story character it is.
TEST_F(CustomerOrderTest, AScriptBroughtGuestWithoutAnExpectationExpectsByWhoItIs) {
    Visitor* v = guest->get_visitor();
    ASSERT_NE(v, nullptr);
    const struct {
        u8 expectation, scripted;
        i16 character;
        i32 shown;
    } kCases[] = {{0, 0, STORY_ELSTAN, 0}, {0, 1, STORY_ELSTAN, 100}, {0, 1, STORY_PELLO, 80}, {0, 1, STORY_TOVIK, 60},
                  {0, 1, 0, 60},           {45, 1, STORY_ELSTAN, 45}};
    for (const auto& c : kCases) {
        v->food_expectation = c.expectation;
        v->scripted = c.scripted;
        guest->story_character = c.character;
        EXPECT_EQ(CustomerInfoPanel::shown_expectation(*guest), c.shown)
            << i32(c.expectation) << ", scripted " << i32(c.scripted) << ", character " << c.character;
        draw(CustomerInfoPanel::PROFILE);
        EXPECT_EQ(log.drew_picture(&customer_panel_res, "STARW", 130, 353) != nullptr, c.shown > 0)
            << "its stars, " << c.shown;
    }
    v->scripted = 0;
}

// The offer button shows outside a campaign stage, in the second campaign,
// and in the first from the stage the customer tuning names.
TEST_F(CustomerOrderTest, TheOfferButtonShowsFromTheCampaignStageThatOpensIt) {
    const i16 opens = unit_constants.offescid;
    ASSERT_GT(opens, 1);
    const i16 saved_type = game_record.game_type, saved_stage = game_record.scenario_number;
    const struct {
        i16 game_type, stage;
        bool shown;
    } kCases[] = {{0, 0, true},     {1, 0, true}, {1, 1, false}, {1, i16(opens - 1), false},
                  {1, opens, true}, {2, 1, true}};
    for (const auto& c : kCases) {
        game_record.game_type = c.game_type;
        game_record.scenario_number = c.stage;
        draw(CustomerInfoPanel::PROFILE);
        EXPECT_EQ(p.offer_button.visible != 0, c.shown) << "campaign " << c.game_type << ", stage " << c.stage;
    }
    game_record.game_type = saved_type;
    game_record.scenario_number = saved_stage;
}

// In the customers lesson's step where the player picks a guest from the
// list, the guest's order shows first; at any other step its profile.
TEST_F(CustomerPanelTest, TheCustomersLessonOpensAGuestPickedFromTheListOnItsOrder) {
    ASSERT_NO_FATAL_FAILURE(have_customers(2));
    const struct {
        i8 lesson, step;
        i16 sub_page;
    } kCases[] = {{6, 27, CustomerInfoPanel::ORDER},
                  {6, 26, CustomerInfoPanel::PROFILE},
                  {5, 27, CustomerInfoPanel::PROFILE},
                  {0, 0, CustomerInfoPanel::PROFILE}};
    for (const auto& c : kCases) {
        open_at_height(768);
        p.select_tab(CustomerInfoPanel::PROFILE);
        tutorial.lesson = c.lesson;
        tutorial.step_index = c.step;
        PanelDriver driver(
            *input, [this] { frame(); }, [] { game_hooks.view_input(GAME_MODE_CITY); });
        const bool clicked = driver.click_help("VCust");
        tutorial.lesson = 0;
        tutorial.step_index = 0;
        ASSERT_TRUE(clicked);
        EXPECT_EQ(p.page, CustomerInfoPanel::CUSTOMER_PAGE);
        EXPECT_EQ(p.sub_page, c.sub_page) << "lesson " << i32(c.lesson) << ", step " << i32(c.step);
        EXPECT_EQ(p.order_tab.down != 0, c.sub_page == CustomerInfoPanel::ORDER);
        EXPECT_EQ(p.profile_tab.down != 0, c.sub_page == CustomerInfoPanel::PROFILE);
    }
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

// The recipe button opens the recipe panel's offer mode on the favourite;
// its pick comes back to the offer, which waits while the panel is open.
TEST_F(OfferDishTest, TheRecipeButtonHandsTheChoiceToTheRecipePanelsOfferMode) {
    frame();
    const Button2D& b = o.recipe_button;
    const i32 x = (b.draw_rect[0] + b.draw_rect[2]) / 2, y = (b.draw_rect[1] + b.draw_rect[3]) / 2;
    input->press(0, x, y);
    game_hooks.view_input(GAME_MODE_CITY);
    input->release(0, x, y);
    game_hooks.view_input(GAME_MODE_CITY);
    input->idle();
    RecipeMenuInterface& r = recipe_menu_interface;
    ASSERT_TRUE(r.open_flag);
    EXPECT_TRUE(r.offer_mode);
    EXPECT_TRUE(o.blocked()) << "the offer waits under the recipe panel";
    o.close();
    EXPECT_FALSE(r.open_flag) << "closing the offer takes its recipe panel with it";
}

// A dish row's box on the order page and the profile's current dish open
// the recipe panel on their recipe.
TEST_F(OfferDishTest, TheCustomerPagesDishBoxesShowTheirRecipe) {
    o.close();
    p.show_recipe(recipe);
    EXPECT_TRUE(recipe_menu_interface.open_flag);
    EXPECT_EQ(recipe_menu_interface.selected_id, recipe);
    recipe_menu_interface.hide();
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

namespace {

// The conversation panel between a guest of Rome and Rome's chef, driven
// as a script fills it and as the player clicks it.
class ConversationTest : public CustomerPanelTest {
protected:
    void SetUp() override {
        CustomerPanelTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(show_one_guest());
        guest = p.entry_id(1);
        d.open();
        ASSERT_TRUE(d.visible);
        ASSERT_GT(d.chef, 0) << "Rome's chef speaks";
    }
    void TearDown() override {
        if (d.visible) d.close();
        CustomerPanelTest::TearDown();
    }
    // A left press at (x, y) in this frame's input pass; whether the panel took it.
    bool press_at(i32 x, i32 y) {
        input->press(0, x, y, 1);
        const bool used = d.detect(0);
        input->release(0, x, y);
        return used;
    }
    // The text of a sample script, as the data set's source holds it.
    static std::string sample_script(const char* name) {
        std::ifstream file(sample_source_dir() + "/scripts/SSCRIPT/" + name + ".txt", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    // The guest the panel talks with, as a customer with its visitor record.
    UnitCustomer* guest_customer() {
        Unit* unit = unit_array.get(guest);
        UnitCustomer* customer = unit ? unit->as_customer() : nullptr;
        return customer && customer->get_visitor() ? customer : nullptr;
    }
    CustomerDialogPanel& d = customer_dialog_panel;
    i16 guest = 0;
};

TEST_F(ConversationTest, AClickCompletesATypingSpeechAndTheNextEndsTheStatement) {
    d.add_speech(CustomerDialogPanel::CUSTOMER, guest, "Good evening. Is the soup of the day any good?");
    ASSERT_FALSE(d.speeches[0].entry.complete);
    EXPECT_FALSE(d.speech_finished()) << "nothing read yet";
    ASSERT_TRUE(press_at(500, 300));
    EXPECT_EQ(d.stage, 1);
    EXPECT_FALSE(d.speech_finished()) << "the first click only shows the speech whole";
    frame();
    EXPECT_TRUE(d.speeches[0].entry.complete);
    ASSERT_TRUE(press_at(500, 300));
    EXPECT_EQ(d.stage, 2);
    EXPECT_TRUE(d.speech_finished());
    // The same guest again keeps its portrait.
    Actor* body = d.body[0];
    d.add_speech(CustomerDialogPanel::CUSTOMER, guest, "Thank you.");
    EXPECT_EQ(d.body[0], body);
}

// Every talk ends with both figures dropped. They are kept by look: a talk
// with a guest and a chef whose looks were shown before builds nothing (no
// actor, no skinned copy, no light), and still shows those two.
TEST_F(ConversationTest, ALaterTalkWithLooksSeenBeforeAllocatesNothingAndShowsItsSpeakers) {
    ASSERT_NO_FATAL_FAILURE(have_customers(2));
    std::vector<i16> guests_of_rome, chefs;
    for (i32 i = 1; i <= rome->unit_count(); ++i)
        if (Unit* u = unit_array.get(rome->get_unit_id(i)); u && u->as_customer())
            guests_of_rome.push_back(i16(u->id));
        else if (u && u->as_chef())
            chefs.push_back(i16(u->id));
    ASSERT_GE(guests_of_rome.size(), 2u);
    ASSERT_GE(chefs.size(), 2u) << "the bistro's two chefs";
    auto def_of = [](const staff_figure::Figure& f, bool head) -> ActorDef* {
        if (head) return f.head ? f.head->get_actor_def() : nullptr;
        return f.unique ? f.unique->get_actor_def() : f.body ? f.body->get_actor_def() : nullptr;
    };
    const struct { i16 guest, chef; } kTalks[] = {{guests_of_rome[0], chefs[0]}, {guests_of_rome[1], chefs[1]}};
    auto talk = [&](i16 guest_id, i16 chef_id) {
        if (d.visible) d.close();
        d.open();
        d.chef = chef_id;
        d.load_chef_portrait();
        d.add_speech(CustomerDialogPanel::CUSTOMER, guest_id, "Is the soup ready yet?");
        d.add_choice(CustomerDialogPanel::CUSTOMER, "Almost.", true);
        d.add_speech(CustomerDialogPanel::CHEF, chef_id, "In a minute.");
        for (i32 k = 0; k < 3; ++k) {
            frame();
            d.render_portraits();
        }
    };
    // Whose figures the panel shows: the guest's and the chef's models, one body and head each.
    auto expect_speakers = [&](i16 guest_id, i16 chef_id) {
        Unit* g = unit_array.get(guest_id);
        const staff_figure::Figure guest_figure = staff_figure::figure_of_unit(guest_id, false);
        const staff_figure::Figure chef_figure = staff_figure::figure_of_unit(chef_id, true);
        ASSERT_NE(g, nullptr);
        ASSERT_FALSE(g->as_customer()->has_unique_model()) << "a sample guest is a body and a head";
        const struct {
            i32 side;
            const staff_figure::Figure& f;
        } kSides[] = {{CustomerDialogPanel::CUSTOMER, guest_figure}, {CustomerDialogPanel::CHEF, chef_figure}};
        for (const auto& s : kSides) {
            ASSERT_NE(d.body[s.side], nullptr) << "side " << s.side;
            EXPECT_EQ(d.body[s.side]->def, def_of(s.f, false)) << "side " << s.side;
            EXPECT_EQ(d.head[s.side] ? d.head[s.side]->def : nullptr, def_of(s.f, true)) << "side " << s.side;
            EXPECT_EQ(d.scenes[s.side].actor_count(), d.head[s.side] ? 2 : 1) << "side " << s.side;
        }
        EXPECT_STREQ(d.speeches[CustomerDialogPanel::CUSTOMER].entry.name, g->as_customer()->get_name());
        EXPECT_EQ(d.portrait_of[CustomerDialogPanel::CUSTOMER], guest_id);
        EXPECT_EQ(d.portrait_of[CustomerDialogPanel::CHEF], chef_id);
    };
    // A conversation opens with the city view's panels closed; once the build
    // wizard has been open (this game built Paris with it), closing it has the
    // full map refresh, which takes memory of its own, not the talk's.
    BuildRtBdPanel& wizard = building_resturant_building_detail_panel;
    const u8 wizard_opened = wizard.opened;
    wizard.opened = 0;
    // Each look shown once.
    for (const auto& t : kTalks) talk(t.guest, t.chef);
    d.close();
    // Then again, each talk with the other guest and chef than the one before.
    for (i32 round = 0; round < 2; ++round)
        for (const auto& t : kTalks) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", guest " << t.guest << ", chef " << t.chef);
            HeapAllocations heap;
            talk(t.guest, t.chef);
            const unsigned long made = heap.made();
            expect_speakers(t.guest, t.chef);
            EXPECT_EQ(made, 0u);
        }
    wizard.opened = wizard_opened;
}

TEST_F(ConversationTest, AnAnswerPastAHiddenOneCountsTheHiddenOne) {
    d.add_speech(CustomerDialogPanel::CUSTOMER, guest, "What do you recommend?");
    const struct {
        const char* text;
        bool shown;
    } kAnswers[] = {{"The soup.", true}, {"Nothing at all.", false}, {"The risotto.", true}, {"Ask the chef.", true}};
    for (const auto& a : kAnswers) d.add_choice(CustomerDialogPanel::CUSTOMER, a.text, a.shown);
    d.add_speech(CustomerDialogPanel::CHEF, d.chef, "Let me think.");
    for (i32 i = 0; i < 3; ++i) frame();
    const CustomerDialogPanel::Entry& third = d.speeches[0].answers[2];
    ASSERT_TRUE(third.complete);
    ASSERT_GT(third.height, 0);
    // The press advances the chef's speech and, in the same tick, answers the waiting statement.
    input->press(0, third.x + 5, third.y + third.height / 2, 1);
    ASSERT_TRUE(d.detect(0));
    EXPECT_TRUE(d.choice_made(CustomerDialogPanel::CUSTOMER));
    input->release(0, third.x + 5, third.y + third.height / 2);
    EXPECT_EQ(d.chosen(CustomerDialogPanel::CUSTOMER), 3);
}

TEST_F(ConversationTest, ALongSpeechWidensTheBubblesInStepsThenGrowsThePanelUpwards) {
    // What a text takes in the bubble's font at a width, as the bubble measures it.
    auto height_at = [](const std::string& t, i32 width) {
        i32 total = 0, first = 0;
        font_verdana_12.measure_lines(0, 0, width - 1, 0x7FFF, t.c_str(), 4, &total, &first, {});
        return total * (font_verdana_12.line_height + 4) + 4;
    };
    constexpr i32 kRoom = 105 - 48;  // the customer bubble's room for text
    current_display_mode.width = 640;
    current_display_mode.height = 480;
    const i32 h = 480;
    d.add_speech(CustomerDialogPanel::CUSTOMER, guest, "Hello.");
    const i32 base = d.width;  // the smallest, with room for the longer name
    EXPECT_GE(base, CustomerDialogPanel::kDefaultWidth);
    std::string medium;
    while (height_at(medium, base - 112) <= kRoom) medium += "The soup was cold. ";
    ASSERT_LE(height_at(medium, 640 - 210), kRoom) << "the text fits once the bubble is wider";
    d.add_speech(CustomerDialogPanel::CUSTOMER, guest, medium.c_str());
    EXPECT_GT(d.width, base) << "wider than the smallest";
    EXPECT_LT(d.width, 640 - 70);
    EXPECT_EQ((d.width - base) % 20, 0) << "in steps of 20";
    EXPECT_EQ(d.top, h - 275) << "still at its place";

    // On a narrow screen the longest speech grows the panel upwards, its bottom edge kept.
    current_display_mode.width = 480;
    std::string text;
    for (i32 i = 0; i < 24; ++i) text += "The soup was cold. ";
    ASSERT_GT(height_at(text.substr(0, 400), 480 - 190), kRoom);
    d.add_speech(CustomerDialogPanel::CUSTOMER, guest, text.c_str());
    EXPECT_EQ(d.width, std::max(480 - 70, base)) << "as wide as the screen allows, and room for the names";
    EXPECT_LT(d.top, h - 275) << "grown upwards";
    EXPECT_EQ((h - 275 - d.top) % 20, 0);
    EXPECT_EQ(d.bottom, h - 275 + 105 + 120 - 1) << "its bottom edge stays";
    EXPECT_EQ(i32(std::strlen(d.speeches[0].entry.text)), 400) << "cut to its room";
}

TEST_F(ConversationTest, ClosingWhileAScriptWaitsEndsTheWaitWithNoAnswer) {
    d.add_speech(CustomerDialogPanel::CUSTOMER, guest, "Which table is mine?");
    d.add_choice(CustomerDialogPanel::CUSTOMER, "By the window.", true);
    EXPECT_FALSE(d.choice_made(CustomerDialogPanel::CUSTOMER));
    EXPECT_FALSE(d.speech_finished());
    PanelDriver driver(
        *input, [this] { frame(); }, [] { game_hooks.view_input(GAME_MODE_CITY); });
    driver.key(27);
    ASSERT_FALSE(d.visible) << "Escape closes it";
    EXPECT_TRUE(d.choice_made(CustomerDialogPanel::CUSTOMER)) << "the waiting statement ends";
    EXPECT_TRUE(d.speech_finished());
    EXPECT_EQ(d.chosen(CustomerDialogPanel::CUSTOMER), 0) << "with the answer none";
    EXPECT_EQ(panels().chosen_answer(PanelHooks::CUSTOMER_SIDE), 0);
}

// The sample guest who sells a recipe (BUY_RECIPE_1), run as the guest's
// script: the conversation opens on its question, and the answer the player
// clicks reaches the script, which buys the recipe or not, says its last
// line and closes the panel.
TEST_F(ConversationTest, TheSampleRecipeSellersQuestionIsAnsweredInThePanelAndTheAnswerReachesTheScript) {
    const std::string text = sample_script("BUY_RECIPE_1");
    ASSERT_FALSE(text.empty());
    UnitCustomer* customer = guest_customer();
    ASSERT_NE(customer, nullptr);
    Group* company = script_lookup::player_company();
    ASSERT_NE(company, nullptr);
    // A dish the company does not know yet.
    i16 dish = 0;
    for (i32 id = recipe_res.count; id >= 1 && !dish; --id)
        if (!recipe_array.find_recipe(i16(id))) dish = i16(id);
    ASSERT_GT(dish, 0);
    constexpr float kPrice = 250.0f;
    const struct {
        i32 answer;  // 1 buys, 2 declines
        bool bought;
        const char* reply;
    } kCases[] = {{2, false, "Another time, then."}, {1, true, "A wise choice. Your guests will thank you."}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.reply);
        if (d.visible) d.close();
        const std::string encounters = "[TOTAL_DIALOG_SCRIPT]\r\n<BUY_RECIPE>1\r\n[BUY_RECIPE]\r\n<Price>250\r\n";
        random_customer_system.clear();
        random_customer_system.parse(encounters.c_str(), i32(encounters.size()), 0);
        random_customer_system.draw_month(1);
        Encounter* offer = random_customer_system.get(1);
        ASSERT_NE(offer, nullptr);
        offer->recipe = dish;
        customer->get_visitor()->encounter_id = 1;
        const float cash = company->cash;
        ScriptRoot root(mem_new<ScriptStatementCompile>());
        ASSERT_TRUE(root->compile(text.c_str()));
        auto run = [&] { root->execute(SHK_CUSTOMER, customer); };

        run();
        ASSERT_TRUE(d.visible) << "the script opened the conversation";
        ASSERT_EQ(d.speeches[0].answer_count, 2);
        EXPECT_STREQ(d.speeches[0].entry.text,
                     "My grandmother's recipe could make your kitchen famous. Will you buy it?");
        EXPECT_STREQ(d.speeches[0].answers[0].text, "Yes, I will buy it.");
        // A click shows the question and its answers whole.
        EXPECT_STREQ(d.speeches[1].entry.text, "A family recipe? I am listening.") << "the chef's bubble";
        // A click off the answers chooses nothing.
        for (i32 k = 0; k < 3; ++k) frame();
        ASSERT_TRUE(press_at(2, 2));
        run();
        ASSERT_TRUE(d.visible);
        ASSERT_EQ(d.chosen(CustomerDialogPanel::CUSTOMER), 0) << "no answer yet";
        frame();
        const CustomerDialogPanel::Entry& a = d.speeches[0].answers[c.answer - 1];
        ASSERT_TRUE(a.complete);
        input->press(0, a.x + 5, a.y + a.height / 2, 1);
        ASSERT_TRUE(d.detect(0));
        run();
        input->release(0, a.x + 5, a.y + a.height / 2);
        EXPECT_EQ(recipe_array.find_recipe(dish) != 0, c.bought);
        EXPECT_FLOAT_EQ(company->cash, c.bought ? cash - kPrice : cash);
        EXPECT_STREQ(d.speeches[0].entry.text, c.reply) << "the guest answers the answer";
        // Two clicks read the reply; the script closes the panel and uses the encounter up.
        for (i32 k = 0; k < 4 && d.visible; ++k) {
            frame();
            press_at(500, 300);
            run();
        }
        EXPECT_FALSE(d.visible);
        EXPECT_EQ(offer->state, 2) << "the encounter is used";
    }
}

// The sample guest who tells of a supplier (TELL_SUPPLIER_1): a sandbox
// company starts without suppliers, so the report hub's supplier list is
// empty until such a guest comes; the script takes the supplier on, and the
// list then holds every offer of that supplier.
TEST_F(ConversationTest, TheSampleSupplierTellerGivesTheCompanyItsSupplierForTheReportList) {
    const std::string text = sample_script("TELL_SUPPLIER_1");
    ASSERT_FALSE(text.empty());
    UnitCustomer* customer = guest_customer();
    ASSERT_NE(customer, nullptr);
    Group* company = script_lookup::player_company();
    ASSERT_NE(company, nullptr);
    const i32 farm = supplier_res.find("FARM");
    ASSERT_GT(farm, 0);
    const SupplierInfo* info = supplier_res.get(farm);
    ASSERT_GT(info->offer_count, 0);
    report_list_panel.process();
    EXPECT_EQ(report_list_panel.count_supplier_entries(), 0) << "a new sandbox company deals with no supplier";

    if (d.visible) d.close();
    const std::string encounters = "[TOTAL_DIALOG_SCRIPT]\r\n<TELL_SUPPLIER>1\r\n[TELL_SUPPLIER]\r\n<Supplier>FARM\r\n";
    random_customer_system.clear();
    random_customer_system.parse(encounters.c_str(), i32(encounters.size()), 0);
    random_customer_system.draw_month(1);
    Encounter* offer = random_customer_system.get(1);
    ASSERT_NE(offer, nullptr);
    ASSERT_EQ(offer->supplier, farm);
    customer->get_visitor()->encounter_id = 1;
    ScriptRoot root(mem_new<ScriptStatementCompile>());
    ASSERT_TRUE(root->compile(text.c_str()));
    auto run = [&] { root->execute(SHK_CUSTOMER, customer); };

    run();
    EXPECT_TRUE(company->has_supplier(i16(farm)));
    report_list_panel.process();
    EXPECT_EQ(report_list_panel.count_supplier_entries(), info->offer_count) << "every offer of the farm is a row";
    ASSERT_TRUE(d.visible) << "the guest says so";
    for (i32 k = 0; k < 4 && d.visible; ++k) {
        frame();
        press_at(500, 300);
        run();
    }
    EXPECT_FALSE(d.visible);
    EXPECT_EQ(offer->state, 2) << "the encounter is used";
    run();
    EXPECT_EQ(company->suppliers.count, 1) << "taken on once";
}

// A guest who leaves while its offer is still being talked over gives its
// encounter back (the leave's release): the offer has been made all the
// same, so no later guest of the month makes it again.
TEST_F(ConversationTest, TheSampleOffersAreUsedUpWhenTheGuestLeavesMidConversation) {
    UnitCustomer* customer = guest_customer();
    ASSERT_NE(customer, nullptr);
    const struct {
        const char* script;
        const char* encounters;
    } kCases[] = {
        {"BUY_RECIPE_1", "[TOTAL_DIALOG_SCRIPT]\r\n<BUY_RECIPE>1\r\n[BUY_RECIPE]\r\n<Price>250\r\n"},
        {"TELL_SUPPLIER_1", "[TOTAL_DIALOG_SCRIPT]\r\n<TELL_SUPPLIER>1\r\n[TELL_SUPPLIER]\r\n<Supplier>FARM\r\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.script);
        if (d.visible) d.close();
        const std::string text = sample_script(c.script);
        ASSERT_FALSE(text.empty());
        random_customer_system.clear();
        random_customer_system.parse(c.encounters, i32(std::strlen(c.encounters)), 0);
        random_customer_system.draw_month(1);
        Encounter* offer = random_customer_system.get(1);
        ASSERT_NE(offer, nullptr);
        // A recipe the company does not know, for the seller to offer.
        for (i32 id = recipe_res.count; id >= 1 && !offer->recipe; --id)
            if (!recipe_array.find_recipe(i16(id))) offer->recipe = i16(id);
        Visitor* visitor = customer->get_visitor();
        ASSERT_EQ(random_customer_system.pick_encounter(), 1);
        visitor->encounter_id = 1;
        ScriptRoot root(mem_new<ScriptStatementCompile>());
        ASSERT_TRUE(root->compile(text.c_str()));
        root->execute(SHK_CUSTOMER, customer);
        ASSERT_TRUE(d.visible) << "the talk has begun";
        visitor->release_encounter(false);
        EXPECT_EQ(offer->state, 2) << "the offer was made";
        EXPECT_EQ(random_customer_system.pick_encounter(), 0) << "no second guest makes it";
    }
    if (d.visible) d.close();
}

}  // namespace

namespace {

using ChefChoiceTest = ConversationTest;

// Eight chefs: the scroll bar reaches the last two faces, and a pick makes
// that chef the one who speaks.
TEST_F(ChefChoiceTest, WithEightChefsEveryFaceCanBeReachedAndPicked) {
    i32 chefs = 0;
    for (i32 i = 1; i <= rome->unit_count(); ++i)
        if (Unit* u = unit_array.get(rome->get_unit_id(i)); u && u->as_chef()) ++chefs;
    for (; chefs < 8; ++chefs) ASSERT_GT(staffed_bistro::hire(rome, UNIT_CHEF), 0);
    CustomerDialogSelectChefPanel& c = customer_dialog_select_chef_panel;
    d.chef_button.visible = 1;
    c.open();
    frame();
    ASSERT_EQ(c.face_count, 8);
    EXPECT_GE(c.selected, 1) << "the conversation's chef is marked";
    EXPECT_EQ(c.chef_slider.min, 1);
    EXPECT_EQ(c.chef_slider.max, 3) << "six faces shown, the last first face is the third";
    c.chef_slider.set_value(3);
    frame();
    const Button2D& last = c.faces[7].button;
    ASSERT_TRUE(last.drawn) << "the eighth face shows";
    input->press(0, (last.draw_rect[0] + last.draw_rect[2]) / 2, (last.draw_rect[1] + last.draw_rect[3]) / 2, 1);
    c.detect(0);
    input->release(0, (last.draw_rect[0] + last.draw_rect[2]) / 2, (last.draw_rect[1] + last.draw_rect[3]) / 2);
    c.detect(0);
    EXPECT_EQ(c.selected, 8);
    EXPECT_EQ(d.chef, c.faces[7].chef) << "the picked chef speaks";
    EXPECT_EQ(d.portrait_of[CustomerDialogPanel::CHEF], d.chef) << "with a new portrait";
    c.close();
    EXPECT_EQ(c.face_count, 0);
}

TEST_F(ChefChoiceTest, AHeadMadeForItsPersonShowsTheSpecialFace) {
    UnitChef* chef = nullptr;
    for (i32 i = 1; i <= rome->unit_count() && !chef; ++i)
        if (Unit* u = unit_array.get(rome->get_unit_id(i)); u && u->as_chef() && !u->is_unique_model_chef())
            chef = u->as_chef();
    ASSERT_NE(chef, nullptr) << "Rome has a chef of body and head";
    ModelHead* head = model_res.head(chef->look.head_model);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(std::strncmp(CustomerDialogSelectChefPanel::face_name(*chef), head->name, 8), 0);
    const u8 source = head->source;
    head->source = MODEL_FROM_CUSTOM;
    EXPECT_STREQ(CustomerDialogSelectChefPanel::face_name(*chef), "SPECIAL");
    // Its portrait carries the head a whole unit out from the head bone.
    d.chef = chef->id;
    d.load_chef_portrait();
    head->source = source;
    ASSERT_NE(d.head[CustomerDialogPanel::CHEF], nullptr);
    EXPECT_FLOAT_EQ(d.head[CustomerDialogPanel::CHEF]->get_position().x, 1.0f);
}

}  // namespace
