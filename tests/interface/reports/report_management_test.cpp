// The management page: its tab bar, the policy tab's hours (their limits,
// the loaded minutes dropped), names (a blank one refused) and table
// sharing by scope, the training and advertising lists and budgets, the
// advertising media in the daily step, the recipe research budgets and
// the loans tab's amounts, confirmations and graph.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/base/date_info.h"
#include "engine/base/misc.h"
#include "game/business/recipe_research.h"
#include "tests/interface/reports/report_fixture.h"

namespace {

using Mana = ReportManagement;
using Hub = ReportPanel;

// Drives the management page through the hub it sits in: a test stocks the company with
// restaurants and franchises, opens a tab, then clicks by help key or screen point or calls a step
// method directly. The results are read back from three places: the page's own fields, the
// restaurants and company it writes to, and the log of what the last frame drew. The page, the
// hub, the clock and the research table are globals, so a test sets the hub's scope and index
// before it acts, as these decide whose values change. A frame or tick has to run before loaded or
// drawn values can be checked.
class ReportManagementTest : public ReportFixture {
protected:
    void TearDown() override {
        // The research table is global and not tied to the page, so entries added by one test are
        // emptied here before the base takes the rest down.
        recipe_research.clear();
        ReportFixture::TearDown();
    }
    static Mana& page() { return report_management_panel; }
    // The company's cash as its only asset, and no loan.
    static void only_cash(Group* company, float cash) {
        // Every balance line goes to zero first, so that whatever the credit limit is reckoned
        // from, cash is the single figure behind it.
        for (float& b : company->balance) b = 0.0f;
        // The balance line and the cash field hold the same amount and have to be set together, or
        // the limit and the cash shown would disagree.
        company->balance[BALANCE_CASH] = company->cash = cash;
        std::memset(company->loan_history, 0, sizeof company->loan_history);
    }
    // A click at a screen point, through the page and the hub.
    void click_at(i32 x, i32 y) {
        // A frame is run first so that the buttons are at their current places when the press
        // arrives.
        driver->frame();
        input->press(0, x, y);
        // The page is asked before the hub, and the || passes the press on to the hub just when
        // the page did not take it. The release below goes the same way.
        report_management_panel.detect(0) || report_panel.detect(0);
        input->release(0, x, y);
        report_management_panel.detect(0) || report_panel.detect(0);
        input->idle();
    }
};

TEST_F(ReportManagementTest, TheTabBarPlacesOnlyTheOfferedTabs) {
    add_restaurants(1);
    // Research is asked for while the game does not offer it, which tests the fallback to another
    // tab.
    open_management(Mana::RESEARCH);
    EXPECT_EQ(page().tab, Mana::LOANS) << "without the research tab its remembered tab opens the loans";
    const i32 X = Hub::origin_x();
    // Indexed by tab number, in pixels from the hub's left edge; -1 marks the tab that is not
    // offered. The hidden tab leaves no gap: the last one follows 40 pixels after 304, at 344, and
    // moves to 384 once research appears.
    const i32 expected[] = {184, 224, 264, 304, -1, 344};
    for (i32 t = 0; t < Mana::TAB_COUNT; ++t)
        if (expected[t] >= 0) {
            EXPECT_EQ(page().tab_buttons[t].draw_rect[0], X + expected[t]) << t;
        }
    EXPECT_FALSE(page().tab_buttons[Mana::RESEARCH].visible);

    // This game type and scenario together offer the research tab; show() then lays the bar out
    // again.
    game.game_type = 2;
    game.scenario_number = 3;
    page().show();
    driver->frame();
    EXPECT_TRUE(page().tab_buttons[Mana::RESEARCH].visible);
    EXPECT_EQ(page().tab_buttons[Mana::LOANS].draw_rect[0], X + 384);

    // The uniforms tab withdraws the company-wide entry; policy offers it again.
    report_panel.scope = Hub::COMPANY;
    ASSERT_TRUE(driver->click_help("ReUnif"));
    EXPECT_EQ(report_panel.all_entry, 0);
    EXPECT_EQ(report_panel.scope, Hub::RESTAURANT);
    ASSERT_TRUE(driver->click_help("RePolicy"));
    EXPECT_EQ(report_panel.all_entry, 1);
    EXPECT_EQ(report_panel.scope, Hub::RESTAURANT) << "offering the entry leaves the scope";
}

TEST_F(ReportManagementTest, HourStepsKeepTheirLimits) {
    // The latest closing is set to 24 in the tuning and then loaded, in that order, so that the
    // limits in the table below do not rest on the sample value.
    set_tuning("RESTATT", "LCLOSE", "24");
    load_firm_rating_constants();
    Firm* f = add_restaurants(1)[0];
    open_management(Mana::POLICY);
    report_panel.scope = Hub::RESTAURANT;
    struct Case {
        const char* what;
        i32 open, close, last;
        // A pointer to the step method lets one loop run opening, closing and last order steps
        // alike.
        void (Mana::*step)(i32);
        i32 delta;
        i32 open_after, close_after, last_after;
    };
    // Hours before and after one step. Last order has to lie from one hour after opening to one
    // before closing: with 9 to 22 it stays within 10 and 21. In the first case the opening is
    // refused, yet last order is still settled from 22 to 23, one hour before 24.
    const Case cases[] = {
        {"opening + at 20 stays, last order follows close", 20, 24, 22, &Mana::opening_step, 1, 20, 24, 23},
        {"closing - keeps four hours open", 8, 12, 11, &Mana::closing_step, -1, 8, 12, 11},
        {"opening + pushes the close", 8, 12, 11, &Mana::opening_step, 1, 9, 13, 12},
        {"opening - leaves the rest", 9, 22, 21, &Mana::opening_step, -1, 8, 22, 21},
        {"opening - stops at the earliest", 6, 22, 21, &Mana::opening_step, -1, 6, 22, 21},
        {"closing + stops at the latest", 9, 24, 23, &Mana::closing_step, 1, 9, 24, 23},
        {"last order - stops after opening", 9, 22, 10, &Mana::last_order_step, -1, 9, 22, 10},
        {"last order + stops before closing", 9, 22, 21, &Mana::last_order_step, 1, 9, 22, 21},
    };
    for (const Case& c : cases) {
        // The hours are put straight into the page's fields, so that each case starts from its own
        // numbers and not from what the case before left.
        page().open_hour = c.open;
        page().close_hour = c.close;
        page().last_hour = c.last;
        (page().*c.step)(c.delta);
        EXPECT_EQ(page().open_hour, c.open_after) << c.what;
        EXPECT_EQ(page().close_hour, c.close_after) << c.what;
        EXPECT_EQ(page().last_hour, c.last_after) << c.what;
        // The page counts in hours and the restaurant in minutes after midnight: a close of 13 is
        // stored as 780. Refused steps are checked too, as they must leave the same hour stored.
        EXPECT_EQ(val(f->close_time), float(c.close_after * 60)) << c.what << ": written at once";
    }
}

TEST_F(ReportManagementTest, ALatestClosingAfterMidnightCountsInTheRestaurantsDay) {
    // The sample table closes at 2 at the latest: hour 26 of the restaurants' day.
    Firm* f = add_restaurants(1)[0];
    open_management(Mana::POLICY);
    report_panel.scope = Hub::RESTAURANT;
    // The same hours as the first case of the test above, but under a limit that lies past
    // midnight. Compared as a plain 2, that limit would be below any evening hour and would cut
    // the close back.
    page().open_hour = 20;
    page().close_hour = 24;
    page().last_hour = 23;
    page().opening_step(1);
    EXPECT_EQ(page().close_hour, 24) << "not cut back to hour 2";
    // Three steps from 24 give 25, 26 and again 26, so the last one proves the limit.
    page().closing_step(1);
    page().closing_step(1);
    page().closing_step(1);
    EXPECT_EQ(page().close_hour, 26);
    // Hour 26 is 1560 minutes; less a day's 1440 that leaves 120.
    EXPECT_EQ(val(f->close_time), 120.0f) << "kept as 02:00";
    // A shown scope that fits no real one makes the next frame load the hours again, so the 26
    // below is worked out from the stored 120 and is not the field left by the clicks.
    page().shown_scope = -1;
    driver->frame();
    EXPECT_EQ(page().close_hour, 26) << "read back in the restaurants' day";
    EXPECT_NE(driver->log.drew_text("02:00"), nullptr);
}

TEST_F(ReportManagementTest, LoadedMinutesAreShownAsWholeHoursAndDroppedOnTheFirstClick) {
    Firm* f = add_restaurants(1)[0];
    f->open_time = 630.0f;    // 10:30
    f->close_time = 1335.0f;  // 22:15
    f->last_admission_time = 1275.0f;
    open_management(Mana::POLICY);
    report_panel.scope = Hub::RESTAURANT;
    // Restaurants are counted from 1 here, so this is the first one added.
    report_panel.firm_index = 1;
    driver->frame();
    EXPECT_NE(driver->log.drew_text("10:00"), nullptr) << driver->log.describe();
    EXPECT_NE(driver->log.drew_text("22:00"), nullptr);
    // One click on last order writes all three times back in whole hours. 21:15 is taken as 21 and
    // stepped down to 20, which is 1200 minutes; 10:30 becomes 600 and 22:15 becomes 1320.
    ASSERT_TRUE(driver->click_help("LastHouM"));
    EXPECT_EQ(val(f->open_time), 600.0f);
    EXPECT_EQ(val(f->close_time), 1320.0f);
    EXPECT_EQ(val(f->last_admission_time), 1200.0f);
}

TEST_F(ReportManagementTest, ABlankNameIsRefusedAndARealOneWritten) {
    Firm* f = add_restaurants(1)[0];
    open_management(Mana::POLICY);
    report_panel.scope = Hub::RESTAURANT;
    report_panel.firm_index = 1;
    driver->frame();
    // An empty name and one of spaces alone both count as blank.
    for (const char* typed : {"", "   "}) {
        // The rename button gives the box the keyboard, without which the Enter key (13) would not
        // reach it.
        ASSERT_TRUE(driver->click_help("ReMaRena"));
        ASSERT_TRUE(page().name_box.focus);
        page().name_box.set_text(typed);
        driver->key(13);
        EXPECT_FALSE(page().name_box.focus);
        EXPECT_STREQ(f->get_name(), "Chez Test") << "'" << typed << "'";
        EXPECT_STREQ(page().name_box.text, "Chez Test") << "the box shows the name that stays";
    }
    ASSERT_TRUE(driver->click_help("ReMaRena"));
    page().name_box.set_text("Bella Roma");
    driver->key(13);
    EXPECT_STREQ(f->get_name(), "Bella Roma");

    // Closing the hub while the box has the keyboard commits the name and
    // gives the keyboard back to the city.
    ASSERT_TRUE(driver->click_help("ReMaRena"));
    page().name_box.set_text("Roma Due");
    // No Enter is sent here: closing alone has to commit the text and release the global keyboard
    // focus.
    report_panel.close();
    EXPECT_FALSE(page().name_box.focus);
    EXPECT_EQ(text_box_focus, nullptr);
    EXPECT_STREQ(f->get_name(), "Roma Due");
    open_management(Mana::POLICY);
    report_panel.scope = Hub::RESTAURANT;
    report_panel.firm_index = 1;

    // A franchise's blank name is refused too.
    const i16 fr = add_franchise(2);
    report_panel.scope = Hub::FRANCHISE;
    report_panel.franchise_index = fr;
    // The frame loads the franchise's name into the box; the blank text must come after it or it
    // would be overwritten.
    driver->frame();
    page().name_box.set_text(" ");
    // Called directly, because a franchise has no rename button to click.
    page().apply_policy();
    EXPECT_STREQ(franchise_array.get(fr)->name, "Chez Test");
}

TEST_F(ReportManagementTest, PolicyActsOnWhatTheHubReports) {
    std::vector<Firm*> alone = add_restaurants(2);
    const i16 fr = add_franchise(2);
    Franchise* chain = franchise_array.get(fr);
    open_management(Mana::POLICY);

    report_panel.scope = Hub::FRANCHISE;
    report_panel.franchise_index = fr;
    driver->frame();
    EXPECT_STREQ(page().name_box.text, chain->name);
    EXPECT_EQ(driver->log.button_with_help("ReMaRena"), nullptr) << "no rename button for a franchise";
    // Last order is put two hours after opening so that the step has room to move up by one, and
    // the new hour can be looked for in the restaurants.
    page().last_hour = page().open_hour + 2;
    page().last_order_step(1);
    for (i32 i = 1; i <= 2; ++i) EXPECT_EQ(val(chain->get_firm(i)->last_admission_time), float(page().last_hour * 60));
    // The independent restaurant keeps its own time, which shows that a franchise's change stays
    // within its members.
    EXPECT_NE(val(alone[0]->last_admission_time), float(page().last_hour * 60));
    page().set_table_sharing(1);
    EXPECT_EQ(chain->get_firm(1)->table_sharing, 1);
    EXPECT_EQ(alone[0]->table_sharing, 0);

    report_panel.scope = Hub::COMPANY;
    // The frame takes over the company's hours before the click; the step then reaches independent
    // restaurants and franchise members alike.
    driver->frame();
    ASSERT_TRUE(driver->click_help("ClosHouM"));
    for (Firm* f : alone) EXPECT_EQ(val(f->close_time), float(page().close_hour * 60));
    EXPECT_EQ(val(chain->get_firm(2)->close_time), float(page().close_hour * 60));
    EXPECT_STREQ(alone[0]->get_name(), "Chez Test") << "the company-wide name is written nowhere";
    click_at(Hub::origin_x() + 305, Hub::origin_y() + 275);  // sharing on
    for (Firm* f : alone) EXPECT_EQ(f->table_sharing, 1);
}

TEST_F(ReportManagementTest, TheBudgetListHasFranchisesThenIndependentRestaurants) {
    add_franchise(3);
    // A competitor's franchise, which must appear neither in the rows nor in the count of
    // restaurants.
    add_franchise(3, kComputer);
    add_franchise(5);
    add_restaurants(4);
    open_management(Mana::TRAINING);
    EXPECT_EQ(page().franchise_header_row, 0);
    EXPECT_EQ(page().restaurant_header_row, 3);
    // Row 0 heads the franchises, rows 1 and 2 are the player's two, row 3 heads the restaurants
    // and rows 4 to 7 are the four independent ones. The restaurants number 3 + 5 + 4 = 12, since
    // members count although they have no row.
    EXPECT_EQ(page().budget_rows(), 8);
    EXPECT_EQ(page().restaurants_at_build, 12);
    EXPECT_EQ(page().training_list.scroll_bar.max, 1) << "eight rows fit";

    // Selling a restaurant rebuilds the lists at the next tick.
    page().company->remove_firm(page().company->firm_count());
    tick();
    EXPECT_EQ(page().restaurants_at_build, 11);
    EXPECT_EQ(page().budget_rows(), 7);
}

TEST_F(ReportManagementTest, SlidersSetBudgetsInWholeStepsOfTheMaximum) {
    const i16 fr = add_franchise(3);
    Firm* alone = add_restaurants(1)[0];
    alone->set_training_budget(1000.0f);  // set elsewhere
    open_management(Mana::TRAINING);
    const float max = firm_constants.max_training;
    ASSERT_EQ(max, 2000.0f);
    // Opening the tab already changes the stored budget: 1000 of 2000 is 55.5 of 111 steps, cut to
    // 55, which is about 990.99.
    EXPECT_FLOAT_EQ(alone->get_training_budget(), 55.0f / 111.0f * max) << "the tab shows it in whole steps";
    // Restaurant 4, because the franchise's three members were added first.
    EXPECT_EQ(page().restaurant_holders[4].training_slider.value, 55);

    // 111 is the last step and gives the maximum exactly, with no rounding left over.
    page().franchise_holders[fr].training_slider.set_value(111);
    driver->frame();
    Franchise* chain = franchise_array.get(fr);
    EXPECT_EQ(chain->training_budget, max);
    for (i32 i = 1; i <= 3; ++i) EXPECT_EQ(chain->get_firm(i)->get_training_budget(), max) << i;
    // Three members at 2000 and one restaurant at 990.99 make 6990.99, written as 6990 after the
    // cut to a whole number.
    const std::string total = misc.format_number(i32(3 * max + 55.0f / 111.0f * max), 2);
    EXPECT_NE(driver->log.drew_text(total.c_str()), nullptr) << "the total counts the franchise once per member";
}

TEST_F(ReportManagementTest, TheMediaBoxesSwingTheDailyAwarenessGain) {
    std::vector<Firm*> firms = add_restaurants(2);
    open_management(Mana::ADVERTISING);
    for (i32 m = 0; m < AdvertMedia::COUNT; ++m) ASSERT_TRUE(advert_media.ticked[m]) << m;
    const i32 X = Hub::origin_x(), Y = Hub::origin_y();
    // The box's corner is at 391, 127; the 5 more put the click inside it.
    click_at(X + 391 + 5, Y + 127 + 5);  // television
    EXPECT_FALSE(advert_media.ticked[AdvertMedia::TELEVISION]);
    EXPECT_TRUE(advert_media.ticked[AdvertMedia::RADIO]);

    // With every box unticked the gain is the budget's alone, for every restaurant.
    for (u8& t : advert_media.ticked) t = 0;
    // A known seed shows whether a random number was drawn: it would no longer be 7 afterwards.
    misc.set_random_seed(7);
    EXPECT_EQ(advert_media.daily_bonus(), 0);
    EXPECT_EQ(misc.get_random_seed(), 7) << "unticked media draw nothing";
    for (Firm* f : firms) {
        f->set_advert_budget(firm_constants.max_advert);
        f->awareness = 10.0f;
        // One day at the full advertising budget adds the whole gain to 10, as no medium changes
        // it.
        f->next_day(1);
        EXPECT_FLOAT_EQ(val(f->awareness), 10.0f + firm_constants.awareness_gain) << f->get_name();
    }
    // Television alone swings it by at most 25 percent either way.
    advert_media.ticked[AdvertMedia::TELEVISION] = 1;
    // The bonus is random, so the bounds are tried over many draws and not on a single one.
    for (i32 n = 0; n < 50; ++n) {
        const i32 b = advert_media.daily_bonus();
        EXPECT_GE(b, -25);
        EXPECT_LE(b, 25);
    }
}

TEST_F(ReportManagementTest, ResearchRowsScrollAndTheirSlidersSetBudgets) {
    game.game_type = 2;
    game.scenario_number = 3;
    recipe_research.clear();
    // Fifteen entries against thirteen visible rows leave the scroll two positions, so 99 is cut
    // to 2 below.
    for (i16 k = 1; k <= 15; ++k) recipe_research.add_entry(1, k);
    // Entries count from 1 and rows from 0: entry 2 is row 1, looked for 16 pixels under the first
    // row at 128.
    recipe_research.get_entry(2)->grade = RecipeResearch::kFinished;
    add_restaurants(1);
    open_management(Mana::RESEARCH);
    ASSERT_EQ(page().research_row_count, 15);
    page().research_scroll.set_value(99);
    EXPECT_EQ(page().research_scroll.value, 2);
    page().research_scroll.set_value(0);
    driver->frame();

    // The complete entry (row 1): five stars and no slider.
    const i32 X = Hub::origin_x(), Y = Hub::origin_y();
    const i32 row_y = Y + 128 + 16;
    i32 stars = 0;
    for (const auto& e : driver->log.entries)
        if (e.kind == PanelDrawLog::PICTURE && e.name == "starall" && e.top == row_y) ++stars;
    EXPECT_EQ(stars, 5);
    EXPECT_EQ(driver->log.drew_picture(&report_management_res, "tGuageB", X + 343, row_y + 2), nullptr);
    EXPECT_FALSE(page().research_rows[1].slider.enabled);

    // Dragging row 0's slider past its end sets exactly MaxRRSpn.
    const i32 y = Y + 128 + 5;
    input->press(0, X + 450, y);
    page().detect(0);
    input->idle();
    // The button is marked as held by hand after idle(), so that the move to 600 is taken as a
    // drag of the slider gripped at 450.
    input_device.left_held = 1;
    input->mouse(X + 600, y);
    page().detect(0);
    input->release(0, X + 600, y);
    page().detect(0);
    input->idle();
    // The slider stops at its last step, 111 of 111, so the budget is the maximum itself and not a
    // rounded value near it.
    EXPECT_EQ(page().research_rows[0].slider.value, 111);
    EXPECT_EQ(recipe_research.get_entry(1)->budget, firm_constants.max_report_spend);
    EXPECT_EQ(firm_constants.max_report_spend, 3000.0f);
}

TEST_F(ReportManagementTest, BorrowAndRepayAmountsStopAtTheLimits) {
    add_restaurants(1);
    Group* company = group_array.player();
    only_cash(company, 24000.0f);
    ASSERT_FLOAT_EQ(company->get_credit_limit(), 12000.0f);
    open_management(Mana::LOANS);
    // Steps are 5000 each and the third is cut from 15000 to the limit of 12000. On the way down
    // 12000 gives 7000 and 2000, then 0 and not -3000.
    for (float expected : {5000.0f, 10000.0f, 12000.0f, 12000.0f}) {
        ASSERT_TRUE(driver->click_help("BorrowP"));
        EXPECT_EQ(page().borrow_amount, expected);
    }
    for (float expected : {7000.0f, 2000.0f, 0.0f}) {
        ASSERT_TRUE(driver->click_help("BorowM"));
        EXPECT_EQ(page().borrow_amount, expected);
    }
    ASSERT_TRUE(driver->click_help("RepayP"));
    EXPECT_EQ(page().repay_amount, 0.0f) << "nothing to repay";

    page().borrow_step(1);
    // Taken before the loan, so that borrowing and then repaying can be seen to cancel out.
    const float cash = company->get_cash();
    page().borrow_now();
    EXPECT_EQ(company->get_cash(), cash + 5000.0f);
    EXPECT_EQ(company->get_loan(), 5000.0f);
    EXPECT_EQ(page().borrow_amount, 0.0f);
    page().repay_step(1);
    // The second step would make 10000, but 5000 is owed.
    page().repay_step(1);
    EXPECT_EQ(page().repay_amount, 5000.0f) << "at most the loan";
    page().repay_now();
    EXPECT_EQ(company->get_loan(), 0.0f);
    EXPECT_EQ(company->get_cash(), cash);
}

TEST_F(ReportManagementTest, TheLoansTabShowsWhatMayBeBorrowedAndTheGraph) {
    add_restaurants(1);
    Group* company = group_array.player();
    only_cash(company, 500000.0f);
    open_management(Mana::LOANS);
    // Half of the 500,000 in cash, by the same rule that gave 12,000 on 24,000.
    EXPECT_NE(driver->log.drew_text("$250,000"), nullptr) << driver->log.describe();
    EXPECT_FALSE(page().draw_loan_graph()) << "a company that never borrowed shows no graph";

    page().borrow_amount = 10000.0f;
    page().borrow_now();
    // A new frame is needed for the figure to be drawn again: 250,000 less the 10,000 now owed.
    driver->frame();
    EXPECT_NE(driver->log.drew_text("$240,000"), nullptr);
}

TEST_F(ReportManagementTest, TheLoanGraphSpansThisYearsMonths) {
    struct Case {
        i32 start_year, start_month, year, month, first;
    };
    // Entry 119 is the running month. In July 2001 the range starts at the March the game began,
    // four months back at 115; in January 2002 it is that month alone; in May 2002 it starts at
    // January, again 115.
    const Case cases[] = {{2001, 3, 2001, 7, 115}, {2001, 3, 2002, 1, 119}, {2001, 3, 2002, 5, 115}};
    for (const Case& c : cases) {
        game_clock.start_day = date_info.julian_date(c.start_year, c.start_month, 1);
        game_clock.year = c.year;
        game_clock.month = c.month;
        i32 first = 0, last = 0;
        page().loan_graph_range(&first, &last);
        EXPECT_EQ(first, c.first) << c.year << "-" << c.month;
        EXPECT_EQ(last, 119);
    }
}

}  // namespace
