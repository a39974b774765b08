// A firm's per-tick step and its opening hours. Times are minutes of the
// day read in the firm's day, which starts at the earliest opening (RESTATT
// EOPEN): hours of 18:00 to 02:00 are one span, not two. Firms of computer
// companies are not simulated: their state stays as created.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/app/sys.h"
#include "engine/math/vector.h"
#include "engine/nav/path_nodes.h"
#include "game/business/firm.h"
#include "game/state/panel_hooks.h"
#include "game/business/firm_array.h"
#include "game/business/firm_constants.h"
#include "game/city/city.h"
#include "game/city/city_map.h"
#include "game/city/visitor.h"
#include "game/city/walker.h"
#include "game/city/walker_array.h"
#include "game/city/game_view_hooks.h"
#include "game/state/game_clock.h"
#include "game/state/messages.h"
#include "game/interior/item_stage.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_doors.h"
#include "game/interior/room.h"
#include "game/roads/road2.h"
#include "game/res/road_lane_res.h"
#include "game/roads/road_network.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "platform/d3dx9math.h"

namespace {

// The messages a firm gets when it opens without a kitchen, without a
// reception desk, or without a receptionist.
constexpr i32 kKitchenClass = 4, kCookerType = 19, kStoveType = 12, kReceptionDeskClass = 15;

// The street node of the lobby door: lane points of at most this many road
// pieces whose centres lie within the reach of the door (each way, and
// vertically within the height), on nodes of at most this class.
constexpr i32 kDoorNodeRoads = 9;
constexpr float kDoorNodeReach = 1024, kDoorNodeHeight = 128;
constexpr i8 kDoorNodeMaxClass = 2;

// Quota processing steps about this many of all live units a tick, each
// firm its share.
constexpr float kQuotaFactor = 5.0f, kQuotaScale = 0.1f;
// The most movement time one step of a unit takes; the rest of a fast
// tick comes in catch-up slices of this size.
constexpr float kCatchUpSlice = 15.0f;
// The customer's walker leaves from the middle of its 2 x 2 footprint.
constexpr float kFootprintCentre = 16.0f;

float now() { return firm_day_time(game_clock.minute); }

bool stands_in_kitchen_room(const Unit& unit) {
    const Room* room = room_array.get(unit.room_id);
    return room && room->room_type == Room::kKitchen;
}

// The floor's index of the unit in its list; 0 when it is not there.
i32 floor_index(const Floor& floor, i16 unit_id) {
    for (i32 i = floor.units.count; i >= 1; --i)
        if (*static_cast<const i16*>(floor.units.get(i)) == unit_id) return i;
    return 0;
}

// A visitor named like one of the firm's staff is one of them, not a guest
// who walks away.
bool is_staff_name(const Firm& firm, const char* name) {
    if (!name || !*name) return false;
    for (i32 i = firm.unit_count(); i >= 1; --i) {
        Unit* unit = unit_array.get(firm.get_unit_id(i));
        UnitStaff* staff = unit ? unit->as_staff() : nullptr;
        const char* staff_name = staff ? staff->get_name() : nullptr;
        if (staff_name && std::strcmp(staff_name, name) == 0) return true;
    }
    return false;
}

}  // namespace

bool Firm::on_layout_floor(const Unit& unit) const { return layout_floor_id && unit.floor_id == layout_floor_id; }

void Firm::send_to_post(Unit& unit) {
    if (on_layout_floor(unit)) {
        Floor* first = get_floor(1);
        i32 x = 0, y = 0;
        i16 room = 0;
        unit.stop(true);
        if (first && first->find_spot_for_unit(unit.unit_type, &x, &y, &room)) unit.move_to_floor(i16(first->id), x, y);
    }
    if (is_kitchen_staff(unit.unit_type)) {
        if (stands_in_kitchen_room(unit)) return;
        UnitStaff* staff = unit.as_staff();
        const Room* room = room_array.get(staff ? staff->find_work_room() : 0);
        Floor* floor = room ? floor_array.get(room->floor_id) : nullptr;
        if (!floor) return;
        const i32 mx = (room->x1 + room->x2) / 2, my = (room->y1 + room->y2) / 2;
        const u8 rings = u8(std::min(std::max(room->width(), room->y2 - room->y1 + 1), 255));
        i32 x = mx, y = my;
        if (floor->find_free_cell(mx, my, &x, &y, room->id, rings, false)) unit.move_to_floor(i16(floor->id), x, y);
        return;
    }
    if (!unit.room_id) return;
    Floor* first = get_floor(1);
    i32 x = 0, y = 0;
    if (first && first->find_random_free_cell(&x, &y, -1)) unit.move_to_floor(i16(first->id), x, y);
}

