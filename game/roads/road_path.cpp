#include "game/roads/road_path.h"

#include <cmath>

float road_path_wrap_degrees(float degrees) {
    // fmod rather than repeated steps of 360, so that no value can keep the
    // loop going; a tiny negative angle must not round up to 360 either.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    if (wrapped >= 360.0f) wrapped -= 360.0f;
    return wrapped;
}

float RoadPath::fraction_at(float s) const {
    if (!(length > 0)) return 0;
    if (s < 0) s = 0;
    if (s > length) s = length;
    return s / length;
}

RoadPathStraight::RoadPathStraight(float x0, float y0, float x1, float y1, u8 junction)
    : RoadPath(junction), x0(x0), y0(y0), dx(x1 - x0), dy(y1 - y0) {
    length = std::sqrt(dx * dx + dy * dy);
    heading = road_path_wrap_degrees(std::atan2(dx, y0 - y1) / ROAD_PATH_DEGREE);
}

RoadPathArc::RoadPathArc(float cx, float cy, float radius, float start_angle, float end_angle, u8 junction)
    : RoadPath(junction), cx(cx), cy(cy), radius(radius), start_angle(start_angle), sweep(end_angle - start_angle) {
    length = std::fabs(sweep) / 360.0f * 2.0f * ROAD_PATH_PI * radius;
}

float RoadPathArc::x_at(float s) const { return cx + radius * std::sin(bearing_at(s) * ROAD_PATH_DEGREE); }

float RoadPathArc::y_at(float s) const { return cy - radius * std::cos(bearing_at(s) * ROAD_PATH_DEGREE); }

// Travel runs at right angles to the bearing, ahead of it when the bearing
// grows and behind it when it shrinks.
float RoadPathArc::heading_at(float s) const {
    return road_path_wrap_degrees(bearing_at(s) + (sweep > 0 ? 90.0f : -90.0f));
}
