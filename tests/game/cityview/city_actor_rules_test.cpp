#include "game/cityview/city_actor_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CityActorRules, MovingActorsBeyondTwentyAreSpreadOverFrames) {
    // 19 cars: every car every frame.
    for (u32 frame = 0; frame < 3; ++frame)
        for (i32 k = 1; k <= 19; ++k) EXPECT_TRUE(moving_actor_due(k, 19, frame, false));
    // 45 cars: N = 2, each car every second frame, half of them each frame.
    for (u32 frame = 0; frame < 4; ++frame) {
        i32 due = 0;
        for (i32 k = 1; k <= 45; ++k) {
            const bool now = moving_actor_due(k, 45, frame, false);
            EXPECT_NE(now, moving_actor_due(k, 45, frame + 1, false)) << k;
            due += now;
        }
        EXPECT_NEAR(due, 22, 1);
    }
    // An actor that asks for it is updated every frame whatever the count.
    EXPECT_TRUE(moving_actor_due(1, 45, 0, true));
    EXPECT_FALSE(moving_actor_due(1, 45, 0, false));
}

TEST(CityActorRules, WindowsSwitchByTheHourAndTheirDelay) {
    struct Case {
        float hour;
        i16 delay;
        WindowChange change;
    } cases[] = {
        {12.0f, 300, WindowChange::keep},                    // 12 - 7 = 5 is not more than 5
        {12.0f + 1 / 60.0f, 300, WindowChange::lights_off},  // 12:01
        {7.5f, 20, WindowChange::lights_off},
        {7.5f, 40, WindowChange::keep},
        {15.0f, 0, WindowChange::keep},  // afternoon: nothing changes
        {18.5f, 20, WindowChange::lights_on},
        {18.5f, 40, WindowChange::keep},
        {3.0f, 600, WindowChange::lights_on},  // after midnight every part is lit
        {3.0f, -1, WindowChange::keep},        // a part without a delay never switches
        {9.0f, -1, WindowChange::keep},
    };
    for (const Case& c : cases)
        EXPECT_EQ(night_window_change(c.hour, c.delay), c.change) << c.hour << " with delay " << c.delay;
}

TEST(CityActorRules, TreesCastNoShadowOfTheSecondKind) {
    EXPECT_EQ(decor_second_shadow_level("PALM_TREE_2"), 0);
    EXPECT_EQ(decor_second_shadow_level("smallTree"), 0);
    EXPECT_EQ(decor_second_shadow_level("BENCH"), kActorShadowLevel);
    // Only the first 64 characters count.
    const std::string late = std::string(64, 'X') + "TREE";
    EXPECT_EQ(decor_second_shadow_level(late.c_str()), kActorShadowLevel);
}

}  // namespace
