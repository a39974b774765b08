/*
 * Drives one car over a city's path graph, from setup through each tick to removal, saving and
 * loading. The route is a short window that slides forward: nodes[0] lies behind the car, links[1]
 * is the link it is on, from nodes[1] to nodes[2], and nodes[3] comes after. In a tick process()
 * takes a distance from process_speed(), then alternates process_find_next_paths(), which fills
 * the empty end of the window, with advance(), which moves the car and shifts the window when a
 * link ends. The curve holds the same nodes as points, so a driving car has to shift both
 * together.
 */
#include "game/roads/car2.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/base/angle.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/model/actor.h"
#include "engine/nav/path_nodes.h"
#include "engine/scene/view.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_map.h"
#include "game/city/game_view_hooks.h"
#include "game/state/game_clock.h"
#include "game/roads/car_array.h"
#include "game/roads/car_curve.h"
#include "game/roads/road2.h"
#include "game/roads/traffic_light.h"

namespace {

struct SignalLook {
    u8 colour[4];
    float size_a, size_b;
};
constexpr SignalLook kWhite{{255, 255, 255, 125}, 40, 40};
constexpr SignalLook kOrange{{255, 128, 0, 125}, 28, 20};
constexpr SignalLook kRedTail{{255, 0, 0, 125}, 40, 30};
constexpr SignalLook kRedSmall{{255, 0, 0, 125}, 28, 20};
// Signals 1 and 2 white, 3 to 6 orange, 7 and 8 red, 9 a small red.
constexpr const SignalLook* kSignalLooks[Car2::kSignals] = {&kWhite,  &kWhite,   &kOrange,  &kOrange,  &kOrange,
                                                            &kOrange, &kRedTail, &kRedTail, &kRedSmall};

// A drawn car refines its step on the curve twice more, so that it covers
// its distance along the chord rather than along the parameter.
constexpr i32 kDrawnRefinements = 2;
constexpr float kMsToSeconds = 0.001f;
// At most this many rounds per unit of game speed in one step.
constexpr i32 kRoundsPerSpeed = 10;
// The look-ahead and the side budget of the obstacle search.
constexpr float kMinLookAhead = 500.0f;
constexpr float kSideBudget = 500.0f;

// Each field of the record is one transfer.
void apply_signal_looks(Car2::CarSignal* signals) {
    // Signals are numbered from 1 and the table from 0, so i = 8 is signal 9 and gets the small
    // red look.
    for (i32 i = 0; i < Car2::kSignals; ++i) {
        const SignalLook& look = *kSignalLooks[i];
        std::copy(look.colour, look.colour + 4, signals[i].colour);
        signals[i].size_a = look.size_a;
        signals[i].size_b = look.size_b;
    }
}

}  // namespace

Car2::~Car2() { deinit(); }

City* Car2::get_city() const { return city_array.get_city(i16(city_id)); }

// Null while the car has no sector; the driving steps test for it, so such a car finds no route
// and stands still.
PathNodes* Car2::graph() const { return sector ? sector->path_graph : nullptr; }

// The lookups build on each other: city_id gives the city, the city its map, and the map the
// sector under the start point, whose origin and graph the later steps use. The piece is only
// stored in road here; add_car is not called.
void Car2::setup(Road2* piece, float x, float y, float z, i32 model_, i32 city) {
    if (initialised) return;
    model = model_;
    city_id = city;
    City* c = get_city();
    city_map = c ? c->city_map : nullptr;
    sector = city_map ? city_map->find_sector_at(D3DVECTOR{x, y, z}) : nullptr;
    road = piece;
    set_position(x, y, z);
    apply_signal_looks(signals);
    // A curve handed over from a car that left is emptied to what a new one
    // holds, so a reused block drives exactly as a fresh one.
    if (curve)
        curve->reset();
    else
        curve = mem_new<CarCurve>();
    initialised = 1;
}

// Ownership passes in either case, so the caller must not use the curve afterwards. It has to run
// before setup(), which then resets the curve instead of allocating one.
void Car2::adopt_curve(CarCurve* kept) {
    if (initialised || curve) {
        if (kept) mem_delete(kept);
        return;
    }
    curve = kept;
}

