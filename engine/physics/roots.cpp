#include "engine/physics/roots.h"

#include <cmath>

i32 quadratic_roots(float* minus, float* plus, float a, float b, float c) {
    float disc = b * b - 4 * a * c;
    float k = 1 / (2 * a);
    if (disc == 0) {
        *minus = *plus = -b * k;
        return 1;
    }
    if (disc > 0) {
        float s = std::sqrt(disc);
        *minus = (-b - s) * k;
        *plus = (-b + s) * k;
        return 2;
    }
    return 0;
}

i32 solve_quadratic(float* r1, float* r2, float a, float b, float c) {
    if (a == 0) {
        // No equation left to solve rather than an infinite root.
        if (b == 0) return 0;
        *r2 = -c / b;
        *r1 = *r2;
        return 1;
    }
    return quadratic_roots(r1, r2, a, b, c);
}

namespace {

// The coefficients of the derivative are formed in single precision, as the
// callers hand them on to the derivative's own search in that form.
struct Quartic {
    float a, b, c, d, e;
    float da, db, dc;

    Quartic(float a_, float b_, float c_, float d_, float e_)
        : a(a_), b(b_), c(c_), d(d_), e(e_), da(4 * a_), db(3 * b_), dc(2 * c_) {}
    double value(double x) const { return (((a * x + b) * x + c) * x + d) * x + e; }
    double slope(double x) const { return ((da * x + db) * x + dc) * x + d; }
};

}  // namespace

float quartic_newton(float a, float b, float c, float d, float e, float x0) {
    Quartic p(a, b, c, d, e);
    double x = x0, r = p.value(x), slope = p.slope(x);
    double best = x, best_error = std::fabs(r);
    for (int i = 0; i < 8; i++) {
        // A flat slope would throw the iterate to infinity; nothing after it
        // could improve on the best so far.
        if (slope == 0) break;
        x -= r / slope;
        r = p.value(x);
        slope = p.slope(x);
        if (std::fabs(r) < best_error) {
            best = x;
            best_error = std::fabs(r);
        }
    }
    return static_cast<float>(best);
}

static constexpr int kQuarticSteps = 16;
static constexpr float kQuarticShortest = 0.000001f;

float quartic_first_root(float a, float b, float c, float d, float e, float lo, float hi) {
    if (a == 0 && b == 0) {
        if (c == 0 && d == 0) return lo - 1;
        if (c == 0) return -e / d;
        float disc = d * d - 4 * c * e;
        if (disc < 0) return lo - 1;
        float s = std::sqrt(disc);
        float x = (-d - s) / c * 0.5f;
        if (x < lo) x = (-d + s) / c * 0.5f;
        return x;
    }
    if (lo >= hi - kQuarticShortest) return lo - 1;

    Quartic p(a, b, c, d, e);
    float xp = lo;
    double vp = p.value(xp), sp = p.slope(xp);
    for (int i = 1; i <= kQuarticSteps; i++) {
        float x = lo + (hi - lo) * i / kQuarticSteps;
        double v = p.value(x);
        if (vp > 0 && v < 0) {
            if (sp < 0) return quartic_newton(a, b, c, d, e, xp);
            return quartic_first_root(a, b, c, d, e, xp, x);
        } else if (vp < 0 && v > 0) {
            if (sp > 0) return quartic_newton(a, b, c, d, e, xp);
            return quartic_first_root(a, b, c, d, e, xp, x);
        } else if ((vp > 0 && v > 0 && sp < 0) || (vp < 0 && v < 0 && sp > 0)) {
            // Both ends on one side but heading toward zero: the turning point
            // inside the step may cross it.
            // Only a turning point inside the step counts: the derivative's
            // search may answer one beyond it, and p may well cross zero out
            // there, past hi.
            float m = quartic_first_root(0, p.da, p.db, p.dc, d, xp, x);
            if (m >= xp && m <= x) {
                double vm = p.value(m);
                if (vm == 0) return m;
                if ((vp > 0 && vm < 0) || (vp < 0 && vm > 0)) return quartic_newton(a, b, c, d, e, xp);
            }
        } else if (v == 0) {
            return x;
        }
        xp = x;
        vp = v;
        sp = p.slope(x);
    }
    return lo - 1;
}

bool solve_lines_2d(float* x, float* y, float a1, float b1, float c1, float a2, float b2, float c2) {
    float det = a1 * b2 - b1 * a2;
    if (det == 0) return false;
    *x = (b1 * c2 - c1 * b2) / det;
    *y = (c1 * a2 - a1 * c2) / det;
    return true;
}

bool never_meets(float, float, float, float, float, float) { return false; }
