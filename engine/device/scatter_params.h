#pragma once
// The constants of the daylight scattering model that the vertex shaders'
// scattering variant evaluates: one block lives in the vertex-shader set,
// and the city's light system keeps its own blocks by the time of day.
#include "engine/base/types.h"

struct ScatterParams {
    // Positions of the values in the block, for callers that blend or copy
    // them by position.
    static constexpr i32 kCount = 24;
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
    };

    float terrain_reflectance[3];
    float beta1[3];
    float beta2[3];
    float beta2_extra[3];
    float sun_vector[3];
    float sun_color[4];  // red, green, blue, intensity
    float beta1_scale;
    float beta2_scale;
    float inscatter_scale;
    float hg_g;
    float scatter_scale;  // set per material by the mesh paths

    // Both store the defaults.
    void init();
    void reset() { init(); }
    // The block as its 24 floats, in order.
    float* values() { return terrain_reflectance; }
    const float* values() const { return terrain_reflectance; }
};
static_assert(sizeof(ScatterParams) == 24 * sizeof(float));
