/*
 * Runs the report hub's window: its frame, the four section buttons, the scope bar that says whose
 * figures are shown, and the drop-down list of the player's franchises and restaurants. The
 * selection is scope together with franchise_index or firm_index; the arrows, the list and
 * open_report_page() change it, and process() repairs it when the chosen entry has gone.
 * rebuild_lists() makes the list, layout_rows() numbers its rows and draw_list() moves their
 * buttons to where clicks are then tested. open() has to run before open_section(): the first sets
 * the company and builds the list, the second shows the page and makes the hub visible.
 */
#include "interface/reports/report_panel.h"

#include <algorithm>
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/base/mem.h"
#include "engine/base/mem_array.h"
#include "engine/base/misc.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/firm_sites.h"
#include "interface/firm_name_text.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "generated/texts/t_basic.h"
#include "game/state/panel_hooks.h"
#include "interface/reports/report_list.h"
#include "interface/reports/report_goal.h"
#include "interface/reports/report_management.h"
#include "interface/reports/report_report.h"
#include "interface/panel_layout.h"
#include "interface/panel_scroll_bar.h"

namespace {

// Marks a restaurant through group_id and a franchise through owner_group_id as the player's own.
constexpr i16 kPlayerCompany = 1;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr i32 kEscape = 27;
// Text drawn in its colour rather than the glyphs' own white.
constexpr DrawModes kTint = {2, 0, 0};
// The list's column and its first row, relative to the origin.
constexpr i32 kListX = 432, kListTop = 64;
// Expand and collapse share this column because they take the same place in a header; the header
// drawing enables and draws one of the two.
constexpr i32 kHeaderButtonX = 547;
// The first city header's buttons, relative to the origin; the list lays
// them out again as it scrolls.
constexpr i32 kCityHeaderTop = 68;
// The gauges' full scales: a month's sales and profit as thirty days.
constexpr float kFullSales = 60000.0f, kFullProfit = 30000.0f, kDaysInMonth = 30.0f;
// In pixels, and so also the gauge's resolution: one pixel stands for 6,000 of monthly sales or
// 3,000 of monthly profit.
constexpr i32 kGaugeHeight = 10;
// The range in which the line graph clamps its values and marks zero.
constexpr i32 kClampRange = 15000;
// Franchise names longer than this many characters are cut in the list and end in three dots.
constexpr i32 kNameCut = 16;

constexpr const char* kCuisinePictures[] = {"_AM", "_FR", "_IT", "_GE", "_CF", "_DS"};

// Classes count from 1, so class 2 gives "_FR". A class outside 1 to 6 gives null, which callers
// must test before drawing.
const char* cuisine_picture(const Firm& f) {
    return f.cuisine_class >= 1 && f.cuisine_class <= 6 ? kCuisinePictures[f.cuisine_class - 1] : nullptr;
}

void put(i32 x, i32 y, const char* name, BmpRes* set, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, set, options);
}

// While this holds, during a tutorial lesson with the in-game menu up, the hub neither draws
// itself or its list nor takes input.
bool lesson_menu_blocks() { return game.tutorial_lesson != 0 && panels().in_game_menu_shown(); }

// The section is a template argument so that each section gets a plain function of its own, which
// the constexpr button table can hold; step() does the same for the direction.
template <ReportPanel::Section kSection>
bool pick_section(ReportPanel& hub) {
    hub.choose_section(kSection);
    return true;
}

bool close_hub(ReportPanel& hub) {
    hub.close();
    return true;
}

bool choose_company(ReportPanel& hub) {
    hub.choose(ReportPanel::COMPANY);
    return true;
}

template <bool kForward>
bool step(ReportPanel& hub) {
    hub.step_scope(kForward);
    return true;
}

// In ButtonId order. Back and next report on release and repeat while held.
constexpr PanelButtonRow<ReportPanel> kButtons[ReportPanel::BUTTON_COUNT] = {
    {nullptr, {"allRTU", "allRTD", "allRTO"}, 432, 64, nullptr, nullptr, choose_company},
    {nullptr, {"closeU", "closeD", "closeO"}, 605, 3, nullptr, nullptr, close_hub},
    {nullptr, {"back_u", "back_d", "back_o"}, 424, 40, "BackRest", nullptr, step<false>, {.release_mode = 1}},
    {nullptr, {"next_u", "next_d", "next_o"}, 592, 40, "NextRest", nullptr, step<true>, {.release_mode = 1}},
    {nullptr,
     {"manageU", "manageD", "manageO", "manageDi"},
     24,
     40,
     "RepoMana",
     "RepoManD",
     pick_section<ReportPanel::MANAGEMENT>},
    {nullptr, {"listU", "listD", "listO", "listDi"}, 24, 104, "RepoList", "RepoLisD", pick_section<ReportPanel::LISTS>},
    {nullptr,
     {"reportsU", "reportsD", "reportsO", "reportDi"},
     24,
     168,
     "RepoRepo",
     nullptr,
     pick_section<ReportPanel::REPORTS>},
    {nullptr, {"goalU", "goalD", "goalO", "goalDi"}, 24, 232, "RepoGoal", nullptr, pick_section<ReportPanel::GOALS>},
};

// The drop-down list's buttons, made in loops at computed heights: its rows
// in dark and light stripes, and a group header's expand and collapse.
enum ListButton { DARK_ROW, LIGHT_ROW, EXPAND, COLLAPSE };
constexpr PanelButtonRow<ReportPanel> kListButtons[] = {
    {nullptr, {"listbDa", "listbD", "listbO"}, kListX, 0, nullptr, nullptr, nullptr},
    {nullptr, {"listbLi", "listbD", "listbO"}, kListX, 0, nullptr, nullptr, nullptr},
    {nullptr, {"expU", "expD", "expO"}, kHeaderButtonX, 0, nullptr, nullptr, nullptr},
    {nullptr, {"closU", "closD", "closO"}, kHeaderButtonX, 0, nullptr, nullptr, nullptr},
};

