// Cars: the curve they drive through their nodes, the speed control (free
// road, braking for an obstacle, standing too long), the obstacle checks
// (cars ahead, closed and closing lights, merging traffic, turns, the start
// check), choosing links and leaving them, the drawing hooks and the saved
// record with its damaged forms.
#include <gtest/gtest.h>

#include <utility>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/config.h"
#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/city/building.h"
#include "game/state/game_clock.h"
#include "game/roads/car_res.h"
#include "game/roads/traffic_light.h"
#include "tests/game/roads/car_world.h"
#include "tests/support/temp_dir.h"

namespace {

D3DVECTOR v3(float x, float y, float z = 0) { return D3DVECTOR{x, y, z}; }

void expect_vec(const D3DVECTOR& got, const D3DVECTOR& want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.z, want.z);
}

TEST(CarCurve, SegmentEndsAndMiddle) {
    CarCurve c;
    c.points[1] = v3(0, 0);
    c.points[2] = v3(10, 0);
    c.tangents[1] = c.tangents[2] = v3(10, 0);
    c.set[1] = c.set[2] = 1;
    struct Case {
        float t;
        D3DVECTOR position, tangent;
    } cases[] = {
        {0.5f, v3(5, 0), v3(10, 0)},
        {-0.2f, v3(0, 0), v3(10, 0)},  // exactly point 1
        {1.7f, v3(10, 0), v3(10, 0)},  // exactly point 2
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.t);
        D3DVECTOR p{}, t{};
        ASSERT_TRUE(c.hermite_segment(k.t, &p, &t));
        expect_vec(p, k.position);
        expect_vec(t, k.tangent);
    }
    // Without both ends nothing is given, and the outputs stay.
    c.set[2] = 0;
    D3DVECTOR p = v3(7, 7), t = v3(7, 7);
    for (float at : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f}) EXPECT_FALSE(c.hermite_segment(at, &p, &t));
    expect_vec(p, v3(7, 7));
}

TEST(CarCurve, TangentsFollowTheNeighboursAndShiftSlides) {
    CarCurve c;
    c.set_point(0, v3(0, 0));
    c.set_point(1, v3(10, 0));
    c.set_point(2, v3(20, 10));
    expect_vec(c.tangents[0], v3(5, 0));   // one-sided: (P1 - P0) / 2
    expect_vec(c.tangents[1], v3(10, 5));  // Catmull-Rom
    expect_vec(c.tangents[2], v3(5, 5));   // slot 3 absent: (P2 - P1) / 2
    CarCurve lone;
    lone.set_point(2, v3(4, 4));
    expect_vec(lone.tangents[2], v3(0, 0));

    c.set_point(3, v3(30, 10));
    c.shift();
    expect_vec(c.points[0], v3(10, 0));
    expect_vec(c.points[2], v3(30, 10));
    expect_vec(c.tangents[1], v3(10, 5));
    EXPECT_EQ(c.set[3], 0);
    expect_vec(c.points[3], v3(0, 0));
    expect_vec(c.tangents[3], v3(0, 0));
}

TEST(CarCurve, AShiftKeepsTheCurveWholeAtTheJoint) {
    // A car's window over five nodes: the end of one segment and the start
    // of the next, after the shift and the next node's entry, are the same
    // position with the same tangent, and the curve runs on from there
    // along it on both sides.
    CarCurve c;
    const D3DVECTOR nodes[] = {v3(0, 0), v3(100, 0), v3(180, 60), v3(200, 160)};
    for (i32 k = 0; k < 4; ++k) c.set_point(k, nodes[k]);
    D3DVECTOR end_p{}, end_t{}, before{}, unused{};
    ASSERT_TRUE(c.hermite_segment(1.0f, &end_p, &end_t));
    ASSERT_TRUE(c.hermite_segment(0.99f, &before, &unused));
    c.shift();
    c.set_point(3, v3(150, 250));
    D3DVECTOR start_p{}, start_t{}, after{};
    ASSERT_TRUE(c.hermite_segment(0.0f, &start_p, &start_t));
    ASSERT_TRUE(c.hermite_segment(0.01f, &after, &unused));
    expect_vec(start_p, end_p);
    expect_vec(start_t, end_t);
    for (const auto& [near, sign] : {std::pair{before, -1.0f}, std::pair{after, 1.0f}}) {
        EXPECT_NEAR(near.x - end_p.x, sign * 0.01f * end_t.x, 0.1f);
        EXPECT_NEAR(near.y - end_p.y, sign * 0.01f * end_t.y, 0.1f);
    }
}

