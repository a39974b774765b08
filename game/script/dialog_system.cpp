/*
 * Keeps the dialogue window: its entries, its size, its input and its drawing. Adding an entry or
 * a choice runs layout(), which measures the texts and enlarges the window until they fit.
 * detect() turns a press into input_taken, and entries_finished() and entry_finished() depend on
 * that flag, so they must be asked before the next detect() clears it. disp() draws the entries
 * and thereby moves their typing on, which is what finally marks them finished. init() has to come
 * before use, and release() frees the entries and the texture.
 */
#include "game/script/dialog_system.h"

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/city/game_view_hooks.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "game/units/unit_player.h"
#include "game/units/unit_staff.h"

namespace {

constexpr i32 kEntryGrowStep = 20;
constexpr i32 kTextureKind = 1;
constexpr i32 kLineGap = 4;
constexpr i32 kEntryTop = 30;
constexpr i32 kEntryRightMargin = 29;
constexpr i32 kChoiceLeft = 30;
constexpr i32 kChoiceMargin = 50;
constexpr i32 kAreaWidthMargin = 44;
constexpr i32 kAreaHeightMargin = 69;
constexpr i32 kTextRoomMargin = 67;
constexpr i32 kScreenMargin = 100;
// Choices can be picked this far left of their text, which takes in the light drawn 15 pixels to
// the left.
constexpr i32 kPickReach = 20;
constexpr i32 kSpace = 32;
constexpr u32 kWhite = 0xFFFFFFFFu;

// The width is measured for its side effect only: last_text_height() reports on the text measured
// last, so the two calls must stay together and in this order.
i32 text_height(const char* text, i32 wrap) {
    font_verdana_12.text_width(text, -1, wrap, 0, 1.0f);
    return font_verdana_12.last_text_height(kLineGap, 1.0f);
}

}  // namespace

void DialogSystem::init() {
    // A second call changes nothing until release() has run.
    if (ready) return;
    frame_texture = nullptr;
    pictures = &dialog_system_res;
    x = kLeft;
    y = i16(current_display_mode.height - rise());
    debug_view = 0;
    // The debug view's switch is never drawn, so it never reports a click
    // in the running game.
    debug_button.create(0, 0, pictures, "arrdn_up", "arrdn_up", "arrdn_hl", nullptr, {});
    debug_button.set_help_text("", "Debug Mode Off");
    width = kWidth;
    height = kHeight;
    typing_speed = kTypingSpeed;
    ready = 1;
}

void DialogSystem::release() {
    if (!ready) return;
    pictures = nullptr;
    if (frame_texture) texture_manager.release(frame_texture);
    frame_texture = nullptr;
    debug_button.deinit();
    // The array holds bare pointers, so the entries must be deleted through clear() before the
    // array itself goes.
    clear();
    if (entries) mem_delete(entries);
    entries = nullptr;
    ready = 0;
}

i32 DialogSystem::rise() const { return sys.game_mode == GAME_MODE_CITY ? kCityViewRise : kPlaceViewRise; }

// Null also for a slot emptied by remove_entry(), so callers must test the result even for numbers
// within 1..count.
DialogEntry* DialogSystem::entry(i32 n) const {
    if (!entries || n < 1 || n > entries->count) return nullptr;
    return *static_cast<DialogEntry**>(entries->get(n));
}

namespace {

// A player unit's name, a customer's display name or a staff member's full
// name; empty for any other unit and for none.
const char* speaker_name(Unit* unit) {
    if (!unit) return "";
    if (const UnitPlayer* player = unit->as_player()) return player->display_name;
    if (UnitCustomer* customer = unit->as_customer()) return customer->get_name();
    if (const UnitStaff* staff = unit->as_staff()) return staff->get_name();
    return "";
}

}  // namespace

// Creates the entry, appends it and gives its number. The entry belongs to this window from then
// on and is deleted by remove_entry().
i32 DialogSystem::add_entry(i32 speaker, const char* text, i32 x1, i32 y1, i32 x2, i32 y2) {
    if (!entries) {
        entries = mem_new<DynArray>();
        entries->init(sizeof(DialogEntry*), kEntryGrowStep, 0);
    }
    auto* e = mem_new<DialogEntry>();
    e->speaker.assign(speaker_name(unit_array.get(speaker)));
    e->text.assign(text ? text : "");
    // Only x1 decides: -1 asks for the default area, whatever the other three values are.
    if (i16(x1) == -1) {
        e->x = kLeft;
        e->y = kEntryTop;
        e->width = i16(width - kAreaWidthMargin);
        e->height = i16(height - kAreaHeightMargin);
    } else {
        e->x = i16(x1);
        e->y = i16(y1);
        // Both corners lie inside the area: 10 to 109 is 100 wide.
        e->width = i16(x2 - x1 + 1);
        e->height = i16(y2 - y1 + 1);
    }
    e->active = 1;
    const i32 n = entries->append(&e);
    game_views.close_city_panels(true, true, false);
    layout();
    return n;
}

