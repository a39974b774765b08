/*
 * Works out from the caller's millisecond times when a tick is due and whether its frame is late.
 * After init, tick judges lateness and end_frame counts it; that count shapes the next wait and
 * the next tick.
 */
#include "engine/app/sys_frame_regulator.h"

namespace {
// A rate of 0 would divide by zero; such a timer has no period and ticks at once.
u32 period_of(i32 fps) { return fps > 0 ? u32(1000 / fps) : 0; }
}  // namespace

void FrameRegulator::init(i32 normal_fps, i32 slow_fps, i32 max_late_frames, u32 now) {
    max_late = max_late_frames;
    fps = normal_fps;
    period = period_of(normal_fps);
    slow_fps_value = slow_fps;
    slow_period = period_of(slow_fps);
    slow = 0;
    last = now;
    lag = 0;
    late_in_row = 0;
    frames_normal = 0;
    frames_on_time = 0;
    late = 0;
    paused = 0;
    pause_start = 0;
    window_start = now;
    window_frames = 0;
    measured_fps = 0;
}

u32 FrameRegulator::ms_to_next_tick(u32 now) const {
    if (late_in_row > 0) return 0;
    // Unsigned subtraction stays right when the clock wraps.
    u32 since = now - last;
    u32 p = period_now();
    return since <= p ? p - since : 0;
}

void FrameRegulator::tick(u32 t) {
    u32 p = period_now();
    u32 since = t - last;
    // After a late frame the whole gap counts, because end_frame takes one period off. With period
    // 16 and max_late 2, a gap of 40 leaves lag 24, late; end_frame cuts it to 8, and a gap of 10
    // makes 18, late again.
    if (late_in_row > 0)
        lag += i32(since);
    else if (since > p)
        lag += i32(since - p);
    else
        lag = 0;
    late = (late_in_row < max_late) && lag > i32(p);
    last = t;
    u32 window = t - window_start;
    if (window >= 1000) {
        measured_fps = float(window_frames) / float(window) * 1000.0f;
        window_start = t;
        window_frames = 0;
    }
}

void FrameRegulator::end_frame() {
    if (!slow) ++frames_normal;
    if (!late) ++frames_on_time;
    if (late) {
        ++late_in_row;
        i32 p = i32(period_now());
        // At most one period carries over, however long the stall.
        lag = lag - p < p ? lag - p : p;
    } else {
        late_in_row = 0;
    }
    ++window_frames;
}

void FrameRegulator::set_fps(i32 rate) {
    fps = rate;
    period = period_of(rate);
}

void FrameRegulator::set_slow_fps(i32 rate) {
    slow_fps_value = rate;
    slow_period = period_of(rate);
}

void FrameRegulator::pause_begin(u32 now) {
    // A repeated begin keeps the first start time.
    if (paused) return;
    paused = 1;
    pause_start = now;
}

void FrameRegulator::pause_end(u32 now) {
    if (!paused) return;
    paused = 0;
    // The paused stretch does not count as lateness.
    last += now - pause_start;
}
