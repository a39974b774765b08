// A restaurant's ratings on the sample tuning table (FIRMRATI FOOD 0.4,
// ENVIR 0.3, SERVICE 0.3, FRANCONS 0.1; RESTATT COMPRAT and CSINFO levels):
// the overall rating and its price factor, the stars, the samples and
// levels, the performance cap, and what a computer company's firm keeps.
#include <gtest/gtest.h>

#include "game/flow/game.h"
#include "tests/game/business/firm_fixture.h"

namespace {

// Puts known figures on a firm, runs one rating step and checks the number that comes out.
// rated_firm() gives a common start: food 80, environment 60, service 50 and no complaints. Tests
// then change an input, be it a field, a weight or a tuning key, and call the update themselves;
// the last one runs firm_array.process() instead, to see firms' figures averaged into their
// franchise and company. Current figures sit in the FINANCE_CURRENT entry of a history, earlier
// months in the entries below it.
class FirmRatingsTest : public FirmFixture {
protected:
    // The floor file comes before the firm, which reads it while being made; the ratings come
    // after, since adding a firm can recompute them.
    Firm* rated_firm(i16 group = kPlayer) {
        write_flr("O", {marked_storey(0, true)});
        Firm* f = add_firm(group);
        f->food_rating = 80;
        f->environment_rating = 60;
        f->service_rating = 50;
        f->complaint_level = 0;
        return f;
    }
};

TEST_F(FirmRatingsTest, ThePriceFactorOnlyEverLowersTheOverallRating) {
    Firm* f = rated_firm();
    ASSERT_NE(f, nullptr);
    // 0.4 x 80 + 0.3 x 60 + 0.3 x 50 = 65 before the price factor.
    struct Case {
        i16 price;
        i32 overall;
    } cases[] = {{0, 65}, {50, 65}, {100, 65}, {150, 32}, {200, 0}};
    // Up to a price of 100 the factor is 1; at 150 it is a half, and 32.5 is cut to 32; at 200
    // nothing is left.
    for (const Case& c : cases) {
        f->price_rating = c.price;
        EXPECT_EQ(i32(f->update_overall_rating()), c.overall) << "price " << c.price;
        EXPECT_EQ(i32(val(f->history.overall_rating[FINANCE_CURRENT])), c.overall);
    }
    // Price 100 leaves the factor at 1, so that the complaints alone act: at 2 points each, ten
    // would take 65 down to 45.
    f->price_rating = 100;
    f->complaint_level = 10;
    const float per_point = firm_constants.complaint_points;
    EXPECT_EQ(i32(f->update_overall_rating()), std::clamp(i32(65.0f - 10 * per_point), 0, 100));
}

TEST_F(FirmRatingsTest, TheWeightSumNeverDropsBelowOne) {
    Firm* f = rated_firm();
    f->price_rating = 100;
    // Equal ratings make the result independent of how the weights are shared out: 20 means
    // weights adding up to 1.
    f->food_rating = f->service_rating = 20;
    f->environment_rating = 20;
    struct Case {
        float scale;  // of the sample weights 0.4, 0.3, 0.3
        const char* twmodi;
        i32 overall;
    } cases[] = {
        {1, "0", 20},     {1, "0.5", 20},  // a sum of 0.5 counts as 1
        {1, "5", 20},                      // below 0 too
        {10, "0", 20},    {10, "5", 40},   // a sum of 5: weights 0.8, 0.6 and 0.6
        {10, "9.5", 100},                  // a sum of 1: weights 4, 3 and 3
    };
    // TWMODI is taken off the weight sum before the weights are divided by it. Weights 4, 3 and 3
    // with 5 give 10 - 5 = 5 and shares of 0.8, 0.6 and 0.6, together 2, so 2 x 20 = 40. With 9.5
    // the remaining 0.5 counts as 1, the shares add up to 10, and 200 is capped at 100.
    for (const Case& c : cases) {
        firm_constants.food_weight = 0.4f * c.scale;
        firm_constants.environment_weight = firm_constants.service_weight = 0.3f * c.scale;
        set_tuning("FIRMRATI", "TWMODI", c.twmodi);
        EXPECT_EQ(i32(f->update_overall_rating()), c.overall) << "weights x" << c.scale << " TWMODI " << c.twmodi;
    }
}

TEST_F(FirmRatingsTest, FiveStarFixesEveryFirmsStars) {
    Firm* f = rated_firm();
    f->history.overall_rating[FINANCE_CURRENT] = 95;
    u8 half = 0;
    EXPECT_FLOAT_EQ(f->get_star_rating(0), Game::rating_to_stars(95, &half));
    // Entries count back from the current month, so two places down is what get_star_rating(2)
    // reads.
    f->history.overall_rating[FINANCE_CURRENT - 2] = 10;
    EXPECT_FLOAT_EQ(f->get_star_rating(2), Game::rating_to_stars(10, &half)) << "two months back";
    // A value that is a star count replaces the rating of past months as well; the 6 below falls
    // back to the ratings.
    set_tuning("FIRMRATI", "5STAR", "3");
    EXPECT_FLOAT_EQ(f->get_star_rating(0), 3.0f);
    EXPECT_FLOAT_EQ(f->get_star_rating(2), 3.0f);
    set_tuning("FIRMRATI", "5STAR", "6");
    EXPECT_FLOAT_EQ(f->get_star_rating(0), Game::rating_to_stars(95, &half)) << "6 is no star count";
}

TEST_F(FirmRatingsTest, HiredGroupsCapThePerformanceRating) {
    const float two_halves[] = {50, 50};
    const float one_full[] = {100};
    const float three[] = {50, 50, 50};
    // Each rating takes its share of what is still missing to 100: 50, then half of the other 50
    // makes 75, and a third adds 12.5.
    EXPECT_FLOAT_EQ(combine_group_ratings(two_halves, 2), 75.0f);
    EXPECT_FLOAT_EQ(combine_group_ratings(one_full, 1), 100.0f);
    EXPECT_FLOAT_EQ(combine_group_ratings(three, 3), 87.5f);
    EXPECT_FLOAT_EQ(combine_group_ratings(nullptr, 0), 0.0f);
}

TEST_F(FirmRatingsTest, SatisfactionSamplesAverageAndCountPerfectVisits) {
    Firm* f = rated_firm();
    f->add_satisfaction_sample(0);
    EXPECT_EQ(i32(val(f->satisfaction_samples)), 0) << "a sample of 0 changes nothing";
    EXPECT_FLOAT_EQ(val(f->satisfaction), 0);
    f->add_satisfaction_sample(60);
    // (60 + 100) / 2 = 80, and since it counts as 100 this visit is the one perfect one.
    f->add_satisfaction_sample(150);  // counts as 100
    EXPECT_EQ(i32(val(f->satisfaction_samples)), 2);
    EXPECT_FLOAT_EQ(val(f->satisfaction), 80);
    EXPECT_EQ(i32(val(f->perfect_visits)), 1);

    f->satisfaction_level = 10;  // the top level counts no more
    f->add_satisfaction_sample(100);
    EXPECT_EQ(i32(val(f->perfect_visits)), 1);
}

TEST_F(FirmRatingsTest, ALevelUpPaysItsBonusesAndSpendsTheTarget) {
    Firm* f = rated_firm();
    // CSINFO: level 1 needs 5 perfect visits and gives 1 and 1.
    f->perfect_visits = 4;
    EXPECT_FALSE(f->can_level_up());
    // Two more than the target of 5: level_up() takes off the 5 and leaves 2 towards the next
    // target of 10.
    f->perfect_visits = 7;
    ASSERT_TRUE(f->can_level_up());
    f->level_up();
    EXPECT_EQ(i32(val(f->satisfaction_level)), 2);
    EXPECT_EQ(i32(val(f->perfect_visits)), 2);
    EXPECT_FLOAT_EQ(val(f->level_attraction_bonus), 1);
    EXPECT_FLOAT_EQ(val(f->level_customer_bonus), 1);
    EXPECT_FLOAT_EQ(f->level_target(), 10);
    f->satisfaction_level = 10;
    EXPECT_TRUE(f->is_top_level());
    EXPECT_FALSE(f->can_level_up());
}

TEST_F(FirmRatingsTest, FoodSamplesAverageUpToTheSampleLimit) {
    Firm* f = rated_firm();
    f->food_rating = 0;
    // A running mean: the first sample sets 40, the second gives (40 + 80) / 2 = 60.
    f->add_food_rating_sample(40, false);
    f->add_food_rating_sample(80, false);
    EXPECT_FLOAT_EQ(val(f->food_rating), 60);
    EXPECT_EQ(i32(val(f->food_samples)), 2);
    f->add_food_rating_sample(90, true);
    EXPECT_FLOAT_EQ(val(f->food_rating), 70) << "(2 x 60 + 90) / 3";
    EXPECT_EQ(i32(val(f->food_samples)), 2) << "an uncounted sample gives its count back";
    EXPECT_FLOAT_EQ(val(f->history.food_rating[FINANCE_CURRENT]), 70);
}

TEST_F(FirmRatingsTest, AComputerCompanysFirmKeepsItsStoredRatings) {
    Firm* f = rated_firm(kComputer);
    ASSERT_NE(f, nullptr);
    // The figures of rated_firm() would give 65, so 42 shows that nothing was worked out anew.
    f->overall_rating = 42;
    f->price_rating = 0;
    EXPECT_EQ(i32(f->update_overall_rating()), 42);
    f->add_satisfaction_sample(100);
    f->add_food_rating_sample(10, false);
    EXPECT_FLOAT_EQ(val(f->satisfaction), 0);
    EXPECT_FLOAT_EQ(val(f->food_rating), 80);
    f->history.dining_seats[FINANCE_CURRENT] = 35;
    EXPECT_FLOAT_EQ(f->get_seat_occupancy(), 0.35f) << "its dining seats entry over 100";
}

TEST_F(FirmRatingsTest, AwarenessAndLevelBonusMakeTheAttraction) {
    Firm* f = rated_firm();
    const FirmRatingConstants& k = firm_constants;
    f->add_awareness(k.max_advert, 0);
    const float awareness = std::clamp(k.awareness_gain, 0.0f, 100.0f);
    EXPECT_FLOAT_EQ(val(f->awareness), awareness);
    f->level_attraction_bonus = 3.7f;
    f->update_customer_attraction();
    // Both parts lose their fraction before they are added: 12.8 from awareness and 3.7 would make
    // 12 + 3 = 15, not 16.
    EXPECT_EQ(i32(val(f->attraction)), std::clamp(i32(i16(awareness * k.awareness_weight)) + 3, 0, 100));
    EXPECT_EQ(i32(f->get_customer_attraction()), i32(val(f->attraction)));
}

TEST_F(FirmRatingsTest, TheFirmArraysTickAveragesOverFranchisesAndTheCompany) {
    write_flr("O", {marked_storey(0, true)});
    Firm* a = add_firm(kPlayer, 1, 1, 1024, 1024);
    Firm* b = add_firm(kPlayer, 1, 1, 2560, 2560);
    Firm* rival = add_firm(kComputer, 1, 1, 1024, 2560);
    ASSERT_TRUE(a && b && rival);
    // The new franchise takes in a by itself; b has to join through set_franchise().
    const i16 franchise = franchise_array.add(a->id, kPlayer);
    b->set_franchise(franchise);
    GroupBase* company = group_array.get(kPlayer);
    GroupBase* computer = group_array.get(kComputer);
    computer->history.satisfaction[FINANCE_CURRENT] = 33.0f;
    // Both closed, so their occupancy stays as set: weighted by open minutes.
    a->satisfaction = 40.0f;
    b->satisfaction = 80.0f;
    a->history.seat_occupancy[FINANCE_CURRENT] = 0.5f;
    a->month_open_minutes = 30;
    b->history.seat_occupancy[FINANCE_CURRENT] = 1.0f;
    b->month_open_minutes = 10;
    firm_array.process();
    const Franchise* fr = franchise_array.get(franchise);
    EXPECT_FLOAT_EQ(val(company->history.satisfaction[FINANCE_CURRENT]), 60.0f);
    EXPECT_FLOAT_EQ(val(fr->history.satisfaction[FINANCE_CURRENT]), 60.0f);
    // (15 + 10) / 40 = 0.625, where a plain mean would give 0.75.
    const float occupancy = (0.5f * 30 + 1.0f * 10) / 40;
    EXPECT_FLOAT_EQ(val(company->history.seat_occupancy[FINANCE_CURRENT]), occupancy);
    EXPECT_FLOAT_EQ(val(fr->history.seat_occupancy[FINANCE_CURRENT]), occupancy);
    EXPECT_FLOAT_EQ(val(computer->history.satisfaction[FINANCE_CURRENT]), 33.0f) << "a computer company keeps its own";
    // One firm's own step gives the same figures.
    b->satisfaction = 20.0f;
    // (40 + 20) / 2 = 30, with a's figure unchanged.
    b->process();
    EXPECT_FLOAT_EQ(val(company->history.satisfaction[FINANCE_CURRENT]), 30.0f);
}

}  // namespace
