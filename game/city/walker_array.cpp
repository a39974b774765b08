// The walker array and the walker emitters' part in making walkers.
#include "game/city/walker_array.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/math/vector.h"
#include "engine/model/actor.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/view.h"
#include "engine/nav/path_nodes.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_map.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/city/visitor.h"
#include "game/city/walker.h"
#include "game/city/walker_emitter.h"
#include "game/city/game_view_hooks.h"
#include "game/city/world_hooks.h"
#include "game/res/game_play.h"
#include "game/roads/road2.h"
#include "game/roads/road_network.h"

namespace {

constexpr i32 kSpawnNodeGrow = 16;
// A route found within the search's steps holds at most a node a step and
// the goal.
constexpr i32 kRouteRoom = WalkerArray::kRouteSteps + 2;

}  // namespace

bool actor_on_screen(i32 actor_id) {
    const Actor* a = game_views.world_actor(actor_id);
    View* view = game_views.city_camera();
    if (!a || !view || !a->group || a->group->scene != game_views.shown_scene()) return false;
    // The bounding sphere against the camera's frustum: what a frame would
    // draw, whether or not one was drawn since the camera moved.
    float point[4];
    a->get_world_point(point, true);
    Sphere sphere{{point[0], point[1], point[2]}, point[3]};
    return view->test_sphere(&sphere, 0) != 0 && view->sphere_before_far(&sphere);
}

bool emitter_can_spawn(const WalkerEmitter& emitter) {
    City* city = city_array.get_city(emitter.city_id);
    PathNode* node = city ? emitter.path_node() : nullptr;
    if (!node || node->road_ids[0] == 0) return false;
    for (i16 road_id : node->road_ids) {
        const Road2* road = road_id ? city->get_road(road_id) : nullptr;
        if (road && actor_on_screen(i32(road->actor_id))) return false;
    }
    return true;
}

void WalkerArray::load_tuning() {
    speed_min = speed_max = speed_turn = 0;
    GamePlaySection* s = game_play_res.find_section("WALKER");
    if (GamePlayKey* k = game_play_res.find_key(s, "speed")) std::sscanf(k->value, "%f-%f", &speed_min, &speed_max);
    if (GamePlayKey* k = game_play_res.find_key(s, "speedR")) std::sscanf(k->value, "%f", &speed_turn);
    tuning_generation = game_play_res.generation;
}

float WalkerArray::draw_speed() {
    if (tuning_generation != game_play_res.generation) load_tuning();
    return misc.random_float(speed_min, speed_max);
}

i32 WalkerArray::add(i32 city) {
    void* block = spare_walker_count > 0 ? spare_walkers[--spare_walker_count] : MEM_ALLOC(i32(sizeof(Walker)));
    Walker* w = new (block) Walker();
    const i32 id = walkers.add(&w);
    w->walker_id = id;
    w->head.walker_id = id;
    w->city_id = i16(city);
    if (City* c = city_array.get_city(city)) c->append_list_id(City::WALKERS, id);
    return id;
}

void WalkerArray::remove(i32 id) {
    Walker* w = get(id);
    if (!w) return;
    // Its actors go in its release.
    if (City* c = city_array.get_city(w->city_id)) c->remove_list_id(City::WALKERS, id);
    free_walker(id, w);
}

void WalkerArray::free_walker(i32 id, Walker* w) {
    w->deinit();
    // Only a list of the room a leader's first follower gives it is kept: a
    // list of other room (a saved game's may have any) would show that room
    // in the next leader's save.
    const DynArray& list = w->followers;
    if (list.body && list.capacity == Walker::kFollowerGrow && list.grow_step == Walker::kFollowerGrow &&
        spare_follower_count < kMaxSpareLists) {
        w->followers.clear(false);
        w->followers.swap(spare_followers[spare_follower_count++]);
    }
    w->~Walker();
    if (spare_walker_count < kMaxSpares)
        spare_walkers[spare_walker_count++] = w;
    else
        MEM_DEL(w);
    walkers.remove(id);
}

