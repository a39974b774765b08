// The actors of the city's world objects: each owner kind gets its actor
// from the city view when it is first needed (decor when its city's scene is
// built), placed, shadowed and put in a scene group of the city, and the
// per-frame pass creates whatever is missing. Also the draw hook that lets
// the lit parts of decor and buildings follow the hour of the game day.
#include <strings.h>

#include <initializer_list>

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
#include "game/business/firm.h"
#include "game/interior/place_building.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/decor.h"
#include "game/city/firm_upgrade_array.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_actor_rules.h"
#include "game/cityview/city_view.h"
#include "game/state/game_clock.h"
#include "game/business/firm_array.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_lights.h"
#include "game/interior/room.h"
#include "game/res/firm_upgrade_res.h"
#include "game/res/item_res.h"
#include "game/units/unit.h"
#include "game/units/unit_customer.h"
#include "platform/d3dx9math.h"

namespace {

// A marked decor is drawn translucent red.
constexpr u32 kMarkColour = 0x88FF0000u;
constexpr i32 kTextureKindModel = 1;
// Lit parts use the fourth mode word 1 and turn self-lit at night.
constexpr i32 kLitPartPass = 1;
constexpr i32 kSelfLitShading = 5;
constexpr float kMinutesPerHour = 60.0f;
constexpr float kUnscaled = 1.0f;
// Storeys stand this far apart; an upgrade of the ground storey marks its
// materials with this flag.
constexpr float kStoreyHeight = 160.0f;
constexpr u32 kGroundStoreyFlag = 0x20;
// A lamp's body glows with its light: the grey level of full intensity.
constexpr float kLampGreyAtFullIntensity = 200.0f;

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

void CityView::update_night_windows(Actor* actor, Decor* decor, Building* building, i32 upgrade,
                                    PlaceBuilding* place_building) {
    (void)upgrade;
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
        // given upgrade. No texture of a building answers as night-lit, so no
        // window switches and an open restaurant looks as a closed one.
    }
    if (place_building && place_building->light_phases) {
        i32 part = 0;
        for (i32 i = 0; i < mesh->material_count && part < place_building->light_material_count; ++i) {
            if (!is_lit_part(mesh->materials[i])) continue;
            const Material* own_material = own && i < own->material_count ? &own->materials[i] : nullptr;
            switch_lit_part(mesh->materials[i], own_material, hour, place_building->light_phases[part++]);
        }
    }
}

i32 CityView::count_lit_parts(const Plane* mesh) {
    i32 n = 0;
    for (i32 i = 0; mesh && i < mesh->material_count; ++i) n += is_lit_part(mesh->materials[i]) ? 1 : 0;
    return n;
}

Actor* CityView::create_place_building_actor(ActorDef* model, PlaceBuilding* building) {
    Actor* actor = add_actor(model, OWNER_PLACE_BUILDING, building);
    actor->set_position_xyz(building->position.x, building->position.y, building->position.z);
    actor->set_yaw(building->get_angle_x());
    actor->shadow_level = i8(kActorShadowLevel);
    actor->shadow_style = u8(kActorShadowLevel);
    building->init_light_phases(count_lit_parts(actor->mesh));
    if (City* city = building->get_city()) put_in_group(actor, find_actor_group(city, actor, false));
    building->actor = actor->list_index;
    return actor;
}

void CityView::update_place_buildings(City* city) {
    if (!city || !actors) return;
    for (i32 n = city->list_count(City::PLACE_BUILDINGS); n >= 1; --n) {
        PlaceBuilding* building = city->get_place_building(n);
        if (!building || world_actor(building->actor)) continue;
        PlaceInfo* info = building->info();
        ActorDef* model = info && info->has_exterior ? info->get_model() : nullptr;
        if (model) create_place_building_actor(model, building);
    }
}

void CityView::update_decor(City* city) {
    // In the other modes decor actors are made with the city's scene.
    if (mode < kFirstEditMode) return;
    add_city_decor(city);
}