// Clearing the pointer keeps deinit() from deleting a curve that now belongs to the caller;
// process() does nothing while it is null.
CarCurve* Car2::release_curve() {
    CarCurve* kept = curve;
    curve = nullptr;
    return kept;
}

void Car2::deinit() {
    if (!initialised) return;
    // Shifting calls leave() on the link the car occupies, matching the enter() made in advance().
    shift();
    if (curve) mem_delete(curve);
    curve = nullptr;
    if (road) road->remove_car(car_id);
    initialised = 0;
}

// ---- driving ------------------------------------------------------------------

void Car2::process() {
    if (!initialised || !curve) return;
    const CarTuning& t = car_array.tuning;
    if (last_process == 0) {
        last_process = sys.game_time_ms;
        speed = t.start_speed;
        // The first step picks a route and advances by zero, which enters the first link and sets
        // position and heading before any distance is driven.
        process_find_next_paths();
        float none = 0;
        advance(none);
    }
    if (!extents_known) read_extents();
    float d = process_speed();
    // Each round ends at a link's end or uses d up. The cap, 20 rounds at speed 2, stops a chain
    // of zero-length links, which never reduce d, from looping on.
    for (i32 round = 0; d > 0 && round < kRoundsPerSpeed * sys.speed; ++round) {
        process_find_next_paths();
        advance(d);
    }
    last_process = sys.game_time_ms;
}

// Two passes over the same test: the first counts the matching links, the second skips as many as
// the draw says. With three matches and a draw of 1, the first match is passed over and the second
// taken. Only links that start at the node count, since a node also lists others.
i32 Car2::choose_link(i32 k, i32 state, i32* link_id) {
    PathNodes* g = graph();
    PathNode* from = g ? g->get_node(nodes[k]) : nullptr;
    if (!from) return 0;
    auto takes = [&](const PathLink* l) { return l && l->node_a == from && i8(l->pass_state) == state; };
    i32 n = 0;
    for (i32 i = 0; i < from->link_count; ++i) n += takes(from->links[i]) ? 1 : 0;
    if (n == 0) return 0;
    i32 pick = misc.random(n);
    for (i32 i = 0; i < from->link_count; ++i) {
        PathLink* l = from->links[i];
        if (!takes(l) || pick-- > 0) continue;
        *link_id = l->id;
        return l->node_b ? l->node_b->id : 0;
    }
    return 0;
}

void Car2::process_find_next_paths() {
    if (!curve) return;
    for (i32 k = 2; k <= 3; ++k) {
        // A slot is filled only when it is empty and the node before it is known, so a dead end at
        // nodes[2] also leaves nodes[3] open until a later round finds a link.
        if (!nodes[k - 1] || nodes[k]) continue;
        i32 open_link = 0, closed_link = 0, link = 0;
        const i32 open = choose_link(k - 1, i8(kPassOpen), &open_link);
        const i32 closed = choose_link(k - 1, i8(kPassClosed), &closed_link);
        i32 node = 0;
        // Open links first; a closed one one time in three (the car brakes for it).
        if (closed && (!open || misc.random(3) == 0)) {
            node = closed;
            link = closed_link;
        } else if (open) {
            node = open;
            link = open_link;
        } else {
            node = choose_link(k - 1, i8(kPassClosing), &link);
        }
        if (!node) continue;
        set_node(k, node);
        set_link(k - 1, link);
        // Filling nodes[2] here means the car had no current link, so its road piece and length
        // are set now; otherwise advance() does this after its shift.
        if (k == 2) {
            update_road();
            PathNodes* g = graph();
            const PathLink* current = g ? g->get_link(links[1]) : nullptr;
            link_length = current ? current->length : 0;
        }
    }
}