void Firm::release_leaving_unit(Unit& unit) {
    const i16 unit_id = i16(unit.id);
    if (UnitChef* chef = unit.as_chef(); chef && (chef->apprentice || chef->apprentice_count)) {
        // Its master forgets a departing apprentice; a departing master lets
        // its first apprentice go. No id of a freed unit stays behind.
        auto linked = [](const UnitChef& master, i32 apprentice) {
            for (i32 k = 0; k < master.apprentice_count; ++k)
                if (master.apprentices[k] == apprentice) return true;
            return false;
        };
        for (i32 i = 1; i <= unit_array.size(); ++i) {
            UnitChef* other = unit_array.get(i) ? unit_array.get(i)->as_chef() : nullptr;
            if (!other || other == chef) continue;
            if (linked(*other, unit_id)) {
                other->remove_linked_chef(unit_id);
                break;
            }
            if (linked(*chef, other->id)) {
                chef->remove_linked_chef(i16(other->id));
                break;
            }
        }
    }
    Visitor* visitor = nullptr;
    D3DVECTOR local{unit.pos_x + kFootprintCentre, unit.pos_y + kFootprintCentre, unit.pos_z};
    if (UnitCustomer* customer = unit.as_customer()) visitor = customer->get_visitor();
    Floor* floor = unit.get_floor();
    if (const i32 at = floor ? floor_index(*floor, unit_id) : 0) {
        floor->remove_unit(at);
    } else {
        remove_unit_id(unit_id, unit.unit_type != UNIT_CUSTOMER);
        unit_array.del_unit(unit_id);
    }
    // A guest alone walks out as a group does: were it left without a unit
    // and without a walker, it would be neither inside nor at home again.
    if (!visitor || is_staff_name(*this, visitor->name)) return;
    D3DVECTOR world;
    D3DXVec3TransformCoord(&world, &local, &matrix);
    walker_array.add_group_from_firm(i32(visitor->id), id, 0, world.x, world.y, world.z, angle_z, false);
}

void Firm::process(bool share) {
    if (is_ai_owned()) return;
    if (!interior_shown && process_mode == FIRM_PROCESS_ALL &&
        game_clock.minutes_since(interior_hidden_time) > kShownGraceMinutes)
        process_mode = FIRM_PROCESS_QUOTA;
    sweep_orders();
    for (i32 i = floors.count; i >= 1; --i)
        if (Floor* floor = get_floor(i)) floor->step();
    process_units();
    process_perform_groups();
    record_satisfaction(false);
    drift_attraction();
    if (Item* door = item_array.get(lobby_door_id))
        if (ItemLobbyDoor* lobby = door->as_lobby_door()) lobby->process();
    refresh_lights();
    process_opening_hours();
    sample_seat_occupancy(false);
    update_hourly_profit(false);
    if (share) share_tick_averages(get_franchise(), get_player_company());
    customer_intake_step();
}

void Firm::set_interior_shown(bool shown) {
    if (u8(shown) == interior_shown) return;
    interior_shown = u8(shown);
    if (shown)
        process_mode = FIRM_PROCESS_ALL;
    else
        interior_hidden_time = game_clock.minute;
}

bool Firm::in_opening_hours() const {
    const float t = now();
    return firm_day_time(open_time) <= t && t < firm_day_time(close_time);
}

bool Firm::in_last_admission_hour() const {
    const float t = now();
    return firm_day_time(last_admission_time) <= t && t < firm_day_time(close_time);
}

float Firm::get_opening_hours() const {
    return (firm_day_time(close_time) - firm_day_time(open_time)) / FIRM_MINUTES_PER_HOUR;
}

bool Firm::accepts_walker() const {
    return !is_ai_owned() && lobby_door_id != 0 && in_opening_hours() && !in_last_admission_hour() &&
           open_state == FIRM_OPEN;
}

void Firm::set_light_level(float level) {
    light_level = level;
    if (game_views.shown_firm() == this) light_refresh = 1;
}

