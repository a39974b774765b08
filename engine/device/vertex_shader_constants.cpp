// Loading the constants of the bound vertex-shader variant from the device
// state before a draw: transforms, material, texture transforms, shadow
// matrices, scattering terms, the dot3 light, the device lights and the fog
// range. Every value goes through set_constant by its id, so a constant
// the variant does not use costs nothing; changed_bits decides which
// groups are reloaded.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/error.h"
#include "engine/device/sys3d.h"
#include "engine/device/vertex_format.h"
#include "engine/device/vertex_shader_set.h"
#include "platform/d3dx9math.h"

namespace {

constexpr i32 kKindTangent = 5;
constexpr i32 kKindSkinned = 7;
constexpr i32 kKindBlended = 8;
constexpr u32 kBump = 0x1;
constexpr u32 kDeviceFog = 0x2;
constexpr u32 kScattering = 0x40;
constexpr u32 kScatterStage = 0x800;
constexpr u32 kShadowRender = 0x2000;
constexpr u32 kShadowReceive = 0x4000;
constexpr u32 kNotSet = 0xFFFFFFFFu;
// This is 1 / ln 2, so a shader can form e^x as 2^(x * 1.442695). It travels as the w component of
// constant_values.
constexpr float kLog2E = 1.442695f;
constexpr float kScatterFogDistance = 8000.0f;
constexpr float kRayleighFactor = 5.9683104f;  // 100 * 3 / (16 pi)
constexpr float kMieFactor = 7.957747f;        // 100 / (4 pi)
constexpr float kShadowConstantBias = 0.001f;
// Bounds both the device slots that load_lights scans and the local arrays it fills, so one pass
// over the slots cannot overrun those arrays.
constexpr i32 kMaxLights = 8;

struct Vec4 {
    float v[4];
};

Vec4 colour(const D3DCOLORVALUE& c) { return {{c.r, c.g, c.b, c.a}}; }
Vec4 vector(const D3DVECTOR& d, float w = 0.0f) { return {{d.x, d.y, d.z, w}}; }

bool is_one_of(i32 value, std::initializer_list<i32> list) {
    for (i32 v : list)
        if (v == value) return true;
    return false;
}

bool skinned_or_blended(const VertexShaderVariant* v) {
    return v->format->kind == kKindSkinned || v->format->kind == kKindBlended;
}

// Direct3D hands float render states over as raw DWORD bits. The bytes are copied because a
// numeric cast would turn the bit pattern into a huge, unrelated number.
float as_float(DWORD bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

// Loads the registers of one variant before a draw. The material, texture transforms and shadow
// matrices go up on each call, while the other groups look at changed_bits. The view, projection
// and world bits are cleared only at the very end because load_lights still tests VSCHANGE_VIEW
// after load_transforms has used it.
void VertexShaderSet::update_constants(VertexShaderVariant* v) {
    if (!v || !layer->device) return;
    IDirect3DDevice9* device = layer->device;
    const i32 kind = v->format->kind;

    // 1. A clip plane in the shader for devices without clip planes.
    if ((kind == kKindSkinned || kind == kKindBlended) && layer->caps.MaxUserClipPlanes == 0 && layer->ps_major >= 1) {
        // Only the lowest enabled plane reaches the shader: with a mask of binary 0110, plane 1 is
        // loaded and plane 2 is ignored. With no plane enabled the zeros go up, which clears
        // whatever an earlier draw left in the register.
        DWORD enabled = 0;
        device->GetRenderState(D3DRS_CLIPPLANEENABLE, &enabled);
        float plane[4] = {0, 0, 0, 0};
        for (DWORD i = 0; i < 6; ++i)
            if (enabled & (1u << i)) {
                device->GetClipPlane(i, plane);
                break;
            }
        set_constant(v, VSC_CLIP_PLANE, 0, 1, plane);
    }
    // 2. The cube map's axes.
    if (is_one_of(v->stage_mode, {9, 14, 15, 16, 17, 18, 46, 47, 48, 49, 50, 55})) {
        // Three registers of four floats: (0,1,0), (0,0,-1) and (-1,0,0), each with w 0. Dotting a
        // vector (x, y, z) with them in turn gives (y, -z, -x).
        const float axes[12] = {0, 1, 0, 0, 0, 0, -1, 0, -1, 0, 0, 0};
        set_constant(v, VSC_CUBE_MAPPING, 0, 3, axes);
    }
    // 3. Material.
    const float values[4] = {0.0f, 0.5f, 1.0f, kLog2E};
    const float values2[4] = {2.0f, 0.0f, 0.0f, 0.0f};
    set_constant(v, VSC_CONSTANT_VALUES, 0, 1, values);
    set_constant(v, VSC_CONSTANT_VALUES2, 0, 1, values2);
    // Starts zeroed, so no uninitialised stack values reach the shader should GetMaterial leave
    // the structure unfilled.
    D3DMATERIAL9 material{};
    device->GetMaterial(&material);
    set_constant(v, VSC_MATERIAL_AMBIENT, 0, 1, colour(material.Ambient).v);
    set_constant(v, VSC_MATERIAL_DIFFUSE, 0, 1, colour(material.Diffuse).v);
    set_constant(v, VSC_MATERIAL_SPECULAR, 0, 1, colour(material.Specular).v);
    set_constant(v, VSC_MATERIAL_EMISSIVE, 0, 1, colour(material.Emissive).v);
    const float power[4] = {material.Power, material.Power, material.Power, material.Power};
    set_constant(v, VSC_MATERIAL_SPECULAR_POWER, 0, 1, power);
    // 4, 5.
    load_transforms(v);
    // 6.
    load_texture_transforms(v);
    // 7.
    if (view) load_shadows(v);
    // 8.
    if ((v->flags & (kScattering | kScatterStage)) && (changed_bits & VSCHANGE_SCATTER)) load_scattering(v);
    // 9.
    if (kind == kKindTangent) load_dot3(v);
    // 10.
    if (v->lighting) load_lights(v);
    // 11.
    if ((v->flags & (kDeviceFog | kScatterStage)) && (changed_bits & VSCHANGE_FOG)) load_fog(v);
    // 12.
    changed_bits &= ~(VSCHANGE_VIEW | VSCHANGE_PROJECTION | VSCHANGE_WORLD);
}

namespace {

// A matrix as registers: the rows of its transpose (its columns).
void transposed_rows(const D3DMATRIX& m, float out[16]) {
    // Direct3D matrices hold the translation in their fourth row. Transposed, it lands in the w of
    // the first three registers: out[3] is m._41, out[7] is m._42 and out[11] is m._43. A shader
    // can then transform a position with one dot product per register.
    for (i32 r = 0; r < 4; ++r)
        for (i32 c = 0; c < 4; ++c) out[r * 4 + c] = m.m[c][r];
}

}  // namespace

// Rebuilds the matrix products when the world bit is set and the eye position when the view bit is
// set. It leaves both bits standing, since update_constants clears them after the lights are done.
void VertexShaderSet::load_transforms(VertexShaderVariant* v) {
    if (changed_bits & VSCHANGE_WORLD) {
        D3DMATRIX world = layer->world_matrix;
        // Skinned and blended variants get no world matrix here, so their worldviewproj is just
        // view times projection. The object matrix is still loaded unchanged as model_to_world.
        if (skinned_or_blended(v)) D3DXMatrixIdentity(&world);
        D3DMATRIX world_view, world_view_projection, inverse;
        D3DXMatrixMultiply(&world_view, &world, &layer->view_matrix);
        D3DXMatrixMultiply(&world_view_projection, &world_view, &layer->projection_matrix);
        float rows[16];
        transposed_rows(world_view_projection, rows);
        set_constant(v, VSC_WORLDVIEWPROJ, 0, 4, rows);
        transposed_rows(world_view, rows);
        // Three registers are enough for an affine matrix: its fourth column is (0, 0, 0, 1) and
        // carries no information. Only the projected product above needs all four.
        set_constant(v, VSC_WORLDVIEW, 0, 3, rows);
        transposed_rows(world, rows);
        set_constant(v, VSC_WORLD, 0, 3, rows);
        transposed_rows(layer->object_matrix, rows);
        set_constant(v, VSC_MODEL_TO_WORLD, 0, 3, rows);
        // D3DXMatrixInverse returns null for a singular matrix, such as a world matrix scaled to
        // zero on one axis. Identity then stands in, so the registers do not receive an unset
        // matrix.
        if (!D3DXMatrixInverse(&inverse, nullptr, &world_view)) D3DXMatrixIdentity(&inverse);
        transposed_rows(inverse, rows);
        set_constant(v, VSC_WORLDVIEWIT, 0, 3, rows);
    }
    if (changed_bits & VSCHANGE_VIEW) {
        D3DMATRIX camera;
        if (!D3DXMatrixInverse(&camera, nullptr, &layer->view_matrix)) D3DXMatrixIdentity(&camera);
        // The translation row of the inverted view matrix is the camera's position in world space.
        const float eye[4] = {camera._41, camera._42, camera._43, 1.0f};
        set_constant(v, VSC_EYE, 0, 1, eye);
    }
}

// Loads a matrix for each stage on every call, without looking at changed_bits. A stage with no
// transform gets identity, so a shader that multiplies by it anyway passes its coordinates
// through.
void VertexShaderSet::load_texture_transforms(VertexShaderVariant* v) {
    for (i32 s = 0; s < kStages; ++s) {
        const u32 flags = layer->stage_states[s][SS_texturetransformflags];
        D3DMATRIX m;
        D3DXMatrixIdentity(&m);
        // Zero is D3DTTFF_DISABLE and all ones marks a state that was not set; both keep the
        // identity matrix.
        if (flags != 0 && flags != kNotSet) {
            layer->device->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + s), &m);
            if (v->stage_mode == 54) {
                // The transpose needs an untouched copy to read from. Done in place, m[1][0] would
                // be read after m[0][1] had already been written over it. Modes other than 54 send
                // the rows as Direct3D stores them, unlike the matrices of load_transforms.
                const D3DMATRIX plain = m;
                for (i32 r = 0; r < 4; ++r)
                    for (i32 c = 0; c < 4; ++c) m.m[r][c] = plain.m[c][r];
            }
        }
        set_constant(v, VSC_TEXTURE_TRANSFORM_0 + s, 0, 4, &m.m[0][0]);
    }
    // The shader computes every coordinate itself: the stages take them as
    // they come, and the next commit applies the material's stages again.
    for (i32 s = 0; s < 6; ++s) {
        layer->set_texcoord_index(s, static_cast<u32>(s));
        layer->set_texturetransformflags(s, D3DTTFF_DISABLE);
    }
    layer->changed = 1;
}

