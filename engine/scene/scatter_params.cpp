// The default scattering constants: a clear day with the sun near the zenith.
#include "engine/scene/scatter_params.h"

namespace {

constexpr float kDefaults[ScatterParams::SUN_ANGLE] = {
    0.0138f,  0.0113f,  0.008f,               // terrain reflectance
    6.95e-6f, 1.18e-5f, 2.44e-5f,             // beta 1 (Rayleigh)
    2e-5f,    3e-5f,    4e-5f,                // beta 2 (Mie)
    3.7e-5f,  4.4e-5f,  6.5e-5f,              // beta 2 extra
    0.0f,     0.0628f,  -0.998f,              // sun vector
    0.8764f,  0.8328f,  0.7375f,              // sun colour
    100.0f,                                   // sun intensity
    0.2f,     0.01f,    0.3f,     0.8f, 1.0f  // beta 1 and 2 scales, in-scatter scale, phase g, scatter scale
};

}  // namespace

void ScatterParams::reset() {
    for (i32 i = 0; i < SUN_ANGLE; ++i) values[i] = kDefaults[i];
}
