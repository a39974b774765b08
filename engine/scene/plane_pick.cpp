// Where a world-space segment first meets a mesh's triangles.
#include <cstring>

#include "engine/base/mem.h"
#include "engine/device/vertex_format.h"
#include "engine/scene/plane.h"
#include "engine/math/vector.h"
#include "platform/vmath.h"

namespace {

// Compared byte for byte; a matrix that differs only by a negative zero just takes the longer path
// through the inverse.
const D3DMATRIX kIdentityMatrix = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// The hardware-skinned vertex: two positions, each for its own bone, with
// the bones as register offsets (bone number x 3) and their weights.
constexpr u32 kSecondPositionOffset = 12;
constexpr u32 kBoneIndexOffset = 48;
constexpr u32 kWeightOffset = 52;

D3DVECTOR read_vector(const u8* at) {
    D3DVECTOR v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The world position of every kind-7 vertex; a bone past the mesh's nodes
// holds no weight.
D3DVECTOR* skinned_positions(const Plane& mesh, const u8* base, i32 count, u32 stride) {
    // At least one element is allocated, even for a count of zero. The caller frees the array.
    D3DVECTOR* out = static_cast<D3DVECTOR*>(MEM_ALLOC_ZERO(i32(sizeof(D3DVECTOR)) * (count > 0 ? count : 1)));
    for (i32 i = 0; i < count; i++) {
        const u8* vertex = base + i * stride;
        u16 bone_index[2];
        float weight[2];
        std::memcpy(bone_index, vertex + kBoneIndexOffset, sizeof bone_index);
        std::memcpy(weight, vertex + kWeightOffset, sizeof weight);
        D3DVECTOR sum = {0, 0, 0};
        for (i32 k = 0; k < 2; k++) {
            // Register offset 12 means bone 4.
            const i32 bone = bone_index[k] / 3;
            // The remaining weight is not scaled up, so a vertex with both bones skipped ends at
            // the origin.
            if (!mesh.nodes || bone >= mesh.node_count) continue;
            TransformNode& node = mesh.nodes[bone];
            node.update_world(1);
            D3DVECTOR p = read_vector(vertex + (k ? kSecondPositionOffset : 0));
            point_transform(&p, &p, &node.world);
            sum.x += weight[k] * p.x;
            sum.y += weight[k] * p.y;
            sum.z += weight[k] * p.z;
        }
        out[i] = sum;
    }
    return out;
}

}  // namespace

// Returns the number of the nearest triangle hit, counted from 1, or 0 for none. `t_out` is
// written only on a hit. With hits at index 4 (t 0.6) and index 9 (t 0.25), the result is 10 and
// 0.25.
i32 Plane::intersect_ray(float* t_out, const Segment* segment, u8 two_sided) {
    settle_blend();
    // A shared copy reads its source's data for the call only.
    const Plane* data = shared && source ? source : this;
    // Taken into locals before the shared copy's own counts and index pointer are cleared below,
    // which happens ahead of every return. The vertex slot and layout follow this mesh's kind, so
    // the source must hold the same kind.
    const i32 vertices_held = data->vertex_count;
    const i32 triangles = data->triangle_count;
    const u16* idx = data->indices;
    const void* vertex_array = kind >= 1 && kind <= kVertexSlots ? data->vertices[kind - 1] : nullptr;
    if (shared) {
        vertex_count = 0;
        triangle_count = 0;
        indices = nullptr;
    }

    if (triangles <= 0 || !idx || !vertex_array) return 0;
    if (kind == 6 || kind == 8 || kind < 1 || kind > 9) return 0;
    const VertexFormatInfo* format = vertex_format_info(kind);
    u32 stride = format->size;
    const u8* positions = static_cast<const u8*>(vertex_array);

    Segment local = *segment;
    // Moving the segment into mesh space costs two transforms instead of one per vertex, and `t`
    // stays the same fraction of the segment. Kind 7 keeps the world segment, because its
    // positions are skinned into world space.
    if (!baked && nodes) {
        nodes[0].update_world(1);
        const D3DMATRIX& world = nodes[0].world;
        if (kind != 7 && std::memcmp(&world, &kIdentityMatrix, sizeof(D3DMATRIX)) != 0) {
            D3DMATRIX inverse;
            matrix_inverse(&inverse, &world);
            point_transform(&local.start, &segment->start, &inverse);
            point_transform(&local.end, &segment->end, &inverse);
        }
    }

    D3DVECTOR* skinned = nullptr;
    if (kind == 7) {
        skinned = skinned_positions(*this, positions, vertices_held, stride);
        positions = reinterpret_cast<const u8*>(skinned);
        // The skinned positions are tightly packed, so the vertex format's stride no longer
        // applies.
        stride = sizeof(D3DVECTOR);
    }

    i32 hit = 0;
    float nearest = 0;
    for (i32 n = 0; n < triangles; n++) {
        const u16* corner = idx + n * 3;
        // Skipped triangles still count in `n`, so the returned number matches the index array.
        if (corner[2] == kNoIndex) continue;
        // A corner past the vertices held would read beyond the array.
        if (corner[0] >= vertices_held || corner[1] >= vertices_held || corner[2] >= vertices_held) continue;
        D3DVECTOR triangle[3];
        for (i32 k = 0; k < 3; k++) triangle[k] = read_vector(positions + corner[k] * stride);
        float t, u, v;
        if (!segment_intersects_triangle(&t, &local, triangle, &u, &v, two_sided != 0)) continue;
        if (t < 0 || t > 1) continue;
        // On equal `t` the earlier triangle is kept.
        if (!hit || t < nearest) {
            hit = n + 1;
            nearest = t;
        }
    }
    if (hit) *t_out = nearest;
    // No return lies between the allocation and this point; a new early exit would have to free
    // the array as well.
    if (skinned) MEM_DEL(skinned);
    return hit;
}
