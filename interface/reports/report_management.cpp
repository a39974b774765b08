/*
 * Runs the management page of the reports: policy, training, uniforms, advertising, recipe
 * research and loans, one tab at a time. init() builds the controls, open() loads the texture and
 * picks the player's company, and show() prepares the current tab; after that process() keeps
 * state in step, detect() handles input and disp() draws in passes, mainly pictures in pass 1 and
 * text in pass 4. The policy tab edits whatever company, franchise or restaurant report_panel has
 * selected. On the two budget tabs detect() just moves sliders, and the drawing itself writes
 * their values to franchises and restaurants. Lists, sliders and scroll positions share row
 * numbers set when the rows are built, so they must be rebuilt whenever the restaurants change.
 */
#include "interface/reports/report_management.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/base/date_info.h"
#include "engine/base/mem.h"
#include "engine/base/mem_array.h"
#include "engine/base/misc.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/advert_media.h"
#include "game/business/firm.h"
#include "game/business/firm_constants.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/business/recipe_research.h"
#include "game/city/occupier_array.h"
#include "game/state/economy_index.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/res/recipe_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_staff.h"
#include "generated/texts/t_basic.h"
#include "game/state/panel_hooks.h"
#include "interface/panel_layout.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/staff_preview.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr i16 kPlayerCompany = 1;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kRowHeight = 16;
constexpr i32 kSliderRange = 112;  // with the thumb page of 2: positions 0..111
// Limits for the hour steps: the opening hour can be raised to 20 at the latest, and closing is
// kept at least 4 hours after opening. kDayHours turns hours past midnight back into clock hours
// for display.
constexpr i32 kDayHours = 24, kLastEarliest = 20, kShortestDay = 4;
constexpr i32 kHistory = FINANCE_HISTORY_MONTHS, kRunningMonth = FINANCE_CURRENT;
constexpr i32 kNameLength = 64;
constexpr i32 kMoneyStyle = 2;

void put(i32 x, i32 y, const char* name, BmpRes* set, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, set, options);
}

i32 X() { return ReportPanel::origin_x(); }
i32 Y() { return ReportPanel::origin_y(); }

// While a tutorial lesson has the in-game menu up, the page neither draws nor takes input:
// detect() and disp() both ask this first.
bool lesson_menu_blocks() { return game.tutorial_lesson != 0 && panels().in_game_menu_shown(); }

// Firms are numbered from 1 within a company, and that number is looked up as a firm id before the
// occupier array is asked. The result is null without a company, so callers test it before use.
Firm* company_firm(const Group* company, i32 i) {
    return company ? occupier_array.get_firm(company->get_firm_id(i)) : nullptr;
}

// Accepts null, so a result of franchise_array.get() can be passed straight in. The franchise
// array also holds franchises of other owners, which the budget lists must skip.
bool is_player_franchise(const Franchise* fr) { return fr && fr->owner_group_id == kPlayerCompany; }

// Null and empty text count as blank too, because the loop then finds no character that is neither
// a space nor a tab.
bool blank(const char* text) {
    for (const char* c = text; c && *c; ++c)
        if (*c != ' ' && *c != '\t') return false;
    return true;
}

// The tabs, in Tab order; the page lays them out side by side as it draws.
constexpr PanelButtonRow<ReportManagement> kTabs[ReportManagement::TAB_COUNT] = {
    {nullptr, {"policyU", "policyD", "policyO", "policyDi"}, 0, 0, "RePolicy", nullptr, nullptr},
    {nullptr, {"trainU", "trainD", "trainO", "trainDi"}, 0, 0, "ReTrain", nullptr, nullptr},
    {nullptr, {"unifU", "unifD", "unifO", "unifDi"}, 0, 0, "ReUnif", nullptr, nullptr},
    {nullptr, {"advertU", "advertD", "advertO", "advertDi"}, 0, 0, "ReAdvert", nullptr, nullptr},
    {nullptr, {"rcrshU", "rcrshD", "rcrshO", "rcrshDi"}, 0, 0, "ReRcrsh", nullptr, nullptr},
    {nullptr, {"loanU", "loanD", "loanO", "loanDi"}, 0, 0, "ReLoan", nullptr, nullptr},
};

// Puts the caret behind the last character, so typing continues the present name. Nothing is
// stored yet: the name is written by apply_policy() once the box gives up the focus.
bool rename_firm(ReportManagement& page) {
    page.name_box.set_focus();
    page.name_box.caret = u16(page.name_box.length());
    return true;
}

// Turns a member function and a direction into a plain function that a button row can hold, so the
// plus and minus buttons share one step method and differ only in kDelta.
template <void (ReportManagement::*kStep)(i32), i32 kDelta>
bool step(ReportManagement& page) {
    (page.*kStep)(kDelta);
    return true;
}

template <bool kOn>
bool share_tables(ReportManagement& page) {
    using P = ReportManagement;
    // The two sharing buttons work as a radio pair. The clicked one stays down through keep_down
    // in detect_policy(), so the other has to be raised here or both would appear chosen.
    page.policy_buttons[kOn ? P::SHARE_OFF : P::SHARE_ON].down = 0;
    page.set_table_sharing(u8(kOn));
    return true;
}

bool borrow(ReportManagement& page) {
    page.borrow_now();
    return true;
}

bool repay(ReportManagement& page) {
    page.repay_now();
    return true;
}

using P = ReportManagement;
constexpr ButtonOptions kOnRelease = {.release_mode = 1};
// In PolicyButton order. The steps report on release and repeat while held.
constexpr PanelButtonRow<ReportManagement> kPolicyControls[ReportManagement::POLICY_BUTTON_COUNT] = {
    {nullptr, {"renameU", "renameD", "renameO"}, 312, 104, "ReMaRena", nullptr, rename_firm},
    {nullptr, {"plusU", "plusD", "plusO"}, 267, 136, "OpenHouP", nullptr, step<&P::opening_step, 1>, kOnRelease},
    {nullptr, {"minorU", "minorD", "minorO"}, 267, 152, "OpenHouM", nullptr, step<&P::opening_step, -1>, kOnRelease},
    {nullptr, {"plusU", "plusD", "plusO"}, 267, 176, "ClosHouP", nullptr, step<&P::closing_step, 1>, kOnRelease},
    {nullptr, {"minorU", "minorD", "minorO"}, 267, 192, "ClosHouM", nullptr, step<&P::closing_step, -1>, kOnRelease},
    {nullptr, {"plusU", "plusD", "plusO"}, 267, 216, "LastHouP", nullptr, step<&P::last_order_step, 1>, kOnRelease},
    {nullptr, {"minorU", "minorD", "minorO"}, 267, 232, "LastHouM", nullptr, step<&P::last_order_step, -1>, kOnRelease},
    {nullptr, {"radioU", "radioD", "radioO"}, 300, 270, "CustShar", nullptr, share_tables<true>},
    {nullptr, {"radioU", "radioD", "radioO"}, 350, 270, "CustShar", nullptr, share_tables<false>},
};
// In LoanButton order.
constexpr PanelButtonRow<ReportManagement> kLoanControls[ReportManagement::LOAN_BUTTON_COUNT] = {
    {nullptr, {"plusU", "plusD", "plusO"}, 288, 269, "BorrowP", nullptr, step<&P::borrow_step, 1>, kOnRelease},
    {nullptr, {"minorU", "minorD", "minorO"}, 288, 286, "BorowM", nullptr, step<&P::borrow_step, -1>, kOnRelease},
    {nullptr, {"okU", "okD", "okO"}, 304, 272, nullptr, nullptr, borrow},
    {nullptr, {"plusU", "plusD", "plusO"}, 288, 309, "RepayP", nullptr, step<&P::repay_step, 1>, kOnRelease},
    {nullptr, {"minorU", "minorD", "minorO"}, 288, 326, "RepayM", nullptr, step<&P::repay_step, -1>, kOnRelease},
    {nullptr, {"okU", "okD", "okO"}, 304, 312, nullptr, nullptr, repay},
};

// An advertising medium's tick box (ticked), side by side.
constexpr PanelButtonRow<ReportManagement> kMediaBox = {
    nullptr, {"check", "check", "check"}, 391, 127, nullptr, nullptr, nullptr, {.down = 1}};
