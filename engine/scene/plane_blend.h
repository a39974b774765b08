#pragma once
// The device-blended form of a processor-skinned mesh: its vertices once in a
// layout with three weights and four byte indices, in the pose the bones had
// when it was written, so that drawing a new pose costs one matrix per bone
// (its world now after the inverse of its world then) instead of deforming
// every vertex. Built once per skinned mesh and shared by every copy of it;
// a mesh whose influences do not agree on one position per vertex (or that
// needs more bones than the device blends) is refused and stays skinned on
// the processor. Its room (tables and device buffers) is made when the look
// loads and written by the first pose the device draws, so that the first
// blended draw of a look made ready allocates nothing.
#include "engine/base/types.h"
#include "platform/d3d9.h"
#include "platform/vmath.h"

class Plane;
class TransformNode;

class PlaneBlend {
public:
    static constexpr i32 kMaxBones = 64;
    static constexpr i32 kWeights = 3;
    struct Vertex {
        D3DVECTOR position;
        // Influence i < n - 1 of a vertex in slot i; its last one in slot
        // `weights` (the mesh's most influences less one), whose weight is
        // what the others leave.
        float weight[kWeights];
        u8 index[4];
        D3DVECTOR normal;
        u32 colour;
        float u, v;
    };
    static constexpr u32 kFvf = D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

    // Whether the device blends enough matrices by index for people, and
    // device blending is switched on (`device_blending`).
    static bool usable();
    // The device alone, whatever the switch says: a look loaded while the
    // switch is off is made ready for when it is on.
    static bool device_can_blend();
    static bool device_blending;

    // Room for the blended form of `mesh` (processor layout, kind 1), not
    // yet written; null when the device or the mesh cannot blend.
    static PlaneBlend* reserve(const Plane* mesh);
    // Writes the blended form of `mesh`, whose vertex v is influenced as
    // `influences`[v] says and whose bones are posed, into the room; false
    // when it cannot be drawn that way or is not the mesh the room is for.
    bool write(const SkinVertex* influences, i32 influence_count, Plane* mesh);
    // Both at once: null when it cannot be drawn that way.
    static PlaneBlend* build(const SkinVertex* records, i32 record_count, Plane* mesh);
    // The rest vertices and inverse bone matrices alone, for `build` and
    // tests: false when the influences cannot be blended by the device.
    static bool fill(const SkinVertex* records, i32 count, const u8* vertices, i32 stride, const TransformNode* nodes,
                     i32 node_count, Vertex* out, D3DMATRIX* inverse_bind, i32* bone_count, i32* weights);
    void destroy();
    // The bones `count` blended vertices of `weights` + 1 matrices each
    // read, bone b as bit b: their indices up to the last one drawn, a slot
    // of weight 0 among them (a vertex of fewer influences than the most).
    // Indices below kMaxBones and weights below kWeights + 1, as `fill`
    // writes them.
    static u64 bones_read(const Vertex* vertices, i32 count, i32 weights);

    // Bone b's matrix for the current pose of `nodes`: vertices in the
    // built pose to where the bone carries them now.
    void bone_matrices(const TransformNode* nodes, D3DMATRIX* out) const;
    // The same for `mesh`'s nodes, kept from its last blended draw: most
    // people of a full house stand, sit or hold a still key between two
    // frames, and a bone whose world was not written since its kept matrix
    // was made (it holds the same `world_stamp`) has that matrix still. A
    // mesh keeps its matrices in one of `kPoseSlots` slots, taken in turn;
    // one whose slot another mesh took since, or another blend, makes them
    // all again. A blend of more bones than a slot holds makes them every
    // draw in one static wide pose. Only the `used_bones` are made: the
    // others' matrices are left as they are.
    static constexpr i32 kPoseSlots = 64;
    static constexpr i32 kPoseSlotBones = 32;
    const D3DMATRIX* posed_matrices(const Plane* mesh) const;
    // A pose's walk of `mesh`'s bones (TransformNode::update_array), noted in
    // its slot when nothing was made due while it ran: then every bone and
    // the chain above them are up to date.
    void settle_bones(Plane* mesh) const;
    // Whether `mesh`'s bones are as its pose's walk left them: up to date,
    // nothing anywhere made due since (TransformNode::changes stands), so that
    // another walk would find nothing to do.
    static bool bones_settled(const Plane* mesh);
    // One mesh's kept matrices (plane_blend.cpp).
    struct PoseSlot;

