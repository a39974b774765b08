// The way-point route: the route search for a traveller with a size, handed
// back as points to walk through rather than nodes. Every point keeps the
// traveller inside the node circles and link lanes less its radius; one
// random sideways offset per route spreads the travellers of one route over
// the lane; consecutive nodes of one nonzero type (a crossing, a door) are
// walked through their centres and those points stay when the list is
// straightened.
#include <cmath>
#include <initializer_list>

#include "engine/base/misc.h"
#include "engine/nav/path_nodes.h"
#include "engine/nav/path_points.h"
#include "platform/d3dx9math.h"
#include "platform/vmath.h"

namespace {

using V3 = D3DXVECTOR3;

float dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float distance_sq(const D3DVECTOR& a, const D3DVECTOR& b) {
    const V3 d = V3(a) - b;
    return dot(d, d);
}

V3 unit(const V3& v) {
    V3 out;
    vector_normalize(&out, &v);
    return out;
}

// Type 0 never pairs, even with another 0, and a null node pairs with nothing, so callers may pass
// the missing neighbour at either end of a route.
bool same_type(const PathNode* a, const PathNode* b) {
    return a && b && a->node_type != 0 && a->node_type == b->node_type;
}

// Stops at 0 for a node smaller than the traveller, so offsets built from it shrink to the centre
// instead of changing sign.
float usable_radius(const PathNode* n, float a) { return n->radius - a > 0 ? n->radius - a : 0; }

float usable_width(const PathLink* l, float a) { return l->width - a > 0 ? l->width - a : 0; }

// Pulls a goal outside a node's usable circle onto its edge.
D3DVECTOR clamp_to(const D3DVECTOR& g, const PathNode* n, float a) {
    // Both callers first check that the radius is at least a: squaring would hide a negative value
    // here.
    const float usable = n->radius - a;
    if (distance_sq(g, n->position) <= usable * usable) return g;
    return V3(n->position) + unit(V3(g) - n->position) * usable;
}

// A step along a link of length `length`; a link of no length gives none.
V3 per_length(const V3& v, float length) { return length != 0 ? v * (1 / length) : V3(); }

void add(PathPoints* points, const D3DVECTOR& p, i32 type) { points->add(p.x, p.y, p.z, type, 0); }

// Relies on neighbours and links sharing an index. A null next, as on the last pass of a route,
// gives no link.
PathLink* link_between(const PathNode* cur, const PathNode* next) {
    for (i32 i = 0; next && i < cur->link_count; i++)
        if (cur->neighbours[i] == next) return cur->links[i];
    return nullptr;
}

}  // namespace