void Car2::set_node(i32 k, i32 node_id) {
    if (k < 0 || k >= kNodes) return;
    nodes[k] = node_id;
    PathNodes* g = graph();
    const PathNode* node = g ? g->get_node(node_id) : nullptr;
    // Point k of the curve mirrors nodes[k]. An id the graph does not know is still stored, but
    // the point stays as it was.
    if (node && curve) curve->set_point(k, node_world(*node));
}

void Car2::set_link(i32 k, i32 link_id) {
    if (k < 0 || k >= kLinks) return;
    const i32 before = links[k];
    links[k] = link_id;
    if (k == 1) car_array.move_counted_link(*this, before, link_id);
}

D3DVECTOR Car2::node_world(const PathNode& node) const {
    D3DVECTOR p = node.position;
    if (sector) {
        p.x += float(sector->origin_x);
        p.y += float(sector->origin_y);
    }
    return p;
}

void Car2::shift() {
    for (i32 k = 0; k + 1 < kNodes; ++k) nodes[k] = nodes[k + 1];
    nodes[kNodes - 1] = 0;
    for (i32 k = 0; k + 1 < kLinks; ++k) set_link(k, links[k + 1]);
    set_link(kLinks - 1, 0);
    // The link just driven sits in links[0] only after the loop above, so this has to follow it.
    // The flag pairs each leave() with one enter().
    if (on_link) {
        PathNodes* g = graph();
        if (PathLink* left = g ? g->get_link(links[0]) : nullptr) left->leave();
        on_link = 0;
    }
}

// on_link is not touched and leave() is not called, so a car that occupies a link needs shift()
// first.
void Car2::clear_route() {
    std::fill(nodes, nodes + kNodes, 0);
    for (i32 k = 0; k < kLinks; ++k) set_link(k, 0);
    if (curve) curve->reset();
    distance = 0;
    link_length = 0;
}

float Car2::process_speed() {
    const CarTuning& t = car_array.tuning;
    const float dt = float(sys.tick_game_time_ms) * kMsToSeconds;
    float v = speed;
    // The stopping distance at full braking; max_decel is negative, so the result is positive. At
    // speed 100 and -50 it is 10000 / 100 = 100.
    const float brake = -v * v / (2 * t.max_decel);
    const float coast = v * dt;
    default_extents();
    const float look = std::max(brake, kMinLookAhead);
    const CarHit hit = process_check_obstacles(look, kSideBudget, brake / 2);
    bool found = hit.kind != CAR_CLEAR;
    float o = found ? hit.distance - t.min_gap : 0;
    // Only drawn cars slow for turns, and the search reaches no further than the obstacle already
    // found.
    if (drawn) {
        const CarHit turn = turn_limit(found ? o : look);
        if (turn.kind != CAR_CLEAR && (!found || turn.distance < o)) {
            o = turn.distance;
            found = true;
        }
    }
    float d;
    if (!found || o > coast + brake) {
        if (v < t.max_speed) {
            const float next = v + t.max_accel * dt;
            if (next > t.max_speed) {
                // Top speed is reached within the tick, so the distance is the accelerating part
                // plus the rest at top speed. From 90 to 100 at 50 over 0.5 s: 19 in the first 0.2
                // s, then 30, together 49.
                d = (t.max_speed * t.max_speed - v * v) / (2 * t.max_accel) +
                    (dt - (t.max_speed - v) / t.max_accel) * t.max_speed;
                v = t.max_speed;
            } else {
                d = (0.5f * t.max_accel * dt + v) * dt;
                v = next;
            }
            v = std::min(v, t.max_speed);
        } else {
            d = coast;
        }
    } else {
        if (o > 0 && o > brake) {
            // Driving the slack as well puts the car exactly on its braking curve. At speed 100,
            // -50, o = 105 and 0.1 s, d is 5 + 9.75 = 14.75; the 90.25 left is the stopping
            // distance at the new speed 95.
            d = (o - brake) + (0.5f * t.max_decel * dt + v) * dt;
            v += t.max_decel * dt;
        } else if (o > 0) {
            // Too close for normal braking, so the rate is the one that stops at o: speed 100 with
            // 50 left needs -100, beyond max_decel.
            const float a = -v * v / (2 * o);
            d = (0.5f * a * dt + v) * dt;
            v += a * dt;
        } else {
            d = 0;
            v = 0;
        }
        v = std::max(v, 0.0f);
    }
    // Keeps the step from passing the obstacle. With o at or below zero d is not positive either,
    // and process() runs no round.
    if (found) d = std::min(d, o);
    // process_move() clears wait_start, so the wait grows only over ticks in which the car does
    // not move.
    if (v <= t.standing_speed) {
        if (wait_start == 0)
            wait_start = sys.game_time_ms;
        else if (float(sys.game_time_ms - wait_start) > t.wait_limit)
            gave_up = 1;
    }
    speed = v;
    return d;
}