// Distance between neighbouring advertising media. The tick boxes start at 391, so the third one
// (m = 2) lands at 391 + 128 = 519, in line with the pictures that draw_budgets() places at 352 +
// 64 * m.
constexpr i32 kMediaStep = 64;

// Reads control `i` of a page's array of controls made from `rows`: true
// when it was clicked and its action used the click.
bool click_control(ReportManagement& page, Button2D* controls, const PanelButtonRow<ReportManagement>* rows, i32 i,
                   const ClickRead& read = {}) {
    // The action runs only after a click was read, since && stops at the first false. The same
    // index picks the button and its row, so the array of controls must be in the order of the
    // table it was made from.
    return panel_clicked(controls[i], read) && rows[i].act(page);
}

constexpr const char* kMediaHelp[4] = {"TvAd", "RaAd", "NeAd", "MaAd"};
constexpr const char* kMediaPictures[4] = {"tv", "radio", "news", "mag"};

// Fills the track by drawing only the leftmost p pixels of the gauge picture, one pixel for each
// slider position: a value of 40 shows a bar 40 wide. At 0 there is nothing to cut out, so nothing
// is drawn.
bool draw_budget_slider(Slider2D* s, i32) {
    const i32 p = s->value;
    if (p > 0)
        put(s->track[0] + 1, s->track[1] + 2, "tGuage1", report_management_panel.pictures,
            {.src_x1 = 0, .src_y1 = 0, .src_x2 = p, .src_y2 = 8});
    return true;
}

bool draw_scroll_bar(Slider2D* s, i32 pass) {
    return ReportPanel::draw_scroll_bar(s, pass, report_management_panel.pictures);
}

// Also used to move a slider: the old one is dropped and a new one made at height y with the given
// position. The position is passed by value, so a caller can hand over the slider's own value
// although deinit() runs first. The track runs from 343 to 454, 111 pixels, which matches the
// positions 0 to 111.
void create_slider(HSlider2D& s, i32 y, i32 position) {
    s.deinit();
    s.create(i16(X() + 343), i16(y + 2), i16(X() + 454), i16(y + 10), 2, draw_budget_slider, 0, 1, 1);
    s.set_range(0, kSliderRange, position);
}

void create_controls(Button2D* buttons, const PanelButtonRow<ReportManagement>* rows, i32 count, BmpRes* set) {
    for (i32 i = 0; i < count; ++i) create_button_from_row(buttons[i], rows[i], set, ReportPanel::origin());
}

// Hours count in the restaurants' day, which starts at the earliest
// opening: a latest closing of 2 in the tuning table is hour 26 here, shown
// as 02:00 and kept as 120 minutes, as the restaurants read their times.
i32 latest_close_hour() { return i32(firm_day_time(firm_constants.latest_close) / FIRM_MINUTES_PER_HOUR); }
i32 earliest_open_hour() { return i32(firm_constants.earliest_open / FIRM_MINUTES_PER_HOUR); }

// Brings an hour of the restaurants' day back to minutes of the clock. Hour 26 gives 1560, which
// is past the 1440 of a day and becomes 120; hour 24 gives exactly 1440 and stays, because only
// greater values wrap.
float stored_minutes(i32 hour) {
    const float t = float(hour) * FIRM_MINUTES_PER_HOUR;
    return t > FIRM_DAY_MINUTES ? t - FIRM_DAY_MINUTES : t;
}

// Writes the current and the next_ fields alike, so the two sets of times agree after a change
// made on this page. The arguments are hours of the restaurants' day and may exceed 24.
void set_hours(Firm& f, i32 open, i32 close, i32 last) {
    f.open_time = f.next_open_time = stored_minutes(open);
    f.close_time = f.next_close_time = stored_minutes(close);
    f.last_admission_time = f.next_last_admission_time = stored_minutes(last);
}

// Reverse of stored_minutes(): a stored closing time of 120 is first taken as 1560 of the
// restaurants' day and then gives hour 26, minute 0. Keeping 26 rather than 2 lets the step
// methods compare closing with opening directly.
void split_time(float stored, i32* hour, i32* minutes) {
    const float t = firm_day_time(stored);
    *hour = i32(t / FIRM_MINUTES_PER_HOUR);
    *minutes = i32(t - float(*hour) * FIRM_MINUTES_PER_HOUR);
}

}  // namespace

// ---- frame ------------------------------------------------------------------------------------------------

bool ReportManagement::init() {
    // Drops the controls and rows of an earlier init() first, so the page can be set up again
    // without leaving old ones behind.
    deinit();
    pictures = &report_management_res;
    tab = POLICY;
    visible = drawn = 0;
    // -1 marks that no selection has been loaded, which makes reload_policy() read the hub's
    // selection on the next draw.
    shown_scope = -1;
    shown_firm = shown_franchise = 0;
    franchise_rows_built = restaurant_rows_built = 0;
    // The tabs get no real place here; draw_tab_buttons() moves them into position each time it
    // draws them.
    for (i32 t = 0; t < TAB_COUNT; ++t) create_button_from_row(tab_buttons[t], kTabs[t], pictures, {0, 0});
    create_controls(policy_buttons, kPolicyControls, POLICY_BUTTON_COUNT, pictures);
    create_controls(loan_buttons, kLoanControls, LOAN_BUTTON_COUNT, pictures);
    create_previews();
    name_box.create(i16(X() + 104), i16(Y() + 106), i16(X() + 280), "", kNameLength, &font_verdana_10_bold,
                    {.colour = kBlack, .modes = kTint, .alignment = TextBox2D::ALIGN_CENTRE, .scale = 0});
    for (i32 m = 0; m < AdvertMedia::COUNT; ++m) {
        create_button_from_row(media_boxes[m], kMediaBox, pictures, {X() + kMediaStep * m, Y()});
        // An unticked box shows nothing: only the pressed face has a picture.
        media_boxes[m].set_face(Button2D::NORMAL, "", 0);
        media_boxes[m].set_face(Button2D::OVER, "", 0);
    }
    advert_media.tick_all();
    struct ListPlace {
        BudgetList* list;
        i32 top, rows;
    };
    // Both lists end at the same height: 112 + 14 rows of 16 and 144 + 12 rows of 16 both give
    // 336. Advertising starts lower to leave room for the media boxes, so a change of top needs a
    // matching change of the row count.
    for (const ListPlace& p : {ListPlace{&training_list, 112, 14}, ListPlace{&advert_list, 144, 12}}) {
        p.list->top = i16(p.top);
        p.list->visible_rows = i16(p.rows);
        p.list->scroll_bar.create(i16(X() + 595), i16(Y() + p.top), i16(X() + 604), i16(Y() + 336), 2, draw_scroll_bar,
                                  0, 1, 1);
        p.list->scroll_bar.wheel = 1;
        p.list->scroll_bar.set_drag_area(i16(X() + 80), i16(Y() + p.top), i16(X() + 592), i16(Y() + 336));
        // A range of 1 leaves position 0 as the only one until building the rows finds more than
        // fit.
        p.list->scroll_bar.set_range(0, 1, 0);
        p.list->franchise_scroll = p.list->restaurant_scroll = 0;
    }
    return true;
}

// Releases rows, controls, previews and the texture. Clearing hide_time with them matters, because
// process() would otherwise still see a delayed release waiting.
bool ReportManagement::deinit() {
    free_budget_rows(true, true);
    free_research_rows();
    research_scroll.deinit();
    if (texture) texture_manager.release(texture);
    texture = nullptr;
    for (Button2D& b : tab_buttons) b.deinit();
    for (Button2D& b : policy_buttons) b.deinit();
    for (Button2D& b : loan_buttons) b.deinit();
    free_previews();
    for (Button2D& b : media_boxes) b.deinit();
    name_box.free();
    training_list.scroll_bar.deinit();
    advert_list.scroll_bar.deinit();
    hide_time = 0;
    visible = 0;
    return true;
}

bool ReportManagement::research_tab_offered() const { return game.campaign_past_stage_2(); }

// Loads the texture unless it is still held from the last visit, which happens when the page comes
// back before process() has released it. Resetting shown_scope forces the policy tab to read the
// selection again, even if it is the same as before.
void ReportManagement::open() {
    company = group_array.player();
    if (!texture) texture = texture_manager.load("REPOMANA", kTextureKind, false, false);
    shown_scope = -1;
}

