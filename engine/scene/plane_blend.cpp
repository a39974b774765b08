// Device-blended skinned meshes: building the blended layout from the bone
// influences, refusing influences the device cannot reproduce, the bone
// matrices of a pose, and the device state around a blended draw.
#include "engine/scene/plane_blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/scene/plane.h"
#include "engine/scene/transform_node.h"

namespace {

// The processor layout (kind 1): position, normal, colour, texture coordinate.
constexpr u8 kKindProcessor = 1;
constexpr i32 kColourOffset = 24;
constexpr i32 kTexcoordOffset = 28;
constexpr float kWeightSlack = 1e-3f;
// How far (relative) a bone's own offset may lie from the shared position
// brought into the bone's space: rounding only.
constexpr float kAgreement = 1e-3f;

// What a mesh must be for the device to draw it blended, whatever its
// influences say.
bool blendable(const Plane* mesh) {
    return mesh->kind == kKindProcessor && !mesh->has_lines && mesh->nodes && mesh->vertex_count >= 1 &&
           mesh->triangle_count >= 1 && mesh->indices;
}

UINT index_bytes(i32 triangle_count) { return UINT(triangle_count) * 3 * sizeof(u16); }

D3DVECTOR scaled_sum(const D3DVECTOR& a, const D3DVECTOR& b, float w) {
    return {a.x + w * b.x, a.y + w * b.y, a.z + w * b.z};
}

const D3DMATRIX kIdentityMatrix = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

bool close(const D3DVECTOR& a, const D3DVECTOR& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    const float size = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= kAgreement * (1.0f + size);
}

}  // namespace

bool PlaneBlend::device_blending = true;
const Plane* PlaneBlend::runs_mesh = nullptr;
bool PlaneBlend::bones_held = false;
bool PlaneBlend::world_taken = false;
u32 PlaneBlend::last_serial = 0;

// One mesh's bone matrices of its last blended draw, and the worlds they
// were made from.
struct PlaneBlend::PoseSlot {
    const Plane* mesh;
    u32 serial;  // the blend's whose inverses made them; 0: none yet
    i32 bone_count;
    // TransformNode::changes when the pose's walk of the mesh's bones ended
    // with nothing made due while it ran, 0 otherwise; and the bones walked.
    u64 settled_at;
    const TransformNode* settled_nodes;
    i32 settled_count;
    // The world stamp of each bone its matrix was made from.
    u64 stamp[PlaneBlend::kPoseSlotBones];
    D3DMATRIX matrix[PlaneBlend::kPoseSlotBones];
};

namespace {

// Static room: a program that never blends (the title) never touches its
// pages, and a crowd that grows allocates nothing.
PlaneBlend::PoseSlot pose_slots[PlaneBlend::kPoseSlots];
i32 next_pose_slot = 0;
// The matrices of a blend of more bones than a slot holds, made at each of
// its draws: static, as the device may read each until its slot is handed
// over again.
D3DMATRIX wide_pose[PlaneBlend::kMaxBones];

}  // namespace

bool PlaneBlend::device_can_blend() {
    // With vertex shaders in use the commit binds a program that ignores the
    // fixed-function blend.
    return sys3d.device && !sys3d.vertex_shaders_usable && sys3d.caps.MaxVertexBlendMatrices >= 4 &&
           sys3d.caps.MaxVertexBlendMatrixIndex + 1 >= u32(kMaxBones);
}

bool PlaneBlend::usable() { return device_blending && device_can_blend(); }

