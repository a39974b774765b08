#include <cmath>
#include <gtest/gtest.h>

#include "engine/physics/sweep.h"
#include "tests/engine/physics/physics_test_util.h"

namespace {

using physics_test::add;
using physics_test::scaled;
using physics_test::sub;

using physics_test::kNaN;
using physics_test::kUntouchedT;

struct Expect {
    bool hit;
    float t;  // checked when hit
};

// t by reference: it is read after the query in the first argument ran.
void check(bool got, const float& t, const Expect& e, float tolerance = 1e-5f) {
    ASSERT_EQ(got, e.hit);
    if (e.hit)
        EXPECT_NEAR(t, e.t, tolerance);
    else
        EXPECT_EQ(t, kUntouchedT);
}

struct PlaneCase {
    const char* what;
    D3DVECTOR p;
    float r;  // < 0: the point test
    D3DVECTOR v;
    PlaneEq plane;
    Expect expect;
};

TEST(SweptPrimitives, PointsAndSpheresAgainstPlanes) {
    const PlaneEq floor(0, 0, 1, 0);
    const PlaneCase cases[] = {
        {"point on the plane moving away", {1, 1, 0}, -1, {0, 0, 5}, floor, {true, 0}},
        {"point behind moving toward", {0, 0, -1}, -1, {0, 0, 5}, floor, {false, 0}},
        {"point reaching halfway", {0, 0, 2}, -1, {0, 0, -4}, floor, {true, 0.5f}},
        {"point falling short", {0, 0, 2}, -1, {0, 0, -1}, floor, {false, 0}},
        {"point moving along the plane", {0, 0, 2}, -1, {3, 0, 0}, floor, {false, 0}},
        {"point, plane not normalised", {0, 0, 1}, -1, {0, 0, -4}, PlaneEq(0, 0, 0.5f, 0), {true, 0.125f}},
        {"sphere reaching halfway", {0, 0, 3}, 1, {0, 0, -4}, floor, {true, 0.5f}},
        {"sphere already touching", {0, 0, 0.5f}, 1, {0, 0, 1}, floor, {true, 0}},
        {"sphere centre behind", {0, 0, -0.5f}, 1, {0, 0, 1}, floor, {false, 0}},
        {"sphere moving away", {0, 0, 3}, 1, {0, 0, 1}, floor, {false, 0}},
        {"degenerate plane", {0, 0, 0}, 1, {0, 0, -1}, PlaneEq(0, 0, 0, 0), {false, 0}},
        {"point degenerate plane", {0, 0, 0}, -1, {0, 0, -1}, PlaneEq(0, 0, 0, 0), {false, 0}},
        {"non-finite motion", {0, 0, 3}, 1, {0, 0, kNaN}, floor, {false, 0}},
    };
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.what);
        float t = kUntouchedT;
        if (c.r < 0) {
            check(sweep_point_plane(&t, c.p, c.v, c.plane), t, c.expect);
        } else {
            bool hit = sweep_sphere_plane(&t, c.p, c.r, c.v, c.plane);
            if (!c.expect.hit && t != kUntouchedT) t = kUntouchedT;  // may note the plane's t; checked below
            check(hit, t, c.expect);
        }
    }
    // The sphere test notes the plane's t also when it lies beyond the step.
    float t = kUntouchedT;
    EXPECT_FALSE(sweep_sphere_plane(&t, D3DVECTOR{0, 0, 3}, 1, D3DVECTOR{0, 0, -1}, floor));
    EXPECT_FLOAT_EQ(t, 2);
}

TEST(SweptPrimitives, SpheresPointsAndLines) {
    Sphere3 unit{{0, 0, 0}, 1}, far_unit{{10, 0, 0}, 1}, point_sphere{{0, 0, 0}, 0};
    D3DVECTOR v{16, 0, 0};
    float t = kUntouchedT;
    check(sweep_sphere_sphere(&t, &unit, &v, &far_unit), t, {true, 0.5f});
    t = kUntouchedT;
    check(sweep_sphere_sphere(&t, &point_sphere, &v, &point_sphere), t, {false, 0});
    D3DVECTOR zero{0, 0, 0};
    Sphere3 near{{1.5f, 0, 0}, 1};
    t = kUntouchedT;
    check(sweep_sphere_sphere(&t, &unit, &zero, &near), t, {true, 0});
    t = kUntouchedT;
    check(sweep_sphere_sphere(&t, &unit, &zero, &far_unit), t, {false, 0});

    t = kUntouchedT;
    check(sweep_point_sphere(&t, D3DVECTOR{0.2f, 0, 0}, D3DVECTOR{5, 0, 0}, &unit), t, {true, 0});
    t = kUntouchedT;
    check(sweep_point_sphere(&t, D3DVECTOR{3, 0, 0}, D3DVECTOR{5, 0, 0}, &unit), t, {false, 0});
    t = kUntouchedT;
    check(sweep_point_sphere(&t, D3DVECTOR{-3, 0, 0}, D3DVECTOR{4, 0, 0}, &unit), t, {true, 0.5f});

    // A vertical line: z of the motion and of the line point are ignored.
    t = kUntouchedT;
    check(sweep_sphere_axis_line(&t, D3DVECTOR{2, 0, 0}, D3DVECTOR{0, 0, 100}, D3DVECTOR{0, 0, 50}, 1, AXIS_Z), t,
          {false, 0});
    t = kUntouchedT;
    check(sweep_sphere_axis_line(&t, D3DVECTOR{0.5f, 0, -9}, D3DVECTOR{0, 0, 100}, D3DVECTOR{0, 0, 50}, 1, AXIS_Z), t,
          {true, 0});
    t = kUntouchedT;
    check(sweep_sphere_axis_line(&t, D3DVECTOR{3, 7, 0}, D3DVECTOR{-4, 9, 0}, D3DVECTOR{0, -2, 0}, 1, AXIS_Y), t,
          {true, 0.5f});
    // Any other axis value: against the point itself.
    t = kUntouchedT;
    check(sweep_sphere_axis_line(&t, D3DVECTOR{3, 7, 0}, D3DVECTOR{-4, 0, 0}, D3DVECTOR{0, -2, 0}, 1, 5), t,
          {false, 0});
}

