// Stencil shadow volumes: for one light a mesh builds the triangles that
// face the light, kept in place as a cap, and for every silhouette edge of
// that lit region a quad stretched away from the light. The result goes to
// scratch arrays of the device layer for the caller to render into the
// stencil buffer, and a scene group prepares the stencil for each of its
// shadow lights. Nothing in the game builds one; its shadows come from the
// shadow maps.
#include <cstring>

#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/model/view_fog.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/transform_node.h"
#include "engine/math/vector.h"
#include "engine/scene/view.h"
#include "platform/vmath.h"

namespace {

constexpr float kExtrusion = 300.0f;
constexpr float kFacingLimit = 1e-7f;
constexpr u16 kUnmapped = 0xFFFF;
// Builds whose remap table fits this many entries (meshes of up to 12,288
// vertices) allocate nothing.
constexpr i32 kFixedRemap = 24576;
constexpr i32 kVolumeVertexSize = 36;
constexpr u32 kVolumeColour = 0xFF000000u;  // black, alpha 255
// The cap (3 indices) and up to three side quads (18) per lit triangle.
constexpr i32 kIndicesPerTriangle = 21;
constexpr i32 kEdgesPerTriangle = 3;
constexpr u32 kAllColourChannels = 0xF;

const D3DMATRIX kIdentityMatrix = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

bool has_volume_kind(u8 kind) { return kind == 1 || kind == 2 || kind == 5; }

// Grows a scratch array to exactly `need` entries when it holds fewer; the
// old contents are not kept.
template <typename T>
T* ensure_scratch(T* array, i32* capacity, i32 need, i32 entry_size) {
    if (need <= *capacity && array) return array;
    if (array) MEM_DEL(array);
    *capacity = need;
    return static_cast<T*>(MEM_ALLOC(size_t(need) * size_t(entry_size)));
}

// Edges are ordered by first index ascending, then second index descending.
bool edge_before(const u16* e, u16 a, u16 b) { return e[0] < a || (e[0] == a && e[1] > b); }

// Bisection: the position of (a, b), or -1 with `*insert` where it belongs.
i32 find_edge(const u16* list, i32 count, u16 a, u16 b, i32* insert) {
    i32 low = 0, high = count;
    while (low < high) {
        const i32 mid = (low + high) / 2;
        if (edge_before(list + 2 * mid, a, b))
            low = mid + 1;
        else
            high = mid;
    }
    if (insert) *insert = low;
    return low < count && list[2 * low] == a && list[2 * low + 1] == b ? low : -1;
}

void remove_edge(u16* list, i32* count, i32 at) {
    std::memmove(list + 2 * at, list + 2 * at + 2, size_t(*count - at - 1) * 2 * sizeof(u16));
    --*count;
}

D3DVECTOR position_of(const u8* vertices, i32 size, i32 i) {
    D3DVECTOR p;
    std::memcpy(&p, vertices + i64(i) * size, sizeof p);
    return p;
}

}  // namespace

void Plane::toggle_shadow_edge(u16* list, i32* count, u16 a, u16 b) {
    if (*count == 0) {
        list[0] = a;
        list[1] = b;
        *count = 1;
        return;
    }
    i32 at = find_edge(list, *count, b, a, nullptr);
    if (at < 0) at = find_edge(list, *count, a, b, nullptr);
    if (at >= 0) {
        remove_edge(list, count, at);
        return;
    }
    i32 insert = 0;
    find_edge(list, *count, a, b, &insert);
    std::memmove(list + 2 * insert + 2, list + 2 * insert, size_t(*count - insert) * 2 * sizeof(u16));
    list[2 * insert] = a;
    list[2 * insert + 1] = b;
    ++*count;
}