// Serves two exclusive cases. A variant that renders a shadow map takes the casting light and
// returns; one that receives shadows takes the lights of the view. If both flags are set,
// rendering wins. The view must be set, which update_constants checks before calling.
void VertexShaderSet::load_shadows(VertexShaderVariant* v) {
    if (!(v->flags & (kShadowRender | kShadowReceive)) || !view->has_scene()) return;
    D3DMATRIX world = layer->world_matrix;
    if (skinned_or_blended(v)) D3DXMatrixIdentity(&world);
    // Chains world, light view and light projection into the single worldviewprojLight constant.
    // It has room for one matrix, so a second call replaces the first.
    auto light_projection = [&](const ShaderLight& light) {
        D3DMATRIX world_light, product;
        D3DXMatrixMultiply(&world_light, &world, &light.view_matrix);
        D3DXMatrixMultiply(&product, &world_light, &light.projection_matrix);
        float rows[16];
        transposed_rows(product, rows);
        set_constant(v, VSC_WORLDVIEWPROJ_LIGHT, 0, 4, rows);
    };
    if (v->flags & kShadowRender) {
        ShaderLight light{};
        if (!view->casting_light(&light)) return;
        light_projection(light);
        const D3DMATRIX& p = light.projection_matrix;
        // A width of zero or less becomes 1 to keep the division below defined.
        const float width = light.map_width > 0 ? float(light.map_width) : 1.0f;
        // 2 / p._11 is the width the projection covers, so dividing by the map width gives the
        // size of one texel, and p._33 scales that to depth. With an orthographic width of 100,
        // p._11 is 0.02; a 1000 texel map then gives 2 / 0.02 / 1000 = 0.1, times p._33.
        const float s = p._11 != 0.0f ? 2.0f / p._11 / width * p._33 : 0.0f;
        const float bias[4] = {s, s, kShadowConstantBias, 0.0f};
        set_constant(v, VSC_SHADOW_SLOPE_BIAS, 0, 1, bias);
        set_constant(v, VSC_SHADOW_MAP_LIGHT_DIRECTION, 0, 1, vector(light.light.Direction).v);
        return;
    }
    // Each receiving light overwrites the one before: the last one stays.
    ShaderLight lights[kMaxLights];
    // The view fills at most kMaxLights entries. With no receiving light the loop does not run and
    // the shadow registers keep their earlier contents.
    const i32 n = view->receiving_lights(lights, kMaxLights);
    for (i32 i = 0; i < n; ++i) {
        light_projection(lights[i]);
        set_constant(v, VSC_SHADOW_MAP_LIGHT_DIFFUSE, 0, 1, colour(lights[i].light.Diffuse).v);
        set_constant(v, VSC_SHADOW_MAP_LIGHT_SPECULAR, 0, 1, colour(lights[i].light.Specular).v);
        set_constant(v, VSC_SHADOW_MAP_LIGHT_DIRECTION, 0, 1, vector(lights[i].light.Direction).v);
    }
}

