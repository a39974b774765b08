/*
 * Times camera moves against a wall clock that stands still, so that a test decides how much time
 * has passed. A test fills `from` and `to`, calls start(), sets the frame clock with at(), then
 * calls update() and reads the progress and the current camera. The update that reaches the target
 * still answers 1, and the one after it answers 0. The angle blend and the change between camera
 * parameters and an eye with a target are checked by direct calls.
 */
#include "game/cityview/cam_man.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/app/sys_frame_regulator.h"
#include "platform/clock.h"

namespace {

constexpr float kCamHalfTurn = 3.14159265f;
constexpr u32 kStart = 100000;

class CamManTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The wall clock stands still: moves are timed by the frame clock only.
        plat::use_virtual_clock(true);
        plat::set_virtual_time(kStart);
        // The frame clock must begin at kStart too, because at() sets it to kStart plus the
        // milliseconds into the move.
        frame_regulator.last = kStart;
        saved_animation = game_config.camera_animation;
        sys.elapsed_ms = 33;
        man.init();
        man.no_fading = 1;
        from.init();
        to.init();
        to.target = D3DVECTOR{1000.0f, -500.0f, 40.0f};
        to.distance = 1100.0f;
    }
    void TearDown() override {
        man.deinit();
        game_config.camera_animation = saved_animation;
        sys.elapsed_ms = 0;
        frame_regulator.last = 0;
        plat::use_virtual_clock(false);
    }
    // Starts a move from `from` to `to`; the fade pass stays off.
    void start(u8 animated) {
        // The setting is written before set_target, since the duration it leaves behind depends on
        // it: 0 with moves off, kMoveMs with them on.
        game_config.camera_animation = animated;
        man.set_target(from, to);
        man.no_fading = 1;
    }
    static void at(u32 ms) { frame_regulator.last = kStart + ms; }
    u8 saved_animation = 0;
    CamMan man;
    CameraParams from, to;
};

TEST_F(CamManTest, WithCameraMovesOffTheFirstUpdateJumpsToTheTarget) {
    start(0);
    EXPECT_EQ(man.duration, 0);
    EXPECT_EQ(man.update(), 1);
    EXPECT_EQ(std::memcmp(&man.current, &to, sizeof(CameraParams)), 0);
    EXPECT_EQ(man.update(), 0);
}

TEST_F(CamManTest, TheEasedMoveIsHalfWayAt1075MsAndDoneAt2500) {
    start(1);
    EXPECT_EQ(man.duration, CamMan::kMoveMs);
    // A linear move would be at 1075 / 2500 = 0.43 here. The tick length stays at 33, so the jump
    // of the frame clock is not cut short.
    at(1075);
    EXPECT_EQ(man.update(), 1);
    EXPECT_NEAR(man.progress, 0.5f, 1e-4f);
    EXPECT_NEAR(man.current.target.x, 500.0f, 0.1f);
    EXPECT_NEAR(man.current.distance, 600.0f, 0.1f);
    at(2500);
    EXPECT_EQ(man.update(), 1);
    EXPECT_EQ(man.progress, 1.0f);
    EXPECT_EQ(man.update(), 0);
}

TEST_F(CamManTest, ALongTickAdvancesTheMoveBy200MsOnly) {
    start(1);
    man.profile = CamMan::PROFILE_LINEAR;
    at(1200);
    // Of a tick of 1200 ms only 200 count, so progress is 200 / 2500 = 0.08. The other 1000 ms
    // stay lost: at 1300 it is 0.12, not 0.52.
    sys.elapsed_ms = 1200;
    man.update();
    EXPECT_NEAR(man.progress, 200.0f / 2500.0f, 1e-5f);
    // A normal tick after it goes on from there.
    at(1300);
    sys.elapsed_ms = 100;
    man.update();
    EXPECT_NEAR(man.progress, 300.0f / 2500.0f, 1e-5f);
}

TEST_F(CamManTest, YawTurnsTheShorterWayRound) {
    // From 3.0 to -3.0 the short way is 2 pi - 6 = 0.283. A quarter of it gives 3.071; three
    // quarters give 3.212, which wraps to -3.071.
    struct Case {
        float from, to, x, expected;
    } cases[] = {
        {3.0f, -3.0f, 0.25f, 3.0f + (2 * kCamHalfTurn - 6.0f) / 4},  // towards pi, not through zero
        {-3.0f, 3.0f, 0.25f, -3.0f - (2 * kCamHalfTurn - 6.0f) / 4},
        {3.0f, -3.0f, 0.75f,
         3.0f + (2 * kCamHalfTurn - 6.0f) * 0.75f - 2 * kCamHalfTurn},  // past pi: wrapped into range
        {0.5f, -0.5f, 0.5f, 0.0f},                                      // within half a turn: straight
        {3.0f, -3.0f, 1.0f, -3.0f},
        {1.0f, 2.0f, 0.25f, 1.25f},
    };
    for (const Case& c : cases) {
        const float got = CamMan::lerp_angle(c.from, c.to, c.x);
        EXPECT_NEAR(got, c.expected, 1e-4f) << c.from << " -> " << c.to << " at " << c.x;
        EXPECT_GT(got, -kCamHalfTurn - 1e-4f);
        EXPECT_LT(got, kCamHalfTurn + 1e-4f);
    }
    // A whole move from 3.0 to -3.0 never passes near zero.
    from.heading = 3.0f;
    to.heading = -3.0f;
    start(1);
    for (u32 t = 0; t <= 2500; t += 100) {
        at(t);
        man.update();
        EXPECT_GT(std::fabs(man.current.heading), 2.9f) << t;
    }
}

TEST_F(CamManTest, EyeAndTargetFormsConvertBothWays) {
    CameraParams p;
    p.init();
    p.projection = 7;
    p.target = D3DVECTOR{100.0f, 200.0f, 10.0f};
    p.heading = kCamHalfTurn / 2;
    p.pitch = kCamHalfTurn / 6;
    p.distance = 400.0f;
    p.zoom = 1.5f;
    CameraEyeTarget et;
    et.from_params(p);
    // Looking along +y and down by 30 degrees: the eye is behind and above.
    EXPECT_NEAR(et.eye.x, 100.0f, 1e-3f);
    EXPECT_NEAR(et.eye.y, 200.0f - 400.0f * std::cos(kCamHalfTurn / 6), 1e-2f);
    // The sine of 30 degrees is a half, so a distance of 400 raises the eye by 200.
    EXPECT_NEAR(et.eye.z, 10.0f + 200.0f, 1e-2f);
    CameraParams back;
    back.init();
    et.to_params(&back);
    EXPECT_EQ(back.projection, 7);
    EXPECT_NEAR(back.heading, p.heading, 1e-5f);
    EXPECT_NEAR(back.pitch, p.pitch, 1e-5f);
    EXPECT_NEAR(back.distance, 400.0f, 1e-2f);
    EXPECT_EQ(back.zoom, 1.5f);

    // A camera at distance 0 puts the eye one unit away.
    p.distance = 0.0f;
    p.pitch = 0.0f;
    p.heading = 0.0f;
    et.from_params(p);
    // Heading 0 looks along +x, so the eye sits at 100 - 1 = 99. With eye and target on one point
    // the direction would be lost.
    EXPECT_NEAR(et.eye.x, 99.0f, 1e-4f);
}

}  // namespace
