/*
 * Lists restaurants city by city, or shows one in detail, in a panel that is drawn in passes and
 * takes clicks. build_lists allocates a group per city with a button per firm, layout_rows turns
 * the filter and the expanded flags into row numbers, and draw_list places the buttons that
 * detect_list tests. firm_index and city_index name the chosen restaurant for both views. init
 * must come before open and show, which do nothing while pictures is null. process drops lists
 * whose counts no longer match the cities and releases the texture a while after hiding.
 */
#include "interface/hud/restaurant_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/base/date_info.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/firm_sites.h"
#include "interface/firm_name_text.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/res/firm_res.h"
#include "game/res/road_name_res.h"
#include "game/tutorial/tutorial.h"
#include "generated/texts/t_restin.h"
#include "game/state/panel_hooks.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/reports/report_panel.h"
#include "interface/panel_layout.h"
#include "interface/panel_scroll_bar.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr i16 kPlayerCompany = 1;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr u32 kProfitLine = 0xFFFFFF66u, kRevenueLine = 0xFFE00000u;
constexpr i32 kEscape = 27;
constexpr i32 kNumberStyle = 1, kPercentStyle = 3;
// Text drawn in its colour rather than the glyphs' own white.
constexpr DrawModes kTint = {2, 0, 0};

constexpr i32 kRowX = 24, kRevenueBarX = 156, kProfitBarX = 172;
constexpr i32 kCuisineX1 = 29, kCuisineX2 = 49;
constexpr i32 kNameX = RestaurantPanel::kNameX, kNameCut = RestaurantPanel::kNameCut;
constexpr i32 kPanelX = 8, kPanelTop = 32, kPanelRight = 247, kCentreTop = 184;
// The width and height below must stay the differences of these edges: 184 - 32 = 152 and 382 -
// 304 = 78.
constexpr i32 kGraphLeft = 32, kGraphRight = 184, kGraphBottom = 382, kGraphTop = 304;
constexpr i32 kGraphWidth = 152, kGraphHeight = 78;
constexpr i32 kLabelX = 24, kValueRight = 191;
// The histories hold 120 months with the running one at index 119. The graph stops at 118, so the
// unfinished month is not drawn.
constexpr i32 kMonths = 120, kLastDrawn = 118;
// The sums a row's figures are scaled by: a month of the running month's
// totals as thirty days.
constexpr float kDaysInMonth = 30.0f;

// The cuisine pictures by cuisine class 1..6.
constexpr const char* kCuisinePictures[] = {"_AM", "_FR", "_IT", "_GE", "_CF", "_DS"};

void put(i32 x, i32 y, const char* name, BmpRes* set, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, set, options);
}

const char* cuisine_picture(const Firm& f) {
    // Classes count from 1, so class 3 reads entry 2, "_IT". A class outside 1..6 gives null, and
    // the callers then draw no picture.
    return f.cuisine_class >= 1 && f.cuisine_class <= 6 ? kCuisinePictures[f.cuisine_class - 1] : nullptr;
}

bool is_players(const Firm* f) { return f && f->group_id == kPlayerCompany; }

i32 firm_count(i32 city) {
    const City* c = city_array.get_city(city);
    return c ? c->list_count(City::FIRMS) : 0;
}

// The position of a firm in its city's firm list, searched from the end; 0 when absent.
i32 position_in_city(const Firm& firm) {
    // Positions count from 1, which leaves 0 free to mean that the city or the firm was not found.
    const City* c = city_array.get_city(firm.city);
    if (!c) return 0;
    for (i32 n = c->list_count(City::FIRMS); n >= 1; --n)
        if (c->get_firm(n) == &firm) return n;
    return 0;
}

bool tutorial_blocks() { return tutorial.running(); }

// Right-aligned value of a detail row.
void value_text(Font2D& font, i32 y, const char* text) { font.put_text_right(kValueRight, y, text, kWhite, 0, {}, {}); }

}  // namespace

// A null firm is refused before the filter is looked at, so callers may use the pointer once this
// returns true.
bool RestaurantPanel::lists(const Firm* f) const {
    if (!f) return false;
    switch (list_filter) {
    case RIVAL_RESTAURANTS: return !is_players(f);
    case ALL_RESTAURANTS: return true;
    default: return is_players(f);
    }
}

// Counts afresh from the city's firm list at each call, because the result depends on the current
// filter as well as on the firms.
i32 RestaurantPanel::listed_count(i32 city) const {
    const City* c = city_array.get_city(city);
    if (!c) return 0;
    i32 n = 0;
    for (i32 k = 1; k <= c->list_count(City::FIRMS); ++k) n += lists(c->get_firm(k));
    return n;
}

// Writes all three toggles from the one filter value, so exactly one is down whatever their state
// was before. Before the lists are built there are no rows to lay out, and build_lists does that
// itself later.
void RestaurantPanel::set_filter(ListFilter filter) {
    list_filter = filter;
    my_filter_button.down = u8(filter == MY_RESTAURANTS);
    rival_filter_button.down = u8(filter == RIVAL_RESTAURANTS);
    all_filter_button.down = u8(filter == ALL_RESTAURANTS);
    // A row chosen under the old filter may not be listed under the new one.
    clear_selection();
    if (lists_built) layout_rows();
}

