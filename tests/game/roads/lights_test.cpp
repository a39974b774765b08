// Traffic lights recolour their lamps by the state their junction shows, and
// street lamps burn from 19:00 to 07:00, flickering types blinking as they
// come on.
#include <gtest/gtest.h>

#include "engine/base/mem.h"
#include "engine/scene/plane.h"
#include "game/state/game_clock.h"
#include "game/roads/street_light.h"
#include "game/roads/traffic_light.h"

namespace {

// R, G, B of the lamp colours as the lamps' materials hold them.
struct Rgb {
    u8 r, g, b;
    bool operator==(const Rgb&) const = default;
};
constexpr Rgb kOff{0, 0, 0}, kRed{255, 0, 0}, kAmber{255, 255, 0}, kGreen{0, 255, 0};

Rgb lamp(const Plane& mesh, i32 material) {
    const ColorBGRA c = mesh.materials[material].emissive;
    EXPECT_EQ(mesh.materials[material].ambient.r, c.r);
    return {c.r, c.g, c.b};
}

class TrafficLightTest : public testing::Test {
protected:
    void SetUp() override {
        mesh = mem_new<Plane>(1, 0);
        mesh->alloc(3, 1, 6, 1);
    }
    void TearDown() override {
        delete_mesh(mesh);
        traffic_light_array.clear();
    }
    Plane* mesh = nullptr;
};

TEST_F(TrafficLightTest, LampsFollowTheStateTables) {
    struct Case {
        u8 type, state;
        std::vector<Rgb> lamps;
    } cases[] = {
        {TRAFFIC_LIGHT_CAR, 0, {kGreen, kOff, kOff, kOff, kRed}},
        {TRAFFIC_LIGHT_CAR, 1, {kOff, kRed, kOff, kAmber, kOff}},
        {TRAFFIC_LIGHT_CAR, 2, {kOff, kRed, kGreen, kOff, kOff}},
        {TRAFFIC_LIGHT_WALKER, 0, {kOff, kRed}},
        {TRAFFIC_LIGHT_WALKER, 1, {kGreen, kOff}},
        {TRAFFIC_LIGHT_WALKER, 2, {kGreen, kOff}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << i32(c.type) << " state " << i32(c.state));
        traffic_light_paint(mesh, c.type, c.state);
        for (size_t i = 0; i < c.lamps.size(); ++i) EXPECT_EQ(lamp(*mesh, i32(i) + 1), c.lamps[i]) << "lamp " << i + 1;
    }
    // The body keeps its colour whatever the state.
    const ColorBGRA body = mesh->materials[0].emissive;
    traffic_light_paint(mesh, TRAFFIC_LIGHT_CAR, 0);
    EXPECT_EQ(mesh->materials[0].emissive.r, body.r);
    // States outside the tables and lights of another type change nothing.
    traffic_light_paint(mesh, TRAFFIC_LIGHT_CAR, 7);
    traffic_light_paint(mesh, 3, 1);
    EXPECT_EQ(lamp(*mesh, 1), kGreen);
}

TEST_F(TrafficLightTest, ModelWithFewerLampsRecoloursOnlyThose) {
    Plane* small = mem_new<Plane>(1, 0);
    small->alloc(3, 1, 3, 1);  // body and two lamps, for a car light of five
    traffic_light_paint(small, TRAFFIC_LIGHT_CAR, 1);
    EXPECT_EQ(lamp(*small, 1), kOff);
    EXPECT_EQ(lamp(*small, 2), kRed);
    delete_mesh(small);
}

TEST_F(TrafficLightTest, StateIsKeptUntilShownAndSetUpOnce) {
    const i32 id = traffic_light_array.add(0, 3, 1, TRAFFIC_LIGHT_CAR);
    TrafficLight2* light = traffic_light_array.get(id);
    EXPECT_EQ(light->road_number, 3);
    light->setup(0, 9, 2, TRAFFIC_LIGHT_WALKER);  // a second set-up keeps the first
    EXPECT_EQ(light->road_number, 3);
    traffic_light_update(light, 2);  // no actor yet: only stored
    EXPECT_EQ(light->state, 2);
    traffic_light_update(light, kTrafficLightReshow);
    EXPECT_EQ(light->state, 2);
    light->deinit();
    light->setup(0, 9, 2, TRAFFIC_LIGHT_WALKER);
    EXPECT_EQ(light->road_number, 9);
    EXPECT_EQ(traffic_light_array.get(id + 1), nullptr);
    traffic_light_array.remove(id);
    EXPECT_EQ(traffic_light_array.get(id), nullptr);
    EXPECT_EQ(traffic_light_array.add(0, 1, 1, TRAFFIC_LIGHT_CAR), id);  // the slot is taken again
}

TEST(TrafficLightShadowTest, DetailLevelAndCameraDistanceDecide) {
    struct Case {
        i32 level;
        float distance;
        bool casts;
    } cases[] = {{0, 100, false}, {1, 2500, true}, {2, 2500, true}, {2, 2501, false}, {3, 9000, true}, {4, 9000, true}};
    for (const Case& c : cases)
        EXPECT_EQ(shadow_at_detail(c.level, c.distance), c.casts) << c.level << " at " << c.distance;
    // Outside a shadow pass (or without a view) a light is always drawn.
    TrafficLight2 light;
    EXPECT_TRUE(light.draw_in_pass(nullptr, 0));
}

TEST(StreetLightTest, BurnsFromEveningToMorning) {
    struct Case {
        float minute;
        bool flickers, lit;
    } cases[] = {
        {419.9f, false, true},  {420, false, false},    {1139.9f, false, false}, {1140, false, true},
        {1140, true, false},    {1140.03f, true, true}, {1140.06f, true, false}, {1140.1f, true, false},
        {1140.13f, true, true}, {1140.2f, true, false}, {1140.5f, true, true},   {60, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minute << (c.flickers ? " flickering" : ""));
        float since = c.minute - StreetLight::kEvening;
        if (since < 0) since += 1440;
        EXPECT_EQ(StreetLight::lit_at(c.minute, since, c.flickers), c.lit);
    }
}

TEST(StreetLightTest, SwitchSetsTheChangedFlagOncePerChange) {
    const i32 id = street_light_array.add(0);
    StreetLight* lamp = street_light_array.get(id);
    lamp->set_placement({1, 2, 3}, 0.5f, 0);
    const float kept = game_clock.minute;
    game_clock.minute = 1200;
    street_light_update(lamp);
    EXPECT_EQ(lamp->lit, 1);
    EXPECT_EQ(lamp->changed, 1);
    lamp->changed = 0;
    street_light_update(lamp);
    EXPECT_EQ(lamp->changed, 0);
    game_clock.minute = 600;
    street_light_array.process();
    EXPECT_EQ(lamp->lit, 0);
    EXPECT_EQ(lamp->changed, 1);
    lamp->apply_state(nullptr);  // no actors: the change is taken all the same
    EXPECT_EQ(lamp->changed, 0);
    game_clock.minute = kept;
    street_light_array.clear();
}

}  // namespace
