// The food-menu book: how dishes, beverages and the sets fall onto pages;
// the discount's steps; the price buttons, typed prices and the set's price
// and their bounds; the page turns with and without a leaf animation; and a
// deletion that shortens the book under the open spread.
#include <gtest/gtest.h>

#include <cfloat>

#include <functional>
#include <string>

#include "engine/base/mem.h"
#include "game/flow/game.h"
#include "interface/menus/recipe_menu.h"
#include "tests/interface/menus/menu_book_fixture.h"

namespace {

using Entry = MenuBookEntry;
using P = FoodMenuPanel;

// Checks how the food-menu book spreads a menu's lines over pages and how its buttons, price
// fields and keys change that menu. A test fills the menu first and then opens the book, which
// lays out the pages. To reach a line it sets current_page to the odd left page of the line's
// spread, selects the line and then clicks or types. Results are read from the menu for prices and
// discount, and from the book for pages, selection and visibility. Some tests change the global
// game type, which TearDown sets back.
class FoodMenuBookTest : public MenuBookTest {
protected:
    i32 type_of(const char* code) const {
        return recipe_res.get_recipe(recipe_res.find_recipe(code))->cuisine_type_for_class(firm->cuisine_class);
    }
    // Joins the page of each line of a category, in order: four lines at three to a page give
    // "1,1,1,2". A category without lines gives an empty string.
    std::string pages_of(i32 c) const {
        std::string s;
        for (i32 i = 1; i <= book().category(c).entries.count; ++i)
            s += std::to_string(book().entry(c, i)->page) + (i < book().category(c).entries.count ? "," : "");
        return s;
    }
    // The game type is a global that outlives the test; left at 2, it would take the sets out of
    // the books of later tests.
    void TearDown() override {
        game.game_type = 0;
        MenuBookTest::TearDown();
    }
};

TEST_F(FoodMenuBookTest, LinesFallOntoPagesByCuisineTypeThenTheSets) {
    // Two courses of the sample's French recipes, the lower type first.
    const char* low = type_of("OMELETTE") < type_of("ONIONSP") ? "OMELETTE" : "ONIONSP";
    // The second letter tells the two codes apart, M in OMELETTE and N in ONIONSP, so high becomes
    // whichever one low is not.
    const char* high = low[1] == 'M' ? "ONIONSP" : "OMELETTE";
    const i32 main = type_of("FISHLEM");
    // The third case puts five dishes of this type on the menu; a limit of 9 leaves room for them.
    recipe_res.get_cuisine_type(main)->max_per_section = 9;
    // The pairs hold a category's first and last page, with -1 for a category that has no pages.
    // The fill step runs on an emptied menu before the book opens.
    struct Case {
        const char* what;
        std::function<void()> fill;
        i32 low_pages[2], high_pages[2], set1[2], set2[2], page_count, open_page;
    };
    // In the first case four lines at three to a page take pages 1 and 2, and the other type
    // starts afresh on page 3. A set starts on a left page, so set 1 skips page 4 for 5 and set 2
    // skips 6 for 7. Even an empty set takes up its page.
    const Case cases[] = {
        {"four of one type, then another type on the next page",
         [&] {
             for (i32 i = 0; i < 4; ++i) add_dish(low);
             add_dish(high);
         },
         {1, 2},
         {3, 3},
         {5, 5},
         {7, 7},
         7,
         1},
        {"the sets alone start on left pages 3 and 5", [] {}, {-1, -1}, {-1, -1}, {3, 3}, {5, 5}, 5, 0},
        {"a set of five lines covers two pages",
         [&] {
             // Each dish is also a line of its own course, so the five fill pages 1 and 2. The set
             // then starts on 3, and its five lines run on to 4.
             for (i32 i = 0; i < 5; ++i) menu()->add_item(1, add_dish("FISHLEM"), true);
         },
         {-1, -1},
         {-1, -1},
         {3, 4},
         {5, 5},
         5,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        empty_menu();
        c.fill();
        open_book();
        const i32 lo = type_of(low), hi = type_of(high);
        EXPECT_EQ(book().category(lo).first_page, c.low_pages[0]);
        EXPECT_EQ(book().category(lo).last_page, c.low_pages[1]);
        EXPECT_EQ(book().category(hi).first_page, c.high_pages[0]);
        EXPECT_EQ(book().category(hi).last_page, c.high_pages[1]);
        EXPECT_EQ(book().category(P::kSet1Category).first_page, c.set1[0]);
        EXPECT_EQ(book().category(P::kSet1Category).last_page, c.set1[1]);
        EXPECT_EQ(book().category(P::kSet2Category).first_page, c.set2[0]);
        EXPECT_EQ(book().page_count, c.page_count);
        EXPECT_EQ(book().current_page, c.open_page) << "an empty menu shows its cover";
        book().close();
    }
    // The first case again: its lines three to a page, and the odd last
    // page 7 makes the spread from 7 the last one.
    empty_menu();
    for (i32 i = 0; i < 4; ++i) add_dish(low);
    add_dish(high);
    open_book();
    EXPECT_EQ(pages_of(type_of(low)), "1,1,1,2");
    // The spread from 5 shows pages 5 and 6, so page 7 is still to come.
    book().current_page = 5;
    EXPECT_FALSE(book().last_spread());
    book().current_page = 7;
    EXPECT_TRUE(book().last_spread());
    frame();
    EXPECT_FALSE(book().buttons[P::NEXT_PAGE].visible) << "no turning past the last spread";
}

TEST_F(FoodMenuBookTest, CafesShowNoSetsAndSellNoBeveragesOfTheirOwn) {
    for (i32 cuisine_class : P::kNoBeverageClasses) {
        // The class is changed before the book opens, since opening decides whether the sets get
        // pages.
        firm->cuisine_class = u8(cuisine_class);
        open_book();
        EXPECT_EQ(book().category(P::kSet1Category).first_page, -1) << cuisine_class;
        EXPECT_EQ(book().category(P::kSet2Category).first_page, -1) << cuisine_class;
        EXPECT_FALSE(book().buttons[P::BEVERAGES].enabled) << cuisine_class;
        book().close();
    }
}

TEST_F(FoodMenuBookTest, TheDiscountStepsByFiveUpToEightyAndStopsAtEitherEnd) {
    open_book();
    ASSERT_EQ(book().current_page, 1);
    // The book opens on page 1 because the menu has dishes; the discount toggle is worked from the
    // cover, page 0.
    book().current_page = 0;
    ASSERT_TRUE(click(P::DISCOUNT_TOGGLE));
    ASSERT_TRUE(book().buttons[P::DISCOUNT_UP].visible);
    std::string seen;
    // Sixteen steps of 5 reach 80, and the seventeenth shows that the discount stays there. The
    // same count downwards reaches 0 with one click to spare.
    for (i32 i = 0; i < 17; ++i) {
        click(P::DISCOUNT_UP);
        seen += std::to_string(menu()->discount) + " ";
    }
    EXPECT_EQ(seen, "5 10 15 20 25 30 35 40 45 50 55 60 65 70 75 80 80 ");
    for (i32 i = 0; i < 17; ++i) click(P::DISCOUNT_DOWN);
    EXPECT_EQ(menu()->discount, 0) << "at 0, down does nothing";
    // Next opens the book and turns the discount toggle off.
    click(P::NEXT_PAGE);
    EXPECT_EQ(book().current_page, 1);
    EXPECT_FALSE(book().buttons[P::DISCOUNT_TOGGLE].down);
}

TEST_F(FoodMenuBookTest, PriceButtonsStayWithinTheDishsBoundsAndARightClickKeepsTheLine) {
    open_book();
    const i32 at = menu()->find_dish(dish_recipes[0]);
    FoodMenuDish* dish = menu()->get_dish(at);
    const float base = dish->get_recipe()->get_definition()->standard_price;
    Entry* e = entry_of(Entry::DISH, at);
    // Turns the line's page into the left page of its spread: page 3 stays 3, page 4 becomes 3.
    book().current_page = i16(e->page % 2 ? e->page : e->page - 1);
    select(e);
    // Less than one step above zero, so a plain subtraction would go negative.
    dish->price = 0.1f;
    click(e->minus_button);
    EXPECT_FLOAT_EQ(dish->price, 0.0f) << "never below 0";
    // Set exactly on the upper bound, where plus has no room left.
    dish->price = 5.0f * base;
    click(e->plus_button);
    EXPECT_FLOAT_EQ(dish->price, 5.0f * base) << "five times the base stays";
    dish->price = 2.0f;
    // The second argument is the mouse button, 1 being the right one: 2.0 goes to 3.0, and the
    // line stays selected.
    click(e->plus_button, 1);
    EXPECT_FLOAT_EQ(dish->price, 3.0f) << "a right click steps by 1";
    EXPECT_TRUE(e->selected);
    // A right click on empty space clears the selection.
    click_at(5, 5, 1);
    EXPECT_FALSE(e->selected);
}

TEST_F(FoodMenuBookTest, ClosingWithALineBeingEditedLeavesNoBlockBehind) {
    // A first opening and closing before the count, so that blocks allocated once and then kept do
    // not show up as a difference.
    open_book();
    book().close();
    const i32 before = mem.block_count();
    open_book();
    MenuBookEntry* e = entry_of(MenuBookEntry::DISH, 1);
    book().current_page = i16(e->page % 2 ? e->page : e->page - 1);
    select(e);
    frame();
    // Proves that the field holds a text block at this point; otherwise the count at the end would
    // say nothing about releasing it.
    ASSERT_NE(e->price_field.text, nullptr) << "the selected line's price field";
    book().close_subpanels();
    // Closed while the line is still selected, so closing has to release the field's text itself.
    book().close();
    EXPECT_EQ(mem.block_count(), before);
}

TEST_F(FoodMenuBookTest, TypedPricesAreReadAsTheirLeadingNumber) {
    struct Case {
        const char* text;
        bool number;
        float value;
    };
    // Reading stops at the first character that cannot continue the number: "12,50" gives 12,
    // "1.2.3" gives 1.2 and "0x10" gives 0, not 16. An exponent without digits is dropped, and a
    // number too large becomes FLT_MAX. Blanks around it are allowed, but a sign, a word or a
    // point without digits is refused.
    const Case cases[] = {
        {"12.5", true, 12.5f},  {"7", true, 7.0f},      {".25", true, 0.25f},     {" 8 ", true, 8.0f},
        {"12,50", true, 12.0f}, {"12abc", true, 12.0f}, {"1.2.3", true, 1.2f},    {"0x10", true, 0.0f},
        {"1e9", true, 1e9f},    {"1e", true, 1.0f},     {"1e999", true, FLT_MAX}, {"1e-999", true, 0.0f},
        {"abc", false, 0},      {"", false, 0},         {"nan", false, 0},        {"inf", false, 0},
        {"-3", false, 0},       {"+3", false, 0},       {".", false, 0},          {".e5", false, 0},
    };
    for (const Case& c : cases) {
        // A value no case expects, so a number reported as read but never stored fails the
        // comparison. For refused texts the value is not checked.
        float value = -1.0f;
        EXPECT_EQ(P::parse_price(c.text, &value), c.number) << c.text;
        if (c.number) {
            EXPECT_FLOAT_EQ(value, c.value) << c.text;
        }
    }
    // Through the field: letters, "nan" and a sign give a dish 0 and a
    // beverage 0.2 times its base price; "1e9" is held at five times the
    // dish's base price, "12,50" is 12.
    menu()->set_beverage(beverage("COLA"), 2.0f);
    open_book();
    const float cola_base = beverage_res.get(beverage("COLA"))->standard_price;
    struct Typed {
        i32 kind;
        const char* text;
        float price;
    };
    const i32 at = menu()->find_dish(dish_recipes[0]);
    const float dish_base =
        menu()->get_dish(menu()->find_dish(dish_recipes[0]))->get_recipe()->get_definition()->standard_price;
    const Typed typed[] = {{Entry::DISH, "abc", 0.0f},
                           {Entry::DISH, "1e9", 5.0f * dish_base},
                           {Entry::DISH, "12,50", 12.0f},
                           {Entry::DISH, "-3", 0.0f},
                           {Entry::DISH, "4.5", 4.5f},
                           {Entry::BEVERAGE, "nan", 0.2f * cola_base},
                           {Entry::BEVERAGE, "inf", 0.2f * cola_base}};
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text);
        Entry* e = entry_of(t.kind, t.kind == Entry::DISH ? at : 1);
        ASSERT_NE(e, nullptr);
        book().current_page = i16(e->page % 2 ? e->page : e->page - 1);
        // Five rows in a row use the same dish, so each one starts with nothing selected.
        book().deselect_all();
        select(e);
        frame();
        // The price field lies between the two buttons; the click aims halfway from the right edge
        // of minus to the left edge of plus.
        click_at((e->minus_button.draw_rect[2] + e->plus_button.draw_rect[0]) / 2, e->top + 40);
        ASSERT_TRUE(e->price_field.focus);
        // As many backspaces as the field can hold characters, so the old price is gone whatever
        // its length.
        for (i32 i = 0; i < P::kPriceChars; ++i) key(TextBox2D::kBackspace);
        for (const char* ch = t.text; *ch; ++ch) key(u8(*ch));
        // Enter stores the typed price, held within the bounds, and takes the focus off the field.
        // The menu is read only after it.
        key(TextBox2D::kEnter);
        const float price = t.kind == Entry::DISH ? menu()->get_dish(at)->price : menu()->get_beverage(1)->price;
        EXPECT_FLOAT_EQ(price, t.price);
        EXPECT_FALSE(e->price_field.focus);
    }
}