// Prepares the current tab as select_tab() would, because the page can reappear on the tab it was
// left on and select_tab() does nothing for an unchanged tab. Setting hide_time to 0 cancels a
// texture release that close() has scheduled.
void ReportManagement::show() {
    visible = 1;
    drawn = 0;
    hide_time = 0;
    tab_buttons[RESEARCH].visible = u8(research_tab_offered());
    // Must come before the switch: a page left on research when that tab is no longer offered
    // falls back to loans, and the switch then prepares the right tab.
    if (!research_tab_offered() && tab == RESEARCH) tab = LOANS;
    switch (tab) {
    // The policy tab asks for the hub's "all" entry because its hours and table sharing can be set
    // for the whole company; the uniforms tab turns the entry off.
    case POLICY: report_panel.set_all_entry(1); break;
    case UNIFORMS: report_panel.set_all_entry(0); break;
    case RESEARCH: build_research_rows(); break;
    case TRAINING:
    case ADVERTISING: rebuild_budget_rows(); break;
    default: break;
    }
    // The staff previews are prepared for the hub's restaurant.
    if (tab == UNIFORMS) refresh_previews();
}

// Hides the page but keeps the texture for now; process() releases it after a delay.
void ReportManagement::close() {
    // Only a visible page starts the delay, so closing an already hidden page does not put the
    // release off again.
    if (visible) hide_time = misc.get_time_ms();
    // A hidden name box keeping the keyboard would take the city's keys: the
    // name typed so far is committed as a click elsewhere commits it.
    if (name_box.focus) {
        name_box.kill_focus();
        apply_policy();
    }
    clear_previews();
    visible = 0;
    drawn = 0;
}

// Clicking the tab already shown changes nothing and builds nothing again. Tabs that do not use
// the hub's selection also close its list.
void ReportManagement::select_tab(i16 new_tab) {
    if (new_tab == tab) return;
    // Set before the rows are built, because the builders read tab to decide which list the
    // sliders are placed for.
    tab = new_tab;
    switch (tab) {
    case POLICY: report_panel.set_all_entry(1); break;
    case UNIFORMS: report_panel.set_all_entry(0); break;
    case TRAINING:
    case ADVERTISING:
        rebuild_budget_rows();
        report_panel.list_open = 0;
        break;
    case RESEARCH:
        build_research_rows();
        report_panel.list_open = 0;
        break;
    default: report_panel.list_open = 0; break;
    }
}

// Runs whether the page is visible or not: the delayed texture release and the check for changed
// restaurant numbers are needed while it is hidden too.
void ReportManagement::process() {
    company = group_array.player();
    // hide_time is 0 when no release is waiting. Otherwise it holds the time of closing, and the
    // texture goes once more than kReleaseDelayMs has passed without show() clearing it.
    if (!visible && hide_time != 0 && misc.get_time_ms() - hide_time > kReleaseDelayMs) {
        if (texture) texture_manager.release(texture);
        texture = nullptr;
        hide_time = 0;
    }
    // Sets every tab's state from tab itself, so exactly the current one looks pressed, whichever
    // way the tab was changed.
    for (i32 t = 0; t < TAB_COUNT; ++t) tab_buttons[t].down = u8(t == tab);
    training_list.scroll_bar.enabled = u8(tab == TRAINING);
    advert_list.scroll_bar.enabled = u8(tab == ADVERTISING);
    if (tab != ADVERTISING)
        for (Button2D& b : media_boxes) b.enabled = 0;
    // The restaurants counted at the last build stand for the lists: a sale
    // or a new restaurant builds them again.
    const i32 firms = company ? company->firm_count() : 0;
    if ((franchise_rows_built || restaurant_rows_built) && firms != restaurants_at_build) rebuild_budget_rows();
    if (visible && tab == POLICY) {
        const Firm* f = report_panel.company == company ? report_panel.chosen_firm() : nullptr;
        // In a scenario, a restaurant with a rest_name_id keeps its name and the button is
        // disabled. f stays null when the hub shows another company, and the button is then
        // enabled.
        policy_buttons[RENAME].enabled = u8(!(game.scenario_number != 0 && f && f->rest_name_id != 0));
    }
    // The staff previews follow the hub's restaurant on the uniforms tab.
    if (visible && tab == UNIFORMS)
        refresh_previews();
    else if (preview_firm)
        clear_previews();
}

// ---- input ------------------------------------------------------------------------------------------------

bool ReportManagement::detect(u8) {
    // Order decides who gets a click: the tabs first, then the scroll bar or media boxes, then the
    // rows. The first control that uses the input ends the search, so one click never does two
    // things on the page.
    if (!visible || lesson_menu_blocks()) return false;
    for (i32 t = 0; t < TAB_COUNT; ++t) {
        // A hidden research tab is skipped before its click is read. keep_down leaves the chosen
        // tab pressed, and the right button may be used as well.
        if (!tab_buttons[t].visible || !panel_clicked(tab_buttons[t], {.right_allowed = 1, .keep_down = 1})) continue;
        select_tab(i16(t));
        return true;
    }
    switch (tab) {
    case POLICY: return detect_policy();
    case TRAINING:
        if (training_list.scroll_bar.detect()) return true;
        return detect_budget_rows();
    case ADVERTISING:
        for (i32 m = 0; m < AdvertMedia::COUNT; ++m) {
            Button2D& b = media_boxes[m];
            if (!panel_clicked(b)) continue;
            // The tick is stored in advert_media, which is what draw_budgets() copies back into
            // the box, so the box merely mirrors the stored state.
            advert_media.ticked[m] = b.down;
            return true;
        }
        if (advert_list.scroll_bar.detect()) return true;
        return detect_budget_rows();
    case RESEARCH: return detect_research();
    case LOANS: return detect_loans();
    case UNIFORMS: return detect_uniforms();
    default: return false;
    }
}

// ---- policy -------------------------------------------------------------------------------------------------

bool ReportManagement::rename_shown() const {
    // Only a single restaurant outside any franchise offers the rename button. With the hub on a
    // franchise or on the company there is no chosen restaurant here and the answer is false.
    const Firm* f = report_panel.scope == ReportPanel::RESTAURANT ? report_panel.chosen_firm() : nullptr;
    return f && !f->get_franchise();
}

// Copies the settings of the hub's selection into the page's hours, sharing buttons and name box.
// Called on every draw, it loads only when the selection differs from the one last loaded;
// otherwise each draw would overwrite a name that is still being typed.
void ReportManagement::reload_policy() {
    const ReportPanel& hub = report_panel;
    if (!company || company->firm_count() == 0) {
        // Without a restaurant there are no settings to show, so the hours go to 0 and the name
        // box gets the general text. apply_policy() returns early in the same situation, so these
        // zeros are never written to a restaurant.
        open_hour = close_hour = last_hour = 0;
        open_minutes = close_minutes = last_minutes = 0;
        if (shown_scope != hub.scope || shown_firm != hub.firm_index || shown_franchise != hub.franchise_index)
            name_box.set_text(t_basic_report_1());
        shown_scope = hub.scope;
        shown_firm = hub.firm_index;
        shown_franchise = hub.franchise_index;
        return;
    }
    if (shown_scope == hub.scope && shown_firm == hub.firm_index && shown_franchise == hub.franchise_index) return;
    const Firm* from = nullptr;
    const char* name = t_basic_report_1();
    if (hub.scope == ReportPanel::COMPANY) {
        // The first restaurant stands for the whole company, as the first member does for a
        // franchise. The others may have different hours until a step is made, when apply_policy()
        // gives all of them the same.
        from = company_firm(company, 1);
    } else if (hub.scope == ReportPanel::FRANCHISE) {
        if (const Franchise* fr = hub.chosen_franchise()) {
            from = fr->get_firm(1);
            name = fr->name;
        }
    } else {
        from = hub.chosen_firm();
        if (from) name = from->get_name();
    }
    if (from) {
        split_time(from->open_time, &open_hour, &open_minutes);
        split_time(from->close_time, &close_hour, &close_minutes);
        split_time(from->last_admission_time, &last_hour, &last_minutes);
        const bool sharing = from->table_sharing != 0;
        // The two buttons are set as opposites, since detect_policy() reads a click only from the
        // one that is up.
        policy_buttons[SHARE_ON].down = u8(sharing);
        policy_buttons[SHARE_OFF].down = u8(!sharing);
    }
    name_box.set_text(name);
    shown_scope = hub.scope;
    shown_firm = hub.firm_index;
    shown_franchise = hub.franchise_index;
}

