// The decor editing steps the city view's and the place view's editor modes
// share (see decor_tools.h).
#include "game/cityview/decor_tools.h"

#include <cmath>

#include "engine/app/input_device.h"
#include "engine/model/actor.h"
#include "game/city/decor.h"
#include "game/cityview/base_view.h"
#include "game/cityview/city_view.h"

// Holds the steps of decor editing without keeping any state: the caller owns the tinted id, the
// held type, its generation and the preview, and passes them in on each tick. Deleting goes from
// the picked owner to its actor and then to its array entry; placing keeps one use of a type and
// one preview made from it. A held pointer counts as live only while its saved generation equals
// the type array's, so that is checked before the pointer is used.
Decor* decor_under(BaseView& view, i32 sx, i32 sy) {
    Object* owner = view.pick_owner(sx, sy);
    return owner && owner->kind == OWNER_DECOR ? static_cast<Decor*>(owner) : nullptr;
}

void delete_decor_actor(Decor* decor) {
    if (!decor) return;
    Actor* actor = CityView::world_actor(decor->actor_index);
    // The actor goes only if this decor is still its owner; the index is cleared either way.
    if (actor && actor->owner == decor) BaseView::delete_actor(actor);
    decor->actor_index = 0;
}

void snap_to_decor_grid(D3DVECTOR* at, float grid) {
    if (grid == 0.0f) return;
    // floor rounds downwards on both sides of zero: with a step of 16, 37 becomes 32 and -5
    // becomes -16.
    at->x = std::floor(at->x / grid) * grid;
    at->y = std::floor(at->y / grid) * grid;
}

i32 delete_decor_step(BaseView& view, i32 tinted, bool double_press) {
    Decor* under = decor_under(view, input_device.x, input_device.y);
    // With no decor under the mouse the last tint stays, so a double press there still deletes the
    // tinted one.
    if (under && under->id != tinted) {
        delete_decor_actor(decor_array.get(tinted));
        tinted = under->id;
        if (Actor* actor = CityView::world_actor(under->actor_index)) CityView::tint_decor_mesh(actor->mesh);
    }
    if (!double_press) return tinted;
    if (Decor* decor = decor_array.get(tinted)) {
        delete_decor_actor(decor);
        decor_array.remove(decor->id);
    }
    return 0;
}

bool forget_released_decor_type(DecorInfo** held, u32 generation) {
    if (!*held || generation == decor_info_array.generation) return false;
    *held = nullptr;
    return true;
}

void hold_decor_type(DecorInfo** held, u32* generation, DecorInfo* info) {
    forget_released_decor_type(held, *generation);
    // Choosing the held type again must not take a second use, as only one is given back.
    if (info == *held) return;
    if (info) info->add_use();
    if (*held) decor_info_array.release_use(*held);
    *held = info;
    *generation = decor_info_array.generation;
}

Actor* decor_preview_step(BaseView& view, DecorInfo** held, u32 generation, Actor** preview, Object* owner, float yaw,
                          float height) {
    if (forget_released_decor_type(held, generation)) {
        if (*preview) BaseView::delete_actor(*preview);
        *preview = nullptr;
    }
    if (*held && !*preview) {
        ActorDef* model = (*held)->get_model();
        if (!model) return nullptr;
        *preview = view.add_actor(model, OWNER_PLACED_PREVIEW, owner);
        (*preview)->set_yaw(yaw);
        (*preview)->set_position_xyz(0.0f, 0.0f, height);
    }
    return *preview;
}

void release_decor_preview(Actor** preview, DecorInfo** held, u32* generation) {
    if (*preview) BaseView::delete_actor(*preview);
    *preview = nullptr;
    hold_decor_type(held, generation, nullptr);
}
