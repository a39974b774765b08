// The tutorial window: its layout, Minimise and Restore, dragging, the step's
// voice, drawing the framed box, the arrows, and the lesson dispatch that
// hands input, drawing and the per-frame step to the running lesson.
#include "interface/tutorial/tutorial_panel.h"

#include <cstdio>
#include <initializer_list>
#include <iterator>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/tutorial/tutorial.h"
#include "generated/texts/t_basic.h"
#include "interface/frontend/option_menu.h"
#include "interface/lesson_window.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/menus/food_menu_panel.h"
#include "interface/panel_layout.h"

namespace {

using P = TutorialPanel;

// The order of the four pointers must match the fields of LessonHandlers. Since detect, the two
// disp handlers and process are partly of the same type, a swap could compile and call the wrong
// one.
#define VANTRELLO_LESSON(n) \
    { &P::lesson##n##_detect, &P::lesson##n##_disp_before, &P::lesson##n##_disp_after, &P::lesson##n##_process }

// Position decides the lesson: handlers_of takes entry lesson - 1, so lesson 7 is the seventh
// entry. A new lesson has to go at the end, without gaps.
const P::LessonHandlers kLessonHandlers[] = {
    VANTRELLO_LESSON(1), VANTRELLO_LESSON(2),  VANTRELLO_LESSON(3),  VANTRELLO_LESSON(4),
    VANTRELLO_LESSON(5), VANTRELLO_LESSON(6),  VANTRELLO_LESSON(7),  VANTRELLO_LESSON(8),
    VANTRELLO_LESSON(9), VANTRELLO_LESSON(10), VANTRELLO_LESSON(11), VANTRELLO_LESSON(12),
};

#undef VANTRELLO_LESSON

constexpr i32 kTextureKind = 1;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
// Text in its own colour rather than the glyphs'.
constexpr DrawModes kTint = {2, 0, 0};
// Compared with the typed character in detect, not with a key code.
constexpr i32 kEscape = 27;
constexpr i32 kLeftButton = 0;
// The window before the first lesson places it.
constexpr i32 kStartX = 8, kStartY = 32, kStartSize = 200;
// The minimised box, from the right edge and below the top bar.
constexpr i32 kBoxRightGap = 80, kBoxTop = 32, kBoxWidth = 120, kBoxExtraHeight = 25;
constexpr i32 kCaptionGap = 2;
constexpr i32 kArrowMargin = 34;

// The captions, in button-code order.
const char* caption_of(i32 code) {
    // The text numbers don't follow the button codes: minimise uses text 2 and restore text 1. The
    // default covers Complete and would also catch an unknown code, so the caption is never null.
    switch (code) {
    case P::MINIMISE: return t_basic_tutor_2();
    case P::RESTORE: return t_basic_tutor_1();
    case P::NEXT: return t_basic_tutor_3();
    default: return t_basic_tutor_4();
    }
}

// Measured from the text on each call, so the button rectangles fit whatever length the caption
// has.
i32 caption_width(i32 code) { return font_verdana_10_bold.text_width(caption_of(code), -1, 0, 0, 1.0f); }

// Clearing drawn together with the change means the old drawn mark doesn't outlive a change of
// visibility.
void set_shown(Button2D& b, bool shown) {
    b.visible = u8(shown);
    b.drawn = 0;
}

// The four arrows: picture, base corner and the direction they move in.
struct ArrowRow {
    const char* name;
    bool right_x, bottom_y;  // based on x2 / y2 rather than x1 - 24 / y1 - 24
    // Multiplied by the phase less one in draw_arrows, so 1 and -1 give the direction and the
    // phase gives the distance.
    i32 step_x, step_y;
};
// The index of a row also picks its entry in arrow_handles, so the order of rows ties each picture
// to its handle.
const ArrowRow kArrows[] = {
    {"rightd", false, false, 1, 1},
    {"downl", true, false, -1, 1},
    {"upr", false, true, 1, -1},
    {"leftu", true, true, -1, -1},
};

// The nine frame pieces: where each starts and which edges it stretches to.
struct FramePiece {
    const char* name;
    // An index into the xs table of draw_frame, as y_from is into ys; the two tables and these
    // codes have to change together.
    i32 x_from;  // 0 x1, 1 x2 - 24, 2 x1 + 16
    i32 y_from;  // 0 y1, 1 y2 - 32, 2 y1 + 16
    bool stretch_x, stretch_y;
};
// The corners keep their own size; the edges and the 1PX centre stretch to fill what lies between.
// For a window from 8,32 to 207,231, TL starts at 8,32, BR at 183,199, and T runs from x 24 to
// 182.
const FramePiece kFrame[] = {
    {"TL", 0, 0, false, false}, {"TR", 1, 0, false, false}, {"BL", 0, 1, false, false},
    {"BR", 1, 1, false, false}, {"T", 2, 0, true, false},   {"B", 2, 1, true, false},
    {"L", 0, 2, false, true},   {"R", 1, 2, false, true},   {"1PX", 2, 2, true, true},
};

// The minimised box's rectangle and its caption's size.
void minimised_box(i32 out[4], i32* tw, i32* th) {
    *tw = caption_width(P::RESTORE);
    *th = font_verdana_10_bold.last_text_height(kCaptionGap, 1.0f);
    // The left edge moves with the caption while the width is fixed. On a screen 1024 wide with a
    // caption of 90 the box runs from 854 to 974.
    out[0] = current_display_mode.width - (*tw + kBoxRightGap);
    out[1] = kBoxTop;
    out[2] = out[0] + kBoxWidth;
    out[3] = out[1] + *th + kBoxExtraHeight;
}

// Reached through the Complete row of kButtons, by click or by Enter. Besides ending the lesson it
// has to close the option menu and resume the game, or either could stay as the lesson left it.
bool complete_lesson(TutorialPanel&) {
    tutorial.quit_lesson();
    option_menu.close();
    sys.resume();
    return true;
}
bool minimise_box(TutorialPanel& panel) {
    panel.minimise();
    return true;
}
bool restore_box(TutorialPanel& panel) {
    panel.restore();
    return true;
}

// The box's buttons, row i the button of code i. They draw themselves (a face
// and their caption) where layout_buttons puts them; Next is read by the
// lessons, Complete also answers Enter.
const PanelButtonRow<TutorialPanel> kButtons[] = {
    {&TutorialPanel::minimise_button, {}, 0, 0, "HELPMIN", nullptr, minimise_box},
    {&TutorialPanel::restore_button, {}, 0, 0, "HELPMAX", nullptr, restore_box},
    {&TutorialPanel::next_button, {}, 0, 0, "HELPNEXT", nullptr, nullptr},
    {&TutorialPanel::complete_button, {}, 0, 0, "HELPCOMP", nullptr, complete_lesson},
};
// The row number becomes the button's id in init, and draw_button reads that id back as the button
// code. A missing row would give the buttons the wrong captions and faces.
static_assert(std::size(kButtons) == TutorialPanel::COMPLETE + 1, "a row for every button code");

}  // namespace

// The panels below reach the lesson window through this table.
const LessonWindowHooks lesson_window = {
    .minimise = [] { tutorial_panel.minimise(); },
    .restore = [] { tutorial_panel.restore(); },
    .show = [] { tutorial_panel.show(); },
    .reset = [] { tutorial_panel.reset(); },
    .note_minigame_done = [] { tutorial_panel.minigame_done = 1; },
    .note_item_detail_closed = [] { tutorial_panel.item_detail_closed = 1; },
};

u8 TutorialPanel::dragging = 0;
u32 TutorialPanel::next_arrow_time = 0;

// Null for a number outside the table, such as 0 when no lesson runs; every caller tests it before
// going through the pointers.
const TutorialPanel::LessonHandlers* TutorialPanel::handlers_of(i32 lesson) {
    constexpr i32 count = i32(sizeof(kLessonHandlers) / sizeof(kLessonHandlers[0]));
    return lesson >= 1 && lesson <= count ? &kLessonHandlers[lesson - 1] : nullptr;
}

bool TutorialPanel::init() {
    pictures = &tutorial_panel_res;
    left = kStartX;
    top = kStartY;
    width = height = kStartSize;
    right = i16(left + width - 1);
    bottom = i16(top + height - 1);
    for (size_t code = 0; code < std::size(kButtons); ++code) {
        Button2D& b = this->*kButtons[code].button;
        // The rectangle is only a placeholder. layout_buttons places three of the buttons at the
        // end of init, and draw_frame places Restore while the box is minimised.
        b.create_custom(0, 0, -1, -1, draw_button, kButtons[code].options);
        b.id = i16(code);
        b.set_help_bitmap(kButtons[code].help);
    }
    complete_button.shortcut = kKeyEnter;
    layout_buttons();
    // Not loaded here: draw_frame fetches the texture when it first needs it.
    frame_texture = nullptr;
    hide_time = 0;
    minimised = 0;
    return true;
}

bool TutorialPanel::deinit() {
    for (Button2D* b : {&minimise_button, &restore_button, &next_button, &complete_button}) b->deinit();
    pictures = nullptr;
    // The texture may never have been loaded, or process may have released it already, so a null
    // is normal here. Clearing the pointer keeps it from being released twice.
    if (frame_texture) texture_manager.release(frame_texture);
    frame_texture = nullptr;
    return true;
}

void TutorialPanel::layout_buttons() {
    // Everything hangs on the bottom corners, so it must run after each change of the rectangle.
    // With a caption of 60, Minimise spans x1 + 15 to x1 + 95. Next and Complete share the same
    // right edge, since only one of them is shown at a time.
    const i32 x1 = left, y2 = bottom, x2 = right;
    minimise_button.move(i16(x1 + 15), i16(y2 - 32), i16(x1 + 35 + caption_width(MINIMISE)), i16(y2 - 17), 0);
    next_button.move(i16(x2 - 45 - caption_width(NEXT)), i16(y2 - 32), i16(x2 - 25), i16(y2 - 17), 0);
    complete_button.move(i16(x2 - 45 - caption_width(COMPLETE)), i16(y2 - 32), i16(x2 - 25), i16(y2 - 17), 0);
}

void TutorialPanel::set_rect(i32 x, i32 y, i32 w, i32 h, u8) {
    const i32 sw = current_display_mode.width, sh = current_display_mode.height;
    // The right and bottom edges are clamped before the left and top. On a screen 800 wide, a
    // window 200 wide at x 700 moves to 600 and ends at 799. One larger than the screen starts at
    // 0 and sticks out on the far side, keeping its top left corner in view.
    if (x + w > sw) x = sw - w;
    if (y + h > sh) y = sh - h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    left = i16(x);
    top = i16(y);
    width = i16(w);
    height = i16(h);
    right = i16(x + w - 1);
    bottom = i16(y + h - 1);
    layout_buttons();
}

void TutorialPanel::minimise() {
    // A second call would save the small box over restore_rect, and the window's real place and
    // size would be lost.
    if (minimised) return;
    i32 box[4], tw, th;
    minimised_box(box, &tw, &th);
    restore_rect[0] = left;
    restore_rect[1] = top;
    restore_rect[2] = right;
    restore_rect[3] = bottom;
    left = i16(box[0]);
    top = i16(box[1]);
    right = i16(box[2]);
    bottom = i16(box[3]);
    // The next per-frame clamp shrinks the rectangle to the caption's size;
    // the box itself is drawn from the corner computed here.
    width = i16(tw);
    height = i16(th);
    minimised = 1;
    set_shown(next_button, false);
    set_shown(minimise_button, false);
    set_shown(complete_button, false);
    set_shown(restore_button, true);
}

void TutorialPanel::restore() {
    if (!minimised) return;
    // The saved corners are inclusive, hence the + 1: 8 to 207 is a width of 200. Going through
    // set_rect also fits the window to the present screen size and moves the buttons along.
    set_rect(restore_rect[0], restore_rect[1], restore_rect[2] - restore_rect[0] + 1,
             restore_rect[3] - restore_rect[1] + 1);
    minimised = 0;
    set_shown(minimise_button, true);
    // Restore must choose again between the two, because minimise hid both and the lesson may have
    // reached its last step meanwhile.
    set_shown(complete_button, tutorial.finished != 0);
    set_shown(next_button, tutorial.finished == 0);
    set_shown(restore_button, false);
}

void TutorialPanel::show() {
    // The pair brings the window to its full state from either start. If it was open, minimise
    // saves the rectangle and restore puts it back; if it was minimised, the first call does
    // nothing. Either way the rectangle is clamped and the buttons are set afresh.
    minimise();
    restore();
    minigame_done = 0;
    visible = 1;
    drawn = 0;
}

void TutorialPanel::clear_lesson_fields() {
    lesson1_item_count = 0;
    lesson2_over_menu_button = lesson2_over_add_button = lesson2_over_food_menu_button = 0;
    lesson2_dish_count = lesson2_beverage_count = 0;
    lesson2_drop_down_seen = lesson2_title_selector_seen = 0;
}

void TutorialPanel::reset() {
    clear_lesson_fields();
    visible = 0;
    drawn = 0;
    // Starts the wait after which process releases the frame texture, so hiding the window briefly
    // doesn't force a reload.
    hide_time = misc.get_time_ms();
}

void TutorialPanel::hide_next() { set_shown(next_button, false); }

void TutorialPanel::show_next() { set_shown(next_button, true); }

bool TutorialPanel::next_pressed(u16 key) { return next_button.detect(key, 0, 255, 0, 0, 0) != 0; }

// Input is offered in a fixed order: Escape, the window's own buttons, dragging, then the running
// lesson. Whatever is taken early never reaches the lesson's detect handler.
bool TutorialPanel::detect(u8 already_used) {
    if (already_used) return false;
    bool taken = false;
    if (input_device.event_char == kEscape && sys.game_mode == GAME_MODE_CITY) {
        // A pop-up of the food menu keeps Escape for itself.
        if (!food_menu_interface.popup_up()) {
            if (option_menu.visible) {
                option_menu.close();
            } else {
                option_menu.open();
                option_menu.show();
            }
        }
        taken = true;
    }
    // The empty branch is deliberate: once Escape is taken, the buttons and the dragging below are
    // skipped.
    if (taken) {
    } else if (click_row(*this, kButtons, COMPLETE) || click_row(*this, kButtons, MINIMISE) ||
               click_row(*this, kButtons, RESTORE)) {
        taken = true;
    } else {
        auto on = [](const Button2D& b) {
            return input_device.is_mouse_in_area(b.draw_rect[0], b.draw_rect[1], b.draw_rect[2], b.draw_rect[3]) != 0;
        };
        // A press on Minimise or Next must not start a drag, and the minimised box can't be
        // dragged at all.
        if (!minimised && !on(minimise_button) && !on(next_button) &&
            input_device.single_press_in_area(left, top, right, bottom, kLeftButton)) {
            drag_anchor[0] = i16(input_device.x);
            drag_anchor[1] = i16(input_device.y);
            dragging = 1;
            taken = true;
        }
        // Checked wherever the mouse is, so a drag also ends when the button is let go outside the
        // window.
        if (input_device.release(kLeftButton)) dragging = 0;
        if (dragging && input_device.is_button_down(kLeftButton)) {
            // Movement is measured from the last position, not from the start of the drag, so the
            // anchor has to follow each time. From anchor 100,50 to mouse 110,47 the window moves
            // by 10 and -3, and 110,47 becomes the new anchor.
            const i32 dx = input_device.x - drag_anchor[0], dy = input_device.y - drag_anchor[1];
            drag_anchor[0] = i16(input_device.x);
            drag_anchor[1] = i16(input_device.y);
            set_rect(left + dx, top + dy, width, height);
        }
    }
    if (taken) return true;
    // Returning before the lesson is asked keeps its detect handler, which takes most input, from
    // blocking the option menu.
    if (option_menu.visible && option_menu.mouse_on_menu()) return false;
    const LessonHandlers* lesson = handlers_of(tutorial.lesson);
    return lesson && (this->*lesson->detect)() != 0;
}

void TutorialPanel::announce_step() {
    // disp calls this in every pass, so the flag is what keeps the voice from starting over each
    // time.
    if (step_announced) return;
    sound_man.stop_voice();
    char record[32], archive[64];
    // The step index counts from 0 and the recordings from 1, with two digits: lesson 7 at index 0
    // gives TUT7-01.
    std::snprintf(record, sizeof record, "TUT%d-%02d", i32(tutorial.lesson), i32(tutorial.step_index) + 1);
    std::snprintf(archive, sizeof archive, "RESOURCE\\Wav_tut%d.res", i32(tutorial.lesson));
    // A missing archive just means silence. The step is marked as announced all the same, so the
    // disk isn't asked again in every pass.
    if (misc.file_exists(archive)) sound_man.play_voice(archive, record, true);
    step_announced = 1;
}

bool TutorialPanel::disp(i32 pass) {
    const TutorialStep* step = tutorial.current_step_record();
    if (!step) return false;
    announce_step();
    help_system.set_help(left, top, right, bottom, "", -1, -1);
    // The default for each pass, set before the lesson's disp_before so that the handler can
    // override it.
    if (!minimised) {
        set_shown(next_button, tutorial.finished == 0);
        set_shown(complete_button, tutorial.finished != 0);
    }
    const LessonHandlers* lesson = handlers_of(tutorial.lesson);
    if (lesson) (this->*lesson->disp_before)(pass);
    draw_frame(pass);
    // Applied after the handler, which may have called show_next without knowing that the box is
    // minimised.
    if (minimised) {
        set_shown(restore_button, true);
        set_shown(next_button, false);
        set_shown(complete_button, false);
        restore_button.disp(pass);
    } else {
        // The text area stops 36 above the bottom edge, which leaves room for the row of buttons
        // that starts at 32.
        if (pass & kPassText)
            font_verdana_12.put_paragraph(left + 16, top + 16, right - 24, bottom - 36, step->text, kBlack,
                                          {.modes = kTint, .alignment = 1});
        set_shown(restore_button, false);
        minimise_button.disp(pass);
        next_button.disp(pass);
        complete_button.disp(pass);
    }
    if (lesson) (this->*lesson->disp_after)(pass);
    return true;
}

void TutorialPanel::draw_frame(i32 pass) {
    // Also brings the texture back after process has released it, so the window can be shown again
    // at any time.
    if (!frame_texture) frame_texture = texture_manager.load("TUTORIN", kTextureKind, false, false);
    if (!tutorial.current_step_record()) return;
    i32 x1 = left, y1 = top, x2 = right, y2 = bottom;
    // The stored rectangle can't be used here: set_rect, run each frame by process, has cut it to
    // the caption's size. The box is worked out again, and Restore is placed by it in every pass,
    // ahead of the pictures test.
    if (minimised) {
        i32 box[4], tw, th;
        minimised_box(box, &tw, &th);
        x1 = box[0];
        y1 = box[1];
        x2 = box[2];
        y2 = box[3];
        restore_button.move(i16(x1 + 10), i16(y1 + 5), i16(x1 + tw + 30), i16(y1 + 20), 0);
    }
    if (!(pass & kPassPictures)) return;
    const i32 xs[3] = {x1, x2 - 24, x1 + 16}, ys[3] = {y1, y2 - 32, y1 + 16};
    for (i32 i = 0; i < 9; ++i) {
        const FramePiece& piece = kFrame[i];
        ImageOptions image;
        image.colour = kWhite;
        // Ends one pixel before the right-hand column, which starts at x2 - 24, so the pieces meet
        // without overlapping.
        if (piece.stretch_x) image.right = i16(x2 - 25);
        if (piece.stretch_y) image.bottom = i16(y2 - 32);
        canvas.put_bitmap(i16(xs[piece.x_from]), i16(ys[piece.y_from]), frame_handles[i], piece.name, pictures, image);
    }
}

bool TutorialPanel::draw_button(Button2D* button, i32 pass) {
    // The button calls this as a plain function without a panel, so the panel's pictures are
    // reached through the global object.
    TutorialPanel& panel = tutorial_panel;
    const i32 code = button->id;
    const i32 bx1 = button->draw_rect[0], by1 = button->draw_rect[1];
    if (pass & kPassPictures) {
        char face[8];
        // Complete shares the face of Next; only the captions tell them apart.
        const char* base = code == MINIMISE ? "min" : code == RESTORE ? "max" : "next";
        const bool over = input_device.is_mouse_in_area(bx1, by1, button->draw_rect[2], button->draw_rect[3]) != 0;
        // A pressed button wins over one the mouse is on: Next gives nextd, then nexth, otherwise
        // nexto. The longest name is five characters, which fits the buffer with its terminator.
        std::snprintf(face, sizeof face, "%s%c", base, button->down ? 'd' : over ? 'h' : 'o');
        // Next and Complete have their face to the right of the caption. With a caption of 60 it
        // starts 65 in, inside the width of 80 that layout_buttons gave them.
        const i32 offset = code == NEXT || code == COMPLETE ? caption_width(code) + 5 : 0;
        canvas.put_bitmap(i16(bx1 + offset), i16(by1), face, panel.pictures, {});
    }
    if (pass & kPassText) {
        const bool right_of_face = code == MINIMISE || code == RESTORE;
        font_verdana_10_bold.put_text(right_of_face ? bx1 + 20 : bx1, by1 + 2, caption_of(code), kWhite, -1, 0, {}, {});
    }
    return true;
}

void TutorialPanel::process() {
    if (!visible) {
        // A hide_time of 0 means there is nothing to wait for. It is set back to 0 after the
        // release, so this runs once for each time the window is hidden.
        if (hide_time != 0 && misc.get_time_ms() - hide_time > kReleaseAfterMs) {
            if (frame_texture) texture_manager.release(frame_texture);
            frame_texture = nullptr;
            hide_time = 0;
        }
        return;
    }
    const u32 now = misc.get_time_ms();
    if (now > next_arrow_time) {
        // The phase runs from 1 to kArrowPhases and wraps to 1, at most one step per kArrowStepMs,
        // so the arrows' pace doesn't follow the frame rate.
        if (++arrow_phase > kArrowPhases) arrow_phase = 1;
        next_arrow_time = now + kArrowStepMs;
    }
    // Repeated each frame even when nothing has moved, so the window comes back into view if the
    // screen size changes.
    set_rect(left, top, width, height);
    if (const LessonHandlers* lesson = handlers_of(tutorial.lesson)) (this->*lesson->process)();
}

void TutorialPanel::draw_arrows(i32 x1, i32 y1, i32 x2, i32 y2) {
    if (option_menu.visible || game_option_menu.is_shown()) return;
    // Phase 1 means no shift, so each cycle starts at the base corner.
    const i32 p = arrow_phase - 1;
    // Inside the 3D view's rectangle, away from its right and bottom edges.
    const DisplayMode& d = current_display_mode;
    const i32 area_x1 = d.view_left, area_y1 = d.view_top;
    const i32 area_x2 = d.view_right - kArrowMargin, area_y2 = d.view_bottom - kArrowMargin;
    for (i32 i = 0; i < 4; ++i) {
        const ArrowRow& a = kArrows[i];
        // The arrows sit around the rectangle's corners. For one from 100,100 to 150,120 and an
        // arrow size of 24, the first starts at 76,76 and moves down and right, the last starts at
        // 150,120 and moves up and left.
        const i32 px = a.right_x ? x2 : x1 - kArrowSize, py = a.bottom_y ? y2 : y1 - kArrowSize;
        // Tested for each arrow by itself and on its base corner without the shift, so an arrow
        // near the edge is either there for the whole cycle or not at all.
        if (!(area_x1 < px && px < area_x2 && area_y1 < py && py < area_y2)) continue;
        canvas.put_bitmap(i16(px + a.step_x * p), i16(py + a.step_y * p), arrow_handles[i], a.name, pictures, {});
    }
}

void TutorialPanel::draw_arrows_at(const Button2D& b) {
    draw_arrows(b.draw_rect[0], b.draw_rect[1], b.draw_rect[2], b.draw_rect[3]);
}

void TutorialPanel::draw_arrows_span(const Button2D& first, const Button2D& last) {
    // Takes the top left of the first and the bottom right of the last, so the buttons must be
    // given in that order on screen for the arrows to enclose the run.
    draw_arrows(first.draw_rect[0], first.draw_rect[1], last.draw_rect[2], last.draw_rect[3]);
}
