// The title city's traffic on the GL backend: at noon cars drive the roads
// in their paint and queue at the junction's red light; at 21:00 their
// lights are on. Probes are placed by projecting the cars' own positions
// through the view, so the pictures need no recording. Skipped where no EGL
// device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/app/sys.h"
#include "engine/device/sys3d.h"
#include "engine/model/actor.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/cityview/city_view.h"
#include "game/state/game_clock.h"
#include "game/flow/game_hooks.h"
#include "game/roads/car2.h"
#include "game/roads/car_array.h"
#include "game/roads/road_intersect.h"
#include "game/roads/road_network.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/game/cityview_gl/city_gl_fixture.h"
#include "tests/support/pixels.h"

namespace {

using pixels::channel;

constexpr u32 kCarStepMs = 33;
// Half a car's body height: the probe sits on its roof's middle.
constexpr float kBodyMiddle = 14.0f;
// The asphalt of the sample roads; a car's paint stands off it.
constexpr int kAsphalt[3] = {78, 78, 84};
constexpr int kOffRoad = 60;
constexpr int kNightMargin = 30;
// Pixels round a probe searched for a car's paint.
constexpr int kProbeReach = 4;

int brightness_sum(u32 c) { return channel(c, 16) + channel(c, 8) + channel(c, 0); }
int off_asphalt(u32 c) {
    return std::abs(channel(c, 16) - kAsphalt[0]) + std::abs(channel(c, 8) - kAsphalt[1]) +
           std::abs(channel(c, 0) - kAsphalt[2]);
}

class CityCarsGlTest : public CityGlTest {
protected:
    void enter(float minute) {
        std::memset(object_display_flags, 1, sizeof object_display_flags);
        enter_title_city();
        game_clock.minute = minute;
        city = city_view.current_city();
        ASSERT_NE(city, nullptr);
        ASSERT_EQ(city->junctions.count, 1);
        RoadIntersectList junctions(city->junctions);
        // The second set opens and the first shows red; the junction is not
        // stepped after this, so the first set's cars queue.
        junctions.update_all(RoadIntersect::kOpenMs);
        junctions.update_all(RoadIntersect::kOpenMs + RoadIntersect::kChangeOverMs);
        for (i32 n = 1; n <= city->get_road_count() && !cross; ++n)
            if (city->get_road(n)->junction_id == 1) cross = city->get_road(n);
        ASSERT_NE(cross, nullptr);
        CameraParams camera;
        city_view.view->get_camera(&camera);
        camera.target = D3DVECTOR{cross->position.x, cross->position.y + 300, 0};
        camera.distance = 1300;
        camera.pitch = 0.6f;
        city_view.apply_camera(&camera, true);
        // Plenty of cars for a small view.
        for (float& share : car_array.tuning.hourly_share) share = 3.0f;
        sys.speed = 1;
    }

    // Traffic for a while: the cars drive in from pieces out of view; every
    // fourth step is drawn, so that the view marks what it sees.
    void drive(i32 steps) {
        for (i32 i = 0; i < steps; ++i) {
            sys.last_tick_time += kCarStepMs;
            sys.game_time_ms += kCarStepMs;
            sys.tick_game_time_ms = i32(kCarStepMs);
            game_hooks.panels_and_tickers(GAME_MODE_CITY);
            car_array.process();
            if (i % 4 == 0) game_hooks.draw_view(GAME_MODE_CITY);
        }
    }

    // The cars whose middle shows in the picture, with their pixel.
    struct Seen {
        Car2* car;
        u32 colour;
    };
    std::vector<Seen> seen(const std::vector<u32>& px) {
        std::vector<Seen> out;
        for (i32 k = 1; k <= city->list_count(City::CARS); ++k) {
            Car2* car = car_array.get(city->list_id(City::CARS, k));
            int x = 0, y = 0;
            if (!car || !CityView::world_actor(car->actor_id) ||
                !on_screen({car->position.x, car->position.y, car->position.z + kBodyMiddle}, &x, &y))
                continue;
            out.push_back({car, px[size_t(y) * W + x]});
        }
        return out;
    }

    City* city = nullptr;
    const Road2* cross = nullptr;
};

TEST_F(CityCarsGlTest, CarsDriveTheRoadsAndQueueAtTheRedLightAtNoon) {
    enter(12 * 60);
    drive(900);
    const std::vector<u32> px = draw("city_cars_noon");
    const std::vector<Seen> cars = seen(px);
    ASSERT_GE(cars.size(), 3u) << "cars in view";
    i32 painted = 0, queued = 0;
    for (const Seen& s : cars) {
        painted += off_asphalt(s.colour) > kOffRoad ? 1 : 0;
        // Standing with the red light (or a car standing at it) ahead.
        const CarHit hit = s.car->process_check_obstacles(500, 500, 0);
        if (s.car->speed <= car_array.tuning.standing_speed && (hit.kind == CAR_STOP_LIGHT || hit.kind == CAR_AHEAD) &&
            off_asphalt(s.colour) > kOffRoad)
            ++queued;
    }
    // Most probes land on a car's paint (a car half hidden by another or a
    // light may show something else).
    EXPECT_GE(painted * 3, i32(cars.size()) * 2) << painted << " of " << cars.size();
    EXPECT_GE(queued, 1) << "no car queued at the red light";
}

TEST_F(CityCarsGlTest, CarLightsAreOnAtNine) {
    enter(21 * 60);
    // Light maps drawn, as a shader detail of 1 or more (or the object glow) has them.
    const u8 saved_light_maps = sys3d.light_maps_enabled;
    sys3d.light_maps_enabled = 1;
    drive(900);
    const std::vector<u32> lit = draw("city_cars_night");
    const std::vector<Seen> on = seen(lit);
    ASSERT_GE(on.size(), 1u);
    const Actor* actor = CityView::world_actor(on[0].car->actor_id);
    EXPECT_EQ(actor->brightness_on, 1);
    EXPECT_EQ(actor->brightness, 127);  // 255 x (1260 - 1080) / 360
    // The same frame with the night glow switched off: the cars are darker.
    night_lighting = 0;
    for (const Seen& s : on) CityView::world_actor(s.car->actor_id)->enable_brightness(0, 10);
    const std::vector<u32> dark = draw("city_cars_night_unlit");
    night_lighting = 1;
    sys3d.light_maps_enabled = saved_light_maps;
    // The roof's middle may be a window, which the glow leaves as it is:
    // a car counts as lit when its paint round the probe got brighter.
    i32 brighter = 0;
    for (const Seen& s : on) {
        int x = 0, y = 0;
        on_screen({s.car->position.x, s.car->position.y, s.car->position.z + kBodyMiddle}, &x, &y);
        int gain = 0;
        for (int dy = -kProbeReach; dy <= kProbeReach; ++dy)
            for (int dx = -kProbeReach; dx <= kProbeReach; ++dx) {
                const int px = std::clamp(x + dx, 0, W - 1), py = std::clamp(y + dy, 0, H - 1);
                const size_t at = size_t(py) * W + size_t(px);
                gain = std::max(gain, brightness_sum(lit[at]) - brightness_sum(dark[at]));
            }
        brighter += gain > kNightMargin ? 1 : 0;
    }
    EXPECT_GE(brighter * 2, i32(on.size())) << brighter << " of " << on.size();
}

}  // namespace
