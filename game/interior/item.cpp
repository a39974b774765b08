// The item base: construction and set-up from the item tables, the user
// slots and the busy rule, the fade and the shadow pass every item shares.
// The saved form of every item class is game/save/item_save.cpp.
#include "game/interior/item.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/app/sys.h"
#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/fx/particle_manager.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/model/actor.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/colour.h"
#include "engine/scene/view.h"
#include "game/interior/item_lights.h"
#include "game/business/food_order.h"
#include "game/business/people_hooks.h"
#include "game/city/game_view_hooks.h"
#include "game/interior/floor.h"
#include "game/interior/floor_queries.h"
#include "game/interior/item_doors.h"
#include "game/interior/room.h"
#include "game/res/animation_res.h"
#include "game/res/item_res.h"

namespace {

// Per elapsed millisecond of a paused tick the fade moves this much of the
// full range, so that a fade takes about a second.
constexpr float kFadePerMs = 0.255f;
// The actor's own opacity among its alpha factors (the others are the
// views' distance fade and effects).
constexpr i32 kOpacityFactor = 0;

}  // namespace

Item::Item() { std::memset(anim_name, 0, sizeof anim_name); }

Item::~Item() { Item::deinit(); }

void Item::free_user_slots() {
    if (user_slots) MEM_DEL(user_slots);
    user_slots = nullptr;
    user_slot_count = 0;
}

// A use slot whose unit went (or is on its way out) is free again; the units
// answer whether one went (game/business/people_hooks.h).
void Item::clear_stale_users() {
    for (i32 i = 0; i < user_slot_count; ++i)
        if (people_hooks.unit_gone(user_slots[i])) user_slots[i] = 0;
}

void Item::deinit() {
    if (actor) {
        Actor* a = game_views.world_actor(actor);
        if (a) game_views.delete_actor(a);
        actor = 0;
    }
    if (particle_holder.particle) {
        particle_manager.remove(particle_holder.particle);
        particle_holder.particle = 0;
    }
    free_user_slots();
    carrier_id = 0;
}

void Item::setup(i32 info_index, i32 dir, i32 x, i32 y) {
    ItemInfo* def = item_res.get_info(info_index);
    info = i16(info_index);
    item_class = def ? def->item_class : 0;
    type = def ? def->type : 0;
    direction = u8(dir);
    x1 = i16(x);
    y1 = i16(y);
    x2 = i16(x + (def ? def->get_width(dir) : 1) - 1);
    y2 = i16(y + (def ? def->get_depth(dir) : 1) - 1);
    mark = -1;
    free_user_slots();
    if (def && def->user_capacity > 0) {
        user_slot_count = def->user_capacity;
        user_slots = static_cast<i16*>(MEM_ALLOC_ZERO(i32(sizeof(i16)) * user_slot_count));
    }
}

ItemInfo* Item::get_info() const { return item_res.get_info(info); }

u8 Item::placement_code() const {
    const ItemType* t = item_res.get_type(type);
    return t ? t->placement : 0;
}

u8 Item::type_flags() const {
    const ItemType* t = item_res.get_type(type);
    return t ? t->flags : 0;
}

void Item::get_height_range(float* lowest, float* highest) {
    ItemInfo* def = item_res.get_info(info);
    float low = 0, high = 0;
    if (def) def->get_height_range(low, high);
    float offset = 0;
    switch (placement_code()) {
    case 'C':
    case 'G':
    case 'W': offset = def ? float(def->mount_height) : 0.0f; break;
    case 'O': {
        // It stands on top of the item under its first cell.
        const Room* in = room_array.get(room);
        const Floor* on = floor_array.get(floor);
        const DynArray* ids = in ? &in->items : on ? &on->loose_items : nullptr;
        const Item* support =
            ids ? item_array.get(find_overlapping_in(*ids, info, direction, x1, y1, OVERLAP_SUPPORTS)) : nullptr;
        const ItemInfo* support_def = support ? support->get_info() : nullptr;
        if (support_def) offset = float(support_def->top_height);
        break;
    }
    default: break;
    }
    if (lowest) *lowest = low + offset;
    if (highest) *highest = high + offset;
}

bool Item::is_in_use(i32 slot) {
    // A food lift answers for its whole lift (orders waiting, any lift item
    // in use); the lift's own test asks its items the plain question.
    static bool asking_for_lift = false;
    if (ItemFoodLift* lift_item = as_food_lift(); lift_item && !asking_for_lift) {
        if (const FoodLift* lift = food_lift_array.get(lift_item->food_lift_id)) {
            asking_for_lift = true;
            const bool busy = lift->is_busy();
            asking_for_lift = false;
            return busy;
        }
    }
    if (is_removing()) return true;
    if (ItemRestroomDoor* door = as_restroom_door()) return door->occupants > 0;
    if (slot != -1) return slot >= 0 && slot < user_slot_count && user_slots[slot] != 0;
    for (i32 i = 0; i < user_slot_count; ++i)
        if (user_slots[i]) return true;
    return false;
}

i32 Item::assign_user(i32 unit, i32 slot) {
    if (user_slot_count <= 0) return -1;
    if (slot >= 0) {
        if (slot >= user_slot_count) return -1;
        user_slots[slot] = i16(unit);
        return slot;
    }
    i32 free_count = 0;
    for (i32 i = 0; i < user_slot_count; ++i)
        if (!user_slots[i]) ++free_count;
    if (!free_count) return -1;
    i32 rank = misc.random(free_count);
    for (i32 i = 0; i < user_slot_count; ++i) {
        if (user_slots[i]) continue;
        if (rank-- == 0) {
            user_slots[i] = i16(unit);
            return i;
        }
    }
    return -1;
}

