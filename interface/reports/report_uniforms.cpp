// The management page's uniforms tab: for the hub's restaurant, one column
// per uniformed staff kind (receptionists, captains, servers, kitchen
// porters) with a 3D preview of a staff member in the kind's uniform,
// arrows through the uniforms that fit the restaurant's cuisine, and a man
// and a woman button for the preview. A new uniform is given to the
// restaurant at once and dresses its staff of that kind anew.
#include <new>

#include "engine/base/dyn_array.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/flow/game.h"
#include "game/res/uniform_res.h"
#include "generated/texts/t_basic.h"
#include "generated/texts/t_chefin.h"
#include "game/state/panel_hooks.h"
#include "interface/panel_layout.h"
#include "interface/reports/report_management.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/staff_preview.h"

namespace {

constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
// The columns' staff kinds (unit types) in their order on the tab.
constexpr i16 kKinds[ReportManagement::kStaffKinds] = {11, 5, 7, 9};
constexpr i32 kColumnStep = 125;

i32 X() { return ReportPanel::origin_x(); }
i32 Y() { return ReportPanel::origin_y(); }

using Column = PreviewRect;
// Screen coordinates, origin included. Column 0 spans x 102 to 197 from the origin and column 1
// spans 227 to 322.
Column column(i32 k) { return {X() + 102 + kColumnStep * k, Y() + 122, X() + 197 + kColumnStep * k, Y() + 317}; }

// The cases follow the order of kKinds, with column 3 as the default, so both must be reordered
// together.
const char* kind_name(i32 k) {
    switch (k) {
    case 0: return t_chefin_chefin_68();
    case 1: return t_chefin_chefin_65();
    case 2: return t_chefin_chefin_66();
    default: return t_chefin_chefin_67();
    }
}

// The restaurant the tab works on: the hub's, in scope 2 only.
Firm* uniform_firm() { return report_panel.scope == ReportPanel::RESTAURANT ? report_panel.chosen_firm() : nullptr; }

// True only when a tutorial lesson is on and the in-game menu is shown; `draw_previews` then
// leaves the 3D views out.
bool lesson_menu_blocks() { return game.tutorial_lesson != 0 && panels().in_game_menu_shown(); }

// A staff column's buttons, in UniformButton order: x from the column's
// edge or middle (see `create_previews`), y from the page's top.
constexpr PanelButtonRow<ReportManagement> kUniformButtons[ReportManagement::UNIFORM_BUTTON_COUNT] = {
    {nullptr, {"r_arrU", "r_arrD", "r_arrO"}, -10, 340, nullptr, nullptr, nullptr},
    {nullptr, {"l_arrU", "l_arrD", "l_arrO"}, -8, 340, nullptr, nullptr, nullptr},
    {nullptr, {"radioU", "radioD", "radioO"}, 0, 106, nullptr, nullptr, nullptr, {.down = 1}},
    {nullptr, {"radioU", "radioD", "radioO"}, 0, 106, nullptr, nullptr, nullptr},
};

}  // namespace

// A column outside the tab gives 0 instead of reading past the table.
i16 ReportManagement::staff_kind(i32 k) { return k >= 0 && k < kStaffKinds ? kKinds[k] : 0; }

// Whatever an earlier call made is freed first, so this can be called again.
void ReportManagement::create_previews() {
    free_previews();
    for (i32 k = 0; k < kStaffKinds; ++k) {
        const Column c = column(k);
        // The rectangle goes into the preview's viewport here and is not updated later, so a
        // change of the page's origin needs the previews created anew.
        previews[k] = mem_new<StaffPreview>(c, kKinds[k]);
        Button2D* b = uniform_buttons[k];
        // The right arrow hangs from the column's right edge, the male
        // button from its left and the female from its middle.
        const i32 anchors[UNIFORM_BUTTON_COUNT] = {c.x2, c.x1, c.x1, (c.x1 + c.x2) / 2};
        // The row's x is added to its anchor. In column 0, with the origin at 0, the right arrow
        // comes to 197 - 10 = 187 and the left arrow to 102 - 8 = 94.
        for (i32 i = 0; i < UNIFORM_BUTTON_COUNT; ++i)
            create_button_from_row(b[i], kUniformButtons[i], pictures, {anchors[i], Y()});
    }
    preview_firm = 0;
    // The entries are i16, the type `step_uniform` casts them to. The list is released in
    // `free_previews`, so `fitting_uniforms` needs this call before it.
    uniform_choices.init(i32(sizeof(i16)), UnifRes::kListGrowStep, 0);
}

// The returned list is the one shared member and is refilled by the next call for any column, so
// use it before asking again.
const DynArray& ReportManagement::fitting_uniforms(i32 k, i16 cuisine_class) {
    uniform_choices.clear(false);
    uniform_res.collect(uniform_choices, kKinds[k], cuisine_class);
    return uniform_choices;
}

