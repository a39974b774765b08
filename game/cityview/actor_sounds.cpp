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
    ActorSound sound;
    fill_actor_sound(actor, &sound);
    switch (sound.owner_kind) {
    case OWNER_UNIT: sound.male = static_cast<Unit*>(actor->owner)->get_gender() == kMale; break;
    case OWNER_WALKER:
        sound.male = unit_model_gender(static_cast<Walker*>(actor->owner)->appearance.model_class) == kMale;
        break;
    case OWNER_ITEM_PARTICLE: {
        const Item* item = item_array.get(static_cast<Item::ItemParticle*>(actor->owner)->item_id);
        const ItemInfo* info = item ? const_cast<Item*>(item)->get_info() : nullptr;
        sound.item_model = info ? info->name : nullptr;
        break;
    }
    default: break;
    }
    sound_man.try_play_sound(sound);
}

void BaseView::update_item_sounds() {
    const Floor* shown = static_cast<const Floor*>(floor());
    if (!actors || !shown) return;
    for (i32 i = shown->all_items.count; i >= 1; --i) {
        Item* item = item_array.get(id_list_at(shown->all_items, i));
        if (!item || item->as_stage()) continue;
        update_actor_sound(item->get_actor());
        if (const ParticleInstance* effect = particle_manager.instance(item->particle_holder.particle))
            update_actor_sound(effect->actor());
    }
}
