/*
 * Draws and runs a message box, and keeps a list of items called from the last to the first.
 * `open` places the box, loads its texture, creates both buttons and allocates the message buffer;
 * `close` gives all of that back. In between, `show` sets the bit in `state` that `disp` and
 * `detect` test, and `detect` clears it when a button fires, so the box hides itself with its text
 * and buttons kept. The centring calls work out the edges again and then move the buttons to
 * match.
 */
#include "engine/ui2d/popup_window.h"

#include <cstring>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"

namespace {

constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr u32 kBlack = 0xFF000000u;
constexpr i32 kEnter = 13;
constexpr i32 kEscape = 27;
constexpr i32 kNoController = 255;

// The buttons sit in the band below the message, 45 pixels above the
// bottom; OK steps left to make room for Cancel.
constexpr i16 kButtonInset = 45;
constexpr i16 kOkInsetBesideCancel = 75;

}  // namespace

// With b = 200 the box ends at 150, the button band starts at 151 and its foot at 176. The middle
// pieces run from l + 16 to r - 24, ending one pixel before the right-hand pieces begin.
void draw_popup_frame(i16 l, i16 t, i16 r, i16 b, BmpRes* set) {
    // Every pop-up draws the same pictures: found by name once, and again
    // only when a set is read anew.
    static BmpBoxHandle top;
    static BmpHandle piece[6];
    const char* const names[6] = {"panel_10", "panel_11", "panel_12", "panel_13", "panel_14", "panel_15"};
    canvas.put_box(l, t, r, i16(b - 50), top, "top", set, kWhite, {}, 0.0f);
    const i16 band = i16(b - 49), foot = i16(b - 24);
    canvas.put_bitmap(l, band, piece[0], names[0], set, {.colour = kWhite, .bottom = foot});
    canvas.put_bitmap(i16(l + 16), band, piece[1], names[1], set,
                      {.colour = kWhite, .right = i16(r - 24), .bottom = foot});
    canvas.put_bitmap(i16(r - 23), band, piece[2], names[2], set, {.colour = kWhite, .bottom = foot});
    canvas.put_bitmap(l, foot, piece[3], names[3], set, {.colour = kWhite});
    canvas.put_bitmap(i16(l + 16), foot, piece[4], names[4], set, {.colour = kWhite, .right = i16(r - 24)});
    canvas.put_bitmap(i16(r - 23), foot, piece[5], names[5], set, {.colour = kWhite});
}

// ---------------------------------------------------------------- PopUpWin

PopUpWin::PopUpWin() {
    // The buttons hold nothing until `open` creates them.
    std::memset(static_cast<void*>(&ok_button), 0, sizeof ok_button);
    std::memset(static_cast<void*>(&cancel_button), 0, sizeof cancel_button);
}

PopUpWin::~PopUpWin() { close(); }

char* PopUpWin::open(i16 x, i16 y, i16 w, i16 h, u8 cancel, Font2D* new_font, u8 ok, i16 n) {
    // Opening an open pop-up would lose its buffer and texture reference.
    if (text || texture) close();
    state = u8(state & ~kShown);
    left = x;
    top = y;
    // The minimum is applied before the edges are worked out, because the buttons are placed from
    // `right` and `bottom`. A left of 100 and a width of 200 give width 269 and an inclusive right
    // edge of 368.
    width = w >= kMinWidth ? w : kMinWidth;
    height = h >= kMinHeight ? h : kMinHeight;
    right = i16(left + width - 1);
    bottom = i16(top + height - 1);

    font = new_font;
    set = &popup_win_res;
    texture = texture_manager.load("POPUPWIN", TextureManager::LOAD_IMAGE, false, false);

    cancel_flag = cancel;
    const i16 ok_inset = cancel_flag ? kOkInsetBesideCancel : kButtonInset;
    const i16 button_y = i16(bottom - kButtonInset);
    if (ok_button.create(i16(right - ok_inset), button_y, set, "OKU", "okD", "OKH", nullptr, {.release_mode = 1}))
        ok_button.set_help_bitmap("okD");
    if (cancel_button.create(i16(right - kButtonInset), button_y, set, "cancelU", "cancelD", "cancelH", nullptr,
                             {.release_mode = 1}))
        cancel_button.set_help_bitmap("cancelD");

    ok_flag = ok;
    if (!ok_flag) ok_button.visible = ok_button.drawn = 0;
    if (!cancel_flag) cancel_button.visible = cancel_button.drawn = 0;

    keep_active = 0;
    capacity = n;
    // A negative capacity would index before the buffer in `set_text`.
    const i32 bytes = (n > 0 ? n : 0) + 1;
    // One byte more than the capacity, for the closing zero. The box owns the buffer: the pointer
    // handed to the caller dies with `close`, which a second `open` also runs.
    text = static_cast<char*>(MEM_ALLOC(bytes));
    text[0] = 0;
    return text;
}

void PopUpWin::close() {
    cancel_button.deinit();
    ok_button.deinit();
    if (texture) {
        texture_manager.release(texture);
        texture = nullptr;
    }
    if (text) {
        MEM_DEL(text);
        text = nullptr;
    }
    font = nullptr;
}

void PopUpWin::set_text(const char* message) {
    if (!text || !message) return;
    // The same lower limit of 0 as in `open`, so both closing zeros land inside the buffer. A
    // capacity of 5 cuts "warning" to "warni".
    const i32 limit = capacity > 0 ? capacity : 0;
    i32 n = 0;
    while (n < limit && message[n]) ++n;
    std::memcpy(text, message, size_t(n));
    text[n] = 0;
    text[limit] = 0;
}