// Pointers are set to null after deletion, so a second call has no preview to delete.
void ReportManagement::free_previews() {
    uniform_choices.release();
    for (i32 k = 0; k < kStaffKinds; ++k) {
        if (previews[k]) mem_delete(previews[k]);
        previews[k] = nullptr;
        for (Button2D& b : uniform_buttons[k]) b.deinit();
    }
    preview_firm = 0;
}

void ReportManagement::prepare_previews() {
    for (StaffPreview* p : previews)
        if (p) p->prepare();
}

void ReportManagement::clear_previews() {
    for (StaffPreview* p : previews)
        if (p) p->clear();
    // 0 stands for no restaurant shown, so the next refresh with a restaurant starts from empty
    // previews.
    preview_firm = 0;
}

void ReportManagement::update_uniform_arrows(i32 k, i16 cuisine_class) {
    // With one fitting uniform or none there is nothing to step to, so both arrows go off.
    const u8 several = u8(fitting_uniforms(k, cuisine_class).count > 1);
    uniform_buttons[k][RIGHT_ARROW].enabled = uniform_buttons[k][LEFT_ARROW].enabled = several;
}

void ReportManagement::update_gender_buttons(i32 k, i16 uniform) {
    // Uniform numbers start at 1. A number out of range counts as having no models and turns both
    // buttons off.
    const Uniform* u = uniform >= 1 && uniform <= uniform_res.count ? uniform_res.get(uniform) : nullptr;
    const u8 both = u8(u && u->model_for_gender(StaffPreview::MALE) && u->model_for_gender(StaffPreview::FEMALE));
    uniform_buttons[k][MALE_BUTTON].enabled = uniform_buttons[k][FEMALE_BUTTON].enabled = both;
}

void ReportManagement::refresh_previews() {
    Firm* firm = uniform_firm();
    if (!firm) {
        // Off a restaurant the previews stand empty.
        if (preview_firm) clear_previews();
        return;
    }
    // Clearing must come before preparing: it empties the scenes and drops their light, and
    // `prepare_previews` then sets them up again for the new restaurant.
    if (report_panel.firm_index != preview_firm) clear_previews();
    prepare_previews();
    preview_firm = report_panel.firm_index;
    for (i32 k = 0; k < kStaffKinds; ++k) {
        StaffPreview* p = previews[k];
        if (!p) continue;
        const i16 u = firm->get_uniform(kKinds[k]);
        // The person is rebuilt only when missing or in another uniform, so a repeated refresh
        // does not restart anything.
        if (!p->shows_person() || p->uniform != u) {
            UnitAppearance look = p->choose_appearance(u, 0);
            // A uniform without the preview's gender shows the other one.
            if (!look.body_model) {
                const u8 other = p->gender == StaffPreview::MALE ? StaffPreview::FEMALE : StaffPreview::MALE;
                // `choose_appearance` stores the gender it is given, so the buttons set below show
                // the gender really used. With a uniform for men only, a female preview turns male
                // here.
                look = p->choose_appearance(u, other);
            }
            p->build(look);
            update_gender_buttons(k, u);
        }
        uniform_buttons[k][MALE_BUTTON].down = u8(p->gender == StaffPreview::MALE);
        uniform_buttons[k][FEMALE_BUTTON].down = u8(p->gender == StaffPreview::FEMALE);
        // Done on every refresh, even without a rebuild, because the choice depends on the cuisine
        // class as well as the kind.
        update_uniform_arrows(k, firm->cuisine_class);
    }
}

void ReportManagement::draw_previews() {
    if (!visible || lesson_menu_blocks() || tab != UNIFORMS) return;
    for (StaffPreview* p : previews)
        if (p && p->shows_person()) p->render();
}

// Entries count from 1 and the step wraps around: in the list 4, 7, 9 the next after 9 is 4 and
// the one before 4 is 9. The search runs from the end, so of equal entries the last one counts. An
// empty list gives 0.
i16 ReportManagement::step_uniform(const DynArray& list, i16 uniform, bool next) {
    if (list.count == 0) return 0;
    auto at = [&](i32 n) { return *static_cast<const i16*>(list.get(n)); };
    for (i32 i = list.count; i >= 1; --i) {
        if (at(i) != uniform) continue;
        if (next) return at(i < list.count ? i + 1 : 1);
        return at(i > 1 ? i - 1 : list.count);
    }
    // The current uniform is not among the fitting ones, so there is no neighbour to step to and
    // any entry is taken.
    return at(misc.random(list.count) + 1);
}

