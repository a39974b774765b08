// Baking a scene group's own static lights into the diffuse colours of a
// mesh's vertices: ambient, directional and point lights summed per vertex
// over a base colour, each scaled by the colours of the vertex's material.
// Done once when a mesh is placed, so the drawing needs no device lights
// for them.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/device/vertex_format.h"
#include "engine/model/actor.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/transform_node.h"
#include "platform/vmath.h"

namespace {

// The most lights one bake takes into account.
constexpr i32 kMaxBakedLights = 307;
constexpr u8 kSkinnedDeviceKind = 7;
// The hardware-skinned vertex: two positions, two normals, two bone
// register offsets (bone number x 3) and two weights.
constexpr i32 kSkinnedNormalA = 24, kSkinnedNormalB = 36, kSkinnedBones = 48, kSkinnedWeights = 52;

// Byte offset of the diffuse colour within a vertex, by vertex kind; -1 for
// the kinds whose vertices carry no colour that lighting is baked into.
i32 baked_colour_offset(i32 kind) {
    switch (kind) {
    case 1: return 24;
    case 2: return 24;
    case 4: return 12;
    case 5: return 24;
    case 7: return 60;
    case 8: return 28;
    default: return -1;
    }
}

// The kinds whose own normal lights them (7 uses its blended one).
bool has_own_normal(i32 kind) { return kind == 1 || kind == 2 || kind == 5; }

struct BakedLight {
    const SceneLight* light;
    D3DVECTOR where;  // position, or the direction towards the light
    float range_sq;
};

float dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

D3DVECTOR world_translation(TransformNode* node) {
    node->update_world(1);
    return D3DVECTOR{node->world._41, node->world._42, node->world._43};
}

// Position and normal of a hardware-skinned vertex, blended from its two bones.
void blend_skinned(Plane* mesh, const u8* v, D3DVECTOR* p, D3DVECTOR* n) {
    u16 bones[2];
    float weights[2];
    std::memcpy(bones, v + kSkinnedBones, sizeof(bones));
    std::memcpy(weights, v + kSkinnedWeights, sizeof(weights));
    *p = D3DVECTOR{0, 0, 0};
    *n = D3DVECTOR{0, 0, 0};
    for (i32 k = 0; k < 2; k++) {
        const i32 node = bones[k] / 3;
        if (node >= i32(mesh->node_count)) continue;
        mesh->nodes[node].update_world(1);
        D3DVECTOR local_p, local_n, tp, tn;
        std::memcpy(&local_p, v + k * 12, sizeof(local_p));
        std::memcpy(&local_n, v + (k == 0 ? kSkinnedNormalA : kSkinnedNormalB), sizeof(local_n));
        point_transform(&tp, &local_p, &mesh->nodes[node].world);
        vector_transform(&tn, &local_n, &mesh->nodes[node].world);
        p->x += weights[k] * tp.x;
        p->y += weights[k] * tp.y;
        p->z += weights[k] * tp.z;
        n->x += weights[k] * tn.x;
        n->y += weights[k] * tn.y;
        n->z += weights[k] * tn.z;
    }
    if (dot(*n, *n) > 0) vector_normalize(n);
}

// Per vertex, in order, the material it is lit with: its material's vertex
// range when the mesh keeps them, else the material of the first triangle
// using it; a vertex found by neither keeps the choice of the vertex before
// it. With the ranges (or one material) each choice is found as the vertices
// are reached, so that baking a sorted mesh again takes no memory; only a
// mesh without them needs a table from its triangles.
class VertexMaterials {
public:
    explicit VertexMaterials(const Plane* mesh) : mesh_(mesh) {
        if (mesh->material_count <= 1 || mesh->material_vertex_ranges) return;
        by_triangle_.assign(size_t(mesh->vertex_count), -1);
        for (i32 t = 0; t < mesh->triangle_count; t++)
            for (i32 c = 0; c < 3; c++) {
                const u16 v = mesh->indices[t * 3 + c];
                if (v < mesh->vertex_count && by_triangle_[v] < 0) by_triangle_[v] = mesh->triangle_materials[t];
            }
    }

    // Called for the vertices 0, 1, 2, ... in turn.
    i32 next(i32 v) {
        i32 m = -1;
        if (mesh_->material_count > 1) m = mesh_->material_vertex_ranges ? ranged(v) : by_triangle_[size_t(v)];
        if (m < 0 || m >= mesh_->material_count) m = previous_;
        previous_ = m;
        return m;
    }

private:
    i32 ranged(i32 v) const {
        for (i32 m = 0; m < mesh_->material_count; m++)
            if (v >= mesh_->material_vertex_ranges[m].low && v <= mesh_->material_vertex_ranges[m].high) return m;
        return -1;
    }

    const Plane* mesh_;
    std::vector<i32> by_triangle_;
    i32 previous_ = 0;
};

u8 scaled(u8 channel, u8 by) { return u8(u32(channel) * by / 255); }

}  // namespace

