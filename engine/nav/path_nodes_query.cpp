// Nearest-point queries: the node whose circle holds a position, or the link
// whose lane it lies on, or failing both the node or link whose edge is
// nearest. The walk keeps a running best (PathNearest), prunes cells by box
// distance and visits the nearer child first. A lower clearance wins; equal
// clearances are ranked by squared distance.
#include <cmath>

#include "engine/nav/path_nodes.h"
#include "platform/vmath.h"

namespace {

// Equals kStartClearance squared (1000 * 1000). visit() drops a cell when its box lies beyond both
// limits, so until something is found these two values let the walk reach boxes up to 1000 units
// away.
constexpr float kStartDistanceSq = 1000000;
constexpr float kStartClearance = 1000;
constexpr float kWideClearance = 1000000000;
// Must stay below 0, the clearance of a position on a lane: the sign makes a circle outrank a lane
// and tells visit() to stop trying links.
constexpr float kInsideNode = -1;

float node_distance_sq(const D3DVECTOR& p, const PathNode* n) {
    const D3DXVECTOR3 d = D3DXVECTOR3(p) - n->position;
    return length_sq(&d);
}

// Measured in x and y only, unlike the node distance, so height has to be checked separately in
// try_link().
float lane_distance_sq(const D3DVECTOR& p, const PathLink* l) {
    return segment_distance_sq_2d(l->node_a->position.x, l->node_a->position.y, l->node_b->position.x,
                                  l->node_b->position.y, p.x, p.y);
}

struct Walk {
    const PathNodes& graph;
    const D3DVECTOR& p;
    PathNearest& best;
    float agent_radius;
    bool keyed_search;
    i32 key;

    bool keyed() const { return keyed_search; }

    void take_node(PathNode* n, float distance_sq, float clearance) {
        best.best_node = n;
        best.best_distance_sq = distance_sq;
        best.best_clearance = clearance;
        best.best_link = nullptr;
    }

    // Outside every circle and lane so far: a smaller gap wins, then a
    // smaller distance.
    bool beats_outside(float clearance, float distance_sq) const {
        return !best.best_node || best.best_clearance > clearance ||
               (clearance == best.best_clearance && best.best_distance_sq > distance_sq);
    }

    void try_node(PathNode* n) {
        // A keyed search filters by spawn key alone and ignores height; an unkeyed one needs the
        // node's z within the height window.
        if (keyed() && n->spawn() != key) return;
        if (!keyed() && !(std::fabs(p.z - n->position.z) < PathNodes::kHeightWindow)) return;
        const float d2 = node_distance_sq(p, n);
        const float r = agent_radius;
        if (n->radius * n->radius > d2) {
            // Storing distance 0 makes a fitting node final against partial fits, and visit() then
            // enters just the boxes that contain the position. With radius 5 and centre distance
            // 3, an agent of 1 fits (4 < 5) and stores 0; an agent of 3 does not (6) and stores 9.
            if (!keyed() && r != 0 && std::sqrt(d2) + r < n->radius) {
                // The traveller fits inside: every such node is as good as
                // the position itself; the nearer centre wins.
                if (!best.best_node || best.best_distance_sq > 0 || node_distance_sq(p, best.best_node) > d2)
                    take_node(n, 0, kInsideNode);
            } else if (!best.best_node || best.best_clearance >= 0 || best.best_distance_sq > d2) {
                take_node(n, d2, kInsideNode);
            }
            return;
        }
        // The gap to the circle's edge, not to its centre: radius 5 at distance 13 gives 8 and
        // beats radius 1 at distance 10, which gives 9.
        const float c = std::sqrt(d2) - n->radius;
        if (beats_outside(c, d2)) take_node(n, d2, c);
    }