void PopUpWin::show() {
    state = u8(state | kShown);
    ok_button.down = 0;
    cancel_button.down = 0;
}

bool PopUpWin::suspended() const {
    if (keep_active) return false;
    // Rests while a tutorial lesson runs under the open option menu; neither
    // the tutorial nor the option menu exists yet, so nothing suspends it.
    return false;
}

void PopUpWin::disp(u8 pass) {
    if (!is_shown() || suspended()) return;
    if (pass & 1) draw_popup_frame(left, top, right, bottom, set);
    help_system.set_help(left, top, right, bottom, "");
    help_system.set_custom_help(left, top, right, bottom, "", "");
    ok_button.disp(pass);
    cancel_button.disp(pass);
    // The message stops 60 pixels above the bottom, clear of the button band. `fit_to_text`
    // depends on these margins: it wraps at `width` - 40 and adds 20 + 60 = 80 to the text's
    // height.
    if ((pass & 4) && font && text)
        font->center_paragraph(left + 20, top + 20, right - 20, bottom - 60, text, kBlack,
                               {.gap = 2, .modes = {1, 2, 0}});
}

// The buttons come before the bare key tests because they are handed the same keys. OK and CANCEL
// hide the box; the other results leave it shown. A typed Enter returns before the Cancel button
// is asked.
i32 PopUpWin::detect() {
    if (!is_shown() || suspended()) return NOTHING;
    if (ok_button.detect(kEnter, 0, kNoController, 0, 0, 0) != 0) {
        state = u8(state & ~kShown);
        return OK;
    }
    if (input_device.event_char == kEnter) return ENTER_KEY;
    if (cancel_button.detect(kEscape, 0, kNoController, 0, 0, 0) != 0) {
        state = u8(state & ~kShown);
        return CANCEL;
    }
    if (input_device.event_char == kEscape) return ESCAPE_KEY;
    if (input_device.press_count_in_area(left, top, right, bottom, 0) ||
        input_device.release_in_area(left, top, right, bottom, 0))
        return CLICK_INSIDE;
    return NOTHING;
}

void PopUpWin::set_font(Font2D* new_font) {
    if (new_font) font = new_font;
}

// The insets must match those in `open`. With `right` 368, Cancel stands at x 323 and OK at 293;
// without Cancel, OK takes 323 itself.
void PopUpWin::place_buttons() {
    const i16 ok_inset = cancel_flag ? kOkInsetBesideCancel : kButtonInset;
    const i16 button_y = i16(bottom - kButtonInset);
    ok_button.move(i16(right - ok_inset), button_y, -1, -1, 0);
    cancel_button.move(i16(right - kButtonInset), button_y, -1, -1, 0);
}

void PopUpWin::center_horizontally(i16 w) {
    left = i16((current_display_mode.width - w) / 2);
    width = w;
    right = i16(left + w - 1);
    place_buttons();
}

void PopUpWin::center_vertically(i16 h) {
    top = i16((current_display_mode.height - h) / 2);
    height = h;
    bottom = i16(top + h - 1);
    place_buttons();
}

void PopUpWin::set_left(i16 x) {
    left = x;
    right = i16(x + width - 1);
}

void PopUpWin::set_top(i16 y) {
    top = y;
    bottom = i16(y + height - 1);
}

// `text_width` is called for the layout it leaves in the font, which `last_text_height` then
// reads, so nothing may be measured between the two. Text, font and width must be set first. A
// message 60 pixels high gives a box 140 high.
void PopUpWin::fit_to_text() {
    if (!font || !text) return;
    font->text_width(text, -1, width - 40, 0, 1.0f);
    center_vertically(i16(font->last_text_height(2, 1.0f) + 80));
}

// ---------------------------------------------------------------- PopUpList

namespace {
constexpr i32 kListGrowStep = 5;
}

PopUpList::PopUpList() { items.init(sizeof(PopUpListItem*), kListGrowStep, 0); }

PopUpList::~PopUpList() {
    items.clear(true);
    items.release();
}

i32 PopUpList::index_of(PopUpListItem* item) const {
    // Searching from the end finds the last of several equal entries. Positions start at 1, which
    // leaves 0 free to mean absent.
    for (i32 k = items.count; k >= 1; --k)
        if (*static_cast<PopUpListItem**>(items.get(k)) == item) return k;
    return 0;
}

PopUpListItem* PopUpList::get(i32 n) const {
    if (n < 1 || n > items.count) return nullptr;
    return *static_cast<PopUpListItem**>(items.get(n));
}

// An empty list has no `existing` to find, so its first element has to be put in through `items`.
void PopUpList::insert_before(PopUpListItem* item, PopUpListItem* existing) {
    const i32 k = index_of(existing);
    if (k) items.insert_at(k, &item);
}

void PopUpList::insert_after(PopUpListItem* item, PopUpListItem* existing) {
    const i32 k = index_of(existing);
    if (k) items.insert_at(k + 1, &item);
}

void PopUpList::remove(PopUpListItem* item) {
    const i32 k = index_of(item);
    if (k) items.remove(k);
}

void PopUpList::clear() { items.clear(true); }

// An item may remove itself while it runs, as the positions below k do not shift. It must not
// shorten the list further: with three items, losing two at k = 3 leaves `get(2)` null, and the
// result is used unchecked.
void PopUpList::run_all() {
    for (i32 k = items.count; k >= 1; --k) get(k)->run();
}

bool PopUpList::detect() {
    bool taken = false;
    for (i32 k = items.count; k >= 1; --k)
        if (get(k)->detect(taken ? 1 : 0)) taken = true;
    return taken;
}
