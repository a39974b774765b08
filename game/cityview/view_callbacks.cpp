// The actor event callback of the world actors and the city view's four
// View callbacks.
#include "game/cityview/view_callbacks.h"
#include "game/units/unit.h"
#include "game/res/item_res.h"
#include "game/interior/item_preview.h"
#include "game/interior/item.h"

#include <algorithm>
#include <cmath>

#include "engine/app/config.h"
#include "engine/base/misc.h"
#include "engine/app/sys.h"
#include "engine/app/world_object.h"
#include "engine/fx/light_sys.h"
#include "engine/model/actor.h"
#include "engine/model/anim_def.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "game/city/building.h"
#include "game/city/decor.h"
#include "game/city/firm_upgrade_array.h"
#include "game/city/walker.h"
#include "game/city/walker_array.h"
#include "game/cityview/base_view.h"
#include "game/cityview/city_view.h"
#include "game/res/animation_res.h"
#include "game/res/firm_upgrade_res.h"
#include "game/res/model_res.h"
#include "game/roads/car2.h"
#include "game/roads/street_light.h"
#include "game/interior/place_building.h"

namespace {

constexpr i32 kDrawnEvent = 1;
// 100 * 3 / (16 pi) and 100 / (4 pi).
constexpr float kRayleighPhase = 5.9683104f;
constexpr float kMiePhase = 7.957747f;
constexpr float kExtinctionScale = 100.0f;
constexpr float kSkyPath = 2000.0f;
// The shadow camera of a shown firm looks from 40 degrees round and 60 down.
constexpr float kFirmShadowYaw = 0.6981317f;
constexpr float kFirmShadowPitch = 1.0471976f;
constexpr float kPlaceShadowFactor = 0.4f;
constexpr i32 kScatteredSkyStageMode = 23;

// The city's shadow coverage ramps from hi at the least camera distance to
// lo at the largest, by shadow detail level 1 to 4.
struct ShadowRamp {
    float hi, lo;
};
constexpr ShadowRamp kShadowRamps[] = {{0.6f, 0.3f}, {0.7f, 0.4f}, {0.8f, 0.6f}, {1.0f, 0.8f}};

// The animation file an actor plays keeps its use stamp while the actor is
// drawn. A set of the animation table carries its record number, and the
// actor's part number is the record's file number, so the record is reached
// without a search; a set from anywhere else is not the table's to stamp.
void stamp_actor_animation(const Actor* actor) {
    const AnimDef* set = actor->anim;
    if (!set) return;
    AnimationInfo* info = animation_res.get(set->id_number);
    if (info && info->set == set) info->stamp_use(i16(actor->anim_part));
}
constexpr i32 kShadowLevels = 4;

u8 to_byte(float v) {
    const float scaled = v * 255.0f;
    return scaled > 0.0f ? u8(std::min(scaled, 255.0f)) : 0;
}

}  // namespace

