// The furniture a view shows: one world actor per item, made the first time
// the item is shown and placed on its floor once (footprint centre, height
// by how the item stands, turned by its direction), then faded with the
// item; an item that has faded out leaves its floor here. A lamp brings
// its point light into its room's scene group and a copy into its floor's,
// which the baking of the floor's meshes and furniture takes in.
#include <cmath>
#include <cstdio>

#include "engine/fx/particle_emitter_res.h"
#include "engine/fx/particle_manager.h"
#include "engine/math/vector.h"
#include "engine/model/actor.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/transform_node.h"
#include "engine/ui2d/actor_list.h"
#include "game/cityview/base_view.h"
#include "game/cityview/city_actor_rules.h"
#include "game/cityview/city_view.h"
#include "game/cityview/view_callbacks.h"
#include "game/interior/floor.h"
#include "game/interior/floor_queries.h"
#include "game/interior/item.h"
#include "game/interior/item_doors.h"
#include "game/interior/item_lights.h"
#include "game/interior/item_stage.h"
#include "game/res/animation_res.h"
#include "game/res/item_res.h"
#include "game/units/unit.h"
#include "platform/d3dx9math.h"

namespace {

// Items of this type draw every material with this flag.
constexpr i16 kFlaggedItemType = 25;
constexpr u32 kFlaggedItemMaterialFlag = 0x80;
// ... and stand one unit higher.
constexpr float kFlaggedItemRaise = 1.0f;
// A chair stands this far towards the way it faces.
constexpr float kChairShift = 8.0f;
constexpr float kQuarterTurn = 3.14159265358979f / 4.0f;
// A lamp's light: warm white, and its attenuation constants.
constexpr ColorRGBA kLampColour{0x64, 0x80, 0x80, 0xFF};
constexpr float kLampAttenuation[3] = {0.01f, 0.02f, 0.000001f};
// Steps a stage's lights take to go down when it is shown.
constexpr i32 kStageLightSteps = 10;
// An item's effect follows its actor, its offset turned with it.
constexpr i32 kParticleFollowsActor = 1;
// Only items facing along x show their light-effect model.
constexpr i32 kLightModelDirections[2] = {2, 6};
constexpr const char* kLightModelSuffix = "LE";

// The city view's floor meshes and furniture are lit again with the floor's new lights.
void city_floor_lights_changed() {
    city_view.lights_current = 0;
    city_view.items_tinted = 0;
    city_view.refresh_city(CityView::kRefreshFloorLights);
}

// A point light of the lamp, on by itself (without a node to carry it).
void set_lamp_light(SceneLight* light, const ItemLight& lamp) {
    light->set_kind(SceneLight::KIND_POINT);
    light->on = 1;
    light->override_set = 1;
    light->override_value = 1;
    light->range = light->saved_range = lamp.radius;
    light->intensity = lamp.intensity;
    light->color = kLampColour;
    for (i32 i = 0; i < 3; ++i) light->attenuation[i] = kLampAttenuation[i];
    light->mark_changed();
}

}  // namespace

void item_direction_matrix(D3DMATRIX* out, i32 direction, const D3DMATRIX& floor_matrix) {
    D3DMATRIX turn;
    matrix_rotation_z(&turn, float(direction) * kQuarterTurn);
    D3DXMatrixMultiply(out, &turn, &floor_matrix);
}

