// A running emitter: emission through the remainder, LOOP's exact count,
// the start delay, particle motion, the event clock's replay and the
// emitter's heading turning model offsets and orbits.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "engine/fx/particle.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/particle_state.h"
#include "engine/model/actor.h"

namespace {

// A definition and one instance sharing it, started at game time 0.
struct Running {
    ParticleEmitter definition;
    ParticleEmitter instance;

    explicit Running(const std::string& sequence_body) {
        misc.set_random_seed(11);
        sys.game_time_ms = 0;
        definition.init();
        const std::string text = "ParticleSystem \"t\" 1.00 { EventSequence \"xax\" { " + sequence_body + " } }";
        EXPECT_TRUE(definition.compile(text.c_str())) << particle_compile_message;
        instance.init();
        instance.share_sequences(definition);
        instance.attach_mode = 0;
        instance.running = 1;
        instance.start_emission();
    }
    ~Running() { sys.game_time_ms = 0; }

    ParticleSequenceState& state() { return instance.sequence_states[0]; }
};

TEST(ParticleRuntime, InstancesShareTheDefinitionsSequences) {
    Running r("LIFETIME = 5 EMITRATE = 1 NUMPARTICLES = 3");
    EXPECT_EQ(r.instance.sequences, r.definition.sequences);
    EXPECT_EQ(r.instance.definition, &r.definition);
    EXPECT_EQ(r.definition.ref_count, 1);
    EXPECT_EQ(r.instance.owns_sequences, 0);
    // A second instance sharing through the first reaches the definition.
    ParticleEmitter other;
    other.init();
    other.share_sequences(r.instance);
    EXPECT_EQ(other.definition, &r.definition);
    EXPECT_EQ(r.definition.ref_count, 2);
}

TEST(ParticleRuntime, SmallRatesEmitThroughTheRemainder) {
    Running r("LIFETIME = 100 EMITRATE = 3 NUMPARTICLES = 100");
    // 3 per second at 0.1 s a frame: 0.3 per frame, three particles a second.
    for (i32 frame = 0; frame < 10; ++frame) r.instance.run(0.1f, nullptr);
    EXPECT_GE(r.instance.live_count(), 2);
    EXPECT_LE(r.instance.live_count(), 3);
    for (i32 frame = 0; frame < 90; ++frame) r.instance.run(0.1f, nullptr);
    EXPECT_GE(r.instance.live_count(), 29);
    EXPECT_LE(r.instance.live_count(), 30);
}

TEST(ParticleRuntime, LoopEmitsExactlyNumParticles) {
    Running r("LIFETIME = 0.2 EMITRATE = 50 NUMPARTICLES = 7 LOOP = 1");
    for (i32 frame = 0; frame < 100; ++frame) r.instance.run(0.05f, nullptr);
    EXPECT_EQ(r.state().emitted, 7);
    EXPECT_EQ(r.state().stopped, 1);
    EXPECT_LE(r.state().slot_count(), 7);
    EXPECT_EQ(r.state().has_live, 0);  // every particle has died since
    EXPECT_EQ(r.instance.live_count(), 0);
}

TEST(ParticleRuntime, WithoutLoopTheLiveCountIsCapped) {
    Running r("LIFETIME = 100 EMITRATE = 1000 NUMPARTICLES = 12");
    for (i32 frame = 0; frame < 20; ++frame) r.instance.run(0.05f, nullptr);
    EXPECT_EQ(r.instance.live_count(), 12);
    EXPECT_EQ(r.state().slot_count(), 12);
}

TEST(ParticleRuntime, DeadSlotsAreReusedBeforeThePoolGrows) {
    Running r("LIFETIME = 0.5 EMITRATE = 40 NUMPARTICLES = 30");
    for (i32 frame = 0; frame < 200; ++frame) r.instance.run(0.05f, nullptr);
    // At most 0.5 s × 40 per second alive at once, plus one frame's births.
    EXPECT_LE(r.state().slot_count(), 23);
}

TEST(ParticleRuntime, TimeDelayHoldsEmissionOnTheGameClock) {
    Running r("LIFETIME = 10 EMITRATE = 100 NUMPARTICLES = 50 TIMEDELAY = 2");
    sys.game_time_ms = 1999;
    r.instance.run(0.1f, nullptr);
    EXPECT_EQ(r.instance.live_count(), 0);
    sys.game_time_ms = 2000;
    r.instance.run(0.1f, nullptr);
    EXPECT_GT(r.instance.live_count(), 0);
}

TEST(ParticleRuntime, ParticlesMoveAgeAndFollowTheirEvents) {
    Running r(
        "LIFETIME = 10 EMITRATE = 10 NUMPARTICLES = 1 SPAWNDIR = XYZ(0, 0, 2) "
        "initial SIZE = 1 fade so at 2 SIZE = 3 at 4 EVENTTIMER = 1");
    r.instance.run(0.1f, nullptr);
    ASSERT_EQ(r.instance.live_count(), 1);
    Particle& p = *r.state().particle(1);
    EXPECT_FLOAT_EQ(p.size_rate, 1.0f);
    p.birth_offset = 0.0f;
    const float z = p.world_position.z;
    r.instance.run(1.0f, nullptr);
    EXPECT_NEAR(p.world_position.z - z, 2.0f, 1e-4f);
    EXPECT_NEAR(p.size, 2.0f, 1e-4f);
    // At 4 s the timer puts the clock back to 1: the fading size event is
    // due again at 2 and is applied once more.
    p.event_clock = 3.95f;
    r.instance.run(0.1f, nullptr);
    EXPECT_NEAR(p.event_clock, 1.0f, 1e-5f);
    EXPECT_EQ(p.next_event, 2);  // the size fade at 2 is next
    r.instance.run(1.0f, nullptr);
    EXPECT_FLOAT_EQ(p.size_rate, 0.0f);
}

TEST(ParticleRuntime, DelaysOutsideTheClockRangeStayDefined) {
    Running early("LIFETIME = 10 EMITRATE = 100 NUMPARTICLES = 50 TIMEDELAY = -5");
    early.instance.run(0.1f, nullptr);
    EXPECT_GT(early.instance.live_count(), 0);
    Running never("LIFETIME = 10 EMITRATE = 100 NUMPARTICLES = 50 TIMEDELAY = 1e30");
    sys.game_time_ms = 0xFFFFFFF0u;
    never.instance.run(0.1f, nullptr);
    EXPECT_EQ(never.instance.live_count(), 0);
}

TEST(ParticleRuntime, StoppedOrNotRunningEmitsNothing) {
    Running r("LIFETIME = 10 EMITRATE = 100 NUMPARTICLES = 50");
    r.instance.stop_emission();
    r.instance.run(0.5f, nullptr);
    EXPECT_EQ(r.instance.live_count(), 0);
    r.instance.start_emission();
    r.instance.running = 0;
    r.instance.run(0.5f, nullptr);
    EXPECT_EQ(r.instance.live_count(), 0);
}

// The emitter's heading turns a model particle's offset (in modes other than
// 0 and 2) and the axis particles orbit about; a sequence with neither never
// asks for the turn. Both cases must see the turn by the heading.
TEST(ParticleRuntime, TheEmittersHeadingTurnsModelOffsetsAndOrbitAxes) {
    constexpr float kQuarterTurn = 1.5707963f;
    struct Case {
        const char* body;
        u8 mode;
        D3DVECTOR expected;  // the particle's world place after a second
        const char* what;
    };
    const Case cases[] = {
        // The model stands 2 along the emitter's first axis, turned by the
        // heading onto the second.
        {"LIFETIME = 10 EMITRATE = 10 NUMPARTICLES = 1 ISSMO = 1 SPAWNDIR = XYZ(2, 0, 0)",
         1,
         {0, 2, 0},
         "a model particle of an attached effect"},
        // A quarter turn a second about the first axis, which the heading
        // turns onto the second: (0, 0, 1) goes to (1, 0, 0), where the
        // unturned axis would take it to (0, -1, 0).
        {"LIFETIME = 10 EMITRATE = 10 NUMPARTICLES = 1 OFFSET = XYZ(0, 0, 1) HAS_ROTATION = 1 ROTATION_SPEED = 0.25 "
         "ROTATION_AXIS = XYZ(1, 0, 0)",
         0,
         {1, 0, 0},
         "an orbiting particle"},
    };
    for (const Case& c : cases) {
        Running r(c.body);
        r.instance.attach_mode = c.mode;
        r.instance.yaw = kQuarterTurn;
        r.instance.run(0.1f, nullptr);
        ASSERT_EQ(r.instance.live_count(), 1) << c.what;
        Particle& p = *r.state().particle(1);
        p.birth_offset = 0.0f;
        r.instance.run(1.0f, nullptr);
        EXPECT_NEAR(p.world_position.x, c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(p.world_position.y, c.expected.y, 1e-4f) << c.what;
        EXPECT_NEAR(p.world_position.z, c.expected.z, 1e-4f) << c.what;
        if (p.model) EXPECT_FLOAT_EQ(p.model->get_position().y, p.world_position.y) << c.what;
    }
}

}  // namespace
