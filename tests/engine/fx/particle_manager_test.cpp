// Running particle effects: start delays on the game clock, effects that
// outlive their duration until their last particle dies, parking and reuse
// per definition, the 100-entry finished list, following actors, and the
// first run of an effect that stands outside the view.
#include "engine/fx/particle_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/angle.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/fx/particle_state.h"
#include "engine/model/actor.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "tests/engine/scene/scene_fixture.h"

namespace {

constexpr D3DVECTOR kOrigin{0, 0, 0};
// Twenty such frames make one second of game time.
constexpr i32 kTickMs = 50;

// Each test gets a fresh scene, one group and a camera aimed at the origin. The fixture owns the
// definitions and actors that the tests make, because running effects only refer to them.
class ParticleManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Emission may draw on random numbers; a fixed seed keeps each run the same.
        misc.set_random_seed(3);
        sys.game_time_ms = 1000;
        sys.tick_game_time_ms = kTickMs;
        scene.reset();
        scene.init();
        group = scene.add_group();
        view.reset();
        view.init();
        scene_test::aim_view(&view, &scene, kOrigin, 0.0f, 0.6f, 500.0f);
    }
    void TearDown() override {
        // The instances go first: they share the sequences of their definitions and are counted in
        // ref_count, so the definitions must outlive them. The actors are freed while the scene
        // that holds their group still exists.
        manager.delete_all();
        for (ParticleEmitter* d : definitions) delete d;
        for (Actor* a : actors) {
            a->free();
            delete a;
        }
        view.free();
        scene.free();
        sys.game_time_ms = 0;
        sys.tick_game_time_ms = 0;
    }

    // Compiles the body as the only sequence of a definition. The record number is set by hand
    // because no resource file is loaded here, and definitions used together in a test are given
    // different numbers.
    ParticleEmitter* define(const std::string& body, i32 record) {
        auto* d = new ParticleEmitter;
        d->init();
        const std::string text = "ParticleSystem \"t\" 1.00 { EventSequence \"xax\" { " + body + " } }";
        EXPECT_TRUE(d->compile(text.c_str())) << particle_compile_message;
        d->resource_index = record;
        definitions.push_back(d);
        return d;
    }
    Actor* plain_actor(const D3DVECTOR& at) {
        auto* a = new Actor;
        a->init();
        a->build();
        a->set_position(at);
        group->add_actor(a);
        actors.push_back(a);
        return a;
    }
    // One drawn frame `ms` of game time later.
    void frame(u32 ms = kTickMs) {
        // The clock moves before the display, so the update sees the new time. Only the clock
        // takes ms; the tick length stays as the test left it.
        sys.game_time_ms += ms;
        manager.display(&view);
    }

    ParticleManager manager;
    Scene scene;
    SceneGroup* group = nullptr;
    View view;
    std::vector<ParticleEmitter*> definitions;
    std::vector<Actor*> actors;
};

TEST_F(ParticleManagerTest, ASpawnedEffectDrawsThroughItsActorInTheGroup) {
    ParticleEmitter* smoke = define("LIFETIME = 5 EMITRATE = 40 NUMPARTICLES = 20", 1);
    // The first vector is the offset and the second the position. The 1 is the attach mode, and
    // the last two numbers are the start delay and the duration in game milliseconds, where a
    // duration of 0 means endless.
    const i32 h = manager.spawn(group, smoke, kOrigin, D3DVECTOR{10, 20, 0}, 1, 0.0f, 0, 0, nullptr);
    ASSERT_EQ(h, 1);
    ParticleInstance& fx = *manager.instance(h);
    ASSERT_NE(fx.actor(), nullptr);
    EXPECT_EQ(fx.actor()->group, group);
    EXPECT_EQ(fx.actor()->mesh, fx.emitter.mesh);
    // The instance shares the definition's sequences instead of copying them.
    EXPECT_EQ(fx.emitter.sequences, smoke->sequences);
    EXPECT_FLOAT_EQ(fx.actor()->get_position().x, 10.0f);
    for (i32 i = 0; i < 10; ++i) frame();
    EXPECT_GT(fx.emitter.live_count(), 0);
    EXPECT_EQ(fx.emitter.mesh->vertex_count, 4 * fx.emitter.live_count());
    // Handles start at 1, so both 0 and the number after the last one give null.
    EXPECT_EQ(manager.instance(0), nullptr);
    EXPECT_EQ(manager.instance(2), nullptr);
    manager.remove(h);
    EXPECT_EQ(manager.instance(h), nullptr);
    // Removing the instance gives back its count on the definition.
    EXPECT_EQ(smoke->ref_count, 0);
    manager.remove(h);  // names nothing now
}

