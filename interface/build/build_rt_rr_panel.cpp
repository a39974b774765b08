/*
 * Runs the wizard step that names the restaurant and sets off the commit. open() takes the rebuild
 * state from the previous step, lists the names for the chosen type and offers the first one free
 * in the city. The list, the arrows and the text field all write to name, which the checks and the
 * finished restaurant read. confirm() either shows a refusal, asks once more for a rebuild, or
 * goes straight to commit_sequence(); detect() carries on from the answer to that question.
 */
#include "interface/build/build_rt_rr_panel.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <cstring>
#include <new>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/string.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/res/firm_res.h"
#include "generated/texts/t_basic.h"
#include "generated/texts/t_botbar.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/build/build_rt_ip_panel.h"
#include "interface/hud/mini_map.h"
#include "interface/panel_layout.h"

namespace {

// Text glyphs are white: coloured text is tinted.
constexpr DrawModes kTint = {2, 0, 0};
constexpr u32 kBlack = 0xFF000000u;
constexpr i32 kPanelLeft = 8, kPanelTop = 32, kPanelRight = 246, kPanelBottom = 206;
constexpr i32 kFieldLeft = 36, kFieldTop = 90, kFieldRight = 211, kFieldHeight = 12;
// Rows are placed from number 1, so the first one shown starts at 136 + 16 = 152, level with the
// top of the slider.
constexpr i32 kRowX1 = 28, kRowX2 = 204, kRowTop = 136, kRowPitch = 16;
constexpr i32 kMessageW = 300, kMessageH = 100, kConfirmW = 200, kConfirmH = 200;
constexpr i32 kPlayerCompany = 1;

bool close_wizard(BuildRtRrPanel& p) {
    p.hide();
    // The selection is dropped as well, so closing here abandons the site, while cancelling keeps
    // it for the previous step.
    building_resturant_building_detail_panel.reset_selection();
    return true;
}

// Back to the wizard's previous step.
bool cancel_step(BuildRtRrPanel& p) {
    p.hide();
    // show() builds the type list again, so the previous step comes back with the first type of
    // its cuisine class chosen.
    building_resturant_independent_panel.show();
    return true;
}

bool confirm_name(BuildRtRrPanel& p) {
    p.confirm();
    return true;
}

// The arrows step through the names, wrapping.
bool previous_name(BuildRtRrPanel& p) {
    // From row 1 this goes to the last: with five names, 1 leads to 5. With an empty list the row
    // asked for is 0, which choose_row() ignores.
    p.choose_row(p.current_row <= 1 ? p.row_count : p.current_row - 1);
    return true;
}

bool next_name(BuildRtRrPanel& p) {
    // From the last row this goes to 1; an empty list also asks for row 1, which choose_row()
    // ignores because it lies above the count.
    p.choose_row(p.current_row >= p.row_count ? 1 : p.current_row + 1);
    return true;
}

// The step's buttons, on the virtual screen.
constexpr ButtonOptions kScaled = {.scale = 1};
constexpr PanelButtonRow<BuildRtRrPanel> kButtons[] = {
    {&BuildRtRrPanel::close_button,
     {"rr-closU", "rr-closD", "rr-closO"},
     223,
     34,
     "RrClose",
     nullptr,
     close_wizard,
     kScaled},
    {&BuildRtRrPanel::confirm_button,
     {"rr-okU", "rr-okD", "rr-okH"},
     176,
     176,
     "RrConfir",
     nullptr,
     confirm_name,
     kScaled},
    {&BuildRtRrPanel::cancel_button,
     {"rr-cancU", "rr-cancD", "rr-cancH"},
     208,
     176,
     "RrCancel",
     nullptr,
     cancel_step,
     kScaled},
    {&BuildRtRrPanel::left_button, {"ArLeUn", "ArLeSe", "ArLeH"}, 24, 128, "RrLArrow", nullptr, previous_name, kScaled},
    {&BuildRtRrPanel::right_button, {"ArRiUn", "ArRiSe", "ArRiH"}, 208, 128, "RrRArrow", nullptr, next_name, kScaled},
};
// Indexes into kButtons for click_row(), so a row moved in the table must move here too.
enum ButtonRowId : size_t { CLOSE, CONFIRM, CANCEL, LEFT, RIGHT };

// A name of the drop-down list, in alternating stripes; the list lays the
// names out as it scrolls.
constexpr PanelButtonRow<BuildRtRrPanel> kNameRows[2] = {
    {nullptr, {"rr-ntag1", "rr-ntagD", "rr-ntagO"}, 52, 264, nullptr, nullptr, nullptr, kScaled},
    {nullptr, {"rr-ntag2", "rr-ntagD", "rr-ntagO"}, 52, 264, nullptr, nullptr, nullptr, kScaled},
};

// Lends the wizard's common slider drawing this step's pictures.
bool draw_slider(Slider2D* s, i32 pass) {
    return draw_wizard_slider(s, pass, building_resturant_rename_panel.pictures);
}

// Whether a restaurant of the city other than `except` bears exactly `name`.
bool name_taken(const City* city, const char* name, i32 except) {
    // Without a city no name counts as taken. The city's restaurants count from one, the
    // comparison heeds upper and lower case, and callers pass 0 as `except` when no restaurant is
    // to be left out.
    if (!city) return false;
    for (i32 i = 1; i <= city->list_count(City::FIRMS); ++i)
        if (const Firm* f = city->get_firm(i))
            if (f->id != except && std::strcmp(f->get_name(), name) == 0) return true;
    return false;
}

}  // namespace

