// A room's still furniture on the GL device: a row of the sample chairs in a
// group that lights its actors itself but has fewer lights than an actor
// picks, under a warm directional light (and the fixture's white ambient). Drawn from the group's merged copy
// and then each chair on its own, the two pictures are the same and show the
// chairs lit by the group's light. With VANTRELLO_IMAGE_DIR set both
// pictures are written there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/merged_statics.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/model_gl/scene_gl_fixture.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/sample.h"

namespace {

constexpr u32 kFurnitureClearColour = 0x203040u;
constexpr i32 kChairs = 5;
// The group's one light: warm, so that a lit chair is redder than it is blue.
constexpr ColorRGBA kWarm{240, 160, 80, 255};

class MergedFurnitureGlTest : public scene_gl::SceneGlTest {
protected:
    void prepare_files() override { datagen::sample_models(sample_source_dir(), tmp.path()); }
    void SetUp() override {
        SceneGlTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        chair.load("MODEL\\", "CHAIR", 0, nullptr, nullptr, 0xF);
        ASSERT_NE(chair.model, nullptr);
        scene_test::aim_view(&view, &scene, {0, 0, 20}, 0.3f, 0.5f, 260);
        view.set_clear(1, 1, 0xFF000000u | kFurnitureClearColour);
        const Box3 room{{-200, -200, -10}, {200, 200, 200}};
        group = scene.add_group();
        group->init(&room);
        group->light_actors = 1;
        SceneLight* sun = group->add_light();
        sun->set_kind(SceneLight::KIND_DIRECTIONAL);
        sun->color = kWarm;
        sun->intensity = 1.0f;
        sun->heading = 0.8f;
        sun->pitch = 0.7f;
        sun->update();
        for (i32 i = 0; i < kChairs; i++) {
            Actor* a = new Actor;
            a->init();
            a->def = &chair;
            a->build();
            a->stays_put = 1;
            a->set_position_xyz(float(i * 40 - 80), float(i % 2) * 30.0f, 0);
            a->set_yaw(0.4f * float(i));
            group->add_actor(a);
            row.push_back(a);
        }
    }
    void TearDown() override {
        if (on_gl) {
            for (Actor* a : row) {
                a->free();
                delete a;
            }
            chair.destroy();
        }
        SceneGlTest::TearDown();
    }

    ActorDef chair{};
    SceneGroup* group = nullptr;
    std::vector<Actor*> row;
};

TEST_F(MergedFurnitureGlTest, TheMergedCopyDrawsTheRoomAsEachChairDrawsItself) {
    if (IsSkipped()) return;
    ASSERT_LT(group->num_lights, Actor::kLightSlots);
    view.render(1);
    const std::vector<u32> merged = read_back_buffer(kWidth, kHeight, "furniture_merged");
    ASSERT_NE(group->merged_statics, nullptr) << "the group's still chairs are merged";
    EXPECT_EQ(group->merged_statics->member_count(), kChairs);

    for (Actor* a : row) a->stays_put = 0;
    group->merged_statics->free();
    view.render(1);
    const std::vector<u32> alone = read_back_buffer(kWidth, kHeight, "furniture_alone");
    EXPECT_EQ(group->merged_statics->member_count(), 0);

    // The chairs are on the picture, lit by the group's warm light.
    int drawn = 0, warm = 0, differing = 0, worst = 0;
    for (size_t i = 0; i < alone.size(); i++) {
        const u32 p = alone[i] & 0xFFFFFFu;
        if (p != kFurnitureClearColour) {
            drawn++;
            if (int(p >> 16 & 0xFF) > int(p & 0xFF)) warm++;
        }
        int most = 0;
        for (int shift = 0; shift < 24; shift += 8)
            most = std::max(most, std::abs(int(merged[i] >> shift & 0xFF) - int(alone[i] >> shift & 0xFF)));
        worst = std::max(worst, most);
        if (most > 2) differing++;
    }
    EXPECT_GT(drawn, 2000) << "the chairs cover part of the picture";
    EXPECT_GT(warm, drawn / 2) << "most of them in the warm light";
    // World-space copies round differently from the device's transform: a
    // few edge pixels may flip.
    EXPECT_LE(differing, drawn / 100) << "worst difference " << worst;
}

}  // namespace
