#pragma once
// The rules the city view's actors follow from frame to frame, apart from
// the owners they serve: which of many moving actors are brought up to date
// in a frame, when windows light up and go dark by the time of day, and
// which decor models cast the second kind of shadow.
#include "engine/base/types.h"

// Cars and walkers beyond the first twenty are spread over frames: with n
// of a kind, the k-th (from 1) is updated when (k + frame) mod (n / 20) is 0,
// or every frame when its actor asks for it.
bool moving_actor_due(i32 k, i32 n, u32 frame, bool every_frame);

enum class WindowChange { keep, lights_off, lights_on };

// What one lit part with a switching delay (minutes, -1 none) does at the
// hour of the day (a float, minutes / 60).
WindowChange night_window_change(float hour, i16 delay);

// Decor models whose upper-cased name (first 64 characters) holds "TREE"
// cast no shadow of the second kind.
constexpr u8 kActorShadowLevel = 10;
u8 decor_second_shadow_level(const char* model_name);
