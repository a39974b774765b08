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

TEST(CityActorRules, UpgradesStandOnTheirStoreyAndShowBelowTheShownFloor) {
    // One storey: a first-floor upgrade sits on the ground, a roof one
    // storey (160 units) up; taller buildings count ground, first, roof.
    struct Storey {
        i32 kind, storeys, storey;
    } storeys[] = {{STOREY_GROUND, 1, 1}, {STOREY_FIRST, 1, 1}, {STOREY_ROOF, 1, 2}, {STOREY_OTHER, 1, 1},
                   {STOREY_GROUND, 3, 1}, {STOREY_FIRST, 3, 2}, {STOREY_ROOF, 3, 3}, {STOREY_OTHER, 3, 1}};
    for (const Storey& c : storeys)
        EXPECT_EQ(upgrade_storey(c.kind, c.storeys), c.storey) << c.kind << " on " << c.storeys;

    struct Sight {
        UpgradeSight sight;
        i32 storey;
        bool shown;
    } sights[] = {
        // Outdoors every upgrade that is not floor-linked shows.
        {{false, false, false, 0, false}, 3, true},
        {{true, false, false, 0, true}, 1, false},
        // Another restaurant's floor hides nothing of this building.
        {{false, true, false, 2, false}, 3, true},
        // Inside this building: storeys below the floor stay, those above go,
        // the floor's own storey only with the walls on.
        {{false, true, true, 2, false}, 1, true},
        {{false, true, true, 2, false}, 3, false},
        {{false, true, true, 2, false}, 2, false},
        {{false, true, true, 2, true}, 2, true},
        // A floor-linked upgrade shows only on its floor, with the walls on.
        {{true, true, true, 2, true}, 2, true},
        {{true, true, true, 2, false}, 2, false},
        {{true, true, true, 1, true}, 2, false},
        {{true, true, false, 2, true}, 2, false},
    };
    for (const Sight& c : sights)
        EXPECT_EQ(upgrade_shown(c.sight, c.storey), c.shown)
            << "linked " << c.sight.floor_linked << " shown " << c.sight.floor_shown << " same "
            << c.sight.same_building << " floor " << c.sight.floor_number << " walls " << c.sight.walls_on << " storey "
            << c.storey;
}

}  // namespace
