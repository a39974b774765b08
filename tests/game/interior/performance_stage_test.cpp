// The performance stage's timing and moves, on a stage without its view
// (screen points stand for themselves): showing after the delay and going
// after the duration and the wait, game time standing still while paused,
// straight moves in a whole number of ticks (also on a 0 ms tick), curved
// moves that arrive in steps of about one length, and removals during the
// per-tick pass.
#include "game/interior/performance_stage.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/fx/particle_emitter_res.h"
#include "engine/fx/particle_manager.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/scene/plane.h"
#include "game/res/item_res.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/res_writer.h"

namespace {

class PerformanceStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_time = sys.game_time_ms;
        saved_elapsed = sys.elapsed_ms;
        sys.game_time_ms = 10000;
        sys.elapsed_ms = 100;
    }
    void TearDown() override {
        stage.deinit();
        sys.game_time_ms = saved_time;
        sys.elapsed_ms = saved_elapsed;
    }
    // Game time moves on by `ms`, then the stage takes its tick.
    void tick(u32 ms) {
        sys.game_time_ms += ms;
        stage.process();
    }
    static PerformerSpec staying(i32 delay, i32 duration, i32 wait) {
        PerformerSpec s;
        s.x = 50, s.y = 60, s.delay = delay, s.duration = duration, s.wait = wait;
        return s;
    }
    static PerformerSpec moving(i32 x, i32 y, i32 tx, i32 ty, bool curved, i32 wait = 0) {
        PerformerSpec s;
        s.x = x, s.y = y, s.target_x = tx, s.target_y = ty, s.curved = curved, s.wait = wait;
        return s;
    }

    PerformanceStage stage;
    u32 saved_time = 0, saved_elapsed = 0;
};

TEST_F(PerformanceStageTest, AStayShowsAfterItsDelayAndGoesAfterItsDurationAndWait) {
    const i32 key = stage.add(staying(500, 1000, 200));
    EXPECT_EQ(key, 1);
    tick(499);
    EXPECT_EQ(stage.get(1)->shown, 0);
    tick(1);
    EXPECT_EQ(stage.get(1)->shown, 1);
    // Paused: the game time stands still, so nothing expires.
    for (i32 i = 0; i < 100; ++i) tick(0);
    ASSERT_EQ(stage.count(), 1);
    tick(1199);
    ASSERT_EQ(stage.count(), 1);
    tick(1);
    EXPECT_EQ(stage.count(), 0);
    EXPECT_EQ(stage.add(staying(0, 10, 0)), 2) << "keys are not given twice";
}

TEST_F(PerformanceStageTest, StraightMovesTakeAWholeNumberOfTicks) {
    const struct {
        u32 tick_ms;
        i32 pixels;
        i32 steps;
    } cases[] = {
        {100, 450, 10},  // 45 pixels a tick
        {100, 460, 11},  // the rest takes one tick more
        {0, 450, 1000},  // a 0 ms tick counts as 1 ms: 0.45 pixels a tick
        {5000, 450, 1},  // a long tick counts as one second
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PerformanceStage::line_step_count(c.pixels, PerformanceStage::line_speed(c.tick_ms)), c.steps)
            << c.tick_ms << " ms, " << c.pixels << " px";
    }
    const i32 key = stage.add(moving(100, 100, 550, 100, false, 300));
    Performer* p = stage.get(1);
    EXPECT_EQ(p->line_steps, 10);
    EXPECT_FLOAT_EQ(p->line_step_x, 45.0f);
    for (i32 t = 1; t <= 10; ++t) {
        tick(100);
        EXPECT_EQ(p->current.x, 100 + 45 * (t - 1)) << t;
    }
    tick(100);  // arrived: the wait starts
    EXPECT_EQ(p->end_time, i32(sys.game_time_ms) + 300);
    tick(299);
    ASSERT_EQ(stage.count(), 1);
    tick(1);
    EXPECT_EQ(stage.count(), 0);
    stage.remove(key);  // gone already: nothing happens
}

TEST_F(PerformanceStageTest, CurvedMovesArriveInStepsOfAboutOneLength) {
    stage.add(moving(100, 100, 300, 100, true));
    Performer* p = stage.get(1);
    EXPECT_FLOAT_EQ(p->parameter_step, 1.0f / (200.0f / 3.0f + 1.0f));
    EXPECT_EQ(p->control[0], (StagePoint{200, 100}));
    EXPECT_EQ(p->control[1], (StagePoint{100, 100}));
    i32 ticks = 0;
    StagePoint last = p->current;
    while (stage.count() && ticks < 1000) {
        tick(30);
        ++ticks;
        if (!stage.count()) break;
        if (p->step_length > 0 && p->current != p->target && !(last == p->start)) {
            const i32 dx = p->current.x - last.x, dy = p->current.y - last.y;
            EXPECT_LE(dx * dx + dy * dy, p->step_length + 60) << "tick " << ticks;
        }
        last = p->current;
    }
    EXPECT_LT(ticks, 1000) << "the curved move never arrived";
    EXPECT_GT(ticks, 10);
}

