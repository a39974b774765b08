#pragma once
// The small geometric toolkit of the engine: vector arithmetic on
// D3DVECTOR, matrix builders and accessors, axis-aligned boxes, spheres,
// upright cylinders, planes, segments and their intersection tests. It sits
// below the scene so that navigation, physics, models, effects and the game
// can share it without pulling in the scene; it needs only the base library
// and the platform's maths.
// Row vectors (p' = p x M); A x B applies A first. Functions take their
// output first and return it.
#include "engine/base/angle.h"
#include "engine/base/types.h"
#include "platform/d3dx9math.h"

// Vectors.
D3DVECTOR* vec3_negate(D3DVECTOR* out, const D3DVECTOR* a);
D3DVECTOR* vec3_add(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b);
D3DVECTOR* vec3_sub(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b);
D3DVECTOR* vec3_scale(D3DVECTOR* out, const D3DVECTOR* a, float s);
D3DVECTOR* vec3_scalar_mul(D3DVECTOR* out, float s, const D3DVECTOR* a);
D3DVECTOR* vec3_add_to(D3DVECTOR* a, const D3DVECTOR* b);
D3DVECTOR* vec3_sub_from(D3DVECTOR* a, const D3DVECTOR* b);
D3DVECTOR* vec3_scale_in_place(D3DVECTOR* a, float s);
bool vec3_equal(const D3DVECTOR* a, const D3DVECTOR* b);
bool vec3_not_equal(const D3DVECTOR* a, const D3DVECTOR* b);
D3DVECTOR* vec3_copy(D3DVECTOR* out, const D3DVECTOR* a);
D3DVECTOR* vec3_normalize_copy(D3DVECTOR* out, const D3DVECTOR* a);
D3DVECTOR* vec3_negate_y(D3DVECTOR* out, const D3DVECTOR* a);

// Matrices (angles in radians).
D3DMATRIX* matrix_translation(D3DMATRIX* out, const D3DVECTOR* v);
D3DMATRIX* matrix_rotation_x(D3DMATRIX* out, float angle);
D3DMATRIX* matrix_rotation_y(D3DMATRIX* out, float angle);
D3DMATRIX* matrix_rotation_z(D3DMATRIX* out, float angle);
D3DMATRIX* matrix_rotation_axis(D3DMATRIX* out, const D3DVECTOR* axis, float angle);
D3DMATRIX* matrix_orbit_camera(D3DMATRIX* out, float heading, float pitch, float roll, float distance);
D3DMATRIX* matrix_from_angles(D3DMATRIX* out, float heading, float pitch, float roll);
void matrix_to_angles(const D3DMATRIX* m, float* heading, float* pitch, float* roll);
// axis = the rotation quaternion's x, y, z (not normalised), angle = 2 acos(w).
void matrix_to_axis_angle(const D3DMATRIX* m, D3DVECTOR* axis, float* angle);
// The eight compass headings give fixed matrices; any other heading is
// computed into one shared matrix that the next such call overwrites.
const D3DMATRIX* heading_matrix(ByteAngle angle);
D3DMATRIX* matrix_negate_row2(D3DMATRIX* out, const D3DMATRIX* m);
D3DVECTOR* matrix_get_y_axis(D3DVECTOR* out, const D3DMATRIX* m);
D3DVECTOR* matrix_get_z_axis(D3DVECTOR* out, const D3DMATRIX* m);
D3DVECTOR* matrix_get_translation(D3DVECTOR* out, const D3DMATRIX* m);
D3DMATRIX* matrix_set_translation(D3DMATRIX* m, const D3DVECTOR* v);
// Only the upper-left 3 x 3 entries of out change.
D3DMATRIX* matrix_copy_rotation(D3DMATRIX* out, const D3DMATRIX* m);

// Empty when min exceeds max on any axis; an all-zero box is a point box.
struct Box3 {
    D3DVECTOR min;
    D3DVECTOR max;

    bool is_empty() const;
    void set_point(const D3DVECTOR* p);
    void add_point(const D3DVECTOR* p);
    void merge(const Box3* other);
    D3DVECTOR* center(D3DVECTOR* out) const;
    bool contains(const D3DVECTOR* p) const;
    bool intersects(const Box3* other) const;
    // The overlap of both (possibly empty); returns this box.
    Box3* intersection(const Box3* other);
    Box3* copy(Box3* out) const;
};

struct Sphere {
    D3DVECTOR centre;
    float radius;

    bool contains(const D3DVECTOR* p) const;
    bool intersects(const Sphere* other) const;
    Box3* to_box(Box3* out) const;
};

// Upright along z, centred on (x, y, z).
struct Cylinder {
    float x, y, z;
    float radius;
    float height;

    bool contains(const D3DVECTOR* p) const;
    Box3* to_box(Box3* out) const;
};

struct Segment {
    D3DVECTOR start;
    D3DVECTOR end;
};

// Planes (a, b, c, d): signed distance a x + b y + c z + d.
D3DXPLANE* plane_from_points(D3DXPLANE* out, const D3DVECTOR* a, const D3DVECTOR* b, const D3DVECTOR* c);
D3DXPLANE* plane_from_point_normal(D3DXPLANE* out, const D3DVECTOR* point, const D3DVECTOR* normal);
// Inline: the view's culling asks it six times for every actor drawn.
inline float plane_dot_coord(const D3DXPLANE* plane, const D3DVECTOR* p) {
    return plane->a * p->x + plane->b * p->y + plane->c * p->z + plane->d;
}
// Distance of the box corner farthest against the normal; corner may be null.
float plane_box_near_distance(const D3DXPLANE* plane, const Box3* box, D3DVECTOR* corner);
float plane_box_far_distance(const D3DXPLANE* plane, const Box3* box, D3DVECTOR* corner);
void plane_box_distances(const D3DXPLANE* plane, const Box3* box, float* near_distance, float* far_distance);

// Segments. Parameters are not limited to 0..1.
D3DVECTOR* segment_point_at(D3DVECTOR* out, const Segment* segment, float t);
float segment_closest_param(const Segment* segment, const D3DVECTOR* p);
// 1 crossing (t written), 0 parallel, -1 lying in the plane.
i32 segment_intersect_plane(float* t, const Segment* segment, const D3DXPLANE* plane);
i32 segment_cross_x(float* t, const Segment* segment, float value);
i32 segment_cross_y(float* t, const Segment* segment, float value);
i32 segment_cross_z(float* t, const Segment* segment, float value);
bool segment_intersects_box(const Segment* segment, const Box3* box);
// Also true when the closest point of the segment's line beyond an end lies
// within the radius.
bool segment_intersects_sphere(const Segment* segment, const Sphere* sphere);
// triangle: three points. 1 hit (t, u, v written), 0 none.
i32 segment_intersects_triangle(float* t, const Segment* segment, const D3DVECTOR* triangle, float* u, float* v,
                                bool two_sided);

// Quaternions (the axis not normalised).
D3DXQUATERNION* quaternion_rotation_axis(D3DXQUATERNION* out, const D3DVECTOR* axis, float angle);
D3DXQUATERNION* quaternion_rotation_x(D3DXQUATERNION* out, float angle);
D3DXQUATERNION* quaternion_rotation_y(D3DXQUATERNION* out, float angle);
D3DXQUATERNION* quaternion_rotation_z(D3DXQUATERNION* out, float angle);
