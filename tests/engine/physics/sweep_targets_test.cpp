// Spheres, cylinders and segments swept against fixed boxes and upright
// cylinders.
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

// One row of a table: a query, whether it must report contact, and the time of that contact as a
// fraction of the whole motion, from 0 at the start to 1 at the end. On a row that expects a miss,
// the row's own `t` is not compared.
struct Case {
    const char* what;
    std::function<bool(float*)> query;
    bool hit;
    float t;
};

// A row with the wrong hit flag ends the whole table, because the ASSERT returns from this
// function; a wrong time is just recorded and the next row still runs. The trace names the row,
// since every row fails on the same source lines.
void run(const Case* cases, size_t count) {
    for (size_t i = 0; i < count; i++) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // The marker value lets the last check prove that a miss leaves the caller's `t` alone.
        float t = kUntouchedT;
        ASSERT_EQ(c.query(&t), c.hit);
        EXPECT_NEAR(t, c.hit ? c.t : kUntouchedT, 1e-5f);
    }
}

// A cube of side 2 with one corner at the origin, so distances can be read straight from the
// coordinates: a centre at x = -3 is 3 units before the -x face.
const Box3 kBox{{0, 0, 0}, {2, 2, 2}};

bool sphere_box(float* t, D3DVECTOR c, float r, D3DVECTOR v) {
    Sphere3 s{c, r};
    return sweep_sphere_aabb(t, &s, &v, &kBox);
}