bool PlaneBlend::fill(const SkinVertex* records, i32 count, const u8* vertices, i32 stride, const TransformNode* nodes,
                      i32 node_count, Vertex* out, D3DMATRIX* inverse_bind, i32* bone_count, i32* weights) {
    i32 bones = 0, most = 1;
    for (i32 v = 0; v < count; v++) {
        const SkinVertex& r = records[v];
        if (r.count < 1 || r.count > SkinVertex::kMaxInfluences) return false;
        most = std::max(most, r.count);
        float sum = 0;
        for (i32 i = 0; i < r.count; i++) {
            const SkinInfluence& in = r.influences[i];
            if (in.bone < 0 || in.bone >= node_count || in.bone >= kMaxBones || !(in.weight >= 0)) return false;
            sum += in.weight;
            bones = std::max(bones, in.bone + 1);
        }
        if (std::fabs(sum - 1.0f) > kWeightSlack) return false;
    }
    for (i32 b = 0; b < bones; b++)
        if (!matrix_inverse(&inverse_bind[b], &nodes[b].world)) return false;

    for (i32 v = 0; v < count; v++) {
        const SkinVertex& r = records[v];
        D3DVECTOR position{0, 0, 0}, normal{0, 0, 0};
        for (i32 i = 0; i < r.count; i++) {
            const SkinInfluence& in = r.influences[i];
            D3DVECTOR p, n;
            point_transform(&p, &in.position, &nodes[in.bone].world);
            vector_transform(&n, &in.normal, &nodes[in.bone].world);
            position = scaled_sum(position, p, in.weight);
            normal = scaled_sum(normal, n, in.weight);
        }
        // One position and normal must stand for every influence: each bone
        // carries the same point, or the device would draw another shape.
        for (i32 i = 0; i < r.count; i++) {
            const SkinInfluence& in = r.influences[i];
            D3DVECTOR p, n;
            point_transform(&p, &position, &inverse_bind[in.bone]);
            vector_transform(&n, &normal, &inverse_bind[in.bone]);
            if (!close(p, in.position) || !close(n, in.normal)) return false;
        }
        Vertex& o = out[v];
        std::memset(&o, 0, sizeof o);
        o.position = position;
        o.normal = normal;
        // The device blends `most` matrices: the last takes the weight the
        // others leave, so the vertex's last influence goes there.
        for (i32 i = 0; i + 1 < r.count; i++) {
            o.weight[i] = r.influences[i].weight;
            o.index[i] = u8(r.influences[i].bone);
        }
        o.index[most - 1] = u8(r.influences[r.count - 1].bone);
        const u8* from = vertices + i64(v) * stride;
        std::memcpy(&o.colour, from + kColourOffset, 4);
        std::memcpy(&o.u, from + kTexcoordOffset, 8);
    }
    *bone_count = bones;
    *weights = most - 1;
    return true;
}

PlaneBlend* PlaneBlend::reserve(const Plane* mesh) {
    if (!device_can_blend() || !blendable(mesh)) return nullptr;
    PlaneBlend* blend = static_cast<PlaneBlend*>(MEM_ALLOC_ZERO(sizeof(PlaneBlend)));
    blend->inverse_bind = static_cast<D3DMATRIX*>(MEM_ALLOC(sizeof(D3DMATRIX) * kMaxBones));
    blend->vertex_count = mesh->vertex_count;
    blend->triangle_count = mesh->triangle_count;
    IDirect3DDevice9* device = sys3d.device;
    // Managed: the buffers outlive a reset of the device.
    // With the rider's room after the blended vertices and triangles.
    const bool ok =
        device->CreateVertexBuffer(UINT(blend->vertex_count + kRiderVertices) * sizeof(Vertex), D3DUSAGE_WRITEONLY,
                                   kFvf, D3DPOOL_MANAGED, &blend->vertex_buffer, nullptr) == D3D_OK &&
        device->CreateIndexBuffer(index_bytes(blend->triangle_count + kRiderTriangles), D3DUSAGE_WRITEONLY,
                                  D3DFMT_INDEX16, D3DPOOL_MANAGED, &blend->index_buffer, nullptr) == D3D_OK;
    if (!ok) {
        blend->destroy();
        return nullptr;
    }
    return blend;
}

