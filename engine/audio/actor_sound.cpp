// The frame record of an actor's sound: which animation frame it shows, how
// far into it, and where the actor stands. The sound manager then picks the
// SOUND entry whose window holds that moment.
#include "engine/app/world_object.h"
#include "engine/audio/sound_man.h"
#include "engine/model/actor.h"
#include "engine/model/anim_def.h"

void fill_actor_sound(Actor* actor, ActorSound* out) {
    *out = ActorSound{};
    out->actor = actor;
    if (!actor) return;
    out->owner_kind = actor->owner ? actor->owner->kind : 0;
    float sphere[4];
    actor->get_world_point(sphere, true);
    out->point = D3DVECTOR{sphere[0], sphere[1], sphere[2]};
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

void SoundMan::update_actor_sound(Actor* actor, bool male, const char* item_model) {
    if (!actor) return;
    ActorSound sound;
    fill_actor_sound(actor, &sound);
    sound.male = male;
    sound.item_model = item_model;
    try_play_sound(sound);
}
