// A group's way out of a restaurant: each member that leaves the building
// gets a walker at the lobby door, which goes to a waiting point in front
// of it; a single walks on at once, a group's leader waits until every
// member still out of doors has stood there a few seconds, takes their
// walkers into its formation and leads them to the firm's pavement node,
// from where they walk the streets until the pedestrian count sends them
// home to their emitters.
#include <cmath>

#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "engine/nav/path_nodes.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/city/visitor.h"
#include "game/city/walker.h"
#include "game/city/walker_array.h"
#include "game/city/walker_emitter.h"
#include "game/city/world_hooks.h"
#include "platform/d3dx9math.h"

namespace {

// The waiting point of a group member scatters this many cells either way
// around a spot this many cells out from the door.
constexpr float kWaitSpreadCells = 2.0f;
constexpr float kWaitDepthCells = 5.5f;

// The item id of the firm's lobby door and where it stands; 0 without one.
i32 lobby_door(const Firm& firm, DoorSpot* spot) {
    const i32 door = world_hooks.lobby_door_id(firm);
    return world_hooks.door_spot(door, spot) ? door : 0;
}

// The walker of another member of `v`'s group that came out of the same
// firm and is on its way to, or standing in, the waiting area.
Walker* gathering_member(const Visitor& v, i16 firm) {
    Visitor* members[VisitorGroup::kMaxMembers];
    const i32 count = v.members(members);
    for (i32 k = 0; k < count; ++k) {
        if (members[k] == &v) continue;
        Walker* w = walker_array.get(members[k]->walker_id);
        if (w && (w->walker_flags & WALKER_FROM_RESTAURANT) && w->origin_firm_id == firm) return w;
    }
    return nullptr;
}

// The point in front of the door where a group member waits: the door's
// centre in the firm's own cells, scattered and moved out into the street,
// carried into the world by the firm's placement. A lobby door stands on
// the firm's front row of cells, so its outside lies toward smaller y.
D3DVECTOR group_waiting_point(const D3DMATRIX& placement, const DoorSpot& door, const D3DVECTOR& offset) {
    const float cell = door.cell;
    D3DVECTOR local{door.x, door.y, 0};
    local.x += misc.random_float(-kWaitSpreadCells, kWaitSpreadCells) * cell + offset.x;
    local.y += (misc.random_float(-kWaitSpreadCells, kWaitSpreadCells) - kWaitDepthCells) * cell + offset.y;
    D3DVECTOR world;
    D3DXVec3TransformCoord(&world, &local, &placement);
    return world;
}

}  // namespace

void WalkerArray::send_home(Visitor& v) {
    v.release_encounter(false);
    if (walker_emitter_array.get(v.home_emitter_id)) {
        v.return_to_emitter(v.home_emitter_id);
        return;
    }
    v.walker_id = 0;
    if (City* c = city_array.get_city(v.city_id)) c->remove_list_id(City::VISITORS, i32(v.id));
    visitor_array.remove(i32(v.id));
}