float RestaurantPanel::row_revenue(const Firm& f) { return kDaysInMonth * f.month_totals[FINANCE_SALES]; }

// Sales and other income are multiplied by thirty, while the cost sum is subtracted as it comes.
// With sales of 1000, costs of 20000 and other income of 100 the result is 30000 - 20000 + 3000 =
// 13000.
float RestaurantPanel::row_profit(const Firm& f) {
    return row_revenue(f) - f.sum_cost_components() + kDaysInMonth * f.month_totals[FINANCE_OTHER_INCOME];
}

// The empty part is cut to whole pixels, so the bar itself rounds up: 30000 gives 10 - 5 = 5
// pixels, and 1000 gives 10 - 9 = 1. Revenue below zero gives 0, and anything above 60000 gives
// the full 10.
i32 RestaurantPanel::revenue_bar(float revenue) {
    const float f = std::clamp(revenue / kFullRevenue, 0.0f, 1.0f);
    return kBarHeight - i32(float(kBarHeight) * (1.0f - f));
}

// The height comes from the size of the profit and the sign is put back at the end, so -15000
// gives -5. draw_bars reads the sign to choose the picture.
i32 RestaurantPanel::profit_bar(float profit) {
    const float g = std::clamp(profit / kFullProfit, -1.0f, 1.0f);
    const i32 h = kBarHeight - i32(float(kBarHeight) * (1.0f - std::abs(g)));
    return g < 0.0f ? -h : h;
}

// Goes back from index 119 by the months played, at most twelve. A start in month 10 with the
// running month 2 of the next year gives 107 + 8 = 115, four months back. From twelve months on
// the result stays 107.
i32 RestaurantPanel::graph_start(i32 month, i32 year, i32 start_month, i32 start_year) {
    if (year == start_year) return 119 - (month - start_month);
    if (year == start_year + 1 && month < start_month) return 107 + (start_month - month);
    return 107;
}

namespace {

bool hide_and_reset(RestaurantPanel& p) {
    p.hide();
    p.reset();
    return true;
}

// The switch button leads back to the list, so it has no use once the list is shown. The ways into
// the detail view enable it again.
bool show_list_view(RestaurantPanel& p) {
    p.view_mode = RestaurantPanel::LIST_VIEW;
    p.switch_button.enabled = 0;
    return true;
}

// The top bar's next or previous restaurant, shown here too.
template <bool kNext>
bool step_restaurant(RestaurantPanel& p) {
    // The top bar does the stepping and the panel copies the result, so the copy must come after
    // the call.
    if (kNext)
        top_menu_bar.next_restaurant();
    else
        top_menu_bar.previous_restaurant();
    p.take_top_bar_position();
    return true;
}

// The report of the restaurant on show, in place of this panel.
bool open_report(RestaurantPanel& p) {
    // The restaurant comes from the city view, not from the panel's own indices. With none there
    // the click still counts as handled, and the panel stays open.
    const Firm* shown = city_view.current_firm();
    if (!shown) return true;
    p.hide();
    p.reset();
    open_report_page(shown, false);
    return true;
}

// The graph's switches take the click and change nothing.
bool keep_graph(RestaurantPanel&) { return true; }

// One handler per filter value, made at compile time, because the button table holds plain
// functions that receive the panel alone.
template <RestaurantPanel::ListFilter kFilter>
bool pick_filter(RestaurantPanel& p) {
    p.set_filter(kFilter);
    return true;
}
constexpr auto kShowMine = pick_filter<RestaurantPanel::MY_RESTAURANTS>;
constexpr auto kShowRivals = pick_filter<RestaurantPanel::RIVAL_RESTAURANTS>;
constexpr auto kShowAll = pick_filter<RestaurantPanel::ALL_RESTAURANTS>;

// These values index kButtons, so the two must keep the same order. A row inserted in just one of
// them would make click_row and row_button act on the wrong button.
enum Row : size_t { CLOSE, SWITCH, BACK, NEXT, REPORT, PROFIT, REVENUE, MY_FILTER, RIVAL_FILTER, ALL_FILTER };

using P = RestaurantPanel;
constexpr ButtonOptions kPush = {.release_mode = 1}, kDown = {.down = 1};
// Positions are screen pixels, since init creates the buttons with origin {0, 0}. The filter
// toggle that starts down here must agree with the filter init sets, MY_RESTAURANTS.
constexpr PanelButtonRow<P> kButtons[] = {
    {&P::close_button, {"CLOSEU", "CLOSED", "CLOSEO"}, 190, 32, "CloseRes", nullptr, hide_and_reset},
    {&P::switch_button, {"switchU", "switchD", "switchO", "switchDi"}, 169, 49, "ResSwit", "ResSwitD", show_list_view},
    {&P::back_button, {"back_u", "back_d", "back_o"}, 23, 79, "BackRest", nullptr, step_restaurant<false>, kPush},
    {&P::next_button, {"next_u", "next_d", "next_o"}, 175, 79, "NextRest", nullptr, step_restaurant<true>, kPush},
    {&P::report_button, {"reportU", "reportD", "reportO"}, 24, 395, "ResRepo", nullptr, open_report},
    {&P::profit_button, {"profitU", "profitD", "profitO"}, 131, 395, "ResProOn", nullptr, keep_graph, kDown},
    {&P::revenue_button, {"revenU", "revenD", "revenO"}, 163, 395, "ResRevOn", nullptr, keep_graph, kDown},
    {&P::my_filter_button, {"myrestU", "myrestD", "myrestO"}, 200, 60, "ResMy", nullptr, kShowMine, kDown},
    {&P::rival_filter_button, {"opprestU", "opprestD", "opprestO"}, 200, 84, "ResOpp", nullptr, kShowRivals},
    {&P::all_filter_button, {"allrestU", "allrestD", "allrestO"}, 200, 108, "ResAll", nullptr, kShowAll},
};

// The list's buttons, one per line, offset by the line: a restaurant's
// line, and a city's expand and collapse toggles in one place.
constexpr PanelButtonRow<P> kRestaurantRow = {nullptr, {"listLi", "listD", "listO"}, kRowX, 96, nullptr, nullptr,
                                              nullptr};
// Adding 16 pixels per city number puts the toggle of city 1 at y 84, four pixels below the list's
// top at 80. draw_list keeps that offset of four when it moves the toggles.
constexpr PanelButtonRow<P> kExpandRow = {nullptr, {"expU", "expD", "expO"}, 139, 68, nullptr, nullptr, nullptr};
constexpr PanelButtonRow<P> kCollapseRow = {nullptr, {"closU", "closD", "closO"}, 139, 68, nullptr, nullptr, nullptr};

// The detail view's buttons in the order they are read; Next and Back
// repeat while held.
constexpr Row kDetailOrder[] = {SWITCH, NEXT, BACK, REPORT, PROFIT, REVENUE};
// The list view's filter toggles.
constexpr Row kFilterRows[] = {MY_FILTER, RIVAL_FILTER, ALL_FILTER};

}  // namespace