void Car2::advance(float& d) {
    PathNodes* g = graph();
    PathLink* current = g && nodes[1] && nodes[2] ? g->get_link(links[1]) : nullptr;
    // Zeroing d ends the loop in process() when there is no link to drive or no game time has
    // passed.
    if (!current || sys.tick_game_time_ms == 0) {
        d = 0;
        return;
    }
    if (!on_link) {
        current->enter();
        on_link = 1;
    }
    if (!process_move(d)) return;
    shift();
    curve->shift();
    if (nodes[2]) {
        update_road();
        const PathLink* next = g->get_link(links[1]);
        link_length = next ? next->length : 0;
    } else {
        distance = 0;
        link_length = 0;
    }
}

bool Car2::process_move(float& d) {
    if (!curve) {
        d = 0;
        return false;
    }
    // A link of no length is over as soon as it is entered.
    const float length = link_length > 0 ? link_length : 0;
    const float f0 = length > 0 ? distance / length : 1;
    float f = length > 0 ? d / length : 0;
    D3DVECTOR p, tangent;
    // f0 is the fraction of the link already driven and f the step's share of it; a link of no
    // length starts at 1 and so counts as reached.
    if (!curve->hermite_segment(f0 + f, &p, &tangent)) {
        d = 0;
        return false;
    }
    for (i32 i = 0; drawn && i < kDrawnRefinements; ++i) {
        const float dx = p.x - position.x, dy = p.y - position.y, dz = p.z - position.z;
        const float chord = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (chord == 0) continue;
        // Scales the step by wanted over covered distance: for d = 10 and a chord of 8, f = 0.1
        // becomes 0.125.
        f = d / chord * f;
        curve->hermite_segment(f0 + f, &p, &tangent);
    }
    set_position(p.x, p.y, p.z);
    bool reached = false;
    if (f0 + f >= 1) {
        // What is left of d carries into the next link: at 95 of 100 with d = 12, 5 are used and 7
        // remain.
        d -= length - distance;
        distance = 0;
        reached = true;
    } else {
        d = 0;
        distance = std::max((f0 + f) * length, 0.0f);
    }
    // The heading is set only once the distance is used up, not at each link crossed on the way.
    if (d <= 0) {
        TurnAngle heading;
        heading.set_atan2(tangent.x, tangent.y);
        set_angle_x(heading.get_radians());
    }
    wait_start = 0;
    return reached;
}

void Car2::update_road() {
    City* city = get_city();
    PathNodes* g = graph();
    if (!road || !city || !g) return;
    const i32 current = i32(road->road_id);
    i32 next = 0;
    if (nodes[0] && nodes[1]) {
        const PathNode* behind = g->get_node(nodes[0]);
        const PathNode* start = g->get_node(nodes[1]);
        if (!behind || !start) return;
        const i32 b = start->road_ids[0], c = start->road_ids[1];
        auto valid = [&](i32 id) { return id > 0 && id != current; };
        auto behind_has = [&](i32 id) { return id == behind->road_ids[0] || id == behind->road_ids[1]; };
        // Of the start node's two pieces, one shared with the node behind wins, then any that is
        // not the current one. If the car is on 12 and the node lists 12 and 15, it moves to 15.
        if (valid(b) && behind_has(b))
            next = b;
        else if (valid(c) && behind_has(c))
            next = c;
        else if (valid(b))
            next = b;
        else if (valid(c))
            next = c;
    } else {
        const PathLink* link = g->get_link(links[1]);
        if (!link) return;
        const i32 shared = link->shared_road();
        if (shared != current) next = shared;
    }
    Road2* piece = next > 0 ? city->get_road(next) : nullptr;
    if (!piece) return;
    // Removal comes before road is replaced, because the old piece is reachable only through it.
    road->remove_car(car_id);
    road = piece;
    road->add_car(car_id);
}