// Gives the choice's number within its entry, or 0 when there is no such entry.
i32 DialogSystem::add_choice(i32 n, const char* text, u8 active, i32 x1, i32 y1, i32 x2, i32 y2) {
    DialogEntry* e = entry(n);
    if (!e) return 0;
    auto* c = mem_new<DialogEntry>();
    c->text.assign(text ? text : "");
    // The width, and for choices accepted by shown() also y and height, are set anew by layout()
    // below; x keeps the value given here.
    if (i16(x1) == -1) {
        c->x = kChoiceLeft;
        c->width = i16(width - kChoiceMargin);
        // Without earlier choices this asks for number 0, which gives null and leads to the branch
        // for the first choice.
        if (const DialogEntry* last = e->choice(e->choice_count())) {
            const i32 top = last->y + last->height + kLineGap;
            const i32 bottom = top + text_height(c->text.c_str(), c->width) - 1;
            if (bottom > e->y + e->height - 1) {
                c->y = e->choice(1)->y;
                c->height = i16(bottom - top);
            } else {
                c->y = i16(top);
                c->height = i16(bottom - top + 1);
            }
        } else {
            i32 top = e->y;
            // An empty prompt takes no room, so the first choice moves up into its place.
            if (e->text.c_str()[0]) top += text_height(e->text.c_str(), e->width) + kLineGap;
            c->y = i16(top);
            c->height = i16(text_height(c->text.c_str(), c->width) - 1);
        }
    } else {
        c->x = i16(x1);
        c->y = i16(y1);
        c->width = i16(x2 - x1 + 1);
        c->height = i16(y2 - y1 + 1);
    }
    // Choices are not typed out, but they count as finished only after their next draw has run the
    // typing step.
    c->show_whole();
    c->active = active;
    const i32 number = e->add_choice(c);
    // The entry's own text is completed too, because disp() holds the choices back until it is
    // finished.
    e->show_whole();
    layout();
    return number;
}

void DialogSystem::remove_entry(i32 n) {
    DialogEntry* e = entry(n);
    if (!e) return;
    mem_delete(e);
    // The slot stays in the array as null, so the numbers of the other entries, which scripts hold
    // on to, do not shift.
    DialogEntry* none = nullptr;
    entries->update(&none, n);
}

// Entry numbers given out earlier must not be used after this.
void DialogSystem::clear() {
    if (!entries) return;
    for (i32 n = entries->count; n >= 1; --n) remove_entry(n);
    entries->clear(false);
}

i32 DialogSystem::get_choice(i32 n) const {
    const DialogEntry* e = entry(n);
    return e ? e->selected : 0;
}

// The height follows from the wrap width, so the width must be set first.
void DialogSystem::measure(DialogEntry& e) const { e.height = i16(text_height(e.text.c_str(), e.width)); }

// Starts from the basic size each time, so a window that had grown for a long text shrinks again
// for a short one.
void DialogSystem::layout() {
    width = kWidth;
    height = kHeight;
    const i32 screen_w = current_display_mode.width;
    y = i16(current_display_mode.height - rise());
    for (i32 n = 1; n <= count(); ++n) {
        DialogEntry* e = entry(n);
        if (!e) continue;
        e->width = i16(width - kEntryRightMargin - e->x);
        e->x = kLeft;
        e->y = kEntryTop;
        for (i32 c = 1; c <= e->choice_count(); ++c) e->choice(c)->width = i16(width - kChoiceMargin);
    }
    // Each round measures everything at the present width. While the texts are too high the window
    // is first widened, then, once it is wide enough for the screen, raised step by step.
    for (;;) {
        i32 total = 0;
        for (i32 n = 1; n <= count(); ++n) {
            DialogEntry* e = entry(n);
            if (!e) continue;
            const i32 top = e->y;
            if (e->text.c_str()[0]) measure(*e);
            total += e->height + kLineGap;
            for (i32 c = 1; c <= e->choice_count(); ++c) {
                DialogEntry* choice = e->choice(c);
                if (!shown(*choice)) continue;
                // Texts are stacked by running total. With the entry at 30 and its text 20 high,
                // the first choice lies at 30 + 24 = 54; if that is 16 high, the next lies at 74.
                choice->y = i16(top + total);
                measure(*choice);
                total += choice->height + kLineGap;
            }
        }
        if (total <= height - kTextRoomMargin) break;
        // On a screen 800 wide, widening goes on while the window is under 700.
        if (width < screen_w - kScreenMargin) {
            width = i16(width + kGrowStep);
            for (i32 n = 1; n <= count(); ++n) {
                DialogEntry* e = entry(n);
                if (!e) continue;
                // The texts must widen along with the window, or the next round would measure the
                // same heights again.
                e->width = i16(e->width + kGrowStep);
                for (i32 c = 1; c <= e->choice_count(); ++c) e->choice(c)->width += kGrowStep;
            }
        } else if (y > 0) {
            // The top rises by as much as the height grows, so the bottom edge stays where it is.
            y = i16(y - kGrowStep);
            height = i16(height + kGrowStep);
        } else {
            // A text taller than the whole screen stays cut rather than
            // moving the window off its top.
            break;
        }
    }
}

