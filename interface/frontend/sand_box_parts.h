#pragma once
// What the sandbox set-up's files share and nobody else needs: the form's
// measures, its fixed rows of cuisines, themes and colours, and the small
// drawing and clicking helpers every page uses. The form itself is split by
// concern (frame and lists, page 1, page 2, the 3D preview, the game start);
// this header keeps those files from growing copies of one another.
#include <cmath>
#include <iterator>

#include "engine/app/input_device.h"
#include "engine/base/types.h"
#include "engine/device/display_mode.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/slider.h"
#include "interface/frontend/sand_box_panel.h"

namespace sand_box_ui {

inline constexpr i32 kTextureKind = 1;
inline constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kLilac = 0xFFCCCCFFu;
inline constexpr DrawModes kTint = {2, 0, 0};
inline constexpr i32 kBarTop = 30, kBarBottom = 30;
inline constexpr i32 kPreviewLeft = 250, kPreviewTop = 61, kPreviewBottomGap = 31;

struct CuisineRow {
    const char* faces[3];  // up, under the cursor, down
    i16 y;
    i16 label;  // text of section SANDBOXP
};
inline constexpr CuisineRow kCuisineRows[SandBoxPanel::kCuisines] = {
    {{"am_u", "am_h", "am_d"}, 242, 21}, {{"fr_u", "fr_h", "fr_d"}, 176, 20}, {{"it_u", "it_h", "it_d"}, 209, 22},
    {{"ge_u", "ge_h", "ge_d"}, 275, 23}, {{"cf_u", "cf_h", "cf_d"}, 308, 24}, {{"ds_u", "ds_h", "ds_d"}, 341, 25},
};

struct ColourRow {
    const char* up;
    const char* down;
    i16 x;
    u8 player[4];
};
inline constexpr ColourRow kColourRows[SandBoxPanel::kColours] = {
    {"blue_u", "blue_h", 8, {0, 0, 255, 255}},         {"brown_u", "brown_h", 48, {128, 64, 0, 255}},
    {"red_u", "red_h", 88, {255, 0, 0, 255}},          {"green_u", "green_h", 128, {0, 255, 0, 255}},
    {"yellow_u", "yellow_h", 168, {255, 255, 0, 255}},
};
inline constexpr i16 kColourButtonY = 196;

inline void put(i32 x, i32 y, const char* name, BmpRes* set, i32 right = -1, i32 bottom = -1) {
    canvas.put_bitmap(i16(x), i16(y), name, set, {.right = i16(right), .bottom = i16(bottom)});
}

const char* sandbox_text(i32 n);

inline i32 screen_w() { return current_display_mode.width; }
inline i32 screen_h() { return current_display_mode.height; }

inline bool mouse_over(const Button2D& b) {
    return b.drawn && input_device.is_mouse_in_area(b.draw_rect[0], b.draw_rect[1], b.draw_rect[2], b.draw_rect[3]);
}

// A page button's action: one of the panel's own.
template <bool (SandBoxPanel::*kAct)()>
bool page_act(SandBoxPanel& panel) {
    return (panel.*kAct)();
}

// The page tables' walks: make a page's buttons, read them in the table's
// order (a repeating button acts when released over it and, while held over
// it, every 100 ms once held for 500 ms), and put their labels.
template <size_t N>
void create_page_buttons(SandBoxPanel& panel, const PanelButtonRow<SandBoxPanel> (&rows)[N]) {
    for (size_t i = 0; i < N; ++i)
        create_row_button(panel, rows, i, panel.pictures, {0, rows[i].y < 0 ? screen_h() : 0});
}

template <size_t N>
bool detect_page_buttons(SandBoxPanel& panel, const PanelButtonRow<SandBoxPanel> (&rows)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (click_row(panel, rows, i, {.repeat = rows[i].options.release_mode})) return true;
    return false;
}

void label_page_buttons(const SandBoxPanel& panel, const PanelButtonRow<SandBoxPanel>* rows,
                        const SandBoxPanel::PageLabel* labels, size_t count);
template <size_t N>
void label_page_buttons(const SandBoxPanel& panel, const PanelButtonRow<SandBoxPanel> (&rows)[N],
                        const SandBoxPanel::PageLabel (&labels)[N]) {
    label_page_buttons(panel, rows, labels, N);
}

// g = cos(t / 70) x 3 (or the sine over 80) rounded with halves away from 0.
inline i32 bob(double value) { return i32(std::lround(value * 3.0)); }

// The rows' own drawings, on page 2.
bool draw_city_box(Button2D* b, i32 pass);
bool draw_theme_button(Button2D* b, i32 pass);
bool draw_name_row(Button2D* b, i32 pass);
bool draw_scroll_bar(Slider2D* s, i32 pass);

}  // namespace sand_box_ui
