// The traffic of the title city, run as the frame step runs it: the hour's
// share of the camera distance sets the number of cars, the first fill
// queues them all and later ones come one per "pAddTime", surplus cars are
// chosen least recently drawn first and go only out of view, cars start
// only on single-group pieces out of view, and unseen cars move only while
// some road is in view. A day at speed 12 keeps every link's count equal to
// the cars on it, deletes no drawn car, and runs the same twice from a seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/app/sys.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"
#include "engine/base/misc.h"
#include "engine/nav/path_nodes.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "game/city/city.h"
#include "game/city/walker.h"
#include "game/city/visitor.h"
#include "game/city/walker_array.h"
#include "game/cityview/city_view.h"
#include "game/state/game_clock.h"
#include "game/flow/game_hooks.h"
#include "game/roads/car2.h"
#include "game/roads/car_array.h"
#include "game/roads/car_res.h"
#include "engine/device/texture.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "game/res/road_lane_res.h"
#include "game/roads/road_network.h"
#include "interface/frontend/main_menu.h"
#include "tests/game/flow/title_game_fixture.h"

namespace {

constexpr u32 kTickMs = 33;

class TrafficTest : public TitleGameTest {
protected:
    void SetUp() override {
        TitleGameTest::SetUp();
        if (HasFatalFailure()) return;
        // The view draws into the back buffer, so that culling marks what is in view.
        screen_surface.attach(sys3d.back_buffer);
        // Every kind of world object is shown, as the program's start sets it.
        std::memcpy(saved_flags, object_display_flags, sizeof saved_flags);
        std::memset(object_display_flags, 1, sizeof object_display_flags);
        city = city_view.current_city();
        ASSERT_NE(city, nullptr);
        ASSERT_NE(city->road_network, nullptr);
        ASSERT_GT(city->road_network->spawn_road_count + city->road_network->road_count, 0);
        sys.last_tick_time = 1000;
    }

    // One tick as the frame step runs it; drawn when asked.
    void tick(i16 speed, bool draw) {
        sys.speed = speed;
        sys.last_tick_time += kTickMs;
        sys.tick_game_time_ms = i32(kTickMs) * speed;
        sys.game_time_ms += u32(sys.tick_game_time_ms);
        game_hooks.clock_step();
        game_hooks.script_and_view_step(GAME_MODE_CITY);
        game_hooks.panels_and_tickers(GAME_MODE_CITY);
        game_hooks.cues_and_transitions(GAME_MODE_CITY);
        if (draw) game_hooks.draw_view(GAME_MODE_CITY);
    }

    float camera_distance() const { return city_view.view->camera.distance; }
    i32 cars() const { return city->list_count(City::CARS); }
    Car2* car(i32 k) const { return car_array.get(city->list_id(City::CARS, k)); }

    // Every link counts exactly the cars and the pedestrians standing on it.
    void expect_link_counts() {
        PathNodes* g = city->road_network->graph;
        std::vector<i32> on(size_t(g->link_count()) + 1, 0);
        for (i32 k = 1; k <= cars(); ++k)
            if (car(k)->on_link && car(k)->links[1] >= 1 && car(k)->links[1] <= g->link_count())
                ++on[size_t(car(k)->links[1])];
        for (i32 k = 1; k <= city->list_count(City::WALKERS); ++k) {
            const Walker* w = walker_array.get(city->list_id(City::WALKERS, k));
            if (!w || !w->on_link || !w->path_links[0]) continue;
            for (i32 n = 1; n <= g->link_count(); ++n)
                if (g->get_link(n) == w->path_links[0]) ++on[size_t(n)];
        }
        for (i32 n = 1; n <= g->link_count(); ++n) ASSERT_EQ(g->get_link(n)->occupants, on[size_t(n)]) << "link " << n;
    }

    struct DayEnd {
        i32 cars;
        std::vector<float> positions;
    };

    // The first fill at midnight takes a while to find pieces out of view.
    static constexpr i32 kSettleTicks = 200;