// Answers 1 when the start and goal share a node or one lies in the other's node circle; otherwise
// it passes on the search's result. A result of 0 can still come with points, since whatever route
// the search left is turned into points too.
i32 PathNodes::find_route_points(const D3DVECTOR& start, const D3DVECTOR& goal, PathPoints* points, float agent_radius,
                                 i32 step_budget, PathNode** last_node, i32 first_to_straighten) {
    if (!nodes) return 0;
    const float a = agent_radius;
    PathLink* start_link = nullptr;
    PathLink* goal_link = nullptr;
    PathNode* r = get_node(nearest_point(start, a, &start_link));
    PathNode* u = get_node(nearest_point(goal, a, &goal_link));
    auto answer = [&](PathNode* last, i32 result) {
        if (last_node) *last_node = last;
        return result;
    };
    if (!r || !u) return answer(nullptr, 0);
    D3DVECTOR g = goal;

    if (r == u) {
        add(points, start, r->node_type);
        if (u->radius >= a) {
            const float usable = u->radius - a;
            if (distance_sq(g, u->position) <= usable * usable) {
                add(points, g, 0);
            } else if (!(goal_link && same_type(goal_link->node_a, goal_link->node_b) && r->node_type != 0)) {
                // The goal lies outside the usable circle, so the walk heads straight for it and
                // ends where the straight-run probe says the walkable area stops.
                const V3 d = unit(V3(g) - start);
                const V3 to_goal = V3(g) - start;
                const float e = straight_run_length(start, d, length(&to_goal), a, nullptr);
                add(points, V3(start) + d * e, 0);
            }
        }
        return answer(r, 1);
    }
    // The ends are tested crosswise: the start against the goal's node, the goal against the
    // start's node. Either hit makes the search needless, and the goal is clamped to that node's
    // usable circle.
    for (PathNode* holder : {u, r}) {
        if (!(distance_sq(holder == u ? start : goal, holder->position) < holder->radius * holder->radius)) continue;
        add(points, start, holder->node_type);
        if (holder->radius >= a) add(points, clamp_to(g, holder, a), holder->node_type);
        return answer(r, 1);
    }

    PathRoute route;
    const i32 reached = search_route(r, u, take_stamp(), &route, a, step_budget);
    if (reached) {
        const i32 n = route.size();
        PathNode* last = route.get_node(n);
        PathNode* before_last = route.get_node(n - 1);
        if (goal_link && same_type(goal_link->node_a, goal_link->node_b)) {
            if (last != u || (goal_link->node_a != before_last && goal_link->node_b != last)) {
                g = last->position;
                u = last;
            } else {
                // The goal lies on the typed link itself, so the route ends one node earlier. u
                // has to follow, because build_route_points only heads for the goal when the
                // route's last node is goal_node.
                route.remove_node(n);
                u = before_last;
            }
            goal_link = nullptr;
        } else if (!goal_link && last->node_type != 0) {
            // Taking the root keeps the sign of the right-hand side: with radius 1 and a 2 it is
            // -1, so every goal is replaced by the node's centre.
            if (std::sqrt(distance_sq(g, last->position)) > last->radius - a) {
                g = last->position;
                u = last;
            }
        }
    }
    build_route_points(&route, points, start, g, a, start_link, u);
    // A route that was reached but is now empty, its only node removed above, answers its start
    // node.
    PathNode* last = route.size() ? route.get_node(route.size()) : reached ? route.start : nullptr;
    points->straighten(*this, a, first_to_straighten);
    return answer(last, reached);
}