TEST(CarCurve, SplineTangentBias) {
    // b = 0 halves the difference of the neighbours; b = 1 takes the incoming side.
    expect_vec(spline_tangent(v3(0, 0), v3(10, 0), v3(10, 10), 0), v3(5, 5));
    expect_vec(spline_tangent(v3(0, 0), v3(10, 0), v3(10, 10), 1), v3(10, 0));
}

class CarTest : public CarWorld {};

// ---- speed --------------------------------------------------------------------

TEST_F(CarTest, SpeedControl) {
    struct Case {
        const char* name;
        float v;
        i32 step_ms;
        bool obstacle;
        float o;  // the obstacle's distance less "minCDist"
        float d, v_after;
    } cases[] = {
        // v reaches 300 after 0.2 s: (300² - 280²) / 200 + 0.3 x 300.
        {"free road up to the top speed", 280, 500, false, 0, 148, 300},
        {"free road, still accelerating", 100, 100, false, 0, 10.5f, 110},
        {"at the top speed it coasts", 300, 100, false, 0, 30, 300},
        // brake = 25 >= 10: a = -500, d = (-25 + 100) x 0.1.
        {"an obstacle within the braking distance", 100, 100, true, 10, 7.5f, 50},
        // brake 25 < 30 <= coast + brake: d = 5 + (-10 + 100) x 0.1.
        {"an obstacle beyond the braking distance", 100, 100, true, 30, 14, 80},
        {"an obstacle farther than coasting and braking", 100, 100, true, 36, 10.5f, 110},
        {"an obstacle already reached", 100, 100, true, -5, -5, 0},
    };
    PathLink* l = link(node(0, 0), node(1000, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car_array.clear();
        sys.tick_game_time_ms = c.step_ms;
        Car2* car = car_on(l, 100);
        car->speed = c.v;
        // A car ahead whose rear lies o ahead of this car's front (both 40 long).
        if (c.obstacle) car_on(l, c.o + 100 + 20 + 20);
        EXPECT_NEAR(car->process_speed(), c.d, 1e-3f);
        EXPECT_NEAR(car->speed, c.v_after, 1e-3f);
    }
}

TEST_F(CarTest, StandingTooLongGivesUpAndAMoveResetsTheWait) {
    PathLink* l = link(node(0, 0), node(1000, 0));
    Car2* car = car_on(l, 100);
    Car2* ahead = car_on(l, 0);
    ahead->distance = 100 + 20 + 20;  // touching: no room to move
    car->speed = 0;
    sys.game_time_ms = 5000;
    car->process_speed();
    EXPECT_EQ(car->wait_start, 5000u);
    sys.game_time_ms = 6000;  // exactly "maxCWait" later: not yet
    car->process_speed();
    EXPECT_EQ(car->gave_up, 0);
    sys.game_time_ms = 6001;
    car->process_speed();
    EXPECT_EQ(car->gave_up, 1);

    // Room again: the car moves and is no longer waiting.
    ahead->distance = 800;
    float d = car->process_speed();
    ASSERT_GT(d, 0);
    car->advance(d);
    EXPECT_EQ(car->wait_start, 0u);
    EXPECT_GT(car->distance, 100);
}

// ---- obstacles ------------------------------------------------------------------

TEST_F(CarTest, CarsAheadOnTheLink) {
    PathLink* l = link(node(0, 0), node(1000, 0));
    Car2* c = car_on(l, 100);
    Car2* k = car_on(l, 160);
    CarHit hit = c->process_check_obstacles(500, 500, 0);
    EXPECT_EQ(hit.kind, CAR_AHEAD);
    EXPECT_FLOAT_EQ(hit.distance, 20);  // 140 - 100 - 20
    // A car level with C or behind it is not ahead.
    k->distance = 100;
    EXPECT_EQ(c->process_check_obstacles(500, 500, 0).kind, CAR_CLEAR);
    k->distance = 40;
    EXPECT_EQ(c->process_check_obstacles(500, 500, 0).kind, CAR_CLEAR);
    // A car on another link of the piece is not on this one.
    k->links[1] = 0;
    k->distance = 160;
    EXPECT_EQ(c->process_check_obstacles(500, 500, 0).kind, CAR_CLEAR);
}

// While the cars drive the array counts the cars of each current link and
// the look-ahead passes a link no other car drives on without walking its
// piece. Every change of a counted car's link moves its count: a car that
// drove on, one whose link was set, and one added and placed meanwhile are
// all still seen where they are; the asking car alone hides nobody.
TEST_F(CarTest, TheCountedCarsOfALinkFollowEveryChangeOfACarsLink) {
    PathNode* a = node(0, 0);
    PathNode* b = node(400, 0);
    PathNode* c = node(800, 0);
    PathNode* d = node(1200, 0);
    PathLink* ab = link(a, b);
    PathLink* bc = link(b, c);
    PathLink* cd = link(c, d);
    Car2* asking = car_on(ab, 100, 1, bc);  // 300 of its link left, rear -20
    Car2* mate = car_on(ab, 300, 1, bc);
    auto look = [&] { return asking->process_check_obstacles(1000, 500, 0); };
    auto expect_ahead = [&](float distance, const char* what) {
        const CarHit hit = look();
        EXPECT_EQ(hit.kind, CAR_AHEAD) << what;
        EXPECT_FLOAT_EQ(hit.distance, distance) << what;
    };
    car_array.start_counting_links();
    EXPECT_EQ(car_array.cars_counted_on(ab->id), 2);
    expect_ahead(160, "a car ahead on its own link");  // 300 - 20 - 100 - 20

    mate->shift();
    mate->distance = 50;
    EXPECT_EQ(car_array.cars_counted_on(ab->id), 1);
    expect_ahead(310, "driven on to the next link");  // 300 + 50 - 20 - 20

    mate->set_link(1, cd->id);
    EXPECT_EQ(car_array.cars_counted_on(bc->id), 0);
    expect_ahead(710, "its link set two ahead");  // 300 + 400 + 10

    const i32 id = car_array.add_car(400, 0, 0, 1, piece(1));
    car_array.get(id)->sector = &sector;
    car_array.place_car(id, piece(1), b);
    ASSERT_EQ(car_array.get(id)->links[1], bc->id);
    expect_ahead(260, "added and placed while counting");  // 300 + 0 - 20 - 20

    car_array.stop_counting_links();
    EXPECT_EQ(car_array.cars_counted_on(bc->id), -1);
    expect_ahead(260, "walked again");
}

TEST_F(CarTest, LightsAhead) {
    struct Case {
        const char* name;
        u8 own, next;
        float allowance;
        i32 kind;
    } cases[] = {
        {"closed link ahead", kPassOpen, kPassClosed, 0, CAR_STOP_LIGHT},
        {"closing, half the braking distance under 10", kPassOpen, kPassClosing, 5, CAR_STOP_LIGHT},
        {"closing, too late to stop comfortably", kPassOpen, kPassClosing, 20, CAR_CLEAR},
        {"already on a closed link", kPassClosed, kPassClosed, 0, CAR_CLEAR},
        {"already on a closing link", kPassClosing, kPassClosed, 0, CAR_CLEAR},
        {"open ahead", kPassOpen, kPassOpen, 0, CAR_CLEAR},
    };
    PathNode* a = node(0, 0);
    PathNode* e = node(100, 0);
    PathNode* f = node(300, 0);
    PathLink* l = link(a, e);
    PathLink* n = link(e, f);
    Car2* c = car_on(l, 70);  // 30 of its link left, rear -20
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        l->pass_state = k.own;
        n->pass_state = k.next;
        const CarHit hit = c->process_check_obstacles(500, 500, k.allowance);
        EXPECT_EQ(hit.kind, k.kind);
        if (k.kind == CAR_STOP_LIGHT) {
            EXPECT_FLOAT_EQ(hit.distance, 10);
        }
    }
    // A red light already behind the front of a car on an open link is passed.
    n->pass_state = kPassClosed;
    l->pass_state = kPassOpen;
    c->distance = 90;
    EXPECT_EQ(c->process_check_obstacles(500, 500, 0).kind, CAR_CLEAR);
}