// Makes a list button of the kind `y` pixels below the hub's top.
void make_list_button(Button2D& b, ListButton kind, i32 y, BmpRes* pictures) {
    const PanelOrigin o = ReportPanel::origin();
    create_button_from_row(b, kListButtons[kind], pictures, {o.x, o.y + y});
}

// `i` is a 1-based position in the company's own list, not a restaurant id; get_firm_id()
// translates it. The result is null without a company, and callers also check for a missing
// restaurant.
Firm* company_firm(const Group* company, i32 i) {
    return company ? occupier_array.get_firm(company->get_firm_id(i)) : nullptr;
}

// Counts from the city's own list, which may hold other companies' restaurants too; process()
// compares this count with the built rows to notice openings and closures.
i32 player_firms_in(const City& c) {
    i32 n = 0;
    for (i32 k = 1; k <= c.list_count(City::FIRMS); ++k) {
        const Firm* f = c.get_firm(k);
        n += f && f->group_id == kPlayerCompany;
    }
    return n;
}

bool is_player_franchise(const Franchise* fr) { return fr && fr->owner_group_id == kPlayerCompany; }

}  // namespace

// Brings the hub to its starting state. Old rows are freed first, since the built flags and the
// row count are reset below, and place_centred() comes before left and top are read. The list
// itself waits for open(), which finds both built flags at 0.
bool ReportPanel::init() {
    free_rows();
    pictures = &report_panel_res;
    place_centred();
    const i32 X = left, Y = top;
    section = MANAGEMENT;
    scope = COMPANY;
    all_entry = 1;
    firm_index = 1;
    list_open = 0;
    city_rows_built = franchise_rows_built = 0;
    company = nullptr;
    row_count = 1;
    visible_rows = kVisibleRows;
    visible = 0;
    drawn = 0;
    create_panel_buttons(*this, kButtons, pictures);
    buttons[CLOSE].shortcut = kEscape;
    // The callback captures nothing, so it reaches the pictures through the global report_panel
    // instead of `this`.
    scroll_bar.create(
        i16(X + 595), i16(Y + kListTop), i16(X + 604), i16(Y + 352), 2,
        [](Slider2D* s, i32 pass) { return draw_scroll_bar(s, pass, report_panel.pictures); }, 0, 1, 1);
    scroll_bar.wheel = 1;
    // Spans the whole drop-down box, the same rectangle that draw_list() paints, not just the
    // narrow bar at its right edge.
    scroll_bar.set_drag_area(i16(X + 424), i16(Y + 40), i16(X + 608), i16(Y + 360));
    scroll_bar.set_range(0, 1, 0);
    return true;
}

bool ReportPanel::deinit() {
    release_texture();
    for (Button2D& b : buttons) b.deinit();
    scroll_bar.deinit();
    free_rows();
    hide_time = 0;
    visible = 0;
    return true;
}

// Lets go of the list's rows and clears both built flags, so the next open() builds it again. The
// selection is left alone.
void ReportPanel::free_rows() {
    franchise_expand.deinit();
    franchise_collapse.deinit();
    mem_delete_array(franchise_rows, franchise_row_count);
    franchise_row_count = 0;
    if (city_groups)
        for (i32 k = 0; k <= city_group_count; ++k) mem_delete_array(city_groups[k].rows, city_groups[k].row_count);
    // Each city's rows go before this array, because the groups hold the only pointers to them.
    // The count has one extra slot since cities are numbered from 1 and slot 0 stays empty.
    mem_delete_array(city_groups, city_group_count + 1);
    city_group_count = 0;
    city_rows_built = franchise_rows_built = 0;
}

i32 ReportPanel::company_firm_count() const { return company ? company->firm_count() : 0; }

// Walks the whole franchise array and filters by owner, so the result can be smaller than
// franchise_array.count().
i32 ReportPanel::player_franchise_count() {
    i32 n = 0;
    for (i32 i = 1; i <= franchise_array.count(); ++i) n += is_player_franchise(franchise_array.get(i));
    return n;
}

// Null when firm_index is outside 1 to the company's count, as with no restaurants at all; the
// drawing code then leaves the name and flag out.
Firm* ReportPanel::chosen_firm() const {
    if (firm_index < 1 || firm_index > company_firm_count()) return nullptr;
    return company_firm(company, firm_index);
}

Franchise* ReportPanel::chosen_franchise() const { return franchise_array.get(franchise_index); }

// ---- the list ---------------------------------------------------------------------------------------------------

void ReportPanel::build_franchise_rows() {
    // The old rows and header buttons go first, so this can run again on a list already built.
    // With no player franchises it stops after the clearing, and the zero row count keeps the
    // whole group out of the layout, the drawing and the click tests.
    franchise_expand.deinit();
    franchise_collapse.deinit();
    mem_delete_array(franchise_rows, franchise_row_count);
    franchise_row_count = 0;
    const i32 n = player_franchise_count();
    if (n == 0) return;
    franchise_rows = mem_new_array<ReportListRow>(n);
    franchise_row_count = i16(n);
    i32 r = 0;
    for (i32 i = 1; i <= franchise_array.count(); ++i) {
        if (!is_player_franchise(franchise_array.get(i))) continue;
        ReportListRow& row = franchise_rows[r];
        // Keeps the position in franchise_array, not among the player's franchises, because
        // franchise_index is used with franchise_array.get(). If entries 2 and 5 are the player's,
        // the two rows hold 2 and 5.
        row.index = i16(i);
        // Even rows are dark and odd ones light, starting dark below the header. The height is
        // provisional: place_row() sets the real one at each draw.
        make_list_button(row.button, r % 2 ? LIGHT_ROW : DARK_ROW, kListTop + kRowHeight * (r + 1), pictures);
        ++r;
    }
    make_list_button(franchise_expand, EXPAND, kListTop, pictures);
    make_list_button(franchise_collapse, COLLAPSE, kListTop, pictures);
    franchise_expanded = 1;
}