TEST_F(PerformanceStageTest, LongAndTinyCurvedMovesArrive) {
    // On long curves whole pixels can jump past the measured step length by
    // more than the tolerance; each tick's search still ends and the move arrives.
    for (const auto& [tx, ty] : {std::pair<i32, i32>{1000, 1000}, {3000, 3000}, {1, 0}}) {
        stage.add(moving(0, 0, tx, ty, true));
        i32 ticks = 0;
        while (stage.count() && ticks < 5000) {
            tick(30);
            ++ticks;
        }
        EXPECT_EQ(stage.count(), 0) << tx << "," << ty;
    }
}

TEST_F(PerformanceStageTest, ARemovalLetsTheNextPerformerWaitATick) {
    stage.add(staying(0, 100, 0));
    stage.add(staying(0, 100, 0));
    tick(0);
    tick(100);
    ASSERT_EQ(stage.count(), 1) << "the performer that moved up was processed in the same pass";
    EXPECT_EQ(stage.get(1)->key, 2);
    tick(0);
    EXPECT_EQ(stage.count(), 0);
}

// A performer named with a particle script carries the script's effect on
// its actor (without a model of its own, the placeholder item's, hidden),
// from a script of any letter case; a script the set lacks gives none; the
// effect goes with its performer.
TEST_F(PerformanceStageTest, APerformersParticleEffectFollowsItAndGoesWithIt) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    dir.write("RESOURCE/PSCRIPT.RES", datagen::res_lx_image({{"ICEBROKEN.TXT",
                                                              "ParticleSystem \"Ice\" 1.00 {\n"
                                                              "    EventSequence \"_shards_\" {\n"
                                                              "        LIFETIME = 1\n"
                                                              "        EMITRATE = 10\n"
                                                              "        NUMPARTICLES = 4\n"
                                                              "    }\n"
                                                              "}\n"}}));
    particle_emitter_res.load();
    item_res.types = static_cast<ItemType*>(MEM_ALLOC_ZERO(i32(sizeof(ItemType))));
    item_res.type_count = 1;
    const i16 placeholder = item_res.add_info(1, 1, "Sculpture-04", 1, 1, nullptr);
    ActorDef model;
    model.reset();
    Plane* mesh = mem_new<Plane>(1, 0);
    mesh->alloc(3, 1, 1, 1);
    mesh->set_triangle(0, 0, 0, 1, 2);
    const float sphere[4] = {0, 0, 0, 10};
    model.attach_model(mesh, sphere);
    item_res.get_info(placeholder)->layout_tried = 1;
    item_res.get_info(placeholder)->model = &model;

    struct Case {
        const char* script;
        bool effect;
    };
    const Case cases[] = {{"icebroken.txt", true}, {"IceBroken.TXT", true}, {"nosuch.txt", false}, {nullptr, false}};
    for (const Case& c : cases) {
        PerformerSpec spec = staying(0, 1000, 0);
        spec.particle_script = c.script;
        stage.add(spec);
        const Performer* p = stage.get(stage.count());
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->actor, nullptr) << "the placeholder's model";
        EXPECT_EQ(p->actor->visible, 0);
        const ParticleInstance* effect = particle_manager.instance(p->particles);
        EXPECT_EQ(effect != nullptr, c.effect) << (c.script ? c.script : "no script");
        if (effect) {
            EXPECT_EQ(effect->attach_actor, p->actor) << c.script;
        }
    }
    const i32 handle = stage.get(1)->particles;
    stage.deinit();
    EXPECT_EQ(particle_manager.instance(handle), nullptr) << "gone with its performer";
    item_res.get_info(placeholder)->model = nullptr;
    item_res.deinit();
    particle_emitter_res.free();
    model.destroy();
}

// A performer keeps only a sound the sound table has (none here).
TEST_F(PerformanceStageTest, APerformerKeepsNoSoundTheTableLacks) {
    Performer p;
    p.set_sound("NOSUCH");
    EXPECT_EQ(p.sound[0], 0);
}

}  // namespace
