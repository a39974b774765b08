// The primary light pick: the enabled directional light most side-on to the
// camera wins, the record keeps the best and second-best values, and a
// group's pick continues the main scene's record.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "tests/engine/scene/scene_fixture.h"

namespace {

class PrimaryLightTest : public scene_test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        view.reset();
        view.init();
        basis = scene_test::aim_view(&view, &scene, {0, 0, 0}, 0.7f, 0.4f, 100);
    }
    void TearDown() override {
        view.free();
        SceneFixture::TearDown();
    }
    // A light shining along `direction` with the device index.
    static void set_up(SceneLight* light, u32 kind, D3DVECTOR direction, i32 index, bool on = true) {
        light->set_kind(kind);
        light->on = on ? 1 : 0;
        light->d3d_light.Direction = direction;
        light->d3d_light.Diffuse = D3DCOLORVALUE{0.25f, 0.5f, 0.75f, 1.0f};
        light->device_index = index;
    }
    // A unit direction making the given cosine with the viewing axis.
    D3DVECTOR at_cosine(float c) const {
        const float s = std::sqrt(1 - c * c);
        return {basis.axis.x * c + basis.right.x * s, basis.axis.y * c + basis.right.y * s,
                basis.axis.z * c + basis.right.z * s};
    }

    View view;
    scene_test::CameraBasis basis;
};

TEST_F(PrimaryLightTest, TheMostSideOnEnabledDirectionalLightWins) {
    set_up(scene.add_light(), SceneLight::KIND_DIRECTIONAL, at_cosine(1.0f), 0);         // along the axis
    set_up(scene.add_light(), SceneLight::KIND_DIRECTIONAL, at_cosine(-0.1f), 1);        // nearly across
    set_up(scene.add_light(), SceneLight::KIND_DIRECTIONAL, at_cosine(0.0f), 2, false);  // across, but off
    set_up(scene.add_light(), SceneLight::KIND_POINT, at_cosine(0.0f), 3);               // not directional
    set_up(scene.add_light(), SceneLight::KIND_DIRECTIONAL, at_cosine(-0.1f), 4);        // as good: the first stays
    EXPECT_EQ(scene.pick_primary_light(&view), 1);
    const PrimaryLightInfo& info = scene.primary_light_info();
    EXPECT_EQ(info.first_found, 1);
    EXPECT_EQ(info.found_count, 2);
    EXPECT_NEAR(info.best_value, 0.1f, 1e-5);
    EXPECT_NEAR(info.second_value, 0.1f, 1e-5) << "the equal later light is the runner-up";
    EXPECT_FLOAT_EQ(info.color[2], 0.75f);
}

TEST_F(PrimaryLightTest, NoCandidateLeavesTheStartValues) {
    set_up(scene.add_light(), SceneLight::KIND_AMBIENT, at_cosine(0.0f), 0);
    set_up(scene.add_light(), SceneLight::KIND_DIRECTIONAL, at_cosine(0.0f), 1, false);
    EXPECT_EQ(scene.pick_primary_light(&view), -1);
    const PrimaryLightInfo& info = scene.primary_light_info();
    EXPECT_EQ(info.first_found, 0);
    EXPECT_EQ(info.found_count, 0);
    EXPECT_EQ(info.best_value, 999999.0f);
    EXPECT_EQ(info.second_value, 999999.0f);
}

TEST_F(PrimaryLightTest, AGroupPickContinuesTheMainScenesRecord) {
    main_scene.primary_light = PrimaryLightInfo{};
    main_scene.primary_light.best_value = 999999.0f;
    main_scene.primary_light.second_value = 999999.0f;
    // The record as a scene pick left it: a light at cosine 0.3 chosen.
    main_scene.primary_light.first_found = 1;
    main_scene.primary_light.found_count = 1;
    main_scene.primary_light.best_value = 0.3f;
    SceneGroup* group = scene.add_group();
    const Box3 box = {{0, 0, 0}, {1, 1, 1}};
    group->init(&box);
    set_up(group->add_light(), SceneLight::KIND_DIRECTIONAL, at_cosine(0.5f), 7);
    EXPECT_EQ(group->pick_primary_light(&view), -1) << "less side-on than the scene's choice";
    EXPECT_NEAR(main_scene.primary_light.second_value, 0.5f, 1e-5);
    set_up(group->add_light(), SceneLight::KIND_DIRECTIONAL, at_cosine(0.2f), 8);
    EXPECT_EQ(group->pick_primary_light(&view), 8);
    EXPECT_NEAR(main_scene.primary_light.best_value, 0.2f, 1e-5);
    EXPECT_EQ(main_scene.primary_light.found_count, 2);
    main_scene.primary_light = PrimaryLightInfo{};
}

}  // namespace