    // A game day at speed 12, drawn every fourth tick as a fast game skips frames.
    DayEnd run_day(i32* worst_gap) {
        DayEnd end{};
        const i32 ticks = 3000;
        for (i32 i = 0; i < ticks; ++i) {
            std::vector<Car2*> drawn;
            for (i32 k = 1; k <= cars(); ++k)
                if (car(k)->drawn) drawn.push_back(car(k));
            tick(12, i % 4 == 0);
            for (Car2* c : drawn) {
                bool kept = false;
                for (i32 k = 1; k <= cars() && !kept; ++k) kept = car(k) == c;
                EXPECT_TRUE(kept) << "a drawn car was deleted at tick " << i;
            }
            if (i % 100 == 0 && i >= kSettleTicks) {
                expect_link_counts();
                const i32 target = car_array.target_at(i32(game_clock.minute) / 60, camera_distance());
                *worst_gap = std::max(*worst_gap, std::abs(cars() - target));
            }
        }
        end.cars = cars();
        for (i32 k = 1; k <= cars(); ++k) {
            end.positions.push_back(car(k)->position.x);
            end.positions.push_back(car(k)->position.y);
        }
        return end;
    }

    void TearDown() override {
        std::memcpy(object_display_flags, saved_flags, sizeof saved_flags);
        screen_surface.release();
        TitleGameTest::TearDown();
    }

