// The editor's prompt, chooser and yes-or-no question on the screen, and the
// host that asks through them. A question is laid out anew from the screen
// size each time it is drawn or read, so a changed display mode moves it
// with the screen; nothing is allocated while it is open except the
// prompt's field, made once when it opens.
#include "game/editor/editor_question.h"

#include <cstdio>
#include <cstring>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/device/display_mode.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"

namespace {

// Runs one question at a time. An open method resets the state, the modal loop drives the question
// until finish marks it closed, and the results stay in answered, text, chosen and yes for the
// host to read. Drawing and mouse tests take the panel's place from the same layout, so a click
// lands on the row or button that is seen there. ScreenEditorHost reuses a single question for all
// its calls, so each answer must be read before the next question opens.
constexpr i32 kEnter = TextBox2D::kEnter;
constexpr i32 kEscape = TextBox2D::kEscape;
// Extended keys come as their scan code times 256.
constexpr i32 kHome = 0x4700;
constexpr i32 kUp = 0x4800;
constexpr i32 kPageUp = 0x4900;
constexpr i32 kEnd = 0x4F00;
constexpr i32 kDown = 0x5000;
constexpr i32 kPageDown = 0x5100;
// What a wheel notch counts before the device says its granularity.
constexpr i32 kDefaultWheelStep = 120;
constexpr i32 kPlainBlend = 3;
constexpr i32 kConfirmLines = 3;
// Glyphs drawn in the colour asked for (the plain modes keep the font's white).
constexpr DrawModes kTextModes = {1, 2, 0};

Font2D& question_font() { return font_verdana_10; }

void fill(i32 l, i32 t, i32 r, i32 b, u32 colour) {
    canvas.put_texture(i16(l), i16(t), i16(r), i16(b), nullptr, {.colour = colour}, kPlainBlend);
}

void frame(i32 l, i32 t, i32 r, i32 b, u32 colour) {
    canvas.draw_line(i16(l), i16(t), i16(r), i16(t), colour, colour);
    canvas.draw_line(i16(r), i16(t), i16(r), i16(b), colour, colour);
    canvas.draw_line(i16(r), i16(b), i16(l), i16(b), colour, colour);
    canvas.draw_line(i16(l), i16(b), i16(l), i16(t), colour, colour);
}

const char* hint_of(EditorQuestion::Kind kind) {
    switch (kind) {
    case EditorQuestion::KIND_PROMPT: return "Enter: OK    Esc: cancel";
    case EditorQuestion::KIND_CHOOSER:
        return "Click or Enter: choose    Wheel, arrows, Page Up/Down: scroll    Esc: cancel";
    default: return "Y or Enter: yes    N or Esc: no";
    }
}

}  // namespace

// ---------------------------------------------------------------- opening

void EditorQuestion::open(Kind what, const char* heading) {
    // Wipes the last question's answers as well as the list state, so a cancelled question cannot
    // pass on an older answer. With highlighted at 0, Enter in a fresh chooser picks the first
    // row.
    kind = what;
    closed = false;
    answered = false;
    text[0] = 0;
    chosen = -1;
    yes = false;
    // The heading is copied, cut to 260 bytes, and need not outlive this call. The names of a
    // chooser are kept only as the caller's pointer.
    std::snprintf(title, sizeof title, "%s", heading ? heading : "");
    names = nullptr;
    count = 0;
    first = 0;
    highlighted = 0;
    pressed = -1;
}

void EditorQuestion::open_prompt(const char* heading, const char* default_text) {
    open(KIND_PROMPT, heading);
    // open has to come before this, because the layout's height depends on kind.
    const Layout l = layout();
    field.create(i16(l.left + kPadding + 4), i16(l.body + 4), i16(l.right - kPadding - 4), default_text,
                 i16(EditorHost::kAnswerSize - 1), &question_font(), {.colour = kFieldTextColour, .modes = kTextModes});
    field.caret_colour = kFieldTextColour;
    field.set_focus();
    field.select_all();
}