// Starts with deinit so that a repeated call first gives up the old texture, buttons and rows.
// pictures has to be set after that, because deinit clears it, and before the buttons are created
// from it.
void RestaurantPanel::init() {
    deinit();
    view_mode = LIST_VIEW;
    list_filter = MY_RESTAURANTS;
    company = nullptr;
    hide_time = 0;
    visible = 0;
    lists_built = 0;
    pictures = &restaurant_panel_res;
    const i32 h = current_display_mode.height;
    i32 right = 1023, bottom = 767;
    // The row count must fit between y 80 and list_bottom. In the smallest layout 21 rows end at
    // 80 + 21 * 16 = 416, and list_bottom is 479 - 60 = 419.
    visible_rows = 35;
    if (h <= 480) {
        right = 639;
        bottom = 479;
        visible_rows = 21;
    } else if (h <= 600) {
        right = 799;
        bottom = 599;
        visible_rows = 28;
    }
    screen_rect[0] = screen_rect[1] = 0;
    screen_rect[2] = right;
    screen_rect[3] = bottom;
    bottom_y = i16(bottom - 72);
    list_bottom = i16(bottom - 60);
    create_panel_buttons(*this, kButtons, pictures, {0, 0});
    close_button.shortcut = kEscape;
    scroll_bar.create(187, kListTop, 196, list_bottom, 2, draw_scroll_bar, 0, 1, 1);
    // The drag area begins at the rows' left edge, so it covers the whole list and not just the
    // narrow bar at its right.
    scroll_bar.set_drag_area(i16(kRowX), kListTop, 197, list_bottom);
    scroll_bar.set_range(0, 1, 0);
    total_rows = 0;
}

void RestaurantPanel::deinit() {
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    for (size_t i = 0; i < std::size(kButtons); ++i) row_button(*this, kButtons, i).deinit();
    scroll_bar.deinit();
    free_groups();
    visible = 0;
    lists_built = 0;
    pictures = nullptr;
}

// Undoes build_lists by hand. The objects were constructed in raw memory, so their destructors are
// called before the memory is given back, row buttons first because their pointer lives in the
// group.
void RestaurantPanel::free_groups() {
    if (!city_groups) return;
    // The upper bound is included because build_lists constructs one group more than there are
    // cities, with index 0 as a filler.
    for (i32 k = 0; k <= city_group_count; ++k) {
        RestaurantCityGroup& g = city_groups[k];
        g.expand_button.deinit();
        g.collapse_button.deinit();
        if (g.row_buttons) {
            // row_count is the length of the button array as well as the firm count at building
            // time. Changing it without a rebuild would destroy too few or too many buttons.
            for (i32 n = 0; n < g.row_count; ++n) g.row_buttons[n].~Button2D();
            MEM_DEL(g.row_buttons);
        }
        g.~RestaurantCityGroup();
    }
    MEM_DEL(city_groups);
    city_groups = nullptr;
    city_group_count = 0;
}

