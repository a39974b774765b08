// Drawing a value inside a script range.
#include "engine/fx/particle_ranges.h"

#include "engine/base/misc.h"

float FloatRange::pick() const { return misc.random_float(min, max); }

D3DVECTOR VectorRange::pick() const {
    // Each component takes its own draw, so results fill the box between the two corners, not just
    // its diagonal.
    const float x = misc.random_float(min.x, max.x);
    const float y = misc.random_float(min.y, max.y);
    const float z = misc.random_float(min.z, max.z);
    return {x, y, z};
}