void EditorQuestion::open_chooser(const char* heading, const char* const* list, i32 n) {
    open(KIND_CHOOSER, heading);
    names = list;
    // A negative count is taken as 0. An empty chooser still opens, but neither Enter nor a click
    // can choose in it, so Escape is the way out.
    count = n > 0 ? n : 0;
}

void EditorQuestion::open_confirm(const char* question) { open(KIND_CONFIRM, question); }

void EditorQuestion::cancel() { finish(false); }

void EditorQuestion::finish(bool with_answer) {
    answered = with_answer;
    closed = true;
    // Only the prompt has created a field, so the other kinds have nothing to give back.
    if (kind != KIND_PROMPT) return;
    // Copied before the field is freed, and on a cancel too: text then holds what was typed, and
    // answered alone tells whether it counts.
    std::snprintf(text, sizeof text, "%s", field.text ? field.text : "");
    field.kill_focus();
    field.free();
}

// ---------------------------------------------------------------- layout

i32 EditorQuestion::body_height() const {
    // Must cover what disp draws for each kind, or the hint line runs into it: 28 pixels for the
    // prompt, 216 for the chooser and 86 for the yes-or-no question.
    switch (kind) {
    case KIND_PROMPT: return kFieldHeight + 8;
    case KIND_CHOOSER: return kRowsShown * kRowHeight;
    default: return kConfirmLines * kRowHeight + kButtonHeight + kPadding;
    }
}

EditorQuestion::Layout EditorQuestion::layout() const {
    const i32 sw = current_display_mode.width, sh = current_display_mode.height;
    // A chooser is 10 + 20 + 216 + 18 + 10 = 274 high. On an 800 x 600 screen that gives left 160,
    // right 639, top 163, bottom 436 and body 193; right and bottom are the last pixels inside,
    // hence the - 1 below.
    const i32 height = kPadding + kTitleHeight + body_height() + kHintHeight + kPadding;
    Layout l{};
    l.left = (sw - kWidth) / 2;
    l.right = l.left + kWidth - 1;
    l.top = (sh - height) / 2;
    l.bottom = l.top + height - 1;
    l.body = l.top + kPadding + kTitleHeight;
    return l;
}

i32 EditorQuestion::row_at(i32 x, i32 y) const {
    if (kind != KIND_CHOOSER) return -1;
    const Layout l = layout();
    // The test of y against the body has to come before the division: a point a few pixels above
    // the list would otherwise round towards zero and count as the first row.
    if (x < l.left + kPadding || x > l.right - kPadding || y < l.body) return -1;
    // With the body at 193 and first at 5, y = 230 gives (230 - 193) / 18 = 2, so row 7.
    const i32 shown = (y - l.body) / kRowHeight;
    if (shown >= kRowsShown) return -1;
    const i32 row = first + shown;
    return row < count ? row : -1;
}

void EditorQuestion::button_rect(i32 which, i32* l, i32* t, i32* r, i32* b) const {
    const Layout box = layout();
    // On a screen 800 wide the centre is 399, so Yes spans 309 to 388 and No spans 409 to 488.
    const i32 centre = (box.left + box.right) / 2;
    *t = box.body + kConfirmLines * kRowHeight + kPadding / 2;
    *b = *t + kButtonHeight - 1;
    *l = which == 0 ? centre - kPadding - kButtonWidth : centre + kPadding;
    *r = *l + kButtonWidth - 1;
}

// ---------------------------------------------------------------- input

void EditorQuestion::input() {
    // Once closed, a prompt's field has been freed, so it must not be asked for keys again.
    if (!is_open()) return;
    switch (kind) {
    case KIND_PROMPT: input_prompt(); break;
    case KIND_CHOOSER: input_chooser(); break;
    case KIND_CONFIRM: input_confirm(); break;
    default: break;
    }
}

void EditorQuestion::input_prompt() {
    // The field takes its typing in this call and hands back the key. The key has one value, so at
    // most one of the two finishes below runs.
    const i32 key = field.detect(0);
    if (key == kEnter) finish(true);
    if (key == kEscape) finish(false);
}

