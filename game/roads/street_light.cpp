/*
 * Decides by the game clock which street lamps burn and shows the result in the world.
 * StreetLightArray::process runs the rule over the lamps, which only records a new state in lit
 * and changed; apply_state later carries it into the city's scene and the model's first material.
 * The array owns its lamps, and a lamp's id is the 1-based index it is looked up by.
 */
#include "game/roads/street_light.h"

#include <new>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/fx/billboard.h"
#include "engine/model/actor.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/game_view_hooks.h"
#include "game/state/game_clock.h"
#include "game/res/street_light_res.h"

void StreetLight::set_placement(const D3DVECTOR& at, float heading_, i16 type) {
    x = at.x;
    y = at.y;
    z = at.z;
    heading = heading_;
    light_type = type;
}

bool StreetLight::lit_at(float minute, float since_evening, bool flickers) {
    if (minute >= kMorning && minute < kEvening) return false;
    if (!flickers || since_evening >= kFlickerDark) return true;
    if (since_evening >= kFlickerEnd) return false;
    return misc.round(double(since_evening) / double(kFlickerStep)) % 2 != 0;
}

void street_light_update(StreetLight* light) {
    if (!light) return;
    // A type outside the table gives no record, and such a lamp switches without flicker.
    const StreetLightType* type = light->light_type >= 1 && light->light_type <= street_light_res.count
                                      ? street_light_res.get(light->light_type)
                                      : nullptr;
    const bool flickers = type && type->flicker;
    const bool on = StreetLight::lit_at(game_clock.minute, game_clock.minutes_since(StreetLight::kEvening), flickers);
    // Flagged only on a real switch; if the lamp flips twice before it is drawn, apply_state shows
    // just the latest state.
    if (on != (light->lit != 0)) {
        light->lit = on ? 1 : 0;
        light->changed = 1;
    }
}

void StreetLight::apply_state(View* view) {
    (void)view;  // the scene turns the glow to the camera as it draws it
    if (!changed) return;
    // The glow billboard is drawn while its city's scene lists it.
    City* city = glow_billboard ? city_array.get_city(city_id) : nullptr;
    if (Scene* scene = city ? city->get_scene() : nullptr) {
        if (lit)
            scene->add_billboard(glow_billboard);
        else
            scene->remove_billboard(glow_billboard);
    }
    Actor* model = game_views.world_actor(model_actor_id);
    Plane* mesh = model ? model->mesh : nullptr;
    if (mesh && mesh->material_count > 0) {
        mesh->materials[0].stage_mode = lit ? kLitStageMode : kDarkStageMode;
        mesh->invalidate(Plane::CHANGE_MATERIALS);
    }
    changed = 0;
}

void StreetLight::drop_glow() {
    if (!glow_billboard) return;
    City* city = city_array.get_city(city_id);
    // Unlisted before it is freed, or the scene would keep a pointer to a deleted billboard.
    if (Scene* scene = city ? city->get_scene() : nullptr) scene->remove_billboard(glow_billboard);
    glow_billboard->release(false);
    delete glow_billboard;
    glow_billboard = nullptr;
    // A lamp that burns shows its glow again once it has a new one.
    changed = 1;
}

StreetLight* StreetLightArray::get(i32 id) const {
    if (id < 1 || id > lights.count) return nullptr;
    return *static_cast<StreetLight**>(lights.get(id));
}

i32 StreetLightArray::add(i16 city) {
    // Built in MEM_ALLOC memory, so remove must call the destructor itself and then MEM_DEL.
    auto* light = new (MEM_ALLOC(i32(sizeof(StreetLight)))) StreetLight();
    const i32 id = lights.add(&light);
    light->id = id;
    light->city_id = city;
    if (City* c = city_array.get_city(city)) c->append_list_id(City::STREET_LIGHTS, id);
    return id;
}

void StreetLightArray::remove(i32 id) {
    StreetLight* light = get(id);
    if (!light) return;
    if (Actor* a = game_views.world_actor(light->model_actor_id)) game_views.delete_actor(a);
    if (Actor* a = game_views.world_actor(light->glow_actor_id)) game_views.delete_actor(a);
    // Needs city_id and the glow pointer, so it runs while the lamp still exists.
    light->drop_glow();
    City* city = city_array.get_city(light->city_id);
    if (city) city->remove_list_id(City::STREET_LIGHTS, id);
    light->deinit();
    light->~StreetLight();
    MEM_DEL(light);
    lights.remove(id);
}

void StreetLightArray::clear() {
    // Counts down so that ids still to visit stay valid even if a removal shortens the list.
    for (i32 id = lights.count; id >= 1; --id) remove(id);
    lights.clear(true);
}

void StreetLightArray::process() {
    for (i32 id = lights.count; id >= 1; --id) street_light_update(get(id));
}
