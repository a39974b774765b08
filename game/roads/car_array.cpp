/*
 * Keeps the number of cars in the shown city near a target set by the hour and the camera
 * distance. Each tick marks surplus cars as leaving or queues missing ones in pending, tries to
 * spawn the queue, lets the cars drive and then removes leaving cars that are not drawn. New and
 * relocated cars share one path: pick_start finds a node, place_car puts the car there and
 * keep_if_startable removes it again if it has no room. Blocks and curves of removed cars are kept
 * as spares for later ones. The tuning has to be loaded through init before the first tick.
 */
#include "game/roads/car_array.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/model/actor.h"
#include "engine/nav/path_nodes.h"
#include "engine/scene/view.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_map.h"
#include "game/city/game_view_hooks.h"
#include "game/state/game_clock.h"
#include "game/res/game_play.h"
#include "game/roads/car2.h"
#include "game/roads/car_curve.h"
#include "game/roads/car_res.h"
#include "game/roads/road2.h"
#include "game/res/road_lane_res.h"
#include "game/roads/road_network.h"

namespace {

constexpr const char* kSection = "CAR";
constexpr i32 kMinutesPerHour = 60;
constexpr float kPercent = 100.0f;

float key_float(const char* key) { return float(std::atof(game_play_text_or_fatal(kSection, key))); }
i32 key_int(const char* key) { return std::atoi(game_play_text_or_fatal(kSection, key)); }

}  // namespace

// ---- tuning --------------------------------------------------------------------

void CarTuning::load() {
    for (i32 h = 0; h < kHours; ++h) {
        char key[16];
        // The doubled percent sign prints as one, so hour 7 reads the key %max0700; a value of 50
        // there is stored as 0.5.
        std::snprintf(key, sizeof key, "%%max%02d00", h);
        hourly_share[h] = key_float(key) / kPercent;
    }
    remove_interval = key_int("pDelTime");
    add_interval = key_int("pAddTime");
    min_gap = key_float("minCDist");
    unseen_limit = key_float("minRWait");
    wait_limit = key_float("maxCWait");
    standing_speed = key_float("maxCWaiS");
    width = key_float("maxWidth");
    length = key_float("maxLenth");
    start_speed = key_float("startSpd");
    max_speed = key_float("maxSpd");
    max_accel = key_float("maxAccel");
    max_decel = key_float("maxDecel");
    max_cent_accel = key_float("maxCentA");
}

// ---- the array -------------------------------------------------------------------

CarArray::CarArray() { cars.init(i32(sizeof(Car2*)), kGrowStep, 0, 0); }

void CarArray::init() { tuning.load(); }

void CarArray::clear() {
    for (i32 id = cars.count; id >= 1; --id) {
        Car2* car = get(id);
        if (!car) continue;
        // The car itself is asked for its city, so it must leave the city's list before it is
        // deleted.
        if (City* city = car->get_city()) city->remove_list_id(City::CARS, id);
        car->deinit();
        mem_delete(car);
        cars.remove(id);
    }
    cars.clear(true);
    while (spare_car_count > 0) {
        --spare_car_count;
        // A spare block holds no constructed car and is freed as plain memory, while a spare curve
        // is a live object and needs mem_delete.
        MEM_DEL(spare_cars[spare_car_count]);
        if (spare_curves[spare_car_count]) mem_delete(spare_curves[spare_car_count]);
        spare_curves[spare_car_count] = nullptr;
    }
    // With last_addition back at 0, the next shortage is queued in full instead of one car per
    // interval.
    last_removal = last_addition = 0;
    pending = 0;
    if (link_counts) MEM_DEL(link_counts);
    link_counts = nullptr;
    link_room = 0;
    counting_links = false;
}

bool CarArray::link_room_for(i32 id) {
    if (id < 0 || id >= kMaxLinkRoom) return false;
    if (id < link_room) return true;
    // At least doubles the table, up to its bound: with room for 100, id 100 makes it 200. The new
    // entries are zeroed below because counting may already be running when the table grows.
    const i32 room = std::min(kMaxLinkRoom, std::max(id + 1, 2 * link_room));
    const i32 bytes = room * i32(sizeof(i32));
    link_counts = static_cast<i32*>(link_counts ? MEM_RESIZE(link_counts, bytes) : MEM_ALLOC(bytes));
    std::fill(link_counts + link_room, link_counts + room, 0);
    link_room = room;
    return true;
}

