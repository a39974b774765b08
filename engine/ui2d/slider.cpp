/*
 * Keeps a value inside a range, turns it into a thumb position on a track and turns mouse
 * positions back into values. The range setters all end in `clamp_value`, and the geometry methods
 * share `axis`, which gives the track and thumb in screen pixels. `disp` records in `drawn` that
 * the owner's callback drew, and `detect` refuses input until then. A press on the track starts a
 * drag, which later `detect` calls carry on until the button is released.
 */
#include "engine/ui2d/slider.h"

#include "engine/app/input_device.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/ui2d/canvas.h"

namespace {

constexpr i32 kDefaultWheelStep = 120;

i32 clamp_i64(i64 v, i32 lo, i32 hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return i32(v);
}

}  // namespace

// ---------------------------------------------------------------- creation

void Slider2D::common_create(i16 left, i16 top, i16 right, i16 bottom, SliderDrawFn callback, u8 scale_in,
                             u8 enabled_in, u8 visible_in) {
    track[0] = left;
    track[1] = top;
    track[2] = right;
    track[3] = bottom;
    draw_callback = callback;
    scale = scale_in;
    enabled = enabled_in;
    visible = visible_in;
    drag_area[0] = 0;
    drag_area[1] = 0;
    drag_area[2] = i16(scale_in ? Canvas2D::kVirtualWidth - 1 : current_display_mode.width - 1);
    drag_area[3] = i16(scale_in ? Canvas2D::kVirtualHeight - 1 : current_display_mode.height - 1);
    drag_area_scale = scale_in;
    drawn = 0;
    // Creating resets the wheel switch, so the owner has to set it afterwards.
    wheel = 0;
    dragging = 0;
    created = 1;
}

bool Slider2D::create(i16 left, i16 top, i16 right, i16 bottom, i32 page_in, SliderDrawFn callback, u8 scale_in,
                      u8 enabled_in, u8 visible_in) {
    thumb_size = 0;
    // With an offset of 1, `max` is the last item's own number: items 0..9 give a range of 10, and
    // a page of 4 makes 6 the last value.
    page_offset = 1;
    page = page_in;
    common_create(left, top, right, bottom, callback, scale_in, enabled_in, visible_in);
    return true;
}

bool Slider2D::create_custom(i16 left, i16 top, i16 right, i16 bottom, i16 thumb, SliderDrawFn callback, u8 scale_in,
                             u8 enabled_in, u8 visible_in) {
    thumb_size = thumb;
    // Without offset or page the value can reach `max` itself: 0..100 gives a range of 100 and a
    // last value of 100.
    page_offset = 0;
    page = 0;
    common_create(left, top, right, bottom, callback, scale_in, enabled_in, visible_in);
    return true;
}

void Slider2D::deinit() {
    draw_callback = nullptr;
    created = 0;
}

// ---------------------------------------------------------------- range

i64 Slider2D::range() const { return i64(max) + page_offset - min; }

// A list without items has `max` one below `min`: with 0 and -1 the range is -1 + 1 - 0 = 0.
bool Slider2D::is_empty() const { return range() <= 0; }

i32 Slider2D::last_value() const {
    if (is_empty()) return min;
    return clamp_i64(i64(max) + page_offset - page, min, max);
}

void Slider2D::clamp_value() {
    const i64 top_value = i64(max) + page_offset - page;
    // The upper limit goes first so that `min` wins when the page is longer than the range. For
    // items 0..2 and a page of 5 the limit is -2, and the second test brings the value back to 0.
    if (value > top_value) value = i32(top_value);
    if (value < min) value = min;
}

void Slider2D::set_range(i32 min_in, i32 max_in, i32 value_in) {
    set_min(min_in);
    set_max(max_in);
    // Set last, so whatever the two calls above did to the old value against a half-changed range
    // is overwritten.
    set_value(value_in);
}

void Slider2D::set_min(i32 v) {
    min = v;
    clamp_value();
}

void Slider2D::set_max(i32 v) {
    max = v;
    clamp_value();
}

i32 Slider2D::set_value(i32 v) {
    value = v;
    clamp_value();
    return value;
}

// ---------------------------------------------------------------- places

void Slider2D::move(i16 left, i16 top, i16 right, i16 bottom) {
    // These are differences of inclusive edges, one less than the pixel size, so adding them to
    // the new corner restores the size: 10..25 moved to 100 becomes 100..115.
    const i16 w = i16(track[2] - track[0]);
    const i16 h = i16(track[3] - track[1]);
    track[0] = left;
    track[1] = top;
    track[2] = right == -1 ? i16(left + w) : right;
    track[3] = bottom == -1 ? i16(top + h) : bottom;
}

void Slider2D::set_drag_area(i16 left, i16 top, i16 right, i16 bottom) {
    const i16 w = i16(drag_area[2] - drag_area[0]);
    const i16 h = i16(drag_area[3] - drag_area[1]);
    drag_area[0] = left;
    drag_area[1] = top;
    drag_area[2] = right == -1 ? i16(left + w) : right;
    drag_area[3] = bottom == -1 ? i16(top + h) : bottom;
}

// ---------------------------------------------------------------- geometry

