// The reports page's sales tab over restaurants with the sample recipe and
// beverage tables: rows merged over the company, ordered by what they sold,
// figures averaged over the restaurants that sold them, the table's lines,
// stripes, stars and totals as drawn, and its scroll range.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/misc.h"
#include "engine/texts/text_tables.h"
#include "game/business/company_recipe.h"
#include "game/business/food_menu.h"
#include "game/res/beverage_res.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/recipe_res.h"
#include "game/res/supplier_res.h"
#include "interface/menus/recipe_menu.h"
#include "tests/interface/reports/report_fixture.h"
#include "tests/support/panel_draw_log.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/sample.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/txr_writer.h"

namespace {

using Page = ReportReport;
using Hub = ReportPanel;

// Group numbers count from 1, and rows() and the page's scope_* calls take them as they are.
constexpr i32 kSoups = 2;  // the cuisine type "SOUP"
constexpr i32 kSoftDrinks = 16, kAlcohol = 17, kSetMenus = 18;
// Picks the current month out of the per-month figures (served, mean_price, food_rating) of a menu
// entry.
constexpr i32 kNow = FOOD_MENU_CURRENT;

class ReportSalesTest : public ReportFixture {
protected:
    // The sample CSV tables are read into the sample_tables member first and passed on in a second
    // loop. The names go on as c_str() pointers into that vector, and a push_back that reallocates
    // it would leave earlier pointers dangling, so the two loops must stay apart.
    std::vector<TableRows> set_tables() override {
        std::vector<TableRows> tables = ReportFixture::set_tables();
        const std::filesystem::path std_set = sample_source_dir() + "/sets/STD";
        for (const auto& e : std::filesystem::directory_iterator(std_set))
            if (e.path().extension() == ".csv") sample_tables.push_back(datagen::read_sample_table(e.path().string()));
        // CITY and BUILDING from the sample set are skipped, so a table of either name can come
        // only from the base fixture's list.
        for (const datagen::SetTable& t : sample_tables)
            if (t.name != "CITY" && t.name != "BUILDING") tables.push_back({t.name.c_str(), "", t.rows, t.columns});
        return tables;
    }
    // Runs from ingredients to beverages; TearDown releases the four in the reverse order.
    void load_tables() override {
        ingred_res.load();
        supplier_res.init();
        recipe_res.load();
        beverage_res.init();
    }
    void SetUp() override {
        ReportFixture::SetUp();
        // The text tables have to be generated into the test's directory before the two loads
        // below can read them.
        datagen::sample_text_tables(sample_source_dir(), dir.path());
        text_basic.load("RESOURCE\\T_BASIC.TXR");
        text_help.load("RESOURCE\\T_HELP.TXR");
    }
    // After the base fixture, the company's menus, recipes and ingredients go first, and the
    // resource tables they were built from follow.
    void TearDown() override {
        ReportFixture::TearDown();
        food_menu_array.deinit();
        recipe_array.deinit();
        ingredient_array.deinit();
        beverage_res.free();
        recipe_res.free();
        supplier_res.deinit();
        ingred_res.free();
        text_basic.deinit();
        text_help.deinit();
    }

    static Page& page() { return report_report_panel; }
    PanelDrawLog& log() { return driver->log; }