bool PlaneBlend::write(const SkinVertex* influences, i32 influence_count, Plane* mesh) {
    if (written || !blendable(mesh) || mesh->vertex_count != vertex_count || mesh->triangle_count != triangle_count ||
        mesh->vertex_count > influence_count)
        return false;
    if (mesh->shared && mesh->source) mesh->restore_arrays();
    i32 stride = 0;
    const u8* vertices = static_cast<const u8*>(mesh->get_vertices(&stride));
    if (!vertices || stride < kTexcoordOffset + 8) return false;
    records = influences;
    record_count = influence_count;
    void* locked = nullptr;
    if (vertex_buffer->Lock(0, UINT(vertex_count) * sizeof(Vertex), &locked, 0) != D3D_OK) return false;
    const bool filled = fill(influences, vertex_count, vertices, stride, mesh->nodes, mesh->node_count,
                             static_cast<Vertex*>(locked), inverse_bind, &bone_count, &weights);
    if (filled) used_bones = bones_read(static_cast<const Vertex*>(locked), vertex_count, weights);
    // The rider's matrix follows the bones: a rider written for other bones
    // is written again.
    rider_vertex_count = rider_triangle_count = 0;
    vertex_buffer->Unlock();
    if (!filled || index_buffer->Lock(0, index_bytes(triangle_count), &locked, 0) != D3D_OK) return false;
    std::memcpy(locked, mesh->indices, index_bytes(triangle_count));
    index_buffer->Unlock();
    written = 1;
    serial = ++last_serial;
    if (serial == 0) serial = ++last_serial;
    return true;
}

PlaneBlend* PlaneBlend::build(const SkinVertex* records, i32 record_count, Plane* mesh) {
    if (!usable()) return nullptr;
    PlaneBlend* blend = reserve(mesh);
    if (blend && !blend->write(records, record_count, mesh)) {
        blend->destroy();
        return nullptr;
    }
    return blend;
}

void PlaneBlend::destroy() {
    if (vertex_buffer) vertex_buffer->Release();
    if (index_buffer) index_buffer->Release();
    if (inverse_bind) MEM_DEL(inverse_bind);
    MEM_DEL(this);
}

u64 PlaneBlend::bones_read(const Vertex* vertices, i32 count, i32 weights) {
    u64 read = 0;
    for (i32 v = 0; v < count; v++)
        for (i32 i = 0; i <= weights; i++) read |= u64(1) << vertices[v].index[i];
    return read;
}

void PlaneBlend::bone_matrices(const TransformNode* nodes, D3DMATRIX* out) const {
    for (i32 b = 0; b < bone_count; b++) matrix_multiply(&out[b], &inverse_bind[b], &nodes[b].world);
}

PlaneBlend::PoseSlot* PlaneBlend::take_pose_slot(const Plane* mesh) {
    i32 at = mesh->pose_slot - 1;
    PoseSlot* slot = at >= 0 && at < kPoseSlots ? &pose_slots[at] : nullptr;
    if (!slot || slot->mesh != mesh) {
        at = next_pose_slot;
        next_pose_slot = (next_pose_slot + 1) % kPoseSlots;
        slot = &pose_slots[at];
        slot->mesh = mesh;
        slot->serial = 0;
        slot->settled_at = 0;
        // The slot is the mesh's own record of where its matrices are kept.
        const_cast<Plane*>(mesh)->pose_slot = u8(at + 1);
    }
    return slot;
}

void PlaneBlend::settle_bones(Plane* mesh) const {
    const u64 before = TransformNode::changes;
    TransformNode::update_array(mesh->nodes, mesh->node_count);
    if (bone_count > kPoseSlotBones) return;
    // A node is made due only by a touch or a new parent, each of which
    // moves the count: none while the walk ran (a callback could) leaves
    // every node it brought up to date so.
    PoseSlot* slot = take_pose_slot(mesh);
    slot->settled_at = TransformNode::changes == before ? before : 0;
    slot->settled_nodes = mesh->nodes;
    slot->settled_count = mesh->node_count;
}

