#pragma once
// The one-line text entry field: a buffer of a fixed maximum length edited
// from the keyboard with a caret and a selection (the characters between
// the anchor and the caret), the caret placed with the mouse, the text and
// a blinking caret drawn through the canvas.
//
// At most one box holds the keyboard focus and `text_box_focus` names it;
// while a box has the focus the shell and the views leave the keyboard to
// it. The caret blink start is shared by every box: only the focused one
// draws a caret.
#include "engine/base/types.h"
#include "engine/ui2d/draw_options.h"
#include "engine/ui2d/frame.h"

class Font2D;
class TextBox2DMulti;

// How a text box shows its text: the colour (the caret's too), the draw
// modes, the alignment (TextBox2D::Align, with a TextBox2D::VAlign in the
// high four bits where the box has a bottom) and scaling from the virtual
// screen.
struct TextBoxOptions {
    u32 colour = 0;
    DrawModes modes{};
    u8 alignment = 1;  // TextBox2D::ALIGN_LEFT
    u8 scale = 0;
};

class TextBox2D : public Widget2D {
public:
    enum Align : u8 { ALIGN_LEFT = 1, ALIGN_CENTRE = 2, ALIGN_RIGHT = 3 };
    // The high half of `create_aligned`'s alignment byte.
    enum VAlign : u8 { VALIGN_TOP = 16, VALIGN_CENTRE = 32, VALIGN_BOTTOM = 48 };

    // Key codes besides the characters 32..255: control characters, and
    // extended keys as their scan code times 256.
    static constexpr i32 kBackspace = 8;
    static constexpr i32 kEnter = 13;
    static constexpr i32 kEscape = 27;
    static constexpr i32 kHome = 0x4700;
    static constexpr i32 kLeft = 0x4B00;
    static constexpr i32 kRight = 0x4D00;
    static constexpr i32 kEnd = 0x4F00;
    static constexpr i32 kDelete = 0x5300;
    // A key that types its character: 32..255 but byte 127 (DEL), which
    // some keyboards send for the delete key and no font draws.
    static constexpr bool is_typed_char(i32 key) { return key >= 32 && key <= 255 && key != 127; }

    // The caret shows in the second half of each blink period; an edit
    // moves the blink start back so that it shows at once.
    static constexpr u32 kBlinkPeriod = 400;
    static constexpr u32 kBlinkHidden = 200;

    TextBox2D();
    virtual ~TextBox2D() = default;

    // The box's bottom is top + font height - 1. The text may be null.
    // A box created again frees its old buffer first.
    void create(i16 left, i16 top, i16 right, const char* text, i16 max_length, Font2D* font,
                const TextBoxOptions& options);
    // The high four bits of the alignment place the box in top..bottom (16
    // top, 32 centred, 48 bottom, anything else at 0), the low four bits
    // align the text.
    void create_aligned(i16 left, i16 top, i16 right, i16 bottom, const char* text, i16 max_length, Font2D* font,
                        const TextBoxOptions& options);
    void free();

    // Copies at most the maximum length, then cuts characters from the end
    // until the text (at scale 1) is narrower than the box.
    void set_text(const char* text);
    void clear();
    void select_all();
    // Does not clear the flag of a box that held the focus before.
    void set_focus();
    // Leaves no focused box, whichever box held the focus.
    void kill_focus();
    // Gives the focus up when this box holds it; another box's focus stays.
    // A panel that hides its box calls it, or the keys would go on feeding
    // a box nobody sees.
    void release_focus();

    // Screen x at which character n starts; -1 for an unknown alignment.
    i32 char_x(i32 n);
    // The caret to the last character start at or left of x, else 0.
    void caret_from_x(i32 x);

    // Pass 2 draws the caret and the selection's underline, pass 4 the text;
    // a pass with 1 in it other than 7 draws nothing. True when it drew.
    bool disp(u8 draw_text, u8 draw_caret, i32 pass);
    // Keyboard (with the focus), then mouse. The key handled, 1 for the
    // mouse, 0 when nothing happened.
    i32 detect(u8 escape_clears);

    i32 length() const;

    // State, in the order the system keeps it (after the widget header).
    i16 left = 0, top = 0, right = 0;
    char* text = nullptr;  // maximum length + 1 characters, owned
    Font2D* font = nullptr;
    u32 colour = 0;
    DrawModes modes{};
    u8 alignment = ALIGN_LEFT;
    u8 focus = 0;
    u8 mouse_selecting = 0;  // the left button went down in the focused box and is held
    u16 max_length = 0;
    u16 caret = 0;
    u32 caret_colour = 0;
    u16 anchor = 0;
    u16 repeat_count = 0;  // key repeats already applied for the held key

protected:
    // This tick's key (a key event, else one repeat of the held key when the
    // device counts a new repeat step) and whether Shift went with it; 0
    // when there is none.
    i32 next_key(bool* shift);
    // The fields both kinds of box take at creation; the caret, the
    // selection and the key repeat start over.
    void set_up(i16 left, i16 top, i16 right, i16 max_length, Font2D* font, const TextBoxOptions& options);
    // The box on the screen and its scale factors.
    void screen_rect(i32* l, i32* t, i32* r, i32* b, float* sx, float* sy) const;
    void clamp_caret();
    bool fits(const char* candidate) const;
    // Removes characters lo..hi-1.
    void erase(i32 lo, i32 hi);
    // Puts `c` at `at`; the caller has made room for it.
    void insert_char(i32 at, char c);

    // What the multi-line box does its own way; `detect` and the mouse
    // handling are the same for both.
    virtual void input_area(i32* l, i32* t, i32* r, i32* b) const;
    virtual void place_caret(i32 x, i32 y);
    virtual void take_focus();
    virtual void prepare_input();
    virtual void restart_blink();
    virtual i32 handle_key(i32 key, bool shift, u8 escape_clears);

private:
    i32 handle_mouse();
};

// The focused one-line box (null: none) and the multi-line box with the
// focus; while either is set the shell skips its own keys.
extern TextBox2D* text_box_focus;
extern TextBox2DMulti* text_box_multi_focus;
// Misc::get_time_ms reading at which the shared caret blink began.
extern u32 text_box_blink_start;
