#include "game/city/world_hooks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Hook = void (*)();

// The city calls its world hooks without asking whether one is there: a
// hook added to the table but left out of the world floor's answers would
// be a null call the first time a walker or a map reached it.
TEST(WorldHooksTest, EveryHookIsFilledIn) {
    static_assert(sizeof(WorldHooks) % sizeof(Hook) == 0, "a hook table holds function pointers only");
    constexpr size_t kCount = sizeof(WorldHooks) / sizeof(Hook);
    Hook slots[kCount];
    std::memcpy(slots, &world_hooks, sizeof slots);
    for (size_t i = 0; i < kCount; ++i) EXPECT_NE(slots[i], nullptr) << "world hook " << i << " is empty";
}

// Ids that name no lobby door and no place answer nothing, as the walkers
// and the curve and decor arrays expect of a door or place that went.
TEST(WorldHooksTest, IdsOfNothingAnswerNothing) {
    DoorSpot spot{1, 2, 3};
    for (const i32 id : {0, -1, 1 << 20}) {
        EXPECT_FALSE(world_hooks.door_spot(id, &spot)) << id;
        EXPECT_EQ(world_hooks.door_walkers(id), nullptr) << id;
        EXPECT_EQ(world_hooks.place_curves(id), nullptr) << id;
        EXPECT_EQ(world_hooks.place_decors(id), nullptr) << id;
    }
}

}  // namespace
