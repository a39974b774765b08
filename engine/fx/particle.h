#pragma once
// One particle of a running sequence: its life, looks and motion. Events
// set its values and rates; the emitter's run moves the values by the rates.
#include "engine/base/types.h"
#include "engine/scene/colour.h"
#include "platform/d3d9types.h"

class Actor;
class SceneGroup;
struct ParticleTurn;

struct Particle {
    i32 alive;
    i32 in_use;
    float lifetime;
    float age;
    float birth_offset;
    float event_clock;
    float unused_scale;  // 1.0 at birth, read by nothing
    Actor* model;
    float size;
    float size_rate;
    u8 red;
    u8 green;
    u8 blue;
    u8 alpha;
    float red_rate;
    float green_rate;
    float blue_rate;
    float alpha_rate;
    float orbit_angle;
    float orbit_speed;
    float spin_angle;
    float spin_speed;
    D3DVECTOR local_position;
    D3DVECTOR world_position;
    D3DVECTOR velocity;
    D3DVECTOR velocity_rate;
    u16 next_event;
    float frame_timer;
    u16 frame;

    ColorBGRA colour() const { return ColorBGRA{blue, green, red, alpha}; }

    // Alive with the birth values; `in_use` is kept.
    void init();
    // One step; false when the particle is (or just became) dead. `turn` is
    // the emitter's heading, which model particles carry their offset by.
    // Inline, defined beside its one caller (the sequence's step in
    // particle_runtime.cpp), which takes it into its loop over the particles.
    inline bool update(float dt, const D3DVECTOR& origin, const D3DVECTOR& movement, i32 mode, ParticleTurn& turn);
    // The model leaves its scene group; dead.
    void kill();
    // Alive again; the model moves into `group` when it is elsewhere.
    void revive(SceneGroup* group);
    // The model is unparented, taken out of its group, freed and deleted.
    void free_model();
};