TEST(SweptAgainstBoxes, Spheres) {
    // When a sphere of radius 0.5 meets a vertical edge along the diagonal, its centre stands off
    // by this much on x and on y, about 0.354.
    const float diag = 0.5f / std::sqrt(2.0f);
    const Case cases[] = {
        {"onto the -x face",
         [](float* t) {
             // The centre must stop one radius before x = 0, so it covers 2.5 of its 5 units and t
             // is 0.5.
             return sphere_box(t, {-3, 1, 1}, 0.5f, {5, 0, 0});
         },
         true, 0.5f},
        {"onto the top face",
         [](float* t) {
             return sphere_box(t, {1, 1, 4.5f}, 0.5f, {0, 0, -4});
         },
         true, 0.5f},
        {"onto a vertical edge diagonally",
         [](float* t) {
             // From 4 to the edge at 2 is 2 units on each axis, less the standoff: (2 - 0.354) / 4
             // is about 0.412.
             return sphere_box(t, {4, 4, 1}, 0.5f, {-4, -4, 0});
         },
         true, (2 - diag) / 4},
        {"onto a corner",
         [](float* t) {
             // Along the cube's diagonal the radius splits over three axes, 0.5 / sqrt(3) or about
             // 0.289 each, so t is (1 - 0.289) / 2, about 0.356.
             return sphere_box(t, {3, 3, 3}, 0.5f, {-2, -2, -2});
         },
         true, (1 - 0.5f / std::sqrt(3.0f)) / 2},
        {"past the corner",
         [](float* t) {
             // The path stays 1 unit beyond the box in both y and z, so the centre is never nearer
             // than sqrt(2).
             return sphere_box(t, {3, 3, 3}, 0.5f, {-4, 0, 0});
         },
         false, 0},
        {"stopping short",
         [](float* t) {
             return sphere_box(t, {-3, 1, 1}, 0.5f, {2, 0, 0});
         },
         false, 0},
        // Inside the box the faces are approached only from outside.
        {"deep inside",
         [](float* t) {
             // The centre starts 1 unit from each face and leaves through +x. The edges stay at
             // least 1 unit from its path, so they give no contact either.
             return sphere_box(t, {1, 1, 1}, 0.5f, {5, 0, 0});
         },
         false, 0},
        {"inside, near an edge",
         [](float* t) {
             // The edge at x = 2, y = 2 is 0.2 * sqrt(2), about 0.28, from the centre. That is
             // under the radius, so contact is reported at once although the centre is inside.
             return sphere_box(t, {1.8f, 1.8f, 1}, 0.5f, {5, 0, 0});
         },
         true, 0},
        // Skimming the top at exactly r above it: the sphere touches the near
        // top edge, not the face, once it reaches it.
        {"grazing over the top",
         [](float* t) {
             return sphere_box(t, {-3, 1, 2.5f}, 0.5f, {6, 0, 0});
         },
         true, 0.5f},
        {"parallel to a face, clear of it",
         [](float* t) {
             return sphere_box(t, {-3, 1, 2.6f}, 0.5f, {6, 0, 0});
         },
         false, 0},
        {"standing on a face, not moving",
         [](float* t) {
             // A distance of exactly r counts as touching, so a sphere at rest gets a hit at 0
             // without needing any motion.
             return sphere_box(t, {1, 1, 2.5f}, 0.5f, {0, 0, 0});
         },
         true, 0},
        {"standing clear, not moving",
         [](float* t) {
             return sphere_box(t, {1, 1, 2.6f}, 0.5f, {0, 0, 0});
         },
         false, 0},
        {"zero radius",
         [](float* t) {
             // A radius of 0 is refused outright; a moving point would otherwise reach the face at
             // 3 / 5 = 0.6.
             return sphere_box(t, {-3, 1, 1}, 0, {5, 0, 0});
         },
         false, 0},
        {"non-finite",
         [](float* t) {
             return sphere_box(t, {-3, kNaN, 1}, 0.5f, {5, 0, 0});
         },
         false, 0},
        // A box moving onto a fixed sphere is the sphere moving the other way.
        {"box onto a sphere",
         [](float* t) {
             // The leading face at x = 2 and the sphere's near side at x = 2.5 leave 0.5 to close
             // out of a motion of 2, giving 0.25.
             return sweep_aabb_sphere(t, kBox, {2, 0, 0}, Sphere3{{3, 1, 1}, 0.5f});
         },
         true, 0.25f},
        {"turned box onto a sphere",
         [](float* t) {
             // The first three vectors are full edges and the last is the centre, so after a
             // quarter turn the box fills the same space as kBox and the expected time must not
             // change.
             OrientedBox3 b{{0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {1, 1, 1}};  // the box turned a quarter
             return sweep_obb_sphere(t, b, {2, 0, 0}, Sphere3{{3, 1, 1}, 0.5f});
         },
         true, 0.25f},
        {"sphere onto a turned box",
         [](float* t) {
             // An eighth of a turn about z points a vertical edge at the sphere, sqrt(2) from the
             // box's centre. The sphere travels 5 - 1.414 - 0.5 = 3.086 of its 4 units, so t is
             // about 0.771.
             const float k = std::sqrt(0.5f);
             OrientedBox3 b{{2 * k, 2 * k, 0}, {-2 * k, 2 * k, 0}, {0, 0, 2}, {0, 0, 1}};
             return sweep_sphere_obb(t, Sphere3{{-5, 0, 1}, 0.5f}, {4, 0, 0}, b);
         },
         true, (5 - std::sqrt(2.0f) - 0.5f) / 4},
    };
    run(cases, std::size(cases));
}

// `h` is the full height, centred on `c`: a height of 1 reaches half a unit above and below.
bool cylinder_box(float* t, D3DVECTOR c, float r, float h, D3DVECTOR v) {
    return sweep_cylinder_aabb(t, Cylinder3{c, r, h}, v, kBox);
}

TEST(SweptAgainstBoxes, CylindersAndSegments) {
    const Case cases[] = {
        {"zero radius",
         [](float* t) {
             return cylinder_box(t, {-3, 1, 1}, 0, 1, {5, 0, 0});
         },
         false, 0},
        {"zero height",
         [](float* t) {
             return cylinder_box(t, {-3, 1, 1}, 1, 0, {5, 0, 0});
         },
         false, 0},
        {"beside +x within its radius",
         [](float* t) {
             // The face is 0.5 from the axis, less than the radius of 1, so the two overlap from
             // the start and t is 0 even though the motion leads away.
             return cylinder_box(t, {2.5f, 1, 1}, 1, 1, {3, 0, 0});
         },
         true, 0},
        {"beside +x within its radius, not moving",
         [](float* t) {
             return cylinder_box(t, {2.5f, 1, 1}, 1, 1, {0, 0, 0});
         },
         true, 0},
        {"beside +x clear of it, not moving",
         [](float* t) {
             return cylinder_box(t, {3.1f, 1, 1}, 1, 1, {0, 0, 0});
         },
         false, 0},
        {"sliding along +x clear of it",
         [](float* t) {
             return cylinder_box(t, {3.1f, -5, 1}, 1, 1, {0, 10, 0});
         },
         false, 0},
        {"onto the -x side",
         [](float* t) {
             return cylinder_box(t, {-3, 1, 1}, 0.5f, 1, {5, 0, 0});
         },
         true, 0.5f},
        {"onto the +y side",
         [](float* t) {
             return cylinder_box(t, {1, 5, 1}, 1, 1, {0, -4, 0});
         },
         true, 0.5f},
        {"side missed in height",
         [](float* t) {
             // The cylinder spans z from 2.1 to 4.1, just above the box, so meeting it in plan is
             // not enough.
             return cylinder_box(t, {-3, 1, 3.1f}, 0.5f, 2, {5, 0, 0});
         },
         false, 0},
        {"falling onto the top",
         [](float* t) {
             return cylinder_box(t, {1, 1, 4}, 0.5f, 2, {0, 0, -4});
         },
         true, 0.25f},
        {"rising into the bottom",
         [](float* t) {
             return cylinder_box(t, {1, 1, -3}, 0.5f, 2, {0, 0, 4});
         },
         true, 0.5f},
        // Past the corner within r on both axes but farther than r from it:
        // the caps use the grown square.
        {"falling past the corner",
         [](float* t) {
             // The axis is 0.45 past the corner on x and y, a true distance of about 0.636, yet
             // the hit comes at (3 - 2) / 4, as if the radius had been added to each side of the
             // box.
             return cylinder_box(t, {2.45f, 2.45f, 4}, 0.5f, 2, {0, 0, -4});
         },
         true, 0.25f},
        {"onto a vertical edge",
         [](float* t) {
             return cylinder_box(t, {4, 4, 1}, 0.5f, 1, {-4, -4, 0});
         },
         true, (2 - 0.5f / std::sqrt(2.0f)) / 4},
        {"box onto a cylinder",
         [](float* t) {
             return sweep_aabb_cylinder(t, kBox, {2, 0, 0}, Cylinder3{{3.5f, 1, 1}, 0.5f, 1});
         },
         true, 0.5f},
        {"turned box onto a cylinder",
         [](float* t) {
             OrientedBox3 b{{0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {1, 1, 1}};
             return sweep_obb_cylinder(t, b, {2, 0, 0}, Cylinder3{{3.5f, 1, 1}, 0.5f, 1});
         },
         true, 0.5f},
        {"cylinder onto a turned box",
         [](float* t) {
             OrientedBox3 b{{0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {1, 1, 1}};
             return sweep_cylinder_obb(t, Cylinder3{{3.5f, 1, 1}, 0.5f, 1}, {-2, 0, 0}, b);
         },
         true, 0.5f},
        {"segment from inside",
         [](float* t) {
             return cast_segment_aabb(t, {1, 1, 1}, {9, 9, 9}, kBox);
         },
         true, 0},
        {"segment through",
         [](float* t) {
             // The third argument is a displacement, not an end point: 2 of its 8 units reach the
             // face at x = 0.
             return cast_segment_aabb(t, {-2, 1, 1}, {8, 0, 0}, kBox);
         },
         true, 0.25f},
        {"segment parallel outside",
         [](float* t) {
             return cast_segment_aabb(t, {-2, 3, 1}, {8, 0, 0}, kBox);
         },
         false, 0},
        {"segment too short",
         [](float* t) {
             return cast_segment_aabb(t, {-2, 1, 1}, {1, 0, 0}, kBox);
         },
         false, 0},
    };
    run(cases, std::size(cases));
}

// Both cylinders have radius 1 and height 2, so they overlap when their axes are under 2 apart in
// plan and their centres under 2 apart in height.
bool cylinders(float* t, D3DVECTOR a, D3DVECTOR v, D3DVECTOR b) {
    return sweep_cylinder_cylinder(t, Cylinder3{a, 1, 2}, v, Cylinder3{b, 1, 2});
}

TEST(SweptAgainstCylinders, CylindersSpheresAndSegments) {
    const Cylinder3 post{{0, 0, 0}, 1, 2};
    const Case cases[] = {
        {"side by side, overlapping",
         [](float* t) {
             return cylinders(t, {1.5f, 0, 0.5f}, {3, 0, 0}, {0, 0, 0});
         },
         true, 0},
        {"side on",
         [](float* t) {
             return cylinders(t, {6, 0, 0.5f}, {-8, 0, 0}, {0, 0, 0});
         },
         true, 0.5f},
        {"falling straight on",
         [](float* t) {
             return cylinders(t, {0.5f, 0, 4}, {0, 0, -4}, {0, 0, 0});
         },
         true, 0.5f},
        {"resting on top, moving sideways",
         [](float* t) {
             // The centres are exactly 2 apart in height. Unlike a sphere standing on a box, caps
             // that just meet are no contact here, so a cylinder can slide along the one it rests
             // on.
             return cylinders(t, {0.5f, 0, 2}, {3, 0, 0}, {0, 0, 0});
         },
         false, 0},
        {"moving apart upward",
         [](float* t) {
             return cylinders(t, {0.5f, 0, 3}, {0, 0, 3}, {0, 0, 0});
         },
         false, 0},
        {"moving apart downward",
         [](float* t) {
             return cylinders(t, {0.5f, 0, -3}, {0, 0, -3}, {0, 0, 0});
         },
         false, 0},
        {"zero height",
         [](float* t) {
             return sweep_cylinder_cylinder(t, {{6, 0, 0}, 1, 0}, {-8, 0, 0}, {{0, 0, 0}, 1, 2});
         },
         false, 0},
        {"sphere onto the side",
         [&](float* t) {
             return sweep_sphere_cylinder(t, Sphere3{{5, 0, 0}, 1}, {-6, 0, 0}, post);
         },
         true, 0.5f},
        {"sphere onto the top",
         [&](float* t) {
             return sweep_sphere_cylinder(t, Sphere3{{0.2f, 0, 5}, 1}, {0, 0, -6}, post);
         },
         true, 0.5f},
        {"sphere onto the bottom",
         [&](float* t) {
             return sweep_sphere_cylinder(t, Sphere3{{0.2f, 0, -5}, 1}, {0, 0, 6}, post);
         },
         true, 0.5f},
        // Over the top edge: misses the side (centre too high) and the disc
        // (centre beyond the radius), but meets the rim where the centre is
        // sqrt(0.75) above it.
        {"sphere over the rim",
         [&](float* t) {
             // The axis of the fall is 0.5 outside the rim, so contact comes with the centre
             // sqrt(1 - 0.25), about 0.866, above the top at z = 1: (5 - 1.866) / 8 is about
             // 0.392.
             return sweep_sphere_cylinder(t, Sphere3{{1.5f, 0, 5}, 1}, {0, 0, -8}, post);
         },
         true, (4 - std::sqrt(0.75f)) / 8},
        {"cylinder onto a sphere",
         [&](float* t) {
             return sweep_cylinder_sphere(t, post, {6, 0, 0}, Sphere3{{5, 0, 0}, 1});
         },
         true, 0.5f},
        {"segment down through the top",
         [&](float* t) {
             return cast_segment_cylinder(t, {0.5f, 0, 5}, {0, 0, -8}, post);
         },
         true, 0.5f},
        {"segment up through the bottom",
         [&](float* t) {
             return cast_segment_cylinder(t, {0.5f, 0, -5}, {0, 0, 8}, post);
         },
         true, 0.5f},
        {"segment down outside",
         [&](float* t) {
             return cast_segment_cylinder(t, {1.5f, 0, 5}, {0, 0, -8}, post);
         },
         false, 0},
        {"segment from inside",
         [&](float* t) {
             return cast_segment_cylinder(t, {0.5f, 0, 0}, {5, 5, 5}, post);
         },
         true, 0},
        {"segment into the side",
         [&](float* t) {
             return cast_segment_cylinder(t, {-3, 0, 0}, {4, 0, 0}, post);
         },
         true, 0.5f},
        {"non-finite",
         [&](float* t) {
             return cast_segment_cylinder(t, {-3, 0, kNaN}, {4, 0, 0}, post);
         },
         false, 0},
    };
    run(cases, std::size(cases));
}

// Random sweeps against their exact gap functions, each starting apart: the
// reported contact is the first contact found by small time steps.
TEST(SweptAgainstTargets, RandomSweepsAgreeWithBruteForce) {
    physics_test::Cases rng;
    physics_test::SweepTally tally;
    for (int n = 0; n < 300; n++) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        D3DVECTOR lo = rng.vec(-2, 0);
        Box3 box{lo, add(lo, rng.vec(0.3f, 3))};
        // Aimed near the targets, reaching past them or falling short.
        D3DVECTOR p = rng.vec(-6, 6), v = scaled(sub(rng.vec(-1.5f, 1.5f), p), rng.uniform(0.3f, 1.6f));
        D3DVECTOR flat_v{v.x, v.y, 0};
        float r = rng.uniform(0.2f, 1.5f), h = rng.uniform(0.3f, 3);
        Cylinder3 post{rng.vec(-1, 1), rng.uniform(0.3f, 2), rng.uniform(0.3f, 3)};

        // Horizontal distance from a point to the box's footprint, 0 within it. A point 0.3 beyond
        // in x and 0.4 beyond in y gives 0.5.
        auto box_plane_gap = [&](const D3DVECTOR& c) {
            float dx = std::fmax(std::fmax(box.min.x - c.x, c.x - box.max.x), 0.0f);
            float dy = std::fmax(std::fmax(box.min.y - c.y, c.y - box.max.y), 0.0f);
            return std::sqrt(dx * dx + dy * dy);
        };
        // Distance between the centres in height, less both half heights: 3 apart with heights 2
        // and 2 gives 1. It goes negative on overlap instead of stopping at 0.
        auto height_gap = [](float za, float ha, float zb, float hb) { return std::fabs(za - zb) - (ha + hb) / 2; };
        auto post_gap = [&](const D3DVECTOR& c) {
            return std::fmax(std::hypot(c.x - post.centre.x, c.y - post.centre.y) - post.radius, 0.0f);
        };

        // Pairs a query with an independent measure of the same motion: `gap` is positive while
        // the shapes are apart and comes down to 0 at first touch, with time counted as in the
        // query.
        struct Sweep {
            const char* what;
            std::function<float(float)> gap;
            std::function<bool(float*)> query;
        };
        const Sweep sweeps[] = {
            {"sphere against box",
             [&](float t) { return physics_test::point_box_distance(add(p, scaled(v, t)), box) - r; },
             [&](float* t) {
                 Sphere3 s{p, r};
                 return sweep_sphere_aabb(t, &s, &v, &box);
             }},
            // Cylinders in the ground plane: the caps' grown square is only
            // an estimate near corners, so the motion stays level.
            {"cylinder against box",
             [&](float t) {
                 D3DVECTOR c = add(p, scaled(flat_v, t));
                 // Two upright solids touch only when both their footprints and their height
                 // ranges meet, so the larger of the two gaps decides.
                 return std::fmax(box_plane_gap(c) - r,
                                  height_gap(c.z, h, (box.min.z + box.max.z) / 2, box.max.z - box.min.z));
             },
             [&](float* t) {
                 return sweep_cylinder_aabb(t, Cylinder3{p, r, h}, flat_v, box);
             }},
            {"segment against box",
             [&](float t) { return physics_test::point_box_distance(add(p, scaled(v, t)), box); },
             [&](float* t) { return cast_segment_aabb(t, p, v, box); }},
            {"cylinder against cylinder",
             [&](float t) {
                 D3DVECTOR c = add(p, scaled(v, t));
                 return std::fmax(std::hypot(c.x - post.centre.x, c.y - post.centre.y) - r - post.radius,
                                  height_gap(c.z, h, post.centre.z, post.height));
             },
             [&](float* t) {
                 return sweep_cylinder_cylinder(t, Cylinder3{p, r, h}, v, post);
             }},
            {"sphere against cylinder",
             [&](float t) {
                 D3DVECTOR c = add(p, scaled(v, t));
                 float dz = std::fmax(std::fabs(c.z - post.centre.z) - post.height / 2, 0.0f);
                 // The gaps in plan and in height, both held at 0 or above, combine into the
                 // straight distance from the centre to the solid post, which covers side, caps
                 // and rim alike.
                 return std::hypot(post_gap(c), dz) - r;
             },
             [&](float* t) {
                 return sweep_sphere_cylinder(t, Sphere3{p, r}, v, post);
             }},
            {"segment against cylinder",
             [&](float t) {
                 D3DVECTOR c = add(p, scaled(v, t));
                 float dz = std::fmax(std::fabs(c.z - post.centre.z) - post.height / 2, 0.0f);
                 return std::hypot(post_gap(c), dz);
             },
             [&](float* t) { return cast_segment_cylinder(t, p, v, post); }},
        };
        for (const Sweep& s : sweeps) {
            SCOPED_TRACE(s.what);
            float t;
            physics_test::expect_first_contact(s.gap, s.query, &tally, &t);
        }
    }
    // At most 1800 sweeps, 300 rounds of 6, feed the tally. The two floors keep the test from
    // passing on random cases that are nearly all hits or nearly all misses.
    EXPECT_GT(tally.hits, 100);
    EXPECT_GT(tally.misses, 100);
}

}  // namespace