void EditorQuestion::move_highlight(i32 to) {
    // With no rows, count - 1 would put the highlight at -1.
    if (count == 0) return;
    highlighted = to < 0 ? 0 : to >= count ? count - 1 : to;
    // Scrolls no further than needed to show the row: with first at 0, moving to row 12 sets first
    // to 12 - 12 + 1 = 1, so rows 1 to 12 are shown.
    if (highlighted < first) first = highlighted;
    if (highlighted >= first + kRowsShown) first = highlighted - kRowsShown + 1;
}

void EditorQuestion::input_chooser() {
    const i32 dz = input_device.dz;
    if (dz != 0) {
        const i32 step = input_device.wheel_delta() > 0 ? input_device.wheel_delta() : kDefaultWheelStep;
        // A positive dz goes towards the start of the list: 240 with a step of 120 moves two rows
        // up. Only the view moves; the highlight stays, and the next arrow key scrolls back to it.
        i32 top = first - dz / step;
        // With 30 names the last top is 18, which shows rows 18 to 29. A list of 12 or fewer stays
        // at 0.
        const i32 last_top = count > kRowsShown ? count - kRowsShown : 0;
        first = top < 0 ? 0 : top > last_top ? last_top : top;
    }
    // Without a key event the character is not used; the 0 put in its place matches no case and
    // lets the mouse be looked at.
    switch (input_device.event_key ? input_device.event_char : 0) {
    case kEnter:
        if (count > 0) {
            chosen = highlighted;
            finish(true);
        }
        return;
    case kEscape: finish(false); return;
    case kUp: move_highlight(highlighted - 1); return;
    case kDown: move_highlight(highlighted + 1); return;
    case kPageUp: move_highlight(highlighted - kRowsShown); return;
    case kPageDown: move_highlight(highlighted + kRowsShown); return;
    case kHome: move_highlight(0); return;
    case kEnd: move_highlight(count - 1); return;
    default: break;
    }
    // A click picks the row it went down and came up on.
    const InputButton& left = input_device.left_button;
    if (input_device.press_count(0) > 0) {
        pressed = row_at(left.press_x, left.press_y);
        if (pressed >= 0) highlighted = pressed;
        return;
    }
    if (input_device.release(0)) {
        const i32 row = row_at(left.release_x, left.release_y);
        // The test for row >= 0 is needed because pressed is -1 after a press outside the rows,
        // and a release outside gives -1 too; the two would match.
        if (row >= 0 && row == pressed) {
            chosen = row;
            finish(true);
        }
        pressed = -1;
    }
}

void EditorQuestion::input_confirm() {
    const i32 key = input_device.event_key ? input_device.event_char : 0;
    if (key == kEnter || key == 'y' || key == 'Y') {
        yes = true;
        finish(true);
        return;
    }
    // Escape counts as No here: answered becomes true while yes keeps the false that open gave it.
    // In the prompt and the chooser Escape leaves answered false.
    if (key == kEscape || key == 'n' || key == 'N') {
        finish(true);
        return;
    }
    for (i32 which : {0, 1}) {
        i32 l, t, r, b;
        button_rect(which, &l, &t, &r, &b);
        if (input_device.release_in_area(l, t, r, b, 0)) {
            yes = which == 0;
            finish(true);
            return;
        }
    }
}

// ---------------------------------------------------------------- drawing

void EditorQuestion::draw() {
    // The passes are bits, and their order sets what lies on top: disp puts boxes and bars in pass
    // 2 and text in pass 4.
    for (i32 pass : {1, 2, 4}) disp(pass);
    if (canvas.can_render())
        canvas.render();
    else
        canvas.clear_batch();
}

