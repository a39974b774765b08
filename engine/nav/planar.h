#pragma once
// Small geometry on the ground plane (x and y) for the walk mesh: where two
// segments cross, how far a point is from a segment, and integer point
// arithmetic. The integer forms keep to 32-bit results, as the mesh's own
// coordinates do; the float forms read x and y of a D3DVECTOR and ignore z.
#include "engine/base/types.h"
#include "platform/d3d9types.h"

struct Point2 {
    i32 x;
    i32 y;
};

// A segment from (x1, y1) to (x2, y2), in the mesh's integer coordinates or
// in floats.
struct Segment2 {
    i32 x1, y1, x2, y2;
};
struct Segment2f {
    float x1, y1, x2, y2;
};

// Where the lines through segments P and Q cross:
// P1 + t / den (P2 - P1) = Q1 + u / den (Q2 - Q1), den non-negative.
template <class T>
struct LineCrossing {
    T den{};
    T t{};
    T u{};
};

// Where segments P and Q cross, in 32-bit products: den is made non-negative
// (all three change sign together), and den 0 (parallel lines) answers false.
// Both segments hold the crossing when 0 <= t <= den and 0 <= u <= den.
bool segments_cross(Segment2 p, Segment2 q, LineCrossing<i32>* out);
bool segments_cross_f(D3DVECTOR p1, D3DVECTOR p2, D3DVECTOR q1, D3DVECTOR q2, float* den, float* t, float* u);

// Squared distance from (px, py) to the segment from (x1, y1) to (x2, y2).
float segment_distance_sq(float x1, float y1, float x2, float y2, float px, float py);

Point2* point2_add(Point2* out, const Point2* a, const Point2* b);
Point2* point2_sub(Point2* out, const Point2* a, const Point2* b);
// Each product truncated toward zero.
Point2* point2_scale(Point2* out, const Point2* a, float s);
Point2* point2_scale_by(Point2* out, float s, const Point2* a);
