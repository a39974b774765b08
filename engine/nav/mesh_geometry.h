#pragma once
// The integer and float geometry that the walk mesh's construction, line
// walks and smoothing share: segment crossings with exact fraction compares,
// point-to-segment distances, shrinking a portal by a radius and whether a
// segment passes through a triangle.
#include "engine/base/types.h"
#include "engine/nav/planar.h"

// Orders a/b against c/d for positive b and d: the sign of a*d - c*b.
i32 compare_fractions(i64 a, i64 b, i64 c, i64 d);
// Where the lines through P and Q cross, with 64-bit products (or in
// floats); den is made non-negative, 0 for parallel lines, and is also the
// answer.
i64 segment_intersection(Segment2 p, Segment2 q, LineCrossing<i64>* out);
float segment_intersection_f(Segment2f p, Segment2f q, LineCrossing<float>* out);
// Moves both ends toward each other by `amount`; false (unchanged) when the
// segment is not longer than twice the amount.
bool shrink_segment(float* ax, float* ay, float* bx, float* by, float amount);
i64 point_segment_distance_sq(i32 px, i32 py, i32 ax, i32 ay, i32 bx, i32 by);
// True when the open segment passes through the triangle's inside for a
// positive length; running along a side or touching a corner does not count.
bool segment_crosses_triangle(Segment2 segment, Point2 corner1, Point2 corner2, Point2 corner3);
// The point lies within the radius of the segment, measured only where its
// projection falls on the segment.
bool point_near_line(i32 ax, i32 ay, i32 bx, i32 by, i32 px, i32 py, i32 radius);
i32 compare_int_key(const void* entry, const void* key);
