// Route search and escape search on the path graph: best-first searches with
// integer costs and a step budget, whose state lives in the nodes (told
// apart by a stamp), answering a best-effort result when the budget runs out.
// Walkers search with agent radius 0 and a budget of 50 expansions.
#include <cmath>
#include <initializer_list>
#include <limits>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/nav/path_nodes.h"
#include "platform/vmath.h"

namespace {

constexpr i32 kCostMax = std::numeric_limits<i32>::max();

// Costs are summed in 64 bits and kept within 32, so a long chain of far
// steps saturates instead of wrapping into a cheap route.
i32 cost_sum(i64 a, i64 b) {
    const i64 s = a + b;
    if (s > kCostMax) return kCostMax;
    if (s < -kCostMax) return -kCostMax;
    return i32(s);
}

i32 horizontal_cost(const D3DVECTOR& a, const D3DVECTOR& b) {
    const double dx = double(a.x) - double(b.x), dy = double(a.y) - double(b.y);
    const double sq = dx * dx + dy * dy;
    // NaN positions (a damaged file) cost the most, like far ones.
    const i32 n = sq < double(kCostMax) ? i32(sq) : kCostMax;
    return misc.sqrt_int(n);
}

// The open list is sorted by f; a node goes before the first it precedes,
// so among equal f the newest comes first.
void open_insert(PathNode*& open, PathNode* node) {
    PathNode** at = &open;
    while (*at && !node->precedes(*at)) at = &(*at)->search_next;
    node->search_next = *at;
    *at = node;
}

void open_remove(PathNode*& open, PathNode* node) {
    for (PathNode** at = &open; *at; at = &(*at)->search_next)
        if (*at == node) {
            *at = node->search_next;
            node->search_next = nullptr;
            return;
        }
}

PathNode* open_take(PathNode*& open) {
    PathNode* q = open;
    open = q->search_next;
    q->search_next = nullptr;
    return q;
}

void close_node(PathNode*& closed, PathNode* q) {
    q->search_next = closed;
    closed = q;
    q->search_closed = 1;
}

// The route from `start` to `end` along the parents; the start itself is
// the route's start, not an entry.
void rebuild_route(PathRoute* route, PathNode* start, PathNode* end) {
    route->set(start, end);
    for (PathNode* n = end->search_parent; n && n->search_parent; n = n->search_parent) route->append(n);
}

// The node of smallest key over the closed list, then the open list; the
// first of equal keys wins.
template <class Key>
PathNode* best_of(PathNode* closed, PathNode* open, Key key) {
    PathNode* best = nullptr;
    i64 best_key = 0;
    for (PathNode* list : {closed, open})
        for (PathNode* n = list; n; n = n->search_next) {
            const i64 k = key(n);
            if (!best || k < best_key) {
                best = n;
                best_key = k;
            }
        }
    return best;
}

// One best-first search over the nodes' own state: the open list sorted by
// f, the closed list newest first. The route search orders by f = g + h over
// one-way links; the escape search by f = g - h over links either way.
class BestFirst {
public:
    BestFirst(const PathNodes& graph_, i32 stamp_, float radius_, bool one_way_, i32 sign_)
        : graph(graph_), stamp(stamp_), radius(radius_), one_way(one_way_), sign(sign_) {}

    void begin(PathNode* start, i32 h) {
        start->begin_search(stamp, nullptr);
        start->cost_so_far = 0;
        start->cost_to_go = h;
        start->total_cost = cost_sum(0, i64(sign) * h);
        open = start;
    }

    // Expands nodes until `done` accepts one (returned) or the budget or
    // the open list runs out (null). `estimate` gives a new node its h.
    template <class Done, class Estimate>
    PathNode* run(i32 budget, Done done, Estimate estimate) {
        while (open && budget > 0) {
            budget--;
            PathNode* q = open_take(open);
            if (done(q)) return q;
            for (i32 i = 0; i < q->link_count; i++) relax(q, q->links[i], q->neighbours[i], estimate);
            close_node(closed, q);
        }
        return nullptr;
    }

