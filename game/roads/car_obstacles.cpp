// What a car must slow down for, looking along the path graph from where it
// is: other cars on its link and on the links ahead, closed and closing
// junction links, cars about to merge into a node ahead, and (for cars in
// view) turns too sharp for the speed. Every check answers a kind and the
// distance it lies at, measured from the car's centre along its path; the
// speed control brakes to stop there. The search stops at the first obstacle
// along each branch; of the branches at a node the nearest result wins.
#include <cmath>

#include "engine/nav/path_nodes.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_map.h"
#include "game/roads/car2.h"
#include "game/roads/car_array.h"
#include "game/roads/road2.h"
#include "game/roads/road_network.h"

namespace {

// A link counts at least this long against a search budget, so that a
// damaged graph of links without length cannot recurse without end.
constexpr float kMinBudgetStep = 1.0f;
constexpr float kMinTurnSine = 1e-6f;

float step_of(const PathLink* link) { return link->length > kMinBudgetStep ? link->length : kMinBudgetStep; }

float dot3(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The angle between two unit directions, its cosine clamped against rounding.
float angle_between(const D3DVECTOR& a, const D3DVECTOR& b) {
    const float c = dot3(a, b);
    return std::acos(c > 1 ? 1 : c < -1 ? -1 : c);
}

// A link's direction from its nodes' positions, in three dimensions.
D3DVECTOR node_direction(const PathLink* link) {
    D3DVECTOR d{link->node_b->position.x - link->node_a->position.x,
                link->node_b->position.y - link->node_a->position.y,
                link->node_b->position.z - link->node_a->position.z};
    const float len = std::sqrt(dot3(d, d));
    if (len > 0) d = D3DVECTOR{d.x / len, d.y / len, d.z / len};
    return d;
}

bool links_into(const PathLink* k, const PathLink* skip, const PathNode* s) {
    return k && k != skip && k->node_a != s && k->node_b == s;
}

}  // namespace

template <class Visit>
void Car2::each_car_on(const PathLink* link, Visit visit) {
    if (!link) return;
    // While the cars drive the array knows how many have this link as their
    // current one: with none but this car the walk below would visit nobody.
    const i32 counted = car_array.cars_counted_on(link->id);
    if (counted >= 0 && counted == (links[1] == link->id && car_array.counts(*this) ? 1 : 0)) return;
    // The look-ahead asks this for every link it passes, every tick: the
    // city and its road piece are read through inline lookups.
    const City* city = city_array.get_city(i16(city_id));
    const RoadNetwork* network = city ? city->road_network : nullptr;
    Road2* piece = network ? network->get_road(link->shared_road()) : nullptr;
    if (!piece) return;
    for (i32 i = piece->cars.count - 1; i >= 0; --i) {
        Car2* other = car_array.get(piece->cars.ids[i]);
        if (!other || other == this || other->links[1] != link->id) continue;
        other->default_extents();
        visit(*other);
    }
}

CarHit Car2::cars_on_link(PathLink* link, bool ahead_only) {
    CarHit hit;
    each_car_on(link, [&](Car2& k) {
        if (ahead_only && distance - rear() >= k.distance - k.rear()) return;
        hit.take(CAR_AHEAD, k.distance - k.front());
    });
    return hit;
}

CarHit Car2::cars_approaching(PathLink* link) {
    CarHit hit;
    each_car_on(link, [&](Car2& k) { hit.take(CAR_AHEAD, k.remaining() + k.rear()); });
    return hit;
}

CarHit Car2::check_incoming(float start, float budget, PathLink* n) {
    if (budget <= 0 || !n) return {};
    const CarHit near = cars_approaching(n);
    if (near.kind != CAR_CLEAR) return near;
    CarHit best;
    PathNode* s = n->node_a;
    for (i32 i = 0; s && i < s->link_count; ++i) {
        PathLink* k = s->links[i];
        if (!links_into(k, n, s)) continue;
        const CarHit r = check_incoming(start + n->length, budget - step_of(n), k);
        best.take(r.kind, r.distance + n->length);
    }
    return best;
}

float Car2::merge_clearance(const D3DVECTOR& a, const D3DVECTOR& b) {
    const float half_turn = angle_between(a, b) / 2;
    // Links of one direction do not cross: nothing to keep clear of.
    const float t = std::tan(half_turn);
    return t > 0 ? car_array.tuning.width / 2 / t : 0;
}

CarHit Car2::check_link_ahead(float start, float look_ahead, float side_budget, PathLink* m, bool passed_red,
                              float allowance) {
    if (look_ahead <= 0 || !m) return {};
    const CarHit cars = cars_on_link(m, false);
    if (cars.kind != CAR_CLEAR) return CarHit{CAR_AHEAD, cars.distance + rear()};
    const i8 state = i8(m->pass_state);
    // A closing link stops the car only while it can still stop comfortably.
    if (!passed_red && state <= 0 && (state == 0 || rear() > allowance)) return CarHit{CAR_STOP_LIGHT, rear()};
    CarHit best;
    bool merging = false;
    float nearest_merge = 0, clearance = 0;
    PathNode* e = m->node_b;
    for (i32 i = 0; e && i < e->link_count; ++i) {
        PathLink* n = e->links[i];
        if (!n || n == m) continue;
        if (n->node_a == e) {
            const CarHit r = check_link_ahead(start + m->length, look_ahead - step_of(m), side_budget, n, passed_red,
                                              allowance - m->length);
            best.take(r.kind, r.distance + m->length);
        } else if (n->node_b == e) {
            const CarHit r = check_incoming(0, side_budget, n);
            if (r.kind != CAR_CLEAR && (!merging || r.distance < nearest_merge)) {
                merging = true;
                nearest_merge = r.distance;
                clearance = merge_clearance(m->direction, n->direction);
            }
        }
    }
    if (merging && nearest_merge < start + m->length + rear()) best.take(CAR_MERGING, m->length + rear() - clearance);
    return best;
}

CarHit Car2::process_check_obstacles(float look_ahead, float side_budget, float allowance) {
    PathNodes* g = graph();
    PathLink* l = g ? g->get_link(links[1]) : nullptr;
    if (!l) return {};
    const CarHit cars = cars_on_link(l, true);
    if (cars.kind != CAR_CLEAR) return CarHit{CAR_AHEAD, cars.distance - distance + rear()};
    // Once on a closed or closing link the car drives through the next ones.
    const bool passed_red = i8(l->pass_state) <= 0;
    const bool open = i8(l->pass_state) == i8(kPassOpen);
    const float rest = remaining();
    CarHit best;
    bool merging = false;
    float nearest_merge = 0, clearance = 0;
    PathNode* e = l->node_b;
    for (i32 i = 0; e && i < e->link_count; ++i) {
        PathLink* n = e->links[i];
        if (!n || n == l) continue;
        if (n->node_a == e) {
            const CarHit r = check_link_ahead(rest, look_ahead - rest, side_budget, n, passed_red, allowance - rest);
            // A light already behind the car's front is passed.
            if (open && r.kind == CAR_STOP_LIGHT && r.distance + rest <= 0) continue;
            best.take(r.kind, r.distance + rest);
        } else if (n->node_b == e) {
            const CarHit r = check_incoming(0, side_budget, n);
            if (r.kind != CAR_CLEAR && (!merging || r.distance < nearest_merge)) {
                merging = true;
                nearest_merge = r.distance;
                clearance = merge_clearance(node_direction(l), node_direction(n));
            }
        }
    }
    if (merging && nearest_merge < rest + rear()) best.take(CAR_MERGING, rest + rear() - clearance);
    return best;
}

CarHit Car2::turn_at(const PathLink* from, const PathLink* to, float at) const {
    if (!from || !to ||
        (from->direction.x == to->direction.x && from->direction.y == to->direction.y &&
         from->direction.z == to->direction.z))
        return {};
    const float s = std::sin(angle_between(from->direction, to->direction));
    if (s <= kMinTurnSine) return {};
    const CarTuning& t = car_array.tuning;
    const float radius = to->length / 2 / s;
    return CarHit{CAR_TURN, at - t.max_cent_accel * radius / (2 * t.max_decel)};
}

CarHit Car2::turn_limit(float look_ahead) {
    if (look_ahead <= 0) return {};
    PathNodes* g = graph();
    PathLink* l = g ? g->get_link(links[1]) : nullptr;
    PathLink* next = g ? g->get_link(links[2]) : nullptr;
    if (!l || !next) return {};
    const float rest = remaining();
    CarHit best = turn_at(l, next, rest);
    const CarHit r = turn_limit_ahead(rest, look_ahead - rest, next);
    best.take(r.kind, r.distance + rest);
    return best;
}

CarHit Car2::turn_limit_ahead(float start, float budget, PathLink* m) {
    if (budget <= 0 || !m) return {};
    PathNode* e = m->node_b;
    PathLink* leaving = nullptr;
    i32 ways = 0;
    for (i32 i = 0; e && i < e->link_count; ++i) {
        PathLink* n = e->links[i];
        if (!n || n == m || n->node_a != e) continue;
        ++ways;
        leaving = n;
    }
    // Where the road forks the car's way is not known yet.
    if (ways != 1) return {};
    CarHit best = turn_at(m, leaving, m->length);
    const CarHit r = turn_limit_ahead(start + m->length, budget - step_of(m), leaving);
    best.take(r.kind, r.distance + m->length);
    return best;
}

bool Car2::can_start() {
    default_extents();
    PathNodes* g = graph();
    PathLink* l = g ? g->get_link(links[1]) : nullptr;
    if (!l) return false;
    const float gap = car_array.tuning.min_gap;
    CarHit best;
    const CarHit ahead = check_link_ahead(0, kStartLook, 0, l, true, 0);
    best.take(ahead.kind, ahead.distance - gap);
    PathNode* s = l->node_a;
    for (i32 i = 0; s && i < s->link_count; ++i) {
        PathLink* k = s->links[i];
        if (!links_into(k, l, s)) continue;
        const CarHit v = check_incoming(0, kStartLook, k);
        best.take(v.kind, v.distance - front() - gap);
    }
    return best.kind == CAR_CLEAR || best.distance > 0;
}