    // Binds the blended buffers (managed: they survive a device reset).
    void bind() const;
    // After the material commit: the layout, the blend states and the bone
    // matrices of `mesh` that its vertices read (`used_bones`: a skeleton's
    // root and joints without a part of the body, the bones of parts a
    // lower detail leaves out, are never sent). `finish` gives matrix 0
    // back to the world and leaves the layout and blend states for the next
    // blended draw: anything else drawn gives them back first
    // (Sys3d::end_kept_blend).
    void apply(const Plane* mesh) const;
    static void finish();
    // Around one mesh's runs of draws (Plane::draw_runs): a person drawn in
    // several materials is in one pose for all of them, and nothing between
    // its runs sets the blend matrices but `finish`, which gives matrix 0
    // back to the world. Its runs after the first set matrix 0 again alone.
    static void begin_runs(const Plane* mesh) {
        runs_mesh = mesh;
        bones_held = false;
    }
    static void end_runs() { begin_runs(nullptr); }
    // For draws that read the mesh's own vertices (sorted or picked): the
    // pose deformed on the processor after all.
    void deform_on_processor(Plane* mesh) const;

    // ---- a rider: a still mesh hung on the blended mesh (a person's head) ----
    // The buffers hold room past the blended vertices and triangles for one
    // rider's: its vertices as they are, each wholly on the matrix after the
    // bones (the rider's own world, handed to the device beside them: the
    // first free one, so that the device is not made to carry more), its
    // triangles after the blended ones. A rider drawn with the blended mesh
    // in the same state is drawn with its last run, in the same call where
    // their lighting colours agree (Plane::rider); its positions are what
    // its own world makes of them.
    static constexpr i32 kRiderVertices = 64;
    static constexpr i32 kRiderTriangles = 64;
    // A vertex of the processor layout: position, normal, colour, texture
    // coordinate.
    static constexpr i32 kRiderVertexBytes = 36;
    i32 rider_bone() const { return bone_count; }
    // Whether `rider` can ride at all: a plain mesh of the processor layout,
    // one material, triangles alone, small enough for the room.
    static bool can_ride(const Plane* rider);
    // Makes the room hold `rider`'s vertices and triangles (written only when
    // they differ from those it holds); false when it cannot ride.
    bool hold_rider(const Plane* rider);
    // After `apply` and before the run's draw: the rider's world to its
    // matrix.
    void apply_rider(const Plane* rider) const;
    // The rider's vertex and triangle counts the room holds (0: none).
    i32 rider_vertex_count;
    i32 rider_triangle_count;

    const SkinVertex* records;  // the skin's, for `deform_on_processor`
    i32 record_count;
    i32 bone_count;
    i32 weights;  // blended per vertex: the most influences of a vertex, less one
    // The bones the blended vertices read (bones_read), below bone_count.
    u64 used_bones;
    i32 vertex_count;
    i32 triangle_count;
    u8 written;
    // Set anew each time `inverse_bind` is written: kept pose matrices made
    // with another blend's (or this room's former) inverses are not used.
    u32 serial;
    D3DMATRIX* inverse_bind;

private:
    // The slot that keeps `mesh`'s matrices, taken when another mesh holds it.
    static PoseSlot* take_pose_slot(const Plane* mesh);
    static const Plane* runs_mesh;
    // Set while the device holds the bone matrices of `runs_mesh`'s pose.
    static bool bones_held;
    // Set by `apply` when it gave matrix 0 (the world's) to a bone.
    static bool world_taken;
    static u32 last_serial;

public:
    IDirect3DVertexBuffer9* vertex_buffer;
    IDirect3DIndexBuffer9* index_buffer;

    // 1 + the slot of the static rider copies (plane_blend.cpp) that keeps
    // what the rider room holds, 0 for none; the slot says whether it is
    // still this blend's. A program that never draws a rider (the title)
    // never touches their pages.
    i32 rider_copy;
};