TEST_F(CarTest, MergingTrafficKeepsAClearanceByTheAngle) {
    struct Case {
        const char* name;
        float from_x, from_y;  // where the merging link starts, E at (100, 0)
        float clearance;
    } cases[] = {
        {"right angle", 100, -100, 20},
        {"shallower angle", 100 - 70.710678f, -70.710678f, 20 / std::tan(0.3926991f)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        car_array.clear();
        graph().reset();
        PathNode* a = node(0, 0);
        PathNode* e = node(100, 0, 1, 2);
        PathNode* b = node(k.from_x, k.from_y, 2);
        PathLink* l = link(a, e);
        PathLink* n = link(b, e);
        link(e, node(300, 0));
        Car2* c = car_on(l, 0);                  // remaining 100, rear -20
        Car2* m = car_on(n, n->length - 50, 2);  // 50 to go, rear -20: 30
        CarHit hit = c->process_check_obstacles(500, 500, 0);
        EXPECT_EQ(hit.kind, CAR_MERGING);
        EXPECT_NEAR(hit.distance, 80 - k.clearance, 1e-3f);
        // A merging car farther off than C's front is to the node does not count.
        m->distance = 0;  // 100 + (-20) = 80, not below 80
        EXPECT_EQ(c->process_check_obstacles(500, 500, 0).kind, CAR_CLEAR);
    }
}

TEST_F(CarTest, TurnLimit) {
    PathNode* a = node(0, 0);
    PathNode* e = node(100, 0);
    PathNode* f = node(100, 100);
    PathNode* g = node(300, 0);
    PathLink* l = link(a, e);
    PathLink* right_angle = link(e, f);
    PathLink* straight = link(e, g);
    Car2* c = car_on(l, 0, 1, right_angle);
    // r = 100 / 2 / sin 90° = 50; the limit lies 200 x 50 / 400 = 25 past the node.
    CarHit hit = c->turn_limit(500);
    EXPECT_EQ(hit.kind, CAR_TURN);
    EXPECT_FLOAT_EQ(hit.distance, 125);
    EXPECT_EQ(c->turn_limit(0).kind, CAR_CLEAR);
    // Equal directions give no limit; a single turn beyond them does.
    c->links[2] = straight->id;
    link(g, node(300, 200));
    hit = c->turn_limit(500);
    EXPECT_EQ(hit.kind, CAR_TURN);
    EXPECT_FLOAT_EQ(hit.distance, 100 + 200 + 50);  // r = 200 / 2 = 100: 50 past g
    // Where the way forks further on, the search stops.
    link(g, node(300, -200));
    EXPECT_EQ(c->turn_limit(500).kind, CAR_CLEAR);
}

TEST_F(CarTest, StartCheck) {
    struct Case {
        float ahead_rear;  // K.distance - front(K)
        bool starts;
    } cases[] = {{25, false}, {35, true}, {30, false}};
    PathLink* l = link(node(0, 0), node(500, 0));
    car_array.tuning.min_gap = 10;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ahead_rear);
        car_array.clear();
        Car2* c = car_on(l, 0);
        car_on(l, k.ahead_rear + 20);
        EXPECT_EQ(c->can_start(), k.starts);  // 25 - 20 - 10 = -5; 35: 5
    }
    // Without a link no car starts.
    Car2* lost = car_on(l, 0);
    lost->links[1] = 0;
    EXPECT_FALSE(lost->can_start());
}

