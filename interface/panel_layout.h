#pragma once
// What every panel of the interface shares in its set-up and its input: a
// rectangle centred on the display, its buttons declared in one row table
// (the button, its faces, its place inside the panel, its help and disabled
// help, and what a click does) and one reading of a click. A newcomer reads
// one table per panel and finds a button's look and behaviour in its row.
#include <cstddef>
#include <type_traits>

#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"

// The top left corner of a `width` by `height` box centred on the current
// display.
struct PanelOrigin {
    i32 x, y;
};

inline PanelOrigin centred_origin(i32 width, i32 height) {
    return {(current_display_mode.width - width) / 2, (current_display_mode.height - height) / 2};
}

// The panel's rectangle, `width` by `height` real pixels centred on the
// current display.
inline void centre_on_display(Frame2D& panel, i32 width, i32 height) {
    const PanelOrigin o = centred_origin(width, height);
    panel.left = i16(o.x);
    panel.top = i16(o.y);
    panel.right = i16(panel.left + width - 1);
    panel.bottom = i16(panel.top + height - 1);
    panel.width = i16(width);
    panel.height = i16(height);
}

// A panel of a fixed size, `W` by `H` real pixels centred on the display,
// drawn from one picture set. It takes its pictures' texture when first
// drawn and gives it back once it has been hidden for `kReleaseAfterMs`, so
// that a panel opened again soon after finds its pictures still there.
template <i32 W, i32 H>
class CentredPanel : public Frame2D {
public:
    static constexpr i32 kWidth = W, kHeight = H;
    static constexpr u32 kReleaseAfterMs = 10000;
    static constexpr i32 kTextureKind = 1;

    // The top left corner on the current display.
    static PanelOrigin origin() { return centred_origin(W, H); }
    bool is_shown() const { return visible != 0; }

    BmpRes* pictures = nullptr;
    TextureBase* panel_texture = nullptr;
    u32 hide_time = 0;  // when the panel last hid; 0 once its texture is given back

protected:
    // The panel's rectangle on the current display (its `init`).
    void place_centred() { centre_on_display(*this, W, H); }
    // The texture named `name`, loaded unless the panel holds it already.
    void hold_texture(const char* name) {
        if (!panel_texture) panel_texture = texture_manager.load(name, kTextureKind, false, false);
    }
    void release_texture() {
        if (panel_texture) texture_manager.release(panel_texture);
        panel_texture = nullptr;
    }
    // The panel hides: its texture's time starts.
    void mark_hidden() { hide_time = misc.get_time_ms(); }
    // The tick's upkeep: a panel hidden for longer than `kReleaseAfterMs`
    // gives its texture back.
    void release_idle_texture() {
        if (visible || hide_time == 0 || misc.get_time_ms() - hide_time <= kReleaseAfterMs) return;
        release_texture();
        hide_time = 0;
    }
};

// How a click on a button is read: a right click too, the button kept down
// after the click (a latch), and `repeat` ticks while it is held (a held
// button reports again every repeat interval).
struct ClickRead {
    u8 right_allowed = 0;
    u8 keep_down = 0;
    i32 repeat = 0;
};

// How the button was clicked, for a panel whose action depends on it: 1 the
// left button, 2 the right, 3 a key, 4 the controller; negated while a held
// button repeats; 0 not clicked.
inline i32 panel_click(Button2D& b, const ClickRead& read = {}) {
    return b.detect(0, 0, 255, read.right_allowed, read.keep_down, read.repeat);
}

// True when the button was clicked (or, with `repeat`, is held and repeats).
// A hidden or disabled button is never clicked.
inline bool panel_clicked(Button2D& b, const ClickRead& read = {}) { return panel_click(b, read) != 0; }

