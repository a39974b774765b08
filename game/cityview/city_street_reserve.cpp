// What the street takes, made over the first frames a city is shown: every
// pedestrian animation set, body and head and every car model is loaded, and as many kept
// actors of each room (skinned bodies; static heads; static cars) as the
// city's busiest street can show at once are made and grown, each, to hold
// the storage of every one of those looks of its room; the walkers'
// blocks, slots and follower lists, the groups' blocks and the cars' blocks
// and curves are kept ahead for as many people and cars. Without them the
// street built a body and a head, a walker and a group at each new high of
// people out at once, a car at each new high of cars, and loaded a car
// model the first time a car of it drove by, for hours of game time after
// the street first filled (a hitch as the camera turned); with them a person
// or car stepping out rebuilds a kept actor in storage it already has.
#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/app/world_object.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/nav/path_nodes.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "game/city/city.h"
#include "game/city/visitor.h"
#include "game/city/walker_array.h"
#include "game/cityview/city_view.h"
#include "game/res/animation_res.h"
#include "game/res/model_res.h"
#include "game/res/unit_appearance.h"
#include "game/roads/car_array.h"
#include "game/roads/car_res.h"
#include "game/roads/road2.h"
#include "game/roads/road_network.h"

namespace {

// The reserve leaves the rest of the kept pool to the restaurants' guests,
// staff and dishes.
constexpr i32 kMaxReserved = ActorList::kMaxSpares / 2;

bool is_visitor_class(i16 model_class) {
    for (const i16 c : kVisitorModelClasses)
        if (c == model_class) return true;
    return false;
}

// What a look's copy holds: its vertices and triangles.
i64 size_of(const ActorDef* def) {
    const Plane* mesh = def->model->mesh->source ? def->model->mesh->source : def->model->mesh;
    return i64(mesh->vertex_count) + mesh->triangle_count;
}

}  // namespace

u8 CityView::street_kind(const ActorDef* def) {
    const u8 kind = u8(def->model->kind);
    return u8((kind < kStreetKinds ? kind : u8(Actor::KIND_STATIC)) + (def->kept_apart ? kStreetKinds : 0));
}

void CityView::street_peak(City* city, i32* people, i32* cars) {
    *people = *cars = 0;
    // Cars come with the camera's distance: as many as the farthest it may
    // stand asks for (the title's tour stands farther than it starts).
    CameraParams camera{};
    if (view) view->get_camera(&camera);
    const float distance = std::max(camera.distance, city_camera_max_distance());
    for (i32 h = 0; h < VisitorTuning::kHours; ++h) {
        *people = std::max(*people, visitor_array.street_target(city->id, h));
        *cars = std::max(*cars, car_array.target_at(h, distance));
    }
    // A group sets out whole while the street is below its target, so the
    // street may pass it by all but one of the largest group's members.
    if (*people > 0) *people += VisitorGroup::kMaxMembers - 1;
}