    // A restaurant of the cuisine class with an empty menu.
    Firm* restaurant(const char* cuisine_class) {
        Firm* f = add_restaurants(1)[0];
        f->cuisine_class = u8(recipe_res.find_cuisine_class(cuisine_class));
        // Removing entry 1 until the count is zero needs no index that shifts as the list shrinks.
        // A new restaurant may come with dishes and beverages of its own, and these would spoil
        // the counts the tests expect.
        FoodMenu* m = f->get_food_menu();
        while (m->dish_count() > 0) m->remove_dish(1, true);
        while (m->beverage_count() > 0) m->remove_beverage(1, true);
        return f;
    }
    // Puts the resource recipe into the company's recipe_array and returns its record number
    // there, which is what menus and sales rows refer to. It calls add each time, so a test that
    // compares rows keeps the number it got.
    static i16 recipe(const char* code) { return i16(recipe_array.add(recipe_res.find_recipe(code), true, 0)); }
    // The dish on the menu, this month `sold` at an average of `price`.
    static FoodMenuDish* serve(Firm* f, i16 recipe_id, i16 sold, float price, u8 rating = 0) {
        FoodMenu* m = f->get_food_menu();
        // The dish must be on the menu before find_dish can give its position, and the figures are
        // then written straight into the record without simulating any sales. The same price
        // serves as asking price and as the month's mean.
        m->set_dish(recipe_id, price, FoodMenuDish::ORIGIN_PANEL, "", 0);
        FoodMenuDish* d = m->get_dish(m->find_dish(recipe_id));
        d->served[kNow] = sold;
        d->mean_price[kNow] = price;
        d->food_rating[kNow] = rating;
        return d;
    }
    static FoodMenuBeverage* pour(Firm* f, const char* code, i16 sold, float price) {
        FoodMenu* m = f->get_food_menu();
        // A beverage is known by its number in beverage_res; unlike a recipe it needs no record of
        // the company's own first.
        const i16 id = i16(beverage_res.find(code));
        m->set_beverage(id, price);
        FoodMenuBeverage* b = m->get_beverage(m->find_beverage(id));
        b->served[kNow] = sold;
        b->mean_price[kNow] = price;
        return b;
    }
    void open_sales(i16 scope, i16 index = 1) {
        report_panel.scope = scope;
        report_panel.firm_index = index;
        report_panel.section = Hub::REPORTS;
        open_report_hub();
        page().select_tab(Page::SALES);
        tick();
        // Scope and index are written again after the tick, so that build_sales_list works from
        // exactly what the test asked for, whatever opening the hub and ticking did to them. The
        // frame then fills the draw log that the line helpers read.
        report_panel.scope = scope;
        report_panel.firm_index = index;
        page().build_sales_list();
        driver->frame();
    }
    // Counts the rows built for a group, including those that sold nothing and get no line in the
    // table.
    static i32 rows(i32 g) { return page().sales_groups[g].rows.count; }
    // The y of list line `line` with the table at its top.
    static i32 line_y(i32 line) { return Hub::origin_y() + 136 + 16 * line; }
    // The texts drawn on a line, left to right, joined by "|".
    std::string texts_on_line(i32 line) {
        std::vector<const PanelDrawLog::Entry*> found;
        for (const PanelDrawLog::Entry& e : log().entries)
            if (e.kind == PanelDrawLog::TEXT && e.top >= line_y(line) && e.top < line_y(line) + 16) found.push_back(&e);
        // The log is in drawing order, so the texts are sorted by their left edge to compare as
        // columns.
        std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->left < b->left; });
        std::string s;
        for (const PanelDrawLog::Entry* e : found) s += (s.empty() ? "" : "|") + e->name;
        return s;
    }
    // The stripe drawn across a line (a row's button or a total's bitmap).
    std::string stripe_on_line(i32 line) {
        // The position must match exactly, 80 pixels in from the hub's left edge, and an empty
        // string means that no stripe was drawn there.
        for (const PanelDrawLog::Entry& e : log().entries)
            if (e.kind == PanelDrawLog::PICTURE && e.top == line_y(line) && e.left == Hub::origin_x() + 80 &&
                (e.name == "srepoDa" || e.name == "srepoLi"))
                return e.name;
        return "";
    }
    i32 stars_on_line(i32 line) {
        i32 n = 0;
        // Either star picture adds one, so this is a number of pictures and not a rating: three
        // and a half stars count as 4.
        for (const PanelDrawLog::Entry& e : log().entries)
            n += e.kind == PanelDrawLog::PICTURE && e.top == line_y(line) && (e.name == "starW" || e.name == "starH");
        return n;
    }

    std::vector<datagen::SetTable> sample_tables;
};

