#include <gtest/gtest.h>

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

}  // namespace
