#pragma once
// One segment of a lane or walkway across a road piece, in the piece's own
// frame: a straight line or a circular arc. A segment answers where a point
// s units along it lies and which way it travels there. Angles are degrees;
// a bearing b points along (sin b, -cos b), so 0 is -y and 90 is +x.
//
// Segments live in the road-path tables, one list per kind of road piece;
// the list that holds a segment owns it. Callers tell the two kinds apart
// only through as_straight and as_arc.
#include "engine/base/types.h"

class RoadPathStraight;
class RoadPathArc;

constexpr float ROAD_PATH_DEGREE = 0.017453292f;  // radians per degree
constexpr float ROAD_PATH_PI = 3.1415927f;

// An angle brought into [0, 360).
float road_path_wrap_degrees(float degrees);

class RoadPath {
public:
    virtual float x_at(float s) const = 0;
    virtual float y_at(float s) const = 0;
    virtual float heading_at(float s) const = 0;
    virtual RoadPathStraight* as_straight() { return nullptr; }
    virtual RoadPathArc* as_arc() { return nullptr; }
    virtual ~RoadPath() = default;

    u8 list_position = 0;  // 1-based place in its list, set when the list is made
    float length = 0;
    u8 junction = 0;  // inside a junction or on a crossing; the segment itself ignores it

protected:
    explicit RoadPath(u8 junction) : junction(junction) {}
    // The fraction of the segment travelled at distance s. A segment of no
    // length stays at its start rather than dividing by zero.
    float fraction_at(float s) const;
};

class RoadPathStraight final : public RoadPath {
public:
    RoadPathStraight(float x0, float y0, float x1, float y1, u8 junction);

    float x_at(float s) const override { return x0 + fraction_at(s) * dx; }
    float y_at(float s) const override { return y0 + fraction_at(s) * dy; }
    float heading_at(float) const override { return heading; }
    RoadPathStraight* as_straight() override { return this; }

    float x0, y0;
    float dx, dy;  // end point minus start point
    float heading;
};

class RoadPathArc final : public RoadPath {
public:
    RoadPathArc(float cx, float cy, float radius, float start_angle, float end_angle, u8 junction);

    float x_at(float s) const override;
    float y_at(float s) const override;
    float heading_at(float s) const override;
    RoadPathArc* as_arc() override { return this; }

    float cx, cy;
    float radius;
    float start_angle;  // bearing from the centre to the first point
    float sweep;        // signed; positive turns the bearing up

private:
    float bearing_at(float s) const { return fraction_at(s) * sweep + start_angle; }
};
