/*
 * Builds the table of screen layouts from constants and copies entries of it into the record in
 * use. Each preset states only its size and its catalogue strip, and a constexpr helper derives
 * the remaining rectangles. Selection goes through one bounds-checked lookup, so a bad index
 * leaves the destination as it was.
 */
#include "engine/device/display_mode.h"

namespace {

// One preset from the values that differ between presets; the rest follows
// from the screen size.
constexpr DisplayMode preset(i32 index, i32 w, i32 h, i32 il, i32 it, i32 iw, i32 ih, i32 rows, i32 columns) {
    // The values fill DisplayMode by position, so they must follow its field order. Right and
    // bottom edges are inclusive: preset 0 has a strip with left 8 and width 631, so its right
    // edge is 8 + 631 - 1 = 638.
    return DisplayMode{index,
                       w,
                       h,
                       16,
                       0,
                       0,
                       w - 1,
                       h - 1,
                       0,
                       100,
                       0,
                       0,
                       w - 1,
                       h - 1,
                       w,
                       h,
                       {w - 210, h - 106, w - 11, h - 7, 200, 100},
                       il,
                       it,
                       il + iw - 1,
                       it + ih - 1,
                       iw,
                       ih,
                       rows,
                       columns,
                       0,
                       0,
                       w - 1,
                       h - 1,
                       w,
                       h};
}

}  // namespace

// The 1920 x 1080 preset keeps the catalogue strip of the 1280 presets.
const DisplayMode display_mode_presets[kDisplayModePresets] = {
    preset(0, 640, 480, 8, 256, 631, 183, 2, 4),     preset(1, 800, 600, 24, 376, 759, 183, 2, 6),
    preset(2, 1024, 768, 8, 544, 1015, 183, 2, 10),  preset(3, 1280, 960, 8, 736, 1271, 183, 2, 14),
    preset(4, 1280, 1024, 8, 800, 1271, 183, 2, 14), preset(5, 1366, 768, 8, 544, 1357, 183, 2, 10),
    preset(6, 1200, 900, 8, 676, 1191, 183, 2, 19),  preset(7, 1600, 900, 8, 676, 1591, 183, 2, 19),
    preset(8, 1920, 1080, 8, 856, 1271, 183, 2, 19),
};

const DisplayMode* get_display_mode(i32 n) {
    if (n < 0 || n >= kDisplayModePresets) return nullptr;
    return &display_mode_presets[n];
}

void DisplayMode::load_preset(DisplayMode* dest, i32 n) {
    const DisplayMode* source = get_display_mode(n);
    if (source && dest) *dest = *source;
}

// Only the record changes here; current_display_preset keeps its value.
void select_display_mode(i32 n) { DisplayMode::load_preset(&current_display_mode, n); }