BuildRtRrPanel::~BuildRtRrPanel() { deinit(); }

// Creates the controls and clears the state, but leaves the name rows to open(), since they depend
// on the type chosen in the previous step.
bool BuildRtRrPanel::init() {
    left = kPanelLeft;
    top = kPanelTop;
    right = kPanelRight;
    bottom = kPanelBottom;
    pictures = &building_resturant_rename_rt_res;
    texture = nullptr;
    close_time = 0;
    create_panel_buttons(*this, kButtons, pictures, PanelOrigin{0, 0});
    // The field holds at most the 63 characters a restaurant's name keeps,
    // however narrow the letters.
    name_box.create(kFieldLeft, kFieldTop, kFieldRight, name, kNameLen, &font_verdana_10_bold,
                    {.colour = kBlack, .modes = kTint, .scale = 1});
    slider.create_custom(209, 152, 218, 328, 11, draw_slider, 1, 1, 1);
    // A provisional range over the whole name table, at least 1 to 1; build_name_list() narrows it
    // to the names of the chosen type.
    slider.set_range(1, firm_name_res.count > 0 ? firm_name_res.count : 1, 1);
    drop_wizard_popup(message_box);
    drop_wizard_popup(confirm_box);
    current_row = 1;
    rows_stale = 1;
    drop_open = 0;
    rebuild = 0;
    rebuild_firm_id = created_firm_id = 0;
    return true;
}

// The buttons were constructed in raw memory, so their destructors are called by hand before the
// block is freed. Clearing the pointer and the count lets build_name_list() start from zero and
// makes a second call do nothing.
void BuildRtRrPanel::free_rows() {
    if (!rows) return;
    for (i32 i = 0; i < row_count; ++i) rows[i].button.~Button2D();
    MEM_DEL(rows);
    rows = nullptr;
    row_count = 0;
}

bool BuildRtRrPanel::deinit() {
    for (const PanelButtonRow<BuildRtRrPanel>& r : kButtons) (this->*r.button).deinit();
    name_box.free();
    slider.deinit();
    drop_wizard_popup(message_box);
    drop_wizard_popup(confirm_box);
    free_rows();
    if (texture) texture_manager.release(texture);
    texture = nullptr;
    return true;
}

void BuildRtRrPanel::open() {
    // The type may have changed since the last visit, so the rows are marked stale on each
    // opening; without this build_name_list() would return at once and keep the old names.
    rows_stale = 1;
    rebuild = building_resturant_independent_panel.rebuild;
    rebuild_firm_id = building_resturant_independent_panel.rebuild_firm_id;
    visible = 1;
    drawn = 0;
    // The rows have to exist before a free name is picked from them, and the name has to be in the
    // field before its text is selected below.
    build_name_list();
    pick_free_name();
    // The field takes the keyboard while the step shows, not from start-up
    // on, when nobody could see it.
    name_box.set_focus();
    // The offered name is selected: the player's first key replaces it
    // rather than going in front of it.
    name_box.select_all();
}

// Gives the keyboard back and closes the list and both boxes, so that the step does not come back
// with an old question open. name stays as it is, which commit_sequence() relies on.
void BuildRtRrPanel::hide() {
    name_box.release_focus();
    close_time = sys.last_tick_time;
    drop_open = 0;
    drop_wizard_popup(message_box);
    drop_wizard_popup(confirm_box);
    visible = 0;
    drawn = 0;
}

void BuildRtRrPanel::process() {
    release_wizard_texture(&texture, &close_time, visible);
    // A current restaurant in the city view closes this step, as it does the previous one.
    if (visible && city_view.current_firm()) hide();
}

