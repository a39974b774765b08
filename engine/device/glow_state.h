#pragma once
// What every view's object glow shares (engine/fx/object_glow.h): how often
// the blur is recomputed, the rebuild switch a display-mode change sets,
// and the blur taps the glow blur shaders take from the pixel-shader pool.
#include "engine/base/types.h"
#include "engine/device/pixel_shader_pool.h"

// The state all views' glows share.
struct ObjectGlowState {
    // The blur is recomputed on frames where the counter reaches the
    // interval; other frames reuse the last one.
    i16 interval = 2;
    i16 counter = 2;
    // Set after a display-mode change: the next render remakes the glow.
    u8 rebuild = 0;
    GlowBlurWeights weights;
    float mean = 0.0f;
    float deviation = 0.8f;
    float scale = 0.45f;
};

extern ObjectGlowState object_glow_state;

constexpr float kObjectGlowStrength = 0.8f;

void object_glow_set_interval(i16 n);
void object_glow_request_rebuild(bool flag);