TEST_F(ParticleManagerTest, AnEffectSizesItsQuadMeshForItsPoolWhenItStarts) {
    ParticleEmitter* smoke = define("LIFETIME = 5 EMITRATE = 40 NUMPARTICLES = 20", 1);
    const i32 h = manager.spawn(group, smoke, kOrigin, kOrigin, 1, 0.0f, 0, 0, nullptr);
    ParticleInstance& fx = *manager.instance(h);
    const Plane& mesh = *fx.emitter.mesh;
    frame();  // the effect starts
    // Four vertices and two triangles for each of the 20 particles in the pool, before the pool is
    // full.
    EXPECT_EQ(mesh.vertex_capacity, 4 * 20);
    EXPECT_EQ(mesh.triangle_capacity, 2 * 20);
    // The pool fills up and stays full: the mesh never grows on the way.
    const void* vertices = mesh.vertices[mesh.kind - 1];
    const u64 blocks = mem.blocks_made();
    // Forty frames are 2 s, less than LIFETIME = 5, so nothing dies and the pool stays full once
    // it is filled.
    for (i32 i = 0; i < 40; ++i) frame();
    EXPECT_EQ(fx.emitter.live_count(), 20);
    EXPECT_EQ(mesh.vertex_count, 4 * 20);
    EXPECT_EQ(mesh.vertices[mesh.kind - 1], vertices);
    // An unchanged count shows that filling the pool and drawing it made no new memory blocks.
    EXPECT_EQ(mem.blocks_made(), blocks);
}

TEST_F(ParticleManagerTest, TheStartDelayRunsOnTheGameClockBeforeTheYawSourceIsRead) {
    ParticleEmitter* smoke = define("LIFETIME = 5 EMITRATE = 40 NUMPARTICLES = 20", 1);
    Actor* cook = plain_actor(D3DVECTOR{100, 0, 0});
    const i32 h = manager.spawn(group, smoke, D3DVECTOR{0, 10, 0}, kOrigin, 1, 0.0f, 500, 0, nullptr);
    ParticleInstance& fx = *manager.instance(h);
    fx.set_yaw_source(cook);
    cook->set_yaw(1.0f);
    sys.tick_game_time_ms = 0;  // paused: the clock stands still
    // A delay counted in frames of 50 ms would have run out after ten of these; with the clock
    // still, none of it is used up.
    for (i32 i = 0; i < 20; ++i) frame(0);
    EXPECT_EQ(fx.emitter.running, 0);
    sys.tick_game_time_ms = kTickMs;
    // 450 of the 500 ms have passed. The yaw is still 0 although the source already points to 1,
    // because the heading is read only at the start.
    frame(450);
    EXPECT_EQ(fx.emitter.running, 0);
    EXPECT_FLOAT_EQ(fx.yaw, 0.0f);
    // This brings the wait to exactly 500 ms, which is enough to start.
    frame(50);
    EXPECT_EQ(fx.emitter.running, 1);
    EXPECT_FLOAT_EQ(fx.yaw, 1.0f);
    // The offset turned by the source's heading, from its position.
    ByteAngle turn;
    turn.set_radians(1.0f);
    // Turning the offset (0, 10) by an angle a gives (-10 sin a, 10 cos a); the cook's x of 100 is
    // then added.
    EXPECT_NEAR(fx.emitter.position.x, 100.0f - turn.sin() * 10.0f, 1e-4f);
    EXPECT_NEAR(fx.emitter.position.y, turn.cos() * 10.0f, 1e-4f);
}

