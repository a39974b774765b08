#pragma once
// Helpers of the physics geometry tests: a seeded source of random cases, a
// full separating-axis test to check the box queries against, and the first
// contact of a sweep found by brute force over small time steps.
#include <cmath>
#include <functional>
#include <limits>
#include <gtest/gtest.h>
#include <random>

#include "engine/physics/shapes.h"
#include "platform/vmath.h"

namespace physics_test {

// Every random table starts from this seed, so a failure repeats.
constexpr unsigned kSeed = 20261213;
// What an out t holds before a query, to see that a miss leaves it alone.
constexpr float kUntouchedT = -7;
// A coordinate no query may take for a contact.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class Cases {
public:
    Cases() : rng_(kSeed) {}
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    D3DVECTOR vec(float lo, float hi) { return D3DVECTOR{uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)}; }
    // A rotation about all three axes.
    D3DMATRIX rotation() {
        D3DMATRIX m;
        return *matrix_from_angles(&m, uniform(-3.1f, 3.1f), uniform(-3.1f, 3.1f), uniform(-3.1f, 3.1f));
    }
    // A box of the given edge lengths turned by `turn` about its centre.
    OrientedBox3 obb(const D3DVECTOR& centre, const D3DVECTOR& size, const D3DMATRIX& turn) {
        OrientedBox3 b{{size.x, 0, 0}, {0, size.y, 0}, {0, 0, size.z}, centre};
        vector_transform(&b.edge0, &b.edge0, &turn);
        vector_transform(&b.edge1, &b.edge1, &turn);
        vector_transform(&b.edge2, &b.edge2, &turn);
        return b;
    }

private:
    std::mt19937 rng_;
};

inline D3DVECTOR add(const D3DVECTOR& a, const D3DVECTOR& b) { return D3DVECTOR{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline D3DVECTOR sub(const D3DVECTOR& a, const D3DVECTOR& b) { return D3DVECTOR{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline D3DVECTOR scaled(const D3DVECTOR& a, float s) { return D3DVECTOR{a.x * s, a.y * s, a.z * s}; }
inline float dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline OrientedBox3 moved(OrientedBox3 b, const D3DVECTOR& by) {
    b.centre = add(b.centre, by);
    return b;
}

// Distance from a point to a box (0 inside).
inline float point_box_distance(const D3DVECTOR& p, const Box3& b) {
    float dx = std::fmax(std::fmax(b.min.x - p.x, p.x - b.max.x), 0.0f);
    float dy = std::fmax(std::fmax(b.min.y - p.y, p.y - b.max.y), 0.0f);
    float dz = std::fmax(std::fmax(b.min.z - p.z, p.z - b.max.z), 0.0f);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The largest separation of two oriented boxes along the fifteen candidate
// axes: positive when they are apart, 0 or negative when they overlap.
inline float obb_separation(const OrientedBox3& a, const OrientedBox3& b) {
    const D3DVECTOR ea[3] = {a.edge0, a.edge1, a.edge2}, eb[3] = {b.edge0, b.edge1, b.edge2};
    D3DVECTOR axes[15];
    int n = 0;
    for (const D3DVECTOR& e : ea) axes[n++] = e;
    for (const D3DVECTOR& e : eb) axes[n++] = e;
    for (const D3DVECTOR& x : ea)
        for (const D3DVECTOR& y : eb) cross_product(&axes[n++], &x, &y);
    D3DVECTOR d = sub(b.centre, a.centre);
    float worst = -1e30f;
    for (D3DVECTOR axis : axes) {
        float len = length(&axis);
        if (len < 1e-4f) continue;
        axis = scaled(axis, 1 / len);
        float ra = 0, rb = 0;
        for (const D3DVECTOR& e : ea) ra += std::fabs(dot(e, axis)) / 2;
        for (const D3DVECTOR& e : eb) rb += std::fabs(dot(e, axis)) / 2;
        worst = std::fmax(worst, std::fabs(dot(d, axis)) - ra - rb);
    }
    return worst;
}

inline OrientedBox3 obb_of(const Box3& box) {
    OrientedBox3 b;
    return *obb_from_box(&b, box);
}

// The first contact of a sweep by brute force: gap(t) is positive while the
// shapes are apart. `grazing` is set when the smallest gap over the step lies
// so close to 0 that rounding may decide either way; such cases are skipped.
struct BruteContact {
    bool hit = false;
    float t = 0;
    bool grazing = false;
};

inline BruteContact brute_first_contact(const std::function<float(float)>& gap, float tolerance = 1e-3f) {
    constexpr int kSteps = 4000;
    BruteContact out;
    float smallest = 1e30f;
    for (int i = 0; i <= kSteps; i++) {
        float t = float(i) / kSteps;
        float g = gap(t);
        smallest = std::fmin(smallest, g);
        if (g <= 0) {
            out.hit = true;
            out.t = t;
            break;
        }
    }
    out.grazing = std::fabs(smallest) < tolerance;
    return out;
}

// Counts of the cases a random cross-check compared, so that a test can tell
// that it saw both outcomes.
struct SweepTally {
    int hits = 0;
    int misses = 0;
};

// Compares a sweep with the brute-force first contact of its gap function:
// the same answer, and t within `tolerance`. Grazing cases are skipped, and
// with `from_apart` so are cases that start in contact. Answers whether the
// case was compared; *t holds the sweep's t when it reported contact.
inline bool expect_first_contact(const std::function<float(float)>& gap, const std::function<bool(float*)>& query,
                                 SweepTally* tally, float* t, bool from_apart = true, float tolerance = 5e-4f) {
    if (from_apart && gap(0) < 1e-3f) return false;
    BruteContact brute = brute_first_contact(gap);
    if (brute.grazing) return false;
    *t = kUntouchedT;
    bool hit = query(t);
    EXPECT_EQ(hit, brute.hit);
    if (hit && brute.hit) {
        EXPECT_NEAR(*t, brute.t, tolerance);
    } else if (!hit) {
        EXPECT_EQ(*t, kUntouchedT);
    }
    (hit ? tally->hits : tally->misses)++;
    return true;
}

}  // namespace physics_test
