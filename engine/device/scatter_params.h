#pragma once
// The constants of the daylight scattering model that the vertex shaders'
// scattering variant evaluates: one block lives in the vertex-shader set,
// and the city's light system keeps its own blocks by the time of day.
#include "engine/base/types.h"

struct ScatterParams {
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
};
static_assert(sizeof(ScatterParams) == 24 * sizeof(float));
