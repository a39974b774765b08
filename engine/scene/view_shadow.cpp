// The shadow-map pass of a view: for each directional light that casts at
// the configured quality, an orthographic light camera is fitted around the
// main camera's focus, the scene's depth is drawn into the light's G16R16
// map, and at quality 3 and up a filtered copy is made by drawing the map
// over itself with offsets and maximum blending.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/app/config.h"
#include "engine/device/pixel_shader_pool.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/device/vertex_format.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "engine/scene/view_shader_source.h"
#include "platform/d3dx9math.h"

namespace {

constexpr u32 kDirectionalKind = 2;
constexpr float kLightDistanceFloor = 2500.0f;
constexpr float kLightFarBeforeFit = 4.0f * kLightDistanceFloor;
constexpr i32 kShadowMapFormat = 10;   // G16R16
constexpr i32 kFilteredMapFormat = 1;  // A8R8G8B8
constexpr i32 kFilteredQuality = 3;
constexpr i32 kSoftFilteredQuality = 4;

// Vertex kind 2: position, normal, colour and five coordinate pairs.
struct FilterVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR colour;
    float uv[5][2];
};
static_assert(sizeof(FilterVertex) == 68, "vertex kind 2 layout");
constexpr i32 kFilterVertexKind = 2;

IDirect3DSurface9* level0(TextureBase* texture) {
    auto* target = static_cast<TextureRenderTarget*>(texture);
    IDirect3DSurface9* surface = nullptr;
    if (!target || !target->texture || target->texture->GetSurfaceLevel(0, &surface) != D3D_OK) return nullptr;
    return surface;
}

// A render-target texture of `size` square in format `code`, or null.
TextureBase* make_map(i32 size, i32 code) {
    TextureRenderTarget* map = texture_manager.create_render_target();
    if (!map) return nullptr;
    if (!map->create(size, size, 1, code)) {
        texture_manager.release(map);
        return nullptr;
    }
    return map;
}

void send_view_and_projection(const D3DMATRIX& view, const D3DMATRIX& projection) {
    sys3d.view_matrix = view;
    sys3d.device->SetTransform(D3DTS_VIEW, &sys3d.view_matrix);
    sys3d.projection_matrix = projection;
    sys3d.device->SetTransform(D3DTS_PROJECTION, &sys3d.projection_matrix);
    sys3d.mark_vertex_shader_changes(VSCHANGE_VIEW | VSCHANGE_PROJECTION);
}

void set_shadow_view(View* view) {
    bind_view_to_pixel_shaders(view);
    bind_view_to_vertex_shaders(view);
}

}  // namespace

void View::render_shadow_maps() {
    if (!scene) return;
    const i32 caster_level = game_config.object_detail_threshold;
    for (i32 i = 0; i < scene->light_count(); ++i) {
        SceneLight* light = scene->get_light(i);
        if (!light || !light->is_enabled() || billboard_flag) continue;
        if (light->detail_level == 0 || light->detail_level > caster_level) continue;
        render_shadow_map(light);
    }
}

float View::shadow_focus_distance() const {
    const float n = near_clip, f = far_clip;
    float r = camera.distance;
    if (r < 0.98f * n + 0.02f * f)
        r = 0.98f * n + 0.02f * f;
    else if (r > (n + f) / 2.0f)
        r = (n + f) / 2.0f;
    return r;
}

void View::fit_light_camera(const View& light_view, float* ortho_scale, float* distance, float* half_depth) const {
    const float n = near_clip, f = far_clip;
    const float r = shadow_focus_distance();
    float p = 2.0f * r;
    if (p < 0.8f * n + 0.2f * f) p = 0.8f * n + 0.2f * f;
    if (p > f) p = f;
    float w = 2.0f;
    if (camera.projection == 0)
        w = 2.0f * std::tan(std::atan(camera.zoom) / 2.0f) * f * (p / f);
    else if (camera.projection == 1)
        w = float(std::max(width, height)) * camera.ortho_scale;
    *ortho_scale = std::max(w, p) / float(std::max(light_view.width, light_view.height));
    float h = std::max(r, p - r);
    h = std::max(h, w / 2.0f);
    *half_depth = h;
    *distance = std::max(h, kLightDistanceFloor);
}

