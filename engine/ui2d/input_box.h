#pragma once
// The pop-up window with a one-line text field: a one-line prompt, the
// field for the player's entry, an OK button and, when asked for, a Cancel
// button. Like the pop-up it is not a panel: its owner opens it, fills and
// shows it, draws it every pass and offers it the input first while it is
// shown, then reads the entry from `field`. Screen pixels, never scaled.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/text_box.h"

class BmpRes;
class Font2D;
class TextureBase;

class InputBox {
public:
    static constexpr u8 kShown = 1;  // bit of `state`
    static constexpr i16 kFieldLength = 100;
    // A hidden box gives its texture back this long after hiding (`process`).
    static constexpr u32 kTextureKeepMs = 10000;

    // Results of `detect` besides the text field's own answers.
    enum Result : i32 {
        ACCEPTED = -2,  // OK clicked or Enter taken by the OK button; hidden
        // Cancel used (hidden), or Enter or Escape typed while no button
        // reported anything this tick (still shown).
        DISMISSED = -1,
    };

    InputBox();
    ~InputBox();
    InputBox(const InputBox&) = delete;
    InputBox& operator=(const InputBox&) = delete;

    // Prepares the box hidden, with a prompt of at most `capacity` characters.
    void open(i16 x, i16 y, i16 w, i16 h, i16 capacity, Font2D* font, u8 cancel);
    void close();
    // At most `capacity` characters, then shortened from the end until it
    // fits on one line narrower than the box.
    void set_prompt(const char* text);
    // Through the field: at most 100 characters, cut to the field's width.
    void set_field_text(const char* text);
    // Shows the box and gives the field the keyboard focus.
    void show();
    // Hides the box, takes the focus from the field and starts the count
    // after which `process` gives the texture back.
    void hide();
    // Pass 1 pictures, 2 lines and rectangles, 4 text.
    void disp(u8 pass);
    // Result, or the text field's answer (the key it handled, 1 for the
    // mouse, 0 when the tick did not concern it).
    i32 detect();
    // Per tick: gives the texture back once hidden for more than 10 s.
    void process();
    // A null font is ignored.
    void set_font(Font2D* new_font);
    // Each stores its one field and nothing else.
    void set_left(i16 x) { left = x; }
    void set_top(i16 y) { top = y; }
    void set_width(i16 w) { width = w; }
    void set_height(i16 h) { height = h; }

    bool is_shown() const { return (state & kShown) != 0; }

    // State, in the order the system keeps it.
    i16 left = 0, top = 0, right = 0, bottom = 0;  // inclusive
    i16 width = 0, height = 0;
    i16 capacity = 0;
    u8 state = 0;
    u8 cancel_flag = 0;
    BmpRes* set = nullptr;
    TextureBase* texture = nullptr;
    Button2D ok_button;
    Button2D cancel_button;
    TextBox2D field;
    Font2D* font = nullptr;
    char* prompt = nullptr;
    u32 hide_time = 0;  // tick time of the last hide, 0 when not counting
};
