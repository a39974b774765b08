// The reflection pre-pass of a view's frame: before the scene is drawn, the
// reflective meshes of the groups in view render the scene mirrored into
// their reflection textures, so the render paths can sample them.
#include "engine/app/config.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/texfx/tex_effect.h"
#include "engine/nav/planar.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"

namespace {

// Groups farther than 5000 units (squared) from the camera in the ground
// plane get no reflections.
constexpr i32 kReflectionReachSq = 25000000;
constexpr u32 kNoStage = 0xFFFFFFFFu;

bool within_reach(const Box3& box, float x, float y) {
    if (x >= box.min.x && x <= box.max.x && y >= box.min.y && y <= box.max.y) return true;
    const float edges[4][4] = {{box.min.x, box.min.y, box.max.x, box.min.y},
                               {box.max.x, box.min.y, box.max.x, box.max.y},
                               {box.max.x, box.max.y, box.min.x, box.max.y},
                               {box.min.x, box.max.y, box.min.x, box.min.y}};
    i32 nearest = 0;
    for (i32 e = 0; e < 4; ++e) {
        const i32 d = i32(segment_distance_sq(edges[e][0], edges[e][1], edges[e][2], edges[e][3], x, y));
        if (e == 0 || d < nearest) nearest = d;
    }
    return nearest < kReflectionReachSq;
}

// The stage that holds material m's reflection texture: for a material
// showing a texture effect, the first stage of its layer whose effect
// texture is in place; otherwise the mesh's stored stage (none: stage 0).
// A texture-effect material without such a stage answers kNoStage.
u32 reflection_stage(const Plane* mesh, i32 m) {
    const Material& material = mesh->materials[m];
    const u32 mode = u32(material.stage_mode);
    if (TexEffect::is_effect_mode(mode)) {
        const TexEffect* effect = tex_effect_res.get(TexEffect::effect_of(mode));
        const i32 layer = TexEffect::layer_of(mode);
        if (!effect || layer >= TexEffect::kMaxLayers) return kNoStage;
        const TexEffectLayer& l = effect->layers[layer];
        for (i32 s = 0; s < l.stage_count && s < Material::kStages; ++s)
            if (l.stages[s].texture[0] && material.textures[s]) return u32(s);
        return kNoStage;
    }
    const u32 stored = mesh->reflection_stages ? mesh->reflection_stages[m] : kNoStage;
    return stored == kNoStage ? 0 : stored;
}

void reflect_mesh(Plane* mesh, View* view) {
    for (i32 m = mesh->material_count - 1; m >= 0; --m) {
        const Material& material = mesh->materials[m];
        if (!(material.reflection_amount > 0.0f)) continue;
        const u32 stage = reflection_stage(mesh, m);
        if (stage >= u32(Material::kStages)) continue;
        auto* texture = dynamic_cast<TextureRenderTarget*>(material.textures[stage]);
        if (!texture) continue;
        if (texture->reflection_mark == reflection_pass_serial) {
            mesh->material_matrices[m] = texture->reflection_matrix;
            mesh->reflection_stages[m] = stage;
            continue;
        }
        D3DMATRIX matrix;
        if (!mesh->render_reflection(m, view, texture, &matrix)) continue;
        mesh->material_matrices[m] = matrix;
        mesh->reflection_stages[m] = stage;
        texture->reflection_mark = reflection_pass_serial;
        texture->reflection_matrix = matrix;
    }
}

}  // namespace

void View::update_reflections() {
    if (!scene) return;
    ++reflection_pass_serial;
    if (reflection_pass_serial == 0) ++reflection_pass_serial;
    i32 count = 0;
    SceneGroup** groups = scene->collect_in_frustum(this, &count);
    camera_node->update_world(1);
    const float x = camera_node->world._41, y = camera_node->world._42;
    for (i32 g = count - 1; g >= 0; --g) {
        SceneGroup* group = groups[g];
        if (!group->has_reflectors() || !within_reach(group->bounds, x, y)) continue;
        for (i32 r = 0; r < group->reflector_count(); ++r) {
            Plane* mesh = group->get_reflector(r);
            if (!mesh->is_ready() || !mesh->is_reflective()) continue;
            if (mesh->owner_kind == MESH_OWNER_SWITCHED_3 && !owner_kind3_switch) continue;
            reflect_mesh(mesh, this);
        }
    }
}

void View::reflection_prepass() {
    const u8 quality = game_config.reflection_level;
    if ((quality != 2 && quality != 3) || !sys3d.extra_depth_surface || !scene || !scene->is_ready()) return;
    if (pre_render_callback) pre_render_callback(this);
    if (reflections_wanted()) update_reflections();
}