// Raising the opening hour pushes closing ahead of it to keep the shortest day. From opening 12
// and closing 16, one step gives 13 and 17, and last orders move to 16. Lowering it only lengthens
// the day, so closing and last orders stay as they are.
void ReportManagement::opening_step(i32 delta) {
    const i32 earliest = earliest_open_hour(), latest = latest_close_hour();
    if (delta > 0) {
        if (open_hour < kLastEarliest) ++open_hour;
        if (close_hour < open_hour + kShortestDay) close_hour = open_hour + kShortestDay;
        // The cap comes after the push, so the latest closing hour wins over the value just worked
        // out.
        if (close_hour > latest) close_hour = latest;
        last_hour = close_hour - 1;
    } else if (open_hour > earliest) {
        --open_hour;
    }
    apply_policy();
}

// Closing moves between four hours after opening and the latest closing hour. Each press, even one
// stopped at a limit, puts last orders back to one hour before closing and so discards an earlier
// choice.
void ReportManagement::closing_step(i32 delta) {
    if (delta > 0 && close_hour < latest_close_hour()) ++close_hour;
    if (delta < 0 && close_hour > open_hour + kShortestDay) --close_hour;
    last_hour = close_hour - 1;
    apply_policy();
}

// Last orders stay at least one hour inside the opening times: with opening 10 and closing 22 they
// can go from 11 to 21.
void ReportManagement::last_order_step(i32 delta) {
    if (delta > 0 && last_hour < close_hour - 1) ++last_hour;
    if (delta < 0 && last_hour > open_hour + 1) --last_hour;
    apply_policy();
}

// Writes the page's hours to everything the hub has selected, and the name in the box too when
// that is a franchise or a single restaurant. The hour buttons come through here as well and write
// the name back with the hours, so the box and the hours must belong to the current selection;
// reload_policy() sees to that. Whole hours are written, so minutes a restaurant had before are
// dropped.
void ReportManagement::apply_policy() {
    ReportPanel& hub = report_panel;
    if (!company || company->firm_count() == 0) return;
    // A name of nothing but blanks would leave the restaurant or franchise
    // without one: the name it has stays, and the box shows it again.
    const char* typed = name_box.text ? name_box.text : "";
    if (hub.scope == ReportPanel::COMPANY) {
        // For the whole company only the hours are applied: the box then holds a general text, not
        // a name to give to each restaurant.
        for (i32 i = 1; i <= company->firm_count(); ++i)
            if (Firm* f = company_firm(company, i)) set_hours(*f, open_hour, close_hour, last_hour);
    } else if (hub.scope == ReportPanel::FRANCHISE) {
        Franchise* fr = hub.chosen_franchise();
        if (!fr) return;
        for (i32 i = 1; i <= fr->member_count(); ++i)
            if (Firm* f = fr->get_firm(i)) set_hours(*f, open_hour, close_hour, last_hour);
        if (blank(typed))
            name_box.set_text(fr->name);
        else
            fr->set_name(typed);
    } else if (Firm* f = hub.chosen_firm()) {
        set_hours(*f, open_hour, close_hour, last_hour);
        if (blank(typed))
            name_box.set_text(f->get_name());
        else
            f->set_name(typed);
    }
}

// Sets sharing for each restaurant in the hub's selection. The environment rating is updated after
// the flag is stored, so it is worked out with the new setting in place.
void ReportManagement::set_table_sharing(u8 flag) {
    ReportPanel& hub = report_panel;
    auto share = [flag](Firm* f) {
        if (!f) return;
        f->table_sharing = flag;
        f->update_environment_rating();
    };
    if (!company) return;
    if (hub.scope == ReportPanel::COMPANY) {
        for (i32 i = 1; i <= company->firm_count(); ++i) share(company_firm(company, i));
    } else if (hub.scope == ReportPanel::FRANCHISE) {
        if (Franchise* fr = hub.chosen_franchise())
            for (i32 i = 1; i <= fr->member_count(); ++i) share(fr->get_firm(i));
    } else {
        share(hub.chosen_firm());
    }
}

bool ReportManagement::detect_policy() {
    // While the name box has the focus it is served before the buttons. Mouse button 1 anywhere,
    // button 0 outside the box, or Enter ends the typing and commits the name. Such a click is
    // used up, so it does not press a button beneath the pointer as well.
    if (name_box.focus) {
        const i32 x1 = name_box.left, x2 = name_box.right, y1 = name_box.top, y2 = name_box.top + 16;
        // Taken before the box handles its input, so the test for Enter below does not depend on
        // what detect() leaves in event_char.
        const i32 key = input_device.event_char;
        if (input_device.press_count(1)) {
            name_box.kill_focus();
            apply_policy();
            return true;
        }
        if (input_device.press_count(0) && !input_device.is_mouse_in_area(x1, y1, x2, y2)) {
            name_box.kill_focus();
            apply_policy();
            return true;
        }
        // A press of button 0 inside the box does not reach this call and falls through to the
        // buttons. Any input the box uses ends the search, even if it was not Enter.
        if (!input_device.press_count(0) && name_box.detect(0)) {
            if (key == TextBox2D::kEnter) {
                name_box.kill_focus();
                apply_policy();
            }
            return true;
        }
    }
    if (rename_shown() && click_control(*this, policy_buttons, kPolicyControls, RENAME)) return true;
    // The hour buttons repeat while held, and each repeat applies its step to the restaurants at
    // once.
    for (PolicyButton b : {OPEN_UP, OPEN_DOWN, CLOSE_UP, CLOSE_DOWN, LAST_UP, LAST_DOWN})
        if (click_control(*this, policy_buttons, kPolicyControls, b, {.repeat = 1})) return true;
    // A button that is already down is not read, so clicking the present choice does not set the
    // flag or update the ratings again.
    for (PolicyButton b : {SHARE_ON, SHARE_OFF})
        if (!policy_buttons[b].down && click_control(*this, policy_buttons, kPolicyControls, b, {.keep_down = 1}))
            return true;
    return false;
}

void ReportManagement::draw_policy(i32 pass) {
    const i32 x = X(), y = Y();
    // Comes before all drawing, so a selection changed in the hub is never drawn with the old
    // hours or name.
    reload_policy();
    if (pass == 1) {
        put(x + 88, y + 104, "rename", pictures);
        for (i32 row : {144, 184, 224}) put(x + 208, y + row, "hour", pictures);
    }
    // A hidden rename button must also lose its drawn mark, as it is not displayed in this pass.
    if (rename_shown())
        policy_buttons[RENAME].disp(pass);
    else
        policy_buttons[RENAME].drawn = 0;
    // Starts after RENAME, which was dealt with above; this relies on RENAME being the first
    // policy button.
    for (i32 b = OPEN_UP; b < POLICY_BUTTON_COUNT; ++b) policy_buttons[b].disp(pass);
    if (pass != 4) return;
    font_verdana_12_bold.put_text(x + 72, y + 74, t_basic_report_3(), kBlack, -1, 0, kTint, {});
    Font2D& bold = font_verdana_10_bold;
    struct Label {
        i32 dx, dy;
        const char* text;
    };
    const Label labels[] = {{80, 146, t_basic_report_4()},    {80, 186, t_basic_report_5()},
                            {80, 226, t_basic_report_6()},    {80, 270, t_basic_report_174()},
                            {275, 270, t_basic_report_167()}, {325, 270, t_basic_report_175()}};
    for (const Label& l : labels) bold.put_text(x + l.dx, y + l.dy, l.text, kWhite, -1, 0, kTint, {});
    name_box.disp(1, name_box.focus, 4);
    const i32 hours[] = {open_hour, close_hour, last_hour};
    for (i32 k = 0; k < 3; ++k) {
        char text[8];
        // Brings hours past midnight back to the clock: 26 is shown as 02:00 and 24 as 00:00. Two
        // digits, ":00" and the end mark take 6 of the 8 bytes.
        std::snprintf(text, sizeof text, "%02d:00", hours[k] % kDayHours);
        const i32 top = y + 143 + 40 * k;
        font_verdana_12_bold.center_text(x + 208, top, x + 264, top + 15, text, kBlack, 0, kTint, {});
    }
}

