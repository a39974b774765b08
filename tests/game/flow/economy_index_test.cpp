// The economy index's monthly random walk: pulled back into its band, two
// draws from the shared generator every month, and a band of width 0.
#include "game/state/economy_index.h"

#include <gtest/gtest.h>

#include "engine/base/misc.h"
#include "tests/game/flow/flow_fixture.h"

namespace {

using EconomyIndexTest = SampleTuningTest;

TEST_F(EconomyIndexTest, InitSetsTheDefaultRateOfTheTable) {
    EconomyIndex index;
    index.init();
    EXPECT_FLOAT_EQ(index.rate, 6.5f);
    EXPECT_FLOAT_EQ(index.max_deviation, 3.0f);
}

// Entering the city reads the limits but keeps a rate the months or a
// loaded game set (a load enters the city after reading the rate); only a
// rate never set takes the default. init, for a new world, always does.
TEST_F(EconomyIndexTest, EnteringTheCityKeepsASetRate) {
    struct Case {
        float before;
        float after_entering;
    };
    for (const Case c : {Case{6.9f, 6.9f}, Case{3.5f, 3.5f}, Case{0.0f, 6.5f}}) {
        EconomyIndex index;
        index.rate = c.before;
        index.enter_city();
        EXPECT_FLOAT_EQ(index.rate, c.after_entering) << "rate " << c.before;
        EXPECT_FLOAT_EQ(index.default_rate, 6.5f);
        EXPECT_FLOAT_EQ(index.max_deviation, 3.0f);
        index.init();
        EXPECT_FLOAT_EQ(index.rate, 6.5f) << "rate " << c.before;
    }
}

TEST_F(EconomyIndexTest, AtTheBandsEdgesTheRateOnlyTurnsBack) {
    EconomyIndex index;
    index.init();
    const i32 saved = misc.get_random_seed();
    bool saw_top_hold = false, saw_bottom_hold = false;
    for (i32 seed = 1; seed <= 400; ++seed) {
        for (const float edge : {9.5f, 3.5f}) {
            misc.set_random_seed(seed);
            Misc reference;
            reference.set_random_seed(seed);
            const i32 a = reference.random(101);
            const float step = float(reference.random(10) + 1) / 10.0f;
            index.rate = edge;
            index.next_month();
            // Both draws are taken, in order, whether the rate moves or not.
            ASSERT_EQ(misc.get_random_seed(), reference.get_random_seed()) << "seed " << seed;
            if (edge > 6.5f) {
                // p is 100: a draw of 100 holds the rate, any other lowers it.
                ASSERT_NEAR(index.rate, a == 100 ? edge : edge - step, 1e-5f) << "seed " << seed;
                saw_top_hold |= a == 100;
            } else {
                ASSERT_NEAR(index.rate, a == 0 ? edge : edge + step, 1e-5f) << "seed " << seed;
                saw_bottom_hold |= a == 0;
            }
        }
    }
    EXPECT_TRUE(saw_top_hold && saw_bottom_hold) << "no seed drew an edge value; widen the range";
    misc.set_random_seed(saved);
}

TEST_F(EconomyIndexTest, ABandOfWidthZeroKeepsTheDefault) {
    EconomyIndex index;
    index.init();
    index.max_deviation = 0.0f;
    for (i32 month = 0; month < 20; ++month) index.next_month();
    EXPECT_FLOAT_EQ(index.rate, 6.5f);
}

}  // namespace
