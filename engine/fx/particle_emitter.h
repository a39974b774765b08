#pragma once
// A compiled particle system. The same record is the definition that a
// particle script compiles into (it owns its event sequences) and, inside a
// running effect, the emitter that shares a definition's sequences by
// reference count and adds its run-time state.
#include "engine/app/world_object.h"
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/fx/particle_ranges.h"
#include "platform/d3d9types.h"

class Actor;
class ActorDef;
class Plane;
class TextureBase;
class ParticleEvent;
class ParticleEmitterTokenizer;
struct Particle;
struct ParticleSequenceState;

// The name fields: system, sequence and model names, texture names.
constexpr i32 kParticleNameChars = 32;
constexpr i32 kParticleTextureNameChars = 64;

// One EventSequence block: a stream of particles with its properties and
// its timed events (owned, sorted by drawn time).
struct ParticleEventSequence {
    static constexpr i32 kEventGrowStep = 16;

    ParticleEventSequence();
    ~ParticleEventSequence();
    ParticleEventSequence(const ParticleEventSequence&) = delete;
    ParticleEventSequence& operator=(const ParticleEventSequence&) = delete;

    void init();
    void set_name(const char* text);
    // Replaces the texture: the earlier one is released, the new one loaded
    // (a name the texture folders lack leaves no texture).
    void set_texture(const char* file_name);
    // An empty name keeps the model named so far.
    void set_model(const char* file_name);
    void pick_event_times();
    void sort_events();
    void link_fades();
    // Events, texture and model go; the sequence may then be deleted.
    void release();

    // Applies the due events from the particle's next event on.
    void run_events(Particle& particle);
    // One frame: every live particle advances, then new ones are emitted.
    void update(float dt, const D3DVECTOR& origin, const D3DVECTOR& movement, float yaw, i32 mode,
                ParticleSequenceState& state);
    i32 create_particle(ParticleSequenceState& state, const D3DVECTOR& at, float yaw, float dt, i32 mode);
    void recycle_particle(ParticleSequenceState& state, i32 n, const D3DVECTOR& at, float yaw, float dt, i32 mode);

    i32 event_count() const { return events.count; }
    ParticleEvent* event(i32 n) const;

private:
    void birth(Particle& particle, const D3DVECTOR& at, float yaw, float dt, i32 mode);
    void emit(float dt, const D3DVECTOR& origin, const D3DVECTOR& movement, float yaw, i32 mode,
              ParticleSequenceState& state);

public:
    u8 initialised;
    FloatRange lifetime;
    FloatRange emit_rate;
    VectorRange spawn_dir;
    VectorRange emit_radius;
    VectorRange gravity;
    u8 follow_camera;
    D3DVECTOR orientation;
    float orir;
    D3DVECTOR offset;
    float time_delay_ms;
    u8 self_rotation;
    D3DVECTOR self_rot_axis;
    FloatRange self_rot_speed;
    u8 has_rotation;
    FloatRange rotation_speed;
    D3DVECTOR rotation_center;
    D3DVECTOR rotation_axis;
    char model_name[kParticleNameChars + 1];
    char texture_name[kParticleTextureNameChars + 1];
    char name[kParticleNameChars + 1];
    u8 r_change;
    float texture_period;
    i32 texture_count;
    i32 color_op;
    i32 alpha_op;
    i32 num_particles;
    i32 loop;
    u8 is_smo;
    u32 model_handle;
    ActorDef* model_definition;
    TextureBase* texture;
    DynArray events;  // of ParticleEvent*
};

// Hands a sequence's model back to whoever loaded it.
using ParticleModelRelease = void (*)(ParticleEventSequence& sequence);
extern ParticleModelRelease particle_model_release;

class ParticleEmitter : public Object {
public:
    using ReleaseCallback = void (*)(ParticleEmitter& emitter);

    static constexpr i32 kSequenceGrowStep = 30;
    static constexpr i32 kIdleCountdown = 100000;

    ParticleEmitter();
    ~ParticleEmitter() override;

    // Once: the mesh, an empty sequence list, owner of its sequences.
    void init() override;
    // Compiles a script into this definition; false (with the message in
    // `particle_compile_message`) when the script is refused.
    bool compile(const char* text);
    void clear_sequences();
    void set_name(const char* text);
    static void set_compile_message(const char* text);
    static ParticleEvent* create_event(const char* name);

    i32 sequence_count() const { return sequences ? sequences->count : 0; }
    ParticleEventSequence* sequence(i32 n) const;

    // Uses the sequences of `from`'s definition (or of `from` itself when it
    // is one), letting go of what this emitter had.
    void share_sequences(ParticleEmitter& from);
    void start_emission();
    void stop_emission();
    // Live particles of the sequences that have any.
    i32 live_count() const;
    // One frame of the running effect, `dt` in seconds.
    void run(float dt);

    u8 initialised;
    u8 running;
    u8 started_in_group;
    u8 attach_mode;
    char name[kParticleNameChars + 1];
    i32 resource_index;
    Plane* mesh;
    Actor* actor;
    VectorRange position_range;
    D3DVECTOR position;
    D3DVECTOR previous_position;
    float yaw;
    i16 source_blend;
    i16 dest_blend;
    ReleaseCallback release_callback;
    i32 owns_sequences;
    i32 ref_count;
    i32 idle_countdown;
    ParticleEmitter* definition;
    DynArray* sequences;  // of ParticleEventSequence*
    ParticleSequenceState* sequence_states;
    i32 state_count;

private:
    void drop_sequences();
    void make_states();
    void parse_system_block(ParticleEmitterTokenizer& tokens);
    void parse_sequence_block(ParticleEventSequence& sequence, ParticleEmitterTokenizer& tokens);
    void parse_event(ParticleEventSequence& sequence, ParticleEmitterTokenizer& tokens);
};

// The message of the last compile (at most 255 characters).
constexpr i32 kParticleCompileMessageChars = 255;
extern char particle_compile_message[kParticleCompileMessageChars + 1];

// Copies the text between a string token's quotes less one character at
// each end ("xsmoke.ddsx" names smoke.dds), cut to `capacity` characters.
void particle_file_name(char* out, i32 capacity, const char* token_text);