void EditorQuestion::disp(i32 pass) {
    if (!is_open()) return;
    Font2D& font = question_font();
    const Layout l = layout();
    const i32 inner_left = l.left + kPadding, inner_right = l.right - kPadding;
    if (pass & 2) {
        fill(l.left, l.top, l.right, l.bottom, kBoxColour);
        frame(l.left, l.top, l.right, l.bottom, kFrameColour);
    }
    if (pass & 4) {
        font.put_text(inner_left, l.top + kPadding, title, kTitleColour, inner_right, 0, kTextModes, {});
        font.put_text(inner_left, l.bottom - kPadding - kHintHeight + 4, hint_of(kind), kHintColour, inner_right, 0,
                      kTextModes, {});
    }
    switch (kind) {
    case KIND_PROMPT:
        if (pass & 2) {
            fill(inner_left, l.body, inner_right, l.body + kFieldHeight + 3, kFieldColour);
            frame(inner_left, l.body, inner_right, l.body + kFieldHeight + 3, kFrameColour);
        }
        // Called in each pass, outside the tests of the bits, because the field is given the pass
        // and sorts its own drawing by it.
        field.disp(1, 1, pass);
        break;
    case KIND_CHOOSER:
        for (i32 shown = 0; shown < kRowsShown && first + shown < count; ++shown) {
            const i32 row = first + shown, top = l.body + shown * kRowHeight;
            if ((pass & 2) && row == highlighted)
                fill(inner_left, top, inner_right, top + kRowHeight - 1, kHighlightColour);
            if (pass & 4)
                font.put_text(inner_left + 4, top + 3, names[row], kRowTextColour, inner_right - 4, 0, kTextModes, {});
        }
        // Where the list goes on: a bar on the right, as long as the part shown.
        if ((pass & 2) && count > kRowsShown) {
            const i32 height = kRowsShown * kRowHeight;
            // Multiplying before dividing keeps the precision of whole numbers: with 36 names and
            // first at 12, the bar runs from 216 * 12 / 36 = 72 to 216 * 24 / 36 - 1 = 143 pixels
            // below the body's top.
            const i32 bar_top = l.body + height * first / count;
            const i32 bar_bottom = l.body + height * (first + kRowsShown) / count - 1;
            fill(inner_right - 3, bar_top, inner_right, bar_bottom, kFrameColour);
        }
        break;
    case KIND_CONFIRM:
        if (pass & 4)
            font.put_paragraph(inner_left, l.body, inner_right, l.body + kConfirmLines * kRowHeight, title,
                               kTitleColour, {.modes = kTextModes});
        for (i32 which : {0, 1}) {
            i32 bl, bt, br, bb;
            button_rect(which, &bl, &bt, &br, &bb);
            if (pass & 2) {
                fill(bl, bt, br, bb, kButtonColour);
                frame(bl, bt, br, bb, kFrameColour);
            }
            if (pass & 4) font.center_text(bl, bt, br, bb, which == 0 ? "Yes" : "No", kTitleColour, 0, kTextModes, {});
        }
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- the host

void ScreenEditorHost::wait(EditorQuestion& open_question) {
    // When the loop cannot be held this returns at once with the question still open, and ask then
    // cancels it, which also frees a prompt's field.
    if (sys.can_hold()) sys.run_modal(open_question);
}

void ScreenEditorHost::ask() {
    wait(question);
    // A loop that ended (or never ran) leaves it unanswered.
    if (question.is_open()) question.cancel();
}

bool ScreenEditorHost::prompt(const char* title, const char* default_text, char* out, i32 size) {
    question.open_prompt(title, default_text);
    ask();
    // A size of 0 or less leaves no room even for the terminator.
    if (!question.answered || size <= 0) return false;
    std::snprintf(out, size_t(size), "%s", question.text);
    return true;
}

i32 ScreenEditorHost::choose(const char* title, const char* const* names, i32 count) {
    // The question keeps the names pointer after this returns, but neither input nor disp reads it
    // once the question is closed.
    question.open_chooser(title, names, count);
    ask();
    return question.answered ? question.chosen : -1;
}

bool ScreenEditorHost::confirm(const char* text_asked) {
    question.open_confirm(text_asked);
    ask();
    // A question that nobody answered reads as No.
    return question.answered && question.yes;
}
