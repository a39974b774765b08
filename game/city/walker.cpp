// One walker's set-up, step, path window, formation and release.
#include "game/city/walker.h"

#include <cmath>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/base/error.h"
#include "engine/base/misc.h"
#include "engine/model/actor.h"
#include "engine/nav/path_nodes.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_map.h"
#include "game/city/occupier_array.h"
#include "game/city/visitor.h"
#include "game/city/walker_array.h"
#include "game/city/game_view_hooks.h"
#include "game/city/world_hooks.h"
#include "engine/scene/view.h"
#include "game/roads/road2.h"
#include "game/roads/traffic_light.h"

namespace {

// Moves one walker along its city's pedestrian path graph and keeps its road registration, link
// occupancy and animation in step with that. After init places it on a node, process turns elapsed
// time into a distance and a turn budget and passes both by reference through a handler chosen by
// the walker's state. On the street, smooth_path_corner first fills the four-node window, then
// process_move walks to the destination and shifts the window on arrival. Followers don't walk by
// themselves: their leader places them through update_members. deinit undoes the registrations and
// must run before the block is reused.
constexpr float kQuarterTurn = float(M_PI / 2);
constexpr float kTwoPi = float(2 * M_PI);
// Link shifts are drawn in this range of percent of a link's length.
constexpr i32 kLinkShiftRange = 50;
// Side and back of each formation place: side -1 left, 1 right, 0 none.
struct FormationPlace {
    // The side is multiplied by half a formation step, while back is only tested for non-zero, so
    // a 2 there would stand no farther behind than a 1.
    i8 side;
    u8 back;
};
// [group size - 1][slot]; slot 2 of a group of three by the leader's id mod 3.
constexpr FormationPlace kFormation[4][4] = {
    {{1, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{1, 0}, {-1, 0}, {0, 0}, {0, 0}},
    {{1, 0}, {-1, 0}, {1, 1}, {0, 0}},
    {{1, 0}, {-1, 0}, {1, 1}, {-1, 1}},
};
// A leader with id 7 gives 7 mod 3 = 1, so the third member walks centred behind the pair.
constexpr FormationPlace kThirdOfThree[3] = {{1, 1}, {0, 1}, {-1, 1}};
// How far the shorter way round a corner is cut: the share of the next link
// walked before turning.
constexpr float kCornerCut = 0.25f;

// The pointer is compared as well as the id, because a node id is looked up within one sector's
// graph and another sector may use the same number.
CityMapSector* sector_of_node(City* city, PathNode* node) {
    if (!city || !city->city_map || !node) return nullptr;
    for (i32 i = 1; i <= city->city_map->sector_count; ++i) {
        CityMapSector* s = city->city_map->sector(i);
        if (s && s->path_graph && s->path_graph->get_node(node->id) == node) return s;
    }
    return nullptr;
}

// Brings an angle into -pi to pi, so that a difference of headings means the shorter way round:
// 3.5 becomes about -2.78.
float wrap_angle(float a) {
    while (a > float(M_PI)) a -= kTwoPi;
    while (a < -float(M_PI)) a += kTwoPi;
    return a;
}

u32 now_ms() { return sys.game_time_ms; }

// A missing view counts as a normal pass. In a shadow pass the distance comes from the city
// camera, not from the view being drawn, and is 0 without a city camera.
bool in_pass(const void* view) {
    const View* v = static_cast<const View*>(view);
    if (!v || !v->shadow_pass) return true;
    const View* city = game_views.city_camera();
    return shadow_at_detail(game_config.hardware_class, city ? city->camera.distance : 0.0f);
}

}  // namespace

bool WalkerHead::is_visible() { return Object::is_visible() && object_display_flags[OWNER_WALKER_HEAD] != 0; }

bool WalkerHead::draw_in_pass(const void* view, i32) { return in_pass(view); }

bool Walker::draw_in_pass(const void* view, i32) { return in_pass(view); }

// The array may have swapped the list out for a later leader by now; what is still held here is
// freed.
Walker::~Walker() { followers.release(); }

bool Walker::is_visible() { return Object::is_visible() && object_display_flags[OWNER_WALKER] != 0; }

void Walker::add_follower(i32 id) {
    // This swaps in a kept list only while the walker's own has no storage, so calls after the
    // first follower change nothing.
    walker_array.take_followers(followers);
    followers.append(&id);
}

// Positions count from 1. The result is null when the listed walker is gone, so callers skip such
// entries.
Walker* Walker::follower(i32 n) const {
    const i32* id = static_cast<const i32*>(followers.get(n));
    return id ? walker_array.get(*id) : nullptr;
}

PathNodes* Walker::graph() const { return sector ? sector->path_graph : nullptr; }

D3DVECTOR Walker::node_world(const PathNode* node) const {
    D3DVECTOR p = node->position;
    if (sector) {
        p.x += float(sector->origin_x);
        p.y += float(sector->origin_y);
    }
    return p;
}

// Expects walker_id to be set already, since register_road puts it in the road's list. On false
// the walker is on no road and the caller removes it.
bool Walker::init(i32 role, i32 visitor, PathNode* node) {
    visitor_id = visitor;
    Visitor* v = this->visitor();
    City* city = v ? city_array.get_city(v->city_id) : nullptr;
    city_id = v ? v->city_id : 0;
    scene = city ? city->get_scene() : nullptr;
    // A walker block used before may hold a list already: it is emptied, its
    // storage kept. A leader takes a list a previous leader left only when
    // its first follower comes (add_follower).
    if (followers.elem_size == 0) followers.init(i32(sizeof(i32)), kFollowerGrow, 0);
    followers.clear(false);
    sector = sector_of_node(city, node);
    // A sector is found only through a city, and the city only through the visitor, so past this
    // test v is not null.
    if (!node || !sector) return false;
    for (auto& n : path_nodes) n = nullptr;
    for (auto& l : path_links) l = nullptr;
    // The start node goes in as the next node, with the destination on the walker's own position.
    // The first move therefore arrives at once, uses no distance and shifts the window, which
    // brings the first real link into place.
    path_nodes[1] = node;
    if (node->link_count > 0) {
        const PathLink* first = node->links[0];
        angle_x = std::atan2(first->direction.y, first->direction.x) + kQuarterTurn;
    }
    const D3DVECTOR at = node_world(node);
    position = {at.x, at.y, at.z};
    destination = at;
    // Needs city_id from above, because the road is looked up in that city.
    register_road(node->road_ids[0]);
    speed = walker_array.draw_speed();
    if (v->appearance.body_model || v->appearance.unique_model) appearance = v->appearance;
    walker_role = u8(role);
    set_moving(1);
    last_update = now_ms();
    link_shift = misc.random_range(-kLinkShiftRange, kLinkShiftRange);
    kind = OWNER_WALKER;
    head.kind = OWNER_WALKER_HEAD;
    return true;
}

// Leaves the follower list's storage in place, so that the array can keep it for another leader
// afterwards.
void Walker::deinit() {
    // The actors go with their owner, so none keeps pointing at a freed
    // walker; an id another actor took meanwhile is left alone.
    if (Actor* h = game_views.world_actor(head_actor_id); h && h->owner == &head) game_views.delete_actor(h);
    if (Actor* body = game_views.world_actor(body_actor_id); body && body->owner == this) game_views.delete_actor(body);
    body_actor_id = head_actor_id = 0;
    // A door kept open for a walker that is gone would never close.
    unbind_door();
    followers.clear(false);
    // Each enter on a link needs its leave, or the link would go on counting a walker that is
    // gone. on_link tells whether one is still owed, and the window must not be cleared before
    // this.
    if (on_link && path_links[0]) path_links[0]->leave();
    on_link = 0;
    for (auto& n : path_nodes) n = nullptr;
    for (auto& l : path_links) l = nullptr;
    walker_array.give_route(route);
    route = nullptr;
    if (road_id != 0) {
        City* city = city_array.get_city(city_id);
        if (Road2* road = city ? city->get_road(road_id) : nullptr)
            road->remove_walker(walker_id);
        else
            error.message("Walker linkout error");
        road_id = 0;
    }
}

// Moves the walker from its old road's list to the new one's, removing it first while road_id
// still names the old road. A new road of 0 is ignored, so the walker stays listed where it was.
void Walker::register_road(i32 new_road) {
    if (new_road == 0 || new_road == road_id) return;
    City* city = city_array.get_city(city_id);
    if (Road2* old_road = city ? city->get_road(road_id) : nullptr) old_road->remove_walker(walker_id);
    road_id = new_road;
    if (Road2* road = city ? city->get_road(road_id) : nullptr) road->add_walker(walker_id);
}

void Walker::process() {
    const u32 now = now_ms();
    if (!due(now)) return;
    const float elapsed = float(now - last_update);
    // Speed is in units per second: 600 ms at speed 40 give 24 units. Both budgets are shared by
    // all handler calls of this step, so what one leg leaves over goes into the next.
    float distance = elapsed * speed * 0.001f;
    float turn = elapsed * 0.001f * walker_array.speed_turn;
    // Bounds the work of one step: at game speed 2 at most 20 handler calls run, even if distance
    // is left.
    for (i32 steps = sys.speed * kCallsPerSpeed; distance > 0 && steps > 0; --steps) {
        step_used = 0;
        if (restaurant_firm_id)
            process_move_to_restaurant(distance, turn);
        else if (walker_flags & WALKER_FROM_RESTAURANT)
            process_move_from_restaurant_to_waiting_area(distance, turn);
        else if (walker_flags & WALKER_TO_ROAD)
            process_move_from_waiting_area_to_road(distance, turn);
        else {
            // Must come before process_move, which treats a window without its second node as a
            // dead end.
            smooth_path_corner();
            process_move(distance, turn);
        }
        // A handler that did nothing (a follower, a waiting walker) would
        // do nothing on the next call either.
        if (!step_used) break;
    }
    // Set even when the walker only waited, so that waiting time doesn't build up into a jump when
    // it starts again.
    last_update = now;
    const Visitor* lead = leading_visitor();
    if (lead && lead->target_firm_id != 0) {
        update_interval = kFirmInterval;
        return;
    }
    const u32 limit = game_views.shown_city_index() == city_id ? kShownCityLimit : kOtherCityLimit;
    // The test comes before the addition, so the interval can end one step above the limit: 600
    // still grows to 650 in the shown city.
    if (update_interval <= limit) update_interval += kIntervalStep;
}

// Acts once per wait: a non-zero start time marks a wait already begun, so later calls neither
// restart the clock nor touch the members.
void Walker::stand_waiting() {
    if (crossing_wait_start == 0) {
        crossing_wait_start = now_ms();
        set_moving(0);
        if (walker_role == WALKER_LEADER) update_members();
    }
}

void Walker::process_move(float& distance, float& turn) {
    if (walker_role == WALKER_FOLLOWER) return;
    if (!path_nodes[1] || !path_nodes[2]) {
        stand_waiting();
        // The flag takes effect on a later step, when fill_window asks choose_link again and the
        // way back is allowed.
        if (now_ms() - crossing_wait_start > kTurnBackMs) may_turn_back = 1;
        return;
    }
    PathLink* next = path_links[0];
    if (next && !on_link) {
        // A closing link holds back a walker whose last link is still open. One that has left no
        // link yet, or whose last link is no longer open, goes on.
        const bool closed = next->pass_state == kPassClosed ||
                            (next->pass_state == kPassClosing && walked_link && walked_link->pass_state == kPassOpen);
        if (closed) {
            // Must be tested before stand_waiting sets the start time; the walker then faces the
            // crossing once, and the members copy that heading.
            if (crossing_wait_start == 0)
                angle_x = std::atan2(destination.y - position.y, destination.x - position.x) + kQuarterTurn;
            stand_waiting();
            return;
        }
        // Entered once per link; on_link keeps further steps along the same link from counting the
        // walker again.
        next->enter();
        on_link = 1;
        set_moving(1);
    }
    crossing_wait_start = 0;
    if (move_to_destination(distance, turn)) advance_window();
    if (walker_role == WALKER_LEADER) update_members();
}

// Shifts the window by one node after an arrival: the node reached becomes the one behind, and the
// free places at the end are filled by fill_window on the next call.
void Walker::advance_window() {
    // Must come before the shift, which overwrites the pointer to the link being left.
    if (on_link && path_links[0]) path_links[0]->leave();
    on_link = 0;
    walked_link = path_links[0];
    for (i32 i = 0; i < 3; ++i) path_nodes[i] = path_nodes[i + 1];
    path_nodes[3] = nullptr;
    for (i32 i = 0; i < 2; ++i) path_links[i] = path_links[i + 1];
    path_links[2] = nullptr;
    // Moves with the window, so that window node i keeps matching route entry route_position + i -
    // 1.
    if (route) ++route_position;
    if (path_nodes[1] && choose_restaurant_at_node(path_nodes[1])) {
        // The group walks on to the door; the firm counts it arriving.
        if (Firm* firm = occupier_array.get_firm(restaurant_firm_id); firm && world_hooks.lobby_door_id(*firm))
            world_hooks.count_arriving_walker(*firm);
        // Returning here keeps the destination from being overwritten with a point on the
        // pavement.
        return;
    }
    if (path_nodes[1]) {
        register_road(path_links[0] ? path_links[0]->shared_road() : path_nodes[1]->road_ids[0]);
        destination = target_point(path_nodes[1], path_links[0], path_nodes[0]);
    }
}

// Links that start at the node are tried first, then those that end at it, and the way back only
// when nothing else was found and the walker has waited long enough. Null means a dead end for
// now.
PathLink* Walker::choose_link(PathNode* at, PathNode* before) {
    // Open links two times in three when closed ones lead on as well; a
    // closed one is still taken and waited at, and a closing one only when
    // nothing else leads on.
    PathLink* open[16];
    PathLink* closed[16];
    PathLink* closing[16];
    i32 n_open = 0, n_closed = 0, n_closing = 0;
    auto gather = [&](bool leaving, bool allow_back) {
        for (i32 i = 0; i < at->link_count; ++i) {
            PathLink* l = at->links[i];
            if ((l->node_a == at) != leaving) continue;
            if (!allow_back && l->other_end(at) == before) continue;
            if (l->pass_state == kPassOpen && n_open < 16)
                open[n_open++] = l;
            else if (l->pass_state == kPassClosed && n_closed < 16)
                closed[n_closed++] = l;
            else if (n_closing < 16)
                closing[n_closing++] = l;
        }
    };
    gather(true, false);
    if (n_open + n_closed > 0) {
        // A way on exists, so the permission earned by waiting lapses.
        may_turn_back = 0;
    } else {
        gather(false, false);
        if (n_open + n_closed + n_closing == 0 && may_turn_back) {
            gather(true, true);
            gather(false, true);
        }
    }
    if (n_open && n_closed) return misc.random(3) != 0 ? open[misc.random(n_open)] : closed[misc.random(n_closed)];
    if (n_open) return open[misc.random(n_open)];
    if (n_closed) return closed[misc.random(n_closed)];
    if (n_closing) return closing[misc.random(n_closing)];
    return nullptr;
}

// Fills the places for nodes 2 and 3 in order, since each is chosen from the one before. A kept
// choice is not drawn again, so the walker doesn't change its mind on the way.
void Walker::fill_window() {
    for (i32 i = 2; i <= 3; ++i) {
        if (path_nodes[i] || !path_nodes[i - 1]) continue;
        PathNode* from = path_nodes[i - 1];
        PathLink* link = nullptr;
        if (route) {
            // At route_position 0, window node 2 takes entry 1 and node 3 takes entry 2. When the
            // route has ended or has no link there, it is given back and the walker goes on by
            // random choice.
            PathNode* next = route->get_node(route_position + i - 1);
            link = next ? from->find_link_to(next) : nullptr;
            if (!link && next) link = next->find_link_to(from);
            if (!link) {
                walker_array.give_route(route);
                route = nullptr;
            }
        }
        if (!link) link = choose_link(from, path_nodes[i - 2]);
        if (!link) return;
        path_links[i - 1] = link;
        path_nodes[i] = link->other_end(from);
    }
}

void Walker::smooth_path_corner() {
    if (walker_role == WALKER_FOLLOWER) return;
    fill_window();
    // Only a walker on its way to the next node cuts, and never into a
    // crossing it may not enter yet.
    if (!path_nodes[1] || !path_nodes[2] || !path_nodes[3] || link_shift == 0 || !on_link) return;
    const PathLink* first = path_links[1];
    const PathLink* second = path_links[2];
    if (!first || !second || first->pass_state != kPassOpen) return;
    const D3DVECTOR a = node_world(path_nodes[2]);
    const D3DVECTOR b = node_world(path_nodes[1]);
    const D3DVECTOR c = node_world(path_nodes[3]);
    const D3DVECTOR d1{a.x - b.x, a.y - b.y, 0}, d2{c.x - a.x, c.y - a.y, 0};
    if (!turn_exceeds(d1, d2, kCornerDegrees)) return;
    // Round the corner: head for a point a little past the next node along
    // the link beyond it, rather than the node itself.
    const D3DVECTOR t1 = target_point(path_nodes[1], path_links[0], path_nodes[0]);
    const D3DVECTOR t2 = target_point(path_nodes[2], path_links[1], path_nodes[1]);
    // Computed from the two targets and not from the current destination, so repeated calls give
    // the same point. With targets at x 0 and 100 it lies at 25.
    destination = {t1.x + (t2.x - t1.x) * kCornerCut, t1.y + (t2.y - t1.y) * kCornerCut,
                   t1.z + (t2.z - t1.z) * kCornerCut};
}

bool Walker::turn_exceeds(const D3DVECTOR& first, const D3DVECTOR& second, float degrees) {
    const double l1 = std::hypot(double(first.x), double(first.y));
    const double l2 = std::hypot(double(second.x), double(second.y));
    // A leg without length has no direction, so it counts as no turn.
    if (l1 <= 0 || l2 <= 0) return false;
    double cosine = (double(first.x) * second.x + double(first.y) * second.y) / (l1 * l2);
    // Rounding can push the cosine of nearly parallel legs just past 1, where acos gives no
    // number.
    cosine = cosine > 1 ? 1 : cosine < -1 ? -1 : cosine;
    return std::acos(cosine) * 180.0 / M_PI > double(degrees) + 1e-6;
}

D3DVECTOR Walker::target_point(const PathNode* node, const PathLink* link, const PathNode* from) const {
    D3DVECTOR p = node_world(node);
    p.x -= formation_centre.x;
    p.y -= formation_centre.y;
    if (link_shift != 0 && link) {
        // Along the link the walker arrives by, toward or past the node.
        const float sign = link->node_b == node || from == link->node_a ? 1.0f : -1.0f;
        // A link of length 200 with a shift of -25 gives 50 units, against the link's direction on
        // arriving at node_b and along it on arriving at node_a.
        const float along = link->length * float(link_shift) / 100.0f * sign;
        p.x += link->direction.x * along;
        p.y += link->direction.y * along;
    }
    return p;
}

// Turns and walks from separate budgets, so turning doesn't slow the walk. Returns true on
// arrival, with the unused distance left for the next leg: 30 units over a leg of 20 leave 10.
bool Walker::move_to_destination(float& distance, float& turn) {
    const float dx = destination.x - position.x;
    const float dy = destination.y - position.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (turn > 0 && length > 0) {
        const float want = std::atan2(dy, dx) + kQuarterTurn;
        // From heading 3.0 to -3.0 the plain difference is -6.0; wrapped it is about 0.28, the
        // short way.
        const float delta = wrap_angle(want - angle_x);
        const float step = std::fabs(delta) <= turn ? delta : (delta > 0 ? turn : -turn);
        angle_x = wrap_angle(angle_x + step);
        turn -= std::fabs(step);
    }
    if (distance <= 0) return false;
    step_used = 1;
    if (distance >= length) {
        position = {destination.x, destination.y, destination.z};
        distance -= length;
        return true;
    }
    // Length is greater than distance here, and so above zero. Height follows the same share of
    // the way as the ground plane.
    const float f = distance / length;
    position.x += dx * f;
    position.y += dy * f;
    position.z += (destination.z - position.z) * f;
    distance = 0;
    return false;
}

void Walker::process_move_to_restaurant(float& distance, float& turn) {
    if (walker_role == WALKER_FOLLOWER) return;
    if (move_to_destination(distance, turn)) enter_restaurant();
    if (walker_role == WALKER_LEADER) update_members();
}

void Walker::process_move_from_waiting_area_to_road(float& distance, float& turn) {
    if (walker_role == WALKER_FOLLOWER) return;
    // With the flag cleared, the next handler call of the same step can go on as normal street
    // walking with the distance left.
    if (move_to_destination(distance, turn)) walker_flags &= u8(~WALKER_TO_ROAD);
    if (walker_role == WALKER_LEADER) update_members();
}

void Walker::set_moving(u8 flag) {
    // Without this test a repeated call would restart the animation at another random point.
    if (moving == flag) return;
    moving = flag;
    anim_moving = flag;
    anim_index = flag ? kWalkerWalkAction : kWalkerStandAction;
    anim_start = now_ms() - u32(misc.random(kAnimSpreadMs));
}

i32 Walker::formation_slot() {
    // The slot is worked out once and kept in three flag bits as slot + 1, so that zero means not
    // known yet: slot 2 is stored as 3 << 3 = 24.
    if (walker_flags & WALKER_SLOT_MASK) return ((walker_flags & WALKER_SLOT_MASK) >> WALKER_SLOT_SHIFT) - 1;
    i32 slot = 0;
    const Visitor* v = visitor();
    if (walker_role == WALKER_FOLLOWER && v && v->group) {
        slot = 1;
        for (i32 k = 0; k < v->group->member_count && k < VisitorGroup::kMaxMembers; ++k) {
            const Visitor* m = find_visitor(v->group->members[k].visitor_id);
            // Followers take slots in order of visitor id: with followers 9 and 12, the first gets
            // slot 1 and the second slot 2. The leader keeps slot 0.
            if (m && m != v && m->is_follower && m->id < v->id) ++slot;
        }
    }
    walker_flags = u8((walker_flags & ~WALKER_SLOT_MASK) | ((slot + 1) << WALKER_SLOT_SHIFT));
    return slot;
}

D3DVECTOR Walker::formation_offset(float heading) {
    const Visitor* v = visitor();
    const Visitor* lead = leading_visitor();
    const i32 size = v ? v->group_size() : 1;
    const i32 slot = formation_slot();
    // Sizes outside the table give no offset, which also keeps the lookup below within its bounds.
    if (size < 1 || size > 4 || slot < 0 || slot >= size) return {0, 0, 0};
    FormationPlace place = kFormation[size - 1][slot];
    if (size == 3 && slot == 2) place = kThirdOfThree[(lead ? lead->id : 0) % 3];
    const float a = heading - kQuarterTurn;
    const float fx = std::cos(a), fy = std::sin(a);
    const float side = float(place.side) * kFormationStep / 2;
    const float back = place.back ? -kFormationStep : 0.0f;
    // For heading 0 the forward direction is (0, -1), so the place right and one step back becomes
    // (-16, 32).
    return {fy * side + fx * back, -fx * side + fy * back, 0};
}

// Takes the middle of the box around all places at heading 0: four members span x -16 to 16 and y
// 0 to 32, giving (0, 16). The followers must be listed before this is called.
void Walker::compute_formation_centre() {
    D3DVECTOR lo = formation_offset(0), hi = lo;
    for (i32 n = 1; n <= followers.count; ++n) {
        Walker* f = follower(n);
        if (!f) continue;
        const D3DVECTOR o = f->formation_offset(0);
        lo = {std::fmin(lo.x, o.x), std::fmin(lo.y, o.y), 0};
        hi = {std::fmax(hi.x, o.x), std::fmax(hi.y, o.y), 0};
    }
    formation_centre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0};
}

// Places each follower afresh from the leader's position, so errors don't add up, and copies road,
// heading, motion and wait start.
void Walker::update_members() {
    const D3DVECTOR own = formation_offset(angle_x);
    for (i32 n = 1; n <= followers.count; ++n) {
        Walker* f = follower(n);
        if (!f) continue;
        f->register_road(road_id);
        f->angle_x = angle_x;
        f->set_moving(moving);
        f->crossing_wait_start = crossing_wait_start;
        const D3DVECTOR o = f->formation_offset(angle_x);
        // The leader's own offset is taken off first because it stands in a place of the formation
        // itself. A pair heading along x with its leader at (100, 100) has its follower at (100,
        // 132).
        f->position = {position.x - own.x + o.x, position.y - own.y + o.y, position.z};
    }
}
