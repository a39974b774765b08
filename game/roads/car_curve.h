#pragma once
// The smooth path of a car through the nodes it has chosen: a window of four
// points (the node behind the car, the two ends of its current link and the
// next node) with a tangent each. The car drives the cubic Hermite segment
// from point 1 to point 2; when it reaches point 2 the window slides on and
// the next chosen node enters at the far end. Kept inside saved cars as one
// 100-byte record.
#include "engine/base/types.h"
#include "platform/d3dx9math.h"

class CarCurve {
public:
    static constexpr i32 kPoints = 4;
    static constexpr i32 kRecordSize = 100;

    CarCurve() { reset(); }

    void reset();
    // Point k (0..3) at a node's position, marked as set; the tangents at k
    // and k - 1 follow it.
    void set_point(i32 k, const D3DVECTOR& p);
    // Tangent k: half the difference of its neighbours (Catmull-Rom), a
    // missing neighbour replaced by point k itself.
    void update_tangent(i32 k);
    // Position and tangent at t on the segment from point 1 to point 2 (t at
    // or below 0 gives point 1, at or above 1 point 2); false, the outputs
    // untouched, unless both points are set.
    bool hermite_segment(float t, D3DVECTOR* position, D3DVECTOR* tangent) const;
    // Points, tangents and flags 1..3 move to 0..2; the last are cleared.
    void shift();

    D3DVECTOR points[kPoints];
    D3DVECTOR tangents[kPoints];
    u8 set[kPoints];
};

// (1 + b) / 2 (p - prev) + (1 - b) / 2 (next - p): b = 0 is Catmull-Rom.
D3DVECTOR spline_tangent(const D3DVECTOR& prev, const D3DVECTOR& p, const D3DVECTOR& next, float bias);