// ---- choosing links and driving ---------------------------------------------------

TEST_F(CarTest, OpenLinksFirstAClosedOneNowAndThen) {
    PathNode* a = node(0, 0);
    PathNode* b = node(100, 0);
    PathNode* open = node(200, 0);
    PathNode* closed = node(100, 100);
    link(a, b);
    link(b, open);
    link(b, closed, kPassClosed);
    Car2* car = car_on(graph().get_link(1), 0);
    misc.set_random_seed(7);
    i32 took_closed = 0;
    constexpr i32 kRuns = 3000;
    for (i32 i = 0; i < kRuns; ++i) {
        car->nodes[3] = 0;
        car->links[2] = 0;
        car->process_find_next_paths();
        ASSERT_TRUE(car->nodes[3] == open->id || car->nodes[3] == closed->id);
        took_closed += car->nodes[3] == closed->id ? 1 : 0;
    }
    EXPECT_NEAR(double(took_closed) / kRuns, 1.0 / 3, 0.03);
}

TEST_F(CarTest, DrivingAlongTheLinksKeepsTheCounts) {
    // Piece 1 from x 0 to 256, piece 2 beyond, along +x.
    PathNode* a = node(0, 0);
    PathNode* b = node(256, 0, 1, 2);
    PathNode* c = node(512, 0, 2);
    PathLink* first = link(a, b);
    PathLink* second = link(b, c);
    Car2* car = car_array.get(car_array.add_car(0, 0, 0, 1, piece(1)));
    car->sector = &sector;
    car->set_node(1, a->id);
    car->process_find_next_paths();
    ASSERT_EQ(car->nodes[2], b->id);
    ASSERT_EQ(car->nodes[3], c->id);
    EXPECT_FLOAT_EQ(car->link_length, 256);
    car_array.tuning.max_speed = 200;
    car->speed = 200;
    car->last_process = 1;
    sys.tick_game_time_ms = 500;
    car->process();
    EXPECT_EQ(first->occupants, 1);
    EXPECT_FLOAT_EQ(car->distance, 100);
    EXPECT_GT(car->position.x, 0);
    EXPECT_LT(car->position.x, 256);
    EXPECT_NEAR(car->angle_x, 0, 1e-4f);
    for (i32 i = 0; i < 2; ++i) car->process();
    // 300 along: on the second link now, listed on its piece.
    EXPECT_EQ(first->occupants, 0);
    EXPECT_EQ(second->occupants, 1);
    EXPECT_EQ(car->links[1], second->id);
    EXPECT_EQ(car->road, piece(2));
    EXPECT_EQ(piece(1)->cars.count, 0);
    EXPECT_EQ(piece(2)->cars.count, 1);
    EXPECT_NEAR(car->distance, 44, 1e-3f);
    // The path ends at c: the car leaves its last link there and stands.
    for (i32 i = 0; i < 4; ++i) car->process();
    EXPECT_FLOAT_EQ(car->position.x, 512);
    EXPECT_EQ(second->occupants, 0);
    EXPECT_EQ(car->nodes[1], c->id);
    EXPECT_EQ(car->nodes[2], 0);
    car_array.remove_car(car->car_id);
    EXPECT_EQ(piece(2)->cars.count, 0);
    EXPECT_EQ(city->list_count(City::CARS), 0);
}

