/*
 * Checks the overlap and sweep queries on pairs of actors, where a shape in model units is placed
 * by a uniform scale and a world matrix. Tables with distances worked out by hand cover the shape
 * kinds, scales and refusals, and random pairs are compared with answers computed separately in
 * world space. The table and the random tests ask each pair in both orders, because the answer
 * must not depend on which actor comes first. Random cases too close to touching are left out, and
 * closing counts make sure both outcomes came up.
 */
#include "engine/physics/actor_shapes.h"

#include <cmath>
#include <gtest/gtest.h>

#include "engine/physics/overlap.h"
#include "tests/engine/physics/physics_test_util.h"

namespace {

using physics_test::add;
using physics_test::scaled;
using physics_test::sub;

using physics_test::kUntouchedT;

// An actor of the pair tests: uniform scale, a heading about z (optional
// tilt about x), then the position, in its world matrix.
struct TestActor {
    ShapedActor actor{};

    // The position is written after the scale and both turns, so neither moves it: the actor
    // stands at `at` whatever its heading. The scale goes into both `actor.scale` and the matrix,
    // and the two have to agree.
    TestActor(CollisionShape shape, float scale, D3DVECTOR at, float heading = 0, float tilt = 0) {
        actor.shape = shape;
        actor.scale = scale;
        D3DMATRIX& m = actor.world;
        D3DMATRIX turn;
        D3DXMatrixScaling(&m, scale, scale, scale);
        matrix_rotation_x(&turn, tilt);
        matrix_multiply(&m, &turn);
        matrix_rotation_z(&turn, heading);
        matrix_multiply(&m, &turn);
        matrix_set_translation(&m, &at);
    }
    const D3DMATRIX& world() const { return actor.world; }
};

// Sizes are in model units, and the actor's scale applies on top. In `s` a sphere is centre then
// radius, a box is its low corner then its high one, and a cylinder is centre, radius, height.
CollisionShape sphere(float r, D3DVECTOR c = {0, 0, 0}) { return CollisionShape{SHAPE_SPHERE, {c.x, c.y, c.z, r}}; }
CollisionShape box(D3DVECTOR lo, D3DVECTOR hi) {
    return CollisionShape{SHAPE_BOX, {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}};
}
// The centre lies at half height. With h = 2 and the actor at z = 2 the cylinder reaches down to z
// = 1, so in the table it touches a box whose top is at 1, and at z = 2.1 it misses.
CollisionShape cylinder(float r, float h, D3DVECTOR c = {0, 0, 0}) {
    return CollisionShape{SHAPE_CYLINDER, {c.x, c.y, c.z, r, h}};
}

TEST(ActorShapes, OverlapAtScale) {
    struct Case {
        const char* what;
        CollisionShape a;
        float scale_a;
        D3DVECTOR at_a;
        CollisionShape b;
        float scale_b;
        D3DVECTOR at_b;
        bool meets;
    };
    // The scale acts on the model's offset as well as its radius. The off-centre sphere has its
    // centre at x = 1 in the model, so at scale 2 it sits at 2 with radius 2 and reaches 4, past
    // the 3.5 where the sphere at 4.5 begins. The last three rows must be refused without reading
    // the shape as something else.
    const Case cases[] = {
        {"unit spheres 1.5 apart", sphere(1), 1, {0, 0, 0}, sphere(1), 1, {1.5f, 0, 0}, true},
        {"unit spheres 2.5 apart", sphere(1), 1, {0, 0, 0}, sphere(1), 1, {2.5f, 0, 0}, false},
        {"spheres at scale 2, 3.5 apart", sphere(1), 2, {0, 0, 0}, sphere(1), 2, {3.5f, 0, 0}, true},
        {"spheres with off-centre models", sphere(1, {1, 0, 0}), 2, {0, 0, 0}, sphere(1), 1, {4.5f, 0, 0}, true},
        // A box spanning -1..1 at scale 2 reaches x = 2; a unit sphere at 3.5
        // is 0.75 model units beyond the face with a radius of 0.5 there.
        {"sphere beyond a scaled box", sphere(1), 1, {3.5f, 0, 0}, box({-1, -1, -1}, {1, 1, 1}), 2, {0, 0, 0}, false},
        {"sphere touching a scaled box", sphere(1), 1, {2.8f, 0, 0}, box({-1, -1, -1}, {1, 1, 1}), 2, {0, 0, 0}, true},
        {"cylinder on a box", cylinder(1, 2), 1, {0, 0, 2}, box({-1, -1, -1}, {1, 1, 1}), 1, {0, 0, 0}, true},
        {"cylinder above a box", cylinder(1, 2), 1, {0, 0, 2.1f}, box({-1, -1, -1}, {1, 1, 1}), 1, {0, 0, 0}, false},
        {"cylinders at scale", cylinder(1, 1), 2, {0, 0, 0}, cylinder(1, 1), 1, {2.9f, 0, 0}, true},
        {"sphere on a cylinder", sphere(1), 1, {0, 0, 1.9f}, cylinder(1, 2), 1, {0, 0, 0}, true},
        {"boxes apart", box({0, 0, 0}, {1, 1, 1}), 1, {0, 0, 0}, box({0, 0, 0}, {1, 1, 1}), 1, {1.1f, 0, 0}, false},
        {"no shape", CollisionShape{SHAPE_NONE, {}}, 1, {0, 0, 0}, sphere(1), 1, {0, 0, 0}, false},
        {"unknown kind", CollisionShape{7, {0, 0, 0, 1, 1, 1}}, 1, {0, 0, 0}, sphere(1), 1, {0, 0, 0}, false},
        {"box of scale 0", sphere(1), 1, {0, 0, 0}, box({-1, -1, -1}, {1, 1, 1}), 0, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestActor a(c.a, c.scale_a, c.at_a), b(c.b, c.scale_b, c.at_b);
        EXPECT_EQ(actor_shapes_meet(a.actor, b.actor), c.meets);
        EXPECT_EQ(actor_shapes_meet(b.actor, a.actor), c.meets);
        // Standing still, shapes apart never touch.
        float t = kUntouchedT;
        D3DVECTOR still{0, 0, 0};
        // The rows with no shape, an unknown kind or scale 0 come through here too, so the sweep
        // has to refuse them as well, even with zero motion.
        if (!c.meets) {
            EXPECT_FALSE(sweep_actor_shapes(&t, a.actor, &still, b.actor, &still));
        }
    }
}

TEST(ActorShapes, ActorWithoutAWorldMatrixStandsAtTheOrigin) {
    // The world matrix is left out of the initialiser. The actor then counts as unturned at the
    // origin: at 1.5 apart two unit spheres meet, at 3 they do not.
    ShapedActor a{sphere(1), 1};
    TestActor b(sphere(1), 1, {1.5f, 0, 0});
    EXPECT_TRUE(actor_shapes_meet(a, b.actor));
    D3DXMatrixTranslation(&b.actor.world, 3, 0, 0);
    EXPECT_FALSE(actor_shapes_meet(a, b.actor));
}

// Turned and scaled box actors against each other: the overlap answer agrees
// with separating axes of the two boxes placed in the world.
TEST(ActorShapes, TurnedBoxActorsAgreeWithSeparatingAxes) {
    physics_test::Cases rng;
    int meeting = 0, apart = 0;
    for (int n = 0; n < 300; n++) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        D3DVECTOR lo_a = rng.vec(-1, 0), lo_b = rng.vec(-1, 0);
        // Sizes start at 0.3, so no box is empty, and the box need not be centred on the actor's
        // origin. That way a turn also swings the box around the position.
        CollisionShape sa = box(lo_a, add(lo_a, rng.vec(0.3f, 2))), sb = box(lo_b, add(lo_b, rng.vec(0.3f, 2)));
        TestActor a(sa, rng.uniform(0.5f, 2), rng.vec(-2, 2), rng.uniform(-3, 3), rng.uniform(-1, 1));
        TestActor b(sb, rng.uniform(0.5f, 2), rng.vec(-2, 2), rng.uniform(-3, 3), rng.uniform(-1, 1));
        OrientedBox3 wa, wb;
        obb_from_box_transformed(&wa, Box3{{sa.s[0], sa.s[1], sa.s[2]}, {sa.s[3], sa.s[4], sa.s[5]}}, a.world());
        obb_from_box_transformed(&wb, Box3{{sb.s[0], sb.s[1], sb.s[2]}, {sb.s[3], sb.s[4], sb.s[5]}}, b.world());
        float gap = physics_test::obb_separation(wa, wb);
        // Within 2e-3 of touching, rounding in either computation could tip the answer, so such a
        // pair proves nothing.
        if (std::fabs(gap) < 2e-3f) continue;
        EXPECT_EQ(actor_shapes_meet(a.actor, b.actor), gap < 0);
        EXPECT_EQ(actor_shapes_meet(b.actor, a.actor), gap < 0);
        (gap < 0 ? meeting : apart)++;
    }
    // Without these counts the test could pass on a range of positions that only ever gave one of
    // the two answers.
    EXPECT_GT(meeting, 50);
    EXPECT_GT(apart, 50);
}

// Closest distance from a point to a box placed in the world.
float point_obb_distance(const D3DVECTOR& p, const OrientedBox3& b) {
    // How far the point lies beyond the box along each of its axes.
    D3DVECTOR rel = sub(p, b.centre);
    float sum = 0;
    for (const D3DVECTOR& e : {b.edge0, b.edge1, b.edge2}) {
        float len = length(&e);
        // The edge vectors are whole sides, so half the length is the reach from the centre. Along
        // a side of length 4, a point 3 from the centre lies 1 beyond; within the reach the axis
        // adds 0, which makes the distance 0 inside the box.
        float beyond = std::fmax(std::fabs(physics_test::dot(rel, e) / len) - len / 2, 0.0f);
        sum += beyond * beyond;
    }
    return std::sqrt(sum);
}

// Both actors move; the sweep sees only their relative motion, in whichever
// frame the pair is tested. Checked against small time steps in the world.
TEST(ActorShapes, SweptPairsAgreeWithBruteForce) {
    physics_test::Cases rng;
    physics_test::SweepTally tally;
    for (int n = 0; n < 300; n++) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        D3DVECTOR lo = rng.vec(-1, 0);
        CollisionShape sb = box(lo, add(lo, rng.vec(0.3f, 2)));
        float scale_b = rng.uniform(0.5f, 2), scale_a = rng.uniform(0.5f, 2);
        // Box actors turn about z only and move level, so that their first
        // contact is always a corner on a face.
        D3DVECTOR at_b = rng.vec(-1, 1);
        TestActor b(sb, scale_b, at_b, rng.uniform(-3, 3));
        // Aimed at b's box in relative motion, reaching past it or falling
        // short; b moves as well.
        D3DVECTOR start = rng.vec(-6, 6), aim = add(at_b, scaled(add(lo, lo), -0.25f * scale_b));
        start.z = at_b.z + rng.uniform(-0.5f, 0.5f);
        D3DVECTOR relative = scaled(sub(aim, start), rng.uniform(0.3f, 1.6f)), vb = rng.vec(-1, 1);
        relative.z = vb.z = 0;
        // Adding b's motion to both leaves va - vb equal to `relative`. The gap functions below
        // rely on that: they hold b still and move a by `relative` alone.
        D3DVECTOR va = add(relative, vb);
        OrientedBox3 wb;
        obb_from_box_transformed(&wb, Box3{{sb.s[0], sb.s[1], sb.s[2]}, {sb.s[3], sb.s[4], sb.s[5]}}, b.world());

        struct Mover {
            const char* what;
            CollisionShape shape;
            // Distance between a's shape and b's box at time t, zero or less once they touch.
            std::function<float(TestActor&, float)> gap;
        };
        const float r = rng.uniform(0.2f, 1);
        const Mover movers[] = {
            {"sphere", sphere(r, {0.2f, 0, 0}),
             [&](TestActor& a, float t) {
                 D3DVECTOR c{0.2f, 0, 0};
                 // The offset of 0.2 is in model units, so the world matrix has to scale and turn
                 // it before the motion is added. The radius is scaled separately.
                 point_transform(&c, &c, &a.world());
                 return point_obb_distance(add(c, scaled(relative, t)), wb) - r * scale_a;
             }},
            {"box", box({-r, -r, -r}, {r, r, r}),
             [&](TestActor& a, float t) {
                 OrientedBox3 wa;
                 obb_from_box_transformed(&wa, Box3{{-r, -r, -r}, {r, r, r}}, a.world());
                 return physics_test::obb_separation(physics_test::moved(wa, scaled(relative, t)), wb);
             }},
        };
        for (const Mover& m : movers) {
            SCOPED_TRACE(m.what);
            TestActor a(m.shape, scale_a, start, rng.uniform(-3, 3));
            auto gap = [&](float t) { return m.gap(a, t); };
            auto query = [&](float* t) { return sweep_actor_shapes(t, a.actor, &va, b.actor, &vb); };
            float t;
            // False drops the case. Otherwise t holds the contact time, or kUntouchedT for a miss,
            // and `hit` is read from that.
            if (!physics_test::expect_first_contact(gap, query, &tally, &t)) continue;
            // The same pair asked the other way round.
            float t_swapped = kUntouchedT;
            bool hit = t != physics_test::kUntouchedT;
            ASSERT_EQ(sweep_actor_shapes(&t_swapped, b.actor, &vb, a.actor, &va), hit);
            if (hit) {
                // The swapped pair may be solved in another frame, so its time can differ by
                // rounding.
                EXPECT_NEAR(t_swapped, t, 1e-5f);
            }
        }
    }
    EXPECT_GT(tally.hits, 40);
    EXPECT_GT(tally.misses, 40);
}

