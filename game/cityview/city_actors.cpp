// The actors of the city's world objects: each owner kind gets its actor
// from the city view when it is first needed (decor when its city's scene is
// built), placed, shadowed and put in a scene group of the city, and the
// per-frame pass creates whatever is missing. Also the draw hook that lets
// the lit parts of decor and buildings follow the hour of the game day.
#include <strings.h>

#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/ui2d/actor_list.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/decor.h"
#include "game/cityview/city_actor_rules.h"
#include "game/cityview/city_view.h"
#include "game/flow/game_clock.h"

namespace {

// A marked decor is drawn translucent red.
constexpr u32 kMarkColour = 0x88FF0000u;
constexpr i32 kTextureKindModel = 1;
// Lit parts use the fourth mode word 1 and turn self-lit at night.
constexpr i32 kLitPartPass = 1;
constexpr i32 kSelfLitShading = 5;
constexpr float kMinutesPerHour = 60.0f;
constexpr float kUnscaled = 1.0f;

ColorBGRA bgra(u32 argb) { return ColorBGRA{u8(argb), u8(argb >> 8), u8(argb >> 16), u8(argb >> 24)}; }

void mark_translucent_red(Plane* mesh) {
    mesh->set_vertex_colors(kMarkColour);
    for (i32 i = 0; i < mesh->material_count; ++i) {
        mesh->materials[i].set_diffuse(bgra(kMarkColour));
        mesh->materials[i].set_color(bgra(kMarkColour));
    }
}

void apply_texture_override(Plane* mesh, const DecorTextureOverride& o) {
    for (i32 i = 0; i < mesh->material_count; ++i) {
        Material& m = mesh->materials[i];
        if (!m.textures[0] || strcasecmp(m.textures[0]->name, o.material) != 0) continue;
        TextureBase* texture = texture_manager.load(o.texture, kTextureKindModel, false, false);
        m.set_texture(0, texture);
        // The material keeps its own reference.
        if (texture) texture_manager.release(texture);
    }
}

bool is_lit_part(const Material& m) {
    return m.textures[0] && m.textures[0]->name[0] && is_night_lit_texture(m.textures[0]->name) &&
           m.pass == kLitPartPass;
}

// A lit part's shading word follows the hour; `own` is the model's
// material, whose shading the part returns to by day.
void switch_lit_part(Material& m, const Material* own, float hour, i16 delay) {
    switch (night_window_change(hour, delay)) {
    case WindowChange::lights_off:
        if (own) m.shade_mode = own->shade_mode;
        break;
    case WindowChange::lights_on: m.shade_mode = kSelfLitShading; break;
    case WindowChange::keep: break;
    }
}

// The name the tree test reads: the loaded model's, else the decor type's.
const char* decor_model_name(const ActorDef* model, const Decor* decor) {
    if (model->model && model->model->name[0]) return model->model->name;
    return decor->info ? decor->info->name : "";
}

}  // namespace

void put_in_group(Actor* actor, SceneGroup* group) {
    if (!group || actor->group == group) return;
    if (actor->group)
        actor->group->remove_actor(actor);
    else if (actor->scene)
        actor->scene->remove_actor(actor);
    group->add_actor(actor);
}

Actor* CityView::world_actor(i32 id) { return actors && id >= 1 ? actors->get(id) : nullptr; }

Actor* CityView::create_decor_actor(ActorDef* model, Decor* decor) {
    Actor* actor = add_actor(model, OWNER_DECOR, decor);
    actor->set_position_xyz(decor->x, decor->y, decor->z);
    actor->set_yaw(decor->heading);
    // A map object placed without a scale keeps the scale 0 of a new object;
    // drawn at that scale the decor would vanish.
    actor->set_scale(decor->decor_scale != 0.0f ? decor->decor_scale : kUnscaled);
    actor->shadow_level = i8(kActorShadowLevel);
    actor->shadow_style = decor_second_shadow_level(decor_model_name(model, decor));
    if (City* city = city_array.get_city(decor->city_id)) put_in_group(actor, find_actor_group(city, actor, false));
    decor->actor_index = actor->list_index;
    return actor;
}

void CityView::apply_decor_appearance(Decor* decor) {
    if (!decor || !decor->info || !actors || world_actor(decor->actor_index)) return;
    ActorDef* model = decor->info->get_model();
    if (!model) return;
    Actor* actor = create_decor_actor(model, decor);
    Plane* mesh = actor->mesh;
    if (!mesh) return;
    if (decor->marker) mark_translucent_red(mesh);
    // Applied from the last, so the first override of a material wins.
    for (i32 n = decor->override_count; n >= 1; --n) apply_texture_override(mesh, *decor->get_texture_override(n));
    mesh->invalidate(Plane::CHANGE_ALL);
}

void CityView::add_city_decor(City* city) {
    if (!city || !actors) return;
    for (i32 n = city->list_count(City::DECORS); n >= 1; --n)
        apply_decor_appearance(decor_array.get(city->list_id(City::DECORS, n)));
}

void CityView::update_night_windows(Actor* actor, Decor* decor, Building* building, i32 upgrade, void* place_building) {
    (void)upgrade;
    (void)place_building;
    Plane* mesh = actor ? actor->mesh : nullptr;
    if (!mesh) return;
    const Plane* own = actor->def && actor->def->model ? actor->def->model->mesh : nullptr;
    const float hour = game_clock.minute / kMinutesPerHour;
    if (decor) {
        if (decor->light_count <= 0 || !decor->light_schedule) return;
        i32 part = 0;
        for (i32 i = 0; i < mesh->material_count && part < decor->light_count; ++i) {
            if (!is_lit_part(mesh->materials[i])) continue;
            const Material* own_material = own && i < own->material_count ? &own->materials[i] : nullptr;
            switch_lit_part(mesh->materials[i], own_material, hour, decor->light_schedule[part++]);
        }
        return;
    }
    if (building) {
        // A building keeps one delay for all its lit parts, the one of the
        // given upgrade, and only an open restaurant lights up; both come
        // with the upgrade records and firms, here once they exist.
    }
    // A place building walks its lit parts with its own delays here once
    // place buildings exist.
}

void CityView::update_decor(City* city) {
    // In the other modes decor actors are made with the city's scene.
    if (mode < kFirstEditMode) return;
    add_city_decor(city);
}

void CityView::update_upgrades(City* city) {
    (void)city;
    // For every building of the city (last first) and each of its upgrade
    // entries (last first) whose actor slot names no actor: the storey
    // (upgrade_storey), and when upgrade_shown, the actor of the upgrade's
    // model (FirmUpgradeItemInfo::get_model) stored in the slot, here once
    // the upgrade records exist.
}

void CityView::update_actors() {
    City* city = current_city();
    if (!city) return;
    // The lobby doors and the shown floor's items with their tint
    // (update_firm_items) come first here once firms and items exist.
    update_decor(city);
    update_street_lights(city);
    update_traffic_lights(city);
    update_upgrades(city);
    // Place buildings, the units of the shown floors, cars and walkers (each
    // spread over frames by moving_actor_due) and the shown floor's item
    // sounds come here once each exists.
    update_roads(city);
}
