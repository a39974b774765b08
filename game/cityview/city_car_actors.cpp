// The actors of the city's cars: a car's body is made from its model the
// first time the city view passes it, then follows the car (beyond twenty
// cars spread over frames), joins the moving group of where it is, and
// tilts with the ground whenever it is drawn (a car standing on one
// triangle of ground with one heading keeps its plane, tilt and turn).
#include <cstring>

#include "engine/app/sys.h"
#include "engine/math/vector.h"
#include "engine/model/actor.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/cityview/city_actor_rules.h"
#include "game/cityview/city_view.h"
#include "game/roads/car2.h"
#include "game/roads/car_array.h"
#include "game/roads/car_res.h"
#include "platform/d3dx9math.h"

namespace {

// A car's model has its length along y: its actor turns a quarter more
// than the car's heading.
constexpr float kModelQuarterTurn = 1.5707964f;

}  // namespace

Actor* CityView::create_car_actor(ActorDef* model, Car2* car, i32 part) {
    if (part != 0 || !model || !car) return nullptr;
    Actor* actor = add_actor(model, OWNER_CAR, car);
    actor->shadow_level = i8(kActorShadowLevel);
    actor->shadow_style = u8(kActorShadowLevel);
    car->actor_id = actor->list_index;
    return actor;
}

void CityView::update_cars(City* city) {
    if (!actors) return;
    const i32 n = city->list_count(City::CARS);
    for (i32 k = n; k >= 1; --k) {
        Car2* car = car_array.get(city->list_id(City::CARS, k));
        if (!car) continue;
        Actor* actor = world_actor(car->actor_id);
        if (!actor) {
            CarModel* model = car_res.get(car->model);
            ActorDef* def = model ? model->get_def() : nullptr;
            if (!def) continue;
            actor = create_car_actor(def, car, 0);
        } else if (!moving_actor_due(k, n, u32(sys.frames_drawn), false)) {
            continue;
        }
        put_in_group(actor,
                     place_moving_actor(city, actor, D3DVECTOR{car->position.x, car->position.y, car->position.z},
                                        car->angle_x + kModelQuarterTurn));
    }
}

void CityView::tilt_car_actor(Car2* car) {
    Actor* actor = car ? world_actor(car->actor_id) : nullptr;
    City* city = actor ? car->get_city() : nullptr;
    if (!city) return;
    const float heading = car->angle_x + kModelQuarterTurn;
    CarTilt& kept = car_tilts[u32(actor->list_index) % u32(kMovingPlacements)];
    // The plane is worked out from the triangle's corners alone and the tilt
    // from the plane and the heading alone, so inputs equal bit for bit to
    // the kept ones give the kept results; a record is filled once its
    // actor is set.
    const City::GroundTriangle ground = city->ground_triangle(car->position.x, car->position.y);
    const bool same_ground = kept.actor && std::memcmp(kept.ground, ground.corners, sizeof kept.ground) == 0;
    if (!same_ground) {
        std::memcpy(kept.ground, ground.corners, sizeof kept.ground);
        plane_from_points(&kept.plane, &ground.corners[0], &ground.corners[1], &ground.corners[2]);
    }
    const bool same_tilt = same_ground && std::memcmp(&kept.heading, &heading, sizeof heading) == 0;
    float first = kept.pitch, second = kept.roll;
    if (!same_tilt) ground_tilt(kept.plane, heading, &first, &second);
    // Setting the angles this call last set, on an actor that still holds
    // them and the rotation they wrote, writes nothing new: the actor is
    // left as it stands (its node not marked moved).
    const D3DMATRIX& local = actor->get_node()->local;
    if (same_tilt && kept.actor == actor && std::memcmp(&actor->heading, &kept.heading, sizeof heading) == 0 &&
        std::memcmp(&actor->pitch, &kept.pitch, sizeof first) == 0 &&
        std::memcmp(&actor->roll, &kept.roll, sizeof second) == 0 &&
        std::memcmp(local.m[0], kept.rotation[0], sizeof kept.rotation[0]) == 0 &&
        std::memcmp(local.m[1], kept.rotation[1], sizeof kept.rotation[1]) == 0 &&
        std::memcmp(local.m[2], kept.rotation[2], sizeof kept.rotation[2]) == 0)
        return;
    actor->set_angles(heading, first, second);
    kept.actor = actor;
    kept.heading = heading;
    kept.pitch = first;
    kept.roll = second;
    for (i32 r = 0; r < 3; ++r) std::memcpy(kept.rotation[r], local.m[r], sizeof kept.rotation[r]);
}
