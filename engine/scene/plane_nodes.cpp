// The mesh's node arrays and the per-bone scale, offset and rotation that
// work by splitting each bone into scale node, bone and unscale node.
#include "engine/scene/plane.h"
#include "engine/math/vector.h"

// Scale and unscale nodes are unhooked from their parents before any array is freed, because a
// root's scale node can hang under a node outside these arrays. Either helper array may be null.
void Plane::delete_bone_nodes(TransformNode* bones, TransformNode* scales, TransformNode* unscales, i32 count) {
    for (i32 i = 0; i < count; i++) {
        if (scales) scales[i].set_parent(nullptr);
        if (unscales) unscales[i].set_parent(nullptr);
    }
    delete[] bones;
    delete[] scales;
    delete[] unscales;
}

void Plane::release_nodes() {
    // Borrowed arrays are only forgotten. node_count must still match the owned arrays here; it is
    // not reset, so share_nodes and share_bones set it afterwards.
    if (owns_nodes) delete_bone_nodes(nodes, scale_nodes, unscale_nodes, node_count);
    nodes = nullptr;
    scale_nodes = nullptr;
    unscale_nodes = nullptr;
    owns_nodes = 0;
    nodes_split = 0;
}

// Turns each bone into the chain scale, bone, unscale, with the bone's former children under the
// unscale node. For bone 0 with child 1 the result is S0, B0, U0, S1, B1, U1, each under the one
// before.
void Plane::split_bone_chains(TransformNode* bones, TransformNode* scales, TransformNode* unscales, i32 count) {
    for (i32 i = 0; i < count; i++) {
        scales[i].set_parent(bones[i].parent);
        bones[i].set_parent(&scales[i]);
    }
    for (i32 i = 0; i < count; i++) {
        TransformNode* bone = &bones[i];
        while (bone->first_child) bone->first_child->set_parent(&unscales[i]);
        // Attached only after the loop has emptied the bone; attached earlier, the unscale node
        // would itself be among the children being moved.
        unscales[i].set_parent(bone);
    }
}

void Plane::scale_bone_chain(TransformNode* scale, TransformNode* unscale, float sx, float sy, float sz,
                             bool keep_children_unscaled) {
    scale->local._11 = sx;
    scale->local._22 = sy;
    scale->local._33 = sz;
    scale->touch();
    // The reciprocal cancels the scale for whatever hangs below: a factor of 2 is followed by 0.5.
    // This needs non-zero factors. Otherwise the unscale node gets a unit diagonal and the
    // children inherit the scale.
    if (keep_children_unscaled) {
        unscale->local._11 = 1.0f / sx;
        unscale->local._22 = 1.0f / sy;
        unscale->local._33 = 1.0f / sz;
        unscale->mode = TransformNode::MODE_UNSCALE;
    } else {
        unscale->local._11 = 1.0f;
        unscale->local._22 = 1.0f;
        unscale->local._33 = 1.0f;
        unscale->mode = TransformNode::MODE_PLAIN;
    }
    unscale->touch();
}

void Plane::offset_bone_chain(TransformNode* scale, float x, float y, float z) {
    // The translation row is separate from the diagonal that scale_bone_chain writes, so offset
    // and scale can be set in either order.
    scale->local._41 = x;
    scale->local._42 = y;
    scale->local._43 = z;
    scale->touch();
}

void Plane::rotate_bone_chain(TransformNode* scale, float heading, float pitch, float roll) {
    D3DMATRIX rotation;
    matrix_from_angles(&rotation, heading, pitch, roll);
    const float d11 = scale->local._11, d22 = scale->local._22, d33 = scale->local._33;
    matrix_copy_rotation(&scale->local, &rotation);
    scale->local._11 = d11;
    scale->local._22 = d22;
    scale->local._33 = d33;
    scale->touch();
}

void Plane::prepare_split_nodes() {
    for (i32 i = 0; i < node_count; i++) {
        scale_nodes[i].set_callback(nullptr, nullptr);
        unscale_nodes[i].set_callback(nullptr, nullptr);
        scale_nodes[i].mode = TransformNode::MODE_SCALE;
        unscale_nodes[i].mode = TransformNode::MODE_UNSCALE;
    }
}

bool Plane::make_split_nodes() {
    if (scale_nodes && unscale_nodes) return true;
    // Helpers are made only for bones this mesh owns; a mesh borrowing unsplit bones is refused.
    if (!owns_nodes || !nodes || node_room == 0) return false;
    scale_nodes = new TransformNode[node_room];
    unscale_nodes = new TransformNode[node_room];
    prepare_split_nodes();
    return true;
}

void Plane::set_node_scale(i32 n, float sx, float sy, float sz, bool keep_children_unscaled) {
    // The first call splits the bones of the whole mesh, not just `n`. Splitting twice would make
    // a scale node its own parent, hence the flag. `n` must be below node_count.
    if (!nodes_split) {
        if (!make_split_nodes()) return;
        split_bone_chains(nodes, scale_nodes, unscale_nodes, node_count);
        nodes_split = 1;
    }
    scale_bone_chain(&scale_nodes[n], &unscale_nodes[n], sx, sy, sz, keep_children_unscaled);
}

void Plane::set_node_offset(i32 n, float x, float y, float z) {
    // A unit scale is used just to get the split done. That can be refused, so the flag is tested
    // again before the scale node is touched.
    if (!nodes_split) set_node_scale(n, 1.0f, 1.0f, 1.0f, true);
    if (nodes_split) offset_bone_chain(&scale_nodes[n], x, y, z);
}

void Plane::set_node_rotation(i32 n, float heading, float pitch, float roll) {
    if (!nodes_split) set_node_scale(n, 1.0f, 1.0f, 1.0f, true);
    if (nodes_split) rotate_bone_chain(&scale_nodes[n], heading, pitch, roll);
}