// Derives the scattering constants from the stored ScatterParams and clears its own change bit;
// set_scatter_params raises it again. b holds the combined coefficient per channel. For example,
// scales 1 and 0.5 with beta1 0.02, beta2 0.01 and extra 0.03 give 2 + 50 * 0.04 = 4.
void VertexShaderSet::load_scattering(VertexShaderVariant* v) {
    changed_bits &= ~VSCHANGE_SCATTER;
    const ScatterParams& p = scatter;
    float b[3];
    for (i32 c = 0; c < 3; ++c)
        b[c] = 100.0f * p.beta1_scale * p.beta1[c] + 100.0f * p.beta2_scale * (p.beta2[c] + p.beta2_extra[c]);
    const float length = std::sqrt(p.sun_vector[0] * p.sun_vector[0] + p.sun_vector[1] * p.sun_vector[1] +
                                   p.sun_vector[2] * p.sun_vector[2]);
    // A zero sun vector yields a zero direction instead of a division by zero. Otherwise the
    // result is normalised and reversed: (0, 3, 4) has length 5 and becomes (0, -0.6, -0.8).
    const float n = length > 0.0f ? 1.0f / length : 0.0f;
    const float sun_direction[4] = {-p.sun_vector[0] * n, -p.sun_vector[1] * n, -p.sun_vector[2] * n, 0.0f};
    set_constant(v, VSC_SUN_DIRECTION, 0, 1, sun_direction);
    set_constant(v, VSC_SUN_COLOR, 0, 1, p.sun_color);
    const float g = p.hg_g;
    const float f_hg[4] = {1.0f - g * g, 1.0f + g, 2.0f * g, 0.0f};
    set_constant(v, VSC_F_HG, 0, 1, f_hg);
    const float sum[4] = {b[0] * p.scatter_scale, b[1] * p.scatter_scale, b[2] * p.scatter_scale, 0.0f};
    set_constant(v, VSC_BETA1_PLUS_BETA2, 0, 1, sum);
    // A channel with no scattering gets 0 as its reciprocal, so no infinity reaches the shader.
    // These are reciprocals of b itself, without the scatter_scale applied to the sum above.
    const float inverse[4] = {b[0] != 0.0f ? 1.0f / b[0] : 0.0f, b[1] != 0.0f ? 1.0f / b[1] : 0.0f,
                              b[2] != 0.0f ? 1.0f / b[2] : 0.0f, 0.0f};
    set_constant(v, VSC_ONE_OVER_BETA1_PLUS_BETA2, 0, 1, inverse);
    float dash1[4], dash2[4];
    for (i32 c = 0; c < 3; ++c) {
        // The factors already contain the 100 that b applies separately. beta2_extra takes part in
        // b but not in the second of these terms.
        dash1[c] = kRayleighFactor * p.beta1_scale * p.beta1[c];
        dash2[c] = kMieFactor * p.beta2_scale * p.beta2[c];
    }
    dash1[3] = dash2[3] = 0.0f;
    set_constant(v, VSC_BETA_DASH_1, 0, 1, dash1);
    set_constant(v, VSC_BETA_DASH_2, 0, 1, dash2);
    // The first four floats of the block: the reflectance and beta1's red.
    set_constant(v, VSC_TERRAIN_REFLECTANCE, 0, 1, p.terrain_reflectance);
    const float multipliers[4] = {0.0f, p.inscatter_scale, 0.0f, 0.0f};
    set_constant(v, VSC_TERM_MULTIPLIERS, 0, 1, multipliers);
    const float fog[4] = {kScatterFogDistance, 0.0f, 0.0f, 0.0f};
    set_constant(v, VSC_SCATTERING_FOG_CONSTANT, 0, 1, fog);
}