void Firm::process_opening_hours() {
    if (open_switch > 0) {
        if (in_opening_hours() && !in_last_admission_hour()) {
            if (open_state == FIRM_CLOSING)
                reopen();
            else if (open_state == FIRM_CLOSED || open_state == FIRM_LAST_CUSTOMERS)
                reopen_after_closing();
        } else if (!in_opening_hours()) {
            if (open_state == FIRM_OPEN || open_state == FIRM_CLOSING) {
                begin_closing();
            } else if (open_state == FIRM_LAST_CUSTOMERS) {
                const float kick_after = firm_tuning_float("OPHOUR", "KickCusT");
                if (now() - firm_day_time(close_time) < kick_after)
                    close_when_empty();
                else
                    close();
            }
        }
    } else if (open_state != FIRM_CLOSED) {
        close();
    }
    if (close_time > state_change_time) state_change_time = close_time;
}

bool Firm::open() {
    set_light_level(light_open);
    i32 receptionists = 0;
    for (i32 i = units.count; i >= 1; --i) {
        Unit* unit = unit_array.get(get_unit_id(i));
        if (!unit || unit->is_removed()) continue;
        if (unit->unit_type == UNIT_RECEPT) ++receptionists;
        send_to_post(*unit);
    }
    if (count_items(kKitchenClass, kCookerType) == 0 && count_items(kKitchenClass, kStoveType) == 0)
        message_res.post_to_firm(MESSAGE_NO_KITCHEN, id);
    if (count_items(kReceptionDeskClass, 0) == 0) message_res.post_to_firm(MESSAGE_NO_RECEPTION_DESK, id);
    if (receptionists == 0) message_res.post_to_firm(MESSAGE_NO_RECEPTIONIST, id);
    open_state = FIRM_OPEN;
    return true;
}

bool Firm::has_customers() const { return customer_count > 0; }

bool Firm::close_or_wait() {
    if (!has_customers()) {
        close();
        return true;
    }
    state_change_time = game_clock.minute;
    open_state = FIRM_LAST_CUSTOMERS;
    return false;
}

bool Firm::begin_closing() {
    cancel_open_orders();
    return close_or_wait();
}

bool Firm::close_when_empty() {
    // A conversation with a customer ends with the closing: its waiting script goes on.
    panels().close_conversation();
    return close_or_wait();
}

void Firm::close() {
    while (customer_orders.count) remove_order(customer_orders.count);
    for (i32 i = 1; i <= perform_groups.count; ++i)
        if (PerformGroup* g = get_perform_group(i)) {
            g->remove_all_performers();
            g->lights_off();
        }
    Floor* layout = get_layout_floor();
    for (i32 i = units.count; i >= 1; --i) {
        Unit* unit = unit_array.get(get_unit_id(i));
        if (!unit) continue;
        game_views.forget_followed_unit(unit->id);
        unit->stop(true);
        if (UnitCustomer* customer = unit->as_customer()) {
            if (Visitor* v = customer->get_visitor()) v->script_file[0] = 0;
            unit->flags |= Unit::FLAG_REMOVED;
        } else if (layout && unit->floor_id != layout->id) {
            unit->move_to_floor(i16(layout->id), unit->cell_x(), unit->cell_y());
        }
    }
    clear_orders_and_places();
    light_level = light_closed;
    if (game_views.shown_firm() == this) light_refresh = 1;
    detach_walkers(false);
    state_change_time = game_clock.minute;
    open_state = FIRM_CLOSED;
}

bool Firm::step_unit(i32 i) {
    Unit* unit = unit_array.get(get_unit_id(i));
    if (!unit) return false;
    if (unit->is_removed()) {
        release_leaving_unit(*unit);
        return true;
    }
    if ((open_state != FIRM_OPEN && open_state != FIRM_LAST_CUSTOMERS) || on_layout_floor(*unit)) return false;
    unit->process();
    if (unit->extra_step && !unit->is_removed()) {
        const i16 unit_id = i16(unit->id);
        firm_array.catch_up.append(&unit_id);
    }
    return false;
}

