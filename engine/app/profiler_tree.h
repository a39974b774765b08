#pragma once
// The call-path tree shared by the two profilers: one label record per id,
// one link per (caller, callee) pair seen, one node per call path. Every
// list is doubly linked with new members at the front; walks that report go
// from the oldest member to the newest.
#include "engine/base/types.h"

struct ProfileHook {
    ProfileHook* prev;  // towards the front (newer)
    ProfileHook* next;  // towards the back (older)
    void* owner;
};

struct ProfileList {
    ProfileHook* first;  // newest
    ProfileHook* last;   // oldest
    void push_front(ProfileHook* hook, void* owner);
};

struct ProfileLink;

struct ProfileLabel {
    i32 id;
    ProfileList nodes;
    ProfileList caller_links;
    ProfileList callee_links;
};

struct ProfileLink {
    ProfileLabel* caller;
    ProfileHook caller_hook;
    ProfileLabel* callee;
    ProfileHook callee_hook;
    ProfileList nodes;
};

struct ProfileNode {
    ProfileNode* parent;
    ProfileHook sibling_hook;
    ProfileList children;
    ProfileLabel* label;
    ProfileHook label_hook;
    ProfileLink* link;
    ProfileHook link_hook;

    // Children in the order they were first entered.
    ProfileNode* oldest_child() const;
    ProfileNode* next_sibling() const;
    void attach(ProfileNode* under, ProfileLabel* label_record, ProfileLink* via);
};

// The node of label `k` to enter from `current`: its child of that label,
// or `current` itself when it has that label; otherwise a new node made by
// `make` under `current`. A label already on the call path is fatal.
ProfileNode* profile_find_or_make(ProfileNode* current, ProfileLabel* labels, i32 k, ProfileNode* (*make)());
// Frees every node below and including `root` with `free_node`, then every
// link of the `count` label records.
void profile_free_tree(ProfileNode* root, ProfileLabel* labels, i32 count, void (*free_node)(ProfileNode*));