void WalkerArray::deinit() {
    for (i32 id = walkers.count; id >= 1; --id)
        if (Walker* w = get(id)) free_walker(id, w);
    walkers.clear(true);
    while (spare_walker_count > 0) MEM_DEL(spare_walkers[--spare_walker_count]);
    spawn_nodes.release();
    while (spare_follower_count > 0) spare_followers[--spare_follower_count].release();
    while (spare_route_count > 0) delete spare_routes[--spare_route_count];
}

PathRoute* WalkerArray::take_route() {
    return spare_route_count > 0 ? spare_routes[--spare_route_count] : new PathRoute();
}

void WalkerArray::give_route(PathRoute* route) {
    if (!route) return;
    if (spare_route_count == kMaxSpareLists) {
        delete route;
        return;
    }
    route->list.clear(false);
    route->start = nullptr;
    spare_routes[spare_route_count++] = route;
}

void WalkerArray::take_followers(DynArray& list) {
    if (spare_follower_count > 0 && !list.body) list.swap(spare_followers[--spare_follower_count]);
}

void WalkerArray::reserve(i32 people, i32 graph_nodes) {
    if (people <= 0) return;
    i32 out = 0;
    for (i32 id = 1; id <= walkers.count; ++id) out += get(id) ? 1 : 0;
    // Room for the most at once whatever stands now. The city's list of
    // walkers keeps its room as it grows (its room is saved with the game:
    // a reserve made again after a load, for a street whose busiest hour
    // has grown since, would save other bytes); the street's reserve makes
    // its block ready instead.
    if (walkers.capacity < people) walkers.set_capacity(people);
    walkers.reserve_free(walkers.capacity);
    while (out + spare_walker_count < people && spare_walker_count < kMaxSpares)
        spare_walkers[spare_walker_count++] = MEM_ALLOC(i32(sizeof(Walker)));
    const i32 leaders = std::min(people / 2, kMaxSpareLists);
    while (spare_follower_count < leaders) {
        DynArray& list = spare_followers[spare_follower_count++];
        list.init(i32(sizeof(i32)), Walker::kFollowerGrow, 0);
        // The room a first follower gives a list: only lists of that room
        // are kept for the next leaders (free_walker), whose saved lists
        // then hold the same whichever list they took.
        list.set_capacity(Walker::kFollowerGrow);
    }
    // A route's room is not saved (a saved route is its nodes' numbers).
    while (spare_route_count < leaders) spare_routes[spare_route_count++] = new PathRoute();
    for (i32 i = 0; i < spare_route_count; ++i)
        if (spare_routes[i]->list.capacity < kRouteRoom) spare_routes[i]->list.set_capacity(kRouteRoom);
    if (spawn_nodes.elem_size == 0) spawn_nodes.init(i32(sizeof(PathNode*)), kSpawnNodeGrow, 0);
    if (spawn_nodes.capacity < graph_nodes) spawn_nodes.set_capacity(graph_nodes);
}

void WalkerArray::process() {
    if (sys.speed == 0) return;
    // Most walkers are not due on a given tick: the step's own first test is
    // made here, before the call. A walker finished before the pass is met
    // in it; one finished during it (a leader finishing its followers) is
    // noted by note_finished.
    finished_seen = false;
    const u32 now = sys.game_time_ms;
    for (i32 id = walkers.count; id >= 1; --id) {
        Walker* w = get(id);
        if (!w) continue;
        if (w->finished())
            finished_seen = true;
        else if (w->due(now))
            w->process();
    }
    if (!finished_seen) return;
    for (i32 id = walkers.count; id >= 1; --id)
        if (Walker* w = get(id); w && w->finished()) remove(id);
}

