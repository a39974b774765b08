/*
 * Breaks the text into lines that fit the box's width, then draws, places the caret and edits in
 * terms of those lines. `wrap` fills `line_starts` and `line_count` from the buffer and the line
 * lookups only read them, so a change to the text, the width or the font needs another `wrap`
 * before a line is used. `line_top` and `char_x` turn a character index into a screen position,
 * and `caret_from_point` goes the other way. A key edits the buffer first and is rolled back if
 * the new layout is too tall.
 */
#include "engine/ui2d/text_box_multi.h"

#include <cstring>
#include <string>

#include "engine/app/input_device.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"

namespace {

// Newlines are not listed because `wrap` handles them before it looks at widths.
bool is_break(char c) { return c == ' ' || c == '\t'; }

}  // namespace

TextBox2DMulti::TextBox2DMulti() {}

// ---------------------------------------------------------------- creation

void TextBox2DMulti::create(i16 left_in, i16 top_in, i16 right_in, i16 bottom_in, const char* initial,
                            i16 max_length_in, Font2D* font_in, const TextBoxOptions& options) {
    set_up(left_in, top_in, right_in, max_length_in, font_in, options);
    bottom = bottom_in;
    kill_focus();
    // Both edge rows count: top 10, bottom 69 and a line height of 10 give 60 / 12 = 5 lines.
    const i32 lines = font_in ? (bottom_in - top_in + 1) / (font_in->line_height + kLineGap) : 0;
    max_lines = u8(lines < 0 ? 0 : lines > 255 ? 255 : lines);
    // Runs after `set_up`, whose maximum length sizes both buffers, and before the owned pointers
    // are overwritten.
    free();
    text = static_cast<char*>(MEM_ALLOC_ZERO(size_t(max_length) + 1));
    // A text of n characters has at most n line breaks.
    line_starts = static_cast<u16*>(MEM_ALLOC_ZERO((size_t(max_length) + 1) * sizeof(u16)));
    line_count = 1;
    set_text(initial);
}

// Not virtual: called through a `TextBox2D` pointer, the base version runs and `line_starts` stays
// allocated.
void TextBox2DMulti::free() {
    TextBox2D::free();
    if (line_starts) MEM_DEL(line_starts);
    line_starts = nullptr;
    line_count = 0;
}

// ---------------------------------------------------------------- layout

i32 TextBox2DMulti::wrap() {
    if (!text || !line_starts) return 0;
    const i32 n = length();
    const i32 width = right - left + 1;
    i32 count = 1;
    i32 s = 0;
    while (s < n) {
        i32 next = n;
        for (i32 k = s; k < n; ++k) {
            if (text[k] == '\n') {
                next = k + 1;
                break;
            }
            // A width equal to the box's already breaks the line. With characters 10 wide and a
            // box 60 wide a line holds five, so "aa bbb cc" breaks at 3 and 7 into "aa ", "bbb "
            // and "cc".
            if (font && font->text_width(text + s, k - s + 1, 0, 0, 1.0f) >= width) {
                next = k;
                // Going back to the last space or tab moves the whole word down and leaves the
                // blank on the line it ends. A word with no blank before it is cut at k.
                for (i32 j = k - 1; j >= s; --j) {
                    if (is_break(text[j])) {
                        next = j + 1;
                        break;
                    }
                }
                // A character wider than the box still takes a line of its own.
                if (next == s) next = s + 1;
                break;
            }
        }
        // A text ending in a newline gets one more, empty line starting at n, where the caret can
        // stand. Otherwise reaching n ends the layout.
        if (next >= n && !(next == n && n > 0 && text[n - 1] == '\n')) break;
        line_starts[count - 1] = u16(next);
        ++count;
        s = next;
    }
    // The stored count is held to a byte, while the returned one is the full need that callers
    // compare with `max_lines`.
    line_count = u8(count > 255 ? 255 : count);
    return count;
}

i32 TextBox2DMulti::line_start(i32 i) const {
    if (i <= 0 || !line_starts) return 0;
    // Past the last line the answer is the text's end, so line_start(i + 1) also bounds the last
    // line.
    if (i >= line_count) return length();
    return line_starts[i - 1];
}

i32 TextBox2DMulti::line_of(i32 n) const {
    i32 i = 0;
    while (i + 1 < line_count && n >= line_start(i + 1)) ++i;
    return i;
}

i32 TextBox2DMulti::line_text_end(i32 i) const {
    if (i + 1 >= line_count) return length();
    const i32 next = line_start(i + 1);
    return next > 0 && text[next - 1] == '\n' ? next - 1 : next;
}

i32 TextBox2DMulti::line_caret_end(i32 i) const {
    const i32 end = line_text_end(i);
    // An index equal to the next line's start belongs to that line.
    return i + 1 < line_count && end == line_start(i + 1) ? end - 1 : end;
}

