// The path graph's records and container: making, growing, resetting and
// freeing the graph, id lookups, adjacency, routes, and the two small
// services for code that places travellers (spawn-key stepping, node sets).
#include <cstring>
#include <initializer_list>

#include "engine/base/mem.h"
#include "engine/nav/path_nodes.h"
#include "platform/vmath.h"

namespace {

// The lists store pointers, so get yields the address of a slot that has to be read once more.
// Numbers run from 1, and a null list or a number out of range gives null.
template <class T>
T* entry(const DynArray* list, i32 n) {
    if (!list || n < 1 || n > list->count) return nullptr;
    return *static_cast<T**>(list->get(n));
}

DynArray* new_list(i32 capacity, i32 grow_step) {
    DynArray* list = mem_new<DynArray>();
    list->init(i32(sizeof(void*)), grow_step, capacity);
    return list;
}

// DynArray does not know its element type, so T must match what the list was filled with. The list
// object itself survives for reuse.
template <class T>
void empty_list(DynArray*& list) {
    if (!list) return;
    // Last first, so that ids are never looked up past a removed record.
    for (i32 n = list->count; n >= 1; --n) mem_delete(*static_cast<T**>(list->get(n)));
    list->clear(true);
}

}  // namespace

// ---- nodes ----

void PathNode::clear() {
    release();
    // The destructor releases a second time, which frees nothing because release() has nulled the
    // pointers. The new object then has default fields, so the id is 0 again.
    this->~PathNode();
    new (this) PathNode();
}

// Only the arrays are freed here; the links and neighbours they point to belong to the graph.
void PathNode::release() {
    if (links) MEM_DEL(links);
    if (neighbours) MEM_DEL(neighbours);
    if (spawn_key) MEM_DEL(spawn_key);
    mem_delete(extra);
    if (search_children) MEM_DEL(search_children);
    links = nullptr;
    neighbours = nullptr;
    spawn_key = nullptr;
    extra = nullptr;
    search_children = nullptr;
    link_count = link_capacity = 0;
    search_child_count = search_child_capacity = 0;
}

PathLink* PathNode::find_link_to(const PathNode* neighbour) const {
    // connect() lists a link on both of its ends, so the node_a test is needed to skip links that
    // run toward this node.
    for (i32 i = 0; i < link_count; i++)
        if (links[i]->node_a == this && links[i]->node_b == neighbour) return links[i];
    return nullptr;
}

void PathNode::set_road_id(i32 i, i16 road_id) {
    if (i == 0 || i == 1) road_ids[i] = road_id;
}

// ---- routes ----

void PathRoute::init() {
    list.init(i32(sizeof(PathNode*)), kGrowStep, 0);
    start = nullptr;
}

void PathRoute::set(PathNode* start_, PathNode* first) {
    list.clear(false);
    start = start_;
    list.append(&first);
}

void PathRoute::append(PathNode* node) { list.append(&node); }

void PathRoute::remove_node(i32 i) {
    // Position 1 is the last list entry: with three nodes stored, i = 1 removes entry 3 and i = 3
    // removes the goal. The start is not in the list and cannot be removed.
    if (i >= 1 && i <= list.count) list.remove(list.count - i + 1);
}

void PathRoute::set_goal(PathNode* node) {
    if (list.count >= 1) *static_cast<PathNode**>(list.get(1)) = node;
}

PathNode* PathRoute::get_node(i32 i) const {
    if (i == 0) return start;
    if (i < 1 || i > list.count) return nullptr;
    // After set(A, D), append(C) and append(B), position 1 reads entry 3 - 1 + 1 = 3, which is B,
    // and position 3 reads entry 1, the goal D.
    return *static_cast<PathNode**>(list.get(list.count - i + 1));
}

// ---- the graph ----

void PathNodes::clear() {
    // Drops the pointers without freeing anything, so free() must delete what they own before it
    // calls this.
    nodes = nullptr;
    links = nullptr;
    tree = nullptr;
    tree_room = nullptr;
    tree_work = nullptr;
    tree_work_room = 0;
    current_stamp = 0;
    set_enabled = nullptr;
}

void PathNodes::init() {
    free();
    make_lists(kListCapacity, kListCapacity, kListGrowStep);
}

// A graph made only by reading a text file has its node sets too, all on.
void PathNodes::make_lists(i32 node_capacity, i32 link_capacity, i32 grow_step) {
    // Lists and set flags that already exist are kept, so a second call neither loses records nor
    // switches sets back on.
    if (!nodes) nodes = new_list(node_capacity, grow_step);
    if (!links) links = new_list(link_capacity, grow_step);
    if (!set_enabled) {
        set_enabled = static_cast<u8*>(MEM_ALLOC(kNodeSets));
        std::memset(set_enabled, 1, kNodeSets);
    }
}

void PathNodes::reset() {
    empty_list<PathNode>(nodes);
    empty_list<PathLink>(links);
    // Tree cells point at nodes, so the tree cannot outlive them. The set flags and the stamp
    // counter stay as they are.
    clear_tree();
}

void PathNodes::free() {
    // The records must go while the lists still exist, since deleting a list frees only its own
    // storage.
    reset();
    mem_delete(nodes);
    mem_delete(links);
    for (BlockPool* pool : {tree, tree_room})
        if (pool) {
            pool->free();
            mem_delete(pool);
        }
    if (tree_work) MEM_DEL(tree_work);
    if (set_enabled) MEM_DEL(set_enabled);
    clear();
}

