// Walker emitters: their storage, the residents' shares and the text the
// city view shows.
#include "game/city/walker_emitter.h"

#include <gtest/gtest.h>

#include "tests/game/city/city_fixture.h"

namespace {

// Checks walker emitters against cities built by the fixture: how the array hands them out by id,
// how a city's own list follows, how the population is split by weight, and the label text. A city
// is added first in each test, because an emitter is created for a city id and its share comes out
// of that city's population. The emitters are then fetched by id and changed directly, so later
// checks rest on the state that earlier lines left.
class WalkerEmitterTest : public CityFixture {};

TEST_F(WalkerEmitterTest, AddRemoveAndDeinitKeepTheCitysList) {
    const i32 city_id = add_test_city(4, 4);
    City* c = city(city_id);
    const i32 a = walker_emitter_array.add(city_id, 10, 20);
    const i32 b = walker_emitter_array.add(city_id, 30, 40);
    const WalkerEmitter* e = walker_emitter_array.get(a);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->emitter_id, a);
    EXPECT_EQ(e->city_id, city_id);
    EXPECT_EQ(e->x, 10.f);
    EXPECT_EQ(e->y, 20.f);
    EXPECT_EQ(e->emitter_type, WalkerEmitter::RESIDENTIAL);
    EXPECT_EQ(e->capacity_weight, 100);
    EXPECT_EQ(e->waiting.count, 0);
    EXPECT_EQ(c->list_count(City::WALKER_EMITTERS), 2);

    const i32 visitor = 7;
    // The id goes to b, the emitter that stays, so deinit runs at the end with a waiting list that
    // is not empty.
    walker_emitter_array.get(b)->waiting.append(&visitor);
    walker_emitter_array.remove(a);
    EXPECT_EQ(walker_emitter_array.get(a), nullptr);
    EXPECT_EQ(c->list_count(City::WALKER_EMITTERS), 1);
    // List positions count from 1, so the remaining emitter is found at position 1.
    EXPECT_EQ(c->list_id(City::WALKER_EMITTERS, 1), b);
    for (const i32 id : {0, -1, 3, 100}) EXPECT_EQ(walker_emitter_array.get(id), nullptr) << id;
    walker_emitter_array.deinit();
    EXPECT_EQ(walker_emitter_array.count(), 0);
}

TEST_F(WalkerEmitterTest, PopulationShareFollowsTheWeights) {
    const i32 city_id = add_test_city(4, 4);
    city(city_id)->population = 1000;
    const i32 a = walker_emitter_array.add(city_id, 0, 0);
    const i32 b = walker_emitter_array.add(city_id, 0, 0);
    const i32 none = walker_emitter_array.add(city_id, 0, 0);
    walker_emitter_array.get(b)->capacity_weight = 300;
    walker_emitter_array.get(none)->capacity_weight = 0;
    // The weights are 100 by default, 300 and 0, in total 400: a gets 1000 x 100 / 400 = 250 and b
    // gets 1000 x 300 / 400 = 750.
    EXPECT_EQ(walker_emitter_array.get(a)->population_share(), 250);
    EXPECT_EQ(walker_emitter_array.get(b)->population_share(), 750);
    EXPECT_EQ(walker_emitter_array.get(none)->population_share(), 0);
    // Every weight 0: no share, never a division by 0.
    walker_emitter_array.get(a)->capacity_weight = 0;
    walker_emitter_array.get(b)->capacity_weight = 0;
    EXPECT_EQ(walker_emitter_array.get(a)->population_share(), 0);
}

TEST_F(WalkerEmitterTest, InfoTextNamesWeightAndType) {
    const i32 city_id = add_test_city(4, 4);
    WalkerEmitter* e = walker_emitter_array.get(walker_emitter_array.add(city_id, 0, 0));
    char text[WalkerEmitter::kInfoTextSize];
    e->capacity_weight = 250;
    e->emitter_type = WalkerEmitter::TOURIST;
    e->info_text(text, i32(sizeof text));
    // The whole string is compared, so the spaces before the line breaks are part of the expected
    // text.
    EXPECT_STREQ(text, "Walker Emitter \n people capacity weight: 250 \nEmitter Type: Tourist");
    e->emitter_type = WalkerEmitter::COMMERCIAL;
    e->info_text(text, i32(sizeof text));
    EXPECT_STREQ(text, "Walker Emitter \n people capacity weight: 250 \nEmitter Type: Commercial");
    // Without a city map there is no node to start from.
    EXPECT_EQ(e->path_node(), nullptr);
}

}  // namespace
