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

}  // namespace

TEST(MonthlyHistoryRoll, LevelsCarryAndFlowsStartAtZeroUnlessCarried) {
    for (const bool carry_flows : {false, true}) {
        MonthlyHistory h{};
        i32 k = 0;
#define MONTHLY_ROLL_CASE(field, level) seed_months(h.field, k++);
#define MONTHLY_ROLL_FIELDS(X)                                                                                        \
    X(overall_rating, true)                                                                                           \
    X(food_rating, true) X(service_rating, true) X(environment_rating, true) X(price_rating, true)                    \
        X(complaint_level, true) X(satisfaction, true) X(attraction, true) X(dining_seats, true) X(staff_count, true) \
            X(asset, true) X(customers_served, false) X(dishes_ordered, false) X(beverages_ordered, false)            \
                X(average_bill, false) X(seat_occupancy, false) X(customers_per_seat, false) X(fulfilment, false)     \
                    X(margin, false) X(hourly_profit, false)
        MONTHLY_ROLL_FIELDS(MONTHLY_ROLL_CASE)
        h.roll(carry_flows);
        k = 0;
#define MONTHLY_ROLL_CHECK(field, level) expect_rolled(h.field, k++, (level) || carry_flows, #field);
        MONTHLY_ROLL_FIELDS(MONTHLY_ROLL_CHECK)
#undef MONTHLY_ROLL_CHECK
#undef MONTHLY_ROLL_CASE
#undef MONTHLY_ROLL_FIELDS
    }
}
