#pragma once
// The sound manager: the one door through which the game makes sound. It
// owns 11 effect voices shared by every effect (a new sound steals the voice
// farthest from the listener when all are busy), the ambience, narration and
// movie sources, plays SOUND-table effects at 3D positions and the sounds of
// world actors, keeps the listener at the camera, sets the listener gain and
// the music volume, and turns the game's 29 music cues into music-script
// routines. With sound off it has no sources and no listener, and every
// operation does nothing or answers 0.
#include "engine/base/misc.h"
#include "engine/base/types.h"
#include "platform/d3d9types.h"

class Actor;
class SoundBuffer;
class SoundEntry;
class SoundSource;
class View;

// A sound effect request; (0, 0, 0) means at the listener.
struct SoundEffect {
    const char* name;
    float x, y, z;
};

struct SoundVoice {
    void stop();

    SoundSource* source;
    Actor* owner;
};

// What the manager reads of a world actor in a frame: the views fill it from
// the actor, its owner object and its animation as they update the actor.
struct ActorSound {
    Actor* actor;
    i32 owner_kind;   // the owner object's kind code, 0 without an owner
    D3DVECTOR point;  // the actor's reference point
    // Kind 2: the model file name of the owner's item (null: the id names no item).
    const char* item_model;
    // Other kinds: the current animation frame record (null name: none).
    bool has_anim;
    const char* frame_name;
    float frame_start;
    float frame_end;
    u32 elapsed_ms;  // since the animation started, as last computed
    bool anim_loops;
    u32 anim_start_ms;  // the actor's animation start time
    u32 anim_clock_ms;  // the application's animation clock
    bool male;          // unit gender or walker model gender is 1
};

// What the manager needs of the actor that only the actor knows: its
// owner's kind, its reference point and its current animation frame record
// with the clocks that place the frame. The views add what only the game
// knows (an item's model name, the gender). Reads, never allocates: the
// views run it for every shown actor every frame.
void fill_actor_sound(Actor* actor, ActorSound* out);

class SoundMan {
public:
    // The owner kind of an item's effect, whose sound is named by its item's
    // model rather than by an animation frame.
    static constexpr i32 kItemEffectKind = 2;
    enum Slot { RESERVED_1, RESERVED_2, CAR_AMBIENCE, CONTEST_AMBIENCE, VOICE, MOVIE, SLOT_COUNT };
    static constexpr i32 kVoiceCount = 11;
    static constexpr i32 kCueCount = 29;
    static constexpr u32 kAdventureCueMs = 180000;

    void init();
    void read_settings();
    void deinit();

    i32 play_sound_effect(SoundEffect request);
    void play_music_cue(i32 cue);
    void stop_all(bool owned_only, bool with_voice);
    i32 allocate_effect_voice(const D3DVECTOR& position);
    void release_effect_voice(i32 n);
    void release_finished_effects();
    void release_finished_voice();

    void try_play_sound(const ActorSound& a);
    // What try_play_sound does once the entry (0: none) and the actor's
    // voice (0: none) are known.
    void play_picked_sound(const ActorSound& a, i32 entry, i32 voice);
    // The actor's voice `n` (0: none) let go when it plays a loop.
    void release_unwanted_loop(i32 n);
    // The actor's own sound follows it: its frame record read, with what the
    // view knows of its owner (the gender, an effect's item model), then
    // started, moved or stopped by try_play_sound.
    // Only a sound that plays or moves works out where the actor stands.
    void update_actor_sound(Actor* actor, bool male, const char* item_model);
    // True when the actor can pick no sound: without an animation frame only
    // an item's effect can (by its item's model). Such an actor's update
    // only lets go of a loop it still holds.
    static bool picks_no_sound(const Actor& actor);
    // True when some voice plays a loop for an actor: only then can such an
    // actor's update let anything go. A pass over actors that pick no sound
    // cannot make one (their voices only ever go), so one answer serves it.
    bool holds_owned_loop() const;
    void stop_actor_sound(Actor* actor);
    i32 find_effect_voice(Actor* actor) const;
    i32 pick_actor_sound(const ActorSound& a);
    void play_actor_sound(i32 entry, i32 voice, const ActorSound& a);

    void play_voice(const char* container_path, const char* record_name, bool is_lx);
    void play_voice_file(const char* path);
    void stop_voice();
    bool is_voice_playing();

    // The per-frame steps of the two views: finished sounds, the listener at
    // the view's camera (on its near plane), then the ambience.
    void update_sound_cityview(View* view, bool has_city);
    void update_sound_placeview(View* view, bool has_place, bool has_arenas);
    void place_listener(View* view);
    void update_city_ambience();
    void update_place_ambience(bool has_arenas);
    bool can_play_ambience();

    void set_listener_gain(i32 volume);
    void set_music_volume(i32 volume);

    SoundSource* slots[SLOT_COUNT];
    SoundBuffer* voice_buffer;
    SoundVoice voices[kVoiceCount];
    float ambi_min_z;
    float ambi_max_z;
    u8 horn_rand;
    u8 horn_min_c;
    u8 horn_max_c;
    u16 unit_timer_range;
    // Which of a sound's recorded variants a person plays is drawn from this
    // generator, not the game's: what is in view and heard must never change
    // what the game draws next, or a loaded game would run on unlike the one
    // never saved.
    Misc variety;

private:
    void play_voice_buffer();
    SoundVoice* voice(i32 n) { return n >= 1 && n <= kVoiceCount ? &voices[n - 1] : nullptr; }
};

// Every routine name of the music cues 1..29 ("%d" where a random number goes).
const char* music_cue_routine(i32 cue);

extern SoundMan sound_man;
