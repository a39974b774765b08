#include "game/city/world_hooks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/game/business/firm_fixture.h"
#include "tests/support/hook_tables.h"

namespace {

// The city calls its world hooks without asking whether one is there: a
// hook added to the table but left out of the world floor's answers would
// be a null call the first time a walker or a map reached it.
TEST(WorldHooksTest, EveryHookIsFilledIn) { expect_every_hook_filled(world_hooks, "world"); }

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

class WorldHooksFirmTest : public FirmFixture {};

// A restaurant's building keeps its night lights on only while the
// restaurant is open or serving its last customers.
TEST_F(WorldHooksFirmTest, ARestaurantIsLitWhileOpenOrServingItsLastCustomers) {
    Firm* f = add_firm(kPlayer);
    ASSERT_NE(f, nullptr);
    const struct {
        FirmOpenState state;
        bool lit;
    } cases[] = {{FIRM_OPEN, true}, {FIRM_LAST_CUSTOMERS, true}, {FIRM_CLOSING, false}, {FIRM_CLOSED, false}};
    for (const auto& c : cases) {
        f->open_state = c.state;
        EXPECT_EQ(world_hooks.firm_lit(*f), c.lit) << c.state;
    }
}

}  // namespace