// With 40 rows and 35 visible the maximum is 6, and at that position the last row stands on the
// last line but one. A list that fits gives 0.
i32 RestaurantPanel::scroll_max() const { return total_rows > visible_rows ? total_rows - visible_rows + 1 : 0; }

void RestaurantPanel::set_scroll_range() {
    const i32 max = scroll_max();
    // Keeps the scroll position where it can and pulls it back when the list gets shorter: value
    // 10 with a new maximum of 6 becomes 6.
    scroll_bar.set_range(0, max, max > 0 ? std::min(scroll_bar.value, max) : 0);
}

// Makes a button for each firm of a city whatever the filter says, so changing the filter needs
// layout_rows but no new allocation. Cities come out expanded, which means that a rebuild forgets
// which ones were collapsed.
void RestaurantPanel::build_lists() {
    free_groups();
    const i32 cities = city_array.count();
    city_groups = static_cast<RestaurantCityGroup*>(
        mem.alloc_zero((cities + 1) * i32(sizeof(RestaurantCityGroup)), "Interfac\\RestPane", 0));
    // The group constructors must run before any field is set, since they write the default values
    // over the memory.
    for (i32 k = 0; k <= cities; ++k) new (&city_groups[k]) RestaurantCityGroup();
    city_group_count = i16(cities);
    for (i32 k = 1; k <= cities; ++k) {
        const City* c = city_array.get_city(k);
        // A city that is not found keeps a row count of 0 and no button array, which the loops
        // over rows pass over.
        if (!c) continue;
        RestaurantCityGroup& g = city_groups[k];
        g.row_count = i16(c->list_count(City::FIRMS));
        if (g.row_count > 0) {
            g.row_buttons =
                static_cast<Button2D*>(mem.alloc_zero(g.row_count * i32(sizeof(Button2D)), "Interfac\\RestPane", 0));
            for (i32 n = 0; n < g.row_count; ++n) {
                new (&g.row_buttons[n]) Button2D();
                // Button n stands for firm n + 1, because firm positions count from 1. The y given
                // here is provisional, as draw_list moves the button before showing it.
                if (c->get_firm(n + 1))
                    create_button_from_row(g.row_buttons[n], kRestaurantRow, pictures, {0, kRowHeight * n});
            }
        }
        const PanelOrigin line = {0, kRowHeight * k};
        create_button_from_row(g.expand_button, kExpandRow, pictures, line);
        create_button_from_row(g.collapse_button, kCollapseRow, pictures, line);
        g.expanded = 1;
    }
    layout_rows();
    lists_built = 1;
}

// Numbers the rows of the whole list from 0, regardless of scrolling. If city 1 is expanded with 3
// listed firms, city 2 collapsed with 2 and city 3 expanded with 1, the headers get rows 0, 4 and
// 5 and the total is 7.
void RestaurantPanel::layout_rows() {
    i32 row = 0;
    for (i32 k = 1; k <= city_group_count; ++k) {
        const i32 n = listed_count(k);
        RestaurantCityGroup& g = city_groups[k];
        g.first_row = i16(row);
        // A city with nothing listed takes up no row, not even for its header, so its first_row
        // equals that of the next city. draw_list has to skip it for that reason.
        if (n == 0) continue;
        row += 1 + (g.expanded ? n : 0);
    }
    total_rows = i16(row);
    set_scroll_range();
}

// An unknown city or one already expanded changes nothing and causes no new layout.
void RestaurantPanel::expand(i32 city) {
    if (city < 1 || city > city_group_count || city_groups[city].expanded) return;
    city_groups[city].expanded = 1;
    layout_rows();
}

void RestaurantPanel::collapse(i32 city) {
    if (city < 1 || city > city_group_count || !city_groups[city].expanded) return;
    city_groups[city].expanded = 0;
    layout_rows();
}

// Corrects firm_index itself, not just the result, so a position left over from a city with more
// firms is replaced by 1 for later readers too. It may return null, which the callers test for.
Firm* RestaurantPanel::shown_restaurant() {
    const City* c = city_array.get_city(city_index);
    if (!c) return nullptr;
    if (firm_index < 1 || firm_index > c->list_count(City::FIRMS)) firm_index = 1;
    return c->get_firm(firm_index);
}

// A mode below 1 opens the list and 1 to 9 open the detail view. Above 9 the panel opens in the
// view it had last. If the current firm is not found in its city, firm_index becomes 0 and
// shown_restaurant turns that into 1.
void RestaurantPanel::open_from_view() {
    if (city_view.mode < 1) {
        view_mode = LIST_VIEW;
    } else if (city_view.mode <= 9) {
        view_mode = DETAIL_VIEW;
        city_index = city_view.city_index;
        if (const Firm* f = city_view.current_firm()) firm_index = i16(position_in_city(*f));
        switch_button.enabled = 1;
    }
    open();
    show();
}

void RestaurantPanel::open_on(i32 mode, i32 city, i32 row) {
    view_mode = mode == DETAIL_VIEW ? DETAIL_VIEW : LIST_VIEW;
    if (view_mode == DETAIL_VIEW) {
        city_index = i16(city);
        firm_index = i16(row);
        switch_button.enabled = 1;
    }
    open();
    show();
}

