// The customer conversation panel: speeches and answers, their layout and
// typing, the two portraits, the input that advances or answers, and what
// the scripts' waits ask of it. Texts are cut to their room on the way in;
// nothing here allocates after init.
#include "interface/customers/customer_dialog_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/panel_hooks.h"
#include "game/res/model_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "game/units/unit_customer.h"
#include "game/tutorial/tutorial.h"
#include "interface/customers/chef_choice_panel.h"
#include "interface/customers/customer_panel.h"
#include "interface/panel_layout.h"
#include "interface/staff/staff_figure.h"

namespace {

constexpr u32 kBlack = 0xFF000000u, kYellow = 0xFFFFE040u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kEscape = 27, kSpace = ' ';
constexpr i32 kTextureKind = 1;
constexpr i32 kLineGap = 4;
// The dots have three phases, so one full round takes about a second and a half.
constexpr u32 kIndicatorStepMs = 500;
constexpr i32 kGrowStep = 20;
constexpr i32 kUnitFlagBusy = 0x80;

void put(i32 x, i32 y, const char* name, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, &customer_dialog_res, options);
}

// The target must hold kTextRoom + 1 bytes: a longer text is cut to 400 characters with its end
// mark kept, and a null text becomes an empty one.
void copy_text(char* to, const char* from) {
    std::snprintf(to, CustomerDialogPanel::kTextRoom + 1, "%s", from ? from : "");
}

// Each line counts with the gap below it, the last one too: three lines of a 14-high font give 3 *
// (14 + 4) = 54. Empty text or a width of zero or less takes no height.
i32 text_height(const char* text, i32 width) {
    if (!text || !*text || width <= 0) return 0;
    i32 total = 0, first = 0;
    font_verdana_12.measure_lines(0, 0, width - 1, 0x7FFF, text, kLineGap, &total, &first, {});
    return total * (font_verdana_12.line_height + kLineGap);
}

}  // namespace

// Counted in bytes and worked out anew on each call; typed runs from 0 up to this number.
i32 CustomerDialogPanel::Entry::length() const { return i32(std::strlen(text)); }

// ---- life -----------------------------------------------------------------------------------------------------

namespace {

bool choose_chef(CustomerDialogPanel&) {
    customer_dialog_select_chef_panel.open();
    return true;
}

// The panel's buttons, read in this order; the layout moves them beside
// the bubbles, and Chef shows only where a chef may be chosen.
constexpr PanelButtonRow<CustomerDialogPanel> kButtons[] = {
    {&CustomerDialogPanel::chef_button,
     {"chefUp", "chefDn", "chefHl"},
     0,
     0,
     nullptr,
     nullptr,
     choose_chef,
     {.release_mode = 1, .visible = 0}},
    {&CustomerDialogPanel::close_button,
     {"closeU", "closeD", "closeO"},
     0,
     0,
     nullptr,
     nullptr,
     close_panel,
     {.release_mode = 1}},
};

}  // namespace

bool CustomerDialogPanel::init() {
    const i32 h = current_display_mode.height;
    pictures = &customer_dialog_res;
    // Zero means that no release of the texture is pending in process().
    close_time = 0;
    typing_speed = kTypingSpeed;
    // The buttons start at the origin, and set_layout() at the end of init moves them to their
    // places, so they must exist before it.
    create_panel_buttons(*this, kButtons, pictures, {0, 0});
    close_button.shortcut = kEscape;
    // Cleared before the layout, which reads the name and the answers of each speech that is
    // present.
    has_speech[CUSTOMER] = has_speech[CHEF] = 0;
    for (i32 k = 0; k < kSides; ++k) {
        // Opened again, the panel gives back the figures and the scene of its last opening first.
        if (views[k]) {
            // The figure goes before the scene is freed, since dropping it needs both the scene
            // and the actor list.
            if (actors[k]) staff_figure::drop(scenes[k], *actors[k], body[k], head[k]);
            scenes[k].free();
        }
        staff_figure::make_view(scenes[k], views[k], actors[k], {});
        // Each talk shows two figures and drops them at its end: kept by
        // look, the next talk's guest or chef of a look seen before takes
        // them back without building a body, a head or their skinned copies.
        actors[k]->keep_removed(true);
        body[k] = head[k] = nullptr;
        // A zero here matches the fresh scene: the next portrait is built anew, and the next
        // open() lights the scene again.
        portrait_of[k] = 0;
        lit[k] = 0;
    }
    // Both bubbles together are 105 + 120 = 225 high, so on a screen 768 high the panel runs from
    // row 493 to row 717 and leaves 50 rows free below.
    set_layout(20, h - 275, kDefaultWidth, kCustomerHeight, kDefaultWidth, kChefHeight);
    return true;
}

