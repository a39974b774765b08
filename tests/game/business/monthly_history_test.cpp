// The month roll of the statistics firm, franchise and company share: every
// array moves one month back, the levels keep the running month's value and
// the flows start at 0 unless a computer owner carries them.
#include <gtest/gtest.h>

#include "game/business/group_base.h"

namespace {

// The running month holds 2 + k and the month before 1 + k for array k.
template <class T>
void seed_months(T (&months)[FINANCE_HISTORY_MONTHS], i32 k) {
    months[FINANCE_CURRENT - 1] = T(1 + k);
    months[FINANCE_CURRENT] = T(2 + k);
}

template <class T>
void expect_rolled(const T (&months)[FINANCE_HISTORY_MONTHS], i32 k, bool kept, const char* name) {
    EXPECT_EQ(float(months[FINANCE_CURRENT - 2]), float(1 + k)) << name;
    EXPECT_EQ(float(months[FINANCE_CURRENT - 1]), float(2 + k)) << name;
    EXPECT_EQ(float(months[FINANCE_CURRENT]), kept ? float(2 + k) : 0.0f) << name;
}

// Every field of the record with whether it is a level (kept into the new
// month) or a flow (started at 0).
template <class F>
void for_each_field(MonthlyHistory& h, F&& f) {
    f(h.overall_rating, true, "overall_rating");
    f(h.food_rating, true, "food_rating");
    f(h.service_rating, true, "service_rating");
    f(h.environment_rating, true, "environment_rating");
    f(h.price_rating, true, "price_rating");
    f(h.complaint_level, true, "complaint_level");
    f(h.satisfaction, true, "satisfaction");
    f(h.attraction, true, "attraction");
    f(h.dining_seats, true, "dining_seats");
    f(h.staff_count, true, "staff_count");
    f(h.asset, true, "asset");
    f(h.customers_served, false, "customers_served");
    f(h.dishes_ordered, false, "dishes_ordered");
    f(h.beverages_ordered, false, "beverages_ordered");
    f(h.average_bill, false, "average_bill");
    f(h.seat_occupancy, false, "seat_occupancy");
    f(h.customers_per_seat, false, "customers_per_seat");
    f(h.fulfilment, false, "fulfilment");
    f(h.margin, false, "margin");
    f(h.hourly_profit, false, "hourly_profit");
}

}  // namespace

TEST(MonthlyHistoryRoll, LevelsCarryAndFlowsStartAtZeroUnlessCarried) {
    for (const bool carry_flows : {false, true}) {
        MonthlyHistory h{};
        i32 k = 0;
        for_each_field(h, [&](auto& months, bool, const char*) { seed_months(months, k++); });
        h.roll(carry_flows);
        k = 0;
        for_each_field(h, [&](auto& months, bool level, const char* name) {
            expect_rolled(months, k++, level || carry_flows, name);
        });
    }
}