void View::render_shadow_map(SceneLight* light) {
    light->shadow_spare = 1;
    View t;
    t.reset();
    t.init();
    t.shadow_pass = 1;
    t.shadow_receive = 0;
    shadow_pass = 1;
    shadow_receive = 0;
    CameraParams c;
    c.init();
    if (light->kind != kDirectionalKind) {
        t.destroy();
        light->shadow_spare = 0;
        return;
    }

    const i32 size = shadow_map_size;
    c.projection = 1;
    c.target = camera.target;
    c.heading = light->heading;
    c.pitch = light->pitch;
    c.distance = kLightDistanceFloor;
    c.ortho_scale = 1.0f;
    t.set_depth_params(near_clip, far_perspective, kLightFarBeforeFit);
    t.set_viewport(nullptr, nullptr, 0, 0, size - 1, size - 1);
    t.set_scene(scene);

    float half_depth = 0.0f;
    fit_light_camera(t, &c.ortho_scale, &c.distance, &half_depth);
    t.set_depth_params(near_clip, far_perspective, c.distance + half_depth);
    t.set_camera(&c);
    t.update_matrices();
    if (light_camera_callback) {
        t.set_camera(&c);
        light_camera_callback(this, &t, &c);
    }
    t.set_camera(&c);

    if (!sys3d.shadow_depth_surface || sys3d.shadow_depth_width != u32(size) ||
        sys3d.shadow_depth_height != u32(size)) {
        sys3d.release_shadow_depth_surface();
        sys3d.create_shadow_depth_surface(u32(size), u32(size));
    }

    if (!light->shadow_map) {
        light->shadow_map = make_map(size, kShadowMapFormat);
    } else if (light->shadow_map->width != size) {
        light->release_shadow_map();
        light->shadow_map = make_map(size, kShadowMapFormat);
    }
    if (light->shadow_map && game_config.quality_level >= kFilteredQuality) {
        if (!light->shadow_map_b) light->shadow_map_b = make_map(size, kFilteredMapFormat);
    } else {
        light->release_shadow_map_b();
    }

    t.mark_changed();
    t.update_matrices();
    t.clip_to_frustum(1);
    light->shadow_view_matrix = t.device_view_matrix;
    light->shadow_projection_matrix = t.device_projection_matrix;

    IDirect3DDevice9* device = sys3d.device;
    IDirect3DSurface9* kept_target = nullptr;
    IDirect3DSurface9* kept_depth = nullptr;
    D3DVIEWPORT9 kept_viewport{};
    device->GetRenderTarget(0, &kept_target);
    device->GetDepthStencilSurface(&kept_depth);
    device->GetViewport(&kept_viewport);

    if (IDirect3DSurface9* map_surface = level0(light->shadow_map)) {
        device->SetRenderTarget(0, map_surface);
        device->SetDepthStencilSurface(sys3d.shadow_depth_surface);
        send_view_and_projection(t.device_view_matrix, t.device_projection_matrix);
        // The map starts white: the farthest depth.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);

        set_shadow_view(this);
        t.rendering = 1;
        device->BeginScene();
        if (t.scene && t.scene->is_ready()) t.scene->draw(&t);
        device->EndScene();
        t.rendering = 0;

        device->SetRenderTarget(0, kept_target);
        device->SetDepthStencilSurface(kept_depth);
        send_view_and_projection(device_view_matrix, device_projection_matrix);
        device->SetViewport(&kept_viewport);
        map_surface->Release();
        set_shadow_view(nullptr);
    }
    light->shadow_spare = 0;
    shadow_pass = 0;
    shadow_receive = 0;

    if (light->shadow_map_b) filter_shadow_map(light, kept_target, kept_depth, kept_viewport);

    if (kept_target) kept_target->Release();
    if (kept_depth) kept_depth->Release();
    t.destroy();
}

