// The city's demand estimates over its restaurants: a firm's weight is its
// overall rating when its attraction is full and nothing otherwise, and the
// base customers (25000 in the test city) are shared by those weights.
#include <gtest/gtest.h>

#include "game/city/city.h"
#include "tests/game/business/firm_fixture.h"

namespace {

class CityDemandTest : public FirmFixture {};

TEST_F(CityDemandTest, WeightsShareTheBaseCustomersAmongFirmsOfACuisine) {
    write_flr("O", {marked_storey(0, true)});
    Firm* a = add_firm(kPlayer, 1, 1, 1024);
    Firm* b = add_firm(kPlayer, 1, 1, 2048);
    ASSERT_TRUE(a && b);
    City* c = city(city_id);
    ASSERT_EQ(c->get_base_customers(), 25000);
    for (Firm* f : {a, b}) f->cuisine_class = 2, f->second_class = 5;
    a->overall_rating = 80;
    a->attraction = 100;
    b->overall_rating = 60;
    b->attraction = 99;  // counts for nothing
    // f = (80 + 0) / 2; 25000 / 2 x (100 + 40 - weight) / 100
    EXPECT_EQ(c->restaurant_demand(a->id), 7500);
    EXPECT_EQ(c->restaurant_demand(b->id), 17500);
    EXPECT_EQ(c->restaurant_demand(0), 0) << "no firm, no demand";
    // 25000 / 9 = 2777; the same cuisine averages like all firms: 2777.
    EXPECT_EQ(c->market_demand(5, 2), 2777);
    EXPECT_EQ(c->market_demand(1, 1), 2777 * 60 / 100) << "a cuisine nobody serves";
}

}  // namespace
