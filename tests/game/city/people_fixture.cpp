/*
 * Builds the small world that the people tests run in and takes it down again. SetUp loads the
 * keys, fixes the speed and clock, and lays a ring of four linked path nodes in the city's one
 * added sector; the helpers then change a key, look up a link or move time on. Speed, clock and
 * the people arrays are shared globals, so TearDown empties or restores them before the city
 * itself goes.
 */
#include "tests/game/city/people_fixture.h"

#include <string>

#include "game/city/city_array.h"
#include "engine/base/mem.h"
#include "game/res/game_play.h"

namespace {

constexpr char kPeopleKeys[] =
    "{GVISITOR}\n[will/go]50\n[single/a]60\n[2fri/a]50\n[2fri/s]20\n[script]0\n[script/f]1\n"
    "[GVISINT]10\n[GVISINTR]1\n"
    "{GENERATE}\n[GVISMOD]0.1\n"
    "[C0000]0\n[C0100]0\n[C0200]0\n[C0300]0\n[C0400]0\n[C0500]0\n[C0600]5\n[C0700]10\n[C0800]20\n"
    "[C0900]20\n[C1000]20\n[C1100]30\n[C1200]30\n[C1300]30\n[C1400]20\n[C1500]20\n[C1600]20\n"
    "[C1700]20\n[C1800]10\n[C1900]10\n[C2000]5\n[C2100]5\n[C2200]0\n[C2300]0\n"
    "{GENECAFE}\n[C0000]1\n"
    "{WALKER}\n[speed]40-60\n[speedR]6\n[POPRATIO]0.2\n"
    "{UNIT}\n[QERAND1]20\n[QERAND2]10\n";

}  // namespace

// Starts from the full key text each time, so changes do not add up: a second call undoes the
// first. The first match is replaced, hence "{GENECAFE}\n[C0000]1" with its group name for a key
// that occurs in two groups. A text that is not found changes nothing and gives no warning.
void PeopleFixture::set_key(const std::string& from, const std::string& to) {
    std::string text = std::string(kCityGamePlayKeys) + kPeopleKeys + "~";
    if (const size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
    game_play_res.free();
    game_play_res.parse_text(text.c_str(), i32(text.size()));
}

void PeopleFixture::SetUp() {
    CityFixture::SetUp();
    // Empty texts match at position 0 and replace nothing, which loads the keys unchanged.
    set_key("", "");
    saved_speed = sys.speed;
    saved_game_time = sys.game_time_ms;
    sys.speed = 1;
    sys.game_time_ms = 100000;
    city_id = add_test_city(4, 4);
    test_city = city(city_id);
    CityMap* map = test_city->city_map;
    sector = map->sector(map->add_sectors(1));
    sector->box = {{0, 0, -1000}, {1024, 1024, 1000}};
    sector->path_graph = mem_new<PathNodes>();
    sector->path_graph->init();
    if (!test_city->road_network) test_city->road_network = mem_new<RoadNetwork>();
    // The road piece comes before the nodes because each of them is given its number.
    const i32 road = test_city->road_network->add(city_id);
    PathNodes* g = sector->path_graph;
    const float xs[4] = {kRingX, kRingX + kRingSide, kRingX + kRingSide, kRingX};
    const float ys[4] = {kRingY, kRingY, kRingY + kRingSide, kRingY + kRingSide};
    for (i32 i = 0; i < 4; ++i) ring.push_back(g->add_lane_point({xs[i], ys[i], 0}, kSpawnWalker, i16(road)));
    for (i32 i = 0; i < 4; ++i) {
        PathNode* a = ring[size_t(i)];
        // The remainder closes the ring: corner 3 is joined to corner 0.
        PathNode* b = ring[size_t((i + 1) % 4)];
        g->connect(a, b, g->get_link(g->add_link(a, b)));
        g->connect(b, a, g->get_link(g->add_link(b, a)));
    }
}

// Links join neighbouring corners only, so 0 to 1 and 3 to 0 have one, while 0 to 2 lies across
// the ring.
PathLink* PeopleFixture::ring_link(i32 from, i32 to) const { return corner(from)->find_link_to(corner(to)); }

void PeopleFixture::step_walkers(u32 ms) {
    sys.game_time_ms += ms;
    walker_array.process();
}

void PeopleFixture::TearDown() {
    walker_array.deinit();
    visitor_array.deinit();
    walker_emitter_array.deinit();
    // Puts the run markers back to -1, so that the next test does not inherit the times of this
    // one.
    visitor_array.last_departure = visitor_array.last_firm_run = -1;
    sys.speed = saved_speed;
    sys.game_time_ms = saved_game_time;
    CityFixture::TearDown();
}