void RestaurantPanel::open() {
    // Not loaded with the interface (or released with it): nothing to open.
    if (!pictures) return;
    company = group_array.player();
    // A texture that process has not yet released is used again, so closing and reopening quickly
    // costs no loading.
    if (!panel_texture) panel_texture = texture_manager.load("RESTPANE", kTextureKind, false, false);
    if (!lists_built) build_lists();
    layout_rows();
}

void RestaurantPanel::show() {
    if (!pictures) return;
    visible = 1;
    // Zero means that no release is pending. Without this reset, process would go on measuring
    // from an earlier hide the next time the panel is not visible.
    hide_time = 0;
}

void RestaurantPanel::hide() {
    visible = 0;
    hide_time = misc.get_time_ms();
}

// Has to run between changes to the cities and the next draw, because draw_list uses the stored
// row counts to walk the button arrays.
void RestaurantPanel::process() {
    company = group_array.player();
    // The texture outlives the hide by ten seconds. Once it is released the pointer is null, so
    // this branch is not taken again until open has loaded a new one.
    if (!visible && hide_time != 0 && misc.get_time_ms() - hide_time >= kCloseDelayMs && panel_texture) {
        texture_manager.release(panel_texture);
        panel_texture = nullptr;
    }
    if (city_group_count != city_array.count()) lists_built = 0;
    if (lists_built)
        for (i32 k = 1; k <= city_group_count; ++k)
            if (firm_count(k) != city_groups[k].row_count) {
                lists_built = 0;
                break;
            }
    // A stale list is not drawn from freed rows: while shown it is built again at once.
    if (!lists_built) {
        // A hidden panel stays without lists until open builds them, so changes in the cities cost
        // nothing while it is closed.
        free_groups();
        if (visible) open();
    }
    if (visible && view_mode == DETAIL_VIEW) follow_city_view();
}

// Keeps the detail view on the restaurant the city view shows, also when the player moved there by
// other means. With no current firm the panel keeps its own choice.
void RestaurantPanel::follow_city_view() {
    const Firm* current = city_view.current_firm();
    if (!current || current == shown_restaurant()) return;
    city_index = city_view.city_index;
    if (const i32 n = position_in_city(*current)) firm_index = i16(n);
}

void RestaurantPanel::draw_background() {
    put(kPanelX, kPanelTop, "panelTp", pictures);
    put(kPanelX, bottom_y, "panelBt", pictures);
    // The centre piece fills the gap between the top and bottom pieces, which lets the same three
    // pictures serve each display height. With bottom_y at 695 it runs from 184 to 694.
    put(kPanelX, kCentreTop, "panelCt", pictures, {.right = kPanelRight, .bottom = i16(bottom_y - 1)});
}

// Both bars stand on the same base line, 13 pixels below the row's top. A bar of 5 pixels starts
// at y + 8 and takes its picture from row 5, so the lower part of the picture is shown. A height
// of 0 draws nothing.
void RestaurantPanel::draw_bars(const Firm& firm, i32 y) {
    const i32 revenue = revenue_bar(row_revenue(firm));
    if (revenue > 0)
        put(kRevenueBarX, y + 3 + kBarHeight - revenue, "SBAR_P", pictures, {.src_y1 = kBarHeight - revenue});
    const i32 profit = profit_bar(row_profit(firm));
    const i32 h = std::abs(profit);
    if (h > 0)
        put(kProfitBarX, y + 3 + kBarHeight - h, profit < 0 ? "SBAR_M" : "SBAR_P", pictures,
            {.src_y1 = kBarHeight - h});
}

