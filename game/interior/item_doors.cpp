// Doors, stairs, lifts and reception desks. The lobby door cycles closed,
// opening, open, closing: it opens as soon as a walker is in its list, stays
// open while any is, and each moving state lasts as long as its animation
// (an instant without an actor, so a door nobody sees still cycles).
#include "game/interior/item_doors.h"

#include <strings.h>

#include <cstring>

#include "engine/app/sys.h"
#include "engine/base/file.h"
#include "engine/base/misc.h"
#include "engine/model/actor.h"
#include "engine/model/anim_def.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "game/city/walker_array.h"
#include "game/interior/floor.h"
#include "game/interior/room.h"
#include "game/res/texture_res.h"
#include "game/res/animation_res.h"
#include "game/res/item_res.h"

namespace {

// Door state n plays action n + 1.
constexpr i32 kFirstDoorAction = 1;
constexpr const char* kLiftDoorTexture = "DUMBWALL";

}  // namespace

i32 lobby_door_action(i32 state) { return state + kFirstDoorAction; }

// ---- lobby door ---------------------------------------------------------------

ItemLobbyDoor::ItemLobbyDoor() { walkers.init(i32(sizeof(i32)), kWalkerGrowStep, 0); }

void ItemLobbyDoor::on_add() {
    state = CLOSED;
    state_time = sys.last_tick_time;
}

i32 ItemLobbyDoor::open() {
    if (state != CLOSED) return 0;
    state = OPENING;
    state_time = sys.last_tick_time;
    return 1;
}

i32 ItemLobbyDoor::close() {
    if (state != OPEN) return 0;
    state = CLOSING;
    state_time = sys.last_tick_time;
    return 1;
}

void ItemLobbyDoor::process() {
    bool changed = false;
    switch (state) {
    case CLOSED: changed = walkers.count > 0 && open(); break;
    case OPENING:
        if (is_state_done()) {
            state_time = sys.last_tick_time;
            state = OPEN;
            changed = true;
        }
        break;
    case OPEN: changed = walkers.count == 0 && close(); break;
    case CLOSING:
        if (is_state_done()) {
            state_time = sys.last_tick_time;
            state = CLOSED;
            changed = true;
        }
        break;
    default: break;
    }
    if (changed) start_state_animation();
}

void ItemLobbyDoor::start_state_animation() {
    Actor* a = get_actor();
    if (!a) return;
    AnimDef* def = a->anim ? a->anim : get_anim_def();
    const char* name = get_action_anim_name(lobby_door_action(state), ACTION_KIND_ITEM, a, def);
    // The state began this tick: its clip begins now on the clock the actor
    // plays on (the game-time clock, which runs ahead of the tick stamp above
    // speed 1 and stands while the game is paused). The tick stamp read on
    // that clock lies in the clip's past or future: the door showed open or
    // shut at once, or held its last pose.
    a->play_animation(def, name, a->clock_now(), 1, 0, 0.0f);
}

Walker* ItemLobbyDoor::get_walker(i32 n) {
    const i32* entry = static_cast<const i32*>(n >= 1 ? walkers.get(n) : nullptr);
    return entry ? walker_array.get(*entry) : nullptr;
}

AnimDef* ItemLobbyDoor::get_anim_def() { return item_anim_def(info); }

u32 ItemLobbyDoor::anim_length(i32 for_state) {
    Actor* a = get_actor();
    if (!a) return 0;
    AnimDef* def = a->anim ? a->anim : get_anim_def();
    if (!def) return 0;
    const char* name = get_action_anim_name(lobby_door_action(for_state), ACTION_KIND_ITEM, a, def);
    const AnimDef::Found found = def->find_animation(name, 0, nullptr);
    const AnimRecord* rec = found.number ? def->get_animation(found.number, found.part) : nullptr;
    return rec && rec->end > rec->start ? u32(rec->end - rec->start) : 0;
}

bool ItemLobbyDoor::is_state_done() { return sys.last_tick_time - state_time >= anim_length(state); }

void ItemLobbyDoor::random_outside_cell(i32* x, i32* y) {
    const i32 w = x2 - x1 + 1, d = y2 - y1 + 1;
    switch (direction) {
    case 2:
        *x = x2 + 1 + misc.random(kOutsideDepth);
        *y = y1 + misc.random(d);
        break;
    case 4:
        *x = x1 + misc.random(w);
        *y = y2 + 1 + misc.random(kOutsideDepth);
        break;
    case 6:
        *x = x1 - 1 - misc.random(kOutsideDepth);
        *y = y1 + misc.random(d);
        break;
    default:
        *x = x1 + misc.random(w);
        *y = y1 - 1 - misc.random(kOutsideDepth);
        break;
    }
}

// ---- restroom door ------------------------------------------------------------

void ItemRestroomDoor::clear_stale_users() {
    Item::clear_stale_users();
    occupants = 0;
}

// ---- food lift ----------------------------------------------------------------

void ItemFoodLift::apply_wall_texture(Plane* mesh) {
    if (!mesh) return;
    const Room* in = room_array.get(room);
    const Floor* on = floor_array.get(floor);
    i32 index = in && in->wall_texture >= 1 && in->wall_texture <= wall_texture_res.count ? in->wall_texture : 0;
    if (!index && on) index = on->wall_texture;
    if (index < 1 || index > wall_texture_res.count) return;
    TextureBase* wall =
        texture_manager.load(wall_texture_res.get(index)->code, TextureManager::LOAD_IMAGE, false, false);
    if (!wall) return;
    // The lift's own door panel keeps its texture.
    for (i32 m = 0; m < mesh->material_count; ++m) {
        Material& material = mesh->materials[m];
        if (material.textures[0] && strcasecmp(material.textures[0]->name, kLiftDoorTexture) != 0)
            material.set_texture(0, wall);
    }
    texture_manager.release(wall);
}

// ---- reception desk -----------------------------------------------------------

i32 ItemRecept::pick_free_slot() {
    if (is_removing()) return -1;
    // Guests take the even slots below two: slot 0 alone.
    return user_slot_count > 0 && user_slots[0] == 0 ? 0 : -1;
}
