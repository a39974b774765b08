/*
 * Works out small geometric results from plain values, with larger routines resting on smaller
 * ones: turned matrices read their own rows as the next axis, and the segment tests against boxes
 * and spheres find a line parameter first, then the point there. Results go out through pointers
 * that must not be null, except the optional corner of the plane and box distances. Box, sphere
 * and cylinder tests count touching as inside. The only state that lives between calls is the
 * static matrices of heading_matrix.
 */
#include "engine/math/vector.h"

#include <cmath>

#include "engine/base/misc.h"
#include "platform/vmath.h"

// Each component is read just before the same component is written, so out may be one of the
// inputs, here and in the add, subtract and scale that follow.
D3DVECTOR* vec3_negate(D3DVECTOR* out, const D3DVECTOR* a) {
    out->x = -a->x;
    out->y = -a->y;
    out->z = -a->z;
    return out;
}

D3DVECTOR* vec3_add(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b) {
    out->x = a->x + b->x;
    out->y = a->y + b->y;
    out->z = a->z + b->z;
    return out;
}

D3DVECTOR* vec3_sub(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b) {
    out->x = a->x - b->x;
    out->y = a->y - b->y;
    out->z = a->z - b->z;
    return out;
}

D3DVECTOR* vec3_scale(D3DVECTOR* out, const D3DVECTOR* a, float s) {
    out->x = a->x * s;
    out->y = a->y * s;
    out->z = a->z * s;
    return out;
}

D3DVECTOR* vec3_scalar_mul(D3DVECTOR* out, float s, const D3DVECTOR* a) { return vec3_scale(out, a, s); }
// The in-place forms pass one vector as both output and input, so they depend on those functions
// staying component by component.
D3DVECTOR* vec3_add_to(D3DVECTOR* a, const D3DVECTOR* b) { return vec3_add(a, a, b); }
D3DVECTOR* vec3_sub_from(D3DVECTOR* a, const D3DVECTOR* b) { return vec3_sub(a, a, b); }
D3DVECTOR* vec3_scale_in_place(D3DVECTOR* a, float s) { return vec3_scale(a, a, s); }

// Exact comparison without tolerance: values that differ only by rounding are unequal, and a NaN
// component makes a vector unequal even to itself.
bool vec3_equal(const D3DVECTOR* a, const D3DVECTOR* b) { return a->x == b->x && a->y == b->y && a->z == b->z; }
bool vec3_not_equal(const D3DVECTOR* a, const D3DVECTOR* b) { return !vec3_equal(a, b); }

D3DVECTOR* vec3_copy(D3DVECTOR* out, const D3DVECTOR* a) {
    *out = *a;
    return out;
}

D3DVECTOR* vec3_normalize_copy(D3DVECTOR* out, const D3DVECTOR* a) {
    vector_normalize(out, a);
    return out;
}

D3DVECTOR* vec3_negate_y(D3DVECTOR* out, const D3DVECTOR* a) {
    out->x = a->x;
    out->y = -a->y;
    out->z = a->z;
    return out;
}

// With row vectors the translation sits in the fourth row. This replaces the whole matrix;
// matrix_set_translation keeps the rotation already there.
D3DMATRIX* matrix_translation(D3DMATRIX* out, const D3DVECTOR* v) {
    D3DXMatrixIdentity(out);
    out->_41 = v->x;
    out->_42 = v->y;
    out->_43 = v->z;
    return out;
}

D3DMATRIX* matrix_rotation_x(D3DMATRIX* out, float angle) { return D3DXMatrixRotationX(out, angle); }
D3DMATRIX* matrix_rotation_y(D3DMATRIX* out, float angle) { return D3DXMatrixRotationY(out, angle); }
D3DMATRIX* matrix_rotation_z(D3DMATRIX* out, float angle) { return D3DXMatrixRotationZ(out, angle); }

D3DMATRIX* matrix_rotation_axis(D3DMATRIX* out, const D3DVECTOR* axis, float angle) {
    return D3DXMatrixRotationAxis(out, axis, angle);
}