// Goes over the name table twice, first to count the names of the chosen type and then to fill a
// block of just that size. If names 2, 5 and 9 belong to the type, rows 1 to 3 get the name ids 2,
// 5 and 9. Without a match there is no block and the count stays 0.
void BuildRtRrPanel::build_name_list() {
    if (!rows_stale) return;
    free_rows();
    const i32 type = building_resturant_independent_panel.firm_type;
    i32 n = 0;
    for (i32 r = 1; r <= firm_name_res.count; ++r)
        if (firm_name_res.get(r)->firm_type == type) ++n;
    if (n > 0) {
        rows = static_cast<BuildNameRow*>(MEM_ALLOC_ZERO(sizeof(BuildNameRow) * size_t(n)));
        for (i32 r = 1; r <= firm_name_res.count; ++r) {
            const FirmName* fn = firm_name_res.get(r);
            if (fn->firm_type != type) continue;
            // free_rows() left the count at 0, and it rises with each row filled, so it always
            // covers just the rows whose buttons are constructed or about to be.
            BuildNameRow& row = rows[row_count++];
            new (&row.button) Button2D();
            // The count has already been raised here, so row 1 is odd and takes the first stripe,
            // and row 2 the second.
            create_button_from_row(row.button, kNameRows[row_count % 2 ? 0 : 1], pictures, {0, 0});
            row.button.set_help_text(fn->name, "");
            row.name_id = i16(r);
        }
    }
    slider.set_range(1, row_count > 0 ? row_count : 1, 1);
    if (row_count > 0) current_row = 1;
    rows_stale = 0;
}

// Cuts the text to the size of name, takes null as empty, and fills the field from the cut copy,
// so that the field and name agree.
void BuildRtRrPanel::set_name(const char* text) {
    std::snprintf(name, sizeof name, "%s", text ? text : "");
    name_box.set_text(name);
}

void BuildRtRrPanel::choose_row(i32 row) {
    // Rows count from one over an array that starts at zero: row 3 is rows[2]. A row outside the
    // list leaves the name and the current row alone.
    if (row < 1 || row > row_count) return;
    current_row = i16(row);
    set_name(firm_name_res.get(rows[row - 1].name_id)->name);
}

// Takes the first listed name that no restaurant in the current city bears. No exception is made
// for a restaurant being rebuilt, so its own name counts as taken here. If each name is in use,
// the earlier name and row stay.
void BuildRtRrPanel::pick_free_name() {
    const City* city = city_view.current_city();
    for (i32 r = 1; r <= row_count; ++r) {
        const char* candidate = firm_name_res.get(rows[r - 1].name_id)->name;
        if (!name_taken(city, candidate, 0)) {
            choose_row(r);
            return;
        }
    }
}

// The order of the tests decides which message the player gets when more than one applies: a
// missing name comes first, then a name in use, then the cash.
BuildRtRrPanel::Check BuildRtRrPanel::check_confirm() const {
    if (name[0] == 0) return CHECK_NO_NAME;
    const bool rebuilding =
        building_resturant_building_detail_panel.selection_kind == BuildRtBdPanel::KIND_BUILDING && rebuild;
    // A restaurant being rebuilt is left out of the comparison, so that it may keep its own name.
    if (name_taken(city_view.current_city(), name, rebuilding ? rebuild_firm_id : 0)) return CHECK_NAME_TAKEN;
    // The price is the one the previous step stored last; it is not worked out again here.
    if (!BuildRtIpPanel::can_pay(building_resturant_independent_panel.stored_price)) return CHECK_NO_CASH;
    return CHECK_OK;
}

void BuildRtRrPanel::confirm() {
    const Check check = check_confirm();
    const char* refusal = check == CHECK_NO_NAME      ? t_basic_buildin_22()
                          : check == CHECK_NAME_TAKEN ? t_basic_buildin_23()
                          : check == CHECK_NO_CASH    ? t_basic_extup_9()
                                                      : nullptr;
    if (refusal) {
        show_wizard_popup(message_box, kMessageW, kMessageH, 0, refusal);
        return;
    }
    // A rebuild replaces a standing restaurant, so it waits for an answer: detect() calls
    // commit_sequence() on OK. A new restaurant is committed at once.
    if (rebuild) {
        show_wizard_popup(confirm_box, kConfirmW, kConfirmH, 1, t_botbar_botbar_8());
        return;
    }
    commit_sequence();
}

