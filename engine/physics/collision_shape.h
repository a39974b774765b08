#pragma once
// The collision shape an actor may carry, in its own model coordinates: the
// physics code's pair tests and the light system's line of sight read it.
#include "engine/base/types.h"

enum : u8 { SHAPE_NONE = 0, SHAPE_SPHERE = 1, SHAPE_BOX = 2, SHAPE_CYLINDER = 3 };

// A sphere is centre and radius (s[0..3]), a box its minimum then maximum
// corner, an upright cylinder centre, radius and whole height (s[0..4]).
struct CollisionShape {
    u8 kind;
    float s[6];
};