// Takes the sun from the view's scene first and falls back to the device light at sun_light_index.
// With neither, the registers stay as they are and a message appears once, since dot3_warned stays
// set until init.
void VertexShaderSet::load_dot3(VertexShaderVariant* v) {
    D3DLIGHT9 light{};
    bool found = false;
    if (view && view->has_scene() && view->sun_light(&light)) {
        found = true;
    } else if (sun_light_index != -1) {
        found = layer->device_light(sun_light_index, &light);
    }
    if (!found) {
        if (!dot3_warned) error.message("No Dot3 light assigned for dot3 vertex!");
        dot3_warned = true;
        return;
    }
    // Reversed so that the vector points from the surface towards the light, ready for a dot
    // product with the normal.
    const float direction[4] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0.0f};
    const float diffuse[4] = {light.Diffuse.r, light.Diffuse.g, light.Diffuse.b, 1.0f};
    set_constant(v, VSC_DOT3_LIGHT_DIRECTION, 0, 1, direction);
    set_constant(v, VSC_DOT3_LIGHT_DIFFUSE, 0, 1, diffuse);
}

// Sorts the device lights by importance and loads them, then the ambient colour. The order matters
// because set_constant silently drops entries past the register limit: with one register per light
// constant, only the first point light and the first directional light survive.
void VertexShaderSet::load_lights(VertexShaderVariant* v) {
    struct Entry {
        i32 slot;
        float key;
        D3DLIGHT9 light;
    };
    const bool lit = !v->format->no_normal && layer->render_states[RS_lighting] == 1;
    if (lit) {
        const D3DMATRIX& w = layer->world_matrix;
        const D3DMATRIX& view_matrix = layer->view_matrix;
        Entry points[kMaxLights], directionals[kMaxLights];
        i32 point_count = 0, directional_count = 0;
        // Without a change to the directional lights or the view, none are collected and their
        // registers keep the earlier values. Point lights are collected each time because their
        // distance depends on the object being drawn.
        const bool collect_directional = (changed_bits & (VSCHANGE_DIRECTIONAL | VSCHANGE_VIEW)) != 0;
        for (i32 slot = 0; slot < kMaxLights; ++slot) {
            D3DLIGHT9 light{};
            if (!layer->device_light(slot, &light)) continue;
            if (light.Type == D3DLIGHT_POINT) {
                // Squared distance from the object's origin to the light. Leaving out the square
                // root does not alter the order, and the nearest light comes first.
                const float dx = w._41 - light.Position.x, dy = w._42 - light.Position.y, dz = w._43 - light.Position.z;
                points[point_count++] = {slot, dx * dx + dy * dy + dz * dz, light};
            } else if (light.Type == D3DLIGHT_DIRECTIONAL && collect_directional) {
                // The z component of the light's direction in view space. The larger it is, the
                // more the light shines along the view axis, and such lights are sorted to the
                // front.
                const float key = light.Direction.x * view_matrix._31 + light.Direction.y * view_matrix._32 +
                                  light.Direction.z * view_matrix._33;
                directionals[directional_count++] = {slot, key, light};
            }
        }
        if (point_count > 1)
            std::stable_sort(points, points + point_count,
                             [](const Entry& a, const Entry& b) { return a.key < b.key; });
        if (directional_count > 1 && (changed_bits & VSCHANGE_DIRECTIONAL))
            std::stable_sort(directionals, directionals + directional_count,
                             [](const Entry& a, const Entry& b) { return a.key > b.key; });
        for (i32 n = 0; n < point_count; ++n) {
            const D3DLIGHT9& l = points[n].light;
            set_constant(v, VSC_POINT_LIGHT_POSITION, n, 1, vector(l.Position, 1.0f).v);
            const float attenuation[4] = {l.Attenuation0, l.Attenuation1, l.Attenuation2, l.Range};
            set_constant(v, VSC_POINT_LIGHT_ATTENUATION, n, 1, attenuation);
            set_constant(v, VSC_POINT_LIGHT_DIFFUSE, n, 1, colour(l.Diffuse).v);
            set_constant(v, VSC_POINT_LIGHT_SPECULAR, n, 1, colour(l.Specular).v);
        }
        const bool dot3 = (v->flags & kBump) && v->format->kind == kKindTangent && dot3_switch && sun_light_index != -1;
        for (i32 n = 0; n < directional_count; ++n) {
            const D3DLIGHT9& l = directionals[n].light;
            set_constant(v, VSC_DIRECTIONAL_LIGHT_DIRECTION, n, 1, vector(l.Direction).v);
            Vec4 diffuse = colour(l.Diffuse);
            // The dot3 fragment adds the sun's diffuse part per pixel from the constants of
            // load_dot3, so it is blacked out here to avoid counting it twice. Its specular part
            // remains.
            if (dot3 && directionals[n].slot == sun_light_index) diffuse.v[0] = diffuse.v[1] = diffuse.v[2] = 0.0f;
            set_constant(v, VSC_DIRECTIONAL_LIGHT_DIFFUSE, n, 1, diffuse.v);
            set_constant(v, VSC_DIRECTIONAL_LIGHT_SPECULAR, n, 1, colour(l.Specular).v);
        }
        // Laid out as a shader loop register: iteration count, start index, step. Five point
        // lights with one register give {1, 0, 1, 0}, so the loop does not index past the loaded
        // entries.
        const int account_points[4] = {std::min(point_count, register_count(VSC_POINT_LIGHT_POSITION)), 0, 1, 0};
        set_constant(v, VSC_ACCOUNT_POINT_LIGHT, 0, 1, account_points);
        if (changed_bits & VSCHANGE_DIRECTIONAL) {
            const int account[4] = {std::min(directional_count, register_count(VSC_DIRECTIONAL_LIGHT_DIRECTION)), 0, 1,
                                    0};
            set_constant(v, VSC_ACCOUNT_DIRECTIONAL_LIGHT, 0, 1, account);
        }
        const int no_spots[4] = {0, 0, 1, 0};
        set_constant(v, VSC_ACCOUNT_SPOT_LIGHT, 0, 1, no_spots);
        // Clears the first attenuation register, so the range and falloff of a light from an
        // earlier draw do not linger there.
        if (point_count == 0) {
            const float zero[4] = {0, 0, 0, 0};
            set_constant(v, VSC_POINT_LIGHT_ATTENUATION, 0, 1, zero);
        }
    }
    if (changed_bits & VSCHANGE_AMBIENT) {
        DWORD ambient = 0;
        layer->device->GetRenderState(D3DRS_AMBIENT, &ambient);
        // Unpacks a D3DCOLOR, which is ordered alpha, red, green, blue from the top byte.
        // 0x00804020 becomes about (0.502, 0.251, 0.125), and alpha is replaced by 0.
        const float c[4] = {float((ambient >> 16) & 0xFF) / 255.0f, float((ambient >> 8) & 0xFF) / 255.0f,
                            float(ambient & 0xFF) / 255.0f, 0.0f};
        set_constant(v, VSC_AMBIENT_LIGHT_COLOR, 0, 1, c);
    }
    changed_bits &= ~(VSCHANGE_AMBIENT | VSCHANGE_DIRECTIONAL | VSCHANGE_POINT | VSCHANGE_SPOT);
}

// The last two components turn linear fog into one multiply and add. Start 100 and end 500 give
// 1/400 = 0.0025 and -0.25, so a distance of 300 yields 300 * 0.0025 - 0.25 = 0.5. When start
// equals end both are 0, which avoids a division by zero.
void VertexShaderSet::load_fog(VertexShaderVariant* v) {
    DWORD start_bits = 0, end_bits = 0;
    layer->device->GetRenderState(D3DRS_FOGSTART, &start_bits);
    layer->device->GetRenderState(D3DRS_FOGEND, &end_bits);
    const float start = as_float(start_bits), end = as_float(end_bits);
    const float range = end - start;
    const float fog[4] = {start, end, range != 0.0f ? 1.0f / range : 0.0f, range != 0.0f ? -start / range : 0.0f};
    set_constant(v, VSC_FOG_CONSTANT, 0, 1, fog);
    changed_bits &= ~VSCHANGE_FOG;
}
