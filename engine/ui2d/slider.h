#pragma once
// Sliders: the scroll bars of lists (the value is the first visible item,
// the page the number of visible items, the thumb as long as the page's
// share of the track) and the value sliders of the option panels (a thumb
// of fixed size). A slider holds the range, the value and the dragging
// state and does the geometry; it draws nothing itself: the owner's draw
// callback draws the track and the thumb between `thumb_start` and
// `thumb_end`.
//
// The horizontal and vertical sliders are the same code working along x or
// along y; the wheel moves a vertical slider's value the other way.
#include "engine/base/types.h"
#include "engine/ui2d/frame.h"

class Slider2D;

// Draws the slider in the pass; true when it drew.
using SliderDrawFn = bool (*)(Slider2D* slider, i32 pass);

class Slider2D : public Widget2D {
public:
    // Scroll bar: the thumb follows the page.
    bool create(i16 left, i16 top, i16 right, i16 bottom, i32 page, SliderDrawFn callback, u8 scale, u8 enabled,
                u8 visible);
    // Value slider: a thumb of `thumb` virtual pixels and no page.
    bool create_custom(i16 left, i16 top, i16 right, i16 bottom, i16 thumb, SliderDrawFn callback, u8 scale, u8 enabled,
                       u8 visible);
    void deinit();

    // Each change of min, max or value brings the value back into min..last.
    void set_range(i32 min, i32 max, i32 value);
    void set_min(i32 min);
    void set_max(i32 max);
    i32 set_value(i32 value);
    bool set_value_and_disp(i32 value, i32 pass);
    bool is_empty() const;
    // The largest value: the one that shows the last page.
    i32 last_value() const;

    // right / bottom -1 keep the width / height.
    void move(i16 left, i16 top, i16 right, i16 bottom);
    void set_drag_area(i16 left, i16 top, i16 right, i16 bottom);

    // Screen coordinates along the slider's axis.
    i32 thumb_start() const;
    i32 thumb_end() const;
    // The value whose thumb starts at p.
    i32 value_at(i32 p) const;

    bool disp(i32 pass);
    // 1: the slider took the input (a press on it, a drag step that changed
    // the value, a wheel step); 2: a drag step that left the value as it
    // was; 0: nothing.
    i32 detect();

    // State, in the order the system keeps it (after the widget header).
    u8 created = 0;
    i16 track[4] = {-1, -1, -1, -1};  // left, top, right, bottom
    i16 thumb_size = 0;               // virtual pixels; 0 for scroll bars
    u8 drawn = 0;
    u8 wheel = 0;  // the wheel works over the drag area; set by the owner
    u8 drag_area_scale = 0;
    i16 drag_area[4] = {1, 1, 0, 0};
    u8 page_offset = 255;  // 1 for scroll bars, 0 for value sliders
    i32 min = 0, max = 0;
    i32 page = 0;
    i32 value = 0;
    u8 dragging = 0;
    i16 drag_mouse = 0, drag_thumb = 0;
    i32 previous_value = 0;
    SliderDrawFn draw_callback = nullptr;

protected:
    explicit Slider2D(bool vertical_axis) : vertical(vertical_axis) {}

private:
    bool vertical;

    struct Axis {
        i32 lo, hi;  // the scaled track's ends along the axis
        i32 thumb;   // the scaled thumb length
    };
    Axis axis() const;
    void screen_track(i32 out[4]) const;
    // The range R: max + page offset - min.
    i64 range() const;
    void clamp_value();
    void common_create(i16 left, i16 top, i16 right, i16 bottom, SliderDrawFn callback, u8 scale_in, u8 enabled_in,
                       u8 visible_in);
};

class HSlider2D : public Slider2D {
public:
    HSlider2D() : Slider2D(false) {}
};

class VSlider2D : public Slider2D {
public:
    VSlider2D() : Slider2D(true) {}
};
