/*
 * Runs a modal-style entry box through its life: open builds the buttons, field, prompt buffer and
 * texture while hidden, show and hide toggle it, and close releases everything. While it is shown,
 * detect offers each tick's input to OK, then Cancel, then the text field. Hiding stamps a time
 * that process later compares with the tick clock to release the texture, and show loads it again
 * if needed. A non-null prompt buffer marks the box as open.
 */
#include "engine/ui2d/input_box.h"

#include <cstring>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/font.h"
#include "engine/ui2d/popup_window.h"

namespace {

constexpr u32 kBlack = 0xFF000000u;
constexpr i32 kEnter = 13;
constexpr i32 kEscape = 27;
constexpr i32 kNoController = 255;

}  // namespace

InputBox::InputBox() {
    // The buttons and the field hold nothing until `open` creates them.
    std::memset(static_cast<void*>(&ok_button), 0, sizeof ok_button);
    std::memset(static_cast<void*>(&cancel_button), 0, sizeof cancel_button);
    // The field is a polymorphic widget: zero what its construction set
    // instead of filling over its table pointer.
    field.scale = field.enabled = field.visible = 0;
    field.alignment = 0;
}

InputBox::~InputBox() { close(); }

void InputBox::open(i16 x, i16 y, i16 w, i16 h, i16 n, Font2D* new_font, u8 cancel) {
    // Opening an open box would lose its buffers and texture reference.
    if (prompt || texture || field.text) close();
    state = u8(state & ~kShown);
    left = x;
    top = y;
    // Right and bottom are derived from the raised size, so the minimum must be applied first.
    width = w >= PopUpWin::kMinWidth ? w : PopUpWin::kMinWidth;
    height = h >= PopUpWin::kMinHeight ? h : PopUpWin::kMinHeight;
    right = i16(left + width - 1);
    bottom = i16(top + height - 1);

    hide_time = 0;
    capacity = n;
    font = new_font;
    set = &popup_win_res;
    texture = texture_manager.load("POPUPWIN", TextureManager::LOAD_IMAGE, false, false);

    // OK keeps its place beside Cancel also when there is no Cancel button.
    const i16 button_y = i16(bottom - 45);
    if (ok_button.create(i16(right - 75), button_y, set, "OKU", "okD", "OKH", nullptr, {.release_mode = 1}))
        ok_button.set_help_bitmap("PopUpOk");
    if (cancel_button.create(i16(right - 45), button_y, set, "cancelU", "cancelD", "cancelH", nullptr,
                             {.release_mode = 1}))
        cancel_button.set_help_bitmap("PopUpCan");
    cancel_flag = cancel;
    // Create has just set the button up, so it is hidden afterwards; clearing drawn as well leaves
    // no trace of an earlier display.
    if (!cancel_flag) cancel_button.visible = cancel_button.drawn = 0;

    // A negative capacity would index before the buffer in `set_prompt`.
    prompt = static_cast<char*>(MEM_ALLOC_ZERO((n > 0 ? n : 0) + 1));

    field.create(i16(left + 20), i16(top + 70), i16(right - 20), nullptr, kFieldLength, font,
                 {.colour = kBlack, .modes = {1, 2, 0}, .alignment = TextBox2D::ALIGN_CENTRE});
}

// Pointers are nulled after release, so the destructor may run this again after an explicit close.
void InputBox::close() {
    cancel_button.deinit();
    ok_button.deinit();
    field.free();
    if (texture) {
        texture_manager.release(texture);
        texture = nullptr;
    }
    if (prompt) {
        MEM_DEL(prompt);
        prompt = nullptr;
    }
    font = nullptr;
}

void InputBox::set_prompt(const char* text) {
    if (!prompt || !text) return;
    // The buffer holds limit + 1 bytes, so index limit is its last byte. With capacity 5,
    // "Continue" is stored as "Conti" and the terminator lands at index 5.
    const i32 limit = capacity > 0 ? capacity : 0;
    i32 n = 0;
    while (n < limit && text[n]) ++n;
    std::memcpy(prompt, text, size_t(n));
    prompt[n] = 0;
    prompt[limit] = 0;
    if (!font) return;
    const i32 box_width = right - left + 1;
    // Drops one character per round and measures again. The test is strict: in a box 300 wide a
    // 300 pixel prompt still loses a character, while 299 stays. Without a font the prompt keeps
    // its full copied length.
    for (i32 i = n - 1; i >= 0; --i) {
        if (font->text_width(prompt, -1, 0, 0, 1.0f) < box_width) break;
        prompt[i] = 0;
    }
}

void InputBox::set_field_text(const char* text) { field.set_text(text); }

void InputBox::show() {
    // A box whose texture `process` gave back takes it again to be drawn.
    if (!texture && prompt) texture = texture_manager.load("POPUPWIN", TextureManager::LOAD_IMAGE, false, false);
    // The hide time may stay set here: process ignores it while the box is shown, and the next
    // hide overwrites it.
    state = u8(state | kShown);
    field.visible = 1;
    field.enabled = 1;
    field.set_focus();
}

void InputBox::hide() {
    state = u8(state & ~kShown);
    field.visible = 0;
    field.enabled = 0;
    field.kill_focus();
    hide_time = sys.last_tick_time;
}

void InputBox::disp(u8 pass) {
    if (!is_shown()) return;
    if (pass & 1) draw_popup_frame(left, top, right, bottom, set);
    help_system.set_help(left, top, right, bottom, "");
    ok_button.disp(pass);
    cancel_button.disp(pass);
    if ((pass & 4) && font && prompt)
        font->center_text(left + 20, top + 20, right - 20, field.top, prompt, kBlack, 0, {1, 2, 0}, {});
    field.disp(1, 1, pass);
}

i32 InputBox::detect() {
    if (!is_shown()) return 0;
    // OK is asked before the typed character is looked at, so Enter counts as acceptance whenever
    // the button reports it.
    if (ok_button.detect(kEnter, 0, kNoController, 0, 0, 0) != 0) {
        hide();
        return ACCEPTED;
    }
    if (input_device.event_char == kEnter) return DISMISSED;
    if (cancel_button.detect(kEscape, 0, kNoController, 0, 0, 0) != 0) {
        hide();
        return DISMISSED;
    }
    if (input_device.event_char == kEscape) return DISMISSED;
    // Reached only when neither button reported and the character was not Enter or Escape.
    return field.detect(1);
}

void InputBox::process() {
    if (is_shown() || hide_time == 0) return;
    // At exactly 10000 ms the texture is still kept; it goes at 10001.
    if (sys.last_tick_time - hide_time <= kTextureKeepMs) return;
    if (texture) {
        texture_manager.release(texture);
        texture = nullptr;
    }
    // Zero stops the count, so later ticks return early until the next hide.
    hide_time = 0;
}

void InputBox::set_font(Font2D* new_font) {
    if (new_font) font = new_font;
}