    City* city = nullptr;
    u8 saved_flags[OBJECT_KIND_COUNT] = {};
};

TEST_F(TrafficTest, TheSampleCarTableAndTuning) {
    // Three models, copied once for CAR_GROUPED2; the third shares the first's mesh in blue.
    ASSERT_EQ(car_res.base_count, 3);
    ASSERT_EQ(car_res.count, 6);
    EXPECT_STREQ(car_res.get(4)->model_name, car_res.get(1)->model_name);
    CarModel* blue = car_res.find("SEDANB");
    ASSERT_NE(blue, nullptr);
    ASSERT_NE(blue->get_def(), nullptr);
    const Plane* mesh = blue->get_def()->model->mesh;
    ASSERT_GT(mesh->material_count, 1);
    ASSERT_NE(mesh->materials[1].textures[0], nullptr);
    EXPECT_STREQ(mesh->materials[1].textures[0]->name, "CarBlue");
    // The title camera's distance gives 11 to 29 cars by day and a few at night.
    for (i32 h = 7; h <= 21; ++h) {
        EXPECT_GE(car_array.target_at(h, 4500), 10) << h;
        EXPECT_LE(car_array.target_at(h, 4500), 30) << h;
    }
    EXPECT_LE(car_array.target_at(3, 4500), 4);
    EXPECT_LT(car_array.tuning.max_decel, 0);
}

TEST_F(TrafficTest, TargetFromTheHourAndTheCameraDistance) {
    car_array.tuning.hourly_share[8] = 1.0f;  // "%max0800" 100
    struct Case {
        float distance;
        i32 target;
    } cases[] = {{2000, 20}, {99, 0}, {100, 1}, {2550, 25}};
    for (const Case& c : cases) EXPECT_EQ(car_array.target_at(8, c.distance), c.target) << c.distance;
    EXPECT_EQ(car_array.target_at(30, 2000), car_array.target_at(23, 2000));
}

TEST_F(TrafficTest, TheFirstFillQueuesAllThenOnePerAddTime) {
    game_clock.minute = 12 * 60 + 30;
    const i32 target = car_array.target_at(12, camera_distance());
    ASSERT_GE(target, 5);
    car_array.process();
    EXPECT_EQ(cars() + car_array.pending, target);
    EXPECT_GT(cars(), 0);
    // Remove a few: the next ones come one per interval.
    for (i32 i = 0; i < 3; ++i) car_array.remove_car(city->list_id(City::CARS, cars()));
    const i32 before = cars() + car_array.pending;
    sys.last_tick_time += u32(car_array.tuning.add_interval);  // not past it yet
    car_array.process();
    EXPECT_EQ(cars() + car_array.pending, before);
    sys.last_tick_time += 1;
    car_array.process();
    EXPECT_EQ(cars() + car_array.pending, before + 1);
}

TEST_F(TrafficTest, SurplusCarsLeaveLeastRecentlyDrawnFirstAndOnlyOutOfView) {
    car_array.tuning.hourly_share[12] = 0;
    game_clock.minute = 12 * 60;
    // Twenty-five cars, as many as the pieces take.
    car_array.tuning.hourly_share[12] = float(25 / (camera_distance() * CarArray::kSharePerUnit)) + 1e-4f;
    for (i32 i = 0; i < 20 && cars() < 25; ++i) {
        sys.last_tick_time += u32(car_array.tuning.add_interval) + 1;
        car_array.process();
    }
    ASSERT_EQ(cars(), 25);
    for (i32 k = 1; k <= 25; ++k) {
        car(k)->drawn_time = u32(1000 + 10 * k);
        car(k)->drawn = 1;
    }
    // The oldest two draws tie: the earlier list entry goes first.
    car(7)->drawn_time = car(3)->drawn_time = 5;
    Car2* marked_first[5] = {car(3), car(7), car(1), car(2), car(4)};
    car_array.tuning.hourly_share[12] = float(20 / (camera_distance() * CarArray::kSharePerUnit)) + 1e-4f;
    sys.last_tick_time += u32(car_array.tuning.remove_interval) + 1;
    car_array.process();
    ASSERT_EQ(cars(), 25);  // all drawn: marked, none gone
    i32 leaving = 0;
    for (i32 k = 1; k <= 25; ++k) leaving += car(k)->leaving;
    EXPECT_EQ(leaving, 5);
    for (Car2* c : marked_first) EXPECT_EQ(c->leaving, 1);
    // Out of view, one goes; the next round counts the four still leaving.
    const i32 gone = marked_first[2]->car_id;
    marked_first[2]->drawn = 0;
    car_array.process();
    EXPECT_EQ(cars(), 24);
    EXPECT_EQ(car_array.get(gone), nullptr);
    sys.last_tick_time += u32(car_array.tuning.remove_interval) + 1;
    car_array.process();
    leaving = 0;
    for (i32 k = 1; k <= cars(); ++k) leaving += car(k)->leaving;
    EXPECT_EQ(leaving, 4);
}

TEST_F(TrafficTest, CarsStartOnlyOnSingleGroupPiecesOutOfView) {
    game_clock.minute = 12 * 60;
    car_array.process();
    ASSERT_GT(cars(), 0);
    for (i32 k = 1; k <= cars(); ++k) {
        const RoadLaneRecord* lane = car(k)->road->lane_record();
        ASSERT_NE(lane, nullptr);
        EXPECT_LE(lane->set_count, 1) << "a car on a junction";
    }
    // Every single-group piece in view: nothing to start on.
    RoadNetwork& net = *city->road_network;
    for (i32 n = 1; n <= net.road_count; ++n) net.get_road(n)->drawn = 1;
    const i32 before = cars();
    car_array.clear();
    net.update_spawn_candidates(city_view.view->camera.target);
    EXPECT_EQ(car_array.spawn(city), 0);
    car_array.process();
    EXPECT_EQ(cars(), 0);
    EXPECT_GT(car_array.pending, 0);
    EXPECT_GT(before, 0);
}

TEST_F(TrafficTest, UnseenCarsMoveOnlyWhileSomeRoadIsInView) {
    game_clock.minute = 12 * 60;
    car_array.process();
    ASSERT_GT(cars(), 0);
    RoadNetwork& net = *city->road_network;
    for (i32 n = 1; n <= net.road_count; ++n) net.get_road(n)->drawn = 0;
    Car2* c = car(1);
    const i32 id = c->car_id;
    c->gave_up = 1;
    car_array.process();
    EXPECT_EQ(net.visible_road_count, 0);
    ASSERT_EQ(car_array.get(id), c) << "not moved to a fresh start";
    EXPECT_EQ(c->gave_up, 1);
    // With a piece in view the car that gave up is moved to a fresh start.
    for (i32 n = 1; n <= net.road_count; ++n) {
        const RoadLaneRecord* lane = net.get_road(n)->lane_record();
        if (lane && lane->set_count > 1) continue;
        net.get_road(n)->drawn = 1;
        break;
    }
    misc.set_random_seed(99);
    car_array.process();
    EXPECT_GT(net.visible_road_count, 0);
    if (Car2* still = car_array.get(c->car_id)) {
        EXPECT_EQ(still->gave_up, 0);
    }
}

// While the game stands its traffic stands too: no car comes, leaves or
// gives up, however long the tick clock runs, and no random number is
// drawn, so a stopped game saved, loaded and saved again holds the same
// cars and the same seed.
TEST_F(TrafficTest, AStoppedGameKeepsItsCarsAndItsRandomNumbers) {
    game_clock.minute = 12 * 60;
    car_array.process();
    ASSERT_GT(cars(), 2);
    // A surplus to remove, a gap to fill, a car left unseen and one that
    // gave up: each would change the array if the game ran.
    car_array.remove_car(city->list_id(City::CARS, cars()));
    car(1)->leaving = 1;
    car(1)->drawn = 0;
    car(2)->gave_up = 1;
    car(2)->drawn = 0;
    RoadNetwork& net = *city->road_network;
    for (i32 n = 1; n <= net.road_count; ++n) net.get_road(n)->drawn = 1;
    const i32 before = cars(), pending = car_array.pending;
    const ObjectPoint at = car(2)->position;
    misc.set_random_seed(77);
    sys.speed = 0;
    for (i32 i = 0; i < 4; ++i) {
        sys.last_tick_time += u32(std::max(car_array.tuning.add_interval, car_array.tuning.remove_interval)) + 1;
        car_array.process();
    }
    EXPECT_EQ(cars(), before);
    EXPECT_EQ(car_array.pending, pending);
    EXPECT_EQ(car(1)->leaving, 1);
    EXPECT_EQ(car(2)->gave_up, 1);
    EXPECT_FLOAT_EQ(car(2)->position.x, at.x);
    EXPECT_FLOAT_EQ(car(2)->position.y, at.y);
    EXPECT_EQ(misc.get_random_seed(), 77);
    // Running again, the car left unseen goes.
    sys.speed = 1;
    car_array.process();
    EXPECT_LT(cars(), before);
}

TEST_F(TrafficTest, ADayAtSpeedTwelve) {
    // The title as the program shows it: the menu up, its camera turning.
    auto fresh_title = [&] {
        game.clear_world();
        sys.last_tick_time = sys.game_time_ms = 1000;
        misc.set_random_seed(2024);
        game.new_game();
        city = city_view.current_city();
        // The title camera keeps turning from where it was: both runs start alike.
        CameraParams camera = city_view.view->camera;
        camera.heading = 0;
        city_view.view->set_camera(&camera);
        // The new game's first fill used whatever camera the view had: the
        // day starts without cars.
        car_array.clear();
        // The soak follows the cars alone: the people's seeded runs are their
        // own test's, and their actors would leave the second run a scene
        // whose free slots differ from the first's.
        walker_array.deinit();
        visitor_array.deinit();
        misc.set_random_seed(5);
        game_clock.minute = 0;
    };
    fresh_title();
    i32 worst_gap = 0;
    const DayEnd first = run_day(&worst_gap);
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(first.cars, 0);
    // The count follows the hour's target: new cars come one per second of
    // the tick clock (five in a game hour at speed 12) and surplus ones wait
    // until they are out of view, so it lags by a few.
    EXPECT_LE(worst_gap, 8);

    fresh_title();
    const DayEnd second = run_day(&worst_gap);
    EXPECT_EQ(second.cars, first.cars);
    EXPECT_EQ(second.positions, first.positions);
}

}  // namespace
