// The primitive swept tests of a point or a sphere against a plane, a sphere,
// an axis-parallel line and a horizontal circle; every box and cylinder
// sweep is built from them.
#include <cmath>

#include "engine/physics/roots.h"
#include "engine/physics/sweep.h"
#include "platform/vmath.h"

static float plane_value(const PlaneEq& plane, const D3DVECTOR& p) { return plane_dot_coord(&plane, &p); }

static bool has_normal(const PlaneEq& plane) { return plane.a != 0 || plane.b != 0 || plane.c != 0; }

bool sweep_point_plane(float* t, D3DVECTOR p, D3DVECTOR v, PlaneEq plane) {
    if (!all_finite(p, v, plane) || !has_normal(plane)) return false;
    D3DVECTOR n{plane.a, plane.b, plane.c};
    vector_normalize(&n);
    float s = plane_value(plane, p);
    if (s == 0) {
        *t = 0;
        return true;
    }
    if (s < 0) return false;
    float k = dot_product(&n, &v);
    if (k >= 0 || s > -k) return false;
    *t = -s / k;
    return true;
}

bool sweep_sphere_plane(float* t, D3DVECTOR c, float r, D3DVECTOR v, PlaneEq plane) {
    if (!all_finite(c, r, v, plane) || !has_normal(plane)) return false;
    float s = plane_value(plane, c);
    if (s < 0) return false;
    if (r >= s) {
        *t = 0;
        return true;
    }
    D3DVECTOR n{plane.a, plane.b, plane.c};
    float k = dot_product(&n, &v);
    if (k >= 0) return false;
    *t = -(s - r) / k;
    return *t <= 1;
}

// The shared core of the sphere, point and line tests: a point starting at
// the origin moves by v toward a target at offset d; contact when it comes
// within reach of it.
static bool sweep_within_reach(float* t, const D3DVECTOR& d, const D3DVECTOR& v, float reach) {
    float l2 = length_sq(&d);
    if (std::sqrt(l2) <= reach) {
        *t = 0;
        return true;
    }
    float m = length(&v);
    if (!(m > 0)) return false;
    float e = dot_product(&v, &d) / m;
    if (e <= 0) return false;
    float g = reach * reach - (l2 - e * e);
    if (g < 0) return false;
    float s = e - std::sqrt(g);
    if (s > m) return false;
    float fraction = s / m;
    if (!(fraction >= 0 && fraction <= 1)) return false;
    *t = fraction;
    return true;
}

bool sweep_sphere_sphere(float* t, const Sphere3* moving, const D3DVECTOR* v, const Sphere3* fixed) {
    if (!all_finite(*moving, *v, *fixed) || !(moving->radius > 0) || !(fixed->radius > 0)) return false;
    D3DVECTOR d;
    vec3_sub(&d, &fixed->centre, &moving->centre);
    return sweep_within_reach(t, d, *v, moving->radius + fixed->radius);
}

bool sweep_point_sphere(float* t, D3DVECTOR p, D3DVECTOR v, const Sphere3* sphere) {
    if (!all_finite(p, v, *sphere) || !(sphere->radius > 0)) return false;
    D3DVECTOR d;
    vec3_sub(&d, &sphere->centre, &p);
    return sweep_within_reach(t, d, v, sphere->radius);
}

bool sweep_sphere_axis_line(float* t, D3DVECTOR p, D3DVECTOR v, D3DVECTOR q, float r, i32 axis) {
    if (!all_finite(p, v, q, r) || !(r > 0)) return false;
    D3DVECTOR d;
    vec3_sub(&d, &q, &p);
    D3DVECTOR w = v;
    if (axis == AXIS_X) {
        d.x = w.x = 0;
    } else if (axis == AXIS_Y) {
        d.y = w.y = 0;
    } else if (axis == AXIS_Z) {
        d.z = w.z = 0;
    }
    return sweep_within_reach(t, d, w, r);
}

bool sweep_sphere_circle(float* t, D3DVECTOR p, D3DVECTOR v, D3DVECTOR q, float R, float r) {
    if (!all_finite(p, v, q, R, r) || !(r > 0)) return false;
    // p(t) touches the circle where it lies on the torus around it:
    // (|u|^2 + R^2 - r^2)^2 - 4 R^2 (u.x^2 + u.y^2) = 0 with u = p(t) - q.
    D3DVECTOR u0;
    vec3_sub(&u0, &p, &q);
    float k = length_sq(&u0) + R * R - r * r;
    float f = 2 * dot_product(&u0, &v);
    float h = dot_product(&v, &v);
    float uh2 = u0.x * u0.x + u0.y * u0.y;
    float vh2 = v.x * v.x + v.y * v.y;
    float uvh = u0.x * v.x + u0.y * v.y;
    float r2 = 4 * R * R;

    // Touching at the start: the sphere holds a point of the circle now.
    float rho = std::sqrt(uh2) - std::fabs(R);
    if (rho * rho + u0.z * u0.z <= r * r) {
        *t = 0;
        return true;
    }
    if (!(h * h > 0)) return false;
    float root = quartic_first_root(h * h, 2 * f * h, f * f + 2 * h * k - r2 * vh2, 2 * k * f - 2 * r2 * uvh,
                                    k * k - r2 * uh2, 0, 1);
    if (!(root >= 0 && root <= 1)) return false;
    *t = root;
    return true;
}