Actor* CityView::create_upgrade_actor(ActorDef* model, Building* building, i32 storey, bool floor_linked) {
    Actor* actor = add_actor(model, OWNER_BUILDING, building);
    actor->set_position_xyz(building->position.x, building->position.y,
                            building->position.z + kStoreyHeight * float(storey - 1));
    actor->set_yaw(building->get_angle_x());
    actor->shadow_level = i8(kActorShadowLevel);
    actor->shadow_style = u8(kActorShadowLevel);
    if (storey == 1 && actor->mesh) {
        for (i32 i = 0; i < actor->mesh->material_count; ++i) actor->mesh->materials[i].flags |= kGroundStoreyFlag;
        actor->mesh->invalidate(Plane::CHANGE_ALL);
    }
    Floor* shown = shown_floor();
    if (floor_linked && shown && shown->floor_group)
        put_in_group(actor, shown->floor_group);
    else if (City* city = building->get_city())
        put_in_group(actor, find_actor_group(city, actor, false));
    return actor;
}

void CityView::update_upgrades(City* city) {
    if (!city || !actors) return;
    for (i32 b = city->list_count(City::BUILDINGS); b >= 1; --b) {
        Occupier* o = occupier_array.get_occupier(city->list_id(City::BUILDINGS, b));
        Building* building = o ? o->as_building() : nullptr;
        if (!building || !building->upgrade_actors) continue;
        for (i32 n = building->upgrades.count; n >= 1; --n) {
            if (world_actor(building->upgrade_actors[n - 1])) continue;
            const FirmUpgradeEntry* entry = firm_upgrade_array.get(building->get_upgrade_item(n));
            FirmUpgradeItemInfo* upgrade = entry ? firm_upgrade_item_res.get(entry->upgrade) : nullptr;
            if (!upgrade) continue;
            const Firm* firm = building->as_firm();
            const i32 storey = upgrade_storey(upgrade->storey_kind, firm ? firm->storeys_above : building->storeys);
            const Floor* shown = shown_floor();
            const UpgradeSight sight{upgrade->floor_linked != 0, shown != nullptr,
                                     shown && shown->building_id == building->id, shown ? shown->level : 0,
                                     wall_display != 0};
            if (!upgrade_shown(sight, storey)) continue;
            ActorDef* model = upgrade->get_model();
            if (!model) continue;
            building->upgrade_actors[n - 1] =
                create_upgrade_actor(model, building, storey, upgrade->floor_linked != 0)->list_index;
        }
    }
}

Actor* CityView::create_door_actor(ActorDef* model, Item* door, Firm* firm) {
    Actor* actor = add_actor(model, OWNER_ITEM, door);
    actor->shadow_level = i8(kActorShadowLevel);
    actor->shadow_style = u8(kActorShadowLevel);
    door->actor = actor->list_index;
    place_door_actor(actor, door, firm);
    Floor* shown = shown_floor();
    if (shown && shown->unit_group)
        put_in_group(actor, shown->unit_group);
    else if (City* city = firm->get_city())
        put_in_group(actor, find_actor_group(city, actor, false));
    return actor;
}

void CityView::place_door_actor(Actor* actor, Item* door, Firm* firm) {
    // The door stands on the street storey, whose matrix is the building's.
    const ItemInfo* info = door->get_info();
    const i32 w = info ? info->get_width(door->direction) : 1, d = info ? info->get_depth(door->direction) : 1;
    const D3DVECTOR local{16.0f * float(door->x1) + 8.0f * float(w), 16.0f * float(door->y1) + 8.0f * float(d), 0};
    D3DVECTOR world;
    D3DXVec3TransformCoord(&world, &local, &firm->matrix);
    actor->set_position(world);
    D3DMATRIX turn;
    item_direction_matrix(&turn, door->direction, firm->matrix);
    actor->set_orientation(turn);
}

void CityView::update_lobby_doors(City* city) {
    const bool floor_shown = shown_floor() != nullptr;
    for (i32 i = firm_array.count(); i >= 1; --i) {
        Firm* firm = firm_array.get(i);
        if (!firm || firm->city != city_index || firm->is_ai_owned()) continue;
        Item* door = item_array.get(firm->lobby_door_id);
        const ItemInfo* info = door ? door->get_info() : nullptr;
        if (!info) continue;
        Actor* actor = door->get_actor();
        if (!actor) {
            ActorDef* model = const_cast<ItemInfo*>(info)->get_model();
            if (!model) continue;
            actor = create_door_actor(model, door, firm);
        }
        if (!floor_shown) put_in_group(actor, find_actor_group(city, actor, false));
    }
}

