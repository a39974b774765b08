/*
 * Loads the traffic light models and keeps the placed lights, showing a light's state as lamp
 * colours. traffic_light_update stores a state and, when the light has an actor,
 * traffic_light_paint copies a colour table row into that actor's mesh. City and road are held as
 * numbers and looked up at each use, so either may turn out missing. The array owns the lights it
 * allocates.
 */
#include "game/roads/traffic_light.h"

#include <new>

#include "engine/app/config.h"
#include "engine/base/mem.h"
#include "engine/device/texture_manager.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/plane.h"
#include "engine/scene/view.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/game_view_hooks.h"
#include "game/res/item_model.h"
#include "game/roads/road_network.h"

namespace {

constexpr ColorBGRA kOff{0, 0, 0, 0};
constexpr ColorBGRA kRed{0, 0, 255, 0};
constexpr ColorBGRA kAmber{0, 255, 255, 0};
constexpr ColorBGRA kGreen{0, 255, 0, 0};

// Beyond this camera distance lights cast no shadow at the middle detail levels.
constexpr float kShadowCameraReach = 2500.0f;

constexpr i32 kCarLamps = 5, kWalkerLamps = 2, kStates = 3;
// Lamps 1..5 of a car light and 1..2 of a pedestrian light per state.
const ColorBGRA kCarTable[kStates][kCarLamps] = {
    {kGreen, kOff, kOff, kOff, kRed},
    {kOff, kRed, kOff, kAmber, kOff},
    {kOff, kRed, kGreen, kOff, kOff},
};
// Pedestrians have no amber: states 1 and 2 share the same colours, which lets traffic_light_paint
// index by state for both types.
const ColorBGRA kWalkerTable[kStates][kWalkerLamps] = {
    {kOff, kRed},
    {kGreen, kOff},
    {kGreen, kOff},
};

void read_model(void* record, const char* src, i32 n) {
    TrafficLightModel& r = *static_cast<TrafficLightModel*>(record);
    r.number = i16(n);
    TableReader::text_field(r.name, src, 0, TrafficLightRes::kNameWidth);
    // Held while the model loads and released at the end, so the function keeps no reference of
    // its own.
    TextureBase* texture = texture_manager.load(TrafficLightRes::kTexture, 1, false, false);
    texture_manager.wait_for_loads();
    r.model = new_item_model(TrafficLightRes::kModelFolder, r.name);
    Plane* mesh = r.model && r.model->model ? r.model->model->mesh : nullptr;
    if (mesh) {
        for (i32 i = 0; i < mesh->material_count; ++i) {
            if (mesh->materials[i].textures[0]) mesh->materials[i].stage_mode = TrafficLightRes::kTexturedStageMode;
            // The city draws its models unlit from their vertex colours; the
            // lamps are drawn lit, so that the colour words a state writes
            // into them show.
            if (i >= 1) mesh->materials[i].shade_mode = TrafficLightRes::kLampShadeMode;
        }
        mesh->invalidate(Plane::CHANGE_ALL);
        mesh->sort_triangles_by_material(1);
    }
    if (texture) texture_manager.release(texture);
}

}  // namespace

void TrafficLightRes::init() {
    // Frees an earlier load first, so calling init again does not leak its models.
    deinit();
    load_records("TLIGHT", kSourceSize, read_model);
    loaded = 1;
}

void TrafficLightRes::deinit() {
    if (!loaded) return;
    // The models are reached through the records, so they go before the table does.
    for (i32 n = 1; n <= count; ++n) delete_item_model(get(n)->model);
    TableReader::deinit();
}

void TrafficLight2::setup(i32 city, i32 road, i16 model, u8 type) {
    // The first setup holds: later calls change nothing until deinit clears set_up.
    if (set_up) return;
    city_id = city;
    road_number = road;
    model_number = model;
    light_type = type;
    set_up = 1;
}