// Rows 0 to 2 are the matrix's x, y and z axes in the outer space and row 3 is its translation;
// the fourth column is dropped. The row number is not checked.
static D3DVECTOR matrix_row(const D3DMATRIX* m, int row) { return D3DVECTOR{m->m[row][0], m->m[row][1], m->m[row][2]}; }

// Starts from a base whose x, y and z axes are -y, -z and +x of the world, then turns it by
// heading, pitch and roll. Each later turn takes its axis from the matrix as turned so far, so the
// order of the steps matters.
D3DMATRIX* matrix_orbit_camera(D3DMATRIX* out, float heading, float pitch, float roll, float distance) {
    D3DMATRIX m = {};
    m._12 = -1;
    m._23 = -1;
    m._31 = 1;
    m._44 = 1;
    D3DMATRIX r;
    matrix_multiply(&m, matrix_rotation_z(&r, heading));
    D3DVECTOR axis = matrix_row(&m, 0);
    matrix_multiply(&m, matrix_rotation_axis(&r, &axis, -pitch));
    if (roll != 0) {
        axis = matrix_row(&m, 2);
        matrix_multiply(&m, matrix_rotation_axis(&r, &axis, roll));
    }
    if (distance != 0) {
        // Row 2 is the viewing direction, so the negative distance moves backwards along it: at
        // zero angles it is (1, 0, 0), and a distance of 5 gives (-5, 0, 0).
        D3DVECTOR back = matrix_row(&m, 2);
        vec3_scale_in_place(&back, -distance);
        matrix_multiply_translation(&m, &back);
    }
    *out = m;
    return out;
}

// Heading turns about the vertical z, pitch about the y axis that heading has already turned, and
// roll about the x axis after both. matrix_to_angles undoes this order, so the two must change
// together.
D3DMATRIX* matrix_from_angles(D3DMATRIX* out, float heading, float pitch, float roll) {
    D3DMATRIX m, r;
    matrix_rotation_z(&m, heading);
    // A turn by 0 about any axis is the identity: people and cars, which
    // only ever turn about the vertical, skip both products.
    if (pitch != 0) {
        D3DVECTOR axis = matrix_row(&m, 1);
        matrix_multiply(&m, matrix_rotation_axis(&r, &axis, pitch));
    }
    if (roll != 0) {
        D3DVECTOR axis = matrix_row(&m, 0);
        matrix_multiply(&m, matrix_rotation_axis(&r, &axis, roll));
    }
    *out = m;
    return out;
}

// Row 0 is (cos h cos p, sin h cos p, -sin p) times any scale, which gives heading and pitch; roll
// comes from the z parts of rows 1 and 2. Dividing by the row's length takes the scale out of the
// sine.
void matrix_to_angles(const D3DMATRIX* m, float* heading, float* pitch, float* roll) {
    double l = std::sqrt(double(m->_11) * m->_11 + double(m->_12) * m->_12 + double(m->_13) * m->_13);
    double s = l != 0 ? -m->_13 / l : 0.0;
    // Rounding can leave the sine slightly beyond 1, where asin would return NaN.
    if (s > 1) s = 1;
    if (s < -1) s = -1;
    // With the x axis vertical, heading and roll turn about the same line and can't be told apart.
    // Roll is set to 0 and heading is read from row 1, which is then (-sin h, cos h, 0): for h =
    // 0, atan2(1, 0) less a quarter turn gives 0.
    if (std::fabs(m->_11) <= 1e-10 && std::fabs(m->_12) <= 1e-10) {
        *heading = float(std::atan2(double(m->_22), double(m->_21)) - 1.5707963267948966);
        *pitch = float(std::asin(s));
        *roll = 0;
    } else {
        *heading = float(std::atan2(double(m->_12), double(m->_11)));
        *pitch = float(std::asin(s));
        *roll = float(std::atan2(double(m->_23), double(m->_33)));
    }
}

// The matrix should be a pure rotation, since a scale in it would distort the quaternion.
void matrix_to_axis_angle(const D3DMATRIX* m, D3DVECTOR* axis, float* angle) {
    D3DXQUATERNION q;
    D3DXQuaternionRotationMatrix(&q, m);
    D3DXQuaternionToAxisAngle(&q, axis, angle);
}

