// A restaurant's customer intake from its city's pools and from the other
// player restaurants: losses to the pools by a poor rating, the draw by a
// good one, the demand limit, competition over the general and the type
// pools, and the customers going back when the firm goes.
#include <gtest/gtest.h>

#include "game/city/city.h"
#include "tests/game/business/firm_fixture.h"

namespace {

// Puts ratings and customer counts on firms by hand, runs one intake step and checks what moved
// between a firm's two counts and its city's pools. SetUp() fills pools 0 to 5 with 1000 each and
// pins the pull constants, so that a test can work out its figures. The single steps (lose, draw
// from the pools, draw from competitors) run whenever called, while customer_intake_step() also
// goes by the clock and the firm's last intake time. Firm and city are then read together, since
// what one gives up the other must hold.
class FirmIntakeTest : public FirmFixture {
protected:
    void SetUp() override {
        FirmFixture::SetUp();
        write_flr("O", {marked_storey(0, true)});
        c = city(city_id);
        for (i32 k = 0; k <= 5; ++k) c->set_customer_pool(k, 1000);
        // These follow the base SetUp(), which loads the firm constants from the tuning table and
        // would overwrite them.
        firm_constants.pulled_back = 20;
        firm_constants.pull_pools = 1;
        firm_constants.pull_competitors = 1;
        firm_constants.max_demand = 1000;
    }
    City* c = nullptr;
};

TEST_F(FirmIntakeTest, OnlyARatingBetweenTheEndsLosesCustomersToThePools) {
    Firm* f = add_firm(kPlayer);
    ASSERT_NE(f, nullptr);
    const i32 type_pool = f->type_pool_kind();
    struct Case {
        u8 rating;
        i32 general_after;
    } cases[] = {
        {0, 100},    // no rating: nothing to measure the loss by
        {100, 100},  // d = 0
        {50, 80},    // d = 1, share 0.1: 100 x 0.01 x 20
    };
    for (const Case& k : cases) {
        f->overall_rating = k.rating;
        f->general_pool_customers = 100;
        f->type_pool_customers = 0;
        c->set_customer_pool(0, 1000);
        // At rating 50 the firm loses 20 of its 100, so pool 0 ends at 1020; the type pool stays
        // at 1000 because the firm has no type customers to lose.
        f->lose_to_pool();
        EXPECT_EQ(val(f->general_pool_customers), k.general_after) << "rating " << i32(k.rating);
        EXPECT_EQ(c->get_customer_pool(0), 1000 + 100 - k.general_after);
        EXPECT_EQ(c->get_customer_pool(type_pool), 1000);
    }
}

TEST_F(FirmIntakeTest, AFirmAtItsDemandLimitDrawsNothingButStillLoses) {
    Firm* f = add_firm(kPlayer);
    f->overall_rating = 50;
    firm_constants.max_demand = 10;  // 10 x 2 x (3 - 1) x 1 storey = 40
    ASSERT_EQ(f->max_demand(), 40);
    f->general_pool_customers = 40;
    f->draw_from_pool();
    EXPECT_EQ(val(f->general_pool_customers), 40);
    EXPECT_EQ(c->get_customer_pool(0), 1000);
    f->lose_to_pool();
    EXPECT_LT(val(f->general_pool_customers), 40);

    f->general_pool_customers = 0;
    // The pull goes up from 1 to 100 to make the draw plain. The upper check is 1000 and not the
    // limit of 40: a draw that starts below the limit is not required to stop at it.
    firm_constants.pull_pools = 100;
    f->draw_from_pool();
    EXPECT_GT(val(f->general_pool_customers) + val(f->type_pool_customers), 0) << "below the limit it draws";
    EXPECT_LE(val(f->general_pool_customers) + val(f->type_pool_customers), 1000);
}

TEST_F(FirmIntakeTest, AComputerFirmNeitherDrawsNorLoses) {
    Firm* f = add_firm(kComputer);
    ASSERT_NE(f, nullptr);
    f->overall_rating = 50;
    f->general_pool_customers = 100;
    // One minute more than the interval, so that the unchanged figures come from the owner and not
    // from waiting.
    game_clock.minute = f->last_intake_time + firm_constants.intake_interval + 1;
    f->customer_intake_step();
    EXPECT_EQ(val(f->general_pool_customers), 100);
    EXPECT_EQ(c->get_customer_pool(0), 1000);
    occupier_array.remove(f->id);
    EXPECT_EQ(c->get_customer_pool(0), 1000) << "nor gives back";
}

TEST_F(FirmIntakeTest, TheIntakeWaitsItsIntervalAndRecordsTheMarketShare) {
    Firm* f = add_firm(kPlayer);
    f->overall_rating = 80;
    f->last_intake_time = game_clock.minute;
    f->customer_intake_step();
    EXPECT_EQ(val(f->general_pool_customers) + val(f->type_pool_customers), 0) << "too soon";
    // Exactly one interval after the last intake is enough; the wait ends at the interval, not
    // after it.
    game_clock.minute += firm_constants.intake_interval;
    f->customer_intake_step();
    const i32 drawn = f->general_pool_customers + f->type_pool_customers;
    EXPECT_GT(drawn, 0);
    EXPECT_FLOAT_EQ(val(f->market_share_history[FINANCE_CURRENT]), float(drawn) / float(c->get_base_customers()));
    EXPECT_EQ(f->get_customer_capacity(), drawn + f->base_demand());
}

TEST_F(FirmIntakeTest, RemovingAFirmGivesItsCustomersBack) {
    Firm* f = add_firm(kPlayer);
    f->general_pool_customers = 30;
    f->type_pool_customers = 12;
    // Asked before the removal, since the firm must not be read afterwards.
    const i32 type_pool = f->type_pool_kind();
    occupier_array.remove(f->id);
    EXPECT_EQ(c->get_customer_pool(0), 1030);
    EXPECT_EQ(c->get_customer_pool(type_pool), 1012);
}

TEST_F(FirmIntakeTest, FirmsOfOtherTypesContestOnlyTheGeneralPool) {
    Firm* a = add_firm(kPlayer, 1, 1, 1024);
    Firm* b = add_firm(kPlayer, 1, 1, 2048);
    ASSERT_TRUE(a && b);
    b->firm_type = 1;
    a->overall_rating = 90;
    b->overall_rating = 30;
    // All customers start with the weaker firm, so what a gains must come from b, and the two
    // general counts must still add up to 500.
    b->general_pool_customers = b->type_pool_customers = 500;
    a->draw_from_competitors();
    EXPECT_GT(val(a->general_pool_customers), 0);
    EXPECT_EQ(val(a->general_pool_customers) + val(b->general_pool_customers), 500);
    EXPECT_EQ(val(a->type_pool_customers), 0);
    EXPECT_EQ(val(b->type_pool_customers), 500);

    b->firm_type = a->firm_type;
    a->draw_from_competitors();
    EXPECT_GT(val(a->type_pool_customers), 0) << "one type contests its pool too";
    b->draw_from_competitors();
    EXPECT_GT(val(a->type_pool_customers), 0) << "the weaker firm takes nothing back";
}

}  // namespace