// On a map of several sectors a sector's graph keeps its positions from
// the sector's origin: a car placed and driven there stands where the
// nodes are in the world.
TEST_F(CarTest, ACarInASectorAwayFromTheMapsOriginDrivesAtItsNodesWorldPlaces) {
    sector.origin_x = 2048;
    sector.origin_y = 1024;
    PathNode* a = node(0, 0);
    PathNode* b = node(256, 0, 1, 2);
    link(a, b);
    const i32 id = car_array.add_car(0, 0, 0, 1, piece(1));
    Car2* car = car_array.get(id);
    car->sector = &sector;
    car_array.place_car(id, piece(1), a);
    EXPECT_FLOAT_EQ(car->position.x, 2048);
    EXPECT_FLOAT_EQ(car->position.y, 1024);
    car_array.tuning.max_speed = 200;
    car->speed = 200;
    car->last_process = 1;
    sys.tick_game_time_ms = 500;
    car->process();
    EXPECT_GT(car->position.x, 2048);
    EXPECT_LT(car->position.x, 2048 + 256);
    EXPECT_NEAR(car->position.y, 1024, 1e-3f);
    car_array.remove_car(id);
}

// A car that left leaves its block to the next one, which starts as a new
// car does: nothing of the first one's drive carries over.
TEST_F(CarTest, ACarThatLeftLeavesItsBlockToTheNextOne) {
    const i32 first = car_array.add_car(0, 0, 0, 1, piece(1));
    Car2* gone = car_array.get(first);
    ASSERT_NE(gone, nullptr);
    gone->speed = 42;
    gone->leaving = 1;
    gone->model = 2;
    // Its curve has points set, as after a drive.
    CarCurve* gone_curve = gone->curve;
    ASSERT_NE(gone_curve, nullptr);
    for (i32 k = 0; k < CarCurve::kPoints; k++) gone_curve->set_point(k, D3DVECTOR{float(k * 64), 5, 7});
    car_array.remove_car(first);
    const u64 blocks = mem.blocks_made();
    const i32 next = car_array.add_car(0, 0, 0, 1, piece(1));
    EXPECT_EQ(mem.blocks_made(), blocks) << "neither its record nor its curve";
    Car2* fresh = car_array.get(next);
    ASSERT_EQ(static_cast<void*>(fresh), static_cast<void*>(gone));
    EXPECT_EQ(fresh->car_id, next);
    EXPECT_EQ(fresh->speed, 0.0f);
    EXPECT_EQ(fresh->leaving, 0);
    EXPECT_EQ(fresh->model, 1);
    ASSERT_EQ(fresh->curve, gone_curve) << "the curve's storage is reused";
    const CarCurve made;
    EXPECT_EQ(std::memcmp(fresh->curve, &made, sizeof(CarCurve)), 0) << "and holds what a new curve holds";
    car_array.remove_car(next);
}

// ---- drawing hooks ----------------------------------------------------------------

TEST_F(CarTest, GlowByTheHourAndShadowByTheDistance) {
    struct Glow {
        i32 minute, level;
    } glows[] = {{0, 255}, {1440, 255}, {1260, 127}, {360, 0}, {720, 0}, {180, 127}};
    for (const Glow& g : glows) EXPECT_EQ(night_glow(g.minute), g.level) << g.minute;
    struct Shadow {
        i32 level;
        float distance;
        bool casts;
    } shadows[] = {{0, 10, false}, {2, 2500, true}, {2, 2500.5f, false}, {1, 100, true}, {3, 9000, true}};
    for (const Shadow& s : shadows) EXPECT_EQ(shadow_at_detail(s.level, s.distance), s.casts) << s.level;
}