// The layout of a turn about z with cosine c and sine s given directly, so a quarter turn holds
// exact zeros and ones instead of the small residue of a computed cosine.
static D3DMATRIX fixed_heading(float c, float s) {
    D3DMATRIX m = {};
    m._11 = c;
    m._12 = s;
    m._21 = -s;
    m._22 = c;
    m._33 = 1;
    m._44 = 1;
    return m;
}

const D3DMATRIX* heading_matrix(ByteAngle angle) {
    constexpr float h = 0.70710677f;
    static const D3DMATRIX fixed[8] = {
        fixed_heading(1, 0),  fixed_heading(h, h),   fixed_heading(0, 1),  fixed_heading(-h, h),
        fixed_heading(-1, 0), fixed_heading(-h, -h), fixed_heading(0, -1), fixed_heading(h, -h),
    };
    static D3DMATRIX computed;
    i32 degrees = misc.round(angle.get_degrees());
    // The table steps by 45 degrees: 135 / 45 picks entry 3, and 360 / 45 = 8 wraps to entry 0.
    // The test uses rounded degrees, so a heading close to a compass direction snaps to it.
    if (degrees >= 0 && degrees <= 360 && degrees % 45 == 0) return &fixed[(degrees / 45) % 8];
    return matrix_rotation_z(&computed, angle.get_radians());
}

// Row 2 counts from one, so this is the y axis. Negating one axis mirrors the matrix and reverses
// its handedness.
D3DMATRIX* matrix_negate_row2(D3DMATRIX* out, const D3DMATRIX* m) {
    *out = *m;
    out->_21 = -out->_21;
    out->_22 = -out->_22;
    out->_23 = -out->_23;
    out->_24 = -out->_24;
    return out;
}

D3DVECTOR* matrix_get_y_axis(D3DVECTOR* out, const D3DMATRIX* m) {
    *out = matrix_row(m, 1);
    return out;
}

D3DVECTOR* matrix_get_z_axis(D3DVECTOR* out, const D3DMATRIX* m) {
    *out = matrix_row(m, 2);
    return out;
}

D3DVECTOR* matrix_get_translation(D3DVECTOR* out, const D3DMATRIX* m) {
    *out = matrix_row(m, 3);
    return out;
}

D3DMATRIX* matrix_set_translation(D3DMATRIX* m, const D3DVECTOR* v) {
    m->_41 = v->x;
    m->_42 = v->y;
    m->_43 = v->z;
    return m;
}

// Any scale held in the 3 x 3 entries is copied along with the turn.
D3DMATRIX* matrix_copy_rotation(D3DMATRIX* out, const D3DMATRIX* m) {
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) out->m[r][c] = m->m[r][c];
    return out;
}

// Strict comparison, so a flat box or a single point is not empty.
bool Box3::is_empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }

void Box3::set_point(const D3DVECTOR* p) {
    min = *p;
    max = *p;
}

void Box3::add_point(const D3DVECTOR* p) {
    // An empty box must start afresh from the point. Growing one with x from 1 to -1 by a point at
    // x = 5 would otherwise give 1..5 instead of 5..5. A zeroed box is not empty, so it keeps the
    // origin in its extent.
    if (is_empty()) {
        set_point(p);
        return;
    }
    if (p->x < min.x) min.x = p->x;
    if (p->y < min.y) min.y = p->y;
    if (p->z < min.z) min.z = p->z;
    if (p->x > max.x) max.x = p->x;
    if (p->y > max.y) max.y = p->y;
    if (p->z > max.z) max.z = p->z;
}

void Box3::merge(const Box3* other) {
    // The corners of an empty box bound nothing and would stretch this one if added.
    if (other->is_empty()) return;
    if (is_empty()) {
        *this = *other;
        return;
    }
    // The two extreme corners are enough, because the box is aligned to the axes.
    add_point(&other->min);
    add_point(&other->max);
}

D3DVECTOR* Box3::center(D3DVECTOR* out) const {
    vec3_add(out, &min, &max);
    return vec3_scale_in_place(out, 0.5f);
}