// ---- training and advertising ---------------------------------------------------------------------------

void ReportManagement::free_budget_rows(bool franchises, bool restaurants) {
    // The counts go to 0 with the arrays, because drawing and input loop up to them and would
    // otherwise reach freed rows.
    if (franchises) {
        mem_delete_array(franchise_holders, franchise_holder_count);
        franchise_holder_count = 0;
    }
    if (restaurants) {
        mem_delete_array(restaurant_holders, restaurant_holder_count);
        restaurant_holder_count = 0;
    }
}

// Gives both sliders of a row their place on the page. List row 5 with the list scrolled by 2 lies
// 3 rows of 16, or 48 pixels, below the top. Rows scrolled out of view get a place outside the
// list, and draw_budget_row() disables them.
void ReportManagement::place_budget_sliders(BudgetRow& row, i32 list_row, BudgetList& list) {
    const i32 y = Y() + list.top + kRowHeight * (list_row - list.scroll_bar.value);
    // A slider made before keeps its value when moved. One in a new row starts at 0, which
    // apply_budgets() can read as not yet filled from the stored budget.
    create_slider(row.training_slider, y, row.training_slider.created ? row.training_slider.value : 0);
    create_slider(row.advert_slider, y, row.advert_slider.created ? row.advert_slider.value : 0);
}

// The flags must be cleared, since each builder returns at once when its own is set. Franchises
// come first: that builder resets the row total and the restaurant count, and the restaurant
// builder adds to both and places its header below the franchise rows.
void ReportManagement::rebuild_budget_rows() {
    franchise_rows_built = restaurant_rows_built = 0;
    build_franchise_budget_rows();
    build_restaurant_budget_rows();
}

// Makes one row for each of the player's franchises, under a header in row 0. Without any, the
// header row becomes -1 and no rows are allocated.
void ReportManagement::build_franchise_budget_rows() {
    if (franchise_rows_built) return;
    franchise_count = 0;
    rows_total = 0;
    restaurants_at_build = 0;
    free_budget_rows(true, false);
    for (i32 i = 1; i <= franchise_array.count(); ++i) {
        const Franchise* fr = franchise_array.get(i);
        if (!is_player_franchise(fr)) continue;
        ++franchise_count;
        // Members of the franchises are counted here and the independent restaurants later. The
        // sum is what process() compares with the company's restaurants to notice a sale or a
        // purchase.
        restaurants_at_build = i16(restaurants_at_build + fr->member_count());
    }
    BudgetList& shown = tab == ADVERTISING ? advert_list : training_list;
    if (franchise_count == 0) {
        franchise_header_row = -1;
    } else {
        franchise_header_row = 0;
        rows_total = i16(franchise_count + 1);
        // Rows are indexed by the franchise's number in the array, which starts at 1, so there is
        // one element more than franchises and element 0 is unused. Franchises of other owners
        // leave gaps: if 1 and 3 are the player's, elements 1 and 3 are used but appear in list
        // rows 1 and 2.
        franchise_holder_count = i16(franchise_array.count() + 1);
        franchise_holders = mem_new_array<BudgetRow>(franchise_holder_count);
        for (BudgetList* list : {&training_list, &advert_list}) {
            // With 20 rows and 14 visible the range is 7, so positions 0 to 6 are possible and the
            // last one shows rows 6 to 19. The list starts again from the top.
            if (rows_total > list->visible_rows) list->scroll_bar.set_range(0, rows_total - list->visible_rows + 1, 0);
            // Remembers the scroll position the sliders are placed for; draw_budgets() moves them
            // when the scroll bar no longer agrees.
            list->franchise_scroll = list->scroll_bar.value;
        }
        i32 c = 0;
        for (i32 i = 1; i <= franchise_array.count(); ++i)
            if (is_player_franchise(franchise_array.get(i)))
                place_budget_sliders(franchise_holders[i], franchise_header_row + ++c, shown);
    }
    franchise_rows_built = 1;
}

// Adds the player's restaurants that belong to no franchise below the franchise block. It depends
// on the header row, row total and restaurant count left by build_franchise_budget_rows().
void ReportManagement::build_restaurant_budget_rows() {
    if (restaurant_rows_built) return;
    independent_count = 0;
    restaurant_header_row = 0;
    free_budget_rows(false, true);
    const i32 firms = company ? company->firm_count() : 0;
    for (i32 i = 1; i <= firms; ++i) {
        const Firm* f = company_firm(company, i);
        if (!f || f->get_franchise()) continue;
        ++independent_count;
        ++restaurants_at_build;
    }
    BudgetList& shown = tab == ADVERTISING ? advert_list : training_list;
    if (independent_count == 0) {
        restaurant_header_row = -1;
    } else {
        // With 2 franchises the header goes to 0 + 2 + 1 = row 3. With none, the franchise header
        // is -1 and the count 0, which gives row 0, so the restaurants start at the top without a
        // special case.
        restaurant_header_row = i16(franchise_header_row + franchise_count + 1);
        rows_total = i16(rows_total + independent_count + 1);
        // Indexed by the restaurant's number within the company, so restaurants of a franchise
        // leave unused elements, just as in the franchise rows.
        restaurant_holder_count = i16(firms + 1);
        restaurant_holders = mem_new_array<BudgetRow>(restaurant_holder_count);
        for (BudgetList* list : {&training_list, &advert_list}) {
            if (rows_total > list->visible_rows) list->scroll_bar.set_range(0, rows_total - list->visible_rows + 1, 0);
            list->restaurant_scroll = list->scroll_bar.value;
        }
        i32 d = 0;
        for (i32 i = 1; i <= firms; ++i) {
            const Firm* f = company_firm(company, i);
            if (f && !f->get_franchise())
                place_budget_sliders(restaurant_holders[i], restaurant_header_row + ++d, shown);
        }
    }
    restaurant_rows_built = 1;
}

// Turns the slider positions of the current tab into budgets, writes them to the franchises and
// restaurants, and returns the total. draw_budgets() calls it in pass 4, so a dragged slider takes
// effect at the next such draw and not in detect().
float ReportManagement::apply_budgets() {
    const bool training = tab == TRAINING;
    const float maximum = training ? firm_constants.max_training : firm_constants.max_advert;
    // Without a positive maximum there is no scale to convert with: the budgets stay untouched and
    // the division below is avoided.
    if (maximum <= 0.0f) return 0.0f;
    const bool released = input_device.release(0) || input_device.release(1);
    float total = 0.0f;
    // A slider at 0 whose budget was set elsewhere takes that budget; a
    // slider just dragged to 0 sets 0.
    auto step_of = [&](HSlider2D& s, float budget) {
        i32 p = s.value;
        if (p == 0 && budget != 0.0f && !released) {
            // Rounded down to a whole step, and the result is converted back below. A budget set
            // elsewhere between two steps is therefore written back as the lower one.
            p = i32(budget / maximum * float(kSliderSteps));
            s.set_value(p);
        }
        return float(p) / float(kSliderSteps) * maximum;
    };
    // Bounded by the rows and by the array as it is now, as the array may have shrunk since the
    // rows were built.
    for (i32 i = 1; i < franchise_holder_count && i <= franchise_array.count(); ++i) {
        Franchise* fr = franchise_array.get(i);
        if (!is_player_franchise(fr)) continue;
        BudgetRow& row = franchise_holders[i];
        if (training) {
            const float b = step_of(row.training_slider, fr->training_budget);
            row.training_written = b;
            fr->set_training_budget(b);
            // A franchise budget applies to each member, so three restaurants at 200 each add 600
            // to the total.
            total += float(fr->member_count()) * b;
        } else {
            const float b = step_of(row.advert_slider, fr->advert_budget);
            row.advert_written = b;
            fr->set_advert_budget(b);
            total += float(fr->member_count()) * b;
        }
    }
    const i32 firms = company ? company->firm_count() : 0;
    for (i32 i = 1; i < restaurant_holder_count && i <= firms; ++i) {
        Firm* f = company_firm(company, i);
        if (!f || f->get_franchise()) continue;
        BudgetRow& row = restaurant_holders[i];
        if (training) {
            const float b = step_of(row.training_slider, f->get_training_budget());
            row.training_written = b;
            f->set_training_budget(b);
            total += b;
        } else {
            const float b = step_of(row.advert_slider, f->get_advert_budget());
            row.advert_written = b;
            f->set_advert_budget(b);
            total += b;
        }
    }
    return total;
}

