#pragma once
// Units on the interior tests' floors: the virtual clock drives the action
// clips, each tick is 250 ms at game speed 1 with a walking speed of 64 world
// units a second (15 a step, the most a step may move), and every test ends
// with an empty unit array.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/state/game_clock.h"
#include "game/res/unit_constants.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "platform/clock.h"
#include "tests/game/interior/item_fixture.h"
#include "tests/game/interior/path_finder_ready.h"
#include "tests/support/tick_clocks.h"

class UnitTest : public ItemTablesTest {
protected:
    static constexpr u32 kTickMs = 250;
    static constexpr float kWalkSpeed = 64;

    PathFinderReady path_finder_ready;

    void SetUp() override {
        ItemTablesTest::SetUp();
        plat::use_virtual_clock(true);
        sys.elapsed_ms = kTickMs;
        sys.speed = 1;
        sys.game_mode = 3;
        unit_constants.walk_mult_city = kWalkSpeed;
        unit_constants.walk_mult_other = kWalkSpeed;
        game_clock.minute = 600;
        game_clock.day = 1000;
        misc.set_random_seed(11);
        unit_array.path_searches = 0;
    }

    void TearDown() override {
        unit_array.clear();
        plat::use_virtual_clock(false);
        sys.elapsed_ms = 0;
        sys.speed = 0;
        sys.game_mode = 0;
        ItemTablesTest::TearDown();
    }

    // A unit of the type on the floor at the cell, listed by the floor.
    static Unit* place(i16 type, Floor* floor, i16 x, i16 y) {
        const i16 id = unit_array.add_unit(type);
        Unit* unit = unit_array.get(id);
        UnitAppearance look{};
        unit->init(type, i16(floor->id), x, y, look, 0, 0, 0);
        floor->attach_unit(id, false);
        // A customer here only carries out the orders a test gives it: the
        // idle visit keeps it from starting one of its own.
        if (type == UNIT_CUSTOMER) unit->start_task(DEBUG_CUSTOMER_TASK_HAVE_MEAL, 0);
        return unit;
    }

    // A unit of a test class, stored in the array as the factory would.
    template <class T>
    static T* place_as(Floor* floor, i16 x, i16 y) {
        T* unit = mem_new<T>();
        Unit* base = unit;
        unit->id = u16(unit_array.units.add(&base));
        UnitAppearance look{};
        unit->init(UNIT_PLAYER, i16(floor->id), x, y, look, 0, 0, 0);
        floor->attach_unit(i16(unit->id), false);
        return unit;
    }

    // One tick of the unit.
    static void tick(Unit* unit) {
        advance_tick_clocks(kTickMs);
        unit->process();
    }

    // Ticks until `done` holds or `limit` ticks have run; the actions seen,
    // each once when it starts.
    template <class Done>
    static std::vector<i32> run(Unit* unit, i32 limit, Done done) {
        std::vector<i32> seen{unit->action.id};
        for (i32 i = 0; i < limit && !done(); ++i) {
            tick(unit);
            if (unit->action.id != seen.back()) seen.push_back(unit->action.id);
        }
        return seen;
    }
};
