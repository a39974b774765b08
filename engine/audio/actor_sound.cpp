// The frame record of an actor's sound: which animation frame it shows, how
// far into it, and where the actor stands. The sound manager then picks the
// SOUND entry whose window holds that moment.
#include "engine/app/world_object.h"
#include "engine/audio/sound_man.h"
#include "engine/model/actor.h"
#include "engine/model/anim_def.h"

namespace {

// Everything of the record but the actor's point, which only a sound that
// plays or moves needs.
void fill_actor_frame(Actor* actor, ActorSound* out) {
    *out = ActorSound{};
    out->actor = actor;
    if (!actor) return;
    out->owner_kind = actor->owner ? actor->owner->kind : 0;
    AnimDef* anim = actor->anim;
    if (!anim) return;
    out->has_anim = true;
    if (const AnimRecord* frame = anim->get_animation(actor->anim_index, actor->anim_part)) {
        out->frame_name = frame->name;
        out->frame_start = frame->start;
        out->frame_end = frame->end;
    }
    out->elapsed_ms = actor->anim_time;
    out->anim_loops = actor->loop_mode != 0;
    out->anim_start_ms = u32(actor->anim_start);
    out->anim_clock_ms = u32(actor->clock_now());
}

D3DVECTOR actor_point(const Actor* actor) {
    float sphere[4];
    actor->get_world_point(sphere, true);
    return D3DVECTOR{sphere[0], sphere[1], sphere[2]};
}

}  // namespace

void fill_actor_sound(Actor* actor, ActorSound* out) {
    fill_actor_frame(actor, out);
    if (actor) out->point = actor_point(actor);
}

bool SoundMan::picks_no_sound(const Actor& actor) {
    return !actor.anim && !(actor.owner && actor.owner->kind == kItemEffectKind);
}

void SoundMan::update_actor_sound(Actor* actor, bool male, const char* item_model) {
    if (!actor) return;
    // The views ask this of every shown actor every frame, and most make no
    // sound. Without an animation frame only an item's effect can pick one
    // (by its item's model): any other actor can only let go of a loop it
    // still holds.
    if (picks_no_sound(*actor)) {
        release_unwanted_loop(find_effect_voice(actor));
        return;
    }
    ActorSound sound;
    fill_actor_frame(actor, &sound);
    sound.male = male;
    sound.item_model = item_model;
    const i32 entry = pick_actor_sound(sound);
    const i32 n = find_effect_voice(actor);
    // Where the actor stands is worked out only for a sound that plays.
    if (entry > 0) sound.point = actor_point(actor);
    play_picked_sound(sound, entry, n);
}