// One button of a panel.
// - `button`: the panel's member; null for a panel whose buttons stand in a
//   `buttons` array in the table's order (row i is `buttons[i]`).
// - `faces`: normal, pressed, mouse over and disabled pictures in the panel's
//   picture set; a null face is none.
// - `x`, `y`: the offset from the panel's top left corner (the origin the
//   panel passes to `create_panel_buttons`).
// - `help`, `disabled_help`: help picture keys shown over the button while it
//   is enabled and while it is greyed; null for none.
// - `act`: what a click does, true when the click is used up; null when the
//   panel reads that button itself (a list, a slider's arrow).
// - `options`: how the button is made (release mode, latch, shown, enabled).
template <class Panel>
struct PanelButtonRow {
    Button2D Panel::*button;
    const char* faces[4];
    i16 x, y;
    const char* help;
    const char* disabled_help;
    bool (*act)(Panel&);
    ButtonOptions options = {};
};

// The button of row `i`.
template <class Panel, size_t N>
Button2D& row_button(Panel& panel, const PanelButtonRow<Panel> (&rows)[N], size_t i) {
    if (rows[i].button) return panel.*rows[i].button;
    if constexpr (requires { panel.buttons[0]; })
        return panel.buttons[i];
    else
        return panel.*rows[i].button;  // every row of a panel without a `buttons` array names its member
}

// Makes (again) `b` with the faces, help and options of row `r`, at
// `origin` plus the row's offset: for the buttons a panel makes in a loop at
// computed places (list rows, tabs spaced by a step), one row for them all.
template <class Panel>
void create_button_from_row(Button2D& b, const PanelButtonRow<Panel>& r, BmpRes* pictures, PanelOrigin origin) {
    b.deinit();
    b.create(i16(origin.x + r.x), i16(origin.y + r.y), pictures, r.faces[0], r.faces[1], r.faces[2], r.faces[3],
             r.options);
    if (r.help) b.set_help_bitmap(r.help);
    if (r.disabled_help) b.set_disabled_help_bitmap(r.disabled_help);
}

// Makes (again) the button of row `i` at `origin` plus the row's offset, with
// its help and disabled help.
template <class Panel, size_t N>
void create_row_button(Panel& panel, const PanelButtonRow<Panel> (&rows)[N], size_t i, BmpRes* pictures,
                       PanelOrigin origin) {
    create_button_from_row(row_button(panel, rows, i), rows[i], pictures, origin);
}

// Makes (again) every button of the table at `origin` plus its row's offset.
template <class Panel, size_t N>
void create_panel_buttons(Panel& panel, const PanelButtonRow<Panel> (&rows)[N], BmpRes* pictures, PanelOrigin origin) {
    for (size_t i = 0; i < N; ++i) create_row_button(panel, rows, i, pictures, origin);
}

// The same, for a panel that is a frame: offsets from its top left corner.
template <class Panel, size_t N>
requires std::is_base_of_v<Frame2D, Panel>
void create_panel_buttons(Panel& panel, const PanelButtonRow<Panel> (&rows)[N], BmpRes* pictures) {
    create_panel_buttons(panel, rows, pictures, PanelOrigin{panel.left, panel.top});
}

// The action of a close (or cancel) button whose panel has a `close`: the
// panel closes and the click is used. A panel whose close does more names
// its own action.
template <class Panel>
bool close_panel(Panel& p) {
    p.close();
    return true;
}

// Reads row `i`: true when its button was clicked and its action used the
// click.
template <class Panel, size_t N>
bool click_row(Panel& panel, const PanelButtonRow<Panel> (&rows)[N], size_t i, const ClickRead& read = {}) {
    return rows[i].act && panel_clicked(row_button(panel, rows, i), read) && rows[i].act(panel);
}

// Reads the rows that carry an action, in the table's order, up to the first
// whose action uses the click; true when one did.
template <class Panel, size_t N>
bool dispatch_panel_click(Panel& panel, const PanelButtonRow<Panel> (&rows)[N], const ClickRead& read = {}) {
    for (size_t i = 0; i < N; ++i)
        if (click_row(panel, rows, i, read)) return true;
    return false;
}