bool Box3::contains(const D3DVECTOR* p) const {
    return min.x <= p->x && p->x <= max.x && min.y <= p->y && p->y <= max.y && min.z <= p->z && p->z <= max.z;
}

// Two ranges overlap when the start of one lies within the other: 0..4 and 4..9 do, since 4 lies
// in 0..4. Both ranges are expected in order, low end first.
static bool axis_overlaps(float amin, float amax, float bmin, float bmax) {
    return (bmin <= amin && amin <= bmax) || (amin <= bmin && bmin <= amax);
}

bool Box3::intersects(const Box3* other) const {
    return axis_overlaps(min.x, max.x, other->min.x, other->max.x) &&
           axis_overlaps(min.y, max.y, other->min.y, other->max.y) &&
           axis_overlaps(min.z, max.z, other->min.z, other->max.z);
}

// Keeps the larger minimum and the smaller maximum in this box itself. Boxes that lie apart end up
// empty: 0..4 with 6..9 leaves 6..4.
Box3* Box3::intersection(const Box3* other) {
    if (other->min.x > min.x) min.x = other->min.x;
    if (other->min.y > min.y) min.y = other->min.y;
    if (other->min.z > min.z) min.z = other->min.z;
    if (other->max.x < max.x) max.x = other->max.x;
    if (other->max.y < max.y) max.y = other->max.y;
    if (other->max.z < max.z) max.z = other->max.z;
    return this;
}

Box3* Box3::copy(Box3* out) const {
    *out = *this;
    return out;
}

bool Sphere::contains(const D3DVECTOR* p) const {
    D3DVECTOR d;
    return length(vec3_sub(&d, p, &centre)) <= radius;
}

bool Sphere::intersects(const Sphere* other) const {
    D3DVECTOR d;
    return length(vec3_sub(&d, &centre, &other->centre)) <= radius + other->radius;
}

Box3* Sphere::to_box(Box3* out) const {
    out->min = D3DVECTOR{centre.x - radius, centre.y - radius, centre.z - radius};
    out->max = D3DVECTOR{centre.x + radius, centre.y + radius, centre.z + radius};
    return out;
}

// Compares squared distances in the xy plane, which saves a root, and takes half the height either
// way from z: z = 10 with height 4 covers 8..12.
bool Cylinder::contains(const D3DVECTOR* p) const {
    float dx = p->x - x, dy = p->y - y;
    return dx * dx + dy * dy <= radius * radius && z - height / 2 <= p->z && p->z <= z + height / 2;
}

Box3* Cylinder::to_box(Box3* out) const {
    out->min = D3DVECTOR{x - radius, y - radius, z - height / 2};
    out->max = D3DVECTOR{x + radius, y + radius, z + height / 2};
    return out;
}

// The normal is brought to unit length so that plane_dot_coord gives true distances. The order of
// the points decides which way it faces, and points on one line define no plane.
D3DXPLANE* plane_from_points(D3DXPLANE* out, const D3DVECTOR* a, const D3DVECTOR* b, const D3DVECTOR* c) {
    D3DXPlaneFromPoints(out, a, b, c);
    return D3DXPlaneNormalize(out, out);
}

// The normal is used as given: one of length 2 doubles the distances measured from the plane.
D3DXPLANE* plane_from_point_normal(D3DXPLANE* out, const D3DVECTOR* point, const D3DVECTOR* normal) {
    return D3DXPlaneFromPointNormal(out, point, normal);
}

// near: per axis min when the normal component is >= 0, else max.
static D3DVECTOR box_corner(const D3DXPLANE* plane, const Box3* box, bool near_corner) {
    // A component n >= 0 makes n times the coordinate smallest at the box's minimum, a negative
    // one at its maximum. For the normal (1, -2, 0) the near corner is min x, max y, min z, and
    // the far corner is the opposite.
    auto pick = [&](float n, float lo, float hi) { return (n >= 0) == near_corner ? lo : hi; };
    return D3DVECTOR{pick(plane->a, box->min.x, box->max.x), pick(plane->b, box->min.y, box->max.y),
                     pick(plane->c, box->min.z, box->max.z)};
}

