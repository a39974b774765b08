// The spatial tree over the path nodes: built on the first query, each inner
// cell splitting its nodes at the centre of their positions along the
// widest axis, each leaf holding one node. A child's box is widened to the
// whole half of its parent's box, so the nearest-point walk can prune by box
// distance. The cells live in a block pool, so a rebuild after a reset
// reuses the storage; that storage and the build's working array can be
// made ahead, at load, so that a walker's first query in a tick allocates
// nothing.
#include <cstring>

#include "engine/base/mem.h"
#include "engine/nav/path_nodes.h"

namespace {

float coordinate(const D3DVECTOR& v, i32 axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

void set_coordinate(D3DVECTOR& v, i32 axis, float value) { (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value; }

using Compare = i32 (*)(const void* entry, const void* key);

// -1 below, 0 equal, 1 otherwise (NaN included).
i32 compare_axis(const void* entry, const void* key, i32 axis) {
    const float a = coordinate((*static_cast<PathNode* const*>(entry))->position, axis);
    const float b = coordinate((*static_cast<PathNode* const*>(key))->position, axis);
    return a < b ? -1 : a == b ? 0 : 1;
}

i32 compare_node_x(const void* entry, const void* key) { return compare_axis(entry, key, 0); }
i32 compare_node_y(const void* entry, const void* key) { return compare_axis(entry, key, 1); }
i32 compare_node_z(const void* entry, const void* key) { return compare_axis(entry, key, 2); }

// Moves the elements that compare negative with the key to the front and
// answers how many there are; the order within each side is not kept.
i32 partition_by(void* base, i32 count, i32 size, const void* key, Compare compare, void* scratch) {
    u8* bytes = static_cast<u8*>(base);
    i32 cursor = 0, end = count;
    while (cursor < end) {
        u8* e = bytes + size_t(cursor) * size_t(size);
        if (compare(e, key) < 0) {
            cursor++;
            continue;
        }
        u8* last = bytes + size_t(end - 1) * size_t(size);
        if (e != last) {
            std::memcpy(scratch, e, size_t(size));
            std::memcpy(e, last, size_t(size));
            std::memcpy(last, scratch, size_t(size));
        }
        end--;
    }
    return end;
}

// The working array of the build in progress; builds never overlap.
PathNode** work = nullptr;

// The kept working array, grown to at least n nodes.
void make_work_room(PathNodes& g, i32 n) {
    if (g.tree_work_room >= n) return;
    if (g.tree_work) MEM_DEL(g.tree_work);
    g.tree_work = static_cast<PathNode**>(MEM_ALLOC(n * i32(sizeof(PathNode*))));
    g.tree_work_room = n;
}

BlockPool* new_cell_pool() {
    BlockPool* pool = mem_new<BlockPool>();
    pool->init(i32(sizeof(PathTreeCell)), PathNodes::kCellsPerBlock);
    return pool;
}

}  // namespace

float box_distance_sq(const D3DVECTOR& p, const Box3& box) {
    float sum = 0;
    for (i32 axis = 0; axis < 3; axis++) {
        const float v = coordinate(p, axis), lo = coordinate(box.min, axis), hi = coordinate(box.max, axis);
        const float excess = v < lo ? lo - v : v > hi ? v - hi : 0;
        sum += excess * excess;
    }
    return sum;
}

float segment_distance_sq_2d(float ax, float ay, float bx, float by, float px, float py) {
    const float ex = bx - ax, ey = by - ay, qx = px - ax, qy = py - ay;
    const float length_sq = ex * ex + ey * ey;
    const float to_a = qx * qx + qy * qy;
    // A segment without extent in x and y measures to its end.
    if (length_sq == 0) return to_a;
    const float t = qx * ex + qy * ey;
    if (t >= 0 && t <= length_sq) {
        const float cross = qx * ey - qy * ex;
        return cross * cross / length_sq;
    }
    const float rx = px - bx, ry = py - by;
    const float to_b = rx * rx + ry * ry;
    return to_a < to_b ? to_a : to_b;
}

PathTreeCell* PathNodes::root() const {
    return tree && tree->slot_count > 0 ? static_cast<PathTreeCell*>(tree->get(1)) : nullptr;
}

void PathNodes::clear_tree() {
    if (tree && tree->slot_count > 0) tree->clear();
}

void PathNodes::build_tree() {
    if (root() || node_count() == 0) return;
    if (!tree) {
        tree = tree_room ? tree_room : new_cell_pool();
        tree_room = nullptr;
    }
    tree->clear();
    const i32 n = node_count();
    make_work_room(*this, n);
    work = tree_work;
    for (i32 i = 0; i < n; i++) work[i] = get_node(i + 1);
    build_cells(nullptr, 0, n);
    work = nullptr;
}

void PathNodes::make_query_room() {
    const i32 n = node_count();
    if (n == 0) return;
    for (i32 i = 1; i <= n; i++) get_node(i)->make_search_room();
    if (root()) return;
    BlockPool*& pool = tree ? tree : tree_room;
    if (!pool) pool = new_cell_pool();
    // A tree over n nodes has n leaves and n - 1 inner cells.
    pool->clear();
    for (i32 i = 0; i < 2 * n - 1; i++) pool->alloc(nullptr);
    pool->clear();
    make_work_room(*this, n);
}

PathTreeCell* PathNodes::build_cells(PathTreeCell*, i32 first, i32 end) {
    if (first >= end) return nullptr;
    Box3 positions, bounds = work[first]->bounds;
    positions.set_point(&work[first]->position);
    for (i32 i = first + 1; i < end; i++) {
        positions.add_point(&work[i]->position);
        bounds.merge(&work[i]->bounds);
    }
    D3DVECTOR centre;
    positions.center(&centre);
    const float ex = positions.max.x - positions.min.x, ey = positions.max.y - positions.min.y,
                ez = positions.max.z - positions.min.z;
    const i32 axis = ex >= ey && ex >= ez ? 0 : ey >= ez ? 1 : 2;

    PathTreeCell* cell = static_cast<PathTreeCell*>(tree->get(tree->alloc(nullptr)));
    cell->axis = axis;
    cell->bounds = bounds;
    cell->centre = centre;
    if (end - first == 1) {
        cell->node = work[first];
        return cell;
    }

    i32 split = (first + end) / 2;
    if (ex != 0 || ey != 0 || ez != 0) {
        static constexpr Compare kCompare[3] = {compare_node_x, compare_node_y, compare_node_z};
        PathNode key_node;
        key_node.position = centre;
        PathNode* key = &key_node;
        PathNode* scratch = nullptr;
        const i32 below =
            partition_by(work + first, end - first, i32(sizeof(PathNode*)), &key, kCompare[axis], &scratch);
        // Positions closer than the float resolution can leave one side
        // empty; halving by index then keeps the build going down.
        if (below > 0 && below < end - first) split = first + below;
    }

    const float split_at =
        (coordinate(work[split - 1]->position, axis) + coordinate(work[split]->position, axis)) * 0.5f;
    if (PathTreeCell* left = build_cells(cell, first, split)) {
        left->parent = cell;
        Box3 half = cell->bounds;
        set_coordinate(half.max, axis, split_at);
        left->bounds.merge(&half);
        cell->left = left;
    }
    if (PathTreeCell* right = build_cells(cell, split, end)) {
        right->parent = cell;
        Box3 half = cell->bounds;
        set_coordinate(half.min, axis, split_at);
        right->bounds.merge(&half);
        cell->right = right;
    }
    return cell;
}
