// One frame of one view: transforms, viewport, background colour and clear,
// then the scene between BeginScene and EndScene. Presenting the frame is the
// main loop's business, not the view's.
#include "engine/app/config.h"
#include "engine/base/mem.h"
#include "engine/fx/object_glow.h"
#include "engine/device/pixel_shader_pool.h"
#include "engine/device/sys3d.h"
#include "engine/model/view_fog.h"
#include "engine/scene/draw_order_sorter.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "engine/scene/view_shader_source.h"

namespace {

// The sky mesh's stage mode that makes the clear take the background colour.
constexpr i32 kSkyBackgroundStageMode = 23;

bool sky_shows_background(const Scene* scene) {
    if (!sky_switch || !scene || !scene->sky_mesh) return false;
    const Plane* sky = scene->sky_mesh;
    return sky->material_count > 0 && sky->materials && sky->materials[0].stage_mode == kSkyBackgroundStageMode;
}

}  // namespace

void View::draw(i32 billboards) {
    if (object_glow) {
        object_glow->render(this, billboards);
        return;
    }
    constexpr i32 kFirstShadowQuality = 1, kLastShadowQuality = 4;
    const i32 quality = game_config.quality_level;
    if (quality >= kFirstShadowQuality && quality <= kLastShadowQuality)
        render_with_shadows(billboards);
    else
        render(billboards);
}

void View::step_adaptive_limit() {
    if (!adaptive_enabled) return;
    if (adaptive_limit == 0.0f) {
        adaptive_limit = adaptive_limit_max;
        return;
    }
    if (adaptive_count < adaptive_target) {
        adaptive_limit += 100.0f;
        if (adaptive_limit > adaptive_limit_max) adaptive_limit = adaptive_limit_max;
    } else if (adaptive_count > adaptive_target) {
        adaptive_limit -= 100.0f;
        if (adaptive_limit < 10.0f) adaptive_limit = 10.0f;
    }
}

void View::begin_frame() {
    step_adaptive_limit();
    adaptive_count = 0;
    // The first draw of the frame must set its shaders.
    sys3d.vertex_shader_switches = 0;
    sys3d.pixel_shader_switches = 0;
    sys3d.bound_vertex_shader = -1;
    sys3d.bound_pixel_shader = -1;
    sys3d.forget_fixed_function_bindings();
}

void View::send_transforms() {
    sys3d.view_matrix = device_view_matrix;
    sys3d.device->SetTransform(D3DTS_VIEW, &sys3d.view_matrix);
    sys3d.projection_matrix = device_projection_matrix;
    sys3d.device->SetTransform(D3DTS_PROJECTION, &sys3d.projection_matrix);
    sys3d.mark_vertex_shader_changes(VSCHANGE_VIEW | VSCHANGE_PROJECTION);
    sys3d.device->SetViewport(&viewport);
}

void View::clear_frame(bool shadow_frame) {
    ColorRGBA background{0, 0, 0, 0};
    if (background_callback) background_callback(this, &background);
    set_fog_color(background);

    if (!clear_target && !clear_depth) return;
    DWORD flags = 0;
    D3DCOLOR value = 0;
    if (clear_target) {
        flags |= D3DCLEAR_TARGET;
        if (sky_shows_background(scene)) {
            value = u32(background.r) << 16 | u32(background.g) << 8 | background.b;
        } else {
            clear_color.a = shadow_frame && scene && scene->sky_mesh ? 255 : 0;
            value = clear_color.color_bgra_to_argb();
        }
    }
    if (clear_depth) {
        flags |= D3DCLEAR_ZBUFFER;
        if (sys3d.stencil_bits > 0) flags |= D3DCLEAR_STENCIL;
    }
    sys3d.device->Clear(0, nullptr, flags, value, 1.0f, 0);
}

void View::render(i32 billboards) {
    // Nothing to draw with before `init` or without a device.
    if (!camera_node || !sys3d.device) return;
    begin_frame();
    reflection_prepass();
    sys3d.mark_vertex_shader_changes(VSCHANGE_ALL);
    if (fog) fog->refresh();
    update_matrices();
    send_transforms();
    clear_frame(false);

    if (!scene || !scene->is_ready()) return;
    if (FAILED(sys3d.device->BeginScene())) return;
    rendering = 1;
    bind_view_to_vertex_shaders(this);
    scene->draw(this);
    if (billboards == 1) scene->draw_billboards(this);
    bind_view_to_vertex_shaders(nullptr);
    sys3d.device->EndScene();
    previous_camera = camera;
    rendering = 0;
}