// Averages the skill of staff over a whole franchise when kind is 1, otherwise over one restaurant
// of the company. draw_budgets() divides the result by 100 for the gauge.
i32 ReportManagement::staff_service_average(i32 kind, i32 index) const {
    i16 sum = 0;
    i32 count = 0;
    auto add_staff = [&](const Firm* f) {
        if (!f) return;
        for (i32 i = 1; i <= f->units.count; ++i) {
            Unit* unit = unit_array.get(f->get_unit_id(i));
            // Units that are not staff do not count, and neither do chefs, although they are
            // staff.
            if (!unit || !unit->as_staff() || unit->as_chef()) continue;
            ++count;
            // The fraction is dropped after each addition, not just at the end: skills of 50.6 and
            // 60.7 add up to 50 and then 110, and the average is 55.
            sum = i16(i32(float(sum) + unit->as_staff()->skill));
        }
    };
    if (kind == 1) {
        if (const Franchise* fr = franchise_array.get(index))
            for (i32 i = 1; i <= fr->member_count(); ++i) add_staff(fr->get_firm(i));
    } else {
        add_staff(company_firm(company, index));
    }
    // Gives 0 for a place without counted staff, which avoids dividing by zero and leaves the
    // gauge empty.
    return sum != 0 && count != 0 ? sum / count : 0;
}

// Draws one row of the current tab and decides whether its slider may be used. Every row passes
// through here, including those out of view, so that their sliders are switched off.
void ReportManagement::draw_budget_row(i32 pass, BudgetRow& row, i32 list_row, bool franchise_row, i32 index,
                                       const char* name, float gauge) {
    BudgetList& list = tab == TRAINING ? training_list : advert_list;
    HSlider2D& mine = tab == TRAINING ? row.training_slider : row.advert_slider;
    HSlider2D& other = tab == TRAINING ? row.advert_slider : row.training_slider;
    const i32 r = list_row - list.scroll_bar.value;
    // Each row has a slider for both budget tabs at the same place. The one of the other tab is
    // disabled, or it could take input meant for the visible one.
    other.enabled = 0;
    if (r < 0 || r >= list.visible_rows) {
        mine.enabled = 0;
        return;
    }
    const i32 x = X(), y = Y() + list.top + kRowHeight * r;
    if (pass == 1) {
        // The stripe follows the row's index, not its place on the screen, so a row keeps its
        // shade while the list scrolls.
        const char* face = franchise_row ? (index % 2 ? "rSlotLi" : "rSlotDa") : (index % 2 ? "tSlotDa" : "tSlotLi");
        put(x + 80, y, face, pictures);
        put(x + 343, y + 2, "tGuageB", pictures);
        put(x + 471, y + 2, "tGuageB", pictures);
        help_system.set_help(x + 343, y + 2, x + 456, y + 12, tab == TRAINING ? "SpenBarT" : "SpenBarA");
        // The gauge is limited to 0..1 first, so an attraction or skill above 100 cannot fill more
        // than the full track.
        const i32 w = i32(float(kSliderSteps) * std::clamp(gauge, 0.0f, 1.0f));
        if (w > 0) put(x + 471, y + 3, "tGuage2", pictures, {.src_x1 = 0, .src_y1 = 0, .src_x2 = w, .src_y2 = 8});
        mine.enabled = 1;
        mine.disp(1);
    } else if (pass == 4) {
        font_verdana_10_bold.put_text(x + 88, y + 1, name, kWhite, -1, 0, kTint, {});
    }
}

// Draws training or advertising, which share the list layout and differ in list, texts, gauge and
// media boxes. Rows are rebuilt and sliders moved before anything is drawn, because the rows below
// are drawn from those places.
void ReportManagement::draw_budgets(i32 pass) {
    const bool training = tab == TRAINING;
    BudgetList& list = training ? training_list : advert_list;
    const i32 x = X(), y = Y();
    if (!franchise_rows_built || !restaurant_rows_built) rebuild_budget_rows();
    // Rows scrolled since the sliders were placed: every slider moves to its row.
    if (list.franchise_scroll != list.scroll_bar.value || list.restaurant_scroll != list.scroll_bar.value) {
        // c and d count only the rows really listed, as the builders do. Both must skip the same
        // entries as the builders, or the sliders would drift away from their names.
        i32 c = 0;
        for (i32 i = 1; i < franchise_holder_count; ++i)
            if (is_player_franchise(franchise_array.get(i)))
                place_budget_sliders(franchise_holders[i], franchise_header_row + ++c, list);
        i32 d = 0;
        for (i32 i = 1; i < restaurant_holder_count; ++i) {
            const Firm* f = company_firm(company, i);
            if (f && !f->get_franchise())
                place_budget_sliders(restaurant_holders[i], restaurant_header_row + ++d, list);
        }
        list.franchise_scroll = list.restaurant_scroll = list.scroll_bar.value;
    }
    if (pass == 1) {
        if (!training) {
            for (i32 m = 0; m < AdvertMedia::COUNT; ++m) {
                help_system.set_help(x + 352 + 64 * m, y + 88, x + 400 + 64 * m, y + 136, kMediaHelp[m]);
                put(x + 352 + 64 * m, y + 88, "adBox", pictures);
                put(x + 352 + 64 * m, y + 88, kMediaPictures[m], pictures);
            }
        }
        put(x + 80, y + 344, "tTotal", pictures);
    }
    if (!training)
        for (i32 m = 0; m < AdvertMedia::COUNT; ++m) {
            // process() disables the boxes on the other tabs, so they are enabled again here
            // whenever advertising is drawn.
            media_boxes[m].enabled = 1;
            media_boxes[m].down = advert_media.ticked[m];
            media_boxes[m].disp(pass);
        }
    list.scroll_bar.disp(pass);
    Font2D& bold = font_verdana_10_bold;
    const i32 s = list.scroll_bar.value;
    auto header = [&](i32 row, const char* first) {
        const i32 r = row - s;
        // A row of -1 means that block is empty and has no header. Otherwise the header scrolls
        // with the list and disappears once it leaves the visible rows.
        if (row < 0 || r < 0 || r >= list.visible_rows) return;
        const i32 hy = y + list.top + kRowHeight * r;
        if (pass == 1) put(x + 80, hy, "tHeader", pictures);
        if (pass != 4) return;
        bold.put_text(x + 88, hy + 1, first, kBlack, -1, 0, kTint, {});
        bold.put_text(x + 349, hy + 1, t_basic_report_51(), kBlack, -1, 0, kTint, {});
        if (training)
            bold.put_text(x + 471, hy + 1, t_basic_report_52(), kBlack, -1, 0, kTint, {});
        else
            bold.put_text(x + 465, hy + 1, t_basic_report_56(), kBlack, -1, 0, kTint, {});
    };
    if (pass == 4) {
        font_verdana_12_bold.put_text(x + 72, y + 74, training ? t_basic_report_49() : t_basic_report_55(), kBlack, -1,
                                      0, kTint, {});
        font_verdana_12_bold.put_text(x + 88, y + 347, t_basic_report_54(), kBlack, -1, 0, kTint, {});
        // This call also stores the budgets; leaving it out would stop the sliders from having any
        // effect, not just remove the total.
        const float total = apply_budgets();
        font_verdana_12_bold.put_text_right(x + 582, y + 347, misc.format_number(i32(total), kMoneyStyle), kBlack, 0,
                                            kTint, {});
    }
    header(franchise_header_row, t_basic_report_50());
    i32 c = 0;
    for (i32 i = 1; i < franchise_holder_count && i <= franchise_array.count(); ++i) {
        Franchise* fr = franchise_array.get(i);
        if (!is_player_franchise(fr)) continue;
        // Training shows how skilled the staff are, advertising how much the franchise attracts
        // customers. Both are brought from a scale of 100 to 0..1: an average of 55 fills 0.55 of
        // the gauge.
        const float gauge =
            training ? float(staff_service_average(1, i)) / 100.0f : float(fr->get_customer_attraction()) / 100.0f;
        draw_budget_row(pass, franchise_holders[i], franchise_header_row + ++c, true, i, fr->name, gauge);
    }
    header(restaurant_header_row, t_basic_report_53());
    i32 d = 0;
    const i32 firms = company ? company->firm_count() : 0;
    for (i32 i = 1; i < restaurant_holder_count && i <= firms; ++i) {
        Firm* f = company_firm(company, i);
        if (!f || f->get_franchise()) continue;
        const float gauge =
            training ? float(staff_service_average(2, i)) / 100.0f : float(f->get_customer_attraction()) / 100.0f;
        draw_budget_row(pass, restaurant_holders[i], restaurant_header_row + ++d, false, i, f->get_name(), gauge);
    }
}