    PathNode* open = nullptr;
    PathNode* closed = nullptr;

private:
    template <class Estimate>
    void relax(PathNode* q, const PathLink* link, PathNode* r, Estimate estimate) {
        if (r == q->search_parent || radius > r->radius || radius > link->width || !graph.set_on(r->node_set)) return;
        if (one_way && (link->node_a != q || link->node_b != r)) return;
        if (r->search_stamp == stamp) {
            const i32 g = cost_sum(q->cost_so_far, path_step_cost(r->search_position, q->search_position));
            const i32 f = cost_sum(g, i64(sign) * r->cost_to_go);
            if (f >= r->total_cost) return;
            r->set_search_parent(q);
            r->cost_so_far = g;
            r->total_cost = f;
            // A closed node whose cost drops stays closed.
            if (!r->search_closed) {
                open_remove(open, r);
                open_insert(open, r);
            }
            if (r->search_child_count) sign > 0 ? r->propagate_cost() : r->propagate_cost_inverse();
            return;
        }
        r->begin_search(stamp, q);
        r->cost_so_far = cost_sum(q->cost_so_far, path_step_cost(r->search_position, q->search_position));
        r->cost_to_go = estimate(r);
        r->total_cost = cost_sum(r->cost_so_far, i64(sign) * r->cost_to_go);
        open_insert(open, r);
    }

    const PathNodes& graph;
    i32 stamp;
    float radius;
    bool one_way;
    i32 sign;
};

}  // namespace

i32 path_step_cost(const D3DVECTOR& a, const D3DVECTOR& b) { return horizontal_cost(a, b); }

i32 path_estimate(const D3DVECTOR& a, const D3DVECTOR& b) { return horizontal_cost(a, b); }

// ---- search state of a node ----

void PathNode::begin_search(i32 stamp, PathNode* parent) {
    search_stamp = stamp;
    search_parent = nullptr;
    search_next = nullptr;
    search_position = position;
    make_search_room();
    search_child_count = 0;
    search_closed = 0;
    set_search_parent(parent);
}

void PathNode::make_search_room() {
    if (link_count <= search_child_capacity) return;
    if (search_children) MEM_DEL(search_children);
    search_child_capacity = link_count;
    search_children = static_cast<PathNode**>(MEM_ALLOC(i32(link_count) * i32(sizeof(PathNode*))));
}

void PathNode::set_search_parent(PathNode* parent) {
    if (parent == search_parent) return;
    if (PathNode* old = search_parent) {
        for (i32 i = old->search_child_count - 1; i >= 0; i--)
            if (old->search_children[i] == this) {
                for (i32 k = i; k + 1 < old->search_child_count; k++)
                    old->search_children[k] = old->search_children[k + 1];
                old->search_child_count--;
                break;
            }
    }
    // A node's children are among its neighbours, so the array (as long as
    // its links) always has room; the test only keeps a damaged search state
    // from writing past it.
    if (parent && parent->search_child_count < parent->search_child_capacity)
        parent->search_children[parent->search_child_count++] = this;
    search_parent = parent;
}

void PathNode::propagate_cost() {
    for (i32 i = 0; i < search_child_count; i++) {
        PathNode* c = search_children[i];
        c->cost_so_far = cost_sum(cost_so_far, path_step_cost(c->search_position, search_position));
        c->total_cost = cost_sum(c->cost_so_far, c->cost_to_go);
        c->propagate_cost();
    }
}

void PathNode::propagate_cost_inverse() {
    for (i32 i = 0; i < search_child_count; i++) {
        PathNode* c = search_children[i];
        c->cost_so_far = cost_sum(cost_so_far, path_step_cost(c->search_position, search_position));
        c->total_cost = cost_sum(c->cost_so_far, -i64(c->cost_to_go));
        c->propagate_cost_inverse();
    }
}

// ---- route search ----

i32 PathNodes::take_stamp() {
    if (current_stamp == 0) {
        for (i32 n = 1; n <= node_count(); n++) get_node(n)->search_stamp = 0;
        current_stamp = 1;
    }
    const i32 stamp = current_stamp;
    // The counter counts modulo 2^32 (unsigned, so the wrap is defined).
    current_stamp = i32(u32(current_stamp) + 1u);
    return stamp;
}