TEST_F(ParticleManagerTest, AnEffectOutlivesItsDurationUntilItsLastParticleDies) {
    ParticleEmitter* steam = define("LIFETIME = 1 EMITRATE = 100 NUMPARTICLES = 50", 1);
    const i32 h = manager.spawn(group, steam, kOrigin, kOrigin, 1, 0.0f, 0, 300, nullptr);
    ParticleInstance& fx = *manager.instance(h);
    // Eight frames are 400 ms, past the 300 ms duration, but the particles live for 1 s and are
    // still there.
    for (i32 i = 0; i < 8; ++i) frame();
    ASSERT_GT(fx.emitter.live_count(), 0);
    EXPECT_EQ(fx.emitter.sequence_states[0].stopped, 1);
    EXPECT_EQ(fx.active, 1);
    const i32 slots = fx.emitter.sequence_states[0].slot_count();
    // Up to 1.5 s more, longer than any remaining particle can live. The loop ends as soon as the
    // effect is parked.
    for (i32 i = 0; i < 30 && fx.active; ++i) frame();
    EXPECT_EQ(fx.emitter.sequence_states[0].slot_count(), slots) << "nothing new was emitted";
    EXPECT_EQ(fx.active, 0);
    EXPECT_EQ(manager.finished_count, 1u);
    // A parked instance keeps its actor, but the actor is out of the group and so out of the
    // scene.
    EXPECT_EQ(fx.actor()->group, nullptr);

    // An endless one keeps going.
    const i32 endless = manager.spawn(group, define("LIFETIME = 0.1 EMITRATE = 100 NUMPARTICLES = 5", 2), kOrigin,
                                      kOrigin, 1, 0.0f, 0, 0, nullptr);
    // Five seconds is fifty lifetimes of 0.1 s, so an effect that ended with its first particles
    // would be inactive by now.
    for (i32 i = 0; i < 100; ++i) frame();
    EXPECT_EQ(manager.instance(endless)->active, 1);
}

TEST_F(ParticleManagerTest, AParkedInstanceIsReusedByItsDefinitionOnly) {
    // With EMITRATE = 0 there are no particles to wait for, so the effect is parked on the first
    // frame past its 10 ms duration.
    ParticleEmitter* spark = define("LIFETIME = 0.1 EMITRATE = 0 NUMPARTICLES = 5", 7);
    ParticleEmitter* rain = define("LIFETIME = 0.1 EMITRATE = 0 NUMPARTICLES = 5", 8);
    const i32 h = manager.spawn(group, spark, kOrigin, kOrigin, 1, 0.0f, 0, 10, nullptr);
    frame(100);
    ASSERT_EQ(manager.instance(h)->active, 0);
    ASSERT_EQ(manager.finished_count, 1u);
    // Rain must get a new handle and leave the parked spark in the list, since a parked instance
    // carries its own definition's sequences.
    const i32 other = manager.spawn(group, rain, kOrigin, kOrigin, 1, 0.0f, 0, 10, nullptr);
    EXPECT_NE(other, h);
    EXPECT_EQ(manager.finished_count, 1u);
    // The delay of 900 ms and the new position tell a restart from a first start: the delay is
    // passed over, the position is taken.
    const i32 again = manager.spawn(group, spark, kOrigin, D3DVECTOR{5, 0, 0}, 1, 0.0f, 900, 10, nullptr);
    EXPECT_EQ(again, h);
    EXPECT_EQ(manager.finished_count, 0u);
    ParticleInstance& fx = *manager.instance(h);
    // A restart runs at once, whatever its delay, back in the group.
    EXPECT_EQ(fx.active, 1);
    EXPECT_EQ(fx.emitter.running, 1);
    EXPECT_EQ(fx.actor()->group, group);
    EXPECT_FLOAT_EQ(fx.actor()->get_position().x, 5.0f);
}