void CarArray::count_car(Car2& car) {
    // The stamp is set even if the link id has no entry in the table; move_counted_link then skips
    // the decrement and still counts the car on its next link.
    car.link_stamp = link_stamp;
    if (link_room_for(car.links[1])) ++link_counts[car.links[1]];
}

void CarArray::start_counting_links() {
    // A new stamp makes every earlier one stale without visiting the cars; 0 is skipped when the
    // counter wraps. Cars of all cities are counted, which can only raise a count and cost a
    // needless walk, not hide a car.
    if (++link_stamp == 0) ++link_stamp;
    if (link_room > 0) std::fill(link_counts, link_counts + link_room, 0);
    counting_links = true;
    for (i32 id = 1; id <= cars.count; ++id)
        if (Car2* car = get(id)) count_car(*car);
}

bool CarArray::counts(const Car2& car) const { return counting_links && car.link_stamp == link_stamp; }

void CarArray::move_counted_link(const Car2& car, i32 from, i32 to) {
    // A car not counted in this round must not take one from an entry it never added to.
    if (!counts(car) || from == to) return;
    // A counted car's id lies in the table unless it is one the table never holds.
    if (from >= 0 && from < link_room) --link_counts[from];
    if (link_room_for(to)) ++link_counts[to];
}

i32 CarArray::target_at(i32 hour, float camera_distance) const {
    const i32 h = std::clamp(hour, 0, CarTuning::kHours - 1);
    // A share of 0.5 at distance 1050 gives 5.25, rounded down to 5 cars.
    const double cars = std::floor(double(tuning.hourly_share[h]) * kSharePerUnit * double(camera_distance));
    // A share or distance out of all reason asks for no more cars than ids.
    return cars > 0 ? i32(std::min(cars, double(kMaxCars))) : 0;
}

void CarArray::process() {
    City* city = game_views.shown_city();
    if (!city || !city->road_network) return;
    RoadNetwork& net = *city->road_network;
    const u32 now = sys.last_tick_time;
    CameraParams camera{};
    if (View* view = game_views.city_camera()) view->get_camera(&camera);
    net.update_spawn_candidates(camera.target);
    // While the game stands its traffic stands too: no car comes, leaves or
    // gives up, and no random number is drawn, or a stopped game would
    // change its world (and what it saves) by how long it stood.
    if (sys.speed == 0) return;
    const i32 n = city->list_count(City::CARS);
    const i32 target = target_at(i32(game_clock.minute) / kMinutesPerHour, camera.distance);

    // The unsigned difference stays right when the tick clock wraps. Leaving cars still on the
    // city's list are part of n, so they hold back additions until they are gone.
    if (n - target > 0 && i32(now - last_removal) > tuning.remove_interval) removal_round(city, n - target, now);

    // Queued cars count as present: with a target of 10, 7 cars and 2 pending, one more is needed.
    const i32 need = target - (n + pending);
    if (need > 0) {
        // The first time cars are wanted they are all queued at once.
        if (last_addition == 0) {
            pending += need;
            last_addition = now;
        } else if (i32(now - last_addition) > tuning.add_interval) {
            ++pending;
            last_addition = now;
        }
    }
    // The number of tries is fixed first because pending falls inside the loop. A failed spawn
    // stays queued for a later tick.
    const i32 tries = pending;
    for (i32 i = 0; i < tries; ++i)
        if (spawn(city)) --pending;

    start_counting_links();
    // move_car can remove the current car from this list; counting down keeps k within what is
    // left.
    for (i32 k = city->list_count(City::CARS); k >= 1; --k) {
        const i32 id = city->list_id(City::CARS, k);
        Car2* car = get(id);
        if (!car) continue;
        if (sys.speed != 0) car->process();
        // Only while some road is in view can a car count as left unseen.
        if (net.visible_road_count == 0) continue;
        if (!car->drawn && float(now - car->drawn_time) > tuning.unseen_limit) car->gave_up = 1;
        // A drawn car that gave up waits until it is out of view. If no start is found, gave_up
        // stays set and the move is tried again on a later tick.
        if (car->gave_up && !car->drawn) move_car(city, id);
    }
    stop_counting_links();
    for (i32 k = city->list_count(City::CARS); k >= 1; --k) {
        const i32 id = city->list_id(City::CARS, k);
        const Car2* car = get(id);
        if (car && car->leaving && !car->drawn) remove_car(id);
    }
}

