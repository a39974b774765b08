// The title city's roads on the GL backend: the junction's traffic lights
// show their set's red and green lamps at noon, and at night the street
// lamps burn with their glows. Every probe is placed by projecting the
// light's own model points (data/src/models/roadside.txt) through the view,
// so the pictures need no recording. Skipped where no EGL device offers
// OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/camera_params.h"
#include "engine/math/vector.h"
#include "engine/model/actor.h"
#include "engine/scene/view.h"
#include "game/city/city.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/flow/game_hooks.h"
#include "game/roads/road_intersect.h"
#include "game/roads/road_network.h"
#include "game/roads/street_light.h"
#include "game/res/street_light_res.h"
#include "game/roads/traffic_light.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/game/cityview_gl/city_gl_fixture.h"
#include "tests/support/pixels.h"

namespace {

using pixels::blue;
using pixels::green;
using pixels::red;

constexpr float kPi = 3.14159265f;
// The lamps of the sample lights stand in front of the body (local -y),
// one above the other: heights of lamps 1..5 of the car light and 1..2 of
// the pedestrian light over the light's foot.
constexpr float kLampFront = -9.0f;
constexpr float kCarLampHeight[] = {180, 168, 156, 144, 132};
constexpr float kWalkerLampHeight[] = {118, 102};
// A lamp that burns outshines the body's dark grey.
constexpr int kLit = 180, kMargin = 80;
constexpr float kGlowProbeRise = 22.0f;
constexpr float kHalfCell = 128.0f;

class CityRoadsGlTest : public CityGlTest {
protected:
    void enter_title_city(float minute) {
        // Every kind of world object is shown, as the program's start sets it.
        std::memset(object_display_flags, 1, sizeof object_display_flags);
        CityGlTest::enter_title_city();
        game_clock.minute = minute;
        city = city_view.current_city();
        ASSERT_NE(city, nullptr);
        ASSERT_NE(city->road_network, nullptr);
        ASSERT_EQ(city->junctions.count, 1);
    }

    // The camera on a point, from the side where the eye lands south-east
    // of it (the fronts of the junction's lights face south and east).
    void look_at(const D3DVECTOR& target, float distance, float pitch) {
        CameraParams camera;
        city_view.view->get_camera(&camera);
        camera.target = target;
        camera.distance = distance;
        camera.pitch = pitch;
        for (int k = 0; k < 8; ++k) {
            camera.heading = float(k) * kPi / 4;
            city_view.apply_camera(&camera, true);
            D3DVECTOR eye{};
            matrix_get_translation(&eye, city_view.view->get_camera_matrix());
            if (eye.x > target.x + 1 && eye.y < target.y - 1 && std::fabs((eye.x - target.x) + (eye.y - target.y)) < 50)
                return;
        }
        FAIL() << "no heading puts the eye south-east of the target";
    }

    // The front of a lamp of a light, in the world.
    static D3DVECTOR lamp_point(const TrafficLight2& light, float height) {
        const float h = light.angle_x;
        return {light.position.x - kLampFront * std::sin(h), light.position.y + kLampFront * std::cos(h),
                light.position.z + height};
    }

