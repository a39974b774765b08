#include <gtest/gtest.h>

#include "engine/app/config.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"

namespace {

// Scenes and groups add cleared lights at the end and remove only their own.
template <class Holder>
void check_light_list(Holder& holder) {
    SceneLight* lights[20];
    for (SceneLight*& l : lights) l = holder.add_light();
    EXPECT_EQ(holder.num_lights, 20);
    EXPECT_EQ(lights[0]->on_device, 0);
    holder.remove_light(lights[3]);
    EXPECT_EQ(holder.num_lights, 19);
    EXPECT_EQ(holder.get_light(3), lights[4]);
    EXPECT_EQ(holder.get_light(18), lights[19]);
    SceneLight stranger{};
    holder.remove_light(&stranger);
    EXPECT_EQ(holder.num_lights, 19);
}

TEST(LightLists, SceneAndGroup) {
    Scene scene;
    scene.reset();
    scene.init();
    check_light_list(scene);
    scene.free();

    SceneGroup group;
    group.reset();
    const Box3 box{{0, 0, 0}, {1, 1, 1}};
    group.init(&box);
    check_light_list(group);
    group.free();
}

// Switching the lights on for a level (ambient lights, which need no
// device slot): the enabled ones always, the others
// at level 0 or above the shadow detail setting; restoring gives back what
// was on before.
TEST(LightLists, LightsOnForALevel) {
    Scene scene;
    scene.reset();
    scene.init();
    SceneLight* enabled = scene.add_light();
    SceneLight* disabled = scene.add_light();
    for (SceneLight* light : {enabled, disabled}) light->set_kind(SceneLight::KIND_AMBIENT);
    enabled->on = 1;
    disabled->on = 0;
    const i32 saved = game_config.shadow_detail_threshold;
    game_config.shadow_detail_threshold = 2;
    struct Case {
        i32 level;
        u8 disabled_on;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{2, 0}, Case{3, 1}}) {
        scene.lights_on_level(0, c.level);
        EXPECT_EQ(enabled->on_device, 1) << "level " << c.level;
        EXPECT_EQ(disabled->on_device, c.disabled_on) << "level " << c.level;
        scene.restore_lights();
    }
    EXPECT_EQ(enabled->on_device, 0) << "both were off before";
    EXPECT_EQ(disabled->on_device, 0);
    game_config.shadow_detail_threshold = saved;
    scene.free();
}

}  // namespace