TEST_F(CarTest, DrawnHooks) {
    Car2* car = car_on(link(node(0, 0), node(100, 0)), 0);
    car->gave_up = 1;
    sys.last_tick_time = 4321;
    car->set_drawn(1);
    EXPECT_EQ(car->drawn, 1);
    EXPECT_EQ(car->gave_up, 0);
    EXPECT_EQ(car->drawn_time, 4321u);
    car->set_drawn(0);
    EXPECT_EQ(car->drawn, 0);
    EXPECT_EQ(car->drawn_time, 4321u);
    // The signals are never drawn, and keep their looks.
    EXPECT_FALSE(car->signals[0].is_visible());
    EXPECT_FALSE(car->signals[8].draw_in_pass(nullptr, 0));
    EXPECT_EQ(car->signals[2].colour[1], 128);
    EXPECT_FLOAT_EQ(car->signals[6].size_b, 30);
}

// ---- the saved record ---------------------------------------------------------------

class CarRecordTest : public CarWorld {
protected:
    void SetUp() override {
        CarWorld::SetUp();
        car_res.models = static_cast<CarModel*>(MEM_ALLOC_ZERO(2 * sizeof(CarModel)));
        car_res.count = car_res.base_count = 2;
    }
    void TearDown() override {
        car_res.deinit();
        CarWorld::TearDown();
    }
    // Raw (no block lengths) unless `records`, as in a saved game.
    std::string saved(bool records = false) {
        File f;
        f.create(dir.file("cars.sav").c_str(), true, records);
        EXPECT_TRUE(car_array.write(f));
        f.close();
        return TempDir::read(dir.file("cars.sav"));
    }
    bool load(const std::string& bytes, bool records = false) {
        dir.write("in.sav", bytes);
        File f;
        f.open(dir.file("in.sav").c_str(), true, records);
        return car_array.read(f);
    }
    TempDir dir;
};

TEST_F(CarRecordTest, RoundTripKeepsEveryCarInItsSlot) {
    PathLink* l = link(node(0, 0), node(100, 0));
    Car2* one = car_on(l, 30);
    one->speed = 42;
    one->leaving = 1;
    one->last_process = 777;
    one->on_link = 1;
    car_on(l, 60);
    Car2* three = car_on(l, 90);
    three->model = 2;
    car_array.remove_car(2);
    const std::string bytes = saved();
    // The count block (count, pacing), per slot a flag and for a used one
    // its record, the free list.
    ASSERT_EQ(bytes.size(), size_t(17 + 3 + 2 * Car2::kRecordSize + 4 + 8));
    car_array.clear();
    ASSERT_TRUE(load(bytes));
    ASSERT_EQ(car_array.count(), 3);
    EXPECT_EQ(car_array.get(2), nullptr);
    const Car2* back = car_array.get(1);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->speed, 42);
    EXPECT_FLOAT_EQ(back->distance, 30);
    EXPECT_EQ(back->leaving, 1);
    EXPECT_EQ(back->last_process, 777u);
    EXPECT_EQ(back->road, piece(1));
    EXPECT_EQ(back->links[1], l->id);
    EXPECT_EQ(back->curve->set[2], 1);
    EXPECT_EQ(car_array.get(3)->model, 2);
    // The free slot is taken first by the next car.
    EXPECT_EQ(car_array.add_car(0, 0, 0, 1, piece(1)), 2);
    EXPECT_EQ(saved().substr(0, 4), bytes.substr(0, 4));
}

