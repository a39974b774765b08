// A walker group's way into its restaurant: at the path node in front of
// the group's target firm the leader turns off to a point 40 units before
// the lobby door, with the group in formation; there every member becomes a
// customer unit on the firm's first floor, as near to where its walker
// stood as a free cell allows, and the walkers are finished. A group enters
// only its own target, and only while the firm takes walk-in customers.
#include <cmath>

#include "engine/nav/path_nodes.h"
#include "game/business/firm.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/occupier_array.h"
#include "game/city/visitor.h"
#include "game/city/walker.h"
#include "game/city/walker_array.h"
#include "game/interior/floor.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/item_doors.h"
#include "game/units/unit.h"
#include "platform/d3dx9math.h"

namespace {

// How far in front of the lobby door the group stops, in units.
constexpr float kDoorApproach = 40.0f;
// The rings of cells searched around a member's cell before the whole floor.
constexpr u8 kEntryRings = 10;

ItemLobbyDoor* lobby_door_of(const Firm& firm) {
    Item* item = item_array.get(firm.lobby_door_id);
    return item ? item->as_lobby_door() : nullptr;
}

Firm* firm_at_node(const City& city, const PathNode& node) {
    for (i32 i = 1; i <= city.list_count(City::FIRMS); ++i) {
        Firm* firm = occupier_array.get_firm(city.list_id(City::FIRMS, i));
        if (firm && firm->door_path_node == node.id) return firm;
    }
    return nullptr;
}

// The member of walker `w` becomes a customer on `floor`, near the walker's
// place in the firm's coordinates.
void make_customer(Walker& w, Floor& floor, const D3DMATRIX& to_firm) {
    Visitor* v = w.visitor();
    if (!v) return;
    const D3DVECTOR world{w.position.x, w.position.y, w.position.z};
    D3DVECTOR local;
    D3DXVec3TransformCoord(&local, &world, &to_firm);
    const i32 cx = i32(std::lround(local.x / Floor::kCellSize)) - 1;
    const i32 cy = i32(std::lround(local.y / Floor::kCellSize)) - 1;
    i32 x = 0, y = 0;
    if (!floor.find_free_cell(cx, cy, &x, &y, 0, kEntryRings, true)) return;
    const i16 unit = floor.add_unit(UNIT_CUSTOMER, x, y, nullptr, 0, i32(v->id), 0);
    if (!unit) return;
    v->unit_id = unit;
    if (v->group) v->group->group_flags = 0;
}

void finish(Walker& w) {
    if (Visitor* v = w.visitor()) v->walker_id = 0;
    w.walker_flags |= WALKER_FINISHED;
    w.restaurant_firm_id = 0;
}

}  // namespace

void Walker::bind_door(ItemLobbyDoor& door) {
    if (id_list_find(door.walkers, walker_id) == 0) id_list_append(door.walkers, walker_id);
    door_item_id = door.id;
}

void Walker::unbind_door() {
    if (Item* item = item_array.get(door_item_id))
        if (ItemLobbyDoor* door = item->as_lobby_door()) id_list_remove_all(door->walkers, walker_id);
    door_item_id = 0;
}

i16 Walker::choose_restaurant_at_node(PathNode* node) {
    const Visitor* lead = leading_visitor();
    if (!lead || !node) return 0;
    if (!lead->will_go && !occupier_array.get_occupier(lead->target_firm_id)) return 0;
    const City* city = city_array.get_city(city_id);
    Firm* firm = city ? firm_at_node(*city, *node) : nullptr;
    if (!firm || lead->target_firm_id == 0 || lead->target_firm_id != firm->id) return 0;
    if (!firm->accepts_walker()) return 0;
    ItemLobbyDoor* door = lobby_door_of(*firm);
    if (!door) return 0;
    const D3DVECTOR local{float(((door->x1 + door->x2 + 1) * i32(Floor::kCellSize)) / 2),
                          float(((door->y1 + door->y2 + 1) * i32(Floor::kCellSize)) / 2) + kDoorApproach, 0};
    D3DVECTOR point;
    D3DXVec3TransformCoord(&point, &local, &firm->matrix);
    const D3DVECTOR offset = formation_offset(0);
    destination = {point.x + offset.x, point.y + offset.y, point.z + offset.z};
    bind_door(*door);
    restaurant_firm_id = firm->id;
    for (i32 n = 1; n <= followers.count; ++n)
        if (Walker* f = follower(n)) f->restaurant_firm_id = firm->id;
    return firm->id;
}

void Walker::enter_restaurant() {
    Firm* firm = occupier_array.get_firm(restaurant_firm_id);
    Floor* floor = firm ? firm->get_floor(1) : nullptr;
    unbind_door();
    D3DMATRIX to_firm;
    if (floor && D3DXMatrixInverse(&to_firm, nullptr, &firm->matrix)) {
        make_customer(*this, *floor, to_firm);
        for (i32 n = 1; n <= followers.count && n < VisitorGroup::kMaxMembers; ++n)
            if (Walker* f = follower(n)) make_customer(*f, *floor, to_firm);
    }
    while (followers.count) {
        Walker* f = follower(followers.count);
        followers.remove(followers.count);
        if (f) finish(*f);
    }
    finish(*this);
}
