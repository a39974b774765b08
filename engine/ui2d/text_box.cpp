/*
 * Edits a single line of text in a buffer the box owns, held to a maximum length and to the box's
 * width. `caret` and `anchor` bound the selection, and equal values mean there is none. `detect`
 * offers a key to the focused box first and turns to the mouse when no key was used; `disp` draws
 * the text, the caret and a line under the selection. The focus pointer and the blink start are
 * shared between boxes, so focus calls reach beyond the box they are made on.
 */
#include "engine/ui2d/text_box.h"

#include <cstring>
#include <string>

#include "engine/app/input_device.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"

TextBox2D::TextBox2D() {}

// ---------------------------------------------------------------- creation

void TextBox2D::create(i16 left_in, i16 top_in, i16 right_in, const char* initial, i16 max_length_in, Font2D* font_in,
                       const TextBoxOptions& options) {
    // `set_up` comes first because the allocation needs `max_length`. The old buffer is freed
    // before `initial` is copied, so `initial` must not point into this box's own text.
    set_up(left_in, top_in, right_in, max_length_in, font_in, options);
    kill_focus();
    free();
    text = static_cast<char*>(MEM_ALLOC_ZERO(size_t(max_length) + 1));
    set_text(initial);
}

void TextBox2D::set_up(i16 left_in, i16 top_in, i16 right_in, i16 max_length_in, Font2D* font_in,
                       const TextBoxOptions& options) {
    left = left_in;
    top = top_in;
    right = right_in;
    font = font_in;
    colour = caret_colour = options.colour;
    modes = options.modes;
    alignment = options.alignment;
    scale = options.scale;
    mouse_selecting = 0;
    caret = anchor = 0;
    repeat_count = 0;
    // A negative maximum would size the buffer from a wrapped value.
    max_length = max_length_in > 0 ? u16(max_length_in) : 0;
}

void TextBox2D::create_aligned(i16 left_in, i16 top_in, i16 right_in, i16 bottom_in, const char* initial,
                               i16 max_length_in, Font2D* font_in, const TextBoxOptions& options) {
    const i32 h = font_in ? font_in->font_height : 0;
    i32 y = 0;
    // The high four bits place the line vertically and are used up here; the low four go on to
    // `create`, as `char_x` and `disp` compare `alignment` with the plain horizontal values.
    // Centring a font 20 high in 10..49 gives 10 + (39 - 20 + 1) / 2 = 20.
    switch (options.alignment & 0xF0) {
    case VALIGN_TOP: y = top_in; break;
    case VALIGN_CENTRE: y = top_in + (bottom_in - top_in - h + 1) / 2; break;
    case VALIGN_BOTTOM: y = bottom_in - h + 1; break;
    default: y = 0; break;
    }
    TextBoxOptions line = options;
    line.alignment = u8(options.alignment & 0x0F);
    create(left_in, i16(y), right_in, initial, max_length_in, font_in, line);
}

void TextBox2D::free() {
    release_focus();
    if (text) MEM_DEL(text);
    text = nullptr;
}

// ---------------------------------------------------------------- text

i32 TextBox2D::length() const { return text ? i32(std::strlen(text)) : 0; }

bool TextBox2D::fits(const char* candidate) const {
    if (!font) return true;
    // Measured unscaled, like the box's own edges. The text must be narrower than the box: one 100
    // pixels wide takes at most 99.
    return font->text_width(candidate, -1, 0, 0, 1.0f) < right - left + 1;
}

void TextBox2D::set_text(const char* value) {
    if (!text) return;
    size_t n = value ? std::strlen(value) : 0;
    // Cut to the maximum length first, then shortened from the end until it fits the width. The
    // caret is not moved to the end, merely kept inside the new text.
    if (n > max_length) n = max_length;
    std::memcpy(text, value ? value : "", n);
    text[n] = 0;
    while (n > 0 && !fits(text)) text[--n] = 0;
    clamp_caret();
}

void TextBox2D::clear() {
    if (text) text[0] = 0;
    caret = anchor = 0;
}

void TextBox2D::select_all() {
    caret = u16(length());
    anchor = 0;
}

void TextBox2D::erase(i32 lo, i32 hi) {
    const i32 n = length();
    if (lo < 0) lo = 0;
    if (hi > n) hi = n;
    if (lo >= hi) return;
    // Removes lo up to but not including hi; the extra byte moves the closing zero along. Taking
    // 1..3 out of "abcdef" moves four bytes and leaves "adef". The caret is left to the caller.
    std::memmove(text + lo, text + hi, size_t(n - hi) + 1);
}

// Does not test the capacity: the caller must have made sure there is room for one more character,
// as `handle_key` does.
void TextBox2D::insert_char(i32 at, char c) {
    const i32 n = length();
    if (at < 0) at = 0;
    if (at > n) at = n;
    std::memmove(text + at + 1, text + at, size_t(n - at) + 1);
    text[at] = c;
}