void Slider2D::screen_track(i32 out[4]) const {
    ScreenRect r{track[0], track[1], track[2], track[3]};
    if (scale) {
        float sx, sy;
        ScreenRect scaled;
        Canvas2D::scale_rect(r, &sx, &sy, &scaled);
        r = scaled;
    }
    out[0] = r.left;
    out[1] = r.top;
    out[2] = r.right;
    out[3] = r.bottom;
}

Slider2D::Axis Slider2D::axis() const {
    ScreenRect r{track[0], track[1], track[2], track[3]};
    ScreenRect scaled = r;
    float sx = 1.0f, sy = 1.0f;
    if (scale) Canvas2D::scale_rect(r, &sx, &sy, &scaled);
    Axis a;
    a.lo = vertical ? scaled.top : scaled.left;
    a.hi = vertical ? scaled.bottom : scaled.right;
    a.thumb = misc.round(double(thumb_size) * (vertical ? sy : sx));
    return a;
}

i32 Slider2D::thumb_start() const {
    const Axis a = axis();
    const i64 r = range();
    if (r <= 0) return a.lo;
    // On a track 0..99 with no fixed thumb, range 10, page 4 and value 3, the start is 3 * 100 /
    // 10 = 30 and `thumb_end` gives 7 * 100 / 10 - 1 = 69. A fixed thumb shortens the way the
    // start can travel.
    return clamp_i64(a.lo + (i64(value) - min) * (a.hi - a.lo - a.thumb + 1) / r, a.lo, a.hi);
}

i32 Slider2D::thumb_end() const {
    const Axis a = axis();
    const i64 r = range();
    if (r <= 0) return a.hi;
    return clamp_i64(a.lo + a.thumb + (i64(value) + page - min) * (a.hi - a.lo - a.thumb + 1) / r - 1, a.lo, a.hi);
}

i32 Slider2D::value_at(i32 p) const {
    const Axis a = axis();
    // A thumb as long as its track or longer leaves no room to move: every
    // position then counts as if the track were one pixel longer than it.
    i64 d = i64(a.hi) - a.lo - a.thumb + 1;
    if (d < 1) d = 1;
    const i64 along = (i64(p) - a.lo) * range();
    // Rounds along / d to the nearest whole value by doubling first. With d = 100 and a range of
    // 10, p = 34 gives 780 / 100 / 2 = 3 and p = 35 gives 800 / 100 / 2 = 4.
    const i64 v = ((d + 2 * along) / d) / 2;
    return clamp_i64(i64(min) + v, min, last_value());
}

// ---------------------------------------------------------------- drawing and input

bool Slider2D::disp(i32 pass) {
    if (!visible) {
        drawn = 0;
        return false;
    }
    // A callback that draws nothing in this pass leaves `drawn` as it was, so a later pass does
    // not undo an earlier one.
    if (draw_callback && draw_callback(this, pass)) {
        drawn = 1;
        return true;
    }
    return false;
}

bool Slider2D::set_value_and_disp(i32 v, i32 pass) {
    set_value(v);
    return disp(pass);
}

i32 Slider2D::detect() {
    if (!created || !visible || !enabled || !drawn) return 0;

    if (dragging) {
        // The tick of the release still takes one last step below, so the value follows the mouse
        // to where it was let go.
        if (!input_device.left_held) dragging = 0;
        const i32 mouse = vertical ? input_device.y : input_device.x;
        const i32 start = mouse + (drag_thumb - drag_mouse);
        previous_value = value;
        value = value_at(start);
        return value == previous_value ? 2 : 1;
    }

    i32 t[4];
    screen_track(t);
    if (input_device.single_press_in_area(t[0], t[1], t[2], t[3], 0)) {
        const i32 p = vertical ? input_device.left_button.press_y : input_device.left_button.press_x;
        const i32 s = thumb_start(), e = thumb_end();
        // A press beside the thumb centres it there. With the thumb at 30..69 a press at 85 asks
        // for a start of 85 - 19 = 66, which rounds to 7 and is held to the last value, 6.
        if (p < s || p > e) value = value_at(p - (e - s) / 2);
        dragging = 1;
        drag_mouse = i16(p);
        // Read again after the jump: rounding and clamping may have put the thumb elsewhere than
        // asked, and the drag is measured from its real place.
        drag_thumb = i16(thumb_start());
        previous_value = value;
        return 1;
    }

    const i32 dz = input_device.dz;
    const bool against_last = (dz > 0 && input_device.prev_dz < 0) || (dz < 0 && input_device.prev_dz > 0);
    if (wheel && dz != 0 && !against_last) {
        ScreenRect area{drag_area[0], drag_area[1], drag_area[2], drag_area[3]};
        if (drag_area_scale) {
            float sx, sy;
            ScreenRect scaled;
            Canvas2D::scale_rect(area, &sx, &sy, &scaled);
            area = scaled;
        }
        if (input_device.is_mouse_in_area(area.left, area.top, area.right, area.bottom)) {
            // The device reports no granularity before it is initialised.
            const i32 step = input_device.wheel_delta() > 0 ? input_device.wheel_delta() : kDefaultWheelStep;
            // Whole notches count: with a step of 120, 240 moves a vertical slider from 5 to 3,
            // while 60 moves nothing and is still reported as taken.
            const i32 notches = dz / step;
            set_value(vertical ? value - notches : value + notches);
            return 1;
        }
    }
    return 0;
}