void CityView::update_firm_items() {
    Floor* shown = shown_floor();
    if (!shown) return;
    Floor* below = nullptr;
    if (Firm* firm = shown->get_firm(); firm && shown->level >= 2)
        for (i32 i = 1; i <= firm->floor_count() && !below; ++i)
            if (Floor* f = firm->get_floor(i); f && f->level == shown->level - 1) below = f;
    // Marked before the pass: a lamp whose actor this pass makes brings new
    // lights, which must tint everything again on the next one.
    const bool tint = !items_tinted;
    items_tinted = 1;
    for (Floor* floor : {shown, below}) {
        if (!floor) continue;
        for (i32 i = floor->all_items.count; i >= 1; --i) {
            Item* item = floor->get_item(i);
            if (!item || item->type == ITEM_TYPE_HIDDEN_3) continue;
            if (floor != shown && item->item_class != ITEM_CLASS_STAIR) continue;
            if (item->as_lobby_door()) {
                // The door's own step starts its animation as it opens or closes; here it is grouped and lit.
                Actor* actor = item->get_actor();
                if (tint && actor && shown->unit_group) put_in_group(actor, shown->unit_group);
                if (tint && actor) light_item_mesh(actor, item);
                continue;
            }
            update_item_actor(item);
            if (tint) {
                if (Actor* actor = item->get_actor()) light_item_mesh(actor, item);
            }
        }
    }
}

void CityView::light_item_mesh(Actor* actor, Item* item) {
    Plane* mesh = actor->mesh;
    SceneGroup* group = actor->group;
    if (!mesh || !group) return;
    if (mesh->shared) mesh->restore_arrays();
    ColorRGBA ambient{0, 0, 0, 0xFF};
    if (ItemLight* light = item ? item->as_light() : nullptr) {
        // A lamp is lit from its own grey level, and its materials take it too.
        const float level = kLampGreyAtFullIntensity * light->intensity;
        const u8 grey = u8(level <= 0 ? 0 : level >= kLampGreyAtFullIntensity ? kLampGreyAtFullIntensity : level);
        ambient = ColorRGBA{grey, grey, grey, 0xFF};
        if (!mesh->shared) {
            for (i32 m = 0; m < mesh->material_count; ++m) {
                ColorBGRA& colour = mesh->materials[m].color;
                colour.r = colour.g = colour.b = grey;
            }
        }
    }
    group->bake_lighting(mesh, ambient);
    mesh->invalidate(Plane::CHANGE_VERTICES);
}

void CityView::update_floor_units() {
    Floor* shown = shown_floor();
    if (!shown) return;
    for (i32 i = shown->units.count; i >= 1; --i)
        if (Unit* unit = shown->get_unit(i); unit && !unit->is_removed()) update_unit_actor(unit);
    // A unit on the stairs of the storey above or below shows while it climbs.
    Firm* firm = shown->get_firm();
    for (i32 f = 1; firm && f <= firm->floor_count(); ++f) {
        Floor* floor = firm->get_floor(f);
        if (!floor || floor == shown || (floor->level != shown->level - 1 && floor->level != shown->level + 1))
            continue;
        for (i32 i = floor->units.count; i >= 1; --i)
            if (Unit* unit = floor->get_unit(i); unit && !unit->is_removed() && unit->is_using_stairs())
                update_unit_actor(unit);
    }
}

void CityView::draw_unit_labels() {
    Floor* shown = shown_floor();
    if (!shown) return;
    Unit::LabelBoxes boxes;
    for (i32 i = 1; i <= shown->units.count; ++i) {
        Unit* unit = shown->get_unit(i);
        if (UnitCustomer* customer = unit && !unit->is_removed() ? unit->as_customer() : nullptr)
            customer->draw_payment_popup(&boxes);
    }
}

void CityView::update_actors() {
    City* city = current_city();
    if (!city) return;
    begin_fake_shadows();
    update_lobby_doors(city);
    update_firm_items();
    update_decor(city);
    update_street_lights(city);
    update_traffic_lights(city);
    update_upgrades(city);
    update_place_buildings(city);
    update_floor_units();
    end_fake_shadows();
    update_cars(city);
    update_walkers(city);
    update_item_sounds();
    update_roads(city);
    // After the road pieces, which are made once and never give their
    // actors back: they must not take the street's.
    reserve_street(city);
}