bool CustomerDialogPanel::deinit() {
    for (i32 k = 0; k < kSides; ++k) {
        // Teardown runs from the inside out: the figure while its list and scene still exist, then
        // the list, the view and at last the scene.
        if (actors[k]) staff_figure::drop(scenes[k], *actors[k], body[k], head[k]);
        if (actors[k]) mem_delete(actors[k]);
        actors[k] = nullptr;
        if (views[k]) {
            views[k]->free();
            mem_delete(views[k]);
        }
        views[k] = nullptr;
        scenes[k].free();
        lit[k] = 0;
        has_speech[k] = 0;
    }
    // The texture may already be gone, released by process() some time after the last close.
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    chef_button.deinit();
    close_button.deinit();
    pictures = nullptr;
    return true;
}

// ---- opening and closing --------------------------------------------------------------------------------------

void CustomerDialogPanel::open() {
    city_view.close_panels(true, true, false);
    visible = 1;
    drawn = 0;
    // The restaurant's leading chef speaks: one who may lead linked chefs, else any chef not busy elsewhere.
    chef = 0;
    // The first free chef met, kept in case no special one turns up. The units are walked from the
    // last to the first: with a plain chef at 1, a special one at 2 and a plain one at 4, any
    // takes number 4, then chef takes number 2 and the walk ends. With no firm or no free chef,
    // chef stays 0.
    i16 any = 0;
    if (Firm* firm = city_view.current_firm())
        for (i32 n = firm->unit_count(); n >= 1 && !chef; --n) {
            Unit* u = unit_array.get(firm->get_unit_id(n));
            UnitChef* c = u ? u->as_chef() : nullptr;
            if (!c || (u->flags & kUnitFlagBusy)) continue;
            if (c->is_special()) chef = i16(u->id);
            if (!any) any = i16(u->id);
        }
    if (!chef) chef = any;
    for (i32 k = 0; k < kSides; ++k) {
        if (actors[k]) staff_figure::drop(scenes[k], *actors[k], body[k], head[k]);
        // The scene holds nothing but its figure, dropped above, and its
        // light, which no talk changes: lit once for the view it was made
        // with, a later talk finds it as this one leaves it.
        if (!lit[k]) staff_figure::light_scene(scenes[k], views[k] ? views[k]->camera.heading : 0.0f);
        lit[k] = 1;
        // Must go back to zero along with the dropped figure; otherwise the same customer speaking
        // again would pass for already built and the portrait would stay empty.
        portrait_of[k] = 0;
    }
    load_chef_portrait();
    // The stage says whose turn it is: 0 while the customer's speech is typed, 1 when it waits for
    // a press, 2 when the chef may speak, 3 after a press on the chef's turn. detect(),
    // draw_speech() and disp() all go by it.
    stage = 0;
    indicator_phase = 1;
    indicator_ms = 0;
}

void CustomerDialogPanel::close() {
    for (i32 k = 0; k < kSides; ++k) {
        if (actors[k]) staff_figure::drop(scenes[k], *actors[k], body[k], head[k]);
        portrait_of[k] = 0;
    }
    // Starts the wait after which process() releases the texture, so that a talk opened again soon
    // finds it still loaded.
    close_time = misc.get_time_ms();
    // With the speeches gone, chosen() gives 0 for both sides, which a waiting script reads as no
    // answer.
    delete_speech(CUSTOMER);
    delete_speech(CHEF);
    visible = drawn = 0;
}

void CustomerDialogPanel::process() {
    // An opened panel keeps its texture whatever close_time still holds. Closed at 5000, the
    // texture stays up to 15000 and goes at the first call after that; the zero set below makes
    // this happen once per close.
    if (visible || close_time == 0 || misc.get_time_ms() - close_time <= kReleaseAfterMs) return;
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    close_time = 0;
}

// ---- speeches -------------------------------------------------------------------------------------------------

