// The mesh's node arrays and the per-bone scale, offset and rotation that
// work by splitting each bone into scale node, bone and unscale node.
#include "engine/scene/plane.h"
#include "engine/scene/vector.h"

void Plane::release_nodes() {
    if (owns_nodes) {
        for (i32 i = 0; i < node_count; i++) {
            if (scale_nodes) scale_nodes[i].set_parent(nullptr);
            if (unscale_nodes) unscale_nodes[i].set_parent(nullptr);
        }
        delete[] nodes;
        delete[] scale_nodes;
        delete[] unscale_nodes;
    }
    nodes = nullptr;
    scale_nodes = nullptr;
    unscale_nodes = nullptr;
    owns_nodes = 0;
    nodes_split = 0;
}

void Plane::set_node_scale(i32 n, float sx, float sy, float sz, bool keep_children_unscaled) {
    if (!nodes_split) {
        for (i32 i = 0; i < node_count; i++) {
            scale_nodes[i].set_parent(nodes[i].parent);
            nodes[i].set_parent(&scale_nodes[i]);
        }
        for (i32 i = 0; i < node_count; i++) {
            TransformNode* bone = &nodes[i];
            while (bone->first_child) bone->first_child->set_parent(&unscale_nodes[i]);
            unscale_nodes[i].set_parent(bone);
        }
        nodes_split = 1;
    }

    TransformNode& scale = scale_nodes[n];
    scale.local._11 = sx;
    scale.local._22 = sy;
    scale.local._33 = sz;
    scale.touch();

    TransformNode& unscale = unscale_nodes[n];
    if (keep_children_unscaled) {
        unscale.local._11 = 1.0f / sx;
        unscale.local._22 = 1.0f / sy;
        unscale.local._33 = 1.0f / sz;
        unscale.mode = TransformNode::MODE_UNSCALE;
    } else {
        unscale.local._11 = 1.0f;
        unscale.local._22 = 1.0f;
        unscale.local._33 = 1.0f;
        unscale.mode = TransformNode::MODE_PLAIN;
    }
    unscale.touch();
}

void Plane::set_node_offset(i32 n, float x, float y, float z) {
    if (!nodes_split) set_node_scale(n, 1.0f, 1.0f, 1.0f, true);
    TransformNode& scale = scale_nodes[n];
    scale.local._41 = x;
    scale.local._42 = y;
    scale.local._43 = z;
    scale.touch();
}

void Plane::set_node_rotation(i32 n, float heading, float pitch, float roll) {
    if (!nodes_split) set_node_scale(n, 1.0f, 1.0f, 1.0f, true);
    D3DMATRIX rotation;
    matrix_from_angles(&rotation, heading, pitch, roll);
    TransformNode& scale = scale_nodes[n];
    float d11 = scale.local._11, d22 = scale.local._22, d33 = scale.local._33;
    matrix_copy_rotation(&scale.local, &rotation);
    scale.local._11 = d11;
    scale.local._22 = d22;
    scale.local._33 = d33;
    scale.touch();
}