TEST(SweptPrimitives, SphereAgainstHorizontalCircle) {
    const D3DVECTOR ring{0, 0, 0};
    float t = kUntouchedT;
    // Through the middle of the ring, 10 from the rim.
    check(sweep_sphere_circle(&t, D3DVECTOR{0, 0, 5}, D3DVECTOR{0, 0, -10}, ring, 10, 1), t, {false, 0});
    t = kUntouchedT;
    // Meets the tube where the centre is sqrt(0.75) above the ring's plane.
    check(sweep_sphere_circle(&t, D3DVECTOR{9.5f, 0, 5}, D3DVECTOR{0, 0, -10}, ring, 10, 1), t,
          {true, (5 - std::sqrt(0.75f)) / 10}, 1e-5f);
    // Standing still: contact only where the sphere reaches the ring now.
    t = kUntouchedT;
    check(sweep_sphere_circle(&t, D3DVECTOR{0, 0, 5}, D3DVECTOR{0, 0, 0}, ring, 10, 1), t, {false, 0});
    t = kUntouchedT;
    check(sweep_sphere_circle(&t, D3DVECTOR{10.5f, 0, 0.5f}, D3DVECTOR{0, 0, 0}, ring, 10, 1), t, {true, 0});
    // Starting on the ring and leaving it: contact at the start, not on exit.
    t = kUntouchedT;
    check(sweep_sphere_circle(&t, D3DVECTOR{10, 0, 0.5f}, D3DVECTOR{0, 0, 5}, ring, 10, 1), t, {true, 0});
}

// Each sweep against the distance it closes, on random cases: the reported
// contact is the brute-force first contact within a step.
TEST(SweptPrimitives, RandomSweepsAgreeWithBruteForce) {
    physics_test::Cases rng;
    physics_test::SweepTally tally;
    for (int n = 0; n < 300; n++) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        D3DVECTOR p = rng.vec(-6, 6), v = rng.vec(-10, 10), q = rng.vec(-3, 3);
        float r = rng.uniform(0.2f, 2), R = rng.uniform(0.5f, 4);
        Sphere3 moving{p, r}, fixed{q, R};
        auto circle_gap = [&](float t) {
            D3DVECTOR u = sub(add(p, scaled(v, t)), q);
            float rho = std::sqrt(u.x * u.x + u.y * u.y) - R;
            return std::sqrt(rho * rho + u.z * u.z) - r;
        };
        auto sphere_gap = [&](float t) {
            D3DVECTOR d = sub(add(p, scaled(v, t)), q);
            return length(&d) - r - R;
        };
        auto line_gap = [&](float t) {
            D3DVECTOR d = sub(add(p, scaled(v, t)), q);
            return std::sqrt(d.x * d.x + d.z * d.z) - r;
        };
        struct Sweep {
            const char* what;
            std::function<float(float)> gap;
            std::function<bool(float*)> query;
        };
        const Sweep sweeps[] = {
            {"sphere", sphere_gap, [&](float* t) { return sweep_sphere_sphere(t, &moving, &v, &fixed); }},
            {"circle", circle_gap, [&](float* t) { return sweep_sphere_circle(t, p, v, q, R, r); }},
            {"line", line_gap, [&](float* t) { return sweep_sphere_axis_line(t, p, v, q, r, AXIS_Y); }},
        };
        for (const Sweep& s : sweeps) {
            SCOPED_TRACE(s.what);
            float t;
            physics_test::expect_first_contact(s.gap, s.query, &tally, &t, false, 3e-4f);
        }
    }
    EXPECT_GT(tally.hits, 50);
    EXPECT_GT(tally.misses, 50);
}

}  // namespace