float plane_box_near_distance(const D3DXPLANE* plane, const Box3* box, D3DVECTOR* corner) {
    D3DVECTOR p = box_corner(plane, box, true);
    if (corner) *corner = p;
    return plane_dot_coord(plane, &p);
}

float plane_box_far_distance(const D3DXPLANE* plane, const Box3* box, D3DVECTOR* corner) {
    D3DVECTOR p = box_corner(plane, box, false);
    if (corner) *corner = p;
    return plane_dot_coord(plane, &p);
}

// Near and far are the least and greatest signed distance of the box. Near above 0 puts it wholly
// on the normal's side, far below 0 wholly behind, and differing signs mean that the plane cuts
// it.
void plane_box_distances(const D3DXPLANE* plane, const Box3* box, float* near_distance, float* far_distance) {
    *near_distance = plane_box_near_distance(plane, box, nullptr);
    *far_distance = plane_box_far_distance(plane, box, nullptr);
}

D3DVECTOR* segment_point_at(D3DVECTOR* out, const Segment* segment, float t) {
    D3DVECTOR d;
    vec3_sub(&d, &segment->end, &segment->start);
    vec3_scale_in_place(&d, t);
    return vec3_add(out, &segment->start, &d);
}

// Projects p on the segment's line. From (0, 0, 0) to (4, 0, 0) with p = (6, 3, 0) this is 24 / 16
// = 1.5, beyond the end. The segment must have some length, as its square is the divisor.
float segment_closest_param(const Segment* segment, const D3DVECTOR* p) {
    D3DVECTOR d, s;
    vec3_sub(&d, &segment->end, &segment->start);
    vec3_sub(&s, p, &segment->start);
    return dot_product(&s, &d) / length_sq(&d);
}

// Solves n . (start + t d) + plane d = 0 for t. For the plane z = 5 and a segment from z = 0 to z
// = 10, den is 10, num is 5 and t is 0.5. Without a single crossing t is left untouched.
i32 segment_intersect_plane(float* t, const Segment* segment, const D3DXPLANE* plane) {
    D3DVECTOR n{plane->a, plane->b, plane->c};
    D3DVECTOR d;
    vec3_sub(&d, &segment->end, &segment->start);
    float den = dot_product(&n, &d);
    float num = -plane->d - dot_product(&n, &segment->start);
    if (den == 0) return num == 0 ? -1 : 0;
    *t = num / den;
    return 1;
}

// The same three results as segment_intersect_plane, on one axis: from 2 to 6 the value 3 is
// crossed at t = 0.25.
static i32 segment_cross(float* t, float start, float end, float value) {
    if (end == start) return value == start ? -1 : 0;
    *t = (value - start) / (end - start);
    return 1;
}

i32 segment_cross_x(float* t, const Segment* s, float value) { return segment_cross(t, s->start.x, s->end.x, value); }
i32 segment_cross_y(float* t, const Segment* s, float value) { return segment_cross(t, s->start.y, s->end.y, value); }
i32 segment_cross_z(float* t, const Segment* s, float value) { return segment_cross(t, s->start.z, s->end.z, value); }