void ReportPanel::build_city_rows() {
    // Expects build_franchise_rows() to have run already, as rebuild_lists() does, because the
    // closing layout_rows() counts the franchise rows as well.
    if (city_groups)
        for (i32 k = 0; k <= city_group_count; ++k) mem_delete_array(city_groups[k].rows, city_groups[k].row_count);
    mem_delete_array(city_groups, city_group_count + 1);
    const i32 cities = city_array.count();
    // One slot more than there are cities, so that a group's index equals its city number and can
    // be compared directly with a restaurant's city.
    city_groups = mem_new_array<ReportCityGroup>(cities + 1);
    city_group_count = i16(cities);
    for (i32 k = 1; k <= cities; ++k) {
        const City* c = city_array.get_city(k);
        if (!c) continue;
        ReportCityGroup& g = city_groups[k];
        const i32 n = player_firms_in(*c);
        if (n > 0) {
            g.rows = mem_new_array<ReportListRow>(n);
            g.row_count = i16(n);
            i32 r = 0;
            // Rows follow the order of the company's list and remember the position in it, which
            // is what firm_index holds. The `r < n` test keeps the writes inside the array, whose
            // size came from the city's list instead.
            for (i32 i = 1; i <= company_firm_count() && r < n; ++i) {
                const Firm* f = company_firm(company, i);
                if (!f || f->city != k) continue;
                g.rows[r].index = i16(i);
                make_list_button(g.rows[r].button, r % 2 ? LIGHT_ROW : DARK_ROW, kListTop + kRowHeight * (r + 1),
                                 pictures);
                ++r;
            }
            g.row_count = i16(r);
        }
        // Header buttons are made even for a city without restaurants; draw_list() keeps them
        // disabled while row_count is 0.
        make_list_button(g.expand_button, EXPAND, kCityHeaderTop + kRowHeight * (k - 1), pictures);
        make_list_button(g.collapse_button, COLLAPSE, kCityHeaderTop + kRowHeight * (k - 1), pictures);
        g.expanded = 1;
    }
    // Both flags are set here, after the franchise rows and the city rows exist, since open() and
    // draw_list() treat the list as usable only when both are 1.
    city_rows_built = franchise_rows_built = 1;
    layout_rows();
}

// Numbers the rows from the top, before scrolling. With the all entry, two franchises and three
// restaurants in the first city, all is row 0, the franchise header 1, its rows 2 and 3, the city
// header 4 and its rows 5 to 7, so row_count is 8. Collapsing the franchises moves the city header
// to 2 and leaves 6 rows. Must run after each change of an expanded flag or of a row count.
void ReportPanel::layout_rows() {
    i32 row = all_entry ? 1 : 0;
    franchise_header_row = i16(row);
    if (franchise_row_count > 0) row += 1 + (franchise_expanded ? franchise_row_count : 0);
    for (i32 k = 1; k <= city_group_count; ++k) {
        ReportCityGroup& g = city_groups[k];
        g.header_row = i16(row);
        // An empty city takes up no row, not even for its header, so its header_row equals that of
        // the next group; drawing skips it by its row_count.
        if (g.row_count > 0) row += 1 + (g.expanded ? g.row_count : 0);
    }
    row_count = i16(row);
    set_scroll_range();
}

void ReportPanel::rebuild_lists() {
    row_count = all_entry ? 1 : 0;
    build_franchise_rows();
    build_city_rows();
}

void ReportPanel::set_scroll_range() {
    // The value is capped at row_count - visible_rows so that the last page stays full after the
    // list shrinks. With ten rows more than fit, the value is at most 10 and the upper bound
    // passed is 11. A list that fits goes back to 0.
    if (row_count > visible_rows)
        scroll_bar.set_range(0, row_count - (visible_rows - 1), std::min(scroll_bar.value, row_count - visible_rows));
    else
        scroll_bar.set_range(0, 0, 0);
}

void ReportPanel::expand_franchises(bool expanded) {
    franchise_expanded = u8(expanded);
    layout_rows();
}

void ReportPanel::expand_city(i32 city, bool expanded) {
    // City numbers start at 1; slot 0 and numbers past the built groups are ignored.
    if (city < 1 || city > city_group_count) return;
    city_groups[city].expanded = u8(expanded);
    layout_rows();
}

void ReportPanel::clear_pressed_rows() {
    // Rows are clicked with keep_down and so stay pressed; releasing them all first leaves at most
    // the newly chosen one down. The city_groups test covers the time before the list is built.
    buttons[ALL_ROW].down = 0;
    for (i32 i = 0; i < franchise_row_count; ++i) franchise_rows[i].button.down = 0;
    for (i32 k = 1; city_groups && k <= city_group_count; ++k)
        for (i32 i = 0; i < city_groups[k].row_count; ++i) city_groups[k].rows[i].button.down = 0;
}

// Completes a choice made in the list. Callers that pick a franchise or restaurant set its index
// beforehand, since only the scope is passed here; the report page's sales list is then rebuilt
// for the new selection.
void ReportPanel::choose(i16 new_scope) {
    scope = new_scope;
    list_open = 0;
    clear_pressed_rows();
    report_report_panel.build_sales_list();
}

// ---- scope --------------------------------------------------------------------------------------------------