// Marks the surplus cars least recently drawn (on equal times the earlier
// list entry first); cars already leaving count toward the surplus.
void CarArray::removal_round(City* city, i32 surplus, u32 now) {
    const i32 n = city->list_count(City::CARS);
    for (i32 k = n; k >= 1; --k) {
        const Car2* car = get(city->list_id(City::CARS, k));
        // With 12 cars, a target of 9 and one already leaving, the surplus of 3 drops to 2 new
        // marks.
        if (car && car->leaving) --surplus;
    }
    for (; surplus > 0; --surplus) {
        Car2* oldest = nullptr;
        for (i32 k = 1; k <= n; ++k) {
            Car2* car = get(city->list_id(City::CARS, k));
            if (car && !car->leaving && (!oldest || car->drawn_time < oldest->drawn_time)) oldest = car;
        }
        if (!oldest) break;
        oldest->leaving = 1;
    }
    // The interval starts over even if this round marked no car.
    last_removal = now;
}

i32 CarArray::add_car(float x, float y, float z, i32 model, Road2* piece) {
    Car2* car = nullptr;
    if (spare_car_count > 0) {
        --spare_car_count;
        // Builds the car in a kept block and hands it the curve stored with that block, so the
        // array no longer owns either.
        car = new (spare_cars[spare_car_count]) Car2();
        car->adopt_curve(spare_curves[spare_car_count]);
        spare_curves[spare_car_count] = nullptr;
    } else {
        car = mem_new<Car2>();
    }
    // The slot gives the id, so it comes before the city's list and the road piece, which store
    // that id. The piece must not be null: it decides the car's city.
    const i32 id = cars.add(&car);
    car->car_id = id;
    if (counting_links) count_car(*car);
    if (City* city = city_array.get_city(i16(piece->city_id))) city->append_list_id(City::CARS, id);
    car->setup(piece, x, y, z, model, i32(piece->city_id));
    piece->add_car(id);
    return id;
}

void CarArray::reserve(i32 wanted) {
    if (wanted <= 0) return;
    i32 out = 0;
    for (i32 id = 1; id <= cars.count; ++id) out += get(id) ? 1 : 0;
    // Room for the most at once whatever stands now; the city's list of
    // cars grows as it does, its room being saved (see WalkerArray::reserve).
    if (cars.capacity < wanted) cars.set_capacity(wanted);
    cars.reserve_free(cars.capacity);
    // Cars already out need no spare: with 100 wanted, 50 out and 10 spare, 40 more are made. The
    // spare arrays' size ends the loop early for larger requests.
    while (out + spare_car_count < wanted && spare_car_count < kMaxSpareCars) {
        spare_curves[spare_car_count] = mem_new<CarCurve>();
        spare_cars[spare_car_count++] = MEM_ALLOC(i32(sizeof(Car2)));
    }
}

void CarArray::remove_car(i32 id) {
    Car2* car = get(id);
    if (!car) return;
    for (Car2::CarSignal& signal : car->signals)
        if (Actor* actor = game_views.world_actor(signal.actor_id)) game_views.delete_actor(actor);
    if (Actor* actor = game_views.world_actor(car->actor_id)) game_views.delete_actor(actor);
    if (City* city = car->get_city()) city->remove_list_id(City::CARS, id);
    if (spare_car_count < kMaxSpareCars) {
        // The curve is taken out while the car still exists. The destructor is then run by hand,
        // leaving a raw block that add_car can build in again.
        CarCurve* kept_curve = car->release_curve();
        car->deinit();
        car->~Car2();
        spare_curves[spare_car_count] = kept_curve;
        spare_cars[spare_car_count++] = car;
    } else {
        car->deinit();
        mem_delete(car);
    }
    cars.remove(id);
}