i32 PathNodes::find_route(const D3DVECTOR& start, const D3DVECTOR& goal, PathRoute* route, float agent_radius,
                          i32 step_budget, PathNode** last_node) {
    if (!nodes) return 0;
    PathLink* goal_link = nullptr;
    PathNode* start_node = get_node(nearest_point(start, agent_radius, nullptr));
    PathNode* goal_node = get_node(nearest_point(goal, agent_radius, &goal_link));
    auto answer = [&](PathNode* last, i32 result) {
        if (last_node) *last_node = last;
        return result;
    };
    if (!start_node || !goal_node) return answer(nullptr, 0);

    auto within = [](const D3DVECTOR& p, const PathNode* n) {
        const D3DXVECTOR3 d = D3DXVECTOR3(p) - n->position;
        return length_sq(&d) < n->radius * n->radius;
    };
    PathNode* single = start_node == goal_node    ? goal_node
                       : within(start, goal_node) ? goal_node
                       : within(goal, start_node) ? start_node
                                                  : nullptr;
    if (single) {
        route->append(single);
        return answer(single, 1);
    }

    const i32 stamp = take_stamp();
    if (!search_route(start_node, goal_node, stamp, route, agent_radius, step_budget))
        return answer(route->size() ? route->get_node(route->size()) : nullptr, 0);

    // A goal on a link between two nodes of one kind (a crossing, say) ends
    // the route at the link's near end rather than walking past it.
    const i32 n = route->size();
    PathNode* last = route->get_node(n);
    PathNode* before_last = route->get_node(n - 1);
    if (goal_link && goal_link->node_a->node_type != 0 &&
        goal_link->node_a->node_type == goal_link->node_b->node_type && last == goal_node &&
        (goal_link->node_a == before_last || goal_link->node_b == last))
        route->remove_node(n);
    return answer(route->get_node(route->size()), 1);
}

i32 PathNodes::search_route(PathNode* start_node, PathNode* goal_node, i32 stamp, PathRoute* route, float agent_radius,
                            i32 step_budget) {
    BestFirst search(*this, stamp, agent_radius, true, 1);
    search.begin(start_node, path_estimate(goal_node->position, start_node->position));
    auto estimate = [goal_node](const PathNode* r) { return path_estimate(goal_node->position, r->search_position); };
    if (search.run(
            step_budget, [goal_node](const PathNode* q) { return q == goal_node; }, estimate)) {
        rebuild_route(route, start_node, goal_node);
        return 1;
    }
    PathNode* best = best_of(search.closed, search.open,
                             [](const PathNode* n) { return i64(n->cost_so_far / 16) + i64(n->cost_to_go); });
    if (best && best->search_parent)
        rebuild_route(route, start_node, best);
    else
        route->list.clear(false);
    return 0;
}

// ---- escape search ----

namespace {

// How well a node lies on the far side of the traveller from the threat:
// 1 straight ahead, -0.5 to the side, -2 toward the threat. A node at the
// start itself has no direction and counts as straight ahead.
float alignment(const D3DVECTOR& at, const D3DVECTOR& start, const D3DXVECTOR3& away, float away_length) {
    if (away_length == 0) return 1;
    const D3DXVECTOR3 w = D3DXVECTOR3(at) - start;
    const float w_length = length(&w);
    if (w_length == 0) return 1;
    const float c = dot_product(&w, &away) / w_length / away_length;
    return 1 + 1.5f * (c - 1);
}

i32 escape_estimate(float distance, float k) {
    const float h = float(distance) * k;
    if (!(h > -float(kCostMax) && h < float(kCostMax))) return h > 0 ? kCostMax : -kCostMax;
    return i32(h);
}

}  // namespace

void PathNodes::find_escape_point(const D3DVECTOR& start, const D3DVECTOR& threat, float* out_position,
                                  float escape_distance, float agent_radius, i32 step_budget) {
    PathNode* start_node = get_node(nearest_point(start, agent_radius, nullptr));
    if (!start_node) return;
    const D3DXVECTOR3 away = D3DXVECTOR3(start) - threat;
    const float away_length = length(&away);
    const float wanted = escape_distance + away_length;
    auto estimate = [&](const PathNode* n) {
        return escape_estimate(float(path_estimate(n->search_position, threat)),
                               alignment(n->position, start, away, away_length));
    };
    auto far_enough = [&](const PathNode* q) {
        const D3DXVECTOR3 ahead = D3DXVECTOR3(q->position) - start;
        return wanted <= float(path_estimate(q->search_position, threat)) && dot_product(&ahead, &away) > 0;
    };

    BestFirst search(*this, take_stamp(), agent_radius, false, -1);
    start_node->search_position = start_node->position;
    search.begin(start_node, estimate(start_node));
    PathNode* found = search.run(step_budget, far_enough, estimate);
    if (!found)
        found = best_of(search.closed, search.open, [&threat](const PathNode* n) {
            return i64(n->cost_so_far / 16) - i64(path_estimate(n->search_position, threat));
        });
    if (found) {
        out_position[0] = found->position.x;
        out_position[1] = found->position.y;
        out_position[2] = found->position.z;
    }
}