// Also decides what can be clicked: it moves the row buttons and sets their enabled flags, and
// detect_list relies on that result. Pass 1 lays down the pictures and pass 4 the texts over them.
void RestaurantPanel::draw_list(i32 pass) {
    if (!lists_built) return;
    const i32 first = scroll_bar.value;
    Font2D& bold = font_verdana_10_bold;
    if (pass == 4) font_verdana10_bold_outline.put_text(18, 36, t_restin_restin_10(), kWhite, -1, 0, {}, {});
    for (i32 k = 1; k <= city_group_count; ++k) {
        RestaurantCityGroup& g = city_groups[k];
        const City* c = city_array.get_city(k);
        const i32 listed = listed_count(k);
        i32 n = 0;
        for (i32 p = 1; c && p <= g.row_count; ++p) {
            Firm* f = c->get_firm(p);
            Button2D& b = g.row_buttons[p - 1];
            if (!lists(f) || !g.expanded) {
                b.enabled = 0;
                continue;
            }
            // The 1 skips the city's header. With first_row 4, the first listed firm and a scroll
            // value of 2, r is 4 + 1 + 0 - 2 = 3 and y is 80 + 48 = 128.
            const i32 r = g.first_row + 1 + n - first;
            const i32 y = kListTop + kRowHeight * r;
            b.move(i16(kRowX), i16(y), b.draw_rect[2], i16(y + kRowHeight), 0);
            // Rows scrolled out above or below are disabled, not just left undrawn. detect_list
            // makes no check of its own for the scroll position.
            b.enabled = u8(y >= kListTop && y <= kListTop - kRowHeight + kRowHeight * visible_rows);
            if (b.enabled) {
                if (pass == 1) {
                    // The shade alternates by the position among the listed rows, not among the
                    // city's firms, so the stripes stay regular under each filter.
                    b.set_face(Button2D::NORMAL, n % 2 ? "listLi" : "listDa", 0);
                    // The button goes through its passes at once here, so that the bars and the
                    // cuisine picture put afterwards lie on top of it.
                    b.disp(1);
                    b.disp(2);
                    b.disp(4);
                    draw_bars(*f, y);
                    if (const char* cuisine = cuisine_picture(*f))
                        put(kCuisineX1, y, cuisine, pictures, {.right = kCuisineX2, .bottom = i16(y + kRowHeight)});
                } else if (pass == 4) {
                    // A long name is cut with "..." and read whole in its tool-tip.
                    if (const char* whole =
                            put_shown_firm_name(bold, *f, kNameX, y + 2, kNameCut, b.down ? kBlack : kWhite, kTint))
                        help_system.set_custom_help(kNameX, y, kNameCut, y + kRowHeight - 1, "", whole);
                }
            }
            // Counts listed rows that are scrolled out as well, otherwise the rows after them
            // would move up.
            ++n;
        }
        const i32 d = g.first_row - first;
        if (d < 0 || d >= visible_rows || listed == 0) {
            g.expand_button.enabled = g.collapse_button.enabled = 0;
            continue;
        }
        const i32 y = kListTop + kRowHeight * d;
        if (pass == 1) {
            put(kRowX, y, "cityname", pictures);
            help_system.set_help(152, y, 166, y + kRowHeight, "ReReve");
            help_system.set_help(166, y, 180, y + kRowHeight, "ReProf");
        }
        for (Button2D* b : {&g.expand_button, &g.collapse_button})
            b->move(b->draw_rect[0], i16(y + 4), b->draw_rect[2], i16(y + 11), 0);
        g.collapse_button.enabled = g.expanded;
        g.expand_button.enabled = u8(!g.expanded);
        (g.expanded ? g.collapse_button : g.expand_button).disp(pass);
        if (pass == 4 && c && c->record()) bold.put_text(29, y + 1, c->record()->title, kBlack, -1, 0, kTint, {});
    }
    scroll_bar.disp(pass);
    for (Row row : kFilterRows) row_button(*this, kButtons, row).disp(pass);
}

// Places the stars leftwards from a fixed right end, 14 pixels apart. Three whole stars stand at
// 152, 166 and 180. Two and a half put the whole ones at 152 and 166 and the half one at 180.
void RestaurantPanel::draw_stars(const Firm& firm) {
    u8 half = 0;
    const i32 whole = i32(TopMenuBar::shown_stars(firm, &half));
    const i32 base = half ? 180 : 194;
    for (i32 k = whole; k >= 1; --k) put(base - 14 * k, 213, "STAR_W", pictures);
    if (half) put(180, 213, "STAR_H", pictures);
}

void RestaurantPanel::draw_graph(const Firm& firm) {
    i32 start_month = date_info.get_date_part(game_clock.start_day, 'M');
    i32 start_year = date_info.get_date_part(game_clock.start_day, 'Y');
    // A start day that yields no month falls back to the running month, which makes the start 119
    // and leaves the graph without lines.
    if (start_month < 1) start_month = game_clock.month, start_year = game_clock.year;
    const i32 start = graph_start(game_clock.month, game_clock.year, start_month, start_year);
    auto line_of = [&](bool profit, u32 colour) {
        i32 v[kMonths];
        // Starting both at 0 keeps the zero level inside the scale. The range is taken over all
        // 120 months, not just those drawn, and separately for each line, so equal heights of the
        // two lines do not mean equal sums.
        i32 lo = 0, hi = 0;
        for (i32 i = 0; i < kMonths; ++i) {
            v[i] = i32(profit ? firm.income_history[i] - firm.expense_history[i] : firm.income_history[i]);
            lo = std::min(lo, v[i]);
            hi = std::max(hi, v[i]);
        }
        // Equal bounds mean that all values are zero, and a start of 118 or later leaves fewer
        // than two points. Either would make a divisor below zero or leave nothing to join.
        if (hi == lo || start >= kLastDrawn || start < 0) return;
        i32 px = 0, py = 0;
        for (i32 i = start; i <= kLastDrawn; ++i) {
            const i32 x = kGraphLeft + kGraphWidth * (i - start) / (kLastDrawn - start);
            // The product is taken in 64 bits because 78 times a large sum can exceed 32 bits. The
            // lowest value lands on y 382 and the highest on 304.
            const i32 y = kGraphBottom - i32(i64(kGraphHeight) * (v[i] - lo) / (hi - lo));
            if (i > start) canvas.draw_line(i16(px), i16(py), i16(x), i16(y), colour, colour);
            px = x;
            py = y;
        }
    };
    if (profit_button.down) {
        canvas.draw_line(kGraphLeft, kGraphBottom, kGraphRight, kGraphBottom, kWhite, kWhite);
        canvas.draw_line(kGraphLeft, kGraphTop, kGraphLeft, kGraphBottom, kWhite, kWhite);
        line_of(true, kProfitLine);
    }
    if (revenue_button.down) line_of(false, kRevenueLine);
}

