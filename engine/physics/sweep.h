#pragma once
// Swept queries of the physics geometry: one shape moves by v during a step
// (start + t v, t in 0..1) against a fixed one. True with the contact
// fraction written to *t (0 when they already touch), false with *t left as
// it was. Features are asked in a fixed order and the first face that
// reports contact decides. Non-finite input, a sphere or cylinder of zero
// radius or height, a plane without a normal, an empty box (min above max)
// and, in the two-way box sweeps, a box without extent in the ground plane
// never report contact; the primitive face and slab tests take a box of zero
// size as the point it is.
#include "engine/physics/shapes.h"

// Point and sphere primitives. The planes are approached from their front.
bool sweep_point_plane(float* t, D3DVECTOR p, D3DVECTOR v, PlaneEq plane);
// Unlike the others, writes the plane's t also when it lies beyond the step.
bool sweep_sphere_plane(float* t, D3DVECTOR c, float r, D3DVECTOR v, PlaneEq plane);
bool sweep_sphere_sphere(float* t, const Sphere3* moving, const D3DVECTOR* v, const Sphere3* fixed);
bool sweep_point_sphere(float* t, D3DVECTOR p, D3DVECTOR v, const Sphere3* sphere);
enum : i32 { AXIS_X = 0, AXIS_Y = 1, AXIS_Z = 2 };
// A sphere of radius r around p against the infinite line through q along
// the axis; any other axis value tests against the point q.
bool sweep_sphere_axis_line(float* t, D3DVECTOR p, D3DVECTOR v, D3DVECTOR q, float r, i32 axis);
// A sphere of radius r around p against the horizontal circle of radius R
// around q.
bool sweep_sphere_circle(float* t, D3DVECTOR p, D3DVECTOR v, D3DVECTOR q, float R, float r);

// An oriented box against one face of the box from the origin to `size`; the
// face is given by its plane, whose normal lies along one axis.
bool sweep_obb_face(float* t, const OrientedBox3& box, D3DVECTOR v, PlaneEq plane, D3DVECTOR size);

// Boxes against boxes.
bool sweep_aabb_aabb(float* t, D3DVECTOR a0, D3DVECTOR a1, D3DVECTOR v, D3DVECTOR b0, D3DVECTOR b1);
// One way: the oriented box's corners and edges against the fixed box's faces.
bool sweep_obb_into_aabb(float* t, const OrientedBox3& box, D3DVECTOR v, const Box3& fixed, bool check_start);
bool sweep_obb_aabb(float* t, const OrientedBox3& moving, D3DVECTOR v, const Box3& fixed);
bool sweep_aabb_obb(float* t, const Box3& moving, D3DVECTOR v, const OrientedBox3& fixed);
bool sweep_obb_obb(float* t, const OrientedBox3& moving, D3DVECTOR v, const OrientedBox3& fixed);

// Spheres, cylinders and points against boxes.
bool sweep_sphere_aabb(float* t, const Sphere3* sphere, const D3DVECTOR* v, const Box3* box);
bool sweep_sphere_obb(float* t, Sphere3 sphere, D3DVECTOR v, const OrientedBox3& box);
bool sweep_cylinder_aabb(float* t, const Cylinder3& cylinder, D3DVECTOR v, const Box3& box);
bool sweep_cylinder_obb(float* t, const Cylinder3& cylinder, D3DVECTOR v, const OrientedBox3& box);
// The segment from origin to origin + direction.
bool cast_segment_aabb(float* t, D3DVECTOR origin, D3DVECTOR direction, const Box3& box);

// Shapes against upright cylinders.
bool sweep_aabb_cylinder(float* t, const Box3& moving, D3DVECTOR v, const Cylinder3& fixed);
bool sweep_obb_cylinder(float* t, const OrientedBox3& moving, D3DVECTOR v, const Cylinder3& fixed);
bool sweep_cylinder_cylinder(float* t, const Cylinder3& moving, D3DVECTOR v, const Cylinder3& fixed);
bool sweep_sphere_cylinder(float* t, const Sphere3& moving, D3DVECTOR v, const Cylinder3& fixed);
bool cast_segment_cylinder(float* t, D3DVECTOR origin, D3DVECTOR direction, const Cylinder3& cylinder);

// Shapes against a fixed sphere: the sphere's query with the motion reversed.
bool sweep_aabb_sphere(float* t, const Box3& moving, D3DVECTOR v, const Sphere3& fixed);
bool sweep_obb_sphere(float* t, const OrientedBox3& moving, D3DVECTOR v, const Sphere3& fixed);
bool sweep_cylinder_sphere(float* t, const Cylinder3& moving, D3DVECTOR v, const Sphere3& fixed);
