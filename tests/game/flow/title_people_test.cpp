// The people of the title city on the whole sample data set: a new game
// gives every home emitter its share of the residents, the streets fill to
// the hour's pedestrian target within one group, and two runs from one seed
// end with the same people in the same places.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/sys.h"
#include "game/city/city.h"
#include "game/city/visitor.h"
#include "game/city/walker.h"
#include "game/city/walker_array.h"
#include "game/city/walker_emitter.h"
#include "game/state/game_clock.h"
#include "tests/game/flow/title_game_fixture.h"

namespace {

class TitlePeopleTest : public TitleGameTest {
protected:
    static constexpr i32 kNoon = 12 * 60;
    static constexpr u32 kTickMs = 100;

    // City steps of the shown city, the game clock a quarter minute on per step.
    void run_steps(i32 n) {
        for (i32 i = 0; i < n; ++i) {
            sys.game_time_ms += kTickMs;
            game_clock.minute += 0.25f;
            city_view.step();
        }
    }
    std::vector<float> street_state() const {
        std::vector<float> state;
        for (i32 id = 1; id <= walker_array.count(); ++id)
            if (const Walker* w = walker_array.get(id)) state.insert(state.end(), {w->position.x, w->position.y});
        return state;
    }
};

TEST_F(TitlePeopleTest, ResidentsWalkTheStreetsNearTheTarget) {
    City* city = city_view.current_city();
    ASSERT_NE(city, nullptr);
    ASSERT_GT(city->list_count(City::WALKER_EMITTERS), 0) << "the title map has emitters";
    i32 residents = 0;
    for (i32 n = 1; n <= city->list_count(City::WALKER_EMITTERS); ++n) {
        const WalkerEmitter* e = walker_emitter_array.get(city->list_id(City::WALKER_EMITTERS, n));
        const i32 share = e->emitter_type == WalkerEmitter::RESIDENTIAL ? e->population_share() : 0;
        EXPECT_EQ(e->waiting.count, share) << "emitter " << n;
        residents += share;
    }
    EXPECT_GT(residents, 0);
    EXPECT_EQ(city->list_count(City::VISITORS), residents);

    game_clock.minute = kNoon;
    run_steps(400);
    const i32 target = visitor_array.street_target(city->id, VisitorArray::hour_index(game_clock.minute));
    EXPECT_GE(target, 20);
    EXPECT_LE(target, 60);
    const i32 count = city->list_count(City::WALKERS);
    EXPECT_GE(count, target);
    EXPECT_LT(count, target + VisitorGroup::kMaxMembers) << "within one group of the target";
    EXPECT_EQ(
        count +
            [&] {
                i32 waiting = 0;
                for (i32 n = 1; n <= city->list_count(City::WALKER_EMITTERS); ++n)
                    waiting += walker_emitter_array.get(city->list_id(City::WALKER_EMITTERS, n))->waiting.count;
                return waiting;
            }(),
        residents)
        << "nobody is lost or made twice";

    // Two new games from one seed end alike. Both are made here, since the
    // fixture seeded before loading the tables, which may draw numbers too.
    const u32 start_time = sys.game_time_ms - 400 * kTickMs;
    auto seeded_run = [&] {
        game.clear_world();
        misc.set_random_seed(2024);
        game.new_game();
        sys.set_game_mode(GAME_MODE_CITY, true);
        sys.game_time_ms = start_time;
        game_clock.minute = kNoon;
        run_steps(400);
        return street_state();
    };
    const std::vector<float> first = seeded_run();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(seeded_run(), first);
}

}  // namespace