void ReportPanel::next_scope() {
    // The cycle runs from the company through the franchises and restaurants and back to the
    // company. It can land on an empty kind, for example franchise 1 when there are none;
    // step_scope() tests for that and moves on.
    if (scope == COMPANY) {
        franchise_index = 1;
        scope = FRANCHISE;
    } else if (scope == FRANCHISE) {
        if (franchise_index < franchise_array.count()) {
            ++franchise_index;
        } else {
            firm_index = 1;
            scope = RESTAURANT;
        }
    } else if (firm_index < company_firm_count()) {
        ++firm_index;
    } else {
        scope = COMPANY;
    }
}

void ReportPanel::prev_scope() {
    // The mirror of next_scope(): it enters each kind at its last entry. An empty kind gives index
    // 0 here, which the following backward step treats as the start of that kind and leaves.
    if (scope == COMPANY) {
        firm_index = i16(company_firm_count());
        scope = RESTAURANT;
    } else if (scope == FRANCHISE) {
        if (franchise_index > 1)
            --franchise_index;
        else
            scope = COMPANY;
    } else if (firm_index > 1) {
        --firm_index;
    } else {
        franchise_index = i16(franchise_array.count());
        scope = FRANCHISE;
    }
}

// Three tries are enough to get past empty kinds. With neither franchises nor restaurants, going
// forward from the company passes FRANCHISE, then RESTAURANT, and is back at COMPANY on the third
// step.
void ReportPanel::step_scope(bool forward) {
    for (i32 step = 0; step < 3; ++step) {
        if (forward)
            next_scope();
        else
            prev_scope();
        if (scope_valid()) break;
    }
    report_report_panel.build_sales_list();
}

// Says whether the arrows may stop here. The company counts only while the all entry is offered,
// and a franchise must still exist at its index; for restaurants it is enough that the company has
// one.
bool ReportPanel::scope_valid() const {
    switch (scope) {
    case COMPANY: return all_entry != 0;
    case FRANCHISE: return franchise_array.count() > 0 && franchise_array.get(franchise_index) != nullptr;
    default: return company_firm_count() > 0;
    }
}

void ReportPanel::set_all_entry(u8 flag) {
    if (flag == all_entry) return;
    all_entry = flag;
    // Clearing the flags makes the open() below rebuild the list, whose row numbers shift by one
    // when the all entry comes or goes.
    city_rows_built = franchise_rows_built = 0;
    // open() can turn the selection to the city view's restaurant, so the indices are saved before
    // it and put back afterwards for whichever scope results.
    const i16 kept_firm = firm_index, kept_city = city_index, kept_franchise = franchise_index;
    open();
    // Without the all entry the company can no longer be selected, so the scope moves to the
    // restaurants if there are any.
    if (scope == COMPANY && !all_entry && company_firm_count() > 0) {
        firm_index = 1;
        scope = RESTAURANT;
    }
    if (scope == RESTAURANT) {
        firm_index = kept_firm;
        city_index = kept_city;
    } else if (scope == FRANCHISE) {
        franchise_index = kept_franchise;
    }
}

// ---- opening and the tick ---------------------------------------------------------------------------------

void ReportPanel::open() {
    // Comes first because rebuilding the list reads the company's restaurants. open() prepares the
    // hub but does not show it; open_section() sets visible.
    company = group_array.player();
    hold_texture("REPORT");
    if (!city_rows_built || !franchise_rows_built) rebuild_lists();
    // In these city view modes the hub takes up the restaurant being looked at, if it is in the
    // company's list. Otherwise the earlier selection stays.
    if (city_view.mode >= 1 && city_view.mode <= 9) {
        const Firm* current = city_view.current_firm();
        for (i32 i = 1; current && i <= company_firm_count(); ++i)
            if (company_firm(company, i) == current) {
                firm_index = i16(i);
                scope = RESTAURANT;
                break;
            }
    }
}

// Opens a section's page and then shows it. Pages of other sections are not closed here; process()
// closes them on its next run.
void ReportPanel::show_page(i16 page) {
    switch (page) {
    case MANAGEMENT:
        report_management_panel.open();
        report_management_panel.show();
        break;
    case REPORTS:
        report_report_panel.open();
        report_report_panel.show();
        break;
    case LISTS:
        report_list_panel.open();
        report_list_panel.show();
        break;
    case GOALS:
        report_goal_panel.open();
        report_goal_panel.show();
        break;
    default: break;
    }
}

void ReportPanel::choose_section(i16 new_section) {
    // Set before the page is shown, because process() closes every page that does not belong to
    // the current section.
    section = new_section;
    list_open = 0;
    show_page(new_section);
}

void ReportPanel::open_section() {
    // A hub left on MANAGEMENT or LISTS, and init() starts it on MANAGEMENT, opens on GOALS in
    // these games. With scenario_number 0 or game_type 2 both buttons remain enabled, so the
    // player can still change over; with game_type 1 and scenarios 1 to 3 update_page_buttons()
    // disables them.
    if (section == MANAGEMENT || section == LISTS) {
        const i16 stage = game.scenario_number;
        if (stage == 0 || (game.game_type == 1 && stage < 4) || game.game_type == 2) section = GOALS;
    }
    show_page(section);
    visible = 1;
    drawn = 0;
    hide_time = 0;
}

void ReportPanel::close() {
    // Tested before visible is cleared, so that closing a hub that is already hidden does not mark
    // it again.
    if (visible) mark_hidden();
    list_open = 0;
    report_management_panel.close();
    report_report_panel.close();
    report_list_panel.close();
    report_goal_panel.close();
    visible = 0;
    drawn = 0;
}

