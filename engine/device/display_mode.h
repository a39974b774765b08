#pragma once
// The screen sizes the interface runs at: nine fixed presets, the record of
// the one in use, and the selection between them. The interface is laid out
// on a 640 x 480 virtual screen; the current record's size is the real one.
#include "engine/base/types.h"

// Every field is a 32-bit signed value; the input devices read the leading
// ten (size and the cursor and wheel bounds), so their order is fixed.
struct DisplayMode {
    i32 mode;  // preset index 0..8; 0 also means the interface is not scaled
    i32 width;
    i32 height;
    i32 depth;
    // Mouse area.
    i32 x_min;
    i32 y_min;
    i32 x_max;
    i32 y_max;
    // Wheel range.
    i32 z_min;
    i32 z_max;
    // The 3D view's rectangle.
    i32 view_left;
    i32 view_top;
    i32 view_right;
    i32 view_bottom;
    i32 view_width;
    i32 view_height;
    i32 unread_rect[6];
    // The furnishing catalogue strip at the bottom of the screen.
    i32 interior_left;
    i32 interior_top;
    i32 interior_right;
    i32 interior_bottom;
    i32 interior_width;
    i32 interior_height;
    i32 interior_rows;
    i32 interior_columns;
    // The whole screen.
    i32 full_left;
    i32 full_top;
    i32 full_right;
    i32 full_bottom;
    i32 full_width;
    i32 full_height;

    // Copies preset n into `dest`; an index outside 0..8 changes nothing.
    static void load_preset(DisplayMode* dest, i32 n);
};
static_assert(sizeof(DisplayMode) == 36 * 4, "the display-mode record is 36 values of 32 bits");

constexpr i32 kDisplayModePresets = 9;

extern const DisplayMode display_mode_presets[kDisplayModePresets];
extern DisplayMode current_display_mode;
// The preset the engine start selects; 2 (1024 x 768) until changed.
extern i32 current_display_preset;

// Preset n, or null outside 0..8.
const DisplayMode* get_display_mode(i32 n);
// Copies preset n into `current_display_mode`; nothing outside 0..8.
void select_display_mode(i32 n);