// Carries p, the traveller's current position, from node to node: each pass may add a point
// entering the circle and one leaving it by the next lane. The goal comes last. A route with no
// node after its start adds nothing, not even the start point.
void PathNodes::build_route_points(PathRoute* route, PathPoints* points, D3DVECTOR start, D3DVECTOR goal,
                                   float agent_radius, PathLink* start_link, PathNode* goal_node) {
    const i32 n = route->size();
    if (n < 1) return;
    const float a = agent_radius;
    PathNode* cur = route->start;
    PathNode* next = route->get_node(1);
    PathNode* prev = nullptr;
    V3 p = start;
    add(points, p, 0);

    // Within a of the centre of a typed pair's first node, the start needs no correction by lane
    // or circle.
    if (!(same_type(cur, next) && distance_sq(p, cur->position) <= a * a)) {
        if (PathLink* l0 = start_link; l0 && a < l0->width) {
            prev = l0->node_a != cur ? l0->node_a : l0->node_b;
            // The link's side belongs to travel from node_a to node_b; it is turned round for the
            // other way, so it always fits the walk from prev to cur.
            const V3 side = l0->node_b == cur ? V3(l0->side) : -V3(l0->side);
            const V3 along = per_length(V3(cur->position) - prev->position, l0->length);
            const V3 rel = p - prev->position;
            const float t = dot(rel, along);
            // Pythagoras: with rel 5 long and t 3, the squared offset from the centre line is 16.
            // Given width 3 and a 1, p then moves 4 - 2 = 2 back towards the line.
            const float off_sq = dot(rel, rel) - t * t;
            const float usable = l0->width - a;
            if (off_sq > usable * usable) {
                const float s = dot(side, rel) <= 0 ? 1.0f : -1.0f;
                p += side * ((std::sqrt(off_sq) - usable_width(l0, a)) * s);
            }
            add(points, p, 0);
            if (same_type(cur, next) && distance_sq(p, cur->position) > a * a) {
                p = cur->position;
                add(points, p, 0);
            }
        }
        const float usable = cur->radius - a;
        if (a < cur->radius && distance_sq(p, cur->position) > usable * usable) {
            if (!same_type(cur, next)) p = V3(cur->position) + unit(p - cur->position) * usable;
            add(points, p, 0);
        }
    }

    // A draw of 0.75 gives 0.5; a lane of width 3 with a 1 is then walked 1 off its centre line.
    const float f = (misc.random_unit() - 0.5f) * 2;
    bool goal_written = false;
    PathLink* prev_link = nullptr;
    // Set on leaving a node and read on arriving at the next one, so it must outlive the pass. The
    // branches that read it run only when the pair just walked was not of one type, which is when
    // it was set.
    V3 side;
    // Runs n + 1 passes: pass 0 only leaves the start node, already handled above, and pass n has
    // no next node and only arrives.
    for (i32 i = 0; i <= n; i++) {
        next = i < n ? route->get_node(i + 1) : nullptr;
        PathLink* link = link_between(cur, next);
        const bool forward = link && link->node_b == next;

        const float usable_r = usable_radius(cur, a);
        const float arrive_r = cur->radius - a;
        if (i > 0 && distance_sq(p, cur->position) > arrive_r * arrive_r) {
            if (same_type(prev, cur)) {
                // The goal inside the full circle of the last node replaces its centre, and
                // goal_written keeps the end of the method from adding it again.
                if (!next && distance_sq(cur->position, goal) <= cur->radius * cur->radius) {
                    p = goal;
                    add(points, p, cur->node_type);
                    goal_written = true;
                } else {
                    p = cur->position;
                    add(points, p, cur->node_type);
                }
            } else if (next && same_type(next, cur)) {
                p = cur->position;
                add(points, p, 0);
            } else if (cur == goal_node && prev_link &&
                       std::fabs((goal.x - cur->position.x) * side.x + (goal.y - cur->position.y) * side.y) <
                           prev_link->width) {
                // The goal lies within the lane it arrives by: no entry point.
                continue;
            } else if (prev_link) {
                const V3 in = per_length(V3(cur->position) - prev->position, prev_link->length);
                const float lat = f * usable_width(prev_link, a);
                // Places the entry point on the usable circle: with usable_r 5 and lat 3 it lies 4
                // before the centre. A lane offset beyond the circle would make the root's
                // argument negative, hence the floor of 0.
                const float along = std::sqrt(std::fmax(usable_r * usable_r - lat * lat, 0.0f));
                p = V3(cur->position) + side * lat - in * along;
                add(points, p, 0);
            }
        }

        if (i < n && link && !same_type(cur, next)) {
            side = forward ? V3(link->side) : -V3(link->side);
            const V3 out = per_length(V3(next->position) - cur->position, link->length);
            const V3 rel = p - cur->position;
            const float t = dot(rel, out);
            const float off_sq = dot(rel, rel) - t * t;
            const float usable = link->width - a;
            if (off_sq > usable * usable) {
                // The start node keeps the traveller's own position and shifts it only as far as
                // the lane needs; later nodes leave at the route's shared offset f.
                if (i == 0) {
                    const float s = dot(side, rel) > 0 ? -1.0f : 1.0f;
                    p += side * ((std::sqrt(off_sq) - usable_width(link, a)) * s);
                } else {
                    const float lat = f * usable_width(link, a);
                    const float along = std::sqrt(std::fmax(usable_r * usable_r - lat * lat, 0.0f));
                    p = V3(cur->position) + out * along + side * lat;
                }
            }
            add(points, p, 0);
        }
        prev_link = link;
        prev = cur;
        cur = next;
    }

    if (goal_written) return;
    PathNode* last = route->get_node(n);
    // Differs when the search stopped short of the goal's node; the list then ends at the centre
    // of the last node reached, not at the goal.
    if (last == goal_node) {
        if (a <= goal_node->radius) add(points, clamp_to(goal, goal_node, a), 0);
    } else {
        points->set_last(last->position, 0);
    }
}