bool PlaneBlend::bones_settled(const Plane* mesh) {
    const i32 at = mesh->pose_slot - 1;
    if (at < 0 || at >= kPoseSlots) return false;
    const PoseSlot& slot = pose_slots[at];
    // The count starts at 1: a slot's 0 is never it.
    return slot.mesh == mesh && slot.settled_at == TransformNode::changes && slot.settled_nodes == mesh->nodes &&
           slot.settled_count == mesh->node_count;
}

const D3DMATRIX* PlaneBlend::posed_matrices(const Plane* mesh) const {
    const TransformNode* nodes = mesh->nodes;
    if (bone_count > kPoseSlotBones) {
        // Only the bones read: the device may still read the others of the
        // blend drawn before.
        for (i32 b = 0; b < bone_count; b++)
            if (used_bones >> b & 1) matrix_multiply(&wide_pose[b], &inverse_bind[b], &nodes[b].world);
        return wide_pose;
    }
    PoseSlot* slot = take_pose_slot(mesh);
    if (slot->serial != serial || slot->bone_count != bone_count) {
        for (i32 b = 0; b < bone_count; b++) {
            if (!(used_bones >> b & 1)) continue;
            slot->stamp[b] = nodes[b].world_stamp;
            matrix_multiply(&slot->matrix[b], &inverse_bind[b], &nodes[b].world);
        }
        slot->serial = serial;
        slot->bone_count = bone_count;
        return slot->matrix;
    }
    // The same operands make the same bits: only the bones that moved. A
    // bone that holds the world stamp its matrix was made from holds that
    // world (every write of a world takes a new stamp), so one number tells
    // it, where comparing the matrices read both. A world computed again
    // to the bits it had takes a stamp all the same, and is multiplied again
    // to the matrix it had. A bone at a time, not by the mask's bits: the
    // loop steps its pointers.
    for (i32 b = 0; b < bone_count; b++) {
        if (!(used_bones >> b & 1) || nodes[b].world_stamp == slot->stamp[b]) continue;
        slot->stamp[b] = nodes[b].world_stamp;
        matrix_multiply(&slot->matrix[b], &inverse_bind[b], &nodes[b].world);
    }
    return slot->matrix;
}

void PlaneBlend::bind() const {
    sys3d.device->SetStreamSource(0, vertex_buffer, 0, sizeof(Vertex));
    sys3d.device->SetIndices(index_buffer);
    // The shared dynamic buffers must bind themselves again after this.
    sys3d.last_buffer = nullptr;
}

void PlaneBlend::apply(const Plane* mesh) const {
    IDirect3DDevice9* device = sys3d.device;
    // Only as many matrices per vertex as its most influenced vertex needs.
    const DWORD vertex_blend = weights > 0 ? DWORD(weights) : DWORD(D3DVBF_0WEIGHTS);
    if (!sys3d.blend_kept) {
        device->SetFVF(kFvf);
        device->SetRenderState(D3DRS_VERTEXBLEND, vertex_blend);
        device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, TRUE);
    } else if (sys3d.kept_vertex_blend != vertex_blend) {
        // The blended draw before this one left its layout and states on.
        device->SetRenderState(D3DRS_VERTEXBLEND, vertex_blend);
    }
    sys3d.blend_kept = 0;
    sys3d.kept_vertex_blend = vertex_blend;
    world_taken = (used_bones & 1) != 0;
    if (bones_held && mesh == runs_mesh) {
        // `finish` gave matrix 0 to the world: back to the bone, if read.
        if (used_bones & 1) {
            D3DMATRIX first;
            matrix_multiply(&first, &inverse_bind[0], &mesh->nodes[0].world);
            device->SetTransform(D3DTS_WORLDMATRIX(0), &first);
        }
        return;
    }
    const D3DMATRIX* bones = posed_matrices(mesh);
    // One call for the bones read: each WORLDMATRIX(n) set as its own call
    // would. The device may read matrix n up to the next call that sets
    // WORLDMATRIX(n): the pose slots and the wide pose are written only on
    // the way to this call, and only at the bones handed over with them.
    device->SetWorldMatrices(used_bones, bones);
    bones_held = mesh == runs_mesh;
}