void ReportPanel::process() {
    company = group_array.player();
    release_idle_texture();
    // The pressed look of the section buttons is derived from section on each run, so it is also
    // right when code rather than a click chose the section. This needs the buttons from MANAGE on
    // to stand in the same order as the sections.
    for (i32 s = MANAGEMENT; s <= GOALS; ++s) buttons[MANAGE + s].down = u8(s == section);
    if (section != MANAGEMENT) report_management_panel.close();
    if (section != REPORTS) report_report_panel.close();
    if (section != LISTS) report_list_panel.close();
    if (section != GOALS) report_goal_panel.close();

    // List upkeep: a list built for other franchises, cities or restaurants
    // is let go; it is built again when the hub is open.
    if (city_rows_built || franchise_rows_built) {
        // Compares the numbers the list was built with to the present ones: franchises, cities,
        // then restaurants city by city, stopping at the first difference. A city that no longer
        // exists counts as having none.
        bool stale = franchise_row_count != player_franchise_count() || city_group_count != city_array.count();
        for (i32 k = 1; !stale && k <= city_group_count; ++k) {
            const City* c = city_array.get_city(k);
            stale = (c ? player_firms_in(*c) : 0) != city_groups[k].row_count;
        }
        if (stale) {
            // A hidden hub only frees its rows; free_rows() clears the built flags, so open()
            // builds them when the hub is next used.
            free_rows();
            if (visible) rebuild_lists();
        }
    }

    // Selection repair.
    if (scope == FRANCHISE && !franchise_array.get(franchise_index)) {
        scope = RESTAURANT;
        rebuild_lists();
    }
    if (scope == RESTAURANT) {
        const i32 n = company_firm_count();
        // If the fifth of five restaurants closes, the selection falls back to the fourth. With
        // none left firm_index becomes 0, and the line after this block returns it to 1 once there
        // is a restaurant again.
        if (firm_index > n) {
            firm_index = i16(n);
            rebuild_lists();
        }
        if (firm_index == 0 && n > 0) firm_index = 1;
    }
}

// REPORT and GOAL are open in every game; MANAGE and LIST depend on the game type and scenario.
// Runs at each draw, so a change of scenario shows without reopening the hub.
void ReportPanel::update_page_buttons() {
    const i16 stage = game.scenario_number;
    const bool on = stage == 0 || (game.game_type == 1 && stage > 3) || game.game_type == 2;
    buttons[MANAGE].enabled = buttons[LIST].enabled = u8(on);
    buttons[REPORT].enabled = buttons[GOAL].enabled = 1;
}

// The left and top edges count as inside, the right and bottom ones do not. A hidden hub covers
// nothing.
bool ReportPanel::covers(i32 x, i32 y) const {
    const i32 X = origin_x(), Y = origin_y();
    return visible && x >= X && x < X + kWidth && y >= Y && y < Y + kHeight;
}

void open_report_hub() {
    report_panel.open();
    report_panel.open_section();
}

// Opens the hub on its report page for a restaurant. With set_scope the selection becomes that
// restaurant, or the whole company when `firm` is null or not in the player's list; without it the
// scope is not set here, though firm_index is when the restaurant is found.
void open_report_page(const Firm* firm, bool set_scope) {
    ReportPanel& hub = report_panel;
    // Set here because the search below counts the company's restaurants before open() has run.
    hub.company = group_array.player();
    i32 position = 0;
    for (i32 i = 1; firm && i <= hub.company_firm_count() && !position; ++i)
        if (company_firm(hub.company, i) == firm) position = i;
    if (position) hub.firm_index = i16(position);
    if (set_scope) hub.scope = position ? ReportPanel::RESTAURANT : ReportPanel::COMPANY;
    hub.section = ReportPanel::REPORTS;
    ReportReport& page = report_report_panel;
    // The restaurant list opens the page on its ratings; the top bar on
    // last month's income statement.
    if (!set_scope) page.tab = ReportReport::RATINGS;
    open_report_hub();
    // open_report_hub() has already opened the page, so after the tab and period are set the page
    // is opened and shown again with them.
    if (set_scope) {
        page.tab = ReportReport::INCOME;
        page.period = ReportReport::LAST_MONTH;
        page.open();
        page.show();
    }
}

// The scope bar belongs to the report page and to two management tabs, policy and uniforms;
// drawing and input both ask here, so the bar is not clickable where it is not drawn.
bool ReportPanel::scope_controls_shown() const {
    if (section == MANAGEMENT)
        return report_management_panel.tab == ReportManagement::POLICY ||
               report_management_panel.tab == ReportManagement::UNIFORMS;
    return section == REPORTS;
}

// ---- input ----------------------------------------------------------------------------------------------------