void Plane::build_shadow_volume(const SceneLight* light, void** out_vertices, i32* out_vertex_count, u16** out_indices,
                                i32* out_triangle_count, u8* out_flag, D3DMATRIX* out_matrix, float extra_length) {
    *out_vertices = nullptr;
    *out_indices = nullptr;
    if (!has_volume_kind(kind)) return;
    const bool borrowing = shared && source;
    if (vertex_count < 3 && !borrowing) return;
    // A shared copy reads its source's vertices and primitives; every way
    // out gives them back.
    borrow_source();

    // The light's direction, in the mesh's own space.
    D3DVECTOR l;
    if (TransformNode* light_node = light->get_node()) {
        light_node->update_world(1);
        l = {light_node->world._31, light_node->world._32, light_node->world._33};
    } else {
        D3DMATRIX orbit;
        matrix_orbit_camera(&orbit, light->heading, light->pitch, 0.0f, 0.0f);
        l = {orbit._31, orbit._32, orbit._33};
    }
    if ((light->kind == SceneLight::KIND_SPOT || light->kind == SceneLight::KIND_POINT) && nodes) {
        nodes[0].update_world(1);
        const D3DVECTOR at = {nodes[0].world._41, nodes[0].world._42, nodes[0].world._43};
        vec3_sub(&l, &at, &light->position);
        vector_normalize(&l);
    }
    if (!baked && nodes) {
        nodes[0].update_world(1);
        D3DMATRIX inverse;
        matrix_inverse(&inverse, &nodes[0].world);
        vector_transform(&l, &l, &inverse);
        *out_matrix = nodes[0].world;
    } else {
        *out_matrix = kIdentityMatrix;
    }
    const float reach = kExtrusion + extra_length;

    const i32 v_count = vertex_count;
    const i32 t_count = triangle_count;
    *out_vertex_count = 0;
    *out_triangle_count = 0;
    *out_flag = 0;
    // Output indices are 16-bit: a mesh whose doubled vertices do not fit
    // gets no volume.
    if (2 * v_count >= kUnmapped || !indices) {
        return_source();
        return;
    }
    sys3d.shadow_volume_vertices = ensure_scratch(sys3d.shadow_volume_vertices, &sys3d.shadow_volume_vertex_capacity,
                                                  2 * v_count, kVolumeVertexSize);
    sys3d.shadow_volume_indices = ensure_scratch(sys3d.shadow_volume_indices, &sys3d.shadow_volume_index_capacity,
                                                 kIndicesPerTriangle * t_count, i32(sizeof(u16)));
    // The edge list holds at most three edges per lit triangle, so sizing it
    // from the triangles keeps every toggle inside it.
    sys3d.shadow_edge_list = ensure_scratch(sys3d.shadow_edge_list, &sys3d.shadow_edge_capacity,
                                            kEdgesPerTriangle * t_count + 1, i32(2 * sizeof(u16)));
    *out_vertices = sys3d.shadow_volume_vertices;
    *out_indices = sys3d.shadow_volume_indices;
    u16* out = sys3d.shadow_volume_indices;

    i32 size = 0;
    const u8* vertices = static_cast<const u8*>(get_vertices(&size));
    if (!shadow_edges) {
        // Each vertex welded to the first vertex at the same place.
        shadow_edges = static_cast<u16*>(MEM_ALLOC(size_t(v_count) * sizeof(u16)));
        for (i32 i = 0; i < v_count; ++i) {
            const D3DVECTOR p = position_of(vertices, size, i);
            i32 j = 0;
            while (j < i) {
                const D3DVECTOR q = position_of(vertices, size, j);
                if (vec3_equal(&p, &q)) break;
                ++j;
            }
            shadow_edges[i] = u16(j);
        }
    }

    u16* edges = sys3d.shadow_edge_list;
    i32 edge_count = 0;
    i32 triangles = 0;
    const bool lit_kind = light->kind == SceneLight::KIND_DIRECTIONAL || light->kind == SceneLight::KIND_POINT;
    for (i32 t = 0; t < t_count && lit_kind; ++t) {
        const u16 a = shadow_edges[indices[3 * t]];
        const u16 b = shadow_edges[indices[3 * t + 1]];
        const u16 c = shadow_edges[indices[3 * t + 2]];
        if (a == b || b == c || a == c) continue;
        const D3DVECTOR pa = position_of(vertices, size, a);
        const D3DVECTOR pb = position_of(vertices, size, b);
        const D3DVECTOR pc = position_of(vertices, size, c);
        D3DVECTOR e1, e2, n;
        vec3_sub(&e1, &pb, &pa);
        vec3_sub(&e2, &pc, &pb);
        cross_product(&n, &e1, &e2);
        if (!(dot_product(&n, &l) < kFacingLimit)) continue;
        toggle_shadow_edge(edges, &edge_count, b, a);
        toggle_shadow_edge(edges, &edge_count, c, b);
        toggle_shadow_edge(edges, &edge_count, a, c);
        out[3 * triangles] = a;
        out[3 * triangles + 1] = b;
        out[3 * triangles + 2] = c;
        ++triangles;
    }
    sys3d.shadow_edge_count = edge_count;
    if (edge_count == 0) {
        return_source();
        return;
    }
    const u16 v = u16(v_count);
    for (i32 e = 0; e < edge_count; ++e) {
        const u16 e0 = edges[2 * e], e1 = edges[2 * e + 1];
        u16* q = out + 3 * triangles;
        q[0] = e0;
        q[1] = e1;
        q[2] = u16(e0 + v);
        q[3] = e1;
        q[4] = u16(e1 + v);
        q[5] = u16(e0 + v);
        triangles += 2;
    }
    *out_triangle_count = triangles;

    // Only the vertices the triangles use are made, in order of first use.
    u16 fixed_remap[kFixedRemap];
    u16* remap = 2 * v_count <= kFixedRemap ? fixed_remap : static_cast<u16*>(MEM_ALLOC(size_t(2 * v_count) * 2));
    std::memset(remap, 0xFF, size_t(2 * v_count) * sizeof(u16));
    D3DVECTOR d;
    vec3_scale(&d, &l, reach);
    u8* made = static_cast<u8*>(sys3d.shadow_volume_vertices);
    i32 made_count = 0;
    for (i32 k = 0; k < 3 * triangles; ++k) {
        const u16 index = out[k];
        if (remap[index] == kUnmapped) {
            remap[index] = u16(made_count);
            D3DVECTOR p = position_of(vertices, size, index < v ? index : index - v);
            if (index >= v) vec3_add_to(&p, &d);
            u8* vertex = made + i64(made_count) * kVolumeVertexSize;
            std::memcpy(vertex, &p, sizeof p);
            std::memcpy(vertex + 24, &kVolumeColour, sizeof kVolumeColour);
            ++made_count;
        }
        out[k] = remap[index];
    }
    if (remap != fixed_remap) MEM_DEL(remap);
    *out_vertex_count = made_count;
    return_source();
}

