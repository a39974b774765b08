#pragma once
// A small world for cars: one bare city in city_array with a road network
// of a few pieces, a map sector whose path graph the test lays out node by
// node, and the car array's tuning set by the test. Cars are put on links
// by hand, as the car array's start would leave them.
#include <gtest/gtest.h>

#include <new>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/nav/path_nodes.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_map.h"
#include "game/roads/car2.h"
#include "game/roads/car_array.h"
#include "game/roads/car_curve.h"
#include "game/roads/road2.h"
#include "game/roads/road_network.h"

class CarWorld : public testing::Test {
protected:
    static constexpr i32 kPieces = 4;

    void SetUp() override {
        tuning = CarTuning{};
        tuning.length = 40;
        tuning.width = 40;
        tuning.max_speed = 300;
        tuning.max_accel = 100;
        tuning.max_decel = -200;
        tuning.max_cent_accel = 200;
        tuning.start_speed = 100;
        tuning.wait_limit = 1000;
        tuning.standing_speed = 5;
        car_array.tuning = tuning;
        city = new (MEM_ALLOC(i32(sizeof(City)))) City();
        city->init();
        city->road_network = mem_new<RoadNetwork>();
        city_id = city_array.cities.add(&city);
        city->id = i16(city_id);
        city->road_network->set_city_id(city_id);
        sector.path_graph = mem_new<PathNodes>();
        sector.path_graph->init();
        city->road_network->graph = sector.path_graph;
        // The pieces are made first: the network's array moves as it grows.
        for (i32 i = 0; i < kPieces; ++i) city->road_network->add(city_id);
        saved_step = sys.tick_game_time_ms;
        saved_time = sys.game_time_ms;
        saved_tick = sys.last_tick_time;
        saved_speed = sys.speed;
        sys.tick_game_time_ms = 100;
        sys.game_time_ms = 10000;
        sys.speed = 1;
    }

    void TearDown() override {
        car_array.clear();
        city_array.deinit();
        sys.tick_game_time_ms = saved_step;
        sys.game_time_ms = saved_time;
        sys.last_tick_time = saved_tick;
        sys.speed = saved_speed;
    }

    PathNodes& graph() { return *sector.path_graph; }
    Road2* piece(i32 n) { return city->get_road(n); }

    // A node at (x, y) on piece `road` (and on `second` when given).
    PathNode* node(float x, float y, i16 road = 1, i16 second = 0) {
        PathNode* n = graph().get_node(graph().add_node());
        n->position = D3DVECTOR{x, y, 0};
        n->set_road_id(0, road);
        n->set_road_id(1, second);
        return n;
    }
    PathLink* link(PathNode* a, PathNode* b, u8 state = kPassOpen) {
        PathLink* l = graph().get_link(graph().add_link(a, b));
        l->pass_state = state;
        return l;
    }

    // A car standing `distance` along the link, listed on `road`, with the
    // next link chosen when given.
    Car2* car_on(PathLink* l, float distance, i16 road = 1, PathLink* next = nullptr) {
        Car2* car = car_array.get(car_array.add_car(l->node_a->position.x, l->node_a->position.y, 0, 1, piece(road)));
        car->sector = &sector;
        car->nodes[1] = l->node_a->id;
        car->nodes[2] = l->node_b->id;
        car->links[1] = l->id;
        car->curve->set_point(1, l->node_a->position);
        car->curve->set_point(2, l->node_b->position);
        if (next) {
            car->nodes[3] = next->node_b->id;
            car->links[2] = next->id;
            car->curve->set_point(3, next->node_b->position);
        }
        car->link_length = l->length;
        car->distance = distance;
        return car;
    }

    CarTuning tuning{};
    City* city = nullptr;
    i32 city_id = 0;
    CityMapSector sector;
    i32 saved_step = 0;
    u32 saved_time = 0;
    u32 saved_tick = 0;
    i16 saved_speed = 0;
};