void TextBox2DMulti::screen_box(i32* l, i32* t, i32* r, i32* b, float* sx, float* sy) const {
    ScreenRect in{left, top, right, bottom};
    ScreenRect out = in;
    *sx = *sy = 1.0f;
    if (scale) Canvas2D::scale_rect(in, sx, sy, &out);
    *l = out.left;
    *t = out.top;
    *r = out.right;
    *b = out.bottom;
}

i32 TextBox2DMulti::line_step() {
    i32 l, t, r, b;
    float sx, sy;
    screen_box(&l, &t, &r, &b, &sx, &sy);
    const i32 h = font ? font->line_height + kLineGap : kLineGap;
    // Rounding the distance once keeps the lines evenly spaced: (10 + 2) * 1.5 is 18 for each.
    return misc.round(double(h) * double(sy));
}

i32 TextBox2DMulti::line_top(i32 i) {
    i32 l, t, r, b;
    float sx, sy;
    screen_box(&l, &t, &r, &b, &sx, &sy);
    const i32 step = line_step();
    switch (align_v()) {
    case VALIGN_CENTRE: return t + (b - t + 1 - line_count * step) / 2 + i * step;
    case VALIGN_BOTTOM: return b + 1 - (line_count - i) * step;
    default: return t + i * step;
    }
}

i32 TextBox2DMulti::char_x(i32 n) {
    i32 l, t, r, b;
    float sx, sy;
    screen_box(&l, &t, &r, &b, &sx, &sy);
    const i32 i = line_of(n);
    const i32 s = line_start(i);
    // `w` is the width before character n and `whole` that of the full line, which centring and
    // right alignment need. With l 0, r 100 and a whole of 40 the line starts at 30 centred and at
    // 60 on the right.
    i32 w = 0, whole = 0;
    if (font && text) {
        w = font->text_width(text + s, n - s, 0, 0, sx);
        whole = font->text_width(text + s, line_text_end(i) - s, 0, 0, sx);
    }
    switch (align_h()) {
    case ALIGN_LEFT: return l + w;
    case ALIGN_CENTRE: return l + (r - l - whole) / 2 + w;
    case ALIGN_RIGHT: return r + w - whole;
    default: return -1;
    }
}

void TextBox2DMulti::caret_from_point(i32 x, i32 y) {
    const i32 step = line_step();
    i32 i = step > 0 ? (y - line_top(0)) / step : 0;
    if (y < line_top(0)) i = 0;
    if (i >= line_count) i = line_count - 1;
    if (i < 0) i = 0;
    const i32 s = line_start(i);
    // Scanning from the end, the first hit is the nearest start at or left of x. Only the caret
    // moves; the anchor is the caller's business.
    for (i32 n = line_caret_end(i); n > s; --n) {
        if (x >= char_x(n)) {
            caret = u16(n);
            return;
        }
    }
    caret = u16(s);
}

// ---------------------------------------------------------------- text and focus

void TextBox2DMulti::set_text(const char* value) {
    if (!text) return;
    size_t n = value ? std::strlen(value) : 0;
    if (n > max_length) n = max_length;
    std::memcpy(text, value ? value : "", n);
    text[n] = 0;
    if (wrap() > max_lines) {
        i32 cut = max_lines > 0 ? line_start(max_lines) : 0;
        // With two lines allowed and "a", "b", "c" on lines of their own, the third starts at 4
        // and the cut moves to 3. A newline left at the end would open a third line again.
        if (cut > 0 && text[cut - 1] == '\n') --cut;
        text[cut] = 0;
        wrap();
    }
    clamp_caret();
}

void TextBox2DMulti::clear() {
    TextBox2D::clear();
    wrap();
}

void TextBox2DMulti::set_focus() {
    focus = 1;
    text_box_multi_focus = this;
    restart_blink();  // the caret shows at once, as in the one-line box
}

void TextBox2DMulti::kill_focus() {
    focus = 0;
    text_box_multi_focus = nullptr;
}

// ---------------------------------------------------------------- drawing