// The street's preparation goes one step a frame: the records' room first,
// then each pedestrian animation set, body, head and car look is loaded in a
// frame of its own, then each look's round of kept actors; a walker or car
// out before its look was reached loads it itself. Done in one frame, all of
// it held the city's first frame back by some half of the program's start.
void CityView::reserve_street(City* city) {
    if (!actors) return;
    if (street_reserved_city != city) {
        street_reserved_city = city;
        street_step = 0;
        street_looks.clear();
    }
    if (street_step == kStreetPrepared) return;
    if (street_step == 0) {
        i32 people = 0, cars = 0;
        street_peak(city, &people, &cars);
        const PathNodes* graph = city->road_network ? city->road_network->graph : nullptr;
        walker_array.reserve(people, graph ? graph->node_count() : 0);
        city->lists[City::WALKERS].reserve_block(people);
        car_array.reserve(cars);
        // No piece holds more walkers or cars than the street.
        if (RoadNetwork* net = city->road_network)
            for (i32 n = 1; n <= net->road_count; ++n) {
                net->get_road(n)->walkers.reserve(people);
                net->get_road(n)->cars.reserve(cars);
            }
        visitor_array.reserve_groups(people / 2);
        street_people = people;
        street_cars = cars;
        street_step = people + cars > 0 ? 1 : kStreetPrepared;
        return;
    }
    // Loading: one look that still had to be read per frame.
    i32 job = street_step - 1;
    const i32 sets = i32(std::size(kVisitorModelClasses));
    const i32 loads = sets + model_res.body_count + model_res.head_count + car_res.count;
    for (; job < loads; ++job) {
        if (job < sets) {
            const ModelClass* c = model_res.model_class(kVisitorModelClasses[job]);
            if (const AnimationInfo* set = c && c->anim_record ? animation_res.get(c->anim_record) : nullptr;
                set && !set->set) {
                animation_res(c->anim_record);
                break;
            }
        } else if (job < sets + model_res.body_count) {
            ModelBody* b = model_res.body(job - sets + 1);
            if (b && !b->use.definition && is_visitor_class(b->model_class)) {
                b->get_actor_def();
                break;
            }
        } else if (job < sets + model_res.body_count + model_res.head_count) {
            ModelHead* h = model_res.head(job - sets - model_res.body_count + 1);
            if (h && !h->use.definition && is_visitor_class(h->model_class)) {
                h->get_actor_def();
                break;
            }
        } else if (CarModel* m = car_res.get(job - sets - model_res.body_count - model_res.head_count + 1);
                   m && !m->def) {
            m->get_def();
            break;
        }
    }
    if (job < loads) {
        street_step = job + 2;
        return;
    }
    if (street_step <= loads + 1) {
        street_step = loads + 2;
        street_looks.clear();
        // Which rooms the bodies, the heads and the cars are kept in: each
        // room's kept actors are as many as the street shows of its looks.
        enum { BODIES, HEADS, CARS, kCategories };
        bool shows[kCategories][kStreetRooms] = {};
        auto look = [&](ActorDef* def, i32 category) {
            if (!def || !def->model || !def->model->mesh) return;
            // A head is a fifth of a car: kept in a room of its own, not
            // made up to the cars' storage.
            def->kept_apart = category == HEADS ? 1 : 0;
            street_looks.push_back(def);
            shows[category][street_kind(def)] = true;
        };
        for (i32 n = 1; n <= model_res.body_count; ++n)
            if (ModelBody* b = model_res.body(n); b && is_visitor_class(b->model_class))
                look(b->get_actor_def(), BODIES);
        for (i32 n = 1; n <= model_res.head_count; ++n)
            if (ModelHead* h = model_res.head(n); h && is_visitor_class(h->model_class))
                look(h->get_actor_def(), HEADS);
        for (i32 n = 1; n <= car_res.count; ++n)
            if (CarModel* m = car_res.get(n)) look(m->get_def(), CARS);
        const i32 counts[kCategories] = {street_people, street_people, street_cars};
        i32 left = kMaxReserved;
        for (i32 k = 0; k < kStreetRooms; ++k) {
            i32 wanted = 0;
            for (i32 c = 0; c < kCategories; ++c) wanted += shows[c][k] ? counts[c] : 0;
            street_wanted[k] = std::min(wanted, left);
            left -= street_wanted[k];
        }
        // Each look is made `wanted` times over the kept actors and kept
        // again, so that every one of them ends grown to the largest of each
        // array; the largest looks first, so that most of the others fit
        // already and are passed over.
        std::stable_sort(street_looks.begin(), street_looks.end(),
                         [](const ActorDef* a, const ActorDef* b) { return size_of(a) > size_of(b); });
        // Every look's room is known to the list first: the kept actors are
        // made up to all of it in the first round, and the later looks find
        // it held.
        for (const ActorDef* def : street_looks) actors->take_in_look(def);
    }
    // One round of a look that the kept actors of its room do not hold yet
    // per frame: the room's missing kept actors are built as the look, and
    // then, when some still do not hold it, as many of the look are taken
    // (the room's kept actors first, being the best fits) and kept again.
    for (i32 r = street_step - loads - 2; r < i32(street_looks.size()); ++r) {
        ActorDef* def = street_looks[size_t(r)];
        const u8 kind = street_kind(def);
        const i32 wanted = street_wanted[kind];
        const i32 missing = wanted - actors->spares_in_room_of(def);
        if (missing <= 0 && actors->spares_holding(def) >= wanted) continue;
        Actor* made[kMaxReserved];
        for (i32 i = 0; i < missing; ++i) made[i] = add_actor(def, OWNER_NONE, nullptr, true);
        for (i32 i = 0; i < missing; ++i) keep_actor(made[i]);
        if (actors->spares_holding(def) < wanted) {
            for (i32 i = 0; i < wanted; ++i) made[i] = add_actor(def, OWNER_NONE, nullptr);
            for (i32 i = 0; i < wanted; ++i) keep_actor(made[i]);
        }
        street_step = loads + 2 + r + 1;
        return;
    }
    street_looks.clear();
    street_looks.shrink_to_fit();
    street_step = kStreetPrepared;
    // The device buffers of every vertex kind wait too, not only those of
    // the look each kept actor was last.
    actors->stock_spares();
    // So are those the view holds now of what comes and goes: this city's
    // first frames built its people, guests and dishes before this, and each
    // would grow when first taken back, hours later.
    for (i32 k = 1; k <= actors->count(); ++k)
        if (const Actor* actor = actors->get(k);
            actor && actor->owner && comes_and_goes(actor->owner->kind, actor->owner))
            actors->stock_held(k);
    // One group's actors drawn at once: as many as the list holds at most.
    i32 wanted = 0;
    for (const i32 n : street_wanted) wanted += n;
    // Each kind's rounds spanned only its own count of positions; the
    // street holds all of them at once.
    actors->reserve_positions(wanted);
    if (Scene* scene = current_scene()) scene->reserve_actor_sort(actors->count() + wanted);
}