D3DVECTOR item_floor_point(const Item& item, const Floor& floor) {
    const ItemInfo* info = item.get_info();
    const i32 w = info ? info->get_width(item.direction) : 1, d = info ? info->get_depth(item.direction) : 1;
    float x = float(item.x1 * 16 + w * 16 / 2), y = float(item.y1 * 16 + d * 16 / 2), z = 0.0f;
    switch (item.placement_code()) {
    case 'C':
    case 'G':
    case 'W': z = info ? float(info->mount_height) : 0.0f; break;
    case 'O': {
        const i32 under =
            find_overlapping_in(floor.all_items, item.info, item.direction, item.x1, item.y1, OVERLAP_SUPPORTS);
        const Item* below = under && under != item.id ? item_array.get(under) : nullptr;
        const ItemInfo* below_info = below ? below->get_info() : nullptr;
        z = below_info ? float(below_info->top_height) : 0.0f;
        break;
    }
    default: break;
    }
    if (info && info->item_class == ITEM_CLASS_CHAIR) {
        switch (item.direction) {
        case 0: y -= kChairShift; break;
        case 2: x += kChairShift; break;
        case 4: y += kChairShift; break;
        case 6: x -= kChairShift; break;
        default: break;
        }
    }
    // A stage's prop stands at its row's height above the stage floor.
    if (const ItemPerform* prop = const_cast<Item&>(item).as_perform())
        if (const ItemStage* stage = prop->get_stage()) {
            i32 sx = 0, sy = 0, sz = 0, sd = 0;
            stage->get_item_spot(prop->row, &sx, &sy, &sz, &sd);
            z += float(sz);
        }
    if (item.type == kFlaggedItemType) z += kFlaggedItemRaise;
    return D3DVECTOR{x, y, z};
}

Actor* BaseView::add_item_actor(ActorDef* def, Item* item) {
    if (Actor* existing = item->get_actor()) return existing;
    Actor* actor = add_actor(def, OWNER_ITEM, item);
    actor->shadow_level = i8(item->placement_code() == 'W' ? 0 : kActorShadowLevel);
    const bool stage = item->as_stage() != nullptr;
    actor->set_stencil_mark(stage ? 1 : 0);
    actor->shadow_style = u8(stage ? kActorShadowLevel : 0);
    item->actor = actor->list_index;
    put_in_group(actor, room_group(item->room));
    if (Plane* mesh = actor->mesh) {
        if (item->type == kFlaggedItemType) {
            for (i32 i = 0; i < mesh->material_count; ++i) mesh->materials[i].flags |= kFlaggedItemMaterialFlag;
            mesh->invalidate(Plane::CHANGE_ALL);
        }
    }
    add_item_particles(item, nullptr);
    // A food lift's cabin wears the wall of its room (or floor).
    if (ItemFoodLift* lift = item->as_food_lift()) lift->apply_wall_texture(actor->mesh);
    if (ItemLight* lamp = item->as_light()) add_lamp_lights(lamp, actor);
    if (item->as_stage()) {
        actor->enable_brightness(0, kStageLightSteps);
        actor->enable_alpha(0, kStageLightSteps);
    }
    return actor;
}

void BaseView::add_item_particles(Item* item, Unit* carrier) {
    Actor* actor = item->get_actor();
    const ItemInfo* info = item->get_info();
    if (!actor || !info || !info->particle_script || item->particle_holder.particle) return;
    if (!particle_emitter_res.compile_entry(info->particle_script)) return;
    ParticleEmitter* definition = particle_emitter_res.entry(info->particle_script)->definition;
    const D3DVECTOR offset{info->particle_offset[0], info->particle_offset[1], info->particle_offset[2]};
    const float yaw = carrier ? float(carrier->facing.get_radians()) : 0.0f;
    Item::ItemParticle& holder = item->particle_holder;
    holder.item_id = item->id;
    holder.kind = OWNER_ITEM_PARTICLE;
    const i32 handle = particle_manager.spawn(actor->group, definition, offset, actor->get_position(),
                                              kParticleFollowsActor, yaw, 0, 0, &holder);
    ParticleInstance* effect = particle_manager.instance(handle);
    if (!effect) return;
    holder.particle = handle;
    effect->attach(actor, nullptr);
    if (Actor* drawn = effect->actor()) drawn->set_event_callback(actor_event_callback);
}

void BaseView::remove_item_particles(Item* item) {
    const i32 handle = item->particle_holder.particle;
    if (!handle) return;
    particle_manager.remove(handle);
    item->particle_holder.particle = 0;
}