i32 CustomerDialogPanel::add_speech(i32 side, i16 speaker, const char* text) {
    if (side != CUSTOMER && side != CHEF) return 0;
    Speech& s = speeches[side];
    // delete_speech() clears only the flag, so the old text and answers lie here until a new
    // speech wipes them.
    if (!has_speech[side]) s = Speech{};
    has_speech[side] = 1;
    if (side == CHEF) {
        // A speech of the chef takes the next press at once, while one of the customer starts the
        // exchange over at stage 0 and holds the chef's text back.
        stage = 2;
    } else {
        // The speaker counts only for the customer, whose name is copied into the speech; the
        // chef's name is read from the unit whenever it is drawn.
        Unit* u = unit_array.get(speaker);
        UnitCustomer* c = u ? u->as_customer() : nullptr;
        copy_text(s.entry.name, c ? c->get_name() : "");
        load_customer_portrait(speaker);
        stage = 0;
    }
    copy_text(s.entry.text, text);
    s.entry.typed = 0;
    s.entry.complete = 0;
    s.entry.shown = 1;
    s.answer_count = 0;
    s.chosen = 0;
    const Bubble& b = bubbles[side];
    const bool empty = !s.entry.text[0];
    // This box is provisional: fit_text() below places and measures the speech again once the
    // bubbles have their final size.
    s.entry.x = i16(b.x + 90);
    s.entry.y = i16(b.y + 28);
    s.entry.width = empty ? 0 : i16(b.width - 112);
    s.entry.height = empty ? 0 : i16(b.height - (side == CUSTOMER ? 33 : 50));
    fit_text();
    return 1;
}

i32 CustomerDialogPanel::add_choice(i32 side, const char* text, bool shown) {
    if (side != CUSTOMER && side != CHEF) return 0;
    // Answers hang below a speech's text, so a side without one gets an empty speech to carry
    // them.
    if (!has_speech[side]) add_speech(side, 0, "");
    Speech& s = speeches[side];
    // A hidden answer takes a slot as well, which keeps the numbers of chosen() in step with the
    // order of these calls. A full list drops the answer and still returns 10.
    if (s.answer_count < kMaxAnswers) {
        Entry& a = s.answers[s.answer_count++];
        a = Entry{};
        copy_text(a.text, text);
        a.x = i16(s.entry.x + 15);
        // Answers are not typed out: the whole text is there from the start, but complete stays 0
        // until the answer has been drawn in pass 4.
        a.typed = float(a.length());
        a.shown = u8(shown);
    }
    // Adding an answer also ends the typing of the speech above it, whose full text shows at the
    // next draw.
    s.entry.typed = float(s.entry.length());
    fit_text();
    stage = 2;
    return s.answer_count;
}

void CustomerDialogPanel::delete_speech(i32 side) {
    // The texts stay in place; the flag alone decides whether speech() hands them out.
    if (side == CUSTOMER || side == CHEF) has_speech[side] = 0;
}

i32 CustomerDialogPanel::chosen(i32 side) const {
    const Speech* s = speech(side);
    return s ? s->chosen : 0;
}

bool CustomerDialogPanel::speech_finished() const {
    // A closed panel has nothing left to read: the script goes on.
    if (!visible) return true;
    // A press must have come in the latest detect(). It fills the text at once, but complete is
    // set only by a later draw in pass 4, so a check made before that draw keeps waiting for
    // another press.
    if (!advanced) return false;
    for (i32 k = 0; k < kSides; ++k)
        if (const Speech* s = speech(k); s && !s->entry.complete) return false;
    return true;
}

bool CustomerDialogPanel::choice_made(i32 side) {
    // Closed while the script waits: no answer (0), and the script goes on.
    if (!visible) return true;
    if (!advanced) return false;
    Speech* s = speech(side);
    // A speech that is absent or has no answers is settled by the press alone.
    if (!s || s->answer_count == 0) return true;
    for (i32 i = 0; i < s->answer_count; ++i)
        if (s->answers[i].shown && !s->answers[i].complete) return false;
    for (i32 i = 0; i < s->answer_count; ++i) {
        const Entry& a = s->answers[i];
        // The area starts 15 to the left of the text to take in the light drawn there, the same
        // area that draw_speech() highlights. With the first answer hidden, a click on the second
        // gives 2.
        if (a.shown && input_device.single_press_in_area(a.x - 15, a.y, a.x + a.width - 1, a.y + a.height - 1, 0)) {
            s->chosen = i + 1;
            return true;
        }
    }
    return false;
}

// ---- layout ---------------------------------------------------------------------------------------------------

