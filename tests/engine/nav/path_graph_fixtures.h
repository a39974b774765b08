#pragma once
// Small path graphs for the path-graph tests: nodes and links made through
// the graph's own operations, and a lattice of two-way links.
#include "engine/base/mem.h"
#include "engine/nav/path_nodes.h"

namespace path_test {

inline PathNode* add_node(PathNodes& g, float x, float y, float z = 0, float radius = 0, i32 spawn = -1) {
    PathNode* n = g.get_node(g.add_node());
    n->position = {x, y, z};
    n->radius = radius;
    n->bounds.set_point(&n->position);
    n->bounds.min = {x - radius, y - radius, z - radius};
    n->bounds.max = {x + radius, y + radius, z + radius};
    if (spawn >= 0) {
        n->spawn_key = static_cast<i32*>(MEM_ALLOC(4));
        *n->spawn_key = spawn;
    }
    return n;
}

inline PathLink* add_link(PathNodes& g, PathNode* a, PathNode* b, float width = -1) {
    PathLink* l = g.get_link(g.add_link(a, b));
    if (width >= 0) l->width = width;
    return l;
}

// side x side nodes `step` apart, each joined to its right and upper
// neighbour by a pair of opposite links. Node (i, j) has id j * side + i + 1.
inline void lattice(PathNodes& g, i32 side, float step, float radius = 0) {
    for (i32 j = 0; j < side; j++)
        for (i32 i = 0; i < side; i++) add_node(g, float(i) * step, float(j) * step, 0, radius);
    for (i32 j = 0; j < side; j++)
        for (i32 i = 0; i < side; i++) {
            PathNode* n = g.get_node(j * side + i + 1);
            if (i + 1 < side) {
                add_link(g, n, g.get_node(j * side + i + 2));
                add_link(g, g.get_node(j * side + i + 2), n);
            }
            if (j + 1 < side) {
                add_link(g, n, g.get_node((j + 1) * side + i + 1));
                add_link(g, g.get_node((j + 1) * side + i + 1), n);
            }
        }
}

}  // namespace path_test
