#pragma once
// Skeletons and bone names. A `BoneTree` is a fixed number of bone nodes
// linked to parent, siblings and children, read from ".AM3" bone data; the
// node block starts with a sentinel (node -1) whose children are the
// top-level bones. Bone identities come from the global registry
// `bone_name_res`, so that two trees read from different files match bone by
// bone through integers: an animation's tracks drive a model's bones through
// such a match (the bone map).
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class FileMem;

struct BoneNode {
    i32 index;
    i32 name_id;  // 0 unnamed
    i32 parent;   // -1 top level, kNone not linked
    i32 next;
    i32 prev;
    i32 first_child;
    i32 last_child;
};
static_assert(sizeof(BoneNode) == 28);

class BoneTree {
public:
    static constexpr i32 kNone = -999;
    static constexpr i32 kTop = -1;
    // A mesh holds at most 255 transform nodes, so no skeleton is larger.
    static constexpr i32 kMaxBones = 255;
    static constexpr i32 kNameBytes = 50;

    void reset() { count = 0, block = nullptr, nodes = nullptr; }
    void alloc(i32 n);
    void deinit();
    void copy(const BoneTree& other);

    // Reads ".AM3" bone data; 1 when read, 0 (with a log line naming the
    // file) for a cut file. An index outside 0..kMaxBones-1, a bone that is
    // its own child or a parent cycle is fatal, naming the file.
    i32 read(FileMem& image);

    void set_parent(i32 i, i32 p);
    i32 parent(i32 i) const { return node(i)->parent; }
    i32 first_child(i32 i) const { return node(i)->first_child; }
    i32 last_child(i32 i) const { return node(i)->last_child; }
    i32 next_sibling(i32 i) const { return node(i)->next; }
    i32 prev_sibling(i32 i) const { return node(i)->prev; }
    const char* bone_name(i32 i) const;
    // The lowest node carrying the id, or kNone.
    i32 find_bone(i32 id) const;
    i32 find_bone_by_name(const char* name) const;
    bool has_names() const;

    // This tree is the receiver (a model's), `source` the animation's.
    bool needs_bone_map(const BoneTree& source) const;
    void build_bone_map(i32* map, const BoneTree& source) const;

    BoneNode* node(i32 i) const { return nodes + i; }

    i32 count;
    BoneNode* block;  // count + 1 nodes, the sentinel first
    BoneNode* nodes;  // block + 1, so that nodes[-1] is the sentinel
};

class BoneNameTable {
public:
    static constexpr i32 kGrowStep = 30;
    static constexpr i32 kNameChars = 50;

    struct Record {
        i32 id;
        char name[kNameChars + 1];
    };

    BoneNameTable() = default;
    ~BoneNameTable() { deinit(); }
    BoneNameTable(const BoneNameTable&) = delete;
    BoneNameTable& operator=(const BoneNameTable&) = delete;

    void init(const Record* records, i32 n);
    // The table's eleven fixed names, as the game loads its resources.
    void init_fixed();
    void deinit();
    i32 find(const char* name) const;
    i32 add(const char* name);
    i32 get_or_add(const char* name);
    // "" for 0, null outside 1..count.
    const char* name_of(i32 id) const;
    i32 count() const { return records.count; }

    DynArray records;
    i32* index = nullptr;  // ids sorted by name, ignoring case
    i32 index_capacity = 0;

private:
    // The first index position whose name does not sort before `name`.
    i32 lower_bound(const char* name) const;
};

// Well-known bones that game code asks a tree for.
enum : i32 { BONE_HEAD = 1, BONE_LEFT_HAND = 2, BONE_RIGHT_HAND = 3, BONE_ROOT = 4 };

extern BoneNameTable bone_name_res;
