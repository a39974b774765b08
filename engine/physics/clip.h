#pragma once
// Region codes and clipping against an axis-aligned rectangle or box: the
// lowest layer of the box collision queries (Cohen-Sutherland for segments,
// Sutherland-Hodgman for polygons). Bounds are passed per axis as (min, max)
// pairs; a point on a bound is inside. An empty rectangle or box (min above
// max) and non-finite input meet nothing.
#include "engine/base/types.h"
#include "engine/math/vector.h"

// 8 x < xmin, 4 x > xmax, 2 y < ymin, 1 y > ymax; 0 inside.
enum : i32 { OUT2_ABOVE = 1, OUT2_BELOW = 2, OUT2_RIGHT = 4, OUT2_LEFT = 8 };
// 16 x < xmin, 32 x > xmax, 4 y < ymin, 8 y > ymax, 2 z < zmin, 1 z > zmax.
enum : i32 { OUT3_ZMAX = 1, OUT3_ZMIN = 2, OUT3_YMIN = 4, OUT3_YMAX = 8, OUT3_XMIN = 16, OUT3_XMAX = 32 };

struct Point2f {
    float x, y;
};

i32 outcode_2d(float x, float y, float xmin, float xmax, float ymin, float ymax);
i32 outcode_3d(float x, float y, float z, float xmin, float xmax, float ymin, float ymax, float zmin, float zmax);

// True when part of the segment lies in the rectangle; the clipped end points
// are written back (on false they hold whatever clipping reached).
bool clip_segment_2d(float& x0, float& y0, float& x1, float& y1, float xmin, float xmax, float ymin, float ymax);
// True when the polygon (count points, closed) overlaps the rectangle.
bool polygon_meets_rect(const Point2f* points, i32 count, float xmin, float xmax, float ymin, float ymax);
// True when part of the segment from a to b lies in the box.
bool segment_meets_box(const D3DVECTOR& a, const D3DVECTOR& b, const Box3& box);