void Item::release_user(i32 unit) {
    const i32 slot = find_user_slot(unit);
    if (slot >= 0) user_slots[slot] = 0;
}

i32 Item::find_user_slot(i32 unit) const {
    for (i32 i = 0; i < user_slot_count; ++i)
        if (user_slots[i] == unit) return i;
    return -1;
}

void Item::get_placement(ItemPlacement* out) {
    out->item = this;
    out->item_class = item_class;
    out->type = type;
    out->info = info;
    out->direction = direction;
    out->x1 = x1;
    out->y1 = y1;
    out->x2 = x2;
    out->y2 = y2;
}

void Item::update_fade() {
    if (alpha >= kAlphaFadeEnd) {
        alpha = kAlphaShown;
        return;
    }
    if (sys.is_clock_running()) {
        alpha = is_removing() ? 0 : kAlphaShown;
        return;
    }
    const i32 speed = sys.speed > 1 ? sys.speed : 1;
    i32 step = i32(float(sys.elapsed_ms) * kFadePerMs * float(speed));
    if (step < 1) step = 1;
    i32 next = is_removing() ? alpha - step : alpha + step;
    if (next < 0) next = 0;
    if (next > kAlphaFadeEnd) next = kAlphaFadeEnd;
    alpha = u8(next);
}

Actor* Item::get_actor() const { return actor ? game_views.world_actor(actor) : nullptr; }

void Item::update_scene_effect() {
    Actor* a = get_actor();
    if (!a) return;
    if (type == ITEM_TYPE_HIDDEN_1 || type == ITEM_TYPE_HIDDEN_2 || type == ITEM_TYPE_HIDDEN_3) {
        alpha = 0;
        return;
    }
    apply_tint();
    a->set_alpha_factor(alpha, kOpacityFactor);
}

bool Item::effect_settled(const Actor& a) {
    constexpr u8 kWhole = 255;
    if (alpha != kAlphaShown || is_removing()) return false;
    if (type == ITEM_TYPE_HIDDEN_1 || type == ITEM_TYPE_HIDDEN_2 || type == ITEM_TYPE_HIDDEN_3) return false;
    // Whole opacity in all three factors ends no fade unless one runs.
    if (a.alpha_factor[0] != kWhole || a.alpha_factor[1] != kWhole || a.alpha_factor[2] != kWhole) return false;
    if (a.fade_mode == 1) return false;
    return a.tint_mark || !as_icon_arrow();
}

void Item::apply_tint() {
    Actor* a = get_actor();
    // An icon arrow colours its actor once, until its colour changes.
    if (const ItemIconArrow* arrow = as_icon_arrow(); a && arrow && !a->tint_mark) {
        const ColorBGRA c{arrow->colour[2], arrow->colour[1], arrow->colour[0], arrow->colour[3]};
        a->set_color_override(1, c);
        a->tint_mark = 1;
    }
}

void Item::update_particle() {
    if (!particle_holder.particle || !actor || sys.speed == 0 || is_removing()) return;
    // The particle manager's pass in the city view's or the place view's step
    // advances the effect with every other.
}

void Item::apply_electricity_textures() {
    Actor* a = get_actor();
    Plane* mesh = a ? a->mesh : nullptr;
    if (!mesh) return;
    for (i32 m = mesh->material_count - 1; m >= 0; --m) {
        Material& material = mesh->materials[m];
        const TextureBase* current = material.textures[0];
        if (!current || !current->name[0]) continue;
        char upper[sizeof current->name];
        std::snprintf(upper, sizeof upper, "%s", current->name);
        for (char* c = upper; *c; ++c) *c = char(std::toupper(static_cast<unsigned char>(*c)));
        if (!std::strstr(upper, "ELECTRICITY")) continue;
        // A different one of the three each drawn frame makes the sparks flicker.
        static const char* const kSparks[] = {"Electricity01", "Electricity02", "Electricity03"};
        TextureBase* spark = texture_manager.load(kSparks[misc.random(3)], TextureManager::LOAD_IMAGE, false, false);
        if (!spark) continue;
        if (spark != current) material.set_texture(0, spark);
        texture_manager.release(spark);
    }
}

void Item::set_anim_name(const char* text) {
    std::strncpy(anim_name, text ? text : "", kAnimNameSize - 1);
    anim_name[kAnimNameSize - 1] = 0;
}

AnimDef* item_anim_def(i32 info) {
    const ItemInfo* def = item_res.get_info(info);
    if (!def || !def->animation[0]) return nullptr;
    const i32 record = animation_res.find_record(def->animation);
    return record ? animation_res(record) : nullptr;
}

void Item::play_action(i32 action, u32 start_time, i32, i32 mode, Actor* on) {
    AnimDef* set = on ? (on->anim ? on->anim : item_anim_def(info)) : nullptr;
    if (!set) return;
    const char* name = get_action_anim_name(action, ACTION_KIND_ITEM, on, set);
    on->play_animation(set, name, i32(start_time), u8(mode), 0, 0.0f);
}

bool Item::draw_in_pass(const void* view, i32) {
    const View* v = static_cast<const View*>(view);
    if (!v || !v->shadow_pass) return true;
    switch (item_class) {
    case ITEM_CLASS_DOOR:
    case ITEM_CLASS_LOBBY_DOOR:
    case ITEM_CLASS_STAIR:
    case ITEM_CLASS_WINDOW_LIGHT:
        if (game_views.shown_firm()) return false;
        break;
    default: break;
    }
    return alpha == kAlphaShown;
}