TEST(ActorShapes, SweptSpheresAndCylindersSeeRelativeMotion) {
    TestActor a(sphere(1), 1, {0, 0, 0}), b(sphere(1), 1, {10, 0, 0});
    D3DVECTOR toward{16, 0, 0}, away{-16, 0, 0}, still{0, 0, 0};
    float t1 = kUntouchedT, t2 = kUntouchedT;
    ASSERT_TRUE(sweep_actor_shapes(&t1, a.actor, &toward, b.actor, &still));
    ASSERT_TRUE(sweep_actor_shapes(&t2, a.actor, &still, b.actor, &away));
    // The centres are 10 apart and touch at 2, so 8 of the 16 units are used up, whichever sphere
    // does the moving.
    EXPECT_FLOAT_EQ(t1, 0.5f);
    EXPECT_FLOAT_EQ(t2, 0.5f);

    TestActor post(cylinder(1, 2), 2, {0, 0, 0}), ball(sphere(1), 1, {8, 0, 0});
    D3DVECTOR left{-8, 0, 0};
    float t = kUntouchedT;
    ASSERT_TRUE(sweep_actor_shapes(&t, post.actor, &still, ball.actor, &left));
    // Ball and post touch at 1 + 2 = 3 apart, so the ball covers 5 of its 8 units.
    EXPECT_FLOAT_EQ(t, 5.0f / 8);  // the post's radius is 2 at scale 2
    // Reset so that the second query has to write the time itself.
    t = kUntouchedT;
    ASSERT_TRUE(sweep_actor_shapes(&t, ball.actor, &left, post.actor, &still));
    EXPECT_FLOAT_EQ(t, 5.0f / 8);

    TestActor none(CollisionShape{SHAPE_NONE, {}}, 1, {0, 0, 0});
    t = kUntouchedT;
    EXPECT_FALSE(sweep_actor_shapes(&t, none.actor, &still, ball.actor, &left));
    EXPECT_FALSE(sweep_actor_shapes(&t, ball.actor, &left, none.actor, &still));
    EXPECT_EQ(t, kUntouchedT);
}

}  // namespace