void View::filter_shadow_map(SceneLight* light, IDirect3DSurface9* kept_target, IDirect3DSurface9* kept_depth,
                             const D3DVIEWPORT9& kept_viewport) {
    IDirect3DSurface9* filtered = level0(light->shadow_map_b);
    if (!filtered) return;
    IDirect3DDevice9* device = sys3d.device;
    const i32 w = light->shadow_map_b->width, h = light->shadow_map_b->height;

    device->SetRenderTarget(0, filtered);
    device->SetDepthStencilSurface(nullptr);
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    D3DMATRIX ortho;
    D3DXMatrixOrthoLH(&ortho, 2.0f, 2.0f, 4.0f, 8.0f);
    device->SetTransform(D3DTS_WORLD, &identity);
    send_view_and_projection(identity, ortho);
    const D3DVIEWPORT9 map_viewport{0, 0, DWORD(w), DWORD(h), 0.0f, 1.0f};
    device->SetViewport(&map_viewport);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();

    // Quad 0 samples the plain map; quads 1 and 2 sample it four times each
    // with cross and diagonal offsets, weighted by their vertex colours.
    const float du = 2.0f / float(w), dv = 2.0f / float(h);
    const float offsets[3][4][2] = {
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
        {{-du, 0}, {0, -dv}, {du, 0}, {0, dv}},
        {{-du, -dv}, {du, -dv}, {du, dv}, {-du, dv}},
    };
    const u8 weights[3] = {255, 64, 37};
    const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    const float plain_uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    FilterVertex vertices[12] = {};
    u16 indices[18];
    const i32 quads = game_config.quality_level >= kSoftFilteredQuality ? 3 : 2;
    for (i32 q = 0; q < 3; ++q) {
        const u32 shade = weights[q];
        for (i32 v = 0; v < 4; ++v) {
            FilterVertex& out = vertices[q * 4 + v];
            out.x = corners[v][0];
            out.y = corners[v][1];
            out.z = 5.0f;
            out.nz = -1.0f;
            out.colour = 0xFF000000u | shade << 16 | shade << 8 | shade;
            for (i32 s = 0; s < 4; ++s) {
                out.uv[s][0] = plain_uv[v][0] + offsets[q][s][0];
                out.uv[s][1] = plain_uv[v][1] + offsets[q][s][1];
            }
        }
        const u16 base = u16(q * 4);
        const u16 quad_indices[6] = {0, 1, 2, 2, 1, 3};
        for (i32 k = 0; k < 6; ++k) indices[q * 6 + k] = u16(base + quad_indices[k]);
    }

    D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = material.Specular = material.Emissive = {0, 0, 0, 1};
    device->SetMaterial(&material);
    sys3d.forget_material_colours();
    for (i32 stage = 0; stage < 4; ++stage) {
        auto* map = static_cast<TextureRenderTarget*>(light->shadow_map);
        sys3d.bound_texture[stage] = map->texture;
        device->SetTexture(DWORD(stage), map->texture);
        sys3d.set_addressu(stage, D3DTADDRESS_CLAMP);
        sys3d.set_addressv(stage, D3DTADDRESS_CLAMP);
        sys3d.set_magfilter(stage, D3DTEXF_LINEAR);
        sys3d.set_minfilter(stage, D3DTEXF_LINEAR);
        sys3d.set_mipfilter(stage, D3DTEXF_LINEAR);
    }
    sys3d.bound_texture[4] = nullptr;
    device->SetTexture(4, nullptr);

    constexpr u32 kShadowObjectStageMode = 61;
    constexpr u32 kBlendOpMax = 5, kBlendOpAdd = 1;
    sys3d.set_lighting(0);
    sys3d.set_zenable(0);
    sys3d.set_zwriteenable(0);
    sys3d.set_alphablendenable(1);
    sys3d.set_blendop(kBlendOpMax);
    sys3d.set_srcblend(D3DBLEND_ONE);
    sys3d.set_destblend(D3DBLEND_ONE);
    sys3d.set_alphatestenable(0);
    sys3d.set_localviewer(0);
    sys3d.set_specularenable(0);
    sys3d.set_cullmode(D3DCULL_NONE);
    sys3d.set_depthbias(0);
    sys3d.set_alpharef(128);
    sys3d.set_ambientmaterialsource(0);

    device->SetVertexShader(nullptr);
    sys3d.bound_vertex_shader = -1;
    sys3d.forget_fixed_function_bindings();
    if (const VertexFormatInfo* info = vertex_format_info(kFilterVertexKind)) device->SetFVF(info->fvf);
    PixelShaderEntry* shader =
        sys3d.pixel_shader_pool ? sys3d.pixel_shader_pool->get_shader(kFilterVertexKind, 3, kShadowObjectStageMode, 0)
                                : nullptr;
    if (shader) {
        if (sys3d.bound_pixel_shader != shader->index) {
            device->SetPixelShader(shader->shader);
            sys3d.bound_pixel_shader = shader->index;
            ++sys3d.pixel_shader_switches;
        }
    } else {
        device->SetPixelShader(nullptr);
        sys3d.bound_pixel_shader = -1;
    }
    device->SetRenderState(D3DRS_AMBIENT, 0xFF000000);
    sys3d.set_colorwriteenable(0xF);

    sys3d.append_vertices(kFilterVertexKind, vertices, u32(quads * 4));
    sys3d.append_indices(indices, u32(quads * 6), 0);
    sys3d.draw_indexed(0, 0, u32(quads * 2));
    sys3d.set_blendop(kBlendOpAdd);
    device->EndScene();

    send_view_and_projection(device_view_matrix, device_projection_matrix);
    device->SetRenderTarget(0, kept_target);
    device->SetDepthStencilSurface(kept_depth);
    device->SetViewport(&kept_viewport);
    filtered->Release();
    for (i32 stage = 1; stage < 4; ++stage) {
        sys3d.set_addressu(stage, D3DTADDRESS_WRAP);
        sys3d.set_addressv(stage, D3DTADDRESS_WRAP);
    }
}