bool ReportPanel::detect(u8) {
    if (!visible || lesson_menu_blocks()) return false;
    const i32 X = origin_x(), Y = origin_y();
    // True for a press or release of the button anywhere in the window. It is returned when no
    // control reacts, so a click on an empty part of the hub still counts as handled.
    const bool inside = input_device.press_count_in_area(X, Y, X + kWidth, Y + kHeight, 0) != 0 ||
                        input_device.release_in_area(X, Y, X + kWidth, Y + kHeight, 0) != 0;
    // The section and close buttons are tested before anything that depends on the section, so
    // they work on each page.
    for (ButtonId id : {MANAGE, LIST, REPORT, GOAL})
        if (click_row(*this, kButtons, id, {.keep_down = 1})) return true;
    if (click_row(*this, kButtons, CLOSE)) return true;
    // Escape is also the close button's shortcut; here the key counts as handled even if that
    // button did not react.
    if (input_device.event_char == kEscape) return true;
    // The lists and goals sections have no scope bar or drop-down, so nothing below applies to
    // them.
    if (section != MANAGEMENT && section != REPORTS) return inside;
    // Off the policy and uniforms tabs the scope controls are not there.
    if (!scope_controls_shown()) return false;
    if (list_open && all_entry && buttons[ALL_ROW].enabled) {
        // Releases the other rows as soon as the all entry is pressed, before the click is
        // complete, so that two rows do not look pressed together.
        if (input_device.press_count_in_area(buttons[ALL_ROW].draw_rect[0], buttons[ALL_ROW].draw_rect[1],
                                             buttons[ALL_ROW].draw_rect[2], buttons[ALL_ROW].draw_rect[3], 0))
            clear_pressed_rows();
        if (click_row(*this, kButtons, ALL_ROW, {.keep_down = 1})) return true;
    }
    for (ButtonId id : {BACK, NEXT})
        if (click_row(*this, kButtons, id, {.repeat = 1})) return true;
    const i32 mx = input_device.x, my = input_device.y;
    // The strip between the two arrows opens the list. Returning at once matters: the same press
    // lies above the list's area, so the test below would close the list again. The drop-downs of
    // the other pages are shut so that they do not overlap this one.
    if (!list_open && input_device.press_count(0) && mx > X + 443 && mx < X + 589 && my > Y + 40 && my < Y + 56) {
        list_open = 1;
        report_list_panel.city_list_open = report_list_panel.company_list_open = 0;
        report_report_panel.period_list_open = 0;
        return true;
    }
    // A press outside the list closes it and does nothing else. The name strip, Y + 41 to Y + 55,
    // lies outside this area, so pressing it a second time closes the list.
    if (list_open && input_device.press_count(0) &&
        !(mx >= X + 424 && mx <= X + 608 && my >= Y + 56 && my <= Y + 360)) {
        list_open = 0;
        return true;
    }
    if (detect_franchise_rows() || detect_city_rows()) return true;
    return inside;
}

bool ReportPanel::detect_franchise_rows() {
    if (!list_open || section == GOALS || franchise_row_count == 0) return false;
    if (!franchise_expanded) {
        if (panel_clicked(franchise_expand)) {
            expand_franchises(true);
            return true;
        }
    } else {
        if (panel_clicked(franchise_collapse)) expand_franchises(false);
        // Testing franchise_expanded again keeps the rows from being clicked in the same call that
        // has just collapsed them.
        for (i32 i = 0; franchise_expanded && i < franchise_row_count; ++i) {
            Button2D& b = franchise_rows[i].button;
            if (!panel_clicked(b, {.keep_down = 1})) continue;
            clear_pressed_rows();
            // The index is set before choose(), which rebuilds the sales list for the selection.
            franchise_index = franchise_rows[i].index;
            choose(FRANCHISE);
            return true;
        }
    }
    return false;
}

bool ReportPanel::detect_city_rows() {
    if (!list_open || section == GOALS) return false;
    // The scroll bar gets the input before the city rows, and since this point is reached only
    // with the list open, a closed list does not scroll.
    if (scroll_bar.detect()) return true;
    for (i32 k = 1; city_groups && k <= city_group_count; ++k) {
        ReportCityGroup& g = city_groups[k];
        if (g.row_count == 0) continue;
        if (!g.expanded) {
            if (panel_clicked(g.expand_button)) {
                expand_city(k, true);
                return true;
            }
            // A collapsed city's rows are skipped, since their buttons keep the rectangles they
            // had when last placed.
            continue;
        }
        if (panel_clicked(g.collapse_button)) {
            expand_city(k, false);
            // Returns straight after the change because layout_rows() has renumbered the rows,
            // while the buttons keep their old places until the next draw.
            return true;
        }
        for (i32 i = 0; i < g.row_count; ++i) {
            if (!panel_clicked(g.rows[i].button, {.keep_down = 1})) continue;
            firm_index = g.rows[i].index;
            city_index = i16(k);
            choose(RESTAURANT);
            return true;
        }
    }
    return false;
}

// ---- drawing --------------------------------------------------------------------------------------------------

bool ReportPanel::disp(i32 pass) {
    if (!visible || lesson_menu_blocks()) return false;
    // Pass 1 paints the pictures and pass 4 the texts over them; the buttons get every pass and
    // decide for themselves.
    update_page_buttons();
    const i32 X = origin_x(), Y = origin_y();
    const bool box = scope_controls_shown();
    const i32 firms = company_firm_count();
    // Drawing may come before process() has repaired the selection, so an index past the end is
    // pulled back here too; an empty company is left to chosen_firm().
    if (scope == RESTAURANT && firm_index > firms && firms > 0) firm_index = i16(firms);
    if (pass == 1) {
        put(X, Y, "panel", pictures);
        if (box) {
            put(X + 424, Y + 40, "restName", pictures);
            if (scope == FRANCHISE) put(X + 444, Y + 41, "franmark", pictures);
            if (scope == RESTAURANT)
                if (const Firm* f = chosen_firm())
                    if (const char* flag = cuisine_picture(*f)) put(X + 444, Y + 38, flag, pictures);
        }
    } else if (pass == 4) {
        font_verdana10_bold_outline.put_text(X + 13, Y + 4, t_basic_report_169(), kWhite, -1, 0, {}, {});
        if (box) {
            Font2D& font = font_verdana_10_bold;
            if (scope == COMPANY) {
                font.center_text(X + 448, Y + 42, X + 584, Y + 54, t_basic_report_1(), kBlack, 0, kTint, {});
            } else if (scope == FRANCHISE) {
                if (const Franchise* fr = chosen_franchise())
                    font.center_text(X + 473, Y + 42, X + 584, Y + 54, fr->name, kBlack, 0, kTint, {});
            } else if (const Firm* f = chosen_firm()) {
                font.center_text(X + 468, Y + 42, X + 584, Y + 54, shown_firm_name(*f), kBlack, 0, kTint, {});
            }
        }
    }
    for (i32 b : {CLOSE, MANAGE, LIST, REPORT, GOAL}) buttons[b].disp(pass);
    if (box) {
        buttons[BACK].disp(pass);
        buttons[NEXT].disp(pass);
    } else {
        // The arrows are skipped on pages without the scope bar, so their drawn mark is cleared by
        // hand and does not remain from an earlier page.
        buttons[BACK].drawn = buttons[NEXT].drawn = 0;
    }
    return true;
}