i32 PathNodes::add_node() {
    if (!nodes) return 0;
    PathNode* node = mem_new<PathNode>();
    // The id is the node's place in the list, which is what lets get_node find it without a
    // search.
    node->id = nodes->append(&node);
    return node->id;
}

PathNode* PathNodes::add_lane_point(const D3DVECTOR& point, i32 spawn_key, i16 road_id) {
    if (!nodes) return nullptr;
    PathNode* node = nullptr;
    // Walking down from the highest id makes the newest match win. Offsets of 2 and 2 give 8,
    // within the limit of 9, and share the node; 3 and 1 give 10 and do not. A shared node keeps
    // its own position and spawn key.
    for (i32 n = node_count(); n >= 1 && !node; n--) {
        PathNode* candidate = get_node(n);
        const float dx = candidate->position.x - point.x, dy = candidate->position.y - point.y;
        if (dx * dx + dy * dy <= kLaneMergeDistance * kLaneMergeDistance) node = candidate;
    }
    if (!node) {
        node = get_node(add_node());
        node->position = point;
        node->bounds.set_point(&point);
        node->spawn_key = static_cast<i32*>(MEM_ALLOC(4));
        *node->spawn_key = spawn_key;
    }
    // A slot holding 0 is free. Once both are taken, a further road id is dropped.
    if (node->road_ids[0] == 0)
        node->road_ids[0] = road_id;
    else if (node->road_ids[1] == 0)
        node->road_ids[1] = road_id;
    return node;
}

i32 PathNodes::add_link(PathNode* node_a, PathNode* node_b) {
    if (!links || !node_a || !node_b) return 0;
    PathLink* link = mem_new<PathLink>();
    link->id = links->append(&link);
    link->node_a = node_a;
    link->node_b = node_b;
    link->width = node_a->radius < node_b->radius ? node_a->radius : node_b->radius;
    D3DXVECTOR3 d = D3DXVECTOR3(node_b->position) - node_a->position;
    // The length is taken before z is cleared, so it includes the slope while the direction stays
    // horizontal. From (0, 0, 0) to (3, 4, 12) the length is 13, the direction (0.6, 0.8, 0) and
    // the side (-0.8, 0.6, 0).
    link->length = length(&d);
    d.z = 0;
    vector_normalize(&link->direction, &d);
    link->side = {-link->direction.y, link->direction.x, 0};
    link->pass_state = kPassOpen;
    connect(node_a, node_b, link);
    return link->id;
}

namespace {

void add_adjacent(PathNode* node, PathLink* link, PathNode* neighbour) {
    // Both arrays grow together because entry i of each describes the same link. The cap in
    // has_room keeps the grown capacity at 32760 or less, which fits its 16 bits.
    if (node->link_count >= node->link_capacity) {
        const i32 grown = i32(node->link_capacity) + PathNodes::kAdjacencyStep;
        node->links = static_cast<PathLink**>(MEM_RESIZE(node->links, grown * i32(sizeof(PathLink*))));
        node->neighbours = static_cast<PathNode**>(MEM_RESIZE(node->neighbours, grown * i32(sizeof(PathNode*))));
        node->link_capacity = i16(grown);
    }
    node->links[node->link_count] = link;
    node->neighbours[node->link_count] = neighbour;
    node->link_count++;
}

// Two places, so that a link from a node to itself fits as well.
bool has_room(const PathNode* node) { return node->link_count <= kMaxNodeLinks - 2; }

}  // namespace

bool PathNodes::connect(PathNode* node_a, PathNode* node_b, PathLink* link) {
    // Both ends are checked before either is changed, so a link is never listed on one node only.
    if (!has_room(node_a) || !has_room(node_b)) return false;
    add_adjacent(node_a, link, node_b);
    add_adjacent(node_b, link, node_a);
    return true;
}

PathNode* PathNodes::get_node(i32 n) const { return entry<PathNode>(nodes, n); }

PathLink* PathNodes::get_link(i32 n) const { return entry<PathLink>(links, n); }

i32 PathNodes::find_link(i32 id_1, i32 id_2) const {
    for (i32 n = 1; n <= link_count(); n++) {
        const PathLink* l = get_link(n);
        const i32 a = l->node_a->id, b = l->node_b->id;
        // Either direction matches, and the lowest link id wins when several join the pair.
        if ((a == id_1 && b == id_2) || (a == id_2 && b == id_1)) return n;
    }
    return 0;
}

i32 PathNodes::get_node_position(i32 n, float* x, float* y, float* z) const {
    const PathNode* node = get_node(n);
    // An unknown id leaves the three outputs unwritten.
    if (!node) return 0;
    *x = node->position.x;
    *y = node->position.y;
    *z = node->position.z;
    return n;
}

// ---- spawn keys and node sets ----

PathNode* PathNodes::next_keyed_node(i32 after, i32 key) const {
    const i32 count = node_count();
    if (after < 0) after = 0;
    // A node without a spawn key never fits, not even for key 0.
    auto fits = [&](i32 n) {
        const PathNode* node = get_node(n);
        return node && node->spawn_key && *node->spawn_key == key && set_on(node->node_set);
    };
    // With five nodes and after = 3 the order is 4, 5, 1, 2. The node `after` itself is never
    // tried, so a sole holder of the key gives null.
    for (i32 n = after + 1; n <= count; n++)
        if (fits(n)) return get_node(n);
    for (i32 n = 1; n < after && n <= count; n++)
        if (fits(n)) return get_node(n);
    return nullptr;
}

void PathNodes::enable_node_set(i32 set_number, u8 flag) {
    if (set_enabled && set_number >= 1 && set_number <= kNodeSets) set_enabled[set_number - 1] = flag;
}