UnitChef* CustomerDialogPanel::chef_unit() const {
    // Looked up by id on each call and not kept, since the result may be null; callers test it
    // each time.
    Unit* u = chef > 0 ? unit_array.get(chef) : nullptr;
    return u ? u->as_chef() : nullptr;
}

// The wider of the two names, as both bubbles share one width; a missing speaker counts as 0.
i32 CustomerDialogPanel::name_width() const {
    i32 w = 0;
    if (const Speech* s = speech(CUSTOMER)) w = font_verdana_10_bold.text_width(s->entry.name, -1, 0, 0, 1.0f);
    if (UnitChef* c = chef_unit()) w = std::max(w, font_verdana_10_bold.text_width(c->get_name(), -1, 0, 0, 1.0f));
    return w;
}

void CustomerDialogPanel::set_layout(i32 x, i32 y, i32 customer_width, i32 customer_height, i32 chef_width,
                                     i32 chef_height) {
    Bubble& c = bubbles[CUSTOMER];
    Bubble& f = bubbles[CHEF];
    // A size of zero leaves that side as it is. The heights never fall below their defaults, and
    // both bubbles take the larger width, at least 400 plus the wider name: a name 90 wide makes
    // both 490.
    if (customer_width) c.width = i16(customer_width);
    if (chef_width) f.width = i16(chef_width);
    i32 panel_width = std::max(c.width, f.width);
    panel_width = std::max(panel_width, name_width() + kDefaultWidth);
    c.width = f.width = i16(panel_width);
    if (chef_height) f.height = i16(std::max(chef_height, kChefHeight));
    if (customer_height) c.height = i16(std::max(customer_height, kCustomerHeight));
    c.x = f.x = i16(x);
    c.y = i16(y);
    // The chef's bubble starts right where the customer's ends, which fit_text() keeps up while it
    // grows them.
    f.y = i16(y + c.height);
    left = i16(x);
    top = i16(y);
    width = i16(panel_width);
    height = i16(c.height + f.height);
    right = i16(left + width - 1);
    bottom = i16(top + height - 1);
    for (i32 k = 0; k < kSides; ++k)
        if (Speech* s = speech(k)) {
            // The text starts 90 inside the bubble and ends 22 before its right edge. Answers
            // start 15 further in and are 15 narrower, so both end at the same column: a bubble of
            // 490 gives 378 and 363.
            s->entry.width = i16(bubbles[k].width - 112);
            for (i32 i = 0; i < s->answer_count; ++i) s->answers[i].width = i16(s->entry.width - 15);
        }
    // Portraits and buttons follow the bubbles, so they are placed after the bubbles have moved.
    place_portraits();
    close_button.move(i16(right - 25), top, -1, -1, 0);
    chef_button.move(i16(right - 40), i16(f.y + 1), -1, -1, 0);
}

void CustomerDialogPanel::place_portraits() {
    for (i32 k = 0; k < kSides; ++k)
        if (views[k])
            views[k]->set_viewport(&screen_surface, &depth_surface, bubbles[k].x + 14, bubbles[k].y + 30,
                                   bubbles[k].x + 82, bubbles[k].y + 98);
}

i32 CustomerDialogPanel::measure(Speech& s) {
    // The running sum is the next free row below the speech's top, with a gap of 4 after each
    // text. A text 36 high with two answers of 18 puts them at 40 and 62 and returns 84. Hidden
    // answers take no room.
    i32 sum = text_height(s.entry.text, s.entry.width) + 4;
    s.entry.height = i16(std::max(sum - 4, 0));
    for (i32 i = 0; i < s.answer_count; ++i) {
        Entry& a = s.answers[i];
        if (!a.shown) continue;
        a.x = i16(s.entry.x + 15);
        a.y = i16(s.entry.y + sum);
        const i32 h = text_height(a.text, a.width);
        a.height = i16(h);
        sum += h + 4;
    }
    return sum;
}