void TextBox2D::clamp_caret() {
    const u16 n = u16(length());
    if (caret > n) caret = n;
    if (anchor > n) anchor = n;
}

// ---------------------------------------------------------------- focus

void TextBox2D::set_focus() {
    focus = 1;
    text_box_focus = this;
    // The caret's blink phase is shared by every box: a box given the focus
    // shows its caret at once, as after a key, so the player sees where to type.
    restart_blink();
}

void TextBox2D::kill_focus() {
    focus = 0;
    text_box_focus = nullptr;
}

// Unlike `kill_focus`, which clears the shared pointer whichever box holds it, this leaves another
// box's claim alone.
void TextBox2D::release_focus() {
    if (text_box_focus == this) text_box_focus = nullptr;
    focus = 0;
}

// ---------------------------------------------------------------- geometry

void TextBox2D::screen_rect(i32* l, i32* t, i32* r, i32* b, float* sx, float* sy) const {
    // The box stores no bottom edge; its height is the font's.
    const i32 h = font ? font->font_height : 0;
    ScreenRect in{left, top, right, i16(top + h - 1)};
    ScreenRect out = in;
    *sx = *sy = 1.0f;
    if (scale) Canvas2D::scale_rect(in, sx, sy, &out);
    *l = out.left;
    *t = out.top;
    *r = out.right;
    *b = out.bottom;
}

i32 TextBox2D::char_x(i32 n) {
    i32 l, t, r, b;
    float sx, sy;
    screen_rect(&l, &t, &r, &b, &sx, &sy);
    i32 w = 0, whole = 0;
    if (font && text) {
        w = font->text_width(text, n, 0, 0, sx);
        whole = font->text_width(text, -1, 0, 0, sx);
    }
    // `w` is the width of the first n characters and `whole` that of the full text. For a box
    // 100..199 with w = 10 and whole = 40, the centred position is 100 + 29 + 10 = 139 and the
    // right-aligned one 199 + 10 - 40 = 169.
    switch (alignment) {
    case ALIGN_LEFT: return l + w;
    case ALIGN_CENTRE: return l + (r - l - whole) / 2 + w;
    case ALIGN_RIGHT: return r + w - whole;
    default: return -1;
    }
}

void TextBox2D::caret_from_x(i32 x) {
    // Going down from the end, the first position at or left of x wins, so a click lands before
    // the character it hits. With characters 10 wide from 100, x = 127 gives 2.
    for (i32 n = length(); n >= 1; --n) {
        if (x >= char_x(n)) {
            caret = u16(n);
            return;
        }
    }
    caret = 0;
}

// ---------------------------------------------------------------- drawing

bool TextBox2D::disp(u8 draw_text, u8 draw_caret, i32 pass) {
    if (!visible || !text || !font) return false;
    // Passes with the picture bit are skipped, except 7, which asks for everything at once.
    if ((pass & 1) && pass != 7) return false;
    clamp_caret();

    i32 l, t, r, b;
    float sx, sy;
    screen_rect(&l, &t, &r, &b, &sx, &sy);
    bool drew = false;

    if (draw_text && (pass & 4)) {
        switch (alignment) {
        case ALIGN_LEFT: font->put_text(l, t, text, colour, r, 0, modes, {sx, sy}); break;
        case ALIGN_CENTRE: font->center_text(l, t, r, b, text, colour, 0, modes, {sx, sy}); break;
        case ALIGN_RIGHT: font->put_text_right(r, t, text, colour, 0, modes, {sx, sy}); break;
        default: break;
        }
        drew = true;
    }

    if ((pass & 2) && focus) {
        const u32 now = misc.get_time_ms();
        const i32 d = i32(now - text_box_blink_start);
        // The cycle starts over when it has run out, and also when the clock shows no time passed
        // or has gone back. `d` keeps its old value for this frame. The caret shows in the later
        // part of the cycle, from `kBlinkHidden` on.
        if (d >= i32(kBlinkPeriod) || d <= 0) text_box_blink_start = now;
        if (d >= i32(kBlinkHidden) && draw_caret) {
            const i32 x = char_x(caret);
            if (x >= l && x <= r) drew |= canvas.draw_line(i16(x), i16(t), i16(x), i16(b), caret_colour, caret_colour);
        }
        if (caret != anchor) {
            const i32 lo = caret < anchor ? caret : anchor;
            const i32 hi = caret < anchor ? anchor : caret;
            drew |= canvas.draw_line(i16(char_x(lo)), i16(b), i16(char_x(hi)), i16(b), caret_colour, caret_colour);
        }
    }
    return drew;
}

// ---------------------------------------------------------------- input

