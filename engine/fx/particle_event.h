#pragma once
// Timed changes of a particle: at its time an event sets a value (size,
// colour, a colour channel, velocity, a velocity axis or the event clock)
// and, when a later event of its kind is written "fade so", the rate that
// leads the value linearly to that event's value.
#include "engine/base/types.h"
#include "engine/fx/particle_ranges.h"

class ParticleEmitterTokenizer;
struct Particle;
struct ParticleEventSequence;

enum ParticleEventKind : i32 {
    PEV_SIZE = 0,
    PEV_COLOR = 1,
    PEV_COLOR_RED = 2,
    PEV_COLOR_GREEN = 3,
    PEV_COLOR_BLUE = 4,
    PEV_COLOR_ALPHA = 5,
    PEV_VELOCITY = 6,
    PEV_VELOCITY_X = 7,
    PEV_VELOCITY_Y = 8,
    PEV_VELOCITY_Z = 9,
    PEV_EVENT_TIMER = 10,
};

class ParticleEvent {
public:
    virtual ~ParticleEvent() = default;
    virtual void apply(Particle& particle) = 0;
    virtual bool supports_fade() const { return true; }
    // Reads "<keyword> = <value>" from the current token on.
    virtual void parse(ParticleEmitterTokenizer& tokens) = 0;

    i32 kind = -1;
    u8 fade = 0;
    FloatRange time_range{};
    float time = 0.0f;
    ParticleEventSequence* sequence = nullptr;
    u16 next_fade = 0;

protected:
    // The event that `next_fade` names, or null.
    const ParticleEvent* fade_target() const;
    // The time to the named event; 0 counts as one second.
    float fade_span(const ParticleEvent& target) const;
    // Checks the keyword and the equals sign and moves to the value.
    void expect_keyword(ParticleEmitterTokenizer& tokens, const char* keyword, const char* display) const;
};

// Makes the event class that a property name selects (null for none).
ParticleEvent* create_particle_event(const char* name);