// Puts a row's button where the scrolling has taken it and enables it only inside the list. At
// scroll value 3, row 5 sits two row heights below the list's top.
void ReportPanel::place_row(Button2D& b, i32 row, i32 pass) {
    const i32 Y = origin_y();
    const i32 y = Y + kListTop + kRowHeight * (row - scroll_bar.value);
    b.move(b.draw_rect[0], i16(y), b.draw_rect[2], i16(y + kRowHeight), 0);
    b.enabled = u8(y >= Y + kListTop && y <= Y + kListTop + kRowHeight * (visible_rows - 1));
    // All of the button's own passes are drawn during pass 1, so the gauges and flag that
    // draw_list() paints afterwards in the same pass lie on top of it.
    if (b.enabled && pass == 1) {
        b.disp(1);
        b.disp(2);
        b.disp(4);
    }
}

// Draws the sales and profit bars at the right of a restaurant's row; `top` is the row's upper
// edge on the screen, already scrolled.
void ReportPanel::draw_gauges(const Firm& f, i32 top) {
    const i32 X = origin_x();
    const float sales = kDaysInMonth * f.month_totals[FINANCE_SALES];
    const float profit = sales - f.sum_cost_components() + kDaysInMonth * f.month_totals[FINANCE_OTHER_INCOME];
    auto gauge = [&](i32 x, float level, const char* name) {
        // The bar is filled from below by cutting off the top of its picture. A sales figure of
        // 1,000 gives 30,000 for the month, a level of 0.5, so the upper 5 of 10 pixels are left
        // out and the rest is drawn 5 pixels lower. At level 0 nothing is drawn.
        const i32 d = i32(float(kGaugeHeight) * (1.0f - level));
        if (d < kGaugeHeight) put(x, top + 3 + d, name, pictures, {.src_y1 = d});
    };
    gauge(X + 564, std::min(std::max(sales, 0.0f) / kFullSales, 1.0f), "SBAR_P");
    const float level = profit / kFullProfit;
    // A loss uses its size with another picture, so 15,000 lost fills as much as 15,000 gained.
    // Both stop at a full bar.
    if (level >= 0.0f)
        gauge(X + 580, std::min(level, 1.0f), "SBAR_P");
    else
        gauge(X + 580, std::min(-level, 1.0f), "SBAR_M");
}

// Draws the open drop-down and, while doing so, moves and enables its buttons, so clicks are
// tested against the last drawing.
void ReportPanel::draw_list(i32 pass) {
    if (!visible || !list_open || section == GOALS || lesson_menu_blocks()) return;
    // Between freeing and rebuilding there are no rows to draw; both flags must be set.
    if (!city_rows_built || !franchise_rows_built) return;
    const i32 X = origin_x(), Y = origin_y();
    const i32 s = scroll_bar.value;
    Font2D& font = font_verdana_10_bold;
    auto row_y = [&](i32 r) { return Y + kListTop + kRowHeight * (r - s); };
    auto shown = [&](i32 r) { return r >= s && r < s + visible_rows; };
    // Lays out one group header. A header scrolled out of view disables both its buttons;
    // otherwise exactly one is enabled, collapse for an expanded group and expand for a collapsed
    // one.
    auto header = [&](Button2D& expand, Button2D& collapse, bool expanded, i32 r) {
        if (!shown(r)) {
            expand.enabled = collapse.enabled = 0;
            return;
        }
        const i32 y = row_y(r);
        for (Button2D* b : {&expand, &collapse}) b->move(b->draw_rect[0], i16(y + 4), b->draw_rect[2], i16(y + 11), 0);
        if (pass == 1) put(X + kListX, y, "cityname", pictures);
        expand.enabled = u8(!expanded);
        collapse.enabled = u8(expanded);
        (expanded ? collapse : expand).disp(pass);
    };
    if (pass == 1) put(X + 424, Y + 40, "dropBox", pictures, {.right = i16(X + 608), .bottom = i16(Y + 360)});

    if (franchise_row_count > 0) {
        for (i32 i = 0; i < franchise_row_count; ++i) {
            Button2D& b = franchise_rows[i].button;
            const i32 r = franchise_header_row + 1 + i;
            // The rows of a collapsed group are disabled here because place_row(), which otherwise
            // decides this, is not called for them.
            if (!franchise_expanded) {
                b.enabled = 0;
                continue;
            }
            place_row(b, r, pass);
            if (!b.enabled || pass != 4) continue;
            const Franchise* fr = franchise_array.get(franchise_rows[i].index);
            if (!fr) continue;
            char name[FRANCHISE_NAME_LEN + 4];
            // A name of 20 characters shows its first 16 and three dots, and the full name becomes
            // the button's help text.
            if (std::strlen(fr->name) > size_t(kNameCut)) {
                std::snprintf(name, sizeof name, "%.*s...", kNameCut, fr->name);
                b.set_help_text("", fr->name);
            } else {
                std::snprintf(name, sizeof name, "%s", fr->name);
            }
            font.put_text(X + 437, row_y(r) + 2, name, b.down ? kBlack : kWhite, -1, 0, kTint, {});
        }
        header(franchise_expand, franchise_collapse, franchise_expanded, franchise_header_row);
        if (pass == 4 && shown(franchise_header_row))
            font.put_text(X + 437, row_y(franchise_header_row) + 1, t_basic_report_2(), kBlack, -1, 0, kTint, {});
    }
    for (i32 k = 1; k <= city_group_count; ++k) {
        ReportCityGroup& g = city_groups[k];
        // Headers exist for cities without restaurants too, but take no row; without this both
        // buttons could stay enabled at an old place.
        if (g.row_count == 0) {
            g.expand_button.enabled = g.collapse_button.enabled = 0;
            continue;
        }
        for (i32 i = 0; i < g.row_count; ++i) {
            Button2D& b = g.rows[i].button;
            const i32 r = g.header_row + 1 + i;
            if (!g.expanded) {
                b.enabled = 0;
                continue;
            }
            place_row(b, r, pass);
            if (!b.enabled) continue;
            const Firm* f = company_firm(company, g.rows[i].index);
            if (!f) continue;
            const i32 y = row_y(r);
            if (pass == 1) {
                // Drawn after place_row() has painted the button in this same pass; in the other
                // order the button would cover the gauges and flag.
                draw_gauges(*f, y);
                if (const char* flag = cuisine_picture(*f)) put(b.draw_rect[0] + 2, y - 2, flag, pictures);
            } else if (pass == 4) {
                const char* name = shown_firm_name(*f);
                // Longer names get the full text as help. The length decides only this; the
                // drawing below is given X + 552 as its limit.
                if (std::strlen(name) > 13) b.set_help_text("", name);
                put_shown_firm_name(font, *f, X + 457, y + 2, X + 552, b.down ? kBlack : kWhite, kTint);
            }
        }
        header(g.expand_button, g.collapse_button, g.expanded, g.header_row);
        const City* c = city_array.get_city(k);
        if (pass == 4 && shown(g.header_row) && c && c->record())
            font.put_text(X + 437, row_y(g.header_row) + 1, c->record()->title, kBlack, -1, 0, kTint, {});
    }
    if (all_entry) {
        Button2D& b = buttons[ALL_ROW];
        const i32 y = Y + kListTop - kRowHeight * s;
        b.move(b.draw_rect[0], i16(y), b.draw_rect[2], i16(y + kRowHeight), 0);
        // The all entry is always row 0, so it can be seen only with the list scrolled to the top.
        b.enabled = u8(s == 0);
        if (b.enabled) b.disp(pass);
        if (pass == 4 && s == 0)
            font.put_text(X + 437, Y + 67 - kRowHeight * s, t_basic_report_1(), b.down ? kBlack : kWhite, -1, 0, kTint,
                          {});
    } else {
        // Keeps detect() from accepting a click on the entry while it is not offered.
        buttons[ALL_ROW].enabled = 0;
    }
    scroll_bar.disp(pass);
}