bool TextBox2DMulti::disp(u8 draw_text, u8 draw_caret, i32 pass) {
    if (!visible || !text || !font) return false;
    if ((pass & 1) && pass != 7) return false;
    // The text and the caret are public fields, so both are brought up to date before anything is
    // measured.
    clamp_caret();
    wrap();

    i32 l, t, r, b;
    float sx, sy;
    screen_box(&l, &t, &r, &b, &sx, &sy);
    const i32 h = misc.round(double(font->font_height) * double(sy));
    bool drew = false;

    if (draw_text && (pass & 4)) {
        for (i32 i = 0; i < line_count; ++i) {
            const i32 s = line_start(i);
            // The copy gives the line its own terminator, as the font calls take no length.
            const std::string line(text + s, size_t(line_text_end(i) - s));
            const i32 y = line_top(i);
            switch (align_h()) {
            case ALIGN_LEFT: font->put_text(l, y, line.c_str(), colour, r, 0, modes, {sx, sy}); break;
            case ALIGN_CENTRE: font->center_text(l, y, r, y + h - 1, line.c_str(), colour, 0, modes, {sx, sy}); break;
            case ALIGN_RIGHT: font->put_text_right(r, y, line.c_str(), colour, 0, modes, {sx, sy}); break;
            default: break;
            }
        }
        drew = true;
    }

    if ((pass & 2) && focus) {
        const u32 now = misc.get_time_ms();
        // The signed difference stays right when the millisecond counter wraps. A finished period
        // restarts the blink, yet this call still draws the caret because `d` is tested unchanged.
        const i32 d = i32(now - text_box_multi_blink_start);
        if (d >= i32(kBlinkPeriod) || d <= 0) text_box_multi_blink_start = now;
        if (d >= i32(kBlinkHidden) && draw_caret) {
            const i32 x = char_x(caret);
            const i32 y = line_top(line_of(caret));
            if (x >= l && x <= r)
                drew |= canvas.draw_line(i16(x), i16(y), i16(x), i16(y + h - 1), caret_colour, caret_colour);
        }
        const i32 lo = caret < anchor ? caret : anchor;
        const i32 hi = caret < anchor ? anchor : caret;
        if (lo != hi) {
            for (i32 i = line_of(lo); i <= line_of(hi); ++i) {
                const i32 from = lo > line_start(i) ? lo : line_start(i);
                const i32 to = hi < line_text_end(i) ? hi : line_text_end(i);
                // Skips a line with no selected characters to underline, such as an empty one.
                if (from >= to) continue;
                const i32 y = line_top(i) + h - 1;
                drew |=
                    canvas.draw_line(i16(char_x(from)), i16(y), i16(char_x(to)), i16(y), caret_colour, caret_colour);
            }
        }
    }
    return drew;
}

// ---------------------------------------------------------------- input

i32 TextBox2DMulti::handle_key(i32 key, bool shift, u8 escape_clears) {
    const i32 n = length();
    const i32 lo = caret < anchor ? caret : anchor;
    const i32 hi = caret < anchor ? anchor : caret;

    if (is_typed_char(key) || key == kEnter || key == kBackspace || key == kDelete) {
        if (key == kEnter && line_count >= max_lines - 1) return key;
        // Kept for the undo below, since whether the edit fits is known only after wrapping it.
        const std::string old(text);
        const u16 old_caret = caret, old_anchor = anchor;
        if (key == kBackspace || key == kDelete) {
            if (lo != hi) {
                erase(lo, hi);
                caret = anchor = u16(lo);
            } else if (key == kBackspace && caret > 0) {
                erase(caret - 1, caret);
                caret = anchor = u16(caret - 1);
            } else if (key == kDelete) {
                erase(caret, caret + 1);
            }
        } else if (n - (hi - lo) + 1 <= max_length) {
            // The selection is replaced, so its length counts as room: 10 characters of 10 with 3
            // selected become 8, but with none selected the key changes nothing.
            erase(lo, hi);
            insert_char(lo, key == kEnter ? '\n' : char(key));
            caret = anchor = u16(lo + 1);
        }
        // One character can push a word onto an extra line. The second `wrap` is needed because
        // the first filled the line table from the rejected text.
        if (wrap() > max_lines) {
            std::memcpy(text, old.c_str(), old.size() + 1);
            caret = old_caret;
            anchor = old_anchor;
            wrap();
        }
        return key;
    }

    switch (key) {
    case kLeft:
        if (caret > 0) --caret;
        break;
    case kRight:
        if (caret < n) ++caret;
        break;
    case kHome: caret = u16(line_start(line_of(caret))); break;
    case kEnd: caret = u16(line_caret_end(line_of(caret))); break;
    case kUp:
    case kDown: {
        const i32 step = line_step();
        // The target x is taken from the caret on each press, so a column lost on a short line is
        // not regained.
        const i32 y = line_top(line_of(caret)) + (key == kUp ? -step : step);
        // Past the first or last line the caret stays where it is.
        if (y >= line_top(0) && y <= line_top(line_count - 1)) caret_from_point(char_x(caret), y);
        break;
    }
    case kEscape:
        if (escape_clears) clear();
        // Returns before the anchor is touched, so Escape without clearing keeps the selection.
        return key;
    default: return 0;
    }
    // With Shift the anchor stays behind and the selection stretches to the caret.
    if (!shift) anchor = caret;
    return key;
}

void TextBox2DMulti::input_area(i32* l, i32* t, i32* r, i32* b) const {
    float sx, sy;
    screen_box(l, t, r, b, &sx, &sy);
}

void TextBox2DMulti::prepare_input() {
    clamp_caret();
    wrap();
}

// Backdating by the hidden half makes `disp` see 200 elapsed and show the caret at once.
void TextBox2DMulti::restart_blink() { text_box_multi_blink_start = misc.get_time_ms() - kBlinkHidden; }