void Car2::read_extents() {
    City* city = get_city();
    const Actor* actor = game_views.world_actor(actor_id);
    if (!city || !actor || !city->get_scene()) return;
    float sphere[4];
    actor->get_world_point(sphere, false);
    // Stores a cube around the centre, minima in 0 to 2 and maxima in 3 to 5. Until an actor
    // exists the early return leaves extents_known at 0, and process() tries again.
    for (i32 axis = 0; axis < 3; ++axis) {
        extents[axis] = sphere[axis] - sphere[3];
        extents[3 + axis] = sphere[axis] + sphere[3];
    }
    extents_known = 1;
}

void Car2::update_hidden_since(View* view) {
    Actor* actor = game_views.world_actor(actor_id);
    if (!actor || !view) return;
    if (actor->cull(view, 1))
        hidden_since = 0;
    else if (hidden_since == 0)
        hidden_since = sys.last_tick_time;
}

void Car2::default_extents() {
    if (extents_known) return;
    const float half = car_array.tuning.length / 2;
    extents[1] = -half;
    extents[4] = half;
}

// ---- drawing hooks --------------------------------------------------------------

bool Car2::is_visible() { return Object::is_visible() && object_display_flags[OWNER_CAR] != 0; }

i32 Car2::set_drawn(i32 flag) {
    if (flag) {
        drawn_time = sys.last_tick_time;
        // A car coming into view gets a new chance to wait; one already drawn keeps its state.
        if (!drawn) gave_up = 0;
    }
    drawn = u8(flag);
    return Object::set_drawn(flag);
}

bool Car2::draw_in_pass(const void* view, i32) {
    const View* v = static_cast<const View*>(view);
    if (!v || !v->shadow_pass) return true;
    const View* city = game_views.city_camera();
    return shadow_at_detail(game_config.hardware_class, city ? city->camera.distance : 0.0f);
}

void Car2::update_night_light() {
    Object::update_night_light();
    Actor* actor = game_views.world_actor(actor_id);
    if (actor && night_lighting) show_night_glow(actor, night_glow(i32(game_clock.minute)));
}

// ---- the saved record ------------------------------------------------------------

// The drawing time is one of the program's tick clock, which a new run does
// not share: it travels as its age at the save.
void Car2::prepare_save() {
    saved_road_id = road ? i32(road->road_id) : 0;
    saved_run_flags = kRunStateKept;
    // Saved at tick 5000 after drawing at 4200, the age is 800. Loading subtracts it from the new
    // clock, and unsigned wrap keeps the difference right even if that clock is below 800.
    saved_drawn_age = sys.last_tick_time - drawn_time;
}

void Car2::settle_after_load() {
    // A loaded car is set up whatever the record says: it owns its curve.
    initialised = 1;
    City* city = get_city();
    // The road travels as a number, so the pointer is looked up again in the loaded city; it is
    // null when there is no city.
    road = city ? city->get_road(saved_road_id) : nullptr;
    // A record without the run-time state starts the car afresh: not given
    // up, not waiting, last drawn long ago.
    const bool kept = (saved_run_flags & kRunStateKept) != 0;
    gave_up = kept ? gave_up : 0;
    drawn_time = kept ? sys.last_tick_time - saved_drawn_age : 0;
    wait_start = kept ? wait_start : 0;
    // The drawing state and the model's extents come again from the drawing.
    extents_known = 0;
    drawn = 0;
    actor_id = 0;
    for (CarSignal& s : signals) s.actor_id = 0;
    apply_signal_looks(signals);
}
