#pragma once
// A node of the transform hierarchy: a local matrix, a world matrix derived
// lazily from the parent's, and links to parent, siblings and children.
// Changing `local` marks the node dirty; the world matrix is recomputed when
// someone asks for it, after its ancestors. A node whose inputs are the bits
// it was last computed from keeps its world and leaves its children be.
// Scale nodes (mode 1) and unscale nodes (mode 2) let a bone be scaled
// without the scale spreading to the bones below it.
#include "engine/base/types.h"
#include "platform/d3d9types.h"

class TransformNode {
public:
    using Callback = void (*)(void* user);

    enum : i32 { MODE_PLAIN = 0, MODE_SCALE = 1, MODE_UNSCALE = 2 };

    TransformNode();
    TransformNode(void* user, Callback callback);
    // Detaches from the parent and lets the children go (they become roots).
    ~TransformNode();
    TransformNode(const TransformNode&) = delete;
    TransformNode& operator=(const TransformNode&) = delete;

    void set_parent(TransformNode* new_parent);
    void set_callback(void* user_, Callback callback_);
    // 1 when `world` was computed again, so the children were marked dirty;
    // 0 when the node was clean, or dirty with the inputs it was last
    // computed from (then its world and children stay as they are). The
    // callback runs for every dirty node brought up to date. With the
    // parent test the ancestors are brought up to date first.
    i32 update_world(i32 parent_test) {
        if (parent_test && parent) {
            // Nothing due on the way to the root: each level would find its
            // node clean and answer 0, so the chain is only looked along.
            if (!dirty && ancestors_clean()) return 0;
            return update_after_parent();
        }
        return dirty ? recompute() : 0;
    }
    // This node, then every child's subtree in order; the OR of the results.
    i32 update_tree();
    // update_world(1) for every node of an array (a mesh's bones), in one
    // pass: a node whose parent lies earlier in the array finds it brought up
    // to date already, and marked dirty by it if it changed, so only the
    // others walk up their ancestors. Asking each bone for its whole chain
    // walked to the root once per bone. A plain bone under a plain parent
    // (every bone of a person) is worked out in the pass itself.
    static void update_array(TransformNode* nodes, i32 count);

    // Moves with every touch and every new parent, the only ways a node is
    // made due: while it stands, every node that was up to date still is.
    static inline u64 changes = 1;

    // What every writer of `local` owes the node: dirty, and the callback.
    void touch() {
        ++changes;
        dirty |= DIRTY_LOCAL;
        still_id = 0;
        if (callback) callback(user);
    }
    void set_local(const D3DMATRIX* m) {
        local = *m;
        touch();
    }

    D3DMATRIX local;
    TransformNode* parent = nullptr;
    TransformNode* prev_sibling = nullptr;
    TransformNode* next_sibling = nullptr;
    TransformNode* first_child = nullptr;
    TransformNode* last_child = nullptr;
    i32 mode = MODE_PLAIN;
    // Why `world` is due: the node's own matrix or mode was written, or its
    // parent's world changed. 0 when clean.
    enum : i32 { DIRTY_LOCAL = 1, DIRTY_PARENT = 2 };
    i32 dirty = 0;
    // Set while scale_matrix is the identity: plain chains, updated on every
    // pose, then never write it again.
    u8 scale_is_identity = 1;
    // Set when the node changes parent, cleared when `world` is computed: a
    // parent that comes out unchanged still marks a child hung below it
    // since, which has not seen that world yet.
    u8 reparented = 0;
    // Set when `world` was last computed as a plain node (local times the
    // parent's world, no scale handed down), from `computed_local`.
    u8 computed_plain = 0;
    // What the animation last wrote `local` from: a still pose's key
    // (StillPose::id) or an owner's pose (PoseMemo::mark); 0 when anything
    // else wrote it since. Posing the same again leaves the node as it is.
    u32 still_id = 0;
    D3DMATRIX world;
    // The bone scale handed down a split chain; identity for plain chains.
    D3DMATRIX scale_matrix;
    D3DMATRIX computed_local;
    Callback callback;
    void* user;
    // Taken from one count of all nodes each time `world` is written (made
    // or computed again): a node that holds the stamp it had holds the world
    // it had, bit for bit, so a product made from it can be kept.
    u64 world_stamp;

private:
    bool ancestors_clean() const {
        for (const TransformNode* n = parent; n; n = n->parent)
            if (n->dirty) return false;
        return true;
    }
    i32 update_after_parent();
    // Brings a dirty node's `world` up to date; update_world's result.
    i32 recompute();
    // recompute for a plain node with no parent or a parent that hands it
    // no scale: the only kind a person's bones are.
    i32 recompute_plain();
    // The end of a recompute: the callback, the children marked, clean.
    i32 settle(bool changed);
};
