// Scene lights: the defaults of a new light, the device light block by kind,
// the ambient sum with its clamp and its bounded list, detail cuts and copies.
#include "engine/scene/scene_light.h"

#include <gtest/gtest.h>

#include "engine/app/config.h"
#include "engine/scene/transform_node.h"

namespace {

// Hands out lights from a fixed array and keeps the global ambient_lights list empty between
// tests, since that list stores pointers to lights that die with the fixture.
class SceneLightTest : public ::testing::Test {
protected:
    void SetUp() override { ambient_lights.count = 0; }
    void TearDown() override {
        // Runs over every slot, used or not, so both calls have to accept a light that was never
        // made or attached. Detaching comes first, while the light is still intact.
        for (SceneLight& l : lights) {
            l.detach_from_device();
            l.free();
        }
        ambient_lights.count = 0;
    }
    // clear comes first so that it cannot wipe the values set after it. Colour and intensity are
    // written straight into the fields, so mark_changed is needed for the next update to rebuild
    // the device block.
    SceneLight* make(u32 kind, ColorRGBA colour = {240, 240, 240, 255}, float intensity = 1.0f) {
        SceneLight& l = lights[used++];
        l.clear();
        l.set_kind(kind);
        l.color = colour;
        l.intensity = intensity;
        l.mark_changed();
        return &l;
    }
    // Room for one light more than the ambient list takes, which the capacity test needs, and one
    // spare.
    SceneLight lights[AmbientLightList::kCapacity + 2]{};
    i32 used = 0;
};

TEST_F(SceneLightTest, SpotDefaultsAndDeviceBlock) {
    SceneLight* spot = make(SceneLight::KIND_SPOT);
    ASSERT_NE(spot->get_node(), nullptr);
    EXPECT_EQ(spot->on, 1);
    EXPECT_FLOAT_EQ(spot->range, 10000.0f);
    EXPECT_FLOAT_EQ(spot->theta, 1.5707964f);
    EXPECT_FLOAT_EQ(spot->attenuation[1], 1.0f);
    EXPECT_TRUE(spot->is_enabled());
    // The first update follows make's mark_changed and does the work; the second finds nothing to
    // do and returns 0.
    EXPECT_EQ(spot->update(), 1);
    EXPECT_EQ(spot->update(), 0) << "nothing changed since";
    EXPECT_EQ(spot->d3d_light.Type, D3DLIGHT_SPOT);
    EXPECT_FLOAT_EQ(spot->d3d_light.Diffuse.r, 240.0f / 255.0f);
    EXPECT_FLOAT_EQ(spot->d3d_light.Specular.b, 240.0f / 255.0f);
    EXPECT_FLOAT_EQ(spot->d3d_light.Diffuse.a, 1.0f);
    EXPECT_FLOAT_EQ(spot->d3d_light.Ambient.r, 0.0f);

    SceneLight* ambient = make(SceneLight::KIND_AMBIENT);
    ambient->update();
    // An ambient light is passed on as a directional one with black diffuse, its colour moved to
    // the Ambient field.
    EXPECT_EQ(ambient->d3d_light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(ambient->d3d_light.Diffuse.r, 0.0f);
    EXPECT_FLOAT_EQ(ambient->d3d_light.Ambient.g, 240.0f / 255.0f);
    EXPECT_EQ(ambient->get_node(), nullptr);

    // The pointer is nulled along with the delete so that TearDown's free does not meet a dead
    // node.
    delete spot->node;
    spot->node = nullptr;
    EXPECT_FALSE(spot->is_enabled()) << "a spot light without its node takes no part";
    // The override is consulted ahead of the node test, so it can enable even a spot light that
    // has no node.
    spot->override_set = 1;
    spot->override_value = 1;
    EXPECT_TRUE(spot->is_enabled());
}

TEST_F(SceneLightTest, AmbientColourSumsClampsAndKeepsItsListBounded) {
    // Two reds of 200 make 400, clamped to 0xFF; at half intensity they make 100 + 100 = 200,
    // which is 0xC8. Alpha is 0xFF in both.
    struct Case {
        float intensity;
        u32 expected;
    } cases[] = {{1.0f, 0xFFFF0000u}, {0.5f, 0xFFC80000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intensity);
        AmbientLightList list{};
        SceneLight a{}, b{};
        a.color = b.color = ColorRGBA{200, 0, 0, 255};
        a.intensity = b.intensity = c.intensity;
        list.lights[0] = &a;
        list.lights[1] = &b;
        list.count = 2;
        EXPECT_EQ(ambient_colour_of(list), c.expected);
    }
    EXPECT_EQ(ambient_colour_of(AmbientLightList{}), 0xFF000000u) << "no ambient light: opaque black";

    for (i32 i = 0; i < AmbientLightList::kCapacity + 1; ++i) make(SceneLight::KIND_AMBIENT)->attach_to_device();
    EXPECT_EQ(ambient_lights.count, AmbientLightList::kCapacity);
    EXPECT_EQ(lights[AmbientLightList::kCapacity].on_device, 0) << "the 21st ambient light stays off";

    // Taking one out of the middle keeps the others in order.
    lights[3].detach_from_device();
    EXPECT_EQ(ambient_lights.count, AmbientLightList::kCapacity - 1);
    // The later entries move down by one, so the light after the removed one now fills slot 3.
    EXPECT_EQ(ambient_lights.lights[3], &lights[4]);

    // The source is attached, yet its copy still compares equal without being listed, and
    // detaching the copy leaves the count alone.
    SceneLight copy{};
    copy.clear();
    copy.copy(lights[5]);
    EXPECT_TRUE(copy.equals(lights[5]));
    copy.detach_from_device();
    EXPECT_EQ(ambient_lights.count, AmbientLightList::kCapacity - 1) << "a copy is not in the list";
    copy.free();
}

TEST_F(SceneLightTest, DetailLevelAgainstTheCut) {
    SceneLight* sun = make(SceneLight::KIND_DIRECTIONAL);
    SceneLight* lamp = make(SceneLight::KIND_POINT);
    EXPECT_EQ(sun->detail_level, 1);
    // The threshold is global, so it is put back at the end for the tests that follow.
    const i32 saved = game_config.object_detail_threshold;
    // A light is used while its level is above the cut: level 1 passes cut 0 but not cut 1. The
    // point light passes at all three.
    struct Case {
        i32 cut;
        bool sun_used;
    } cases[] = {{0, true}, {1, false}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        game_config.object_detail_threshold = c.cut;
        EXPECT_EQ(sun->within_detail_level(nullptr), c.sun_used);
        EXPECT_TRUE(lamp->within_detail_level(nullptr));
    }
    game_config.object_detail_threshold = saved;
}

}  // namespace