// Turns a choice's place into screen coordinates with inclusive edges. The gap below belongs to
// the choice above it: at y 50 and height 16 the area ends at 69, and the next choice begins at
// 70.
void DialogSystem::pick_area(const DialogEntry& c, i32 area[4]) const {
    area[0] = x + c.x - kPickReach;
    area[1] = y + c.y;
    area[2] = x + c.x + c.width - 1;
    area[3] = y + c.y + c.height - 1 + kLineGap;
}

i32 DialogSystem::detect(u8 taken) {
    // Cleared even when the input was taken elsewhere, so a press counts only until the next call.
    input_taken = 0;
    if (taken) return 0;
    typing_speed = kTypingSpeed;
    if (debug_button.created && debug_button.detect(0, 0, 255, 0, 0, 0)) {
        debug_view = !debug_view;
        debug_button.set_help_text("", debug_view ? "Debug Mode On" : "Debug Mode Off");
        layout();
        return 1;
    }
    const bool press = input_device.press_count(0) != 0;
    // Only the first step of a held space key presses on, not its repeats.
    const bool space = input_device.event_char == kSpace && input_device.hold_repeat_count() == 1;
    bool used = false;
    // One press completes every active entry. An entry still being typed becomes finished only at
    // its next draw, so the press that reveals the rest of the text does not also move the
    // conversation on; that takes another one.
    for (i32 n = count(); n >= 1; --n) {
        DialogEntry* e = entry(n);
        if (!e || !e->active || !(press || space)) continue;
        input_taken = 1;
        e->show_whole();
        used = true;
    }
    return used ? 1 : 0;
}

// Needs both a press since the last detect() and every remaining entry fully shown; emptied slots
// are passed over.
bool DialogSystem::entries_finished() const {
    if (!input_taken) return false;
    for (i32 n = 1; n <= count(); ++n) {
        const DialogEntry* e = entry(n);
        if (e && !e->finished) return false;
    }
    return true;
}

// An entry without choices needs only the press. Otherwise all shown choices must be finished and
// the press must lie on one of them, so the space key alone picks nothing. The choice hit is
// stored in selected, where get_choice() finds it.
bool DialogSystem::entry_finished(i32 n) {
    if (!input_taken) return false;
    DialogEntry* e = entry(n);
    if (!e) return false;
    if (!e->choice_count()) return true;
    for (i32 c = 1; c <= e->choice_count(); ++c)
        if (shown(*e->choice(c)) && !e->choice(c)->finished) return false;
    for (i32 c = 1; c <= e->choice_count(); ++c) {
        const DialogEntry* choice = e->choice(c);
        if (!shown(*choice)) continue;
        i32 a[4];
        pick_area(*choice, a);
        if (input_device.press_count_in_area(a[0], a[1], a[2], a[3], 0)) {
            e->selected = c;
            return true;
        }
    }
    return false;
}

// The top edge is split so that it suits the speaker's name: for a name 40 wide, top1 runs from x
// + 16 to x + 56, top2 starts there and top3 follows at x + 88. Neighbouring pieces meet at right
// - 24 and right - 23.
void DialogSystem::draw_frame(const DialogEntry& e) {
    const i32 right = x + width - 1, bottom = y + height - 1;
    const i32 name = e.speaker_width();
    auto put = [&](i32 px, i32 py, const char* picture, i32 to_right, i32 to_bottom) {
        canvas.put_bitmap(i16(px), i16(py), picture, pictures,
                          {.colour = kWhite, .right = i16(to_right), .bottom = i16(to_bottom)});
    };
    put(x, y, "topL", -1, -1);
    put(x + 16, y, "top1", x + 16 + name, -1);
    put(x + 16 + name, y, "top2", -1, -1);
    put(x + 48 + name, y, "top3", right - 24, -1);
    put(right - 23, y, "topR", -1, -1);
    put(x, y + 32, "L", -1, bottom - 24);
    put(x + 16, y + 32, "middle1", right - 24, bottom - 24);
    put(right - 23, y + 32, "R", -1, bottom - 24);
    put(x, bottom - 23, "botL", -1, -1);
    put(x + 16, bottom - 23, "bot", right - 24, -1);
    put(right - 23, bottom - 23, "botR", -1, -1);
}