void BuildRtRrPanel::commit_sequence() {
    // A size that no building of the type has leaves everything as it was:
    // nothing is paid and the site stays.
    const BuildRtIpPanel& ip = building_resturant_independent_panel;
    // Makes the same lookup as the commit, but before hide(), so the step stays open under the
    // message and the player can go back for another size.
    if (building_res.find(ip.firm_type, ip.width, ip.depth + 1) == 0) {
        show_wizard_popup(message_box, kMessageW, kMessageH, 0, t_basic_buildin_19());
        return;
    }
    hide();
    // commit() sets this id only when it succeeds. Zeroing it first keeps a failed commit from
    // renaming the restaurant of an earlier one.
    created_firm_id = 0;
    commit();
    Occupier* o = created_firm_id ? occupier_array.get_occupier(created_firm_id) : nullptr;
    if (Firm* firm = o ? o->as_firm() : nullptr) {
        firm->set_name(name);
        // The player's company takes the restaurant's name as its display name, cut to the size of
        // that field.
        if (GroupBase* company = group_array.get(kPlayerCompany))
            std::snprintf(company->display_name, sizeof company->display_name, "%s", name);
    }
    mini_map.refresh();
    // Must come after commit(), which reads the selected site from the plot step.
    building_resturant_building_detail_panel.reset_selection();
}

// Returns whether the field used the input. While it has the focus it claims the input even when
// no key changed the text.
bool BuildRtRrPanel::detect_name_box() {
    const i32 x1 = wizard_x(kFieldLeft), y1 = wizard_y(kFieldTop), x2 = wizard_x(kFieldRight),
              y2 = wizard_y(kFieldTop + kFieldHeight);
    if (name_box.focus) {
        const bool right_press = input_device.press_count(1) != 0;
        const bool left_press = input_device.press_count(0) != 0;
        // A right press, or a left press outside the field, ends the typing. The answer is false
        // so that the same press can still open the list or work an arrow in detect().
        if (right_press || (left_press && (input_device.x < x1 || input_device.x > x2 || input_device.y < y1 ||
                                           input_device.y > y2))) {
            name_box.kill_focus();
            return false;
        }
        // The field edits its own text, so a change is copied back to name, which the checks and
        // the commit read.
        if (name_box.detect(0)) std::snprintf(name, sizeof name, "%s", name_box.text ? name_box.text : "");
        return true;
    }
    if (input_device.press_count_in_area(x1, y1, x2, y2, 0)) {
        name_box.set_focus();
        return true;
    }
    return false;
}

// The boxes come first and hold back the rest of the step while one is shown. After them the order
// of the tests decides which control gets a press where areas or states overlap.
bool BuildRtRrPanel::detect(u8 skip) {
    if (skip) return false;
    // An answered box lets go of its texture and buttons.
    if (message_box.is_shown()) {
        if (message_box.detect() == PopUpWin::OK) drop_wizard_popup(message_box);
        return true;
    }
    if (confirm_box.is_shown()) {
        const i32 answer = confirm_box.detect();
        // Other results leave the question open. The box is dropped on either answer, but only OK
        // carries on with the rebuild that confirm() held back.
        if (answer == PopUpWin::OK || answer == PopUpWin::CANCEL) drop_wizard_popup(confirm_box);
        if (answer == PopUpWin::OK) commit_sequence();
        return true;
    }
    bool used = false;
    if (click_row(*this, kButtons, CLOSE)) return true;
    if (drop_open) {
        if (slider.detect()) used = true;
        const i32 first = slider.value;
        const i32 last = std::min(first + kShownRows - 1, i32(row_count));
        for (i32 r = first; r <= last; ++r)
            if (panel_clicked(rows[r - 1].button)) {
                // The slider stops where the last page is still full, and at 1 for a short list,
                // while the clicked row itself is chosen below without that limit.
                slider.set_value(std::min(r, std::max(1, row_count - kShownRows + 1)));
                choose_row(r);
                drop_open = 0;
                return true;
            }
    } else {
        // Cancel and confirm react only while the list is closed, just as disp() hides them while
        // it is open.
        if (click_row(*this, kButtons, CANCEL) || click_row(*this, kButtons, CONFIRM)) return true;
        // The result is kept, not returned at once, so that the list's heading and the arrows
        // still get their turn while the field has the focus.
        used = detect_name_box() || used;
    }
    // The heading opens and closes the list. It is tested before the press outside the list
    // further down, since a press on its upper part would count as outside there.
    if (input_device.single_press_in_area(wizard_x(42), wizard_y(128), wizard_x(208), wizard_y(146), 0)) {
        drop_open = u8(!drop_open);
        return true;
    }
    if (click_row(*this, kButtons, LEFT) || click_row(*this, kButtons, RIGHT)) return true;
    // A right click, or a left press outside the list's area, closes the list and leaves the name
    // unchanged.
    if (drop_open && (input_device.click(1) ||
                      (input_device.press_count(0) &&
                       !input_device.is_mouse_in_area(wizard_x(24), wizard_y(144), wizard_x(224), wizard_y(336))))) {
        drop_open = 0;
        return true;
    }
    return used;
}