void CustomerDialogPanel::fit_text() {
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    // Starting from the default size each time lets the panel shrink again when a short text
    // follows a long one.
    set_layout(20, h - 275, kDefaultWidth, kCustomerHeight, kDefaultWidth, kChefHeight);
    // The customer is fitted twice because fitting the chef can widen the customer's bubble and
    // push it up.
    for (const i32 side : {i32(CUSTOMER), i32(CHEF), i32(CUSTOMER)}) {
        Speech* s = speech(side);
        if (!s) continue;
        Bubble& b = bubbles[side];
        s->entry.x = i16(b.x + 90);
        s->entry.y = i16(b.y + 28);
        s->entry.width = i16(b.width - 112);
        for (i32 i = 0; i < s->answer_count; ++i) s->answers[i].width = i16(s->entry.width - 15);
        // Bounded: the panel never grows past the screen's top.
        for (i32 guard = 0; guard < h; ++guard) {
            // The room is the bubble's height less the 28 above the text and a margin below it,
            // larger for the chef: 57 rows in a customer's bubble of 105, 37 in a chef's of 120.
            const i32 room = side == CUSTOMER ? b.height - 48 : b.height - 83;
            if (measure(*s) <= room || top <= 0) break;
            // Width is used up before height. On a screen 1024 wide a text starting at 288 widens
            // by 20 until it reaches 828, past the limit of 814; only then do both bubbles go to
            // 954 and the panel begins to grow upwards.
            if (s->entry.width < w - 210) {
                b.width = i16(b.width + kGrowStep);
                width = i16(std::max<i32>(width, b.width));
                s->entry.width = i16(s->entry.width + kGrowStep);
                for (i32 i = 0; i < s->answer_count; ++i) s->answers[i].width = i16(s->entry.width - 15);
                continue;
            }
            bubbles[CUSTOMER].width = bubbles[CHEF].width = width = i16(w - 70);
            s->entry.width = i16(w - 190);
            for (i32 i = 0; i < s->answer_count; ++i) s->answers[i].width = i16(s->entry.width - 15);
            // Top goes up by as much as the height grows, so the panel's bottom edge stays where
            // it is.
            top = i16(top - kGrowStep);
            height = i16(height + kGrowStep);
            bubbles[CUSTOMER].y = i16(bubbles[CUSTOMER].y - kGrowStep);
            // When the chef's bubble grows, the customer's is lifted whole, text included, to stay
            // on top of it. When the customer's grows, its lower edge stays on the chef's bubble
            // and only its top rises.
            if (side == CHEF) {
                bubbles[CHEF].y = i16(bubbles[CHEF].y - kGrowStep);
                bubbles[CHEF].height = i16(bubbles[CHEF].height + kGrowStep);
                if (Speech* c = speech(CUSTOMER)) c->entry.y = i16(c->entry.y - kGrowStep);
            } else {
                bubbles[CUSTOMER].height = i16(bubbles[CUSTOMER].height + kGrowStep);
            }
            s->entry.y = i16(s->entry.y - kGrowStep);
        }
    }
    // One bubble may have been widened alone, so this brings both to a common width and moves the
    // portraits and buttons. The texts change width with it, hence the last measuring below.
    set_layout(left, top, bubbles[CUSTOMER].width, bubbles[CUSTOMER].height, bubbles[CHEF].width, bubbles[CHEF].height);
    for (i32 k = 0; k < kSides; ++k)
        if (Speech* s = speech(k)) measure(*s);
}

// ---- portraits ------------------------------------------------------------------------------------------------

void CustomerDialogPanel::load_customer_portrait(i16 unit_id) {
    // The zero left by open() stands for no portrait, so a speech added with speaker 0 then builds
    // no figure.
    if (!actors[CUSTOMER] || portrait_of[CUSTOMER] == unit_id) return;
    Unit* u = unit_array.get(unit_id);
    UnitCustomer* c = u ? u->as_customer() : nullptr;
    CustomerInfoPanel::build_figure(scenes[CUSTOMER], *actors[CUSTOMER], c, body[CUSTOMER], head[CUSTOMER]);
    portrait_of[CUSTOMER] = unit_id;
}

void CustomerDialogPanel::load_chef_portrait() {
    // Rebuilt only when the speaker changes.
    if (!actors[CHEF] || (portrait_of[CHEF] == chef && body[CHEF])) return;
    staff_figure::build(scenes[CHEF], *actors[CHEF], staff_figure::figure_of_unit(chef, true), true, body[CHEF],
                        head[CHEF]);
    portrait_of[CHEF] = chef;
}

void CustomerDialogPanel::render_portraits() {
    // The portraits pause only when a tutorial runs and the in-game menu is up, not for either
    // alone.
    if (!visible || (tutorial.running() && panels().in_game_menu_shown())) return;
    for (View* v : views)
        if (v && v->is_valid()) v->render(1);
}