TEST_F(ReportSalesTest, CompanyRowsMergeAndAverageOverTheRestaurantsThatSoldThem) {
    const i16 onion = recipe("ONIONSP"), tomato = recipe("TOMSOUP");
    Firm* a = restaurant("FR");
    Firm* b = restaurant("FR");
    Firm* cafe = restaurant("CF");
    serve(a, onion, 10, 12.0f, 80);
    serve(a, tomato, 30, 5.0f, 40);
    serve(b, onion, 6, 14.0f, 60);
    serve(b, tomato, 0, 0.0f);          // on the menu, sold nothing: no part of the averages
    serve(cafe, onion, 100, 1.0f, 10);  // a cafe's soup is not a restaurant's soup
    open_sales(Hub::COMPANY);

    ASSERT_EQ(rows(kSoups), 2) << "one row per recipe, whichever restaurants serve it";
    EXPECT_EQ(page().sales_row(kSoups, 1)->item, tomato) << "the larger quantity first";
    EXPECT_EQ(page().sales_row(kSoups, 2)->item, onion);
    EXPECT_EQ(page().scope_quantity(onion, kSoups), 16);
    // The mean is taken per restaurant and not weighted by quantity: (12 + 14) / 2 = 13, where
    // weighting by the 10 and 6 sold would give 12.75. The rating goes the same way, (80 + 60) / 2
    // = 70.
    EXPECT_FLOAT_EQ(page().scope_price(onion, kSoups), 13.0f);
    EXPECT_FLOAT_EQ(page().scope_rating(onion, kSoups), 70.0f);
    EXPECT_EQ(page().scope_quantity(tomato, kSoups), 30);
    // Had the restaurant that sold none been counted, the price would be 2.50 instead of 5.00.
    EXPECT_FLOAT_EQ(page().scope_price(tomato, kSoups), 5.0f);
    EXPECT_EQ(rows(kSetMenus), 2) << "the company's two set menus";
    EXPECT_EQ(page().scope_quantity(3, kSetMenus), 0);

    // Header on line 0, tomato soup, onion soup, the group's total.
    EXPECT_EQ(texts_on_line(0), "Soup");
    // The profit per dish is the mean price less the ingredient cost, and the row's total
    // multiplies it by the merged quantity of 10 + 6 = 16.
    const float unit = 13.0f - recipe_array.get(onion)->ingredient_cost();
    const std::string unit_text = misc.format_float(unit, 2), total_text = misc.format_float(16 * unit, 2);
    EXPECT_EQ(texts_on_line(2), "Onion Soup|16|$13.00|" + unit_text + "|" + total_text);
    // Compares only the 15 characters up to the quantity, 30 + 16 = 46; the profit behind it
    // depends on the sample ingredient costs.
    EXPECT_EQ(texts_on_line(3).substr(0, 15), "Group total|46|");

    // One franchise of the two: only its members count.
    const i16 fr = franchise_array.add(a->id, kPlayer);
    // The second restaurant joins the franchise founded with the first, while the cafe stays
    // outside.
    b->set_franchise(fr);
    report_panel.franchise_index = fr;
    open_sales(Hub::FRANCHISE);
    // open_sales restores only scope and firm index after its tick, so the franchise is set again
    // here and the list rebuilt for it.
    report_panel.franchise_index = fr;
    page().build_sales_list();
    EXPECT_EQ(page().scope_quantity(onion, kSoups), 16);
    ASSERT_EQ(rows(kSoups), 2);
    EXPECT_EQ(page().sales_row(kSoups, 2)->franchise, fr);
    EXPECT_EQ(page().sales_row(kSoups, 2)->restaurant, 1) << "a member index";
}

