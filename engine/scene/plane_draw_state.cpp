// The small operations with which the mesh render paths set up the device
// for one mesh and one material: the mesh's shader feature bits, its
// texture-coordinate animations, its bone matrices, its surface mode, and
// the cached device setters the paths call for every material.
#include "engine/app/config.h"
#include "engine/device/sys3d.h"
#include "engine/texfx/tex_anim.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"

// ---------------------------------------------------------------------------
// Plane

u32 Plane::feature_mask(const View* view) const {
    u32 mask = 0;
    // The configured caster and receiver levels are the detail thresholds
    // that the quality level sets.
    if (view->shadow_pass) {
        if (caster_level != 0 && game_config.object_detail_threshold >= caster_level) mask |= 0x2000;
    } else if (view->shadow_receive) {
        if (receiver_level != 0 && game_config.shadow_detail_threshold >= receiver_level) mask |= 0x4000;
    }
    if (flags_a & 0x04) mask |= 0x1;
    if (flags_a & 0x08) mask |= 0x40;
    // A shadow caster is drawn into the depth map, where the tint means nothing.
    if (((flags_a & 0x10) || (daylit && view->daylight_on)) && !(mask & 0x2000)) mask |= 0x80;
    if (flags_a & 0x20) mask |= 0x200;
    if (flags_a & 0x40) mask |= 0x800;
    if ((flags_b & FLAG_B_GLOW) && hdr_pass == 2) mask |= 0x10000;
    return mask;
}

void Plane::set_daylit(u8 on) {
    daylit = on;
    const i32 top = lod_count < kLodLevels ? lod_count : kLodLevels;
    for (i32 i = 0; i < top; ++i)
        if (lods[i]) lods[i]->daylit = on;
}

void Plane::bind_texture_animation(const char* model_name, u8 variant) {
    if (effect_index != 0 || material_count == 0 || !model_name || !model_name[0]) return;
    // A miss is not retried.
    const TexAnim* found = tex_anim_res.find_anim(model_name, variant, nullptr);
    effect_index = found ? found->number : -1;
}

void Plane::apply_texture_animation(i32 material) {
    sys3d.clear_texture_animations();
    if (effect_index > 0 && material >= 0) {
        if (TexAnim* anim = tex_anim_res.anim(effect_index))
            for (i32 i = 0; i < anim->count; ++i) {
                TexAnimStage& entry = anim->stages[i];
                if (entry.material == material && entry.stage >= 0 && entry.stage < Sys3d::kStages)
                    sys3d.set_texture_animation(entry.stage, &entry.animator);
            }
        sys3d.animation_time = effect_value;
    } else {
        sys3d.animation_time = 0;
    }
}

void Plane::upload_bone_matrices() {
    constexpr i32 kBonesPerLoad = 40;
    if (nodes) load_bone_registers(nodes, node_count, kBonesPerLoad);
}

void Plane::load_bone_registers(const TransformNode* bones, i32 count, i32 group) {
    // Without a vertex-shader set the device skins nothing and there is no
    // receiver.
    VertexShaderSet* set = sys3d.vertex_shader_set;
    constexpr i32 kMaxGroup = 40;
    if (!set || !bones || group <= 0 || group > kMaxGroup) return;
    float rows[kMaxGroup * 12];
    for (i32 first = 0; first < count; first += group) {
        const i32 n = count - first < group ? count - first : group;
        for (i32 b = 0; b < n; ++b) {
            const D3DMATRIX& m = bones[first + b].world;
            for (i32 r = 0; r < 3; ++r)
                for (i32 c = 0; c < 4; ++c) rows[b * 12 + r * 4 + c] = m.m[c][r];
        }
        set->set_constant(nullptr, VSC_HARDWARE_BONE_MATRIX, first * 3, n * 3, rows);
    }
}

void Plane::upload_blend_matrices(View* view) {
    VertexShaderSet* set = sys3d.vertex_shader_set;
    if (kind != 8 || !set || !nodes || !(view->shadow_receive || view->shadow_pass)) return;
    const D3DMATRIX& first = nodes[0].world;
    const D3DMATRIX& second = node_count >= 2 ? nodes[1].world : first;
    float rows[12];
    for (i32 which = 0; which < 2; ++which) {
        const D3DMATRIX& m = which == 0 ? first : second;
        for (i32 r = 0; r < 3; ++r)
            for (i32 c = 0; c < 4; ++c) rows[r * 4 + c] = m.m[c][r];
        set->set_constant(nullptr, which == 0 ? VSC_VERTEX_BLEND_MATRIX_0 : VSC_VERTEX_BLEND_MATRIX_1, 0, 3, rows);
    }
}

void Plane::set_scatter_scale(const View* view, u32 stage_mode) {
    if (!sys3d.vertex_shader_set) return;
    constexpr u32 kScatterStageMode = 33;
    constexpr float kScatterDistance = 2000.0f;
    sys3d.vertex_shader_set->scatter.scatter_scale =
        stage_mode == kScatterStageMode ? view->far_clip / kScatterDistance : 1.0f;
}

u32 Plane::set_surface_mode(u32 mode) {
    surface_mode = mode;
    if (mode == 1) {
        on_surface_mode_1();
        on_surface_mode_1_draw();
    }
    return mode;
}

// Hooks of surface mode 1, kept for the meshes that ask for it.
void Plane::on_surface_mode_1() {}
void Plane::on_surface_mode_1_draw() {}

// ---------------------------------------------------------------------------
// Sys3d: the cached setters of the mesh paths

void Sys3d::set_cull_mode(u32 value) { set_render_state(RS_cullmode, value); }

void Sys3d::set_z_enable(u32 value) { set_render_state(RS_zenable, value); }

void Sys3d::set_z_write_enable(u32 value) { set_render_state(RS_zwriteenable, value); }

void Sys3d::set_texcoord_index(i32 stage, u32 value) { set_stage_state(stage, SS_texcoordindex, value); }

void Sys3d::set_light_map_allowed(u8 allowed) {
    part_has_light_map = allowed;
    const i32 effective = light_maps_enabled && allowed ? 1 : 0;
    pending.light_map_layer = effective;
    // The pixel-shader choice depends on it: a change must reach the commit.
    if (effective != current.light_map_layer) changed = 1;
}
