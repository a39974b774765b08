// Tangent frames for bump-mapped meshes and baking node 0 into the vertices.
#include <cmath>
#include <cstring>

#include "engine/base/mem.h"
#include "engine/device/vertex_format.h"
#include "engine/model/skin.h"
#include "engine/scene/plane.h"
#include "platform/vmath.h"

namespace {

// The kind-5 vertex: position, normal, colour, one texture set, then the
// frame the bump-mapping shaders read.
struct TangentVertex {
    D3DVECTOR position;
    D3DVECTOR normal;
    u32 colour;
    float u, v;
    D3DVECTOR tangent;
    D3DVECTOR normal_copy;
    D3DVECTOR binormal;
};
// add_tangent_skinning() reads the tangent at byte 36 (12 + 12 + 4 + 8) and the binormal at byte
// 60, so a change of this layout must change its constants too.
static_assert(sizeof(TangentVertex) == 72);

// A determinant no larger than this in size is replaced by it before the division, which caps the
// scale at 1e30, still within float range.
constexpr float kTinyDeterminant = 1e-30f;

const D3DMATRIX kIdentityMatrix = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

D3DVECTOR sub(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

void add_to(D3DVECTOR* a, const D3DVECTOR& b) {
    a->x += b.x;
    a->y += b.y;
    a->z += b.z;
}

D3DVECTOR scaled(const D3DVECTOR& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// `v` less its component along `n`.
D3DVECTOR without_component(const D3DVECTOR& v, const D3DVECTOR& n) { return sub(v, scaled(n, dot_product(&n, &v))); }

// Bakes one mesh; meshes already baked, or without vertices of their own,
// stay as they are.
void bake_mesh(Plane* mesh) {
    // A shared mesh's vertices are its source's: baking them would move the
    // source too.
    if (!mesh || mesh->baked || mesh->shared) return;
    // Set before the remaining checks, so a mesh without nodes or with an identity matrix also
    // counts as baked and later calls return at once.
    mesh->baked = 1;
    if (!mesh->nodes) return;
    // The world matrix is brought up to date first; the comparison and the transforms below read
    // it through the reference.
    mesh->nodes[0].update_world(1);
    const D3DMATRIX& world = mesh->nodes[0].world;
    if (std::memcmp(&world, &kIdentityMatrix, sizeof(D3DMATRIX)) == 0) return;
    const VertexFormatInfo* format = vertex_format_info(mesh->kind);
    // Kinds count from 1 and vertex slots from 0, so the range has to hold before `kind - 1` is
    // used as an index.
    if (mesh->kind < 1 || mesh->kind > Plane::kVertexSlots || !format) return;
    u8* base = static_cast<u8*>(mesh->vertices[mesh->kind - 1]);
    if (!base) return;
    for (i32 i = 0; i < mesh->vertex_count; i++) {
        u8* vertex = base + i * format->size;
        // The vertex is raw bytes whose layout depends on the kind, so values are copied out,
        // transformed and copied back. The position is taken to be at offset 0.
        D3DVECTOR p;
        std::memcpy(&p, vertex, sizeof p);
        point_transform(&p, &p, &world);
        std::memcpy(vertex, &p, sizeof p);
        // Offset 0 belongs to the position, so a zero normal offset stands for a format without
        // normals.
        if (format->normal_offset) {
            D3DVECTOR n;
            std::memcpy(&n, vertex + format->normal_offset, sizeof n);
            vector_transform(&n, &n, &world);
            std::memcpy(vertex + format->normal_offset, &n, sizeof n);
        }
    }
    // A buffer uploaded before would still draw the unbaked vertices.
    mesh->invalidate(Plane::CHANGE_VERTICES);
}

}  // namespace

// Sums the directions of growing u and v over the triangles at each vertex, then turns the sums
// into a unit frame around the vertex normal. Returns 1 when the frames are present, also from an
// earlier call, and 0 when the mesh is not of kind 5 or has no vertices of its own.
i32 Plane::compute_tangents() {
    if (shared) restore_arrays();
    if (flags_a & FLAG_A_TANGENTS) return 1;
    TangentVertex* verts = kind == 5 && !shared ? static_cast<TangentVertex*>(vertices[kind - 1]) : nullptr;
    if (!verts) return 0;
    const D3DVECTOR zero = {0, 0, 0};
    for (i32 i = 0; i < vertex_count; i++) {
        verts[i].tangent = zero;
        verts[i].normal_copy = zero;
        verts[i].binormal = zero;
    }

    // Room for at least one vector, so that an empty mesh does not ask for a block of zero bytes.
    const i32 accumulator_bytes = i32(sizeof(D3DVECTOR)) * (vertex_count > 0 ? vertex_count : 1);
    D3DVECTOR* sum_s = static_cast<D3DVECTOR*>(MEM_ALLOC_ZERO(accumulator_bytes));
    D3DVECTOR* sum_t = static_cast<D3DVECTOR*>(MEM_ALLOC_ZERO(accumulator_bytes));

    for (i32 n = 0; n < triangle_count; n++) {
        const u16* idx = indices + n * 3;
        if (idx[0] == kNoIndex || idx[1] == kNoIndex || idx[2] == kNoIndex) continue;
        // A corner past the vertices would read and write beyond the arrays.
        if (idx[0] >= vertex_count || idx[1] >= vertex_count || idx[2] >= vertex_count) continue;
        const TangentVertex& v0 = verts[idx[0]];
        const TangentVertex& v1 = verts[idx[1]];
        const TangentVertex& v2 = verts[idx[2]];
        const D3DVECTOR e1 = sub(v1.position, v0.position);
        const D3DVECTOR e2 = sub(v2.position, v0.position);
        const float s1 = v1.u - v0.u;
        const float s2 = v2.u - v0.u;
        const float t1 = v1.v - v0.v;
        const float t2 = v2.v - v0.v;
        // Twice the triangle's signed area in texture space, negative where the texture is
        // mirrored. With texture corners (0,0), (1,0) and (0,1) it is 1 * 1 - 0 * 0 = 1, and then
        // `sdir` is just e1 and `tdir` just e2.
        const float det = s1 * t2 - s2 * t1;
        // A degenerate mapping still contributes, hugely scaled, rather than
        // leaving its vertices without a direction.
        const float r = std::fabs(det) > kTinyDeterminant ? 1.0f / det : 1.0f / kTinyDeterminant;
        const D3DVECTOR sdir = {(t2 * e1.x - t1 * e2.x) * r, (t2 * e1.y - t1 * e2.y) * r, (t2 * e1.z - t1 * e2.z) * r};
        const D3DVECTOR tdir = {(s1 * e2.x - s2 * e1.x) * r, (s1 * e2.y - s2 * e1.y) * r, (s1 * e2.z - s2 * e1.z) * r};
        for (i32 k = 0; k < 3; k++) {
            add_to(&sum_s[idx[k]], sdir);
            add_to(&sum_t[idx[k]], tdir);
        }
    }

    for (i32 i = 0; i < vertex_count; i++) {
        TangentVertex& vertex = verts[i];
        D3DVECTOR n = vertex.normal;
        D3DVECTOR t = sum_s[i];
        // No triangle gave this vertex a direction, or the contributions cancelled out; an
        // arbitrary vector stands in so that there is something to project.
        if (t.x == 0 && t.y == 0 && t.z == 0) t = {1, 1, 1};
        const double len = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
        // A zero normal is left as it is, which avoids a division by zero; the projection below
        // then takes nothing away from `t`.
        if (len > 0) n = {float(n.x / len), float(n.y / len), float(n.z / len)};
        D3DVECTOR c;
        cross_product(&c, &n, &t);
        D3DVECTOR tangent = without_component(t, n);
        vector_normalize(&tangent);
        // Tells the handedness of the mapping. For n = (0,0,1), t = (1,0,0) and a v sum of
        // (0,1,0), `c` is (0,1,0), the frame is not mirrored and the binormal becomes (0,-1,0).
        // With a v sum of (0,-1,0) it becomes (0,1,0). Either way the binormal points against
        // growing v.
        const bool mirrored = dot_product(&c, &sum_t[i]) < 0;
        D3DVECTOR binormal;
        if (mirrored)
            cross_product(&binormal, &n, &tangent);
        else
            cross_product(&binormal, &tangent, &n);
        vector_normalize(&binormal);
        vertex.tangent = tangent;
        // The copy has unit length, while the vertex's own normal keeps the length it came with.
        vertex.normal_copy = n;
        vertex.binormal = binormal;
    }

    MEM_DEL(sum_s);
    MEM_DEL(sum_t);
    flags_a |= FLAG_A_TANGENTS;
    invalidate(CHANGE_VERTICES);
    return 1;
}

// The arrays are restored first because bake_mesh() passes over shared meshes. Empty level slots
// are harmless, since it returns on null, and its `baked` mark keeps a mesh reached twice from
// being transformed twice.
void Plane::bake_transforms() {
    if (shared) restore_arrays();
    for (i32 level = kLodLevels; level >= 1; level--) bake_mesh(lods[level - 1]);
    bake_mesh(this);
    bake_mesh(shadow_mesh);
}

// Finds the direction in the plane across the first corner's normal along which u stays constant:
// b * e1 - a * e2 changes u by b * a - a * b = 0. The normal must have unit length for the
// projection to hold.
D3DVECTOR* Plane::triangle_tangent(D3DVECTOR* out, Vertex2 first, Vertex2 second, Vertex2 third) {
    if (shared) restore_arrays();
    const D3DVECTOR& normal = first.normal;
    const D3DVECTOR e1 = without_component(sub(second.position, first.position), normal);
    const D3DVECTOR e2 = without_component(sub(third.position, first.position), normal);
    float a = second.tex[0][0] - first.tex[0][0];
    float b = third.tex[0][0] - first.tex[0][0];
    const float c = second.tex[0][1] - first.tex[0][1];
    const float d = third.tex[0][1] - first.tex[0][1];
    // Along the result v changes by b * c - a * d; flipping both factors when that is positive
    // makes the result point towards falling v. With a = 1, b = 0, c = 0 and d = 1 nothing flips
    // and the result is -e2.
    if (b * c > a * d) {
        a = -a;
        b = -b;
    }
    *out = sub(scaled(e1, b), scaled(e2, a));
    vector_normalize(out);
    return out;
}

// Gives the tangents and binormals the same bones and weights as the main vertices, so that the
// frame follows the skin. The tangents have to be computed first; without them, or when the
// records were added before, it returns 0 and changes nothing.
i32 Plane::add_tangent_skinning(Skin* skin) {
    if (!skin || kind != 5 || !(flags_a & FLAG_A_TANGENTS) || (flags_a & FLAG_A_TANGENT_SKIN)) return 0;
    constexpr i32 kTangent = 36, kBinormal = 60;
    const Skin::Array& main = skin->main;
    // The returned values serve as the index of the first new record, so record i of each block
    // belongs to main vertex i.
    i32 tangents = skin->add_vertices2(main.count);
    i32 binormals = skin->add_vertices3(main.count);
    i32 size = 0;
    const u8* verts = static_cast<const u8*>(get_vertices(&size));
    const D3DVECTOR origin{0, 0, 0};
    // Stops at the shorter of skin and mesh, so no tangent is read past the vertices; skin records
    // beyond them get no influences.
    for (i32 i = 0; i < main.count && i < vertex_count; i++) {
        const auto* tangent = reinterpret_cast<const D3DVECTOR*>(verts + i * size + kTangent);
        const auto* binormal = reinterpret_cast<const D3DVECTOR*>(verts + i * size + kBinormal);
        const SkinVertex& r = main.records[i];
        for (i32 k = 0; k < r.count && k < SkinVertex::kMaxInfluences; k++) {
            skin->add_bone2(tangents + i, r.influences[k].bone, &origin, tangent, r.influences[k].weight);
            skin->add_bone3(binormals + i, r.influences[k].bone, &origin, binormal, r.influences[k].weight);
        }
    }
    // Keeps a second call from appending another set of records to the skin.
    flags_a |= FLAG_A_TANGENT_SKIN;
    return 1;
}