void PlaneBlend::finish() {
    // Matrix 0 is the world's again; a blend that read no bone 0 left it
    // as the draw's world set it.
    if (world_taken) sys3d.device->SetTransform(D3DTS_WORLD, &sys3d.world_matrix);
    world_taken = false;
    // The layout and blend states stay for the next blended draw; anything
    // else drawn gives them back first (Sys3d::end_kept_blend). A cel set-up
    // made for the layout the commit applied is given back at once.
    sys3d.blend_kept = 1;
    if (sys3d.cel_stage_set) sys3d.end_kept_blend();
}

namespace {

// The arrays a rider is drawn from: a copy that still reads its source's
// primitives holds none of its own between draws.
const Plane* rider_data(const Plane* rider) { return rider->shared && rider->source ? rider->source : rider; }

// What a blend's rider room holds, as the rider's own arrays gave it:
// compared with the rider's when they are other arrays or changed since, so
// that another head, or the same head recoloured or loaded again elsewhere,
// is written again. And the arrays found to hold it (copies of one head that
// made their own, a look loaded twice) while Plane::rider_data_changes
// stands at `changes`: a rider drawn from one of them is held without the
// comparison.
struct RiderArrays {
    const Plane* mesh;
    const void* vertices;
    const u16* indices;
};
struct RiderCopy {
    static constexpr i32 kArrays = 4;
    const PlaneBlend* blend;
    RiderArrays arrays[kArrays];
    i32 array_count;
    u32 changes;
    u8 vertices[PlaneBlend::kRiderVertices * PlaneBlend::kRiderVertexBytes];
    u16 indices[PlaneBlend::kRiderTriangles * 3];
};
// Static room, taken in turn as the pose slots are: a blend whose slot
// another took since writes its room again.
constexpr i32 kRiderCopies = 64;
RiderCopy rider_copies[kRiderCopies];
i32 next_rider_copy = 0;

constexpr i32 kProcessorStride = PlaneBlend::kRiderVertexBytes;

}  // namespace

bool PlaneBlend::can_ride(const Plane* rider) {
    const Plane* data = rider_data(rider);
    return rider->kind == kKindProcessor && !rider->dynamic && !rider->blend && !rider->baked && !data->has_lines &&
           rider->material_count == 1 && data->vertex_count >= 1 && data->vertex_count <= kRiderVertices &&
           data->triangle_count >= 1 && data->triangle_count <= kRiderTriangles && data->indices;
}

