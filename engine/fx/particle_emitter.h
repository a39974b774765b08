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
struct Material;
class SceneGroup;
class TextureBase;
class TransformNode;
class View;
class ParticleEvent;
class ParticleEmitterTokenizer;
struct Particle;
struct ParticleSequenceState;

// The name fields: system, sequence and model names, texture names.
constexpr i32 kParticleNameChars = 32;
constexpr i32 kParticleTextureNameChars = 64;

// What one run hands every sequence: the step, the frame of emission, the
// emitter's heading and actor node, and what new particles and materials take.
struct ParticleRunFrame {
    float dt;
    D3DVECTOR origin;
    D3DVECTOR movement;
    float yaw;
    TransformNode* node;     // the effect actor's root node, or none
    const D3DMATRIX* world;  // its world matrix (identity without an actor)
    i32 mode;                // attach mode 0..4
    i16 source_blend;
    i16 dest_blend;
    SceneGroup* group;  // where model particles live
};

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
    void update(const ParticleRunFrame& frame, ParticleSequenceState& state);
    i32 create_particle(ParticleSequenceState& state, const D3DVECTOR& at, const ParticleRunFrame& frame);
    void recycle_particle(ParticleSequenceState& state, i32 n, const D3DVECTOR& at, const ParticleRunFrame& frame);
    // Appends one material and a quad per live particle to `mesh`
    // (particle_quads.cpp).
    void render(Plane& mesh, View& view, const D3DMATRIX& world, i16 source_blend, i16 dest_blend, float dt,
                ParticleSequenceState& state);
    // The blend, texture-operation and pass words of the sequence's materials.
    void dress_material(Material& material, i16 source_blend, i16 dest_blend) const;
    // Turns the model actors of a model sequence towards their targets
    // (particle_models.cpp).
    void turn_models(View& view, float emitter_yaw, float dt, ParticleSequenceState& state);

    i32 event_count() const { return events.count; }
    // Asked for every live particle every frame: kept inline.
    ParticleEvent* event(i32 n) const {
        void* slot = events.get(n);
        return slot ? *static_cast<ParticleEvent**>(slot) : nullptr;
    }

private:
    void birth(ParticleSequenceState& state, i32 n, const D3DVECTOR& at, const ParticleRunFrame& frame);
    void emit(const ParticleRunFrame& frame, ParticleSequenceState& state);
    // The model actor of a particle born in slot n (particle_models.cpp).
    void birth_model(ParticleSequenceState& state, i32 n, const ParticleRunFrame& frame);

public:
    u8 initialised = 0;
    FloatRange lifetime = {};
    FloatRange emit_rate = {};
    VectorRange spawn_dir = {};
    VectorRange emit_radius = {};
    VectorRange gravity = {};
    u8 follow_camera = 0;
    D3DVECTOR orientation = {};
    float orir = 0.0f;
    D3DVECTOR offset = {};
    float time_delay_ms = 0.0f;
    u8 self_rotation = 0;
    D3DVECTOR self_rot_axis = {};
    FloatRange self_rot_speed = {};
    u8 has_rotation = 0;
    FloatRange rotation_speed = {};
    D3DVECTOR rotation_center = {};
    D3DVECTOR rotation_axis = {};
    char model_name[kParticleNameChars + 1];
    char texture_name[kParticleTextureNameChars + 1];
    char name[kParticleNameChars + 1];
    u8 r_change = 0;
    float texture_period = 0.0f;
    i32 texture_count = 0;
    i32 color_op = 0;
    i32 alpha_op = 0;
    i32 num_particles = 0;
    i32 loop = 0;
    u8 is_smo = 0;
    u32 model_handle = 0;
    ActorDef* model_definition = nullptr;
    TextureBase* texture = nullptr;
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
    // Emission starts (again), with the quad mesh sized for the pools.
    void start_emission();
    void stop_emission();
    // Grows the quad mesh once to hold a quad for every particle the
    // sequences' pools can hold, so that a running effect never grows it.
    void reserve_quads();
    // Live particles of the sequences that have any.
    i32 live_count() const;
    // One frame of the running effect, `dt` in seconds; with a view the
    // particles are drawn into the mesh (or their model actors turned).
    void run(float dt, View* view);
    // Everything the emitter holds goes; with `keep_mesh` its mesh stays.
    void release(bool keep_mesh);
    // Starts emitting and moves the actor into `group`; 0 when it ran already.
    i32 start_in_group(SceneGroup* group);
    // Not running; the actor leaves its group and every particle is hidden.
    void stop_and_hide();
    // The actor passes the view's culling, or its mesh has nothing yet.
    bool is_visible(View* view) const;
    void set_release_callback(ReleaseCallback callback) { release_callback = callback; }
    i32 set_running(u8 on);
    bool all_model_sequences() const;
    void hide_all();
    void free_mesh();

    u8 initialised = 0;
    u8 running = 0;
    u8 started_in_group = 0;
    u8 attach_mode = 0;
    char name[kParticleNameChars + 1];
    i32 resource_index = 0;
    Plane* mesh = nullptr;
    Actor* actor = nullptr;
    VectorRange position_range = {};
    D3DVECTOR position = {};
    D3DVECTOR previous_position = {};
    float yaw = 0.0f;
    i16 source_blend = 0;
    i16 dest_blend = 0;
    ReleaseCallback release_callback = nullptr;
    i32 owns_sequences = 0;
    i32 ref_count = 0;
    i32 idle_countdown = 0;
    ParticleEmitter* definition = nullptr;
    DynArray* sequences = nullptr;  // of ParticleEventSequence*
    ParticleSequenceState* sequence_states = nullptr;
    i32 state_count = 0;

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