TEST_F(FoodMenuBookTest, ASetsPriceNeverGoesBelowNothing) {
    ASSERT_EQ(menu()->add_item(1, dish_recipes[0], true), 1);
    open_book();
    const MenuBookCategory& set = book().category(P::kSet1Category);
    book().current_page = i16(set.first_page);
    // The set's price buttons are looked for only once a line of the set is selected on its own
    // page.
    select(book().entry(P::kSet1Category, 1));
    frame();
    ASSERT_TRUE(book().buttons[P::SET1_DOWN].visible);
    // A right click steps by 1, so 0.5 would become -0.5 without the bound.
    menu()->set1.price = 0.5f;
    click(book().buttons[P::SET1_DOWN], 1);
    EXPECT_FLOAT_EQ(menu()->set1.price, 0.0f);
    // A left click takes the small step, from 0 to 0.2.
    click(book().buttons[P::SET1_UP]);
    EXPECT_FLOAT_EQ(menu()->set1.price, 0.2f);
    // Calls the step directly, also from a price that is already negative: -5 less 1 must still
    // come out at 0 or more.
    for (float p : {-5.0f, 0.1f}) EXPECT_GE(P::step_set_price(p, -1.0f), 0.0f) << p;
}

TEST_F(FoodMenuBookTest, PagesTurnAtOnceWithoutALeafAnimation) {
    // Value 0 turns page turning off. Value 1 leaves it on while the leaf's animation is missing,
    // and the turn must then finish at once instead of waiting for it.
    for (u8 animation : {u8(0), u8(1)}) {
        SCOPED_TRACE(animation ? "the leaf's animation missing" : "page turning off");
        game_config.menu_animation = animation;
        empty_menu();
        // Seven lines at three to a page make pages of 3, 3 and 1.
        for (i32 i = 0; i < 7; ++i) add_dish("FISHLEM");
        game.game_type = 2;  // no sets: pages 1 to 3
        open_book();
        book().current_page = 0;
        click(P::NEXT_PAGE);
        EXPECT_EQ(book().current_page, 1);
        EXPECT_EQ(book().turn_state, P::TURN_NONE) << "the book takes input again";
        // From page 1 the next spread starts at 3, as pages 1 and 2 show together.
        click(P::NEXT_PAGE);
        EXPECT_EQ(book().current_page, 3);
        click(P::PREV_PAGE);
        EXPECT_EQ(book().current_page, 1);
        click(P::PREV_PAGE);
        EXPECT_EQ(book().current_page, 0) << "back from pages 1 and 2 shows the cover";
        book().close();
    }
}