// A car as a saved game holds it: its object block, then fifteen blocks,
// each behind its length, laid out here by hand from a filled car; a load
// and a second save give the same bytes.
TEST_F(CarRecordTest, EveryBlockIsTheHandLaidOne) {
    PathLink* l = link(node(0, 0), node(100, 0));
    PathLink* next = link(l->node_b, node(100, 80));
    Car2* car = car_on(l, 30.5f, 1, next);
    car->hidden_since = 0x01020304;
    car->model = 2;
    car->leaving = 1;
    car->last_process = 777;
    car->link_length = 99.25f;
    car->speed = 12.5f;
    car->gave_up = 1;
    car->drawn_time = sys.last_tick_time - 500;
    car->wait_start = 4321;
    car->curve->tangents[0] = v3(1.5f, -2.5f, 3.5f);
    ASSERT_NE(car->city_id, 0);
    ASSERT_NE(piece(1)->road_id, 0);
    const std::string bytes = saved(true);

    std::string want;
    auto block = [&](std::initializer_list<std::function<void(u8*)>> puts, i32 length) {
        std::string b(size_t(length) + 2, '\0');
        u8* p = reinterpret_cast<u8*>(b.data());
        put16(p, u16(length));
        for (const auto& put : puts) put(p + 2);
        want += b;
    };
    auto u32_at = [](i32 at, u32 v) { return [=](u8* p) { put32(p + at, v); }; };
    auto f32_at = [](i32 at, float v) { return [=](u8* p) { put_f32(p + at, v); }; };
    auto u8_at = [](i32 at, u8 v) { return [=](u8* p) { p[at] = v; }; };
    block({u32_at(0, car->initialised)}, 4);
    block({u32_at(0, u32(car->nodes[0])), u32_at(4, u32(car->nodes[1])), u32_at(8, u32(car->nodes[2])),
           u32_at(12, u32(car->nodes[3]))},
          16);
    block({u32_at(0, u32(car->links[0])), u32_at(4, u32(car->links[1])), u32_at(8, u32(car->links[2]))}, 12);
    std::vector<std::function<void(u8*)>> curve;
    for (i32 k = 0; k < CarCurve::kPoints; ++k) {
        const D3DVECTOR& p = car->curve->points[k];
        const D3DVECTOR& t = car->curve->tangents[k];
        for (i32 c = 0; c < 3; ++c) {
            curve.push_back(f32_at(12 * k + 4 * c, c == 0 ? p.x : c == 1 ? p.y : p.z));
            curve.push_back(f32_at(48 + 12 * k + 4 * c, c == 0 ? t.x : c == 1 ? t.y : t.z));
        }
        curve.push_back(u8_at(96 + k, car->curve->set[k]));
    }
    {
        std::string b(102, '\0');
        u8* p = reinterpret_cast<u8*>(b.data());
        put16(p, 100);
        for (const auto& put : curve) put(p + 2);
        want += b;
    }
    block({u32_at(0, 0x01020304)}, 4);
    block({u32_at(0, 2)}, 4);
    block({u32_at(0, u32(car->car_id))}, 4);
    block({u32_at(0, u32(car->city_id))}, 4);
    block({u8_at(0, 1)}, 1);
    block({u32_at(0, 777)}, 4);
    block({u32_at(0, u32(piece(1)->road_id))}, 4);
    block({u8_at(0, car->on_link)}, 1);
    block({f32_at(0, 30.5f)}, 4);
    block({f32_at(0, 99.25f)}, 4);
    // The speed, then the run-time state: kept, given up, the drawing's age
    // and the wait's start.
    block({f32_at(0, 12.5f), u8_at(4, 1), u8_at(5, 1), u32_at(6, 500), u32_at(10, 4321)}, 14);
    // The count block, the slot's flag, the object block.
    const size_t at = 2 + 17 + 2 + 1 + 2 + 32;
    ASSERT_GE(bytes.size(), at + want.size());
    EXPECT_EQ(bytes.substr(at, want.size()), want);

    car_array.clear();
    ASSERT_TRUE(load(bytes, true));
    EXPECT_EQ(saved(true), bytes);
}

