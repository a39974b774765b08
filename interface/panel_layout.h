#pragma once
// What the fixed-size pop-up panels share in their set-up: a rectangle
// centred on the display, and their picture buttons made from one row table
// (member, faces, position inside the panel, help picture), so a panel's
// buttons stand in one place and every panel makes them the same way.
#include <cstddef>

#include "engine/device/display_mode.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"

// The panel's rectangle, `width` by `height` real pixels centred on the
// current display.
inline void centre_on_display(Frame2D& panel, i32 width, i32 height) {
    panel.left = i16((current_display_mode.width - width) / 2);
    panel.top = i16((current_display_mode.height - height) / 2);
    panel.right = i16(panel.left + width - 1);
    panel.bottom = i16(panel.top + height - 1);
    panel.width = i16(width);
    panel.height = i16(height);
}

// One picture button of a panel: its faces in the panel's picture set (a
// null face is none), its offset from the panel's top left corner and its
// help picture (null for none).
template <class Panel>
struct PanelButtonRow {
    Button2D Panel::*button;
    const char *normal, *pressed, *over, *disabled;
    i16 dx, dy;
    const char* help;
};

// Makes (again) every button of the table, released on the button's release.
template <class Panel, size_t N>
void create_panel_buttons(Panel& panel, const PanelButtonRow<Panel> (&rows)[N], BmpRes* pictures) {
    for (const PanelButtonRow<Panel>& r : rows) {
        Button2D& b = panel.*r.button;
        b.deinit();
        b.create(i16(panel.left + r.dx), i16(panel.top + r.dy), pictures, r.normal, r.pressed, r.over, r.disabled,
                 {.release_mode = 1});
        if (r.help) b.set_help_bitmap(r.help);
    }
}
