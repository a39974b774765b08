/*
 * Maintains the call tree shared by both profilers. Nodes, labels and links sit in lists through
 * hooks stored inside the objects, so joining a list allocates nothing. A node is one call path
 * and a link is one caller and callee pair, which several paths may share. Nodes are made on first
 * entry and stay until the whole tree is freed.
 */
#include "engine/app/profiler_tree.h"

#include "engine/base/error.h"
#include "engine/base/mem.h"

// The newest hook comes first, and last stays on the oldest. The hook must not be in another list,
// as its pointers are overwritten.
void ProfileList::push_front(ProfileHook* hook, void* owner) {
    hook->owner = owner;
    hook->prev = nullptr;
    hook->next = first;
    if (first)
        first->prev = hook;
    else
        last = hook;
    first = hook;
}

ProfileNode* ProfileNode::oldest_child() const {
    return children.last ? static_cast<ProfileNode*>(children.last->owner) : nullptr;
}

// Follows prev because lists run from newest to oldest. Children added as A, B, C are stored C, B,
// A and visited A, B, C.
ProfileNode* ProfileNode::next_sibling() const {
    return sibling_hook.prev ? static_cast<ProfileNode*>(sibling_hook.prev->owner) : nullptr;
}

// The root passes null for its parent and link and so joins just its label's list.
void ProfileNode::attach(ProfileNode* under, ProfileLabel* label_record, ProfileLink* via) {
    parent = under;
    label = label_record;
    link = via;
    if (under) under->children.push_front(&sibling_hook, this);
    if (label_record) label_record->nodes.push_front(&label_hook, this);
    if (via) via->nodes.push_front(&link_hook, this);
}

// Looks among the children first, then at the current node, so direct re-entry reuses the node.
// Meeting the label further up, as in A, B, A, is a fatal error.
ProfileNode* profile_find_or_make(ProfileNode* current, ProfileLabel* labels, i32 k, ProfileNode* (*make)()) {
    for (ProfileNode* child = current->oldest_child(); child; child = child->next_sibling())
        if (child->label->id == k) return child;
    if (current->label->id == k) return current;
    for (ProfileNode* up = current->parent; up; up = up->parent)
        if (up->label->id == k) error.fatal("Cannot profile recursive function");

    ProfileLabel* caller = current->label;
    ProfileLabel* callee = &labels[k];
    ProfileLink* link = nullptr;
    for (ProfileHook* h = caller->caller_links.first; h; h = h->next) {
        ProfileLink* l = static_cast<ProfileLink*>(h->owner);
        if (l->callee == callee) {
            link = l;
            break;
        }
    }
    if (!link) {
        link = static_cast<ProfileLink*>(MEM_ALLOC_ZERO(sizeof(ProfileLink)));
        link->caller = caller;
        link->callee = callee;
        caller->caller_links.push_front(&link->caller_hook, link);
        callee->callee_links.push_front(&link->callee_hook, link);
    }
    ProfileNode* node = make();
    node->attach(current, callee, link);
    return node;
}

// The label records themselves remain the caller's to free; count must match their number.
void profile_free_tree(ProfileNode* root, ProfileLabel* labels, i32 count, void (*free_node)(ProfileNode*)) {
    if (root) {
        // Depth first without recursion: free a node once its children are gone.
        ProfileNode* node = root;
        while (node) {
            ProfileNode* child = node->oldest_child();
            if (child) {
                // Detach the child so the parent's list shrinks.
                ProfileHook* h = &child->sibling_hook;
                if (h->prev)
                    h->prev->next = h->next;
                else
                    node->children.first = h->next;
                if (h->next)
                    h->next->prev = h->prev;
                else
                    node->children.last = h->prev;
                child->parent = node;
                node = child;
                continue;
            }
            // The parent is read before the node is freed, and the root ends the walk.
            ProfileNode* up = (node == root) ? nullptr : node->parent;
            free_node(node);
            node = up;
        }
    }
    if (!labels) return;
    for (i32 i = 0; i < count; ++i) {
        // Each link is in one caller's list, so going through these lists alone frees it once.
        ProfileHook* h = labels[i].caller_links.first;
        while (h) {
            // The hook lies inside the link about to be freed, so its successor is fetched first.
            ProfileHook* next = h->next;
            MEM_DEL(h->owner);
            h = next;
        }
    }
}
