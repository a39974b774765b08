#include "engine/scene/transform_node.h"

#include <cstdint>

#include "platform/d3dx9math.h"
#include "platform/vmath.h"

TransformNode::TransformNode() : TransformNode(nullptr, nullptr) {}

namespace {

// The last world stamp given: 64 bits, so that no count of worlds a program
// can compute brings a stamp round again.
u64 last_world_stamp = 0;

}  // namespace

TransformNode::TransformNode(void* user_, Callback callback_)
    : callback(callback_), user(user_), world_stamp(++last_world_stamp) {
    D3DXMatrixIdentity(&local);
    D3DXMatrixIdentity(&world);
    D3DXMatrixIdentity(&scale_matrix);
}

TransformNode::~TransformNode() {
    // A node outside the array that dies here may hang below it (an item held
    // in a bone's hand): it is let go rather than left pointing at freed memory.
    while (first_child) first_child->set_parent(nullptr);
    set_parent(nullptr);
}

void TransformNode::set_parent(TransformNode* new_parent) {
    if (new_parent == parent) return;
    ++changes;
    reparented = 1;
    if (parent) {
        if (prev_sibling)
            prev_sibling->next_sibling = next_sibling;
        else
            parent->first_child = next_sibling;
        if (next_sibling)
            next_sibling->prev_sibling = prev_sibling;
        else
            parent->last_child = prev_sibling;
        prev_sibling = nullptr;
        next_sibling = nullptr;
    }
    parent = new_parent;
    if (parent) {
        prev_sibling = parent->last_child;
        if (prev_sibling)
            prev_sibling->next_sibling = this;
        else
            parent->first_child = this;
        parent->last_child = this;
    }
}

void TransformNode::set_callback(void* user_, Callback callback_) {
    user = user_;
    callback = callback_;
}

namespace {

void reset_scale(TransformNode* node) {
    if (node->scale_is_identity) return;
    D3DXMatrixIdentity(&node->scale_matrix);
    node->scale_is_identity = 1;
}

void take_scale(TransformNode* node, const D3DMATRIX& scale, u8 is_identity) {
    node->scale_matrix = scale;
    node->scale_is_identity = is_identity;
}

}  // namespace

i32 TransformNode::update_after_parent() {
    // update_world found something due on the way up: each level is brought
    // up to date in turn, as update_world(1) would, without looking along
    // the rest of the chain again.
    const i32 moved = parent->parent ? parent->update_after_parent() : parent->dirty ? parent->recompute() : 0;
    if (moved) dirty |= DIRTY_PARENT;
    return dirty ? recompute() : 0;
}

// Inline in both callers: a person's bones come here from update_array,
// which then makes no call for them.
[[gnu::always_inline]] inline i32 TransformNode::settle(bool changed) {
    if (callback) callback(user);
    // A child hung here since it was last computed has not seen this world
    // yet, whether it moved or not.
    for (TransformNode* child = first_child; child; child = child->next_sibling)
        if (changed || child->reparented) child->dirty |= DIRTY_PARENT;
    dirty = 0;
    return changed ? 1 : 0;
}

[[gnu::always_inline]] inline i32 TransformNode::recompute_plain() {
    // A plain node whose parent's world has not moved since, written again
    // with the local matrix it was computed from (a bone whose key did not
    // change, a walker placed where it stood), would come out as it is:
    // same operands, same operations, same bits. It and its children are
    // left as they are. (Comparing a computed world with the one it
    // replaces as well was tried: it caught 2 in 1,000 of the rest.)
    if (dirty == DIRTY_LOCAL && computed_plain && !reparented && matrix_bits_equal(&local, &computed_local))
        return settle(false);
    if (parent)
        matrix_multiply(&world, &local, &parent->world);
    else
        world = local;
    reset_scale(this);
    computed_plain = 1;
    computed_local = local;
    reparented = 0;
    world_stamp = ++last_world_stamp;
    return settle(true);
}

i32 TransformNode::recompute() {
    if (mode == MODE_PLAIN && !(parent && parent->mode == MODE_SCALE)) return recompute_plain();
    computed_plain = 0;
    if (!parent) {
        world = local;
        reset_scale(this);
        computed_plain = 1;
    } else if (mode == MODE_SCALE) {
        // A scale node's own matrix reaches the world through the bone below.
        world = parent->world;
        take_scale(this, parent->scale_matrix, parent->scale_is_identity);
    } else if (mode == MODE_UNSCALE) {
        matrix_multiply(&world, &local, &parent->world);
        take_scale(this, parent->scale_matrix, parent->scale_is_identity);
    } else {
        // A plain bone under its scale node (the three modes are all there
        // are): its offset follows the scale of the bone above, then the
        // scale node's own matrix applies.
        D3DMATRIX m = local;
        m._41 *= parent->scale_matrix._11;
        m._42 *= parent->scale_matrix._22;
        m._43 *= parent->scale_matrix._33;
        D3DMATRIX scaled;
        matrix_multiply(&scaled, &parent->local, &m);
        matrix_multiply(&world, &scaled, &parent->world);
        take_scale(this, parent->local, 0);
    }
    if (computed_plain) computed_local = local;
    reparented = 0;
    world_stamp = ++last_world_stamp;
    return settle(true);
}

void TransformNode::update_array(TransformNode* nodes, i32 count) {
    // The pass over many nodes, out of line: the registers it keeps are
    // saved only when it runs.
    const auto pass = [](TransformNode * array, i32 n) __attribute__((noinline)) {
        const auto first = reinterpret_cast<std::uintptr_t>(array);
        for (i32 i = 0; i < n; ++i) {
            TransformNode& node = array[i];
            const TransformNode* parent_node = node.parent;
            const auto parent_at = reinterpret_cast<std::uintptr_t>(parent_node);
            const bool parent_done =
                parent_node && parent_at >= first && parent_at < reinterpret_cast<std::uintptr_t>(&node);
            if (!parent_done)
                node.update_world(1);
            else if (!node.dirty)
                continue;
            else if (node.mode == MODE_PLAIN && parent_node->mode != MODE_SCALE)
                node.recompute_plain();
            else
                node.recompute();
        }
    };
    // A mesh of one node (most of what is drawn) is its own root: the pass
    // would ask it alone for its chain.
    if (count == 1)
        nodes->update_world(1);
    else
        pass(nodes, count);
}

i32 TransformNode::update_tree() {
    i32 result = update_world(0);
    for (TransformNode* child = first_child; child; child = child->next_sibling) result |= child->update_tree();
    return result;
}