// ---- drawing --------------------------------------------------------------------------------------------------

void CustomerDialogPanel::draw_bubble(i32 side, i32 pass) {
    const Bubble& b = bubbles[side];
    const i32 x = b.x, y = b.y, w = b.width, ht = b.height;
    i32 n = 0;
    if (side == CUSTOMER) {
        // The width of this side's own name, which sets how far the name's part of the top edge is
        // stretched.
        if (const Speech* s = speech(CUSTOMER)) n = font_verdana_10_bold.text_width(s->entry.name, -1, 0, 0, 1.0f);
    } else if (UnitChef* c = chef_unit()) {
        n = font_verdana_10_bold.text_width(c->get_name(), -1, 0, 0, 1.0f);
    }
    if (pass == 1) {
        // The frame has eleven pieces, five along the top and three in each row below, named 01 to
        // 11 for the customer and 12 to 22 for the chef.
        const i32 base = side == CUSTOMER ? 1 : 12;
        const i32 lower = side == CUSTOMER ? 8 : 24;
        char piece[8];
        // Each call overwrites the same buffer, so a name is good only until the next one is made;
        // each put() therefore uses a single call.
        auto p = [&](i32 k) {
            std::snprintf(piece, sizeof piece, "%02d", base + k);
            return piece;
        };
        put(x, y, p(0));
        put(x + 16, y, p(1), {.right = i16(x + n + 16)});
        put(x + n + 16, y, p(2));
        put(x + n + 48, y, p(3), {.right = i16(x + w - 65)});
        put(x + w - 64, y, p(4));
        put(x, y + 32, p(5), {.bottom = i16(y + ht - lower - 1)});
        put(x + 16, y + 32, p(6), {.right = i16(x + w - 65), .bottom = i16(y + ht - lower - 1)});
        put(x + w - 64, y + 32, p(7), {.bottom = i16(y + ht - lower - 1)});
        put(x, y + ht - lower, p(8));
        put(x + 16, y + ht - lower, p(9), {.right = i16(x + w - 65)});
        put(x + w - 64, y + ht - lower, p(10));
        canvas.put_box(i16(x + 12), i16(y + 28), i16(x + 84), i16(y + 100), "preview", &customer_dialog_res,
                       0xFFFFFFFFu, {}, 0.0f);
    }
    if (pass == 4) {
        const char* name = nullptr;
        if (side == CHEF) {
            if (UnitChef* c = chef_unit()) name = c->get_name();
        } else if (const Speech* s = speech(CUSTOMER); s && s->entry.name[0]) {
            name = s->entry.name;
        }
        if (name) font_verdana_10_bold.put_text(x + 16, y + 6, name, kYellow, -1, 0, kTint, {});
    }
}

void CustomerDialogPanel::draw_entry_text(Entry& e, i32 pass) {
    // The text is drawn before typed moves on, so newly typed letters show in the next frame.
    if (pass == 4 && e.typed >= 1.0f && e.text[0])
        font_verdana_12.put_paragraph(e.x, e.y, e.x + std::max<i32>(e.width, 1) - 1,
                                      e.y + std::max<i32>(e.height, font_verdana_12.line_height) + kLineGap, e.text,
                                      kBlack, {.gap = kLineGap, .modes = kTint, .glyph_limit = i32(e.typed)});
    if (pass != 4 || e.complete) return;
    // At 40 letters a second, a tick of 16 ms adds 0.64 of a letter; the fraction is kept in
    // typed, so the speed does not depend on the frame rate. Only pass 4 gets here, which counts
    // the tick once a frame.
    e.typed += float(sys.elapsed_ms) * typing_speed / 1000.0f;
    // An empty text is complete at its first draw in pass 4, so it never holds up the
    // conversation.
    if (e.typed >= float(e.length())) {
        e.typed = float(e.length());
        e.complete = 1;
    }
}

void CustomerDialogPanel::draw_continue(i32 side) {
    const Bubble& b = bubbles[side];
    const i32 r = b.x + b.width - 1, btm = b.y + b.height - 1;
    const i32 x = r - 60, y = side == CUSTOMER ? btm - 15 : btm - 33;
    char name[16];
    // The area only picks the highlighted picture; a press anywhere advances the speech, as
    // detect() shows.
    std::snprintf(name, sizeof name, "dot%d_%s", i32(indicator_phase),
                  input_device.is_mouse_in_area(x, y, r - 24, y + 16) ? "hl" : "up");
    put(x, y, name);
}