bool shadow_at_detail(i32 detail_level, float camera_distance) {
    switch (detail_level) {
    case 0: return false;
    case 1:
    // The limit itself counts as near: 2500 still casts a shadow, 2501 does not.
    case 2: return camera_distance <= kShadowCameraReach;
    default: return true;
    }
}

bool TrafficLight2::draw_in_pass(const void* view, i32) {
    const View* v = static_cast<const View*>(view);
    if (!v || !v->shadow_pass) return true;
    const View* city = game_views.city_camera();
    // The distance is the city camera's, not that of the shadow view being drawn; without a city
    // camera it counts as 0, so only level 0 drops the shadow.
    return shadow_at_detail(game_config.hardware_class, city ? city->camera.distance : 0.0f);
}

City* TrafficLight2::get_city() const { return city_array.get_city(i16(city_id)); }

Road2* TrafficLight2::get_road() const {
    City* city = get_city();
    return city && city->road_network ? city->road_network->get_road(road_number) : nullptr;
}

// Car state 1, for example, makes material 2 red and material 4 amber and turns 1, 3 and 5 black,
// so lamps of the previous state go out. An unknown type or a state above 2 leaves the mesh as it
// was.
void traffic_light_paint(Plane* mesh, u8 light_type, u8 state) {
    if (!mesh || state >= kStates) return;
    const ColorBGRA* row = nullptr;
    i32 lamps = 0;
    if (light_type == TRAFFIC_LIGHT_CAR) {
        row = kCarTable[state];
        lamps = kCarLamps;
    } else if (light_type == TRAFFIC_LIGHT_WALKER) {
        row = kWalkerTable[state];
        lamps = kWalkerLamps;
    } else {
        return;
    }
    // Material 0 is the body; lamp i is material i.
    for (i32 i = 1; i <= lamps && i < mesh->material_count; ++i) {
        mesh->materials[i].ambient = row[i - 1];
        mesh->materials[i].emissive = row[i - 1];
    }
    mesh->invalidate(Plane::CHANGE_MATERIALS);
}

void traffic_light_update(TrafficLight2* light, i32 state) {
    if (!light) return;
    // A new light already holds 0, so sending 0 paints nothing; kTrafficLightReshow gets past this
    // test and paints the stored state.
    if (state == light->state && state != kTrafficLightReshow) return;
    // Stored before the actor lookup: a 2 sent without an actor is kept, and a later 3 paints it.
    if (state != kTrafficLightReshow) light->state = u8(state);
    Actor* actor = game_views.world_actor(light->actor_id);
    if (!actor) return;
    traffic_light_paint(actor->mesh, light->light_type, light->state);
}

TrafficLight2* TrafficLightArray::get(i32 id) const {
    if (id < 1 || id > lights.count) return nullptr;
    return *static_cast<TrafficLight2**>(lights.get(id));
}

i32 TrafficLightArray::add(i32 city, i32 road, i16 model, u8 type) {
    auto* light = new (MEM_ALLOC(i32(sizeof(TrafficLight2)))) TrafficLight2();
    light->setup(city, road, model, type);
    const i32 id = lights.add(&light);
    light->id = id;
    if (City* c = city_array.get_city(i16(city))) c->append_list_id(City::TRAFFIC_LIGHTS, id);
    return id;
}

void TrafficLightArray::remove(i32 id) {
    TrafficLight2* light = get(id);
    if (!light) return;
    if (Actor* actor = game_views.world_actor(light->actor_id)) game_views.delete_actor(actor);
    if (City* c = light->get_city()) c->remove_list_id(City::TRAFFIC_LIGHTS, id);
    light->deinit();
    light->~TrafficLight2();
    MEM_DEL(light);
    lights.remove(id);
}

// Frees the lights alone; unlike remove, it touches neither their actors nor the cities' lists of
// them.
void TrafficLightArray::clear() {
    for (i32 id = lights.count; id >= 1; --id) {
        TrafficLight2* light = get(id);
        if (!light) continue;
        light->deinit();
        light->~TrafficLight2();
        MEM_DEL(light);
        lights.remove(id);
    }
    lights.clear(true);
}