bool ReportManagement::detect_uniforms() {
    if (tab != UNIFORMS) return false;
    // The first button found clicked sets column_hit, which stops the remaining tests, so one call
    // handles one click. Right arrows are tested first, then left arrows, then the gender buttons.
    i32 column_hit = -1, button = -1;
    for (i32 b : {RIGHT_ARROW, LEFT_ARROW})
        for (i32 k = 0; k < kStaffKinds && column_hit < 0; ++k)
            if (panel_clicked(uniform_buttons[k][b])) column_hit = k, button = b;
    for (i32 k = 0; k < kStaffKinds && column_hit < 0; ++k)
        for (i32 b : {MALE_BUTTON, FEMALE_BUTTON})
            if (column_hit < 0 && panel_clicked(uniform_buttons[k][b], {.keep_down = 1})) column_hit = k, button = b;
    if (column_hit < 0) return false;
    const i32 k = column_hit;
    // 0 tells `choose_appearance` to keep the gender, as an arrow click should.
    u8 gender = 0;
    if (button == MALE_BUTTON || button == FEMALE_BUTTON) {
        gender = button == MALE_BUTTON ? StaffPreview::MALE : StaffPreview::FEMALE;
        // The two buttons act as a pair, so one is released as the other is pressed.
        uniform_buttons[k][MALE_BUTTON].down = u8(gender == StaffPreview::MALE);
        uniform_buttons[k][FEMALE_BUTTON].down = u8(gender == StaffPreview::FEMALE);
    }
    Firm* firm = uniform_firm();
    const i16 u = firm ? firm->get_uniform(kKinds[k]) : 0;
    // The click was used even though there is no uniform to work on, hence true.
    if (!u) return true;
    // Stays 0 for a gender click, which `choose_appearance` takes as an unchanged uniform.
    i16 chosen = 0;
    if (button == RIGHT_ARROW || button == LEFT_ARROW) {
        chosen = step_uniform(fitting_uniforms(k, firm->cuisine_class), u, button == RIGHT_ARROW);
        // A list of one steps back to the same uniform, and the restaurant is then left alone.
        if (chosen && chosen != u) firm->change_uniform(kKinds[k], chosen);
        if (!chosen) return true;
    }
    if (StaffPreview* p = previews[k]) {
        // If the new uniform has no model for the gender, no body is built. The next
        // `refresh_previews` finds the preview empty and tries the other gender.
        p->build(p->choose_appearance(chosen, gender));
        update_gender_buttons(k, firm->get_uniform(kKinds[k]));
    }
    return true;
}

void ReportManagement::draw_uniforms(i32 pass) {
    const i32 ox = X(), oy = Y();
    // The frames and bars belong to pass 1 and the texts to pass 4, while the buttons get every
    // pass and are drawn after the boxes.
    if (pass == 1) {
        for (i32 k = 0; k < kStaffKinds; ++k) {
            const Column c = column(k);
            canvas.put_box(i16(c.x1 - 2), i16(c.y1 - 2), i16(c.x2 + 2), i16(c.y2 + 2), "pvR_bk", pictures, kWhite, {},
                           0.0f);
            const Button2D& l = uniform_buttons[k][LEFT_ARROW];
            const Button2D& r = uniform_buttons[k][RIGHT_ARROW];
            // The bar runs from the left arrow's left edge to 3 pixels short of the right arrow's
            // right edge, behind both.
            canvas.put_box(l.draw_rect[0], l.draw_rect[1], i16(r.draw_rect[2] - 3), r.draw_rect[3], "bar_w", pictures,
                           kWhite, {}, 0.0f);
        }
    }
    for (i32 k = 0; k < kStaffKinds; ++k)
        for (i32 b : {RIGHT_ARROW, LEFT_ARROW}) uniform_buttons[k][b].disp(pass);
    for (i32 k = 0; k < kStaffKinds; ++k)
        for (i32 b : {MALE_BUTTON, FEMALE_BUTTON}) uniform_buttons[k][b].disp(pass);
    if (pass != 4) return;
    font_verdana_12_bold.put_text(ox + 72, oy + 74, t_basic_report_196(), kBlack, -1, 0, kTint, {});
    const i32 line = font_verdana_10_bold.line_height_scaled(1.0f);
    for (i32 k = 0; k < kStaffKinds; ++k) {
        const Button2D& l = uniform_buttons[k][LEFT_ARROW];
        const Button2D& r = uniform_buttons[k][RIGHT_ARROW];
        font_verdana_10_bold.center_text(l.draw_rect[0], oy + 328, r.draw_rect[2], oy + 328 + line, kind_name(k),
                                         kWhite, 0, {}, {});
        for (i32 b : {MALE_BUTTON, FEMALE_BUTTON}) {
            const Button2D& g = uniform_buttons[k][b];
            // When the uniform fits only one gender both buttons are off, and their captions go
            // too.
            if (!g.enabled) continue;
            font_verdana_10_bold.put_text(g.draw_rect[2] + 2, g.draw_rect[1],
                                          b == MALE_BUTTON ? t_basic_report_197() : t_basic_report_198(), kWhite, -1, 0,
                                          {}, {});
        }
    }
}