bool CarArray::pick_start(City* city, Road2** piece, PathNode** node) {
    const RoadNetwork* net = city ? city->road_network : nullptr;
    if (!net || net->road_count == 0 || net->spawn_road_count == 0) return false;
    // Each weight is a stretch of the total: with weights 1, 3 and 2 and r at 3.5, the first
    // leaves 2.5 and the second -0.5, so the second road is chosen. If rounding leaves r above 0
    // after the last, this try fails.
    float r = misc.random_float(0, net->spawn_weight_total);
    Road2* chosen = nullptr;
    for (i32 i = 0; i < net->spawn_road_count; ++i) {
        r -= net->spawn_weights[i];
        if (r <= 0) {
            chosen = net->spawn_roads[i];
            break;
        }
    }
    if (!chosen) return false;
    CityMapSector* sector =
        city->city_map
            ? city->city_map->find_sector_at(D3DVECTOR{chosen->position.x, chosen->position.y, chosen->position.z})
            : nullptr;
    PathNodes* graph = sector ? sector->path_graph : nullptr;
    const RoadLaneRecord* lane = chosen->lane_record();
    if (!graph || !lane || lane->set_count > 1 || !chosen->node_ids) return false;
    // Both walks below use this one test, so the count and the pick agree on which points qualify.
    auto car_node = [&](i32 i) {
        PathNode* n = graph->get_node(chosen->node_ids[i]);
        return n && n->spawn() == kSpawnCar ? n : nullptr;
    };
    i32 count = 0;
    for (i32 i = 0; i < lane->point_count; ++i) count += car_node(i) ? 1 : 0;
    if (count == 0) return false;
    i32 pick = misc.random(count);
    for (i32 i = 0; i < lane->point_count; ++i) {
        PathNode* n = car_node(i);
        // Passes over pick qualifying points and takes the next: a pick of 1 gives the second one.
        if (!n || pick-- > 0) continue;
        *piece = chosen;
        *node = n;
        return true;
    }
    return false;
}

void CarArray::place_car(i32 id, Road2* piece, PathNode* node) {
    Car2* car = get(id);
    if (!car || !node) return;
    // A car read without a piece (its road gone from the city) takes this one.
    if (!car->road && piece) {
        car->road = piece;
        piece->add_car(id);
    }
    car->shift();
    // The old route has to go before the start node is entered and the next paths are searched
    // from it, since a relocated car still carries one.
    car->clear_route();
    car->set_node(1, node->id);
    car->process_find_next_paths();
    // The car faces along the node's first link, from node_a to node_b, height ignored. Without a
    // complete link it keeps its heading.
    if (node->link_count > 0 && node->links[0] && node->links[0]->node_a && node->links[0]->node_b) {
        const D3DVECTOR& a = node->links[0]->node_a->position;
        const D3DVECTOR& b = node->links[0]->node_b->position;
        TurnAngle heading;
        heading.set_atan2(b.x - a.x, b.y - a.y);
        car->set_angle_x(heading.get_radians());
    }
    const D3DVECTOR at = car->node_world(*node);
    car->set_position(at.x, at.y, at.z);
}

i32 CarArray::keep_if_startable(i32 id, u32 now) {
    Car2* car = get(id);
    if (!car) return 0;
    // can_start looks from the car's current link, so the car must be placed first; one without a
    // link fails too.
    if (!car->can_start()) {
        remove_car(id);
        return 0;
    }
    car->gave_up = 0;
    // Counts as drawn now, which gives the car a full unseen_limit before it can be moved again.
    car->drawn_time = now;
    return id;
}

i32 CarArray::spawn(City* city) {
    Road2* piece = nullptr;
    PathNode* node = nullptr;
    // An empty model table makes no car: there is no model to draw from.
    if (car_res.count <= 0 || !pick_start(city, &piece, &node)) return 0;
    const i32 model = misc.random_range(1, car_res.count);
    // The piece's own position serves just for the setup; place_car then moves the car to the
    // node.
    const i32 id = add_car(piece->position.x, piece->position.y, piece->position.z, model, piece);
    place_car(id, piece, node);
    return keep_if_startable(id, sys.last_tick_time);
}

void CarArray::move_car(City* city, i32 id) {
    Road2* piece = nullptr;
    PathNode* node = nullptr;
    if (!pick_start(city, &piece, &node)) return;
    place_car(id, piece, node);
    // A car without room at its new start is removed for good, and the next ticks make up the
    // shortage through the queue.
    keep_if_startable(id, sys.last_tick_time);
}