i32 WalkerArray::create_for_visitor(PathNode* node, i32 visitor_id) {
    Visitor* v = visitor_array.get(visitor_id);
    City* city = v ? city_array.get_city(v->city_id) : nullptr;
    if (!city || city->get_road_count() == 0) return 0;
    Visitor* members[VisitorGroup::kMaxMembers];
    const i32 count = v->members(members);
    for (i32 k = 0; k < count; ++k)
        if (members[k]->unit_id || members[k]->walker_id) return 0;
    const i32 id = add(v->city_id);
    Walker* leader = get(id);
    v->walker_id = id;
    if (!leader->init(v->group ? WALKER_LEADER : WALKER_SINGLE, visitor_id, node)) {
        remove(id);
        v->walker_id = 0;
        return 0;
    }
    for (i32 k = 0; k < count; ++k) {
        Visitor* m = members[k];
        if (m == v) continue;
        const i32 fid = add(v->city_id);
        get(fid)->init(WALKER_FOLLOWER, i32(m->id), node);
        leader->add_follower(fid);
        m->walker_id = fid;
    }
    if (v->group) {
        leader->compute_formation_centre();
        leader->update_members();
    }
    return id;
}

i32 WalkerArray::spawn_at_emitter(i32 emitter_id, i32 visitor) {
    WalkerEmitter* e = walker_emitter_array.get(emitter_id);
    if (!e || !emitter_can_spawn(*e)) return 0;
    return create_for_visitor(e->path_node(), visitor);
}

i32 WalkerArray::spawn_for_firm(i32 firm_id, i32 visitor_id) {
    Visitor* v = visitor_array.get(visitor_id);
    if (!v) return 0;
    Visitor* members[VisitorGroup::kMaxMembers];
    const i32 count = v->members(members);
    for (i32 k = 0; k < count; ++k) {
        members[k]->will_go = 1;
        if (members[k] != v) members[k]->target_firm_id = v->target_firm_id;
        members[k]->assign_encounter();
    }
    const Occupier* site = occupier_array.get_occupier(firm_id);
    const Firm* firm = occupier_array.get_firm(firm_id);
    City* city = city_array.get_city(v->city_id);
    CityMapSector* sector = nullptr;
    PathNode* goal = firm && city ? firm_door_node(*site, &sector) : nullptr;
    if (!goal || goal->link_count == 0) return 0;
    PathNodes* graph = sector->path_graph;
    D3DVECTOR at;
    world_hooks.door_centre(*firm, &at);
    // Start out of sight within reach of the firm's node; with no hidden
    // node, the reachable node farthest from where the camera looks.
    DynArray& nodes = spawn_nodes;
    if (nodes.elem_size == 0) nodes.init(i32(sizeof(PathNode*)), kSpawnNodeGrow, 0);
    nodes.clear(false);
    collect_nodes(nodes, kFirmStartReach, goal->links[0], true, city->road_network);
    PathNode* start = nullptr;
    if (nodes.count) {
        start = *static_cast<PathNode**>(nodes.get(1 + misc.random(nodes.count)));
    } else {
        collect_nodes(nodes, kFirmStartReach, goal->links[0], false, nullptr);
        const View* view = game_views.city_camera();
        const D3DVECTOR eye = view ? view->camera.target : at;
        float farthest = -1.0f;
        for (i32 i = 1; i <= nodes.count; ++i) {
            PathNode* n = *static_cast<PathNode**>(nodes.get(i));
            const float dx = n->position.x + float(sector->origin_x) - eye.x;
            const float dy = n->position.y + float(sector->origin_y) - eye.y;
            if (dx * dx + dy * dy > farthest) {
                farthest = dx * dx + dy * dy;
                start = n;
            }
        }
    }
    if (!start) return 0;
    PathRoute* route = take_route();
    if (!graph->search_route(start, goal, graph->take_stamp(), route, 0.0f, kRouteSteps)) {
        give_route(route);
        return 0;
    }
    const i32 id = create_for_visitor(start, visitor_id);
    Walker* w = get(id);
    if (!w) {
        give_route(route);
        return 0;
    }
    // The walker follows the route to the firm's door.
    w->route = route;
    w->route_position = 0;
    return id;
}

