#include "game/business/people_hooks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/flow/game_run_hooks.h"
#include "game/res/table_hooks.h"
#include "game/state/lessons.h"
#include "game/state/rule_hooks.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/res/unit_types.h"
#include "tests/game/units/unit_fixture.h"
#include "tests/support/hook_tables.h"

namespace {

// The floors below call up through these tables without asking whether a
// hook is there: one added to a table but left out of the floor above's
// answers would be a null call the first time a firm ticked, a room was
// edited, a guest formed an opinion, a place was made, a game was loaded, a
// campaign ended or a script asked for a lesson. (The tables' hooks may
// be asked empty, but the game fills every one: an item left in a city
// sector's list would dangle.)
TEST(PeopleHooksTest, EveryHookIsFilledIn) {
    expect_every_hook_filled(people_hooks, "people");
    expect_every_hook_filled(rule_hooks, "rule");
    expect_every_hook_filled(table_hooks, "table");
    expect_every_hook_filled(game_run_hooks, "game run");
    expect_every_hook_filled(lesson_hooks, "lesson");
}

// An item frees the use slots whose unit went and keeps the others: a live
// unit, one marked removed (still in the array, on its way out), ids no unit
// stands under (the empty slot, one never given, one past the array).
using PeopleHooksUnitTest = UnitTest;

TEST_F(PeopleHooksUnitTest, OnlyUnitsThatWentAreGone) {
    Floor* floor = plain_floor(10, 10);
    const i16 live = floor->add_unit(UNIT_CHEF, 1, 1, nullptr, 0, 0, 0);
    const i16 leaving = floor->add_unit(UNIT_CHEF, 5, 5, nullptr, 0, 0, 0);
    ASSERT_NE(unit_array.get(live), nullptr);
    ASSERT_NE(unit_array.get(leaving), nullptr);
    unit_array.get(leaving)->flags |= Unit::FLAG_REMOVED;
    const struct {
        i32 id;
        bool gone;
    } cases[] = {{live, false}, {leaving, true}, {0, true}, {-1, true}, {1 << 14, true}};
    for (const auto& c : cases) EXPECT_EQ(people_hooks.unit_gone(c.id), c.gone) << c.id;
}

}  // namespace