void RestaurantPanel::draw_detail(i32 pass) {
    Firm* r = shown_restaurant();
    // Stepping needs at least two restaurants, counted over all cities and owners, and no running
    // tutorial. Otherwise both buttons are disabled and also not drawn.
    const bool steps = !tutorial_blocks() && [] {
        i32 firms = 0;
        for (i32 k = 1; k <= city_array.count(); ++k) firms += firm_count(k);
        return firms >= 2;
    }();
    back_button.enabled = next_button.enabled = u8(steps);
    switch_button.enabled = u8(!tutorial_blocks());
    profit_button.set_help_bitmap(profit_button.down ? "ResProOn" : "ResProOf");
    revenue_button.set_help_bitmap(revenue_button.down ? "ResRevOn" : "ResRevOf");
    for (Button2D* b : {&switch_button, &report_button, &profit_button, &revenue_button}) b->disp(pass);
    if (steps) {
        back_button.disp(pass);
        next_button.disp(pass);
    }
    if (pass == 4) font_verdana10_bold_outline.put_text(18, 36, t_restin_restin_11(), kWhite, -1, 0, {}, {});
    // The buttons and the title above are drawn even without a restaurant, and the rest needs one.
    if (!r) return;
    if (pass == 1) {
        put(24, 80, "namebar", pictures);
        put(24, 112, "addbox", pictures);
        put(24, 296, "graph", pictures);
        if (const char* cuisine = cuisine_picture(*r)) put(68, 158, cuisine, pictures);
        draw_stars(*r);
    } else if (pass == 2) {
        canvas.draw_line(24, 104, 192, 104, kWhite, kWhite);
        canvas.draw_line(24, 210, 192, 210, kWhite, kWhite);
        canvas.draw_line(kGraphLeft, kGraphBottom, kGraphRight, kGraphBottom, kWhite, kWhite);
        canvas.draw_line(kGraphLeft, kGraphTop, kGraphLeft, kGraphBottom, kWhite, kWhite);
        draw_graph(*r);
    } else if (pass == 4) {
        Font2D& font = font_verdana_10;
        font_verdana_10_bold.center_text(42, 80, 174, 96, shown_firm_name(*r), kWhite, 0, {}, {});
        char text[160];
        const City* c = city_array.get_city(r->city);
        // A street number outside 1..count leaves the part before the comma empty.
        const RoadName* street =
            r->street > 0 && r->street <= road_name_res.count ? road_name_res.get(r->street) : nullptr;
        std::snprintf(text, sizeof text, "%s, %s", street ? street->name : "",
                      c && c->record() ? c->record()->title : "");
        font.put_paragraph(32, 115, 182, 138, text, kWhite, {});
        const char* labels[] = {t_restin_restin_1(), t_restin_restin_2(), t_restin_restin_3(),
                                t_restin_restin_4(), t_restin_restin_5(), t_restin_restin_6(),
                                t_restin_restin_7(), t_restin_restin_8(), t_restin_restin_9()};
        // One y per label, in the same order. The row at 213 gets no text value below, because
        // draw_stars fills it in pass 1. The first label is left out for restaurants that are not
        // the player's, as is its value.
        const i32 rows_y[] = {146, 161, 178, 193, 213, 230, 246, 262, 278};
        for (i32 k = 0; k < 9; ++k)
            if (k != 0 || is_players(r)) font.put_text(kLabelX, rows_y[k], labels[k], kWhite, -1, 0, {}, {});
        if (is_players(r) && company) {
            i32 position = 0;
            for (i32 i = 1; i <= company->firm_count(); ++i)
                if (company->get_firm_id(i) == r->id) position = i;
            // Shows the place in the company and the company's size, such as "2/5". The place
            // stays 0 if the company does not hold the firm's id.
            std::snprintf(text, sizeof text, "%d/%d", position, company->firm_count());
            value_text(font, 146, text);
        }
        if (const FirmInfo* info = firm_res.get_info(r->firm_type)) {
            // A long type name is centred between x 92 and the right edge instead of being
            // right-aligned like the other values.
            if (font.text_width(info->name, -1, 0, 0, 1.0f) >= 100)
                font.center_text(92, 161, kValueRight, 161 + font.font_height, info->name, kWhite, 0, {}, {});
            else
                value_text(font, 161, info->name);
        }
        value_text(font, 178, misc.format_number(r->storeys_above, kNumberStyle));
        std::snprintf(text, sizeof text, "%dx%d", r->footprint_h, r->footprint_w - 1);
        value_text(font, 193, text);
        value_text(font, 230, misc.format_number(r->get_customer_attraction(), kPercentStyle));
        value_text(font, 246, misc.format_number(i32(r->satisfaction), kPercentStyle));
        // Scales the capacity by the share of the day the restaurant is open: 48 places and 12
        // hours show as 24. The fraction is cut off.
        value_text(
            font, 262,
            misc.format_number(i32(float(r->get_customer_capacity()) * r->get_opening_hours() / 24.0f), kNumberStyle));
        value_text(font, 278, misc.format_number(i32(r->get_seat_occupancy() * 100.0f), kPercentStyle));
    }
}