void actor_event_callback(Actor* actor, View* view, i32 event, Plane** meshes, i32* count, TransformNode** node) {
    (void)view;
    (void)meshes;
    (void)count;
    (void)node;
    if (event != kDrawnEvent) return;
    switch (actor->owner ? actor->owner->kind : OWNER_NONE) {
    case OWNER_DECOR: {
        Decor* decor = static_cast<Decor*>(actor->owner);
        decor->build_light_schedule();
        if (decor->info) decor->info->last_draw = i32(sys.last_tick_time);
        city_view.update_night_windows(actor, decor, nullptr, 0, nullptr);
        break;
    }
    case OWNER_BUILDING: {
        // The upgrade the actor shows keeps its drawn stamp and lights up.
        Building* building = static_cast<Building*>(actor->owner);
        for (i32 n = 1; building->upgrade_actors && n <= building->upgrades.count; ++n) {
            if (building->upgrade_actors[n - 1] != actor->list_index) continue;
            const FirmUpgradeEntry* entry = firm_upgrade_array.get(building->get_upgrade_item(n));
            if (FirmUpgradeItemInfo* upgrade = entry ? firm_upgrade_item_res.get(entry->upgrade) : nullptr)
                upgrade->stamp_drawn();
            city_view.update_night_windows(actor, nullptr, building, n, nullptr);
            break;
        }
        break;
    }
    case OWNER_STREET_LIGHT_POLE: static_cast<StreetLight*>(actor->owner)->apply_state(view); break;
    case OWNER_CAR: city_view.tilt_car_actor(static_cast<Car2*>(actor->owner)); break;
    case OWNER_WALKER: {
        Walker* walker = static_cast<Walker*>(actor->owner);
        city_view.place_walker_actor(actor, walker);
        if (ModelUnique* unique = model_res.unique(walker->appearance.unique_model)) unique->touch();
        if (ModelBody* body = model_res.body(walker->appearance.body_model)) body->touch();
        break;
    }
    case OWNER_WALKER_HEAD:
        if (Walker* walker = walker_array.get(static_cast<WalkerHead*>(actor->owner)->walker_id))
            if (ModelHead* head = model_res.head(walker->appearance.head_model)) head->touch();
        break;
    case OWNER_PLACE_BUILDING: {
        PlaceBuilding* building = static_cast<PlaceBuilding*>(actor->owner);
        if (PlaceInfo* info = building->info()) info->last_use = misc.get_time_ms();
        building->update_night_light();
        city_view.update_night_windows(actor, nullptr, nullptr, 0, building);
        break;
    }
    case OWNER_ITEM:
        // A model in sight is not unloaded as idle.
        if (ItemInfo* info = static_cast<Item*>(actor->owner)->get_info()) info->touch_model();
        break;
    case OWNER_ITEM_PARTICLE:
        if (Item* item = item_array.get(static_cast<Item::ItemParticle*>(actor->owner)->item_id))
            if (ItemInfo* info = item->get_info()) info->touch_model();
        break;
    case OWNER_ITEM_LIGHT_EFFECT:
        if (ItemInfo* info = static_cast<Item*>(actor->owner)->get_info()) info->touch_model();
        break;
    case OWNER_QUEUE1_ITEM:
    case OWNER_QUEUE2_ITEM: {
        // A held item is refreshed by no floor pass: a marker's tint reaches
        // its actor as it is drawn. Its fade does not: held props are shown
        // whole, their fade-in steps being too small to count at short frames.
        Item* item = static_cast<Item*>(actor->owner);
        if (ItemInfo* info = item->get_info()) info->touch_model();
        item->apply_tint();
        break;
    }
    case OWNER_ITEM_PREVIEW:
        if (ItemInfo* info = static_cast<ItemPreview*>(actor->owner)->info) info->touch_model();
        break;
    case OWNER_UNIT: {
        const UnitAppearance& look = static_cast<Unit*>(actor->owner)->look;
        if (ModelUnique* unique = model_res.unique(look.unique_model)) unique->touch();
        if (ModelBody* body = model_res.body(look.body_model)) body->touch();
        // The head hangs on the body: its model is stamped with it.
        if (ModelHead* head = model_res.head(look.head_model)) head->touch();
        break;
    }
    default: break;
    }
    stamp_actor_animation(actor);
}

void empty_actor_callback(Actor*, View*, i32, Plane**, i32*, TransformNode**) {}

void view_frame_start_callback(View* view) {
    (void)view;
    // The city's water surfaces and the shown floor's reflection (a render
    // target of its own, drawn through its group's reflective meshes) keep
    // no per-frame flag to clear.
}

ColorRGBA sky_colour_from(const SkyScattering& s, const D3DVECTOR& forward) {
    const float c = forward.x * s.sun_direction.x + forward.y * s.sun_direction.y + forward.z * s.sun_direction.z;
    const float rayleigh[3] = {s.rayleigh.x, s.rayleigh.y, s.rayleigh.z};
    const float mie[3] = {s.mie.x, s.mie.y, s.mie.z};
    const float sun[3] = {s.sun_colour.x, s.sun_colour.y, s.sun_colour.z};
    const float h = s.phase_h;
    // A base that is not positive has no real power: the Mie term is left
    // out rather than turning the colour into NaN.
    const float base = 1.0f + h + 2.0f * h * c;
    const float mie_phase = base > 0.0f ? (1.0f - h * h) / std::pow(base, 1.5f) : 0.0f;
    float out[3];
    for (i32 k = 0; k < 3; ++k) {
        const float beta =
            (rayleigh[k] * s.rayleigh_multiplier + mie[k] * s.mie_multiplier) * kExtinctionScale * s.extinction_factor;
        const float r = rayleigh[k] * (kRayleighPhase * s.rayleigh_multiplier) * (1.0f + c * c);
        const float m = mie[k] * (kMiePhase * s.mie_multiplier) * mie_phase;
        const float light = beta != 0.0f ? (r + m) * (1.0f - std::exp(-beta * kSkyPath)) / beta * sun[k] : 0.0f;
        out[k] = light * s.intensity * s.scale;
    }
    return ColorRGBA{to_byte(out[0]), to_byte(out[1]), to_byte(out[2]), 255};
}