    City* city = nullptr;
};

TEST_F(CityRoadsGlTest, JunctionLightsShowRedAndGreenAtNoon) {
    enter_title_city(12 * 60);
    RoadIntersectList junctions(city->junctions);
    RoadIntersect* junction = junctions.get(1);
    // Seven seconds on the first set, three to change over: the second set
    // opens, the first shows red.
    junctions.update_all(RoadIntersect::kOpenMs);
    junctions.update_all(RoadIntersect::kOpenMs + RoadIntersect::kChangeOverMs);
    ASSERT_EQ(junction->phase, 1);
    ASSERT_EQ(junction->phase_state, RoadIntersect::PHASE_OPEN);
    const Road2* cross = nullptr;
    for (i32 n = 1; n <= city->get_road_count() && !cross; ++n)
        if (city->get_road(n)->junction_id == 1) cross = city->get_road(n);
    ASSERT_NE(cross, nullptr);
    look_at({cross->position.x, cross->position.y, 0}, 800, 0.45f);
    draw("city_roads_noon_warmup");  // the lights get their actors

    // The pieces now have their actors: a point at the middle of the
    // junction's actor finds a piece whose actor holds it, no later one than
    // the junction; a point far above the city finds none.
    const Actor* cross_actor = CityView::world_actor(i32(cross->actor_id));
    ASSERT_NE(cross_actor, nullptr);
    float sphere[4];
    cross_actor->get_world_point(sphere, true);
    const Road2* found = city->road_network->find_road_at({sphere[0], sphere[1], sphere[2]});
    ASSERT_NE(found, nullptr);
    EXPECT_LE(found->road_id, cross->road_id);
    EXPECT_EQ(city->road_network->find_road_at({sphere[0], sphere[1], sphere[2] + 100000.0f}), nullptr);

    // Each light that faces the camera: the lamps its state lights.
    struct Expect {
        i32 lamp;     // 1-based
        bool is_red;  // else green
    };
    const std::vector<Expect> car_red = {{1, false}, {5, true}}, car_green = {{2, true}, {3, false}};
    const std::vector<Expect> walker_red = {{2, true}}, walker_green = {{1, false}};
    const std::vector<u32> px = draw("city_roads_noon");
    i32 probed_red_set = 0, probed_green_set = 0;
    for (i32 k = 0; k < cross->light_count; ++k) {
        const TrafficLight2* light = traffic_light_array.get(cross->light_ids[k]);
        ASSERT_NE(light, nullptr);
        // Fronts facing south (heading 0) or east (heading 90) face the eye.
        const float deg = std::fmod(light->angle_x * 180 / kPi + 360, 360);
        if (!(std::fabs(deg) < 1 || std::fabs(deg - 90) < 1)) continue;
        const bool car = light->light_type == TRAFFIC_LIGHT_CAR;
        const bool green_state = light->state == RoadIntersect::LIGHT_GREEN;
        ASSERT_TRUE(green_state || light->state == RoadIntersect::LIGHT_RED);
        const std::vector<Expect>& lamps =
            car ? (green_state ? car_green : car_red) : (green_state ? walker_green : walker_red);
        for (const Expect& e : lamps) {
            const float height = car ? kCarLampHeight[e.lamp - 1] : kWalkerLampHeight[e.lamp - 1];
            int x = 0, y = 0;
            ASSERT_TRUE(on_screen(lamp_point(*light, height), &x, &y)) << "light " << k + 1 << " lamp " << e.lamp;
            const u32 c = px[size_t(y) * W + x];
            SCOPED_TRACE(testing::Message() << "light " << k + 1 << " lamp " << e.lamp << " at " << x << "," << y
                                            << " colour " << std::hex << c);
            if (e.is_red) {
                EXPECT_GT(red(c), kLit);
                EXPECT_GT(red(c), green(c) + kMargin);
            } else {
                EXPECT_GT(green(c), kLit);
                EXPECT_GT(green(c), red(c) + kMargin);
            }
        }
        (green_state ? probed_green_set : probed_red_set) += 1;
    }
    EXPECT_GE(probed_red_set, 1);
    EXPECT_GE(probed_green_set, 1);
}

TEST_F(CityRoadsGlTest, TheTitleCameraSeesPartOfTheNetwork) {
    enter_title_city(12 * 60);
    city_view.reset_camera(true);
    // A piece is wholly in sight when the four corners of its cell are.
    i32 whole = 0;
    for (i32 n = 1; n <= city->get_road_count(); ++n) {
        const Road2* r = city->get_road(n);
        bool all = true;
        for (float dx : {-kHalfCell, kHalfCell})
            for (float dy : {-kHalfCell, kHalfCell}) {
                int x = 0, y = 0;
                all = all && on_screen({r->position.x + dx, r->position.y + dy, r->position.z}, &x, &y);
            }
        whole += all ? 1 : 0;
    }
    // Cars appear on pieces out of sight: the title shows part of the roads.
    EXPECT_GT(whole, 0);
    EXPECT_LT(whole, city->get_road_count());
    draw("city_roads_title_camera");
}

TEST_F(CityRoadsGlTest, LampsBurnWithTheirGlowsAtNight) {
    enter_title_city(21 * 60);
    street_light_array.process();
    ASSERT_EQ(city->list_count(City::STREET_LIGHTS), 14);
    StreetLight* lamp = city->get_street_light(1);
    ASSERT_NE(lamp, nullptr);
    ASSERT_EQ(lamp->lit, 1);
    const StreetLightType* type = street_light_res.get(lamp->light_type);
    ASSERT_NE(type, nullptr);
    const float h = lamp->heading;
    const D3DVECTOR glow{lamp->x + type->glow_along * std::cos(h), lamp->y + type->glow_along * std::sin(h),
                         lamp->z + type->glow_height_above};
    // Inside the glow, above the lamp's head (the glow is 90 units wide).
    const D3DVECTOR in_glow{glow.x, glow.y, glow.z + kGlowProbeRise};
    look_at({glow.x, glow.y, 0}, 900, 0.35f);
    int x = 0, y = 0;
    ASSERT_TRUE(on_screen(in_glow, &x, &y));
    const std::vector<u32> lit = draw("city_roads_night_lamps");
    ASSERT_NE(lamp->glow_billboard, nullptr);
    const u32 burning = lit[size_t(y) * W + x];

    // The same lamp put out: its glow leaves the scene.
    lamp->lit = 0;
    lamp->changed = 1;
    const std::vector<u32> dark = draw("city_roads_night_lamp_out");
    const u32 out = dark[size_t(y) * W + x];
    SCOPED_TRACE(testing::Message() << std::hex << "burning " << burning << " out " << out);
    EXPECT_GT(red(burning), kLit);
    EXPECT_GT(green(burning), kLit - 40);
    // Put out, the pixel shows what stands behind the glow (ground, or a
    // farther lamp's glow): darker by a clear step.
    EXPECT_GT(red(burning) + green(burning) + blue(burning), red(out) + green(out) + blue(out) + kMargin);
}

}  // namespace
