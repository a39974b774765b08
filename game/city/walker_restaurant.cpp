// A walker group's way into its restaurant: at the path node in front of
// the group's target firm the leader turns off to a point 40 units before
// the lobby door, with the group in formation; there every member becomes a
// customer unit on the firm's first floor, as near to where its walker
// stood as a free cell allows, and the walkers are finished. A group enters
// only its own target, and only while the firm takes walk-in customers.
#include "engine/nav/path_nodes.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/city/visitor.h"
#include "game/city/walker.h"
#include "game/city/walker_array.h"
#include "game/city/world_hooks.h"
#include "game/res/id_list.h"
#include "platform/d3dx9math.h"

namespace {

// How far in front of the lobby door the group stops, in units.
constexpr float kDoorApproach = 40.0f;

// The firm whose door opens on that pavement node, and its occupier.
Firm* firm_at_node(const City& city, const PathNode& node, Occupier** site) {
    for (i32 i = 1; i <= city.list_count(City::FIRMS); ++i) {
        Occupier* o = occupier_array.get_occupier(city.list_id(City::FIRMS, i));
        Firm* firm = o ? o->as_firm() : nullptr;
        if (firm && world_hooks.door_path_node(*firm) == node.id) {
            *site = o;
            return firm;
        }
    }
    return nullptr;
}

// The member of walker `w` becomes a customer inside the firm, near where
// its walker stands.
void make_customer(Walker& w, Firm& firm) {
    Visitor* v = w.visitor();
    if (!v) return;
    const D3DVECTOR at{w.position.x, w.position.y, w.position.z};
    const i16 unit = world_hooks.add_customer(firm, at, i32(v->id));
    if (!unit) return;
    v->unit_id = unit;
    if (v->group) v->group->group_flags = 0;
}

void finish(Walker& w) {
    if (Visitor* v = w.visitor()) v->walker_id = 0;
    w.walker_flags |= WALKER_FINISHED;
    walker_array.note_finished();
    w.restaurant_firm_id = 0;
}

}  // namespace

void Walker::bind_door(i32 door_item) {
    DynArray* walkers = world_hooks.door_walkers(door_item);
    if (!walkers) return;
    if (id_list_find(*walkers, walker_id) == 0) id_list_append(*walkers, walker_id);
    door_item_id = door_item;
}

void Walker::unbind_door() {
    if (DynArray* walkers = world_hooks.door_walkers(door_item_id)) id_list_remove_all(*walkers, walker_id);
    door_item_id = 0;
}

i16 Walker::choose_restaurant_at_node(PathNode* node) {
    const Visitor* lead = leading_visitor();
    if (!lead || !node) return 0;
    if (!lead->will_go && !occupier_array.get_occupier(lead->target_firm_id)) return 0;
    const City* city = city_array.get_city(city_id);
    Occupier* site = nullptr;
    Firm* firm = city ? firm_at_node(*city, *node, &site) : nullptr;
    if (!firm || lead->target_firm_id == 0 || lead->target_firm_id != site->id) return 0;
    if (!world_hooks.accepts_walker(*firm)) return 0;
    const i32 door = world_hooks.lobby_door_id(*firm);
    DoorSpot spot;
    if (!world_hooks.door_spot(door, &spot)) return 0;
    const D3DVECTOR local{spot.x, spot.y + kDoorApproach, 0};
    D3DVECTOR point;
    D3DXVec3TransformCoord(&point, &local, &site->as_dir_occupier()->matrix);
    const D3DVECTOR offset = formation_offset(0);
    destination = {point.x + offset.x, point.y + offset.y, point.z + offset.z};
    bind_door(door);
    restaurant_firm_id = site->id;
    for (i32 n = 1; n <= followers.count; ++n)
        if (Walker* f = follower(n)) f->restaurant_firm_id = site->id;
    return site->id;
}

void Walker::enter_restaurant() {
    Firm* firm = occupier_array.get_firm(restaurant_firm_id);
    unbind_door();
    if (firm) {
        make_customer(*this, *firm);
        for (i32 n = 1; n <= followers.count && n < VisitorGroup::kMaxMembers; ++n)
            if (Walker* f = follower(n)) make_customer(*f, *firm);
    }
    while (followers.count) {
        Walker* f = follower(followers.count);
        followers.remove(followers.count);
        if (f) finish(*f);
    }
    finish(*this);
}