void Firm::process_units() {
    float budget = unit_step_time();
    // At game speed 1 a tick's movement fits one step: no catch-up.
    const bool catch_up = sys.speed > 1;
    unit_array.movement_step = 0;
    if (catch_up) {
        unit_array.movement_step = std::min(budget, kCatchUpSlice);
        budget -= unit_array.movement_step;
    }
    DynArray& noted = firm_array.catch_up;
    noted.clear(false);
    if (process_mode == FIRM_PROCESS_ALL) {
        // A released unit leaves the list; the next index down is still next.
        for (i32 i = units.count; i >= 1; --i)
            if (i <= units.count) step_unit(i);
    } else if (process_mode == FIRM_PROCESS_QUOTA && units.count > 0) {
        const i32 live = std::max(unit_array.live_count(), 1);
        const i32 quota = std::clamp(i32(std::lround(float(units.count) * kQuotaFactor / float(live) / kQuotaScale)), 1,
                                     i32(units.count));
        const i32 pass = units.count;
        if (unit_cursor < 1 || unit_cursor > units.count) unit_cursor = 1;
        for (i32 n = 0; n < quota && n < pass && units.count > 0; ++n) {
            if (unit_cursor > units.count) unit_cursor = 1;
            // A released unit's place is taken by the next one.
            if (!step_unit(unit_cursor)) ++unit_cursor;
        }
        unit_quota = i16(quota);
    }
    while (catch_up && budget > 0 && noted.count > 0) {
        unit_array.movement_step = std::min(budget, kCatchUpSlice);
        for (i32 i = 1; i <= noted.count; ++i) {
            Unit* unit = unit_array.get(*static_cast<const i16*>(noted.get(i)));
            if (unit && !unit->is_removed() && unit->extra_step) unit->process();
        }
        budget -= kCatchUpSlice;
    }
    noted.clear(false);
    unit_array.movement_step = 0;
}

void Firm::refresh_lights() {
    if (game_views.shown_firm() != this) {
        light_refresh = 0;
        return;
    }
    if (!light_refresh) return;
    for (i32 i = 1; i <= floors.count; ++i)
        if (const Floor* floor = get_floor(i)) game_views.relight_floor(*floor, light_level);
    light_refresh = 0;
    game_views.refresh_city(1);
}

void Firm::detach_walkers(bool also_departed) {
    City* c = get_city();
    if (!c) return;
    for (i32 n = c->list_count(City::WALKERS); n >= 1; --n) {
        const i32 walker_id = c->list_id(City::WALKERS, n);
        Walker* w = walker_array.get(walker_id);
        if (!w) continue;
        Visitor* v = w->visitor();
        if (w->restaurant_firm_id == id || (also_departed && w->origin_firm_id == id)) {
            // Its visitor keeps no id of a freed walker.
            if (v && v->walker_id == walker_id) v->walker_id = 0;
            walker_array.remove(walker_id);
        } else if (v && v->target_firm_id == id) {
            Visitor* members[VisitorGroup::kMaxMembers];
            for (i32 k = v->members(members) - 1; k >= 0; --k) members[k]->target_firm_id = 0;
        }
    }
}

bool Firm::door_centre(D3DVECTOR* out) const {
    const Item* door = item_array.get(lobby_door_id);
    if (!door) return false;
    const D3DVECTOR local{float(door->x1 + door->x2 + 1) * Floor::kCellSize / 2,
                          float(door->y1 + door->y2 + 1) * Floor::kCellSize / 2, 0};
    D3DXVec3TransformCoord(out, &local, &matrix);
    return true;
}

void Firm::find_door_path_node() {
    City* c = get_city();
    RoadNetwork* network = c ? c->road_network : nullptr;
    D3DVECTOR centre;
    if (!network || !door_centre(&centre)) return;
    const Box3 box{{centre.x - kDoorNodeReach, centre.y - kDoorNodeReach, centre.z - kDoorNodeHeight},
                   {centre.x + kDoorNodeReach, centre.y + kDoorNodeReach, centre.z + kDoorNodeHeight}};
    Road2* roads[kDoorNodeRoads];
    const i32 count = network->roads_in_box(box, roads, kDoorNodeRoads);
    PathNode* best = nullptr;
    float best_distance = 0;
    for (i32 r = 0; r < count; ++r) {
        const Road2* road = roads[r];
        const RoadLaneRecord* lane = road->lane_record();
        // A piece's nodes are in the graph of the sector it lies in.
        PathNodes* graph = road->sector && road->sector->path_graph ? road->sector->path_graph : road->graph;
        if (!lane || !graph || !road->node_ids) continue;
        for (i32 i = 0; i < lane->point_count; ++i) {
            PathNode* node = lane->points[i].type == ROAD_POINT_WALKER ? graph->get_node(road->node_ids[i]) : nullptr;
            if (!node || node->node_type > kDoorNodeMaxClass) continue;
            const D3DVECTOR at = road->world_point(i);
            const float dx = at.x - centre.x, dy = at.y - centre.y, distance = dx * dx + dy * dy;
            if (!best || distance < best_distance) {
                best = node;
                best_distance = distance;
            }
        }
    }
    if (!best) return;
    door_path_node = door_path_node_2 = best->id;
    network->set_access(id, best->id, best->id);
}
