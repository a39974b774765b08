// The main loop's timing: the tick timer, the game clock, the animation
// factor and the frame-skip rule, driven by the virtual clock.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/app/modal_step.h"
#include "engine/app/sys_frame_regulator.h"
#include "sys_test_support.h"

namespace {

constexpr u32 T0 = plat::VIRTUAL_CLOCK_START;

class SysTiming : public SysFixture {
protected:
    void SetUp() override {
        SysFixture::SetUp();
        app.active = 1;
        app.speed = 1;
        app.running = 1;
        app.game_mode = GAME_MODE_CITY;
        frame_regulator.init(500, 500, 0, T0);
        app.game_time_ms = 50000;
    }
    // One tick at virtual time t; answers whether it drew a frame.
    bool tick_at(u32 t) {
        plat::set_virtual_time(t);
        int before = app.frames_drawn;
        app.run_tick();
        frame_regulator.end_frame();
        return app.frames_drawn != before;
    }
};

TEST(FrameRegulatorTest, FixedPeriodTimer) {
    FrameRegulator r;
    r.init(500, 500, 0, 1000);
    EXPECT_EQ(r.period, 2u);
    struct Case {
        u32 now;
        u32 wait;
    } cases[] = {{1000, 2}, {1001, 1}, {1002, 0}, {1005, 0}, {999, 0}};
    for (const Case& c : cases) EXPECT_EQ(r.ms_to_next_tick(c.now), c.wait) << c.now;

    // With no late frames allowed a frame is never late, however slow.
    for (u32 t = 1002; t < 1200; t += 37) {
        r.tick(t);
        EXPECT_TRUE(r.is_on_time());
        EXPECT_TRUE(r.is_normal_speed());
        r.end_frame();
    }
    EXPECT_EQ(r.late_in_row, 0);
    r.tick(1300);
    EXPECT_EQ(r.ms_to_next_tick(1300), 2u);
    EXPECT_EQ(r.ms_to_next_tick(1301), 1u);
}

TEST(FrameRegulatorTest, RateOfZeroHasNoPeriodInsteadOfDividingByZero) {
    FrameRegulator r;
    r.init(0, 0, 0, 10);
    EXPECT_EQ(r.period, 0u);
    EXPECT_EQ(r.ms_to_next_tick(10), 0u);
}

TEST(FrameRegulatorTest, MeasuresTheRateOncePerSecondWindow) {
    FrameRegulator r;
    r.init(500, 500, 0, 0);
    for (u32 t = 2; t < 1000; t += 2) {
        r.tick(t);
        r.end_frame();
    }
    EXPECT_EQ(r.measured_fps, 0.0f);
    r.tick(1000);
    EXPECT_FLOAT_EQ(r.measured_fps, 499.0f);
    EXPECT_EQ(r.window_start, 1000u);
    EXPECT_EQ(r.window_frames, 0);
}

TEST_F(SysTiming, GameClockAdvancesBySpeedTimesElapsed) {
    // The control bar's levels: x1, x2, x4, x12.
    for (i16 level : {1, 2, 4, 12}) {
        app.speed = level;
        app.tick_started = 0;
        u32 t = T0 + 1000u * u32(level);
        tick_at(t);  // the first tick measures from itself: nothing elapsed
        u32 before = app.game_time_ms;
        tick_at(t + 2);
        EXPECT_EQ(app.elapsed_ms, 2u);
        EXPECT_EQ(app.tick_game_time_ms, level * 2);
        EXPECT_EQ(app.game_time_ms - before, u32(level) * 2) << "speed " << level;
        tick_at(t + 2 + 7);
        EXPECT_EQ(app.game_time_ms - before, u32(level) * 9) << "speed " << level;
    }
}

TEST_F(SysTiming, ElapsedIsClampedAndSetsTheAnimationFactor) {
    struct Case {
        u32 step;
        u32 elapsed;
        float factor;
    } cases[] = {{0, 0, 1.0f},     {2, 2, 0.06f},      {100, 100, 3.0f},   {166, 166, 4.98f},
                 {200, 200, 5.0f}, {1000, 1000, 5.0f}, {60000, 1000, 5.0f}};
    u32 t = T0;
    tick_at(t);
    for (const Case& c : cases) {
        u32 before = app.game_time_ms;
        t += c.step;
        tick_at(t);
        EXPECT_EQ(app.elapsed_ms, c.elapsed) << c.step;
        EXPECT_FLOAT_EQ(app.anim_factor, c.factor) << c.step;
        EXPECT_EQ(app.game_time_ms - before, c.elapsed) << c.step;
        EXPECT_EQ(app.last_tick_time, t);
    }
}

TEST_F(SysTiming, PausedClockStandsWhileLogicStillRuns) {
    tick_at(T0);
    app.pause();
    u32 before = app.game_time_ms;
    hooks.calls.clear();
    tick_at(T0 + 2);
    EXPECT_EQ(app.game_time_ms, before);
    // Speed 0: no game script or view step, but the clock, panels and cues.
    std::vector<std::string> logic;
    for (const std::string& c : hooks.calls)
        if (c == "clock" || c.rfind("script", 0) == 0 || c == "panels" || c == "cues") logic.push_back(c);
    EXPECT_EQ(logic, (std::vector<std::string>{"clock", "panels", "cues"}));
    app.resume();
    hooks.calls.clear();
    tick_at(T0 + 4);
    EXPECT_NE(std::find(hooks.calls.begin(), hooks.calls.end(), "script 3"), hooks.calls.end());
}

TEST_F(SysTiming, InactiveWindowFreezesTheGameButTheTimerTicks) {
    tick_at(T0);
    for (int inactive = 0; inactive < 2; ++inactive) {
        app.active = inactive ? 0 : 1;
        app.deactivated = inactive ? 0 : 1;
        u32 game_before = app.game_time_ms;
        i32 processed = app.ticks_processed;
        hooks.calls.clear();
        EXPECT_FALSE(tick_at(T0 + 10 + 10 * u32(inactive)));
        EXPECT_TRUE(hooks.calls.empty());
        EXPECT_EQ(app.game_time_ms, game_before);
        EXPECT_EQ(app.ticks_processed, processed);
        EXPECT_EQ(frame_regulator.last, T0 + 10 + 10 * u32(inactive));
    }
}

TEST_F(SysTiming, SpeedOneDrawsEveryTick) {
    hooks.game_play["SYS/MinPDur"] = "10";
    hooks.game_play["SYS/MaxPSkCt"] = "3";
    tick_at(T0);
    app.set_speed(1, true);
    for (u32 i = 1; i <= 20; ++i) EXPECT_TRUE(tick_at(T0 + 2 * i)) << i;
    EXPECT_EQ(app.skipped_ticks, 0);
    EXPECT_TRUE(app.is_clock_running());
}

TEST_F(SysTiming, HighSpeedDrawsOnlyWhenTheSkipLimitIsReached) {
    hooks.game_play["SYS/MinPDur"] = "10";
    hooks.game_play["SYS/MaxPSkCt"] = "3";
    tick_at(T0);
    app.set_speed(12, true);
    // Each 2 ms tick adds 24 ms of game time, more than one MinPDur, so
    // after the forced frame the rule waits for three skipped ticks.
    const bool expected[] = {true, false, false, true, false, false, true, false, false, true};
    for (u32 i = 0; i < 10; ++i) EXPECT_EQ(tick_at(T0 + 2 + 2 * i), expected[i]) << "tick " << i;
}

TEST_F(SysTiming, FrameSkipRuleTable) {
    app.frame_skip_read = 1;
    app.min_p_dur = 10;
    app.max_p_sk_ct = 3;
    struct Case {
        i16 speed;
        u32 base;
        i16 skipped;
        u32 game;
        bool allowed;
    } cases[] = {
        {0, 500, 0, 9000, true},   // paused
        {4, 0, 0, 9000, true},     // clock not started
        {4, 500, 3, 9000, true},   // skip limit reached
        {4, 500, -1, 9000, true},  // compared unsigned: 65535 >= 3
        {4, 500, 2, 520, true},    // 2 x 10 + 500 >= 520
        {4, 500, 2, 521, false},
        {4, 500, 0, 500, true},
        {4, 0xFFFFFFF0u, 2, 0x10, false},  // the unsigned sum wraps below the game time
    };
    for (const Case& c : cases) {
        app.speed = c.speed;
        app.draw_base = c.base;
        app.skipped_ticks = c.skipped;
        app.game_time_ms = c.game;
        EXPECT_EQ(app.draw_allowed(), c.allowed) << c.speed << " " << c.base << " " << c.skipped << " " << c.game;
    }
}

TEST_F(SysTiming, MissingFrameSkipKeysNeverThrottle) {
    tick_at(T0);
    app.set_speed(12, true);
    for (u32 i = 1; i <= 10; ++i) EXPECT_TRUE(tick_at(T0 + 2 * i));
}

TEST_F(SysTiming, PauseResumeAndSpeedChanges) {
    app.speed = 4;
    app.draw_base = 700;
    app.skipped_ticks = 2;
    app.pause();
    app.pause();  // a second pause keeps the first one's copy
    EXPECT_EQ(app.speed, 0);
    EXPECT_EQ(app.running, 0);
    EXPECT_EQ(app.draw_base, 0u);
    EXPECT_FALSE(app.is_clock_running());
    app.resume();
    EXPECT_EQ(app.speed, 4);
    EXPECT_EQ(app.draw_base, 700u);
    EXPECT_EQ(app.skipped_ticks, 0);

    app.game_time_ms = 9000;
    app.set_speed(0, true);  // 0 pauses and keeps 4 for resume
    EXPECT_EQ(app.paused_speed, 4);
    app.set_speed(12, true);  // remembers the speed saved by the pause
    EXPECT_EQ(app.remembered_speed, 4);
    EXPECT_EQ(app.draw_base, 9000u);
    EXPECT_EQ(app.running, 1);
    app.set_speed(2, true);
    EXPECT_EQ(app.remembered_speed, 12);
    app.set_speed(1, false);
    EXPECT_EQ(app.draw_base, 0u);
    app.restore_speed(true);
    EXPECT_EQ(app.speed, 12);
    EXPECT_EQ(app.draw_base, 0u);
    app.restore_speed(false);
    EXPECT_EQ(app.speed, 1);
}

// A question that stays for three ticks of input, counting what it got.
class ThreeTickQuestion : public ModalStep {
public:
    bool is_open() const override { return inputs < 3; }
    void input() override { ++inputs; }
    void draw() override { ++draws; }
    int inputs = 0, draws = 0;
};

// The game side of a tick that asks its questions, one after the other,
// from its input, as a command does that asks for a file and then a name.
class AskingHooks : public RecordingHooks {
public:
    std::vector<ModalStep*> ask;
    int drawn_asked = 0;
    void view_input(i32 mode) override {
        RecordingHooks::view_input(mode);
        std::vector<ModalStep*> questions = std::exchange(ask, {});
        for (ModalStep* step : questions)
            if (owner->can_hold()) owner->run_modal(*step);
    }
    // A question asked while a frame is drawn is not held.
    void draw_view(i32 mode) override {
        RecordingHooks::draw_view(mode);
        drawn_asked += owner->can_hold();
    }
};

TEST_F(SysTiming, AQuestionHoldsTheLoopWithoutCostingTheGameTime) {
    AskingHooks asking;
    asking.owner = &app;
    tick_hooks = &asking;
    app.looping = 1;
    ThreeTickQuestion first, second;
    asking.ask = {&first, &second};
    plat::set_virtual_time(T0 + 2);
    app.run_tick();
    frame_regulator.end_frame();
    app.looping = 0;

    for (const ThreeTickQuestion* q : {&first, &second}) {
        EXPECT_EQ(q->inputs, 3);
        EXPECT_EQ(q->draws, 3) << "drawn over each frame of the held ticks";
    }
    EXPECT_EQ(app.modal, nullptr);
    EXPECT_EQ(app.taking_input, 0);
    EXPECT_EQ(asking.drawn_asked, 0);
    // Only the asking tick offered the input to the view and the game's keys.
    EXPECT_EQ(std::count(asking.calls.begin(), asking.calls.end(), "input 3"), 1);
    EXPECT_EQ(std::count(asking.calls.begin(), asking.calls.end(), "keys"), 1);
    EXPECT_EQ(asking.draws, 7);
    // The game clock moved by the time that passed, not a second more for
    // the asking tick's stale start.
    EXPECT_LE(app.game_time_ms - 50000, plat::time_ms() - T0);
    EXPECT_GT(app.game_time_ms, 50000u);
    tick_hooks = &hooks;
}

}  // namespace
