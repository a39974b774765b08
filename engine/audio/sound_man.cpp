/*
 * Turns the game's requests for effects, actor sounds, speech, ambience and music into work for
 * the OpenAL layer or the music script. Speech and ambience have fixed slots with a source of
 * their own, while effects and actor sounds share a pool of voices numbered from 1, with 0 meaning
 * none. A voice is free when its queue is empty, so finished sounds must be stopped and unqueued,
 * which both view updates do first. init needs the sound layer to be open already, or the sources
 * stay null; deinit may be called by that layer as it closes.
 */
#include "engine/audio/sound_man.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <cstdlib>
#include <cstring>

#include "engine/app/game_play_hook.h"
#include "engine/app/sys.h"
#include "engine/app/tick_hooks.h"
#include "engine/audio/music.h"
#include "engine/audio/sound3d.h"
#include "engine/audio/sound_res.h"
#include "engine/base/error.h"
#include "engine/base/misc.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"

namespace {

// These two cues pick one of several pieces by chance; their table entries hold a %d and are not
// invoked as they stand.
constexpr i32 kRandomCue = 4;
constexpr i32 kAdventureCue = 5;
constexpr i32 kRestaurantPieces = 6;
constexpr i32 kAdventurePieces = 3;
constexpr i32 kCarKind = 28;
constexpr i32 kItemKind = SoundMan::kItemEffectKind;
constexpr i32 kUnitKind = 10;
constexpr i32 kWalkerKind = 38;
constexpr i32 kModelNameChars = 10;
constexpr i32 kAmbienceChance = 20;
constexpr i32 kMusicStepPerVolume = 96;

// Cue n is entry n - 1, so the order of the names is fixed by the cue numbers.
const char* const kCueRoutines[SoundMan::kCueCount] = {
    "StopMusic",
    "FadeOutTitleTrack",
    "MusicTitleTrack",
    "MusicRestaurant%d",
    "MusicAdventure%d",
    "MusicCookingContestIntro",
    "MusicCookingContestGo",
    "CookingContestScoreBoard",
    "IntroMusic",
    "BackgroundMusic",
    "NpcEncounter",
    "BuildNewRestaurant",
    "TemporaryShutDown",
    "ReOpen",
    "GrandOpening",
    "InsertObject",
    "Message",
    "ReceivingMoney",
    "TalkingWithCustomer",
    "WinScenario",
    "WinScenarioFadeOut",
    "LoseScenario",
    "LoseScenarioFadeOut",
    "WinCookingContest",
    "LoseCookingContest",
    "FinancialReport",
    "FinancialReportStop",
    "CustomerSatisfaction",
    "ExteriorUpgrade",
};

// Exactly zero stands for a sound without a place of its own.
bool at_origin(const D3DVECTOR& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Left squared, since distances are only compared with each other.
float distance2(const D3DVECTOR& a, const D3DVECTOR& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// A key of section "SOUND"; the game's own hook ends the program on a
// missing one, another hook may answer null (taken as 0).
const char* sound_key(const char* key) { return game_play_hook ? game_play_hook->text("SOUND", key) : nullptr; }

i32 sound_key_int(const char* key) {
    const char* t = sound_key(key);
    return t ? i32(std::strtol(t, nullptr, 10)) : 0;
}

float sound_key_float(const char* key) {
    const char* t = sound_key(key);
    return t ? std::strtof(t, nullptr) : 0.0f;
}

// The letter that pick_actor_sound compares with an entry's group.
char sound_group(i32 kind) {
    switch (kind) {
    case 1:
    case 12:
    case 13: return 'I';
    case kUnitKind: return 'U';
    case kWalkerKind: return 'W';
    default: return 0;
    }
}

// The ambient car: the game looks through the current city's cars.
bool find_ambient_car() { return tick_hooks && tick_hooks->find_ambient_car(sys.last_tick_time); }

void start_sound(SoundSource* s, SoundBuffer* b, const SoundEntry& e) {
    // The loop flag is written for every sound because sources are reused and would keep the flag
    // of the one before.
    s->queue(b);
    s->set_looping(e.loops() ? 1 : 0);
}

}  // namespace

const char* music_cue_routine(i32 cue) {
    // Cues count from 1, and a number out of range gives null. Cues 4 and 5 give the pattern with
    // its %d, not a routine that can be invoked.
    return cue >= 1 && cue <= SoundMan::kCueCount ? kCueRoutines[cue - 1] : nullptr;
}

// ---- SoundVoice ----

void SoundVoice::stop() {
    // Stopping comes first, as OpenAL gives back only processed buffers and stopping makes all of
    // them so. The emptied queue is what marks the voice as free.
    if (source) {
        source->stop();
        source->unqueue(source->buffers_queued());
    }
    // Cleared even without a source, so find_effect_voice no longer ties the actor to this voice.
    owner = nullptr;
}

// ---- SoundMan ----

void SoundMan::init() {
    // The sound layer may go first (a fatal exit destroys it before the
    // shell's shutdown stops every sound): these sources go with it.
    sound3d.before_release = [] { sound_man.deinit(); };
    // With sound off these come back null, which is why the slots are tested before use.
    for (SoundSource*& s : slots) s = sound3d.create_source();
    for (SoundVoice& v : voices) {
        v.source = sound3d.create_source();
        v.owner = nullptr;
    }
    // A generator apart from misc, started from its seed, that draws among the gendered variants
    // in play_actor_sound.
    variety.set_random_seed(misc.get_random_seed());
    read_settings();
}

void SoundMan::read_settings() {
    // Read while resources load; a table the game does not hold yet is
    // loaded for these keys alone.
    const bool was_loaded = !game_play_hook || game_play_hook->loaded();
    // Reached only with a hook present, since a null hook counts as loaded above.
    if (!was_loaded) game_play_hook->load();
    ambi_min_z = sound_key_float("ambiMinZ");
    ambi_max_z = sound_key_float("ambiMaxZ");
    // Cut to 8 bits, so these keys have to lie within 0 to 255: 300 would become 44.
    horn_rand = u8(sound_key_int("hornRand"));
    horn_min_c = u8(sound_key_int("hornMinC"));
    horn_max_c = u8(sound_key_int("hornMaxC"));
    unit_timer_range = u16(sound_key_int("unitTmRg"));
    // Gives back only what was loaded here; a table the game already held stays.
    if (!was_loaded) game_play_hook->release();
}

void SoundMan::deinit() {
    // The pointers are nulled so that a second call, from the sound layer or the game, finds
    // nothing left to delete.
    for (SoundSource*& s : slots) {
        sound3d.delete_source(s);
        s = nullptr;
    }
    for (SoundVoice& v : voices) {
        sound3d.delete_source(v.source);
        v.source = nullptr;
        v.owner = nullptr;
    }
    // Goes after the sources, one of which may still have had it queued.
    sound3d.delete_buffer(voice_buffer);
    voice_buffer = nullptr;
}

i32 SoundMan::allocate_effect_voice(const D3DVECTOR& position) {
    // First pass: the lowest voice with an empty queue is taken. A finished one-shot met on the
    // way is emptied but not taken in this pass.
    for (i32 n = 1; n <= kVoiceCount; ++n) {
        SoundVoice& v = voices[n - 1];
        if (!v.source) continue;
        if (v.source->buffers_queued() > 0) {
            if (!v.source->looping && v.source->get_state() == SOUND_STATE_STOPPED) v.stop();
            continue;
        }
        return n;
    }
    // No voice is idle, so the one farthest from the listener may give way. With the listener at
    // the origin and voices at 10 and 30 units (100 and 900 squared), a new sound at 20 takes the
    // voice at 30, while one at 40 is dropped.
    const D3DVECTOR listener = sound3d.listener ? sound3d.listener->position : D3DVECTOR{0, 0, 0};
    i32 candidate = 0;
    float best = 0.0f;
    for (i32 n = 1; n <= kVoiceCount; ++n) {
        const SoundVoice& v = voices[n - 1];
        if (!v.source || at_origin(v.source->position)) continue;
        const float d = distance2(listener, v.source->position);
        // A best of 0 means that no candidate has been found yet.
        if (d > best || best == 0.0f) {
            best = d;
            candidate = n;
        }
    }
    // A sound without a place skips this test and so takes the farthest voice whatever its
    // distance.
    if (!at_origin(position)) {
        const float d = distance2(listener, position);
        if (d > best || best == 0.0f) candidate = 0;
    }
    if (candidate == 0) return 0;
    // Empties the voice and drops its owner before the new sound is queued on it.
    voices[candidate - 1].stop();
    return candidate;
}

i32 SoundMan::play_sound_effect(SoundEffect request) {
    if (!sound3d.listener) return 0;
    SoundEntry* e = sound_res_find(request.name);
    if (!e) return 0;
    // Fetched before a voice is asked for, since allocating may cut off another sound, which would
    // be wasted without a buffer.
    SoundBuffer* b = e->get_buffer(1, true);
    if (!b) return 0;
    const D3DVECTOR where{request.x, request.y, request.z};
    const i32 n = allocate_effect_voice(where);
    if (n == 0) return 0;
    SoundSource* s = voices[n - 1].source;
    start_sound(s, b, *e);
    // The source still has the settings of its last sound, so they are all written anew.
    s->set_max_distance(e->max_distance);
    s->set_reference_distance(e->reference_distance);
    s->set_gain(e->gain);
    s->set_rolloff(e->rolloff);
    s->set_relative(0);
    // A sound without a place starts where the listener stands now. That is a point in the world
    // and does not follow the listener afterwards.
    s->set_position(at_origin(where) ? sound3d.listener->position : where);
    s->play();
    // Without an owner the effect survives stop_all(true, ...); the caller can end it with the
    // number returned.
    voices[n - 1].owner = nullptr;
    return n;
}

void SoundMan::play_music_cue(i32 cue) {
    // Cut to 8 bits before the range test: 260 counts as cue 4, and 200 becomes -56 and is
    // refused.
    const i8 n = i8(cue);
    if (!music_script || n < 1 || n > kCueCount) return;
    const char* routine = kCueRoutines[n - 1];
    // Has to outlive the branches below, since routine may point into it when the script is
    // called.
    char name[32];
    if (n == kRandomCue) {
        std::snprintf(name, sizeof name, "MusicRestaurant%d", misc.random_range(1, kRestaurantPieces));
        routine = name;
    } else if (n == kAdventureCue) {
        std::snprintf(name, sizeof name, "MusicAdventure%d", misc.random_range(1, kAdventurePieces));
        routine = name;
    }
    music_script->invoke_routine(routine);
}

void SoundMan::stop_all(bool owned_only, bool with_voice) {
    // The VOICE slot is left out because its buffer must be deleted as well, which stop_voice
    // does.
    for (i32 i : {RESERVED_1, RESERVED_2, CAR_AMBIENCE, CONTEST_AMBIENCE, MOVIE}) {
        if (!slots[i]) continue;
        slots[i]->stop();
        slots[i]->unqueue(slots[i]->buffers_queued());
    }
    if (with_voice) stop_voice();
    // With owned_only the ownerless effects started by play_sound_effect play on.
    for (SoundVoice& v : voices)
        if (!owned_only || v.owner) v.stop();
}

void SoundMan::release_effect_voice(i32 n) {
    // stop_actor_sound passes 0 for an actor without a voice, so voice() has to answer null for
    // that.
    if (SoundVoice* v = voice(n)) v->stop();
}

void SoundMan::release_finished_effects() {
    for (SoundVoice& v : voices) {
        // The queue count comes from the record and the state from the library, so idle voices are
        // ruled out before the dearer question.
        if (v.source && !v.source->looping && v.source->buffers_queued() > 0 &&
            v.source->get_state() == SOUND_STATE_STOPPED)
            v.stop();
    }
}

void SoundMan::release_finished_voice() {
    SoundSource* s = slots[VOICE];
    if (s && s->buffers_queued() > 0 && s->get_state() == SOUND_STATE_STOPPED) stop_voice();
}

// ---- actor sounds ----

i32 SoundMan::find_effect_voice(Actor* actor) const {
    // Ownerless voices hold null, so a null actor would otherwise match one of them.
    if (!actor) return 0;
    for (i32 n = 1; n <= kVoiceCount; ++n)
        if (voices[n - 1].owner == actor) return n;
    return 0;
}

void SoundMan::stop_actor_sound(Actor* actor) { release_effect_voice(find_effect_voice(actor)); }

// Answers the number of the entry that should sound now, or 0, and starts nothing. Items are
// looked up by model name, other actors by frame name and by the phase of their animation.
i32 SoundMan::pick_actor_sound(const ActorSound& a) {
    if (a.owner_kind == kItemKind) {
        if (!can_play_ambience() || !a.item_model) return 0;
        // The model's name cut to the table's name length, without its
        // extension (copied by hand: a formatted copy cost more than the
        // lookup, for every shown effect every frame).
        char name[kModelNameChars + 1];
        i32 length = 0;
        while (length < kModelNameChars && a.item_model[length]) {
            name[length] = a.item_model[length];
            ++length;
        }
        // The cut to ten characters comes before the search for the dot: "fountain.x" gives
        // "fountain", but "coffeemaker.x" gives "coffeemake".
        name[length] = 0;
        if (char* dot = std::strrchr(name, '.')) *dot = 0;
        SoundEntry* e = sound_res_find(name);
        // Above speed 1 only entries marked fast are heard.
        if (!e || (sys.speed > 1 && !e->fast())) return 0;
        return e->number;
    }
    if (!a.has_anim || !can_play_ambience()) return 0;
    const float span = a.frame_end - a.frame_start;
    const i32 length = i32(span);
    u32 t = a.elapsed_ms;
    // A looping animation wraps: with length 800, 2000 ms elapsed count as 400. One that plays
    // once and has run out has nothing remaining below and stays silent.
    if (a.anim_loops && length > 0) t %= u32(length);
    const i32 remaining = span > float(t) ? length - i32(t) : 0;
    if (remaining <= 0 || !a.frame_name) return 0;
    const char group = sound_group(a.owner_kind);
    const i16 length16 = i16(length);
    // The length is above 0 here, but its low 16 bits can still be 0, as with 65536, and it is the
    // divisor of the phase.
    if (length16 == 0) return 0;
    // The phase is worked out at the first entry of the frame's name: most
    // frames have none.
    bool phase_known = false;
    i32 phase = 0;
    for (i32 n = 1; n <= sound_res.count; ++n) {
        const SoundEntry* e = sound_res.entry(n);
        if (e->group != group || (!e->fast() && sys.speed > 1)) continue;
        if (std::strcmp(e->anim_name, a.frame_name) != 0) continue;
        if (!phase_known) {
            // With a clock of 2700, a start of 100 and a length of 800 the phase is 2600 mod 800,
            // or 200.
            phase = i32(std::fmod(double(a.anim_clock_ms - a.anim_start_ms), double(length16)));
            phase_known = true;
        }
        // Both ends count, and the first fitting entry wins. Entries may share a frame name and
        // differ in their windows.
        if (e->window_start <= phase && phase <= e->window_end) return n;
    }
    return 0;
}

void SoundMan::play_actor_sound(i32 entry, i32 n, const ActorSound& a) {
    SoundEntry* e = sound_res.entry(entry);
    SoundVoice* v = voice(n);
    if (!e || !v || !v->source) return;
    SoundBuffer* b = nullptr;
    switch (a.owner_kind) {
    case 1:
    case kItemKind:
    case 12:
    case 13: b = e->get_buffer(1, true); break;
    case kUnitKind:
    case kWalkerKind: b = e->random_buffer_for_gender(a.male, variety); break;
    default: return;
    }
    // Nothing has been queued or owned yet, so the voice stays free.
    if (!b) return;
    SoundSource* s = v->source;
    start_sound(s, b, *e);
    s->set_gain(e->gain);
    s->set_max_distance(e->max_distance);
    s->set_reference_distance(e->reference_distance);
    s->set_position(a.point);
    s->set_rolloff(e->rolloff);
    s->play();
    // Lets the next call for this actor find the running sound and move it instead of starting it
    // again.
    v->owner = a.actor;
}

void SoundMan::try_play_sound(const ActorSound& a) {
    play_picked_sound(a, pick_actor_sound(a), find_effect_voice(a.actor));
}

// Entry e and voice n are both 0 for none. A wanted sound starts if the actor has no voice; if it
// has one, that voice only follows the actor and is not restarted, even for another entry. With
// nothing wanted, a loop is ended.
void SoundMan::play_picked_sound(const ActorSound& a, i32 e, i32 n) {
    if (e > 0) {
        if (n == 0) {
            const i32 free_voice = allocate_effect_voice(a.point);
            if (free_voice) play_actor_sound(e, free_voice, a);
        } else {
            voices[n - 1].source->set_position(a.point);
        }
    } else {
        release_unwanted_loop(n);
    }
}

// One-shots do not count: they end by themselves and are taken up by release_finished_effects.
bool SoundMan::holds_owned_loop() const {
    for (const SoundVoice& v : voices)
        if (v.owner && v.source && v.source->looping) return true;
    return false;
}

void SoundMan::release_unwanted_loop(i32 n) {
    // A one-shot may play to its end after its animation has moved on; a loop would never end.
    if (n > 0 && voices[n - 1].source->looping) release_effect_voice(n);
}

// ---- the voice ----

void SoundMan::stop_voice() {
    if (SoundSource* s = slots[VOICE]) {
        s->stop();
        s->unqueue(s->buffers_queued());
    }
    // After the unqueue above, since OpenAL does not delete a buffer still queued on a source.
    sound3d.delete_buffer(voice_buffer);
    voice_buffer = nullptr;
}

bool SoundMan::is_voice_playing() { return slots[VOICE] && slots[VOICE]->get_state() == SOUND_STATE_PLAYING; }

void SoundMan::play_voice(const char* container_path, const char* record_name, bool is_lx) {
    if (!slots[VOICE]) return;
    // Frees the former speech buffer before its pointer is overwritten below.
    stop_voice();
    voice_buffer = sound3d.create_buffer();
    if (!voice_buffer) return;
    voice_buffer->load_record(container_path, record_name, is_lx);
    play_voice_buffer();
}

void SoundMan::play_voice_file(const char* path) {
    if (!slots[VOICE]) return;
    stop_voice();
    voice_buffer = sound3d.create_buffer();
    if (!voice_buffer) return;
    voice_buffer->load_file(path);
    play_voice_buffer();
}

void SoundMan::play_voice_buffer() {
    SoundSource* s = slots[VOICE];
    s->queue(voice_buffer);
    // Zero and relative together keep speech at the listener wherever it moves, so distance does
    // not weaken it.
    s->set_position(D3DVECTOR{0, 0, 0});
    s->set_relative(1);
    s->play();
}

// ---- per frame ----

bool SoundMan::can_play_ambience() {
    if (!sys.running || !sound3d.listener || sys.quit) return false;
    // Without hooks no front-end screen counts as open.
    return !(tick_hooks && tick_hooks->front_end_screen_open(false));
}

void SoundMan::place_listener(View* view) {
    if (!view || !sound3d.listener) return;
    CameraParams camera;
    view->get_camera(&camera);
    // Moves the listener forward to the near clipping plane: distance 500 with a near clip of 10
    // puts it 490 from the target. Only the local copy changes.
    camera.distance -= view->near_clip;
    sound3d.listener->set_from_camera(camera);
}

void SoundMan::update_sound_cityview(View* view, bool has_city) {
    // Done even without a city, so finished voices and speech are always given back.
    release_finished_effects();
    release_finished_voice();
    if (!has_city) return;
    // Placed before the ambience, which reads the listener's height.
    place_listener(view);
    if (can_play_ambience()) update_city_ambience();
}

void SoundMan::update_sound_placeview(View* view, bool has_place, bool has_arenas) {
    release_finished_effects();
    release_finished_voice();
    if (!has_place || !can_play_ambience()) return;
    place_listener(view);
    update_place_ambience(has_arenas);
}

void SoundMan::update_city_ambience() {
    if (!sound3d.listener) return;
    const double z = misc.clamp_float(sound3d.listener->position.z, ambi_min_z, ambi_max_z);
    const float span = ambi_max_z - ambi_min_z;
    // Falls from 1 at the lower height to 0 at the upper: with limits of 100 and 500, a height of
    // 200 gives 0.75. Equal limits are treated apart to avoid dividing by zero.
    const float m = span != 0.0f ? float(1.0 - (z - ambi_min_z) / span) : (z <= ambi_min_z ? 1.0f : 0.0f);
    SoundSource* s = slots[CAR_AMBIENCE];
    if (!s || !object_display_flags[kCarKind]) return;
    SoundEntry* e = sound_res_find("AMB_CAR");
    if (!e) return;
    // While something is queued no new car starts: a finished sound is emptied for a later tick,
    // and a running one follows the listener's height.
    if (s->buffers_queued() > 0) {
        if (s->get_state() == SOUND_STATE_STOPPED)
            s->unqueue(s->buffers_queued());
        else
            s->set_gain(e->gain * m);
        return;
    }
    // The draw comes first, so the city's cars are searched only on the few ticks when it gives 0.
    if (misc.random_range(0, kAmbienceChance) != 0 || !find_ambient_car()) return;
    SoundBuffer* b = e->get_buffer(1, true);
    if (!b) return;
    start_sound(s, b, *e);
    s->set_gain(e->gain);
    // A new pitch for each start keeps repeated cars from sounding alike.
    s->set_pitch(misc.random_float(e->pitch_min, e->pitch_max));
    s->set_rolloff(e->rolloff);
    s->play();
}

void SoundMan::update_place_ambience(bool has_arenas) {
    SoundSource* s = slots[CONTEST_AMBIENCE];
    // A filled queue counts as running, so the sound is started once and then left alone until the
    // slot is emptied, as stop_all does.
    if (!has_arenas || !s || s->buffers_queued() > 0) return;
    SoundEntry* e = sound_res_find("AMB_CC");
    if (!e) return;
    SoundBuffer* b = e->get_buffer(1, true);
    if (!b) return;
    start_sound(s, b, *e);
    s->set_gain(e->gain);
    s->set_rolloff(e->rolloff);
    s->play();
}

void SoundMan::set_listener_gain(i32 volume) {
    // Percent to a factor: 80 becomes 0.8.
    if (sound3d.listener) sound3d.listener->set_gain(float(volume) * 0.01f);
}

// Volume 100 gives 0, 50 gives -4800 and 0 gives -9600, which is silence; the duration of 0 asks
// for no fade.
void SoundMan::set_music_volume(i32 volume) { music_manager.set_volume((volume - 100) * kMusicStepPerVolume, 0); }
