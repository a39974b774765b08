/*
 * Checks an angle of 256 steps held in a byte, an angle held as a float fraction of a turn from 0
 * up to but not including 1, and the functions that name the compass direction from one point to
 * another. Both angle types wrap at a full turn, measure differences the shorter way round and
 * step toward a target without passing it.
 */
#include "engine/base/angle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

ByteAngle byte_angle(int raw) {
    ByteAngle a;
    a.set(u8(raw));
    return a;
}

TurnAngle turn_angle(float turns) {
    TurnAngle a;
    a.init_turns(turns);
    return a;
}

constexpr double kStep = 6.283185307179586 / 256;

TEST(ByteAngle, SineAndCosineMatchTheCircleAtEveryStep) {
    for (int raw = 0; raw < 256; ++raw) {
        ByteAngle a = byte_angle(raw);
        EXPECT_NEAR(a.sin(), std::sin(raw * kStep), 1e-6) << raw;
        EXPECT_NEAR(a.cos(), std::cos(raw * kStep), 1e-6) << raw;
    }
    // The loop allows an error of 1e-6; at the quarter turns the values have to be exact.
    EXPECT_EQ(byte_angle(64).sin(), 1.0f);
    EXPECT_EQ(byte_angle(192).sin(), -1.0f);
    EXPECT_EQ(byte_angle(0).cos(), 1.0f);
    EXPECT_EQ(byte_angle(128).cos(), -1.0f);
    EXPECT_EQ(byte_angle(0).sin(), 0.0f);
}

TEST(ByteAngle, TangentFindsTheNearestStep) {
    ByteAngle a;
    for (int k = 0; k <= 32; ++k) {
        a.set_tangent(float(std::tan(k * kStep)));
        EXPECT_EQ(a.get(), k) << k;
    }
    a.set_tangent(1.0f);
    EXPECT_EQ(a.get(), 32);
    a.set_tangent(0.0f);
    EXPECT_EQ(a.get(), 0);
    // Just above and below the middle between steps 4 and 5.
    double mid = (std::tan(4 * kStep) + std::tan(5 * kStep)) / 2;
    a.set_tangent(float(mid - 1e-4));
    EXPECT_EQ(a.get(), 4);
    a.set_tangent(float(mid + 1e-4));
    EXPECT_EQ(a.get(), 5);
}

TEST(ByteAngle, Conversions) {
    // Radians round to the nearest step: -0.01 is -0.41 steps and gives 0, -0.02 is -0.81 steps
    // and gives -1, which wraps to 255. Turns drop the fraction: 0.0039 is 0.998 steps and still
    // gives 0. As a float, 1e30 is a whole number of turns, so nothing is left of it.
    struct Case {
        const char* what;
        void (ByteAngle::*set)(float);
        float value;
        int raw;
    } cases[] = {
        {"radians pi", &ByteAngle::set_radians, 3.1415926f, 128},
        {"radians -0.01", &ByteAngle::set_radians, -0.01f, 0},
        {"radians -0.02", &ByteAngle::set_radians, -0.02f, 255},
        {"radians 2pi", &ByteAngle::set_radians, 6.2831853f, 0},
        {"degrees 90", &ByteAngle::set_degrees, 90.0f, 64},
        {"degrees 45", &ByteAngle::set_degrees, 45.0f, 32},
        {"degrees 135", &ByteAngle::set_degrees, 135.0f, 96},
        {"degrees 315", &ByteAngle::set_degrees, 315.0f, 224},
        {"degrees 360", &ByteAngle::set_degrees, 360.0f, 0},
        {"degrees -90", &ByteAngle::set_degrees, -90.0f, 192},
        {"turns 0.5", &ByteAngle::set_turns, 0.5f, 128},
        {"turns 1.25", &ByteAngle::set_turns, 1.25f, 64},
        {"turns 0.0039", &ByteAngle::set_turns, 0.0039f, 0},
        {"turns -0.25", &ByteAngle::set_turns, -0.25f, 192},
        {"turns huge", &ByteAngle::set_turns, 1e30f, 0},
    };
    for (const Case& c : cases) {
        // No case expects 77, so a setter that leaves the angle alone is caught.
        ByteAngle a = byte_angle(77);
        (a.*c.set)(c.value);
        EXPECT_EQ(a.get(), c.raw) << c.what;
    }
    EXPECT_FLOAT_EQ(byte_angle(64).get_degrees(), 90.0f);
    EXPECT_FLOAT_EQ(byte_angle(128).get_radians(), 3.14159265f);
    EXPECT_FLOAT_EQ(byte_angle(192).get_turns(), 0.75f);

    ByteAngle a;
    // The arguments are x, then y, the reverse of std::atan2: x 0 and y 1 point a quarter turn
    // round, step 64.
    a.set_atan2(0.0f, 1.0f);
    EXPECT_EQ(a.get(), 64);
    a.set_atan2(-1.0f, 0.0f);
    EXPECT_EQ(a.get(), 128);
    a.set_atan2(1.0f, -1.0f);
    EXPECT_EQ(a.get(), 224);
}

