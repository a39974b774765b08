// The sounds of the world actors a view shows: a person's footsteps and
// cheers, a pedestrian's steps, a door, a stove at work, each started,
// moved or stopped as the actor's animation frame enters or leaves the
// window of a SOUND entry. The manager reads the actor; what only the game
// knows (an effect's item model, the person's gender) is added here.
#include "engine/audio/sound_man.h"
#include "engine/fx/particle_manager.h"
#include "engine/model/actor.h"
#include "game/city/walker.h"
#include "game/cityview/base_view.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/res/id_list.h"
#include "game/res/item_res.h"
#include "game/res/uniform_res.h"
#include "game/units/unit.h"

namespace {

constexpr i32 kMale = 1;

}  // namespace

void BaseView::update_actor_sound(Actor* actor) {
    if (!actor) return;
    const Object* owner = actor->owner;
    bool male = false;
    const char* item_model = nullptr;
    switch (owner ? owner->kind : 0) {
    case OWNER_UNIT: male = static_cast<const Unit*>(owner)->get_gender() == kMale; break;
    case OWNER_WALKER:
        male = unit_model_gender(static_cast<const Walker*>(owner)->appearance.model_class) == kMale;
        break;
    case OWNER_ITEM_PARTICLE: {
        const Item* item = item_array.get(static_cast<const Item::ItemParticle*>(owner)->item_id);
        const ItemInfo* info = item ? item->get_info() : nullptr;
        item_model = info ? info->name : nullptr;
        break;
    }
    default: break;
    }
    sound_man.update_actor_sound(actor, male, item_model);
}

void BaseView::update_item_sounds() {
    const Floor* shown = static_cast<const Floor*>(floor());
    if (!actors || !shown) return;
    // Asked once for the pass: the furniture that picks no sound can only let
    // go of a loop, and none is held by any actor most frames.
    const bool loops_held = sound_man.holds_owned_loop();
    for (i32 i = shown->all_items.count; i >= 1; --i) {
        Item* item = item_array.get(id_list_at(shown->all_items, i));
        if (!item || item->as_stage()) continue;
        Actor* actor = CityView::world_actor(item->actor);
        // Most furniture has no animation: it can only let go of a loop, and
        // needs nothing of its owner.
        if (actor && SoundMan::picks_no_sound(*actor)) {
            if (loops_held) sound_man.release_unwanted_loop(sound_man.find_effect_voice(actor));
        } else {
            update_actor_sound(actor);
        }
        // Most furniture has no effect: its handle (0) names no instance.
        if (item->particle_holder.particle == 0) continue;
        if (const ParticleInstance* effect = particle_manager.instance(item->particle_holder.particle))
            update_actor_sound(effect->actor());
    }
}
