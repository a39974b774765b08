#include "engine/physics/roots.h"

#include <cmath>
#include <gtest/gtest.h>

#include "engine/physics/physics_integrator.h"
#include "tests/engine/physics/physics_test_util.h"

namespace {

struct QuadraticCase {
    float a, b, c;
    i32 count;
    float r1, r2;          // solve_quadratic
    i32 integrator_count;  // PhysicsIntegrator::solve_quadratic: roots larger first
};

TEST(RootSolvers, QuadraticsInBothRootOrders) {
    const QuadraticCase cases[] = {
        {1, -3, 2, 2, 1, 2, 2},   // roots 1 and 2
        {-1, 3, -2, 2, 2, 1, 2},  // the same roots with a < 0: the order turns
        {1, -2, 1, 1, 1, 1, 1},   // double root
        {1, 0, 1, 0, 0, 0, 0},    // no real root
        {0, 2, -4, 1, 2, 2, 0},   // linear: only the free solver answers
        {0, 0, 5, 0, 0, 0, 0},    // no equation at all: no infinite root
    };
    for (const QuadraticCase& q : cases) {
        SCOPED_TRACE(testing::Message() << q.a << "x^2 + " << q.b << "x + " << q.c);
        float r1 = 99, r2 = 99;
        ASSERT_EQ(solve_quadratic(&r1, &r2, q.a, q.b, q.c), q.count);
        if (q.count) {
            EXPECT_FLOAT_EQ(r1, q.r1);
            EXPECT_FLOAT_EQ(r2, q.r2);
        } else {
            EXPECT_EQ(r1, 99);
            EXPECT_EQ(r2, 99);
        }
        float i1 = 99, i2 = 99;
        ASSERT_EQ(PhysicsIntegrator::solve_quadratic(&i1, &i2, q.a, q.b, q.c), q.integrator_count);
        if (q.integrator_count == 2) {
            EXPECT_FLOAT_EQ(i1, q.r2);
            EXPECT_FLOAT_EQ(i2, q.r1);
        } else if (q.integrator_count == 1) {
            EXPECT_FLOAT_EQ(i1, q.r1);
            EXPECT_FLOAT_EQ(i2, q.r1);
        } else {
            EXPECT_EQ(i1, 99);
        }
    }
}

struct QuarticCase {
    const char* what;
    float a, b, c, d, e, lo, hi;
    float expected;
};

TEST(RootSolvers, QuarticFirstRootTable) {
    const QuarticCase cases[] = {
        {"quadratic, smaller root below lo", 0, 0, 1, -3, 2, 1.5f, 3, 2},
        {"quadratic, smaller root in range", 0, 0, 1, -3, 2, 0.5f, 3, 1},
        {"quadratic root beyond hi still answered", 0, 0, 1, -3, 2, 0, 0.5f, 1},
        {"linear root outside the interval", 0, 0, 0, 2, -8, 0, 1, 4},
        {"quadratic without real roots", 0, 0, 1, 0, 1, 0, 1, -1},
        {"constant", 0, 0, 0, 0, 3, 0, 1, -1},
        {"roots +-1, +-2", 1, 0, -5, 0, 4, 0, 3, 1},
        {"no real roots", 1, 0, 0, 0, 1, 0, 1, -1},
        {"interval shorter than 1e-6", 1, 0, -5, 0, 4, 0, 0.0000005f, -1},
        {"empty interval", 1, 0, -5, 0, 4, 2, 1, 1},
        // (x - 0.25)^2 (x + 3)^2 touches 0 at the sample point 0.25 without a
        // change of sign.
        {"double root on a sample point", 1, 5.5f, 6.0625f, -4.125f, 0.5625f, 0, 1, 0.25f},
        {"cubic, leading coefficient zero", 0, 1, -0.9f, -0.1f, 0.09f, 0.5f, 1, 0.9f},
    };
    for (const QuarticCase& q : cases) {
        SCOPED_TRACE(q.what);
        EXPECT_NEAR(quartic_first_root(q.a, q.b, q.c, q.d, q.e, q.lo, q.hi), q.expected, 1e-5f);
    }
}

// Quartics built from four known roots: the search answers the smallest root
// that lies in the interval, to 1e-5, or lo - 1 when none does.
TEST(RootSolvers, QuarticFindsKnownRootsOfRandomProducts) {
    physics_test::Cases rng;
    int checked_hits = 0;
    for (int n = 0; n < 300; n++) {
        double r[4];
        for (double& x : r) x = rng.uniform(-1.5f, 2.5f);
        // Keep the roots apart, so that each is a clean sign change.
        bool close = false;
        for (int i = 0; i < 4; i++)
            for (int j = i + 1; j < 4; j++) close |= std::fabs(r[i] - r[j]) < 0.05;
        if (close) continue;
        double s1 = r[0] + r[1] + r[2] + r[3];
        double s2 = r[0] * r[1] + r[0] * r[2] + r[0] * r[3] + r[1] * r[2] + r[1] * r[3] + r[2] * r[3];
        double s3 = r[0] * r[1] * r[2] + r[0] * r[1] * r[3] + r[0] * r[2] * r[3] + r[1] * r[2] * r[3];
        double s4 = r[0] * r[1] * r[2] * r[3];
        // A root within 0.02 of an end may or may not be found.
        bool near_end = false;
        for (double x : r) near_end |= std::fabs(x) < 0.02 || std::fabs(x - 1) < 0.02;
        if (near_end) continue;
        double first = 1e9;
        for (double x : r)
            if (x >= 0 && x <= 1) first = std::fmin(first, x);
        float got = quartic_first_root(1, float(-s1), float(s2), float(-s3), float(s4), 0, 1);
        SCOPED_TRACE(testing::Message() << "roots " << r[0] << " " << r[1] << " " << r[2] << " " << r[3]);
        if (first < 1e9) {
            EXPECT_NEAR(got, first, 1e-5);
            checked_hits++;
        } else {
            EXPECT_EQ(got, -1);
        }
    }
    EXPECT_GT(checked_hits, 100);
}

TEST(RootSolvers, NewtonKeepsTheBestIterate) {
    // x^2 - 2 from 1: converges to sqrt(2).
    EXPECT_NEAR(quartic_newton(0, 0, 1, 0, -2, 1), std::sqrt(2.0f), 1e-6f);
    // A flat start cannot move: the start is answered, not a non-finite value.
    EXPECT_EQ(quartic_newton(0, 0, 1, 0, 1, 0), 0);
}

TEST(RootSolvers, CrossingOfTwoLines) {
    float x = 7, y = 7;
    ASSERT_TRUE(solve_lines_2d(&x, &y, 1, 0, -2, 0, 1, -3));
    EXPECT_FLOAT_EQ(x, 2);
    EXPECT_FLOAT_EQ(y, 3);
    x = y = 7;
    EXPECT_FALSE(solve_lines_2d(&x, &y, 1, 1, 0, 2, 2, 1));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);
}

}  // namespace
