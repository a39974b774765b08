// The beverage panel over the book: each kind's limit per menu and its
// pop-up, the alcohol licence bought once and booked for the restaurant,
// its company and its franchise, unticking a beverage that leaves both sets
// and the franchise's menus, and a set's one beverage replaced.
#include <gtest/gtest.h>

#include "game/business/group.h"
#include "tests/interface/menus/menu_book_fixture.h"

namespace {

// Drives the beverage panel by clicks and keys over an open menu book, then checks the
// restaurant's menu, its licence flag and the month totals. A test opens the panel through
// open_panel or the book's own button, toggles rows with tick and commits with the OK button,
// which either closes the panel or raises a pop-up that a key answers. The panel keeps its target
// between openings, so later openings in a test call open() alone. A frame is drawn after an
// opening before any row is clicked.
class BeveragePanelTest : public MenuBookTest {
protected:
    void open_panel(u8 target) {
        open_book();
        beverage_panel.target = target;
        beverage_panel.open();
        frame();
    }
    // Looks through both lists, whose rows count from 1, and matches by beverage id because a
    // row's position depends on the sorting by name. Gives nullptr when neither list holds the
    // beverage.
    Button2D* row_of(const char* code) {
        const i16 id = beverage(code);
        for (DynArray* list : {&beverage_panel.rows_16, &beverage_panel.rows_17})
            for (i32 i = 1; i <= list->count; ++i)
                if (BeveragePanel::beverage_of(*beverage_panel.row(*list, i)) == id)
                    return beverage_panel.row(*list, i);
        return nullptr;
    }
    // A toggle: on a row that is already down it unticks. The second check catches a click that
    // missed the row. A failed ASSERT here leaves only this helper, and the calling test runs on.
    void tick(const char* code) {
        Button2D* b = row_of(code);
        ASSERT_NE(b, nullptr) << code;
        const u8 before = b->down;
        click(*b);
        ASSERT_NE(b->down, before) << code;
    }
    // A pop-up's OK by Enter, once drawn.
    void enter() {
        key(TextBox2D::kEnter);
        key(0);
    }
    // Founds a franchise from the test's restaurant and adds a second restaurant of the same type
    // and cuisine class that joins it by the franchise's id.
    Firm* add_franchise_member() {
        const i16 franchise = franchise_array.add(firm->id, kPlayer);
        FirmSettings s;
        s.group_id = kPlayer;
        s.firm_type = firm->firm_type;
        s.cuisine_class = firm->cuisine_class;
        s.name = "Chez Test Two";
        s.franchise_id = franchise;
        return occupier_array.get_firm(occupier_array.add_firm(city_id, 3072, 3072, 0, 0, kHallRecord, s));
    }
};

TEST_F(BeveragePanelTest, AsManyTicksOfAKindAsItsLimitPassAndOneMoreIsRefused) {
    // With the licence already held, OK goes straight to the limit check and no licence question
    // comes between.
    firm->alcohol_licence = 1;
    recipe_res.get_cuisine_type(BeveragePanel::kAlcoholType)->max_on_menu = 2;
    open_panel(BeveragePanel::BEVERAGE_LIST);
    ASSERT_TRUE(beverage_panel.visible);
    EXPECT_EQ(beverage_panel.rows_16.count + beverage_panel.rows_17.count, beverage_res.count);
    // The rows of a list are sorted by name.
    EXPECT_EQ(BeveragePanel::beverage_of(*beverage_panel.row(beverage_panel.rows_17, 1)), beverage("REDWINE"))
        << "House Red Wine before House White Wine and Lager Beer";
    tick("BEER");
    tick("REDWINE");
    click(beverage_panel.ok_button);
    EXPECT_FALSE(beverage_panel.visible) << "committed and closed";
    EXPECT_NE(menu()->find_beverage(beverage("BEER")), 0);
    EXPECT_NE(menu()->find_beverage(beverage("REDWINE")), 0);
    const i32 wines = book().category(BeveragePanel::kAlcoholType).first_page;
    ASSERT_GT(wines, 0);
    // A spread is named by its odd left page: beverages starting on page 5 open at 5, those
    // starting on page 6 also at 5.
    EXPECT_EQ(book().current_page, wines % 2 ? wines : wines - 1) << "the book opens on the beverages' spread";

    beverage_panel.open();
    frame();
    EXPECT_TRUE(row_of("BEER")->down) << "what is on the menu shows ticked";
    // The third alcoholic tick against a limit of 2, after beer and red wine. The tick itself is
    // accepted; the limit is only checked on OK.
    tick("WWINE");
    click(beverage_panel.ok_button);
    EXPECT_TRUE(beverage_panel.limit_popup.is_shown());
    EXPECT_TRUE(beverage_panel.visible);
    EXPECT_EQ(menu()->find_beverage(beverage("WWINE")), 0) << "nothing committed";
    enter();
    EXPECT_FALSE(beverage_panel.limit_popup.is_shown());
    EXPECT_TRUE(row_of("WWINE")->down) << "the ticks stay";
}

TEST_F(BeveragePanelTest, TheLicenceIsBoughtOnceAndBookedForRestaurantCompanyAndFranchise) {
    // The franchise has to exist before the purchase, or there would be no third account to book
    // the fee to.
    Firm* member = add_franchise_member();
    ASSERT_NE(member, nullptr);
    Franchise* franchise = firm->get_franchise();
    ASSERT_NE(franchise, nullptr);
    GroupBase* company = group_array.get(kPlayer);
    const float fee = BeveragePanel::licence_price();
    ASSERT_GT(fee, 0.0f);
    // The totals are compared as differences, so they need not start at zero.
    const float firm_before = firm->month_totals[FINANCE_LICENCES_INTEREST];
    const float company_before = company->month_totals[FINANCE_LICENCES_INTEREST];
    const float franchise_before = franchise->month_totals[FINANCE_LICENCES_INTEREST];

    // Cancel commits without alcohol.
    open_panel(BeveragePanel::BEVERAGE_LIST);
    // One beverage with alcohol and one without, to show that Cancel drops the beer alone and
    // still commits the cola.
    tick("BEER");
    tick("COLA");
    click(beverage_panel.ok_button);
    ASSERT_TRUE(beverage_panel.licence_popup.is_shown());
    key(TextBox2D::kEscape);
    key(0);
    EXPECT_FALSE(firm->alcohol_licence);
    EXPECT_EQ(menu()->find_beverage(beverage("BEER")), 0);
    EXPECT_NE(menu()->find_beverage(beverage("COLA")), 0);

    // OK buys it and the beer goes on.
    beverage_panel.open();
    frame();
    tick("BEER");
    click(beverage_panel.ok_button);
    ASSERT_TRUE(beverage_panel.licence_popup.is_shown());
    enter();
    EXPECT_TRUE(firm->alcohol_licence);
    EXPECT_NE(menu()->find_beverage(beverage("BEER")), 0);
    // Each of the three accounts takes the whole fee; it is not shared out among them.
    EXPECT_FLOAT_EQ(firm->month_totals[FINANCE_LICENCES_INTEREST] - firm_before, fee);
    EXPECT_FLOAT_EQ(company->month_totals[FINANCE_LICENCES_INTEREST] - company_before, fee);
    EXPECT_FLOAT_EQ(franchise->month_totals[FINANCE_LICENCES_INTEREST] - franchise_before, fee);

    // With the licence, the question is not asked again.
    beverage_panel.open();
    frame();
    tick("REDWINE");
    click(beverage_panel.ok_button);
    EXPECT_FALSE(beverage_panel.licence_popup.is_shown());
    EXPECT_FLOAT_EQ(firm->month_totals[FINANCE_LICENCES_INTEREST] - firm_before, fee) << "booked once";
}

TEST_F(BeveragePanelTest, UntickingABeverageTakesItOffBothSetsAndTheFranchisesMenus) {
    firm->alcohol_licence = 1;
    Firm* member = add_franchise_member();
    ASSERT_NE(member, nullptr);
    const i16 beer = beverage("BEER");
    // Putting the beer into a set also lists it among the menu's beverages, which is why its row
    // shows ticked below.
    ASSERT_EQ(menu()->add_item(1, beer, false), 1);
    ASSERT_EQ(menu()->add_item(2, beer, false), 1);
    menu()->copy_to_franchise();
    // Without the beer on the other restaurant's menu first, the last check would pass with
    // nothing removed.
    ASSERT_NE(member->get_food_menu()->find_beverage(beer), 0);
    open_panel(BeveragePanel::BEVERAGE_LIST);
    ASSERT_TRUE(row_of("BEER")->down);
    tick("BEER");
    click(beverage_panel.ok_button);
    EXPECT_EQ(menu()->find_beverage(beer), 0);
    EXPECT_EQ(menu()->set1.item_count(), 0);
    EXPECT_EQ(menu()->set2.item_count(), 0);
    EXPECT_EQ(member->get_food_menu()->find_beverage(beer), 0);
}

TEST_F(BeveragePanelTest, ASetKeepsOneBeverageAndNothingTickedKeepsIt) {
    const i16 cola = beverage("COLA"), water = beverage("WATER");
    ASSERT_EQ(menu()->add_item(1, cola, false), 1);
    // Beverages, pressed on the set's page, opens the panel on the set.
    open_book();
    // The panel takes its target from the open page, so the book must stand on the set's page
    // before the button is pressed.
    book().current_page = i16(book().category(FoodMenuPanel::kSet1Category).first_page);
    click(FoodMenuPanel::BEVERAGES);
    ASSERT_TRUE(beverage_panel.visible);
    EXPECT_EQ(beverage_panel.target, BeveragePanel::SET1);
    frame();
    ASSERT_TRUE(row_of("COLA")->down);
    tick("WATER");
    EXPECT_FALSE(row_of("COLA")->down) << "one tick at a time in a set";
    click(beverage_panel.ok_button);
    // Still one item: the water took the cola's place and was not added beside it.
    ASSERT_EQ(menu()->set1.item_count(), 1);
    EXPECT_EQ(menu()->set1.get_item(1)->id, water);
    EXPECT_EQ(book().current_page, book().category(FoodMenuPanel::kSet1Category).first_page);

    beverage_panel.open();
    frame();
    // The water shows ticked from the last commit, so this click unticks it and OK is pressed with
    // no row down.
    tick("WATER");
    click(beverage_panel.ok_button);
    ASSERT_EQ(menu()->set1.item_count(), 1);
    EXPECT_EQ(menu()->set1.get_item(1)->id, water);
    EXPECT_EQ(beverage_panel.target, BeveragePanel::SET1) << "kept for the next opening";
}

}  // namespace
