#pragma once
// The plain shape records every collision query of the physics code works on,
// and the box frames: an oriented box carried into its own frame becomes an
// axis-aligned box from the origin, so the box queries only ever need to
// handle the axis-aligned case. z is up; everything is 32-bit floats.
//
// Swept queries move one shape by v (start + t v, t in 0..1) against a fixed
// one and answer true with t written (0 when already touching), or false with
// t untouched. Overlap queries count touching as overlapping. No query
// divides by zero; what degenerate input answers is said in sweep.h and
// overlap.h.
#include <cmath>

#include "engine/math/vector.h"

// (a, b, c, d): a point is on the plane where a x + b y + c z + d = 0 and in
// front of it where the value is positive. Not necessarily normalised.
using PlaneEq = D3DXPLANE;
// Centre and radius.
using Sphere3 = Sphere;

// Upright (axis along z); centre is the middle of the axis, height the whole
// height, so the height range is centre.z +- height / 2.
struct Cylinder3 {
    D3DVECTOR centre;
    float radius;
    float height;
};

// Whole edge vectors; the corners are centre +- edge0/2 +- edge1/2 +- edge2/2.
struct OrientedBox3 {
    D3DVECTOR edge0;
    D3DVECTOR edge1;
    D3DVECTOR edge2;
    D3DVECTOR centre;
};

// Edges along the axes with the box's side lengths, centre at its centre.
OrientedBox3* obb_from_box(OrientedBox3* out, const Box3& box);
OrientedBox3* obb_from_box_transformed(OrientedBox3* out, const Box3& box, const D3DMATRIX& m);
// Edges carried as directions, the centre as a point, in place.
OrientedBox3* transform_obb(OrientedBox3* box, const D3DMATRIX& m);
OrientedBox3* transform_obb_copy(OrientedBox3* out, const OrientedBox3& in, const D3DMATRIX& m);
// The box's own frame: *m carries a point of the common frame into box
// coordinates, with the corner centre - (e0 + e1 + e2)/2 at the origin and the
// edges along x, y and z; the answer is the box from the origin to the three
// edge lengths. The edges are taken to be at right angles. A zero edge takes
// the direction that completes the other two (or an axis when it cannot), so
// a flat box keeps a finite frame.
Box3* obb_local_frame(Box3* out, D3DMATRIX* m, const OrientedBox3& box);
// The box's own frame applied to a point and a motion, in place; the answer
// is the box in that frame.
Box3* into_obb_frame(Box3* out, D3DVECTOR* point, D3DVECTOR* motion, const OrientedBox3& box);

// Half the xy diagonal of a box: the radius of the circle the box queries use
// as their cheap pre-check.
float box_circle_radius(const Box3& box);
float obb_circle_radius(const OrientedBox3& box);

inline bool is_finite(float v) { return std::isfinite(v); }
inline bool is_finite(const D3DVECTOR& v) { return is_finite(v.x) && is_finite(v.y) && is_finite(v.z); }
inline bool is_finite(const Box3& b) { return is_finite(b.min) && is_finite(b.max); }
inline bool is_finite(const Sphere3& s) { return is_finite(s.centre) && is_finite(s.radius); }
inline bool is_finite(const Cylinder3& c) { return is_finite(c.centre) && is_finite(c.radius) && is_finite(c.height); }
inline bool is_finite(const PlaneEq& p) { return is_finite(p.a) && is_finite(p.b) && is_finite(p.c) && is_finite(p.d); }
inline bool is_finite(const OrientedBox3& b) {
    return is_finite(b.edge0) && is_finite(b.edge1) && is_finite(b.edge2) && is_finite(b.centre);
}
template <typename... T>
bool all_finite(const T&... values) {
    return (is_finite(values) && ...);
}
