#pragma once
// A fixed-period tick timer with late-frame bookkeeping. With a maximum of 0
// late frames (the main loop's setting) it never reports a frame late and is
// a plain timer of one tick every period.
#include "engine/base/types.h"

class FrameRegulator {
public:
    void init(i32 normal_fps, i32 slow_fps, i32 max_late_frames, u32 now);
    u32 ms_to_next_tick(u32 now) const;
    void tick(u32 time);
    bool is_normal_speed() const { return slow == 0; }
    bool is_on_time() const { return late == 0; }
    void end_frame();

    void set_fps(i32 fps);
    void set_slow_fps(i32 fps);
    void slow_on() { slow = 1; }
    void slow_off() { slow = 0; }
    void pause_begin(u32 now);
    void pause_end(u32 now);

    u32 period_now() const { return slow ? slow_period : period; }

    i32 max_late = 0;
    i32 fps = 0;
    u32 period = 0;
    i32 slow_fps_value = 0;
    u32 slow_period = 0;
    i32 slow = 0;
    u32 last = 0;
    i32 lag = 0;
    i32 late_in_row = 0;
    i32 frames_normal = 0;
    i32 frames_on_time = 0;
    i32 late = 0;
    i32 paused = 0;
    u32 pause_start = 0;
    u32 window_start = 0;
    i32 window_frames = 0;
    float measured_fps = 0;
};

extern FrameRegulator frame_regulator;
