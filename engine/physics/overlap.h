#pragma once
// Overlap queries of two fixed shapes; touching counts as overlapping. Zero
// radii, heights and edges are legal (a point, a disc, a flat box) and
// non-finite input never overlaps anything.
#include "engine/physics/shapes.h"

bool sphere_meets_sphere(const Sphere3& a, const Sphere3& b);
bool cylinder_meets_cylinder(const Cylinder3& a, const Cylinder3& b);
bool cylinder_meets_sphere(const Cylinder3& cylinder, const Sphere3& sphere);
bool cylinder_meets_aabb(const Cylinder3& cylinder, const Box3& box);
// Counts a centre in the grown box beyond an edge, with one coordinate within
// the box's range, as overlapping even when it is farther than r from that
// edge: a cheap test that errs toward contact.
bool sphere_meets_aabb(const Sphere3& sphere, const Box3& box);
// The box's centre in the other, or one of its twelve edges crossing it,
// tried from both sides; not a full separating-axis test.
bool obb_meets_aabb(const OrientedBox3& obb, const Box3& box);
bool obb_edges_meet_aabb(const OrientedBox3& obb, const Box3& box);
// Whether the oriented box can touch the face rectangle of the box from the
// origin to `size` that lies in the plane (normal along one axis).
bool obb_meets_face(const OrientedBox3& obb, const PlaneEq& plane, D3DVECTOR size);

// An upright cylinder of which only the part on the inner side of both planes
// (plane value >= 0) counts.
struct CutCylinder {
    Cylinder3 cylinder;
    PlaneEq planes[2];
};

// An axis-aligned box limited by two vertical planes; only a, b and d of the
// planes take part (a x + b y + d >= 0 is inside).
struct CutBox {
    PlaneEq planes[2];
    Box3 box;
};

bool cut_cylinder_meets_cylinder(const CutCylinder& cut, const Cylinder3& cylinder);
bool cut_cylinder_meets_sphere(const CutCylinder& cut, const Sphere3& sphere);
bool cylinder_meets_cut_box(const Cylinder3& cylinder, const CutBox& cut);
