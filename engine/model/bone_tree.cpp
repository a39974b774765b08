// Bone trees: reading ".AM3" bone data, linking nodes, matching two trees by
// bone identity; and the registry that turns bone names into identities.
#include "engine/model/bone_tree.h"

#include <strings.h>

#include <cstring>
#include <utility>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/scene/mesh_in.h"

// Keeps each skeleton as one block of nodes that refer to each other by index, so a tree can be
// cloned bytewise and its links stay valid. Reading parses the whole image first, then allocates,
// names the nodes through the shared registry and links them with set_parent, which keeps parent
// and sibling links consistent. The integer ids given out there are what the bone map compares
// between two trees. Allocation releases the held block first, so a tree needs reset() before its
// first use.
void BoneTree::alloc(i32 n) {
    deinit();
    count = n;
    block = static_cast<BoneNode*>(MEM_ALLOC(i32((n + 1) * sizeof(BoneNode))));
    nodes = block + 1;
    for (i32 i = -1; i < n; i++) nodes[i] = BoneNode{i, 0, kNone, kNone, kNone, kNone, kNone};
}

// The count keeps its old value here, so the lookups test `nodes` rather than `count` before they
// walk.
void BoneTree::deinit() {
    if (block) MEM_DEL(block);
    block = nullptr;
    nodes = nullptr;
}

void BoneTree::copy(const BoneTree& other) {
    // This forgets a block the tree already holds without freeing it, so the caller must have
    // released it before.
    reset();
    count = other.count;
    if (!other.block) return;
    block = static_cast<BoneNode*>(MEM_ALLOC(i32((count + 1) * sizeof(BoneNode))));
    std::memcpy(block, other.block, size_t(count + 1) * sizeof(BoneNode));
    nodes = block + 1;
}

i32 BoneTree::read(FileMem& image) {
    struct Named {
        i32 index;
        char name[kNameBytes + 1];
    };
    std::vector<Named> named;
    std::vector<std::pair<i32, i32>> links;  // (child, bone) in file order
    i32 size = 0;
    auto bad = [&](const char* what, i32 value) {
        error.fatal("Bone data \"%s\" is damaged: %s %d", image.name, what, value);
    };
    try {
        MeshIn in{image};
        // An entry takes at least its index, name and child count.
        i32 n = in.count(4 + kNameBytes + 4);
        // The size is the larger of the entry count and the highest index used plus one: 3
        // entries, one of them with child 9, give 10 nodes.
        size = n;
        for (i32 e = 0; e < n; e++) {
            Named entry{};
            entry.index = in.long_value();
            if (entry.index < 0 || entry.index >= kMaxBones) bad("bone index", entry.index);
            in.bytes(entry.name, kNameBytes);
            named.push_back(entry);
            size = std::max(size, entry.index + 1);
            i32 children = in.count(4);
            for (i32 c = 0; c < children; c++) {
                i32 child = in.long_value();
                if (child < 0 || child >= kMaxBones) bad("child index", child);
                if (child == entry.index) bad("bone that is its own child", child);
                // Links wait until the final size is known, because a child may be named before
                // its own entry, or have none.
                links.emplace_back(child, entry.index);
                size = std::max(size, child + 1);
            }
        }
        if (size > kMaxBones) bad("bone count", size);
    } catch (const FileDamaged&) {
        log_damaged_file("Bone data", image.name);
        return 0;
    }

    // Nothing in the tree changes before this point, so a cut file leaves it as it was.
    alloc(size);
    for (const Named& entry : named) nodes[entry.index].name_id = bone_name_res.get_or_add(entry.name);
    // Every bone starts under the sentinel, so one that no entry lists as a child stays top level.
    // The links then move the others, and the last link wins if a child is listed twice.
    for (i32 i = 0; i < size; i++) set_parent(i, kTop);
    for (const auto& [child, bone] : links) set_parent(child, bone);
    // A bone whose parent chain does not reach the top within `size` steps
    // sits in a cycle, which every walk of the tree would loop in.
    for (i32 i = 0; i < size; i++) {
        i32 p = i;
        for (i32 steps = 0; p >= 0; steps++) {
            // A sound chain visits at most `size` nodes. With size 3 and bones 0 and 1 as each
            // other's parent, step 4 ends the walk.
            if (steps > size) bad("parent cycle through bone", i);
            p = nodes[p].parent;
        }
    }
    return 1;
}

// Unlinks the node from its old siblings, then appends it as the last child of `p`. With 0, 1 and
// 2 at top level, set_parent(1, 0) joins 0 to 2 and leaves 1 as the only child of 0. kTop needs no
// special case because nodes[-1] exists; kNone only detaches.
void BoneTree::set_parent(i32 i, i32 p) {
    BoneNode* n = &nodes[i];
    if (n->parent == p) return;
    if (n->parent != kNone) {
        BoneNode* old = &nodes[n->parent];
        if (n->prev != kNone)
            nodes[n->prev].next = n->next;
        else
            old->first_child = n->next;
        if (n->next != kNone)
            nodes[n->next].prev = n->prev;
        else
            old->last_child = n->prev;
        n->parent = n->next = n->prev = kNone;
    }
    if (p == kNone) return;
    BoneNode* np = &nodes[p];
    n->parent = p;
    n->prev = np->last_child;
    n->next = kNone;
    if (np->last_child != kNone)
        nodes[np->last_child].next = i;
    else
        np->first_child = i;
    np->last_child = i;
}

const char* BoneTree::bone_name(i32 i) const { return bone_name_res.name_of(nodes[i].name_id); }