    void try_link(PathLink* l, PathNode* other) {
        // visit() has already checked the node set of the end it came from, so a link counts when
        // the sets of both ends are on.
        if (!graph.set_on(other->node_set)) return;
        if (keyed()) {
            if (l->node_a->spawn() != key && l->node_b->spawn() != key) return;
        } else {
            const float lo = std::fmin(l->node_a->position.z, l->node_b->position.z);
            const float hi = std::fmax(l->node_a->position.z, l->node_b->position.z);
            if (p.z < lo - PathNodes::kHeightWindow || p.z > hi + PathNodes::kHeightWindow) return;
        }
        const float s = lane_distance_sq(p, l);
        float clearance = 0;
        // The width reaches to either side of the centre line: width 4 holds a position 3 away (16
        // > 9). Between two lanes that hold it, the nearer centre line wins, and an equal distance
        // keeps the earlier find.
        if (l->width * l->width > s) {
            if (best.best_node && best.best_clearance <= 0 && !(best.best_distance_sq > s)) return;
        } else {
            clearance = std::sqrt(s) - l->width;
            if (!beats_outside(clearance, s)) return;
        }
        best.best_distance_sq = s;
        best.best_clearance = clearance;
        best.best_link = l;
        const bool b_farther = node_distance_sq(p, l->node_b) > node_distance_sq(p, l->node_a);
        // The key test above guarantees that one end carries the key. When the other does not, the
        // matching end is reported even if it is farther; otherwise the nearer end is, with node_b
        // on a tie.
        if (keyed() && l->node_a->spawn() != l->node_b->spawn())
            best.best_node = l->node_a->spawn() == key ? l->node_a : l->node_b;
        else
            best.best_node = b_farther ? l->node_a : l->node_b;
    }

    void visit(const PathTreeCell* cell) {
        const float d = box_distance_sq(p, cell->bounds);
        // Both limits must be exceeded. With a best of distance 13 and gap 8, a box at squared
        // distance 100 is still visited, as 100 is not above 169. Inside a circle the clearance is
        // negative, so its square means nothing and distance alone decides.
        if (d > best.best_distance_sq && (best.best_clearance < 0 || d > best.best_clearance * best.best_clearance))
            return;
        if (PathNode* n = cell->node; n && graph.set_on(n->node_set)) {
            try_node(n);
            if (best.best_clearance >= 0)
                for (i32 i = 0; i < n->link_count; i++) try_link(n->links[i], n->neighbours[i]);
        }
        if (cell->left && cell->right) {
            // The second child is tested against the best as the first child left it, so a good
            // early hit can prune it whole.
            const bool right_first = box_distance_sq(p, cell->right->bounds) < box_distance_sq(p, cell->left->bounds);
            visit(right_first ? cell->right : cell->left);
            visit(right_first ? cell->left : cell->right);
        } else if (const PathTreeCell* only = cell->left ? cell->left : cell->right) {
            visit(only);
        }
    }
};

// Tests the cell's box, not the node's circle. Leaf boxes are widened to half of the parent's, so
// the list can hold nodes whose circle lies outside the box asked for.
void collect(const PathNodes& graph, const PathTreeCell* cell, const Box3& box, DynArray& list) {
    if (!cell || !cell->bounds.intersects(&box)) return;
    if (cell->node && graph.set_on(cell->node->node_set)) list.append(&cell->node);
    collect(graph, cell->left, box, list);
    collect(graph, cell->right, box, list);
}

}  // namespace

// The caller seeds `best`, and a seeded node that nothing beats is the one answered. Ids start at
// 1, so 0 means no node.
i32 PathNodes::nearest_point_from(const D3DVECTOR& position, float agent_radius, PathNearest& best) {
    if (!nodes) return 0;
    build_tree();
    const PathTreeCell* top = root();
    if (!top) return 0;
    Walk{*this, position, best, agent_radius, false, 0}.visit(top);
    return best.best_node ? best.best_node->id : 0;
}

i32 PathNodes::nearest_point(const D3DVECTOR& position, float agent_radius, PathLink** link_out) {
    PathNearest best{kStartDistanceSq, kStartClearance, nullptr, nullptr};
    const i32 id = nearest_point_from(position, agent_radius, best);
    if (link_out) *link_out = best.best_link;
    return id;
}

i32 PathNodes::nearest_point_within(const D3DVECTOR& position, float start_distance_sq, float agent_radius) {
    PathNearest best{start_distance_sq, kWideClearance, nullptr, nullptr};
    return nearest_point_from(position, agent_radius, best);
}

void PathNodes::nearest_keyed_point(i32 key, const D3DVECTOR* position, float* best_distance_sq, float* best_clearance,
                                    PathNode** best_node, PathLink** best_link) {
    if (!tree) build_tree();
    const PathTreeCell* top = root();
    if (!top) return;
    // The arguments are both seed and result, so they must be set before the call; without a tree
    // root they are left untouched.
    PathNearest best{*best_distance_sq, *best_clearance, *best_node, best_link ? *best_link : nullptr};
    Walk{*this, *position, best, 0, true, key}.visit(top);
    *best_distance_sq = best.best_distance_sq;
    *best_clearance = best.best_clearance;
    *best_node = best.best_node;
    if (best_link) *best_link = best.best_link;
}

void PathNodes::collect_in_box(const Box3& box, DynArray& list) {
    build_tree();
    collect(*this, root(), box, list);
}