void CustomerDialogPanel::draw_speech(i32 side, i32 pass) {
    Speech* s = speech(side);
    if (!s) return;
    draw_entry_text(s->entry, pass);
    if (!s->entry.complete) return;
    if (s->answer_count == 0) {
        // The finished speech now waits for a press, and its dots show until that press moves the
        // stage to 2.
        if (side == CUSTOMER && stage == 0) stage = 1;
        if (pass == 1 && (side == CHEF || stage == 1)) draw_continue(side);
        return;
    }
    for (i32 i = 0; i < s->answer_count; ++i) {
        Entry& a = s->answers[i];
        if (!a.shown) continue;
        // Answers are completed one after another, each by its own draw in pass 4; until the last
        // one is done no lights or highlights appear, and choice_made() takes no click.
        if (!a.complete) {
            draw_entry_text(a, pass);
            return;
        }
    }
    for (i32 i = 0; i < s->answer_count; ++i) {
        Entry& a = s->answers[i];
        if (!a.shown) continue;
        if (pass == 1) {
            const bool over = input_device.is_mouse_in_area(a.x - 15, a.y, a.x + a.width - 1, a.y + a.height - 1);
            put(a.x - 15, a.y + 2, over ? "light_r" : "light_y");
            if (over)
                canvas.put_box(i16(a.x - 2), a.y, i16(a.x + a.width + 1), i16(a.y + a.height - 1), "selecba",
                               &customer_dialog_res, 0xFFFFFFFFu, {}, 0.0f);
        }
        draw_entry_text(a, pass);
    }
}

bool CustomerDialogPanel::disp(i32 pass) {
    if (!visible) return false;
    // Loaded at the first draw after opening, unless the texture of the last talk has not been
    // released yet.
    if (!panel_texture) panel_texture = texture_manager.load("Cust4Dlg", kTextureKind, false, false);
    draw_bubble(CUSTOMER, pass);
    draw_bubble(CHEF, pass);
    close_button.disp(pass);
    chef_button.disp(pass);
    // The waiting dots step on the tick's time, as the typing does, once a
    // frame: the wall clock would make two runs of the same frames differ.
    if (pass == 1) {
        indicator_ms += sys.elapsed_ms;
        if (indicator_ms >= kIndicatorStepMs) {
            indicator_ms = 0;
            // Steps 1, 2, 3 and back to 1, the numbers in the names of the dot pictures.
            indicator_phase = u8(indicator_phase % 3 + 1);
        }
    }
    draw_speech(CUSTOMER, pass);
    const Speech* c = speech(CUSTOMER);
    // The chef's words wait until the customer's are fully typed, even if both speeches were added
    // together.
    if (c && c->entry.complete && stage >= 2) draw_speech(CHEF, pass);
    if (pass == 4) drawn = 1;
    return true;
}

// ---- input ----------------------------------------------------------------------------------------------------

bool CustomerDialogPanel::detect(u8 taken) {
    // A press counts until the next call of detect(), so the scripts' checks must come between the
    // two.
    advanced = 0;
    if (taken) return false;
    typing_speed = kTypingSpeed;
    // While the chef choice window is up the conversation takes no input, so a click on a face
    // does not advance the speech as well.
    if (customer_dialog_select_chef_panel.visible) return false;
    // The buttons come before the general press, so a click on one of them is not also read as
    // advancing the talk.
    if (dispatch_panel_click(*this, kButtons)) return true;
    if (input_device.event_char == kEscape) {
        close();
        return true;
    }
    const bool press = input_device.press_count(0) > 0 || input_device.event_char == kSpace;
    if (!press) return false;
    const i32 side = stage < 2 ? CUSTOMER : CHEF;
    Speech* s = speech(side);
    if (!s || !s->entry.shown) return false;
    // A press during the customer's typing only fills in the text and leaves the stage at 1; one
    // on a complete speech hands over to the chef at 2.
    stage = side == CUSTOMER ? (s->entry.complete ? 2 : 1) : 3;
    advanced = 1;
    // Filling in typed leaves complete to the next draw, so the player sees the whole text before
    // it can count as read.
    s->entry.typed = float(s->entry.length());
    for (i32 i = 0; i < s->answer_count; ++i) s->answers[i].typed = float(s->answers[i].length());
    return true;
}