i32 BoneTree::find_bone(i32 id) const {
    if (!nodes) return kNone;
    for (i32 i = 0; i < count; i++)
        if (nodes[i].name_id == id) return i;
    return kNone;
}

i32 BoneTree::find_bone_by_name(const char* name) const {
    i32 id = bone_name_res.find(name);
    // Id 0 also marks unnamed nodes, so searching for it would return an unnamed bone instead of
    // kNone.
    return id == 0 ? kNone : find_bone(id);
}

bool BoneTree::has_names() const {
    if (!nodes) return false;
    for (i32 i = 0; i < count; i++)
        if (nodes[i].name_id != 0) return true;
    return false;
}

bool BoneTree::needs_bone_map(const BoneTree& source) const {
    // The source has indices this tree lacks, so they cannot be used directly even when no names
    // exist.
    if (count < source.count) return true;
    if (!has_names() || !source.nodes) return false;
    for (i32 i = 0; i < source.count; i++) {
        i32 id = source.nodes[i].name_id;
        if (id != 0 && id != nodes[i].name_id) return true;
    }
    return false;
}

void BoneTree::build_bone_map(i32* map, const BoneTree& source) const {
    // Names decide only when both trees have some. Source ids 4, 1, 9 on a receiver with 1, 4 give
    // the map 1, 0, kNone. `map` needs room for source.count entries.
    const bool by_index = !has_names() || !source.has_names();
    for (i32 i = 0; i < source.count; i++) {
        if (by_index) {
            map[i] = i < count ? i : kNone;
            continue;
        }
        i32 id = source.nodes[i].name_id;
        map[i] = id != 0 ? find_bone(id) : kNone;
    }
}

// ---- the registry ----------------------------------------------------------

void BoneNameTable::init(const Record* list, i32 n) {
    deinit();
    records.init(sizeof(Record), kGrowStep, n);
    index_capacity = n;
    index = static_cast<i32*>(MEM_ALLOC(i32(std::max(n, 1) * sizeof(i32))));
    for (i32 i = 0; i < n; i++) {
        records.append(&list[i]);
        // Ids are positions counted from 1, so the ids in the given list must run 1, 2, 3 in
        // order.
        index[i] = i + 1;
    }
    // Insertion sort: the fixed list is short.
    for (i32 i = 1; i < n; i++) {
        i32 id = index[i];
        i32 j = i;
        for (; j > 0 && strcasecmp(name_of(index[j - 1]), name_of(id)) > 0; j--) index[j] = index[j - 1];
        index[j] = id;
    }
}

void BoneNameTable::init_fixed() {
    // The order fixes the ids: the first four must match BONE_HEAD to BONE_ROOT.
    static const char* const fixed[] = {"bip01 head",    "bip01 L Hand",    "bip01 R Hand",   "bip01",
                                        "Bone Eyebrows", "Bone Eyes",       "Bone Upper Lip", "Bone Lower Lips",
                                        "Bone Smile",    "Bone Middle Jaw", "Bone Jaw"};
    constexpr i32 n = i32(sizeof(fixed) / sizeof(fixed[0]));
    Record list[n] = {};
    for (i32 i = 0; i < n; i++) {
        list[i].id = i + 1;
        std::strncpy(list[i].name, fixed[i], kNameChars);
    }
    init(list, n);
}

void BoneNameTable::deinit() {
    records.release();
    if (index) MEM_DEL(index);
    index = nullptr;
    index_capacity = 0;
}

i32 BoneNameTable::lower_bound(const char* name) const {
    i32 lo = 0, hi = records.count;
    // Searching D among A, C, E: C sorts before it, so lo becomes 2; E does not, so hi becomes 2
    // and position 2 is returned. A name after all others gives records.count.
    while (lo < hi) {
        i32 mid = (lo + hi) / 2;
        if (strcasecmp(name_of(index[mid]), name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

i32 BoneNameTable::find(const char* name) const {
    if (!name || records.count == 0) return 0;
    i32 at = lower_bound(name);
    return at < records.count && strcasecmp(name_of(index[at]), name) == 0 ? index[at] : 0;
}

// Does not look for an existing equal name; get_or_add does that first.
i32 BoneNameTable::add(const char* name) {
    if (records.elem_size == 0) records.init(sizeof(Record), kGrowStep, kGrowStep);
    Record r{};
    r.id = records.count + 1;
    std::strncpy(r.name, name, kNameChars);
    // Must come before the append: the search takes records.count as the length of the index,
    // which does not hold the new id yet.
    i32 at = lower_bound(r.name);
    records.append(&r);
    if (records.count > index_capacity) {
        // After the eleven fixed names the twelfth finds capacity 11 and raises it to 42.
        index_capacity = records.count + kGrowStep;
        index = static_cast<i32*>(MEM_RESIZE(index, i32(index_capacity * sizeof(i32))));
    }
    // The count already includes the new record: with 12 records and position 4, the 7 ids behind
    // it move up one.
    std::memmove(index + at + 1, index + at, size_t(records.count - 1 - at) * sizeof(i32));
    index[at] = r.id;
    return r.id;
}

i32 BoneNameTable::get_or_add(const char* name) {
    if (!name) return 0;
    i32 id = find(name);
    return id != 0 ? id : add(name);
}

const char* BoneNameTable::name_of(i32 id) const {
    if (id == 0) return "";
    const Record* r = static_cast<const Record*>(records.get(id));
    return r ? r->name : nullptr;
}