TEST_F(ReportSalesTest, ARestaurantsTableShowsItsFiguresStripesStarsAndTotals) {
    Firm* f = restaurant("FR");
    const i16 onion = recipe("ONIONSP"), tomato = recipe("TOMSOUP");
    const float cost = recipe_array.get(onion)->ingredient_cost();
    // Pricing the soup at its cost plus 8.50 fixes the profit at $8.50 a dish and $85.00 for ten,
    // whatever the sample ingredients cost.
    serve(f, onion, 10, cost + 8.5f, 75);  // 3.5 stars
    serve(f, tomato, 4, 3.0f, 40);
    serve(f, recipe("VICHYS"), 0, 9.0f);  // sold nothing: no line
    pour(f, "BEER", 4, 3.5f);             // cost 1.50
    open_sales(Hub::RESTAURANT, 7);
    EXPECT_EQ(report_panel.firm_index, 1) << "an index beyond the company is brought back to its last restaurant";
    // The unsold vichyssoise still has a row here, though the table below draws only two soup
    // lines.
    ASSERT_EQ(rows(kSoups), 3);

    // Soups: header 0, onion soup 1, tomato soup 2, total 3; the beer's
    // group follows: header 4, beer 5, total 6.
    EXPECT_EQ(texts_on_line(0), "Soup");
    EXPECT_EQ(texts_on_line(1), "Onion Soup|10|" + std::string(misc.format_float(cost + 8.5f, 2)) + "|$8.50|$85.00");
    EXPECT_EQ(stars_on_line(1), 4) << "three stars and a half";
    EXPECT_EQ(stripe_on_line(1), "srepoDa");
    EXPECT_EQ(stripe_on_line(2), "srepoLi");
    EXPECT_EQ(stripe_on_line(3), "srepoDa") << "the total line goes on alternating";
    EXPECT_EQ(texts_on_line(3).substr(0, 15), "Group total|14|");
    EXPECT_EQ(texts_on_line(4), "Wine and Beer") << "the vichyssoise sold nothing: no line";
    // The rating column holds the text N/A for a beverage, while a dish has star pictures there,
    // which texts_on_line leaves out. The profit is 3.50 - 1.50 = 2.00 each, 8.00 for four.
    EXPECT_EQ(texts_on_line(5), "Lager Beer|N/A|4|$3.50|$2.00|$8.00");
    EXPECT_EQ(stars_on_line(5), 0) << "no stars for a beverage";
    EXPECT_EQ(stripe_on_line(5), "srepoDa") << "each group starts dark";
    EXPECT_EQ(texts_on_line(6), "Group total|4|$8.00");
    const float tomato_profit = 4 * (3.0f - recipe_array.get(tomato)->ingredient_cost());
    // The page total adds the groups: 85.00 for onion soup, the tomato soup's profit, which
    // depends on its cost, and 8.00 for beer.
    EXPECT_NE(log().drew_text(misc.format_float(85.0 + tomato_profit + 8.0, 2)), nullptr) << log().describe();
}

TEST_F(ReportSalesTest, TheSliderRangeFollowsTheLinesSold) {
    Firm* f = restaurant("FR");
    struct Case {
        i32 soups;
        i32 lines, last;
    } cases[] = {
        {0, 0, 0},
        {2, 12, 0},  // 2 + 2 soup lines, 3 + 2 soft drinks, 1 + 2 beer
        {3, 13, 1},  // range 0..2: the value runs 0..1
    };
    const char* soups[] = {"ONIONSP", "TOMSOUP", "VICHYS"};
    for (const Case& c : cases) {
        // The cases share one restaurant, so its menu is emptied again before each.
        FoodMenu* m = f->get_food_menu();
        while (m->dish_count() > 0) m->remove_dish(1, true);
        while (m->beverage_count() > 0) m->remove_beverage(1, true);
        if (c.soups > 0) {
            // Quantities rise with the index, 5, 6 and 7, so the last soup added sells best and
            // heads its group. The scroll check after the loop relies on this.
            for (i32 s = 0; s < c.soups; ++s) serve(f, recipe(soups[s]), i16(5 + s), 4.0f);
            for (const char* drink : {"COLA", "COFFEE", "WATER", "BEER"}) pour(f, drink, 2, 2.0f);
        }
        open_sales(Hub::RESTAURANT);
        driver->frame();
        EXPECT_EQ(page().sales_slider_lines, c.lines) << c.soups;
        // Twelve lines fit without scrolling. From 13 on, max is one more than the furthest value:
        // 13 - 11 = 2, and the slider stops at 1.
        EXPECT_EQ(page().sales_slider.max, c.lines > 12 ? c.lines - 11 : 0) << c.soups;
        EXPECT_EQ(page().sales_slider.last_value(), c.last) << c.soups;
        if (c.soups == 0) {
            EXPECT_NE(log().drew_text("$0.00"), nullptr) << "the page total, nothing sold";
            EXPECT_EQ(texts_on_line(0), "");
        }
    }
    // Scrolled one line down, and then the hub's restaurant changes: the
    // table goes back to its top.
    restaurant("FR");
    page().sales_slider.set_value(1);
    driver->frame();
    EXPECT_EQ(texts_on_line(0).substr(0, 10), "Leek and P") << "line 1, the best seller, shows first";
    report_panel.firm_index = 2;
    tick();
    driver->frame();
    EXPECT_EQ(page().sales_slider.value, 0);
}

