// The primary light pick: among the enabled directional lights, the one
// whose direction is closest to perpendicular to the camera's viewing axis,
// so that the vertex shaders' sun lights the view from the side. Nothing in
// the game calls it; the sun is named with Scene::set_sun_light.
#include <cmath>

#include "engine/device/sys3d.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "platform/vmath.h"

namespace {

constexpr float kNoValue = 999999.0f;
constexpr i32 kMaxFoundCount = 2;

// Steps the record through `lights`; the device index of the light chosen
// here, or -1.
i32 pick_among(PrimaryLightInfo* info, SceneLight* const* lights, i32 count, View* view) {
    const D3DMATRIX* camera = view->get_camera_matrix();
    const D3DVECTOR axis = {camera->_31, camera->_32, camera->_33};
    i32 index = -1;
    for (i32 i = 0; i < count; ++i) {
        SceneLight* light = lights[i];
        if (light->kind != SceneLight::KIND_DIRECTIONAL || !light->is_enabled()) continue;
        const D3DVECTOR direction = light->d3d_light.Direction;
        const float d = std::fabs(dot_product(&direction, &axis));
        if (d < info->best_value) {
            if (info->first_found == 1) {
                info->second_value = info->best_value;
                if (info->found_count < kMaxFoundCount) ++info->found_count;
            } else {
                info->first_found = 1;
                ++info->found_count;
            }
            info->direction = direction;
            const D3DCOLORVALUE& c = light->d3d_light.Diffuse;
            info->color[0] = c.r;
            info->color[1] = c.g;
            info->color[2] = c.b;
            info->color[3] = c.a;
            info->best_value = d;
            index = light->device_index;
        } else if (d < info->second_value) {
            info->second_value = d;
        }
    }
    if (index >= 0 && sys3d.vertex_shader_set) sys3d.vertex_shader_set->sun_light_index = index;
    return index;
}

}  // namespace

i32 Scene::pick_primary_light(View* view) {
    primary_light = PrimaryLightInfo{};
    primary_light.best_value = kNoValue;
    primary_light.second_value = kNoValue;
    return pick_among(&primary_light, lights, num_lights, view);
}

i32 SceneGroup::pick_primary_light(View* view) {
    // Group picks continue the application scene's record, so a group light
    // wins only when it is more side-on than the lights met before.
    return pick_among(&main_scene.primary_light, lights, num_lights, view);
}
