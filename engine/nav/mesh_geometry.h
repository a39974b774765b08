#pragma once
// The integer and float geometry that the walk mesh's construction, line
// walks and smoothing share: segment crossings with exact fraction compares,
// point-to-segment distances, shrinking a portal by a radius and whether a
// segment passes through a triangle.
#include "engine/base/types.h"

// Orders a/b against c/d for positive b and d: the sign of a*d - c*b.
i32 compare_fractions(i64 a, i64 b, i64 c, i64 d);
// P from (a, b) to (c, d), Q from (e, f) to (g, h): the lines cross at
// P + t1/den (P's end - start) = Q + t2/den (Q's end - start); den is made
// non-negative, 0 for parallel lines. The products are 64-bit.
i64 segment_intersection(i32 a, i32 b, i32 c, i32 d, i32 e, i32 f, i32 g, i32 h, i64* t1, i64* t2, i64* den);
float segment_intersection_f(float a, float b, float c, float d, float e, float f, float g, float h, float* t1,
                             float* t2, float* den);
// Moves both ends toward each other by `amount`; false (unchanged) when the
// segment is not longer than twice the amount.
bool shrink_segment(float* ax, float* ay, float* bx, float* by, float amount);
i64 point_segment_distance_sq(i32 px, i32 py, i32 ax, i32 ay, i32 bx, i32 by);
// True when the open segment passes through the triangle's inside for a
// positive length; running along a side or touching a corner does not count.
bool segment_crosses_triangle(i32 ax, i32 ay, i32 bx, i32 by, i32 x1, i32 y1, i32 x2, i32 y2, i32 x3, i32 y3);
// The point lies within the radius of the segment, measured only where its
// projection falls on the segment.
bool point_near_line(i32 ax, i32 ay, i32 bx, i32 by, i32 px, i32 py, i32 radius);
i32 compare_int_key(const void* entry, const void* key);
