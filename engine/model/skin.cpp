// Skins: influence arrays, bounds, deformation through the maths module's
// skinning, and the ownership of level and partner skins.
#include "engine/model/skin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/base/mem.h"
#include "engine/device/vertex_format.h"
#include "engine/scene/plane.h"
#include "engine/scene/plane_blend.h"

namespace {

// Kind 5 keeps a tangent at byte 36 and a binormal at byte 60 of each vertex.
constexpr i32 kTangentOffset = 36;
constexpr i32 kBinormalOffset = 60;
// Vertex kinds that pick the route in `deform`: kind 7 only needs its bone matrices updated, kind
// 1 may use the device blend, and kind 5 has two more vectors per vertex to skin.
constexpr u8 kKindDeviceSkinned = 7;
constexpr u8 kKindBump = 5;
constexpr u8 kKindProcessor = 1;

void update_bones(Plane* mesh) { TransformNode::update_array(mesh->nodes, mesh->node_count); }

}  // namespace

Skin* skin_new() {
    Skin* skin = static_cast<Skin*>(MEM_ALLOC_ZERO(sizeof(Skin)));
    skin->reset();
    return skin;
}

// Null is accepted. Owned partner and level skins end through here too, so deleting one skin takes
// down the whole tree below it.
void skin_delete(Skin* skin) {
    if (!skin) return;
    skin->destroy();
    MEM_DEL(skin);
}

static_assert(std::is_trivially_copyable_v<Skin>, "Skin is cleared byte by byte");
void Skin::reset() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

// Returns the index of the first new record. Capacity becomes the exact need plus `kSlack`: 10
// records and 5 more give a capacity of 47. Growing may move the array, so hold indices into it
// rather than pointers.
i32 Skin::grow(Array& a, i32 n) {
    i32 first = a.count;
    if (a.count + n > a.capacity) {
        a.capacity = a.count + n + kSlack;
        a.records = static_cast<SkinVertex*>(MEM_RESIZE(a.records, i32(a.capacity * sizeof(SkinVertex))));
    }
    // Slack records stay untouched until they are handed out, and each is initialised at that
    // moment.
    for (i32 i = 0; i < n; i++) a.records[first + i].init();
    a.count += n;
    return first;
}

// Leaves the array empty with a null pointer, so freeing it again does nothing.
void Skin::free_array(Array& a) {
    for (i32 i = a.count - 1; i >= 0; i--) a.records[i].deinit();
    if (a.records) MEM_DEL(a.records);
    a = Array{};
}

// The radius is an estimate that grows with the bone count: the longest influence position times
// log2 of the highest bone index plus one. With bones up to index 7 and a longest position of 2,
// that is log2(8) * 2 = 6.
void Skin::compute_bounds() {
    i32 bones = 1;
    float longest = 0;
    for (i32 v = 0; v < main.count; v++) {
        const SkinVertex& r = main.records[v];
        for (i32 i = 0; i < r.count && i < SkinVertex::kMaxInfluences; i++) {
            const SkinInfluence& in = r.influences[i];
            // Written as a negated test so that a NaN weight is skipped along with zero and
            // negative ones.
            if (!(in.weight > 0)) continue;
            bones = std::max(bones, in.bone + 1);
            longest = std::max(longest, length(&in.position));
        }
    }
    bound_center = D3DVECTOR{0, 0, 0};
    bound_radius = std::log2(float(bones)) * longest;
}

