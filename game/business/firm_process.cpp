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
#include "game/business/people_hooks.h"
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

// Both sides of every comparison below go through firm_day_time; a raw minute of the clock would
// sort an hour after midnight before the evening it belongs to.
float now() { return firm_day_time(game_clock.minute); }

}  // namespace

void Firm::process(bool share) {
    if (is_ai_owned()) return;
    // Hiding the interior does not change the mode at once. Full processing goes on until the
    // grace minutes have passed since it was hidden, then the firm falls back to the quota.
    if (!interior_shown && process_mode == FIRM_PROCESS_ALL &&
        game_clock.minutes_since(interior_hidden_time) > kShownGraceMinutes)
        process_mode = FIRM_PROCESS_QUOTA;
    sweep_orders();
    for (i32 i = floors.count; i >= 1; --i)
        if (Floor* floor = get_floor(i)) floor->step();
    people_hooks.process_units(*this);
    process_perform_groups();
    // The steps called with false only write the firm's own figures. The averages are shared once,
    // further down, after satisfaction, occupancy and hourly profit are all up to date.
    record_satisfaction(false);
    drift_attraction();
    if (Item* door = item_array.get(lobby_door_id))
        if (ItemLobbyDoor* lobby = door->as_lobby_door()) lobby->process();
    // Lights are refreshed before the opening hours are handled, so a light change made by opening
    // or closing in this tick reaches the floors in the next one.
    refresh_lights();
    process_opening_hours();
    sample_seat_occupancy(false);
    update_hourly_profit(false);
    if (share) share_tick_averages(get_franchise(), get_player_company());
    customer_intake_step();
}

void Firm::set_interior_shown(bool shown) {
    // Returning on an unchanged state keeps a repeated hide from restarting the grace time.
    if (u8(shown) == interior_shown) return;
    interior_shown = u8(shown);
    if (shown)
        process_mode = FIRM_PROCESS_ALL;
    else
        interior_hidden_time = game_clock.minute;
}

// The closing minute itself is outside: a firm open from 10:00 to 22:00 is in its hours at 21:59
// and out of them at 22:00.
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
        // During the last admission hour neither branch applies, so an open firm stays open and a
        // closed one stays closed. Reopening is left to the time before it.
        if (in_opening_hours() && !in_last_admission_hour()) {
            if (open_state == FIRM_CLOSING)
                reopen();
            else if (open_state == FIRM_CLOSED || open_state == FIRM_LAST_CUSTOMERS)
                reopen_after_closing();
        } else if (!in_opening_hours()) {
            if (open_state == FIRM_OPEN || open_state == FIRM_CLOSING) {
                begin_closing();
            } else if (open_state == FIRM_LAST_CUSTOMERS) {
                // Customers still inside get this many minutes after closing time. With a value of
                // 30 and closing at 22:00, the firm closes before 22:30 only once it is empty, and
                // from 22:30 on it closes whoever is left.
                const float kick_after = firm_tuning_float("OPHOUR", "KickCusT");
                if (now() - firm_day_time(close_time) < kick_after)
                    close_when_empty();
                else
                    close();
            }
        }
    } else if (open_state != FIRM_CLOSED) {
        // With the switch off there is no waiting for customers, whatever the hour.
        close();
    }
    if (close_time > state_change_time) state_change_time = close_time;
}

// A missing kitchen, desk or receptionist only posts a message; the firm opens all the same and
// the result is true. Either a cooker or a stove is enough for the kitchen.
bool Firm::open() {
    set_light_level(light_open);
    const i32 receptionists = people_hooks.send_staff_to_posts(*this);
    if (count_items(kKitchenClass, kCookerType) == 0 && count_items(kKitchenClass, kStoveType) == 0)
        message_res.post_to_firm(MESSAGE_NO_KITCHEN, id);
    if (count_items(kReceptionDeskClass, 0) == 0) message_res.post_to_firm(MESSAGE_NO_RECEPTION_DESK, id);
    if (receptionists == 0) message_res.post_to_firm(MESSAGE_NO_RECEPTIONIST, id);
    open_state = FIRM_OPEN;
    return true;
}

bool Firm::has_customers() const { return customer_count > 0; }

// True means the firm is now closed, false that it waits in FIRM_LAST_CUSTOMERS, from where
// process_opening_hours tries again each tick.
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

// Orders are taken from the end of the list, and the loop relies on remove_order to shorten it.
// The walkers are detached with false, so those that merely came from this firm stay on the
// street.
void Firm::close() {
    while (customer_orders.count) remove_order(customer_orders.count);
    for (i32 i = 1; i <= perform_groups.count; ++i)
        if (PerformGroup* g = get_perform_group(i)) {
            g->remove_all_performers();
            g->lights_off();
        }
    people_hooks.stop_units_for_closing(*this);
    clear_orders_and_places();
    light_level = light_closed;
    if (game_views.shown_firm() == this) light_refresh = 1;
    detach_walkers(false);
    state_change_time = game_clock.minute;
    open_state = FIRM_CLOSED;
}

void Firm::refresh_lights() {
    // A firm out of view drops its request, as there are no shown floors to relight.
    if (game_views.shown_firm() != this) {
        light_refresh = 0;
        return;
    }
    if (!light_refresh) return;
    for (i32 i = 1; i <= floors.count; ++i)
        if (const Floor* floor = get_floor(i)) game_views.relight_floor(*floor, light_level);
    light_refresh = 0;
    game_views.refresh_city(kRefreshFloorLights);
}

void Firm::detach_walkers(bool also_departed) {
    City* c = get_city();
    if (!c) return;
    // Counting down keeps the entries still to be visited in place when a removal shortens the
    // list.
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
            // A walker only heading here keeps walking. The target is cleared for the whole group
            // of its visitor, so no member goes on aiming at this firm.
            Visitor* members[VisitorGroup::kMaxMembers];
            for (i32 k = v->members(members) - 1; k >= 0; --k) members[k]->target_firm_id = 0;
        }
    }
}

bool Firm::door_centre(D3DVECTOR* out) const {
    const Item* door = item_array.get(lobby_door_id);
    if (!door) return false;
    // The cell range includes both ends, hence the 1: a door on cells 4 to 5 has its middle at (4
    // + 5 + 1) / 2 = 5 cells, the border between the two. The firm's matrix then takes the point
    // into the world.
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
    // Roads, and so nodes, are looked for in this box only. At most kDoorNodeRoads pieces are
    // taken, the size of the array.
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
            // node_ids runs parallel to the points of the lane record, so one index serves both.
            // Points of other types than walker are passed over.
            PathNode* node = lane->points[i].type == ROAD_POINT_WALKER ? graph->get_node(road->node_ids[i]) : nullptr;
            if (!node || node->node_type > kDoorNodeMaxClass) continue;
            const D3DVECTOR at = road->world_point(i);
            // Height is left out here: the box has already limited it, and the nearest node on the
            // ground plane wins.
            const float dx = at.x - centre.x, dy = at.y - centre.y, distance = dx * dx + dy * dy;
            if (!best || distance < best_distance) {
                best = node;
                best_distance = distance;
            }
        }
    }
    // Without a fitting node the door keeps the node it had, and no access is set.
    if (!best) return;
    door_path_node = door_path_node_2 = best->id;
    network->set_access(id, best->id, best->id);
}