TEST_F(ParticleManagerTest, TheHundredAndFirstParkedInstanceDeletesTheOldest) {
    ParticleEmitter* spark = define("LIFETIME = 0.1 EMITRATE = 0 NUMPARTICLES = 5", 7);
    // One more than the finished list holds. No frame runs in between, so none is parked early and
    // handed out again, and the handles run from 1 to 101.
    for (i32 i = 0; i < 101; ++i) manager.spawn(group, spark, kOrigin, kOrigin, 1, 0.0f, 0, 10, nullptr);
    ASSERT_EQ(manager.instance_count(), 101);
    frame(100);
    // Updated from the last handle down: 101 was parked first and goes.
    EXPECT_EQ(manager.finished_count, 100u);
    EXPECT_EQ(manager.instance(101), nullptr);
    for (i32 h = 1; h <= 100; ++h) ASSERT_NE(manager.instance(h), nullptr) << h;
    // The oldest entry comes first. With 101 gone, handle 100 is at the front and handle 1,
    // updated last, is at the end.
    EXPECT_EQ(manager.finished[0], 100u);
    EXPECT_EQ(manager.finished[99], 1u);
    // The deleted instance gave up its count: 101 - 1.
    EXPECT_EQ(spark->ref_count, 100);
}

TEST_F(ParticleManagerTest, ARemovedHandleLeavesTheFinishedList) {
    ParticleEmitter* spark = define("LIFETIME = 0.1 EMITRATE = 0 NUMPARTICLES = 5", 7);
    ParticleEmitter* smoke = define("LIFETIME = 5 EMITRATE = 10 NUMPARTICLES = 5", 9);
    const i32 h = manager.spawn(group, spark, kOrigin, kOrigin, 1, 0.0f, 0, 10, nullptr);
    frame(100);
    ASSERT_EQ(manager.finished_count, 1u);
    // The handle must leave the list together with the instance; a stale entry would later name
    // whatever effect takes over the slot.
    manager.remove(h);
    EXPECT_EQ(manager.finished_count, 0u);
    // The freed slot goes to the next effect, which parking others must
    // never delete.
    const i32 running = manager.spawn(group, smoke, kOrigin, kOrigin, 1, 0.0f, 0, 0, nullptr);
    EXPECT_EQ(running, h);
    // These 101 overflow the list and force the oldest entry out. If the removed handle were still
    // listed, it would be the oldest and the running smoke would be deleted.
    for (i32 i = 0; i < 101; ++i) manager.spawn(group, spark, kOrigin, kOrigin, 1, 0.0f, 0, 10, nullptr);
    frame(100);
    ASSERT_NE(manager.instance(running), nullptr);
    EXPECT_EQ(manager.instance(running)->active, 1);
}

TEST_F(ParticleManagerTest, FollowingAnActorByMode) {
    ParticleEmitter* smoke = define("LIFETIME = 5 EMITRATE = 10 NUMPARTICLES = 5", 1);
    Actor* cook = plain_actor(D3DVECTOR{50, 60, 0});
    const D3DVECTOR up{0, 0, 30};
    // The two effects differ only in mode: 1 follows the actor, 0 does not.
    const i32 follows = manager.spawn(group, smoke, up, kOrigin, 1, 0.0f, 0, 0, nullptr);
    const i32 drops = manager.spawn(group, smoke, up, kOrigin, 0, 0.0f, 0, 0, nullptr);
    manager.instance(follows)->attach(cook, nullptr);
    manager.instance(drops)->attach(cook, nullptr);
    frame();
    const ParticleInstance& a = *manager.instance(follows);
    EXPECT_EQ(a.attached, 1);
    EXPECT_FLOAT_EQ(a.actor()->get_position().x, 50.0f);
    // The cook stands at z 0, so the height is the offset's 30 alone.
    EXPECT_FLOAT_EQ(a.actor()->get_position().z, 30.0f);
    cook->set_position(D3DVECTOR{70, 60, 0});
    frame();
    EXPECT_FLOAT_EQ(a.actor()->get_position().x, 70.0f);
    // The emitter keeps where it was a frame ago: 50 while its actor is already at 70.
    EXPECT_FLOAT_EQ(a.emitter.previous_position.x, 50.0f);
    // Mode 0 lets go on its first update and its actor stays at the origin.
    const ParticleInstance& b = *manager.instance(drops);
    EXPECT_EQ(b.attached, 0);
    EXPECT_FLOAT_EQ(b.actor()->get_position().x, 0.0f);
}