SkyScattering sky_scattering_of(const ScatterParams& p) {
    const float* v = p.values();
    SkyScattering s{};
    s.rayleigh = D3DVECTOR{v[ScatterParams::BETA1], v[ScatterParams::BETA1 + 1], v[ScatterParams::BETA1 + 2]};
    s.mie = D3DVECTOR{v[ScatterParams::BETA2], v[ScatterParams::BETA2 + 1], v[ScatterParams::BETA2 + 2]};
    s.rayleigh_multiplier = v[ScatterParams::BETA1_SCALE];
    s.mie_multiplier = v[ScatterParams::BETA2_SCALE];
    s.phase_h = v[ScatterParams::HG_G];
    s.sun_colour =
        D3DVECTOR{v[ScatterParams::SUN_COLOR], v[ScatterParams::SUN_COLOR + 1], v[ScatterParams::SUN_COLOR + 2]};
    s.intensity = v[ScatterParams::SUN_INTENSITY];
    s.scale = v[ScatterParams::INSCATTER_SCALE];
    s.extinction_factor = v[ScatterParams::SCATTER_SCALE];
    s.sun_direction =
        D3DVECTOR{v[ScatterParams::SUN_VECTOR], v[ScatterParams::SUN_VECTOR + 1], v[ScatterParams::SUN_VECTOR + 2]};
    return s;
}

void sky_colour_callback(View* view, ColorRGBA* colour) {
    *colour = ColorRGBA{0, 0, 0, 0};
    if (!view || !view->scene) return;
    // Only a sky model (its first material of stage mode 23) takes its
    // colour from the light system's scattering record.
    const Plane* sky = view->scene->sky_mesh;
    if (!sky || sky->material_count < 1 || sky->materials[0].stage_mode != kScatteredSkyStageMode) return;
    TransformNode* camera = view->get_camera_node();
    camera->update_world(1);
    D3DVECTOR forward{camera->world._31, camera->world._32, 0.0f};
    const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y);
    if (length > 0.0f) forward = D3DVECTOR{forward.x / length, forward.y / length, 0.0f};
    *colour = sky_colour_from(sky_scattering_of(light_sys.current_set().scatter), forward);
}

float city_shadow_factor(i32 level, float distance) {
    if (level < 1 || level > kShadowLevels) return 0.0f;
    const ShadowRamp& ramp = kShadowRamps[level - 1];
    const float dmin = camera_distance_limits[1], dmax = camera_distance_limits[3];
    if (dmax == dmin) return ramp.hi;
    return ramp.hi - (distance - dmin) * (ramp.hi - ramp.lo) / (dmax - dmin);
}

void shadow_camera_callback(View* view, View* shadow_view, CameraParams* shadow_camera) {
    (void)view;
    (void)shadow_view;
    if (sys.game_mode == GAME_MODE_CITY) {
        if (city_view.current_firm()) {
            shadow_camera->heading = kFirmShadowYaw;
            shadow_camera->pitch = kFirmShadowPitch;
            return;
        }
        const float distance = city_view.view ? city_view.view->camera.distance : 0.0f;
        shadow_camera->ortho_scale *= city_shadow_factor(game_config.city_detail, distance);
    } else if (sys.game_mode == GAME_MODE_PLACE) {
        shadow_camera->ortho_scale *= kPlaceShadowFactor;
    }
}

bool shadow_update_callback(View* view) {
    (void)view;
    const i32 level = game_config.shadow_detail_threshold;
    return level >= 1 && level <= kShadowLevels;
}
