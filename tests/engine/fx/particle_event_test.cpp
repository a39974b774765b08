// What the particle events do to a particle: set values, fade rates, the
// colour blend and the event clock.
#include <gtest/gtest.h>

#include <string>

#include "engine/fx/particle.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/particle_event.h"

namespace {

// Wraps the event text in a one-sequence script and compiles it. The pointer s leads into the
// emitter held beside it, so it is good only as long as this object. Sequences and events are both
// numbered from 1.
struct Sequence {
    ParticleEmitter emitter;
    const ParticleEventSequence* s = nullptr;

    explicit Sequence(const std::string& events) {
        emitter.init();
        const std::string text = "ParticleSystem \"t\" 1.00 { EventSequence \"xax\" { " + events + " } }";
        EXPECT_TRUE(emitter.compile(text.c_str())) << particle_compile_message;
        s = emitter.sequence(1);
    }
    ParticleEvent& event(i32 n) const { return *s->event(n); }
};

// The empty braces zero the velocity, the rates and the event clock, so any rate a test finds was
// set by an event.
Particle fresh() {
    Particle p{};
    p.alive = p.in_use = 1;
    p.size = 1.0f;
    p.red = p.green = p.blue = p.alpha = 255;
    return p;
}

TEST(ParticleEvents, SizeSetsAndFadesTowardsTheNextFadingEvent) {
    Sequence q("at 0 SIZE = 1 fade so at 2 SIZE = 3");
    Particle p = fresh();
    // A size unlike the event's own value, so that the set to 1 can be seen.
    p.size = 9.0f;
    q.event(1).apply(p);
    EXPECT_FLOAT_EQ(p.size, 1.0f);
    // From 1 at time 0 to 3 at time 2: (3 - 1) / 2 = 1 per second.
    EXPECT_FLOAT_EQ(p.size_rate, 1.0f);
    // The fading event sets no value and, with no fade after it, stops the rate.
    p.size = 3.0f;
    q.event(2).apply(p);
    EXPECT_FLOAT_EQ(p.size, 3.0f);
    EXPECT_FLOAT_EQ(p.size_rate, 0.0f);
}

TEST(ParticleEvents, AFadeAtTheSameTimeTakesOneSecond) {
    Sequence q("at 1 VELOCITYZ = 2 fade so at 1 VELOCITYZ = 6");
    Particle p = fresh();
    q.event(1).apply(p);
    EXPECT_FLOAT_EQ(p.velocity.z, 2.0f);
    // Both events are at time 1, so the gap is zero and cannot be divided by. One second stands in
    // for it: (6 - 2) / 1 = 4.
    EXPECT_FLOAT_EQ(p.velocity_rate.z, 4.0f);
}

TEST(ParticleEvents, ColourChannelsVectorsAndTimer) {
    Sequence q(
        "at 0 COLOR = RGBA(10, 20, 30, 40) at 0 COLORRED = 99.9 at 0 VELOCITY = XYZ(1, 2, 3) "
        "at 0 EVENTTIMER = 0.5 fade so at 2 VELOCITY = XYZ(3, 2, 1) fade so at 4 COLOR = RGBA(50, 20, 30, 80)");
    Particle p = fresh();
    for (i32 i = 1; i <= q.s->event_count(); ++i) {
        ParticleEvent& e = q.event(i);
        // The fading events are only targets here. Applying one with no fade after it would zero
        // the rate that the earlier event has just set.
        if (e.fade) continue;
        e.apply(p);
    }
    EXPECT_EQ(p.green, 20);
    EXPECT_EQ(p.blue, 30);
    EXPECT_EQ(p.alpha, 40);
    EXPECT_FLOAT_EQ(p.alpha_rate, 10.0f);  // 40 to 80 over 4 seconds
    EXPECT_FLOAT_EQ(p.blue_rate, 0.0f);
    EXPECT_FLOAT_EQ(p.event_clock, 0.5f);
    EXPECT_FLOAT_EQ(p.velocity.y, 2.0f);
    EXPECT_FLOAT_EQ(p.velocity_rate.x, 1.0f);  // 1 to 3 over 2 seconds
    // Z falls from 3 to 1 over 2 seconds, so its rate is negative.
    EXPECT_FLOAT_EQ(p.velocity_rate.z, -1.0f);
}

TEST(ParticleEvents, RedChannelKeepsItsWholePart) {
    Sequence q("at 0 COLORRED = 99.9");
    Particle p = fresh();
    q.event(1).apply(p);
    // The fraction is dropped; rounding would give 100.
    EXPECT_EQ(p.red, 99);
    EXPECT_FLOAT_EQ(p.red_rate, 0.0f);
}

TEST(ParticleEvents, CreateEventMatchesNamesInOrder) {
    struct Case {
        const char* name;
        i32 kind;  // -1: none
    };
    // Letter case does not count, but the whole name must match: "colorred" must not stop at
    // COLOR, and "COLORS" finds nothing.
    const Case cases[] = {
        {"size", PEV_SIZE},
        {"Color", PEV_COLOR},
        {"colorred", PEV_COLOR_RED},
        {"COLORALPHA", PEV_COLOR_ALPHA},
        {"velocity", PEV_VELOCITY},
        {"VelocityY", PEV_VELOCITY_Y},
        {"EventTimer", PEV_EVENT_TIMER},
        {"speed", -1},
        {"COLORS", -1},
    };
    for (const Case& c : cases) {
        // The caller owns the returned event. An unknown name gives null, which the delete below
        // accepts.
        ParticleEvent* e = ParticleEmitter::create_event(c.name);
        EXPECT_EQ(e ? e->kind : -1, c.kind) << c.name;
        if (e) {
            EXPECT_EQ(e->supports_fade(), c.kind != PEV_EVENT_TIMER) << c.name;
        }
        delete e;
    }
}

}  // namespace
