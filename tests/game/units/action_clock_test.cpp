// A person's doings are timed on the game-time clock their clips play on: a
// clip, the greeted guest's wait and the loiter wait each last their game
// milliseconds at every speed (so a faster game ends them in fewer real
// milliseconds), stand still while the game is paused, and a walk's clip
// waits while the walker turns on the spot.
#include <gtest/gtest.h>

#include "tests/game/units/unit_fixture.h"

namespace {

// Actions of the service orders: the receptionist's greeting (a clip) and
// the greeted guest's wait (milliseconds from its wait stamp).
constexpr i32 kGreeting = 223, kGreetedWait = 224;
constexpr i16 kGreetedWaitMs = 600;
constexpr i32 kLoiterWaitMs = 800;
// Ticks of one real millisecond measure an end to the millisecond.
constexpr u32 kFineTickMs = 1;

enum class Timed { Clip, GreetedWait, Loiter };

class ActionClockTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        floor = plain_floor(30, 30);
        unit = place(UNIT_CUSTOMER, floor, 12, 12);
        sys.game_time_ms = 100000;
    }

    void start(Timed what) {
        // The loiter ends by walking off; each case starts from standing.
        unit->clear_path();
        unit->clear_destinations();
        switch (what) {
        case Timed::Clip: unit->set_action(UnitAction::set(kGreeting, 0, 0, 0), 0); break;
        case Timed::GreetedWait:
            unit->order = UnitOrder::set(ORDER_GREETED, 0, 12, 12, kGreetedWaitMs);
            unit->wait_stamp = float(Unit::action_clock());
            unit->set_action(UnitAction::set(kGreetedWait, 0, 0, 0), 0);
            break;
        case Timed::Loiter: unit->set_action(UnitAction::set(ACTION_STOP, 0, 0, 0), kLoiterWaitMs); break;
        }
    }

    // Real milliseconds of ticks until the action's step says it is over;
    // -1 when it is not over within `limit` of them.
    i32 real_ms_to_end(i32 limit) {
        sys.elapsed_ms = kFineTickMs;
        for (i32 ms = 1; ms <= limit; ++ms) {
            advance_tick_clocks(kFineTickMs);
            if (unit->step_action() != 0) return ms;
        }
        return -1;
    }

    Floor* floor = nullptr;
    Unit* unit = nullptr;
};

TEST_F(ActionClockTest, EachTimedActionLastsItsGameMillisecondsAtEverySpeed) {
    struct Case {
        Timed what;
        u32 game_ms;
    };
    const Case kinds[] = {
        {Timed::Clip, Unit::kDefaultClipMs}, {Timed::GreetedWait, kGreetedWaitMs}, {Timed::Loiter, kLoiterWaitMs}};
    for (const Case& c : kinds) {
        for (i16 speed : {1, 2, 4, 12}) {
            sys.speed = speed;
            start(c.what);
            const i32 expected = i32((c.game_ms + u32(speed) - 1) / u32(speed));
            EXPECT_EQ(real_ms_to_end(2000), expected) << int(c.what) << " at speed " << speed;
        }
        sys.speed = 0;
        start(c.what);
        EXPECT_EQ(real_ms_to_end(5000), -1) << int(c.what) << " goes on while the game is paused";
    }
}

TEST_F(ActionClockTest, TheWalkClipStandsWhileTheWalkerTurnsOnTheSpot) {
    // Facing west, sent east: the first ticks turn it round before a step.
    unit->facing.set_direction(6);
    ASSERT_EQ(unit->issue_order(UnitOrder::set(ORDER_MOVE, 0, 20, 12, 0)), ORDER_TAKEN);
    const ByteAngle before = unit->facing;
    const float x = unit->pos_x;
    i32 turning = 0;
    while (unit->pos_x == x && turning < 20) {
        const u32 age = Unit::action_clock() - unit->action_start;
        tick(unit);
        if (unit->pos_x != x) break;
        ++turning;
        EXPECT_EQ(Unit::action_clock() - unit->action_start, age) << "tick " << turning;
    }
    EXPECT_GT(turning, 0);
    EXPECT_NE(unit->facing.get(), before.get());
    EXPECT_LT(turning, 20) << "the walker set off once turned";

    // A step of a catch-up pass stands for its share of the tick's walk.
    sys.speed = 4;
    const float whole = unit->walk_speed();
    unit_array.movement_step = whole;
    EXPECT_EQ(unit->step_game_ms(whole / 4), kTickMs);
    EXPECT_EQ(unit->step_game_ms(whole), kTickMs * 4);
    unit_array.movement_step = 0;
    EXPECT_EQ(unit->step_game_ms(whole / 4), kTickMs * 4) << "outside a pass a step takes the tick";
}

}  // namespace