// ---- the line graph -------------------------------------------------------------------------------------

void ReportPanel::line_graph_point(i32 x1, i32 y1, i32 x2, i32 y2, i32 first, i32 last, i32 top, i32 bottom, i32 i,
                                   i32 v, i32* x, i32* y) {
    // Only the symmetric range of 15,000 clamps; with other ranges a value outside them lands
    // outside the rectangle. For y1 = 100 and y2 = 200 in this range, 7,500 gives 200 - 100 *
    // 22,500 / 30,000 = 125. `last` must be greater than `first` and `top` different from
    // `bottom`, as their differences are divisors.
    if (top == kClampRange && bottom == -kClampRange) v = std::clamp(v, -kClampRange, kClampRange);
    *x = x1 + (x2 - x1) * (i - first) / (last - first);
    *y = y2 - i32(i64(y2 - y1) * (i64(v) - bottom) / (i64(top) - bottom));
}

// Joins values[first] to values[last] with straight lines, so the array is indexed directly and
// must reach `last`. The points spread evenly over the full width, the first at x1 and the last at
// x2.
i32 ReportPanel::draw_line_graph(i32 x1, i32 y1, i32 x2, i32 y2, const i32* values, i32 first, i32 last, i32 top,
                                 i32 bottom, u32 colour) {
    // The height of value 0 within the rectangle: a symmetric range puts it halfway down. The
    // product is taken in 64 bits so that large ranges do not overflow.
    const i32 zero = y1 + i32(i64(y2 - y1) * top / (i64(top) - bottom));
    const bool clamping = top == kClampRange && bottom == -kClampRange;
    i32 lowest = 0;
    i32 px = 0, py = 0;
    for (i32 i = first; i <= last; ++i) {
        // Takes the value as given; line_graph_point() clamps only its own copy.
        lowest = std::min(lowest, values[i]);
        i32 x, y;
        line_graph_point(x1, y1, x2, y2, first, last, top, bottom, i, values[i], &x, &y);
        if (i > first) canvas.draw_line(i16(px), i16(py), i16(x), i16(y), colour, colour);
        px = x;
        py = y;
    }
    // Clamped values below zero get the zero line marked, three pixels high.
    if (clamping && lowest < 0 && zero >= y1 && zero <= y2)
        canvas.put_texture(i16(x1), i16(std::max(y1, zero - 1)), i16(x2), i16(std::min(y2, zero + 1)), nullptr,
                           {.colour = kWhite}, 0);
    // Returned whether or not the line was marked. It lies outside the rectangle when the range
    // does not include 0.
    return zero;
}

// ---- the scroll bars' faces ---------------------------------------------------------------------------------

bool ReportPanel::draw_scroll_bar(Slider2D* s, i32, BmpRes* set) {
    // The pass is ignored, so the same face is drawn whenever the slider calls this; the picture
    // set is a parameter so that other bars can use their own.
    draw_panel_scroll_bar(*s, set);
    return true;
}

bool ReportPanel::mouse_on_management_or_list_button() const {
    // Tests only the two rectangles, so a disabled button or a hidden hub can still give true; the
    // caller has to check those itself.
    for (ButtonId id : {MANAGE, LIST}) {
        const Button2D& b = buttons[id];
        if (input_device.is_mouse_in_area(b.draw_rect[0], b.draw_rect[1], b.draw_rect[2], b.draw_rect[3])) return true;
    }
    return false;
}