void WalkerArray::collect_nodes(DynArray& nodes, float distance, PathLink* start, bool hidden_only,
                                RoadNetwork* network) {
    if (!start || distance <= 0) return;
    PathNode* end = start->node_b;
    for (i32 i = 0; end && i < end->link_count; ++i) {
        PathLink* l = end->links[i];
        if (l == start || l->node_a != end || l->node_b == start->node_a) continue;
        bool counts = true;
        if (network) {
            const Road2* road = network->get_road(l->shared_road());
            counts = road && (!hidden_only || !road->drawn);
        }
        if (counts) {
            PathNode* n = l->node_b;
            i32 at = 1;
            while (at <= nodes.count && (*static_cast<PathNode**>(nodes.get(at)))->id < n->id) ++at;
            if (at > nodes.count || (*static_cast<PathNode**>(nodes.get(at)))->id != n->id) nodes.insert_at(at, &n);
        }
        collect_nodes(nodes, distance - l->length, l, hidden_only, network);
    }
}

bool WalkerArray::can_remove(i32 id) {
    Walker* w = get(id);
    if (!w) return false;
    if (actor_on_screen(w->body_actor_id) || actor_on_screen(w->head_actor_id)) return false;
    if (w->walker_role == WALKER_FOLLOWER) return false;
    const Visitor* v = w->visitor();
    // A leader goes only with every member that is out of doors in its
    // formation; one that was lost on the way in goes home with it.
    if (w->walker_role == WALKER_LEADER && v) {
        Visitor* members[VisitorGroup::kMaxMembers];
        const i32 count = v->members(members);
        i32 out_of_doors = 0;
        for (i32 k = 0; k < count; ++k)
            if (members[k] != v && (members[k]->walker_id || members[k]->unit_id)) ++out_of_doors;
        if (w->followers.count < out_of_doors) return false;
    }
    if (w->restaurant_firm_id) return false;
    const Visitor* lead = w->leading_visitor();
    Occupier* target = lead && lead->target_firm_id ? occupier_array.get_occupier(lead->target_firm_id) : nullptr;
    if (const Firm* firm = target ? target->as_firm() : nullptr; firm && world_hooks.accepts_walker(*firm))
        return false;
    return w->update_interval > kRemovableInterval;
}

void WalkerArray::remove_walker(i32 id) {
    Walker* w = get(id);
    if (!w) return;
    Visitor* v = w->visitor();
    if (!v) {
        remove(id);
        return;
    }
    auto send_home_with_walker = [this](Visitor* m) {
        const i32 own_walker = m->walker_id;
        send_home(*m);
        if (own_walker) remove(own_walker);
    };
    Visitor* members[VisitorGroup::kMaxMembers];
    const i32 count = v->members(members);
    for (i32 k = count - 1; k >= 1; --k) send_home_with_walker(members[k]);
    send_home_with_walker(members[0]);
    if (get(id)) remove(id);
}

PathNode* WalkerArray::firm_door_node(const Occupier& site, CityMapSector** sector_out) {
    const Firm* firm = const_cast<Occupier&>(site).as_firm();
    City* city = site.get_city();
    D3DVECTOR at;
    if (!firm || !city || !city->city_map) return nullptr;
    const i32 door_node = world_hooks.door_path_node(*firm);
    if (!door_node || !world_hooks.door_centre(*firm, &at)) return nullptr;
    CityMapSector* sector = nullptr;
    SceneGroup* group = nullptr;
    city->city_map->find_group_at(&sector, &group, at);
    PathNodes* graph = sector ? sector->path_graph : nullptr;
    PathNode* node = graph ? graph->get_node(door_node) : nullptr;
    if (sector_out) *sector_out = node ? sector : nullptr;
    return node;
}