// Moves the slider under the mouse and nothing more; the new value becomes a budget in
// apply_budgets(). Only enabled sliders are asked, which leaves out rows scrolled away, rows
// without a list entry and the other tab's sliders.
bool ReportManagement::detect_budget_rows() {
    if (!franchise_rows_built || !restaurant_rows_built) return false;
    auto try_row = [&](BudgetRow& row) {
        HSlider2D& s = tab == TRAINING ? row.training_slider : row.advert_slider;
        return s.created && s.enabled && s.detect() != 0;
    };
    for (i32 i = 1; i < franchise_holder_count; ++i)
        if (try_row(franchise_holders[i])) return true;
    for (i32 i = 1; i < restaurant_holder_count; ++i)
        if (try_row(restaurant_holders[i])) return true;
    return false;
}

// ---- recipe research -----------------------------------------------------------------------------------

void ReportManagement::free_research_rows() {
    // The count is cleared too, as it bounds the loops of draw_research() and detect_research()
    // and also means "no rows" to them.
    mem_delete_array(research_rows, research_row_count);
    research_row_count = 0;
}

// Makes one row for each research entry and sets its slider from the stored budget. With no
// entries it stops after freeing the old rows, and the tab then draws no list.
void ReportManagement::build_research_rows() {
    free_research_rows();
    const i32 n = recipe_research.entry_count();
    if (n == 0) return;
    const float maximum = firm_constants.max_report_spend;
    research_rows = mem_new_array<ResearchRow>(n);
    research_row_count = i16(n);
    for (i32 i = 0; i < n; ++i) {
        // Entries are numbered from 1 while the rows start at 0, so row 0 stands for entry 1.
        research_rows[i].entry = i16(i + 1);
        const ResearchEntry* e = recipe_research.get_entry(i + 1);
        const i32 p = e && maximum > 0.0f ? i32(e->budget / maximum * float(kSliderSteps)) : 0;
        // The height of -1000 is only a placeholder off the page. It cannot match a visible row,
        // so draw_research() puts the slider in its place when the row is first shown.
        create_slider(research_rows[i].slider, -1000, p);
    }
    research_scroll.deinit();
    research_scroll.create(i16(X() + 595), i16(Y() + 112), i16(X() + 604), i16(Y() + 336), 2, draw_scroll_bar, 0, 1, 1);
    research_scroll.wheel = 1;
    research_scroll.set_drag_area(i16(X() + 80), i16(Y() + 112), i16(X() + 592), i16(Y() + 336));
    // Between the header and the bottom, from 128 to 336, there is room for 13 rows of 16. So 13
    // entries need no scrolling, and 14 give a range of 2, positions 0 and 1.
    research_scroll.set_range(0, n < 14 ? 1 : n - 12, 0);
}

void ReportManagement::draw_research(i32 pass) {
    if (research_row_count == 0) return;
    const i32 x = X(), y = Y();
    const i32 s = research_scroll.value;
    Font2D& bold = font_verdana_10_bold;
    if (pass == 1) put(x + 80, y + 112, "tHeader", pictures);
    if (pass == 4) {
        font_verdana_12_bold.put_text(x + 72, y + 74, t_basic_report_199(), kBlack, -1, 0, kTint, {});
        struct Heading {
            i32 x1, x2;
            const char* text;
        };
        const Heading headings[] = {{80, 167, t_basic_report_200()},
                                    {170, 270, t_basic_report_201()},
                                    {273, 335, t_basic_report_202()},
                                    {338, 463, t_basic_report_203()},
                                    {466, 592, t_basic_report_204()}};
        for (const Heading& h : headings)
            bold.center_text(x + h.x1, y + 112, x + h.x2, y + 128, h.text, kBlack, 0, kTint, {});
    }
    for (i32 i = 0; i < research_row_count; ++i) {
        ResearchRow& row = research_rows[i];
        const ResearchEntry* e = recipe_research.get_entry(row.entry);
        // Rows outside the window have their sliders disabled, since they may still lie at the
        // place of a row that is now visible.
        const bool shown = i >= s && i < s + kResearchRowsShown;
        if (!e || !shown) {
            row.slider.enabled = 0;
            continue;
        }
        const i32 ry = y + 128 + kRowHeight * (i - s);
        const bool complete = e->grade == RecipeResearch::kFinished;
        if (pass == 1) {
            put(x + 80, ry, i % 2 ? "rSlotDa" : "rSlotLi", pictures);
            // The grade is the one being worked on, so an entry at grade 3 shows the 2 stars
            // already earned; a finished one shows all of them.
            const i32 stars = complete ? RecipeResearch::kGrades : e->grade - 1;
            for (i32 j = 0; j < stars; ++j) put(x + 273 + 12 * j, ry, "starall", pictures);
            help_system.set_help(x + 273, ry, x + 335, ry + 16, "ReciGrdR");
            if (!complete) {
                put(x + 343, ry + 2, "tGuageB", pictures);
                help_system.set_help(x + 343, ry + 2, x + 456, ry + 12, "SpenBarR");
                // After scrolling, the slider is made again at its row's new height with its value
                // kept. If the height already fits, it is left alone, so a drag is not interrupted
                // by each draw.
                if (row.slider.track[1] != ry + 2) create_slider(row.slider, ry, row.slider.value);
                row.slider.enabled = 1;
                row.slider.disp(1);
            }
            put(x + 471, ry + 2, "tGuageB", pictures);
            help_system.set_help(x + 471, ry + 2, x + 584, ry + 12, "ProgBarR");
            float f = 1.0f;
            if (!complete) {
                const ResearchTarget* t = recipe_research.get_target(e->target);
                const float needed = recipe_research.progress_needed(e->grade);
                // Progress is shown as a share of what the present grade needs. A missing target
                // or a need of 0 gives an empty gauge instead of a division by zero.
                f = t && needed > 0.0f ? std::clamp(t->progress / needed, 0.0f, 1.0f) : 0.0f;
            }
            const i32 w = i32(f * float(kSliderSteps));
            if (w > 0) put(x + 471, ry + 3, "tGuage2", pictures, {.src_x1 = 0, .src_y1 = 0, .src_x2 = w, .src_y2 = 8});
        } else if (pass == 4) {
            const CuisineClass* cc = recipe_res.get_cuisine_class(e->cuisine_class);
            const CuisineType* ct = recipe_res.get_cuisine_type(e->cuisine_type);
            if (cc) bold.center_text(x + 80, ry, x + 167, ry + 16, cc->name, kWhite, 0, kTint, {});
            if (ct) bold.center_text(x + 170, ry, x + 270, ry + 16, ct->name, kWhite, 0, kTint, {});
        }
        // Finished research takes no more money: its slider is neither drawn nor open to input.
        if (complete) row.slider.enabled = 0;
    }
    research_scroll.disp(pass);
    if (pass == 1) put(x + 80, y + 344, "tTotal", pictures);
    if (pass == 4) {
        font_verdana_12_bold.put_text(x + 88, y + 347, t_basic_report_54(), kBlack, -1, 0, kTint, {});
        font_verdana_12_bold.put_text_right(x + 582, y + 347,
                                            misc.format_number(i32(recipe_research.total_budget()), kMoneyStyle),
                                            kBlack, 0, kTint, {});
    }
}

// Here the budget is stored as soon as a slider moves, unlike on the budget tabs, where drawing
// stores it. The scroll bar is asked last, after the visible rows.
bool ReportManagement::detect_research() {
    if (research_row_count == 0) return false;
    const i32 s = research_scroll.value;
    const float maximum = firm_constants.max_report_spend;
    for (i32 i = s; i < research_row_count && i < s + kResearchRowsShown; ++i) {
        ResearchRow& row = research_rows[i];
        ResearchEntry* e = recipe_research.get_entry(row.entry);
        if (!e || e->grade == RecipeResearch::kFinished || !row.slider.enabled) continue;
        if (!row.slider.detect()) continue;
        // Reverse of the conversion in build_research_rows(): half of kSliderSteps gives half of
        // the maximum.
        e->budget = float(row.slider.value) / float(kSliderSteps) * maximum;
        return true;
    }
    return research_scroll.detect() != 0;
}