TEST_F(CarRecordTest, DamagedRecordsAreRefusedWhole) {
    PathLink* l = link(node(0, 0), node(100, 0));
    car_on(l, 30);
    car_on(l, 60);
    const std::string good = saved();
    car_array.clear();
    const size_t second_car = 17 + 1 + Car2::kRecordSize + 1;
    // Offsets inside a car record: the object block, then 4 + 16 + 12 + 100 + 4 bytes to its model.
    const size_t model_at = 32 + 4 + 16 + 12 + 100 + 4;
    auto with = [&](size_t at, i32 value) {
        std::string b = good;
        for (i32 i = 0; i < 4; ++i) b[at + size_t(i)] = char(u32(value) >> (8 * i));
        return b;
    };
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut inside the second car", good.substr(0, second_car + 50)},
        {"cut before the free list", good.substr(0, good.size() - 4)},
        {"an id other than its slot", with(second_car + model_at + 4, 1)},
        {"a model above the table", with(second_car + model_at, 3)},
        {"model 0", with(second_car + model_at, 0)},
        {"a negative slot count", with(0, -1)},
        {"more slots than bytes", with(0, 1 << 20)},
        {"a free list naming a used slot",
         good.substr(0, good.size() - 4) + std::string("\x01\0\0\0\x01\0\0\0\0\0\0\0", 12)},
        {"a slot flag that is neither",
         [&] {
             std::string b = good;
             b[17] = 7;
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(load(c.bytes));
        EXPECT_EQ(car_array.count(), 0);
        EXPECT_EQ(l->occupants, 0);
        EXPECT_EQ(piece(1)->cars.count, 0);
    }
    ASSERT_TRUE(load(good));
    EXPECT_EQ(car_array.count(), 2);
}

TEST_F(CarRecordTest, ARoadTheCityLacksLeavesTheCarWithoutAPiece) {
    PathLink* l = link(node(0, 0), node(100, 0));
    car_on(l, 30);
    std::string bytes = saved();
    car_array.clear();
    // The road id sits after everything up to on_link's predecessor.
    const size_t road_at = 17 + 1 + 32 + 4 + 16 + 12 + 100 + 4 + 12 + 1 + 4;
    bytes[road_at] = 99;
    ASSERT_TRUE(load(bytes));
    Car2* car = car_array.get(1);
    EXPECT_EQ(car->road, nullptr);
    // It stands: stepping it without a sector moves nothing.
    car->process();
    EXPECT_FLOAT_EQ(car->position.x, 0);
}

// The times of the tick clock come back as ages, so a run whose clock
// stands elsewhere carries on the pacing and the cars' unseen spells; a
// record written without that state (its count and speed blocks of 4
// bytes) starts them afresh.
TEST_F(CarRecordTest, RunStateComesBackOnAnotherTickClock) {
    PathLink* l = link(node(0, 0), node(100, 0));
    Car2* car = car_on(l, 30);
    car_array.tuning.remove_interval = 2000;
    car_array.tuning.add_interval = 1000;
    sys.last_tick_time = 10000;
    car->drawn_time = 9000;
    car->gave_up = 1;
    car->wait_start = 555;
    const float speed = car->speed;
    car_array.pending = 3;
    car_array.last_removal = 9500;
    car_array.last_addition = 0;
    const std::string bytes = saved(true);
    car_array.clear();

    sys.last_tick_time = 50000;
    ASSERT_TRUE(load(bytes, true));
    const Car2* back = car_array.get(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->drawn_time, 49000u);
    EXPECT_EQ(back->gave_up, 1);
    EXPECT_EQ(back->wait_start, 555u);
    EXPECT_EQ(car_array.pending, 3);
    EXPECT_EQ(car_array.last_removal, 49500u);
    // Never added stays never: the next need queues every missing car at once.
    EXPECT_EQ(car_array.last_addition, 0u);
    EXPECT_EQ(saved(true), bytes);

    // A pacing age past its interval is saved as just past it: pacing acts
    // the same on it, and a save made after the tick clock ran on with the
    // pacing at rest is the same save.
    car_array.last_addition = 50000 - 1000;
    car_array.last_removal = 50000 - 7000;
    const std::string past = saved(true);
    car_array.clear();
    sys.last_tick_time = 90000;
    ASSERT_TRUE(load(past, true));
    EXPECT_EQ(car_array.last_addition, 90000u - 1000u) << "not yet past its interval: kept";
    EXPECT_EQ(car_array.last_removal, 90000u - 2001u);
    car_array.last_addition = 90000 - 5000;
    const std::string rested = saved(true);
    sys.last_tick_time = 120000;
    EXPECT_EQ(saved(true).substr(0, 19), rested.substr(0, 19)) << "the pacing ages, past their intervals";

    // The older form: the count block and the car's last block hold 4 bytes.
    constexpr size_t kCountBlock = 2 + 17, kLastBlock = 2 + 14, kFreeList = 4;
    std::string older = std::string("\x04\0", 2) + bytes.substr(2, 4) +
                        bytes.substr(kCountBlock, bytes.size() - kCountBlock - kLastBlock - kFreeList) +
                        std::string("\x04\0", 2) + bytes.substr(bytes.size() - kLastBlock - kFreeList + 2, 4) +
                        bytes.substr(bytes.size() - kFreeList);
    car_array.clear();
    ASSERT_TRUE(load(older, true));
    back = car_array.get(1);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->distance, 30);
    EXPECT_FLOAT_EQ(back->speed, speed);
    EXPECT_EQ(back->drawn_time, 0u);
    EXPECT_EQ(back->gave_up, 0);
    EXPECT_EQ(back->wait_start, 0u);
    EXPECT_EQ(car_array.pending, 0);
    EXPECT_EQ(car_array.last_removal, 0u);
}

}  // namespace
