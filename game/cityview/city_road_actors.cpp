// The actors of the city's roads and lights: a road piece is drawn by its
// lane record's model, a traffic light by its TLIGHT model recoloured by its
// state, a street lamp by its type's model with a glow billboard in the
// city's scene that shows while the lamp burns.
#include <cmath>

#include "engine/app/sys.h"
#include "engine/fx/billboard.h"
#include "engine/model/actor.h"
#include "engine/ui2d/actor_list.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/cityview/city_actor_rules.h"
#include "game/cityview/city_view.h"
#include "game/roads/road_intersect.h"
#include "game/res/road_lane_res.h"
#include "game/roads/road_network.h"
#include "game/roads/street_light.h"
#include "game/res/street_light_res.h"
#include "game/roads/traffic_light.h"

namespace {

constexpr float kUnscaled = 1.0f;
// The glow's material: its texture's alpha blended over the scene, tested
// against depth without writing it, unlit, in the pass that draws a
// scene's billboards.
constexpr i32 kGlowStageMode = 1, kGlowShadeMode = 29, kGlowPass = 1;
constexpr u32 kGlowFlags = 0x100;

// Shared last step of the three creators below. The two shadow arguments go to shadow_level and
// shadow_style in that order: a road piece passes 0 and kActorShadowLevel, the lights pass them
// the other way round.
Actor* place_actor(CityView& view, Actor* actor, i16 city_id, const ObjectPoint& at, float heading, u8 first_shadow,
                   u8 second_shadow) {
    actor->set_position_xyz(at.x, at.y, at.z);
    actor->set_yaw(heading);
    actor->shadow_level = i8(first_shadow);
    actor->shadow_style = i8(second_shadow);
    // With no city for the id, the actor is still placed and returned, but joins no group here.
    if (City* city = city_array.get_city(city_id)) put_in_group(actor, view.find_actor_group(city, actor, false));
    return actor;
}

// Types are numbered from 1, so with a count of 5 the numbers 1 to 5 are looked up, while 0 and 6
// give null. Callers must test the result.
const StreetLightType* lamp_type(const StreetLight* light) {
    return light->light_type >= 1 && light->light_type <= street_light_res.count
               ? street_light_res.get(light->light_type)
               : nullptr;
}

}  // namespace

Actor* CityView::create_road_actor(ActorDef* model, Road2* road) {
    Actor* actor = add_actor(model, OWNER_ROAD_PIECE, road);
    place_actor(*this, actor, i16(road->city_id), road->position, road->angle_x, 0, kActorShadowLevel);
    // A stored scale of zero means none was set, and the piece is drawn at 1.0 instead of
    // vanishing.
    actor->set_scale(road->scale != 0.0f ? road->scale : kUnscaled);
    // update_roads looks the actor up by this index, and so passes over the road while the actor
    // exists.
    road->actor_id = u32(actor->list_index);
    return actor;
}

Actor* CityView::create_traffic_light_actor(ActorDef* model, TrafficLight2* light) {
    Actor* actor = add_actor(model, OWNER_TRAFFIC_LIGHT, light);
    place_actor(*this, actor, i16(light->city_id), light->position, light->angle_x, kActorShadowLevel, 0);
    light->actor_id = actor->list_index;
    return actor;
}

// Part 0 makes the pole, or returns the one already there. Any other part makes the glow, ignores
// the model and returns null even on success, so null doesn't mean failure.
Actor* CityView::create_street_light_actor(ActorDef* model, StreetLight* light, i32 part) {
    if (part == 0) {
        if (Actor* pole = world_actor(light->model_actor_id)) return pole;
        Actor* actor = add_actor(model, OWNER_STREET_LIGHT_POLE, light);
        place_actor(*this, actor, light->city_id, {light->x, light->y, light->z}, light->heading, kActorShadowLevel, 0);
        light->model_actor_id = actor->list_index;
        // The new model shows the lamp's state when it is next drawn.
        light->changed = 1;
        return actor;
    }
    const StreetLightType* type = lamp_type(light);
    // A glow already made is kept, so asking again neither replaces nor leaks it.
    if (light->glow_billboard || !type) return nullptr;
    const float h = light->heading, a = type->glow_along, c = type->glow_across;
    BillboardSetup setup;
    // The type's offset is turned by the lamp's heading, then added to its position. With 2 along
    // and 1 across, heading 0 shifts the glow by (2, 1), and a quarter turn (pi/2) by (-1, 2). The
    // height isn't affected by the turn.
    setup.position = {light->x + a * std::cos(h) - c * std::sin(h), light->y + a * std::sin(h) + c * std::cos(h),
                      light->z + type->glow_height_above};
    setup.width = type->glow_width;
    setup.height = type->glow_height;
    setup.texture = type->glow_texture;
    setup.axis_mode = type->glow_axis;
    setup.colour.color_assign_argb(light->glow_colour);
    setup.stage_mode = kGlowStageMode;
    setup.shade_mode = kGlowShadeMode;
    setup.pass = kGlowPass;
    setup.render_flags = kGlowFlags;
    light->glow_billboard = new Billboard;
    light->glow_billboard->create(setup);
    light->changed = 1;
    return nullptr;
}

void CityView::update_street_lights(City* city) {
    for (i32 n = city->list_count(City::STREET_LIGHTS); n >= 1; --n) {
        StreetLight* light = city->get_street_light(n);
        if (!light) continue;
        const StreetLightType* type = lamp_type(light);
        // A missing pole actor triggers both parts; the glow call does nothing if its billboard
        // has outlived the pole.
        if (!world_actor(light->model_actor_id)) {
            // Without a type or model the lamp is skipped whole, so its state isn't applied
            // either.
            if (!type || !type->model) continue;
            create_street_light_actor(type->model, light, 0);
            create_street_light_actor(type->model, light, 1);
        }
        // Runs on every call, for old and new lamps alike, after any missing parts are made.
        light->apply_state(view);
    }
}

void CityView::update_traffic_lights(City* city) {
    for (i32 n = city->list_count(City::TRAFFIC_LIGHTS); n >= 1; --n) {
        TrafficLight2* light = city->get_traffic_light(n);
        // Lights that already have an actor are left alone here, unlike street lamps, whose state
        // is applied on each call.
        if (!light || world_actor(light->actor_id)) continue;
        ActorDef* model = traffic_light_res.model(light->model_number);
        if (!model) continue;
        create_traffic_light_actor(model, light);
        // Comes after creation, when actor_id already names the new actor.
        traffic_light_update(light, kTrafficLightReshow);
    }
}

void CityView::update_roads(City* city) {
    RoadNetwork* net = city->road_network;
    if (!net) return;
    for (i32 n = 1; n <= net->road_count; ++n) {
        Road2* road = net->get_road(n);
        // Tested before the model is acquired, so a road already drawn doesn't take another use of
        // it on each call.
        if (world_actor(i32(road->actor_id))) continue;
        RoadLaneRecord* lane = road->lane_record();
        ActorDef* model = lane ? lane->acquire_model() : nullptr;
        if (model)
            create_road_actor(model, road);
        else if (lane)
            lane->release_model();  // no model file: the use taken is given back
    }
}

// City ids start at 1 and may have gaps. Within a city the road network is processed before the
// junctions, and the junctions are updated even when there is no network.
void CityView::step_roads() {
    for (i32 id = 1; id <= city_array.count(); ++id) {
        City* city = city_array.get_city(i16(id));
        if (!city) continue;
        if (city->road_network) city->road_network->process();
        RoadIntersectList(city->junctions).update_all(sys.game_time_ms);
    }
}