Actor* BaseView::add_item_light_model(ItemWindowLight* item) {
    item->light_model_direction = u8(item->direction);
    if (Actor* existing = item->effect_actor ? actors->get(item->effect_actor) : nullptr) return existing;
    if (item->direction != kLightModelDirections[0] && item->direction != kLightModelDirections[1]) return nullptr;
    const ItemInfo* info = item->get_info();
    Actor* body = item->get_actor();
    if (!info || !body) return nullptr;
    char name[sizeof info->name + 2];
    std::snprintf(name, sizeof name, "%s%s", info->name, kLightModelSuffix);
    ItemInfo* effect_info = item_res.get_info(item_res.find_info_by_name(name));
    ActorDef* model = effect_info ? effect_info->get_model() : nullptr;
    if (!model) return nullptr;
    Actor* effect = add_actor(model, OWNER_ITEM_LIGHT_EFFECT, item);
    // The item stays its own actor's owner by kind; the effect is told apart by its id.
    item->kind = OWNER_ITEM;
    item->effect_actor = effect->list_index;
    put_in_group(effect, body->group);
    // Hung on the item's root, it turns and moves with the item.
    effect->get_node()->set_parent(body->get_node());
    effect->set_position_xyz(0.0f, 0.0f, 0.0f);
    return effect;
}

void BaseView::add_lamp_lights(ItemLight* lamp, Actor* actor) {
    SceneGroup* group = actor->group;
    if (!group) return;
    lamp->light = group->add_light();
    set_lamp_light(lamp->light, *lamp);
    // The floor's own group takes a copy, so that the floor under the lamp is lit too.
    if (Floor* floor = floor_array.get(lamp->floor); floor && floor->floor_group) {
        lamp->floor_light = floor->floor_group->add_light();
        lamp->floor_light->copy(*lamp->light);
        lamp->light_floor = i16(floor->id);
    }
    if (this == static_cast<BaseView*>(&city_view)) city_floor_lights_changed();
}

void BaseView::remove_lamp_lights(ItemLight* lamp, Actor* actor) {
    if (lamp->light && actor->group) actor->group->remove_light(lamp->light);
    lamp->light = nullptr;
    if (Floor* floor = floor_array.get(lamp->light_floor); floor && floor->floor_group && lamp->floor_light)
        floor->floor_group->remove_light(lamp->floor_light);
    lamp->floor_light = nullptr;
    const i16 floor = lamp->light_floor;
    lamp->light_floor = 0;
    const Floor* shown = city_view.shown_floor();
    if (shown && shown->id == floor) city_floor_lights_changed();
}

void BaseView::place_item_actor(Item* item, Actor* actor) {
    const Floor* floor = floor_array.get(item->floor);
    if (!floor) return;
    const D3DVECTOR local = item_floor_point(*item, *floor);
    D3DVECTOR world;
    D3DXVec3TransformCoord(&world, &local, &floor->transform);
    actor->set_position(world);
    D3DMATRIX turn;
    item_direction_matrix(&turn, item->direction, floor->transform);
    actor->set_orientation(turn);
    // A lamp's lights shine from where the lamp hangs or stands (the item
    // table gives no offset of its own for the bulb).
    if (const ItemLight* lamp = item->as_light())
        for (SceneLight* light : {lamp->light, lamp->floor_light})
            if (light) {
                light->position = world;
                light->mark_changed();
            }
}

void BaseView::update_item_actor(Item* item) {
    ItemInfo* info = item->get_info();
    if (!info) return;
    // The list itself: the item's own way to it goes through the game's hooks.
    Actor* actor = CityView::world_actor(item->actor);
    if (!actor) {
        ActorDef* model = info->get_model();
        if (!model) return;
        actor = add_item_actor(model, item);
        i16 record = 0, index = 0;
        AnimDef* set =
            !actor->anim && info->animation[0] ? animation_res.find(info->animation, &record, &index, 1) : nullptr;
        if (set && !item->as_lobby_door()) actor->play_animation(set, info->animation, 0, 1, 0, 0.0f);
        // Placed when the actor is made; the floor's edits carry it along with its item.
        place_item_actor(item, actor);
    }
    // Most furniture stands shown whole frame after frame: its fade and
    // scene effect would set what it already has.
    if (!item->effect_settled(*actor)) {
        item->update_fade();
        item->update_scene_effect();
    }
    if (ItemTV* tv = item->as_tv()) tv->update_screen(actor->mesh);
    if (item->is_removing() && item->alpha == 0) {
        if (Floor* floor = floor_array.get(item->floor)) floor->remove_item_by_id(item->id, false, true);
        return;
    }
    add_item_fake_shadow(*item, *info, *actor);
}