void RestaurantPanel::draw(i32 pass) {
    if (!visible) return;
    // The in-game menu over a lesson hides the panel.
    if (tutorial.lesson != 0 && panels().in_game_menu_shown()) return;
    if (pass == 1) draw_background();
    close_button.disp(pass);
    if (view_mode == LIST_VIEW)
        draw_list(pass);
    else
        draw_detail(pass);
}

// Goes back to the restaurant on show first, then changes city if the chosen one lies elsewhere,
// and focuses on it last. The floor is shown just for the player's own restaurants, even when
// show_floor is set.
void RestaurantPanel::go_to_restaurant(bool show_floor) {
    Firm* r = shown_restaurant();
    if (!r) return;
    if (Firm* current = city_view.current_firm()) {
        city_view.change_city(current->city);
        city_view.stop_follow(false);
        city_view.focus_on_occupier(current, false, false);
    }
    if (city_view.city_index != r->city) {
        city_view.change_city(r->city);
        city_view.stop_follow(false);
    }
    if (is_players(r) && show_floor) city_view.show_firm_floor(r->id, r->get_main_floor_index());
    city_view.stop_follow(false);
    city_view.focus_on_occupier(r, false, false);
}

// Tests the filters and the scroll bar before the rows, and stops at the first control that takes
// the click. A collapsed city offers its expand button alone, so its row buttons are not tested.
bool RestaurantPanel::detect_list() {
    if (!lists_built) return false;
    for (Row row : kFilterRows)
        if (click_row(*this, kButtons, row)) return true;
    if (scroll_bar.detect()) return true;
    for (i32 k = 1; k <= city_group_count; ++k) {
        RestaurantCityGroup& g = city_groups[k];
        if (!g.expanded) {
            if (panel_clicked(g.expand_button)) {
                expand(k);
                return true;
            }
            continue;
        }
        if (panel_clicked(g.collapse_button)) {
            collapse(k);
            return true;
        }
        for (i32 p = 1; p <= g.row_count; ++p) {
            Button2D& b = g.row_buttons[p - 1];
            // Asked before the click test so that the answer is known by the time the click is
            // handled.
            const bool twice = b.detect_double_click(0) != 0;
            if (!panel_clicked(b)) continue;
            clear_selection();
            b.down = 1;
            // p is the position in the city's full firm list, not among the listed rows, so the
            // choice means the same restaurant under each filter. Both indices must be set before
            // shown_restaurant is called below.
            firm_index = i16(p);
            city_index = i16(k);
            // A restaurant on show is left only for another; the city overview always moves.
            const Firm* current = city_view.current_firm();
            const Firm* chosen = shown_restaurant();
            const bool moves = city_view.mode < 1 || (city_view.mode <= 9 && current != nullptr && current != chosen);
            if (moves) go_to_restaurant(false);
            if (twice) {
                view_mode = DETAIL_VIEW;
                switch_button.enabled = 1;
                // The row is released again because the detail view takes over, and the list
                // should not come back with it still pressed.
                b.down = 0;
                go_to_restaurant(true);
            }
            return true;
        }
    }
    return false;
}

void RestaurantPanel::clear_selection() {
    for (i32 k = 1; k <= city_group_count; ++k)
        for (i32 q = 0; q < city_groups[k].row_count; ++q) city_groups[k].row_buttons[q].down = 0;
}

// Takes over both values together, since a position means nothing without its city.
void RestaurantPanel::take_top_bar_position() {
    firm_index = top_menu_bar.current_position;
    city_index = top_menu_bar.current_city;
}

bool RestaurantPanel::detect_detail() {
    for (Row row : kDetailOrder)
        if (click_row(*this, kButtons, row, {.repeat = row == NEXT || row == BACK ? 1 : 0})) return true;
    return false;
}

// Returns true when the panel has used the click. The close button is tested first because both
// views have it.
bool RestaurantPanel::detect() {
    if (!visible) return false;
    if (click_row(*this, kButtons, CLOSE)) return true;
    return view_mode == LIST_VIEW ? detect_list() : detect_detail();
}

// A static callback that init hands to the scroll bar, so it gets no panel and takes the pictures
// from the global one. The thumb is tied to the range, which set_scroll_range makes 0 when the
// list fits.
bool RestaurantPanel::draw_scroll_bar(Slider2D* s, i32 pass) {
    if (pass == 1) draw_panel_scroll_bar(*s, restaurant_panel.pictures, {.thumb_only_with_range = true});
    return true;
}

bool RestaurantPanel::mouse_on_scroll_bar() const {
    const i16* a = scroll_bar.drag_area;
    return scroll_bar.enabled && input_device.is_mouse_in_area(a[0], a[1], a[2], a[3]) != 0;
}
