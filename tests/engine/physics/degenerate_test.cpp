// Every query of the collision geometry fed with degenerate values: zeros,
// negative zeros, infinities and NaNs mixed into ordinary shapes. None may
// divide by zero (the sanitizer build traps it in this code), and any
// non-finite input to a sweep, or any NaN to an overlap query, answers "no
// contact" and leaves t alone.
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "engine/physics/clip.h"
#include "engine/physics/overlap.h"
#include "engine/physics/sweep.h"
#include "tests/engine/physics/physics_test_util.h"

namespace {

using physics_test::kUntouchedT;

// Draws the numbers for one case and remembers what kind they were. Call start() before a case and
// read the flags only after the query has drawn all its arguments. A single special number marks
// the whole case, wherever in the shapes it landed.
class Values {
public:
    // Mostly ordinary values, now and then a special one.
    float next() {
        static constexpr float kSpecial[] = {0.0f,
                                             -0.0f,
                                             std::numeric_limits<float>::infinity(),
                                             -std::numeric_limits<float>::infinity(),
                                             std::numeric_limits<float>::quiet_NaN(),
                                             std::numeric_limits<float>::denorm_min(),
                                             1e30f};
        // About 15 in 100 draws are special. The upper limit stays below 7 so that the truncated
        // index runs from 0 to 6 and cannot pass the end of the table.
        float v = rng_.uniform(0, 1) < 0.15f ? kSpecial[int(rng_.uniform(0, 6.999f))] : rng_.uniform(-3, 3);
        nan_ |= std::isnan(v);
        // The smallest denormal and 1e30 count as finite, so a sweep may report a contact with
        // them. They are there for the arithmetic in between: 1e30 squared overflows a float to
        // infinity.
        finite_ &= std::isfinite(v);
        return v;
    }
    // Braces evaluate left to right, which fixes the order of these draws. Among the arguments of
    // a function call the order is up to the compiler, so the values of a case may differ between
    // builds, but the flags still cover every draw.
    D3DVECTOR vec() { return D3DVECTOR{next(), next(), next()}; }
    // The radius comes from the same draw as any other number, so it can be zero or negative.
    Sphere3 sphere() { return Sphere3{vec(), next()}; }
    Cylinder3 cylinder() { return Cylinder3{vec(), next(), next()}; }
    // The corners are drawn independently, so min can exceed max on any axis and inverted boxes
    // are tried as well.
    Box3 box() { return Box3{vec(), vec()}; }
    // The edges are neither perpendicular nor kept away from zero length.
    OrientedBox3 obb() { return OrientedBox3{vec(), vec(), vec(), vec()}; }
    PlaneEq plane() { return PlaneEq(next(), next(), next(), next()); }
    void start() { nan_ = false, finite_ = true; }
    bool had_nan() const { return nan_; }
    bool all_finite() const { return finite_; }

private:
    physics_test::Cases rng_;
    bool nan_ = false;
    bool finite_ = true;
};

TEST(DegenerateInput, SweepsAnswerNoContactForNonFiniteValues) {
    // One generator serves all rows, so adding or moving a row changes the cases of those after
    // it.
    Values g;
    using Sweep = std::function<bool(float*, Values&)>;
    // Each row draws its own shapes inside the lambda, and that is why the flags are meaningful
    // only once the sweep has returned. The name is more than a label: the loop below looks it up
    // to exempt the sphere and plane row.
    const std::pair<const char*, Sweep> sweeps[] = {
        {"point plane", [](float* t, Values& g) { return sweep_point_plane(t, g.vec(), g.vec(), g.plane()); }},
        {"sphere plane",
         [](float* t, Values& g) { return sweep_sphere_plane(t, g.vec(), g.next(), g.vec(), g.plane()); }},
        {"sphere sphere",
         [](float* t, Values& g) {
             // Named variables because this sweep takes its shapes by pointer.
             Sphere3 a = g.sphere(), b = g.sphere();
             D3DVECTOR v = g.vec();
             return sweep_sphere_sphere(t, &a, &v, &b);
         }},
        {"point sphere",
         [](float* t, Values& g) {
             Sphere3 s = g.sphere();
             return sweep_point_sphere(t, g.vec(), g.vec(), &s);
         }},
        {"axis line",
         [](float* t, Values& g) { return sweep_sphere_axis_line(t, g.vec(), g.vec(), g.vec(), g.next(), 2); }},
        {"circle",
         [](float* t, Values& g) { return sweep_sphere_circle(t, g.vec(), g.vec(), g.vec(), g.next(), g.next()); }},
        {"obb face", [](float* t, Values& g) { return sweep_obb_face(t, g.obb(), g.vec(), g.plane(), g.vec()); }},
        {"aabb aabb",
         [](float* t, Values& g) { return sweep_aabb_aabb(t, g.vec(), g.vec(), g.vec(), g.vec(), g.vec()); }},
        {"obb aabb", [](float* t, Values& g) { return sweep_obb_aabb(t, g.obb(), g.vec(), g.box()); }},
        {"aabb obb", [](float* t, Values& g) { return sweep_aabb_obb(t, g.box(), g.vec(), g.obb()); }},
        {"obb obb", [](float* t, Values& g) { return sweep_obb_obb(t, g.obb(), g.vec(), g.obb()); }},
        {"sphere aabb",
         [](float* t, Values& g) {
             Sphere3 s = g.sphere();
             D3DVECTOR v = g.vec();
             Box3 b = g.box();
             return sweep_sphere_aabb(t, &s, &v, &b);
         }},
        {"sphere obb", [](float* t, Values& g) { return sweep_sphere_obb(t, g.sphere(), g.vec(), g.obb()); }},
        {"cylinder aabb", [](float* t, Values& g) { return sweep_cylinder_aabb(t, g.cylinder(), g.vec(), g.box()); }},
        {"cylinder obb", [](float* t, Values& g) { return sweep_cylinder_obb(t, g.cylinder(), g.vec(), g.obb()); }},
        {"segment aabb", [](float* t, Values& g) { return cast_segment_aabb(t, g.vec(), g.vec(), g.box()); }},
        {"aabb cylinder", [](float* t, Values& g) { return sweep_aabb_cylinder(t, g.box(), g.vec(), g.cylinder()); }},
        {"obb cylinder", [](float* t, Values& g) { return sweep_obb_cylinder(t, g.obb(), g.vec(), g.cylinder()); }},
        {"cylinder cylinder",
         [](float* t, Values& g) { return sweep_cylinder_cylinder(t, g.cylinder(), g.vec(), g.cylinder()); }},
        {"sphere cylinder",
         [](float* t, Values& g) { return sweep_sphere_cylinder(t, g.sphere(), g.vec(), g.cylinder()); }},
        {"segment cylinder",
         [](float* t, Values& g) { return cast_segment_cylinder(t, g.vec(), g.vec(), g.cylinder()); }},
        {"aabb sphere", [](float* t, Values& g) { return sweep_aabb_sphere(t, g.box(), g.vec(), g.sphere()); }},
        {"obb sphere", [](float* t, Values& g) { return sweep_obb_sphere(t, g.obb(), g.vec(), g.sphere()); }},
        {"cylinder sphere",
         [](float* t, Values& g) { return sweep_cylinder_sphere(t, g.cylinder(), g.vec(), g.sphere()); }},
    };
    for (const auto& [what, sweep] : sweeps) {
        SCOPED_TRACE(what);
        int non_finite = 0;
        for (int n = 0; n < 400; n++) {
            g.start();
            float t = kUntouchedT;
            bool hit = sweep(&t, g);
            if (hit) {
                // t is a fraction of the step. For finite input nothing is said about whether
                // there is a contact, only that a reported one lies within the step.
                EXPECT_TRUE(t >= 0 && t <= 1) << "t " << t << " case " << n;
            } else if (!std::string_view(what).starts_with("sphere plane")) {
                // Only the sphere and plane test notes t beyond the step.
                EXPECT_EQ(t, kUntouchedT) << "case " << n;
            }
            if (!g.all_finite()) {
                // This holds for any number drawn, even one the sweep could have done without on
                // its way to an answer.
                EXPECT_FALSE(hit) << "case " << n;
                non_finite++;
            }
        }
        // Three of the seven special values are not finite, so a draw is non-finite about 6 times
        // in 100. The point and plane row draws ten numbers, which makes roughly 190 such cases in
        // 400. The bound sits far below that and fails only if the generator stops producing them.
        EXPECT_GT(non_finite, 50);
    }
}

// Only NaN forces an answer here. An infinite radius or bound may fairly meet something, so cases
// with infinities but no NaN are merely run, with no claim about the result.
TEST(DegenerateInput, OverlapsAnswerNoContactForNaN) {
    Values g;
    using Overlap = std::function<bool(Values&)>;
    const std::pair<const char*, Overlap> overlaps[] = {
        {"spheres", [](Values& g) { return sphere_meets_sphere(g.sphere(), g.sphere()); }},
        {"cylinders", [](Values& g) { return cylinder_meets_cylinder(g.cylinder(), g.cylinder()); }},
        {"cylinder sphere", [](Values& g) { return cylinder_meets_sphere(g.cylinder(), g.sphere()); }},
        {"cylinder box", [](Values& g) { return cylinder_meets_aabb(g.cylinder(), g.box()); }},
        {"sphere box", [](Values& g) { return sphere_meets_aabb(g.sphere(), g.box()); }},
        {"obb box", [](Values& g) { return obb_meets_aabb(g.obb(), g.box()); }},
        {"obb face", [](Values& g) { return obb_meets_face(g.obb(), g.plane(), g.vec()); }},
        {"cut cylinder cylinder",
         [](Values& g) {
             // Two cutting planes are drawn along with each cylinder, so a NaN in a plane has to
             // refuse the contact just like one in the shape.
             return cut_cylinder_meets_cylinder(CutCylinder{g.cylinder(), {g.plane(), g.plane()}}, g.cylinder());
         }},
        {"cut cylinder sphere",
         [](Values& g) {
             return cut_cylinder_meets_sphere(CutCylinder{g.cylinder(), {g.plane(), g.plane()}}, g.sphere());
         }},
        {"cylinder cut box",
         [](Values& g) {
             return cylinder_meets_cut_box(g.cylinder(), CutBox{{g.plane(), g.plane()}, g.box()});
         }},
        {"segment box",
         [](Values& g) {
             const D3DVECTOR a{g.next(), g.next(), g.next()}, b{g.next(), g.next(), g.next()};
             return segment_meets_box(a, b, g.box());
         }},
        {"polygon rect",
         [](Values& g) {
             Point2f points[5];
             // The points need not form a convex or even a simple outline, and the rectangle
             // bounds drawn after them may be inverted.
             for (Point2f& p : points) p = Point2f{g.next(), g.next()};
             return polygon_meets_rect(points, 5, g.next(), g.next(), g.next(), g.next());
         }},
    };
    for (const auto& [what, overlap] : overlaps) {
        SCOPED_TRACE(what);
        int with_nan = 0;
        for (int n = 0; n < 400; n++) {
            // Clears the flags of the previous case; otherwise one NaN would mark every case after
            // it.
            g.start();
            bool meets = overlap(g);
            if (g.had_nan()) {
                EXPECT_FALSE(meets) << "case " << n;
                with_nan++;
            }
        }
        // NaN is one special value in seven, about 2 draws in 100. The pair of spheres, the row
        // with the fewest numbers, draws eight and so gets a NaN in roughly 64 of 400 cases, which
        // leaves a wide margin over 20.
        EXPECT_GT(with_nan, 20);
    }
}

}  // namespace
