#pragma once
// The constants of the atmospheric light-scattering model that the vertex
// shaders evaluate: one block of 25 floats, read by position. The vertex-
// shader set keeps one; the city's light system keeps one per light set and
// blends them through the day. Positions 0 to 23 have fixed defaults;
// position 24 carries the light system's sun angle in degrees.
#include "engine/base/types.h"

struct ScatterParams {
    static constexpr i32 kCount = 25;
    enum : i32 {
        TERRAIN_REFLECTANCE = 0,
        BETA1 = 3,
        BETA2 = 6,
        BETA2_EXTRA = 9,
        SUN_VECTOR = 12,
        SUN_COLOR = 15,
        SUN_INTENSITY = 18,
        BETA1_SCALE = 19,
        BETA2_SCALE = 20,
        INSCATTER_SCALE = 21,
        HG_G = 22,
        SCATTER_SCALE = 23,
        SUN_ANGLE = 24,
    };

    // Positions 0 to 23 to their defaults; the sun angle is left alone.
    void reset();
    void init() { reset(); }

    float values[kCount];
};
static_assert(sizeof(ScatterParams) == 100, "the scattering block is 100 bytes");