i32 TextBox2D::next_key(bool* shift) {
    if (input_device.event_key) {
        *shift = (input_device.event_modifiers & InputDevice::SHIFT) != 0;
        // The press itself counts as the first repeat, so holding the key does not deliver it
        // twice. After that each call hands out one repeat: with a hold count of 3 and
        // `repeat_count` 1, two calls return the character.
        repeat_count = 1;
        return input_device.event_char;
    }
    if (input_device.hold_repeat_count() > repeat_count) {
        *shift = (input_device.modifiers & InputDevice::SHIFT) != 0;
        ++repeat_count;
        return input_device.held_char;
    }
    *shift = false;
    return 0;
}

i32 TextBox2D::handle_key(i32 key, bool shift, u8 escape_clears) {
    const i32 n = length();
    const i32 lo = caret < anchor ? caret : anchor;
    const i32 hi = caret < anchor ? anchor : caret;

    if (is_typed_char(key)) {
        // The selection is replaced, so its length counts as free. With a maximum of 10 and a full
        // box, 3 selected characters give 10 - 3 + 1 = 8 and pass; with none selected, 11 is
        // refused.
        if (n - (hi - lo) + 1 <= max_length) {
            const std::string old(text);
            erase(lo, hi);
            insert_char(lo, char(key));
            if (fits(text)) {
                caret = anchor = u16(lo + 1);
            } else {
                // Too wide: the old text goes back whole, and as `caret` and `anchor` were not
                // touched the selection is back too. The key still counts as used.
                std::memcpy(text, old.c_str(), old.size() + 1);
            }
        }
        return key;
    }

    switch (key) {
    case kBackspace:
        if (lo == hi) {
            if (caret > 0) {
                erase(caret - 1, caret);
                caret = anchor = u16(caret - 1);
            }
        } else {
            erase(lo, hi);
            caret = anchor = u16(lo);
        }
        return key;
    case kDelete:
        if (lo == hi) {
            erase(caret, caret + 1);
        } else {
            erase(lo, hi);
            caret = anchor = u16(lo);
        }
        return key;
    case kLeft:
    case kRight:
    case kHome:
    case kEnd:
        if (key == kLeft && caret > 0) --caret;
        if (key == kRight && caret < n) ++caret;
        if (key == kHome) caret = 0;
        if (key == kEnd) caret = u16(n);
        // Without Shift the anchor follows and the selection is dropped; with Shift it stays and
        // the selection grows or shrinks. Left with caret 5 and anchor 2 puts both at 4, or with
        // Shift selects 2..4.
        if (!shift) anchor = caret;
        return key;
    case kEscape:
        if (escape_clears) clear();
        return key;
    case kEnter: kill_focus(); return key;
    default: return 0;
    }
}

i32 TextBox2D::handle_mouse() {
    i32 l, t, r, b;
    input_area(&l, &t, &r, &b);
    const InputButton& press = input_device.left_button;

    if (focus) {
        if (mouse_selecting) {
            if (input_device.left_held) {
                // The anchor stays where the press put it, so moving the caret alone stretches the
                // selection.
                place_caret(input_device.x, input_device.y);
                return 1;
            }
            mouse_selecting = 0;
        }
        if (input_device.press_count_in_area(l, t, r, b, 0) == 2) {
            select_all();
            return 1;
        }
        if (input_device.single_press_in_area(l, t, r, b, 0)) {
            place_caret(press.press_x, press.press_y);
            anchor = caret;
            mouse_selecting = 1;
            return 1;
        }
        return 0;
    }
    // The press that brings the focus places the caret but does not start a selection by dragging;
    // that takes a further press.
    if (input_device.press_count_in_area(l, t, r, b, 0)) {
        take_focus();
        place_caret(press.press_x, press.press_y);
        anchor = caret;
        return 1;
    }
    return 0;
}

i32 TextBox2D::detect(u8 escape_clears) {
    if (!visible || !enabled || !text) return 0;
    prepare_input();

    i32 result = 0;
    if (focus) {
        bool shift = false;
        const i32 key = next_key(&shift);
        if (key) result = handle_key(key, shift, escape_clears);
    }
    if (!result) result = handle_mouse();
    if (result) restart_blink();
    return result;
}

void TextBox2D::input_area(i32* l, i32* t, i32* r, i32* b) const {
    float sx, sy;
    screen_rect(l, t, r, b, &sx, &sy);
}

// The second coordinate is ignored, since the text is a single line.
void TextBox2D::place_caret(i32 x, i32) { caret_from_x(x); }

void TextBox2D::take_focus() { set_focus(); }

void TextBox2D::prepare_input() { clamp_caret(); }

// Sets the start back by the hidden part of the cycle, so the caret is due at once instead of
// after `kBlinkHidden`.
void TextBox2D::restart_blink() { text_box_blink_start = misc.get_time_ms() - kBlinkHidden; }
