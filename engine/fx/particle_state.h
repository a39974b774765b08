#pragma once
// The run-time side of one sequence inside one emitter: its pool of particle
// slots and its emission state. Dead particles keep their slot and are
// reused before the pool grows.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/fx/particle.h"

class SceneGroup;

// What a render of a sequence works out once for all its quads, kept with
// the inputs it was worked out from: the world matrix, the camera's right and
// up rows and heading, the orientation as it was read and the FOLLOWCAMERA
// choice. Equal bits give equal results, so a render whose inputs are the
// kept bits takes the results as they are.
struct ParticleQuadKey {
    D3DMATRIX world;
    D3DVECTOR camera_right;
    D3DVECTOR camera_up;
    float heading;
    D3DVECTOR orientation;
    u32 follow;
};
static_assert(sizeof(ParticleQuadKey) == 108, "compared whole: no padding");

struct ParticleQuadFrame {
    ParticleQuadKey key;
    D3DVECTOR corners[4];  // A, B, C, D in the emitter's space
    D3DVECTOR right;
    D3DVECTOR up;
    D3DVECTOR orientation;  // the orientation the work wrote back
    u8 kept;
};

struct ParticleSequenceState {
    static constexpr i32 kParticleGrowStep = 100;

    ParticleSequenceState();
    ~ParticleSequenceState();
    ParticleSequenceState(const ParticleSequenceState&) = delete;
    ParticleSequenceState& operator=(const ParticleSequenceState&) = delete;

    // A new slot, zeroed, in use and alive; returns its index.
    i32 add_particle();
    void kill_particle(i32 n);
    // Revives the particle into `group`.
    void show_particle(i32 n, SceneGroup* group);
    void show_all(SceneGroup* group);
    // Every in-use particle dies; the emission count starts again.
    void hide_all();
    void remove_particle(i32 n);
    void remove_all();
    void clear();
    i32 slot_count() const { return particles.count; }
    i32 live_count() const { return particles.count - particles.free_count(); }
    bool is_free(i32 n) const;
    Particle* particle(i32 n) const { return static_cast<Particle*>(particles.get(n)); }

    DynArrayB particles;  // of Particle
    i32 has_live = 0;
    i32 stopped = 0;
    i32 emitted = 0;
    u32 start_time = 0;
    float emit_remainder = 0.0f;
    ParticleQuadFrame quad_frame{};
};