void View::render_with_shadows(i32 billboards) {
    if (!camera_node || !sys3d.device) return;
    begin_frame();
    if (!sys3d.shadow_depth_surface || !sys3d.shader_model_ok || !sys3d.g16r16_target) {
        // This device cannot draw shadow maps: later frames take the plain one.
        game_config.set_quality_level(0);
        return;
    }
    reflection_prepass();
    sys3d.mark_vertex_shader_changes(VSCHANGE_ALL);
    if (fog) fog->refresh();
    update_matrices();
    send_transforms();
    clear_frame(true);

    if (!shadow_filter_callback || shadow_filter_callback(this)) render_shadow_maps();
    render_main_pass(billboards);
    previous_camera = camera;
}

void View::render_main_pass(i32 billboards) {
    if (!camera_node || !sys3d.device) return;
    if (fog) fog->refresh();
    shadow_pass = 0;
    shadow_receive = 1;
    changed = 1;
    update_matrices();
    send_transforms();
    // The receivers find this view's lights and their maps through the
    // pixel-shader pool.
    bind_view_to_pixel_shaders(this);

    // Drawing after a failed BeginScene would reach a device outside its
    // scene, so the pass is skipped then.
    if (SUCCEEDED(sys3d.device->BeginScene())) {
        rendering = 1;
        bind_view_to_vertex_shaders(this);
        if (scene) {
            scene->draw(this);
            if (billboards == 1) scene->draw_billboards(this);
        }
        bind_view_to_vertex_shaders(nullptr);
        sys3d.device->EndScene();
        rendering = 0;
    }
    bind_view_to_pixel_shaders(nullptr);
    shadow_pass = 0;
    shadow_receive = 0;
    if (sys3d.bound_texture[5]) {
        sys3d.bound_texture[5] = nullptr;
        sys3d.device->SetTexture(5, nullptr);
    }
}

void View::render_billboards() {
    if (!sys3d.device || !scene || !scene->is_ready()) return;
    if (FAILED(sys3d.device->BeginScene())) return;
    rendering = 1;
    scene->draw_billboards(this);
    sys3d.device->EndScene();
    previous_camera = camera;
    rendering = 0;
}

void View::render_scene() {
    update_matrices();
    if (!sorter || !scene) return;
    sorter->begin();
    scene->render(this);
    sorter->flush();
}

// ---- fog and feature flags ------------------------------------------------------

void View::set_fog_range(float start, float end) {
    fog_start = start;
    fog_end = end;
    if (fog) fog->set_linear(fog_color.color_bgra_to_argb(), fog_start, fog_end);
}

void View::set_fog_color(ColorRGBA colour) {
    fog_color.copy_color_swap_rb(colour);
    if (fog) fog->set_linear(fog_color.color_bgra_to_argb(), fog_start, fog_end);
    hand_fog_volume();
}

void View::hand_fog_volume() {
    if (!fog) return;
    // The texture fogs cover the heights of the scene's bounds.
    const Box3 none{};
    const Box3& box = scene ? scene->bounds : none;
    fog->set_height(fog_color.color_bgra_to_argb(), fog_volume[0], fog_volume[1], fog_volume[2], box.min, box.max);
}

void View::set_fog_volume(float a, float b, float c) {
    fog_volume[0] = a;
    fog_volume[1] = c;
    fog_volume[2] = b;
    hand_fog_volume();
}

void View::bind_fog(i32 stage) {
    if (!fog) return;
    constexpr u32 kFogShaderFlags = 0x2 | 0x800;
    if (fog_enabled && (sys3d.current.effect_flags & kFogShaderFlags))
        fog->apply(fog_mode, stage, camera.target.z);
    else
        fog->disable();
}

u32 View::shader_flags() const {
    u32 flags = u32(extra_shader_flags);
    if (fog_enabled) flags |= u32(fog_mode);
    if (reflections_enabled) flags |= 0x20;
    if (hdr_target) flags |= 0x8000;
    return flags;
}

bool View::set_object_glow(bool on) {
    if (!object_glow) {
        object_glow = mem_new<ObjectGlow>();
        object_glow->init();
    }
    return object_glow->enable(on);
}

bool View::reflections_wanted() const { return reflections_enabled && hdr_pass != 2 && hdr_pass != 3; }