// Gives false while a shown choice is unfinished, and later choices are then not drawn yet. Bit 1
// of the pass draws the pictures, bit 4 the texts; only the texts move the typing on.
bool DialogSystem::draw_choices(DialogEntry& e, u8 pass) {
    for (i32 c = 1; c <= e.choice_count(); ++c) {
        DialogEntry* choice = e.choice(c);
        if (!shown(*choice)) continue;
        if (pass & 4) choice->draw(x, y, typing_speed, pass);
        if (!choice->finished) return false;
    }
    for (i32 c = 1; c <= e.choice_count(); ++c) {
        DialogEntry* choice = e.choice(c);
        if (!shown(*choice)) continue;
        i32 a[4];
        pick_area(*choice, a);
        const i16 light_x = i16(x + choice->x - 15), light_y = i16(y + choice->y + 2);
        if (input_device.is_mouse_in_area(a[0], a[1], a[2], a[3])) {
            if (pass & 1) {
                canvas.put_bitmap(i16(x + choice->x - 2), i16(y + choice->y), "selecbar", pictures,
                                  {.colour = kWhite,
                                   .right = i16(x + choice->x + choice->width + 1),
                                   .bottom = i16(y + choice->y + choice->height - 1 + kLineGap)});
                canvas.put_bitmap(light_x, light_y, "light_r", pictures, {.colour = kWhite});
            }
            // The bar may have been put over the text in this same pass, so the text is drawn
            // again on top. The choice is finished by now, so its typing does not change.
            if (pass & 4) choice->draw(x, y, typing_speed, pass);
        } else if (pass & 1) {
            canvas.put_bitmap(light_x, light_y, "light_y", pictures, {.colour = kWhite});
        }
    }
    return true;
}

void DialogSystem::disp(u8 pass) {
    bool any = false;
    // The count alone does not tell, as removed entries leave null slots behind.
    for (i32 n = 1; n <= count() && !any; ++n) any = entry(n) != nullptr;
    if (!any) {
        // The frame texture is kept a while after the last line, so that a
        // conversation does not load and drop it at every step.
        if (last_shown && sys.last_tick_time - last_shown > kTextureKeepMs) {
            if (frame_texture) texture_manager.release(frame_texture);
            frame_texture = nullptr;
            last_shown = 0;
        }
        return;
    }
    // Zero means that no texture is waiting to be dropped, so a tick time of 0 is stored as 1.
    last_shown = sys.last_tick_time ? sys.last_tick_time : 1;
    if (!frame_texture) frame_texture = texture_manager.load(kTextureName, kTextureKind, false, false);
    for (i32 n = 1; n <= count(); ++n) {
        DialogEntry* e = entry(n);
        if (!e) continue;
        if (pass & 1) draw_frame(*e);
        debug_button.visible = 0;
        debug_button.drawn = 0;
        if (pass & 4) e->draw(x, y, typing_speed, pass);
        // The indicator invites a press to go on, so it appears only when the text is complete and
        // there is nothing to choose.
        if (e->finished && !e->choice_count() && (pass & 1)) animate();
        if (e->finished && e->choice_count() && !draw_choices(*e, pass)) return;
    }
}

void DialogSystem::animate() {
    const u32 now = misc.get_time_ms();
    // Phase 0 means not started and moves to 1 at once; after that the steps run 1, 2, 3, 1.
    if (!indicator_phase || now - indicator_time > kIndicatorStepMs) {
        indicator_phase = u8(indicator_phase % 3 + 1);
        indicator_time = now;
    }
    const i32 right = x + width - 1, bottom = y + height - 1;
    const bool over = input_device.is_mouse_in_area(right - 60, bottom - 35, right - 24, bottom - 19) != 0;
    char name[9] = "dot1_up";
    // The picture's name is patched in place: phase 2 with the mouse over it turns dot1_up into
    // dot2_hl.
    name[3] = char('0' + indicator_phase);
    if (over) {
        name[5] = 'h';
        name[6] = 'l';
    }
    canvas.put_bitmap(i16(right - 60), i16(bottom - 35), name, pictures, {.colour = kWhite});
}