TEST_F(ReportSalesTest, OnlyDishRowsTakeAClickAndOnlyOnTheSalesTab) {
    Firm* f = restaurant("FR");
    serve(f, recipe("ONIONSP"), 3, 6.0f);
    pour(f, "COLA", 3, 2.0f);
    open_sales(Hub::RESTAURANT);
    const i32 x = Hub::origin_x() + 300;
    struct Case {
        i32 line;
        i16 tab;
        bool used;
    } cases[] = {{1, Page::SALES, true}, {5, Page::SALES, false}, {1, Page::INCOME, false}};
    for (const Case& c : cases) {
        // The first and last cases press the same spot, so only the tab can make the difference
        // between them.
        page().tab = c.tab;
        driver->frame();
        input->press(0, x, line_y(c.line) + 8);
        EXPECT_EQ(page().detect_sales(), c.used) << c.line << " on tab " << c.tab;
        input->release(0, x, line_y(c.line) + 8);
        // The second call lets the page see the release, so that no press carries over into the
        // next case.
        page().detect_sales();
        input->idle();
    }
}

TEST_F(ReportSalesTest, ADishRowClosesTheHubAndShowsItsRecipe) {
    Firm* f = restaurant("FR");
    const i16 onion_soup = recipe("ONIONSP");
    serve(f, onion_soup, 3, 6.0f);
    open_sales(Hub::RESTAURANT);
    driver->frame();
    const i32 x = Hub::origin_x() + 300;
    input->press(0, x, line_y(1) + 8);
    // The press alone does the work: no detect_sales follows the release, and yet the hub must be
    // closed and the recipe menu open.
    EXPECT_TRUE(page().detect_sales());
    input->release(0, x, line_y(1) + 8);
    input->idle();
    EXPECT_EQ(report_panel.visible, 0) << "the hub closes";
    EXPECT_EQ(recipe_menu_interface.open_flag, 1);
    EXPECT_EQ(recipe_menu_interface.selected_id, onion_soup);
    // The recipe menu is a global object, so it is hidden here to keep it from staying open into
    // later tests.
    recipe_menu_interface.hide();
}

TEST_F(ReportSalesTest, WithoutARestaurantOnlyTheHeadingsShow) {
    open_sales(Hub::RESTAURANT, 3);
    for (i32 g = 1; g <= Page::kSalesGroups; ++g) EXPECT_EQ(rows(g), 0) << g;
    EXPECT_NE(log().drew_text("Sales by dish"), nullptr) << log().describe();
    EXPECT_NE(log().drew_text("Total profit"), nullptr);
    // This tells a missing restaurant from one that sold nothing, whose page does show a total of
    // $0.00.
    EXPECT_EQ(log().drew_text("$0.00"), nullptr) << "no page total without a restaurant";
}

}  // namespace