i32 WalkerArray::add_group_from_firm(i32 visitor_id, i32 firm_id, i32 road, float x, float y, float z, float heading,
                                     bool walk_out) {
    // The firm's pavement node names its own graph; the road is not needed.
    (void)road;
    Visitor* v = visitor_array.get(visitor_id);
    if (!v) return 0;
    v->release_encounter(true);
    if (v->unit_id || v->walker_id) return 0;
    // The visit is over: the group neither turns into this firm again nor
    // counts as heading for it, which would keep it on the street.
    v->will_go = 0;
    v->target_firm_id = 0;
    Occupier* site = occupier_array.get_occupier(firm_id);
    Firm* firm = site ? site->as_firm() : nullptr;
    CityMapSector* sector = nullptr;
    PathNode* node = firm ? firm_door_node(*site, &sector) : nullptr;
    if (!node) {
        // No way from this door to the street: the member goes home at once.
        send_home(*v);
        return 0;
    }
    const bool grouped = v->group && v->group_size() > 1;
    const u8 role = !grouped ? WALKER_SINGLE : v->is_follower ? WALKER_FOLLOWER : WALKER_LEADER;
    const i32 id = add(v->city_id);
    Walker* w = get(id);
    v->walker_id = id;
    if (!w->init(role, visitor_id, node)) {
        remove(id);
        v->walker_id = 0;
        send_home(*v);
        return 0;
    }
    w->position = {x, y, z};
    w->angle_x = heading;
    w->origin_firm_id = site->id;
    DoorSpot spot;
    const i32 door = lobby_door(*firm, &spot);
    if (door) w->bind_door(door);
    D3DVECTOR point;
    if (Walker* other = grouped ? gathering_member(*v, site->id) : nullptr) {
        const D3DVECTOR theirs = other->formation_offset(heading), own = w->formation_offset(heading);
        point = {other->destination.x + own.x - theirs.x, other->destination.y + own.y - theirs.y,
                 other->destination.z};
    } else if (grouped && door) {
        point = group_waiting_point(site->as_dir_occupier()->matrix, spot, w->formation_offset(0));
    } else {
        const D3DVECTOR at = w->node_world(node), offset = w->formation_offset(0);
        point = {at.x + offset.x, at.y + offset.y, at.z};
    }
    w->sign_x = point.x > w->position.x ? 1 : -1;
    w->sign_y = point.y > w->position.y ? 1 : -1;
    w->destination = point;
    w->walker_flags |= WALKER_FROM_RESTAURANT;
    if (!walk_out) {
        w->position = {point.x, point.y, point.z};
        w->unbind_door();
        w->wait_start = sys.game_time_ms;
    }
    return id;
}

void Walker::process_move_from_restaurant_to_waiting_area(float& distance, float& turn) {
    if (moving) {
        if (move_to_destination(distance, turn)) {
            unbind_door();
            wait_start = sys.game_time_ms;
            if (Occupier* site = occupier_array.get_occupier(origin_firm_id); site && site->as_firm())
                angle_x = site->angle_z;
            set_moving(0);
        }
        return;
    }
    Visitor* v = visitor();
    if (walker_role == WALKER_FOLLOWER) {
        // A follower whose group broke up (its leader went) goes on alone.
        if (!v || !v->group) {
            walker_role = WALKER_SINGLE;
            head_to_road();
            step_used = 1;
        }
        return;
    }
    if (walker_role == WALKER_LEADER && v) {
        Visitor* members[VisitorGroup::kMaxMembers];
        const i32 count = v->members(members);
        const u32 now = sys.game_time_ms;
        for (i32 k = 0; k < count; ++k) {
            if (members[k] == v) continue;
            // One that never came in, or whose unit went without leaving, is
            // not waited for: it goes home with the group.
            if (!members[k]->walker_id && !members[k]->unit_id) continue;
            const Walker* m = walker_array.get(members[k]->walker_id);
            if (!m || !(m->walker_flags & WALKER_FROM_RESTAURANT) || m->origin_firm_id != origin_firm_id || m->moving ||
                now - m->wait_start <= kGatherMs)
                return;
        }
        followers.clear(false);
        for (i32 k = 0; k < count; ++k)
            if (const i32 id = members[k]->walker_id; members[k] != v && id) add_follower(id);
        compute_formation_centre();
    }
    head_to_road();
    step_used = 1;
}

void Walker::head_to_road() {
    const Occupier* site = occupier_array.get_occupier(origin_firm_id);
    CityMapSector* at = nullptr;
    PathNode* node = site ? WalkerArray::firm_door_node(*site, &at) : nullptr;
    if (node && at == sector) {
        if (on_link && path_links[0]) path_links[0]->leave();
        on_link = 0;
        for (auto& n : path_nodes) n = nullptr;
        for (auto& l : path_links) l = nullptr;
        path_nodes[1] = node;
        set_moving(1);
        const D3DVECTOR p = node_world(node), offset = formation_offset(0);
        destination = {p.x + offset.x, p.y + offset.y, p.z};
    }
    origin_firm_id = 0;
    walker_flags = u8((walker_flags & ~WALKER_FROM_RESTAURANT) | WALKER_TO_ROAD);
    for (i32 n = 1; n <= followers.count; ++n) {
        if (Walker* f = follower(n)) {
            f->origin_firm_id = 0;
            f->walker_flags &= u8(~WALKER_FROM_RESTAURANT);
        }
    }
}
