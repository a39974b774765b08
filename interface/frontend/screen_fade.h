#pragma once
// The screen fade: a black rectangle over the whole 3D picture whose opacity
// rises (fade out) or falls (fade in) over whole seconds of game time. The
// application's draw step updates and draws it on every frame without a
// movie; the movie hand-over and the event scripts start fades.
#include "engine/base/types.h"

class ScreenFade {
public:
    enum State : u8 { NONE = 0, FADING_IN = 1, FADING_OUT = 2 };

    void start_fade_in(u32 now);
    void start_fade_out(u32 now);
    void set_fade_in_seconds(u32 seconds) { fade_in_seconds = seconds; }
    void set_fade_out_seconds(u32 seconds) { fade_out_seconds = seconds; }
    bool is_fading_in() const { return state == FADING_IN; }
    bool is_fading_out() const { return state == FADING_OUT; }
    bool is_fading() const { return state != NONE; }
    // `now` is the game-time millisecond count: a paused game holds a fade.
    void update(u32 now);
    void draw();

    // State, in the order the system keeps it.
    u8 state = NONE;
    i32 alpha = 0;
    u32 start = 0;
    u32 fade_in_seconds = 3;
    u32 fade_out_seconds = 1;
};

extern ScreenFade screen_fade;