TEST_F(FoodMenuBookTest, ADeletionThatShortensTheBookOpensItsNewLastSpread) {
    empty_menu();
    // The seventh line stands alone on page 3, so deleting it takes that page away.
    for (i32 i = 0; i < 7; ++i) add_dish("FISHLEM");
    game.game_type = 2;
    open_book();
    ASSERT_EQ(book().page_count, 3);
    book().current_page = 3;
    Entry* last = nullptr;
    // Searches the food categories for the line on page 3. The pointer is used only up to the
    // selection, as the deletion lays the book out again.
    for (i32 c = 1; c <= P::kFoodTypeCategories; ++c)
        for (i32 i = 1; i <= book().category(c).entries.count; ++i)
            if (book().entry(c, i)->page == 3) last = book().entry(c, i);
    select(last);
    frame();
    ASSERT_TRUE(click(P::DELETE));
    ASSERT_TRUE(book().delete_popup.is_shown());
    // The pop-up gets a frame before Enter is sent to it.
    frame();
    key(TextBox2D::kEnter);
    key(0);
    EXPECT_FALSE(book().delete_popup.is_shown());
    EXPECT_EQ(menu()->dish_count(), 6);
    EXPECT_EQ(book().page_count, 2);
    EXPECT_EQ(book().current_page, 1) << "the new last page 2 is even: the spread from 1";
}

}  // namespace