// Draws one pass at a time, with frames in pass 1 and texts in pass 4. It also sets which buttons
// are visible and places the list's rows, so detect() works with the layout of the last drawing.
bool BuildRtRrPanel::disp(i32 pass) {
    if (!visible) return false;
    hold_wizard_texture(&texture, "BuilRrIn");
    if (pass == 1) {
        wizard_put(8, 32, "rr-ftop", pictures);
        wizard_put(8, 152, "rr-f1p", pictures, -1, 159);
        wizard_put(8, 160, "rr-fbot", pictures);
        if (drop_open) wizard_put(24, 128, "rr-dropd", pictures);
    }
    name_box.disp(1, name_box.focus, pass);
    close_button.disp(pass);
    confirm_button.visible = cancel_button.visible = u8(!drop_open);
    confirm_button.disp(pass);
    cancel_button.disp(pass);
    // With one name or none there is nothing to step through, so the arrows are hidden and
    // disabled together.
    left_button.enabled = right_button.enabled = left_button.visible = right_button.visible = u8(row_count > 1);
    left_button.disp(pass);
    right_button.disp(pass);
    // The rows are hidden first and only those in the window are shown again; otherwise a row that
    // was scrolled away would stay visible.
    for (i32 r = 1; r <= row_count; ++r) rows[r - 1].button.visible = 0;
    if (drop_open) {
        const i32 first = std::min(i32(slider.value), std::max(1, row_count - kShownRows + 1));
        const i32 last = std::min(first + kShownRows - 1, i32(row_count));
        for (i32 r = first; r <= last; ++r) {
            Button2D& b = rows[r - 1].button;
            const i32 k = r - slider.value + 1;
            // The place follows from the distance to the slider: with the slider at 4, row 5 gets
            // k = 2 and spans 168 to 184.
            b.move(i16(kRowX1), i16(kRowTop + kRowPitch * k), i16(kRowX2), i16(kRowTop + kRowPitch * (k + 1)), 0);
            b.visible = 1;
            b.disp(pass);
            if (pass == 4)
                font_verdana_10_bold.center_text(wizard_x(kRowX1 + 2), wizard_y(b.draw_rect[1]), wizard_x(kRowX2 - 2),
                                                 wizard_y(b.draw_rect[3]), firm_name_res.get(rows[r - 1].name_id)->name,
                                                 kBlack, 0, kTint, wizard_text_scale());
        }
    }
    if (pass == 4) {
        const GroupBase* company = group_array.get(kPlayerCompany);
        char heading[256];
        // The heading counts the restaurant about to be named: a company with two asks for the
        // ordinal of 3. Without a company the count starts at 1.
        std::snprintf(heading, sizeof heading, "%s %s %s", t_basic_buildin_15(),
                      misc.format_ordinal((company ? company->firm_count() : 0) + 1).c_str(), t_basic_common_1());
        font_verdana_10_bold.put_paragraph(wizard_x(24), wizard_y(56), wizard_x(230), wizard_y(92), heading, kBlack,
                                           {.modes = kTint, .scale = wizard_text_scale(), .alignment = 1});
        font_verdana_10_bold.put_text(wizard_x(24), wizard_y(112), t_basic_buildin_16(), kBlack, -1, 0, kTint,
                                      wizard_text_scale());
        // Shows the name last chosen from the list, which need not be the text typed in the field.
        // The test keeps an empty list from being read.
        if (current_row >= 1 && current_row <= row_count)
            font_verdana_10_bold.put_text(wizard_x(50), wizard_y(130),
                                          firm_name_res.get(rows[current_row - 1].name_id)->name, kBlack, wizard_x(202),
                                          0, kTint, wizard_text_scale());
        building_resturant_building_detail_panel.mark_chosen_plot();
    }
    // The slider appears only when the list has more names than fit at once.
    if (drop_open && row_count > kShownRows) slider.disp(pass);
    // The boxes come last in each pass, after the list and the slider they may cover.
    message_box.disp(u8(pass));
    confirm_box.disp(u8(pass));
    drawn = 1;
    return true;
}