void SceneGroup::set_up_shadow_stencil(View* view, i32 stencil_bits) {
    IDirect3DDevice9* device = sys3d.device;
    sys3d.set_stencilenable(1);
    for (i32 stage = 0; stage < Material::kStages; ++stage) {
        if (!sys3d.bound_texture[stage]) continue;
        sys3d.bound_texture[stage] = nullptr;
        device->SetTexture(DWORD(stage), nullptr);
    }
    const i32 fog_was = view->get_fog_enabled();
    view->set_fog_enabled(0);
    if (view->fog) view->fog->disable();
    const bool masks_colour = (sys3d.caps.PrimitiveMiscCaps & D3DPMISCCAPS_COLORWRITEENABLE) != 0;
    const DWORD full = stencil_bits > 0 ? 1u << (stencil_bits - 1) : 0u;
    for (i32 i = 0; i < num_lights; ++i) {
        const SceneLight* light = lights[i];
        if (!light->casts_shadow_volumes || light->kind == SceneLight::KIND_AMBIENT) continue;
        device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 0.0f, full);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_STENCILREF, 1);
        device->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFFu);
        device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
        if (masks_colour) sys3d.set_color_write_enable(0);
    }
    sys3d.set_stencilenable(0);
    view->set_fog_enabled(fog_was);
    if (masks_colour) sys3d.set_color_write_enable(kAllColourChannels);
}