TEST_F(ParticleManagerTest, AnEffectThatNeverRanRunsEvenOutOfSight) {
    ParticleEmitter* smoke = define("LIFETIME = 5 EMITRATE = 100 NUMPARTICLES = 20", 1);
    // Far behind the camera.
    const i32 h = manager.spawn(group, smoke, kOrigin, D3DVECTOR{-90000, 0, 0}, 1, 0.0f, 0, 0, nullptr);
    ParticleInstance& fx = *manager.instance(h);
    frame();
    // A last_run equal to the clock means that the effect ran in this very frame.
    EXPECT_EQ(fx.last_run, sys.game_time_ms);
    EXPECT_GT(fx.emitter.live_count(), 0);
    // Once it has particles it is culled: it waits 10 s and more before its
    // next run, which draws nothing.
    const u32 first = fx.last_run;
    frame();
    EXPECT_EQ(fx.last_run, first);
    // With the 50 ms of the skipped frame this makes 10250 ms since the last run.
    frame(10200);
    EXPECT_EQ(fx.last_run, sys.game_time_ms);
    EXPECT_EQ(fx.emitter.mesh->vertex_count, 0);
}

TEST_F(ParticleManagerTest, ModelParticlesLiveInTheEffectsGroupWhileAlive) {
    // ISSMO = 1 gives the particle an actor instead of a quad. A pool of one keeps every birth in
    // slot 1, so the same slot can be watched throughout.
    ParticleEmitter* crumbs = define("LIFETIME = 0.2 EMITRATE = 20 NUMPARTICLES = 1 ISSMO = 1", 1);
    const i32 h = manager.spawn(group, crumbs, kOrigin, kOrigin, 1, 0.0f, 0, 0, nullptr);
    ParticleInstance& fx = *manager.instance(h);
    Actor* model = nullptr;
    // The first birth may take more than one frame, so wait for it, but for ten frames at most.
    for (i32 i = 0; i < 10 && !model; ++i) {
        frame();
        if (fx.emitter.live_count() > 0) model = fx.emitter.sequence_states[0].particle(1)->model;
    }
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->group, group);
    // The particle dies: its actor leaves the scene but stays with the slot.
    fx.emitter.stop_emission();
    // Half a second, longer than the 0.2 s lifetime. With emission stopped, no new birth fills the
    // slot again.
    for (i32 i = 0; i < 10; ++i) frame();
    EXPECT_EQ(fx.emitter.sequence_states[0].particle(1)->alive, 0);
    EXPECT_EQ(fx.emitter.sequence_states[0].particle(1)->model, model);
    EXPECT_EQ(model->group, nullptr);
    fx.emitter.start_emission();
    for (i32 i = 0; i < 10 && !fx.emitter.sequence_states[0].particle(1)->alive; ++i) frame();
    // The rebirth takes up the actor kept in the slot and puts it back in the group, instead of
    // making another.
    EXPECT_EQ(fx.emitter.sequence_states[0].particle(1)->model, model);
    EXPECT_EQ(model->group, group);
}

}  // namespace