// ---- loans ----------------------------------------------------------------------------------------------

void ReportManagement::borrow_step(i32 delta) {
    // Changes only the amount shown beside the button; no money moves until borrow_now(). The
    // amount stays between 0 and the credit limit. With a limit of 2.5 steps, three presses give
    // 1, 2 and then 2.5 steps, and one press down gives 1.5.
    if (!company) return;
    if (delta > 0) {
        const float limit = company->get_credit_limit();
        borrow_amount += kLoanStep;
        if (borrow_amount >= limit) borrow_amount = limit;
    } else {
        borrow_amount -= kLoanStep;
        if (borrow_amount <= 0.0f) borrow_amount = 0.0f;
    }
}

// Works like borrow_step(), but the upper end is the loan still owed, so no more can be chosen
// than there is to pay back.
void ReportManagement::repay_step(i32 delta) {
    if (!company) return;
    if (delta > 0) {
        const float loan = company->get_loan();
        repay_amount += kLoanStep;
        if (repay_amount >= loan) repay_amount = loan;
    } else {
        repay_amount = std::max(0.0f, repay_amount - kLoanStep);
    }
}

// Hands the chosen amount to the company and goes back to 0, so a second click on OK does not
// borrow the same amount again. repay_now() does likewise.
void ReportManagement::borrow_now() {
    if (company) company->borrow(borrow_amount);
    borrow_amount = 0.0f;
}

void ReportManagement::repay_now() {
    if (company) company->repay(repay_amount);
    repay_amount = 0.0f;
}

bool ReportManagement::detect_loans() {
    // The OK buttons are read without repeat, so holding one down does not borrow or repay over
    // and over; the step buttons do repeat.
    for (LoanButton b : {BORROW_OK, REPAY_OK})
        if (click_control(*this, loan_buttons, kLoanControls, b)) return true;
    for (LoanButton b : {BORROW_UP, BORROW_DOWN, REPAY_UP, REPAY_DOWN})
        if (click_control(*this, loan_buttons, kLoanControls, b, {.repeat = 1})) return true;
    return false;
}

// Finds the part of the loan history worth drawing, ending at the running month. In the year the
// game began it starts at the first month played: begun in March and now July, it reaches 4
// entries back. In later years it starts at kHistory minus the month number.
void ReportManagement::loan_graph_range(i32* first, i32* last) const {
    *last = kRunningMonth;
    i32 start_month = date_info.get_date_part(game_clock.start_day, 'M');
    i32 start_year = date_info.get_date_part(game_clock.start_day, 'Y');
    // If no start month can be read from the date, the present month is used. First and last are
    // then the same, and draw_loan_graph() draws nothing.
    if (start_month < 1) start_month = game_clock.month, start_year = game_clock.year;
    if (game_clock.year != start_year)
        *first = kHistory - game_clock.month;
    else
        *first = kRunningMonth - (game_clock.month - start_month);
}

// Returns false when there is nothing to draw: no company, a loan that was 0 in every month, or
// fewer than two months to join by a line.
bool ReportManagement::draw_loan_graph() {
    if (!company) return false;
    i32 values[kHistory];
    // Both ends start at 0, so the scale always includes zero: a loan that stayed at 500 is drawn
    // against 0..500 and not as a scale without height.
    i32 top = 0, bottom = 0;
    for (i32 i = 0; i < kHistory; ++i) {
        values[i] = i32(company->loan_history[i]);
        top = std::max(top, values[i]);
        bottom = std::min(bottom, values[i]);
    }
    i32 first = 0, last = 0;
    loan_graph_range(&first, &last);
    if (top == bottom || first >= last || first < 0) return false;
    const i32 x = X(), y = Y();
    report_panel.draw_line_graph(x + 349, y + 109, x + 589, y + 237, values, first, last, top, bottom, kWhite);
    return true;
}

void ReportManagement::draw_loans(i32 pass) {
    const i32 x = X(), y = Y();
    if (pass == 1) {
        for (i32 row : {104, 144, 184, 224}) put(x + 80, y + row, "loanLo", pictures);
        put(x + 80, y + 272, "loanSh", pictures);
        put(x + 80, y + 312, "loanSh", pictures);
        put(x + 344, y + 104, "graph", pictures);
    }
    for (Button2D& b : loan_buttons) b.disp(pass);
    if (pass == 1) draw_loan_graph();
    if (pass == 2) canvas.draw_line(i16(x + 336), i16(y + 104), i16(x + 336), i16(y + 364), kWhite, kWhite);
    // Only the texts read figures from the company, so the frames and buttons above are drawn even
    // without one.
    if (pass != 4 || !company) return;
    font_verdana_12_bold.put_text(x + 72, y + 74, t_basic_report_7(), kBlack, -1, 0, kTint, {});
    Font2D& bold = font_verdana_10_bold;
    struct Label {
        i32 dx, dy;
        const char* text;
    };
    const Label labels[] = {{88, 110, t_basic_report_8()},  {88, 150, t_basic_report_9()},
                            {88, 190, t_basic_report_10()}, {88, 230, t_basic_report_11()},
                            {88, 278, t_basic_report_12()}, {88, 318, t_basic_report_13()},
                            {416, 86, t_basic_report_14()}};
    for (const Label& l : labels) bold.put_text(x + l.dx, y + l.dy, l.text, kBlack, -1, 0, kTint, {});
    bold.put_text_right(x + 320, y + 110, misc.format_number(i32(company->get_loan()), kMoneyStyle), kBlack, 0, kTint,
                        {});
    bold.put_text_right(x + 320, y + 150, misc.format_float(company->get_interest(), kMoneyStyle), kBlack, 0, kTint,
                        {});
    bold.put_text_right(x + 320, y + 190, misc.format_number(i32(company->get_credit_limit()), kMoneyStyle), kBlack, 0,
                        kTint, {});
    // In a scenario the company's own rate replaces that of the economy, unless it is 0, which
    // means none was set.
    const float rate = game.scenario_number != 0 && company->campaign_interest_rate != 0.0f
                           ? company->campaign_interest_rate
                           : economy_index.rate;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", double(rate));
    bold.put_text_right(x + 320, y + 230, text, kBlack, 0, kTint, {});
    bold.put_text_right(x + 272, y + 278, misc.format_number(i32(borrow_amount), kMoneyStyle), kBlack, 0, kTint, {});
    bold.put_text_right(x + 272, y + 318, misc.format_number(i32(repay_amount), kMoneyStyle), kBlack, 0, kTint, {});
}

// ---- drawing --------------------------------------------------------------------------------------------

void ReportManagement::draw_tab_buttons(i32 pass) {
    // k counts visible tabs only, so they close up without a gap. Loans, the sixth tab, stands at
    // 184 + 200 = 384; with research hidden it moves to 344.
    i32 k = 0;
    for (Button2D& b : tab_buttons) {
        if (!b.visible) continue;
        const i32 bx = X() + 184 + 40 * k++;
        // The width and height are taken from the button's present rectangle, so the move changes
        // its place but not its size.
        b.move(i16(bx), i16(Y() + 24), i16(bx + b.draw_rect[2] - b.draw_rect[0]),
               i16(Y() + 24 + b.draw_rect[3] - b.draw_rect[1]), 0);
        b.disp(pass);
    }
}

// Draws the current page for one pass and the tab buttons after it. It returns false, drawing
// nothing, when the page is hidden or a lesson's menu is up, the same test detect() makes, so
// whatever is not shown cannot be clicked.
bool ReportManagement::disp(i32 pass) {
    if (!visible || lesson_menu_blocks()) return false;
    switch (tab) {
    case POLICY: draw_policy(pass); break;
    case TRAINING:
    case ADVERTISING: draw_budgets(pass); break;
    case RESEARCH: draw_research(pass); break;
    case LOANS: draw_loans(pass); break;
    case UNIFORMS: draw_uniforms(pass); break;
    default: break;
    }
    draw_tab_buttons(pass);
    return true;
}