// After the cheap answers, an end inside or extents that lie apart, only a segment with both ends
// outside remains. It meets the box only if it passes through a face, so each face plane is tried.
bool segment_intersects_box(const Segment* segment, const Box3* box) {
    if (box->contains(&segment->start) || box->contains(&segment->end)) return true;
    Box3 span;
    span.set_point(&segment->start);
    span.add_point(&segment->end);
    if (!span.intersects(box)) return false;
    const float faces[6] = {box->min.x, box->max.x, box->min.y, box->max.y, box->min.z, box->max.z};
    for (int i = 0; i < 6; i++) {
        int axis = i / 2;
        float t = 0;
        i32 r = axis == 0   ? segment_cross_x(&t, segment, faces[i])
                : axis == 1 ? segment_cross_y(&t, segment, faces[i])
                            : segment_cross_z(&t, segment, faces[i]);
        // A segment lying in a face plane can be skipped here: if it touches the box, it also
        // crosses one of the planes of another axis.
        if (r != 1 || t < 0 || t > 1) continue;
        D3DVECTOR p;
        // The coordinate on the crossed axis is then set to the face's exact value, because
        // rounding in the interpolated point could put it just outside the box.
        segment_point_at(&p, segment, t);
        (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = faces[i];
        if (box->contains(&p)) return true;
    }
    return false;
}

bool segment_intersects_sphere(const Segment* segment, const Sphere* sphere) {
    float r2 = sphere->radius * sphere->radius;
    D3DVECTOR d;
    if (length_sq(vec3_sub(&d, &segment->start, &sphere->centre)) <= r2) return true;
    if (length_sq(vec3_sub(&d, &segment->end, &sphere->centre)) <= r2) return true;
    // The parameter is not limited to the segment: from x = 0 to 4 with a sphere of radius 1 at x
    // = 6, t is 1.5 and the result is true.
    float t = segment_closest_param(segment, &sphere->centre);
    D3DVECTOR p;
    segment_point_at(&p, segment, t);
    return length_sq(vec3_sub(&d, &p, &sphere->centre)) <= r2;
}

// Solves start + t dir = corner 0 + u e1 + v e2 with cross and dot products. u and v serve as
// working storage before the outcome is known, so the caller may read them only after a result of
// 1.
i32 segment_intersects_triangle(float* t, const Segment* segment, const D3DVECTOR* triangle, float* u, float* v,
                                bool two_sided) {
    D3DVECTOR dir, e1, e2, p, s, q;
    vec3_sub(&dir, &segment->end, &segment->start);
    vec3_sub(&e1, &triangle[1], &triangle[0]);
    vec3_sub(&e2, &triangle[2], &triangle[0]);
    cross_product(&p, &dir, &e2);
    // The determinant is near 0 when the segment runs parallel to the triangle. It is positive
    // when the segment runs against e1 x e2, and it grows with the segment's length and the
    // triangle's size, so the fixed threshold is not an angle.
    float det = dot_product(&e1, &p);
    float abs_det = std::fabs(det);
    if (det < 0.0001f) {
        if (!two_sided || abs_det < 0.0001f) return 0;
    }
    vec3_sub(&s, &segment->start, &triangle[0]);
    *u = dot_product(&s, &p);
    if (*u < 0 || *u > det) {
        if (!two_sided || *u > abs_det) return 0;
    }
    cross_product(&q, &s, &e1);
    *v = dot_product(&dir, &q);
    if (*v < 0 || *u + *v > det) {
        if (!two_sided || *u + *v > abs_det) return 0;
    }
    // Until here u and v are still multiplied by det, which puts off the division. For edges (1,
    // 0, 0) and (0, 1, 0) and a segment from (0.25, 0.25, 1) to (0.25, 0.25, -1), det is 2, u and
    // v go from 0.5 to 0.25, and t is 0.5.
    float inv = 1.0f / det;
    *t = dot_product(&e2, &q) * inv;
    *u *= inv;
    *v *= inv;
    return 1;
}

// Uses half the angle, as a quaternion acts twice on the vector it turns. Only an axis of length 1
// gives a unit quaternion.
D3DXQUATERNION* quaternion_rotation_axis(D3DXQUATERNION* out, const D3DVECTOR* axis, float angle) {
    float s = std::sin(angle / 2);
    out->x = axis->x * s;
    out->y = axis->y * s;
    out->z = axis->z * s;
    out->w = std::cos(angle / 2);
    return out;
}

D3DXQUATERNION* quaternion_rotation_x(D3DXQUATERNION* out, float angle) {
    D3DVECTOR a{1, 0, 0};
    return quaternion_rotation_axis(out, &a, angle);
}

D3DXQUATERNION* quaternion_rotation_y(D3DXQUATERNION* out, float angle) {
    D3DVECTOR a{0, 1, 0};
    return quaternion_rotation_axis(out, &a, angle);
}

D3DXQUATERNION* quaternion_rotation_z(D3DXQUATERNION* out, float angle) {
    D3DVECTOR a{0, 0, 1};
    return quaternion_rotation_axis(out, &a, angle);
}
