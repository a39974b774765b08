#pragma once
// A test city with people: the game-play keys of visitors and walkers, a
// map sector whose path graph is a square ring of pavement nodes (200 units
// a side, links both ways) on one road piece, and helpers that make
// visitors, emitters and walkers on it. The people arrays are emptied after
// each test.
#include <string>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "engine/nav/path_nodes.h"
#include "game/city/city_map.h"
#include "game/city/visitor.h"
#include "game/city/walker.h"
#include "game/city/walker_array.h"
#include "game/city/walker_emitter.h"
#include "game/roads/road_network.h"
#include "tests/game/city/city_fixture.h"

class PeopleFixture : public CityFixture {
protected:
    static constexpr float kRingSide = 200;
    static constexpr float kRingX = 300, kRingY = 300;

    void SetUp() override;
    void TearDown() override;
    // The game-play table of the people's keys, with one text of them
    // replaced by another.
    void set_key(const std::string& from, const std::string& to);
    // The ring's corner nodes, counter-clockwise from (kRingX, kRingY).
    PathNode* corner(i32 i) const { return ring[size_t(i)]; }
    PathLink* ring_link(i32 from, i32 to) const;
    // Runs the walker step with the game clock `ms` later.
    void step_walkers(u32 ms);

    i32 city_id = 0;
    City* test_city = nullptr;
    CityMapSector* sector = nullptr;
    std::vector<PathNode*> ring;
    i16 saved_speed = 0;
    u32 saved_game_time = 0;
};