namespace {

TEST_F(FoodMenuBookTest, StyleArrowsWrapAndOfferOnlyTheBackgroundsThatSuitTheRestaurant) {
    open_book();
    // A pointer to member lets one table check the title font, the text font and the background.
    struct Step {
        P::ButtonId tab, arrow;
        i16 P::*field;
        i16 expected;
    };
    // The French restaurant: BISTRO suits it, RUSTIC (steak houses) and
    // OCEAN (seafood) do not, CLASSIC suits every restaurant.
    const i16 bistro = i16(food_menu_bg_res.find("BISTRO")), classic = i16(food_menu_bg_res.find("CLASSIC"));
    // Each step builds on the one before. Going back from font 1 wraps to the last, 4 for titles
    // and 3 for text, and forward from there wraps to 1. The backgrounds only swap between CLASSIC
    // and BISTRO, in either direction, since the others are passed over.
    const Step steps[] = {
        {P::TITLE_TAB, P::TITLE_PREV, &P::title_font, 4},    {P::TITLE_TAB, P::TITLE_NEXT, &P::title_font, 1},
        {P::TEXT_TAB, P::TEXT_PREV, &P::text_font, 3},       {P::TEXT_TAB, P::TEXT_NEXT, &P::text_font, 1},
        {P::BACK_TAB, P::BACK_NEXT, &P::background, bistro}, {P::BACK_TAB, P::BACK_NEXT, &P::background, classic},
        {P::BACK_TAB, P::BACK_PREV, &P::background, bistro},
    };
    ASSERT_EQ(book().background, classic);
    for (const Step& s : steps) {
        // A tab is a toggle: a second click on one that is already down would turn it off and hide
        // its arrows.
        if (!book().buttons[s.tab].down) {
            ASSERT_TRUE(click(s.tab));
        }
        ASSERT_TRUE(book().buttons[s.arrow].visible);
        click(s.arrow);
        EXPECT_EQ(book().*s.field, s.expected) << s.arrow;
    }
    EXPECT_EQ(menu()->style_a, 1);
    EXPECT_EQ(menu()->style_b, 1);
    EXPECT_EQ(menu()->background, bistro) << "each choice is stored in the menu at once";
    // Another tab turns the first off and hides its arrows.
    click(P::TITLE_TAB);
    EXPECT_FALSE(book().buttons[P::BACK_TAB].down);
    EXPECT_FALSE(book().buttons[P::BACK_NEXT].visible);
}

TEST_F(FoodMenuBookTest, HeadingsOfBeverageTypesOpenTheBeveragePanelAndOthersOnlyTakeTheClick) {
    empty_menu();
    menu()->set_beverage(beverage("COLA"), 2.0f);
    open_book();
    // The cola is the menu's only line, so its type starts on page 1.
    const i32 soft = book().category(P::kBeverageTypes[0]).first_page;
    ASSERT_EQ(soft, 1);
    frame();
    // A point on the heading at the top of the page, used for both halves of the test. The last
    // argument of click_at makes it a double click.
    const i32 x = P::mid() - 120, y = P::y0() + 85;
    click_at(x, y, 0, 2);
    EXPECT_TRUE(beverage_panel.visible) << "the soft drinks' heading";
    beverage_panel.close();
    // A heading of a type between the courses and the beverages: taken, nothing opens.
    empty_menu();
    open_book();
    // An emptied menu opens on its cover, so the page has to be set by hand.
    book().current_page = 1;
    MenuBookCategory& other = book().category(10);
    // Gives an empty category a page by hand, so that its heading appears at the point clicked.
    other.first_page = other.last_page = 1;
    frame();
    // The click reports as taken although it opens nothing, and the book stays open.
    EXPECT_TRUE(click_at(x, y, 0, 2));
    EXPECT_FALSE(beverage_panel.visible);
    EXPECT_TRUE(book().open);
    // Back to -1, the mark of a category without pages, so the made-up page does not outlast the
    // test.
    other.first_page = other.last_page = -1;
}

// A line opens with a double click on it or with Detail once selected; the
// book closes for a dish, whose lines go with it.
TEST_F(FoodMenuBookTest, ADoubleClickOrDetailOpensALineAndASingleClickOnlySelectsIt) {
    // The flags tell whether the line is opened by Detail or by a double click, whether the book
    // is still open afterwards, and whether the beverage panel shows.
    struct Case {
        const char* what;
        i32 kind;
        bool by_detail, book_stays, beverages_open;
    };
    const Case cases[] = {
        {"a double-clicked dish opens in the recipe panel", Entry::DISH, false, false, false},
        {"a double-clicked beverage opens the beverage panel", Entry::BEVERAGE, false, true, true},
        {"Detail opens the selected dish in the recipe panel", Entry::DISH, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu()->set_beverage(beverage("COLA"), 2.0f);
        open_book();
        Entry* e = entry_of(c.kind, 1);
        ASSERT_NE(e, nullptr);
        book().current_page = i16(e->page % 2 ? e->page : e->page - 1);
        frame();
        const i32 x = e->left + 100, y = e->top + 10;
        click_at(x, y);
        EXPECT_TRUE(e->selected);
        EXPECT_TRUE(book().open) << "one click only selects";
        EXPECT_FALSE(beverage_panel.visible);
        // Noted before the line is opened, to compare with the recipe panel's choice. For a
        // beverage it is 0, which skips that check below.
        const i16 recipe = c.kind == Entry::DISH ? menu()->get_dish(1)->recipe_id : 0;
        if (c.by_detail)
            click(P::DETAIL);
        else
            click_at(x, y, 0, 2);
        EXPECT_EQ(book().open != 0, c.book_stays);
        EXPECT_EQ(beverage_panel.visible != 0, c.beverages_open);
        if (recipe) {
            EXPECT_TRUE(recipe_menu_interface.is_open());
            EXPECT_EQ(recipe_menu_interface.selected_id, recipe);
        }
        // Everything is closed again whichever panel the case opened, so the next case starts from
        // a fresh book.
        book().close_subpanels();
        recipe_menu_interface.hide();
        book().close();
    }
}

TEST_F(FoodMenuBookTest, TheBookClosesWithoutARestaurantAndFollowsAChangeOfRestaurant) {
    open_book();
    ASSERT_GT(book().page_count, 0);
    Firm* second = add_firm(kPlayer, 1, 1, 3000, 3000);
    ASSERT_NE(second, nullptr);
    // The book is not told of the change; it finds the other selected restaurant at its next frame
    // and loads that menu.
    city_view.selected_occupier = second->id;
    frame();
    EXPECT_TRUE(book().open);
    EXPECT_EQ(book().menu_id, second->get_food_menu()->id) << "the new restaurant's menu";
    EXPECT_EQ(book().current_page, 0) << "its empty menu shows the cover";
    // With no restaurant selected the next frame closes the book, which drops its pages and
    // records a time of hiding.
    city_view.selected_occupier = 0;
    frame();
    EXPECT_FALSE(book().open);
    EXPECT_EQ(book().page_count, 0);
    EXPECT_NE(book().hide_time, 0u);
}

}  // namespace