bool PlaneBlend::hold_rider(const Plane* rider) {
    if (!written || bone_count >= kMaxBones || !can_ride(rider)) return false;
    const Plane* data = rider_data(rider);
    i32 stride = 0;
    const u8* from = static_cast<const u8*>(const_cast<Plane*>(rider)->get_vertices(&stride));
    if (!from || stride != kProcessorStride) return false;
    const i32 vertices = data->vertex_count, triangles = data->triangle_count;
    const size_t vertex_bytes = size_t(vertices) * kProcessorStride, index_count = size_t(triangles) * 3;
    RiderCopy* copy = rider_copy >= 1 && rider_copy <= kRiderCopies ? &rider_copies[rider_copy - 1] : nullptr;
    if (!copy || copy->blend != this) {
        copy = &rider_copies[next_rider_copy];
        rider_copy = next_rider_copy + 1;
        next_rider_copy = (next_rider_copy + 1) % kRiderCopies;
        copy->blend = this;
        copy->array_count = 0;
        rider_vertex_count = rider_triangle_count = 0;
    }
    const bool same_counts = vertices == rider_vertex_count && triangles == rider_triangle_count;
    const RiderArrays arrays{data, from, data->indices};
    if (copy->changes != Plane::rider_data_changes) copy->array_count = 0;
    if (same_counts)
        for (i32 i = 0; i < copy->array_count; i++)
            if (std::memcmp(&copy->arrays[i], &arrays, sizeof arrays) == 0) return true;
    // Compared or written from these arrays: changing or releasing them counts.
    const_cast<Plane*>(data)->rider_lent = 1;
    copy->changes = Plane::rider_data_changes;
    if (same_counts && std::memcmp(copy->vertices, from, vertex_bytes) == 0 &&
        std::memcmp(copy->indices, data->indices, index_count * sizeof(u16)) == 0) {
        if (copy->array_count == RiderCopy::kArrays) copy->array_count = 0;
        copy->arrays[copy->array_count++] = arrays;
        return true;
    }
    rider_vertex_count = rider_triangle_count = 0;
    copy->array_count = 0;
    if (vertex_count + vertices > 0xFFFF) return false;
    for (size_t i = 0; i < index_count; i++)
        if (data->indices[i] >= vertices) return false;
    void* locked = nullptr;
    if (vertex_buffer->Lock(UINT(vertex_count) * sizeof(Vertex), UINT(vertices) * sizeof(Vertex), &locked, 0) != D3D_OK)
        return false;
    Vertex* out = static_cast<Vertex*>(locked);
    const u8 bone = u8(rider_bone());
    for (i32 v = 0; v < vertices; v++) {
        const u8* in = from + i64(v) * kProcessorStride;
        Vertex& o = out[v];
        std::memset(&o, 0, sizeof o);
        // Every slot on the rider's matrix, every weight 0: the last takes 1.
        std::memcpy(&o.position, in, sizeof o.position);
        std::memcpy(&o.normal, in + 12, sizeof o.normal);
        std::memcpy(&o.colour, in + kColourOffset, 4);
        std::memcpy(&o.u, in + kTexcoordOffset, 8);
        o.index[0] = o.index[1] = o.index[2] = o.index[3] = bone;
    }
    vertex_buffer->Unlock();
    if (index_buffer->Lock(index_bytes(triangle_count), index_bytes(triangles), &locked, 0) != D3D_OK) return false;
    u16* indices = static_cast<u16*>(locked);
    for (size_t i = 0; i < index_count; i++) indices[i] = u16(data->indices[i] + vertex_count);
    index_buffer->Unlock();
    std::memcpy(copy->vertices, from, vertex_bytes);
    std::memcpy(copy->indices, data->indices, index_count * sizeof(u16));
    rider_vertex_count = vertices;
    rider_triangle_count = triangles;
    copy->arrays[0] = arrays;
    copy->array_count = 1;
    return true;
}

void PlaneBlend::apply_rider(const Plane* rider) const {
    const D3DMATRIX* world = &kIdentityMatrix;
    if (rider->nodes) {
        rider->nodes[0].update_world(1);
        world = &rider->nodes[0].world;
    }
    sys3d.device->SetTransform(D3DTS_WORLDMATRIX(u32(rider_bone())), world);
}

void PlaneBlend::deform_on_processor(Plane* mesh) const {
    if (mesh->shared && mesh->source) mesh->restore_arrays();
    i32 stride = 0;
    u8* vertices = static_cast<u8*>(mesh->get_vertices(&stride));
    if (vertices)
        skin_deform(std::min(record_count, mesh->vertex_count), reinterpret_cast<D3DVECTOR*>(vertices), stride,
                    reinterpret_cast<D3DVECTOR*>(vertices + 12), stride, records, sizeof(SkinVertex),
                    &mesh->nodes[0].world, sizeof(TransformNode));
    const i32 rebuild = mesh->changed;
    mesh->invalidate(Plane::CHANGE_VERTICES);
    mesh->changed = u8(rebuild);
}
