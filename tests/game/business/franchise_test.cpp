// Franchises: founding on a firm, members joining and leaving, the
// consistency score over the members' ratings, the market share over their
// cities, and the month step of the shared figures.
#include <gtest/gtest.h>

#include <utility>

#include "tests/game/business/firm_fixture.h"

namespace {

// Figures are written or booked on a firm, and the test reads what arrives at its franchise and
// its owning company; budgets go the other way, from the franchise to its members. A franchise is
// founded on an existing firm with franchise_array.add(), and a second firm joins through
// set_franchise() with the new id. Derived figures such as consistency and market share are
// refreshed by their own update call, not by changes to the members. Many are kept as whole
// numbers, so several expected values are cut rather than rounded.
class FranchiseTest : public FirmFixture {
protected:
    void SetUp() override {
        FirmFixture::SetUp();
        write_flr("O", {marked_storey(0, true)});
    }
    // The firms stand in one row and differ in x alone, which keeps two of them apart in the same
    // city.
    Firm* firm_at(float x) { return add_firm(kPlayer, 1, 1, x, 1024); }
    GroupBase* player() { return group_array.get(kPlayer); }
};

TEST_F(FranchiseTest, FoundingOnAComputerFirmKeepsItsAttractionWithTheLevelBonus) {
    // A player's firm recomputes its attraction as it joins; a computer
    // company's keeps the stored one.
    Firm* f = add_firm(kComputer);
    ASSERT_NE(f, nullptr);
    // The stored 40 and the bonus of 5.7 make 45.7, which is cut to 45.
    f->attraction = 40;
    f->level_attraction_bonus = 5.7f;
    Franchise* fr = franchise_array.get(franchise_array.add(f->id, kComputer));
    ASSERT_NE(fr, nullptr);
    EXPECT_EQ(i32(fr->attraction), 45);
    EXPECT_EQ(player()->franchise_count_history[FINANCE_CURRENT], 0) << "not the player's";
    EXPECT_TRUE(fr->is_computer_run());
}

// A customer's bill reaches the firm's, its franchise's and its owning
// company's books, a computer company's too; the firm's own flows reach the
// company only when it is the player's.
TEST_F(FranchiseTest, ABillReachesEveryOwnersBooksAndTheFirmsFlowsOnlyThePlayers) {
    const struct {
        i16 owner;
        // Both firms exist at once by the second round, so they need different places.
        float x;
    } cases[] = {{kPlayer, 1024}, {kComputer, 3072}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        Firm* f = add_firm(c.owner, 1, 1, c.x, 1024);
        ASSERT_NE(f, nullptr);
        Franchise* fr = franchise_array.get(franchise_array.add(f->id, c.owner));
        ASSERT_NE(fr, nullptr);
        ASSERT_EQ(f->get_franchise(), fr);
        GroupBase* company = group_array.get(c.owner);
        // The cash is read after the firm and the franchise are set up, so what those cost does
        // not enter the comparison.
        const float cash = company->get_cash();
        f->book_bill(30, 8, 4);
        for (const auto& [category, amount] :
             {std::pair{FINANCE_SALES, 30.0f}, {FINANCE_FOOD_COST, 8.0f}, {FINANCE_BEVERAGE_COST, 4.0f}}) {
            EXPECT_FLOAT_EQ(f->get_month_figure(category), amount);
            EXPECT_FLOAT_EQ(val(fr->month_totals[category]), amount);
            EXPECT_FLOAT_EQ(company->get_month_figure(category), amount);
        }
        // The bill adds its sales and takes off both costs, 30 - 8 - 4 = 18, for either owner.
        EXPECT_FLOAT_EQ(company->get_cash(), cash + 30 - 8 - 4);

        f->book_expense(FINANCE_ADVERTISING, 5);
        EXPECT_FLOAT_EQ(val(fr->month_totals[FINANCE_ADVERTISING]), 5);
        EXPECT_FLOAT_EQ(company->get_month_figure(FINANCE_ADVERTISING), c.owner == kPlayer ? 5.0f : 0.0f);
    }
}

TEST_F(FranchiseTest, FoundingTakesTheFirmsNameAndCountsForThePlayer) {
    Firm* f = firm_at(1024);
    ASSERT_NE(f, nullptr);
    // The bonus has to be set before the founding, because joining is what makes the firm
    // recompute its attraction.
    f->level_attraction_bonus = 5.7f;
    const i16 id = franchise_array.add(f->id, kPlayer);
    Franchise* fr = franchise_array.get(id);
    ASSERT_NE(fr, nullptr);
    EXPECT_EQ(i32(fr->attraction), i32(val(f->attraction))) << "the one member's recomputed attraction";
    // The recomputed attraction consists of the bonus alone here, 5.7 cut to 5.
    EXPECT_EQ(i32(val(f->attraction)), 5);
    EXPECT_FALSE(fr->is_computer_run());
    EXPECT_STREQ(fr->name, "Chez Test");
    EXPECT_EQ(fr->member_count(), 1);
    EXPECT_EQ(val(f->franchise_id), id);
    EXPECT_EQ(fr->member_count_history[FINANCE_CURRENT], 1);
    EXPECT_EQ(player()->franchise_count_history[FINANCE_CURRENT], 1);
    EXPECT_EQ(franchise_array.get(0), nullptr);
    EXPECT_EQ(franchise_array.get(id + 1), nullptr);

    // The last member leaving deletes the franchise.
    occupier_array.remove(f->id);
    // The franchise went with its member, so fr must no longer be used and the lookup goes by id.
    EXPECT_EQ(franchise_array.get(id), nullptr);
    EXPECT_EQ(player()->franchise_count_history[FINANCE_CURRENT], 0);
}

TEST_F(FranchiseTest, ConsistencyScoresHowEvenlyTheMembersAreRated) {
    Firm* a = firm_at(1024);
    Firm* b = firm_at(2048);
    ASSERT_TRUE(a && b);
    Franchise* fr = franchise_array.get(franchise_array.add(a->id, kPlayer));
    b->set_franchise(fr->id);
    ASSERT_EQ(fr->member_count(), 2);
    struct Case {
        float food[2], service[2];
        u8 environment[2];
        i32 consistency;
    } cases[] = {
        {{40, 60}, {50, 50}, {70, 90}, 80},   // 70, 100, 70
        {{0, 100}, {50, 50}, {70, 70}, 66},   // 0 (clamped), 100, 100
        {{30, 30}, {20, 20}, {10, 10}, 100},  // rated alike
    };
    // A gap of 20 scores 70 whether it lies at 40/60 or at 70/90, so the distance counts and not
    // the level. The consistency is the mean of the three scores: (70 + 100 + 70) / 3 = 80, and
    // 200 / 3 is cut to 66.
    for (const Case& c : cases) {
        a->food_rating = c.food[0], b->food_rating = c.food[1];
        a->service_rating = c.service[0], b->service_rating = c.service[1];
        a->environment_rating = c.environment[0], b->environment_rating = c.environment[1];
        EXPECT_EQ(fr->update_consistency(), c.consistency) << c.food[0] << "/" << c.food[1];
    }
    // The consistency enters each member's overall rating with FRANCONS.
    a->price_rating = 100;
    // Both members are rated alike from here on, which makes the consistency 100 as in the last
    // row above.
    a->food_rating = b->food_rating = 50;
    a->service_rating = b->service_rating = 50;
    a->environment_rating = b->environment_rating = 50;
    // (0.4 + 0.3 + 0.3) / 1.1 x 50 + 0.1 / 1.1 x 100 = 54.5
    EXPECT_EQ(i32(a->update_overall_rating()), 54);
}

TEST_F(FranchiseTest, MarketShareAveragesOverTheMembersCities) {
    Firm* a = firm_at(1024);
    Firm* b = firm_at(2048);
    Franchise* fr = franchise_array.get(franchise_array.add(a->id, kPlayer));
    b->set_franchise(fr->id);
    a->market_share_history[FINANCE_CURRENT] = 0.3f;
    b->market_share_history[FINANCE_CURRENT] = 0.4f;
    // Within one city the members' shares are added up, 0.3 + 0.4. The return value keeps the
    // fraction, while the history holds whole numbers and shows 0.
    EXPECT_NEAR(fr->update_market_share(), 0.7f, 1e-6f) << "one city";
    EXPECT_EQ(fr->market_share_history[FINANCE_CURRENT], 0);
    a->market_share_history[FINANCE_CURRENT] = 2.0f;
    b->market_share_history[FINANCE_CURRENT] = 3.5f;
    // Writing the members' shares does not reach the franchise. Its history stays at 0 until the
    // update, which then cuts 2.0 + 3.5 = 5.5 to 5.
    EXPECT_EQ(fr->market_share_history[FINANCE_CURRENT], 0);
    fr->update_market_share();
    EXPECT_EQ(fr->market_share_history[FINANCE_CURRENT], 5);
}

TEST_F(FranchiseTest, BudgetsReachEveryMemberAndTheMonthStepRollsTheFigures) {
    Firm* a = firm_at(1024);
    Firm* b = firm_at(2048);
    Franchise* fr = franchise_array.get(franchise_array.add(a->id, kPlayer));
    // The second firm joins before the budgets are set, so that both members are there to receive
    // them.
    b->set_franchise(fr->id);
    fr->set_training_budget(30);
    fr->set_advert_budget(20);
    EXPECT_FLOAT_EQ(a->get_training_budget(), 30);
    EXPECT_FLOAT_EQ(b->get_advert_budget(), 20);

    fr->add_income(FINANCE_SALES, 100, false);
    fr->add_expense(3, 40, false);
    fr->history.dishes_ordered[FINANCE_CURRENT] = 9;
    fr->history.overall_rating[FINANCE_CURRENT] = 70;
    franchise_array.next_month();
    EXPECT_FLOAT_EQ(fr->last_month_totals[FINANCE_SALES], 100);
    EXPECT_FLOAT_EQ(fr->month_totals[FINANCE_SALES], 0);
    // The history holds the income alone; the 40 of expense is not taken off it.
    EXPECT_FLOAT_EQ(fr->income_history[FINANCE_CURRENT - 1], 100);
    EXPECT_FLOAT_EQ(fr->income_history[FINANCE_CURRENT], 0);
    // Counts start the new month at 0, while a rating keeps its value until it is worked out
    // again.
    EXPECT_EQ(fr->history.dishes_ordered[FINANCE_CURRENT], 0);
    EXPECT_EQ(fr->history.overall_rating[FINANCE_CURRENT], 70) << "ratings carry";
    EXPECT_EQ(fr->member_count_history[FINANCE_CURRENT], 2);
    franchise_array.next_year();
    // The 40 was booked before the month step and still appears in the year's total, so that step
    // clears the month's figures but not the year's.
    EXPECT_FLOAT_EQ(fr->last_year_totals[3], 40);
}

}  // namespace
