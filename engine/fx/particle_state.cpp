// Particle slots of a running sequence.
#include "engine/fx/particle_state.h"

ParticleSequenceState::ParticleSequenceState() { particles.init(sizeof(Particle), kParticleGrowStep, 0, 0); }

ParticleSequenceState::~ParticleSequenceState() { clear(); }

i32 ParticleSequenceState::add_particle() {
    Particle fresh{};
    // Marks the slot as taken; a slot without it reads as free.
    fresh.in_use = 1;
    fresh.alive = 1;
    has_live = 1;
    return particles.add(&fresh);
}

void ParticleSequenceState::kill_particle(i32 n) {
    Particle* p = particle(n);
    if (!p) return;
    p->kill();
    // has_live may be cleared only when no other particle lives, so the remaining slots are
    // searched after each death.
    for (i32 i = 1; i <= particles.count; ++i) {
        const Particle* other = particle(i);
        if (other->in_use && other->alive) return;
    }
    has_live = 0;
}

void ParticleSequenceState::hide_all() {
    has_live = 0;
    emitted = 0;
    for (i32 i = 1; i <= particles.count; ++i) {
        Particle* p = particle(i);
        // The slots stay in use and keep their models, ready to be recycled.
        if (p->in_use) p->kill();
    }
}

void ParticleSequenceState::remove_particle(i32 n) {
    if (is_free(n)) return;
    // The slot's pointer leads to the model, so the model is freed before the slot is given up.
    particle(n)->free_model();
    particles.remove(n);
}

void ParticleSequenceState::remove_all() {
    for (i32 i = particles.count; i >= 1; --i) remove_particle(i);
}

void ParticleSequenceState::clear() {
    has_live = 0;
    // Comes before the pool is cleared, because the models have to be freed through their slots.
    remove_all();
    particles.clear(true);
}

void ParticleSequenceState::show_particle(i32 n, SceneGroup* group) {
    Particle* p = particle(n);
    if (!p) return;
    p->revive(group);
    has_live = 1;
}

void ParticleSequenceState::show_all(SceneGroup* group) {
    for (i32 i = 1; i <= particles.count; ++i)
        if (particle(i)->in_use) show_particle(i, group);
}

bool ParticleSequenceState::is_free(i32 n) const {
    const Particle* p = particle(n);
    // An index with no slot counts as free, so remove_particle ignores it.
    return !p || !p->in_use;
}