void SceneGroup::bake_lighting(Plane* target, ColorRGBA base) {
    const i32 offset = baked_colour_offset(target->kind);
    i32 size = 0;
    u8* bytes = static_cast<u8*>(target->get_vertices(&size));
    if (offset < 0 || !bytes) return;

    D3DMATRIX inverse{};
    inverse._11 = inverse._22 = inverse._33 = inverse._44 = 1;
    if (target->nodes && target->node_count > 0) {
        target->nodes[0].update_world(1);
        matrix_inverse(&inverse, &target->nodes[0].world);
    }
    const bool into_mesh_space = !target->baked && target->kind != kSkinnedDeviceKind;

    BakedLight gathered[kMaxBakedLights];
    i32 count = 0;
    for (i32 i = 0; i < num_lights && count < kMaxBakedLights; i++) {
        SceneLight* light = lights[i];
        if (!(light->intensity > 0) || !light->is_enabled()) continue;
        light->update();
        BakedLight& b = gathered[count];
        b.light = light;
        b.range_sq = light->range * light->range;
        b.where = light->node ? world_translation(light->node) : light->position;
        if (light->kind == SceneLight::KIND_POINT && target->owner_kind == MESH_OWNER_ACTOR && target->owner) {
            float sphere[4];
            static_cast<const Actor*>(target->owner)->get_world_point(sphere, true);
            const D3DVECTOR d{b.where.x - sphere[0], b.where.y - sphere[1], b.where.z - sphere[2]};
            const float reach = light->range + sphere[3];
            if (dot(d, d) > reach * reach) continue;
        }
        if (light->kind == SceneLight::KIND_DIRECTIONAL) {
            const D3DVECTOR& d = light->d3d_light.Direction;
            b.where = D3DVECTOR{-d.x, -d.y, -d.z};
            if (into_mesh_space) {
                D3DVECTOR local;
                vector_transform(&local, &b.where, &inverse);
                b.where = local;
            }
        } else if (light->kind == SceneLight::KIND_POINT && into_mesh_space) {
            D3DVECTOR local;
            point_transform(&local, &b.where, &inverse);
            b.where = local;
        }
        count++;
    }

    if (count == 0 || target->vertex_count <= 0) {
        for (i32 v = 0; v < target->vertex_count; ++v) {
            // Stored blue, green, red, alpha; alpha is kept.
            u8* colour = bytes + i64(v) * size + offset;
            colour[0] = base.b;
            colour[1] = base.g;
            colour[2] = base.r;
        }
        target->invalidate(Plane::CHANGE_VERTICES);
        return;
    }

    VertexMaterials materials(target);
    const VertexFormatInfo* format = vertex_format_info(target->kind);
    const bool own_normal = has_own_normal(target->kind);
    const bool skinned = target->kind == kSkinnedDeviceKind;
    for (i32 v = 0; v < target->vertex_count; ++v) {
        u8* vertex = bytes + i64(v) * size;
        D3DVECTOR p, n{0, 0, 0};
        if (skinned) {
            blend_skinned(target, vertex, &p, &n);
        } else {
            std::memcpy(&p, vertex, sizeof(p));
            if (own_normal) std::memcpy(&n, vertex + format->normal_offset, sizeof(n));
        }
        const i32 chosen = materials.next(v);
        const Material* material = target->material_count > 0 ? &target->materials[chosen] : nullptr;
        float sum[3] = {float(base.r), float(base.g), float(base.b)};
        for (i32 l = 0; l < count; l++) {
            const BakedLight& b = gathered[l];
            const SceneLight* light = b.light;
            ColorRGBA c = light->color;
            const ColorBGRA* scale = nullptr;
            float k = 0;
            switch (light->kind) {
            case SceneLight::KIND_AMBIENT:
                k = light->intensity;
                if (material) scale = &material->ambient;
                break;
            case SceneLight::KIND_DIRECTIONAL:
                if (!own_normal && !skinned) continue;
                k = dot(n, b.where) * light->intensity;
                if (material) scale = &material->diffuse;
                break;
            case SceneLight::KIND_POINT: {
                if (!own_normal && !skinned) continue;
                D3DVECTOR to{b.where.x - p.x, b.where.y - p.y, b.where.z - p.z};
                const float d_sq = dot(to, to);
                if (d_sq > b.range_sq || b.range_sq <= 0) continue;
                // A vertex facing the light gets its share, fading out to the range.
                const bool facing = d_sq > 0 && dot(n, to) > 0;
                k = (facing ? 1.0f : 0.0f) * (1 - d_sq / b.range_sq) * light->intensity;
                if (material) scale = &material->diffuse;
                break;
            }
            default: k = 1; break;
            }
            if (!(k > 0)) continue;
            if (scale) c = ColorRGBA{scaled(c.r, scale->r), scaled(c.g, scale->g), scaled(c.b, scale->b), c.a};
            sum[0] = std::min(255.0f, float(i32(sum[0] + c.r * k)));
            sum[1] = std::min(255.0f, float(i32(sum[1] + c.g * k)));
            sum[2] = std::min(255.0f, float(i32(sum[2] + c.b * k)));
        }
        u8* colour = vertex + offset;
        colour[0] = u8(sum[2]);
        colour[1] = u8(sum[1]);
        colour[2] = u8(sum[0]);
    }
    target->invalidate(Plane::CHANGE_VERTICES);
}
