// The actors of the city's cars: a car's body is made from its model the
// first time the city view passes it, then follows the car (beyond twenty
// cars spread over frames), joins the moving group of where it is, and
// tilts with the ground whenever it is drawn.
#include "engine/app/sys.h"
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
    D3DXPLANE plane;
    city->get_ground_plane(&plane, car->position.x, car->position.y);
    float first = 0, second = 0;
    ground_tilt(plane, heading, &first, &second);
    actor->set_angles(heading, first, second);
}