TEST(ByteAngle, Directions) {
    // A direction covers 32 steps around its own multiple of 32, and a step on the border goes to
    // the lower one: 16 still gives 0 and 17 gives 1. From 241 on the angle is back in direction
    // 0.
    struct Case {
        int raw, direction;
    } cases[] = {
        {0, 0}, {16, 0}, {17, 1}, {48, 1}, {49, 2}, {240, 7}, {241, 0}, {255, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(byte_angle(c.raw).get_direction(), c.direction) << c.raw;
    ByteAngle a;
    for (int d = 0; d < 8; ++d) {
        a.set_direction(d);
        EXPECT_EQ(a.get(), d * 32);
        EXPECT_EQ(a.get_direction(), d);
    }
}

TEST(ByteAngle, ArithmeticWrapsAndComparesUnsigned) {
    EXPECT_EQ(byte_angle(0).negate().get(), 0);
    EXPECT_EQ(byte_angle(1).negate().get(), 255);
    EXPECT_EQ(byte_angle(200).plus(byte_angle(100)).get(), 44);
    EXPECT_EQ(byte_angle(10).minus(byte_angle(20)).get(), 246);
    ByteAngle a = byte_angle(250);
    a.add(byte_angle(10));
    EXPECT_EQ(a.get(), 4);
    a.sub(byte_angle(5));
    EXPECT_EQ(a.get(), 255);
    // Read as a signed byte, 200 would be -56 and less than 100.
    EXPECT_TRUE(byte_angle(200).greater(byte_angle(100)));
    EXPECT_TRUE(byte_angle(100).less(byte_angle(200)));
    EXPECT_TRUE(byte_angle(7).greater_equal(byte_angle(7)));
    EXPECT_TRUE(byte_angle(7).less_equal(byte_angle(7)));
    EXPECT_TRUE(byte_angle(7).equals(byte_angle(7)));
    EXPECT_TRUE(byte_angle(7).not_equal(byte_angle(8)));
    EXPECT_EQ(byte_angle(129).abs(), 127);
    // Half a turn is its own opposite and stays 128, a value no signed byte can hold.
    EXPECT_EQ(byte_angle(128).abs(), 128);
    EXPECT_EQ(byte_angle(10).diff(byte_angle(250)), 16);
    EXPECT_EQ(byte_angle(250).diff(byte_angle(10)), 16);
    EXPECT_EQ(byte_angle(0).diff(byte_angle(128)), 128);
}

TEST(ByteAngle, TurnTowardTakesTheShorterWay) {
    // From 10 to 250 it is 16 steps down through 0 but 240 up, so a step of 4 gives 6. At exactly
    // half a turn both ways are equal and the one that does not wrap is taken: 0 goes up to 4, 128
    // down to 124. A target no farther than the step is landed on and reported as reached.
    struct Case {
        int from, to, step, result;
        bool reached;
    } cases[] = {
        {10, 250, 4, 6, false},   {0, 128, 4, 4, false},    {128, 0, 4, 124, false}, {250, 252, 4, 252, true},
        {250, 10, 4, 254, false}, {100, 100, 0, 100, true}, {5, 1, 4, 1, true},
    };
    for (const Case& c : cases) {
        ByteAngle a = byte_angle(c.from);
        EXPECT_EQ(a.turn_toward(byte_angle(c.to), c.step), c.reached) << c.from << "->" << c.to;
        EXPECT_EQ(a.get(), c.result) << c.from << "->" << c.to;
    }
}

TEST(TurnAngle, SettersWrapIntoOneTurn) {
    TurnAngle a;
    a.set_degrees(-90.0f);
    EXPECT_FLOAT_EQ(a.get_turns(), 0.75f);
    a.set_degrees(720.0f);
    EXPECT_EQ(a.get_turns(), 0.0f);
    a.set_turns(-2.25f);
    EXPECT_FLOAT_EQ(a.get_turns(), 0.75f);
    a.set_radians(-3.14159265f);
    EXPECT_NEAR(a.get_turns(), 0.5f, 1e-6);
    // A fraction too small to tell from a whole turn in single precision.
    a.set_turns(-1e-9f);
    // Adding 1 to -1e-9 gives 1.0f in single precision, which is outside the range, so the setter
    // has to catch that result; which value it picks instead is left open.
    EXPECT_GE(a.get_turns(), 0.0f);
    EXPECT_LT(a.get_turns(), 1.0f);
    a.set(0.3f);
    EXPECT_FLOAT_EQ(a.get(), 0.3f);
    a.set_direction(3);
    EXPECT_FLOAT_EQ(a.get_turns(), 0.375f);
    a.set_direction(-1);
    EXPECT_FLOAT_EQ(a.get_turns(), 0.875f);
    EXPECT_FLOAT_EQ(turn_angle(0.25f).get_degrees(), 90.0f);
    EXPECT_FLOAT_EQ(turn_angle(0.5f).get_radians(), 3.1415927f);
    a.set_atan2(0.0, -2.0);
    EXPECT_FLOAT_EQ(a.get_turns(), 0.75f);
}

TEST(TurnAngle, DirectionsAndDistances) {
    // Borders lie at odd sixteenths of a turn: 0.0625 separates 0.06 from 0.07, and 0.97 is past
    // 0.9375 and so back in direction 0.
    struct Case {
        float turns;
        int direction;
    } cases[] = {
        {0.0f, 0}, {0.97f, 0}, {0.06f, 0}, {0.07f, 1}, {0.5f, 4}, {0.8f, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(turn_angle(c.turns).get_direction(), c.direction) << c.turns;
    EXPECT_FLOAT_EQ(turn_angle(0.9f).abs(), 0.1f);
    EXPECT_FLOAT_EQ(turn_angle(0.4f).abs(), 0.4f);
    EXPECT_FLOAT_EQ(turn_angle(0.1f).diff(turn_angle(0.9f)), 0.2f);
    EXPECT_FLOAT_EQ(turn_angle(0.9f).diff(turn_angle(0.1f)), 0.2f);
    EXPECT_FLOAT_EQ(turn_angle(0.25f).negate().get_turns(), 0.75f);
    EXPECT_FLOAT_EQ(turn_angle(0.75f).plus(turn_angle(0.5f)).get_turns(), 0.25f);
    EXPECT_FLOAT_EQ(turn_angle(0.25f).minus(turn_angle(0.5f)).get_turns(), 0.75f);
    TurnAngle a = turn_angle(0.9f);
    a.add(turn_angle(0.2f));
    EXPECT_NEAR(a.get_turns(), 0.1f, 1e-6);
    a.sub(turn_angle(0.2f));
    EXPECT_NEAR(a.get_turns(), 0.9f, 1e-6);
    EXPECT_TRUE(turn_angle(0.5f).greater(turn_angle(0.25f)));
    EXPECT_TRUE(turn_angle(0.25f).less_equal(turn_angle(0.25f)));
    EXPECT_NEAR(turn_angle(0.25f).sin(), 1.0f, 1e-6);
    EXPECT_NEAR(turn_angle(0.5f).cos(), -1.0f, 1e-6);
}

TEST(TurnAngle, TurnTowardTakesTheShorterWay) {
    // From 0.02 to 0.98 it is 0.04 through 0, less than the step, so the angle lands on 0.98 and
    // not on 0.97.
    struct Case {
        float from, to, step, result;
        bool reached;
    } cases[] = {
        {0.1f, 0.9f, 0.05f, 0.05f, false}, {0.9f, 0.1f, 0.05f, 0.95f, false},  {0.2f, 0.4f, 0.05f, 0.25f, false},
        {0.4f, 0.2f, 0.05f, 0.35f, false}, {0.02f, 0.98f, 0.05f, 0.98f, true},
    };
    for (const Case& c : cases) {
        TurnAngle a = turn_angle(c.from);
        EXPECT_EQ(a.turn_toward(turn_angle(c.to), c.step), c.reached) << c.from << "->" << c.to;
        EXPECT_NEAR(a.get_turns(), c.result, 1e-6) << c.from << "->" << c.to;
    }
}

TEST(CompassDirection, EightAndSixteenWays) {
    // Direction 0 points to smaller y, 2 to larger x, 4 to larger y and 6 to smaller x. The
    // sixteen-way result keeps 0 to 7 for the eight ways and adds 8 + k for the way between k and
    // the next: (10, 3) is 2 of eight, but 10 of sixteen, between 2 and 3. Equal points give 0 and
    // 8.
    struct Case {
        int x2, y2, d8, d16;
    } cases[] = {
        {0, 0, 0, 8},     {0, -5, 0, 0},  {0, 5, 4, 4},    {5, 0, 2, 2},     {-5, 0, 6, 6},
        {5, -5, 1, 1},    {5, 5, 3, 3},   {-5, 5, 5, 5},   {-5, -5, 7, 7},   {10, 3, 2, 10},
        {10, 6, 3, 10},   {3, -10, 0, 8}, {10, 1, 2, 2},   {10, -3, 2, 9},   {-10, 3, 6, 13},
        {-10, -3, 6, 14}, {3, 10, 4, 11}, {-3, 10, 4, 12}, {-3, -10, 0, 15}, {1, -10, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(direction8(0, 0, c.x2, c.y2), c.d8) << c.x2 << "," << c.y2;
        EXPECT_EQ(direction16(0, 0, c.x2, c.y2), c.d16) << c.x2 << "," << c.y2;
        // Only the difference counts.
        EXPECT_EQ(direction8(100, -7, 100 + c.x2, -7 + c.y2), c.d8);
        EXPECT_EQ(direction16(100, -7, 100 + c.x2, -7 + c.y2), c.d16);
    }
    // Far-apart points do not overflow.
    EXPECT_EQ(direction16(-2000000000, 0, 2000000000, 1), 2);
    EXPECT_EQ(direction8(0, -2000000000, 0, 2000000000), 4);
}

}  // namespace