// Takes one of three routes: bones only for a device-skinned mesh, a PlaneBlend when the caller
// and the device allow it, or else computing the vertices here. Each route brings the bone
// matrices up to date.
void Skin::deform(Plane* mesh, bool device_ok) {
    if (mesh->kind == kKindDeviceSkinned) {
        update_bones(mesh);
        return;
    }
    if (device_ok && mesh->kind == kKindProcessor && PlaneBlend::usable()) {
        // A written blend notes the walk, so that the draw's upload can tell
        // the bones are up to date without walking them again.
        if (blend && blend->written)
            blend->settle_bones(mesh);
        else
            update_bones(mesh);
        // Room made ready for another mesh (or influences the device cannot
        // blend) goes, and the blend is built anew or refused.
        if (blend && !blend->written && !blend->write(main.records, main.count, mesh)) {
            blend->destroy();
            blend = nullptr;
        }
        // A failed build sets `blend_refused`, so it is not tried again at every pose; `clear`
        // lifts the refusal.
        if (!blend && !blend_refused) {
            blend = PlaneBlend::build(main.records, main.count, mesh);
            blend_refused = blend ? 0 : 1;
        }
        if (blend) {
            // Placed by the bone matrices alone, as a deformed mesh is.
            mesh->blend = blend;
            mesh->baked = 1;
            return;
        }
    }
    // Detaches a blend that an earlier pose may have left on the mesh. The skin keeps its own
    // `blend` for a later pose that may use it.
    mesh->blend = nullptr;
    // Has to come before `get_vertices`, so that the pointer written through below belongs to the
    // restored arrays.
    if (mesh->shared && mesh->source) mesh->restore_arrays();
    i32 size = 0;
    u8* vertices = static_cast<u8*>(mesh->get_vertices(&size));
    update_bones(mesh);
    const VertexFormatInfo* format = vertex_format_info(mesh->kind);
    D3DVECTOR scratch;
    const bool has_normal = format && !format->no_normal;
    D3DVECTOR* normals =
        has_normal && vertices ? reinterpret_cast<D3DVECTOR*>(vertices + format->normal_offset) : &scratch;
    // Without normals in the format the stride is 0, and every normal lands in the same `scratch`
    // vector.
    const i32 normal_stride = has_normal ? size : 0;
    // Bone b is read from `nodes[b].world`: the stride is a whole TransformNode, not a matrix.
    const D3DMATRIX* matrices = &mesh->nodes[0].world;
    const i32 matrix_stride = i32(sizeof(TransformNode));
    // The smaller count keeps the loop inside both the influence records and the vertex array.
    const i32 count = std::min(main.count, mesh->vertex_count);
    if (vertices && count > 0)
        skin_deform(count, reinterpret_cast<D3DVECTOR*>(vertices), size, normals, normal_stride, main.records,
                    sizeof(SkinVertex), matrices, matrix_stride);
    if (mesh->kind == kKindBump && vertices) {
        const Array* extra[2] = {&second, &third};
        const i32 offsets[2] = {kTangentOffset, kBinormalOffset};
        // Tangents and binormals go through the normal output of `skin_deform`. The position
        // output is sent to `scratch` with stride 0, so the positions computed above are not
        // overwritten.
        for (i32 a = 0; a < 2; a++) {
            i32 n = std::min(extra[a]->count, mesh->vertex_count);
            if (n > 0)
                skin_deform(n, &scratch, 0, reinterpret_cast<D3DVECTOR*>(vertices + offsets[a]), size,
                            extra[a]->records, sizeof(SkinVertex), matrices, matrix_stride);
        }
    }
    // The vertices now hold their world positions: drawn with no world
    // transform of their own.
    mesh->baked = 1;
    // `changed` is put back after `invalidate`, so deforming leaves that field as it was.
    const i32 rebuild = mesh->changed;
    mesh->invalidate(Plane::CHANGE_VERTICES);
    mesh->changed = u8(rebuild);
}

// A failed reservation does not set `blend_refused`, so `deform` may still try to build the blend.
// Levels are visited only where both a skin and a mesh exist.
void Skin::make_blends_ready(const Plane* mesh) {
    if (!blend && !blend_refused) blend = PlaneBlend::reserve(mesh);
    for (i32 n = 1; n <= kLevels && n <= Plane::kLodLevels; n++)
        if (Skin* level = get_level_skin(n); level && mesh->lods[n - 1]) level->make_blends_ready(mesh->lods[n - 1]);
}

// The slot's previous skin is deleted before the new one is attached. A null `skin` asks for an
// empty one; a level outside 1..kLevels returns null and takes nothing.
Skin* Skin::set_level_skin(i32 n, Skin* skin) {
    if (n < 1 || n > kLevels) return nullptr;
    release_level_skin(n);
    if (!skin) skin = skin_new();
    skin->attach_to(this, n);
    return skin;
}

void Skin::release_level_skin(i32 n) {
    if (n < 1 || n > kLevels || !level_skins[n - 1]) return;
    Skin* gone = level_skins[n - 1];
    level_skins[n - 1] = nullptr;
    gone->owner = nullptr;
    skin_delete(gone);
}

// Moves the skin between owners without deleting anything. A null owner just detaches it, and with
// the same owner the call returns at once, whatever `n` is.
void Skin::attach_to(Skin* new_owner, i32 n) {
    if (new_owner == owner) return;
    if (owner) {
        for (Skin*& slot : owner->level_skins)
            if (slot == this) slot = nullptr;
        owner = nullptr;
    }
    if (new_owner && n >= 1 && n <= kLevels) {
        new_owner->level_skins[n - 1] = this;
        owner = new_owner;
    }
}

// The former partner is only unlinked, not deleted; `clear` deletes whichever partner is set at
// that time.
void Skin::set_partner(Skin* skin) {
    if (partner) partner->partner_of = nullptr;
    partner = skin;
    if (skin) skin->partner_of = this;
}

// Drops the influences, blend and partner but keeps the level skins and the owner link, which
// `destroy` handles.
void Skin::clear() {
    if (blend) blend->destroy();
    blend = nullptr;
    blend_refused = 0;
    free_array(main);
    free_array(second);
    free_array(third);
    if (partner) {
        Skin* gone = partner;
        partner = nullptr;
        gone->partner_of = nullptr;
        skin_delete(gone);
    }
    partner_of = nullptr;
    bounds_from_file = 0;
}

void Skin::destroy() {
    clear();
    for (i32 n = kLevels; n >= 1; n--) release_level_skin(n);
    level_count = 0;
    owner = nullptr;
}

// Highest bone index plus one, not the number of distinct bones: influences on bones 0 and 5 alone
// give 6. Zero weights count here, unlike in `compute_bounds`.
i32 Skin::bone_count() const {
    i32 bones = 0;
    for (i32 v = 0; v < main.count; v++)
        for (i32 i = 0; i < main.records[v].count; i++) bones = std::max(bones, main.records[v].influences[i].bone + 1);
    return bones;
}

i32 Skin::max_influences() const {
    i32 most = 0;
    for (i32 v = 0; v < main.count; v++) most = std::max(most, main.records[v].count);
    return most;
}
