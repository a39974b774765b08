/*
 * Gives a scattering block its default constants by assigning a whole aggregate, so the values
 * must stay in the order of the struct's members.
 */
#include "engine/device/scatter_params.h"

void ScatterParams::init() {
    *this = ScatterParams{{0.0138f, 0.0113f, 0.008f},
                          {6.95e-6f, 1.18e-5f, 2.44e-5f},
                          {2e-5f, 3e-5f, 4e-5f},
                          {3.7e-5f, 4.4e-5f, 6.5e-5f},
                          {0.0f, 0.0628f, -0.998f},
                          {0.8764f, 0.8328f, 0.7375f, 100.0f},
                          0.2f,
                          0.01f,
                          0.3f,
                          0.8f,
                          1.0f};
}
