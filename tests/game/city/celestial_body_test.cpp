// The celestial body's day phases: which minutes a phase holds (also across
// midnight) and the values it gives there.
#include "game/city/celestial_body.h"

#include <gtest/gtest.h>

#include "engine/base/mem.h"

namespace {

constexpr i32 kValues = CelestialBody::kValues;

class CelestialBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Phase 0 from 1380 for 120 minutes: red 0 to 240, x 100 to 340.
        body.phases[0] = CelestialBody::Phase{{0, 0, 0, 255, 100, 0, 0}, {}, 1380.0f, 120.0f};
        const float end0[kValues] = {240, 0, 0, 255, 340, 0, 0};
        // A rate is the end value less the start value, divided by the length: (240 - 0) / 120
        // gives red 2 per minute, and x also rises by 2. The start values must be filled in first.
        CelestialBody::set_rates(body.phases[0].start, end0, body.phases[0].per_minute, 120.0f);
        // Phase 1 from 600 for 60 minutes.
        body.phases[1] = CelestialBody::Phase{{10, 10, 10, 10, 0, 0, 500}, {}, 600.0f, 60.0f};
        // Only the last value changes, by 60 over 60 minutes, or 1 per minute.
        const float end1[kValues] = {10, 10, 10, 10, 0, 0, 560};
        CelestialBody::set_rates(body.phases[1].start, end1, body.phases[1].per_minute, 60.0f);
    }
    CelestialBody body;
};

TEST_F(CelestialBodyTest, APhaseAcrossMidnightHoldsTheMinutesAfterItsStart) {
    struct Case {
        float minute;
        i32 phase;
        float red;  // phase 0: two per elapsed minute
    };
    // Both ends are excluded: 1380 and 60 belong to no phase. After midnight a day is added, so
    // minute 30 is 1470 - 1380 = 90 minutes in and red is 180.
    const Case cases[] = {
        {1380.0f, -1, 0}, {1381.0f, 0, 2}, {1440.0f, 0, 120}, {0.0f, 0, 120},  {30.0f, 0, 180},  {59.0f, 0, 238},
        {60.0f, -1, 0},   {600.0f, -1, 0}, {630.0f, 1, 10},   {660.0f, -1, 0}, {1000.0f, -1, 0},
    };
    for (const Case& c : cases) {
        // Neither phase can produce -1, so a value still at -1 shows that find_phase did not write
        // it.
        float out[kValues] = {-1, -1, -1, -1, -1, -1, -1};
        EXPECT_EQ(body.find_phase(out, c.minute), c.phase) << c.minute;
        if (c.phase == 0) {
            EXPECT_FLOAT_EQ(out[0], c.red) << c.minute;
            EXPECT_FLOAT_EQ(out[4], 100.0f + c.red) << c.minute;
        } else if (c.phase == 1) {
            EXPECT_FLOAT_EQ(out[6], 530.0f) << c.minute;
        } else {
            EXPECT_EQ(out[0], -1.0f) << c.minute << ": untouched outside both phases";
        }
    }
}

TEST_F(CelestialBodyTest, CreateTakesRatesFromEachPhasesEndsAndAppliesValues) {
    // Counted outside the inner scope, so that the body has been destroyed before the second count
    // and must have given back its memory.
    const i32 blocks = mem.block_count();
    {
        CelestialBody sun;
        const float s0[kValues] = {255, 128, 0, 255, 0, 0, 1000};
        const float e0[kValues] = {255, 255, 255, 255, 600, 0, 1000};
        const float s1[kValues] = {0, 0, 0, 0, 0, 0, 0};
        // The second phase has equal ends and no length, where a plain division would be 0 / 0.
        sun.create(s0, e0, 360.0f, 600.0f, s1, s1, 0.0f, 0.0f, "", 50.0f, "sun");
        EXPECT_FLOAT_EQ(sun.phases[0].per_minute[1], 127.0f / 600.0f);
        EXPECT_FLOAT_EQ(sun.phases[0].per_minute[4], 1.0f);
        EXPECT_EQ(sun.phases[1].per_minute[0], 0.0f) << "a phase of no length gets no rates";
        EXPECT_EQ(sun.active_phase, -1);
        EXPECT_FLOAT_EQ(sun.get_width(), 50.0f);
        // create already puts the body at the first phase's start values, although no phase is
        // active yet.
        EXPECT_FLOAT_EQ(sun.get_position().z, 1000.0f);

        float out[kValues];
        // Minute 660 is 300 minutes into the phase, so x is 300 and blue 127.5. find_phase only
        // fills the array; apply is what moves and colours the body.
        ASSERT_EQ(sun.find_phase(out, 660.0f), 0);
        sun.apply(out);
        EXPECT_FLOAT_EQ(sun.get_position().x, 300.0f);
        const ColorRGBA colour = sun.get_color();
        EXPECT_EQ(colour.g, 191);  // 128 + 63.5, truncated
        EXPECT_EQ(colour.b, 127);
        EXPECT_EQ(colour.r, 255);
    }
    EXPECT_EQ(mem.block_count(), blocks);
}

}  // namespace
